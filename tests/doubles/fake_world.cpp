// The game's world where the game is not installed: one program copied as "acs.exe",
// "steam.exe" and "Content Manager.exe", playing the role its own file name says. A scenario
// file written by the test says how each role behaves; every process appends what it saw and
// did to a journal beside the scenario, one JSON object per line, each line in one write.
//
//   scenario: $QUELVAR_FAKE_SCENARIO, else <working folder>/.qv_fake/scenario.json
//   journal:  journal.jsonl beside it, {"role", "pid", "ppid", "event", ...}
//   ends with: $QUELVAR_FAKE_ENDS_WITH, the test's process, when set (end_with_the_named_process)
//
// The scenario's form is described in tests/fixtures/fake_world.h. This file holds what the
// roles share, Content Manager, and the choice of role; the game and Steam have their own.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "doubles/fake_world.h"
#include "platform/process_list.h"
#include "services/progress/crypto.h"
#include "services/progress/result_signature.h"

extern char** environ;

namespace quelvar::fake {

using namespace std::chrono_literals;

namespace {
std::string g_role = "unknown";
fs::path g_journal;
}  // namespace

const fs::path& journal_path() { return g_journal; }

// ---------------------------------------------------------------------------------------------
// Small file helpers: plain descriptors, nothing that throws.

std::optional<std::string> read_bytes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool replace_file(const fs::path& path, std::string_view bytes) {
    const fs::path partial = path.string() + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write_all(fd, bytes);
    if (::close(fd) != 0 || !ok || ::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

bool append_file(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write_all(fd, bytes);
    return ::close(fd) == 0 && ok;
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string sha256_hex(std::string_view bytes) {
    const auto digest = quelvar::progress::sha256(bytes);
    return hex_of(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

Fact file_fact(const fs::path& path) {
    Fact fact;
    fact["path"] = path.string();
    const auto bytes = read_bytes(path);
    fact["present"] = bytes.has_value();
    if (bytes) {
        fact["text"] = valid_utf8(*bytes) ? Fact(*bytes) : Fact(nullptr);
        fact["hex"] = hex_of(*bytes);
    }
    return fact;
}

// ---------------------------------------------------------------------------------------------
// The journal.

void journal(std::string_view event, const Fact& details) {
    Fact fact;
    fact["role"] = g_role;
    fact["pid"] = ::getpid();
    fact["ppid"] = ::getppid();
    fact["event"] = event;
    // The machine's monotonic clock, the same in every process: tests compare the moments.
    fact["mono_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    if (details.is_object()) {
        for (const auto& [key, value] : details.items()) fact[key] = value;
    }
    std::string line = fact.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line += '\n';
    if (g_journal.empty() || !append_file(g_journal, line)) std::fputs(line.c_str(), stderr);
}

// ---------------------------------------------------------------------------------------------
// Reading the scenario without ever throwing.

const json& member(const json& object, std::string_view key) {
    static const json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

std::int64_t number_of(const json& value, std::int64_t fallback) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    return fallback;
}

std::string text_of(const json& value, std::string fallback) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return fallback;
}

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
namespace {
sigset_t served_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGCHLD);
    return set;
}

}  // namespace

void block_served_signals() {
    const sigset_t set = served_signals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

int wait_signal(std::optional<std::chrono::milliseconds> timeout) {
    const sigset_t set = served_signals();
    if (!timeout) {
        const int got = ::sigwaitinfo(&set, nullptr);
        return got > 0 ? got : 0;
    }
    const auto left = std::max(*timeout, std::chrono::milliseconds{0});
    timespec wait{static_cast<time_t>(left.count() / 1000), static_cast<long>(left.count() % 1000) * 1000000L};
    const int got = ::sigtimedwait(&set, nullptr, &wait);
    return got > 0 ? got : 0;
}

pid_t start_program(const fs::path& program, const std::vector<std::string>& argv, const fs::path& working_dir,
                    const std::vector<std::string>& env, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t served = served_signals();
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &served);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> raw_argv;
    for (const auto& arg : argv) raw_argv.push_back(const_cast<char*>(arg.c_str()));
    raw_argv.push_back(nullptr);
    std::vector<char*> raw_env;
    for (const auto& entry : env) raw_env.push_back(const_cast<char*>(entry.c_str()));
    raw_env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, raw_argv.data(), raw_env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}

std::vector<std::string> environment_with(const std::string& name, const std::string& value) {
    std::vector<std::string> env;
    const std::string prefix = name + "=";
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(prefix)) env.emplace_back(*entry);
    }
    env.push_back(prefix + value);
    return env;
}

fs::path own_executable(const char* argv0) {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(argv0 ? argv0 : "") : exe;
}

bool process_runs_program(pid_t pid, const fs::path& program) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    // A demo written again renames a new copy over the running one's file; it still runs there.
    return quelvar::platform::process_program_file(pid) == program;
}

void end_with_the_named_process() {
    const auto named = env_text("QUELVAR_FAKE_ENDS_WITH");
    if (!named || named->empty()) return;
    const long long pid = std::atoll(named->c_str());
    if (pid <= 0 || pid > INT32_MAX) {
        journal("ends_with_unreadable", {{"value", *named}});
        return;
    }
    // A pidfd, not the parent-death signal: that one follows the thread that started us, and the
    // program under test starts Steam from worker threads that end long before the test does.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
    if (fd < 0) {
        if (errno == ESRCH) {
            journal("ended_with", {{"test_pid", pid}});
            std::_Exit(0);
        }
        journal("ends_with_unwatchable", {{"test_pid", pid}, {"error", std::strerror(errno)}});
        return;
    }
    // Created after the role's signals were blocked, so the watch takes none of them.
    std::thread([fd, pid] {
        pollfd watch{fd, POLLIN, 0};
        while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
        }
        journal("ended_with", {{"test_pid", pid}});
        std::_Exit(0);
    }).detach();
}

void set_journal(const fs::path& path, std::string_view role) {
    g_journal = path;
    g_role = role;
}

// ---------------------------------------------------------------------------------------------
// Content Manager: stays up until it is asked to close, and closes as the scenario says.

int run_content_manager(const json& scenario) {
    block_served_signals();
    journal("start");
    const json& on_sigterm = member(member(scenario, "content_manager"), "on_sigterm");
    for (;;) {
        const int signo = wait_signal(1h);
        if (signo != SIGTERM && signo != SIGINT) continue;
        if (text_of(on_sigterm) == "ignore") {
            journal("sigterm_ignored");
            continue;
        }
        const auto delay = number_of(member(on_sigterm, "close_after_ms"), 0);
        journal("closing", {{"after_ms", delay}});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        journal("closed");
        return 0;
    }
}

}  // namespace quelvar::fake

// A fake sent SIGSEGV from outside (a game "crashing") must die of the signal, as the real one
// would; in a sanitizer build the sanitizer's handler would report it and end the process with
// an ordinary exit code. Read by the sanitizer as it starts, before main; unused otherwise.
extern "C" const char* __asan_default_options() { return "handle_segv=0"; }

int main(int argc, char** argv) {
    using namespace quelvar::fake;
    // First of all, so that a close request arriving while we start is served, not fatal.
    block_served_signals();
    const fs::path self = own_executable(argc > 0 ? argv[0] : nullptr);
    std::string name = lower(self.filename().string());
    if (name != "acs.exe" && name != "steam.exe" && name != "content manager.exe" && argc > 0) {
        // Started the way Proton starts a Windows program, the first argument is its Windows
        // path ("Z:\\...\\acs.exe").
        const std::string_view first = argv[0];
        const std::size_t cut = first.find_last_of("\\/");
        name = lower(std::string(first.substr(cut == std::string_view::npos ? 0 : cut + 1)));
    }
    std::string role;
    if (name == "acs.exe") {
        role = "game";
    } else if (name == "steam.exe") {
        role = "steam";
    } else if (name == "content manager.exe") {
        role = "content_manager";
    } else {
        std::fprintf(stderr, "quelvar-fake-world: copy me as acs.exe, steam.exe or \"Content Manager.exe\"\n");
        return 2;
    }

    std::error_code ec;
    const auto scenario_env = env_text("QUELVAR_FAKE_SCENARIO");
    const fs::path scenario_path = scenario_env && !scenario_env->empty()
                                       ? fs::path(*scenario_env)
                                       : fs::current_path(ec) / ".qv_fake" / "scenario.json";
    const fs::path journal_folder = scenario_path.parent_path();
    set_journal(journal_folder / "journal.jsonl", role);
    end_with_the_named_process();

    const auto text = read_bytes(scenario_path);
    const json scenario = text ? json::parse(*text, nullptr, false) : json();
    if (!scenario.is_object()) {
        journal("scenario_error",
                {{"path", scenario_path.string()}, {"error", text ? "not a JSON object" : "unreadable"}});
        return 2;
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    try {
        if (role == "game") {
            std::vector<std::string> all(argv, argv + argc);
            return run_game(scenario, journal_folder, all);
        }
        if (role == "steam") return run_steam(scenario, self, arguments);
        return run_content_manager(scenario);
    } catch (const std::exception& error) {
        journal("scenario_error", {{"path", scenario_path.string()}, {"error", error.what()}});
        return 2;
    }
}
