#pragma once
// Whether the overlay's scripts in its folder are the ones this build shipped: results are
// only trusted from those. Enforced in the packaged build only; a development build carries
// no reference digests.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quelvar::config {
class Config;
}

namespace quelvar::results {

using IntegrityLog = std::function<void(const std::string&)>;

inline constexpr const char* MOD_MAIN_SCRIPT = "Quelvar.lua";
inline constexpr const char* MOD_TEST_SCRIPT = "QuelvarTest.lua";
inline constexpr const char* MOD_LOCALIZATION_SCRIPT = "overlay_localization.lua";

struct ModIntegrityInputs {
    bool is_frozen_build = false;
    std::filesystem::path mod_dir;
    std::optional<std::string> mod_reference;           // lower-case hex; nothing when the build has none
    std::optional<std::string> mod_build_name;          // the overlay build's name, if known
    std::optional<std::string> localization_reference;  // lower-case hex; nothing when the build has none
};

// The inputs as this build has them: the configuration's folder and build kind, the digests
// the build baked in.
ModIntegrityInputs mod_integrity_inputs(const config::Config& config);

struct ModIntegrity {
    bool ok = true;
    bool missing = false;  // a script file does not exist
    bool operator==(const ModIntegrity&) const = default;
};

// The main script the game's extension loads: "Quelvar.lua", else "QuelvarTest.lua", else
// the build name's script, whichever exists first; "Quelvar.lua" when none does.
std::filesystem::path _mod_file_path(const ModIntegrityInputs& in);

// Hashes the main script, then (when the build has its reference) the localization script,
// comparing each with its reference in constant time. Each failure logs one line. Never
// throws for file problems.
ModIntegrity check_mod_integrity(const ModIntegrityInputs& in, const IntegrityLog& log);

}  // namespace quelvar::results
