// Two machines in one test: two application objects, each over its own user data and window,
// passing the real code texts through the clipboard by clicks on each tournament screen's copy
// and apply, from the invite to the final code of a two-stage tournament: the participant's role
// picked in the panel's menu, the organizer's spins clicked, each race ended by a signed line
// booked through the object's own result routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>

#include "fixtures/app_sandbox.h"
#include "fixtures/program_runs.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "unit/app/modes/coop/coop_clicks.h"
#include "unit/app/modes/coop/coop_machine.h"
#include "unit/app/modes/coop/coop_records.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_coop_two_machines {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace mwh = quelvar::testing::main_window_hub;
namespace cn = quelvar::ui::tournament::names;

using coop_machine::Machine;

TEST(CoopTwoMachines, AnInviteToTheFinalCodeOfATwoStageTournament) {
    quelvar::testing::ensure_qapplication();
    Machine organizer("Ada");
    ASSERT_NO_FATAL_FAILURE(organizer.start());
    Machine guest("Ben");
    ASSERT_NO_FATAL_FAILURE(guest.start());
    ASSERT_NO_FATAL_FAILURE(coop_clicks::choose_role(guest.root(), "Participant"));
    ASSERT_EQ(guest.app().get_coop_role(), "participant");

    // Invite, confirm, start.
    const ordered_json invite = organizer.copy();
    ASSERT_EQ(invite.value("bundle_type", ""), "quelvar_coop_invite") << organizer.box.boxes.lines().size();
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_stage");
    EXPECT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_confirm");
    organizer.paste_and_apply();
    ASSERT_EQ(organizer.app().get_coop_participants().size(), 2u);
    mwh::click_control_in(organizer.root(), cn::COOP_START_BUTTON);
    pump_events(20);
    ASSERT_EQ(organizer.app().get_coop_phase(), "tournament");

    for (int stage = 1; stage <= 2; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        ASSERT_NO_FATAL_FAILURE(coop_clicks::spin_three_times(organizer.app(), organizer.root()));
        const ordered_json stage_code = coop_clicks::clipboard_code();
        ASSERT_EQ(stage_code.value("bundle_type", ""), "quelvar_coop_stage");
        EXPECT_EQ(stage_code["stage"], stage);
        guest.paste_and_apply();
        ASSERT_EQ(guest.app().get_coop_phase(), "racing");

        ASSERT_NO_FATAL_FAILURE(organizer.race(stage == 1 ? "1" : "3", "300.5"));
        EXPECT_EQ(organizer.session()["current_stage_results"]["Ada"]["position"], stage == 1 ? 1 : 3);
        ASSERT_NO_FATAL_FAILURE(guest.race(stage == 1 ? "2" : "1", "301.25"));
        ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_next");
        EXPECT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_result");
        organizer.paste_and_apply();
        EXPECT_TRUE(organizer.app().coop_all_results_received(organizer.session()));
        ASSERT_NO_FATAL_FAILURE(coop_clicks::next_stage(organizer.root()));
    }
    ASSERT_EQ(organizer.app().get_coop_phase(), "complete");
    const ordered_json final_code = coop_clicks::clipboard_code();
    ASSERT_EQ(final_code.value("bundle_type", ""), "quelvar_coop_final");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "complete");

    // Both machines show the same final standings; each leaderboard holds its finished rows.
    EXPECT_EQ(guest.session()["last_standings"], final_code["standings"]);
    EXPECT_EQ(organizer.app().get_coop_leaderboard_records("pro").size(), 2u);
    EXPECT_EQ(guest.app().get_coop_leaderboard_records("pro").size(), 2u);

    // Each object started again over its own user data holds the same session.
    const ordered_json organizer_session = organizer.session();
    const ordered_json guest_session = guest.session();
    const std::string organizer_spin = coop_clicks::roll_caption(organizer.root());
    const std::string guest_spin = coop_clicks::roll_caption(guest.root());
    EXPECT_EQ(guest_spin, guest.app().tr("btn_roll") + " 0/3");
    ASSERT_NO_FATAL_FAILURE(organizer.restart());
    ASSERT_NO_FATAL_FAILURE(guest.restart());
    EXPECT_EQ(organizer.app().progress.coop_progress["session_id"], organizer_session["session_id"]);
    EXPECT_EQ(guest.app().progress.coop_progress["session_id"], guest_session["session_id"]);
    EXPECT_EQ(guest.app().progress.coop_progress["last_standings"], guest_session["last_standings"]);
    EXPECT_EQ(coop_clicks::roll_caption(organizer.root()), organizer_spin);
    EXPECT_EQ(coop_clicks::roll_caption(guest.root()), guest_spin);
}

TEST(CoopTwoMachines, AStageOneCodeJoinsAPlayerWhoNeverAppliedTheInvite) {
    quelvar::testing::ensure_qapplication();
    Machine organizer("Ada");
    ASSERT_NO_FATAL_FAILURE(organizer.start());
    Machine guest("Ben");
    ASSERT_NO_FATAL_FAILURE(guest.start());

    // Ben's confirm is in on the organizer's side; Ben's machine never saw the invite.
    organizer.app().progress.coop_progress = coop_records::organizer_session("setup", "Ada", "Ben");
    organizer.app().save_tournament();
    organizer.app()._coop_refresh_ui();
    pump_events(20);
    mwh::click_control_in(organizer.root(), cn::COOP_START_BUTTON);
    pump_events(20);
    ASSERT_EQ(organizer.app().get_coop_phase(), "tournament") << organizer.box.boxes.text();
    ASSERT_NO_FATAL_FAILURE(coop_clicks::spin_three_times(organizer.app(), organizer.root()));
    ASSERT_EQ(coop_clicks::clipboard_code().value("bundle_type", ""), "quelvar_coop_stage");
    guest.paste_and_apply();
    const ordered_json joined = guest.session();
    EXPECT_EQ(joined["role"], "participant");
    EXPECT_EQ(joined["session_id"], "s-1");
    EXPECT_EQ(joined["participant_name"], "Ben");
    EXPECT_EQ(joined["organizer_name"], "Ada");
    EXPECT_EQ(joined["phase"], "racing");
    EXPECT_EQ(joined["stage_count"], 2);
    EXPECT_EQ(guest.app().tournament.current_selection["track"]["ID"],
              organizer.app().tournament.current_selection["track"]["ID"]);

    // Started again, the stage's race is still drawn, with no spin left, and ready to race.
    const std::string spin_none = guest.app().tr("btn_roll") + " 0/3";
    EXPECT_EQ(coop_clicks::roll_caption(guest.root()), spin_none);
    ASSERT_NO_FATAL_FAILURE(guest.restart());
    EXPECT_EQ(guest.session()["phase"], "racing");
    EXPECT_EQ(coop_clicks::roll_caption(guest.root()), spin_none);
    EXPECT_TRUE(mwh::enabled_in(guest.root(), cn::START_RACE_BUTTON));
    EXPECT_EQ(guest.app().tournament.current_selection["track"]["ID"],
              organizer.app().tournament.current_selection["track"]["ID"]);
}

// The wrong pastes two players made over one real tournament, each by the panel's copy and
// apply: the participant's own confirmation and the invite it already took, the organizer's
// own stage code, the same confirmation twice; each is refused with what the code is and both
// machines' files stay as they were. The joined participant is told to send its confirmation
// back, and another session's invite asks before it ends the one under way.
TEST(CoopCodeFault, WrongPastesOnBothMachinesAreRefusedByWhatTheCodeIs) {
    quelvar::testing::ensure_qapplication();
    Machine organizer("Ada");
    ASSERT_NO_FATAL_FAILURE(organizer.start());
    Machine guest("Ben");
    ASSERT_NO_FATAL_FAILURE(guest.start());
    ASSERT_NO_FATAL_FAILURE(coop_clicks::choose_role(guest.root(), "Participant"));
    const auto hint = [](Machine& machine) {
        auto* label = mwh::find_in<QLabel>(machine.root(), cn::COOP_MESSAGE_LABEL);
        return label ? label->text().toStdString() : std::string("<no hint line>");
    };
    // One paste refused with the error box of `key`, the career file as it was; the box is
    // pictured as `picture` when one is named.
    // Both windows' boxes are answered by the answerer set up last.
    quelvar::testing::BoxAnswerer& answerer = guest.box.boxes;
    const auto refused = [&answerer](Machine& machine, const std::string& key, const std::string& picture = {}) {
        const std::string career = machine.box.career_bytes();
        const ordered_json session = machine.session();
        const std::size_t before = answerer.size();
        if (!picture.empty()) {
            answerer.hand_to = [picture](quelvar::ui::MessageDialog& box) {
                quelvar::testing::save_to_gallery(box, picture);
                box.choose(quelvar::ui::BoxResult::ok);
            };
        }
        machine.paste_and_apply();
        // Boxes are queued: one still open before it holds this one back.
        EXPECT_TRUE(pump_until([&] { return answerer.size() > before; }, 5000)) << answerer.text();
        pump_events(50);
        answerer.hand_to = {};
        const std::vector<std::string> lines = answerer.lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
                  std::vector<std::string>{machine.app().tr("msgbox_error_title") + " | " +
                                           machine.app().tr(key, {{"nickname", "Ben"}})});
        EXPECT_EQ(machine.session(), session);
        EXPECT_EQ(machine.box.career_bytes(), career);
    };

    const ordered_json invite = organizer.copy();
    ASSERT_EQ(invite.value("bundle_type", ""), "quelvar_coop_invite");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_stage");
    EXPECT_EQ(hint(guest), guest.app().tr("coop_hint_participant_invite_accepted",
                                          {{"sync_button", guest.app().tr("btn_coop_sync_code")}}));
    EXPECT_NE(hint(guest).find("confirmation code"), std::string::npos) << hint(guest);
    quelvar::testing::save_to_gallery(guest.root(), "coop_participant_invite_accepted");
    // The invite again, now that it is taken.
    refused(guest, "coop_error_already_joined");

    ASSERT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_confirm");
    refused(guest, "coop_error_own_confirm");
    organizer.paste_and_apply();
    ASSERT_EQ(organizer.app().get_coop_participants().size(), 2u);
    refused(organizer, "coop_error_confirm_already_joined");

    mwh::click_control_in(organizer.root(), cn::COOP_START_BUTTON);
    pump_events(20);
    ASSERT_NO_FATAL_FAILURE(coop_clicks::spin_three_times(organizer.app(), organizer.root()));
    ASSERT_EQ(coop_clicks::clipboard_code().value("bundle_type", ""), "quelvar_coop_stage");
    refused(organizer, "coop_error_own_stage_code");
    EXPECT_EQ(organizer.app().get_coop_phase(), "tournament");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "racing");

    // Another organizer's invite while the stage is under way: the question, then No.
    const ordered_json other = quelvar::modes::coop::coop_create_invite("s-other", "pro", 2, "Cid", 2, {}).invite;
    QApplication::clipboard()->setText(QString::fromStdString(quelvar::progress::encode_coop_bundle(other)));
    const std::string career = guest.box.career_bytes();
    answerer.hand_to = [](quelvar::ui::MessageDialog& box) {
        quelvar::testing::save_to_gallery(box, "coop_box_replace_session");
        box.choose(quelvar::ui::BoxResult::no);
    };
    guest.paste_and_apply();
    answerer.hand_to = {};
    EXPECT_EQ(answerer.lines().back(),
              guest.app().tr("msgbox_confirm_title") + " | " + guest.app().tr("coop_replace_session_confirm"));
    EXPECT_EQ(guest.app().get_coop_phase(), "racing");
    EXPECT_EQ(guest.box.career_bytes(), career);
}

}  // namespace test_coop_two_machines
