// Rows the co-op leaderboard refused (a full disk, a folder that cannot be written) stay owed in
// the machine's co-op record until a write takes them. The players do not wait for that before
// beginning the next tournament: New tournament on the finished session, or Restart with the
// same roster, and the participant joins it by the new invite or by the first stage code. Two
// machines play both tournaments by clicks, one machine's leaderboard refusing every write from
// the end of the first tournament to the second one's last race; at the second Finish it takes
// writes again, and the board on disk must hold each player once, with the best of their two
// tournaments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/log_capture.h"
#include "fixtures/program_runs.h"
#include "unit/app/modes/coop/coop_clicks.h"
#include "unit/app/modes/coop/coop_machine.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_coop_owed_rows {

using coop_machine::Machine;
using nlohmann::ordered_json;
using quelvar::testing::app::pump_events;
namespace mwh = quelvar::testing::main_window_hub;
namespace cn = quelvar::ui::tournament::names;
namespace seam = quelvar::files::testing;

// Ada organizes, Ben joins: invite, confirmation, Start.
void invite_and_start(Machine& organizer, Machine& guest) {
    ASSERT_EQ(organizer.copy().value("bundle_type", ""), "quelvar_coop_invite");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_stage");
    ASSERT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_confirm");
    organizer.paste_and_apply();
    ASSERT_EQ(organizer.app().get_coop_participants().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(coop_clicks::press_when_reachable(organizer.root(), cn::COOP_START_BUTTON));
    ASSERT_EQ(organizer.app().get_coop_phase(), "tournament");
}

// One player's race of every stage: its position and time.
struct Races {
    const char* position;
    const char* time;
};

// One stage raced by both and every result in; Next stage pressed after stage 1, Finish left
// to the caller after stage 2.
void race_stage(Machine& organizer, Machine& guest, int stage, Races ada, Races ben) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_NO_FATAL_FAILURE(coop_clicks::spin_three_times(organizer.app(), organizer.root()));
    ASSERT_EQ(coop_clicks::clipboard_code().value("bundle_type", ""), "quelvar_coop_stage");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "racing");
    ASSERT_NO_FATAL_FAILURE(organizer.race(ada.position, ada.time));
    ASSERT_NO_FATAL_FAILURE(guest.race(ben.position, ben.time));
    ASSERT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_result");
    organizer.paste_and_apply();
    ASSERT_TRUE(organizer.app().coop_all_results_received(organizer.session()));
    if (stage == 1) {
        ASSERT_NO_FATAL_FAILURE(coop_clicks::next_stage(organizer.root()));
    }
}

// The organizer's Finish, and its final code taken on Ben's machine.
void finish(Machine& organizer, Machine& guest) {
    ASSERT_NO_FATAL_FAILURE(coop_clicks::next_stage(organizer.root()));
    ASSERT_EQ(organizer.app().get_coop_phase(), "complete");
    ASSERT_EQ(coop_clicks::clipboard_code().value("bundle_type", ""), "quelvar_coop_final");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "complete");
}

// A machine's co-op board of "pro" as the file on disk holds it: name, score, restarts and
// time of each record, in the file's order.
using BoardRow = std::tuple<std::string, long long, long long, double>;
std::vector<BoardRow> board_on_disk(const Machine& machine) {
    const ordered_json document =
        ordered_json::parse(quelvar::testing::read_file(machine.box.cfg.get_leaderboard_file_path()));
    std::vector<BoardRow> rows;
    const ordered_json::json_pointer list("/seasons/default/presets/pro/coop_leaderboard");
    for (const ordered_json& record : document.value(list, ordered_json::array())) {
        rows.emplace_back(record.value("name", ""), record.value("score", 0LL), record.value("restarts", 0LL),
                          record.value("time", 0.0));
    }
    return rows;
}

// The organizer's way from a finished tournament to the next one with Ben: New tournament,
// and a new invite that Ben takes.
void new_tournament(Machine& organizer, Machine& guest) {
    ASSERT_NO_FATAL_FAILURE(coop_clicks::press_when_reachable(organizer.root(), cn::COOP_START_BUTTON));
    ASSERT_EQ(organizer.app().get_coop_phase(), "setup");
    ASSERT_NO_FATAL_FAILURE(invite_and_start(organizer, guest));
}

// The other way: Restart with the same roster; Ben joins by the first stage code.
void restart_tournament(Machine& organizer, Machine&) {
    ASSERT_NO_FATAL_FAILURE(coop_clicks::press_when_reachable(organizer.root(), cn::COOP_RESTART_BUTTON));
    ASSERT_EQ(organizer.app().get_coop_phase(), "tournament");
}

// Whose board refuses: the organizer's from its Finish of the first tournament (the booking of
// its own last race is on the board already), or the participant's from the booking of its last
// race, which it owes the board as well.
enum class Refusing { organizer, participant };

// Two tournaments, the second begun by `begin_next`, on each machine's board in turn.
void play_two_tournaments(void (*begin_next)(Machine& organizer, Machine& guest)) {
    quelvar::testing::ensure_qapplication();
    for (const Refusing whose : {Refusing::organizer, Refusing::participant}) {
        const bool organizers = whose == Refusing::organizer;
        SCOPED_TRACE(organizers ? "the organizer's board" : "Ben's board");
        Machine organizer("Ada");
        ASSERT_NO_FATAL_FAILURE(organizer.start());
        Machine guest("Ben");
        ASSERT_NO_FATAL_FAILURE(guest.start());
        ASSERT_NO_FATAL_FAILURE(coop_clicks::choose_role(guest.root(), "Participant"));
        Machine& refusing = organizers ? organizer : guest;
        const auto refuse = [&refusing] {
            return std::make_unique<seam::ScopedWriteFailure>(
                seam::FailurePlan::rename_refused().only_for(refusing.box.cfg.get_leaderboard_file_path()));
        };

        // The first tournament: Ben wins both stages (15 + 15), Ada is second in both (12 + 12).
        ASSERT_NO_FATAL_FAILURE(invite_and_start(organizer, guest));
        ASSERT_NO_FATAL_FAILURE(race_stage(organizer, guest, 1, {"2", "302.0"}, {"1", "299.5"}));
        std::unique_ptr<seam::ScopedWriteFailure> refused;
        std::vector<BoardRow> before;
        {
            const quelvar::testing::LogCapture log;
            if (!organizers) {
                before = board_on_disk(refusing);
                refused = refuse();
            }
            ASSERT_NO_FATAL_FAILURE(race_stage(organizer, guest, 2, {"2", "302.0"}, {"1", "299.5"}));
            if (organizers) {
                // The booking of Ada's last race put her 24 on the board; Ben's 30 waits for Finish.
                before = board_on_disk(refusing);
                ASSERT_EQ(before, (std::vector<BoardRow>{{"Ada", 24, 0, 604.0}}));
                refused = refuse();
            }
            ASSERT_NO_FATAL_FAILURE(finish(organizer, guest));
            EXPECT_TRUE(log.contains("Co-op leaderboard not updated; the next start tries again")) << log.text();
        }
        EXPECT_EQ(board_on_disk(refusing), before) << "the board took the first tournament's rows";

        // The next tournament, the other way round: Ada wins both stages, Ben is second in
        // both. The board refuses the bookings of its races, the last one's too.
        ASSERT_NO_FATAL_FAILURE(begin_next(organizer, guest));
        ASSERT_NO_FATAL_FAILURE(race_stage(organizer, guest, 1, {"1", "300.5"}, {"2", "301.25"}));
        ASSERT_NO_FATAL_FAILURE(race_stage(organizer, guest, 2, {"1", "300.5"}, {"2", "301.25"}));
        EXPECT_EQ(board_on_disk(refusing), before);

        // The disk has room again for the organizer's Finish and its final code.
        refused.reset();
        ASSERT_NO_FATAL_FAILURE(finish(organizer, guest));
        const std::vector<BoardRow> expected = {{"Ben", 30, 0, 599.0}, {"Ada", 30, 0, 601.0}};
        EXPECT_EQ(board_on_disk(refusing), expected)
            << "Ben's 30 is the first tournament's, Ada's the second one's; each player once";
        EXPECT_FALSE(refusing.box.saved_career()["coop_progress"].contains("leaderboard_rows_due"))
            << "nothing is owed any more";

        // Nothing left for the next start to write: the board stays as it is.
        const std::string written = quelvar::testing::read_file(refusing.box.cfg.get_leaderboard_file_path());
        ASSERT_NO_FATAL_FAILURE(refusing.restart());
        EXPECT_EQ(quelvar::testing::read_file(refusing.box.cfg.get_leaderboard_file_path()), written);
    }
}

TEST(CoopOwedRows, RowsTheBoardRefusedReachItOnceAfterANewTournament) { play_two_tournaments(new_tournament); }

TEST(CoopOwedRows, RowsTheBoardRefusedReachItOnceAfterARestart) { play_two_tournaments(restart_tournament); }

}  // namespace test_coop_owed_rows
