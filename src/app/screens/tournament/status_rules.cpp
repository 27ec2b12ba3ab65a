/*
 * Turns loosely typed tournament records into the texts, figures and menu entries of the status
 * panel, without touching the hub or a widget. Fields are read through small helpers that put a
 * fallback in place of a missing or unreadable value, so a partial session still gives a card.
 * coop_status_card settles role, phase and stage numbers, then hands the figures to the
 * organizer's or the participant's branch. coop_player_menu applies the same defaults for role and
 * phase, so menu and card start from the same reading of the session.
 */
#include "app/screens/tournament/status_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "config/tournament_standings.h"
#include "core/values.h"

namespace quelvar::app::tournament {

namespace {

using values::member;

// Place looked up in the points table when a result has no readable position.
constexpr std::int64_t MISSING_PLACE = 99;

// Column key first, translation key second. A column that the configuration shows but this table
// lacks gets an empty title key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> HEADER_KEYS = {{
    {"stage", "knockout_table_stage"},
    {"status", "knockout_table_status"},
    {"finish", "knockout_table_finish"},
    {"track", "knockout_table_track"},
    {"car", "knockout_table_car"},
    {"score", "tournament_result_score"},
    {"time", "tournament_result_time"},
    {"restarts", "tournament_result_restarts"},
}};

// A value as text: a text as it is, nothing and the empty text as "", anything else in its
// stored text form.
std::string cell_text(const ordered_json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return values::to_text(value);
}

// A nickname-like field: its text when it holds something, else "".
std::string name_text(const ordered_json& value) { return values::is_truthy(value) ? cell_text(value) : std::string(); }

// The result refers to the argument itself or to one shared empty array, so callers can loop
// without a type check but must keep the argument alive meanwhile. as_object works the same way.
const ordered_json& as_array(const ordered_json& value) {
    static const ordered_json empty = ordered_json::array();
    return value.is_array() ? value : empty;
}
const ordered_json& as_object(const ordered_json& value) {
    static const ordered_json empty = ordered_json::object();
    return value.is_object() ? value : empty;
}

std::int64_t int_or(const ordered_json& value, std::int64_t fallback) { return values::to_int(value).value_or(fallback); }
double real_or(const ordered_json& value, double fallback) { return values::to_real(value).value_or(fallback); }

// Points, time and restarts of a list of raced stages.
struct Sums {
    std::int64_t points = 0;
    double time = 0.0;
    std::int64_t restarts = 0;
    // An entry with gaps still counts: a missing time or restart count adds 0, and a missing
    // position is scored as MISSING_PLACE.
    void add(const ordered_json& entry, const rules::PointsMap& table) {
        points += rules::points_for_place(table, int_or(member(entry, "position"), MISSING_PLACE));
        time += real_or(member(entry, "time"), 0.0);
        restarts += int_or(member(entry, "restarts"), 0);
    }
};

void fill(CoopCard& card, const Sums& sums) {
    card.points = sums.points;
    card.time = sums.time;
    card.restarts = sums.restarts;
}

// Works from the full results the organizer holds: finished stages as one list per player, the
// stage in progress as one result per player.
void organizer_card(const CoopCardInputs& in, const std::string& phase, CoopCard& card) {
    const ordered_json& roster = as_array(member(in.session, "participants"));
    const ordered_json& finished = as_object(member(in.session, "all_stage_results"));
    const ordered_json& current = as_object(member(in.session, "current_stage_results"));
    std::string viewed = in.view_player;
    // With nobody picked, the first of the roster is viewed, in line with the menu, which then
    // selects entry 0.
    if (viewed.empty() && !roster.empty()) viewed = name_text(member(roster.front(), "nickname"));

    const ordered_json& history = as_array(member(finished, viewed));
    Sums sums;
    for (const ordered_json& entry : history) sums.add(entry, in.points);
    const ordered_json& now = member(current, viewed);
    const bool has_now = values::is_truthy(now);
    // The running stage counts as soon as its result is in: finished stages worth 10 and 8 points
    // and a current one worth 6 show 24.
    if (has_now) sums.add(now, in.points);
    fill(card, sums);

    const std::int64_t stage_count = int_or(member(in.session, "stage_count"), 0);
    std::int64_t reference = 0;
    for (const auto& [name, list] : finished.items()) {
        // The longest list of any player tells how many stages were raced, so a player with fewer
        // results can be recognised as behind.
        if (list.is_array()) reference = std::max<std::int64_t>(reference, static_cast<std::int64_t>(list.size()));
    }
    // The session's stage count caps the reference, but only when it is known; a 0 here would
    // otherwise wipe the reference out.
    if (stage_count > 0) reference = std::min(reference, stage_count);
    const std::int64_t raced = static_cast<std::int64_t>(history.size()) + (has_now ? 1 : 0);
    if (phase == "complete") {
        // With lists of 5 and 4 results and a stage count of 5, the reference is 5: the second
        // player is finished only if a current result brings 4 up to 5. With no results at all the
        // reference is 0 and the card stays pending.
        card.finished = reference > 0 && raced >= reference;
    } else {
        // Before the end, the presence of the player's key among the current results is enough,
        // whatever its value.
        card.finished = current.contains(viewed) || viewed.empty();
    }
}

// A participant has its own results in detail but knows the others only through the last
// standings, so the two cases read different records.
void participant_card(const CoopCardInputs& in, const std::string& phase, CoopCard& card) {
    const std::string own = cell_text(member(in.session, "participant_name"));
    const std::string viewed = in.view_player.empty() ? own : in.view_player;
    if (viewed == own) {
        Sums sums;
        for (const ordered_json& entry : as_array(member(in.session, "stage_results"))) sums.add(entry, in.points);
        fill(card, sums);
        // The own state follows the phase, not the number of results.
        card.finished = phase == "awaiting_next" || phase == "complete";
        return;
    }
    for (const ordered_json& row : as_array(member(in.session, "last_standings"))) {
        // The first row with the viewed name wins. If none matches, the card keeps its zeros and
        // pending state, with the stage numbers already filled in by the caller.
        if (cell_text(member(row, "p")) != viewed) continue;
        card.points = int_or(member(row, "pts"), 0);
        card.time = real_or(member(row, "t"), 0.0);
        card.restarts = int_or(member(row, "r"), 0);
        card.finished = values::is_truthy(member(row, "done"));
        return;
    }
}

}  // namespace

std::string_view standings_header_key(std::string_view column) {
    for (const auto& [key, text_key] : HEADER_KEYS) {
        if (key == column) return text_key;
    }
    return {};
}

std::vector<std::string_view> standings_header_keys() {
    std::vector<std::string_view> keys;
    for (const config::StandingsColumn& column : config::TOURNAMENT_STANDINGS_VISIBLE) {
        keys.push_back(standings_header_key(column.key));
    }
    return keys;
}

ui::tournament::ResultCardTexts result_card_caption_keys(bool coop_active) {
    return {coop_active ? "tournament_result_status" : "tournament_result_stage", "tournament_result_score",
            "tournament_result_time", "tournament_result_restarts"};
}

ui::tournament::StandingsView standings_view(const ordered_json& rows, const ordered_json& totals,
                                             const std::string& result_label) {
    ui::tournament::StandingsView view;
    for (const ordered_json& row : as_array(rows)) {
        ui::tournament::StandingsRowView line;
        for (const config::StandingsColumn& column : config::TOURNAMENT_STANDINGS_VISIBLE) {
            // A missing field still pushes an empty cell, so the cells of a row stay aligned with
            // the column titles.
            line.cells.push_back(cell_text(member(row, column.key)));
        }
        line.active = values::is_truthy(member(row, "active"));
        view.rows.push_back(std::move(line));
    }
    view.totals.label = result_label;
    view.totals.score = std::to_string(int_or(member(totals, "score"), 0));
    view.totals.restarts = std::to_string(int_or(member(totals, "restarts"), 0));
    view.totals.time = rules::format_time(real_or(member(totals, "time"), 0.0));
    return view;
}

CoopCard coop_status_card(const CoopCardInputs& in) {
    const std::string role = in.role.empty() ? "organizer" : in.role;
    const std::string phase = in.phase.empty() ? "setup" : in.phase;
    // Anything but a non-empty object counts as no record, and the current stage then keeps its
    // default of 1.
    const bool has_record = in.session.is_object() && !in.session.empty();
    CoopCard card;
    if (has_record) {
        const std::int64_t current = int_or(member(in.session, "current_stage"), 0);
        // A stage of 0, also the fallback for a missing one, is shown as 1.
        card.current_stage = current == 0 ? 1 : current;
    }
    // The session decides how many stages it has; the local count is only for a session that
    // does not say.
    const std::int64_t session_total = int_or(member(in.session, "stage_count"), 0);
    // A session count of 0 with a local count of 4 gives 4; a session count of 6 gives 6 whatever
    // the local one is.
    card.stage_total = session_total > 0 ? session_total : in.local_stage_count;
    if (phase == "setup") return card;
    // Here any role other than organizer is read as a participant, whereas coop_player_menu shows
    // a participant's menu only for that exact role.
    if (role == "organizer") {
        organizer_card(in, phase, card);
    } else {
        participant_card(in, phase, card);
    }
    return card;
}

ui::tournament::PlayerMenuView coop_player_menu(const PlayerMenuInputs& in) {
    ui::tournament::PlayerMenuView view;
    if (!in.coop_active) return view;
    const std::string role = in.role.empty() ? "organizer" : in.role;
    const std::string phase = in.phase.empty() ? "setup" : in.phase;
    std::vector<std::string> names;
    if (role == "organizer" && (phase == "tournament" || phase == "complete")) {
        for (const ordered_json& entry : as_array(member(in.session, "participants"))) {
            std::string name = name_text(member(entry, "nickname"));
            if (name.empty()) name = name_text(member(entry, "participant"));
            // An entry without any name is kept as an empty text, so menu positions match roster
            // positions. The participant's list below drops such rows instead.
            names.push_back(std::move(name));
        }
    } else if (role == "participant" && (phase == "awaiting_stage" || phase == "racing" || phase == "awaiting_next" ||
                                         phase == "complete")) {
        for (const ordered_json& row : as_array(member(in.session, "last_standings"))) {
            std::string name = name_text(member(row, "p"));
            if (!name.empty()) names.push_back(std::move(name));
        }
        // Counted after nameless rows are dropped: rows named A, nothing and B leave two names and
        // show the menu, A alone hides it.
        if (names.size() < 2) return view;
    } else {
        return view;
    }
    view.visible = true;
    // With nobody picked, the cards show a participant's own results: the menu names that
    // player too, so it never reads one name over another's figures.
    std::string shown = in.view_player;
    if (shown.empty() && role == "participant") shown = cell_text(member(in.session, "participant_name"));
    const auto listed = std::find(names.begin(), names.end(), shown);
    if (!shown.empty() && listed != names.end()) {
        // The index is taken before the names are moved into the view. Among A, B and C, a shown B
        // gives 1; an unlisted name falls back to 0, and an empty list gives -1.
        view.current = static_cast<int>(listed - names.begin());
    } else {
        view.current = names.empty() ? -1 : 0;
    }
    view.names = std::move(names);
    return view;
}

}  // namespace quelvar::app::tournament
