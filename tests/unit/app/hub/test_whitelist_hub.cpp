// The content lists as the application object loads and guards them, over list files the
// tests write: each list mode with and without its files, the weather mode settled after a
// load and the stored draws following it, and the list gate in a development and a packaged
// build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "app/hub/career_support.h"
#include "config/compiled_data.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/documents_folder.h"
#include "fixtures/game_folder.h"
#include "fixtures/weather_classes_list.h"
#include "services/progress/career.h"
#include "services/content/targets.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"
#include "core/build_paths.h"

namespace test_whitelist_hub {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "Type,ID,Name,ID_layout,Exclude\r\n";
// The initialisers of these strings run from top to bottom, so kBom and kHeader must stay above
// the lists built from them. It holds one row of each kind, which is the least that makes a pool
// count as complete.
const std::string kShippedList =
    kBom + kHeader + "car,abarth500,Abarth,,\r\ntrack,spa,Spa,,\r\nweather,3_clear,Clear,,\r\n";
// Two of the three rows repeat shipped ones on purpose: ABARTH500 differs from abarth500 only in
// case, and the second spa carries an Exclude flag. Only bmw_1m is new, so a merge may add that
// row and nothing else.
const std::string kDelta = kBom + kHeader + "car,ABARTH500,dup,,\r\ncar,bmw_1m,BMW,,\r\ntrack,spa,Spa,,TRUE\r\n";
// None of these IDs occurs in the shipped list, so a row from here in the active pool can only
// have come from the custom file. The track also has a layout, which the row lookups at the end
// need.
const std::string kCustom = kBom + kHeader + "car,mod_gt3,GT3,,\r\ntrack,mod_ring,Ring,gp,\r\nweather,sol_01,Sol,,\r\n";

// Collects the IDs in pool order, so comparisons check the order as well as the content. A kind
// missing from the pool throws through at() and fails the test, while a row without an ID shows up
// as an empty string.
std::vector<std::string> ids(const ordered_json& pool, const char* kind) {
    std::vector<std::string> out;
    for (const auto& row : pool.at(kind)) out.push_back(row.value("ID", ""));
    return out;
}

class WhitelistHub : public HubTest {
protected:
    void SetUp() override {
        // The settings name only the locale, so a test that needs another list mode has to set it
        // on the running application.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // Only the path is set here. The folder itself comes into being in the tests that build a
        // GameFolder on it.
        sandbox.cfg.AC_PATH = sandbox.box.root / "game";
        sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
    }

    fs::path shipped() const { return sandbox.assets / "whitelist.csv"; }
    fs::path delta() const { return sandbox.assets / "whitelist_plus.csv"; }
    fs::path custom() const { return sandbox.cfg.get_custom_whitelist_file_path(); }
    // Changes the setting in memory and loads nothing. The active pool keeps its old rows until
    // load_whitelist_data runs, so the tests call that next.
    static void set_list_mode(quelvar::app::QuelvarApp& app, const char* mode) {
        app.settings.app_settings["whitelist_mode"] = mode;
    }
};

TEST_F(WhitelistHub, EachListModeWithAndWithoutItsFiles) {
    struct Case {
        const char* label;
        const char* mode;
        bool shipped;
        bool delta;
        bool custom;
        std::vector<std::string> cars;
        std::vector<std::string> tracks;
        // Checked only when true. False makes no claim: "plus without the delta" ends with the
        // shipped car and track and still leaves it false.
        bool same_as_shipped;
        bool custom_valid;  // the custom file exists and the active pool holds every kind
    };
    // The custom_valid column follows the file and the pool, not the mode. "default" is valid
    // because the custom file lies there and the shipped pool holds all three kinds, while "plus
    // merges new rows only" has a full pool but no custom file. In that same case the delta adds
    // bmw_1m after abarth500, and the spa row flagged TRUE neither doubles nor removes the shipped
    // spa.
    const std::vector<Case> cases = {
        {"default", "default", true, true, true, {"abarth500"}, {"spa"}, true, true},
        {"default without its file", "default", false, true, true, {}, {}, true, false},
        {"plus merges new rows only",
         "default_plus",
         true,
         true,
         false,
         {"abarth500", "bmw_1m"},
         {"spa"},
         false,
         false},
        {"plus without the delta", "default_plus", true, false, false, {"abarth500"}, {"spa"}, false, false},
        {"custom", "custom", true, false, true, {"mod_gt3"}, {"mod_ring"}, false, true},
        {"custom without its file", "custom", true, true, false, {}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The sandbox lives through the whole loop, so files of the case before would leak into
        // this one. Removing a file that is not there is no error for fs::remove.
        fs::remove(shipped());
        fs::remove(delta());
        fs::remove(custom());
        if (c.shipped) write_file(shipped(), kShippedList);
        if (c.delta) write_file(delta(), kDelta);
        if (c.custom) write_file(custom(), kCustom);
        // A new application object for each case keeps pools and hashes of the last one out of the
        // comparison.
        HubHarness hub(sandbox.cfg);
        auto& app = hub.app();
        set_list_mode(app, c.mode);
        app.load_whitelist_data();
        EXPECT_EQ(ids(app.tournament.pool, "car"), c.cars);
        EXPECT_EQ(ids(app.tournament.pool, "track"), c.tracks);
        // The default pool depends on the shipped file alone. In the "custom" case the active pool
        // holds mod_gt3 while this one still holds abarth500.
        EXPECT_EQ(ids(app.content.default_pool, "car"),
                  c.shipped ? std::vector<std::string>{"abarth500"} : std::vector<std::string>{});
        if (c.same_as_shipped) {
            EXPECT_EQ(app.tournament.pool, app.content.default_pool);
        }
        EXPECT_EQ(app.is_custom_whitelist_pool_valid(), c.custom_valid);
    }
    // Loading stays silent even when the file of the active mode is missing; telling the user is
    // left to the gate.
    EXPECT_TRUE(sandbox.boxes.empty());
}

// Runs one application through four states of the weather mode and then restarts it. The save
// counter save_seq shows which of the loads wrote the career.
TEST_F(WhitelistHub, TheWeatherModeFollowsTheInstalledExtension) {
    write_file(shipped(), kShippedList);
    const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
    game.add_pure();
    game.add_sol_preset("sol_01_clear", "15");
    {
        // The start settles the mode from the game's own settings (none here: the stock weather).
        HubHarness hub(sandbox.cfg);
        auto& app = hub.app();
        // Finding the extension and choosing it are separate: mod weather is reported as present
        // while the mode stays at the stock one. The start also sets the loaded flag, which keeps
        // later loads from running the detection.
        EXPECT_TRUE(app.weather.has_mod_weather);
        EXPECT_EQ(app.weather.weather_mode, "default");
        EXPECT_TRUE(app.weather.weather_mode_loaded_from_save);

        // A mode not settled: the detected one is kept and saved at once.
        const auto start_seq = app.progress.save_seq;
        app.weather.weather_mode_loaded_from_save = false;
        app.load_whitelist_data();
        EXPECT_EQ(app.weather.weather_mode, "pure");
        // Read again after the load, as the new baseline for the next two steps. The check asks
        // only for a higher number, so the load may save more than once.
        const auto seq = app.progress.save_seq;
        EXPECT_GT(seq, start_seq);

        // A mode already decided stays, and nothing more is saved.
        app.weather.weather_mode = "pure_lcs";
        // With the flag set, the load must not replace pure_lcs by the plain pure it would detect
        // in this game folder.
        app.weather.weather_mode_loaded_from_save = true;
        app.load_whitelist_data();
        EXPECT_EQ(app.weather.weather_mode, "pure_lcs");
        EXPECT_EQ(app.progress.save_seq, seq);

        // The custom list without its file: no mod weather, the default mode, no save.
        set_list_mode(app, "custom");
        app.load_whitelist_data();
        EXPECT_FALSE(app.weather.has_mod_weather);
        // This is the exception to a decided mode staying: the flag is still true, yet pure_lcs
        // gives way to default because the active list is empty.
        EXPECT_EQ(app.weather.weather_mode, "default");
        // The fallback lives in memory only, so a custom list that is missing for a while does not
        // overwrite the stored mode.
        EXPECT_EQ(app.progress.save_seq, seq);
    }
    // At the next start the game's settings decide again.
    HubHarness restarted(sandbox.cfg);
    EXPECT_EQ(restarted.app().weather.weather_mode, "default");
}

// A career raced in the stock mode meets a game that has Pure by the next start: the mode the
// start settles on is Pure, and every stored draw moves to the Pure weather of its type, in
// memory and in the career file.
TEST_F(WhitelistHub, StoredDrawsFollowTheWeatherModeTheLoadSwitchesTo) {
    struct Case {
        const char* name;
        quelvar::testing::PlayerWeatherCfg next_start;  // the game's own weather settings then
        bool detect_in_the_list_load;                   // the mode is left unsettled and the list load detects it
    };
    // Both cases end in Pure by different ways. In the first the start reads it from the game's
    // settings. In the second those settings say "base", so the start picks default, and the test
    // then clears the flag to make the list load detect Pure.
    const std::vector<Case> cases = {
        {"the game's settings name Pure", {std::nullopt, std::nullopt, "pureCtrl static"}, false},
        {"the list load detects Pure", {std::nullopt, std::nullopt, "base"}, true},
    };
    const fs::path documents = sandbox.box.home / "Documents";
    // Points the documents folder into the sandbox, so the game settings the application reads are
    // the ones DocumentsFolder writes there.
    sandbox.env.set("XDG_DOCUMENTS_DIR", documents.string());
    const fs::path career_file = quelvar::app::career::career_files(sandbox.cfg).live;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pure and the Sol presets of the case before must go, because the first half of each case
        // has to run in a stock game. The career file goes too, or the first application would
        // start from draws already moved.
        fs::remove_all(sandbox.cfg.AC_PATH);
        fs::remove_all(documents);
        fs::remove(career_file);
        write_file(shipped(), quelvar::testing::weather_classes_list());
        const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
        {
            // Raced without Pure: the draws hold stock weathers and the career says so.
            const quelvar::testing::DocumentsFolder stock(documents, {std::nullopt, std::nullopt, "base"});
            // This application ends with the block, before Pure is added, so the second one knows
            // the draws only through the career file.
            HubHarness first(sandbox.cfg);
            auto& app = first.app();
            ASSERT_EQ(app.weather.weather_mode, "default");
            // Each lookup is dereferenced without a check, so the list written above must contain
            // these cars, tracks with their layout, and weathers.
            const auto draw = [&app](const char* weather) {
                return ordered_json{{"car", *app.get_whitelist_row("car", "abarth500")},
                                    {"track", *app.get_whitelist_row("track", "spa", "gp")},
                                    {"weather", *app.get_whitelist_row("weather", weather)},
                                    {"sun", "10:00"},
                                    {"date", "2026-06-22"},
                                    {"season_date_profile", "default"}};
            };
            // The draw of the selected preset lives in tournament.current_selection and that of
            // any other preset in preset_progress. One of each is stored, so that both places are
            // seen to migrate.
            app.progress.selected_preset = "pro";
            app.tournament.current_selection = draw("3_clear");
            app.progress.preset_progress["amateur"]["current_selection"] = draw("7_heavy_clouds");
            app.save_tournament();
        }
        const auto stored = quelvar::progress::read_career_copy(career_file);
        ASSERT_EQ(stored.status, quelvar::progress::CopyStatus::ok);
        ASSERT_EQ(stored.data["weather_mode"], "default");
        // Saving has moved the live draw under its preset, "pro". These checks fix the starting
        // point: without a stock weather in the file, the later Pure weather would prove no
        // migration.
        ASSERT_EQ(stored.data["preset_progress"]["pro"]["current_selection"]["weather"]["ID"], "3_clear");

        // Gives the game one Sol preset for each stored stock weather: 3_clear should become
        // sol_01_clear, and 7_heavy_clouds should become sol_12_heavy_clouds.
        game.add_pure();
        game.add_sol_preset("sol_01_clear", "15");
        game.add_sol_preset("sol_12_heavy_clouds", "19");
        const quelvar::testing::DocumentsFolder next(documents, c.next_start);
        // Has to exist before the application, because in the first case the draws migrate while
        // it is being constructed.
        LogCapture log;
        HubHarness restarted(sandbox.cfg);
        auto& app = restarted.app();
        if (c.detect_in_the_list_load) {
            ASSERT_EQ(app.weather.weather_mode, "default");
            app.weather.weather_mode_loaded_from_save = false;
            app.load_whitelist_data();
        }
        EXPECT_EQ(app.weather.weather_mode, "pure");
        EXPECT_EQ(app.tournament.current_selection["weather"]["ID"], "sol_01_clear") << log.text();
        // Only the weather of a draw is replaced; the hour that was drawn with it stays.
        EXPECT_EQ(app.tournament.current_selection["sun"], "10:00");
        EXPECT_EQ(app.progress.preset_progress["amateur"]["current_selection"]["weather"]["ID"],
                  "sol_12_heavy_clouds");
        // The message names the new weather, so the amateur draw cannot add to this count. Exactly
        // one line means the selected draw was moved once, not again by a second pass.
        EXPECT_EQ(log.count("Migrated weather to sol_01_clear (exact_match) due to weather mode change"), 1u);

        // The test itself never saves after the restart, so what the file holds now was written by
        // the start or by the list load.
        const auto saved = quelvar::progress::read_career_copy(career_file);
        ASSERT_EQ(saved.status, quelvar::progress::CopyStatus::ok);
        EXPECT_EQ(saved.data["weather_mode"], "pure");
        const ordered_json& presets = saved.data["preset_progress"];
        EXPECT_EQ(presets["pro"]["current_selection"]["weather"]["ID"], "sol_01_clear");
        EXPECT_EQ(presets["amateur"]["current_selection"]["weather"]["ID"], "sol_12_heavy_clouds");
    }
}

// Goes through the gate without any digest check: first with no list files and the default mode,
// then with a custom list that is missing, complete and unreadable in turn.
TEST_F(WhitelistHub, ADevelopmentBuildRefusesOnlyAMissingCustomList) {
    sandbox.cfg.IS_FROZEN_BUILD = false;
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    for (const char* mode : {"academy", "tournament", "knockout", "high_stakes", "achievements", ""}) {
        // The second argument decides whether a refusal is shown. Further down, the same kind of
        // refusal without it leaves the box list empty.
        EXPECT_TRUE(app.ensure_whitelist_integrity_for_mode(mode, true)) << mode;
    }
    set_list_mode(app, "custom");
    app.load_whitelist_data();
    EXPECT_TRUE(app.ensure_whitelist_integrity_for_mode("academy", true));
    EXPECT_TRUE(app.ensure_whitelist_integrity_for_mode("achievements", true));
    EXPECT_FALSE(app.ensure_whitelist_integrity_for_mode("tournament"));
    EXPECT_TRUE(sandbox.boxes.empty());
    // A mode name that is not in the list above is refused as well, so a missing custom list
    // blocks more than the known tournament modes. Only academy and achievements were seen to
    // pass.
    EXPECT_FALSE(app.ensure_whitelist_integrity_for_mode("casino", true));
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_EQ(sandbox.boxes.seen[0].message,
              "Content List not found or broken. Create it in Settings or switch back to Default Content.");

    // A custom list with all three kinds lets the modes through.
    write_file(custom(), kCustom);
    // The gate judges the loaded pool, so the new file counts only after another load.
    app.load_whitelist_data();
    EXPECT_TRUE(app.ensure_whitelist_integrity_for_mode("knockout", true));
    // In custom mode the hash covers the custom file alone, not the shipped list or the delta.
    EXPECT_EQ(app.content.actual_whitelist_hash, quelvar::content::calculate_file_sha256(custom()).digest);

    // A custom list that cannot be read as text loads as an empty pool, which the gate reports.
    write_file(custom(), kCustom + "car,\xff\xfe,Broken,,\r\n");
    // The bytes FF FE are not valid UTF-8. One such row costs the whole list: the good mod_gt3 row
    // before it is gone too, while the "car" key remains with an empty array.
    app.load_whitelist_data();
    EXPECT_TRUE(app.tournament.pool.json().at("car").empty());
    EXPECT_FALSE(app.ensure_whitelist_integrity_for_mode("knockout", true));
    // One box from the casino refusal and one from this; the knockout call that passed in between
    // added none.
    EXPECT_EQ(sandbox.boxes.size(), 2u);
}

// The shipped lists of the source tree carry the digests this build recorded.
TEST_F(WhitelistHub, APackagedBuildChecksTheShippedListsForEachMode) {
    // The digests belong to the real files, so short lists like kShippedList could not pass here.
    const fs::path source_assets = fs::path(quelvar::build_paths::source_dir()) / "assets";
    sandbox.cfg.IS_FROZEN_BUILD = true;
    // Overwrites both lists, which undoes whatever the case before appended to them.
    const auto install = [&] {
        fs::copy_file(source_assets / "whitelist.csv", shipped(), fs::copy_options::overwrite_existing);
        fs::copy_file(source_assets / "whitelist_plus.csv", delta(), fs::copy_options::overwrite_existing);
    };
    // An appended row is enough to change the SHA-256 of the file, and the rows before it stay as
    // installed.
    const auto tamper = [](const fs::path& file) {
        std::string bytes = quelvar::testing::read_file(file);
        bytes += "car,extra,Extra,,Kunos,0,,,,,,,,,,,normal\r\n";
        write_file(file, bytes);
    };
    struct Case {
        const char* label;
        const char* list_mode;
        bool tamper_list;
        bool tamper_delta;
        bool custom_list;
        std::vector<std::pair<const char*, bool>> modes;
        const char* logged;  // a mismatch line, or nullptr
    };
    // The cases show which file each mode depends on. Academy is held to the shipped list even
    // when a custom list is active, and it ignores a changed delta. The tournament modes follow
    // the active list: with a custom list they pass despite a changed shipped file, and in plus
    // mode a changed delta stops them. Achievements pass even with a changed shipped list.
    const std::vector<Case> cases = {
        {"untouched",
         "default_plus",
         false,
         false,
         false,
         {{"academy", true}, {"tournament", true}, {"knockout", true}},
         nullptr},
        {"custom list, changed shipped list",
         "custom",
         true,
         false,
         true,
         {{"tournament", true}, {"knockout", true}, {"high_stakes", true}, {"academy", false}},
         "WHITELIST integrity mismatch: expected="},
        {"plus, changed delta",
         "default_plus",
         false,
         true,
         false,
         {{"tournament", false}, {"knockout", false}, {"high_stakes", false}, {"academy", true}},
         "WHITELIST_PLUS integrity mismatch: expected="},
        {"default, changed delta",
         "default",
         false,
         true,
         false,
         {{"tournament", true}, {"academy", true}},
         "WHITELIST_PLUS integrity mismatch: expected="},
        {"achievements with a broken list",
         "default",
         true,
         false,
         false,
         {{"achievements", true}},
         "WHITELIST integrity mismatch: expected="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        install();
        fs::remove(custom());
        if (c.tamper_list) tamper(shipped());
        if (c.tamper_delta) tamper(delta());
        if (c.custom_list) write_file(custom(), kCustom);
        HubHarness hub(sandbox.cfg);
        auto& app = hub.app();
        set_list_mode(app, c.list_mode);
        app.load_whitelist_data();
        // Capturing starts after the load, so the mismatch lines counted below come from the gate
        // calls themselves.
        LogCapture log;
        sandbox.boxes.clear();
        std::size_t refusals = 0;
        for (const auto& [mode, expected] : c.modes) {
            EXPECT_EQ(app.ensure_whitelist_integrity_for_mode(mode, true), expected) << mode;
            if (!expected) ++refusals;
        }
        // Each refusal raises one box and a pass raises none. "plus, changed delta" expects three
        // boxes, and the custom case expects one, for academy.
        ASSERT_EQ(sandbox.boxes.size(), refusals);
        for (const auto& box : sandbox.boxes.seen) EXPECT_EQ(box.message, app.tr("whitelist_integrity_reinstall"));
        // Works both ways: a case with an expected line must log a mismatch, and "untouched" must
        // log none.
        EXPECT_EQ(log.contains("integrity mismatch"), c.logged != nullptr);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // The changed delta is recorded in its own flag and logged, but in default mode it is not
        // part of the active list, so it refuses nothing.
        if (std::string(c.label) == "default, changed delta") {
            EXPECT_TRUE(app.content.whitelist_integrity_ok);
            EXPECT_EQ(app.content.whitelist_plus_integrity_ok, false);
        }
        if (std::string(c.label) == "untouched") {
            EXPECT_TRUE(log.contains("WHITELIST integrity check passed: mode=tournament | expected=" +
                                     *quelvar::config::get_whitelist_integrity()));
            // In plus mode the hash is one digest over both files, the shipped list first and the
            // delta second.
            EXPECT_EQ(app.content.actual_whitelist_hash,
                      quelvar::content::calculate_composite_sha256({shipped(), delta()}).digest);
        }
    }
}

TEST_F(WhitelistHub, RowLookupsAndCoopEligibilityFollowTheLoadedLists) {
    write_file(shipped(), kShippedList);
    write_file(custom(), kCustom);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_TRUE(app.is_coop_whitelist_eligible());
    set_list_mode(app, "custom");
    app.load_whitelist_data();
    EXPECT_FALSE(app.is_coop_whitelist_eligible());
    // A mode given as argument is judged in place of the active one, which is still custom here.
    EXPECT_TRUE(app.is_coop_whitelist_eligible("default_plus"));
    EXPECT_TRUE(app.get_whitelist_row("track", "mod_ring", "gp").has_value());
    // Without a pool argument the lookup searches the active pool, where the custom list has
    // replaced the shipped rows. The next line finds the same car by passing the default pool.
    EXPECT_FALSE(app.get_whitelist_row("car", "abarth500").has_value());
    EXPECT_TRUE(app.get_whitelist_row("car", "abarth500", {}, &app.content.default_pool).has_value());
}

}  // namespace test_whitelist_hub
