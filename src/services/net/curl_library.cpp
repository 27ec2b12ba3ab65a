#include "services/net/curl_library.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <dlfcn.h>

namespace quelvar::net {
namespace {

constexpr const char* kCannotLoad = "cannot load the HTTP library: ";

struct Opened {
    CurlFunctions functions;
    std::string error;  // empty when `functions` are usable
};

std::mutex g_mutex;
// By file name. Never destroyed, like the libraries: a worker may still ask while the process ends.
std::map<std::string, Opened>& opened_files() {
    static auto* files = new std::map<std::string, Opened>();
    return *files;
}

// The loader's own words for the last failure, else `fallback`.
std::string loader_error(const std::string& fallback) {
    const char* why = ::dlerror();
    return kCannotLoad + (why ? std::string(why) : fallback);
}

template <typename Function>
bool take(void* library, const char* name, Function& into, std::string& error) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        error = loader_error(name);
        return false;
    }
    into = reinterpret_cast<Function>(symbol);
    return true;
}

void open_into(const std::string& file, Opened& opened) {
    ::dlerror();
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        opened.error = loader_error(file);
        return;
    }
    CurlFunctions& f = opened.functions;
    decltype(&::curl_global_init) global_init = nullptr;
    std::string& error = opened.error;
    const bool complete = take(library, "curl_global_init", global_init, error) &&
                          take(library, "curl_easy_init", f.easy_init, error) &&
                          take(library, "curl_easy_cleanup", f.easy_cleanup, error) &&
                          take(library, "curl_easy_setopt", f.easy_setopt, error) &&
                          take(library, "curl_easy_perform", f.easy_perform, error) &&
                          take(library, "curl_easy_getinfo", f.easy_getinfo, error) &&
                          take(library, "curl_easy_strerror", f.easy_strerror, error) &&
                          take(library, "curl_slist_append", f.slist_append, error) &&
                          take(library, "curl_slist_free_all", f.slist_free_all, error);
    if (!complete) {
        ::dlclose(library);
        return;
    }
    // Not thread-safe in older libcurl versions: done here, under the lock, before any request.
    if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        // Left open: libcurl may have set up part of its global state.
        error = std::string("cannot initialise the HTTP library: ") + f.easy_strerror(code);
    }
}

}  // namespace

std::size_t CappedBody::take(const char* data, std::size_t size, std::size_t limit) noexcept {
    const bool fits = size <= limit && bytes.size() <= limit - size;
    try {
        bytes.append(data, fits ? size : limit - std::min(limit, bytes.size()));
        if (fits) return size;
        too_large = true;
        return 0;
    } catch (...) {
        out_of_memory = true;
        return 0;
    }
}

CurlLoad load_curl(const std::string& file) {
    std::lock_guard lock(g_mutex);
    auto [entry, first] = opened_files().try_emplace(file);
    Opened& opened = entry->second;
    if (first) open_into(file, opened);
    if (!opened.error.empty()) return {nullptr, opened.error};
    return {&opened.functions, {}};
}

}  // namespace quelvar::net
