#pragma once
// The one way the program opens a file it did not write (the game's, a mod's, the player's):
// without blocking, and only when what stands at the path is a regular file. A FIFO planted
// there would hold open() or read() for ever, a link to a device would never reach its end, and
// a folder reads as nothing useful; each is refused at once, before a byte is read.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace quelvar::files {

// An open descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    int release() noexcept;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct [[nodiscard]] OpenedFile {
    enum class Failure { None, Open, Inspect, Folder, NotRegular };
    Descriptor fd;        // open (and blocking again, but from open_regular_file_to_read) when `failure` is None
    struct stat info {};  // the opened file's, from the descriptor itself
    Failure failure = Failure::None;
    int error_number = 0;  // the system's, for Open and Inspect
    explicit operator bool() const { return failure == Failure::None; }
    // Nothing at the path, nor a folder that could hold it.
    bool missing() const { return failure == Failure::Open && (error_number == ENOENT || error_number == ENOTDIR); }
    // "No such file or directory", "Is a directory", "not a regular file": why it was refused.
    std::string reason() const;
};

// Links are followed, as every caller expects of a game folder: a link to a regular file reads
// as that file. What it names is judged by the descriptor, not by an earlier look at the path.
OpenedFile open_regular_file(const std::filesystem::path& path);
// The same, the descriptor left non-blocking: for a reader that reads the file at once and hands
// no descriptor on, since a regular file ignores the flag. Two system calls fewer a file.
OpenedFile open_regular_file_to_read(const std::filesystem::path& path);
// The same for `relative` below the open folder `folder_fd`: a scan that holds the folder open
// names the file by its place in it, and the system walks no path from the root again.
OpenedFile open_regular_file_to_read_at(int folder_fd, const char* relative);

// What is left of an opened file read to its end, no more than `max_bytes` in all (`size_hint`:
// what the file's status said, to size the buffer once). `error_number` is the system's when a
// read failed, and 0 when the file is larger than allowed.
struct [[nodiscard]] ReadToEnd {
    std::optional<std::string> bytes;
    int error_number = 0;
};
ReadToEnd read_to_end(int fd, std::uintmax_t size_hint, std::uintmax_t max_bytes);
// The whole of a file opened by one of the above, with no bound on its size.
std::optional<std::string> read_opened(const OpenedFile& opened);

// Up to `count` bytes from `offset` on, fewer only at the end of the file: how many were read,
// or nothing on a read error.
std::optional<std::size_t> read_at_most(int fd, char* into, std::size_t count, std::uint64_t offset);

}  // namespace quelvar::files
