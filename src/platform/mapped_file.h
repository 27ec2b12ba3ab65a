#pragma once
// A whole file mapped into memory read-only, for searches through large game files without
// copying them into a buffer. The mapping and its descriptor live as long as the object.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvar::platform {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Maps all of `path`. Not ok() when it cannot be opened, sized or mapped, or is empty
    // (an empty file has nothing to map); error() then says why.
    static MappedFile open(const std::filesystem::path& path);

    bool ok() const { return data_ != nullptr; }
    const std::string& error() const { return error_; }
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    std::uint64_t size() const { return size_; }

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::string error_;
};

}  // namespace quelvar::platform
