#pragma once
// Whether a process runs with administrator rights, which on this system means an effective
// user id of 0. A test build may set the answers through a stand-in file instead
// (QUELVAR_TEST_INTEGRITY_FILE: {"<pid>": "high" | "medium", "self": ..., "others": ...}, where
// "others" rates every running process without an entry of its own).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quelvar::platform {

inline constexpr std::string_view TEST_INTEGRITY_FILE_ENV = "QUELVAR_TEST_INTEGRITY_FILE";

// This process: effective uid 0 (a test build: the stand-in's "self" entry when it has one).
bool is_current_process_elevated();

// Process `pid`: the effective uid of its "<proc_root>/<pid>/status" is 0 (a test build: the
// stand-in's entry for that pid wins). Nothing when the status cannot be read.
std::optional<bool> is_process_elevated(std::int64_t pid, const std::filesystem::path& proc_root = "/proc");

}  // namespace quelvar::platform
