#pragma once
// Access to the game's folder without regard to letter case: mods made on Windows write
// "UI/", "Data/" or "ACS.EXE", and must be found here as they are there.
#include <filesystem>
#include <optional>
#include <string_view>

namespace quelvar::platform {

// The entry of `folder` whose name equals `name` without regard to case (an exact match
// wins); nothing when there is none or the folder cannot be read.
std::optional<std::filesystem::path> find_child(const std::filesystem::path& folder, std::string_view name);

// Existence tests that never throw: a path that cannot be looked at counts as absent.
bool path_exists(const std::filesystem::path& path);
bool is_directory(const std::filesystem::path& path);
bool is_regular_file(const std::filesystem::path& path);

// True when `name` may be joined to a folder as one plain entry name: not empty, no
// separator, not "." or "..", no drive or root, no NUL. Ids that come from lists, codes
// or settings go through this before they reach a path.
bool is_plain_component(std::string_view name);

}  // namespace quelvar::platform
