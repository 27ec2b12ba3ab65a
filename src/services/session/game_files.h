#pragma once
// The game's settings files around a launch: the player's assists.ini kept aside and put back, the
// race's assists written whole, the shader patch's extended-physics switch, and car data that
// Content Manager set aside and never put back. Plain file operations; they log and never throw.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::session {

inline constexpr std::string_view ASSISTS_BACKUP_FILENAME = "assists.ini.qv_backup";

struct AssistDefault {
    std::string_view key;
    std::int64_t value;
};
// The assists the race file holds, in the order it lists them, each with the value it gets when
// the race names none or one that is no number.
inline constexpr std::array<AssistDefault, 14> DEFAULT_ASSISTS{{
    {"IDEAL_LINE", 0},
    {"AUTO_BLIP", 1},
    {"STABILITY_CONTROL", 0},
    {"AUTO_BRAKE", 0},
    {"AUTO_SHIFTER", 0},
    {"ABS", 1},
    {"TRACTION_CONTROL", 1},
    {"AUTO_CLUTCH", 1},
    {"VISUALDAMAGE", 1},
    {"DAMAGE", 100},
    {"FUEL_RATE", 0},
    {"TYRE_WEAR", 1},
    {"TYRE_BLANKETS", 1},
    {"SLIPSTREAM", 1},
}};

// Keeps the player's assists.ini as ASSISTS_BACKUP_FILENAME beside it. True when a backup exists
// afterwards: made now, or one from an earlier launch that was never put back (kept untouched, as it
// is the player's own file). The copy is made under a temporary name and moved in only when whole.
bool backup_assists_config(const std::filesystem::path& cfg_dir);

struct [[nodiscard]] AssistsWrite {
    std::optional<std::string> text;  // what was written
    std::string error;
    explicit operator bool() const { return text.has_value(); }
};
// Writes cfg_dir/assists.ini whole from the race's assists (a JSON object; anything else counts as
// none): "[ASSISTS]" and one "KEY=<integer>" line per DEFAULT_ASSISTS key, each line ending in LF.
// A value is read as a real number and truncated toward zero; an infinite one is an error and
// nothing is written.
AssistsWrite write_deterministic_assists(const std::filesystem::path& cfg_dir,
                                         const nlohmann::ordered_json& assists_dict = nullptr);

// Moves the backup back over assists.ini in one step. False when there was none or the move failed
// (the backup then stays for a later attempt).
bool restore_assists_config(const std::filesystem::path& cfg_dir);

struct [[nodiscard]] ExtendedPhysicsOutcome {
    std::filesystem::path path;                // cfg_dir/extension/general.ini
    std::optional<std::string> previous_text;  // the file's bytes before the call; nothing when it did not exist
    bool written = false;
    std::string error;
    bool ok() const { return error.empty(); }
};
// Sets EXTENDED_PHYSICS in [PHYSICS_EXPERIMENTS] of the extension's general.ini, creating the folder
// and the file as needed. The file is rewritten only when its bytes change; a file that exists but
// cannot be read is left alone and reported.
ExtendedPhysicsOutcome configure_extended_physics(const std::filesystem::path& cfg_dir, bool enable = true);

// The edit itself, bytes in and bytes out: every EXTENDED_PHYSICS line of every PHYSICS_EXPERIMENTS
// section becomes "EXTENDED_PHYSICS=1" (or 0), a missing key goes in as the last line of the first
// such section, a missing section is appended after an empty line. Every other byte stays as it
// was; lines that are added end as the file's first line does (CR LF when it has no line end yet).
std::string set_extended_physics_text(std::string_view bytes, bool enable);

// Puts back every car's data.acd that Content Manager moved aside as "data.acd~cm_bak_ep" and never
// restored. The restored data.acd paths, in the order handled.
std::vector<std::filesystem::path> clean_orphaned_cm_backups(const std::filesystem::path& ac_path);

}  // namespace quelvar::session
