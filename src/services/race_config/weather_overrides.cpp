/*
 * Works out which weather mode a race uses, keeps a snapshot of the player's own weather settings,
 * and plans how settings and files are put back afterwards. build_weather_snapshot resolves a mode
 * from the configured values, settle_weather_mode reads that snapshot back, and
 * snapshot_for_overrides marks it pending so that weather_restore_values has something to return
 * later. The undo functions do the same for a whole file, using a digest to tell whether it is
 * still the one that was written. No state is held between calls, and callers receive values and
 * plans to carry out themselves.
 */
#include "services/race_config/weather_overrides.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/values.h"
#include "services/content/targets.h"
#include "services/progress/crypto.h"

namespace quelvar::race_config {

namespace {

namespace fs = std::filesystem;

// A snapshot field as text: a missing or null field is the empty text.
std::string field_text(const ordered_json& snapshot, std::string_view key) {
    if (!snapshot.is_object()) return {};
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null()) return {};
    return values::to_text(*it);
}

// A missing field counts as false, so a snapshot without its "_present" flags restores nothing.
bool field_flag(const ordered_json& snapshot, std::string_view key) {
    if (!snapshot.is_object()) return false;
    const auto it = snapshot.find(key);
    return it != snapshot.end() && values::is_truthy(*it);
}

// The player's pick as stored: a weather mode, or empty when there is none or it is `resolved`.
std::string stored_pick(const ordered_json& snapshot, std::string_view resolved) {
    std::string pick = values::trim_lower(field_text(snapshot, "custom_weather"));
    // Returned before normalising, so that "no pick" can never turn into a mode.
    if (pick.empty()) return pick;
    pick = content::normalize_weather_mode(pick);
    // Dropping a pick equal to the default lets the player follow later changes: "pure" picked
    // over a default of "pure" is stored as empty, and if the settings later resolve to
    // "pure_lcs", that is used.
    return pick == resolved ? std::string() : pick;
}

// The fields snapshot_for_overrides takes from a fresh snapshot. The names must match the keys
// build_weather_snapshot writes; the two modes and "pending_restore" are absent because that
// function sets them itself.
constexpr std::string_view kValueFields[] = {
    "default_weather_controller",        "default_weather_controller_present",
    "default_weather_fx_implementation", "default_weather_fx_implementation_present",
    "default_post_process_filter",       "default_post_process_filter_present",
    "detected_weather_fx_mode",          "detected_race_ini_mode",
};

}  // namespace

// An empty result means the value is present but not recognised. Unlike the implementation below,
// a controller that is present but blank falls in that group.
std::string get_weather_mode_from_controller_value(std::string_view controller, bool present) {
    if (!present) return "default";
    const std::string value = values::trim_lower(controller);
    if (value == "purectrl static") return "pure";
    if (value == "base") return "default";
    return {};
}

std::string get_weather_mode_from_implementation_value(std::string_view implementation, bool present) {
    if (!present) return "default";
    const std::string value = values::trim_lower(implementation);
    if (value == "pure lcs") return "pure_lcs";
    if (value == "pure") return "pure";
    if (value.empty() || value == "default" || value == "base") return "default";
    return {};
}

// The implementation decides first, and the controller counts only when the implementation names
// no Pure variant. With implementation "default" and controller "PureCtrl Static", the two
// detected modes are "default" and "pure", and the final mode is "pure". Unrecognised values leave
// their detected mode empty but still end in "default".
ResolvedWeatherMode resolve_weather_mode_from_config_values(std::string_view controller, bool controller_present,
                                                            std::string_view implementation,
                                                            bool implementation_present) {
    ResolvedWeatherMode out;
    out.weather_fx_mode = get_weather_mode_from_implementation_value(implementation, implementation_present);
    out.race_ini_mode = get_weather_mode_from_controller_value(controller, controller_present);
    if (out.weather_fx_mode == "pure" || out.weather_fx_mode == "pure_lcs") {
        out.mode = out.weather_fx_mode;
    } else if (out.race_ini_mode == "pure") {
        out.mode = "pure";
    } else {
        out.mode = "default";
    }
    return out;
}

InitialWeatherModePick pick_initial_weather_mode(bool has_mod_weather, std::string_view configured_mode,
                                                 bool pure_standard_installed, bool pure_lcs_installed) {
    if (!has_mod_weather) {
        return {"default", "Weather mode auto-detected on first launch: default (Pure not installed)"};
    }
    // A configured mode is honoured only if its own variant is installed. With "pure_lcs"
    // configured but only the standard one present, the checks fall through to "pure".
    if (configured_mode == "pure_lcs" && pure_lcs_installed)
        return {"pure_lcs", "Weather mode auto-detected from AC config: pure_lcs"};
    if (configured_mode == "pure" && pure_standard_installed)
        return {"pure", "Weather mode auto-detected from AC config: pure"};
    // With both variants installed and no usable configured mode, the standard one wins on the
    // next check.
    if (pure_lcs_installed && !pure_standard_installed)
        return {"pure_lcs", "Weather mode auto-detected (Pure LCS installed): pure_lcs"};
    if (pure_standard_installed) return {"pure", "Weather mode auto-detected (Pure standard installed): pure"};
    return {"default", "Weather mode auto-detected on first launch: default"};
}

// Only the pick survives from the stored snapshot; the rest is read anew and the pending mark is
// cleared. Building it while overrides are still in the settings would record them as the player's
// defaults.
ordered_json build_weather_snapshot(const PlayerWeatherSettings& settings, const ordered_json& stored_snapshot) {
    const ResolvedWeatherMode resolved = resolve_weather_mode_from_config_values(
        settings.weather_controller.value, settings.weather_controller.found, settings.weather_fx_implementation.value,
        settings.weather_fx_implementation.found);
    return {
        {"default_weather", resolved.mode},
        {"custom_weather", stored_pick(stored_snapshot, resolved.mode)},
        {"default_weather_controller", settings.weather_controller.value},
        {"default_weather_controller_present", settings.weather_controller.found},
        {"default_weather_fx_implementation", settings.weather_fx_implementation.value},
        {"default_weather_fx_implementation_present", settings.weather_fx_implementation.found},
        {"default_post_process_filter", settings.post_process_filter.value},
        {"default_post_process_filter_present", settings.post_process_filter.found},
        {"pending_restore", false},
        {"detected_weather_fx_mode", resolved.weather_fx_mode},
        {"detected_race_ini_mode", resolved.race_ini_mode},
    };
}

bool is_weather_restore_pending(const ordered_json& snapshot) { return field_flag(snapshot, "pending_restore"); }

WeatherModeSettlement settle_weather_mode(const ordered_json& snapshot) {
    WeatherModeSettlement out;
    // Settled first, because the pick is compared with the normalised default.
    out.default_weather = content::normalize_weather_mode(field_text(snapshot, "default_weather"));
    out.custom_weather = stored_pick(snapshot, out.default_weather);
    out.weather_mode = out.custom_weather.empty() ? out.default_weather : out.custom_weather;
    return out;
}

std::string get_effective_weather_mode_for_launch(bool has_mod_weather, std::string_view custom_weather,
                                                  std::string_view default_weather, std::string_view weather_mode) {
    // Without Pure the draw could only pick stock weathers, and an effects implementation that
    // is not installed would leave the game without weather.
    if (!has_mod_weather) return "default";
    // The order is the precedence: an empty pick with default "pure_lcs" and weather mode "pure"
    // uses "pure_lcs".
    for (const std::string_view mode : {custom_weather, default_weather, weather_mode}) {
        if (!mode.empty()) return content::normalize_weather_mode(mode);
    }
    return "default";
}

ordered_json snapshot_for_overrides(const ordered_json& current, const std::optional<ordered_json>& fresh,
                                    std::string_view default_weather, std::string_view custom_weather) {
    ordered_json out = current.is_object() ? current : ordered_json::object();
    // Without a fresh snapshot the values already recorded stay, as does any field the fresh one
    // lacks.
    if (fresh && fresh->is_object()) {
        for (const std::string_view key : kValueFields) {
            const auto it = fresh->find(key);
            if (it != fresh->end()) out[std::string(key)] = *it;
        }
    }
    out["default_weather"] = std::string(default_weather);
    out["custom_weather"] = std::string(custom_weather);
    out["pending_restore"] = true;
    return out;
}

// The flag, not the text, decides whether a setting is filled in, so one that was present but
// empty comes back as empty text.
WeatherRestoreValues weather_restore_values(const ordered_json& snapshot) {
    WeatherRestoreValues out;
    if (field_flag(snapshot, "default_weather_fx_implementation_present"))
        out.weather_fx_implementation = field_text(snapshot, "default_weather_fx_implementation");
    if (field_flag(snapshot, "default_post_process_filter_present"))
        out.post_process_filter = field_text(snapshot, "default_post_process_filter");
    if (field_flag(snapshot, "default_weather_controller_present"))
        out.weather_controller = field_text(snapshot, "default_weather_controller");
    return out;
}

namespace {

// Recording and checking both go through here; changing the hex form would stop stored records
// from matching.
std::string digest_of(std::string_view bytes) {
    const progress::Digest digest = progress::sha256(bytes);
    return progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace

ordered_json file_undo_record(const std::optional<std::string>& before, std::string_view after) {
    ordered_json record = {{"existed", before.has_value()}};
    // Base64: the player's file may hold bytes that are not UTF-8, which a JSON text cannot.
    if (before) record["bytes_base64"] = progress::base64_encode(*before);
    record["written_sha256"] = digest_of(after);
    return record;
}

// While a restore is pending, the file on disk may already be an override, so the first record's
// original is kept and only the digest moves on. If A is replaced by B and then C, the record
// still holds A, with the digest of C.
ordered_json next_file_undo_record(const ordered_json& recorded, bool restore_pending,
                                   const std::optional<std::string>& before, std::string_view after) {
    if (!restore_pending) return file_undo_record(before, after);
    // The original can no longer be known, so null is returned rather than recording an override
    // as the player's file.
    if (!recorded.is_object() || !recorded.contains("existed")) return nullptr;
    ordered_json record = recorded;
    record["written_sha256"] = digest_of(after);
    return record;
}

FileUndo plan_file_undo(const ordered_json& record, const std::optional<std::string>& current) {
    FileUndo keys;
    if (!record.is_object() || !current) return keys;
    const auto written = record.find("written_sha256");
    const auto existed = record.find("existed");
    if (written == record.end() || !written->is_string() || existed == record.end() || !existed->is_boolean())
        return keys;
    // A file changed since it was written is no longer ours to undo, so neither removal nor
    // write-back is planned.
    if (digest_of(*current) != written->get<std::string>()) return keys;
    if (!existed->get<bool>()) return {FileUndo::Action::remove, {}};
    const auto encoded = record.find("bytes_base64");
    if (encoded == record.end() || !encoded->is_string()) return keys;
    std::optional<std::string> bytes = progress::base64_decode_strict(encoded->get<std::string>());
    // Bytes that do not decode strictly are never planned for writing.
    if (!bytes) return keys;
    return {FileUndo::Action::write_back, std::move(*bytes)};
}

PpFilterListing list_ppfilters(const fs::path& ppfilters_dir) {
    PpFilterListing out;
    std::error_code ec;
    // A missing directory gives an empty list without an error.
    if (ppfilters_dir.empty() || !fs::is_directory(ppfilters_dir, ec)) return out;
    std::set<std::string> seen;
    fs::directory_iterator it(ppfilters_dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length check comes first because the subtraction would wrap on shorter names.
        if (name.size() < 4 || values::to_lower(name.substr(name.size() - 4)) != ".ini") continue;
        const std::string stem = it->path().stem().string();
        // On a case-sensitive file system "a.ini" and "a.INI" share a stem, which is listed once.
        if (seen.insert(stem).second) out.names.push_back(stem);
    }
    // A failure partway discards the names gathered so far, so a partial list is not taken for a
    // full one.
    if (ec) {
        out.names.clear();
        out.error = ec.message();
        return out;
    }
    // Directory order is unspecified. Names differing only in case fall back to exact comparison,
    // which keeps the result the same on each run.
    std::sort(out.names.begin(), out.names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = values::to_lower(a), lb = values::to_lower(b);
        return la != lb ? la < lb : a < b;
    });
    return out;
}

}  // namespace quelvar::race_config
