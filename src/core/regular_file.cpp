/*
 * Opens files for reading, keeps only those whose descriptor proves to be a regular file, and
 * reads them whole or in part. The public openers all go through open_regular and differ in the
 * folder a path starts from and in whether blocking mode is restored. read_opened passes the
 * result to read_to_end, which moves the descriptor's position, while read_at_most reads at a
 * given offset and leaves it alone.
 */
#include "core/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quelvar::files {

// Without the self check, the descriptor would be closed and its dead number kept.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller must close what it gets; -1 left behind keeps the destructor from closing it too.
int Descriptor::release() noexcept { return std::exchange(fd_, -1); }

std::string OpenedFile::reason() const {
    switch (failure) {
        case Failure::None: return {};
        case Failure::Open:
        case Failure::Inspect: return std::strerror(error_number);
        // Opening a folder read-only succeeds, so there is no system error to quote and EISDIR's
        // words are borrowed.
        case Failure::Folder: return std::strerror(EISDIR);
        case Failure::NotRegular: return "not a regular file";
    }
    return {};
}

namespace {

OpenedFile open_regular(int folder_fd, const char* path, bool restore_blocking) {
    OpenedFile opened;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    opened.fd = Descriptor(::openat(folder_fd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!opened.fd) {
        opened.failure = OpenedFile::Failure::Open;
        // Still openat's error: moving and destroying a Descriptor of -1 makes no system call.
        opened.error_number = errno;
        return opened;
    }
    if (::fstat(opened.fd.get(), &opened.info) != 0) {
        opened.failure = OpenedFile::Failure::Inspect;
        opened.error_number = errno;
    } else if (S_ISDIR(opened.info.st_mode)) {
        opened.failure = OpenedFile::Failure::Folder;
    } else if (!S_ISREG(opened.info.st_mode)) {
        opened.failure = OpenedFile::Failure::NotRegular;
    } else if (const int flags = restore_blocking ? ::fcntl(opened.fd.get(), F_GETFL) : 0;
               restore_blocking && (flags < 0 || ::fcntl(opened.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        // A regular file ignores the flag; it is cleared only so that no reader has to know.
        opened.failure = OpenedFile::Failure::Inspect;
        opened.error_number = errno;
    }
    // Closes what was opened but then refused, so a failed result holds no descriptor.
    if (!opened) opened.fd = Descriptor();
    return opened;
}

}  // namespace

OpenedFile open_regular_file(const std::filesystem::path& path) { return open_regular(AT_FDCWD, path.c_str(), true); }

OpenedFile open_regular_file_to_read(const std::filesystem::path& path) {
    return open_regular(AT_FDCWD, path.c_str(), false);
}

// As openat has it, an absolute path ignores `folder_fd`.
OpenedFile open_regular_file_to_read_at(int folder_fd, const char* relative) {
    return open_regular(folder_fd, relative, false);
}

// The hint only sizes the buffer. With max_bytes at 100000, chunks of 65536 and 34464 bytes are
// accepted, and one byte more gives no value and error 0.
ReadToEnd read_to_end(int fd, std::uintmax_t size_hint, std::uintmax_t max_bytes) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(size_hint, max_bytes)));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            return {std::nullopt, errno};
        }
        if (got == 0) break;
        // The file may be growing under us; the bound holds for what we take in as well.
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) return {std::nullopt, 0};
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return {std::move(bytes), 0};
}

// Nothing is returned both for a refused file and for a failed read; the error number is dropped.
std::optional<std::string> read_opened(const OpenedFile& opened) {
    if (!opened) return std::nullopt;
    return read_to_end(opened.fd.get(), static_cast<std::uintmax_t>(opened.info.st_size),
                       std::numeric_limits<std::uintmax_t>::max())
        .bytes;
}

// `into` needs room for `count` bytes. A short read is continued: for 100 bytes from offset 10, if
// 40 arrive, the next call asks for 60 from offset 50. An offset past the end gives 0, not an
// error.
std::optional<std::size_t> read_at_most(int fd, char* into, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace quelvar::files
