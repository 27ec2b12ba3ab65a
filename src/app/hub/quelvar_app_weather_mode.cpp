// The weather mode: which weather system the player's game settings name, the post-process
// filter of each mode, the snapshot of the player's own settings, their override for a race and
// the restore afterwards. The restore is due from before the first override reaches the game's
// files until every file has its value back, so that an interrupted run is mended at the next
// start or the next end of a session.
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/shell/app_settings.h"
#include "config/config.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "services/content/targets.h"
#include "services/content/weather.h"
#include "services/race_config/weather_overrides.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace fs = std::filesystem;

namespace {

// This section and key of race.ini are shared by get_weather_controller_snapshot, which reads
// them, and restore_weather_snapshot, which writes them back. Both must address the same key, or
// the restore would put the player's value somewhere else.
constexpr std::string_view kControllerSection = "LIGHTING";
constexpr std::string_view kControllerKey = "__CM_WEATHER_CONTROLLER";

// Null, a list, a plain text and {} all count as empty. The fallback chains below rest on this
// test: the record handed in first, then the one in memory, then the one in the settings.
bool is_empty_record(const ordered_json& value) { return !value.is_object() || value.empty(); }

// Used for log lines, where an unset mode then reads "custom=-" instead of leaving a gap.
std::string text_or_dash(std::string_view text) { return text.empty() ? std::string("-") : std::string(text); }

// A missing key and a null value both come back as empty text, so callers need a single test for
// "nothing recorded".
std::string snapshot_text(const ordered_json& snapshot, std::string_view key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null()) return {};
    return values::to_text(*it);
}

// The file's bytes, nothing when there is no file; `readable` false when there is one that cannot
// be read, which leaves the keys to be restored one by one.
std::optional<std::string> file_bytes(const fs::path& path, bool& readable) {
    // A missing file returns nothing but stays readable, while a file that is there and fails to
    // read turns this false. Callers need the difference: no file is a known state that can be
    // brought back, an unreadable one is not.
    readable = true;
    std::error_code ec;
    // The link itself is examined, not its target, so a link pointing at nothing still counts as a
    // file that is there.
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
    files::ReadOutcome read = files::read_file(path);
    if (!read.bytes) readable = false;
    return std::move(read.bytes);
}

// The two files the overrides change, with the snapshot key of their undo records.
constexpr std::string_view kWeatherFxUndo = "weather_fx_undo";
constexpr std::string_view kVideoUndo = "video_undo";

}  // namespace

// ---------------------------------------------------------------- what the game is set up for

bool QuelvarApp::has_installed_pure_standard() const { return content::has_installed_pure_standard(cfg_->AC_PATH); }
bool QuelvarApp::has_installed_pure_lcs() const { return content::has_installed_pure_lcs(cfg_->AC_PATH); }
bool QuelvarApp::has_installed_pure_weather() const { return content::has_installed_pure_weather(cfg_->AC_PATH); }

// The path is empty when the game's cfg folder is not found. The snapshot readers test for that
// and report no value instead of opening a file.
fs::path QuelvarApp::get_weather_fx_ini_path() {
    const auto folder = find_assetto_corsa_cfg_dir(false);
    return folder ? *folder / "extension" / "weather_fx.ini" : fs::path();
}

fs::path QuelvarApp::get_video_ini_path() {
    const auto folder = find_assetto_corsa_cfg_dir(false);
    return folder ? *folder / "video.ini" : fs::path();
}

fs::path QuelvarApp::get_ppfilters_dir() const { return cfg_->AC_PATH / "system" / "cfg" / "ppfilters"; }

// Gives the controller value together with whether the key was there. No race.ini, a failed load,
// a missing section and a missing key all end in the same default result; the failed load is also
// logged.
race_config::IniValue QuelvarApp::get_weather_controller_snapshot() {
    const auto race_ini = find_race_ini(false);
    if (!race_ini) return {};
    const race_config::RaceConfigLoad loaded = race_config::load_race_config(*race_ini);
    if (!loaded.ok()) {
        log_event("Failed to read weather controller from race.ini: " + loaded.error);
        return {};
    }
    const ini::Section* lighting = loaded.document.find(kControllerSection);
    const std::string* value = lighting ? lighting->find(kControllerKey) : nullptr;
    if (!value) return {};
    // Found is set even when the value is empty, so a key present without a value stays distinct
    // from an absent key. A restore writes the first back and removes the second.
    return {race_config::normalize_ini_value(*value), true};
}

race_config::IniValue QuelvarApp::get_weather_fx_implementation_snapshot() {
    const fs::path path = get_weather_fx_ini_path();
    if (path.empty()) return {};
    return race_config::read_ini_section_value(path, "BASIC", "IMPLEMENTATION");
}

race_config::IniValue QuelvarApp::get_post_process_filter_snapshot() {
    const fs::path path = get_video_ini_path();
    if (path.empty()) return {};
    return race_config::read_video_post_process_filter(path);
}

// The found flag travels with the value, so that the mapping can treat an absent key differently
// from an empty one.
std::string QuelvarApp::get_weather_mode_from_race_config() {
    const auto controller = get_weather_controller_snapshot();
    return race_config::get_weather_mode_from_controller_value(controller.value, controller.found);
}

std::string QuelvarApp::get_weather_mode_from_weather_fx() {
    const auto implementation = get_weather_fx_implementation_snapshot();
    return race_config::get_weather_mode_from_implementation_value(implementation.value, implementation.found);
}

// Reads weather.has_mod_weather, so that flag must be settled first, as load_whitelist_data does
// just before its call. Nothing is stored here: the caller assigns the returned mode and saves it.
std::string QuelvarApp::detect_initial_weather_mode() {
    race_config::InitialWeatherModePick pick;
    // Without the weather extension the pick is made from fixed arguments and none of the game's
    // files is read.
    if (!weather.has_mod_weather) {
        pick = race_config::pick_initial_weather_mode(false, {}, false, false);
    } else {
        const auto controller = get_weather_controller_snapshot();
        const auto implementation = get_weather_fx_implementation_snapshot();
        // Both files are weighed together here, since race.ini and weather_fx.ini can name
        // different modes. The installed variants then enter the pick separately.
        const auto configured = race_config::resolve_weather_mode_from_config_values(
            controller.value, controller.found, implementation.value, implementation.found);
        const bool standard = has_installed_pure_standard();
        const bool lcs = has_installed_pure_lcs();
        pick = race_config::pick_initial_weather_mode(true, configured.mode, standard, lcs);
    }
    log_event(pick.log_line);
    return pick.mode;
}

// ---------------------------------------------------------------- post-process filters

std::vector<std::string> QuelvarApp::get_available_ppfilters() const {
    race_config::PpFilterListing listing = race_config::list_ppfilters(get_ppfilters_dir());
    // A scan error is logged, not raised, and whatever names were gathered are still returned.
    if (!listing.error.empty()) log_event("Failed to scan ppfilters folder: " + listing.error);
    // A member of a local object is not moved by a plain return, so the explicit move spares a
    // copy of the whole list.
    return std::move(listing.names);
}

ordered_json QuelvarApp::normalize_weather_mode_ppfilters(const ordered_json& raw_ppfilters,
                                                          std::string_view fallback_filter,
                                                          std::string_view active_weather_mode) const {
    // An empty mode is handed on as empty without passing through the normalizer, so the settings
    // code can tell "no mode given" from a named one.
    const std::string active =
        active_weather_mode.empty() ? std::string() : content::normalize_weather_mode(active_weather_mode);
    return settings::normalize_weather_mode_ppfilters(raw_ppfilters, fallback_filter, active);
}

// Brings the stored filter of each weather mode into normal form, using the player's own filter
// and default mode from the snapshot as fallbacks. The result is false when a needed save fails.
bool QuelvarApp::ensure_weather_mode_ppfilters_initialized(const ordered_json& snapshot_arg) {
    ordered_json snapshot = snapshot_arg;
    if (is_empty_record(snapshot)) snapshot = weather.weather_mode_snapshot;
    if (is_empty_record(snapshot)) snapshot = get_weather_snapshot_from_settings();

    std::string own_filter;
    // The recorded filter counts only when its flag is a real boolean true. With the flag missing,
    // false or of another kind, own_filter stays empty and no player's filter is claimed.
    if (const auto it = snapshot.find("default_post_process_filter_present");
        it != snapshot.end() && it->is_boolean() && it->get<bool>()) {
        own_filter = values::trim(snapshot_text(snapshot, "default_post_process_filter"));
    }
    const std::string active = snapshot_text(snapshot, "default_weather");

    const ordered_json& loaded = load_app_settings();
    const auto stored_it = loaded.is_object() ? loaded.find("weather_mode_ppfilters") : loaded.end();
    // When this is false the iterator is at the end and must not be dereferenced, which is why
    // both uses below test it first.
    const bool stored = loaded.is_object() && stored_it != loaded.end();
    const ordered_json normalized =
        normalize_weather_mode_ppfilters(stored ? *stored_it : ordered_json(), own_filter, active);
    ordered_json next = normalize_app_settings(loaded, own_filter, active);
    next["weather_mode_ppfilters"] = normalized;
    // The settings are written only when the entry is missing or normalizing changed it. Otherwise
    // just the copy in memory is replaced, so an ordinary start causes no write here.
    if (!stored || *stored_it != normalized) return save_app_settings(next);
    settings.app_settings = std::move(next);
    return true;
}

// Looks the filter up in three steps: the normalized settings record, then the built-in table of
// defaults, then the literal "default" for a mode the table does not know. The result is therefore
// not empty as long as the table holds no empty entry.
std::string QuelvarApp::get_weather_mode_ppfilter(std::string_view weather_mode, const ordered_json& given) {
    const ordered_json settings_record = normalize_app_settings(is_empty_record(given) ? load_app_settings() : given);
    const std::string mode = content::normalize_weather_mode(weather_mode);
    std::string filter;
    if (const auto it = settings_record.find("weather_mode_ppfilters");
        it != settings_record.end() && it->is_object() && it->contains(mode)) {
        filter = values::trim(snapshot_text(*it, mode));
    }
    // A stored filter made of blanks has been trimmed to nothing by now and falls through to the
    // table like a missing one.
    if (!filter.empty()) return filter;
    for (const auto& [known, default_filter] : settings::WEATHER_MODE_PP_FILTER_DEFAULTS) {
        if (known == mode) return std::string(default_filter);
    }
    return "default";
}

// ---------------------------------------------------------------- the snapshot

ordered_json QuelvarApp::get_weather_snapshot_from_settings() const {
    const ordered_json& loaded = load_app_settings();
    if (!loaded.is_object()) return ordered_json::object();
    const auto it = loaded.find("weather_mode_snapshot");
    // Settings of the wrong kind, a missing snapshot and a snapshot that is no object all give {},
    // which is_empty_record recognises.
    return it != loaded.end() && it->is_object() ? *it : ordered_json::object();
}

// Replaces the snapshot inside the full settings record and leaves weather.weather_mode_snapshot
// alone. The callers set that copy themselves just before, so keep the two steps together or
// memory and settings drift apart.
bool QuelvarApp::save_weather_snapshot_to_settings(const ordered_json& snapshot) {
    ordered_json next = normalize_app_settings(load_app_settings());
    next["weather_mode_snapshot"] = snapshot.is_object() ? snapshot : ordered_json::object();
    return save_app_settings(next);
}

// Takes what the files hold now as the player's own values. It must therefore not run while a
// restore is pending, and both callers check that first. The previously stored snapshot goes in as
// well, so the builder can draw on it.
ordered_json QuelvarApp::build_current_weather_snapshot() {
    race_config::PlayerWeatherSettings player;
    player.weather_controller = get_weather_controller_snapshot();
    player.weather_fx_implementation = get_weather_fx_implementation_snapshot();
    player.post_process_filter = get_post_process_filter_snapshot();
    return race_config::build_weather_snapshot(player, get_weather_snapshot_from_settings());
}

// Has to run before load_initial_weather_mode_from_external_configs, which would otherwise find
// the restore still due and skip reading the files.
void QuelvarApp::restore_pending_weather_snapshot_on_startup() {
    const ordered_json stored = get_weather_snapshot_from_settings();
    if (!race_config::is_weather_restore_pending(stored)) return;
    log_event("Restoring pending weather snapshot from previous Quelvar run");
    // The result can be dropped because a failed restore logs itself and leaves the snapshot
    // pending. With false as second argument, a successful one clears the pending mark.
    std::ignore = restore_weather_snapshot(stored, false);
}

void QuelvarApp::load_initial_weather_mode_from_external_configs() {
    // When the restore above failed, the game's files still hold a race's overrides: a snapshot
    // of them would be taken for the player's own values and the real ones lost. The old snapshot
    // stays in force and pending, and the next end of a session or start tries again.
    ordered_json snapshot = weather.weather_mode_snapshot;
    if (is_empty_record(snapshot)) snapshot = get_weather_snapshot_from_settings();
    const bool restore_due = race_config::is_weather_restore_pending(snapshot);
    // With no restore due, the recorded values are replaced by a fresh reading, so settings the
    // player changed between two runs are picked up.
    if (!restore_due) snapshot = build_current_weather_snapshot();

    const race_config::WeatherModeSettlement settled = race_config::settle_weather_mode(snapshot);
    weather.default_weather = settled.default_weather;
    weather.custom_weather = settled.custom_weather;
    snapshot["custom_weather"] = settled.custom_weather;
    weather.weather_mode_snapshot = snapshot;
    weather.weather_mode = settled.weather_mode;
    // Tells load_whitelist_data that the mode is settled. Without it, that method would run its
    // own detection and overwrite the mode chosen here.
    weather.weather_mode_loaded_from_save = true;
    std::ignore = ensure_weather_mode_ppfilters_initialized(snapshot);
    // Returns ahead of the snapshot save below, so the values still owed to the game's files are
    // not replaced in the settings by this method.
    if (restore_due) {
        log_event("Weather mode kept from the pending snapshot, its restore is still due: default=" +
                  weather.default_weather + " custom=" + text_or_dash(weather.custom_weather) +
                  " selected=" + weather.weather_mode);
        return;
    }
    std::ignore = save_weather_snapshot_to_settings(snapshot);
    log_event("Weather mode detected from AC configs: weather_fx=" +
              text_or_dash(snapshot_text(snapshot, "detected_weather_fx_mode")) + " race_ini=" +
              text_or_dash(snapshot_text(snapshot, "detected_race_ini_mode")) + " default=" + weather.default_weather +
              " custom=" + text_or_dash(weather.custom_weather) + " selected=" + weather.weather_mode);
}

// Records the player's choice in memory and in the settings. The game's files are not touched
// until apply_weather_overrides_for_race runs.
void QuelvarApp::set_custom_weather_mode(std::string_view mode) {
    const std::string selected = content::normalize_weather_mode(mode);
    weather.weather_mode = selected;
    // An empty custom mode means "same as the default". If default_weather is "default", a pick
    // that normalizes to "default" stores an empty text, and a pick of another mode stores that
    // mode's name.
    weather.custom_weather = selected == weather.default_weather ? std::string() : selected;

    ordered_json snapshot = weather.weather_mode_snapshot;
    if (is_empty_record(snapshot)) snapshot = get_weather_snapshot_from_settings();
    snapshot["default_weather"] = weather.default_weather;
    snapshot["custom_weather"] = weather.custom_weather;
    // Choosing a mode neither creates nor settles a restore. The mark is read from the snapshot
    // and written back as a plain boolean, so a restore that was due stays due.
    snapshot["pending_restore"] = race_config::is_weather_restore_pending(snapshot);
    weather.weather_mode_snapshot = snapshot;
    std::ignore = save_weather_snapshot_to_settings(snapshot);
    log_event("Weather mode selection changed: selected=" + selected + " default=" + weather.default_weather +
              " custom=" + text_or_dash(weather.custom_weather));
}

std::string QuelvarApp::get_effective_weather_mode_for_launch() const {
    return race_config::get_effective_weather_mode_for_launch(weather.has_mod_weather, weather.custom_weather,
                                                              weather.default_weather, weather.weather_mode);
}

// ---------------------------------------------------------------- the race overrides and their restore

bool QuelvarApp::apply_weather_overrides_for_race() {
    // The mode is fixed once, before anything is written, and the implementation, the filter and
    // the log line are all derived from this one value.
    const std::string launch_mode = get_effective_weather_mode_for_launch();
    // Without Pure the draw was made in the stock mode, and that is the mode to keep.
    if (weather.has_mod_weather) weather.weather_mode = launch_mode;

    ordered_json current = weather.weather_mode_snapshot;
    if (is_empty_record(current)) current = get_weather_snapshot_from_settings();
    // While no restore is due the files hold the player's own values, which may have changed
    // since the start-up; while one is due they may hold our overrides and must not be read.
    // Without the folder nothing can be read: the recorded values stay rather than become "absent",
    // which a later restore would turn into removed keys.
    std::optional<ordered_json> fresh;
    if (!race_config::is_weather_restore_pending(current) && find_assetto_corsa_cfg_dir(false)) {
        fresh = build_current_weather_snapshot();
    }
    // Taken from the record as it stood before this launch. The undo records need to know whether
    // the files could already hold the overrides of an earlier race, and the new snapshot no
    // longer answers that.
    const bool restore_was_due = race_config::is_weather_restore_pending(current);
    ordered_json snapshot =
        race_config::snapshot_for_overrides(current, fresh, weather.default_weather, weather.custom_weather);
    weather.weather_mode_snapshot = snapshot;
    // This save must stay ahead of the first write to the game's files. If the program ends
    // between the two writes, the next start finds the player's values in the settings.
    std::ignore = save_weather_snapshot_to_settings(snapshot);

    // The bytes before the overrides, so that the restore can give each file back exactly.
    const fs::path weather_fx_path = get_weather_fx_ini_path();
    const fs::path video_path = get_video_ini_path();
    bool weather_fx_readable = false;
    bool video_readable = false;
    // Both files are read before either is written; read any later, these bytes would already
    // contain the overrides.
    const std::optional<std::string> weather_fx_before = file_bytes(weather_fx_path, weather_fx_readable);
    const std::optional<std::string> video_before = file_bytes(video_path, video_readable);

    // No value for a mode means that the key is to be removed: the last argument of the write
    // below then becomes true, and the log shows "<removed>".
    const std::optional<std::string> implementation = race_config::get_weather_fx_implementation_for_mode(launch_mode);
    std::string error;
    std::string filter;
    if (const auto written =
            race_config::write_weather_fx_implementation(weather_fx_path, implementation, !implementation);
        !written) {
        error = written.error;
    } else {
        // Reached only when weather_fx.ini was written. After a failure there video.ini is left
        // untouched and the first error is the one reported.
        filter = get_weather_mode_ppfilter(launch_mode);
        if (const auto filtered = race_config::write_video_post_process_filter(video_path, filter); !filtered) {
            error = filtered.error;
        }
    }
    // One file may already be changed at this point. Nothing is rolled back here; the snapshot
    // saved before the writes remains for a later restore, and the false result tells the caller
    // that the overrides are not in place.
    if (!error.empty()) {
        log_event("Failed to write weather overrides: " + error);
        // The error text can contain characters that the message box would read as markup, so it
        // is escaped before it goes into the translated message.
        ui::showerror(tr("msgbox_error_title"),
                      tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(error))}}),
                      threads.root.data());
        return false;
    }
    // Recorded once both files are written; a crash before this leaves the keys to be restored
    // one by one, which the snapshot saved above already allows.
    const auto record_undo = [&](std::string_view key, const fs::path& path, bool readable_before,
                                 const std::optional<std::string>& before) {
        bool readable_after = false;
        const std::optional<std::string> after = file_bytes(path, readable_after);
        // If a restore was already due, the bytes read before this launch may be an earlier race's
        // overrides and not the player's. The older record and the flag are passed along so that
        // the choice between them can be made.
        const ordered_json recorded = snapshot.contains(key) ? snapshot[std::string(key)] : ordered_json();
        ordered_json record = nullptr;
        // A record needs a clear view of both sides. No file before is acceptable, since
        // readable_before is then true and the undo can be a removal; an unreadable file, or none
        // after the write, leaves the record null.
        if (readable_before && readable_after && after)
            record = race_config::next_file_undo_record(recorded, restore_was_due, before, *after);
        // A null record erases the key instead of leaving an old one in place, which would
        // describe bytes of another race.
        if (record.is_null())
            snapshot.erase(std::string(key));
        else
            snapshot[std::string(key)] = std::move(record);
    };
    record_undo(kWeatherFxUndo, weather_fx_path, weather_fx_readable, weather_fx_before);
    record_undo(kVideoUndo, video_path, video_readable, video_before);
    weather.weather_mode_snapshot = snapshot;
    // The second save adds the undo records to the snapshot stored before the writes.
    std::ignore = save_weather_snapshot_to_settings(snapshot);
    weather.weather_overrides_active = true;
    log_event("Weather overrides prepared: mode=" + launch_mode + " implementation=" +
              (implementation ? *implementation : std::string("<removed>")) + " post_filter=" + filter);
    return true;
}

// Despite its narrower name this applies the full set of overrides, the post-process filter in
// video.ini included.
bool QuelvarApp::apply_weather_fx_mode_for_race() { return apply_weather_overrides_for_race(); }

// Gives the player's values back from the first non-empty record of the argument, memory and
// settings, and returns false at once when all three are empty. On success mark_pending becomes
// the new pending mark; on failure the mark is set to true whatever was passed.
bool QuelvarApp::restore_weather_snapshot(const ordered_json& given, bool mark_pending) {
    ordered_json snapshot = given;
    if (is_empty_record(snapshot)) snapshot = weather.weather_mode_snapshot;
    if (is_empty_record(snapshot)) snapshot = get_weather_snapshot_from_settings();
    if (is_empty_record(snapshot)) return false;

    // A value missing from this result means the player did not have the key, so each write below
    // then asks for its removal.
    const race_config::WeatherRestoreValues restore = race_config::weather_restore_values(snapshot);
    // A file still holding exactly what the overrides left gets its old bytes back; otherwise
    // (the game or the player changed it since, or nothing was recorded) its key alone.
    const auto undo_or = [&](std::string_view undo_key, const fs::path& path,
                             const std::function<race_config::IniWriteOutcome()>& restore_key) {
        bool readable = false;
        const std::optional<std::string> current = file_bytes(path, readable);
        const auto record = snapshot.find(undo_key);
        // A missing record goes in as null and an unreadable file as no bytes. Any plan other than
        // write_back or remove ends at restore_key below.
        const race_config::FileUndo undo = race_config::plan_file_undo(
            record != snapshot.end() ? *record : ordered_json(), readable ? current : std::nullopt);
        if (undo.action == race_config::FileUndo::Action::write_back) {
            const files::WriteOutcome written = files::write_file_atomic(path, undo.bytes);
            return written ? std::string() : written.error;
        }
        if (undo.action == race_config::FileUndo::Action::remove) {
            std::error_code ec;
            // A file that is already gone is no error for this call, so repeating the removal does
            // no harm.
            fs::remove(path, ec);
            return ec ? ec.message() : std::string();
        }
        const race_config::IniWriteOutcome written = restore_key();
        return written ? std::string() : written.error;
    };
    std::string error = undo_or(kWeatherFxUndo, get_weather_fx_ini_path(), [&] {
        return race_config::write_weather_fx_implementation(
            get_weather_fx_ini_path(), restore.weather_fx_implementation, !restore.weather_fx_implementation);
    });
    // The files are handled in a fixed order, weather_fx.ini, video.ini, race.ini, and the first
    // error stops the rest. What was not reached is left for the next attempt.
    if (error.empty()) {
        error = undo_or(kVideoUndo, get_video_ini_path(), [&] {
            return race_config::write_video_post_process_filter(get_video_ini_path(), restore.post_process_filter,
                                                                !restore.post_process_filter);
        });
    }
    // No race.ini is not a failure: the controller step is skipped and the restore still counts as
    // done.
    const std::optional<fs::path> race_ini = error.empty() ? find_race_ini(false) : std::nullopt;
    if (race_ini) {
        // One key edited in place: the rest of race.ini, the player's name among it, stays as it is.
        if (const auto controller = race_config::write_ini_section_value(
                *race_ini, kControllerSection, kControllerKey, restore.weather_controller, !restore.weather_controller);
            !controller) {
            error = controller.error;
        }
    }

    if (!error.empty()) {
        log_event("Failed to restore weather defaults: " + error);
        // The undo records stay for the next attempt. Say weather_fx.ini got its old bytes back
        // and video.ini failed: next time weather_fx.ini no longer matches what the overrides
        // left, so just its key is written again with the same value, and video.ini gets another
        // try.
        snapshot["pending_restore"] = true;
        weather.weather_mode_snapshot = snapshot;
        std::ignore = save_weather_snapshot_to_settings(snapshot);
        return false;
    }
    snapshot["pending_restore"] = mark_pending;
    // The records describe the bytes of the race just undone. They are dropped with the restore so
    // that a later one cannot act on them.
    snapshot.erase(std::string(kWeatherFxUndo));
    snapshot.erase(std::string(kVideoUndo));
    weather.weather_mode_snapshot = snapshot;
    std::ignore = save_weather_snapshot_to_settings(snapshot);
    // Cleared on success alone; after a failure the flag keeps the value it had.
    weather.weather_overrides_active = false;
    log_event("Weather defaults restored after Quelvar launch");
    return true;
}

}  // namespace quelvar::app
