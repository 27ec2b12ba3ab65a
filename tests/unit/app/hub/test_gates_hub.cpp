// The required-content gates on a real application object over a fixture game folder: the
// mode-wide gate, the selection gate and its cache, the mode-entry scan, the dialog they open,
// and the reset of running runs when the content list changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/hub/career_support.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/game_folder.h"
#include "fixtures/list_pool.h"
#include "fixtures/pe_file.h"
#include "platform/url_opener.h"
#include "services/progress/career.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace fs = std::filesystem;
using quelvar::testing::GameFolder;
using quelvar::testing::ListRow;
using quelvar::testing::pool_of;
using quelvar::testing::row_of;

// Each test gets its own small game folder on disk and changes it to provoke a refusal. The scans
// look at real files, so moving a folder or replacing the library is all it takes.
class GatesHub : public HubTest {
protected:
    // The game path and the files must be in place before the hub starts, while the pool can be
    // set only once the application exists.
    void SetUp() override {
        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        quelvar::testing::write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));
        sandbox.start_hub();
        sandbox.hub->root()->resize(1450, 900);
        sandbox.hub->root()->show();
        // The pool is built from the rows of the installed content, so every listed car and track
        // starts out present on disk.
        app().tournament.pool = pool_of(install.rows);
        // Records the address instead of opening a browser, and reports success to the caller.
        quelvar::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The hub goes first, because it belongs to the base class and would otherwise outlive this
    // fixture's members. The opener is then cleared, as it captures the fixture and is set for the
    // whole process.
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::platform::set_url_opener({});
    }

    // Gives null when no dialog is open, and also when the open widget is of another type.
    quelvar::ui::MissingContentDialog* dialog() {
        return dynamic_cast<quelvar::ui::MissingContentDialog*>(app().content.missing_content_dialog.data());
    }
    // Looks for the text as a part of any label, so a caller need not know the full line.
    bool dialog_shows(const QString& text) {
        if (dialog() == nullptr) return false;
        const auto labels = dialog()->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().contains(text); });
    }
    // Moves a content folder away (the player deleted it) or back.
    void hide_folder(const fs::path& folder) { fs::rename(folder, folder.string() + ".away"); }
    void restore_folder(const fs::path& folder) { fs::rename(folder.string() + ".away", folder); }

    // Built from the sandbox of the base class, which is constructed before any member here.
    GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    std::vector<std::string> opened;
    LogCapture log;
};

// One removed folder is followed through the whole cycle: passed scan, refusal with dialog,
// refusal without popup, and a refresh that passes and closes the dialog.
TEST_F(GatesHub, RemovedCarMakesTheModeGateRefuseAndTheDialogListItUntilItIsBack) {
    EXPECT_TRUE(app().ensure_required_local_content(true, "spin"));
    EXPECT_TRUE(log.contains("Content scan passed: trigger=spin | cars=4 | tracks="));
    EXPECT_EQ(app().content.missing_content_dialog, nullptr);

    hide_folder(game.cars() / "mod_gt3");
    // The second argument is the trigger name, which the log lines repeat.
    EXPECT_FALSE(app().ensure_required_local_content(true, "spin"));
    EXPECT_FALSE(app().content.content_scan_ok);
    EXPECT_TRUE(log.contains("Content scan found missing content: trigger=spin | missing_cars=1 | missing_tracks=0"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    // Either the display name or the folder name satisfies the check.
    EXPECT_TRUE(dialog_shows("Mod GT3") || dialog_shows("mod_gt3"));
    EXPECT_EQ(app().content.content_scan_missing["cars"].size(), 1u);

    // Without the popup nothing is shown and the open dialog stays.
    QPointer<QWidget> open = app().content.missing_content_dialog;
    EXPECT_FALSE(app().ensure_required_local_content(false, "manual"));
    EXPECT_EQ(app().content.missing_content_dialog, open);

    restore_folder(game.cars() / "mod_gt3");
    // The folder is back before the click, so the refresh finds nothing missing and closes the
    // dialog itself.
    dialog()->refresh_button()->click();
    EXPECT_TRUE(log.contains("Content scan passed: trigger=refresh_button"));
    EXPECT_EQ(app().content.missing_content_dialog, nullptr);
    EXPECT_FALSE(app().content.missing_content_refresh_callback);
    // The field is cleared at once, but the widget may be deleted only when events are processed,
    // so the pointer is checked after pumping.
    pump_events(20);
    EXPECT_TRUE(open.isNull());
}

TEST_F(GatesHub, MissingPatchRefusesWithContentInPlaceAndShowsOnlyTheRequirement) {
    fs::remove(game.root() / "dwrite.dll");
    EXPECT_FALSE(app().ensure_required_local_content(true, "knockout_spin"));
    // The content scan and the patch requirement are judged apart: the cars and tracks pass while
    // the gate as a whole refuses.
    EXPECT_TRUE(app().content.content_scan_ok);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog_shows(QString::fromStdString("- " + app().tr("missing_content_requirement_csp"))));
    // No content is missing, so there is nothing to download and no button entry is made.
    EXPECT_EQ(dialog()->download_buttons().size(), 0u);
    // The expected height works out at 102 pixels.
    EXPECT_EQ(dialog()->body()->height(), 2 * 42 + 18);
}

// An old patch library outranks a fresh manifest: the gate refuses and names the library's
// version, until the library is replaced.
TEST_F(GatesHub, OutdatedPatchRefusesWithItsVersionUntilItIsReplaced) {
    quelvar::testing::write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 2, 99, 1));
    // The manifest claims the required 0.3.0, so the refusal below can come only from the
    // library's own version.
    quelvar::testing::write_file(game.root() / "extension" / "config" / "data_manifest.ini",
                                 "[VERSION]\r\nSHADERS_PATCH=0.3.0\r\nSHADERS_PATCH_BUILD=4100\r\n");
    EXPECT_FALSE(app().ensure_required_local_content(true, "knockout_spin"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(app().get_csp_status().is_outdated);
    EXPECT_EQ(app().get_csp_status().display_version(), "0.2.99.1");
    const std::string line = app().tr("missing_content_requirement_csp_outdated", {{"version", "0.2.99.1"}});
    EXPECT_TRUE(dialog_shows(QString::fromStdString("- " + line)));
    EXPECT_TRUE(log.contains("CSP binary veto engaged: dwrite.dll PE (0, 2, 99, 1) < (0, 3, 0) (manifest_build=4100"));

    // Only the library is replaced and the manifest stays as it is. The refresh has to read the
    // file's version again to pass.
    quelvar::testing::write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));
    dialog()->refresh_button()->click();
    EXPECT_EQ(app().content.missing_content_dialog, nullptr);
    // The check through another trigger agrees, so the pass does not depend on the refresh button.
    EXPECT_TRUE(app().ensure_required_local_content(false, "manual"));
}

TEST_F(GatesHub, SelectionGateUsesItsCacheUnlessAStartOrRefreshForcesALook) {
    const ordered_json& pool = app().tournament.pool;
    // The selection holds copies of the pool rows, so it stays usable when the list is loaded
    // again further down.
    const ordered_json selection = {{"car", row_of(pool, "car", "mod_gt3")},
                                    {"track", row_of(pool, "track", "spa")},
                                    {"weather", row_of(pool, "weather", "3_clear")}};
    // Besides passing, this first look fills the cache that the first step below relies on.
    EXPECT_TRUE(app().ensure_selection_required_content(selection, true, "warn_button"));

    hide_folder(game.cars() / "mod_gt3");
    struct Step {
        std::string trigger;
        // Without a value the trigger decides whether to look afresh. A value overrides that
        // choice.
        std::optional<bool> force;
        bool passes;
    };
    const Step steps[] = {
        {"warn_button", std::nullopt, true},   // the cached answer from before the removal
        {"launch_ac", false, true},            // a start that chose not to force
        {"launch_ac", std::nullopt, false},    // a start looks afresh
        {"warn_button", std::nullopt, false},  // and the fresh answer is cached
    };
    // The order of the steps matters, as each one sees the cache left by the one before. The
    // folder stays away throughout, and the answer changes only when the third step scans again
    // and stores its refusal.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trigger);
        EXPECT_EQ(app().ensure_selection_required_content(selection, true, step.trigger, step.force), step.passes);
    }
    EXPECT_TRUE(log.contains("Selection content scan found missing content: trigger=launch_ac issues=1"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog_shows("Mod GT3"));
    // The patch is in place, so the dialog lists the car without a section for requirements.
    EXPECT_FALSE(dialog()->findChild<QLabel*>("requirements"));

    // Loading the list again empties the cache: the next look scans and sees the car back.
    restore_folder(game.cars() / "mod_gt3");
    EXPECT_FALSE(app().ensure_selection_required_content(selection, true, "warn_button"))
        << "the cached refusal stands until the list is loaded again";
    app().load_whitelist_data();
    // The empty result is also the new cached answer, which the next refusal has to get past.
    EXPECT_TRUE(app().get_selection_content_issues(selection).empty());

    hide_folder(game.cars() / "mod_gt3");
    // The cached answer was empty, so refusing here shows that knockout_start looks at the disk
    // again, as launch_ac does.
    EXPECT_FALSE(app().ensure_selection_required_content(selection, true, "knockout_start"));
    restore_folder(game.cars() / "mod_gt3");
    dialog()->refresh_button()->click();  // re-checks the same selection, forced
    EXPECT_EQ(app().content.missing_content_dialog, nullptr);

    // A null selection and one that is not an object hold nothing to check, so the gate lets both
    // pass.
    EXPECT_TRUE(app().ensure_selection_required_content(ordered_json(), true));
    EXPECT_TRUE(app().ensure_selection_required_content(ordered_json::array({1, 2})));
}

// A request waits a short while before it scans, and the conditions are checked again when the
// wait is over. Each 250 ms of pumping outlasts that wait.
TEST_F(GatesHub, ModeEntryScanWaitsForTheOverlaySetupAndRunsOnce) {
    app().data.local_profile = {{"overlay_setup_completed", false}};
    app().tournament.main_menu_mode = "tournament";
    app().schedule_deferred_content_scan_for_mode("tournament");
    pump_events(250);
    EXPECT_TRUE(log.contains("Deferred content scan postponed until overlay setup gate is completed"));
    // A postponed scan is not marked as completed, so a later entry into the mode can still
    // trigger it.
    EXPECT_FALSE(app().content.startup_content_scan_completed);

    app().data.local_profile["overlay_setup_completed"] = true;
    // The knockout and academy requests lead to no scan. The tournament request is dropped because
    // the menu mode is academy by the time its wait ends.
    app().schedule_deferred_content_scan_for_mode("knockout");
    app().schedule_deferred_content_scan_for_mode("academy");
    app().tournament.main_menu_mode = "academy";
    app().schedule_deferred_content_scan_for_mode("tournament");  // left within the wait
    pump_events(250);
    EXPECT_FALSE(app().content.startup_content_scan_completed);

    app().tournament.main_menu_mode = "casino";  // the old name of the tournament
    // The old and the new name are requested within one wait. They result in a single scan, logged
    // under the new name.
    app().schedule_deferred_content_scan_for_mode("casino");
    app().schedule_deferred_content_scan_for_mode("tournament");
    pump_events(250);
    EXPECT_TRUE(app().content.startup_content_scan_completed);
    EXPECT_EQ(log.count("trigger=mode_enter_tournament"), 1u);

    // The scan is already marked as completed by now, and this mode entry does not start another.
    app().schedule_deferred_content_scan_for_mode("high_stakes");
    pump_events(250);
    EXPECT_FALSE(log.contains("trigger=mode_enter_high_stakes"));
}

TEST_F(GatesHub, DownloadButtonsOpenWebAddressesOnlyThroughTheOneOpener) {
    // The two records differ in the address, the eighth value: one is a web address, the other a
    // file address.
    std::vector<quelvar::content::ContentIssueRecord> issues(2);
    issues[0] = {"car", "mod_a", "Mod A", "Maker", "missing", "1.0", "", "https://example.org/a.zip", ""};
    issues[1] = {"car", "mod_b", "Mod B", "Maker", "missing", "1.0", "", "file:///etc/passwd", ""};
    app().show_missing_content_dialog({}, issues);
    ASSERT_NE(dialog(), nullptr);
    const auto& buttons = dialog()->download_buttons();
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_NE(buttons[0], nullptr);
    // The list keeps an empty place for an issue without a usable address, so its indexes match
    // those of the issues. Code that walks the buttons has to expect null entries.
    EXPECT_EQ(buttons[1], nullptr);
    buttons[0]->click();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a.zip"});
    // The refused address is written to the log and not just dropped.
    EXPECT_TRUE(log.contains("file:///etc/passwd"));

    // Calling the opening function directly skips the dialog's own filter, and the address is
    // still not passed on: the count stays at one.
    app().open_missing_content_download("file:///etc/passwd");
    EXPECT_EQ(opened.size(), 1u);

    // A second opening replaces the window and keeps the stored refresh.
    int refreshes = 0;
    // The callback counts its calls and returns true, which reports a successful refresh.
    app().show_missing_content_dialog({"line"}, {}, [&refreshes] { return ++refreshes > 0; });
    // No callback is passed this time, so the click below can raise the counter only through the
    // one stored before.
    app().show_missing_content_dialog({"line"}, {});
    dialog()->refresh_button()->click();
    EXPECT_EQ(refreshes, 1);

    // A press on the refresh button while its refresh runs does nothing.
    int runs = 0;
    // The callback presses the button from inside its own run. Without the block on a second run
    // it would call itself without end. It returns false to report that the refresh did not
    // succeed.
    app().show_missing_content_dialog({"line"}, {}, [this, &runs] {
        ++runs;
        dialog()->refresh_button()->click();
        return false;
    });
    dialog()->refresh_button()->click();
    EXPECT_EQ(runs, 1);
    // The mark for a running refresh must be taken back after a failed one too, or the button
    // would stay dead.
    EXPECT_FALSE(app().content._missing_content_refreshing);

    app().close_missing_content_dialog();
    app().close_missing_content_dialog();  // nothing open: the fields are only reset
    EXPECT_EQ(app().content.missing_content_dialog, nullptr);
}

// Puts a tournament, a shared run and a high stakes round in progress side by side, so that one
// call has to end them all.
TEST_F(GatesHub, AbandonStopsEveryRunAppliesTheActivePresetAndSaves) {
    app().progress.selected_preset = "pro";
    // Normalizing fills the few given values up to a full progress record, as the application
    // expects of a preset.
    app().progress.preset_progress["pro"] = app().get_normalized_preset_progress(
        {{"tournament_started", true}, {"stage", 3}, {"points", 30}, {"spin_mode", "single"}});
    app().progress.preset_progress["_coop_amateur"] = {{"tournament_started", true}};
    app().progress.coop_progress = {{"phase", "racing"}, {"session_id", "s1"}};
    app().coop.coop_mode_active = true;
    // The stake of 200 sits inside the open round here. After the abandonment it is expected one
    // level up, at the tier itself.
    app().progress.high_stakes_progress = {{"silver", {{"active_round", {{"stake_value", 200}}}}}};
    app().tournament.joker_locked_slots = {"Car"};
    const ordered_json& pool = app().tournament.pool;
    const ordered_json drawn = {{"car", row_of(pool, "car", "mod_gt3")},
                                {"track", row_of(pool, "track", "spa")},
                                {"weather", row_of(pool, "weather", "3_clear")}};
    // This preset has no started tournament, only a draw. The draw must be cleared too, since its
    // rows come from the content list.
    app().progress.preset_progress["amateur"] = {{"current_selection", drawn}};

    const auto [any, labels] = app().has_active_whitelist_run();
    EXPECT_TRUE(any);
    EXPECT_EQ(labels.size(), 3u);

    app().abandon_all_active_whitelist_runs();

    // Comparing the whole pair checks that no label is left over as well as the flag.
    EXPECT_EQ(app().has_active_whitelist_run(), (std::pair<bool, std::vector<std::string>>{false, {}}));
    EXPECT_FALSE(app().coop.coop_mode_active);
    EXPECT_FALSE(app().tournament.tournament_started);
    EXPECT_EQ(app().tournament.joker_locked_slots, ordered_json::array());
    EXPECT_EQ(app().progress.high_stakes_progress["silver"]["stake_value"], 200);
    // The entry for the car is expected to be null, so a reader of a cleared draw has to allow for
    // that.
    EXPECT_TRUE(app().progress.preset_progress["amateur"]["current_selection"]["car"].is_null());

    // Applying a preset refreshes its draw's cached answer: a later unforced look sees the removal.
    app().progress.preset_progress["pro"]["current_selection"] = drawn;
    // Stores an empty answer for this draw while the car is present. Were it still in use after
    // the preset is applied, the last look would find no issue instead of one.
    EXPECT_TRUE(app().get_selection_content_issues(drawn).empty());
    hide_folder(game.cars() / "mod_gt3");
    app().apply_preset_progress("pro");
    EXPECT_EQ(app().get_selection_content_issues(drawn).size(), 1u);

    // Reads the career back from its file on disk, so this checks what was saved and not what the
    // application holds in memory.
    const auto saved = quelvar::progress::read_career_copy(quelvar::app::career::career_files(sandbox.cfg).live);
    ASSERT_EQ(saved.status, quelvar::progress::CopyStatus::ok);
    const std::string text = saved.data.dump();
    // dump() without arguments writes compact JSON with no blanks, which is why the search text
    // below has none around its colon.
    EXPECT_EQ(text.find("_coop_amateur"), std::string::npos);
    // The run stood at stage 3 before, so finding stage 1 shows that the reset state was saved.
    EXPECT_NE(text.find("\"stage\":1"), std::string::npos);
}

}  // namespace
