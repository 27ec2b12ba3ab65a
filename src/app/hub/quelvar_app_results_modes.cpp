// The co-op, high-stakes and knockout branches of result processing and of a race that ends
// without a valid result.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/coop/coop_leaderboard_due.h"
#include "services/modes/coop/coop_standings.h"
#include "services/rules/scoring.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace {

using values::member;

ordered_json record_or_empty(const ordered_json& value) { return value.is_object() ? value : ordered_json::object(); }
ordered_json list_or_empty(const ordered_json& value) { return value.is_array() ? value : ordered_json::array(); }

// Nothing stored (absent, null, empty text, false) reads as the empty text.
std::string text_of(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (!values::is_truthy(value)) return {};
    return values::to_text(value);
}

bool stored_nothing(const ordered_json& value) {
    return value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
           (value.is_boolean() && !value.get<bool>());
}

// A stored number the booking cannot do without: nothing stored gives `fallback`; a value that
// is not a number is a broken session, and the booking stops before anything is saved.
std::int64_t stored_int(const ordered_json& value, std::int64_t fallback, std::string_view what) {
    if (stored_nothing(value)) return fallback;
    if (const auto number = values::to_int(value)) return *number;
    throw std::runtime_error("invalid " + std::string(what) + ": " + values::to_text(value));
}

std::int64_t position_of(const std::optional<std::string>& position_text) {
    const auto position = position_text ? values::parse_int(*position_text) : std::nullopt;
    if (!position) throw std::runtime_error("invalid position: " + position_text.value_or(""));
    return *position;
}

// The session's number of stages; 0 or nothing stored means the tournament's own count.
std::int64_t session_stage_count(const QuelvarApp& app, const ordered_json& session) {
    const std::int64_t count = stored_int(member(session, "stage_count"), 0, "stage_count");
    return count != 0 ? count : app.get_tournament_stage_count();
}

std::int64_t session_current_stage(const ordered_json& session) {
    const std::int64_t stage = stored_int(member(session, "current_stage"), 0, "current_stage");
    return stage != 0 ? stage : 1;
}

std::string session_preset(const QuelvarApp& app, const ordered_json& session) {
    std::string preset = text_of(member(session, "preset_id"));
    return preset.empty() ? app.progress.selected_preset : preset;
}

// The organizer is the first participant; a session that does not name it falls back to this
// machine's nickname.
std::string coop_organizer_name(const QuelvarApp& app, const ordered_json& session) {
    const ordered_json& participants = member(session, "participants");
    std::string name;
    if (participants.is_array() && !participants.empty()) {
        const ordered_json& first = participants.front();
        name = first.is_object() ? text_of(member(first, "nickname")) : text_of(first);
    }
    return name.empty() ? app.get_local_nickname() : name;
}

using modes::coop::CoopStageTotals;

// Points, time and restarts over stored stage entries. A broken entry is a broken session: the
// booking stops before anything is saved.
CoopStageTotals sum_stage_entries(const ordered_json& entries, const rules::PointsMap& points) {
    const CoopStageTotals totals = modes::coop::sum_coop_stage_entries(list_or_empty(entries), points);
    if (totals.unreadable) throw std::runtime_error("invalid stage entries: " + values::to_text(entries));
    return totals;
}

// The participant's own row takes its new totals; every row is then ranked.
ordered_json ranked_standings(const ordered_json& stored, const std::string& name, const CoopStageTotals& totals) {
    ordered_json rows = list_or_empty(stored);
    for (ordered_json& row : rows) {
        if (!row.is_object() || text_of(member(row, "p")) != name) continue;
        const ordered_json own = modes::coop::coop_standings_row(name, totals);
        row["pts"] = own["pts"];
        row["t"] = own["t"];
        row["r"] = own["r"];
        break;
    }
    return modes::coop::rank_coop_standings(rows);
}

// A stage delivered again (the same stage raced or booked twice) replaces its earlier entry:
// the participant's totals and its stage count must hold each stage once.
ordered_json with_stage_entry(const ordered_json& stored, const ordered_json& entry, std::int64_t stage) {
    ordered_json entries = ordered_json::array();
    bool placed = false;
    for (const ordered_json& existing : list_or_empty(stored)) {
        if (existing.is_object() && values::to_int(member(existing, "stage")) == stage) {
            if (!placed) entries.push_back(entry);
            placed = true;
            continue;
        }
        entries.push_back(existing);
    }
    if (!placed) entries.push_back(entry);
    return entries;
}

// One stage as a co-op machine books it for itself.
struct CoopStage {
    std::int64_t position = 99;
    double time = 0.0;
    std::int64_t restarts = 0;
    double damage = 0.0;
    std::int64_t points = 0;
};

CoopStage coop_stage_from_result(QuelvarApp& app, const results::RaceResultValues& values,
                                 const rules::PointsMap& points) {
    CoopStage stage;
    stage.restarts = values.restarts;
    stage.damage = values.parsed ? values.parsed->max_body_damage_percent : 0.0;
    if (values.disqualified) {
        stage.time = app.get_dnf_stage_time();
        return stage;
    }
    stage.position = position_of(values.position_text);
    stage.time = std::min(values.time_seconds, app.get_stage_max_session_seconds());
    stage.points = rules::points_for_place(points, stage.position);
    // Before the stage is stored: the achievements read the session as it was.
    app.apply_achievement_progress_from_coop_stage_result(stage.position, values.reason);
    return stage;
}

CoopStage coop_stage_not_finished(const QuelvarApp& app) {
    CoopStage stage;
    stage.time = app.get_dnf_stage_time();
    stage.restarts = app.get_current_mod_restart_count();
    return stage;
}

// The one career save of a co-op race carries all the race changed: the race no longer on
// track, the credit its result earned, the stage in the session and, once the machine's own
// result of the last stage is in, the tournament row the co-op leaderboard is owed. The row is
// written after that save, or by the next start when a kill comes between: the leaderboard
// never holds a stage the career has not booked. `booking` makes the changes and answers the
// hint to show.
template <class Booking>
void book_coop_race(QuelvarApp& app, Booking&& booking) {
    std::string hint;
    app.save_tournament_with([&] { hint = booking(); });
    app.coop_record_due_leaderboard_rows();
    app.coop.coop_side_panel_mode = "session";
    app._coop_refresh_ui();
    app.update_interstitial_visibility();
    app._coop_show_hint(hint);
}

// The organizer's own stage goes into the current stage's results; on the last stage its
// tournament row (the earlier stages plus this one) is owed to the co-op leaderboard. Answers
// the hint for the session.
std::string book_organizer_stage(QuelvarApp& app, const std::string& name, const CoopStage& stage) {
    ordered_json session = record_or_empty(app.progress.coop_progress);
    ordered_json current_results = record_or_empty(member(session, "current_stage_results"));
    current_results[name] = {{"position", stage.position},
                             {"time", stage.time},
                             {"restarts", stage.restarts},
                             {"max_body_damage_percent", stage.damage}};
    session["current_stage_results"] = current_results;

    const std::int64_t total_stages = session_stage_count(app, session);
    const std::int64_t current_stage = session_current_stage(session);
    if (current_stage >= total_stages) {
        const ordered_json& history = member(member(session, "all_stage_results"), name);
        CoopStageTotals totals = sum_stage_entries(history, app.get_points_map());
        totals.points += stage.points;
        totals.time += stage.time;
        totals.restarts += stage.restarts;
        const std::string preset = session_preset(app, session);
        session = modes::coop::coop_owe_leaderboard_rows(
            std::move(session), preset, ordered_json::array({modes::coop::coop_standings_row(name, totals)}));
    }
    std::string hint = app._coop_organizer_stage_hint_key(session);
    app.set_coop_progress(std::move(session));
    return hint;
}

// This machine's stage goes into its own stage entries and standings; once it holds every
// stage its tournament row is owed to the co-op leaderboard. Answers the hint.
std::string book_participant_stage(QuelvarApp& app, ordered_json session, const rules::PointsMap& points,
                                   std::int64_t current_stage, const CoopStage& stage) {
    const ordered_json entry = {{"stage", current_stage},
                                {"position", stage.position},
                                {"time", stage.time},
                                {"restarts", stage.restarts},
                                {"max_body_damage_percent", stage.damage}};
    const ordered_json entries = with_stage_entry(member(session, "stage_results"), entry, current_stage);
    session["stage_results"] = entries;
    const std::string name = text_of(member(session, "participant_name"));
    const CoopStageTotals totals = sum_stage_entries(entries, points);
    session["last_standings"] = ranked_standings(member(session, "last_standings"), name, totals);
    session["last_race_position"] = stage.position;
    session["last_race_time"] = stage.time;
    session["last_race_restarts"] = stage.restarts;
    session["phase"] = "awaiting_next";

    const std::int64_t total_stages = session_stage_count(app, session);
    if (static_cast<std::int64_t>(entries.size()) >= total_stages) {
        const std::string preset = session_preset(app, session);
        session = modes::coop::coop_owe_leaderboard_rows(
            std::move(session), preset, ordered_json::array({modes::coop::coop_standings_row(name, totals)}));
    }
    app.set_coop_progress(std::move(session));
    return "coop_hint_participant_race_done";
}

void queue_stage_message(QuelvarApp& app, std::string message) {
    app.show_result_message_after_ac_exit(app.tr("msgbox_finish_stage_title"), std::move(message),
                                          [&app] { app.flush_all_notifications_if_safe(); });
}

std::string not_finished_message(const QuelvarApp& app, std::string_view status_key, std::int64_t restarts,
                                 double time) {
    return app.tr("msgbox_stage_result_dnf", {{"status", app.tr(status_key)},
                                              {"restarts", std::to_string(restarts)},
                                              {"time", QuelvarApp::format_time(time)},
                                              {"penalty", std::to_string(app.get_dnf_penalty_seconds())}});
}

void queue_coop_result_message(QuelvarApp& app, const results::RaceResultValues& values, const CoopStage& stage) {
    if (values.disqualified) {
        queue_stage_message(app, not_finished_message(app, "tournament_status_dsq", stage.restarts, stage.time));
        return;
    }
    queue_stage_message(app, app.tr("msgbox_stage_result", {{"position", std::to_string(stage.position)},
                                                            {"points", std::to_string(stage.points)},
                                                            {"restarts", std::to_string(stage.restarts)},
                                                            {"time", QuelvarApp::format_time(stage.time)}}));
}

std::optional<std::int64_t> optional_position(const std::optional<std::string>& position_text) {
    if (!position_text) return std::nullopt;
    return position_of(position_text);
}

std::string high_stakes_message(const QuelvarApp& app, const ordered_json& settlement,
                                const std::string& position_text) {
    const std::string payout = text_of(member(settlement, "payout_text"));
    if (values::is_truthy(member(settlement, "abandoned"))) {
        return app.tr("msgbox_high_stakes_result_dnf", {{"payout", payout}});
    }
    const bool win = values::is_truthy(member(settlement, "is_win"));
    return app.tr(win ? "msgbox_high_stakes_result_win" : "msgbox_high_stakes_result_loss",
                  {{"position", position_text}, {"payout", payout}});
}

std::string knockout_stage_text(const ordered_json& settlement) {
    const std::string stage = text_of(member(settlement, "stage"));
    return stage.empty() ? "1" : stage;
}

std::string knockout_prize_text(const ordered_json& settlement) {
    const ordered_json& prize = member(settlement, "prize_text");
    return prize.is_null() ? "0 cr" : text_of(prize);
}

std::string knockout_message(const QuelvarApp& app, const ordered_json& settlement, const std::string& position_text) {
    const std::string stage = knockout_stage_text(settlement);
    const std::string prize = knockout_prize_text(settlement);
    if (values::is_truthy(member(settlement, "abandoned"))) {
        return app.tr("msgbox_knockout_result_dnf", {{"stage", stage}, {"prize", prize}});
    }
    const bool cleared = values::is_truthy(member(settlement, "stage_success"));
    return app.tr(cleared ? "msgbox_knockout_result_win" : "msgbox_knockout_result_loss",
                  {{"stage", stage}, {"position", position_text}, {"prize", prize}});
}

void clear_launch_flags(QuelvarApp& app) {
    app.tournament.awaiting_race_result = false;
    app.launch.pending_stage_start = false;
    app.launch.ac_close_requested = false;
}

}  // namespace

// ---------------------------------------------------------------- co-op results

void QuelvarApp::_process_coop_organizer_result(const results::RaceResultValues& values) {
    CoopStage stage;
    book_coop_race(*this, [&] {
        _close_race_for_result(values, false);
        const std::string name = coop_organizer_name(*this, progress.coop_progress);
        stage = coop_stage_from_result(*this, values, get_points_map());
        return book_organizer_stage(*this, name, stage);
    });
    queue_coop_result_message(*this, values, stage);
}

void QuelvarApp::_process_coop_participant_result(const results::RaceResultValues& values) {
    CoopStage stage;
    book_coop_race(*this, [&] {
        _close_race_for_result(values, false);
        ordered_json session = record_or_empty(progress.coop_progress);
        const rules::PointsMap points = get_points_map();
        stage = coop_stage_from_result(*this, values, points);
        const std::int64_t current_stage = session_current_stage(session);
        return book_participant_stage(*this, std::move(session), points, current_stage, stage);
    });
    queue_coop_result_message(*this, values, stage);
}

// ---------------------------------------------------------------- high-stakes and knockout results

void QuelvarApp::_process_high_stakes_result(const results::RaceResultValues& values) {
    _close_race_for_result(values, true);
    const ordered_json settlement = settle_high_stakes_round(optional_position(values.position_text),
                                                             values.time_seconds, values.restarts, values.disqualified);
    update_interstitial_visibility();
    if (!settlement.is_object()) return;
    show_result_message_after_ac_exit(tr("msgbox_finish_stage_title"),
                                      high_stakes_message(*this, settlement, values.position_text.value_or("")),
                                      [this, settlement] { _on_hs_result_closed(settlement); });
}

void QuelvarApp::_process_knockout_result(const results::RaceResultValues& values) {
    _close_race_for_result(values, false);
    const ordered_json settlement = settle_knockout_round(optional_position(values.position_text), values.time_seconds,
                                                          values.restarts, values.disqualified);
    update_interstitial_visibility();
    if (!settlement.is_object()) return;
    show_result_message_after_ac_exit(tr("msgbox_finish_stage_title"),
                                      knockout_message(*this, settlement, values.position_text.value_or("")),
                                      [this] { _on_ko_result_closed(); });
}

void QuelvarApp::_on_hs_result_closed(const ordered_json& settlement) {
    // The box is already gone: a failing refresh must not hold up the boxes queued behind it.
    try {
        high_stakes._hs_deferred_ui_balance.reset();
        high_stakes._hs_deferred_ui_stake.reset();
        const bool win = values::is_truthy(member(settlement, "is_win"));
        if (win && values::to_int(member(settlement, "net_delta")).value_or(0) > 0) {
            ui::play_app_sound(ui::PAYOUT_SOUND, ui::sound_alias::PAYOUT);
        }
        refresh_high_stakes_shell_state();
    } catch (...) {
    }
}

void QuelvarApp::_on_ko_result_closed() {
    mode_screens.custom_tk_knockout_dirty = true;
    if (mode_screens.refresh_custom_tk_knockout_frame) mode_screens.refresh_custom_tk_knockout_frame(true);
}

// ---------------------------------------------------------------- no valid result

void QuelvarApp::_finish_high_stakes_without_result(bool /*show_message*/) {
    clear_launch_flags(*this);
    update_start_race_visibility();
    const ordered_json settlement = settle_high_stakes_round(std::nullopt, std::nullopt, std::nullopt, true);
    save_tournament();
    update_interstitial_visibility();
    // A lost stake is always announced, whoever asked for the booking.
    if (!settlement.is_object()) return;
    show_result_message_after_ac_exit(
        tr("msgbox_finish_stage_title"),
        tr("msgbox_high_stakes_result_dnf", {{"payout", text_of(member(settlement, "payout_text"))}}),
        [this, settlement] { _on_hs_result_closed(settlement); });
}

void QuelvarApp::_finish_knockout_without_result(bool show_message) {
    clear_launch_flags(*this);
    const ordered_json settlement = settle_knockout_round(std::nullopt, std::nullopt, std::nullopt, true);
    save_tournament();
    update_interstitial_visibility();
    if (!show_message || !settlement.is_object()) return;
    show_result_message_after_ac_exit(tr("msgbox_finish_stage_title"),
                                      tr("msgbox_knockout_result_dnf", {{"stage", knockout_stage_text(settlement)},
                                                                        {"prize", knockout_prize_text(settlement)}}),
                                      [this] { _on_ko_result_closed(); });
}

void QuelvarApp::_finish_coop_organizer_without_result(bool show_message) {
    CoopStage stage;
    book_coop_race(*this, [&] {
        clear_launch_flags(*this);
        stage = coop_stage_not_finished(*this);
        return book_organizer_stage(*this, coop_organizer_name(*this, progress.coop_progress), stage);
    });
    if (show_message) {
        queue_stage_message(*this, not_finished_message(*this, "tournament_status_dnf", stage.restarts, stage.time));
    }
}

void QuelvarApp::_finish_coop_participant_without_result(bool show_message) {
    CoopStage stage;
    book_coop_race(*this, [&] {
        clear_launch_flags(*this);
        ordered_json session = record_or_empty(progress.coop_progress);
        const rules::PointsMap points = get_points_map();
        const std::int64_t current_stage = session_current_stage(session);
        stage = coop_stage_not_finished(*this);
        return book_participant_stage(*this, std::move(session), points, current_stage, stage);
    });
    if (show_message) {
        queue_stage_message(*this, not_finished_message(*this, "tournament_status_dnf", stage.restarts, stage.time));
    }
}

}  // namespace quelvar::app
