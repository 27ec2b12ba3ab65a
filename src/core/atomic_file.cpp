#include "core/atomic_file.h"

#include <cerrno>
#include <array>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar::files {
namespace {

std::string system_error_text(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

ReadOutcome read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return {std::nullopt, system_error_text("cannot open " + path.string(), errno)};
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    // A read error (a folder opened as a file, a vanished disk) sets badbit; a plain end of
    // file only sets eof and fail.
    if (in.bad()) return {std::nullopt, system_error_text("cannot read " + path.string(), errno)};
    return {std::move(bytes), {}};
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path temp_path_for(const std::filesystem::path& path) { return path.string() + ".tmp"; }

WriteOutcome write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, system_error_text("cannot create " + path.string(), errno)};
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return WriteOutcome{false, system_error_text(std::string(what) + " " + path.string(), err)};
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) return fail("cannot sync");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return {false, system_error_text("cannot close " + path.string(), err)};
    }
    return {true, {}};
}

WriteOutcome write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    const auto temp = temp_path_for(path);
    if (auto written = write_file_synced(temp, bytes); !written) return written;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return {false, system_error_text("cannot replace " + path.string(), err)};
    }
    sync_folder(path.parent_path());
    return {true, {}};
}

}  // namespace quelvar::files
