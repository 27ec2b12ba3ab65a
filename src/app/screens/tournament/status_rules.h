#pragma once
// What the tournament screen's status panel shows, decided over plain values: the standings
// rows and totals as texts, the header and caption keys, the co-op result card of the viewed
// player and the co-op player menu.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/rules/scoring.h"
#include "ui/screens/tournament/standings_canvas.h"
#include "ui/screens/tournament/status_panel.h"

namespace quelvar::app::tournament {

using ordered_json = nlohmann::ordered_json;

// The translation key of a standings column's title ("" for a column that has none).
std::string_view standings_header_key(std::string_view column);
// The title keys of the shown columns, in column order.
std::vector<std::string_view> standings_header_keys();

// The result cards' caption keys, in card order; the first card tells the stage's state in co-op.
ui::tournament::ResultCardTexts result_card_caption_keys(bool coop_active);

// The standings rows (StandingsDisplayRow records) and totals as the painted table shows them:
// each shown column's text (missing or empty: empty), the active flag; the totals as decimal
// texts and a formatted time, 0 where a field is missing.
ui::tournament::StandingsView standings_view(const ordered_json& rows, const ordered_json& totals,
                                             const std::string& result_label);

// ---------------------------------------------------------------- co-op

struct CoopCardInputs {
    ordered_json session;                 // the co-op record; anything else counts as none
    std::string role;                     // empty: the organizer
    std::string phase;                    // empty: setup
    std::string view_player;              // empty: the default player of the role
    std::int64_t local_stage_count = 1;  // the tournament's own stage count
    rules::PointsMap points;
};

struct CoopCard {
    std::int64_t current_stage = 1;
    // The session's stage count when it has one, else the tournament's own.
    std::int64_t stage_total = 1;
    bool finished = false;
    std::int64_t points = 0;
    double time = 0.0;
    std::int64_t restarts = 0;
    bool operator==(const CoopCard&) const = default;
};

// The viewed player's card: the organizer adds up the finished stages and the result of the
// stage in progress; a participant reads its own results, and anyone else's from the standings
// the organizer sent last. In the setup phase: pending and zeros.
CoopCard coop_status_card(const CoopCardInputs& inputs);

struct PlayerMenuInputs {
    bool coop_active = false;
    std::string role;   // empty: the organizer
    std::string phase;  // empty: setup
    ordered_json session;
    std::string view_player;
};

// The organizer, once the tournament runs or is over, picks among the roster; a participant,
// once a stage was handed out, among the names of the last standings when there are two or
// more. Shown is the viewed player when listed; with nobody picked, a participant's own name
// when listed (the cards show its results), else the first name. Hidden otherwise.
ui::tournament::PlayerMenuView coop_player_menu(const PlayerMenuInputs& inputs);

}  // namespace quelvar::app::tournament
