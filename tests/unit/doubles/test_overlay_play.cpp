// How the stand-in overlay ends a race from the settings the program wrote, and the demo's
// seeded run of races: that a timed race ends as the overlay's rules say, that the demo's races
// let a player pass and fail the shipped lessons as the program grades them, and that the state
// file advances whole.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/build_paths.h"
#include "doubles/overlay_play.h"
#include "fixtures/temp_dir.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/grading.h"

namespace test_overlay_play {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::fake::RaceDraw;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

RaceDraw drove(int position, double gap, double damage = 0.0) {
    RaceDraw draw;
    draw.position = position;
    draw.gap_seconds = gap;
    draw.pace = 0.5;
    draw.damage_percent = damage;
    return draw;
}

TEST(OverlayPlay, TheSessionsSettingsSayHowARaceEnds) {
    struct Case {
        const char* name;
        quelvar::fake::SettingsEntries settings;
        RaceDraw draw;
        const char* reason;
        double time_seconds;
    };
    const quelvar::fake::SettingsEntries tournament = {
        {"SESSION_MODE", "tournament"}, {"SESSION_DURATION_MIN", "10"}, {"EARLY_WIN_GAP", "2.000"}};
    const quelvar::fake::SettingsEntries lesson = {{"SESSION_MODE", "academy"},
                                                   {"SESSION_DURATION_MIN", "10"},
                                                   {"EARLY_WIN_GAP", "0.100"},
                                                   {"ACADEMY_FAIL_ON_DAMAGE_PERCENT", "10.000"}};
    const std::vector<Case> cases = {
        {"no time limit written", {{"SESSION_MODE", "tournament"}}, drove(1, 5.0), "FINISHED", 600.0},
        {"a time limit of 0",
         {{"SESSION_DURATION_MIN", "0"}, {"EARLY_WIN_GAP", "2.0"}},
         drove(1, 5.0),
         "FINISHED",
         600.0},
        {"the leader reaches the gap", tournament, drove(1, 2.5), "WIN (GAP)", 300.0},
        {"the leader on the gap exactly", tournament, drove(1, 2.0), "WIN (GAP)", 300.0},
        {"the leader short of the gap", tournament, drove(1, 1.99), "TIME EXPIRED", 630.0},
        {"second place, far behind", tournament, drove(2, 9.0), "TIME EXPIRED", 630.0},
        {"no early-win gap",
         {{"SESSION_DURATION_MIN", "15"}, {"EARLY_WIN_GAP", "0.000"}},
         drove(1, 9.0),
         "TIME EXPIRED",
         930.0},
        {"a lesson's small gap", lesson, drove(1, 0.1), "WIN (GAP)", 300.0},
        {"a lesson's damage limit reached", lesson, drove(1, 3.0, 10.0), "ACADEMY_DAMAGE_FAIL", 300.0},
        {"a lesson's damage under its limit", lesson, drove(4, 3.0, 9.9), "TIME EXPIRED", 630.0},
        {"no damage limit written", tournament, drove(3, 3.0, 80.0), "TIME EXPIRED", 630.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto end = quelvar::fake::end_race(quelvar::fake::read_overlay_session(c.settings), c.draw);
        EXPECT_EQ(end.reason, c.reason);
        EXPECT_DOUBLE_EQ(end.time_seconds, c.time_seconds);
    }
}

// The settings of a shipped lesson's race, as the program writes them for it.
quelvar::fake::OverlaySession lesson_session(const ordered_json& lesson) {
    const ordered_json& race = lesson["start_action"]["race_config"];
    quelvar::fake::OverlaySession session;
    session.mode = "academy";
    session.duration_min = race.value("default_session", 10.0);
    session.early_win_gap = race.value("early_win_gap", 2.0);
    return session;
}

// The demo's races over many seeds, each graded by the program's own rules of the shipped
// lessons: a player mostly passes, sees one, two and three stars and a failure within a handful
// of races, and now and then walks out.
TEST(OverlayPlay, TheDemosRacesPassAndFailTheShippedLessonsAsTheProgramGradesThem) {
    const fs::path assets = fs::path(quelvar::build_paths::source_dir()) / "assets";
    const auto catalogue = quelvar::academy::load_academy_lessons(nullptr, assets / "academy_lessons.json");
    ASSERT_FALSE(catalogue.log_line) << *catalogue.log_line;
    constexpr int kSeeds = 200;
    constexpr int kRaces = 12;  // a handful of races after the first
    int walk_outs = 0;
    int races = 0;
    for (const char* id : {"lesson_01", "lesson_03", "lesson_04"}) {
        SCOPED_TRACE(id);
        const ordered_json* lesson = quelvar::academy::get_academy_lesson_by_id(catalogue.document, id);
        ASSERT_NE(lesson, nullptr);
        const auto session = lesson_session(*lesson);
        const int cars = 1 + (*lesson)["start_action"]["race_config"].value("opponent", 15);
        int passed = 0;
        int graded = 0;
        int seeds_seeing_every_outcome = 0;
        std::array<int, 4> outcomes{};  // over every seed: failed, one, two, three stars
        for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
            std::array<bool, 4> seen{};  // failed, one, two, three stars
            for (std::uint64_t race = 1; race <= kRaces; ++race) {
                const RaceDraw draw = quelvar::fake::draw_demo_race(seed * 7919, race, cars);
                ++races;
                ASSERT_GE(draw.position, 1);
                ASSERT_LE(draw.position, cars);
                if (draw.dnf) {
                    ++walk_outs;
                    seen[0] = true;
                    continue;
                }
                const auto end = quelvar::fake::end_race(session, draw);
                const ordered_json graded_result = quelvar::academy::evaluate_academy_lesson_result(
                    *lesson, {{"reason", end.reason},
                              {"position", draw.position},
                              {"restarts", draw.restarts},
                              {"max_damage_percent", draw.damage_percent},
                              {"time_seconds", end.time_seconds}});
                ++graded;
                const bool goal = graded_result["goal_completed"].get<bool>();
                passed += goal ? 1 : 0;
                const int stars = goal ? graded_result["star_count"].get<int>() : 0;
                seen[stars] = true;
                ++outcomes[stars];
            }
            if (seen[0] && seen[1] && seen[2] && seen[3]) ++seeds_seeing_every_outcome;
        }
        const double pass_share = static_cast<double>(passed) / graded;
        if (std::string(id) == "lesson_04") {
            // The early win by two seconds is the hard lesson: passed now and then, not never,
            // and every star count within reach.
            EXPECT_GT(pass_share, 0.15);
            EXPECT_LT(pass_share, 0.5);
            for (int stars = 0; stars <= 3; ++stars) EXPECT_GT(outcomes[stars], 0) << stars << " stars";
        } else {
            EXPECT_GT(pass_share, 0.55);
            EXPECT_LT(pass_share, 0.85);
            EXPECT_GT(seeds_seeing_every_outcome, kSeeds * 3 / 4);
        }
    }
    const double walk_out_share = static_cast<double>(walk_outs) / races;
    EXPECT_GT(walk_out_share, 0.05);
    EXPECT_LT(walk_out_share, 0.15);
}

TEST(OverlayPlay, TheFirstRaceOfADemoIsACleanWinAndASeedPlaysTheSameRaces) {
    for (const std::uint64_t seed : {1ULL, 42ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        const RaceDraw first = quelvar::fake::draw_demo_race(seed, 0, 16);
        EXPECT_FALSE(first.dnf);
        EXPECT_EQ(first.position, 1);
        EXPECT_EQ(first.restarts, 0);
        for (std::uint64_t race = 1; race < 5; ++race)
            EXPECT_EQ(quelvar::fake::draw_demo_race(seed, race, 16), quelvar::fake::draw_demo_race(seed, race, 16));
    }
    EXPECT_NE(quelvar::fake::draw_demo_race(1, 1, 16), quelvar::fake::draw_demo_race(2, 1, 16));
    // A small field holds every place drawn.
    for (std::uint64_t race = 1; race < 200; ++race) EXPECT_LE(quelvar::fake::draw_demo_race(9, race, 3).position, 3);
}

TEST(OverlayPlay, EachRaceTakesTheQueuedDrawFirstAndAdvancesTheStateFile) {
    TempDir dir;
    const fs::path state_file = dir / "demo_state.json";
    RaceDraw queued = drove(7, 4.0, 12.5);
    queued.dnf = true;
    write_file(state_file, quelvar::fake::demo_state_to_json({99, 3, {queued}}).dump());

    const auto first = quelvar::fake::take_next_demo_race(state_file, 16);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, queued);
    auto state = quelvar::fake::demo_state_from_json(json::parse(read_file(state_file)));
    EXPECT_EQ(state.seed, 99u);
    EXPECT_EQ(state.races, 4u);
    EXPECT_TRUE(state.queued.empty());

    const auto second = quelvar::fake::take_next_demo_race(state_file, 16);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, quelvar::fake::draw_demo_race(99, 4, 16));
    state = quelvar::fake::demo_state_from_json(json::parse(read_file(state_file)));
    EXPECT_EQ(state.races, 5u);
    EXPECT_FALSE(fs::exists(state_file.string() + ".tmp"));

    // A demo whose state is gone starts a new run, from its first race.
    const fs::path lost = dir / "lost.json";
    const auto fresh = quelvar::fake::take_next_demo_race(lost, 16);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, quelvar::fake::draw_demo_race(0, 0, 16));
    EXPECT_EQ(quelvar::fake::demo_state_from_json(json::parse(read_file(lost))).races, 1u);

    // A state that cannot be written back plays no race from it.
    EXPECT_FALSE(quelvar::fake::take_next_demo_race(dir / "gone" / "demo_state.json", 16));
}

}  // namespace test_overlay_play
