// The overlay settings file as the application object writes it for a launch and switches it off
// afterwards, over a real file in the overlay's folder: what the overlay finds in it, what the
// log says, and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/write_failures.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
using SettingsArgs = quelvar::app::QuelvarApp::OverlaySettingsArgs;

// The lines split at `separator`, as key -> value in their order.
std::vector<std::pair<std::string, std::string>> entries_of(const std::string& text,
                                                            const std::string& separator = "\r\n") {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // The test is <= so that a text ending in a separator still gives its last, empty line. N
    // separators always make N + 1 entries, and an empty text makes one entry with an empty key.
    // The count of 48 in the launch test relies on this.
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t eq = line.find('=');
        // Only the first = splits a line, so PLAYER_NAME=Nika RACE_STARTED=1 keeps the second = in
        // its value. A line without any = becomes a key with an empty value, because substr(0,
        // npos) takes the whole line.
        out.emplace_back(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return out;
}

std::string value_of(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& key) {
    // The first match wins, so a repeated key further down goes unnoticed here. The marker
    // returned below keeps an absent key apart from one that is present with an empty value.
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return "<missing>";
}

// The selection the overtake tests build on: track monza together with the verdict easy lengthens
// the start window to 30 seconds.
const ordered_json kMonzaEasy = {{"track", {{"ID", "monza"}, {"ID_layout", ""}, {"Name", "Monza"}}},
                                 {"car", {{"ID", "abarth500"}, {"Name", "Abarth 500"}, {"verdict", "easy"}}},
                                 {"weather", {{"ID", "3_clear"}}}};

// Starts the hub over the shipped balance settings and localization. The tests write and read the
// file at settings() directly, so they compare bytes on the disk and not what the application
// believes it wrote.
class OverlaySettingsHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }
    fs::path settings() const { return sandbox.cfg.MOD_SETTINGS; }
};

TEST_F(OverlaySettingsHub, SessionKeysAreNineteenDigitsAndNeverRepeat) {
    std::set<std::string> seen;
    // The set drops duplicates, so 50 entries at the end mean that none of the 50 keys came up
    // twice. A first digit other than 0 keeps the key at nineteen digits even when it is read as a
    // number.
    for (int i = 0; i < 50; ++i) {
        const std::string key = app().generate_session_key();
        ASSERT_EQ(key.size(), 19u) << key;
        EXPECT_NE(key.front(), '0') << key;
        // The cast is needed because std::isdigit is undefined for a negative value other than
        // EOF, and a plain char may be negative.
        for (const char c : key) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << key;
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST_F(OverlaySettingsHub, ALaunchWritesTheWholeFileInCrLfAndKeepsTheOverlaysLayout) {
    // The seed has bare LF line ends, so the CR LF in the result must come from the writer. It
    // mixes layout keys that have to survive with an old session key and a RESTART_COUNT that must
    // not.
    write_file(settings(), "FONT_SIZE_TEXT=140\nSOUND_ENABLED=0\nTOP_BAR_HEIGHT=\nRESTART_COUNT=3\nSESSION_KEY=old\n");
    app().vars.name.set("Nika\r\nRACE_STARTED=1");  // a nickname must not add a line of its own
    app().vars.stage.set(4);
    app().tournament.current_selection = kMonzaEasy;
    LogCapture log;
    const auto written = app().write_lua_settings("1234567890123456789", {.early_win_gap = "1.5"});
    ASSERT_TRUE(written) << written.error;

    const std::string text = read_file(settings());
    // 47 line ends separate 48 entries, so no line end follows the last one. Had the line break in
    // the nickname got through, both counts would be one higher.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 47);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 47);
    const auto entries = entries_of(text);
    ASSERT_EQ(entries.size(), 48u) << text;
    // The order is part of what is checked: SESSION_ACTIVE opens the file and RACE_STARTED closes
    // it.
    EXPECT_EQ(entries.front(), (std::pair<std::string, std::string>{"SESSION_ACTIVE", "1"}));
    EXPECT_EQ(entries.back(), (std::pair<std::string, std::string>{"RACE_STARTED", "0"}));
    struct Expect {
        const char* key;
        const char* value;
    };
    // The CR and the LF in the nickname each turn into a space, hence two spaces after Nika. The
    // gap given as 1.5 is written with three decimals. RESTART_COUNT was in the old file but is
    // not carried over, unlike the font size and the sound switch.
    for (const Expect& e : std::vector<Expect>{
             {"SESSION_KEY", "1234567890123456789"},
             {"SESSION_MODE", "tournament"},
             {"PLAYER_NAME", "Nika  RACE_STARTED=1"},
             {"CURRENT_STAGE", "4"},
             {"TRACK_ID", "monza"},
             {"CAR_NAME", "Abarth 500"},
             {"EARLY_WIN_GAP", "1.500"},
             {"OVERTAKE_DURATION", "30"},  // monza with an easy car lengthens the shipped 20 s
             {"FONT_SIZE_TEXT", "140"},
             {"SOUND_ENABLED", "0"},
             {"TOP_BAR_HEIGHT", ""},      // present but empty stays empty
             {"FONT_SIZE_TIMER", "100"},  // missing takes the overlay's default
             {"RESTART_COUNT", "<missing>"},
         }) {
        EXPECT_EQ(value_of(entries, e.key), e.value) << e.key;
    }
    // A successful write also makes the key the tournament's current one; the failure test below
    // checks that a failed write leaves the previous key there.
    EXPECT_EQ(app().tournament.current_session_key, "1234567890123456789");
    EXPECT_TRUE(log.contains(
        "Dynamic start overtake extended: 20s -> 30s (track=monza, car=abarth500, verdict=easy, mode=tournament)"));
    EXPECT_TRUE(log.contains("Lua settings saved."));
}

TEST_F(OverlaySettingsHub, TheStartOvertakeWindowAndItsLogLine) {
    struct Case {
        const char* what;
        SettingsArgs args;
        const char* overtake;
        const char* extension;  // nullptr: no extension line
    };
    // Two selections that each leave something out: the first has no car at all, the second has a
    // car but no weather. Only the second still gets a longer window.
    const ordered_json no_verdict = {{"track", {{"ID", "monza"}}}, {"weather", {{"ID", "3_clear"}}}};
    const ordered_json normal_car = {{"track", {{"ID", "monza"}}}, {"car", {{"ID", "x"}, {"verdict", "normal"}}}};
    // The window only ever grows in these rows: with an easy car at monza 20 becomes 30 and a base
    // of 30 stays without a log line, while a normal verdict takes 10 to 25. The academy rows keep
    // their base, so 25 stays 25 although the easy monza selection is current. Text is accepted as
    // a number, and abc counts as 0.
    const std::vector<Case> cases = {
        {"0 is a base, the variable is not read", {.overtake_duration = 0, .session_mode = "academy"}, "0", nullptr},
        {"text base", {.overtake_duration = "25", .session_mode = "academy"}, "25", nullptr},
        {"a base that is no number", {.overtake_duration = "abc", .session_mode = "academy"}, "0", nullptr},
        {"window equal to the base", {.selection = kMonzaEasy, .overtake_duration = 30}, "30", nullptr},
        {"lengthened, mode named",
         {.selection = kMonzaEasy, .overtake_duration = 20, .session_mode = "knockout"},
         "30",
         "Dynamic start overtake extended: 20s -> 30s (track=monza, car=abarth500, verdict=easy, mode=knockout)"},
        {"a car row missing", {.selection = no_verdict, .overtake_duration = 10}, "10", nullptr},
        {"normal verdict",
         {.selection = normal_car, .overtake_duration = 10},
         "25",
         "Dynamic start overtake extended: 10s -> 25s (track=monza, car=x, verdict=normal, mode=tournament)"},
    };
    // If a base of 0 were taken for a base not given, this 99 would turn up in the first case.
    app().vars.overtake_var.set(99);
    app().tournament.current_selection = kMonzaEasy;
    for (const Case& c : cases) {
        // A capture for each case, so the count below sees only the lines of this one write.
        LogCapture log;
        const auto written = app().write_lua_settings("1000000000000000001", c.args);
        ASSERT_TRUE(written) << c.what << ": " << written.error;
        EXPECT_EQ(value_of(entries_of(read_file(settings())), "OVERTAKE_DURATION"), c.overtake) << c.what;
        EXPECT_EQ(log.count("Dynamic start overtake extended"), c.extension ? 1u : 0u) << c.what;
        if (c.extension) {
            EXPECT_TRUE(log.contains(c.extension)) << c.what;
        }
    }
}

TEST_F(OverlaySettingsHub, AFailedWriteKeepsTheOldFileAndTheSessionKey) {
    const std::string old = "SESSION_ACTIVE=0\r\nFONT_SIZE_TEXT=140";
    app().tournament.current_session_key = "previous";
    // Goes through the points at which the write can be made to fail; whichever it is, the outcome
    // for the file and the session key has to be the same.
    for (const auto& point : quelvar::testing::write_failure_points(settings())) {
        SCOPED_TRACE(point.where);
        // The old content is put back before the failure is armed, so that this write is not the
        // one that fails.
        write_file(settings(), old);
        LogCapture log;
        // Declared outside the block because the failure is lifted when the block ends, and the
        // outcome is looked at only after that.
        quelvar::files::WriteOutcome written;
        {
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            written = app().write_lua_settings("1111111111111111111", {});
        }
        EXPECT_FALSE(written);
        // The error has to carry the words that belong to this failure point, so the caller can
        // tell what went wrong and not just that something did.
        EXPECT_NE(written.error.find(point.words), std::string::npos) << written.error;
        // The old file must be whole, byte for byte: neither cut short nor partly replaced.
        EXPECT_EQ(read_file(settings()), old);
        EXPECT_EQ(app().tournament.current_session_key, "previous");
        EXPECT_FALSE(log.contains("Lua settings saved."));
    }
    // A missing overlay folder fails the same way.
    fs::remove_all(settings().parent_path());
    // The folder is gone, and the write does not make it again; it reports the failure and leaves
    // no file behind.
    EXPECT_FALSE(app().write_lua_settings("2222222222222222222", {}));
    EXPECT_EQ(app().tournament.current_session_key, "previous");
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(OverlaySettingsHub, TheListModeCoopAndTheAcademyDecideTheSwitches) {
    struct Case {
        const char* what;
        const char* list_mode;
        bool coop;
        ordered_json session_mode;
        ordered_json app_settings;
        const char* edit;
        const char* limits;
        const char* courtesy;
    };
    // Both switches are turned off here, so a case that still shows 1 for them proves that the
    // settings were passed over.
    const ordered_json off = {{"custom_track_limits", false}, {"custom_ai_courtesy", false}};
    // Only the custom list outside co-op and the academy opens the edit switch and follows the two
    // settings. Any other list writes 0, 1, 1 even with both settings off. Academy is written with
    // a capital letter on purpose for the check: the mode is recognised all the same.
    const std::vector<Case> cases = {
        {"another list ignores the settings", "default_plus", false, "tournament", off, "0", "1", "1"},
        {"custom list follows them", "custom", false, "tournament", off, "1", "0", "0"},
        {"custom list in co-op", "custom", true, "tournament", ordered_json::object(), "0", "1", "1"},
        {"custom list in the academy", "custom", false, "Academy", ordered_json::object(), "0", "1", "1"},
    };
    for (const Case& c : cases) {
        ordered_json settings_record = c.app_settings;
        // Added to the record of each case, so the cases with an empty object still carry a list
        // mode.
        settings_record["whitelist_mode"] = c.list_mode;
        app().settings.app_settings = settings_record;
        app().coop.coop_mode_active = c.coop;
        // Only builds the text and writes nothing. Its lines end in a bare LF, which is why they
        // are split at that below; the CR LF appears in the file that write_lua_settings leaves.
        const auto built = app().build_lua_settings_content("1000000000000000000", {.session_mode = c.session_mode});
        // The text is optional and stays empty when building fails, so this has to stop the test
        // before the value is taken out.
        ASSERT_TRUE(built.text) << c.what << ": " << built.error;
        const auto entries = entries_of(*built.text, "\n");
        EXPECT_EQ(value_of(entries, "ENABLE_WHITELIST_EDIT"), c.edit) << c.what;
        EXPECT_EQ(value_of(entries, "TRACK_LIMITS_ENABLED"), c.limits) << c.what;
        EXPECT_EQ(value_of(entries, "AI_COURTESY_ENABLED"), c.courtesy) << c.what;
    }
}

TEST_F(OverlaySettingsHub, DeactivationSwitchesTheSessionOffAndLeavesTheLayoutAlone) {
    fs::remove(settings());  // the first start wrote the language into it
    LogCapture log;
    // Without a file there is no session to switch off: the answer is false, no file is made and
    // nothing is logged.
    EXPECT_FALSE(app().deactivate_lua_runtime_session());
    EXPECT_FALSE(fs::exists(settings()));
    EXPECT_EQ(log.count("Lua runtime session deactivated"), 0u);

    write_file(settings(),
               "SESSION_ACTIVE=1\r\nSESSION_KEY=4821736450192837465\r\nSESSION_MODE=knockout\r\nFONT_SIZE_TEXT=140\r\n"
               "TOP_BAR_WIDTH=3000\r\nRESTART_COUNT=2\r\nRACE_STARTED=1");
    // Four values change in place: active, key and race started become 0 and the mode becomes
    // idle. The other lines keep their value and position, RESTART_COUNT among them, which a
    // launch would have dropped.
    EXPECT_TRUE(app().deactivate_lua_runtime_session());
    EXPECT_EQ(read_file(settings()),
              "SESSION_ACTIVE=0\r\nSESSION_KEY=0\r\nSESSION_MODE=idle\r\nFONT_SIZE_TEXT=140\r\n"
              "TOP_BAR_WIDTH=3000\r\nRESTART_COUNT=2\r\nRACE_STARTED=0");
    EXPECT_TRUE(log.contains("Lua runtime session deactivated: mode=idle"));

    write_file(settings(), "");
    // An empty file counts like a missing one and is not filled with session keys.
    EXPECT_FALSE(app().deactivate_lua_runtime_session());
    EXPECT_EQ(read_file(settings()), "");
}

TEST_F(OverlaySettingsHub, ASessionLeftArmedByAnEarlierRunIsSwitchedOffAtStartUp) {
    // The first hub has to be gone before the armed file is written; the new start then finds the
    // file as an earlier run would have left it.
    sandbox.hub.reset();
    write_file(settings(),
               "SESSION_ACTIVE=1\r\nSESSION_KEY=4821736450192837465\r\nSESSION_MODE=tournament\r\n"
               "LANGUAGE=en\r\nRACE_STARTED=1");
    sandbox.start_hub();
    const auto entries = entries_of(read_file(settings()));
    EXPECT_EQ(value_of(entries, "SESSION_ACTIVE"), "0");
    EXPECT_EQ(value_of(entries, "SESSION_KEY"), "0");
    EXPECT_EQ(value_of(entries, "SESSION_MODE"), "idle");
    EXPECT_EQ(value_of(entries, "RACE_STARTED"), "0");
}

TEST_F(OverlaySettingsHub, ARewriteReportsAndLogsItsFailure) {
    using quelvar::files::testing::FailurePlan;
    using quelvar::race_config::SettingsMap;
    const std::string old = "SESSION_ACTIVE=1\r\nFONT_SIZE_TEXT=140";
    // One rewrite: the settings handed over, the failure to arm, if any, and the bytes expected in
    // the file afterwards.
    struct Case {
        const char* what;
        SettingsMap settings;
        std::optional<FailurePlan> failure;
        bool ok;
        std::string file_after;
    };
    // The map replaces the whole file and is not merged into it: the old file has FONT_SIZE_TEXT,
    // and the expected content does not. The LF in the name becomes one space, so the second
    // SESSION_ACTIVE stays part of the name.
    SettingsMap good;
    good["SESSION_ACTIVE"] = "0";
    good["PLAYER_NAME"] = "Nika\nSESSION_ACTIVE=1";
    SettingsMap bad_key;
    // Written out, this would be SESSION=ACTIVE=1 and would read back as the key SESSION with the
    // value ACTIVE=1. The rewrite refuses it and leaves the old file alone.
    bad_key["SESSION=ACTIVE"] = "1";
    const std::vector<Case> cases = {
        {"written, the name kept on its line", good, std::nullopt, true,
         "SESSION_ACTIVE=0\r\nPLAYER_NAME=Nika SESSION_ACTIVE=1"},
        {"a key that would split", bad_key, std::nullopt, false, old},
        {"a refused rename", good, FailurePlan::rename_refused().only_for(settings()), false, old},
    };
    for (const Case& c : cases) {
        write_file(settings(), old);
        LogCapture log;
        bool ok = false;
        {
            // An optional, because the failure is armed only for a case that has a plan. It still
            // ends with the block, before the file is read back.
            std::optional<quelvar::files::testing::ScopedWriteFailure> failing;
            if (c.failure) failing.emplace(*c.failure);
            ok = app().write_existing_mod_settings(c.settings);
        }
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(read_file(settings()), c.file_after) << c.what;
        // A failure is logged exactly once, whether the content was refused or the file could not
        // be replaced.
        EXPECT_EQ(log.count("Failed to write Lua settings: "), c.ok ? 0u : 1u) << c.what;
    }
}

TEST_F(OverlaySettingsHub, AFailedDeactivationIsLoggedAndStillReported) {
    const std::string armed = "SESSION_ACTIVE=1\r\nSESSION_KEY=1\r\nSESSION_MODE=academy\r\nRACE_STARTED=0";
    write_file(settings(), armed);
    LogCapture log;
    {
        // The plan is limited to the settings file, so other files the application may write are
        // not affected.
        quelvar::files::testing::ScopedWriteFailure failing(
            quelvar::files::testing::FailurePlan::rename_refused().only_for(settings()));
        // The result stays true although the file could not be replaced. It does not tell a caller
        // that the file on the disk has changed; the line in the log does.
        EXPECT_TRUE(app().deactivate_lua_runtime_session());
    }
    // The file still shows the session as active, because a refused rename never puts the new
    // content in place.
    EXPECT_EQ(read_file(settings()), armed);
    EXPECT_TRUE(log.contains("Failed to write Lua settings: "));
    EXPECT_TRUE(log.contains("Lua runtime session deactivated: mode=idle"));
}

TEST_F(OverlaySettingsHub, TheWriteCheckShowsAnErrorForAMissingOrEmptyFile) {
    const fs::path written = sandbox.box.root / "race.ini";
    struct Case {
        const char* what;
        std::optional<std::string> content;
        bool ok;
        const char* log_tail;
    };
    // The size is counted in bytes: the six characters of [RACE] and the line end make 7. An empty
    // file fails just like a missing one, and only the exists part of the log line tells the two
    // apart.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, false, " exists=False size=0"},
        {"empty", std::string(), false, " exists=True size=0"},
        {"written", std::string("[RACE]\n"), true, " exists=True size=7"},
    };
    for (const Case& c : cases) {
        // Removing a file that is not there is no error for fs::remove, so the first case needs no
        // special treatment.
        fs::remove(written);
        // No content leaves the file missing, while an empty string creates it with zero bytes.
        if (c.content) write_file(written, *c.content);
        // Boxes add up over the cases, so they are cleared to let the count below stand for this
        // case alone.
        sandbox.boxes.clear();
        LogCapture log;
        EXPECT_EQ(app().verify_written_config_file(written, "race.ini"), c.ok) << c.what;
        EXPECT_TRUE(log.contains("race.ini saved check: path=" + written.string() + c.log_tail)) << c.what;
        if (c.ok) {
            EXPECT_TRUE(boxes().empty()) << c.what;
        } else {
            // Has to hold before the first box is looked at, since indexing an empty list is
            // undefined. A box is recorded as its title and its text with a bar between them.
            ASSERT_EQ(boxes().size(), 1u) << c.what;
            EXPECT_EQ(boxes()[0], "Error | The race could not be started: race.ini was not written: " + written.string())
                << c.what;
        }
    }
}

}  // namespace
