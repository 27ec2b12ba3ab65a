#pragma once
// Running real programs from the application shell's tests: started with an environment of
// the test's own making, their output caught in a file, waited for with a deadline (and
// killed past it, so that a hang fails the test instead of stalling it).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"

namespace quelvar::testing::entry {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A started program; killed and reaped when dropped unfinished.
class Child {
public:
    Child() = default;
    Child(pid_t pid, fs::path output) : pid_(pid), output_(std::move(output)) {}
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)), output_(std::move(other.output_)) {}
    Child& operator=(Child&&) = delete;
    ~Child() { kill(); }

    pid_t pid() const { return pid_; }
    const fs::path& output_file() const { return output_; }
    std::string output() const { return slurp(output_); }

    // The exit status, or -1 when it did not end in time (it is then killed) or ended by a signal.
    int wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms";
                kill();
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    bool running() const {
        if (pid_ <= 0) return false;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    fs::path output_;
};

// Starts `argv` with exactly `env`; standard output and error go to `output`.
inline Child start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> raw_argv;
    for (const auto& arg : argv) raw_argv.push_back(const_cast<char*>(arg.c_str()));
    raw_argv.push_back(nullptr);
    std::vector<char*> raw_env;
    for (const auto& pair : env) raw_env.push_back(const_cast<char*>(pair.c_str()));
    raw_env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, raw_argv.data(), raw_env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << std::strerror(rc);
        return {};
    }
    return Child(pid, output);
}

// The environment the program gets in these tests: a home of the test's own, no display.
inline std::vector<std::string> program_env(const fs::path& home, std::vector<std::string> extra = {}) {
    std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The configuration the program builds for itself under that environment.
inline config::Config program_config(const fs::path& home) {
    config::ConfigInputs in;
    in.env["HOME"] = home.string();
    in.home = home;
    in.cwd = home;
    in.is_frozen_build = QUELVAR_PACKAGED;
    in.app_base_dir = fs::path(QUELVAR_EXECUTABLE).parent_path();
    if (!in.is_frozen_build) in.app_base_dir = QUELVAR_SOURCE_DIR;
    return config::Config::build(in);
}

// A configuration over `box` whose translation document and settings file hold these texts
// (nullptr: no such file), for the texts read from disk before the application exists.
inline config::Config config_with_texts(const ConfigSandbox& box, const char* localization, const char* settings) {
    if (localization) write_file(box.install / "assets/localization.json", localization);
    auto cfg = box.build();
    if (settings) write_file(cfg.USER_DATA_DIR / "app_settings.json", settings);
    return cfg;
}

inline fs::path program_log(const fs::path& home) { return program_config(home).LOGS_DIR / "quelvar.log"; }

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Polls until `done` or the time is up.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace quelvar::testing::entry
