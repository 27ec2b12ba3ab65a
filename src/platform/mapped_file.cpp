/*
 * Maps a whole regular file read-only and gives the mapping one owner: open() sets either data_
 * and size_ or error_, moves hand the mapping on, and release() unmaps it once, a null data_
 * meaning nothing is held.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/regular_file.h"

namespace quelvar::platform {

// Emptying the source keeps its destructor from unmapping pages that now belong here.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      error_(std::move(other.error_)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test, assigning an object to itself would unmap its own pages and leave it
    // empty.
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
    const files::OpenedFile opened = files::open_regular_file(path);
    if (!opened) {
        mapped.error_ = opened.failure == files::OpenedFile::Failure::Folder ? "not a regular file" : opened.reason();
    } else if (opened.info.st_size <= 0) {
        // mmap refuses a length of zero with EINVAL, so this case gets its own message first.
        mapped.error_ = "empty file";
    } else {
        const auto size = static_cast<std::size_t>(opened.info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, opened.fd.get(), 0);
        // MAP_FAILED is not null: stored in data_, it would make ok() true and reach munmap later.
        if (data == MAP_FAILED) {
            mapped.error_ = std::strerror(errno);
        } else {
            mapped.data_ = data;
            mapped.size_ = size;
        }
    }
    // The mapping outlives the descriptor, closed here: keeping it would hold one per mapped file.
    return mapped;
}

}  // namespace quelvar::platform
