// The fake world's Steam, steam.exe. Without arguments (or with "-silent") it becomes the
// running Steam of this world, unless one runs already: it logs in by writing the stand-in
// registry, starts the game when asked, as its own child, and collects every child it started.
// "-applaunch <id>" and "-shutdown" hand a request to the running one and end.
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

#include "doubles/fake_world.h"
#include "platform/process_list.h"

namespace quelvar::fake {

namespace {

// Carries requests from short-lived commands to one long-lived daemon through files beside the
// executable. run_steam picks the role from the arguments. A command finds the daemon by its pid
// file, leaves a JSON request and sends SIGUSR1; the daemon wakes, takes the requests, queues
// launches with a due time and starts those that are due. Two orders hold this together: the
// request is written before the signal is sent, and signals are blocked before the pid file
// appears.
struct SteamPlaces {
    fs::path folder;
    fs::path pid_file;
    fs::path lock_file;
    fs::path requests;
};

SteamPlaces steam_places(const fs::path& self) {
    const fs::path folder = self.parent_path();
    return {folder, folder / "steam.pid", folder / "steam.lock", folder / "requests"};
}

// The running Steam of this world, or 0.
pid_t running_steam(const SteamPlaces& places, const fs::path& self) {
    const auto text = read_bytes(places.pid_file);
    if (!text) return 0;
    // Text that is no number becomes 0. A pid file can outlive its process and the number can pass
    // to another one, so a pid counts only while it runs this executable.
    const pid_t pid = static_cast<pid_t>(std::atoll(text->c_str()));
    return process_runs_program(pid, self) ? pid : 0;
}

json read_registry(const fs::path& path) {
    // Broken text parses to a discarded value, which is no object. Missing, broken or non-object
    // content thus all yield an empty object that callers can fill.
    auto registry = json::parse(read_bytes(path).value_or("{}"), nullptr, false);
    return registry.is_object() ? registry : json::object();
}

bool write_registry(const fs::path& path, const json& registry) { return replace_file(path, registry.dump(2)); }

// Each registry path is one flat key at the top level of the JSON, so ActiveProcess is a sibling
// of the Steam key and not nested in it.
constexpr std::string_view kSteamKey = "HKCU\\Software\\Valve\\Steam";
constexpr std::string_view kActiveProcessKey = "HKCU\\Software\\Valve\\Steam\\ActiveProcess";

int steam_request(const SteamPlaces& places, const fs::path& self, const json& request) {
    const pid_t daemon = running_steam(places, self);
    if (daemon == 0) {
        journal("request_without_steam", {{"request", request}});
        return 1;
    }
    std::error_code ec;
    fs::create_directories(places.requests, ec);
    // Named after this process, so commands running at the same time do not overwrite each other.
    // Were the signal sent first, the daemon could wake, find nothing and sleep again.
    const bool ok = replace_file(places.requests / (std::to_string(::getpid()) + ".json"), request.dump());
    if (ok) ::kill(daemon, SIGUSR1);
    journal(ok ? "request_sent" : "request_failed", {{"request", request}, {"steam_pid", daemon}});
    return ok ? 0 : 1;
}

void write_exit_status(pid_t pid, std::int64_t code) {
    const auto folder = env_text("QUELVAR_TEST_EXIT_STATUS_DIR");
    if (!folder || folder->empty()) return;
    if (!replace_file(fs::path(*folder) / std::to_string(pid), std::to_string(code)))
        journal("exit_status_failed", {{"pid", pid}, {"folder", *folder}});
}

int steam_daemon(const json& scenario, const SteamPlaces& places, const fs::path& self) {
    // The descriptor is not closed here, so the lock holds until the process ends. O_CLOEXEC keeps
    // it out of the started games; one that outlived Steam would otherwise still hold the lock and
    // stop the next start.
    const int lock = ::open(places.lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 || running_steam(places, self) != 0) {
        journal("already_running", {{"steam_pid", running_steam(places, self)}});
        return 0;
    }
    // Once the pid file is visible a command may send SIGUSR1, whose default action ends the
    // process.
    block_served_signals();
    replace_file(places.pid_file, std::to_string(::getpid()));
    journal("start", {{"exe", self.string()}});

    const json& steam = member(scenario, "steam");
    const auto login_at = Clock::now() + std::chrono::milliseconds(number_of(member(steam, "login_delay_ms"), 0));
    const std::int64_t active_user = number_of(member(steam, "active_user"), 5678);
    const auto registry_path = env_text("QUELVAR_REGISTRY_FILE");
    bool logged_in = false;
    std::vector<std::pair<Clock::time_point, std::int64_t>> launches;  // due time, request id
    std::vector<pid_t> games;

    // How long until the login or a delayed launch is due; none while nothing is.
    const auto next_due = [&]() -> std::optional<std::chrono::milliseconds> {
        std::optional<Clock::time_point> due;
        if (!logged_in) due = login_at;
        // The earliest moment wins: with the login due in 500 ms and a launch in 200.4 ms, the
        // wait is 201 ms.
        for (const auto& launch : launches) due = due ? std::min(*due, launch.first) : launch.first;
        if (!due) return std::nullopt;
        // Rounded up: a wait that ends before the moment would only come round again.
        return std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
    };

    const auto shutdown = [&](std::string_view why) {
        // Before the login nothing was written, so the registry is left alone. Afterwards the user
        // and pid go back to 0 and the other entries stay. Running games are not ended, just
        // listed in the journal.
        if (registry_path && logged_in) {
            json registry = read_registry(*registry_path);
            registry[kActiveProcessKey]["ActiveUser"] = 0;
            registry[kActiveProcessKey]["pid"] = 0;
            write_registry(*registry_path, registry);
        }
        ::unlink(places.pid_file.c_str());
        journal("shutdown", {{"why", why}, {"games_running", games}});
        return 0;
    };

    // Idle, it sleeps until something happens: a signal (a close, a request handed over, a child
    // ended) or the next moment it set itself (the login, a delayed launch). A signal that comes
    // while it works stays pending, so nothing between two waits is missed.
    for (int signo = 0;; signo = wait_signal(next_due())) {
        // The first pass has signo 0 and no wait before it, so a login without delay and requests
        // already in the folder are served at once.
        if (signo == SIGTERM || signo == SIGINT) return shutdown("signal");

        // Every child is collected: the games it started are its own children.
        for (;;) {
            // Several ended children can share one pending SIGCHLD, so this repeats until waitpid
            // returns 0 (children still run) or -1 (none left).
            int status = 0;
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done <= 0) break;
            const auto code = quelvar::platform::exit_code_from_wait_status(status);
            std::erase(games, done);
            write_exit_status(done, code);
            journal("game_reaped", {{"game_pid", done}, {"code", code}});
        }

        if (!logged_in && Clock::now() >= login_at) {
            // Set even when the registry write below fails: the login is tried once, and next_due
            // stops counting it.
            logged_in = true;
            if (registry_path && !registry_path->empty()) {
                json registry = read_registry(*registry_path);
                registry[kSteamKey]["SteamExe"] = self.string();
                registry[kSteamKey]["SteamPath"] = places.folder.string();
                if (!registry[kSteamKey].contains("RunningAppID")) registry[kSteamKey]["RunningAppID"] = 0;
                registry[kActiveProcessKey]["pid"] = ::getpid();
                registry[kActiveProcessKey]["ActiveUser"] = active_user;
                journal(write_registry(*registry_path, registry) ? "logged_in" : "registry_failed",
                        {{"registry", *registry_path}});
            } else {
                journal("logged_in", {{"registry", nullptr}});
            }
        }

        std::vector<fs::path> requests;
        std::error_code ec;
        // A missing folder sets ec and leaves the list empty. Paths are gathered first because the
        // files are deleted later, and whether a running iteration notices that is unspecified.
        for (fs::directory_iterator it(places.requests, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".json") requests.push_back(it->path());
        }
        // Order is by name and not by arrival: as text, 100.json comes before 99.json.
        std::sort(requests.begin(), requests.end());
        for (const auto& path : requests) {
            // The file is deleted before its content is judged, so a broken request cannot return
            // on every pass. Unparsable text matches neither command and is refused.
            const auto request = json::parse(read_bytes(path).value_or(""), nullptr, false);
            ::unlink(path.c_str());
            const std::string command = text_of(member(request, "command"));
            if (command == "shutdown") return shutdown("request");
            if (command == "applaunch" && text_of(member(request, "app_id")) == kAppId) {
                const auto delay = std::chrono::milliseconds(number_of(member(request, "replacement_delay_ms"), 0));
                launches.push_back({Clock::now() + delay, number_of(member(request, "requester"), 0)});
                journal("applaunch_accepted", {{"requester", launches.back().second}, {"delay_ms", delay.count()}});
            } else {
                journal("request_refused", {{"request", request}});
            }
        }

        for (auto it = launches.begin(); it != launches.end();) {
            if (it->first > Clock::now()) {
                ++it;
                continue;
            }
            const fs::path game_folder = text_of(member(scenario, "game_folder"));
            const fs::path game = game_folder / "acs.exe";
            std::string error;
            const pid_t pid = start_program(game, {game.string()}, game_folder,
                                            environment_with("SteamAppId", std::string(kAppId)), error);
            if (pid > 0) {
                games.push_back(pid);
                journal("game_launched", {{"game_pid", pid}, {"requester", it->second}});
            } else {
                journal("game_launch_failed", {{"exe", game.string()}, {"error", error}});
            }
            // Removed whether or not the start worked, so a failed launch is not repeated. erase
            // returns the next entry, which keeps the iterator valid.
            it = launches.erase(it);
        }
    }
}

}  // namespace

// Returns 0 when the daemon ends, finds another one running or a request is handed over, 1 when a
// request could not be delivered, and 2 for unknown arguments.
int run_steam(const json& scenario, const fs::path& self, const std::vector<std::string>& arguments) {
    const SteamPlaces places = steam_places(self);
    if (arguments.empty() || (arguments.size() == 1 && arguments[0] == "-silent"))
        return steam_daemon(scenario, places, self);
    if (arguments.size() == 2 && arguments[0] == "-applaunch") {
        const auto delay = env_text("QUELVAR_FAKE_REPLACEMENT_DELAY_MS");
        // The requester is the parent, the program that ran this command, since the command itself
        // ends right after the hand-over.
        return steam_request(places, self,
                             {{"command", "applaunch"},
                              {"app_id", arguments[1]},
                              {"requester", ::getppid()},
                              {"replacement_delay_ms", delay ? std::atoll(delay->c_str()) : 0}});
    }
    if (arguments.size() == 1 && arguments[0] == "-shutdown")
        return steam_request(places, self, {{"command", "shutdown"}});
    journal("unknown_arguments", {{"argv", arguments}});
    return 2;
}

}  // namespace quelvar::fake
