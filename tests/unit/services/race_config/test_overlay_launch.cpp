/*
 * Checks four small decisions behind a race launch: drawing a session key from random words,
 * reading a base overtake window from loosely typed JSON, wording the line that reports an
 * extended window, and settling the overlay's switches. Each test walks a local table and calls
 * one function per row, so a new rule normally means a new row. The tests share nothing but the
 * two constants for the key draw. Failure messages carry the row's key, JSON value or label where
 * the compared values alone would not identify it.
 */
#include "services/race_config/overlay_launch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using quelvar::race_config::base_overtake_window;
using quelvar::race_config::ordered_json;
using quelvar::race_config::overlay_switches;
using quelvar::race_config::OverlaySwitches;
using quelvar::race_config::overtake_extension_line;
using quelvar::race_config::session_key_from;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// The first word the draw must throw away: the largest multiple of the key span in 64 bits.
constexpr std::uint64_t kFirstRejected = 18'000'000'000'000'000'000ULL;

// An accepted word w gives 10^18 + w mod 9·10^18, so 9·10^18 wraps to the lowest key. Words from
// kFirstRejected upward would make the low keys more likely, so they cost another draw:
// {kFirstRejected, 5} uses two words and ends in 5.
TEST(SessionKey, ScriptedWordsGiveTheirKeysAndBiasingWordsAreDrawnAgain) {
    struct Case {
        std::vector<std::uint64_t> words;
        const char* key;
        std::size_t words_used;
    };
    const std::vector<Case> cases = {
        {{0}, "1000000000000000000", 1},
        {{8'999'999'999'999'999'999ULL}, "9999999999999999999", 1},
        {{9'000'000'000'000'000'000ULL}, "1000000000000000000", 1},
        {{kFirstRejected - 1}, "9999999999999999999", 1},
        {{kFirstRejected, 5}, "1000000000000000005", 2},
        {{kMax, kMax, 123}, "1000000000000000123", 3},
    };
    for (const Case& c : cases) {
        std::size_t used = 0;
        // at() throws once the scripted words run out, so a draw that rejects too much fails here
        // and does not read past the vector.
        const std::string key = session_key_from([&] { return c.words.at(used++); });
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(used, c.words_used) << c.key;
    }
}

TEST(BaseOvertakeWindow, EveryFormOfTheValue) {
    struct Case {
        ordered_json value;
        std::int64_t seconds;
    };
    // Fractions are cut toward zero, also below zero: "12.7" gives 12 and -3.5 gives -3. Text that
    // is no number and an array count as 0, not as an error.
    const std::vector<Case> cases = {
        {nullptr, 0},
        {0, 0},
        {false, 0},
        {"", 0},
        {"0", 0},
        {25, 25},
        {"25", 25},
        {" 25 ", 25},
        {25.9, 25},
        {"12.7", 12},
        {-3.5, -3},
        {"abc", 0},
        {ordered_json::array({1}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(base_overtake_window(c.value), c.seconds) << c.value.dump();
}

TEST(OvertakeExtensionLine, NamesTheRowsAndTheMode) {
    struct Case {
        ordered_json selection;
        const char* line;
    };
    // A row that is not an object, such as "track": "monza", is reported as unknown, and so is an
    // empty verdict.
    const std::vector<Case> cases = {
        {{{"track", {{"ID", "monza"}}}, {"car", {{"ID", "abarth500"}, {"verdict", "easy"}}}},
         "Dynamic start overtake extended: 20s -> 30s (track=monza, car=abarth500, verdict=easy, mode=tournament)"},
        {{{"track", {{"ID", "monza"}}}},
         "Dynamic start overtake extended: 20s -> 30s (track=monza, car=unknown, verdict=unknown, mode=tournament)"},
        {{{"track", "monza"}, {"car", {{"ID", "abarth500"}, {"verdict", ""}}}},
         "Dynamic start overtake extended: 20s -> 30s (track=unknown, car=abarth500, verdict=unknown, "
         "mode=tournament)"},
        {nullptr,
         "Dynamic start overtake extended: 20s -> 30s (track=unknown, car=unknown, verdict=unknown, mode=tournament)"},
    };
    for (const Case& c : cases) EXPECT_EQ(overtake_extension_line(c.selection, 20, 30, "tournament"), c.line);
}

TEST(OverlaySwitches, TheListModeCoopAndTheAcademyDecide) {
    const ordered_json limits_off = {{"custom_track_limits", false}, {"custom_ai_courtesy", false}};
    struct Case {
        const char* what;
        bool custom;
        bool coop;
        ordered_json mode;
        std::optional<bool> limits, courtesy;
        ordered_json settings;
        OverlaySwitches expected;
    };
    // An empty optional leaves the choice to the settings, which count only for a custom list; a
    // given switch wins either way. The text "0" is truthy because it is not empty. The first
    // expected flag needs a custom list, no co-op and a mode other than academy.
    const std::vector<Case> cases = {
        {"not custom: settings ignored", false, false, "tournament", {}, {}, limits_off, {false, true, true}},
        {"custom follows the settings", true, false, "tournament", {}, {}, limits_off, {true, false, false}},
        {"custom, no settings", true, false, "knockout", {}, {}, ordered_json::object(), {true, true, true}},
        {"custom, truthy text", true, false, nullptr, {}, {}, {{"custom_track_limits", "0"}}, {true, true, true}},
        {"given switches are kept", true, false, "tournament", false, true, limits_off, {true, false, true}},
        {"given switches, no list", false, false, "tournament", false, false, nullptr, {false, false, false}},
        {"co-op stops the edit", true, true, "tournament", {}, {}, ordered_json::object(), {false, true, true}},
        {"academy in any case", true, false, "AcAdEmY", {}, {}, ordered_json::object(), {false, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlay_switches(c.custom, c.coop, c.mode, c.limits, c.courtesy, c.settings), c.expected) << c.what;
    }
}

}  // namespace
