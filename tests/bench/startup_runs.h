#pragma once
// Runs of the program and of the bare window for the start-up benchmarks: each started as a
// player starts it (offscreen, a sandbox home kept between runs), its marks read from the file
// the start-up probe writes, and medians and ratios printed in one table.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "alternated_runs.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

extern char** environ;

namespace quelvar::bench::startup {

namespace fs = std::filesystem;

inline long long monotonic_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

inline fs::path bare_window_program() {
    // Built beside the benchmarks.
    return fs::read_symlink("/proc/self/exe").parent_path() / "quelvar_bench_bare_window";
}

struct Mark {
    double wall_ms = 0;  // since the start of the process
    double cpu_ms = 0;
};

// One started program, its environment holding the probe's marks file and its sandbox.
class StartedRun {
public:
    StartedRun(const fs::path& program, const fs::path& home, const fs::path& marks, const std::string& exit_when_idle)
        : marks_(marks) {
        fs::remove(marks_);
        std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                        "QT_QPA_PLATFORM=" + platform(), "QUELVAR_STARTUP_MARKS=" + marks_.string(),
                                        "QUELVAR_TEST_PROCESS_ROOT=" + home.string()};
        if (!exit_when_idle.empty()) env.push_back("QUELVAR_EXIT_WHEN_IDLE=" + exit_when_idle);
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // What the programs print is not measured.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        started_ns_ = monotonic_ns();
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StartedRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status; -1 when it did not end by itself within `patience`.
    int wait(std::chrono::seconds patience) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    // Waits until `name` is marked (or the program ends, or `patience` passes).
    std::optional<Mark> wait_for_mark(const std::string& name, std::chrono::seconds patience) {
        const auto until = std::chrono::steady_clock::now() + patience;
        for (;;) {
            if (auto found = marks().find(name); found != marks().end()) return found->second;
            if (pid_ <= 0 || std::chrono::steady_clock::now() > until) return std::nullopt;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::map<std::string, Mark> marks() const {
        std::map<std::string, Mark> found;
        std::ifstream in(marks_);
        std::string name;
        long long wall = 0;
        long long cpu = 0;
        while (in >> name >> wall >> cpu) found[name] = {(wall - started_ns_) / 1e6, cpu / 1e6};
        return found;
    }

private:
    static std::string platform() {
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        return chosen && *chosen ? chosen : "offscreen";
    }

    fs::path marks_;
    pid_t pid_ = -1;
    long long started_ns_ = 0;
};

// After a first run in `home`: the player has set up the overlay since, as on every start but
// the first (the set-up screen then no longer holds the window).
inline bool make_returning_player(const fs::path& home) {
    const fs::path profile = home / ".local/share/Quelvar/user/local_profile.json";
    std::ifstream in(profile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string unset = "\"overlay_setup_completed\": false";
    const auto at = text.find(unset);
    if (at == std::string::npos) return false;
    text.replace(at, unset.size(), "\"overlay_setup_completed\": true");
    std::ofstream(profile, std::ios::trunc) << text;
    return true;
}

// `--program PATH` (another build of the program, to compare two), else this build's.
inline fs::path program_from(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--program") return argv[i + 1];
    }
    return quelvar::test_paths::executable();
}

using quelvar::bench::median;
using quelvar::bench::runs_from;

}  // namespace quelvar::bench::startup
