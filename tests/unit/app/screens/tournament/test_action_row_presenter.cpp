// The action row's presenter on a real application object over a fixture game folder and a
// custom content list on disk, with the real row built on its own and pressed by clicks: Start
// waits for the stage's first spin; roll, start and joker lock while a spin runs or a result is
// awaited; an exclusion edit swaps in Save and Cancel, Cancel restores the row, Save writes the
// list and ends the edit (the slots drop an edit whose toggles hide or whose draw changes); the
// warning opens the missing-content dialog; a refresh with nothing changed writes no widget.
// Gallery pictures of the row in each of its states.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/tournament/action_row_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/list_pool.h"
#include "fixtures/game_folder.h"
#include "fixtures/pe_file.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/sound.h"
#include "ui/screens/tournament/action_row.h"
#include "ui/screens/tournament/object_names_actions.h"

namespace action_row_presenter_test {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::list_file_row;
using quelvar::app::tournament::ActionRowPresenter;
using quelvar::app::tournament::TournamentViewState;
using quelvar::testing::GameFolder;
using quelvar::testing::ListRow;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::ui::tournament::ActionRow;
using quelvar::ui::tournament::ActionRowButton;
namespace ui = quelvar::ui;
namespace names = quelvar::ui::tournament::names;
using Buttons = std::vector<ActionRowButton>;

// The expected buttons, compared as whole lists, so an extra, missing or reordered button fails a
// test. The single-player row has no next-stage button and, while all content is present, no
// warning.
const Buttons kSolo = {ActionRowButton::joker, ActionRowButton::roll, ActionRowButton::start_race};
const Buttons kEdit = {ActionRowButton::edit_save, ActionRowButton::edit_cancel};

// The presenter under test gets its own row in a bare panel, while the hub behind it is a real
// one. Tests change the hub's state or the shared view state and then call refresh(), which is
// when the row catches up; clicks go the other way, through the presenter into the hub. The edit
// state in the view is shared by the test and the presenter, so it stands in for the slots'
// toggles.
class ActionRowPresenterHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        // The game folder, the custom list and the settings all have to be on disk before
        // start_hub(), which reads them to build the pool.
        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));
        std::vector<ListRow> rows;
        // Each row is copied, because the track rows are changed before they go into the list and
        // the install's own rows should stay as built.
        for (ListRow row : install.rows) {
            if (row.author != "Kunos" && row.author != "DLC7") continue;
            if (row.type == "track") row.pitboxes = "40";
            rows.push_back(row);
        }
        write_file(custom_list(), quelvar::testing::list_csv(rows));
        write_file(sandbox.settings_file(), R"({"locale": "en", "whitelist_mode": "custom"})");

        const fs::path sounds = sandbox.box.root / "sounds";
        fs::create_directories(sounds);
        // The files only need to exist under the expected names: playback goes to a recording
        // backend, so their contents are never decoded as audio.
        for (auto file : {ui::SLOT_ROLLING_SOUND, ui::SLOT_RESULT_SOUND}) write_file(sounds / file, "sound");
        ui::install_app_sound(std::make_unique<ui::AppSound>(std::make_unique<ui::RecordingSoundBackend>(), sounds,
                                                             sandbox.box.root / "none.json"));

        sandbox.start_hub();
        auto& a = app();
        // A fixed seed makes the draws repeatable from run to run.
        a.selection.rng = quelvar::values::Mt19937::from_text_key("action row");
        // The reveal really runs in these tests, so each slot's duration is kept small to hold
        // down the waiting.
        a.settings.app_settings["slot_animation_durations"] = {{"Time", 60}, {"Weather", 60}, {"Track", 60}, {"Car", 60}};
        a.tournament.main_menu_mode = "tournament";
        // An empty pool would leave the later draws without a car, so the set-up stops here with a
        // clear cause.
        ASSERT_FALSE(a.tournament.pool.json().value("car", ordered_json::array()).empty());

        host = std::make_unique<ui::Panel>();
        auto* layout = new QHBoxLayout(host.get());
        layout->setContentsMargins(12, 0, 12, 0);
        row = new ActionRow(host.get());
        layout->addWidget(row, 0, Qt::AlignCenter);
        host->show();
        // Counts the calls that ask the slots to drop their selection, as no slots are built here.
        view.links.clear_exclusion_selection = [this] { ++selection_clears; };
        presenter = std::make_unique<ActionRowPresenter>(app(), *row, view);
        // The button texts are filled in by this call, apart from refresh(), so it has to run
        // before a test reads them.
        presenter->refresh_localization();
    }
    // Taken down in the reverse order of use: first the presenter, which works on the row and the
    // hub, then the panel, which deletes the row as its child, then the hub, and last the sound it
    // may play.
    void TearDown() override {
        presenter.reset();
        host.reset();
        sandbox.hub.reset();
        ui::install_app_sound(nullptr);
    }

    fs::path custom_list() const { return sandbox.cfg.get_custom_whitelist_file_path(); }
    QPushButton* button(ActionRowButton which) const { return row->button(which); }
    void click(ActionRowButton which) {
        // A hidden button fails the test here and is not clicked. The assertion leaves only this
        // helper, so the calling test goes on to its next line.
        ASSERT_TRUE(button(which)->isVisible());
        QTest::mouseClick(button(which), Qt::LeftButton);
    }
    // The tournament begun by the hub in `mode`.
    void start(const char* mode) {
        app().select_spin_mode(mode);
        app().start_tournament();
        ASSERT_TRUE(app().tournament.tournament_started) << sandbox.boxes.lines().size();
        // The row does not follow the hub by itself, so it is refreshed once the tournament has
        // begun.
        presenter->refresh();
    }
    // The roll button pressed and the reveal run to its end, the row refreshed on the way.
    void spin_by_click() {
        click(ActionRowButton::roll);
        // The animation has to be running as soon as the click returns; the locked buttons are
        // then checked in the middle of the spin.
        ASSERT_TRUE(app().tournament.spin_animation_active);
        presenter->refresh();
        for (const auto which : {ActionRowButton::roll, ActionRowButton::start_race, ActionRowButton::joker})
            EXPECT_FALSE(button(which)->isEnabled()) << static_cast<int>(which);
        // Waits on the hub's own flag and not for a fixed time, so a slow machine only takes
        // longer, up to the limit of 10000.
        ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 10000));
        presenter->refresh();
    }
    // What the slots' toggles report: the player selected `flag` on `slot`.
    void select_exclusion(const std::string& slot, const std::string& flag) {
        // Writes what a toggle would report straight into the shared edit state. The pick and the
        // mode flag are set together, since the row decides by the flag what to show.
        view.edit.active_edit_exclusions[slot].insert(flag);
        view.edit.edit_mode_active = true;
        presenter->refresh();
    }
    void picture(const char* name) {
        // The set of buttons differs between states, so the panel is fitted to the present row
        // before the picture is taken.
        host->adjustSize();
        quelvar::testing::save_to_gallery(*host, name);
    }

    // The folder lies inside the sandbox, which belongs to the base class and therefore exists
    // before this member is built.
    GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    std::unique_ptr<ui::Panel> host;
    // Owned by the panel through Qt's parent link, so it is not deleted here and must not be used
    // once the panel is gone.
    ActionRow* row = nullptr;
    TournamentViewState view;
    std::unique_ptr<ActionRowPresenter> presenter;
    int selection_clears = 0;
    LogCapture log;
};

TEST_F(ActionRowPresenterHub, StartWaitsForTheFirstSpinAndTheRowLocksDuringIt) {
    start("single");
    EXPECT_EQ(row->shown_buttons(), kSolo);
    EXPECT_TRUE(button(ActionRowButton::roll)->isEnabled());
    EXPECT_FALSE(button(ActionRowButton::start_race)->isEnabled());
    EXPECT_FALSE(button(ActionRowButton::joker)->isEnabled());  // not the joker mode
    EXPECT_EQ(button(ActionRowButton::start_race)->text(), "Start race");
    EXPECT_EQ(button(ActionRowButton::roll)->text().toStdString(), app().get_roll_button_text());
    picture("tournament_actions_before_spin");

    spin_by_click();
    // A single race has one spin, so after it roll stays locked and start becomes free, the
    // opposite of the state before.
    EXPECT_EQ(app().tournament.remaining_spins, 0);
    EXPECT_TRUE(button(ActionRowButton::start_race)->isEnabled());
    EXPECT_FALSE(button(ActionRowButton::roll)->isEnabled());
    picture("tournament_actions_drawn");

    app().tournament.awaiting_race_result = true;
    presenter->refresh();
    EXPECT_FALSE(button(ActionRowButton::start_race)->isEnabled());
    picture("tournament_actions_waiting");
}

TEST_F(ActionRowPresenterHub, JokerModeOffersTheJokerOnceTheRaceIsDrawn) {
    start("joker");
    EXPECT_FALSE(button(ActionRowButton::joker)->isEnabled());  // nothing drawn yet
    spin_by_click();
    // One spin is spent and two remain, so roll could go on; what frees the joker is the drawn
    // race.
    EXPECT_EQ(app().tournament.remaining_spins, 2);
    EXPECT_TRUE(button(ActionRowButton::joker)->isEnabled());
    EXPECT_TRUE(button(ActionRowButton::start_race)->isEnabled());
    EXPECT_EQ(button(ActionRowButton::joker)->text().toStdString(), app().get_joker_button_text());

    click(ActionRowButton::joker);
    EXPECT_TRUE(app().tournament.joker_panel_active);
    presenter->refresh();
}

TEST_F(ActionRowPresenterHub, AnEditSwapsInSaveAndCancelAndCancelRestoresTheRow) {
    start("triple");
    spin_by_click();
    // The whole file is kept, so that the check after Cancel catches any change to the list and
    // not only one to the drawn car.
    const std::string list_before = read_file(custom_list());

    select_exclusion("Car", "Exclude");
    EXPECT_EQ(row->shown_buttons(), kEdit);
    EXPECT_EQ(button(ActionRowButton::edit_save)->text(), "Save");
    EXPECT_EQ(button(ActionRowButton::edit_cancel)->text(), "Cancel");
    picture("tournament_actions_edit");

    click(ActionRowButton::edit_cancel);
    EXPECT_FALSE(view.edit.edit_mode_active);
    EXPECT_TRUE(view.edit.active_edit_exclusions.empty());
    // Exactly one call: Cancel has to tell the slots to clear their toggles, and resetting the
    // shared edit state alone would not do that.
    EXPECT_EQ(selection_clears, 1);
    EXPECT_EQ(row->shown_buttons(), kSolo);
    EXPECT_TRUE(button(ActionRowButton::start_race)->isEnabled());
    EXPECT_EQ(read_file(custom_list()), list_before);
}

TEST_F(ActionRowPresenterHub, SaveWritesTheCustomListAndEndsTheEdit) {
    start("triple");
    spin_by_click();
    const std::string car = app().tournament.current_selection["car"]["ID"].get<std::string>();
    // The drawn car's row must have no flag set beforehand, or finding TRUE after the save would
    // prove nothing.
    ASSERT_EQ(list_file_row(read_file(custom_list()), "car", car).find("TRUE"), std::string::npos);

    select_exclusion("Car", "Exclude");
    click(ActionRowButton::edit_save);

    const std::string written = list_file_row(read_file(custom_list()), "car", car);
    EXPECT_NE(written.find("TRUE"), std::string::npos) << written;
    // The hub's pool has to follow the file at once, so the excluded car can no longer be looked
    // up.
    EXPECT_FALSE(app().get_whitelist_row("car", car));  // out of the pool
    EXPECT_FALSE(view.edit.edit_mode_active);
    EXPECT_TRUE(view.edit.active_edit_exclusions.empty());
    EXPECT_GE(selection_clears, 1);
    EXPECT_EQ(row->shown_buttons(), kSolo);
}

TEST_F(ActionRowPresenterHub, AFailedSaveKeepsTheEdit) {
    start("triple");
    spin_by_click();
    select_exclusion("Car", "Exclude");
    // With the list gone the save has nowhere to write. The player's picks must survive that, and
    // one message box tells of it.
    fs::remove(custom_list());
    click(ActionRowButton::edit_save);
    EXPECT_TRUE(view.edit.edit_mode_active);
    EXPECT_EQ(row->shown_buttons(), kEdit);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(ActionRowPresenterHub, AnUnchangedRefreshWritesNoWidget) {
    start("triple");
    spin_by_click();
    {
        // The tally covers only its own block, so the writes made by the spin and the edit outside
        // it are not counted.
        ui::WidgetSetTally tally;
        presenter->refresh();
        presenter->refresh_localization();
        EXPECT_EQ(tally.sets(), 0u);
    }
    select_exclusion("Car", "Exclude");
    {
        ui::WidgetSetTally tally;
        presenter->refresh();
        EXPECT_EQ(tally.sets(), 0u);
    }
    {
        // The counterpart to the zeros above: a real change must be counted, otherwise a tally
        // that never counts would pass this test.
        ui::WidgetSetTally tally;
        click(ActionRowButton::edit_cancel);
        EXPECT_GT(tally.sets(), 0u);  // the row came back
    }
}

TEST_F(ActionRowPresenterHub, TheWarningOpensTheDialogOfTheDrawsMissingContent) {
    start("triple");
    spin_by_click();
    EXPECT_TRUE(button(ActionRowButton::missing_content)->isHidden());
    const std::string car = app().tournament.current_selection["car"]["ID"].get<std::string>();
    // Renaming the folder takes the car off the disk while the draw and the list still name it.
    fs::rename(game.cars() / car, game.cars() / (car + ".away"));
    // The hub keeps the result of its content check, so without this the refresh could still see
    // the car as present.
    app().clear_selection_content_cache();
    presenter->refresh();
    EXPECT_EQ(row->shown_buttons(), (Buttons{ActionRowButton::joker, ActionRowButton::roll,
                                             ActionRowButton::start_race, ActionRowButton::missing_content}));
    EXPECT_EQ(button(ActionRowButton::missing_content)->toolTip(), "Missing content");
    picture("tournament_actions_warning");

    click(ActionRowButton::missing_content);
    EXPECT_NE(app().content.missing_content_dialog, nullptr);
    // The trigger in the log line shows that the click on the warning started this scan.
    EXPECT_TRUE(log.contains("Selection content scan found missing content: trigger=warn_button"));

    // In an edit the warning gives way to Save and Cancel.
    select_exclusion("Track", "no_rain");
    EXPECT_TRUE(button(ActionRowButton::missing_content)->isHidden());
}

TEST_F(ActionRowPresenterHub, CoopParticipantWithAFailedScanSeesTheScansIssues) {
    app().coop.coop_mode_active = true;
    // The participant's state is written by hand, with no tournament begun and nothing drawn, so
    // the warning can only come from the failed scan and its issues.
    app().progress.coop_progress = {{"role", "participant"}, {"phase", "racing"}, {"session_id", "s1"},
                                    {"current_stage", 1}, {"stage_count", 3}};
    app().tournament.tournament_started = true;
    app().content.content_scan_ok = false;
    app().content.content_scan_issues = {
        app().build_content_issue_record("car", {{"ID", "gone_car"}, {"Name", "Gone Car"}}, "missing")};
    presenter->refresh();
    EXPECT_EQ(row->shown_buttons(), (Buttons{ActionRowButton::next_stage, ActionRowButton::roll,
                                             ActionRowButton::start_race, ActionRowButton::missing_content}));
    EXPECT_FALSE(button(ActionRowButton::roll)->isEnabled());

    click(ActionRowButton::missing_content);
    auto* dialog = dynamic_cast<ui::MissingContentDialog*>(app().content.missing_content_dialog.data());
    ASSERT_NE(dialog, nullptr);
    // The dialog's own button scans again under a different trigger name, which tells this scan
    // from the one the warning started.
    dialog->refresh_button()->click();
    EXPECT_TRUE(log.contains("trigger=refresh_button")) << log.text();
}

TEST_F(ActionRowPresenterHub, CoopOrganizerMovesOnOnceEveryResultIsIn) {
    start("triple");
    // Each call spends one spin, so the three stages of a triple tournament are all drawn before
    // co-op is switched on.
    spin_by_click();
    spin_by_click();
    spin_by_click();
    app().coop.coop_mode_active = true;
    // Both participants, Org and Ann, have a result for stage 1, which is what frees the
    // next-stage button.
    app().progress.coop_progress = {
        {"role", "organizer"},  {"phase", "tournament"}, {"session_id", "s1"},
        {"current_stage", 1},   {"stage_count", 3},
        {"participants", {{{"nickname", "Org"}}, {{"nickname", "Ann"}}}},
        {"current_stage_results", {{"Org", {{"position", 2}}}, {"Ann", {{"position", 1}}}}}};
    presenter->refresh();
    EXPECT_EQ(row->shown_buttons(), (Buttons{ActionRowButton::next_stage, ActionRowButton::roll,
                                             ActionRowButton::start_race}));
    EXPECT_TRUE(button(ActionRowButton::next_stage)->isEnabled());
    EXPECT_EQ(button(ActionRowButton::next_stage)->text(), "Next stage");
    EXPECT_FALSE(button(ActionRowButton::start_race)->isEnabled());  // the organizer has raced
    picture("tournament_actions_coop_next");

    click(ActionRowButton::next_stage);
    // The stage goes from 1 to 2 and the results are emptied, so the new stage starts out waiting
    // for everyone again.
    EXPECT_EQ(app().progress.coop_progress["current_stage"], 2) << "the press reaches the hub's next stage";
    EXPECT_TRUE(app().progress.coop_progress["current_stage_results"].empty());
}

}  // namespace action_row_presenter_test
