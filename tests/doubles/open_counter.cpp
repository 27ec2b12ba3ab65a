// Preloaded into the program by a start-up test: every open of a file whose name (the last part
// of its path) is QUELVAR_COUNT_OPENS_OF is noted in the file QUELVAR_COUNT_OPENS_INTO, whoever
// opens it and however: one line "read <path>" or "write <path>", then the calling stack, then
// "end". The test counts the lines and shows the stacks of the opens it did not expect.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// Copied once at load: the program writes its environment while it starts, and reading it from
// another thread meanwhile is what a start must never do.
char watched_name[256];
char report_path[4096];

__attribute__((constructor)) void read_settings() {
    const char* name = std::getenv("QUELVAR_COUNT_OPENS_OF");
    const char* into = std::getenv("QUELVAR_COUNT_OPENS_INTO");
    if (!name || !into || std::strlen(name) >= sizeof watched_name || std::strlen(into) >= sizeof report_path) return;
    std::strcpy(watched_name, name);
    std::strcpy(report_path, into);
}

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using OpenAt = int (*)(int, const char*, int, ...);

bool watched(const char* path) {
    if (!watched_name[0] || !path) return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, watched_name) == 0;
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

void note(const char* path, bool for_writing) {
    static const auto open_at = next_definition<OpenAt>("openat");
    const int fd = open_at(AT_FDCWD, report_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per part, the file opened to append: opens on two threads do not mix their lines.
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", for_writing ? "write" : "read", path);
    if (length > 0) std::ignore = ::write(fd, line, static_cast<std::size_t>(length));
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), fd);
    std::ignore = ::write(fd, "end\n", 4);
    ::close(fd);
}

mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int counted_openat(int folder, const char* path, int flags, mode_t mode) {
    if (watched(path)) note(path, writes(flags));
    static const auto open_at = next_definition<OpenAt>("openat");
    return open_at(folder, path, flags, mode);
}

FILE* counted_fopen(const char* path, const char* how) {
    if (watched(path)) note(path, how && (std::strchr(how, 'w') || std::strchr(how, 'a') || std::strchr(how, '+')));
    using Fopen = FILE* (*)(const char*, const char*);
    static const auto real = next_definition<Fopen>("fopen");
    return real(path, how);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return counted_openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return counted_openat(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return counted_openat(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return counted_openat(folder, path, flags, mode);
}

// What a fortified build calls where the flags are not known when it is compiled.
int __open_2(const char* path, int flags) { return counted_openat(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return counted_openat(AT_FDCWD, path, flags, 0); }
int __openat_2(int folder, const char* path, int flags) { return counted_openat(folder, path, flags, 0); }
int __openat64_2(int folder, const char* path, int flags) { return counted_openat(folder, path, flags, 0); }

FILE* fopen(const char* path, const char* how) { return counted_fopen(path, how); }
FILE* fopen64(const char* path, const char* how) { return counted_fopen(path, how); }

}  // extern "C"
