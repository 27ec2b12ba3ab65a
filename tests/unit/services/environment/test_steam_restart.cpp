// Steam's executable found through the registry stand-in and the install folders, the clean
// restart against the fake world's Steam (a real daemon that logs in and obeys "-shutdown"),
// and the elevated relaunch through a recording relauncher.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "fixtures/fake_world.h"
#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/child_process.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "services/environment/elevation.h"
#include "services/environment/steam.h"
#include "services/environment/steam_restart.h"

namespace fs = std::filesystem;
namespace environment = quelvar::environment;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::FakeWorld;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// --- the executable lookup -------------------------------------------------------------------

struct LookupCase {
    // One machine as the lookup meets it: registry values, plain files and runnable files. The two
    // file lists are separate because steam.exe only has to exist, whereas a launcher on PATH must
    // also be runnable.
    const char* name;
    // Registry values as "key|value|text"; "<dir>" in a text is the sandbox, in Windows spelling
    // when written "<wdir>".
    std::vector<std::string> values;
    std::vector<const char*> files;        // sandbox-relative files that exist
    std::vector<const char*> executables;  // sandbox-relative files that may be run
    const char* expected;                  // sandbox-relative; nullptr for none
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentSteamExecutable : public ::testing::TestWithParam<LookupCase> {};

// Puts the sandbox path in place of the marks. For a sandbox /tmp/x, "<dir>/a" becomes "/tmp/x/a"
// and "<wdir>\a" becomes "\tmp\x\a".
std::string filled(std::string text, const fs::path& dir) {
    std::string windows = dir.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    const std::pair<std::string, std::string> marks[] = {{"<wdir>", windows}, {"<dir>", dir.string()}};
    for (const auto& [mark, value] : marks) {
        // Searches from the start after each replacement, so every occurrence is replaced; it ends
        // because the inserted path does not contain the mark.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    }
    return text;
}

TEST_P(EnvironmentSteamExecutable, RegistryFirstThenTheInstallFolders) {
    const auto& c = GetParam();
    TempDir dir;
    const fs::path registry = dir / "registry.json";
    for (const auto& entry : c.values) {
        // Only the first two bars separate: what comes before them is the key and the value's
        // name, and the rest, further bars included, is the text.
        const auto first = entry.find('|');
        const auto second = entry.find('|', first + 1);
        ASSERT_TRUE(platform::write_registry_value(entry.substr(0, first), entry.substr(first + 1, second - first - 1),
                                                   filled(entry.substr(second + 1), dir.path()), registry));
    }
    for (const auto* file : c.files) {
        make_dir((dir / file).parent_path());
        write_file(dir / file, "#!/bin/sh\n");
    }
    for (const auto* file : c.executables) {
        make_dir((dir / file).parent_path());
        write_file(dir / file, "#!/bin/sh\n");
        // The execute permission is the one difference from the files above, and it decides
        // between "LauncherOnPath" and "LauncherThatCannotRun".
        fs::permissions(dir / file, fs::perms::owner_all);
    }
    make_dir(dir / "home");
    // Replacing both keeps a Steam installed on the test machine out of the result. The folder
    // "empty" is not created, so the search must also get past a PATH entry that does not exist.
    ScopedEnv env{{"HOME", (dir / "home").string()}, {"PATH", (dir / "empty").string() + ":" + (dir / "bin").string()}};

    const auto found = environment::get_steam_executable_path(registry);
    if (c.expected) {
        EXPECT_EQ(found, std::optional<fs::path>(dir / c.expected));
    } else {
        EXPECT_EQ(found, std::nullopt);
    }
}

constexpr const char* kUser = "HKCU\\Software\\Valve\\Steam";

// The cases fix the order of the search: "SteamExe", then the user key's folder if "SteamExe"
// names a file that is gone, the two machine keys, the two home folders, and PATH last.
// "MachineKey" has a steam.exe in the user key's folder too, but without "SteamExe" the machine
// key's one wins. In the Windows spelling, "\b\..\a\\steam.exe" must come out as "a/steam.exe"
// although no folder "b" exists, so the path is cleaned up as text and not by asking the disk.
INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentSteamExecutable,
    ::testing::Values(
        LookupCase{
            "SteamExe", {std::string(kUser) + "|SteamExe|<dir>/a/steam.exe"}, {"a/steam.exe"}, {}, "a/steam.exe"},
        LookupCase{"SteamExeInWindowsSpelling",
                   {std::string(kUser) + "|SteamExe|<wdir>\\b\\..\\a\\\\steam.exe"},
                   {"a/steam.exe"},
                   {},
                   "a/steam.exe"},
        LookupCase{"SteamExeGoneSteamPathThere",
                   {std::string(kUser) + "|SteamExe|<dir>/old/steam.exe", std::string(kUser) + "|SteamPath|<dir>/a"},
                   {"a/steam.exe"},
                   {},
                   "a/steam.exe"},
        // Without "SteamExe" the user key's folder is not looked at.
        LookupCase{
            "SteamPathWithoutSteamExe", {std::string(kUser) + "|SteamPath|<dir>/a"}, {"a/steam.exe"}, {}, nullptr},
        LookupCase{"MachineKey",
                   {std::string(kUser) + "|SteamPath|<dir>/a", "HKLM\\SOFTWARE\\Valve\\Steam|InstallPath|<dir>/m"},
                   {"a/steam.exe", "m/steam.exe"},
                   {},
                   "m/steam.exe"},
        LookupCase{"WowMachineKeyAfterAnEmptyOne",
                   {"HKLM\\SOFTWARE\\Valve\\Steam|InstallPath|<dir>/none",
                    "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam|InstallPath|<dir>/w"},
                   {"w/steam.exe"},
                   {},
                   "w/steam.exe"},
        LookupCase{"HomeSteamFolder",
                   {},
                   {"home/.steam/steam/steam.exe", "home/.local/share/Steam/steam.exe"},
                   {},
                   "home/.steam/steam/steam.exe"},
        LookupCase{
            "HomeDataFolder", {}, {"home/.local/share/Steam/steam.exe"}, {}, "home/.local/share/Steam/steam.exe"},
        LookupCase{"LauncherOnPath", {}, {}, {"bin/steam"}, "bin/steam"},
        LookupCase{"LauncherThatCannotRun", {}, {"bin/steam"}, {}, nullptr},
        LookupCase{"Nothing", {std::string(kUser) + "|SteamExe|<dir>/gone/steam.exe"}, {}, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the restart ------------------------------------------------------------------------------

// The desktop as the restart sees it: records the addresses and answers `accept` for each.
struct RecordingDesktop {
    // Guards `opened`, so that an address can be recorded on one thread while a test reads the
    // list on another.
    std::mutex mutex;
    std::vector<std::string> opened;
    // Refuses everything unless a test sets its own answer. Set it before the restart begins, as
    // it is read without the lock.
    std::function<bool(const std::string&)> accept = [](const std::string&) { return false; };
    platform::UrlOpener previous;
    RecordingDesktop() {
        // The opener is set for the whole process and points at this object, so the old one is
        // kept and put back by the destructor.
        previous = platform::set_url_opener([this](const std::string& url) {
            {
                std::lock_guard lock(mutex);
                opened.push_back(url);
            }
            // Called after the lock is released, so an answer may take its time, start Steam or
            // call urls() without blocking on the mutex.
            return accept(url);
        });
    }
    ~RecordingDesktop() { platform::set_url_opener(previous); }
    // Returns a copy made under the lock, which stays valid while more addresses arrive.
    std::vector<std::string> urls() {
        std::lock_guard lock(mutex);
        return opened;
    }
};

// Level and beginning must both match on the same line; the rest of the line is free, as with
// times that differ from run to run.
bool logged(const LogCapture& log, spdlog::level::level_enum level, const std::string& prefix) {
    for (const auto& line : log.lines())
        if (line.level == level && line.text.starts_with(prefix)) return true;
    return false;
}

// The seconds an info line that starts with `prefix` gives as "<whole>.<two decimals>s".
std::optional<double> logged_seconds(const LogCapture& log, const std::string& prefix) {
    for (const auto& line : log.lines()) {
        if (line.level != spdlog::level::info || !line.text.starts_with(prefix)) continue;
        // For "0.12s" the point is at 1, so one digit before it, two after it, a length of 1 + 4 =
        // 5 and a final "s" are required, and the first four characters give 0.12. The first line
        // with the prefix decides: if its form is wrong the result is empty, even if a later line
        // would fit.
        const std::string rest = line.text.substr(prefix.size());
        const auto point = rest.find('.');
        const auto digits = [&](std::size_t from, std::size_t count) {
            // The length is checked before any iterator is formed, so a short text is refused
            // without reading past its end. A count of zero is refused too, which rules out
            // ".12s".
            return count > 0 && rest.size() >= from + count &&
                   std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(from),
                               rest.begin() + static_cast<std::ptrdiff_t>(from + count),
                               [](char c) { return c >= '0' && c <= '9'; });
        };
        if (point == std::string::npos || !digits(0, point) || !digits(point + 1, 2) || rest.size() != point + 4 ||
            rest.back() != 's')
            return std::nullopt;
        return std::stod(rest.substr(0, point + 3));
    }
    return std::nullopt;
}

// Runs the real restart against the fake world. The tests set the level file and the desktop's
// answer, call restart(), then check the status words, `result`, the fake's events and the log.
class EnvironmentSteamRestart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        for (const auto& [name, value] : world.variables()) env.set(name, value);
        // Not shorter: the fake's "-shutdown" is a whole process start, and on a loaded machine
        // (a sanitizer build, every job busy) a tenth of the command's wait did not cover it.
        env.set("QUELVAR_TEST_TIME_SCALE", "0.25");
        // Only the path is set here. Each test writes the file with write_levels once it knows the
        // pids.
        env.set("QUELVAR_TEST_INTEGRITY_FILE", integrity_file().string());
        // Keeps the home folder's install places inside the world, so a Steam of the machine's own
        // user is not found.
        env.set("HOME", (world.root() / "home").string());
    }
    // Destroying a thread that was not joined ends the whole program. This covers a test that
    // stopped early; threads a test has joined itself are no longer joinable and are passed over.
    void TearDown() override {
        for (auto& thread : starters)
            if (thread.joinable()) thread.join();
    }
    fs::path integrity_file() const { return world.root() / "integrity.json"; }
    // Takes the inside of a JSON object: `"102": "high"` gives {"102": "high", "self": "medium"},
    // and an empty text leaves only "self". The file is written whole each time, so a pid left out
    // of `entries` becomes unreadable, which counts as elevated.
    void write_levels(const std::string& entries) {
        write_file(integrity_file(), "{" + entries + (entries.empty() ? "" : ", ") + R"("self": "medium"})");
    }
    // Returns the status words in order and leaves the restart's own answer in `result`, so one
    // call can be checked for both.
    std::vector<std::string> restart(double timeout = 7.0) {
        std::vector<std::string> statuses;
        result = environment::restart_steam_cleanly(
            timeout, 0.25, [&](std::string_view word) { statuses.emplace_back(word); }, finder, world.registry_file());
        return statuses;
    }

    FakeWorld world;
    ScopedEnv env;
    std::vector<std::thread> starters;
    // The level stand-in must name a new Steam before the restart may see it.
    std::mutex publishing;
    // Holds `publishing` during the look. A test that holds it from starting Steam until its level
    // is written makes both appear as one step; otherwise the restart could find the new pid
    // without a level and take it for elevated. The mutex is not recursive, so a thread that holds
    // it must not call this function.
    platform::ProcessFinder finder = [this](std::string_view name) {
        std::lock_guard lock(publishing);
        return world.finder()(name);
    };
    bool result = false;
};

TEST_F(EnvironmentSteamRestart, AnElevatedSteamIsStoppedStartedAgainAndWaitedFor) {
    world.write_scenario({{"steam", {{"login_delay_ms", 50}}}});
    const auto elevated = world.start_steam();
    ASSERT_TRUE(elevated);
    // The old Steam must be fully up first, so that it can take the shutdown request and the
    // second login can be told from the first.
    ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    write_levels("\"" + std::to_string(elevated->pid()) + "\": \"high\"");
    // Makes sure the conflict really exists beforehand; without it the "none" at the end would
    // prove nothing.
    ASSERT_EQ(environment::get_uac_mismatch_type(finder), "steam");

    // The desktop hands "steam://open/main" to a Steam that comes up a while later, without
    // administrator rights.
    std::shared_ptr<platform::ChildProcess> restarted;
    RecordingDesktop desktop;
    desktop.accept = [&](const std::string& url) {
        // Any other address is refused, and the list of addresses checked below would show that it
        // had been tried.
        if (url != "steam://open/main") return false;
        // Says yes at once while Steam comes up 400 ms later on another thread, so the restart has
        // to wait for the process and cannot rely on the desktop's answer.
        starters.emplace_back([&] {
            std::this_thread::sleep_for(400ms);
            std::lock_guard lock(publishing);
            restarted = world.start_steam();
            if (restarted) write_levels("\"" + std::to_string(restarted->pid()) + "\": \"medium\"");
        });
        return true;
    };
    LogCapture log;

    EXPECT_EQ(restart(), (std::vector<std::string>{"closing", "starting"}));
    // Only once Steam ran again was it judged.
    EXPECT_TRUE(environment::is_steam_running(finder));
    // Joined before the world is examined further, so that the new Steam's start and its level are
    // complete. TearDown then finds nothing left to join.
    for (auto& thread : starters) thread.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(environment::get_uac_mismatch_type(finder), "none");
    EXPECT_TRUE(elevated->wait_for(1s).has_value());
    ASSERT_EQ(world.events("steam", "shutdown").size(), 1U);
    // The old Steam ended because it was asked to, not because it was killed.
    EXPECT_EQ(world.events("steam", "shutdown")[0]["why"], "request");
    // The 2 asks for the second login: the first belongs to the Steam that was stopped.
    EXPECT_TRUE(world.wait_for_event("steam", "logged_in", 2));
    // The shutdown command got through, so Steam was not asked to exit through the desktop.
    EXPECT_EQ(desktop.urls(), std::vector<std::string>{"steam://open/main"});
    EXPECT_TRUE(
        logged(log, spdlog::level::info,
               "[STEAM SERVICE] Initiating clean Steam shutdown (executable: " + world.steam_exe().string() + ")..."));
    EXPECT_TRUE(logged(log, spdlog::level::info, "[STEAM SERVICE] Steam processes terminated in "));
    EXPECT_TRUE(logged(log, spdlog::level::info, "[STEAM SERVICE] Relaunching Steam with standard privileges..."));
}

TEST_F(EnvironmentSteamRestart, ASteamStillElevatedAfterItsRestartFails) {
    world.write_scenario({{"steam", {{"login_delay_ms", 0}}}});
    const auto elevated = world.start_steam();
    ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    write_levels("\"" + std::to_string(elevated->pid()) + "\": \"high\"");
    RecordingDesktop desktop;
    desktop.accept = [&](const std::string& url) {
        // Here the new Steam is started before the answer is given, and marked "high" under the
        // lock, so the restart finds it running and still elevated.
        if (url != "steam://open/main") return false;
        std::lock_guard lock(publishing);
        const auto again = world.start_steam();
        if (again) write_levels("\"" + std::to_string(again->pid()) + "\": \"high\"");
        return again != nullptr;
    };
    LogCapture log;
    // Both words are reported even though the restart fails, because the level is judged only
    // after the new start.
    EXPECT_EQ(restart(), (std::vector<std::string>{"closing", "starting"}));
    EXPECT_FALSE(result);
    EXPECT_TRUE(logged(log, spdlog::level::warn,
                       "[STEAM SERVICE] Steam UAC mismatch persists after restart (Steam still elevated)."));
}

TEST_F(EnvironmentSteamRestart, WhenTheDesktopCannotOpenSteamItsExecutableIsStarted) {
    world.write_scenario({{"steam", {{"login_delay_ms", 0}}}});
    const auto elevated = world.start_steam();
    ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    const std::string elevated_pid = std::to_string(elevated->pid());
    write_levels("\"" + elevated_pid + "\": \"high\"");
    // What we start runs with our own rights: any other Steam reads as standard.
    finder = [this, elevated_pid](std::string_view name) {
        auto pids = world.finder()(name);
        if (pids.empty()) return pids;  // the levels of the Steam found under another name stay
        // The new pid is not known beforehand, so the levels are written at the moment of the
        // look. With the old Steam at 500 and a new one at 600 the file gets "500" as high and
        // "600" as medium, before the caller can ask for either level.
        std::string entries = "\"" + elevated_pid + "\": \"high\"";
        for (const auto pid : pids)
            if (std::to_string(pid) != elevated_pid) entries += ", \"" + std::to_string(pid) + "\": \"medium\"";
        write_levels(entries);
        return pids;
    };
    RecordingDesktop desktop;  // refuses both addresses
    LogCapture log;

    EXPECT_EQ(restart(), (std::vector<std::string>{"closing", "starting"}));
    EXPECT_TRUE(result);
    // The shutdown went through the executable, so the only address tried is the one that opens
    // Steam. Its refusal leads to starting the executable directly.
    EXPECT_EQ(desktop.urls(), std::vector<std::string>{"steam://open/main"});
    EXPECT_TRUE(logged(log, spdlog::level::debug, "[STEAM SERVICE] steam://open/main startfile failed: "));
    EXPECT_TRUE(world.wait_for_event("steam", "logged_in", 2));
    const auto starts = world.events("steam", "start");
    // An ASSERT because starts[1] is read next. The first entry is the elevated Steam, the second
    // the one the restart started.
    ASSERT_EQ(starts.size(), 2U);
    // Started apart from us, as a player's Steam runs: a session of its own, none of our output.
    const auto relaunched = starts[1].at("pid").get<pid_t>();
    // A process whose session id equals its own pid leads that session, so it is not tied to the
    // session of this test.
    EXPECT_EQ(::getsid(relaunched), relaunched);
    for (const char* fd : {"0", "1", "2"})
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(relaunched) + "/fd/" + fd), "/dev/null") << fd;
}

TEST_F(EnvironmentSteamRestart, ASteamThatWillNotStopIsLeftRunning) {
    // A steam.exe that takes no request: it only sleeps.
    const fs::path folder = make_dir(world.root() / "stubborn");
    const fs::path stubborn = folder / "steam.exe";
    fs::copy_file("/bin/sleep", stubborn);
    fs::permissions(stubborn, fs::perms::owner_all);
    // Sleeps for 60 seconds, far longer than the restart waits, so it cannot end by itself and
    // pass for a Steam that obeyed.
    const auto child =
        platform::spawn_child(stubborn, {stubborn.string(), "60"}, folder, platform::current_environment());
    ASSERT_TRUE(child);
    // Makes the lookup find this program, so the shutdown command goes to an executable that does
    // not understand it.
    ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Valve\\Steam", "SteamExe", stubborn.string(),
                                               world.registry_file()));
    // Waits up to about two seconds for the process to be visible; a restart that found no Steam
    // would have nothing to wait for and would go on to the start.
    for (int i = 0; i < 200 && !environment::is_steam_running(finder); ++i) std::this_thread::sleep_for(10ms);
    write_levels("\"" + std::to_string(child.process->pid()) + "\": \"high\"");
    RecordingDesktop desktop;
    LogCapture log;

    // "starting" is missing: after a failed shutdown no second Steam is started beside the first.
    EXPECT_EQ(restart(), std::vector<std::string>{"closing"});
    EXPECT_FALSE(result);
    // The log gives the timeout as it was passed in, 7.0, although the time scale shortens the
    // real wait.
    EXPECT_TRUE(logged(log, spdlog::level::warn, "[STEAM SERVICE] Steam shutdown timed out after 7.0s"));
    // No exit code means that the process is still alive: the timeout does not lead to a kill. The
    // test ends it itself further down.
    EXPECT_FALSE(child.process->exit_code().has_value());
    EXPECT_TRUE(desktop.urls().empty());
    platform::force_process_end(child.process->pid());
    EXPECT_TRUE(child.process->wait_for(2s).has_value());
}

TEST_F(EnvironmentSteamRestart, WithoutAnyExecutableOnlyTheAddressesAreTried) {
    // The folder holds no launcher, and with no steam.exe to be found either, the lookup comes
    // back empty, which the log shows as "None".
    env.set("PATH", (world.root() / "no-bin").string());
    write_levels("");
    RecordingDesktop desktop;  // refuses both addresses
    LogCapture log;
    EXPECT_EQ(restart(), (std::vector<std::string>{"closing", "starting"}));
    EXPECT_FALSE(result);
    // With no executable to carry the shutdown command, the desktop is asked to close Steam. No
    // Steam runs here, so the wait ends and the opening address follows, refused as well.
    EXPECT_EQ(desktop.urls(), (std::vector<std::string>{"steam://exit", "steam://open/main"}));
    EXPECT_TRUE(
        logged(log, spdlog::level::info, "[STEAM SERVICE] Initiating clean Steam shutdown (executable: None)..."));
    // How long the first look took is the machine's business: a busy one needs more than a
    // tenth of a second for it. The line gives it in seconds with two decimals.
    EXPECT_TRUE(logged_seconds(log, "[STEAM SERVICE] Steam processes terminated in ").has_value()) << log.text();
    EXPECT_TRUE(logged(log, spdlog::level::debug, "[STEAM SERVICE] steam://open/main startfile failed: "));
}

TEST_F(EnvironmentSteamRestart, AStatusCallbackThatThrowsDoesNotStopTheRestart) {
    env.set("PATH", (world.root() / "no-bin").string());
    write_levels("");
    RecordingDesktop desktop;
    std::vector<std::string> statuses;
    // Called directly because the callback in restart() does not throw. Only the words matter
    // here, so the returned value is not looked at.
    environment::restart_steam_cleanly(
        7.0, 0.25,
        [&](std::string_view word) {
            // Noted before the throw, so the second word proves that the restart went on after the
            // first exception.
            statuses.emplace_back(word);
            throw std::runtime_error("window gone");
        },
        finder, world.registry_file());
    EXPECT_EQ(statuses, (std::vector<std::string>{"closing", "starting"}));
}

// --- the elevated relaunch --------------------------------------------------------------------

struct StartCase {
    // `command_line` is this program's own, with its name first; `parameters` is what the new
    // instance must be given, without that name.
    const char* name;
    std::vector<std::string> command_line;
    std::vector<std::string> parameters;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentElevatedStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(EnvironmentElevatedStart, OneWaitForPidPairComesLastAndEveryArgumentStaysWhole) {
    const auto& c = GetParam();
    // The program's path is relative, so the target must be joined to the working folder:
    // "/home/u" and "bin/quelvar" give "/home/u/bin/quelvar".
    const auto start = environment::build_elevated_start(c.command_line, "bin/quelvar", "/home/u", 4321);
    EXPECT_EQ(start.target, fs::path("/home/u/bin/quelvar"));
    EXPECT_EQ(start.working_dir, fs::path("/home/u"));
    EXPECT_EQ(start.parameters, c.parameters);
}

// In "OldPairDropped" the flag goes together with its value 77, the other arguments keep their
// order, and the new pair with 4321 is put at the end. The last case ends in a flag without a
// value, which is dropped as well instead of being doubled. Arguments stay separate strings here,
// so quotes and blanks are not escaped. An empty command line has no name to skip and still gives
// the pair.
INSTANTIATE_TEST_SUITE_P(Environment, EnvironmentElevatedStart,
                         ::testing::Values(StartCase{"Bare", {"quelvar"}, {"--wait-for-pid", "4321"}},
                                           StartCase{"Empty", {}, {"--wait-for-pid", "4321"}},
                                           StartCase{"OldPairDropped",
                                                     {"quelvar", "--lang", "de", "--wait-for-pid", "77", "--safe"},
                                                     {"--lang", "de", "--safe", "--wait-for-pid", "4321"}},
                                           StartCase{"QuotesAndBlanksKept",
                                                     {"quelvar", "say \"hi\"", "a b", "--wait-for-pid"},
                                                     {"say \"hi\"", "a b", "--wait-for-pid", "4321"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// `closes` counts how often the callback that closes this instance must run, which is separate
// from `expected`, the answer of the function.
struct RelaunchCase {
    const char* name;
    std::optional<int> answer;  // nothing: the system's relauncher
    bool exit_on_success;
    bool expected;
    int closes;
    std::string log;  // the last line's start
};

void PrintTo(const RelaunchCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentElevatedRelaunch : public ::testing::TestWithParam<RelaunchCase> {};

TEST_P(EnvironmentElevatedRelaunch, AStartedInstanceClosesThisOneTheRegularWay) {
    const auto& c = GetParam();
    std::vector<environment::ElevatedStart> starts;
    if (c.answer) {
        // Set for the whole process and holding references to locals of this test, so it must be
        // removed again before the test ends.
        environment::set_elevated_relauncher([&](const environment::ElevatedStart& start) {
            starts.push_back(start);
            return *c.answer;
        });
    } else {
        environment::set_elevated_relauncher({});
    }
    int closes = 0;
    LogCapture log;
    EXPECT_EQ(environment::relaunch_quelvar_as_admin(c.exit_on_success, [&] { ++closes; }), c.expected);
    // Comes right after the call and before the ASSERTs, which return from the test early when
    // they fail.
    environment::set_elevated_relauncher({});
    EXPECT_EQ(closes, c.closes);
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_TRUE(log.lines().back().text.starts_with(c.log)) << log.lines().back().text;
    if (c.answer) {
        ASSERT_EQ(starts.size(), 1U);
        EXPECT_EQ(starts[0].target, fs::read_symlink("/proc/self/exe"));
        // The next line reads the second element from the end, which needs at least two.
        ASSERT_GE(starts[0].parameters.size(), 2U);
        EXPECT_EQ(starts[0].parameters.end()[-2], "--wait-for-pid");
        // The new instance is given the pid of this process, the one it has to wait for.
        EXPECT_EQ(starts[0].parameters.back(), std::to_string(::getpid()));
    }
}

// Codes 0 and 5 count as failures and 33 and 42 as a started instance, so the limit lies between 5
// and 33. The callback runs only if the start succeeded and closing was asked for: 42 gives one
// call, while 33 with `exit_on_success` off still returns true but gives none.
INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentElevatedRelaunch,
    ::testing::Values(RelaunchCase{"NotSupportedHere", std::nullopt, true, false, 0,
                                   "[STEAM SERVICE] Admin elevation failed or cancelled by user (code 0)"},
                      RelaunchCase{"Declined", 5, true, false, 0,
                                   "[STEAM SERVICE] Admin elevation failed or cancelled by user (code 5)"},
                      RelaunchCase{"StartedAndClosing", 42, true, true, 1,
                                   "[STEAM SERVICE] Admin elevation successful (code 42). Exiting current process."},
                      RelaunchCase{"StartedAndStaying", 33, false, true, 0,
                                   "[STEAM SERVICE] Admin elevation successful (code 33). Exiting current process."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
