// The end of a co-op tournament on this machine writes the career (the session complete, its
// points banked, its completion credited) and the co-op leaderboard; so does the booking of the
// machine's own race of the last stage (the stage booked with the credit its result earned, and
// the tournament's row on the leaderboard). Killed at any instant of either, the program must
// start next time with the whole step or with none of it: a session marked complete without its
// points or its leaderboard row tells the player nothing, a leaderboard that holds a win the
// career booked as not finished contradicts the standings, and neither a pasted final code nor a
// race run again can bring them back.
//
// This test program is started again to run only the finisher (the disabled case below): the
// program started over the sandbox, just before the step. For each round it forks a process
// that takes the step from there while the finisher kills it at a random instant; the test then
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
#include "services/progress/result_signature.h"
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

// What the player would find of a step at the next start: the session's phase, the points and
// the completion of the session in the statistics, the local player's own stage results (the
// positions, oldest first), the early wins counted with the star they reach, and the co-op
// leaderboard of the session's preset.
struct FinishFacts {
    std::string phase;
    bool points_banked = false;
    long long points_earned = 0;
    bool completion_credited = false;
    std::vector<long long> own_positions;
    long long early_wins = 0;
    int early_win_stars = 0;
    std::map<std::string, long long> leaderboard;

    bool operator==(const FinishFacts&) const = default;
    std::string describe() const {
        std::string text = "phase " + phase + (points_banked ? ", points banked" : ", points not banked") + " (" +
                           std::to_string(points_earned) + " earned)" +
                           (completion_credited ? ", completion credited" : ", completion not credited") +
                           ", own stages:";
        for (const long long position : own_positions) text += " " + std::to_string(position);
        text += ", " + std::to_string(early_wins) + " early wins (" + std::to_string(early_win_stars) +
                " stars), leaderboard:";
        if (leaderboard.empty()) text += " empty";
        for (const auto& [name, score] : leaderboard) text += " " + name + " " + std::to_string(score);
        return text;
    }
};

// The ways a co-op step is put on disk, each from the state just before it, with the player's
// step (Finish was confirmed where it asks) and what the next start finds when the step has not
// begun and when it is whole. Ada is the local player; 15 points for a win, 12 for second place.
struct Finish {
    const char* name;
    ordered_json session;
    void (*run)(quelvar::app::QuelvarApp&);
    FinishFacts before;
    FinishFacts whole;
    // The race of the last stage on track, as the start of the race leaves it on this machine,
    // and the overlay's signed line of its end in the results file; none for a finish.
    bool race = false;
};

ordered_json final_code() {
    return {{"bundle_type", "quelvar_coop_final"},
            {"session_id", "s-7"},
            {"preset_id", "pro"},
            {"standings", {{{"p", "Ada"}, {"pts", 27}, {"t", 601.5}, {"r", 0}, {"done", true}},
                           {{"p", "Ben"}, {"pts", 24}, {"t", 603.0}, {"r", 0}, {"done", true}}}}};
}

// The three ways a co-op tournament ends on a machine.
const std::vector<Finish>& finishes() {
    static const std::string code = quelvar::progress::encode_coop_bundle(final_code());
    static const std::vector<Finish> all = {
        {"the organizer's final code pasted by a participant", coop_records::participant_done("s-7"),
         [](quelvar::app::QuelvarApp& app) { app.on_coop_apply_code(code); },
         {"awaiting_next", false, 0, false, {1, 2}, 0, 0, {}},
         {"complete", true, 27, true, {1, 2}, 0, 0, {{"Ada", 27}, {"Ben", 24}}}},
        // Only the player's own row: the others' are not known here.
        {"a participant's own Finish", coop_records::participant_done("s-7"),
         [](quelvar::app::QuelvarApp& app) { app.finish_coop_participant_locally(); },
         {"awaiting_next", false, 0, false, {1, 2}, 0, 0, {}},
         {"complete", true, 27, true, {1, 2}, 0, 0, {{"Ada", 27}}}},
        // Every result is in: Finish asks nothing.
        {"the organizer's Finish", coop_records::organizer_last_stage("s-8", true, true),
         [](quelvar::app::QuelvarApp& app) { app.on_coop_next_stage(); },
         {"tournament", false, 0, false, {1, 1}, 0, 0, {}},
         {"complete", true, 30, true, {1, 1}, 0, 0, {{"Ada", 30}, {"Ben", 24}, {"Cy", 18}}}},
    };
    return all;
}

// The booking of the local player's last race, won with a gap: its second early win, which
// reaches the first star of the early wins, and the tournament's total of 30 on the leaderboard.
// A start that finds the race still on track books it as not finished: 15 points on the board.
const std::vector<Finish>& last_stage_bookings() {
    static const std::vector<Finish> all = {
        {"a participant's booking of its last race", coop_records::participant_racing_last_stage("s-9"),
         [](quelvar::app::QuelvarApp& app) { app.check_for_new_results(); },
         {"awaiting_next", false, 0, false, {1, 99}, 1, 0, {{"Ada", 15}}},
         {"awaiting_next", false, 0, false, {1, 1}, 2, 1, {{"Ada", 30}}}, true},
        {"the organizer's booking of its last race", coop_records::organizer_racing_last_stage("s-10"),
         [](quelvar::app::QuelvarApp& app) { app.check_for_new_results(); },
         {"tournament", false, 0, false, {1, 99}, 1, 0, {{"Ada", 15}}},
         {"tournament", false, 0, false, {1, 1}, 2, 1, {{"Ada", 30}}}, true},
    };
    return all;
}

const Finish* finish_named(std::string_view name) {
    for (const auto* table : {&finishes(), &last_stage_bookings()}) {
        for (const Finish& finish : *table) {
            if (finish.name == name) return &finish;
        }
    }
    return nullptr;
}

// The machine just before `finish`: the session saved in co-op mode, on the tournament screen,
// the profile's nickname Ada's; before a race, one early win counted already. With the shipped
// achievements the step reaches stars (a finish its points and a clean tournament, a race's win
// by a gap the early wins), and each star is saved as it is reached.
void lay_out_before(AppSandbox& sandbox, const Finish& finish) {
    sandbox.use_shipped_assets({"localization.json", "balance_settings.json", "achievements.json"});
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    write_file(sandbox.cfg.get_local_profile_path(), R"({"local_nickname": "Ada", "overlay_setup_completed": true})");
    sandbox.start_hub();
    quelvar::app::QuelvarApp& app = sandbox.app();
    app.coop.coop_mode_active = true;
    app.tournament.main_menu_mode = "tournament";
    app.progress.coop_progress = finish.session;
    if (finish.race) app.add_achievement_early_win("pro");
    app.save_tournament();
    sandbox.hub.reset();
}

// The overlay's results file of this machine, in the sandbox.
void use_results_file(AppSandbox& sandbox) { sandbox.cfg.RESULTS_FILE = sandbox.overlay / "results.txt"; }

// The overlay's session key of the race on track.
constexpr const char* kRaceKey = "4242";

// The race of the last stage as its start leaves it: launched under the overlay's session key,
// the game running, the race on track (the career saved so); then the overlay's signed line of
// its end, a win by a gap, appended to the results file. The game stays up: the stage's box waits
// for its exit.
void put_the_race_on_track(AppSandbox& sandbox) {
    quelvar::app::QuelvarApp& app = sandbox.app();
    app.game_session.find_pids = [](std::string_view) { return std::vector<std::int64_t>{4242}; };
    app.tournament.current_session_key = kRaceKey;
    app.launch.pending_stage_start = true;
    app.mark_stage_started();
    const std::string text = std::string("[2024-05-01 18:22:10] WIN (GAP) | Cars: 3 | Pos: 1 | Gap: 4.75s | ") +
                             "Time: 298.5 | Restarts: 0 | Track: Spa | Car: GT3 | Max damage: 0.0% | Max body " +
                             "damage: 0.0% | Session key: " + kRaceKey +
                             " | Session mode: tournament | Lesson:  | Ada | Stage 2/2";
    const fs::path results = sandbox.cfg.RESULTS_FILE;
    const std::string before = fs::exists(results) ? read_file(results) : std::string();
    write_file(results, before + text + std::string(quelvar::progress::RESULT_SIG_SEP) +
                            quelvar::progress::compute_result_signature(text) + "\n");
}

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
    const ordered_json& session = app.progress.coop_progress;
    ordered_json own = session.value("stage_results", ordered_json::array());
    if (app.get_coop_role() == "organizer") {
        own = session.value("all_stage_results", ordered_json::object()).value("Ada", ordered_json::array());
        const ordered_json current = session.value("current_stage_results", ordered_json::object());
        if (current.contains("Ada")) own.push_back(current["Ada"]);
    }
    for (const ordered_json& entry : own) facts.own_positions.push_back(entry.value("position", 0LL));
    facts.early_wins = stats.value("early_wins_count", 0LL);
    facts.early_win_stars = app.get_achievement_star_count("greased_lightning");
    for (const ordered_json& row : app.get_coop_leaderboard_records("pro")) {
        facts.leaderboard[row.value("name", "")] = row.value("score", 0LL);
    }
    sandbox.hub.reset();
    return facts;
}

// Every file the program writes, as it was before the first step: put back before each round.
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

// 100 kills of each step by default, a few seconds each; QUELVAR_COOP_FINISH_KILLS=1000 for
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

// A next start that is neither the step not begun nor the whole step is torn: some of what the
// player finds is the step's and some is not (the leaderboard holds the won stage's total while
// the career booked the race as not finished, the stage booked without its row on the board or
// without the win's credit, a session complete without its points). The facts that differ, each
// as it was found: as after the whole step, as before it, or neither.
std::string how_torn(const FinishFacts& found, const FinishFacts& before, const FinishFacts& whole) {
    std::string text;
    const auto fact = [&](const char* name, auto member) {
        const bool as_before = found.*member == before.*member;
        const bool as_whole = found.*member == whole.*member;
        if (as_before && as_whole) return;
        text += std::string(text.empty() ? "" : ", ") + name +
                (as_whole ? " as whole" : as_before ? " as not begun" : " as neither");
    };
    fact("phase", &FinishFacts::phase);
    fact("points banked", &FinishFacts::points_banked);
    fact("points earned", &FinishFacts::points_earned);
    fact("completion", &FinishFacts::completion_credited);
    fact("own stages", &FinishFacts::own_positions);
    fact("early wins", &FinishFacts::early_wins);
    fact("early win stars", &FinishFacts::early_win_stars);
    fact("leaderboard", &FinishFacts::leaderboard);
    return text;
}

void kill_step_again_and_again(const Finish& finish) {
    AppSandbox sandbox;
    use_results_file(sandbox);
    lay_out_before(sandbox, finish);
    Finisher finisher(sandbox, finish);
    ASSERT_TRUE(finisher.ready());
    // Every file the program writes, as the finisher has them just before the step: put back
    // before each round.
    const WrittenFiles before_files({sandbox.cfg.USER_DATA_DIR, sandbox.cfg.get_pipeline_state_file_path().parent_path()});
    const FinishFacts before = facts_at_next_start(sandbox);
    ASSERT_EQ(before.describe(), finish.before.describe());

    // Steps that run through: what a whole one leaves, and how long one takes.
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
            ASSERT_EQ(after.describe(), whole.describe()) << "two whole steps left different states";
        }
        whole = after;
    }
    ASSERT_EQ(whole.describe(), finish.whole.describe());
    std::sort(took_us.begin(), took_us.end());
    const long long median_us = took_us[took_us.size() / 2];

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Up to a little more than a whole step: every instant of it is hit, and some kills come
    // after it. A busy machine only moves the kills to earlier instants.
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
            ADD_FAILURE() << "kill " << kill << " after " << delay << " us, torn (" << how_torn(found, before, whole)
                          << "): " << found.describe();
        }
    }
    EXPECT_EQ(tally.torn, 0);
    std::cout << "[          ] " << finish.name << ": " << kills_wanted << " kills within " << latest_us
              << " us (a whole one took " << median_us << " us): " << tally.not_begun << " not begun, "
              << tally.whole << " whole (" << tally.after_end << " killed after the end, " << tally.left_to_start
              << " with the leaderboard's rows left to the next start), " << tally.torn << " torn\n";
}

// A leaderboard that cannot be written (another program holds it, say) takes nothing from a
// finish or from the booking of a last race: the rest of it stands, and the next start writes the
// rows the leaderboard missed.
TEST(CoopFinishFault, RowsTheLeaderboardRefusedAreWrittenAtTheNextStart) {
    namespace seam = quelvar::files::testing;
    for (const auto* table : {&finishes(), &last_stage_bookings()}) {
        for (const Finish& finish : *table) {
            SCOPED_TRACE(finish.name);
            AppSandbox sandbox;
            use_results_file(sandbox);
            lay_out_before(sandbox, finish);
            sandbox.start_hub();
            if (finish.race) put_the_race_on_track(sandbox);
            {
                const quelvar::testing::LogCapture log;
                const seam::ScopedWriteFailure refused(
                    seam::FailurePlan::rename_refused().only_for(sandbox.cfg.get_leaderboard_file_path()));
                finish.run(sandbox.app());
                EXPECT_TRUE(log.contains("Co-op leaderboard not updated; the next start tries again")) << log.text();
            }
            EXPECT_EQ(sandbox.app().get_coop_phase(), finish.whole.phase);
            EXPECT_EQ(sandbox.app().get_coop_leaderboard_records("pro"), ordered_json::array());
            sandbox.hub.reset();

            const FinishFacts next = facts_at_next_start(sandbox);
            EXPECT_EQ(next.describe(), finish.whole.describe());
            const std::string written = read_file(sandbox.cfg.get_leaderboard_file_path());
            EXPECT_EQ(facts_at_next_start(sandbox), next) << "a later start changed the step";
            EXPECT_EQ(read_file(sandbox.cfg.get_leaderboard_file_path()), written)
                << "a later start wrote the rows again";
        }
    }
}

TEST(HostileCoopFinish, EveryKillLeavesTheFinishWholeOrNotBegun) {
    for (const Finish& finish : finishes()) {
        SCOPED_TRACE(finish.name);
        kill_step_again_and_again(finish);
    }
}

// The booking of the last race, as participant and as organizer.
TEST(CoopStageBookingFault, EveryKillLeavesTheLastStageBookedWholeOrNotBegun) {
    for (const Finish& booking : last_stage_bookings()) {
        SCOPED_TRACE(booking.name);
        kill_step_again_and_again(booking);
    }
}

// The finisher: the program started over the sandbox the test made, with the tournament screen
// on show, as the player has it before the step (before a booking, with the race on track and
// its line written). Each line it reads is a round: a process forked from here takes the step
// and ends, killed by the finisher after the line's delay in microseconds when that is not
// negative. Nothing else runs meanwhile: the program has no thread but this one, so the fork
// holds all of it.
TEST(HostileCoopFinish, DISABLED_FinishesWhenToldThenWaits) {
    const char* root = std::getenv(kRootEnv);
    const char* which = std::getenv(kFinishEnv);
    if (!root || !which) {
        GTEST_SKIP() << "started by EveryKillLeavesTheFinishWholeOrNotBegun";
    }
    const Finish* finish = finish_named(which);
    ASSERT_NE(finish, nullptr) << which;
    AppSandbox sandbox{fs::path(root)};
    use_results_file(sandbox);
    sandbox.start_hub();
    quelvar::app::QuelvarApp& app = sandbox.app();
    ASSERT_NE(app.ensure_custom_tk_frame("tournament"), nullptr);
    if (finish->race) put_the_race_on_track(sandbox);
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
