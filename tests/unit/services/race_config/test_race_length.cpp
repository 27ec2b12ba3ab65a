/*
 * Checks two calculations for a race: the lap ceiling worked out from session minutes and track
 * length, and the seconds of the overtake window at the start. Both take loosely typed JSON, so
 * the tables mix proper numbers with texts, nulls and values of the wrong shape, and fix which of
 * these are converted and which lead to a fallback. The lap cases pass plain values, while the
 * window cases combine a selection, a base duration, a mode and a balance map. Cases share no
 * changing state, so their order does not matter.
 */
#include "services/race_config/race_length.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using quelvar::race_config::calculate_race_laps;
using quelvar::race_config::resolve_overtake_duration;
using ordered_json = nlohmann::ordered_json;

// Parsing throws on malformed text, so a typo in a case ends the test with an exception instead of
// quietly becoming a null value.
ordered_json json(const char* text) { return ordered_json::parse(text); }

TEST(RaceLaps, TheCeilingLiesWellAboveTheLapsThatFitIntoTheSession) {
    struct Case {
        const char* what;
        ordered_json minutes;
        ordered_json length;
        int laps;
    };
    // The ceiling follows the ratio of minutes to length: 15 over 3600 and 2.5 over 600 are both 1
    // to 240, and both expect 23 laps. Five is the lower bound for usable input, while 60 answers
    // input that is missing, not numeric, zero or negative, or whose result is infinite. A result
    // that is finite but too large for an int stops at the largest int instead of falling back to
    // 60.
    const std::vector<Case> cases = {
        {"ten minutes at a long track", 10, 5793, 10},
        {"seven minutes at a short track", 7, 2000, 19},
        {"a half lap is rounded up", 15, 3600, 23},
        {"never fewer than five", 1, 20000, 5},
        {"texts count like numbers", "10", " 5793 ", 10},
        {"fractional minutes", 2.5, 600.0, 23},
        {"no session time", 0, 5793, 60},
        {"negative minutes", -5, 5793, 60},
        {"negative length", 10, -1, 60},
        {"zero length", 10, 0, 60},
        {"missing length", 10, nullptr, 60},
        {"missing minutes", nullptr, 5793, 60},
        {"a length that is not a number", 10, "long", 60},
        {"minutes given as words", "ten", 5793, 60},
        {"an empty text", "", 5793, 60},
        {"a length so small the laps run to infinity", 10, 1e-320, 60},
        {"an endless session", 1e308, 1e-300, 60},
        {"a session far past what an int counts", 1e12, 1, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(calculate_race_laps(c.minutes, c.length), c.laps) << c.what;
}

TEST(OvertakeWindow, EasyCarsOnNamedTracksGetALongerWindow) {
    // These values equal the built-in ones as far as the cases below show, so a case that must
    // prove where its numbers come from changes the balance or leaves it out.
    const ordered_json shipped = json(R"({"start_overtake_extended_tracks": ["monza"],
        "start_overtake_verdict_durations": {"very_easy": 30, "easy": 30, "normal": 25}})");
    struct Case {
        const char* what;
        ordered_json selection;
        ordered_json base;
        ordered_json mode;
        ordered_json balance;
        long long seconds;
    };
    const auto race = [](const char* track, const char* layout, const char* verdict) {
        ordered_json s = {{"track", {{"ID", track}, {"ID_layout", layout}}}, {"car", ordered_json::object()}};
        // A null pointer leaves the key out altogether, which makes the case without a verdict
        // differ from one with an empty verdict.
        if (verdict != nullptr) s["car"]["verdict"] = verdict;
        return s;
    };
    // The window is the larger of the base and the verdict's duration: base 20 with easy gives 30,
    // base 35 stays 35, and a duration of 10 leaves 20. A base of zero or below is returned as it
    // is, even with a selection that could not be used. A list or map of the right type replaces
    // the built-in one whole, so empty durations give 20 and not 30, while a value of the wrong
    // type brings the built-in one back. Fractions are cut, not rounded: "20.9" becomes 20 and
    // "28.5" becomes 28.
    const std::vector<Case> cases = {
        {"very easy car on monza", race("monza", "", "very_easy"), 20, "tournament", shipped, 30},
        {"easy car on another layout of monza", race("monza", "junior", "easy"), 20, "tournament", shipped, 30},
        {"normal car", race("monza", "", "normal"), 20, "tournament", shipped, 25},
        {"hard car", race("monza", "", "hard"), 20, "tournament", shipped, 20},
        {"very hard car", race("monza", "", "very_hard"), 20, "tournament", shipped, 20},
        {"no verdict", race("monza", "", nullptr), 20, "tournament", shipped, 20},
        {"verdict and track in other case and blanks", race(" Monza ", "", " EASY "), 20, nullptr, shipped, 30},
        {"a longer base is kept", race("monza", "", "easy"), 35, "tournament", shipped, 35},
        {"another track", race("spa", "", "very_easy"), 20, "tournament", shipped, 20},
        {"academy keeps the base", race("monza", "", "easy"), 20, "Academy", shipped, 20},
        {"the overlay check keeps the base", race("monza", "", "easy"), 20, " CHECK_OVERLAY ", shipped, 20},
        {"a base of zero", race("monza", "", "easy"), 0, "tournament", shipped, 0},
        {"a negative base, the selection unread", "not a selection", -5, nullptr, shipped, -5},
        {"a base given as a fractional text", race("spa", "", "easy"), "20.9", nullptr, shipped, 20},
        {"a base that is not a number", race("monza", "", "easy"), "soon", nullptr, shipped, 0},
        {"no base", race("monza", "", "easy"), nullptr, nullptr, shipped, 0},
        {"no track", race("", "", "easy"), 20, nullptr, shipped, 20},
        {"a selection that is not a map", "monza", 20, nullptr, shipped, 20},
        {"rows that are not maps", json(R"({"track": "monza", "car": "easy"})"), 20, nullptr, shipped, 20},
        {"no balance: the built-in tracks and durations", race("monza", "", "normal"), 20, nullptr, nullptr, 25},
        {"an empty balance: the built-in ones", race("monza", "", "easy"), 20, nullptr, ordered_json::object(), 30},
        {"a balance that is not a map", race("monza", "", "easy"), 20, nullptr, json("[1, 2]"), 30},
        {"no extended tracks", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": []})"), 20},
        {"a layout entry lengthens its layout", race("spa", "gp", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": ["Spa:GP"]})"), 30},
        {"a layout entry leaves other layouts alone", race("spa", "short", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": ["spa:gp"]})"), 20},
        {"a layout entry leaves the track without a layout alone", race("spa", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": ["spa:gp"]})"), 20},
        {"a track entry with trailing colons covers every layout", race("spa", "short", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": [" spa:: "]})"), 30},
        {"a single text is a one-entry list", race("spa", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": "spa"})"), 30},
        {"a number in place of the list: the built-in list", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": 7})"), 30},
        {"empty and false entries are skipped", race("spa", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_extended_tracks": ["", false, null, "spa"]})"), 30},
        {"a duration given as a fractional text", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": {"easy": "28.5"}})"), 28},
        {"a duration that is not a number", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": {"easy": "long"}})"), 20},
        {"a null duration", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": {"easy": null}})"), 20},
        {"no durations", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": {}})"), 20},
        {"durations that are not a map: the built-in ones", race("monza", "", "normal"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": [40]})"), 25},
        {"a shorter duration never shortens the window", race("monza", "", "easy"), 20, nullptr,
         json(R"({"start_overtake_verdict_durations": {"easy": 10}})"), 20},
    };
    for (const auto& c : cases) {
        // The arguments are four JSON values of the same type, so the compiler would not notice
        // two of them swapped.
        EXPECT_EQ(resolve_overtake_duration(c.selection, c.base, c.mode, c.balance), c.seconds) << c.what;
    }
}

}  // namespace
