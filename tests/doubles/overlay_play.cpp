/*
 * Turns launch settings and a driving draw into the end of a race, and produces the draws
 * themselves from a JSON state file. read_overlay_session reduces the settings to a few values,
 * and end_race applies them to a draw without touching the disk or random state.
 * take_next_demo_race is where the state file is used: it loads a DemoState, takes a queued draw
 * or calls draw_demo_race, and stores the advanced state before returning. A seeded draw depends
 * only on seed, race number and field size, so no generator state has to be saved.
 */
#include "doubles/overlay_play.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/atomic_file.h"
#include "core/values.h"

namespace quelvar::fake {

namespace {

using json = nlohmann::json;

// The first pair with the key wins, and a missing key reads the same as an empty value.
std::string entry(const SettingsEntries& settings, std::string_view key) {
    for (const auto& [name, value] : settings) {
        if (name == key) return value;
    }
    return {};
}

double real_entry(const SettingsEntries& settings, std::string_view key) {
    return values::parse_real(entry(settings, key)).value_or(0.0);
}

// Whole numbers are accepted too, so 3 reads as 3.0; a string, null or missing member gives the
// fallback.
double real_member(const json& object, const char* key, double fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// Only JSON integers count: 2.0 parses as a floating-point number and gives the fallback.
int int_member(const json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// SplitMix64: a tiny generator whose sequence is fixed by its seed on every machine, so a demo's
// seed plays the same races wherever it is copied.
class Draws {
public:
    Draws(std::uint64_t seed, std::uint64_t race) : state_(seed ^ (race * 0x9E3779B97F4A7C15ULL)) {}
    double unit() {  // [0, 1)
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // The top 53 bits scaled by 2^-53 fit a double exactly, so the result never rounds up to
        // 1.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    double between(double low, double high) { return low + (high - low) * unit(); }
    int whole_between(int low, int high) {  // [low, high]
        // The + 1 makes high reachable: for 6 to 10, a unit of 0.5 gives 6 + int(2.5) = 8.
        return std::min(high, low + static_cast<int>(unit() * (high - low + 1)));
    }

private:
    std::uint64_t state_;
};

// Hundredths of a second, as the overlay's clock shows them: the figures stay readable.
double rounded(double value) { return std::nearbyint(value * 100.0) / 100.0; }

}  // namespace

OverlaySession read_overlay_session(const SettingsEntries& settings) {
    OverlaySession session;
    session.mode = entry(settings, "SESSION_MODE");
    session.duration_min = real_entry(settings, "SESSION_DURATION_MIN");
    session.early_win_gap = real_entry(settings, "EARLY_WIN_GAP");
    // Stays optional instead of defaulting to 0, because end_race would take a limit of 0 as
    // reached by a race without damage.
    session.fail_on_damage = values::parse_real(entry(settings, "ACADEMY_FAIL_ON_DAMAGE_PERCENT"));
    return session;
}

RaceDraw race_draw_from_json(const json& value) {
    RaceDraw draw;
    if (!value.is_object()) return draw;
    const auto dnf = value.find("dnf");
    // The type is checked before get, which throws on a JSON value that is not a boolean.
    draw.dnf = dnf != value.end() && dnf->is_boolean() && dnf->get<bool>();
    draw.position = int_member(value, "position", draw.position);
    draw.gap_seconds = real_member(value, "gap_seconds", draw.gap_seconds);
    draw.pace = real_member(value, "pace", draw.pace);
    draw.damage_percent = real_member(value, "damage_percent", draw.damage_percent);
    draw.body_damage_percent = real_member(value, "body_damage_percent", draw.body_damage_percent);
    draw.restarts = int_member(value, "restarts", draw.restarts);
    return draw;
}

// The keys must match those in race_draw_from_json, which silently falls back to a default for a
// name it does not find.
json race_draw_to_json(const RaceDraw& draw) {
    return {{"dnf", draw.dnf},
            {"position", draw.position},
            {"gap_seconds", draw.gap_seconds},
            {"pace", draw.pace},
            {"damage_percent", draw.damage_percent},
            {"body_damage_percent", draw.body_damage_percent},
            {"restarts", draw.restarts}};
}

RaceEnd end_race(const OverlaySession& session, const RaceDraw& draw) {
    const double pace = std::clamp(draw.pace, 0.0, 1.0);
    // Without a time limit the race runs its laps to the flag.
    if (session.duration_min <= 0) return {"FINISHED", rounded(300.0 + 600.0 * pace)};
    // Minutes to seconds: 10 minutes give 600, so with a pace of 0.8 an early end comes at 480 s
    // and an expired clock at 648 s.
    const double limit = session.duration_min * 60.0;
    // Tested before the gap, so a leader who has both the winning gap and too much damage still
    // fails. Reaching the limit exactly is enough.
    if (session.fail_on_damage && draw.damage_percent >= *session.fail_on_damage)
        return {"ACADEMY_DAMAGE_FAIL", rounded(limit * pace)};
    if (session.early_win_gap > 0 && draw.position == 1 && draw.gap_seconds >= session.early_win_gap)
        return {"WIN (GAP)", rounded(limit * pace)};
    // The clock ran out; the overlay stops it as the player crosses the line.
    return {"TIME EXPIRED", rounded(limit + 60.0 * pace)};
}

DemoState demo_state_from_json(const json& value) {
    DemoState state;
    if (!value.is_object()) return state;
    const auto seed = value.find("seed");
    if (seed != value.end() && seed->is_number_unsigned()) state.seed = seed->get<std::uint64_t>();
    const auto races = value.find("races");
    if (races != value.end() && races->is_number_unsigned()) state.races = races->get<std::uint64_t>();
    const auto queued = value.find("queued");
    if (queued != value.end() && queued->is_array()) {
        // An entry that is not an object still takes its place in the queue, as a default draw.
        for (const json& draw : *queued) state.queued.push_back(race_draw_from_json(draw));
    }
    return state;
}

json demo_state_to_json(const DemoState& state) {
    json queued = json::array();
    for (const RaceDraw& draw : state.queued) queued.push_back(race_draw_to_json(draw));
    return {{"seed", state.seed}, {"races", state.races}, {"queued", queued}};
}

std::uint64_t fresh_demo_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

RaceDraw draw_demo_race(std::uint64_t seed, std::uint64_t race, int cars) {
    // Keeps the upper bound of the position clamp below from falling under 1, which std::clamp
    // does not allow.
    cars = std::max(cars, 1);
    // A newcomer's first race ends well, whichever mode it is.
    if (race == 0) return RaceDraw{false, 1, 1.25, 0.8, 1.5, 0.5, 0};
    // Each call on draws advances the sequence, so adding, removing or reordering one changes the
    // later figures of the race for existing seeds.
    Draws draws(seed, race);
    RaceDraw draw;
    // About one race in ten the player walks out; of the others four in five end in the top ten,
    // spread over the places that earn a lesson one, two or three stars.
    draw.dnf = draws.unit() < 0.10;
    const double place = draws.unit();
    if (place < 0.30) {
        draw.position = 1;
    } else if (place < 0.45) {
        draw.position = draws.whole_between(2, 3);
    } else if (place < 0.60) {
        draw.position = draws.whole_between(4, 5);
    } else if (place < 0.80) {
        draw.position = draws.whole_between(6, 10);
    } else {
        // Keeps the range valid in small fields: with 8 cars it is 11 to 11, and the clamp then
        // brings the place to 8.
        draw.position = draws.whole_between(11, std::max(11, cars));
    }
    draw.position = std::clamp(draw.position, 1, cars);
    // Needs the clamped position, since first place gets a lead and the others a deficit: fourth
    // place lies 3.3 to 5.3 s behind.
    draw.gap_seconds =
        rounded(draw.position == 1 ? draws.between(0.8, 7.0) : 1.1 * (draw.position - 1) + draws.between(0.0, 2.0));
    draw.pace = rounded(draws.between(0.35, 0.98));
    const double harm = draws.unit();
    draw.damage_percent = rounded(harm < 0.70   ? draws.between(0.0, 6.0)
                                  : harm < 0.90 ? draws.between(6.0, 12.0)
                                                : draws.between(12.0, 35.0));
    draw.body_damage_percent = rounded(draw.damage_percent * draws.between(0.3, 0.9));
    const double again = draws.unit();
    draw.restarts = again < 0.80 ? 0 : again < 0.95 ? 1 : 2;
    return draw;
}

std::optional<RaceDraw> take_next_demo_race(const std::filesystem::path& state_file, int cars) {
    const files::ReadOutcome read = files::read_file(state_file);
    // With exceptions turned off, broken text parses to a discarded value. That is not an object,
    // so the state keeps its defaults and gets a new seed below.
    const json stored = read.bytes ? json::parse(*read.bytes, nullptr, false) : json();
    DemoState state = demo_state_from_json(stored);
    // A demo that lost its state starts a new run of races rather than replaying an old one.
    if (!stored.is_object() || stored.find("seed") == stored.end()) state.seed = fresh_demo_seed();
    RaceDraw draw;
    if (!state.queued.empty()) {
        draw = state.queued.front();
        state.queued.erase(state.queued.begin());
    } else {
        draw = draw_demo_race(state.seed, state.races, cars);
    }
    // Queued races count too: after two queued draws in a new demo, the seeded run continues with
    // race 2, past the fixed opening win.
    ++state.races;
    // The draw is handed out only once the advanced state is stored; otherwise the next call could
    // give the same race again.
    if (!files::write_file_atomic(state_file, demo_state_to_json(state).dump(2) + "\n").ok) return std::nullopt;
    return draw;
}

}  // namespace quelvar::fake
