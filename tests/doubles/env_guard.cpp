// Preloaded into the program by a start-up test: it holds fontconfig's first reading of its
// configuration for a while and ends the program at once if anything writes the environment
// meanwhile. A write that grows the environment while fontconfig's thread reads it can crash a
// start.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<bool> reading{false};
std::atomic<bool> held_once{false};

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void refuse_while_reading() {
    if (reading.load()) std::abort();
}

}  // namespace

extern "C" {

int FcInit() {
    static const auto init = next_definition<int (*)()>("FcInit");
    if (held_once.exchange(true)) return init();
    reading = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int result = init();
    reading = false;
    return result;
}

int setenv(const char* name, const char* value, int overwrite) {
    static const auto write = next_definition<int (*)(const char*, const char*, int)>("setenv");
    refuse_while_reading();
    return write(name, value, overwrite);
}

int unsetenv(const char* name) {
    static const auto write = next_definition<int (*)(const char*)>("unsetenv");
    refuse_while_reading();
    return write(name);
}

int putenv(char* text) {
    static const auto write = next_definition<int (*)(char*)>("putenv");
    refuse_while_reading();
    return write(text);
}

}  // extern "C"
