#pragma once
// What the benchmarks' floors are made of: plain POSIX on purpose, sharing nothing with the
// code they are the floor of, doing no more than any program must to look at the same things.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quelvar::bench {

// A count from the environment, for sizing the synthetic install of a run.
inline std::size_t env_count(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<std::size_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The bytes of the file, or 0 when it does not open.
inline std::size_t plain_read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t total = 0;
    std::array<char, 65536> buffer{};
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(got);
    ::close(fd);
    return total;
}

// Lists the folder once; calls `visit(name, is_folder)` for each entry until it returns true.
template <typename Visit>
bool plain_list(const std::string& path, Visit&& visit) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return false;
    bool stopped = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (visit(name, entry->d_type == DT_DIR)) {
            stopped = true;
            break;
        }
    }
    ::closedir(dir);
    return stopped;
}

}  // namespace quelvar::bench
