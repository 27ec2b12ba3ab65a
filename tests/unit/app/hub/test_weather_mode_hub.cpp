// The weather mode on a real application object over a player's documents folder: the mode the
// game's files name, the race overrides and the restore that gives the player every byte back,
// also after a crash and after a restore that failed at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "core/ini.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/documents_folder.h"
#include "fixtures/game_folder.h"
#include "services/race_config/game_ini.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::DocumentsFolder;
using quelvar::testing::PlayerWeatherCfg;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
namespace fs = std::filesystem;
namespace rc = quelvar::race_config;
namespace seam = quelvar::files::testing;

using Files = std::map<std::string, std::string>;

// The player's documents with the extension's extended-physics switch already on, as the
// start-up repair leaves it: what the start-up then changes in cfg/ is the weather handling's.
struct PlayerDocuments : DocumentsFolder {
    // The base creates the folder first, which the write below relies on. Tests take their
    // `before` picture after this constructor, so the switch belongs to the starting state and not
    // to the changes.
    explicit PlayerDocuments(fs::path documents, const PlayerWeatherCfg& player = {})
        : DocumentsFolder(std::move(documents), player) {
        write_file(cfg() / "extension" / "general.ini", "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n");
    }
};

// The result carries a `found` flag beside the value, which lets a test tell a removed key from a
// key that is there but empty.
rc::IniValue implementation_in(const DocumentsFolder& docs) {
    return rc::read_ini_section_value(docs.weather_fx_ini(), "BASIC", "IMPLEMENTATION");
}
rc::IniValue filter_in(const DocumentsFolder& docs) { return rc::read_video_post_process_filter(docs.video_ini()); }

// Most tests follow one path: build the player's documents, remember their bytes with cfg_files(),
// start a hub, apply the overrides, restore, and compare the bytes again. The documents must exist
// before the hub does, because its start-up reads them and stores the snapshot that the restore
// works from.
class WeatherHub : public HubTest {
protected:
    void SetUp() override {
        // Discovery looks only at this sandbox's documents.
        sandbox.env.set("XDG_DOCUMENTS_DIR", documents().string());
        sandbox.use_shipped_assets({"localization.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // This folder does not exist until a test fills it, so no Pure is installed by default.
        sandbox.cfg.AC_PATH = sandbox.box.root / "game";
    }

    // The same path is set as XDG_DOCUMENTS_DIR, so what a test builds here is what discovery
    // finds.
    fs::path documents() const { return sandbox.box.home / "Documents"; }
    // Read from disk on each call, so tests see what was really saved and not what the application
    // holds in memory. A file that does not parse gives a discarded value instead of an exception
    // from the parser.
    ordered_json stored_settings() const {
        return ordered_json::parse(read_file(sandbox.settings_file()), nullptr, false);
    }
    // Without a stored snapshot this is a null value: looking up a key in it gives null, so a
    // comparison in a test fails rather than throws.
    ordered_json stored_snapshot() const { return stored_settings().value("weather_mode_snapshot", ordered_json()); }
    // A hub whose draws may use Pure, with `mode` as the player's pick.
    std::unique_ptr<HubHarness> hub_with_mode(const std::string& mode) {
        // The constructor runs the whole start-up, so the snapshot of the player's files is taken
        // before the mode is picked. The flag is set by hand afterwards because these tests
        // install no Pure, and without it a race would fall back to the stock mode.
        auto hub = std::make_unique<HubHarness>(sandbox.cfg);
        hub->app().weather.has_mod_weather = true;
        hub->app().set_custom_weather_mode(mode);
        return hub;
    }
};

TEST_F(WeatherHub, TheStartUpReadsThePlayersModeFromTheGameFiles) {
    struct Case {
        const char* name;
        PlayerWeatherCfg player;
        const char* weather_fx_override;  // replaces weather_fx.ini when set
        const char* mode;
        const char* log_line;
    };
    // The player's values are given in the order implementation, filter, weather controller, and
    // nullopt leaves the key out. In the first row "Pure LCS" reads as pure_lcs while "base" reads
    // as default, and the effects file wins. In the second only the controller speaks, and
    // "pureCtrl static" gives pure. In the third "sol" is not recognised and is logged as a dash.
    const std::vector<Case> cases = {
        {"lcs in the effects file wins over a base controller",
         {"Pure LCS", "Natural Mod", "base"},
         nullptr,
         "pure_lcs",
         "weather_fx=pure_lcs race_ini=default default=pure_lcs custom=- selected=pure_lcs"},
        {"race.ini alone asks for pure",
         {std::nullopt, std::nullopt, "pureCtrl static"},
         nullptr,
         "pure",
         "weather_fx=default race_ini=pure default=pure custom=- selected=pure"},
        {"an unknown implementation counts as stock",
         {"sol", "default", std::nullopt},
         nullptr,
         "default",
         "weather_fx=- race_ini=default default=default custom=- selected=default"},
        {"quotes, comments and case are looked through",
         {},
         "[basic]\r\nImplementation = 'Pure LCS' ; from CM\r\n",
         "pure_lcs",
         "weather_fx=pure_lcs race_ini=default default=pure_lcs"},
    };
    for (const auto& c : cases) {
        // Each case has its own sandbox, so neither the stored settings nor the documents of one
        // case can influence the next. The fixture's sandbox is not used in this test.
        AppSandbox box;
        box.env.set("XDG_DOCUMENTS_DIR", (box.box.home / "Documents").string());
        const PlayerDocuments docs(box.box.home / "Documents", c.player);
        // Replaced before the picture below is taken, so the comparison after the start-up covers
        // this text too.
        if (c.weather_fx_override) write_file(docs.weather_fx_ini(), c.weather_fx_override);
        const Files before = docs.cfg_files();
        LogCapture log;
        HubHarness hub(box.cfg);
        auto& app = hub.app();
        EXPECT_EQ(app.weather.default_weather, c.mode) << c.name;
        EXPECT_TRUE(log.contains("Weather mode detected from AC configs: " + std::string(c.log_line))) << c.name << "\n"
                                                                                                       << log.text();
        const ordered_json stored = ordered_json::parse(read_file(box.settings_file()))["weather_mode_snapshot"];
        EXPECT_EQ(stored["default_weather"], c.mode) << c.name;
        EXPECT_EQ(stored["pending_restore"], false) << c.name;
        // Whether the key was there is recorded apart from its value, since a restore has to know
        // whether to write a key back or leave it out.
        EXPECT_EQ(stored["default_weather_controller_present"], c.player.weather_controller.has_value()) << c.name;
        // Reading changes nothing, and the folder found is remembered.
        EXPECT_EQ(docs.cfg_files(), before) << c.name;
        EXPECT_EQ(ordered_json::parse(read_file(box.settings_file()))["assetto_corsa_cfg_dir"], docs.cfg().string());
        // The cache lives only through the start-up.
        EXPECT_FALSE(app.startup._ac_cfg_dir_cache_active);
        EXPECT_FALSE(app.startup._ac_cfg_dir_cache);
        // Exactly one search for the whole start-up: while the cache is on, further lookups are
        // answered from it and do not log a selection.
        EXPECT_EQ(log.count("Assetto Corsa cfg folder selected: "), 1u) << c.name;
    }
}

TEST_F(WeatherHub, DetectionWeighsThePlayersFilesAgainstWhatIsInstalled) {
    struct Case {
        const char* name;
        PlayerWeatherCfg player;
        std::vector<const char*> installed;  // Pure folders under extension/weather
        bool has_mod_weather;
        const char* expected;
        const char* log_line;
    };
    // What is installed limits what the files ask for. "Pure LCS" in the files with only the
    // `pure` folder present gives pure, and stock files with only the `Pure LCS` folder present
    // give pure_lcs. The log line tells which of the two decided.
    const std::vector<Case> cases = {
        {"lcs configured and installed",
         {"Pure LCS", std::nullopt, "base"},
         {"pure", "Pure LCS"},
         true,
         "pure_lcs",
         "Weather mode auto-detected from AC config: pure_lcs"},
        {"lcs configured, only the standard installed",
         {"Pure LCS", std::nullopt, "base"},
         {"pure"},
         true,
         "pure",
         "Weather mode auto-detected (Pure standard installed): pure"},
        {"pure through race.ini alone",
         {std::nullopt, std::nullopt, "pureCtrl static"},
         {"pure", "Pure LCS"},
         true,
         "pure",
         "Weather mode auto-detected from AC config: pure"},
        {"stock configured, only lcs installed",
         {std::nullopt, std::nullopt, "base"},
         {"Pure LCS"},
         true,
         "pure_lcs",
         "Weather mode auto-detected (Pure LCS installed): pure_lcs"},
        {"no Pure at all",
         {"Pure LCS", std::nullopt, "base"},
         {},
         false,
         "default",
         "Weather mode auto-detected on first launch: default (Pure not installed)"},
    };
    // One hub serves all the cases. It starts with no documents at all, and each call of
    // detect_initial_weather_mode looks at the folders as they are at that moment.
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    for (const auto& c : cases) {
        fs::remove_all(documents());
        // A Pure folder left over from the case before would count as installed in this one.
        fs::remove_all(sandbox.cfg.AC_PATH);
        const PlayerDocuments docs(documents(), c.player);
        const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
        game.add_sol_preset("sol_01_clear", "15");
        for (const char* folder : c.installed) game.add_pure(folder);
        // The flag is given by the case and not derived from the folders just built. When it is
        // false, detection answers default before it looks for the cfg folder.
        app.weather.has_mod_weather = c.has_mod_weather;
        LogCapture log;
        EXPECT_EQ(app.detect_initial_weather_mode(), c.expected) << c.name;
        EXPECT_EQ(log.count("Weather mode auto-detected"), 1u) << c.name << "\n" << log.text();
        EXPECT_TRUE(log.contains(c.log_line)) << c.name << "\n" << log.text();
        // Without Pure no file is looked at.
        EXPECT_EQ(log.contains("Assetto Corsa cfg folder selected"), c.has_mod_weather) << c.name;
    }
}

TEST_F(WeatherHub, ThePlayersOwnFilterSeedsTheirModeOnceAndAStoredChoiceWins) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    { HubHarness hub(sandbox.cfg); }
    // The files name pure_lcs as the player's mode, so only that entry takes their "Natural Mod".
    // The other two keep their built-in values.
    EXPECT_EQ(stored_settings()["weather_mode_ppfilters"],
              (ordered_json{{"default", "default"}, {"pure", "pure"}, {"pure_lcs", "Natural Mod"}}));
    {
        // The player's choice for a mode is not replaced by their game's filter.
        ordered_json settings = stored_settings();
        settings["weather_mode_ppfilters"]["pure_lcs"] = "Cinematic";
        write_file(sandbox.settings_file(), settings.dump(2));
        // A second start over the same documents: video.ini still says "Natural Mod", but the
        // entry now exists and is left alone.
        HubHarness hub(sandbox.cfg);
        EXPECT_EQ(hub.app().get_weather_mode_ppfilter("pure_lcs"), "Cinematic");
        // A name that is not a mode gets the stock filter instead of an error.
        EXPECT_EQ(hub.app().get_weather_mode_ppfilter("no such mode"), "default");
    }
    EXPECT_EQ(stored_settings()["weather_mode_ppfilters"]["pure_lcs"], "Cinematic");
}

TEST_F(WeatherHub, OverridesForARaceAndTheRestoreGiveEveryByteBack) {
    struct Case {
        const char* name;
        PlayerWeatherCfg player;
        const char* mode;
        // Empty when the race must run without the key, as the stock mode does.
        std::optional<std::string> race_implementation;
        std::string race_filter;
    };
    // The first row shows how the filter is chosen: the player's files mean pure_lcs, so "Natural
    // Mod" belongs to that mode, and a race in pure still gets the filter "pure". The second row
    // has no filter to take over, so pure_lcs uses its built-in "pure". A stock race removes the
    // implementation whether the player's was empty or "Pure LCS".
    const std::vector<Case> cases = {
        {"all keys, a pure race", {"Pure LCS", "Natural Mod", "base"}, "pure", "pure", "pure"},
        {"no keys at all, an lcs race", {std::nullopt, std::nullopt, std::nullopt}, "pure_lcs", "Pure LCS", "pure"},
        {"no keys at all, a stock race",
         {std::nullopt, std::nullopt, std::nullopt},
         "default",
         std::nullopt,
         "default"},
        // The race removes a key the player had: it comes back where it stood, with its line end.
        {"empty implementation, a stock race",
         {"", "Natural Mod", "pureCtrl static"},
         "default",
         std::nullopt,
         "default"},
        {"an implementation, a stock race", {"Pure LCS", "Natural Mod", "base"}, "default", std::nullopt, "default"},
    };
    for (const auto& c : cases) {
        fs::remove_all(documents());
        // Resets the picked mode, the filters per mode and the snapshot, all of which the previous
        // case left in this file.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        const PlayerDocuments docs(documents(), c.player);
        // Taken before the hub exists, so the comparison after the restore also covers anything
        // the start-up might have changed.
        const Files before = docs.cfg_files();
        auto hub = hub_with_mode(c.mode);
        auto& app = hub->app();
        LogCapture log;
        ASSERT_TRUE(app.apply_weather_fx_mode_for_race()) << c.name;
        EXPECT_TRUE(boxes().empty()) << c.name;
        EXPECT_EQ(app.weather.weather_mode, c.mode) << c.name;
        // The flag is already on disk while the race runs. A program that dies now leaves it
        // behind, and the next start goes by it.
        EXPECT_EQ(stored_snapshot()["pending_restore"], true) << c.name;
        const rc::IniValue implementation = implementation_in(docs);
        EXPECT_EQ(implementation.found, c.race_implementation.has_value()) << c.name;
        EXPECT_EQ(implementation.value, c.race_implementation.value_or("")) << c.name;
        EXPECT_EQ(filter_in(docs), (rc::IniValue{c.race_filter, true})) << c.name;
        EXPECT_TRUE(log.contains("Weather overrides prepared: mode=" + std::string(c.mode) + " implementation=" +
                                 c.race_implementation.value_or("<removed>") + " post_filter=" + c.race_filter))
            << log.text();
        // The race.ini writer names the race's weather controller.
        ASSERT_TRUE(rc::write_ini_section_value(docs.race_ini(), "LIGHTING", "__CM_WEATHER_CONTROLLER",
                                                std::string("pureCtrl static")));

        ASSERT_TRUE(app.restore_weather_snapshot()) << c.name;
        // The restore has to undo the controller written just above as well, although that write
        // did not go through the application. In the cases without a controller the key must be
        // gone again.
        EXPECT_EQ(docs.cfg_files(), before) << c.name;
        // The undo data is dropped once it has been used, so it cannot be applied to files the
        // player changes later.
        EXPECT_FALSE(stored_snapshot().contains("weather_fx_undo")) << c.name;
        EXPECT_EQ(stored_snapshot()["pending_restore"], false) << c.name;
        EXPECT_TRUE(log.contains("Weather defaults restored after Quelvar launch"));
        // The hub ends before the next round removes the documents and rewrites the settings it
        // works on.
        hub.reset();
    }
}

TEST_F(WeatherHub, AFileChangedDuringTheRaceKeepsThatChangeAndGetsItsKeyBack) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    const Files before = docs.cfg_files();
    auto hub = hub_with_mode("pure");
    ASSERT_TRUE(hub->app().apply_weather_overrides_for_race());
    // The game writes a setting of its own into video.ini during the race.
    ASSERT_TRUE(rc::write_ini_section_value(docs.video_ini(), "VIDEO", "FPS_CAP_MS", std::string("0")));
    // Read after the game's write and before the restore: this text is the base for the expected
    // result below.
    const std::string changed_video = read_file(docs.video_ini());

    ASSERT_TRUE(hub->app().restore_weather_snapshot());
    // weather_fx.ini was left as the race had it: it is given back byte for byte.
    EXPECT_EQ(docs.cfg_files().at("extension/weather_fx.ini"), before.at("extension/weather_fx.ini"));
    // video.ini keeps the game's change and gets the player's filter back in place.
    EXPECT_EQ(filter_in(docs), (rc::IniValue{"Natural Mod", true}));
    EXPECT_EQ(rc::read_ini_section_value(docs.video_ini(), "VIDEO", "FPS_CAP_MS"), (rc::IniValue{"0", true}));
    // The whole file is compared, not just two keys: the result must equal the changed text with
    // nothing but the FILTER line edited. Putting the old file back would lose FPS_CAP_MS, and
    // writing the section anew could move lines.
    EXPECT_EQ(read_file(docs.video_ini()),
              quelvar::ini::edit_key_line(changed_video, "POST_PROCESS", "FILTER", "Natural Mod", false));
}

TEST_F(WeatherHub, ACrashBetweenOverridesAndRestoreIsMendedAtTheNextStart) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    const Files before = docs.cfg_files();
    {
        // The hub is destroyed at the end of this block without restoring anything, which stands
        // in for the crash.
        auto hub = hub_with_mode("pure");
        ASSERT_TRUE(hub->app().apply_weather_overrides_for_race());
        ASSERT_TRUE(rc::write_ini_section_value(docs.race_ini(), "LIGHTING", "__CM_WEATHER_CONTROLLER",
                                                std::string("pureCtrl static")));
        // The program ends without a restore.
    }
    // Makes sure the race's values are still in the files. Otherwise the comparison after the
    // restart would hold without any restore.
    ASSERT_NE(docs.cfg_files(), before);
    LogCapture log;
    // The restore happens inside this constructor, so the log capture has to be in place before
    // it.
    HubHarness restarted(sandbox.cfg);
    EXPECT_TRUE(log.contains("Restoring pending weather snapshot from previous Quelvar run"));
    EXPECT_EQ(docs.cfg_files(), before);
    // The new snapshot read the player's values, not the race's.
    const ordered_json snapshot = stored_snapshot();
    EXPECT_EQ(snapshot["pending_restore"], false);
    // This depends on the order at start-up: restore first, then take the snapshot. The other way
    // round "pure" would be recorded as the player's implementation and "Pure LCS" would be lost
    // for good.
    EXPECT_EQ(snapshot["default_weather_fx_implementation"], "Pure LCS");
    EXPECT_EQ(snapshot["default_post_process_filter"], "Natural Mod");
    EXPECT_EQ(restarted.app().weather.default_weather, "pure_lcs");
    // The player's pick survives the restart.
    EXPECT_EQ(restarted.app().weather.custom_weather, "pure");
}

TEST_F(WeatherHub, AStartUpRestoreThatFailsKeepsTheOldSnapshotUntilARetryWorks) {
    enum class Retry { session_end, next_start };
    // Both rounds build the same failed start and differ only in who tries again: the running hub
    // at the end of its session, or a new hub at its own start.
    for (const Retry retry : {Retry::session_end, Retry::next_start}) {
        fs::remove_all(documents());
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
        const Files before = docs.cfg_files();
        ordered_json pending;
        {
            auto hub = hub_with_mode("pure");
            ASSERT_TRUE(hub->app().apply_weather_overrides_for_race());
            ASSERT_TRUE(rc::write_ini_section_value(docs.race_ini(), "LIGHTING", "__CM_WEATHER_CONTROLLER",
                                                    std::string("pureCtrl static")));
            // Copied out before the hub ends, because the later checks compare the stored snapshot
            // with exactly this one.
            pending = stored_snapshot();
        }
        const Files overridden = docs.cfg_files();
        std::unique_ptr<HubHarness> hub;
        {
            // Only video.ini refuses the write, and only inside this block, so the retry below
            // meets working files again.
            const seam::ScopedWriteFailure refused(seam::FailurePlan::rename_refused().only_for(docs.video_ini()));
            LogCapture log;
            hub = std::make_unique<HubHarness>(sandbox.cfg);
            EXPECT_TRUE(log.contains("Failed to restore weather defaults: ")) << log.text();
            // Detection must not run after the failed restore: it would read the race's values and
            // store them as the player's.
            EXPECT_FALSE(log.contains("Weather mode detected from AC configs")) << log.text();
        }
        auto& app = hub->app();
        // No snapshot of the overridden files: the player's values are still the ones on record.
        EXPECT_EQ(stored_snapshot(), pending);
        EXPECT_EQ(app.weather.weather_mode_snapshot, pending);
        // This value comes from the old snapshot. The files still name "pure" at this point, so
        // reading them would have given another answer.
        EXPECT_EQ(app.weather.default_weather, "pure_lcs");
        EXPECT_EQ(app.weather.custom_weather, "pure");
        EXPECT_EQ(docs.cfg_files().at("video.ini"), overridden.at("video.ini"));
        // Its own write was not refused, yet race.ini still holds the race's controller after the
        // failed attempt, so the retry has it to undo too.
        EXPECT_EQ(docs.cfg_files().at("race.ini"), overridden.at("race.ini"));

        if (retry == Retry::session_end) {
            EXPECT_TRUE(app.restore_weather_snapshot());
        } else {
            // The first hub has to be gone before the next one starts on the same settings file.
            hub.reset();
            LogCapture log;
            hub = std::make_unique<HubHarness>(sandbox.cfg);
            EXPECT_TRUE(log.contains("Restoring pending weather snapshot from previous Quelvar run"));
        }
        EXPECT_EQ(docs.cfg_files(), before);
        EXPECT_EQ(stored_snapshot()["pending_restore"], false);
        hub.reset();
    }
}

TEST_F(WeatherHub, WithoutPureTheRaceRunsInTheStockModeWhateverWasPicked) {
    // With no implementation and a "base" controller the player's own mode is the stock one, so
    // "Natural Mod" becomes the filter of `default`. That is why the race below gets it and not
    // the built-in value.
    const PlayerDocuments docs(documents(), {std::nullopt, "Natural Mod", "base"});
    const Files before = docs.cfg_files();
    auto hub = hub_with_mode("pure");
    auto& app = hub->app();
    // Pure has been uninstalled since: the list load keeps the stock mode.
    app.weather.has_mod_weather = false;
    app.weather.weather_mode = "default";
    LogCapture log;
    ASSERT_TRUE(app.apply_weather_overrides_for_race());
    // The stock mode's filter is the player's own: their game runs the stock weather.
    EXPECT_TRUE(
        log.contains("Weather overrides prepared: mode=default implementation=<removed> post_filter=Natural Mod"))
        << log.text();
    EXPECT_FALSE(implementation_in(docs).found);
    EXPECT_EQ(app.weather.weather_mode, "default");
    // The fallback applies to the race alone. The pick stays, so it can take effect again when
    // Pure is back.
    EXPECT_EQ(app.weather.custom_weather, "pure");
    ASSERT_TRUE(app.restore_weather_snapshot());
    EXPECT_EQ(docs.cfg_files(), before);
}

TEST_F(WeatherHub, AChangeThePlayerMadeBetweenRacesIsWhatTheRestorePutsBack) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    auto hub = hub_with_mode("pure");
    auto& app = hub->app();
    // After the start-up the player switches filter and drops the implementation in the game.
    ASSERT_TRUE(rc::write_video_post_process_filter(docs.video_ini(), std::string("Cinematic")));
    ASSERT_TRUE(rc::write_weather_fx_implementation(docs.weather_fx_ini(), std::nullopt, true));
    // The state to return to is this one, not the one the start-up saw.
    const Files changed = docs.cfg_files();
    ASSERT_TRUE(app.apply_weather_overrides_for_race());
    EXPECT_EQ(filter_in(docs).value, "pure");
    ASSERT_TRUE(app.restore_weather_snapshot());
    EXPECT_EQ(docs.cfg_files(), changed);
    // The start-up had stored "Natural Mod". Finding "Cinematic" here shows that the overrides
    // took a new snapshot just before they changed the files; with the old one the restore would
    // have reverted the player's switch.
    EXPECT_EQ(stored_snapshot()["default_post_process_filter"], "Cinematic");
    // The key was dropped by the player, so it is recorded as absent and the restore does not
    // write "Pure LCS" back.
    EXPECT_EQ(stored_snapshot()["default_weather_fx_implementation_present"], false);
}

TEST_F(WeatherHub, AnOverrideThatFailsHalfWayGivesTheLaunchUpAndIsRestoredLater) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    const Files before = docs.cfg_files();
    auto hub = hub_with_mode("pure");
    auto& app = hub->app();
    {
        // The failure is limited to video.ini, so the implementation in weather_fx.ini still gets
        // written and the overrides stop half way.
        const seam::ScopedWriteFailure full(seam::FailurePlan::disk_full_after(0).only_for(docs.video_ini()));
        LogCapture log;
        EXPECT_FALSE(app.apply_weather_overrides_for_race());
        EXPECT_TRUE(log.contains("Failed to write weather overrides: ")) << log.text();
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error | The race could not be started: ", 0), 0u) << boxes()[0];
    // The half that succeeded stays in place for now, and the failed write has left video.ini with
    // its old content. The files are therefore mixed until the restore runs.
    EXPECT_EQ(implementation_in(docs).value, "pure");
    EXPECT_EQ(docs.cfg_files().at("video.ini"), before.at("video.ini"));
    // The flag must be set even though the overrides failed, or nobody would take the written half
    // back.
    EXPECT_EQ(stored_snapshot()["pending_restore"], true);
    ASSERT_TRUE(app.restore_weather_snapshot());
    EXPECT_EQ(docs.cfg_files(), before);
}

TEST_F(WeatherHub, WithoutAConfigurationFolderNothingIsWrittenAndNothingIsAsked) {
    // No documents at all.
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.weather.default_weather, "default");
    // With false the lookup only reports that there is nothing and shows no box. With true it
    // would ask the player for the folder.
    EXPECT_FALSE(app.find_race_ini(false));
    EXPECT_TRUE(boxes().empty());
    // Set so that the failure below comes from the missing folder and not from the fallback to the
    // stock mode.
    app.weather.has_mod_weather = true;
    app.set_custom_weather_mode("pure");
    EXPECT_FALSE(app.apply_weather_overrides_for_race());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("INI config path is missing"), std::string::npos) << boxes()[0];
    // With no folder to write to, the restore reports failure as well, and the last check shows
    // that neither call created one.
    EXPECT_FALSE(app.restore_weather_snapshot());
    EXPECT_FALSE(fs::exists(documents()));
}

TEST_F(WeatherHub, AFolderMissingAtLaunchDoesNotCostThePlayerTheirValues) {
    const PlayerDocuments docs(documents(), {"Pure LCS", "Natural Mod", "base"});
    const Files before = docs.cfg_files();
    auto hub = hub_with_mode("pure");
    auto& app = hub->app();
    // The documents are out of reach when the race is prepared (a drive not mounted yet).
    const fs::path away = sandbox.box.root / "away";
    fs::rename(documents(), away);
    // The start-up had already recorded the player's values. This attempt finds no files to read
    // and must not put an empty snapshot in their place, because the restore below still needs the
    // recorded one.
    EXPECT_FALSE(app.apply_weather_overrides_for_race());
    EXPECT_EQ(boxes().size(), 1u);
    fs::rename(away, documents());
    ASSERT_TRUE(app.restore_weather_snapshot());
    EXPECT_EQ(docs.cfg_files(), before);
}

// ---------------------------------------------------------------- the configuration folder

TEST_F(WeatherHub, TheCacheAnswersOnlyWhileItIsOnAndOnlyOnceFilled) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    // Normally on only during the start-up, so the test switches it on by hand.
    app.startup._ac_cfg_dir_cache_active = true;
    {
        // Nothing found: nothing kept, the next call looks again.
        LogCapture log;
        EXPECT_FALSE(app.find_assetto_corsa_cfg_dir());
        EXPECT_FALSE(app.find_assetto_corsa_cfg_dir());
        // Two calls and two messages: a failed search is not remembered, so a folder that appears
        // later is still found while the cache is on.
        EXPECT_EQ(log.count("Assetto Corsa cfg folder was not found automatically"), 2u);
        EXPECT_FALSE(app.startup._ac_cfg_dir_cache);
    }
    const PlayerDocuments docs(documents());
    {
        LogCapture log;
        // This call fills the cache. The folder and the settings file are removed right after it,
        // so the next answers can come from nowhere else.
        EXPECT_EQ(app.find_assetto_corsa_cfg_dir(), docs.cfg());
        fs::remove_all(documents());
        const std::string settings_before = read_file(sandbox.settings_file());
        fs::remove(sandbox.settings_file());
        // Filled: the folder stands even though it is gone, without a look at the settings.
        EXPECT_EQ(app.find_race_ini(), docs.race_ini());
        EXPECT_EQ(app.find_assists_ini(), docs.assists_ini());
        EXPECT_EQ(log.count("Assetto Corsa cfg folder selected: "), 1u);
        // Still absent, so the cached lookups did not save the path again either.
        EXPECT_FALSE(fs::exists(sandbox.settings_file()));
        write_file(sandbox.settings_file(), settings_before);
    }
    // The cache is filled but switched off, so the search is made anew and finds that the folder
    // is gone.
    app.startup._ac_cfg_dir_cache_active = false;
    EXPECT_FALSE(app.find_assetto_corsa_cfg_dir());
}

TEST_F(WeatherHub, TheFolderFoundIsSavedOnlyWhenItChanged) {
    const PlayerDocuments docs(documents());
    // Outside the documents folder that discovery looks in, so it becomes a candidate only through
    // the saved path.
    const DocumentsFolder elsewhere(sandbox.box.root / "old_documents");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    struct Case {
        const char* name;
        std::string saved;
        bool saves;
    };
    const std::vector<Case> cases = {
        {"the saved folder is the one found", docs.cfg().string(), false},
        {"an older saved folder is replaced by the newer one", elsewhere.cfg().string(), true},
    };
    // The saved candidate's race.ini is older than the documents' one.
    fs::last_write_time(elsewhere.race_ini(), fs::last_write_time(docs.race_ini()) - std::chrono::hours(1));
    // Both candidates exist in the second case and the one with the newer race.ini wins, so the
    // saved path is replaced. In the first case the saved path is already the answer and nothing
    // is written.
    for (const auto& c : cases) {
        // Saved through the hub: the session reads its settings from what it saved.
        ASSERT_TRUE(app.save_app_settings({{"locale", "en"},
                                           {"assetto_corsa_cfg_dir", c.saved},
                                           {"assetto_corsa_documents_dir", "C:/Users/old/Documents/Assetto Corsa"}}));
        const std::string settings_before = read_file(sandbox.settings_file());
        LogCapture log;
        EXPECT_EQ(app.find_assetto_corsa_cfg_dir(), docs.cfg()) << c.name;
        EXPECT_TRUE(log.contains("Assetto Corsa cfg folder selected: " + docs.cfg().string())) << c.name;
        EXPECT_EQ(log.contains("Saved Assetto Corsa cfg path: " + docs.cfg().string()), c.saves) << c.name;
        const ordered_json stored = stored_settings();
        EXPECT_EQ(stored["assetto_corsa_cfg_dir"], docs.cfg().string()) << c.name;
        // The older documents key is removed together with the save of a new path. When nothing is
        // saved it stays where it was.
        EXPECT_EQ(stored.contains("assetto_corsa_documents_dir"), !c.saves) << c.name;
        if (!c.saves) {
            // Compared as bytes, since rewriting the same values in another layout would also
            // count as a save.
            EXPECT_EQ(read_file(sandbox.settings_file()), settings_before) << c.name;
        }
    }
    EXPECT_EQ(app.get_race_ini_candidates().front(), docs.race_ini());
}

TEST_F(WeatherHub, ThePlayerPointsAtTheFolderWhenNoneIsFound) {
    // A documents folder discovery does not look into.
    const DocumentsFolder chosen_docs(sandbox.box.root / "D" / "Games");
    // The folder name is changed to capitals to show that the player's choice is accepted whatever
    // its case.
    const fs::path upper_case = sandbox.box.root / "E" / "ASSETTO CORSA";
    fs::create_directories(upper_case.parent_path());
    fs::rename(chosen_docs.game_documents(), upper_case);
    struct Case {
        const char* name;
        fs::path answer;
        std::optional<fs::path> expected;
        // The beginnings of the expected messages, in order. The longer text of a box is not
        // compared.
        std::vector<std::string> boxes;
    };
    // The order matters: the accepted folder gets saved, and from then on it is found without
    // asking, so the case that succeeds has to come last. The second row picks `cfg` itself and is
    // turned down, because race.ini is looked for in a `cfg` folder below the chosen one.
    const std::vector<Case> cases = {
        {"cancelled", fs::path(), std::nullopt, {"Game settings not found"}},
        {"the cfg folder itself",
         upper_case / "cfg",
         std::nullopt,
         {"Game settings not found",
          "Error | No race.ini was found for the folder you chose:\n" + (upper_case / "cfg").string()}},
        {"the game's documents folder, in capitals",
         upper_case,
         upper_case / "cfg" / "race.ini",
         {"Game settings not found"}},
    };
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    for (const auto& c : cases) {
        sandbox.boxes.clear();
        std::vector<std::string> titles;
        // The lambda refers to this round's `c` and `titles`, so it must not be called after the
        // round. The next round replaces it, and so does the code after the loop.
        app.weather.choose_folder = [&](const std::string& title, const fs::path& start) {
            titles.push_back(title);
            EXPECT_EQ(start, sandbox.cfg.get_default_user_file_dialog_dir());
            return c.answer;
        };
        EXPECT_EQ(app.find_race_ini(true), c.expected) << c.name;
        EXPECT_EQ(titles, std::vector<std::string>{"Choose the \"Assetto Corsa\" documents folder"}) << c.name;
        // An ASSERT, because the loop below indexes both lists by the same position.
        ASSERT_EQ(boxes().size(), c.boxes.size()) << c.name << ::testing::PrintToString(boxes());
        for (std::size_t i = 0; i < boxes().size(); ++i) EXPECT_EQ(boxes()[i].rfind(c.boxes[i], 0), 0u) << boxes()[i];
        const ordered_json stored = stored_settings();
        // A cancelled or rejected choice must leave no path behind, or the next search would start
        // from a folder the player did not confirm.
        EXPECT_EQ(stored.contains("assetto_corsa_cfg_dir"), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_EQ(stored["assetto_corsa_cfg_dir"], (upper_case / "cfg").string());
        }
    }
    // Once chosen, the folder is found without a question.
    app.weather.choose_folder = [](const std::string&, const fs::path&) -> fs::path {
        ADD_FAILURE() << "asked again";
        return {};
    };
    sandbox.boxes.clear();
    // The argument still allows a question, so the silence comes from the saved path and not from
    // the call.
    EXPECT_EQ(app.find_race_ini(true), upper_case / "cfg" / "race.ini");
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
