// The fake world's game, acs.exe: it reads what the launcher prepared, journals what it found,
// plays the overlay's part (race started, one signed result line; in a set-up session the saved
// layout instead), and ends as the scenario's
// run says: a relaunch through Steam, an exit, a crash with its evidence, or a close request.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/values.h"
#include "doubles/fake_world.h"
#include "doubles/overlay_play.h"
#include "platform/process_list.h"
#include "services/progress/result_signature.h"

namespace quelvar::fake {

using namespace std::chrono_literals;

namespace {

struct RaceIni {
    bool valid = true;
    std::string error_line;
    std::size_t error_line_number = 0;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

    std::optional<std::string> value(std::string_view section, std::string_view key) const {
        for (const auto& [name, entries] : sections) {
            if (name != section) continue;
            for (const auto& [entry_key, entry_value] : entries) {
                if (entry_key == key) return entry_value;
            }
        }
        return std::nullopt;
    }
};

// The game's own reading, stricter than ours: "[SECTION]", "KEY=VALUE" with a key of letters,
// digits and underscores, ";" comment lines and blank lines; nothing else, not even a
// byte-order mark. Lines end at LF, with or without CR.
RaceIni parse_race_ini(std::string_view bytes) {
    RaceIni ini;
    std::size_t number = 0;
    while (!bytes.empty()) {
        ++number;
        const auto end = bytes.find('\n');
        std::string line(bytes.substr(0, end));
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (blank || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2 &&
            line.find_first_of("[]", 1) == line.size() - 1) {
            ini.sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const bool key_ok = equals != std::string::npos && !key.empty() &&
                            key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                std::string::npos;
        if (!key_ok || ini.sections.empty()) {
            ini.valid = false;
            ini.error_line = line;
            ini.error_line_number = number;
            return ini;
        }
        ini.sections.back().second.push_back({key, line.substr(equals + 1)});
    }
    return ini;
}

// Serialises the game processes' count of earlier starts: run i of the scenario is the i-th.
std::size_t register_game_start(const fs::path& journal_folder, const Fact& details) {
    const fs::path lock_path = journal_folder / "journal.lock";
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) {
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    std::size_t earlier = 0;
    const std::string text = read_bytes(journal_path()).value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const auto fact = json::parse(text.substr(start, end - start), nullptr, false);
        if (text_of(member(fact, "role")) == "game" && text_of(member(fact, "event")) == "start") ++earlier;
        start = end + 1;
    }
    Fact with_run = details;
    with_run["run"] = earlier;
    journal("start", with_run);
    if (lock >= 0) ::close(lock);
    return earlier;
}

Fact environment_fact() {
    static constexpr const char* names[] = {"SteamAppId",
                                            "SteamGameId",
                                            "AC_LAUNCHED_BY_CM",
                                            "AC_CM_LAUNCHED",
                                            "PYTHONHOME",
                                            "PYTHONPATH",
                                            "PYTHONOPTIMIZE",
                                            "STEAM_COMPAT_DATA_PATH",
                                            "STEAM_COMPAT_CLIENT_INSTALL_PATH"};
    Fact env = Fact::object();
    for (const char* name : names) {
        const auto value = env_text(name);
        env[name] = value ? Fact(*value) : Fact(nullptr);
    }
    return env;
}

void journal_race_ini(const fs::path& cfg_dir) {
    const fs::path path = cfg_dir / "race.ini";
    const auto bytes = read_bytes(path);
    Fact fact;
    fact["path"] = path.string();
    fact["present"] = bytes.has_value();
    if (!bytes) {
        journal("race_ini", fact);
        return;
    }
    const RaceIni ini = parse_race_ini(*bytes);
    fact["sha256"] = sha256_hex(*bytes);
    fact["valid"] = ini.valid;
    if (!ini.valid) {
        journal("race_ini_error", {{"line", ini.error_line}, {"line_number", ini.error_line_number}});
    } else {
        for (const char* key : {"MODEL", "TRACK", "CONFIG_TRACK", "CARS"}) {
            const auto value = ini.value("RACE", key);
            fact[key] = value ? Fact(*value) : Fact(nullptr);
        }
    }
    journal("race_ini", fact);
}

// The Lua apps the game would load: the folders under apps/lua that hold a manifest.ini,
// whatever the case of its name.
void journal_lua_apps(const fs::path& game_folder) {
    std::vector<std::string> apps;
    std::error_code ec;
    for (fs::directory_iterator it(game_folder / "apps" / "lua", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code inner;
        if (!it->is_directory(inner)) continue;
        for (fs::directory_iterator file(it->path(), inner), none; !inner && file != none; file.increment(inner)) {
            if (lower(file->path().filename().string()) == "manifest.ini" && file->is_regular_file(inner)) {
                apps.push_back(it->path().filename().string());
                break;
            }
        }
    }
    std::sort(apps.begin(), apps.end());
    journal("lua_apps", {{"apps", apps}});
}

// The game starts a new log every time: a new file, not the old one emptied. Written beside the
// old one and renamed over it, so the new file cannot take the old one's inode number.
void recreate_log(const fs::path& logs_dir) {
    std::error_code ec;
    fs::create_directories(logs_dir, ec);
    const fs::path log = logs_dir / "log.txt";
    const fs::path fresh = logs_dir / "log.txt.new";
    ::unlink(fresh.c_str());
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        journal("log_failed", {{"path", log.string()}, {"error", std::strerror(errno)}});
        return;
    }
    const bool ok = write_all(fd, "Assetto Corsa log started\nINIT: graphics ok\nLOADING TRACK\nRACE READY\n");
    struct stat info {};
    ::fstat(fd, &info);
    ::close(fd);
    const bool renamed = ::rename(fresh.c_str(), log.c_str()) == 0;
    journal("log_created", {{"path", log.string()}, {"inode", info.st_ino}, {"written", ok && renamed}});
}

// The overlay's settings: "KEY=value" lines, as the program writes them.
std::vector<std::pair<std::string, std::string>> settings_entries(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string line(bytes.substr(0, end));
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        entries.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    return entries;
}

std::string setting(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view key) {
    for (const auto& [name, value] : entries) {
        if (name == key) return value;
    }
    return {};
}

// KEY=value in place, as the overlay writes its flags: every other line, its order and its own
// ending kept, the key appended when the file lacks it; one whole-file replace. False (journaled)
// when there is no file or it could not be replaced.
bool write_setting_in_place(const fs::path& settings_path, std::string_view key, std::string_view value) {
    const auto bytes = read_bytes(settings_path);
    if (!bytes) {
        journal("overlay_settings_missing", {{"path", settings_path.string()}});
        return false;
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::string out;
    bool replaced = false;
    std::string first_ending;
    std::size_t start = 0;
    while (start < bytes->size()) {
        auto end = bytes->find('\n', start);
        const bool has_end = end != std::string::npos;
        if (!has_end) end = bytes->size();
        std::string text = bytes->substr(start, end - start);
        std::string ending = has_end ? "\n" : "";
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            ending = has_end ? "\r\n" : "\r";
        }
        if (first_ending.empty()) first_ending = ending;
        if (text.substr(0, text.find('=')) == key) {
            text = entry;
            replaced = true;
        }
        out += text + ending;
        start = end + 1;
    }
    if (!replaced) {
        const std::string ending = first_ending.empty() ? "\r\n" : first_ending;
        if (!out.empty() && out.back() != '\n') out += ending;
        out += entry + ending;
    }
    return replace_file(settings_path, out);
}

void write_race_started(const fs::path& settings_path) {
    const bool ok = write_setting_in_place(settings_path, "RACE_STARTED", "1");
    journal(ok ? "race_started_written" : "race_started_failed", {{"path", settings_path.string()}});
}

// The overlay's set-up session, as the game starts it: the session mode, the saved flag it must
// find cleared, and the first session of race.ini with the number of sessions there.
void journal_overlay_setup_session(const std::vector<std::pair<std::string, std::string>>& settings,
                                   const fs::path& cfg_dir) {
    Fact fact;
    fact["SESSION_MODE"] = setting(settings, "SESSION_MODE");
    fact["OVERLAY_SETUP_SAVED"] = setting(settings, "OVERLAY_SETUP_SAVED");
    const RaceIni ini = parse_race_ini(read_bytes(cfg_dir / "race.ini").value_or(""));
    for (const char* key : {"NAME", "TYPE", "SPAWN_SET"}) {
        const auto value = ini.value("SESSION_0", key);
        fact[key] = value ? Fact(*value) : Fact(nullptr);
    }
    std::size_t sessions = 0;
    for (const auto& section : ini.sections) {
        if (section.first.starts_with("SESSION_")) ++sessions;
    }
    fact["sessions"] = sessions;
    journal("overlay_setup_session", fact);
}

std::string local_time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A key that is not this session's: the same length, its last digit moved on.
std::string stale_key(std::string key) {
    if (key.empty()) return "1";
    char& last = key.back();
    last = (last >= '0' && last <= '8') ? static_cast<char>(last + 1) : '0';
    return key;
}

// The field of the race the game runs, race.ini's [RACE] CARS; eight when it does not say.
int cars_in_race(const fs::path& cfg_dir) {
    const RaceIni ini = parse_race_ini(read_bytes(cfg_dir / "race.ini").value_or(""));
    const auto cars = values::parse_int(ini.value("RACE", "CARS").value_or(""));
    return cars && *cars >= 1 && *cars <= 100 ? static_cast<int>(*cars) : 8;
}

// A figure the scenario fixes also decides how the race ended, as the overlay's reading of it.
void take_fixed_figures(const json& fields, RaceDraw& draw) {
    const auto fixed = [&](const char* name) { return values::parse_real(text_of(member(fields, name))); };
    if (const auto position = fixed("position")) draw.position = static_cast<int>(*position);
    if (const auto gap = fixed("gap_seconds")) draw.gap_seconds = *gap;
    if (const auto damage = fixed("max_damage_percent")) draw.damage_percent = *damage;
    if (const auto body = fixed("max_body_damage_percent")) draw.body_damage_percent = *body;
    if (const auto restarts = fixed("restarts")) draw.restarts = static_cast<int>(*restarts);
}

// One result line as the overlay appends it at the end of a race: the end reason from the
// session's settings and how the player drove, the names and keys from the settings, and any
// field the scenario fixes as it says.
void write_result(const json& result, const RaceDraw& driven, int cars, const fs::path& settings_path,
                  const fs::path& results_path) {
    const auto settings = settings_entries(read_bytes(settings_path).value_or(""));
    const std::string session_key = setting(settings, "SESSION_KEY");
    RaceDraw draw = driven;
    take_fixed_figures(member(result, "fields"), draw);
    const RaceEnd end = end_race(read_overlay_session(settings), draw);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"finished_at", local_time_stamp()},
        {"reason", end.reason},
        {"cars", std::to_string(cars)},
        {"position", std::to_string(draw.position)},
        {"gap_seconds", values::fixed_decimals(draw.gap_seconds, 3)},
        {"time_seconds", values::fixed_decimals(end.time_seconds, 3)},
        {"restarts", std::to_string(draw.restarts)},
        {"track_name", setting(settings, "TRACK_NAME")},
        {"car_name", setting(settings, "CAR_NAME")},
        {"max_damage_percent", values::fixed_decimals(draw.damage_percent, 1)},
        {"max_body_damage_percent", values::fixed_decimals(draw.body_damage_percent, 1)},
        {"session_key", text_of(member(result, "key")) == "stale" ? stale_key(session_key) : session_key},
        {"session_mode", setting(settings, "SESSION_MODE")},
        {"lesson_id", setting(settings, "ACADEMY_LESSON_ID")},
        {"player_name", setting(settings, "PLAYER_NAME")},
        {"current_stage", setting(settings, "CURRENT_STAGE")},
    };
    for (auto& [name, value] : fields) {
        const json& given = member(member(result, "fields"), name);
        if (!given.is_null()) value = text_of(given);
    }
    const auto field = [&](std::string_view name) -> const std::string& {
        for (const auto& [key, value] : fields) {
            if (key == name) return value;
        }
        return fields.front().second;
    };
    std::string text =
        "[" + field("finished_at") + "] " + field("reason") + " | Cars: " + field("cars") +
        " | Pos: " + field("position") + " | Gap: " + field("gap_seconds") + "s | Time: " + field("time_seconds") +
        " | Restarts: " + field("restarts") + " | Track: " + field("track_name") + " | Car: " + field("car_name") +
        " | Max damage: " + field("max_damage_percent") + "% | Max body damage: " + field("max_body_damage_percent") +
        "% | Session key: " + field("session_key") + " | Session mode: " + field("session_mode") +
        " | Lesson: " + field("lesson_id") + " | " + field("player_name") + " | " + field("current_stage");
    const std::string signature = text_of(member(result, "signature"), "good");
    std::string line = text;
    if (signature != "missing") {
        std::string tag = quelvar::progress::compute_result_signature(text);
        if (signature == "bad") tag.front() = tag.front() == '0' ? '1' : '0';
        line += std::string(quelvar::progress::RESULT_SIG_SEP) + tag;
    }
    line += member(result, "crlf").is_boolean() && member(result, "crlf").get<bool>() ? "\r\n" : "\n";

    const int fd = ::open(results_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        journal("result_failed", {{"path", results_path.string()}, {"error", std::strerror(errno)}});
        return;
    }
    const bool torn = member(result, "torn").is_boolean() && member(result, "torn").get<bool>();
    bool ok = true;
    if (torn) {
        // A writer caught half-way: what a reader polling the file must not take for a line.
        const std::size_t half = line.size() / 2;
        ok = ::write(fd, line.data(), half) == static_cast<ssize_t>(half);
        const json& pause = member(result, "torn_pause_ms");
        std::this_thread::sleep_for(pause.is_number_integer() ? std::chrono::milliseconds(pause.get<int>()) : 200ms);
        ok = ::write(fd, line.data() + half, line.size() - half) == static_cast<ssize_t>(line.size() - half) && ok;
    } else {
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    ::close(fd);
    journal(ok ? "result_written" : "result_failed",
            {{"path", results_path.string()}, {"line", line}, {"signature", signature}, {"torn", torn}});
}

void write_crash_evidence(const json& evidence, const fs::path& logs_dir) {
    std::error_code ec;
    fs::create_directories(logs_dir, ec);
    std::vector<std::string> written;
    if (!evidence.is_array()) return;
    for (const auto& item : evidence) {
        const std::string kind = text_of(item);
        fs::path path;
        bool ok = false;
        if (kind == "dump") {
            path = logs_dir / ("dmp-" + std::to_string(::getpid()));
            ok = replace_file(path, "MDMP fake minidump\n");
        } else if (kind == "crash_txt") {
            path = logs_dir / "crash.txt";
            ok = append_file(path, "Crash at " + local_time_stamp() + ": EXCEPTION_ACCESS_VIOLATION\n");
        } else if (kind == "log_text") {
            path = logs_dir / "log.txt";
            ok = append_file(path, "Unhandled exception at 0x00007FF6A1B2C3D4: access violation\n");
        } else if (kind == "csp_log_text") {
            path = logs_dir / "custom_shaders_patch.log";
            ok = append_file(path, "Unhandled exception in extension: access violation\n");
        } else {
            journal("scenario_warning", {{"unknown_evidence", kind}});
            continue;
        }
        if (ok) written.push_back(path.string());
    }
    journal("evidence_written", {{"files", written}});
}

[[noreturn]] void game_exit(std::int64_t code) {
    journal("exiting", {{"code", code}, {"status", code & 0xFF}});
    std::_Exit(static_cast<int>(code & 0xFF));
}

[[noreturn]] void game_crash() {
    journal("crashing", {{"signal", "SIGSEGV"}});
    // No core file: the test only wants the signal's end.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::signal(SIGSEGV, SIG_DFL);
    sigset_t segv;
    sigemptyset(&segv);
    sigaddset(&segv, SIGSEGV);
    ::sigprocmask(SIG_UNBLOCK, &segv, nullptr);
    ::raise(SIGSEGV);
    std::_Exit(139);
}

// Asks the running Steam to start the game again, as the game does when it was not started
// through Steam, and waits for that request to be handed over.
void request_relaunch(const json& scenario, std::int64_t replacement_delay_ms) {
    const fs::path steam = text_of(member(scenario, "steam_exe"));
    std::string error;
    const pid_t pid =
        steam.empty()
            ? -1
            : start_program(steam, {steam.string(), "-applaunch", std::string(kAppId)}, {},
                            environment_with("QUELVAR_FAKE_REPLACEMENT_DELAY_MS", std::to_string(replacement_delay_ms)),
                            error);
    if (pid < 0) {
        journal("relaunch_failed", {{"steam_exe", steam.string()}, {"error", steam.empty() ? "no steam_exe" : error}});
        return;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    journal("relaunch_requested", {{"steam_pid", pid},
                                   {"steam_exit_code", quelvar::platform::exit_code_from_wait_status(status)},
                                   {"replacement_delay_ms", replacement_delay_ms}});
}

}  // namespace

int run_game(const json& scenario, const fs::path& journal_folder, const std::vector<std::string>& argv) {
    block_served_signals();
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    const fs::path exe = own_executable(nullptr);
    const json& runs = member(member(scenario, "game"), "runs");
    const std::size_t index = register_game_start(
        journal_folder, {{"cwd", cwd.string()}, {"exe", exe.string()}, {"argv", argv}, {"env", environment_fact()}});
    const json run = runs.is_array() && !runs.empty() ? runs[std::min(index, runs.size() - 1)] : json::object();
    // The scenario's moments count from the journaled start, which tests compare them with: a
    // clock taken before the journal's lock could make a step look early on a busy machine.
    const auto started = Clock::now();

    const fs::path game_folder = text_of(member(scenario, "game_folder"), cwd.string());
    const fs::path cfg_dir = text_of(member(scenario, "cfg_dir"));
    const fs::path logs_dir = text_of(member(scenario, "logs_dir"));
    const fs::path settings_path = text_of(member(member(scenario, "overlay"), "settings_path"));
    const fs::path results_path = text_of(member(member(scenario, "overlay"), "results_path"));
    journal_race_ini(cfg_dir);
    journal("assists_ini", file_fact(cfg_dir / "assists.ini"));
    journal("general_ini", file_fact(cfg_dir / "extension" / "general.ini"));
    journal_lua_apps(game_folder);
    if (!logs_dir.empty()) recreate_log(logs_dir);
    // A set-up session has no race: the overlay only waits for the player to save its layout.
    const auto settings = settings_entries(read_bytes(settings_path).value_or(""));
    const bool overlay_setup = setting(settings, "SESSION_MODE") == "check_overlay";
    if (overlay_setup) journal_overlay_setup_session(settings, cfg_dir);
    const json& relaunch = member(run, "relaunch");
    const json& overlay = member(run, "overlay");
    const json& result = member(overlay, "result");
    const json& end = member(run, "end");

    // In the demo how the player drives each race comes from the demo's own run of races.
    const int cars = cars_in_race(cfg_dir);
    RaceDraw driven;
    const fs::path demo_state = text_of(member(member(scenario, "demo"), "state_file"));
    if (!overlay_setup && result.is_object() && !demo_state.empty()) {
        if (const auto draw = take_next_demo_race(demo_state, cars)) {
            driven = *draw;
            journal("demo_race", {{"state_file", demo_state.string()}, {"draw", race_draw_to_json(driven)}});
        } else {
            journal("demo_state_failed", {{"state_file", demo_state.string()}});
        }
    }

    // What the polite close does while the game runs.
    const json& on_sigterm = member(run, "on_sigterm");
    const auto serve_until = [&](std::int64_t after_ms) {
        const auto due = started + std::chrono::milliseconds(after_ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
            if (left.count() <= 0) return;
            const int signo = wait_signal(left);
            if (signo != SIGTERM && signo != SIGINT) continue;
            if (text_of(on_sigterm) == "ignore") {
                journal("sigterm_ignored");
                continue;
            }
            journal("sigterm");
            game_exit(number_of(member(on_sigterm, "code"), 0));
        }
    };

    struct Step {
        std::int64_t at;
        int order;
        std::string kind;
    };
    std::vector<Step> steps;
    const std::string mode = text_of(member(relaunch, "mode"), "now");
    if (relaunch.is_object())
        steps.push_back({mode == "after_ms" ? number_of(member(relaunch, "after_ms"), 0) : 0, 0, "relaunch"});
    if (overlay_setup) {
        if (!member(overlay, "setup_saved_after_ms").is_null())
            steps.push_back({number_of(member(overlay, "setup_saved_after_ms"), 0), 1, "setup_saved"});
    } else {
        if (!member(overlay, "race_started_after_ms").is_null())
            steps.push_back({number_of(member(overlay, "race_started_after_ms"), 0), 1, "race_started"});
        // A player who walks out leaves when the result would have come, and the overlay writes none.
        if (result.is_object())
            steps.push_back({number_of(member(result, "after_ms"), 0), 2, driven.dnf ? "walk_out" : "result"});
    }
    if (end.is_object()) steps.push_back({number_of(member(end, "after_ms"), 0), 3, "end"});
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });

    for (const auto& step : steps) {
        serve_until(step.at);
        if (step.kind == "relaunch") {
            // "slow": Steam takes longer to start the replacement than a launcher waits.
            const std::int64_t fallback_delay = mode == "slow" ? 2500 : 0;
            request_relaunch(scenario, number_of(member(relaunch, "replacement_delay_ms"), fallback_delay));
            game_exit(0);
        } else if (step.kind == "race_started") {
            write_race_started(settings_path);
        } else if (step.kind == "setup_saved") {
            if (write_setting_in_place(settings_path, "OVERLAY_SETUP_SAVED", "1")) {
                journal("setup_saved_written", {{"path", settings_path.string()}});
            } else {
                journal("setup_saved_failed", {{"path", settings_path.string()}});
            }
        } else if (step.kind == "result") {
            write_result(result, driven, cars, settings_path, results_path);
        } else if (step.kind == "walk_out") {
            journal("walked_out");
            game_exit(0);
        } else {
            write_crash_evidence(member(end, "evidence"), logs_dir);
            const json& code = member(end, "code");
            if (text_of(member(end, "how"), "exit") == "crash" && code.is_null()) game_crash();
            game_exit(number_of(code, 0));
        }
    }
    // Without an end the game runs until it is closed or killed.
    for (;;) serve_until((std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started) + 1h).count());
}

}  // namespace quelvar::fake
