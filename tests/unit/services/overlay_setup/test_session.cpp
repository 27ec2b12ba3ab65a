// The overlay set-up session's decisions: the saved report, the practice session's settings and
// the end of a session, each over the values that reach it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/overlay_setup/session.h"

namespace {

namespace setup = quelvar::overlay_setup;
using nlohmann::ordered_json;

// Feeds plain values to the set-up session's decision functions and compares what they return. The
// functions cover the steps of a practice session: whether a layout is saved, which settings and
// preset it runs with, and how it ends. They are called one by one, and no result is passed from
// one to the next.
TEST(OverlaySetupSession, OnlyATrimmedOneCountsAsASavedLayout) {
    struct Case {
        std::optional<std::string> value;  // nothing: the key is missing
        bool saved;
    };
    // Only the blanks around the value are forgiven; what is left must be exactly "1", so neither
    // "true" nor "01" counts.
    for (const Case& c : std::vector<Case>{
             {" 1 ", true}, {"1", true}, {"\t1\r", true}, {"true", false}, {"01", false}, {"0", false}, {"", false},
             {std::nullopt, false}}) {
        quelvar::race_config::SettingsMap settings{{"SESSION_MODE", "check_overlay"}};
        if (c.value) settings["OVERLAY_SETUP_SAVED"] = *c.value;
        EXPECT_EQ(setup::is_overlay_setup_saved(settings), c.saved) << c.value.value_or("<missing>");
    }
}

TEST(OverlaySetupSession, SessionSettingsFallBackWhereTheLessonIsSilentOrZero) {
    struct Case {
        const char* name;
        ordered_json race_config;
        setup::SessionSettings expected;
    };
    // Overtake and session fall back to 20 and 10, while the win gap and the time factor fall back
    // to the 2.5 and 3.0 passed in below. A stored 0 counts as not set. Number texts are
    // converted, 7.9 is cut to 7, and "x" falls back like a missing value.
    const std::vector<Case> cases = {
        {"the shipped lesson",
         {{"default_overtake", 20}, {"default_session", 10}, {"early_win_gap", 0.1}, {"time_mult", 1.0}},
         {20, 10, 0.1, 1.0}},
        {"zeros", {{"default_overtake", 0}, {"default_session", 0}, {"early_win_gap", 0}, {"time_mult", 0}},
         {20, 10, 2.5, 3.0}},
        {"nothing", ordered_json::object(), {20, 10, 2.5, 3.0}},
        {"texts and other values", {{"default_overtake", "45"}, {"default_session", 7.9}, {"early_win_gap", "x"},
                                    {"time_mult", "2"}},
         {45, 7, 2.5, 2.0}},
        {"not a record", nullptr, {20, 10, 2.5, 3.0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setup::check_overlay_session_settings(c.race_config, 2.5, 3.0), c.expected) << c.name;
    }
}

TEST(OverlaySetupSession, AnUnknownPresetRacesAsAmateur) {
    EXPECT_EQ(setup::check_overlay_preset("pro"), "pro");
    EXPECT_EQ(setup::check_overlay_preset("beginner"), "beginner");
    EXPECT_EQ(setup::check_overlay_preset("competition"), "amateur");
    // Preset names are matched by case, so "Pro" is as unknown as the empty text.
    EXPECT_EQ(setup::check_overlay_preset("Pro"), "amateur");
    EXPECT_EQ(setup::check_overlay_preset(""), "amateur");
}

TEST(OverlaySetupSession, EndOfSessionByReportAndProfile) {
    struct Case {
        bool saved;
        bool completed;
        setup::SessionEnd expected;
    };
    // A saved report settles the matter, and both rows with it expect the same end. Without one, a
    // profile that has already completed the set-up still ends without an error text; only when
    // both are missing does the error key appear.
    for (const Case& c : std::vector<Case>{
             {true, false, {true, true, "", false}},
             {true, true, {true, true, "", false}},
             {false, true, {true, false, "", false}},
             {false, false, {false, false, "check_overlay_not_saved", true}},
         }) {
        EXPECT_EQ(setup::decide_check_overlay_session_end(c.saved, c.completed), c.expected)
            << "saved=" << c.saved << " completed=" << c.completed;
    }
}

}  // namespace
