#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quelvar::platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      error_(std::move(other.error_)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        error_ = std::move(other.error_);
    }
    return *this;
}

MappedFile::~MappedFile() { release(); }

void MappedFile::release() noexcept {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
}

MappedFile MappedFile::open(const std::filesystem::path& path) {
    MappedFile mapped;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        mapped.error_ = std::strerror(errno);
        return mapped;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        mapped.error_ = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        mapped.error_ = "not a regular file";
    } else if (info.st_size <= 0) {
        mapped.error_ = "empty file";
    } else {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            mapped.error_ = std::strerror(errno);
        } else {
            mapped.data_ = data;
            mapped.size_ = size;
        }
    }
    // The mapping outlives the descriptor; keeping it open would hold one per mapped file.
    ::close(fd);
    return mapped;
}

}  // namespace quelvar::platform
