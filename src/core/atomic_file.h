#pragma once
// The one way the program writes a file: "<path>.tmp", flushed and synced, renamed over the
// target, then the folder synced. A crash or a full disk leaves the old file whole.
#include <filesystem>
#include <string>
#include <string_view>

namespace quelvar::files {

struct WriteOutcome {
    bool ok = false;
    std::string error;  // the system's words when not ok
    explicit operator bool() const { return ok; }
};

// Writes `bytes` to `path` atomically. Never throws. The folder must exist.
WriteOutcome write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// The temporary sibling used by the writer.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

}  // namespace quelvar::files
