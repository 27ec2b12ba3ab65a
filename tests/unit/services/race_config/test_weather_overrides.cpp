// The weather-mode decisions: what the player's settings resolve to, the first mode of a new
// player, what a snapshot records, which mode a race runs in, and what a restore writes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/temp_dir.h"
#include "services/race_config/weather_overrides.h"

namespace {

namespace rc = quelvar::race_config;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// The implementation value comes from the effects file and the controller from race.ini. Each is
// mapped to a mode on its own, and the two are then merged. A recognised pure or pure_lcs
// implementation decides the result, while a default or unrecognised one leaves room for a pure
// controller to raise it to "pure".
TEST(WeatherModeResolution, TheEffectsFileWinsAndRaceIniCanOnlyAskForPure) {
    // The expected triple holds the merged mode, then the mode read from the implementation, then
    // the mode read from the controller. An empty string in the second or third place means the
    // value was there but not recognised, which is different from "default".
    struct Case {
        const char* name;
        const char* controller;
        bool controller_present;
        const char* implementation;
        bool implementation_present;
        rc::ResolvedWeatherMode expected;
    };
    // An absent setting maps to "default", but a present and empty one depends on its source: an
    // empty implementation is still "default", while an empty controller gives "". With "base" and
    // "sol", the implementation maps to "", the controller to "default", and the merged mode falls
    // back to "default". Matching ignores case, as "PURECTRL STATIC" shows.
    const std::vector<Case> cases = {
        {"nothing configured", "", false, "", false, {"default", "default", "default"}},
        {"pure lcs in any case", "", false, "pure LCS", true, {"pure_lcs", "pure_lcs", "default"}},
        {"pure beats a base controller", "base", true, "pure", true, {"pure", "pure", "default"}},
        {"controller alone gives pure", "pureCtrl static", true, "", false, {"pure", "default", "pure"}},
        {"default implementation, pure controller",
         "pureCtrl static",
         true,
         "default",
         true,
         {"pure", "default", "pure"}},
        {"empty implementation is default", "", false, "", true, {"default", "default", "default"}},
        {"empty controller is not recognised", "", true, "", false, {"default", "default", ""}},
        {"unknown implementation", "base", true, "sol", true, {"default", "", "default"}},
        {"unknown implementation, pure controller", "PURECTRL STATIC", true, "sol", true, {"pure", "", "pure"}},
        {"base implementation", "", false, "Base", true, {"default", "default", "default"}},
        {"the controller never selects lcs", "pure lcs", true, "", false, {"default", "default", ""}},
    };
    // The case name is streamed into the failure message, because the loop reports the same source
    // line for every row.
    for (const auto& c : cases) {
        EXPECT_EQ(rc::resolve_weather_mode_from_config_values(c.controller, c.controller_present, c.implementation,
                                                              c.implementation_present),
                  c.expected)
            << c.name;
    }
}

// The configured mode is accepted only if the matching Pure variant is installed. Otherwise an
// installed variant is picked, standard before LCS, and "default" is the last resort. Without mod
// weather the answer is "default" whatever the other inputs say.
TEST(WeatherModeResolution, FirstModeFollowsTheConfigurationThenWhatIsInstalled) {
    struct Case {
        bool has_mod_weather;
        const char* configured;
        bool standard;
        bool lcs;
        rc::InitialWeatherModePick expected;
    };
    // The expected pick includes the message text, so rewording a message breaks these rows. The
    // text also tells apart two routes to the same mode: "pure" with standard installed comes from
    // the AC config, while "pure_lcs" with only standard installed also ends as "pure" but is
    // reported as found by installation.
    const std::vector<Case> cases = {
        {false,
         "pure_lcs",
         true,
         true,
         {"default", "Weather mode auto-detected on first launch: default (Pure not installed)"}},
        {true, "pure_lcs", true, true, {"pure_lcs", "Weather mode auto-detected from AC config: pure_lcs"}},
        {true, "pure", true, true, {"pure", "Weather mode auto-detected from AC config: pure"}},
        {true, "pure_lcs", true, false, {"pure", "Weather mode auto-detected (Pure standard installed): pure"}},
        {true, "pure", false, true, {"pure_lcs", "Weather mode auto-detected (Pure LCS installed): pure_lcs"}},
        {true, "default", true, true, {"pure", "Weather mode auto-detected (Pure standard installed): pure"}},
        {true, "default", false, false, {"default", "Weather mode auto-detected on first launch: default"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rc::pick_initial_weather_mode(c.has_mod_weather, c.configured, c.standard, c.lcs), c.expected)
            << c.configured << " standard=" << c.standard << " lcs=" << c.lcs;
    }
}

TEST(WeatherSnapshot, RecordsThePlayersValuesInTheirOrderAndKeepsARealPick) {
    // The pairs are controller, implementation and post-process filter, each a value with its
    // presence flag. The absent filter still gets its two keys in the snapshot, an empty string
    // and false, so a restore can later tell "absent" from "empty".
    const rc::PlayerWeatherSettings player{{"base", true}, {"Pure LCS", true}, {"", false}};
    // The stored pick is trimmed and lowercased, so " PURE " becomes "pure". It is kept because it
    // differs from the resolved mode, "pure_lcs".
    const ordered_json snapshot = rc::build_weather_snapshot(player, {{"custom_weather", " PURE "}});
    // Comparing the dumped text makes key order part of the check, since ordered_json writes keys
    // in the order they were inserted.
    EXPECT_EQ(snapshot.dump(), ordered_json({{"default_weather", "pure_lcs"},
                                             {"custom_weather", "pure"},
                                             {"default_weather_controller", "base"},
                                             {"default_weather_controller_present", true},
                                             {"default_weather_fx_implementation", "Pure LCS"},
                                             {"default_weather_fx_implementation_present", true},
                                             {"default_post_process_filter", ""},
                                             {"default_post_process_filter_present", false},
                                             {"pending_restore", false},
                                             {"detected_weather_fx_mode", "pure_lcs"},
                                             {"detected_race_ini_mode", "default"}})
                                   .dump());

    // These rows cover how an earlier pick is cleaned up. An unknown name becomes "default", which
    // differs from the resolved mode and so survives as a pick. A null value, an absent key or a
    // stored value that is not an object all count as no pick.
    struct Case {
        ordered_json stored;
        const char* expected_custom;
    };
    // Resolved mode for these settings: "pure_lcs".
    const std::vector<Case> cases = {
        {ordered_json::object(), ""},
        {{{"custom_weather", "pure_lcs"}}, ""},  // the game now says the same: the pick is dropped
        {{{"custom_weather", "mystery"}}, "default"},
        {{{"custom_weather", nullptr}}, ""},
        {{{"custom_weather", "default"}}, "default"},
        {"not a record", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rc::build_weather_snapshot(player, c.stored)["custom_weather"], c.expected_custom) << c.stored;
    }
}

// The settlement lists the detected mode, the pick that remains and the mode to use. Both inputs
// are normalised before they are compared, and a pick equal to the detected mode is cleared, so an
// empty pick means "follow the detected mode".
TEST(WeatherSnapshot, SettlingTakesThePickOverTheDetectedMode) {
    struct Case {
        ordered_json snapshot;
        rc::WeatherModeSettlement expected;
    };
    // An unknown pick turns into "default" first and is compared afterwards. "mystery" over
    // "default" therefore vanishes, while "mystery" over "pure" stays as an explicit "default" and
    // wins. An empty snapshot settles on "default" with no pick.
    const std::vector<Case> cases = {
        {{{"default_weather", "pure"}, {"custom_weather", ""}}, {"pure", "", "pure"}},
        {{{"default_weather", "pure"}, {"custom_weather", "pure_lcs"}}, {"pure", "pure_lcs", "pure_lcs"}},
        {{{"default_weather", "Pure"}, {"custom_weather", "PURE"}}, {"pure", "", "pure"}},
        {{{"default_weather", "default"}, {"custom_weather", "mystery"}}, {"default", "", "default"}},
        {{{"default_weather", "pure"}, {"custom_weather", "mystery"}}, {"pure", "default", "default"}},
        {ordered_json::object(), {"default", "", "default"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rc::settle_weather_mode(c.snapshot), c.expected) << c.snapshot;
}

// An absent flag and a null snapshot both read as not pending, so a player with no recorded state
// does not trigger a restore.
TEST(WeatherSnapshot, ARestoreIsPendingOnlyWhenTheFlagIsSet) {
    EXPECT_TRUE(rc::is_weather_restore_pending({{"pending_restore", true}}));
    EXPECT_FALSE(rc::is_weather_restore_pending({{"pending_restore", false}}));
    EXPECT_FALSE(rc::is_weather_restore_pending(ordered_json::object()));
    EXPECT_FALSE(rc::is_weather_restore_pending(nullptr));
}

// With mod weather available, the first non-empty value wins in the order custom, detected, in
// use, and "default" closes the chain. Without it, all three are ignored.
TEST(WeatherLaunchMode, WithoutPureTheRaceRunsTheStockWeather) {
    struct Case {
        bool has_mod_weather;
        const char* custom;
        const char* detected;
        const char* in_use;
        const char* expected;
    };
    // An unknown custom mode does not fall through to the next source: "mystery" with "pure"
    // detected runs "default". Only an empty string passes the choice on, and a detected "pure"
    // still outranks an in-use "default".
    const std::vector<Case> cases = {
        {false, "pure", "pure_lcs", "pure", "default"},
        {false, "", "", "", "default"},
        {true, "pure_lcs", "pure", "pure", "pure_lcs"},
        {true, "", "pure", "default", "pure"},
        {true, "", "", "pure", "pure"},
        {true, "mystery", "pure", "pure", "default"},
        {true, "", "", "", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rc::get_effective_weather_mode_for_launch(c.has_mod_weather, c.custom, c.detected, c.in_use),
                  c.expected)
            << c.has_mod_weather << " " << c.custom << " " << c.detected << " " << c.in_use;
    }
}

TEST(WeatherLaunchMode, OverridesSnapshotMarksTheRestoreDueAndTakesFreshValues) {
    // The current snapshot has no pick and no restore due, so both changes made for the overrides
    // are visible against it.
    const ordered_json current = {{"default_weather", "pure"},
                                  {"custom_weather", ""},
                                  {"default_weather_controller", "base"},
                                  {"default_weather_controller_present", true},
                                  {"default_weather_fx_implementation", "pure"},
                                  {"default_weather_fx_implementation_present", true},
                                  {"default_post_process_filter", "Old"},
                                  {"default_post_process_filter_present", true},
                                  {"pending_restore", false},
                                  {"detected_weather_fx_mode", "pure"},
                                  {"detected_race_ini_mode", "default"}};
    // Without fresh values only the modes and the flag change.
    ordered_json kept = rc::snapshot_for_overrides(current, std::nullopt, "pure", "pure_lcs");
    // The detected mode passed in is already "pure" in the current snapshot, so the pick and the
    // flag are the only differences to expect.
    ordered_json expected = current;
    expected["custom_weather"] = "pure_lcs";
    expected["pending_restore"] = true;
    EXPECT_EQ(kept, expected);

    // Fresh values (the player dropped the filter and switched to LCS) replace the recorded ones,
    // but neither the player's pick nor the flag comes from them.
    const ordered_json fresh = rc::build_weather_snapshot({{"base", true}, {"Pure LCS", true}, {"", false}}, {});
    // The fresh snapshot resolves to "pure_lcs" and carries an empty pick and a false flag. The
    // two mode arguments must override the first two and the flag must still end up true, or the
    // restore after the race would be skipped.
    ordered_json updated = rc::snapshot_for_overrides(current, fresh, "pure", "pure_lcs");
    EXPECT_EQ(updated["default_weather_fx_implementation"], "Pure LCS");
    EXPECT_EQ(updated["default_post_process_filter_present"], false);
    // The detected_* fields describe the player's files, so they follow the fresh values, unlike
    // default_weather, which comes from the argument.
    EXPECT_EQ(updated["detected_weather_fx_mode"], "pure_lcs");
    EXPECT_EQ(updated["default_weather"], "pure");
    EXPECT_EQ(updated["custom_weather"], "pure_lcs");
    EXPECT_EQ(updated["pending_restore"], true);
    // Even an empty snapshot with no fresh values must come out marked as pending.
    EXPECT_EQ(rc::snapshot_for_overrides(ordered_json::object(), std::nullopt, "default", "")["pending_restore"], true);
}

// Each restored value is optional: a string is written back, even an empty one, and an empty
// optional means the key is removed. The flag decides this, not the value, so a value recorded
// without a true flag is not restored.
TEST(WeatherRestore, EachPresenceFlagDecidesBetweenWritingBackAndRemoving) {
    struct Case {
        const char* name;
        ordered_json snapshot;
        rc::WeatherRestoreValues expected;
    };
    // The expected fields run implementation, filter, controller, which is not the order used by
    // the player settings above. When the flag is true but the value is absent or null, the result
    // is an empty string rather than a removal.
    const std::vector<Case> cases = {
        {"all present",
         {{"default_weather_fx_implementation", "Pure LCS"},
          {"default_weather_fx_implementation_present", true},
          {"default_post_process_filter", "Natural Mod"},
          {"default_post_process_filter_present", true},
          {"default_weather_controller", "base"},
          {"default_weather_controller_present", true}},
         {"Pure LCS", "Natural Mod", "base"}},
        {"none present", {{"default_weather_fx_implementation", "pure"}}, {}},
        {"present with an empty value", {{"default_weather_fx_implementation_present", true}}, {"", {}, {}}},
        {"present, value null",
         {{"default_post_process_filter", nullptr}, {"default_post_process_filter_present", true}},
         {{}, "", {}}},
        {"flag false", {{"default_weather_controller", "base"}, {"default_weather_controller_present", false}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(rc::weather_restore_values(c.snapshot), c.expected) << c.name;
}

TEST(PostProcessFilters, TheIniFilesOfTheFolderSortedWithoutRegardToCase) {
    TempDir dir;
    // The extension is matched without regard to case, so "Default.INI" counts. The file named
    // just "ini" has no extension and is left out along with "notes.txt".
    for (const char* name : {"Default.INI", "pure.ini", "b.ini", "notes.txt", "ini"}) write_file(dir / name, "x");
    // A plain byte-wise sort would put "Default" before "b", because capitals come first in ASCII.
    // Names are returned without their extension, with their case kept.
    EXPECT_EQ(rc::list_ppfilters(dir.path()).names, (std::vector<std::string>{"b", "Default", "pure"}));
    // A folder that does not exist gives an empty list and no error text.
    const auto missing = rc::list_ppfilters(dir / "missing");
    EXPECT_TRUE(missing.names.empty());
    EXPECT_TRUE(missing.error.empty());
}

// A record keeps the file's bytes from before the override and a SHA-256 of what the override
// wrote. If the current file still matches that hash, the whole file can be undone; otherwise only
// the single keys are restored, so later edits to the file survive.
TEST(WeatherFileUndo, WritesBackOnlyWhatTheOverrideLeftUntouched) {
    using Action = rc::FileUndo::Action;
    // The byte \xE9 followed by a carriage return is not valid UTF-8, so it could not be dumped as
    // a JSON string. The record holds the bytes in base64, and this input proves that they come
    // back exactly.
    const std::string player = "[BASIC]\r\n; mine \xE9\r\nIMPLEMENTATION=Pure LCS\r\n";
    const std::string race = "[BASIC]\r\n; mine \xE9\r\n";
    const ordered_json record = rc::file_undo_record(player, race);
    // No earlier content means the override created the file, so undoing it removes the file
    // instead of writing an empty one.
    const ordered_json created = rc::file_undo_record(std::nullopt, "[BASIC]\nIMPLEMENTATION=pure\n");
    struct Case {
        const char* name;
        ordered_json record;
        std::optional<std::string> current;
        Action action;
        std::string bytes;
    };
    // The last two records carry a matching hash but no usable bytes. They must fall back to
    // restoring keys, since writing back would replace the player's file with empty or broken
    // content.
    const std::vector<Case> cases = {
        {"untouched since the race: the player's bytes, non-UTF-8 kept", record, race, Action::write_back, player},
        {"changed during the race: its keys only", record, race + "X=1\r\n", Action::restore_keys, ""},
        {"gone: its keys only", record, std::nullopt, Action::restore_keys, ""},
        {"created by the race and untouched: removed", created, "[BASIC]\nIMPLEMENTATION=pure\n", Action::remove, ""},
        {"nothing recorded", nullptr, race, Action::restore_keys, ""},
        {"a record without its bytes", ordered_json{{"existed", true}, {"written_sha256", record["written_sha256"]}},
         race, Action::restore_keys, ""},
        {"bytes that are not base64",
         ordered_json{{"existed", true}, {"bytes_base64", "***"}, {"written_sha256", record["written_sha256"]}}, race,
         Action::restore_keys, ""},
    };
    for (const auto& c : cases) {
        const rc::FileUndo undo = rc::plan_file_undo(c.record, c.current);
        EXPECT_EQ(undo.action, c.action) << c.name;
        EXPECT_EQ(undo.bytes, c.bytes) << c.name;
    }

    // A second race while the first one's restore is still due: the player's bytes stay the ones
    // recorded before the first race; nothing recorded then means nothing to write back now.
    const std::string second_race = "[BASIC]\r\n; mine \xE9\r\nIMPLEMENTATION=pure\n";
    // The carried record keeps the old bytes but takes the hash of the second race's text. With
    // the first hash kept, second_race would look like a changed file and the plan would only
    // restore keys.
    const ordered_json carried = rc::next_file_undo_record(record, true, race, second_race);
    EXPECT_EQ(rc::plan_file_undo(carried, second_race).bytes, player);
    // Recording the current text here would pass off the first race's output as the player's own
    // file.
    EXPECT_TRUE(rc::next_file_undo_record(nullptr, true, race, second_race).is_null());
    // With no restore due, the file as it stands is the player's, so a new record is made from it
    // and the older one is dropped.
    EXPECT_EQ(rc::plan_file_undo(rc::next_file_undo_record(record, false, race, second_race), second_race).bytes, race);
}

}  // namespace
