// The hub's commands that replace the career: the reset (wipe, tombstone, restart) and the
// portable bundles (export, import and the reload of every progress record from the files).
#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "app/shell/app_settings.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "services/content/pool.h"
#include "services/progress/bundle.h"
#include "services/progress/career.h"
#include "services/progress/crypto.h"
#include "services/progress/import_journal.h"
#include "services/progress/leaderboard_records.h"
#include "services/progress/storage.h"
#include "services/rules/preset_progress.h"
#include "ui/foundation/file_chooser.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace {

namespace fs = std::filesystem;

const std::vector<ui::FileType> kBundleTypes = {{"Quelvar save", "*.qvsave"}, {"All files", "*.*"}};

// The buffer holds 63 characters and the terminator. strftime returns 0 when the result does not
// fit, so an overlong format gives an empty string rather than a cut one; the longest format used
// here yields 19 characters. The text carries no time zone offset.
std::string local_time(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::array<char, 64> text{};
    return std::string(text.data(), std::strftime(text.data(), text.size(), format, &parts));
}

// The settings dialog while it is open, else the main window.
QWidget* dialog_parent(QuelvarApp& app) {
    if (QWidget* dialog = app.settings.settings_dialog.data()) return dialog;
    return app.threads.root.data();
}

// Drops the one pending save, if there is one. Both the reset and the import call this before they
// touch the career files, since a timer firing later would write the career in memory over the new
// state on disk.
void cancel_deferred_save(QuelvarApp& app) {
    if (QTimer* pending = app.progress._deferred_tournament_save_id.data()) {
        // Stopped first, because deleteLater only deletes the timer once control is back in the
        // event loop, and until then a running timer could still fire.
        pending->stop();
        pending->deleteLater();
    }
    // Cleared even when no timer was found, so nobody later takes an object awaiting deletion for
    // a save still pending.
    app.progress._deferred_tournament_save_id = nullptr;
}

// The custom content list as a bundle carries it; throws with the player's words when it cannot travel.
ordered_json embedded_custom_list(const fs::path& path) {
    std::error_code error;
    // The size is checked before the bytes are read, so an oversized file is refused without being
    // loaded into memory. The overload with an error code lets the failure be reworded, with the
    // path in it, before it is thrown.
    const auto size = fs::file_size(path, error);
    if (error) throw std::runtime_error("cannot read " + path.string() + ": " + error.message());
    if (size == 0) throw std::runtime_error("custom_whitelist.csv is empty");
    if (size > progress::MAX_CUSTOM_LIST_BYTES) throw std::runtime_error("custom_whitelist.csv exceeds 2 MB limit");
    const files::ReadOutcome bytes = files::read_file(path);
    if (!bytes.bytes) throw std::runtime_error(bytes.error);
    // A set result is the reason the bytes cannot be used, and that reason becomes the exception's
    // text. The exporter shows it to the player through its own catch.
    if (const auto unusable = progress::check_custom_list_bytes(*bytes.bytes)) throw std::runtime_error(*unusable);
    // The raw bytes travel as base64 instead of as parsed rows, so the receiving side can compare
    // them byte for byte with its own file, as import_confirm_key does.
    return {{"version", 1}, {"csv_b64", progress::base64_encode(*bytes.bytes)}};
}

// Which confirmation the import asks: the plain one, unless the bundle brings a custom list
// that differs from the one here.
std::string import_confirm_key(const ordered_json& bundle, const fs::path& current_list) {
    // A list that is absent, of the wrong type, undecodable or empty falls back to the plain
    // question here. This only picks the wording; whether the list is restored is settled later by
    // the import itself.
    const auto list = bundle.find("custom_whitelist");
    if (list == bundle.end() || !list->is_object()) return "progress_import_confirm";
    const auto text = list->find("csv_b64");
    if (text == list->end() || !text->is_string()) return "progress_import_confirm";
    const auto bytes = progress::decode_base64_skipping_foreign(text->get<std::string>());
    if (!bytes || bytes->empty()) return "progress_import_confirm";
    const files::ReadOutcome current = files::read_file(current_list);
    // Only an exact byte match counts as the same list, so a mere change of line endings asks the
    // longer question. A current list that cannot be read, or does not exist, counts as different
    // too.
    if (current.bytes && *current.bytes == *bytes) return "progress_import_confirm";
    return "progress_import_confirm_with_whitelist";
}

// The files an import replaces, as the import and the start that finishes it both name them.
// The application settings go with the list, whose mode they hold.
struct ImportedFiles {
    // imported_files fills these by position and all eight have the same type, so reordering them
    // without reordering that initializer would still compile and send data to the wrong files.
    fs::path profile, career, leaderboard, trusted_channels, grants, shadow, custom_list, settings;
    std::vector<fs::path> all() const {
        // The order here differs from the declaration: the custom list and the settings that hold
        // its mode come first, then the progress files. A file added to the struct must be added
        // here as well, or finishing an interrupted import will not be told of it.
        return {custom_list, settings, profile, career, leaderboard, trusted_channels, grants, shadow};
    }
};

ImportedFiles imported_files(const config::Config& cfg) {
    const progress::CareerFiles career = career::career_files(cfg);
    return {cfg.get_local_profile_path(),         career.live,
            cfg.get_leaderboard_file_path(),      cfg.get_trusted_channels_file_path(),
            cfg.get_local_grants_file_path(),     career.shadow,
            cfg.get_custom_whitelist_file_path(), cfg.get_user_data_path(config::APP_SETTINGS_FILE)};
}

// Anything but an object becomes an empty object, so the code that follows can rely on having one.
// The export calls it directly, and the import hands it to the bundle code as the profile
// normalizer.
ordered_json normalize_profile_as_stored(const ordered_json& profile) {
    return profile.is_object() ? profile : ordered_json::object();
}

}  // namespace

// ---------------------------------------------------------------- reset

void QuelvarApp::reset_career_progress() {
    QWidget* parent = dialog_parent(*this);
    if (!ui::askyesno(tr("progress_reset_confirm_title"), tr("progress_reset_confirm_body"), parent)) return;
    // Three answers are possible: yes wipes the leaderboard too, no keeps it, and no value means
    // the player cancelled. The test below is on the optional itself, so an answer of no is not
    // mistaken for a cancel.
    const std::optional<bool> with_leaderboard =
        ui::askyesnocancel(tr("progress_reset_leaderboard_title"), tr("progress_reset_leaderboard_body"), parent);
    if (!with_leaderboard) return;

    // The rows the co-op records owe a leaderboard that stays: written before the career that
    // owes them is gone. Refused, the career is kept whole and owes them still.
    if (!*with_leaderboard) {
        if (const std::optional<std::string> refused = write_owed_coop_leaderboard_rows()) {
            log_event("Career not reset: the co-op leaderboard refused the rows it is owed: " + *refused);
            ui::showerror(
                tr("msgbox_error_title"),
                tr("progress_reset_failed", {{"error", ui::markup::escape_markup(std::string_view(*refused))}}),
                parent);
            return;
        }
    }
    // Done only after both questions are answered and any owed rows are written, so each earlier
    // return leaves the pending save in place.
    cancel_deferred_save(*this);
    // From here on a save (a timer firing inside one of the boxes below, say) would write the
    // career back with a number above the tombstone's, and the next start would load it.
    progress.save_hold = state::Progress::SaveHold::reset_in_progress;
    // The current save_seq goes in so that the wipe can number its tombstone against it. The
    // callback sends the wipe's own log lines to the application log.
    const progress::CareerWipe wipe =
        progress::wipe_career_files(career::career_files(cfg()), cfg().get_local_grants_file_path(), progress.save_seq,
                                    [this](const std::string& line) { log_event(line); });
    if (wipe.wipe_incomplete) {
        // The wiped career would come back at the next start: say so, and keep it whole instead.
        ui::showerror(tr("msgbox_error_title"),
                      tr("progress_reset_failed", {{"error", ui::markup::escape_markup(std::string_view(wipe.error))}}),
                      parent);
        // The hold has to go before save_tournament runs, since it exists to keep saves from
        // writing. The immediate save also stands in for the deferred one cancelled above.
        progress.save_hold = state::Progress::SaveHold::none;
        save_tournament();
        return;
    }
    if (*with_leaderboard) {
        const files::WriteOutcome written =
            progress::write_json_file(cfg().get_leaderboard_file_path(), config::get_default_leaderboard_data(), 2);
        if (!written) {
            log_event("Failed to reset the leaderboard: " + written.error);
            ui::showerror(
                tr("msgbox_error_title"),
                tr("progress_reset_failed", {{"error", ui::markup::escape_markup(std::string_view(written.error))}}),
                parent);
            // The career files are already wiped at this point, so the hold stays on: the old
            // career is still in memory, and a save would bring it back to disk.
            return;
        }
    }
    ui::showinfo(tr("progress_reset_confirm_title"), tr("progress_reset_success"), parent);
    // A callable set here takes the place of the real restart. In both cases the restart comes
    // after the message box is closed.
    if (progress.restart_after_reset) {
        progress.restart_after_reset();
    } else {
        restart_application();
    }
}

// ---------------------------------------------------------------- export

ordered_json QuelvarApp::get_sanitized_portable_progress_data() {
    // Saving comes before anything is collected, so the save_seq read below is the number in force
    // after that save. It also means an export writes to the career files.
    save_tournament();
    ordered_json records = ordered_json::object();
    // The walk follows the configured presets, not the stored ones: a preset without a record gets
    // one normalized from an empty object, and a stored record under an unknown id is left out.
    for (const auto preset_id : config::PRESET_IDS) {
        const std::string id(preset_id);
        const auto stored = progress.preset_progress.find(id);
        ordered_json record =
            get_normalized_preset_progress(stored != progress.preset_progress.end() ? *stored : ordered_json::object());
        // The marks of a submitted competition result are blanked in the copy that travels; the
        // records held in memory keep theirs.
        record["last_competition_submission"] = nullptr;
        record["last_competition_notified_state"] = nullptr;
        records[id] = std::move(record);
    }
    ordered_json part = ordered_json::object();
    part["name"] = progress::effective_player_name(vars.name.get());
    // Both numbers travel with the career, because check_import_sequence is given the bundle and
    // weighs it against the career already in place.
    part["save_seq"] = progress.save_seq;
    part["tombstone_seq"] = progress.tombstone_seq;
    part["selected_preset"] = career::active_tournament_preset(progress.selected_preset);
    part["main_menu_mode"] = career::normalize_main_menu_mode(tournament.main_menu_mode);
    part["weather_mode"] = weather.weather_mode;
    part["preset_progress"] = std::move(records);
    part["academy_progress"] = progress.academy_progress;
    part["achievements_progress"] = progress.achievements_progress;
    part["high_stakes"] = progress.high_stakes_progress;
    part["knockout"] = progress.knockout_progress;
    return part;
}

ordered_json QuelvarApp::get_portable_progress_export_bundle() {
    // This replaces the member itself, not just the exported copy, so a profile that was not an
    // object is an empty object in memory from here on.
    data.local_profile = normalize_profile_as_stored(data.local_profile);
    // This call saves the tournament, so the leaderboard file is read only after that save. It is
    // kept in a local and moved into the bundle further down.
    ordered_json career_part = get_sanitized_portable_progress_data();
    const ordered_json default_leaderboard = config::get_default_leaderboard_data();
    const progress::JsonFileRead stored_board =
        progress::read_json_dict(cfg().resolve_leaderboard_file_path(), default_leaderboard);
    // The bundle leaves the co-op records out: the rows they still owe the co-op leaderboard (a
    // write it refused) travel on the leaderboard instead, as writing them would leave it.
    const ordered_json leaderboard = with_owed_coop_leaderboard_rows(
        progress::normalize_leaderboard_data(stored_board.data.value_or(default_leaderboard), default_leaderboard,
                                             config::DEFAULT_SEASON_ID, config::PRESET_IDS, config::SPIN_MODES));

    ordered_json bundle = ordered_json::object();
    bundle["bundle_type"] = std::string(progress::BUNDLE_TYPE);
    bundle["bundle_version"] = 1;
    bundle["exported_at"] = local_time("%Y-%m-%dT%H:%M:%S");
    bundle["app_version"] = std::string(config::VERSION);
    bundle["local_profile"] = data.local_profile;
    bundle["tournament_progress"] = std::move(career_part);
    bundle["leaderboard"] = leaderboard;
    bundle["trusted_channels"] = {{"version", 1}, {"channels", competition.competition_trusted_channels}};
    // The grants as this installation holds them; the academy, once it is built, derives them.
    const ordered_json grants = data.local_grants.is_object() ? data.local_grants : ordered_json::object();
    // Just these two grants are exported, each with a fallback: a missing gold flag becomes false,
    // and stars that are missing or not an object become an empty object. Both keys are therefore
    // present in each bundle.
    const auto gold = grants.find("academy_gold_earned");
    const auto stars = grants.find("bridge_lesson_stars");
    bundle["local_grants"] = {
        {"academy_gold_earned", gold != grants.end() && values::is_truthy(*gold)},
        {"bridge_lesson_stars", stars != grants.end() && stars->is_object() ? *stars : ordered_json::object()}};
    const fs::path list = cfg().get_custom_whitelist_file_path();
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. embedded_custom_list then throws and the export fails with a message, instead of
    // quietly producing a bundle without the list. When there is no such entry at all, the key is
    // left out.
    if (fs::exists(fs::symlink_status(list, error))) bundle["custom_whitelist"] = embedded_custom_list(list);
    return bundle;
}

void QuelvarApp::export_progress_bundle() {
    ui::FileRequest request;
    request.mode = ui::FileRequest::Mode::save;
    request.parent = dialog_parent(*this);
    request.title = tr("progress_export_title");
    request.start_folder = cfg().get_default_user_file_dialog_dir();
    request.proposed_name = "quelvar_progress_" + local_time("%Y%m%d_%H%M%S") + ".qvsave";
    request.default_extension = ".qvsave";
    request.types = kBundleTypes;
    const fs::path path = ui::choose_file(request);
    // An empty path means nothing was chosen, so the command ends without a message and without
    // the save that building a bundle would make.
    if (path.empty()) return;
    try {
        // Inside the try because building the bundle can throw as well, for example when the
        // custom list is empty or too large. Nothing has been written to the chosen path by then.
        const ordered_json bundle = get_portable_progress_export_bundle();
        // A refused write is turned into an exception, so that it shares one log line and one
        // error box with the failures of building the bundle.
        if (const auto written = progress::write_protected_json(path, bundle, false); !written) {
            throw std::runtime_error(written.error);
        }
        // A path, like an error's words, may hold characters the box would read as markup.
        ui::showinfo(
            tr("progress_export_title"),
            tr("progress_export_success", {{"path", ui::markup::escape_markup(std::string_view(path.string()))}}),
            request.parent);
    } catch (const std::exception& error) {
        log_event(std::string("Failed to export portable progress: ") + error.what());
        ui::showerror(
            tr("msgbox_error_title"),
            tr("progress_export_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}),
            request.parent);
    }
}

// ---------------------------------------------------------------- import

bool QuelvarApp::is_valid_portable_progress_bundle(const ordered_json& bundle) const {
    return progress::is_valid_portable_progress_bundle(bundle);
}

// Works in two halves. Up to the confirmation it only reads and checks, so each refusal leaves
// files and memory as they were. After it, the files are replaced as one operation, and then the
// state in memory is rebuilt from them.
void QuelvarApp::import_progress_bundle() {
    QWidget* parent = dialog_parent(*this);
    ui::FileRequest request;
    request.mode = ui::FileRequest::Mode::open;
    request.parent = parent;
    request.title = tr("progress_import_title");
    request.start_folder = cfg().get_default_user_file_dialog_dir();
    request.types = kBundleTypes;
    const fs::path path = ui::choose_file(request);
    if (path.empty()) return;

    const progress::ProtectedRead read = progress::read_protected_json(path);
    if (read.status != progress::ProtectedReadStatus::ok) {
        log_event("Refused portable progress bundle import: status=" + std::string(progress::to_word(read.status)));
        ui::showerror(tr("msgbox_error_title"), tr("progress_import_corrupted"), parent);
        return;
    }
    // The data is dereferenced only after the status was found to be ok. The reference points into
    // read, which must outlive every use of the bundle below.
    const ordered_json& bundle = *read.data;
    if (!is_valid_portable_progress_bundle(bundle)) {
        ui::showerror(tr("msgbox_error_title"), tr("progress_import_invalid"), parent);
        return;
    }
    const progress::CareerFiles files = career::career_files(cfg());
    const progress::ProtectedRead live = progress::read_protected_json(files.live);
    const progress::ProtectedRead shadow = progress::read_pipeline_shadow(files.shadow);
    if (live.unreadable() || shadow.unreadable()) {
        // Their numbers are unknown: the bundle could be older than the career they hold.
        log_event("Refused portable progress bundle import: " + (live.unreadable() ? live : shadow).read_error);
        ui::showerror(tr("msgbox_error_title"), tr("progress_read_failed"), parent);
        return;
    }
    // The bundle is weighed against the numbers in memory and against both career copies on disk,
    // so a newer career in any of those places can be taken into account.
    const progress::ImportSequenceCheck guard =
        progress::check_import_sequence(progress.save_seq, progress.tombstone_seq, live, shadow, bundle);
    if (guard.verdict != progress::ImportSequenceCheck::Verdict::accepted) {
        log_event(guard.log_line);
        // The two refusals have their own messages: one for a bundle held back by an earlier
        // reset, the other for a bundle that would roll the career back.
        const bool reset = guard.verdict == progress::ImportSequenceCheck::Verdict::reset_blocked;
        ui::showerror(tr("msgbox_error_title"),
                      tr(reset ? "progress_import_reset_blocked" : "progress_import_rollback_blocked"), parent);
        return;
    }
    const std::string confirm_key = import_confirm_key(bundle, cfg().get_custom_whitelist_file_path());
    if (!ui::askyesno(tr("progress_import_title"), tr(confirm_key), parent)) return;

    // From here the import is going ahead. A deferred save firing during or after it would put the
    // old career back over the imported one.
    cancel_deferred_save(*this);
    if (QWidget* dialog = settings.settings_dialog.data()) dialog->close();
    // The boxes below use the main window, because parent may be the settings dialog that was just
    // closed.
    QWidget* root = threads.root.data();
    try {
        const ImportedFiles target = imported_files(cfg());
        // The list mode the restored list calls for is saved with the progress files, not after them.
        bool list_usable = true;
        // Filled by the callback below and taken over into memory only once the import reports
        // that the settings file was replaced, so a failed import leaves the settings in memory
        // untouched.
        std::optional<ordered_json> settings_after;
        progress::SettingsChange mode_change;
        mode_change.path = target.settings;
        // The import calls this with the outcome for the custom list and the path of its staged
        // copy, and gets back the full text of the new settings file. No value means the settings
        // file is to stay as it is.
        mode_change.settings_for = [&](progress::CustomListRestoreStatus status,
                                       const fs::path& staged_list) -> std::optional<std::string> {
            ordered_json changed = settings.app_settings;
            switch (status) {
                case progress::CustomListRestoreStatus::restored: {
                    const content::PoolLoad pool = content::load_whitelist_pool(staged_list);
                    // A list is usable only if it offers at least one car, one track and one
                    // weather. With 40 cars, 12 tracks and no weather, list_usable is false, the
                    // mode becomes default, and the import still goes on but ends with the
                    // warning.
                    list_usable = pool.ok() && !pool.pool->car.empty() && !pool.pool->track.empty() &&
                                  !pool.pool->weather.empty();
                    if (list_usable) changed["custom_whitelist_created_once"] = true;
                    changed["whitelist_mode"] = list_usable ? "custom" : "default";
                    break;
                }
                case progress::CustomListRestoreStatus::identical:
                // The list in place does not change, so neither does its mode. list_usable keeps
                // its initial true and the player sees the plain success message.
                case progress::CustomListRestoreStatus::skipped: return std::nullopt;
                case progress::CustomListRestoreStatus::invalid:
                case progress::CustomListRestoreStatus::error:
                    list_usable = false;
                    changed["whitelist_mode"] = "default";
                    break;
            }
            settings_after = normalize_app_settings(changed);
            files::JsonFileText text = settings::serialize_app_settings(*settings_after);
            if (!text.text) log_event("Failed to save app settings: " + text.error);
            return std::move(text.text);
        };
        const progress::BundleRestore restored = progress::import_portable_progress_bundle(
            bundle, target.profile, target.career, target.leaderboard, target.trusted_channels,
            normalize_profile_as_stored, config::get_default_leaderboard_data(), target.grants, target.shadow,
            target.custom_list, mode_change);
        // Thrown before the reload, so a failed import leaves the career in memory as it was.
        if (!restored) throw std::runtime_error(restored.error);
        reload_portable_local_state();
        if (restored.settings_replaced) {
            // The callback sets settings_after before it returns any text, so it has a value
            // whenever that text was used. The copy must come before the move on the next line,
            // which empties it.
            settings.stored_app_settings = *settings_after;
            settings.app_settings = std::move(*settings_after);
        } else if (restored.custom_list == progress::CustomListRestoreStatus::error) {
            // The list's own rename was refused and its mode stayed out with it: the old list is in
            // force, and the default list is the one the warning below names.
            list_usable = false;
            ordered_json changed = settings.app_settings;
            changed["whitelist_mode"] = "default";
            if (!save_app_settings(changed)) throw std::runtime_error("the application settings could not be saved");
        }
        if (restored.settings_replaced || restored.custom_list == progress::CustomListRestoreStatus::error) {
            // The pools were loaded under the mode before the import: the next draw would still
            // come from that list.
            refresh_after_whitelist_change();
        }
        // Both branches mean the progress was imported; the flag only tells whether the custom
        // list can be drawn from.
        if (list_usable) {
            ui::showinfo(tr("progress_import_title"), tr("progress_import_success"), root);
        } else {
            ui::showwarning(tr("msgbox_warning_title"), tr("progress_import_success_whitelist_failed"), root);
        }
    } catch (const std::exception& error) {
        log_event(std::string("Failed to import portable progress bundle: ") + error.what());
        ui::showerror(
            tr("msgbox_error_title"),
            tr("progress_import_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}), root);
    }
}

bool QuelvarApp::finish_interrupted_import() {
    const ImportedFiles target = imported_files(cfg());
    // The journal's path is derived from the profile's path, and the list of files comes from the
    // same helper the import uses. Both must keep matching the import, or an interrupted one could
    // not be found and finished.
    const progress::InterruptedImport finished =
        progress::finish_interrupted_import(progress::import_journal_path(target.profile), target.all());
    if (!finished.log_line.empty()) log_event(finished.log_line);
    using Outcome = progress::InterruptedImport::Outcome;
    // A failed finish may have moved some of them before it stopped.
    return finished.outcome != Outcome::none && finished.outcome != Outcome::refused;
}

// Rebuilds the state in memory in three steps: documents and defaults first, then the saved career
// on top, then the views. The defaults are needed because a field that load_tournament does not
// set would otherwise keep the value of the replaced career.
void QuelvarApp::reload_portable_local_state() {
    data.local_profile = load_local_profile();
    data.local_grants = load_local_grants();
    data.academy_lessons = load_academy_lessons();
    data.achievements_document = load_achievements_document();
    progress.academy_progress = get_default_academy_progress();
    progress.achievements_progress = get_default_achievements_progress();
    progress.knockout_progress = get_default_knockout_all_progress();
    // The bundle's leaderboard holds what its career owed the co-op board; this career, and the
    // board it owed, are replaced.
    set_coop_progress(nullptr, OwedRows::dropped_with_the_career);
    coop.coop_mode_active = false;
    coop.coop_result_view_player.clear();
    progress.preset_progress = ordered_json::object();
    // Gives each configured preset a default record, so none is missing whatever the loaded career
    // contains.
    for (const auto preset : config::PRESET_IDS) {
        progress.preset_progress[std::string(preset)] = get_default_preset_progress();
    }
    progress.selected_preset = "pro";
    tournament.main_menu_mode = "academy";
    weather.weather_mode = "default";
    // The channel and the marks of what was already notified belong to the replaced career, so
    // they are dropped along with it.
    competition.primary_competition_channel_id.reset();
    competition.primary_competition_channel_title.reset();
    competition.competition_notified_submissions = ordered_json::object();
    competition.competition_notified_strike_ids = ordered_json::array();
    competition.competition_notified_ban_state = nullptr;
    progress.last_completed_tournament = nullptr;
    progress.last_completed_tournaments_by_mode = ordered_json::object();
    progress.best_completed_tournament = nullptr;
    progress.best_completed_tournaments_by_mode = ordered_json::object();
    progress.last_competition_submission = nullptr;
    progress.last_finished_status = nullptr;
    progress.stage_results = ordered_json::array();
    tournament.spin_mode = std::string(config::DEFAULT_SPIN_MODE);
    tournament.selected_leaderboard_mode = std::string(config::DEFAULT_SPIN_MODE);
    const ordered_json defaults = get_default_preset_progress();
    // The constant object's index operator does not insert missing keys, so the default record
    // must contain each key read here. The numbers are read as 64-bit integers and narrowed to
    // int.
    tournament.remaining_spins = static_cast<int>(defaults["remaining_spins"].get<std::int64_t>());
    tournament.joker_remaining = static_cast<int>(defaults["joker_remaining"].get<std::int64_t>());
    tournament.joker_panel_active = false;
    tournament.joker_locked_slots = ordered_json::array();
    tournament.joker_committed_slots = ordered_json::array();
    tournament.current_selection = defaults["current_selection"];
    vars.points.set(0);
    vars.stage.set(1);
    vars.total_time.set(0.0);
    vars.total_restarts.set(0);
    vars.name.set(get_local_nickname());
    // Must come after all the resets above, which would otherwise wipe out what it loads.
    load_tournament();
    load_trusted_channels();
    // The views are refreshed last, once the career and the trusted channels are loaded, so that
    // they do not show the defaults set above.
    update_profile_block();
    apply_localization();
    refresh_leaderboard();
    update_main_menu_buttons();
    update_main_content_mode();
}

}  // namespace quelvar::app
