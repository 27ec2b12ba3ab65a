// The hub's part of the career save: moving the live tournament into and out of the preset
// records, building the saved document, saving it, and loading the career at start-up. What to
// load, what to write back and what to refuse is decided in services/progress/career.
#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include <QMainWindow>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/state_normalizers.h"
#include "services/progress/career.h"
#include "services/progress/storage.h"
#include "services/rules/preset_progress.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

// The value passes through 64 bits before it is narrowed, so a stored 3000000000 becomes
// 2147483647 instead of wrapping to a negative number. A value that gives no number at all yields
// the fallback.
int as_int(const ordered_json& value, int fallback) {
    const auto number = values::to_int(value);
    if (!number) return fallback;
    return static_cast<int>(
        std::clamp<std::int64_t>(*number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Null, arrays, text and numbers all become {}, so the fields filled through this helper hold an
// object whatever the file contained.
ordered_json object_or_empty(const ordered_json& value) {
    return value.is_object() && !value.empty() ? value : ordered_json::object();
}

using values::member;

// A stored choice as lower-case trimmed text, `fallback` when missing or empty, or not one of `allowed`.
std::string stored_choice(const ordered_json& document, const char* key, const std::string& current,
                          std::string_view fallback, std::initializer_list<std::string_view> allowed) {
    // A missing key and an empty value part ways here. Without the key, `current` is taken and
    // still checked against `allowed`; with the key present but null or empty, `fallback` is
    // taken. With "all" as fallback and {"all", "trusted"} allowed, a missing key keeps a current
    // "trusted", while a stored null or "friends" gives "all".
    const bool present = document.is_object() && document.contains(key);
    const ordered_json value = present ? document[key] : ordered_json(current);
    std::string text = values::is_truthy(value) ? values::trim_lower(values::to_text(value)) : std::string(fallback);
    if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) text = std::string(fallback);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- preset records

ordered_json QuelvarApp::get_default_preset_progress() const {
    return rules::get_default_preset_progress(career::preset_progress_sources(*this));
}

ordered_json QuelvarApp::get_normalized_preset_progress(const ordered_json& data) const {
    // Capturing, applying and loading a record all pass through here, so one save or one preset
    // switch can raise this count more than once.
    ++progress.preset_normalizations;
    return rules::get_normalized_preset_progress(data, career::preset_progress_sources(*this));
}

// Builds the record from the live fields without storing it; store_current_preset_progress puts it
// into the map. A field added here needs its counterpart in apply_preset_progress, or it is saved
// but never comes back to the live state.
ordered_json QuelvarApp::capture_current_preset_progress() const {
    const std::string preset = career::active_tournament_preset(progress.selected_preset);
    // Looked up under the plain preset id, not under storage_key, because the two competition
    // entries copied from it below belong to the solo record even while another record is being
    // captured.
    const ordered_json& existing = member(progress.preset_progress, preset.c_str());

    ordered_json record = ordered_json::object();
    record["name"] = progress::effective_player_name(vars.name.get());
    record["points"] = vars.points.get();
    record["stage"] = vars.stage.get();
    record["total_time"] = vars.total_time.get();
    record["total_restarts"] = vars.total_restarts.get();
    record["tournament_started"] = tournament.tournament_started;
    record["awaiting_race_result"] = tournament.awaiting_race_result;
    record["last_completed_tournament"] = progress.last_completed_tournament;
    record["last_completed_tournaments_by_mode"] = progress.last_completed_tournaments_by_mode;
    record["best_completed_tournament"] = progress.best_completed_tournament;
    record["best_completed_tournaments_by_mode"] = object_or_empty(progress.best_completed_tournaments_by_mode);
    record["last_competition_submission"] = progress.last_competition_submission;
    // The competition bookkeeping of a preset always travels with its solo record.
    record["last_competition_submissions_by_mode"] =
        object_or_empty(member(existing, "last_competition_submissions_by_mode"));
    // Taken from the earlier record, since no live field holds it: leaving this line out would
    // drop the value at the next save.
    record["last_competition_notified_state"] = member(existing, "last_competition_notified_state");
    record["last_finished_status"] = progress.last_finished_status;
    // Anything but an array is replaced by an empty one, so a record never carries null as its
    // stage results.
    record["stage_results"] = progress.stage_results.is_array() ? progress.stage_results : ordered_json::array();
    record["spin_mode"] = tournament.spin_mode;
    record["remaining_spins"] = tournament.remaining_spins;
    record["joker_remaining"] = tournament.joker_remaining;
    record["joker_locked_slots"] = tournament.joker_locked_slots;
    record["joker_committed_slots"] = tournament.joker_committed_slots;
    record["current_selection"] = tournament.current_selection;
    record["gacha_comment_entry"] =
        tournament.current_gacha_comment_entry.is_object() ? tournament.current_gacha_comment_entry : ordered_json();
    // Comes from the settings, not from the tournament. apply_preset_progress does not read it
    // back, so switching presets leaves the setting alone.
    record["whitelist_mode"] = career::whitelist_mode(settings.app_settings);
    // Null unless co-op is active, so a session still held in memory does not slip into a record
    // captured in solo play. The saved document keeps that session separately.
    record["coop_progress"] =
        coop.coop_mode_active && progress.coop_progress.is_object() ? progress.coop_progress : ordered_json();
    // The same normalization runs when a record is applied or loaded, so the records in memory
    // have one shape whether they came from the live fields or from a file.
    return get_normalized_preset_progress(record);
}

// The key follows progress.selected_preset, so this has to run before the selection changes.
// Called afterwards, it would write the old preset's live state into the new preset's record.
void QuelvarApp::store_current_preset_progress() {
    progress.preset_progress[career::storage_key(*this, career::active_tournament_preset(progress.selected_preset))] =
        capture_current_preset_progress();
}

// The reverse of capture_current_preset_progress: the record overwrites the live tournament
// fields. It neither stores the state it replaces nor changes progress.selected_preset, so a
// caller switching presets must store first and set the selection itself.
void QuelvarApp::apply_preset_progress(std::string_view preset_id) {
    const std::string key = career::storage_key(*this, std::string(preset_id));
    // `record` is const, and a const JSON object does not create a missing key when indexed. The
    // normalized record must therefore contain every key read below, also when the preset has no
    // stored record yet.
    const ordered_json record = get_normalized_preset_progress(member(progress.preset_progress, key.c_str()));

    const ordered_json& name = record["name"];
    vars.name.set(progress::effective_player_name(name.is_string() ? name.get<std::string>() : values::to_text(name)));
    vars.points.set(as_int(record["points"], 0));
    // Stages count from 1, so an unreadable stage falls back to the first one, whereas points and
    // restarts fall back to 0.
    vars.stage.set(as_int(record["stage"], 1));
    vars.total_time.set(values::to_real(record["total_time"]).value_or(0.0));
    vars.total_restarts.set(as_int(record["total_restarts"], 0));
    tournament.tournament_started = values::is_truthy(record["tournament_started"]);
    tournament.awaiting_race_result = values::is_truthy(record["awaiting_race_result"]);
    progress.last_completed_tournament = record["last_completed_tournament"];
    progress.last_completed_tournaments_by_mode = object_or_empty(record["last_completed_tournaments_by_mode"]);
    progress.best_completed_tournament = record["best_completed_tournament"];
    progress.best_completed_tournaments_by_mode = object_or_empty(record["best_completed_tournaments_by_mode"]);
    progress.last_competition_submission = record["last_competition_submission"];
    progress.last_finished_status = record["last_finished_status"];
    progress.stage_results = record["stage_results"];
    // Throws when the value is not a string, and the fields above have already been replaced by
    // then. During loading, apply_loaded_career catches this.
    tournament.spin_mode = record["spin_mode"].get<std::string>();
    tournament.remaining_spins = as_int(record["remaining_spins"], 0);
    tournament.joker_remaining = as_int(record["joker_remaining"], 0);
    tournament.joker_locked_slots = record["joker_locked_slots"];
    tournament.joker_committed_slots = record["joker_committed_slots"];
    tournament.current_selection = record["current_selection"];
    // A draw saved under another weather mode is moved to the mode in use before it is shown.
    if (values::is_truthy(tournament.current_selection) &&
        !validate_selection_compatibility(tournament.current_selection, true, false)) {
        std::ignore = try_migrate_selection(tournament.current_selection);
    }
    // Derived instead of saved: the panel is open exactly when at least one slot is locked. Null
    // and an empty array both count as no locked slots.
    tournament.joker_panel_active = !tournament.joker_locked_slots.empty();
    tournament.current_gacha_comment_entry = record["gacha_comment_entry"];
    refresh_gacha_comment_display();
    // Has to come before the co-op block, which overwrites spin_mode. A co-op record with "joker"
    // thus selects the "joker" leaderboard while the draw itself runs as "triple".
    tournament.selected_leaderboard_mode = tournament.spin_mode;
    if (coop.coop_mode_active) {
        tournament.spin_mode = "triple";
        // Co-op always needs a session object. A record without one starts as organizer in the
        // setup phase with an empty session id.
        set_coop_progress(record["coop_progress"].is_object()
                              ? record["coop_progress"]
                              : ordered_json{{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}});
    }
    // A fresh answer for the restored draw, so that the screens' cached look-ups are current.
    std::ignore = get_selection_content_issues(tournament.current_selection, true);
}

// ---------------------------------------------------------------- saving

ordered_json QuelvarApp::_build_tournament_save_payload() {
    // Building the document can change the live name: when the effective name differs from the
    // field, it is written back, so the screen and the file agree.
    const std::string name = progress::effective_player_name(vars.name.get());
    if (vars.name.get() != name) vars.name.set(name);
    // No value is stored as null, and the helper of the same name in apply_loaded_career turns
    // null back into no value. An empty string therefore stays distinct from a missing channel.
    const auto optional_text = [](const std::optional<std::string>& value) {
        return value ? ordered_json(*value) : ordered_json();
    };
    ordered_json document = ordered_json::object();
    document["name"] = name;
    document["save_seq"] = progress.save_seq;
    document["tombstone_seq"] = progress.tombstone_seq;
    document["selected_preset"] = progress.selected_preset;
    document["main_menu_mode"] = tournament.main_menu_mode;
    document["competition_leaderboard_view"] = competition.competition_leaderboard_view;
    document["competition_spin_mode"] = competition.competition_spin_mode;
    document["weather_mode"] = weather.weather_mode;
    // Copies the stored records, not the live fields. Without store_current_preset_progress
    // beforehand, the selected preset would be saved as it stood at the previous store.
    document["preset_progress"] = progress.preset_progress;
    document["academy_progress"] = progress.academy_progress;
    document["achievements_progress"] = progress.achievements_progress;
    // A stake chosen but not bet is not kept across a restart; an open round keeps its own.
    document["high_stakes"] = read_high_stakes_tuning().tuning ? get_sanitized_high_stakes_progress_for_save()
                                                               : progress.high_stakes_progress;
    document["knockout"] = progress.knockout_progress;
    // Written whether or not co-op is active, unlike the entry in the preset record, so a session
    // outlasts a save made while the mode is off.
    document["coop_progress"] = progress.coop_progress.is_object() ? progress.coop_progress : ordered_json();
    document["coop_mode_active"] = coop.coop_mode_active;
    document["coop_player_count"] = coop.coop_player_count_selection;
    document["primary_competition_channel_id"] = optional_text(competition.primary_competition_channel_id);
    document["primary_competition_channel_title"] = optional_text(competition.primary_competition_channel_title);
    document["competition_notified_submissions"] = competition.competition_notified_submissions;
    document["competition_notified_strike_ids"] = competition.competition_notified_strike_ids;
    document["competition_notified_ban_state"] = competition.competition_notified_ban_state;
    document["competition_submission_history"] = competition.competition_submission_history;
    return document;
}

// Stores the live preset, raises the sequence number, builds the document and writes it, in that
// order, since the document contains both the records and the number. Failures are logged and
// shown to the player instead of being returned, so callers cannot tell from the call whether the
// file was written.
void QuelvarApp::save_tournament() {
    // A skipped save is not queued. While saves are gathered, save_tournament_with makes up for it
    // with its own save at the end; under a hold, the changes stay in memory until a later save is
    // let through.
    if (progress.save_hold != state::Progress::SaveHold::none || progress.saves_gathered > 0) return;
    try {
        store_current_preset_progress();
        progress.save_seq = progress::bump_save_seq(progress.save_seq);
        const ordered_json document = _build_tournament_save_payload();
        const progress::CareerWrite written = progress::write_career(career::career_files(cfg()), document);
        if (!written) {
            // The career stays in memory and the next save tries again with a higher number.
            log_event("Failed to save tournament progress: " + written.live.error);
            career::warn_once_save_failed(*this);
            return;
        }
        // A failed mirror is only logged, because the live file already holds the career at this
        // point and the save counts as done.
        if (written.shadow && !written.shadow->ok) {
            log_event("Failed to update Roaming shadow mirror: " + written.shadow->error);
        }
        progress.save_failure_shown = false;
    } catch (const std::exception& error) {
        log_event(std::string("Failed to save tournament progress: ") + error.what());
        career::warn_once_save_failed(*this);
    }
}

// Runs `changes` with saving suspended and then saves once, however many times the changes ask for
// it. Calls may nest: the inner one brings the count from 2 back to 1, so its save is skipped, and
// the outer one reaches 0 and writes.
void QuelvarApp::save_tournament_with(const std::function<void()>& changes) {
    ++progress.saves_gathered;
    try {
        changes();
    } catch (...) {
        // Without this step, a single exception would leave the count above zero and silently
        // block every later save. What `changes` had already altered stays in memory and is not
        // saved here.
        --progress.saves_gathered;
        throw;
    }
    --progress.saves_gathered;
    save_tournament();
}

// ---------------------------------------------------------------- loading

void QuelvarApp::load_tournament() {
    // Recovers the best document, applies it, then settles what the previous run left open and
    // refreshes the screens. It can run again after an import, so state from the earlier career is
    // reset or compared below instead of being assumed fresh.
    startup.startup_progress_loading = true;
    // Cleared first because apply_loaded_career, which sets it, does not run when no document is
    // recovered.
    weather.weather_mode_loaded_from_save = false;
    // The number must come from the recovered files, not from the career held before. The
    // tombstone number is not reset: it only ever rises.
    progress.save_seq = 0;
    const progress::CareerFiles files = career::career_files(cfg());
    progress::CareerRecovery recovery =
        progress::recover_career(files, [this](const std::string& line) { log_event(line); });
    const progress::RecoveryPlan& plan = recovery.plan;
    // With 4 in memory and 2 in the plan, 4 stays.
    progress.tombstone_seq = std::max(progress.tombstone_seq, plan.tombstone_seq);
    if (plan.save_seq) progress.save_seq = *plan.save_seq;
    if (plan.reset_notice) progress._pending_progress_reset_notice = true;
    // The hold makes save_tournament return at once, so the unreadable copy is not overwritten by
    // a career loaded without it. Only this kind of hold is lifted again below.
    if (plan.hold_saves) {
        progress.save_hold = state::Progress::SaveHold::unreadable_copy;
        career::warn_later(*this, "msgbox_warning_title", "progress_read_failed");
    } else if (progress.save_hold == state::Progress::SaveHold::unreadable_copy) {
        // Loaded again (after an import) with every copy readable: nothing is at risk any more.
        progress.save_hold = state::Progress::SaveHold::none;
    }
    if (recovery.live_write_failed) career::warn_once_save_failed(*this);
    // Without a usable document the fields keep their present values, and the steps below still
    // run on them.
    if (recovery.document && recovery.document->is_object()) career::apply_loaded_career(*this, *recovery.document);
    // The bridge lessons' stars follow what the loaded channel earns now (raised, never lowered).
    reconcile_academy_channel_bound_progress();

    startup.startup_progress_loading = false;
    // Rounds of high stakes and knockout the previous run left open are settled or cleared
    // first (the high-stakes shell is refreshed then): an awaited race that was a round's is
    // then no longer awaited, and the tournament's booking below never takes it for one of its
    // own stages.
    restore_high_stakes_progress_on_load(progress.high_stakes_progress);
    restore_knockout_progress_on_load(progress.knockout_progress);
    // The previous run ended while its race was on track: that stage did not finish.
    if (tournament.awaiting_race_result) finish_stage_without_result(true);
    // Stars reached before this start (or while the program was closed) count as announced: a
    // start never pops up old tiers.
    progress.achievements_progress = get_normalized_achievements_progress(progress.achievements_progress);
    sync_all_achievement_progress(false);
    update_main_menu_buttons();
    update_main_content_mode();
    // The loaded channel reaches the user line and the profile.
    update_competition_user_display();
    update_competition_history_button();
}

namespace career {

// Takes over the document field by field, rebuilds the preset records and finally makes the
// selected one live. Nothing is rolled back on an exception: fields already taken over stay, the
// rest keep their earlier values.
void apply_loaded_career(QuelvarApp& app, const ordered_json& d) {
    auto& progress = app.progress;
    // The numbers first: whatever fails below, the next save never writes the loaded career
    // (or what was applied of it) under a number older than the one it came with.
    progress.save_seq = std::max<std::int64_t>(progress::sequence_number(d, "save_seq"), 0);
    progress.tombstone_seq = std::max(progress::sequence_number(d, "tombstone_seq"), progress.tombstone_seq);
    try {
        // Given to records that carry no name of their own. The document's name is preferred, and
        // the local nickname serves only when the document has none.
        const std::string legacy_name =
            d.contains("name") ? progress::effective_player_name(values::to_text(d["name"])) : app.get_local_nickname();
        const ordered_json& preset = member(d, "selected_preset");
        progress.selected_preset = preset.is_string() ? preset.get<std::string>() : std::string();
        app.tournament.main_menu_mode = normalize_main_menu_mode(
            d.contains("main_menu_mode") ? d["main_menu_mode"] : ordered_json(app.tournament.main_menu_mode));
        app.competition.competition_leaderboard_view = stored_choice(
            d, "competition_leaderboard_view", app.competition.competition_leaderboard_view, "all", {"all", "trusted"});
        app.competition.competition_spin_mode = stored_choice(
            d, "competition_spin_mode", app.competition.competition_spin_mode, "joker", {"single", "triple", "joker"});
        // Tells whether the key exists, not whether its value was usable: a stored null sets this
        // to true and still gives the mode "default".
        app.weather.weather_mode_loaded_from_save = d.contains("weather_mode");
        // Passes "default" as the current value, so a document without the key resets the mode
        // instead of keeping the running one.
        app.weather.weather_mode =
            stored_choice(d, "weather_mode", "default", "default", {"default", "pure", "pure_lcs"});
        for (const auto& [key, field] : {std::pair{"academy_progress", &progress.academy_progress},
                                         std::pair{"achievements_progress", &progress.achievements_progress},
                                         std::pair{"high_stakes", &progress.high_stakes_progress},
                                         std::pair{"knockout", &progress.knockout_progress}}) {
            // A block that is missing or not an object leaves the field as it is, instead of
            // emptying it.
            if (member(d, key).is_object()) *field = d[key];
        }
        const ordered_json& coop_session = member(d, "coop_progress");
        app.set_coop_progress(coop_session);
        // Only ever switches co-op on, and only with a session object to go with it. It must
        // precede apply_preset_progress, which treats the record differently in co-op.
        if (values::is_truthy(member(d, "coop_mode_active")) && coop_session.is_object()) {
            app.coop.coop_mode_active = true;
        }
        const ordered_json& players = member(d, "coop_player_count");
        // The range is checked in 64 bits before narrowing: 4294967298 cut to 32 bits would pass
        // as 2. A fraction, text or a number outside 2 to 4 keeps the current choice.
        if (players.is_number_integer() && players.get<std::int64_t>() >= 2 && players.get<std::int64_t>() <= 4) {
            app.coop.coop_player_count_selection = players.get<int>();
        }
        const auto optional_text = [&](const char* key) -> std::optional<std::string> {
            const ordered_json& value = member(d, key);
            if (value.is_string()) return value.get<std::string>();
            return std::nullopt;
        };
        app.competition.primary_competition_channel_id = optional_text("primary_competition_channel_id");
        app.competition.primary_competition_channel_title = optional_text("primary_competition_channel_title");
        app.competition.competition_notified_submissions =
            competition::get_normalized_notified_submissions(member(d, "competition_notified_submissions"));
        app.competition.competition_notified_strike_ids =
            competition::get_normalized_notified_strike_ids(member(d, "competition_notified_strike_ids"));
        app.competition.competition_notified_ban_state =
            competition::get_normalized_notified_ban_state(member(d, "competition_notified_ban_state"));
        const ordered_json& history = member(d, "competition_submission_history");
        app.competition.competition_submission_history = history.is_object() ? history : ordered_json::object();

        const ordered_json& saved_records = member(d, "preset_progress");
        if (saved_records.is_object()) {
            // Walks the known presets, not the file's keys, so records under unknown names are not
            // taken over.
            for (const auto preset_id : config::PRESET_IDS) {
                for (const std::string& key : {std::string(preset_id), "_coop_" + std::string(preset_id)}) {
                    const bool solo = key == preset_id;
                    // Each preset gets a solo record, built from an empty object if need be, but a
                    // co-op record only when the file has one.
                    if (!solo && !saved_records.contains(key)) continue;
                    ordered_json copy = saved_records.contains(key) ? saved_records[key] : ordered_json::object();
                    if (!copy.is_object()) copy = ordered_json::object();
                    if (!copy.contains("name")) copy["name"] = legacy_name;
                    progress.preset_progress[key] = app.get_normalized_preset_progress(copy);
                }
            }
        }
        static constexpr std::string_view kModes[] = {"tournament",  "knockout",    "achievements",
                                                      "high_stakes", "competition", "academy"};
        // Catches a mode for which the menu has no entry, even after the normalization above.
        if (std::find(std::begin(kModes), std::end(kModes), app.tournament.main_menu_mode) == std::end(kModes)) {
            app.tournament.main_menu_mode = "academy";
        }
        // The selection is resolved to a valid preset before it is used as a key, so the live
        // state and later saves refer to the same record.
        progress.selected_preset = active_tournament_preset(progress.selected_preset);
        // Comes last because it reads what the steps above prepared: the records, the co-op flag
        // and the weather mode its draw is checked against.
        app.apply_preset_progress(progress.selected_preset);
    } catch (const std::exception& error) {
        app.log_event(std::string("Tournament progress signature OK but normalization failed: ") + error.what());
        // The document itself is sound: a copy beside the live file keeps it whole for whoever
        // looks into it, before any later save writes the partly applied state over it.
        const progress::CareerFiles files = career_files(app.cfg());
        // Writes `d`, which is const here and so still the document as it was loaded, not the
        // partly applied state. If this fails too, it is logged and the warning is still shown.
        if (const auto kept = progress::write_protected_json(files.load_failure_copy(), d); !kept) {
            app.log_event("Failed to keep a copy of the unloadable progress: " + kept.error);
        }
        warn_later(app, "msgbox_warning_title", "progress_load_partial");
    }
}

}  // namespace career

}  // namespace quelvar::app
