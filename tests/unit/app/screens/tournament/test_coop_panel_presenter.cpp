// The co-op settings panel's presenter over a running hub: the panel built on its own, the
// co-op record set in the hub for each role and phase, the panel driven by clicks, and the
// career file on disk read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/coop_panel_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/manual_scheduler.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/tournament/coop_settings_panel.h"

namespace coop_panel_presenter_test {

using nlohmann::ordered_json;
using quelvar::app::tournament::CoopPanelPresenter;
using quelvar::app::tournament::TournamentViewState;
using quelvar::testing::LogCapture;
using quelvar::testing::ManualScheduler;
using quelvar::testing::write_file;
using quelvar::ui::BoxResult;
using quelvar::ui::WidgetSetTally;
using quelvar::ui::tournament::CoopSettingsPanel;
using namespace quelvar::testing::app;

// Starting from an explicit array keeps the result a list even when no names are given. The order
// matters to tests that treat the first entry as the organizer.
ordered_json roster(std::initializer_list<const char*> names) {
    ordered_json list = ordered_json::array();
    for (const char* name : names) list.push_back({{"nickname", name}});
    return list;
}

// The rows a spin draws: a stage code carries their ids.
const ordered_json kDrawn = {{"car", {{"ID", "ks_ferrari"}}},
                             {"track", {{"ID", "monza"}, {"ID_layout", ""}}},
                             {"weather", {{"ID", "3_clear"}}},
                             {"sun", "14:00"}};

// One co-op record per role and phase, as the co-op flows leave them.
ordered_json organizer_setup() {
    // There is no session id, roster, result or last_hint here. The hint shown for it therefore
    // has to be computed, and a change of role has nothing to lose.
    return {{"role", "organizer"}, {"phase", "setup"}, {"session_id", ""}, {"player_count", 3}};
}
ordered_json organizer_tournament() {
    // Ada comes first in the roster and already has a result for stage 2 of 5, which agrees with
    // the remembered hint about the organizer's race being done.
    return {{"role", "organizer"},
            {"phase", "tournament"},
            {"session_id", "s-77"},
            {"player_count", 3},
            {"current_stage", 2},
            {"stage_count", 5},
            {"participants", roster({"Ada", "Bo", "Cy"})},
            {"current_stage_results", {{"Ada", {{"position", 2}, {"time", 611.2}, {"restarts", 0}}}}},
            {"last_hint", {{"key", "coop_hint_organizer_race_done"}, {"kwargs", ordered_json::object()}}}};
}
ordered_json organizer_complete() {
    // Built on the running tournament so that the roster and session id are still there: the
    // restart test compares both before and after.
    ordered_json record = organizer_tournament();
    record["phase"] = "complete";
    record["last_hint"] = {{"key", "coop_hint_organizer_finished"}, {"kwargs", ordered_json::object()}};
    return record;
}
ordered_json participant_racing() {
    // A participant's record holds its own name and the last standings instead of a roster.
    // stage_results is empty, so no stage is finished yet.
    return {{"role", "participant"},
            {"phase", "racing"},
            {"session_id", "s-77"},
            {"player_count", 3},
            {"participant_name", "Bo"},
            {"stage_results", ordered_json::array()},
            {"last_standings", {{{"p", "Ada"}, {"pts", 12}}, {{"p", "Bo"}, {"pts", 9}}}},
            {"last_hint", {{"key", "coop_hint_participant_stage_ready"}, {"kwargs", ordered_json::object()}}}};
}
ordered_json participant_complete() {
    ordered_json record = participant_racing();
    record["phase"] = "complete";
    // One finished stage gives a role change something to drop, which is what brings up the
    // question. The explicit array() keeps the single entry from being taken as the object itself.
    record["stage_results"] = ordered_json::array({{{"stage", 1}, {"position", 1}}});
    return record;
}

// Each test gets a fresh hub, panel and presenter. Tests put a record into the hub with use(), act
// through the panel or the presenter, then compare the panel with the hub's memory and with the
// saved file.
class CoopPanelPresenterTest : public HubTest {
protected:
    void SetUp() override {
        // The texts and the locale have to be on disk before the hub starts, so that its tr() and
        // the panel draw from the same English strings.
        sandbox.use_shipped_assets({"localization.json", "balance_settings.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.start_hub();
        panel = std::make_unique<CoopSettingsPanel>();
        panel->resize(1000, 150);
        auto timers = std::make_unique<ManualScheduler>();
        // The raw pointer is taken before the scheduler is moved into the presenter. It lets a
        // test advance time by hand, and it must not be used once that presenter is reset.
        clock = timers.get();
        presenter = std::make_unique<CoopPanelPresenter>(app(), *panel, view, std::move(timers));
    }
    void TearDown() override {
        // The presenter was given references to both the panel and the hub, so it has to go first,
        // and the hub goes last.
        presenter.reset();
        panel.reset();
        sandbox.hub.reset();
    }

    // The hub in co-op mode with `record`, saved, and the panel refreshed as the screen does.
    void use(ordered_json record, ordered_json selection = ordered_json::object()) {
        // The mode flag has to be set before the refresh, since outside co-op the presenter leaves
        // the panel as it is.
        app().coop.coop_mode_active = true;
        app().progress.coop_progress = std::move(record);
        // Slots are merged into the hub's selection, not replaced. A second use() without a
        // selection therefore keeps the rows of an earlier one in the same test.
        for (const auto& [slot, value] : selection.items()) app().tournament.current_selection[slot] = value;
        app().save_tournament();
        refresh_all();
    }
    void refresh_all() {
        presenter->refresh_localization();
        presenter->refresh();
    }
    // Reads the career file and not the hub's memory, so a check on it also proves that the change
    // was saved. A career without the record gives null.
    ordered_json saved_session() { return sandbox.saved_career().value("coop_progress", ordered_json()); }
    std::string hint() const { return panel->hint_text(); }
    std::string tr(const char* key) { return app().tr(key); }
    // The player opens the menu and picks the row with `label`.
    void pick(quelvar::ui::Dropdown& menu, const std::string& label) {
        menu.showPopup();
        auto* popup = menu.list_popup();
        // The popup may need several event loop turns before its rows exist, so the click has to
        // wait for them.
        ASSERT_TRUE(pump_until([&] { return popup->isVisible() && popup->rows_built(); }));
        const int row = menu.findText(QString::fromStdString(label));
        // findText gives -1 for an unknown label. A failed ASSERT leaves just this helper, and the
        // calling test goes on.
        ASSERT_GE(row, 0) << label;
        QTest::mouseClick(popup->rows().at(static_cast<std::size_t>(row)), Qt::LeftButton);
    }
    std::vector<std::string> logged(const LogCapture& log, const std::string& part) const {
        std::vector<std::string> out;
        for (const std::string& line : log.texts())
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }

    std::unique_ptr<CoopSettingsPanel> panel;
    // Handed to the presenter and not changed by the tests here, so the panel is drawn against the
    // default view state.
    TournamentViewState view;
    ManualScheduler* clock = nullptr;
    std::unique_ptr<CoopPanelPresenter> presenter;
};

TEST_F(CoopPanelPresenterTest, EachRoleAndPhaseAsThePlayerSeesIt) {
    struct Row {
        const char* picture;
        ordered_json record;
        bool role_menu;
        bool count_menu;
        bool copy;
        bool start_shown;
        bool restart_shown;
        const char* hint_key;
    };
    // The flags follow the order of the struct: role menu, count menu, copy, start, restart. The
    // two menus are open in set-up alone, and the participant row has neither copy nor start.
    const Row rows[] = {
        {"tournament_coop_panel_organizer_setup", organizer_setup(), true, true, true, true, false,
         "coop_hint_organizer_setup"},
        {"tournament_coop_panel_organizer_tournament", organizer_tournament(), false, false, true, true, false,
         "coop_hint_organizer_race_done"},
        {"tournament_coop_panel_participant_racing", participant_racing(), false, false, false, false, false,
         "coop_hint_participant_stage_ready"},
        {"tournament_coop_panel_complete", organizer_complete(), false, false, true, true, true,
         "coop_hint_organizer_finished"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        // The rows share one panel, so each refresh also has to undo the row before it. For
        // example, the start button hidden for the participant has to come back for the completed
        // organizer.
        use(row.record, kDrawn);
        EXPECT_EQ(panel->role_menu()->isEnabled(), row.role_menu);
        EXPECT_EQ(panel->player_count_menu()->isEnabled(), row.count_menu);
        // The session's count where it cannot be edited, else the count last chosen (2).
        EXPECT_EQ(panel->player_count_menu()->currentText().toStdString(),
                  tr(row.count_menu ? "coop_player_count_2" : "coop_player_count_3"));
        EXPECT_EQ(panel->sync_button()->isEnabled(), row.copy);
        // The panel is not shown by this test, so isVisible() would be false for its children.
        // isVisibleTo() asks whether the button would appear once the panel does.
        EXPECT_EQ(panel->start_button()->isVisibleTo(panel.get()), row.start_shown);
        EXPECT_EQ(panel->restart_button()->isVisibleTo(panel.get()), row.restart_shown);
        EXPECT_EQ(panel->role_menu()->currentText().toStdString(),
                  tr(row.record["role"] == "participant" ? "coop_role_participant" : "coop_role_organizer"));
        // The set-up hint names the copy button, so the expected text needs its label. The
        // argument is passed for each row, though other tests match the race-done and stage-ready
        // hints without it.
        EXPECT_EQ(hint(), app().tr(row.hint_key, {{"sync_button", tr("btn_coop_sync_code")}}));
        EXPECT_EQ(panel->title_label()->text().toStdString(), tr("coop_settings_title"));
        quelvar::testing::save_to_gallery(*panel, row.picture);
    }
}

TEST_F(CoopPanelPresenterTest, OrganizerCompleteOffersANewTournamentAndTheRestart) {
    use(organizer_complete());
    EXPECT_EQ(panel->start_button()->text().toStdString(), tr("btn_coop_new_tournament"));
    EXPECT_TRUE(panel->start_button()->isEnabled());
    EXPECT_EQ(panel->restart_button()->text().toStdString(), tr("btn_coop_restart_tournament"));
    // A copy, because the click below changes the hub's own record.
    const ordered_json before = app().progress.coop_progress;
    QTest::mouseClick(panel->restart_button(), Qt::LeftButton);
    // A restart goes straight back to the tournament phase with the same players, skipping the
    // set-up. The new session id is what separates it from the finished one.
    EXPECT_EQ(saved_session()["phase"], "tournament");
    EXPECT_EQ(saved_session()["participants"], before["participants"]);
    EXPECT_NE(saved_session()["session_id"], before["session_id"]) << "the old codes no longer match";

    // The restart has replaced the finished record, so it is put back before the other button is
    // tried.
    use(organizer_complete());
    QTest::mouseClick(panel->start_button(), Qt::LeftButton);
    EXPECT_EQ(saved_session()["phase"], "setup") << "a new tournament starts from a fresh set-up";
    EXPECT_EQ(saved_session()["session_id"], "");
    EXPECT_FALSE(saved_session().contains("participants"));
}

TEST_F(CoopPanelPresenterTest, AnUnchangedRefreshSetsNoWidget) {
    use(organizer_tournament(), kDrawn);
    // Created after use() has drawn the panel, so that the first drawing is not counted. The full
    // refresh and the plain one that follow must both find nothing to change.
    const WidgetSetTally tally;
    refresh_all();
    presenter->refresh();
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(CoopPanelPresenterTest, OutsideCoopTheRefreshLeavesThePanel) {
    use(participant_racing());
    app().coop.coop_mode_active = false;
    // This record would open the role menu if it were drawn. The menu was closed for the racing
    // participant and has to stay closed, which shows that the refresh stopped at the mode flag.
    app().progress.coop_progress = organizer_setup();
    const WidgetSetTally tally;
    presenter->refresh();
    EXPECT_EQ(tally.sets(), 0u);
    EXPECT_FALSE(panel->role_menu()->isEnabled());
}

TEST_F(CoopPanelPresenterTest, TheCopiedFlashLastsAndRestoresOnce) {
    use(organizer_tournament(), kDrawn);
    // Taken after use() has saved, so a later difference in the file could come only from the
    // flash.
    const std::string before = sandbox.career_bytes();
    // False means that this is not the first invite: the line flashes for a while and then goes
    // back. With true the invite hint is shown and kept.
    presenter->show_hint_after_copy(false);
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
    // Never remembered, never saved.
    EXPECT_EQ(sandbox.career_bytes(), before);
    EXPECT_EQ(app().progress.coop_progress["last_hint"]["key"], "coop_hint_organizer_race_done");

    clock->advance(1000);
    presenter->show_hint_after_copy(false);  // a second press starts the 2500 ms again
    // One entry with the full 2500 ms shows that the second press replaced the first timer. Had
    // the first one stayed, a second delay would be listed beside it.
    EXPECT_EQ(clock->timed_delays(), std::vector<long long>{2500});
    // This is 3499 ms after the first press and 2499 ms after the second. The flash still showing
    // proves that its end is counted from the second press.
    clock->advance(2499);
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
    // A text refresh during the flash draws the flash again and keeps its timer.
    presenter->_refresh_coop_hint();
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
    EXPECT_TRUE(presenter->copied_flash_pending());
    // The last millisecond completes the 2500, and the remembered hint comes back with no timer
    // left behind.
    clock->advance(1);
    EXPECT_EQ(hint(), tr("coop_hint_organizer_race_done"));
    EXPECT_FALSE(presenter->copied_flash_pending());
    EXPECT_EQ(clock->timed_pending(), 0u);
    EXPECT_EQ(saved_session()["last_hint"]["key"], "coop_hint_organizer_race_done");
}

TEST_F(CoopPanelPresenterTest, ANewHintCancelsTheFlash) {
    use(organizer_tournament(), kDrawn);
    presenter->show_hint_after_copy(false);
    // The call goes through the hub, so this also covers the path from the hub to the presenter.
    app()._coop_show_hint("coop_hint_organizer_stage_complete");
    EXPECT_EQ(hint(), tr("coop_hint_organizer_stage_complete"));
    EXPECT_EQ(clock->timed_pending(), 0u);
    // Well past the 2500 ms of the flash. A timer left running would have put the older hint back
    // over the new one.
    clock->advance(5000);
    EXPECT_EQ(hint(), tr("coop_hint_organizer_stage_complete"));
    EXPECT_EQ(saved_session()["last_hint"]["key"], "coop_hint_organizer_stage_complete");

    presenter->show_hint_after_copy(false);
    // Clearing has to stop the timer as well, or the old hint would return to a line that was just
    // emptied.
    presenter->clear_coop_hint();
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(clock->timed_pending(), 0u);
}

TEST_F(CoopPanelPresenterTest, TheFirstInviteIsKeptNotFlashed) {
    use(organizer_setup());
    presenter->show_hint_after_copy(true);
    // Unlike the flash, this hint starts no timer and is stored as last_hint, so it can be shown
    // again later.
    EXPECT_EQ(hint(), tr("coop_hint_organizer_invite_sent"));
    EXPECT_EQ(clock->timed_pending(), 0u);
    EXPECT_EQ(saved_session()["last_hint"]["key"], "coop_hint_organizer_invite_sent");
}

TEST_F(CoopPanelPresenterTest, ACopyThatCopiedNothingShowsAndKeepsNothing) {
    use(organizer_complete());
    const std::string before = sandbox.career_bytes();
    ASSERT_TRUE(panel->sync_button()->isEnabled());
    // Copying the final code again changes nothing stored; the line flashes the copy.
    QTest::mouseClick(panel->sync_button(), Qt::LeftButton);
    // The clipboard is decoded to make sure that the final code was really copied, and not just
    // that the line said so.
    const auto decoded = quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
    ASSERT_TRUE(decoded.data);
    EXPECT_EQ((*decoded.data)["bundle_type"], "quelvar_coop_final");
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
    EXPECT_TRUE(presenter->copied_flash_pending());
    EXPECT_EQ(sandbox.career_bytes(), before);

    // The organizer's first invite that was not sent is not announced either.
    use(organizer_setup());
    QTest::mouseClick(panel->sync_button(), Qt::LeftButton);
    // The record is put in without a last_hint, so the key would be in the file only if an
    // announcement had been stored.
    EXPECT_FALSE(saved_session().contains("last_hint"));
}

TEST_F(CoopPanelPresenterTest, StartupRestoreAndTheHubsHintCalls) {
    use(participant_racing());
    // use() has already drawn the hint, so the line is emptied first. The text checked below can
    // then come only from the start-up call.
    panel->set_hint("", std::nullopt);
    app()._restore_coop_hint_on_startup();
    EXPECT_EQ(hint(), tr("coop_hint_participant_stage_ready"));

    // In set-up the computed hint wins over the remembered one.
    ordered_json setup = organizer_setup();
    // The remembered key is one that does not belong to the set-up phase, so the two possible
    // texts differ and the check can tell which was used.
    setup["last_hint"] = {{"key", "coop_hint_organizer_finished"}};
    use(setup);
    app()._restore_coop_hint_on_startup();
    EXPECT_EQ(hint(), app().tr("coop_hint_organizer_setup", {{"sync_button", tr("btn_coop_sync_code")}}));

    app()._coop_clear_hint();
    EXPECT_EQ(hint(), "");
    // Clearing through the hub also removes the remembered hint from the saved record, so a later
    // start has nothing to restore.
    EXPECT_FALSE(saved_session().contains("last_hint"));

    // Outside co-op the start-up leaves the line alone.
    app().coop.coop_mode_active = false;
    // A marker text that no hint uses, so that a write to the line would show.
    panel->set_hint("unchanged", std::nullopt);
    app()._restore_coop_hint_on_startup();
    EXPECT_EQ(hint(), "unchanged");

    // Without the screen the hub's calls reach nothing.
    presenter.reset();
    // The panel outlives the presenter here, so its line can still be read after these calls.
    app()._coop_show_hint("coop_hint_organizer_next_stage");
    app()._coop_clear_hint();
    EXPECT_EQ(hint(), "unchanged");
}

TEST_F(CoopPanelPresenterTest, PickingTheCurrentRoleChangesNothing) {
    // This record holds a finished stage, and the next test shows that leaving its role brings up
    // a question. With no box here, picking the role in force must have stopped before that point.
    use(participant_complete());
    LogCapture log;
    pick(*panel->role_menu(), tr("coop_role_participant"));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(logged(log, "Co-op session not reset").empty());
}

TEST_F(CoopPanelPresenterTest, AnotherRoleAsksBeforeDroppingRosterAndResults) {
    use(participant_complete());
    LogCapture log;
    // Answers are queued before the click that opens the box. The first pick is declined, and the
    // second, further down, is accepted.
    sandbox.boxes.answers.push_back(BoxResult::no);
    pick(*panel->role_menu(), tr("coop_role_organizer"));
    // An ASSERT, because the next line reads the first title and needs one to be there.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(sandbox.boxes.titles().front(), tr("msgbox_confirm_title"));
    EXPECT_TRUE(logged(log, "Co-op session not reset").empty());
    // Declined: the menu shows the role in force again.
    EXPECT_EQ(panel->role_menu()->currentText().toStdString(), tr("coop_role_participant"));

    sandbox.boxes.answers.push_back(BoxResult::yes);
    pick(*panel->role_menu(), tr("coop_role_organizer"));
    // The list of boxes keeps growing, so 2 means one question for each of the two picks.
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(saved_session()["role"], "organizer");
    EXPECT_EQ(saved_session()["phase"], "setup");
    EXPECT_FALSE(saved_session().contains("participants"));
    // The reset replaces the record but does not leave co-op mode.
    EXPECT_TRUE(app().coop.coop_mode_active);
}

TEST_F(CoopPanelPresenterTest, AnEmptyRecordIsResetWithoutAsking) {
    // The set-up record has an empty session id and neither roster nor results, so there is
    // nothing to confirm, and the pick takes effect at once.
    ordered_json record = organizer_setup();
    use(record);
    pick(*panel->role_menu(), tr("coop_role_participant"));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(saved_session()["role"], "participant");
    EXPECT_EQ(saved_session()["session_id"], "");
}

TEST_F(CoopPanelPresenterTest, PlayerCountGoesToTheSelectionAndTheRecord) {
    use(organizer_setup());
    pick(*panel->player_count_menu(), tr("coop_player_count_4"));
    // One pick reaches three places: the hub's selection, the record's player_count, and the
    // career's own coop_player_count.
    EXPECT_EQ(app().coop.coop_player_count_selection, 4);
    EXPECT_EQ(saved_session()["player_count"], 4);
    EXPECT_EQ(sandbox.saved_career()["coop_player_count"], 4);

    // Without a record only the selection changes.
    app().progress.coop_progress = nullptr;
    pick(*panel->player_count_menu(), tr("coop_player_count_2"));
    EXPECT_EQ(app().coop.coop_player_count_selection, 2);
    // Writing a key into a null JSON value would silently turn it into an object. Staying null
    // shows that no count was written to a record that does not exist.
    EXPECT_TRUE(app().progress.coop_progress.is_null());
}

TEST_F(CoopPanelPresenterTest, ApplyHandsOverTheTrimmedCodeAndEmptiesTheField) {
    use(participant_racing());
    QLineEdit& entry = *panel->code_entry();
    EXPECT_FALSE(panel->apply_button()->isEnabled());
    entry.setFocus();
    // Three spaces leave the field filled but blank once trimmed, so Apply has to stay off.
    QTest::keyClicks(&entry, QStringLiteral("   "));
    EXPECT_FALSE(panel->apply_button()->isEnabled());
    LogCapture log;
    // The pasted text has blanks around the code and lands after the three spaces already typed,
    // so trimming has work to do at both ends.
    QApplication::clipboard()->setText(QStringLiteral("  QV1:code \n"));
    QTest::keySequence(&entry, QKeySequence(QKeySequence::Paste));
    EXPECT_TRUE(panel->apply_button()->isEnabled());
    QTest::mouseClick(panel->apply_button(), Qt::LeftButton);
    EXPECT_EQ(boxes(), (std::vector<std::string>{tr("msgbox_error_title") + " | " + tr("coop_error_invalid_code")}))
        << "the trimmed text reached the code exchange";
    // The field is emptied even though the code was refused, and the empty field turns Apply off
    // again.
    EXPECT_EQ(entry.text(), QString());
    EXPECT_FALSE(panel->apply_button()->isEnabled());
}

TEST_F(CoopPanelPresenterTest, TheCopiedFlashPicture) {
    use(organizer_tournament(), kDrawn);
    presenter->show_hint_after_copy(false);
    quelvar::testing::save_to_gallery(*panel, "tournament_coop_panel_hint_copied");
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
}

}  // namespace coop_panel_presenter_test

namespace coop_panel_presenter_test {

// The presenter as the screen makes it, on Qt's own timers.
TEST_F(CoopPanelPresenterTest, OnQtsTimersTheFlashEndsOnItsOwn) {
    presenter.reset();  // its hint calls leave the hub before the new one's arrive
    // Without a scheduler argument the presenter runs on real timers, so clock must not be used
    // from here on.
    presenter = std::make_unique<CoopPanelPresenter>(app(), *panel, view);
    use(organizer_tournament(), kDrawn);
    presenter->show_hint_after_copy(false);
    // Half of the 2500 ms, which leaves room on both sides for a slow machine.
    pump_events(1250);
    EXPECT_EQ(hint(), tr("coop_sync_copied"));
    // The wait ends as soon as the hint is back. The 10 seconds are just an upper limit for a busy
    // machine, not the expected time.
    EXPECT_TRUE(pump_until([&] { return hint() == tr("coop_hint_organizer_race_done"); }, 10000));
    EXPECT_FALSE(presenter->copied_flash_pending());
}

}  // namespace coop_panel_presenter_test
