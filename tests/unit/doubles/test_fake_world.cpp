// The fake game world that the launch tests stand on: what its game sees and journals, what it
// writes as the overlay, how it ends, how its Steam relaunches it, and that a sandbox leaves no
// process behind. A launch test that trusts a fake which does not do these things proves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/fake_world.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/child_process.h"
#include "platform/process_list.h"
#include "services/progress/crypto.h"
#include "services/progress/result_signature.h"
#include "services/session/csp_status.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
namespace progress = quelvar::progress;
using namespace std::chrono_literals;
using nlohmann::json;
using quelvar::testing::describe_differences;
using quelvar::testing::FakeWorld;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

namespace {

// Hashes the bytes and returns the digest as hex text, the form in which the game journals it.
// to_hex takes characters, so the digest array is viewed as raw bytes; that view is valid just
// while digest lives, so it must not outlive this function.
std::string independent_sha256_hex(std::string_view bytes) {
    const auto digest = progress::sha256(bytes);
    return progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Removes existing entries of that name before appending, so a name already present ends up with
// one value instead of two competing ones. The "=" in the prefix matters: setting PYTHONHOME must
// not delete a PYTHONHOME2 entry. Passing nullopt leaves the variable absent, which the journal
// reports differently from an empty one.
void set_entry(platform::Environment& env, const std::string& name, const std::optional<std::string>& value) {
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name + "="); });
    if (value) env.push_back(name + "=" + *value);
}

// The one fact of that event; an empty object (and a failure) when there is not exactly one.
json only(const std::vector<json>& facts, const std::string& what) {
    // EXPECT and not ASSERT, because a fatal gtest assertion can stand just in functions that
    // return void. The failure is recorded and the caller still gets an object to read from.
    EXPECT_EQ(facts.size(), 1u) << what;
    return facts.size() == 1 ? facts.front() : json::object();
}

// Starts a game and blocks until it ends, returning its exit code. A game still running after the
// wait gives a recorded failure and -1, so a caller that compares the result with 0 or 2 stops
// there too.
std::int64_t run_to_end(const FakeWorld& world, const platform::Environment& env) {
    const auto game = world.start_game(env);
    // Generous: on a loaded machine the game, Steam and the replacement all start in turn.
    const auto code = game->wait_for(10s);
    EXPECT_TRUE(code.has_value()) << "the fake game did not end";
    return code.value_or(-1);
}

// The same with the environment the sandbox itself provides, for tests that change no variable.
std::int64_t run_to_end(const FakeWorld& world) { return run_to_end(world, world.environment()); }

// One entry of a scenario's "runs" list: the game ends at once with code 0. nlohmann turns a
// braced list into an object when each element is a pair that begins with a string, and into an
// array otherwise. So {kEndNow} is an array holding one run, while the braces here build an
// object.
const json kEndNow = {{"end", {{"how", "exit"}, {"code", 0}}}};

TEST(FakeGame, JournalsWhatTheLaunchPrepared) {
    FakeWorld world;
    const std::string assists = read_file(world.documents().assists_ini());
    // A byte that is no UTF-8 must come back exactly, not as a replacement character.
    const std::string general = "[EXTRA_FX]\r\nENABLED=0\r\n; r\xe9glage\r\n";
    write_file(world.cfg_dir() / "extension" / "general.ini", general);
    // Two manifests differ in letter case and both must count, while a folder holding just a
    // script must not be listed as an app.
    write_file(world.game_folder() / "apps/lua/alpha/manifest.ini", "[ABOUT]\n");
    write_file(world.game_folder() / "apps/lua/Beta/MANIFEST.INI", "[ABOUT]\n");
    write_file(world.game_folder() / "apps/lua/no_manifest/script.lua", "-- not an app\n");
    write_file(world.logs_dir() / "log.txt", "the last race's log\n");
    // The inode of the old log is taken before the game runs; it is compared with the inode of the
    // log found afterwards.
    struct stat before {};
    ASSERT_EQ(::stat((world.logs_dir() / "log.txt").c_str(), &before), 0);
    world.write_scenario({{"game", {{"runs", {kEndNow}}}}});

    // One variable is removed on purpose and SteamGameId is not set here: both must be journaled
    // as null, so that a launch test can tell "not passed on" from "passed with some value".
    auto env = world.environment();
    set_entry(env, "SteamAppId", "244210");
    set_entry(env, "AC_LAUNCHED_BY_CM", "1");
    set_entry(env, "PYTHONHOME", "/opt/python");
    set_entry(env, "PYTHONPATH", std::nullopt);
    ASSERT_EQ(run_to_end(world, env), 0);

    // The start fact shows what the process received from its launcher: working folder, path,
    // arguments and environment. The argument list must hold the executable's path and nothing
    // more.
    const json start = only(world.events("game", "start"), "start");
    EXPECT_EQ(start.value("cwd", ""), world.game_folder().string());
    EXPECT_EQ(start.value("exe", ""), world.acs_exe().string());
    EXPECT_EQ(start["argv"], json::array({world.acs_exe().string()}));
    EXPECT_EQ(start["run"], 0);
    EXPECT_EQ(start["env"]["SteamAppId"], "244210");
    EXPECT_EQ(start["env"]["AC_LAUNCHED_BY_CM"], "1");
    EXPECT_EQ(start["env"]["PYTHONHOME"], "/opt/python");
    EXPECT_TRUE(start["env"]["PYTHONPATH"].is_null());
    EXPECT_TRUE(start["env"]["SteamGameId"].is_null());

    // The hash ties the journal to the exact bytes on disk, while the keys beside it show what was
    // parsed from them. Values stay text as in the ini file, hence "1" for CARS and not a number.
    const json race = only(world.events("game", "race_ini"), "race_ini");
    EXPECT_EQ(race["sha256"], independent_sha256_hex(read_file(world.documents().race_ini())));
    EXPECT_EQ(race["valid"], true);
    EXPECT_EQ(race["MODEL"], "abarth500");
    EXPECT_EQ(race["TRACK"], "ks_nordschleife");
    EXPECT_EQ(race["CONFIG_TRACK"], "nordschleife");
    EXPECT_EQ(race["CARS"], "1");
    EXPECT_TRUE(world.events("game", "race_ini_error").empty());

    // file_bytes recovers the raw content from a journaled fact, so the comparison is byte for
    // byte, line ends included.
    EXPECT_EQ(FakeWorld::file_bytes(only(world.events("game", "assists_ini"), "assists")), assists);
    const json general_fact = only(world.events("game", "general_ini"), "general.ini");
    EXPECT_EQ(FakeWorld::file_bytes(general_fact), general);
    // JSON strings must be UTF-8 and the \xe9 followed by "g" is not, so the plain text member is
    // null and the bytes have to come through file_bytes.
    EXPECT_TRUE(general_fact["text"].is_null());
    // The order is by byte value, where capitals come before small letters: "Beta", "Quelvar",
    // "alpha". "Quelvar" is in the sandbox without this test writing it.
    EXPECT_EQ(only(world.events("game", "lua_apps"), "lua apps")["apps"], json::array({"Beta", "Quelvar", "alpha"}));

    // A new log file, not the old one rewritten: a reader that kept its offset must notice.
    struct stat after {};
    ASSERT_EQ(::stat((world.logs_dir() / "log.txt").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(world.logs_dir() / "log.txt").find("the last race"), std::string::npos);
    EXPECT_EQ(only(world.events("game", "exiting"), "exiting")["code"], 0);
}

// Absence must be a fact of its own: the events are still journaled, with present false or with no
// bytes to recover, so a launch that forgot to write a file cannot be mistaken for a game that did
// not look.
TEST(FakeGame, AbsentFilesAreJournaledAsAbsent) {
    FakeWorld world;
    fs::remove(world.documents().assists_ini());
    fs::remove(world.documents().race_ini());
    world.write_scenario({{"game", {{"runs", {kEndNow}}}}});
    ASSERT_EQ(run_to_end(world), 0);
    EXPECT_EQ(only(world.events("game", "race_ini"), "race_ini")["present"], false);
    EXPECT_FALSE(FakeWorld::file_bytes(only(world.events("game", "assists_ini"), "assists")));
    EXPECT_FALSE(FakeWorld::file_bytes(only(world.events("game", "general_ini"), "general.ini")));
}

TEST(FakeGame, ReadsRaceIniStrictly) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> bad_line;  // nothing: the file is accepted
        std::size_t line_number = 0;
    };
    // Line numbers count from 1 and a rejected line is quoted without its line end. With the
    // byte-order mark, the mark is part of the quoted line: it is what keeps "[RACE]" from being
    // read as a header. The accepted case mixes both line ends and includes a line of blanks
    // alone.
    const std::vector<Case> cases = {
        {"comments, blanks, CR LF and LF", "; made by hand\r\n\r\n[RACE]\r\nMODEL=ks_a\nTRACK=spa\r\n  \r\n", {}},
        {"byte-order mark", "\xEF\xBB\xBF[RACE]\r\nMODEL=ks_a\r\n", "\xEF\xBB\xBF[RACE]", 1},
        {"blanks around the equals sign", "[RACE]\r\nMODEL = ks_a\r\n", "MODEL = ks_a", 2},
        {"a line of no form", "[RACE]\r\nMODEL=ks_a\r\nnonsense\r\n", "nonsense", 3},
        {"a key before any section", "MODEL=ks_a\r\n[RACE]\r\n", "MODEL=ks_a", 1},
        {"an unclosed header", "[RACE\r\nMODEL=ks_a\r\n", "[RACE", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        write_file(world.documents().race_ini(), c.text);
        world.write_scenario({{"game", {{"runs", {kEndNow}}}}});
        // A malformed race.ini does not change how the game ends: the run still exits with 0, and
        // the fault shows in the journal alone.
        ASSERT_EQ(run_to_end(world), 0);
        const auto errors = world.events("game", "race_ini_error");
        const json race = only(world.events("game", "race_ini"), "race_ini");
        // The hash is checked before the cases part ways, since it covers the raw file whether or
        // not the content was accepted.
        EXPECT_EQ(race["sha256"], independent_sha256_hex(c.text));
        if (!c.bad_line) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(race["MODEL"], "ks_a");
            EXPECT_EQ(race["TRACK"], "spa");
            continue;
        }
        EXPECT_EQ(race["valid"], false);
        const json error = only(errors, "race_ini_error");
        EXPECT_EQ(error["line"], *c.bad_line);
        EXPECT_EQ(error["line_number"], c.line_number);
    }
}

TEST(FakeOverlay, MarksTheRaceStartedKeepingEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // The first case mixes line ends and has none after the last line, so a writer that split the
    // file and joined it again with one kind of line end would fail. In the second the key is
    // missing, and the added line must take the CR LF the file already uses.
    const std::vector<Case> cases = {
        {"in its place, CR LF kept, one LF line kept, no end after the last",
         "SESSION_ACTIVE=1\r\nRACE_STARTED=0\r\nPLAYER_NAME=Jürgen\nSESSION_KEY=123",
         "SESSION_ACTIVE=1\r\nRACE_STARTED=1\r\nPLAYER_NAME=Jürgen\nSESSION_KEY=123"},
        {"missing: added at the end with the file's own line end", "SESSION_ACTIVE=1\r\nSESSION_KEY=123\r\n",
         "SESSION_ACTIVE=1\r\nSESSION_KEY=123\r\nRACE_STARTED=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        write_file(world.overlay_settings(), c.before);
        // The mark is due at 0 ms and the game ends after 10 ms, so the write comes before the
        // exit and the file can be read as soon as the run is over.
        world.write_scenario(
            {{"game", {{"runs", {{{"overlay", {{"race_started_after_ms", 0}}}, {"end", {{"after_ms", 10}}}}}}}}});
        ASSERT_EQ(run_to_end(world), 0);
        EXPECT_EQ(read_file(world.overlay_settings()), c.after);
        EXPECT_EQ(world.events("game", "race_started_written").size(), 1u);
    }
}

// The overlay set-up session: what the game found, the saved layout written in place, and no
// race of its own however the run asks for one.
TEST(FakeOverlay, SetUpSessionSavesTheLayoutInPlaceAndRacesNothing) {
    FakeWorld world;
    // The last line has no line end and the name holds a two-byte UTF-8 letter; both must come
    // through the in-place write unchanged.
    const std::string before =
        "SESSION_ACTIVE=1\r\nSESSION_MODE=check_overlay\r\nOVERLAY_SETUP_SAVED=0\r\nPLAYER_NAME=J\xC3\xBCrgen\nKEY=1";
    write_file(world.overlay_settings(), before);
    write_file(world.cfg_dir() / "race.ini",
               "[RACE]\r\nMODEL=a\r\n[SESSION_0]\r\nNAME=Practice\r\nTYPE=1\r\nSPAWN_SET=HOTLAP_START\r\n");
    // The run asks for a race start and a result at 0 ms and stays up for 400 ms. Both would be
    // long due by the end, so their absence below comes from the set-up mode and not from the game
    // leaving too early.
    world.write_scenario(
        {{"game",
          {{"runs",
            {{{"overlay", {{"setup_saved_after_ms", 50}, {"race_started_after_ms", 0}, {"result", {{"after_ms", 0}}}}},
              {"end", {{"after_ms", 400}}}}}}}}});
    ASSERT_EQ(run_to_end(world), 0);
    EXPECT_EQ(quelvar::testing::describe_setup_session(only(world.events("game", "overlay_setup_session"), "found")),
              quelvar::testing::kArmedSetUpPractice);
    EXPECT_EQ(world.events("game", "setup_saved_written").size(), 1u);
    // The expected file is the old one with a single digit changed. The 21 is the length of
    // "OVERLAY_SETUP_SAVED=0", and the replacement is equally long, so no other byte moves.
    std::string after = before;
    after.replace(after.find("OVERLAY_SETUP_SAVED=0"), 21, "OVERLAY_SETUP_SAVED=1");
    EXPECT_EQ(read_file(world.overlay_settings()), after);
    EXPECT_TRUE(world.events("game", "race_started_written").empty());
    EXPECT_TRUE(world.events("game", "result_written").empty());
    EXPECT_FALSE(fs::exists(world.overlay_results()));
}

TEST(FakeOverlay, ResultLinesVerifyOnlyWhenSignedAndOfThisSession) {
    FakeWorld world;
    // The values set here reappear in the result line: the key, the mode, the player name and
    // stage 2 in its tail, the track and car in its middle.
    write_file(world.overlay_settings(),
               "SESSION_KEY=4711\r\nSESSION_MODE=tournament\r\nPLAYER_NAME=Ann\r\nCURRENT_STAGE=2\r\n"
               "TRACK_NAME=Spa\r\nCAR_NAME=Abarth 500\r\nSESSION_DURATION_MIN=10\r\nEARLY_WIN_GAP=2.000\r\n"
               "RACE_STARTED=0\r\n");
    struct Case {
        const char* name;
        json result;
        bool verifies;
        std::string session_key;
    };
    // The stale case carries a correct signature but the key 4712, not the 4711 of the settings.
    // It verifies all the same: a valid signature does not show that a line belongs to this
    // session, so a reader has to compare the key as well.
    const std::vector<Case> cases = {
        {"good", {{"signature", "good"}, {"fields", {{"position", 3}}}}, true, "4711"},
        {"bad", {{"signature", "bad"}}, false, "4711"},
        {"missing", {{"signature", "missing"}}, false, "4711"},
        {"stale", {{"key", "stale"}}, true, "4712"},
    };
    // One scenario holds a run for each case in the same order. Each game started in this world
    // takes the next run, so the loop below must start exactly one game per case.
    json runs = json::array();
    for (const auto& c : cases) runs.push_back({{"overlay", {{"result", c.result}}}, {"end", {{"after_ms", 0}}}});
    world.write_scenario({{"game", {{"runs", runs}}}});

    // A byte offset into the results file, which grows by one line per run. Cutting from the old
    // size to the new one yields just the line the current run wrote.
    std::size_t lines_before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run_to_end(world), 0);
        const std::string results = read_file(world.overlay_results());
        // An empty string has no last character, so this check must come before back().
        ASSERT_FALSE(results.empty());
        ASSERT_EQ(results.back(), '\n');
        const std::string line = results.substr(lines_before, results.size() - lines_before);
        lines_before = results.size();
        EXPECT_EQ(progress::verify_result_line(line), c.verifies) << line;
        const bool signed_line = std::string(c.name) != "missing";
        // The settings give no lesson, which leaves two blanks after "Lesson:". An unsigned line
        // has to end right after the stage, which the line feed in the searched text proves; a
        // signed one goes on with its signature.
        EXPECT_NE(line.find(" | Session key: " + c.session_key + " | Session mode: tournament | Lesson:  | Ann | 2" +
                            (signed_line ? " | Sig: " : "\n")),
                  std::string::npos)
            << line;
    }
    // The first line belongs to the "good" case, whose fields put the position at 3. The search
    // starts at the closing bracket, so what stands before it is not compared.
    const std::string first =
        read_file(world.overlay_results()).substr(0, read_file(world.overlay_results()).find('\n'));
    EXPECT_NE(first.find("] TIME EXPIRED | Cars: 1 | Pos: 3 | Gap: 1.250s | Time: 648.000 | Restarts: 0 | Track: Spa "
                         "| Car: Abarth 500 | Max damage: 0.0% | Max body damage: 0.0% | Session key: 4711"),
              std::string::npos)
        << first;
}

TEST(FakeOverlay, TornLineShowsHalfBeforeTheRest) {
    FakeWorld world;
    write_file(world.overlay_settings(), "SESSION_KEY=9\r\n");
    world.write_scenario(
        {{"game", {{"runs", {{{"overlay", {{"result", {{"torn", true}}}}}, {"end", {{"after_ms", 0}}}}}}}}});
    const auto game = world.start_game();
    std::string seen;
    // Reads every 5 ms to catch the file between the two writes; the deadline keeps a game that
    // writes nothing from holding the test up.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (seen.empty() && std::chrono::steady_clock::now() < deadline) {
        seen = read_file(world.overlay_results());
        std::this_thread::sleep_for(5ms);
    }
    // wait_for gives an optional, and an empty one is not equal to 0, so this line fails for a
    // game that is still running as well as for one with another code.
    ASSERT_EQ(game->wait_for(3s), 0);
    const std::string whole = read_file(world.overlay_results());
    EXPECT_EQ(seen.find('\n'), std::string::npos) << "the first look saw the whole line: " << seen;
    // The second half must be appended to the first: if the line were rewritten, a reader that had
    // kept the first half could not simply go on from its offset.
    EXPECT_TRUE(whole.starts_with(seen));
    EXPECT_TRUE(progress::verify_result_line(whole));
}

TEST(FakeGame, EndsAsTheRunSays) {
    struct Case {
        const char* name;
        json end;
        std::int64_t code;
        bool crash_txt;
        bool other_evidence;  // the dump and the marker lines in both logs
    };
    // A crash without a code ends by signal, and the platform layer must report that as an access
    // violation; a crash with a code reports that code, here 5. The evidence list decides which
    // traces are left, so the last case has crash.txt but no dump and no marker in either log.
    const std::vector<Case> cases = {
        {"exit with a code", {{"how", "exit"}, {"code", 3}}, 3, false, false},
        {"crash by signal, every kind of evidence",
         {{"how", "crash"}, {"evidence", {"dump", "crash_txt", "log_text", "csp_log_text"}}},
         platform::EXIT_CODE_ACCESS_VIOLATION,
         true,
         true},
        {"crash with a code of its own", {{"how", "crash"}, {"code", 5}, {"evidence", {"crash_txt"}}}, 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        // The braces, from the inside out: the pair "end" with its value, an object holding that
        // pair, and an array holding that one run.
        world.write_scenario({{"game", {{"runs", {{{"end", c.end}}}}}}});
        const auto game = world.start_game();
        // Generous: on a loaded machine the game, Steam and the replacement all start in turn.
        const auto code = game->wait_for(10s);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, c.code);
        const auto has_marker = [&](const char* log) {
            return read_file(world.logs_dir() / log).find("Unhandled exception") != std::string::npos;
        };
        EXPECT_EQ(fs::is_regular_file(world.logs_dir() / "crash.txt"), c.crash_txt);
        // The dump's name carries the pid of the game, so the pid is taken from the process object
        // even though the process has ended.
        EXPECT_EQ(fs::is_regular_file(world.logs_dir() / ("dmp-" + std::to_string(game->pid()))), c.other_evidence);
        EXPECT_EQ(has_marker("log.txt"), c.other_evidence);
        EXPECT_EQ(has_marker("custom_shaders_patch.log"), c.other_evidence);
    }
}

TEST(FakeGame, AnswersTheCloseRequestAsTheRunSays) {
    struct Case {
        const char* name;
        json on_sigterm;
        std::optional<std::int64_t> code;  // nothing: it stays up
    };
    const std::vector<Case> cases = {
        {"closes with 0 by default", nullptr, 0},
        {"closes with its code", {{"code", 4}}, 4},
        {"ignores it", "ignore", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        // A run without an "end" stays up until it is told to close, so an exit seen here comes
        // from the signal.
        json run = json::object();
        if (!c.on_sigterm.is_null()) run["on_sigterm"] = c.on_sigterm;
        world.write_scenario({{"game", {{"runs", {run}}}}});
        const auto game = world.start_game();
        // SIGTERM kills a process that has not yet installed a handler for it. The wait lets the
        // game get through its start first, so that its own answer is what gets measured.
        ASSERT_TRUE(world.wait_for_event("game", "log_created"));
        ASSERT_EQ(::kill(game->pid(), SIGTERM), 0);
        // Where the game is to ignore the request, the wait has to run out and give nothing, which
        // equals the empty expected code. That case costs its full time, hence the short 300 ms.
        const auto code = game->wait_for(c.code ? 2000ms : 300ms);
        EXPECT_EQ(code, c.code);
        if (!c.code) {
            EXPECT_TRUE(world.wait_for_event("game", "sigterm_ignored"));
            ::kill(game->pid(), SIGKILL);
            // SIGKILL cannot be ignored, and the platform layer reports that end as terminated.
            EXPECT_EQ(game->wait_for(2s), platform::EXIT_CODE_TERMINATED);
        }
    }
}

TEST(FakeContentManager, ClosesOrStaysAsTheScenarioSays) {
    for (const json& on_sigterm : {json{{"close_after_ms", 150}}, json("ignore")}) {
        SCOPED_TRACE(on_sigterm.dump());
        FakeWorld world;
        world.write_scenario({{"content_manager", {{"on_sigterm", on_sigterm}}}});
        const auto cm = world.start_content_manager();
        ASSERT_TRUE(world.wait_for_event("content_manager", "start"));
        EXPECT_EQ(world.finder()("Content Manager.exe"), std::vector<std::int64_t>{cm->pid()});
        // The clock is read before the signal is sent, so the measured time covers the whole 150
        // ms delay and a slow machine can only make it longer.
        const auto asked = std::chrono::steady_clock::now();
        ::kill(cm->pid(), SIGTERM);
        if (on_sigterm.is_string()) {
            EXPECT_FALSE(cm->wait_for(300ms));
            EXPECT_TRUE(world.wait_for_event("content_manager", "sigterm_ignored"));
            continue;
        }
        EXPECT_EQ(cm->wait_for(2s), 0);
        EXPECT_GE(std::chrono::steady_clock::now() - asked, 150ms);
        EXPECT_EQ(world.events("content_manager", "closed").size(), 1u);
    }
}

TEST(FakeSteam, LogsInAndRelaunchesTheGameAsItsOwnChild) {
    FakeWorld world;
    // The first run asks for a relaunch and leaves; the second describes the replacement, which
    // lives 100 ms and ends with 7. That code is distinct from the 0 of the first game, so the two
    // ends cannot be confused.
    world.write_scenario({{"steam", {{"login_delay_ms", 100}}},
                          {"game",
                           {{"runs",
                             {{{"relaunch", {{"mode", "now"}, {"replacement_delay_ms", 200}}}},
                              {{"end", {{"after_ms", 100}, {"code", 7}}}}}}}}});
    const auto steam = world.start_steam();
    // The login takes 100 ms, and the registry is read after this event because ActiveUser is
    // expected to be set by then.
    ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    const json registry = json::parse(read_file(world.registry_file()));
    EXPECT_EQ(registry["HKCU\\Software\\Valve\\Steam"]["SteamExe"], world.steam_exe().string());
    EXPECT_EQ(registry["HKCU\\Software\\Valve\\Steam\\ActiveProcess"]["pid"], steam->pid());
    EXPECT_NE(registry["HKCU\\Software\\Valve\\Steam\\ActiveProcess"]["ActiveUser"], 0);
    // A second Steam sees the first and leaves.
    EXPECT_EQ(world.start_steam({"-silent"})->wait_for(2s), 0);
    EXPECT_EQ(world.events("steam", "already_running").size(), 1u);

    const auto first = world.start_game();
    ASSERT_EQ(first->wait_for(3s), 0);
    ASSERT_TRUE(world.wait_for_event("steam", "game_launched"));
    const json launched = only(world.events("steam", "game_launched"), "launched");
    const auto replacement = launched["game_pid"].get<std::int64_t>();
    EXPECT_NE(replacement, first->pid());
    // Steam waits 200 ms between accepting the request and starting the game. Asking for 195
    // leaves 5 ms of slack between the two journaled times.
    EXPECT_GE(launched["mono_ms"].get<std::int64_t>() -
                  only(world.events("steam", "applaunch_accepted"), "accepted")["mono_ms"].get<std::int64_t>(),
              195);

    // Its end is known only to its parent, Steam, which leaves it where the platform's wait on a
    // process that is not ours reads it in a test build.
    quelvar::testing::ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", world.exit_status_dir().string()}};
    EXPECT_EQ(platform::wait_for_process_exit_code(replacement), 7);
    EXPECT_EQ(read_file(world.exit_status_dir() / std::to_string(replacement)), "7");
    const auto starts = world.events("game", "start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]["pid"], replacement);
    // The parent is Steam and not this test, so the test cannot collect the replacement with an
    // ordinary wait on a child. The run number 1 shows that the count goes on across processes of
    // one world.
    EXPECT_EQ(starts[1]["ppid"], steam->pid());
    EXPECT_EQ(starts[1]["run"], 1);
    EXPECT_EQ(starts[1]["cwd"], world.game_folder().string());
    EXPECT_EQ(starts[1]["env"]["SteamAppId"], "244210");
    // A replacement that ended without being collected by Steam would still be listed here.
    EXPECT_TRUE(world.zombies().empty());

    // Closed, it logs out and leaves no trace of itself as the running Steam.
    ::kill(steam->pid(), SIGTERM);
    EXPECT_EQ(steam->wait_for(2s), 0);
    const json after = json::parse(read_file(world.registry_file()));
    EXPECT_EQ(after["HKCU\\Software\\Valve\\Steam\\ActiveProcess"]["ActiveUser"], 0);
    EXPECT_FALSE(fs::exists(world.steam_folder() / "steam.pid"));
    EXPECT_TRUE(world.leftover_processes().empty());
}

TEST(FakeSteam, RelaunchModesSetWhenTheGameAsksAndHowLongSteamTakes) {
    struct Case {
        json relaunch;
        std::int64_t asks_after_ms;  // at least, from the game's start
        std::int64_t steam_delay_ms;
    };
    // "slow" stands for 2500 ms unless replacement_delay_ms says otherwise, as the last case does
    // with 700. "after_ms" delays the game's request, whereas the replacement delay is spent by
    // Steam once it has the request.
    const std::vector<Case> cases = {
        {{{"mode", "now"}}, 0, 0},
        {{{"mode", "after_ms"}, {"after_ms", 300}, {"replacement_delay_ms", 50}}, 300, 50},
        {{{"mode", "slow"}}, 0, 2500},
        {{{"mode", "slow"}, {"replacement_delay_ms", 700}}, 0, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relaunch.dump());
        FakeWorld world;
        // The second run is empty, so the replacement stays up and journals no relaunch request of
        // its own; the count of requests below stays at one.
        world.write_scenario({{"game", {{"runs", {{{"relaunch", c.relaunch}}, json::object()}}}}});
        const auto steam = world.start_steam();
        ASSERT_TRUE(world.wait_for_event("steam", "start"));
        ASSERT_EQ(run_to_end(world), 0);
        const auto asks = world.events("game", "relaunch_requested");
        ASSERT_EQ(asks.size(), 1u);
        // The replacement journals a start of its own, once Steam has started it.
        const auto starts = world.events("game", "start");
        // There may be two starts by now, so the one that asked is found by pid. The fallbacks
        // differ, 0 and -1, so that two facts without a pid do not match each other.
        const auto start = std::find_if(starts.begin(), starts.end(), [&](const json& fact) {
            return fact.value("pid", 0) == asks[0].value("pid", -1);
        });
        ASSERT_NE(start, starts.end()) << "no start of the game that asked";
        // Just a lower bound is checked, since a loaded machine may add any amount of time.
        EXPECT_GE(asks[0].value("mono_ms", std::int64_t{0}) - start->value("mono_ms", std::int64_t{0}),
                  c.asks_after_ms);
        ASSERT_TRUE(world.wait_for_event("steam", "applaunch_accepted"));
        // The delay is read from the fact Steam journals on accepting, so the 2500 ms case does
        // not have to be waited out.
        EXPECT_EQ(only(world.events("steam", "applaunch_accepted"), "accepted")["delay_ms"], c.steam_delay_ms);
    }
}

// With no Steam running, the request comes back with code 1 and nothing takes it up: the game
// still ends with 0 and no second start follows.
TEST(FakeSteam, RelaunchWithoutSteamIsJournaledAndTheGameStillLeaves) {
    FakeWorld world;
    world.write_scenario({{"game", {{"runs", {{{"relaunch", {{"mode", "now"}}}}}}}}});
    ASSERT_EQ(run_to_end(world), 0);
    EXPECT_EQ(only(world.events("game", "relaunch_requested"), "requested")["steam_exit_code"], 1);
    EXPECT_EQ(world.events("steam", "request_without_steam").size(), 1u);
    EXPECT_EQ(world.events("game", "start").size(), 1u);
}

namespace fake_steam_idle {

// What the kernel counted for a process so far: the processor time it was given and the times
// it went to sleep of its own accord (each wake-up of a poll is one).
struct Usage {
    // The starting values mark what could not be read: '?' matches no state waited for, and -1 is
    // told apart from a true count of 0.
    char state = '?';
    double cpu_seconds = 0;
    std::int64_t sleeps = -1;
};

Usage usage_of(std::int64_t pid) {
    Usage usage;
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string stat = read_file(proc + "/stat");
    // The command name stands in parentheses and may itself hold blanks or a ")", so fields are
    // counted from the last one. In "12 (a) b) S 1" that leaves "S 1"; the 2 added below skips the
    // parenthesis and the blank.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return usage;
    // After the command: state, then utime and stime as the 12th and 13th fields.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 1) usage.state = field.front();
        // Both times are in clock ticks and are added up as seconds: at 100 ticks a second, 30 and
        // 20 ticks give 0.5.
        if (i >= 12) usage.cpu_seconds += std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    std::istringstream status(read_file(proc + "/status"));
    for (std::string line; std::getline(status, line);) {
        // starts_with keeps the nonvoluntary_ctxt_switches line out, which contains the same
        // words. stoll skips the blank space after the colon.
        if (line.starts_with("voluntary_ctxt_switches:")) usage.sleeps = std::stoll(line.substr(line.find(':') + 1));
    }
    return usage;
}

}  // namespace fake_steam_idle

// The demo's Steam stays up after the game and the program have gone, as a player's Steam
// does; while nothing asks anything of it, it must cost nothing: it sleeps until a signal or a
// moment it set itself, and still answers the next request.
TEST(FakeSteamFault, AnIdleSteamSleepsUntilItIsAsked) {
    using fake_steam_idle::usage_of;
    FakeWorld world;
    world.write_scenario({{"game", {{"runs", {{{"relaunch", {{"mode", "now"}, {"replacement_delay_ms", 100}}}}, kEndNow}}}}});
    const auto steam = world.start_steam();
    ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    // A game relaunched through it and ended: Steam is left as after a session.
    ASSERT_EQ(run_to_end(world), 0);
    // The relaunched game starts and ends after the first one has gone. Measuring before Steam has
    // collected it would count that work as idle activity.
    ASSERT_TRUE(world.wait_for_event("steam", "game_reaped", 1, 20s)) << "the relaunched game was never collected";

    // Settled into its wait: asleep, and staying asleep.
    const auto settle_limit = std::chrono::steady_clock::now() + 20s;
    // 'S' is the kernel's letter for an interruptible sleep. The state is polled because Steam may
    // still be finishing its work after the last event.
    while (usage_of(steam->pid()).state != 'S' && std::chrono::steady_clock::now() < settle_limit)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(usage_of(steam->pid()).state, 'S') << "Steam never went to sleep after the game ended";

    const auto before = usage_of(steam->pid());
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);  // the idle stretch being measured
    const auto after = usage_of(steam->pid());
    // The time that really passed is measured, because a sleep may last longer than asked. The
    // processor share is taken from it: under 0.01 means less than about 0.03 s over the 3 s.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    ASSERT_GE(before.sleeps, 0) << "no voluntary_ctxt_switches in /proc/<pid>/status";
    // A poll wakes tens of times a second; a wait on its events not at all (one for a wait
    // that was still settling when the count began).
    EXPECT_LE(after.sleeps - before.sleeps, 2) << "Steam woke " << after.sleeps - before.sleeps << " times in "
                                               << seconds << " s with nothing to do";
    EXPECT_LT((after.cpu_seconds - before.cpu_seconds) / seconds, 0.01)
        << "Steam used " << (after.cpu_seconds - before.cpu_seconds) << " s of processor in " << seconds << " s idle";

    // Asleep is not deaf: a request handed over is served at once.
    EXPECT_EQ(world.start_steam({"-shutdown"})->wait_for(10s), 0);
    EXPECT_EQ(steam->wait_for(10s), 0) << "the idle Steam did not take the shutdown request";
    const auto shutdowns = world.events("steam", "shutdown");
    ASSERT_EQ(shutdowns.size(), 1u);
    EXPECT_EQ(shutdowns[0]["why"], "request");
}

TEST(FakeWorldSandbox, FindsOnlyItsOwnAndLeavesNothingRunning) {
    FakeWorld world;
    // The second world runs a game under the same executable name, so a search by name alone would
    // find both.
    FakeWorld other;
    // An empty run has no end of its own, so both games are still up when the searches and the
    // stop happen.
    world.write_scenario({{"game", {{"runs", {json::object()}}}}});
    other.write_scenario({{"game", {{"runs", {json::object()}}}}});
    const auto steam = world.start_steam();
    const auto cm = world.start_content_manager();
    const auto game = world.start_game();
    const auto stranger = other.start_game();
    ASSERT_TRUE(world.wait_for_event("game", "log_created"));
    ASSERT_TRUE(other.wait_for_event("game", "log_created"));

    // The name is given in capitals here and in small letters below: the search must ignore case,
    // and still keep to processes of its own world.
    EXPECT_EQ(world.finder()("ACS.EXE"), std::vector<std::int64_t>{game->pid()});
    EXPECT_EQ(other.finder()("acs.exe"), std::vector<std::int64_t>{stranger->pid()});
    EXPECT_EQ(world.finder()("steam.exe"), std::vector<std::int64_t>{steam->pid()});
    auto mine = world.leftover_processes();
    // Both lists are sorted because the order in which processes are found is not part of what is
    // tested.
    std::sort(mine.begin(), mine.end());
    std::vector<std::int64_t> expected = {steam->pid(), cm->pid(), game->pid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(mine, expected);

    EXPECT_TRUE(world.stop_all());
    EXPECT_TRUE(world.leftover_processes().empty());
    // stop_all ends the game by force: the code is the one for a terminated process, not the 0 of
    // a game that closes when asked.
    EXPECT_EQ(game->wait_for(2s), platform::EXIT_CODE_TERMINATED);
    EXPECT_FALSE(stranger->exit_code()) << "stopping one sandbox ended another's game";
}

TEST(FakeWorldSandbox, SnapshotsSeeEveryChangedByteButNotTheJournal) {
    FakeWorld world;
    const auto before = world.snapshot_files();
    EXPECT_TRUE(before.count("cfg/assists.ini"));
    EXPECT_TRUE(before.count("game/acs.exe"));
    world.write_scenario({{"game", {{"runs", {kEndNow}}}}});
    ASSERT_EQ(run_to_end(world), 0);
    // A scenario was written and a game ran since the first snapshot, yet no difference may show;
    // otherwise a test that asks what a launch changed would be drowned by the fake's own files.
    EXPECT_EQ(describe_differences(before, world.snapshot_files()), "");

    std::string assists = read_file(world.documents().assists_ini());
    // Overwriting the last byte keeps the size the same, so the change can be found by content but
    // not by length.
    assists.back() = ' ';
    write_file(world.documents().assists_ini(), assists);
    write_file(world.game_folder() / "apps/lua/new/manifest.ini", "");
    fs::remove(world.documents().video_ini());
    // The lines follow the paths in order and are not grouped by kind of change. The new manifest
    // is empty and still counts as added.
    EXPECT_EQ(describe_differences(before, world.snapshot_files()),
              "changed: cfg/assists.ini\nremoved: cfg/video.ini\nadded: game/apps/lua/new/manifest.ini\n");
}

TEST(FakeWorldSandbox, ShaderPatchDllIsWhereTheStatusLooks) {
    FakeWorld world;
    // The sandbox starts without the patch, so the status found after the write comes from the
    // file written here.
    EXPECT_FALSE(quelvar::session::get_csp_status(world.game_folder()).installed);
    // The four numbers come back joined by dots, read from the header of the written file, as the
    // detection source confirms.
    world.write_dwrite_dll({0, 2, 11, 3035});
    const auto status = quelvar::session::get_csp_status(world.game_folder());
    EXPECT_TRUE(status.installed);
    EXPECT_EQ(status.detection_source, "pe_header");
    EXPECT_EQ(status.version, "0.2.11.3035");
}

TEST(FakeWorldSandbox, BadScenarioIsJournaledNotACrash) {
    // One text is no JSON at all, the other is valid JSON but an array where an object is needed.
    // Both must end the game with 2 and leave a single error in the journal.
    for (const std::string text : {"not json", "[1, 2]"}) {
        SCOPED_TRACE(text);
        FakeWorld world;
        write_file(world.scenario_file(), text);
        EXPECT_EQ(run_to_end(world), 2);
        EXPECT_EQ(world.events("game", "scenario_error").size(), 1u);
    }
    // Members of the wrong type read as absent: the game simply runs until closed.
    FakeWorld world;
    world.write_scenario({{"game", {{"runs", "often"}}}, {"content_manager", 3}});
    const auto game = world.start_game();
    ASSERT_TRUE(world.wait_for_event("game", "log_created"));
    ::kill(game->pid(), SIGTERM);
    EXPECT_EQ(game->wait_for(2s), 0);
}

}  // namespace
