#pragma once
// The stand-in for the Windows registry values that Steam keeps about itself: a JSON file of
// key paths, each holding named values that are texts or whole numbers, e.g.
// {"HKCU\\Software\\Valve\\Steam": {"SteamExe": "/path/steam.exe", "RunningAppID": 0}}.
// Key paths and value names are compared without regard to case, as the registry does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quelvar::platform {

using RegistryValue = std::variant<std::string, std::int64_t>;

inline constexpr std::string_view REGISTRY_FILE_ENV = "QUELVAR_REGISTRY_FILE";

// QUELVAR_REGISTRY_FILE when set, else "<XDG config home>/quelvar/registry.json".
std::filesystem::path registry_file();

// The value, or nothing when the file, the key or the value is missing, the file is no JSON
// object (a byte-order mark counts as damage), or the value is neither text nor a whole number.
// Never throws.
std::optional<RegistryValue> read_registry_value(std::string_view key_path, std::string_view value_name,
                                                 const std::filesystem::path& file = registry_file());

// Sets one value, keeping every other key and value, through the atomic writer; the key keeps
// the spelling it already has. A file that cannot be parsed is moved aside to "<file>.invalid"
// first. False when the file cannot be written. Never throws.
bool write_registry_value(std::string_view key_path, std::string_view value_name, const RegistryValue& value,
                          const std::filesystem::path& file = registry_file());

}  // namespace quelvar::platform
