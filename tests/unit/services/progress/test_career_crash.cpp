// The career saved by a program that is killed with SIGKILL at random instants, again and again:
// after every kill the start-up load (with its backup and shadow recovery) must find the last
// whole save or the one in flight, never an older one and never a fresh career.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/looping_program.h"
#include "fixtures/temp_dir.h"
#include "services/progress/career.h"
#include "fixtures/test_paths.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using namespace std::chrono_literals;
using quelvar::testing::LoopingProgram;
using quelvar::testing::TempDir;

TEST(CareerSaveCrash, EveryKillLeavesTheLastOrTheInFlightCareerToLoad) {
    // A fixed number of kills, however long they take: a slow or busy machine makes the test
    // slower, never weaker.
    constexpr int kKills = 200;
    TempDir dir;
    const fs::path user = quelvar::testing::make_dir(dir / "user");
    const fs::path roaming = quelvar::testing::make_dir(dir / "roaming");
    const progress::CareerFiles files{user / "tournament_progress.qvsave", user / "tournament_progress.qvsave",
                                      roaming / "pipeline_state.dat"};
    ASSERT_TRUE(progress::write_career(files, {{"save_seq", 1}}).live.ok);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 8000);

    long long loaded = 1;
    int kills = 0;
    std::vector<std::string> rows_seen;
    while (kills < kKills) {
        LoopingProgram loop(quelvar::test_paths::career_save_loop(), {user.string(), roaming.string(), std::to_string(loaded + 1)});
        ASSERT_TRUE(loop.started());
        ASSERT_NE(loop.read_output("ready\n", 10s).find("ready\n"), std::string::npos) << "the save loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_TRUE(loop.kill()) << "the save loop ended on its own: " << loop.read_output("", 0ms);
        ++kills;

        const long long last = quelvar::testing::last_reported_number(loop.read_output("\xff", 1s)).value_or(loaded);
        SCOPED_TRACE("kill " + std::to_string(kills) + ", last whole save " + std::to_string(last));
        std::vector<std::string> log;
        const progress::CareerRecovery recovery =
            progress::recover_career(files, [&log](const std::string& line) { log.push_back(line); });
        ASSERT_TRUE(recovery.document) << "a fresh career after row " << recovery.plan.row;
        const long long seq = progress::sequence_number(*recovery.document, "save_seq");
        ASSERT_TRUE(seq == last || seq == last + 1) << "loaded save " << seq << " by row " << recovery.plan.row;
        ASSERT_FALSE(recovery.plan.hold_saves);
        ASSERT_FALSE(recovery.plan.reset_notice);
        if (std::find(rows_seen.begin(), rows_seen.end(), recovery.plan.row) == rows_seen.end()) {
            rows_seen.push_back(recovery.plan.row);
        }
        loaded = seq;
    }
    std::string rows;
    for (const auto& row : rows_seen) rows += " " + row;
    std::cout << "[          ] " << kills << " kills, " << loaded - 1 << " saves, recovery rows:" << rows << "\n";
}

}  // namespace
