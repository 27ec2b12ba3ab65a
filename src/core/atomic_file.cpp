#include "core/atomic_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar::files {
namespace {

std::string system_error_text(const std::string& what, int err) { return what + ": " + std::strerror(err); }

bool sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::filesystem::path temp_path_for(const std::filesystem::path& path) { return path.string() + ".tmp"; }

WriteOutcome write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    const auto temp = temp_path_for(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, system_error_text("cannot create " + temp.string(), errno)};

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return {false, system_error_text("cannot write " + temp.string(), err)};
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return {false, system_error_text("cannot sync " + temp.string(), err)};
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return {false, system_error_text("cannot close " + temp.string(), err)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return {false, system_error_text("cannot replace " + path.string(), err)};
    }
    sync_folder(path.parent_path());
    return {true, {}};
}

}  // namespace quelvar::files
