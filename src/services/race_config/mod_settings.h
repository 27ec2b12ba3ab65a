#pragma once
// Reading the overlay's key-value settings file, which the overlay writes back into during a
// race. Reading never changes the file.
#include <filesystem>
#include <map>
#include <string>

namespace quelvar::race_config {

// Every line holding "=", trimmed of surrounding blanks and split at its first "=" (key and
// value are not trimmed further; a later line wins). A missing file, or one that cannot be read
// as UTF-8, gives an empty map.
std::map<std::string, std::string> read_existing_mod_settings(const std::filesystem::path& path);

}  // namespace quelvar::race_config
