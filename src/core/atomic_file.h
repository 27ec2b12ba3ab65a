#pragma once
// Reading a whole file, and the one way the program writes a file: "<path>.tmp", flushed and synced, renamed over the
// target, then the folder synced. A crash or a full disk leaves the old file whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar::files {

struct [[nodiscard]] WriteOutcome {
    bool ok = false;
    std::string error;  // the system's words when not ok
    explicit operator bool() const { return ok; }
};

// The whole file as bytes, or the system's words for why it could not be read.
struct [[nodiscard]] ReadOutcome {
    std::optional<std::string> bytes;
    std::string error;
    // The system's error number when opening or reading failed (a busy or failing device, a
    // refused permission): a file that may read fine a moment later. 0 for what the file is
    // (a folder, not a regular file, too large), which no retry changes.
    int error_number = 0;
};
ReadOutcome read_file(const std::filesystem::path& path);
// The same, refusing anything that is not a regular file or is larger than `max_bytes`
// (checked before reading and while reading). Opened non-blocking, so a FIFO planted at the
// path cannot hang the caller.
ReadOutcome read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Creates `path` as a new file (whatever stood there, a link included, is removed first and never
// written through), writes `bytes`, forces them to disk and closes the file; on a failure the
// partial file is removed. The building block of the atomic writer, for writers
// that must do their own renames (a backup promoted first, several files committed together).
WriteOutcome write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` to `path` atomically. Never throws. The folder must exist.
WriteOutcome write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
// The same, leaving a regular file that already holds exactly `bytes` as it is: a record saved
// again unchanged (as each start does) costs no new file and no forced flushes to disk.
WriteOutcome write_file_atomic_if_changed(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` over `to` in one step: 0, or the system's error number. Every writer that puts a
// written file in place renames through here, so that a test can refuse it like the system would.
int rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `from` to `to` only when nothing stands at `to` (EEXIST otherwise), decided by the
// system in the same step, so a file that appears in between is never overwritten. The same
// seam refuses it.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Forces a folder's entries (a rename into it) to disk; best effort.
void sync_folder(const std::filesystem::path& folder);

// The temporary sibling used by the writer.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

}  // namespace quelvar::files
