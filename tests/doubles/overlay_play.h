#pragma once
// How the stand-in overlay ends a race: from the settings the program wrote for the launch and
// how the player drove, the end reason and the figures of the result line. Beside it the demo's
// seeded run of races, which draws how the player drives each race from a small state file the
// game advances. Plain functions over plain values, so the fake game and the tests share them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::fake {

using SettingsEntries = std::vector<std::pair<std::string, std::string>>;

// What the overlay reads from its settings for a race.
struct OverlaySession {
    std::string mode;                      // SESSION_MODE
    double duration_min = 0;               // SESSION_DURATION_MIN; 0 or less: no time limit
    double early_win_gap = 0;              // EARLY_WIN_GAP; 0 or less: no early win
    std::optional<double> fail_on_damage;  // ACADEMY_FAIL_ON_DAMAGE_PERCENT, when set
};
OverlaySession read_overlay_session(const SettingsEntries& settings);

// How the player drove a race, before the overlay's rules say how it ended.
struct RaceDraw {
    bool dnf = false;  // the player leaves the game before the end: no result line
    int position = 1;
    double gap_seconds = 1.25;  // the leader's lead over second place, else the deficit to the leader
    // The share of the session at which the leader's lead reached its gap (an early win) or the
    // damage limit was passed; how far into the last lap the clock ran out otherwise.
    double pace = 0.8;
    double damage_percent = 0;
    double body_damage_percent = 0;
    int restarts = 0;
    bool operator==(const RaceDraw&) const = default;
};
// A draw from its JSON form (the state file's "queued" entries); missing members keep the
// defaults above, and a value of the wrong type does too.
RaceDraw race_draw_from_json(const nlohmann::json& value);
nlohmann::json race_draw_to_json(const RaceDraw& draw);

// The race's end as the overlay writes it in the result line.
struct RaceEnd {
    std::string reason;
    double time_seconds = 0;
};
// A timed race ends early with "WIN (GAP)" when the player leads by the early-win gap, with
// "ACADEMY_DAMAGE_FAIL" when a lesson's damage limit was reached, else with "TIME EXPIRED" once
// the clock has run out; a race without a time limit ends "FINISHED".
RaceEnd end_race(const OverlaySession& session, const RaceDraw& draw);

// The demo's run of races: a seed kept in the demo, the number of races played, and draws a
// test or a curious player queued for the next races (played first, in order).
struct DemoState {
    std::uint64_t seed = 0;
    std::uint64_t races = 0;
    std::vector<RaceDraw> queued;
};
DemoState demo_state_from_json(const nlohmann::json& value);
nlohmann::json demo_state_to_json(const DemoState& state);

// A seed for a new demo's run of races.
std::uint64_t fresh_demo_seed();

// The draw of race `race` of a demo seeded `seed` in a field of `cars` (the player included):
// the first race of a demo is a clean win; later ones mostly go well, and now and then end in a
// loss, damage or a walk-out.
RaceDraw draw_demo_race(std::uint64_t seed, std::uint64_t race, int cars);

// The next race of the demo whose state lies at `state_file`: the first queued draw, else the
// seeded one; the state advanced and written back atomically before the race is played. No value
// (and nothing written) when the file cannot be read or written.
std::optional<RaceDraw> take_next_demo_race(const std::filesystem::path& state_file, int cars);

}  // namespace quelvar::fake
