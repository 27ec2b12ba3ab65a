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

#include "fixtures/looping_program.h"
#include "fixtures/temp_dir.h"
#include "services/progress/storage.h"
#include "fixtures/test_paths.h"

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

// The save loop, started with its output on a pipe.
class SaveLoop : public quelvar::testing::LoopingProgram {
public:
    SaveLoop(const fs::path& save_file, long long first)
        : LoopingProgram(quelvar::test_paths::save_loop(), {save_file.string(), std::to_string(first)}) {}
};

std::optional<long long> last_reported(const std::string& output) {
    return quelvar::testing::last_reported_number(output);
}

TEST(ProgressStorageCrash, AKilledBackedUpSaveAlwaysLeavesALiveFile) {
    // A fixed number of kills, however long they take: a slow or busy machine makes the test
    // slower, never weaker.
    constexpr int kKills = 300;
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
    while (kills < kKills) {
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
