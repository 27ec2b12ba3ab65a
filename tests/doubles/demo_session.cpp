// Runs Quelvar on the demo and closes the demo's Steam after it:
// `quelvar-demo-session <demo folder> <program> [arguments...]` (scripts/run.sh --demo).
// Quelvar leaves Steam running, as a player's Steam stays; the demo's stand-in Steam is to go
// when the demo does. The demo does not end with the program this starts: a career reset
// restarts the program as a new process in a session of its own, which wakes Steam again. So
// this program takes in every process orphaned below it (a child subreaper), follows the one it
// started and every one that runs the same executable, and once the last of them has ended asks the demo's
// Steam to close, unless another session of the same demo still runs. An interrupt, hang-up or
// termination it receives is passed on to each Quelvar it follows, also one that a restart put
// out of the terminal's reach. It ends with the status of the last Quelvar that ended.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process_list.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Held shared by every session of one demo for as long as it runs; the last one to end is
// the one that gets it exclusively.
constexpr const char* kSessionLock = "demo_session.lock";

// The children of this process that still run (zombies excluded), from /proc.
std::vector<pid_t> running_children() {
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        const std::string stat_path = std::string("/proc/") + entry->d_name + "/stat";
        std::FILE* file = std::fopen(stat_path.c_str(), "re");
        if (!file) continue;
        char text[1024];
        const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[got] = '\0';
        // "pid (name) state ppid ...": the name may hold anything, ')' included.
        const char* after = std::strrchr(text, ')');
        if (!after) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(after + 1, " %c %ld", &state, &parent) != 2) continue;
        if (parent == self && state != 'Z' && state != 'X') children.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return children;
}

std::set<pid_t> children_running(const fs::path& program) {
    std::set<pid_t> found;
    for (const pid_t child : running_children()) {
        if (quelvar::platform::process_program_file(child) == program) found.insert(child);
    }
    return found;
}

pid_t start(const std::vector<std::string>& argv, const fs::path& working_dir, const sigset_t& mask, bool quiet,
            std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    // Started as the shell would have started it: our blocked signals are ours alone.
    ::posix_spawnattr_setsigmask(&attr, &mask);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    if (quiet) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!working_dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    std::vector<char*> raw;
    for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, raw.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}

int status_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
        std::cerr << "usage: quelvar-demo-session <demo folder> <program> [arguments...]\n";
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]).lexically_normal();
    const std::vector<std::string> command(argv + 2, argv + argc);
    // Known before it starts: a program that restarts at once may be gone before we could look.
    std::error_code ec;
    const fs::path program = fs::canonical(command[0], ec);
    if (ec) {
        std::cerr << "quelvar-demo-session: cannot start " << command[0] << ": " << ec.message() << "\n";
        return 127;
    }

    // Orphans below us come to us rather than to init: a restarted Quelvar stays in view.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::cerr << "quelvar-demo-session: cannot follow restarts: " << std::strerror(errno) << "\n";
        return 1;
    }
    const int lock = ::open((root / kSessionLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_SH);

    sigset_t served;
    sigset_t original;
    sigemptyset(&served);
    for (const int signo : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&served, signo);
    ::sigprocmask(SIG_BLOCK, &served, &original);

    std::string error;
    const pid_t first = start(command, {}, original, false, error);
    if (first < 0) {
        std::cerr << "quelvar-demo-session: cannot start " << command[0] << ": " << error << "\n";
        return 127;
    }
    // Each stays followed until it is collected: one that is ending no longer shows its program.
    std::set<pid_t> followed{first};
    int last_status = 0;
    for (;;) {
        int status = 0;
        for (pid_t done; (done = ::waitpid(-1, &status, WNOHANG)) > 0;) {
            if (followed.erase(done)) last_status = status_code(status);
        }
        // A Quelvar that restarts has started its successor before it ends, so the successor
        // is ours by the time its predecessor's end is reported.
        followed.merge(children_running(program));
        if (followed.empty()) break;
        const int signo = ::sigwaitinfo(&served, nullptr);
        if (signo == SIGINT || signo == SIGTERM || signo == SIGHUP) {
            for (const pid_t pid : followed) ::kill(pid, signo);
        }
    }

    bool last_session = true;
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        last_session = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        ::close(lock);
    }
    if (!last_session) {
        std::cout << "Another run of this demo goes on: the demo's Steam stays up for it.\n";
        return last_status;
    }
    const pid_t asked = start({(root / "steam.exe").string(), "-shutdown"}, root, original, true, error);
    if (asked < 0) {
        std::cerr << "quelvar-demo-session: cannot ask the demo's Steam to close: " << error << "\n";
        return last_status;
    }
    // Collect it (and whatever else ends meanwhile) before we go.
    for (int status = 0;;) {
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done == asked || (done < 0 && errno != EINTR)) break;
    }
    return last_status;
}
