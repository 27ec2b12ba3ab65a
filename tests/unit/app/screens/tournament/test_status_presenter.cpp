// The status panel's presenter over the hub sandbox, with the real panel standalone: the solo
// standings from booked stages, the co-op cards per role and phase, the reset button's state
// and click, the co-op player pick, and refreshes that set nothing when nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/tournament/status_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/tournament/status_panel.h"

namespace status_presenter_test {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::app::tournament::StatusPresenter;
using quelvar::app::tournament::TournamentViewState;
using quelvar::ui::tournament::StatusContent;
using quelvar::ui::tournament::StatusPanel;

// The panel as wide as the main column leaves it.
constexpr int PANEL_WIDTH = 1056;
// The fixture gives the panel this size before each test, so layouts and gallery pictures start
// from the same measures.
constexpr int PANEL_HEIGHT = 330;

// An entry carries no points. The standings work them out from the position, so place 1 shows as
// 15 and place 4 as 7.
ordered_json stage_entry(int stage, int position, double time, int restarts, const char* track, const char* car) {
    return {{"stage", stage},       {"position", position}, {"time", time},
            {"restarts", restarts}, {"track_name", track},  {"car_name", car}};
}

// The three players stand at different points: Ada has two booked stages and a result for the
// current one, Bo has two booked and no current result, Cy has one booked. Which player is viewed
// therefore changes both the card's state and its sums.
ordered_json organizer_record(const char* phase) {
    ordered_json s = ordered_json::parse(R"({
        "role": "organizer", "session_id": "S-1", "player_count": 3, "current_stage": 3, "stage_count": 4,
        "participants": [{"nickname": "Ada", "internal_id": "a"}, {"nickname": "Bo", "internal_id": "b"},
                         {"nickname": "Cy", "internal_id": "c"}],
        "all_stage_results": {
            "Ada": [{"stage": 1, "position": 1, "time": 100.5, "restarts": 0},
                    {"stage": 2, "position": 3, "time": 110.0, "restarts": 2}],
            "Bo":  [{"stage": 1, "position": 2, "time": 101.0, "restarts": 1},
                    {"stage": 2, "position": 1, "time": 98.0, "restarts": 0}],
            "Cy":  [{"stage": 1, "position": 4, "time": 130.0, "restarts": 1}]
        },
        "current_stage_results": {"Ada": {"position": 2, "time": 99.25, "restarts": 1}}
    })");
    // The results are the same in every phase, so a difference between two phases on the panel
    // comes from the phase alone.
    s["phase"] = phase;
    return s;
}

// There is no participants list here, so the menu's names come from last_standings. Bo's own
// stage_results and Bo's standings row agree: place 2 is 12 points, with 101.0 seconds and 1
// restart.
ordered_json participant_record(const char* phase) {
    ordered_json s = ordered_json::parse(R"({
        "role": "participant", "session_id": "S-1", "player_count": 3, "current_stage": 2, "stage_count": 3,
        "participant_name": "Bo",
        "stage_results": [{"position": 2, "time": 101.0, "restarts": 1}],
        "last_standings": [{"p": "Ada", "pts": 15, "t": 100.5, "r": 0, "done": true},
                           {"p": "Bo", "pts": 12, "t": 101.0, "r": 1, "done": true},
                           {"p": "Cy", "pts": 7, "t": 130.0, "r": 1, "done": false}]
    })");
    s["phase"] = phase;
    return s;
}

// Each test gets a started hub, a panel without a window around it and a presenter joining the
// two. Tests change the app's state directly and then call a refresh, since the panel is expected
// to follow on a refresh.
class StatusPresenterTest : public HubTest {
protected:
    void SetUp() override {
        // The tests expect the shipped captions and points, so the real files are in place before
        // the hub starts.
        sandbox.use_shipped_assets({"localization.json", "balance_settings.json"});
        // The virtual call reaches the derived fixture's answer because SetUp runs after
        // construction is complete. From the constructor it would give the base answer.
        sandbox.cfg.DEV_TOOLS_ENABLED = with_dev_tools();
        sandbox.start_hub();
        // Whether the panel has a developer button is settled when it is built, so the
        // configuration must be set by now.
        panel = std::make_unique<StatusPanel>(
            quelvar::app::tournament::status_panel_has_dev_button(app().cfg().DEV_TOOLS_ENABLED));
        panel->resize(PANEL_WIDTH, PANEL_HEIGHT);
        presenter = std::make_unique<StatusPresenter>(app(), *panel, view);
    }
    void TearDown() override {
        // The presenter was built on the panel, so it goes first.
        presenter.reset();
        panel.reset();
    }
    // The player's configuration, unless a developer's fixture says otherwise.
    virtual bool with_dev_tools() const { return false; }
    // Texts first, then content. Tests that change nothing but data call refresh alone.
    void refresh_all() {
        presenter->refresh_localization();
        presenter->refresh();
    }
    // Handling the pending events lets the show and layout events arrive before a test clicks or
    // takes a picture.
    void show() {
        panel->show();
        QCoreApplication::processEvents();
    }
    // Read from the label itself, so the tests check the text the player would see and not the
    // presenter's data.
    std::string value(std::string_view key) const { return panel->card_value(key)->text().toStdString(); }
    std::string caption(std::string_view key) const { return panel->card_caption(key)->text().toStdString(); }
    std::string title() const { return panel->title_label()->text().toStdString(); }
    // The totals are written by hand and must match the two entries: places 1 and 4 give 15 + 7 =
    // 22 points, 100.5 + 121.25 = 221.75 seconds, 0 + 2 = 2 restarts. Stage 3 is the one being
    // raced. Change an entry and the variables have to change with it.
    void book_two_stages_of_five() {
        auto& a = app();
        a.tournament.tournament_started = true;
        a.progress.stage_results = ordered_json::array(
            {stage_entry(1, 1, 100.5, 0, "Monza", "Abarth 500"), stage_entry(2, 4, 121.25, 2, "Spa", "Ferrari 458")});
        a.vars.stage.set(3);
        a.vars.points.set(22);
        a.vars.total_time.set(221.75);
        a.vars.total_restarts.set(2);
        // The stage being raced has no booked entry yet, so its row takes the track from this
        // selection.
        a.tournament.current_selection = {{"track", {{"Name", "Imola"}, {"ID", "imola"}}},
                                          {"car", {{"Name", "BMW M3 E30"}, {"ID", "bmw"}}}};
    }

    // Declared before the presenter that is built with it, so it is destroyed after it.
    TournamentViewState view;
    std::unique_ptr<StatusPanel> panel;
    std::unique_ptr<StatusPresenter> presenter;
};

TEST_F(StatusPresenterTest, BeforeAnyTournamentTheStandingsShowEveryStageNumberAndZeros) {
    refresh_all();
    show();
    EXPECT_EQ(panel->content(), StatusContent::standings);
    EXPECT_EQ(title(), "Tournament standings");
    EXPECT_EQ(panel->standings_header_label("track")->text(), "Track");
    EXPECT_EQ(panel->standings_header_label("score")->text(), "Points");
    const auto& v = panel->standings_canvas()->view();
    // Fatal, because the next check reads the fifth row.
    ASSERT_EQ(v.rows.size(), 5u);
    EXPECT_EQ(v.rows[4].cells, (std::vector<std::string>{"5", "", "", "", "", "", ""}));
    EXPECT_EQ(v.totals.score, "0");
    EXPECT_EQ(v.totals.time, "00:00.000");
    EXPECT_EQ(panel->standings_canvas()->height(), 207);
    EXPECT_EQ(panel->reset_button()->text(), "Reset progress");
    EXPECT_EQ(panel->dev_button(), nullptr) << "a player's panel has no developer button";
    EXPECT_TRUE(panel->player_menu()->isHidden());
    quelvar::testing::save_to_gallery(*panel, "tournament_status_empty");
}

// The cells run stage, status, track, car, score, restarts, time, so index 1 is the status and
// index 4 the score.
TEST_F(StatusPresenterTest, BookedStagesShowInTheStandingsWithTheCurrentStageActive) {
    book_two_stages_of_five();
    refresh_all();
    const auto& v = panel->standings_canvas()->view();
    ASSERT_EQ(v.rows.size(), 5u);
    EXPECT_EQ(v.rows[0].cells,
              (std::vector<std::string>{"1", "Completed", "Monza", "Abarth 500", "15", "0", "01:40.500"}));
    EXPECT_EQ(v.rows[1].cells[4], "7");
    // Row index 2 is stage 3, the value the stage variable was given.
    EXPECT_TRUE(v.rows[2].active);
    EXPECT_EQ(v.rows[2].cells[1], "In progress");
    EXPECT_EQ(v.rows[2].cells[2], "Imola");
    EXPECT_FALSE(v.rows[0].active || v.rows[1].active || v.rows[3].active);
    EXPECT_EQ(v.totals.score, "22");
    EXPECT_EQ(v.totals.restarts, "2");
    // 221.75 seconds is 3 minutes and 41.75 seconds.
    EXPECT_EQ(v.totals.time, "03:41.750");
    EXPECT_EQ(v.totals.label, "Result");

    // Nothing changed: nothing is set, the canvas is not given its rows again.
    quelvar::ui::WidgetSetTally tally;
    refresh_all();
    // The tally was made after the first refresh, so the sets that filled the panel are not in it.
    EXPECT_EQ(tally.sets(), 0u);
    // A booked third stage: only the rows change.
    app().progress.stage_results.push_back(stage_entry(3, 2, 99.0, 0, "Imola", "BMW M3 E30"));
    // The points, time and restarts variables are left alone on purpose of the count below: with
    // them unchanged, the rows are the one thing to set.
    app().vars.stage.set(4);
    quelvar::ui::WidgetSetTally booked;
    presenter->refresh();
    EXPECT_EQ(booked.sets(), 1u) << "the rows, nothing else";
    // Place 2 earns 12.
    EXPECT_EQ(panel->standings_canvas()->view().rows[2].cells[4], "12");
    EXPECT_TRUE(panel->standings_canvas()->view().rows[3].active);
}

// No tournament is running here. The rows come from the completed record stored for the preset,
// which is why none of them is active.
TEST_F(StatusPresenterTest, EveryStageBookedShowsTheFinishedTournament) {
    auto& a = app();
    ordered_json stages = ordered_json::array();
    const char* tracks[] = {"Monza", "Spa-Francorchamps Grand Prix", "Imola", "Nürburgring Nordschleife", "Zandvoort"};
    const char* cars[] = {"Abarth 500 EsseEsse", "Ferrari 458 Italia GT2", "BMW M3 E30 Group A",
                          "Porsche 911 GT3 Cup 2017", "Lotus Exos 125"};
    const int places[] = {1, 3, 2, 6, 1};
    // The entries add up to the record's own totals: the times run 95.0, 102.125, 109.25, 116.375
    // and 123.5, together 546.25, and the restarts 0, 1, 0, 1, 0 make 2.
    for (int i = 0; i < 5; ++i)
        stages.push_back(stage_entry(i + 1, places[i], 95.0 + i * 7.125, i % 2, tracks[i], cars[i]));
    // Place 6 would earn 5. Abandoned, it earns 0, so the score is 15 + 9 + 12 + 0 + 15 = 51 and
    // not 56.
    stages[3]["abandoned"] = true;
    // The mode id is read from the app, so the record fits whichever leaderboard mode is selected.
    a.set_completed_tournament_for_preset("pro", {{"season_id", "default"},
                                                  {"preset_id", "pro"},
                                                  {"mode_id", a.tournament.selected_leaderboard_mode},
                                                  {"score", 51},
                                                  {"time_seconds", 546.25},
                                                  {"restarts", 2},
                                                  {"stages", stages},
                                                  {"finished_at", "2024-05-01T10:00:00"}});
    refresh_all();
    show();
    const auto& v = panel->standings_canvas()->view();
    ASSERT_EQ(v.rows.size(), 5u);
    for (const auto& row : v.rows) {
        EXPECT_FALSE(row.active);
        EXPECT_FALSE(row.cells[1].empty());
    }
    EXPECT_EQ(v.rows[3].cells[4], "0") << "an abandoned stage scores nothing";
    EXPECT_EQ(v.totals.score, "51");
    // 546.25 seconds is 9 minutes and 6.25 seconds.
    EXPECT_EQ(v.totals.time, "09:06.250");
    quelvar::testing::save_to_gallery(*panel, "tournament_status_standings_full");
}

TEST_F(StatusPresenterTest, ResetIsDisabledWhileBusyAndItsClickAsksBeforeResetting) {
    book_two_stages_of_five();
    struct Busy {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*set)(quelvar::app::QuelvarApp&, bool);
    };
    const Busy flags[] = {
        {"spin", [](quelvar::app::QuelvarApp& a, bool on) { a.tournament.spin_animation_active = on; }},
        {"result awaited", [](quelvar::app::QuelvarApp& a, bool on) { a.tournament.awaiting_race_result = on; }},
        {"stage start", [](quelvar::app::QuelvarApp& a, bool on) { a.launch.pending_stage_start = on; }},
        {"steam check", [](quelvar::app::QuelvarApp& a, bool on) { a.launch.prelaunch_steam_check_in_progress = on; }},
    };
    show();
    for (const Busy& busy : flags) {
        SCOPED_TRACE(busy.name);
        // One flag is up at a time and is lowered again at the end of the pass, so each is shown
        // to disable the button by itself.
        busy.set(app(), true);
        presenter->refresh();
        EXPECT_FALSE(panel->reset_button()->isEnabled());
        // A disabled button emits no click, so the question must not appear.
        QTest::mouseClick(panel->reset_button(), Qt::LeftButton);
        EXPECT_TRUE(boxes().empty());
        busy.set(app(), false);
    }
    app().tournament.awaiting_race_result = false;
    // Each flag was lowered after its refresh, so the button needs one more refresh to be enabled
    // again.
    presenter->refresh();
    ASSERT_TRUE(panel->reset_button()->isEnabled());

    // The answer is set before the click because the box is asked and answered while the click is
    // handled.
    sandbox.boxes.answers = {quelvar::ui::BoxResult::no};
    QTest::mouseClick(panel->reset_button(), Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this tests that the
    // box's text begins with its title.
    EXPECT_EQ(boxes()[0].rfind("Progress reset | ", 0), 0u) << boxes()[0];
    EXPECT_EQ(app().progress.stage_results.size(), 2u) << "No keeps the tournament";

    sandbox.boxes.answers = {quelvar::ui::BoxResult::yes};
    QTest::mouseClick(panel->reset_button(), Qt::LeftButton);
    // The boxes add up over the test: one from the No, one from the Yes.
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(app().progress.stage_results.empty());
    EXPECT_FALSE(app().tournament.tournament_started);
    // The reset changes the app's state, and this refresh brings the emptied standings to the
    // panel.
    presenter->refresh();
    EXPECT_EQ(panel->standings_canvas()->view().rows[0].cells[1], "") << "the standings start again";
}

// Ada's card adds the current result to the booked stages: places 1, 3 and 2 give 15 + 9 + 12 =
// 36, the times 100.5 + 110.0 + 99.25 = 309.75 seconds, or 05:09.750, and the restarts 0 + 2 + 1 =
// 3.
TEST_F(StatusPresenterTest, CoopOrganizerSeesTheViewedPlayersCardAndTheRoster) {
    app().coop.coop_mode_active = true;
    app().progress.coop_progress = organizer_record("tournament");
    refresh_all();
    show();
    EXPECT_EQ(panel->content(), StatusContent::cards);
    EXPECT_EQ(title(), "Co-op results: stage 3 of 4") << "the session's stage count, not the local five";
    EXPECT_EQ(caption("stage"), "Stage status");
    // Nobody chosen: the first of the roster, whose current result has arrived.
    EXPECT_EQ(value("stage"), "Finished");
    EXPECT_EQ(value("score"), "36");
    EXPECT_EQ(value("time"), "05:09.750");
    EXPECT_EQ(value("restarts"), "3");
    const auto menu = panel->player_menu_view();
    EXPECT_TRUE(menu.visible);
    EXPECT_EQ(menu.names, (std::vector<std::string>{"Ada", "Bo", "Cy"}));
    EXPECT_EQ(menu.current, 0);
    quelvar::testing::save_to_gallery(*panel, "tournament_status_coop_organizer");

    quelvar::ui::WidgetSetTally tally;
    refresh_all();
    EXPECT_EQ(tally.sets(), 0u);

    app().coop.coop_result_view_player = "Bo";
    presenter->refresh();
    // Bo has no result for the current stage, so the card waits and sums just the booked places 2
    // and 1: 12 + 15 = 27.
    EXPECT_EQ(value("stage"), "Waiting");
    EXPECT_EQ(value("score"), "27");
    EXPECT_EQ(panel->player_menu()->currentText(), "Bo");
}

// With nobody picked, the card shows the participant named in the record, Bo, from its own
// stage_results. The phase awaiting_next means its stage is done.
TEST_F(StatusPresenterTest, CoopParticipantSeesItsOwnResultsFirst) {
    app().coop.coop_mode_active = true;
    app().progress.coop_progress = participant_record("awaiting_next");
    refresh_all();
    show();
    EXPECT_EQ(title(), "Co-op results: stage 2 of 3");
    EXPECT_EQ(value("stage"), "Finished");
    EXPECT_EQ(value("score"), "12");
    EXPECT_EQ(value("time"), "01:41.000");
    EXPECT_EQ(value("restarts"), "1");
    const auto menu = panel->player_menu_view();
    EXPECT_TRUE(menu.visible);
    EXPECT_EQ(menu.names, (std::vector<std::string>{"Ada", "Bo", "Cy"}));
    quelvar::testing::save_to_gallery(*panel, "tournament_status_coop_participant");

    // Another player's card is read from last_standings: Cy has 7 points there and is not done,
    // hence Waiting.
    app().coop.coop_result_view_player = "Cy";
    presenter->refresh();
    EXPECT_EQ(value("stage"), "Waiting");
    EXPECT_EQ(value("score"), "7");
}

TEST_F(StatusPresenterTest, CoopCardAndMenuForEveryRoleAndPhase) {
    struct Case {
        ordered_json record;
        std::string stage;
        bool menu;
    };
    // The organizer's state follows the viewed player's results, here Ada's, while the
    // participant's own state follows the phase: done in awaiting_next and complete, waiting
    // before that.
    const std::vector<Case> cases = {
        {organizer_record("setup"), "Waiting", false},           {organizer_record("tournament"), "Finished", true},
        {organizer_record("complete"), "Finished", true},        {participant_record("setup"), "Waiting", false},
        {participant_record("awaiting_stage"), "Waiting", true}, {participant_record("racing"), "Waiting", true},
        {participant_record("awaiting_next"), "Finished", true}, {participant_record("complete"), "Finished", true},
    };
    app().coop.coop_mode_active = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.dump());
        app().progress.coop_progress = c.record;
        // The same panel and presenter serve all the cases, so each pass also checks that nothing
        // of the previous card or menu is left.
        refresh_all();
        EXPECT_EQ(value("stage"), c.stage);
        EXPECT_EQ(panel->player_menu_view().visible, c.menu);
        // The setup records hold results too, and the card must still show zeros.
        if (c.record.at("phase") == "setup") {
            EXPECT_EQ(value("score"), "0");
            EXPECT_EQ(value("time"), "00:00.000");
            EXPECT_EQ(value("restarts"), "0");
        }
    }
}

TEST_F(StatusPresenterTest, PickingAPlayerGoesToTheCoopOperation) {
    app().coop.coop_mode_active = true;
    app().progress.coop_progress = organizer_record("tournament");
    refresh_all();
    show();
    // Emits the menu's signal for a chosen text directly, in place of opening the list. No refresh
    // follows, so the new value comes from the signal's handler.
    emit panel->player_menu()->textActivated(QStringLiteral("Cy"));
    EXPECT_EQ(app().coop.coop_result_view_player, "Cy");
}

#if QUELVAR_DEV_TOOLS_BUILT
// The developer's configuration: the panel is built with the generated-result button.
class StatusPresenterDevTest : public StatusPresenterTest {
protected:
    // Read by the base SetUp, before the hub starts and the panel is built.
    bool with_dev_tools() const override { return true; }
};

TEST_F(StatusPresenterDevTest, BackInSoloTheStandingsAndTheDeveloperButtonReturn) {
    app().coop.coop_mode_active = true;
    app().progress.coop_progress = organizer_record("tournament");
    refresh_all();
    // Fatal, as the button is used through this pointer below.
    ASSERT_NE(panel->dev_button(), nullptr);
    EXPECT_TRUE(panel->dev_button()->isHidden()) << "co-op play has no developer result";
    // Plain auto makes a copy. A reference into the canvas could change along with it, and the
    // later comparison would then prove nothing.
    const auto standings_before = panel->standings_canvas()->view();
    app().coop.coop_mode_active = false;
    book_two_stages_of_five();
    presenter->refresh();
    EXPECT_EQ(panel->content(), StatusContent::standings);
    EXPECT_EQ(title(), "Tournament standings");
    EXPECT_TRUE(panel->player_menu()->isHidden());
    EXPECT_NE(panel->standings_canvas()->view(), standings_before) << "the standings are drawn again";
    EXPECT_FALSE(panel->dev_button()->isHidden());
    EXPECT_EQ(panel->dev_button()->text(), "Cheat result");
    // The first card's caption differs between co-op and solo, and this call renews the captions
    // after the switch.
    presenter->refresh_localization();
    EXPECT_EQ(caption("stage"), "Stage");
}

// The button stays usable during a tournament, but its click leads to one message box that asks to
// finish or reset first.
TEST_F(StatusPresenterDevTest, TheDeveloperButtonRefusesWhileATournamentRuns) {
    book_two_stages_of_five();
    refresh_all();
    show();
    QTest::mouseClick(panel->dev_button(), Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Finish or reset the current tournament"), std::string::npos) << boxes()[0];
}
#endif

}  // namespace status_presenter_test
