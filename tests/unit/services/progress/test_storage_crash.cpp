// A backed-up save killed at any instant: a program saving careers in a loop is killed with
// SIGKILL at random points, again and again, and every time the live file must read as the last
// finished save or the one in flight, its backup as the one before.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/temp_dir.h"
#include "services/progress/storage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using namespace std::chrono_literals;
using quelvar::testing::TempDir;

// The number of the save a file holds; nothing when it does not read as one of ours.
std::optional<long long> saved_number(const fs::path& path) {
    const auto read = progress::read_protected_json(path);
    if (read.status != progress::ProtectedReadStatus::ok || !read.data) return std::nullopt;
    const auto found = read.data->find("number");
    if (found == read.data->end() || !found->is_number_integer()) return std::nullopt;
    return found->get<long long>();
}

std::set<std::string> folder_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The save loop, started with its output on a pipe; killed and reaped when dropped.
class SaveLoop {
public:
    SaveLoop(const fs::path& save_file, long long first) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        read_end_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const std::string file = save_file.string();
        const std::string number = std::to_string(first);
        char* argv[] = {const_cast<char*>(QUELVAR_SAVE_LOOP), const_cast<char*>(file.c_str()),
                        const_cast<char*>(number.c_str()), nullptr};
        if (::posix_spawn(&pid_, QUELVAR_SAVE_LOOP, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }
    ~SaveLoop() {
        kill();
        if (read_end_ >= 0) ::close(read_end_);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // Everything written until `until` shows up, the pipe closes or the deadline passes.
    std::string read_output(std::string_view until, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output_.find(until) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd watch{read_end_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t got = ::read(read_end_, chunk, sizeof chunk);
            if (got <= 0) break;
            output_.append(chunk, static_cast<std::size_t>(got));
        }
        return output_;
    }

    // Killed at once; answers whether it was still running then.
    bool kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int read_end_ = -1;
    std::string output_;
};

// The last number the loop reported as saved, if any.
std::optional<long long> last_reported(const std::string& output) {
    std::optional<long long> last;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output.substr(start, end - start);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) last = std::stoll(line);
    }
    return last;
}

TEST(ProgressStorageCrash, AKilledBackedUpSaveAlwaysLeavesALiveFile) {
    constexpr int kKills = 400;
    constexpr auto kBudget = 25s;
    TempDir dir;
    const fs::path file = dir / "career.dat";
    // Two saves before: from the start there is a backup to look at as well.
    for (long long number : {1, 2}) {
        ASSERT_TRUE(progress::write_protected_json(file, {{"number", number}}, true).ok);
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Most kills land within the first few saves of a run; some wait longer.
    std::uniform_int_distribution<int> delay_us(0, 6000);

    long long on_disk = 2;
    int kills = 0;
    int live_missing = 0;
    const auto deadline = std::chrono::steady_clock::now() + kBudget;
    while (kills < kKills && std::chrono::steady_clock::now() < deadline) {
        SaveLoop loop(file, on_disk + 1);
        ASSERT_TRUE(loop.started());
        ASSERT_NE(loop.read_output("ready\n", 10s).find("ready\n"), std::string::npos) << "the save loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_TRUE(loop.kill()) << "the save loop ended on its own: " << loop.read_output("", 0ms);
        ++kills;

        // The last save it finished; the next one may have been done but not yet reported.
        const long long last = last_reported(loop.read_output("\xff", 1s)).value_or(on_disk);
        SCOPED_TRACE("kill " + std::to_string(kills) + ", last finished save " + std::to_string(last));
        const auto live = saved_number(file);
        const auto backup = saved_number(file.string() + ".bak");
        if (!live) {
            ++live_missing;
            ASSERT_TRUE(backup == last || backup == last + 1) << "neither the live file nor its backup reads";
            on_disk = *backup;
            continue;
        }
        ASSERT_TRUE(*live == last || *live == last + 1) << "the live file holds save " << *live;
        ASSERT_TRUE(backup == *live - 1 || backup == *live) << "the backup holds save " << backup.value_or(-1);
        on_disk = *live;
    }
    std::cout << "[          ] " << kills << " kills, " << on_disk - 2 << " saves\n";
    EXPECT_GE(kills, 300) << "too few kills within the time budget";
    EXPECT_EQ(live_missing, 0) << "the live file was missing after " << live_missing << " of " << kills << " kills";
    // Whatever the last kill left half done, the next whole save tidies it away.
    ASSERT_TRUE(progress::write_protected_json(file, {{"number", on_disk + 1}}, true).ok);
    EXPECT_EQ(folder_names(dir.path()), (std::set<std::string>{"career.dat", "career.dat.bak"}));
    EXPECT_EQ(saved_number(file.string() + ".bak"), on_disk);
}

TEST(ProgressStorageCrash, ASaveAfterOneKilledBetweenItsRenamesLeavesNoStrayName) {
    TempDir dir;
    const fs::path file = dir / "career.dat";
    ASSERT_TRUE(progress::write_protected_json(file, {{"number", 1}}, true).ok);
    ASSERT_TRUE(progress::write_protected_json(file, {{"number", 2}}, true).ok);
    // Killed after the backup became a second name for the live file, before the new save replaced it.
    fs::remove(file.string() + ".bak");
    fs::create_hard_link(file, file.string() + ".bak");
    quelvar::testing::write_file(file.string() + ".tmp", "half a save");

    ASSERT_TRUE(progress::write_protected_json(file, {{"number", 3}}, true).ok);

    EXPECT_EQ(folder_names(dir.path()), (std::set<std::string>{"career.dat", "career.dat.bak"}));
    EXPECT_EQ(saved_number(file), 3);
    EXPECT_EQ(saved_number(file.string() + ".bak"), 2);
}

}  // namespace
