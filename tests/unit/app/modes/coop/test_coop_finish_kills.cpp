// The end of a co-op tournament on this machine writes the career (the session complete, its
// points banked, its completion credited) and the co-op leaderboard. Killed at any instant of
// it, the program must start next time with the whole finish or with none of it: a session
// marked complete without its points or its leaderboard row tells the player nothing, and a
// pasted final code cannot bring them back.
//
// This test program is started again to run only the finisher (the disabled case below): the
// program started over the sandbox, just before the finish. For each round it forks a process
// that finishes from there while the finisher kills it at a random instant; the test then
// judges what the next start of the program finds. A fork costs a millisecond where a start
// costs a tenth of a second, and each round begins from the same started program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/log_capture.h"
#include "fixtures/looping_program.h"
#include "fixtures/scoped_env.h"
#include "services/progress/coop_codes.h"
#include "services/progress/storage.h"
#include "unit/app/modes/coop/coop_records.h"

namespace coop_finish_kill_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using quelvar::testing::LoopingProgram;
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::write_file;
using quelvar::testing::app::AppSandbox;

// Set for the program a round starts: the sandbox it finishes in, and which finish.
constexpr const char* kRootEnv = "QUELVAR_COOP_FINISH_ROOT";
constexpr const char* kFinishEnv = "QUELVAR_COOP_FINISH";
constexpr const char* kFinisherTest = "HostileCoopFinish.DISABLED_FinishesWhenToldThenWaits";
constexpr std::string_view kReady = "coop finish: ready\n";

// The three ways a co-op tournament ends on a machine, each from the state just before it, and
// the player's step that ends it (Finish was confirmed where it asks).
struct Finish {
    const char* name;
    ordered_json session;
    void (*run)(quelvar::app::QuelvarApp&);
    long long points;                            // the local player's, banked
    std::map<std::string, long long> leaderboard;  // the co-op leaderboard's rows afterwards
};

ordered_json final_code() {
    return {{"bundle_type", "quelvar_coop_final"},
            {"session_id", "s-7"},
            {"preset_id", "pro"},
            {"standings", {{{"p", "Ada"}, {"pts", 27}, {"t", 601.5}, {"r", 0}, {"done", true}},
                           {{"p", "Ben"}, {"pts", 24}, {"t", 603.0}, {"r", 0}, {"done", true}}}}};
}

const std::vector<Finish>& finishes() {
    static const std::string code = quelvar::progress::encode_coop_bundle(final_code());
    static const std::vector<Finish> all = {
        {"the organizer's final code pasted by a participant", coop_records::participant_done("s-7"),
         [](quelvar::app::QuelvarApp& app) { app.on_coop_apply_code(code); }, 27, {{"Ada", 27}, {"Ben", 24}}},
        // Only the player's own row: the others' are not known here.
        {"a participant's own Finish", coop_records::participant_done("s-7"),
         [](quelvar::app::QuelvarApp& app) { app.finish_coop_participant_locally(); }, 27, {{"Ada", 27}}},
        // Every result is in: Finish asks nothing.
        {"the organizer's Finish", coop_records::organizer_last_stage("s-8", true, true),
         [](quelvar::app::QuelvarApp& app) { app.on_coop_next_stage(); }, 30, {{"Ada", 30}, {"Ben", 24}, {"Cy", 18}}},
    };
    return all;
}

// The machine just before `finish`: the session saved in co-op mode, on the tournament screen,
// the profile's nickname Ada's. With the shipped achievements the finish reaches stars (its
// points, a clean tournament), and each star is saved as it is reached.
void lay_out_before(AppSandbox& sandbox, const Finish& finish) {
    sandbox.use_shipped_assets({"localization.json", "balance_settings.json", "achievements.json"});
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    write_file(sandbox.cfg.get_local_profile_path(), R"({"local_nickname": "Ada", "overlay_setup_completed": true})");
    sandbox.start_hub();
    quelvar::app::QuelvarApp& app = sandbox.app();
    app.coop.coop_mode_active = true;
    app.tournament.main_menu_mode = "tournament";
    app.progress.coop_progress = finish.session;
    app.save_tournament();
    sandbox.hub.reset();
}

// What the player would find of a finish: the session's phase, the points and the completion
// of the session in the statistics, and the co-op leaderboard of its preset.
struct FinishFacts {
    std::string phase;
    bool points_banked = false;
    long long points_earned = 0;
    bool completion_credited = false;
    std::map<std::string, long long> leaderboard;

    bool operator==(const FinishFacts&) const = default;
    std::string describe() const {
        std::string text = "phase " + phase + (points_banked ? ", points banked" : ", points not banked") + " (" +
                           std::to_string(points_earned) + " earned)" +
                           (completion_credited ? ", completion credited" : ", completion not credited") +
                           ", leaderboard:";
        if (leaderboard.empty()) text += " empty";
        for (const auto& [name, score] : leaderboard) text += " " + name + " " + std::to_string(score);
        return text;
    }
};

bool listed(const ordered_json& ids, const std::string& id) {
    return ids.is_array() && std::find(ids.begin(), ids.end(), ordered_json(id)) != ids.end();
}

// The program started over the sandbox, as the player starts it next, and asked what it holds.
FinishFacts facts_at_next_start(AppSandbox& sandbox) {
    sandbox.start_hub();
    quelvar::app::QuelvarApp& app = sandbox.app();
    FinishFacts facts;
    facts.phase = app.get_coop_phase();
    const std::string id = app.progress.coop_progress.value("session_id", "");
    const ordered_json stats = app.get_current_achievements_local_stats();
    facts.points_banked = listed(stats.value("coop_points_banked_session_ids", ordered_json()), id);
    facts.points_earned = stats.value("coop_tournament_points_earned", 0LL);
    facts.completion_credited = listed(stats.value("coop_completion_credited_session_ids", ordered_json()), id);
    for (const ordered_json& row : app.get_coop_leaderboard_records("pro")) {
        facts.leaderboard[row.value("name", "")] = row.value("score", 0LL);
    }
    sandbox.hub.reset();
    return facts;
}

// Every file the program writes, as it was before the first finish: put back before each round.
class WrittenFiles {
public:
    explicit WrittenFiles(std::vector<fs::path> folders) : folders_(std::move(folders)) {
        for (const fs::path& file : files()) kept_[file] = read_file(file);
    }
    void put_back() const {
        for (const fs::path& file : files()) {
            if (!kept_.contains(file)) fs::remove(file);
        }
        for (const auto& [file, bytes] : kept_) {
            if (!fs::exists(file) || read_file(file) != bytes) write_file(file, bytes);
        }
    }

private:
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const fs::path& folder : folders_) {
            if (!fs::exists(folder)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file()) found.push_back(entry.path());
            }
        }
        return found;
    }
    std::vector<fs::path> folders_;
    std::map<fs::path, std::string> kept_;
};

// 100 kills of each finish by default, a few seconds each; QUELVAR_COOP_FINISH_KILLS=1000 for
// the long run.
int kill_count() {
    const char* asked = std::getenv("QUELVAR_COOP_FINISH_KILLS");
    const int count = asked ? std::atoi(asked) : 0;
    return count > 0 ? count : 100;
}

bool tell(const std::string& line) {
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// What the finisher said of one round.
struct Round {
    long long took_us = 0;  // from the fork to the end of the finish
    bool finished = false;  // the finish ended before any kill
};

// The finisher over `sandbox`, started and ready for its rounds.
class Finisher {
public:
    Finisher(const AppSandbox& sandbox, const Finish& finish)
        : env_({{kRootEnv, sandbox.box.root.path().string()}, {kFinishEnv, finish.name}}),
          program_("/proc/self/exe",
                   {std::string("--gtest_filter=") + kFinisherTest, "--gtest_also_run_disabled_tests"},
                   LoopingProgram::Input::piped) {}

    // Started, and ready once the program is up; a busy machine may take long for that.
    ::testing::AssertionResult ready() {
        if (!program_.started()) return ::testing::AssertionFailure() << "the finisher did not start";
        if (program_.read_output(kReady, 120s).find(kReady) == std::string::npos) {
            return ::testing::AssertionFailure() << "the finisher never said it was ready: " << output();
        }
        return ::testing::AssertionSuccess();
    }
    // One finish, killed `delay_us` after its start, or let run to its end when that is negative.
    ::testing::AssertionResult finish(long long delay_us, Round& round) {
        const std::string heard = "coop finish round " + std::to_string(++rounds_) + ": ";
        if (!program_.send(std::to_string(delay_us) + "\n")) {
            return ::testing::AssertionFailure() << "the finisher is gone: " << output();
        }
        const std::string said = program_.read_output(heard, 120s);
        const std::size_t at = said.find(heard);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "the finisher did not tell how " << heard << "went: " << output();
        }
        const std::string line = said.substr(at + heard.size(), said.find('\n', at) - at - heard.size());
        int finished = -1;
        if (std::sscanf(line.c_str(), "%lld %d", &round.took_us, &finished) != 2 || finished < 0) {
            return ::testing::AssertionFailure() << "the finish ended badly: " << heard << line;
        }
        round.finished = finished == 1;
        return ::testing::AssertionSuccess();
    }

private:
    std::string output() { return program_.read_output("", 0ms); }

    ScopedEnv env_;
    LoopingProgram program_;
    int rounds_ = 0;
};

struct Tally {
    int not_begun = 0;
    int whole = 0;
    int torn = 0;
    int after_end = 0;       // the kill came once the finish was through
    int left_to_start = 0;   // the career held the leaderboard's rows for the next start
};

// The career on disk still holds rows its session owes the co-op leaderboard.
bool rows_left_for_the_next_start(const AppSandbox& sandbox) {
    const auto read = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
    return read.data && read.data->value("coop_progress", ordered_json::object()).contains("leaderboard_rows_due");
}

void kill_finish_again_and_again(const Finish& finish) {
    AppSandbox sandbox;
    lay_out_before(sandbox, finish);
    const WrittenFiles before_files({sandbox.cfg.USER_DATA_DIR, sandbox.cfg.get_pipeline_state_file_path().parent_path()});
    const FinishFacts before = facts_at_next_start(sandbox);
    ASSERT_NE(before.phase, "complete");
    ASSERT_TRUE(!before.points_banked && !before.completion_credited && before.leaderboard.empty())
        << before.describe();
    before_files.put_back();
    Finisher finisher(sandbox, finish);
    ASSERT_TRUE(finisher.ready());

    // Finishes that run through: what a whole one leaves, and how long one takes.
    std::vector<long long> took_us;
    FinishFacts whole;
    for (int round = 0; round < 5; ++round) {
        before_files.put_back();
        Round ran;
        ASSERT_TRUE(finisher.finish(-1, ran));
        ASSERT_TRUE(ran.finished);
        took_us.push_back(ran.took_us);
        const FinishFacts after = facts_at_next_start(sandbox);
        if (round > 0) {
            ASSERT_EQ(after.describe(), whole.describe()) << "two whole finishes left different states";
        }
        whole = after;
    }
    ASSERT_EQ(whole.phase, "complete");
    ASSERT_TRUE(whole.points_banked && whole.points_earned == finish.points && whole.completion_credited)
        << whole.describe();
    ASSERT_EQ(whole.leaderboard, finish.leaderboard) << whole.describe();
    std::sort(took_us.begin(), took_us.end());
    const long long median_us = took_us[took_us.size() / 2];

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Up to a little more than a whole finish: every instant of it is hit, and some kills come
    // after it. A busy machine only moves the kills to earlier steps.
    const long long latest_us = median_us + median_us / 4;
    std::uniform_int_distribution<long long> delay_us(0, latest_us);
    const int kills_wanted = kill_count();
    Tally tally;
    for (int kill = 1; kill <= kills_wanted; ++kill) {
        before_files.put_back();
        const long long delay = delay_us(random);
        Round killed;
        ASSERT_TRUE(finisher.finish(delay, killed));
        if (killed.finished) ++tally.after_end;
        if (rows_left_for_the_next_start(sandbox)) ++tally.left_to_start;
        const FinishFacts found = facts_at_next_start(sandbox);
        if (found == before) {
            ++tally.not_begun;
        } else if (found == whole) {
            ++tally.whole;
        } else {
            ++tally.torn;
            ADD_FAILURE() << "kill " << kill << " after " << delay << " us: " << found.describe();
        }
    }
    EXPECT_EQ(tally.torn, 0);
    std::cout << "[          ] " << finish.name << ": " << kills_wanted << " kills within " << latest_us
              << " us (a whole finish took " << median_us << " us): " << tally.not_begun << " not begun, "
              << tally.whole << " whole (" << tally.after_end << " killed after the end, " << tally.left_to_start
              << " with the leaderboard's rows left to the next start), " << tally.torn << " torn\n";
}

// A leaderboard that cannot be written (another program holds it, say) takes nothing from a
// finish: the rest of it stands, and the next start writes the rows the leaderboard missed.
TEST(CoopFinishFault, RowsTheLeaderboardRefusedAreWrittenAtTheNextStart) {
    namespace seam = quelvar::files::testing;
    for (const Finish& finish : finishes()) {
        SCOPED_TRACE(finish.name);
        AppSandbox sandbox;
        lay_out_before(sandbox, finish);
        sandbox.start_hub();
        {
            const quelvar::testing::LogCapture log;
            const seam::ScopedWriteFailure refused(
                seam::FailurePlan::rename_refused().only_for(sandbox.cfg.get_leaderboard_file_path()));
            finish.run(sandbox.app());
            EXPECT_TRUE(log.contains("Co-op leaderboard not updated; the next start tries again")) << log.text();
        }
        EXPECT_EQ(sandbox.app().get_coop_phase(), "complete");
        EXPECT_EQ(sandbox.app().get_coop_leaderboard_records("pro"), ordered_json::array());
        sandbox.hub.reset();

        const FinishFacts next = facts_at_next_start(sandbox);
        EXPECT_EQ(next.phase, "complete");
        EXPECT_TRUE(next.points_banked && next.points_earned == finish.points && next.completion_credited)
            << next.describe();
        EXPECT_EQ(next.leaderboard, finish.leaderboard) << next.describe();
        const std::string written = read_file(sandbox.cfg.get_leaderboard_file_path());
        EXPECT_EQ(facts_at_next_start(sandbox), next) << "a later start changed the finish";
        EXPECT_EQ(read_file(sandbox.cfg.get_leaderboard_file_path()), written) << "a later start wrote the rows again";
    }
}

TEST(HostileCoopFinish, EveryKillLeavesTheFinishWholeOrNotBegun) {
    for (const Finish& finish : finishes()) {
        SCOPED_TRACE(finish.name);
        kill_finish_again_and_again(finish);
    }
}

// The finisher: the program started over the sandbox the test made, with the tournament screen
// on show, as the player has it before finishing. Each line it reads is a round: a process forked
// from here finishes the tournament and ends, killed by the finisher after the line's delay in
// microseconds when that is not negative. Nothing else runs meanwhile: the program has no thread
// but this one, so the fork holds all of it.
TEST(HostileCoopFinish, DISABLED_FinishesWhenToldThenWaits) {
    const char* root = std::getenv(kRootEnv);
    const char* which = std::getenv(kFinishEnv);
    if (!root || !which) {
        GTEST_SKIP() << "started by EveryKillLeavesTheFinishWholeOrNotBegun";
    }
    AppSandbox sandbox{fs::path(root)};
    sandbox.start_hub();
    quelvar::app::QuelvarApp& app = sandbox.app();
    ASSERT_NE(app.ensure_custom_tk_frame("tournament"), nullptr);
    const auto finish = std::find_if(finishes().begin(), finishes().end(),
                                     [which](const Finish& each) { return std::string_view(each.name) == which; });
    ASSERT_NE(finish, finishes().end()) << which;
    ASSERT_TRUE(tell(std::string(kReady)));
    std::string line;
    for (int round = 1; std::getline(std::cin, line); ++round) {
        const long long delay_us = std::stoll(line);
        ASSERT_EQ(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()), 1)
            << "a thread would be missing from the fork";
        // The finishing process says on its own pipe when the finish is through: its exit, which
        // unmaps a large process, is no part of the time a finish takes.
        int ended[2];
        ASSERT_EQ(::pipe2(ended, O_CLOEXEC), 0);
        const auto forked = std::chrono::steady_clock::now();
        const pid_t finishing = ::fork();
        ASSERT_GE(finishing, 0);
        if (finishing == 0) {
            finish->run(app);
            std::ignore = ::write(ended[1], "d", 1);
            ::_exit(0);
        }
        ::close(ended[1]);
        if (delay_us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
            ::kill(finishing, SIGKILL);
        }
        char said = 0;
        const bool finished = ::read(ended[0], &said, 1) == 1;
        const long long took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - forked).count();
        ::close(ended[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(finishing, &status, 0), finishing);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(tell("coop finish round " + std::to_string(round) + ": " + std::to_string(took) + " " +
                         (finished && (exited || killed) ? "1" : killed ? "0" : "-1") + "\n"));
    }
}

}  // namespace coop_finish_kill_test
