// The required-content gates' decisions: the selection cache, forcing triggers, the
// mode-entry scan and the scan's log line.
#include <gtest/gtest.h>

#include "services/whitelist/gates.h"

namespace whitelist = quelvar::whitelist;
using whitelist::ContentIssueRecord;
using whitelist::ordered_json;

namespace {

// The car's Name is derived from its id and is not part of the key, which lets the cache test
// change it without changing the selection's identity.
ordered_json selection(std::string car, std::string track, std::string layout, std::string weather) {
    return {{"car", {{"ID", car}, {"Name", "Car " + car}}},
            {"track", {{"ID", track}, {"ID_layout", layout}}},
            {"weather", {{"ID", weather}}}};
}

// Blanks around an id must not produce a second key: " a " and "a" name the same car.
TEST(SelectionKey, IsTheFourTrimmedIdsWithEmptyForMissingParts) {
    EXPECT_EQ(whitelist::get_selection_key(selection(" a ", "t", " gp ", "w")),
              (whitelist::SelectionKey{"a", "t", "gp", "w"}));
    // A null car, a track without a layout and an absent weather all count as empty parts instead
    // of raising an error.
    EXPECT_EQ(whitelist::get_selection_key(ordered_json{{"car", nullptr}, {"track", {{"ID", "t"}}}}),
              (whitelist::SelectionKey{"", "t", "", ""}));
    // A value that is not an object gives the all-empty key, the same as a default-constructed
    // one.
    EXPECT_EQ(whitelist::get_selection_key(ordered_json::array()), (whitelist::SelectionKey{}));
}

TEST(SelectionContentCache, ScansOncePerKeyUnlessForcedAndHandsOutCopies) {
    whitelist::SelectionContentCache cache;
    int scans = 0;
    const auto validate = [&scans](const ordered_json& sel) {
        ++scans;
        ContentIssueRecord record;
        // Reading the id without a check is enough here because the selections that lack a car are
        // expected never to reach the scan.
        record.id = sel["car"]["ID"].get<std::string>();
        return std::vector<ContentIssueRecord>{record};
    };

    struct Step {
        std::string name;
        ordered_json selection;
        bool force;
        int scans_after;
    };
    // Same four ids, different car name: the entry must be shared.
    ordered_json other_columns = selection("a", "t", "gp", "w");
    other_columns["car"]["Name"] = "Renamed";
    // The steps share one cache and run in order, so scans_after is a running total. The forced
    // look-up raises it from 2 to 3, and the plain one after it stays at 3 because the forced
    // answer was stored. Selections without content scan nothing, even when forced.
    const Step steps[] = {
        {"first look-up scans", selection("a", "t", "gp", "w"), false, 1},
        {"same ids hit", selection("a", "t", "gp", "w"), false, 1},
        {"other columns share the entry", other_columns, false, 1},
        {"another weather scans", selection("a", "t", "gp", "rain"), false, 2},
        {"force scans again", selection("a", "t", "gp", "w"), true, 3},
        {"after the forced look-up it hits", selection("a", "t", "gp", "w"), false, 3},
        {"empty record scans nothing", ordered_json::object(), false, 3},
        {"null scans nothing", nullptr, true, 3},
        {"a list scans nothing", ordered_json::array({1}), true, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::ignore = cache.get(step.selection, step.force, validate);
        EXPECT_EQ(scans, step.scans_after);
    }
    // The two entries differ in weather, w and rain. The forced scan replaced its entry, and the
    // empty selections left none behind.
    EXPECT_EQ(cache.size(), 2u);

    // Emptying the returned list must not reach the stored one, so the next look-up still finds
    // one record.
    auto answer = cache.get(selection("a", "t", "gp", "w"), false, validate);
    answer.clear();
    EXPECT_EQ(cache.get(selection("a", "t", "gp", "w"), false, validate).size(), 1u);

    // After clearing, a key that was cached has to be scanned again, which takes the count from 3
    // to 4.
    cache.clear();
    std::ignore = cache.get(selection("a", "t", "gp", "w"), false, validate);
    EXPECT_EQ(scans, 4);
}

// Trigger names match exactly, letter case included: launch_ac forces, Launch_AC does not.
TEST(GateTriggers, OnlyRefreshAndStartsForce) {
    for (const char* trigger : {"refresh_button", "launch_ac", "high_stakes_start", "knockout_start"}) {
        EXPECT_TRUE(whitelist::is_forcing_trigger(trigger)) << trigger;
    }
    for (const char* trigger : {"warn_button", "selection", "manual", "spin", "Launch_AC", ""}) {
        EXPECT_FALSE(whitelist::is_forcing_trigger(trigger)) << trigger;
    }
}

TEST(DeferredContentScan, RunsOnceForTournamentAndHighStakesAfterTheOverlaySetup) {
    EXPECT_TRUE(whitelist::should_trigger_deferred_content_scan_for_mode("tournament"));
    EXPECT_TRUE(whitelist::should_trigger_deferred_content_scan_for_mode("high_stakes"));
    for (const char* mode : {"knockout", "academy", "achievements", ""}) {
        EXPECT_FALSE(whitelist::should_trigger_deferred_content_scan_for_mode(mode)) << mode;
    }

    using Step = whitelist::DeferredScanStep;
    struct Case {
        bool completed, overlay_done, gate_active;
        std::string current, scheduled;
        Step step;
    };
    // The order of the checks shows in the cases with several conditions set. Completed wins over
    // everything else; then an unfinished overlay or an active gate postpones the scan; only after
    // that does a mode differing from the scheduled one cancel it.
    const Case cases[] = {
        {true, false, true, "academy", "tournament", Step::already_done},
        {false, false, false, "tournament", "tournament", Step::postponed},
        {false, true, true, "tournament", "tournament", Step::postponed},
        {false, true, false, "academy", "tournament", Step::mode_left},
        {false, true, false, "high_stakes", "high_stakes", Step::run},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            whitelist::decide_deferred_content_scan(c.completed, c.overlay_done, c.gate_active, c.current, c.scheduled),
            c.step);
    }
}

// The passed result never sets ok, so the test also relies on a fresh result counting as passed.
// The three target counts are given as cars, tracks, weather.
TEST(ContentScanLogLine, CountsTargetsWhenPassedAndNamesWhenNot) {
    quelvar::content::ContentScanResult passed;
    passed.target_counts = {4, 3, 2};
    EXPECT_EQ(whitelist::content_scan_log_line(passed, "spin"),
              "Content scan passed: trigger=spin | cars=4 | tracks=3 | weather=2");

    // A failed line reports how many names are missing per kind, including a zero for tracks, and
    // leaves the names themselves out.
    quelvar::content::ContentScanResult failed;
    failed.ok = false;
    failed.missing.cars = {"Outdated Car"};
    failed.missing.weather = {"Rain", "Snow"};
    EXPECT_EQ(whitelist::content_scan_log_line(failed, "mode_enter_tournament"),
              "Content scan found missing content: trigger=mode_enter_tournament | missing_cars=1 | "
              "missing_tracks=0 | missing_weather=2");
}

}  // namespace
