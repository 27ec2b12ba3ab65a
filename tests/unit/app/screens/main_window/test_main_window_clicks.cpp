// The main window driven as a player drives it: clicks on the real window with the hub running,
// the controls found by their object names.
#include <algorithm>

#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QShortcut>

#include "fixtures/log_capture.h"
#include "main_window_hub_fixture.h"
#include "services/progress/storage.h"
#include "ui/dialogs/difficulty_info/difficulty_info_dialog.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/menu_column.h"
#include "ui/main_window/waiting_overlay.h"

namespace quelvar::testing::main_window_hub {
namespace {

namespace names = quelvar::ui::main_window::names;
namespace theme = quelvar::ui::theme;

// Reads the mode back from the progress file instead of the running app, so a test compares what
// was really written. Unreadable data and a missing key both give an empty string, which equals no
// mode name, so either one fails the comparison.
std::string saved_mode(const AppSandbox& sandbox) {
    const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
    return saved.data ? saved.data->value("main_menu_mode", std::string()) : std::string();
}

using MainWindowClicks = MainWindowHub;

// The darkest ink of a button's caption as it is drawn: the lightness (0 to 255) of the darkest
// pixel in the middle of the button, clear of its rounded corners.
int darkest_caption_ink(QPushButton& button) {
    // The grab renders the button in its current state, so a disabled button is measured in its
    // disabled colours.
    const QImage picture = button.grab().toImage();
    int darkest = 255;
    // In a picture of 200 by 40 pixels this scans x from 20 to 179 and y from 10 to 29.
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
        for (int x = picture.width() / 10; x < picture.width() * 9 / 10; ++x) {
            darkest = std::min(darkest, picture.pixelColor(x, y).lightness());
        }
    }
    // A picture without pixels leaves the starting 255, which fails a check for dark ink instead
    // of passing it.
    return darkest;
}

// While the menu is locked the lit button keeps a caption that reads on its accent: black, not
// the grey of the others, which would vanish into the orange.
void expect_lit_caption_readable(QPushButton& lit) {
    // An enabled button would prove nothing about the locked look, so that is ruled out first. The
    // assertion leaves this helper alone; the calling test goes on.
    ASSERT_FALSE(lit.isEnabled());
    // Pure black has lightness 0; the limit of 40 leaves room for the softened edges of thin
    // letters and still shuts out a middle grey of about 128.
    EXPECT_LT(darkest_caption_ink(lit), 40) << lit.objectName().toStdString() << " draws its caption grey";
}

TEST_F(MainWindowClicks, ModeButtonsSwitchAndSaveTheModeAndARestartOpensInIt) {
    start();
    // Academy is the mode of a start with nothing chosen yet, and several tests below use it as
    // the value that a refused switch must leave in place.
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_FALSE(content().placeholder_shown()) << "the academy has its screen";
    EXPECT_TRUE(content().is_raised("academy"));
    EXPECT_FALSE(content().top_bar_shown());

    // After each click the mode is compared both in memory and on disk while the app still runs,
    // so the save has to come with the switch and not wait for the window to close.
    click(names::MODE_BUTTON_KNOCKOUT);
    EXPECT_EQ(app().tournament.main_menu_mode, "knockout");
    EXPECT_EQ(saved_mode(sandbox), "knockout");
    click(names::MODE_BUTTON_TOURNAMENT);
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    EXPECT_EQ(saved_mode(sandbox), "tournament");
    EXPECT_TRUE(content().top_bar_shown()) << "the tournament has its tab bar";
    EXPECT_FALSE(content().placeholder_shown()) << "the tournament has its screen";
    EXPECT_TRUE(content().is_raised("tournament"));
    const auto lit = presenter().menu()->mode_button_look("tournament");
    EXPECT_EQ(lit.fg_token, theme::NAV_ACTIVE);
    EXPECT_EQ(presenter().menu()->mode_button_look("knockout").fg_token, theme::BTN_GRAY);

    // The second start stands for the restart. Nothing in between sets a mode, so the tournament
    // found here has to come from what the last click saved.
    start();
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    EXPECT_EQ(presenter().menu()->mode_button_look("tournament").fg_token, theme::NAV_ACTIVE);
    EXPECT_EQ(presenter().menu()->mode_button_look("academy").fg_token, theme::BTN_GRAY);
    EXPECT_TRUE(content().top_bar_shown());
}

TEST_F(MainWindowClicks, TheSelectorSwitchesThePresetByItsRow) {
    start();
    auto* menu = find<quelvar::ui::Dropdown>(names::DIFFICULTY_MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->values(), (QStringList{"Beginner", "Amateur", "Pro"}));
    EXPECT_EQ(menu->currentText(), "Pro");
    menu->showPopup();
    // Row 0 is the label Beginner, and picking it must store the lower-case key beginner. The
    // popup has to be open before its rows can be clicked.
    QTest::mouseClick(menu->list_popup()->rows().at(0), Qt::LeftButton);
    pump_events(10);
    EXPECT_EQ(app().progress.selected_preset, "beginner");
    EXPECT_EQ(menu->currentIndex(), 0);

    // In the competition the list shows pro and cannot be used; a pick arriving anyway is refused.
    app().tournament.main_menu_mode = "competition";
    // The mode was written straight into the state, past the normal switch, so the list has to be
    // told to catch up.
    app().refresh_global_difficulty_dropdown();
    EXPECT_EQ(menu->currentIndex(), 2);
    EXPECT_FALSE(menu->isEnabled());
    // Calls the handler directly because a disabled list would not pass a pick on. Index 1 would
    // be Amateur: the stored preset must stay beginner while the list goes on showing row 2, Pro.
    app()._on_global_difficulty_change(1);
    EXPECT_EQ(app().progress.selected_preset, "beginner");
    EXPECT_EQ(menu->currentIndex(), 2);
}

TEST_F(MainWindowClicks, ASpinDisablesTheMenuAndItsEndGivesItBack) {
    start();
    // No wheel turns here. The flag alone stands for the spin, and the refresh after it carries
    // the flag over to the widgets; both are needed again to unlock.
    app().tournament.spin_animation_active = true;
    app().update_main_menu_buttons();
    for (const std::string_view name : names::MODE_BUTTONS) EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_FALSE(find(names::SETTINGS_BUTTON)->isEnabled());
    EXPECT_FALSE(find<QComboBox>(names::DIFFICULTY_MENU)->isEnabled());
    // The cursor over the nickname is the visible sign of whether it can be clicked: an arrow
    // while locked, a pointing hand once free.
    EXPECT_EQ(find<QWidget>(names::PROFILE_NICKNAME)->cursor().shape(), Qt::ArrowCursor);
    // The disabled button drops this click by itself, so the direct call that follows is the one
    // that tests the guard inside the switch.
    click(names::MODE_BUTTON_HIGH_STAKES);
    app().select_main_menu_mode("high_stakes");  // a call arriving anyway does nothing
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    expect_lit_caption_readable(*find(names::MODE_BUTTON_ACADEMY));
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_spin_locked").empty());

    app().tournament.spin_animation_active = false;
    app().update_main_menu_buttons();
    EXPECT_TRUE(find(names::MODE_BUTTON_HIGH_STAKES)->isEnabled());
    EXPECT_EQ(find<QWidget>(names::PROFILE_NICKNAME)->cursor().shape(), Qt::PointingHandCursor);
    click(names::MODE_BUTTON_HIGH_STAKES);
    EXPECT_EQ(app().tournament.main_menu_mode, "high_stakes");
}

// The window has one size: its title bar offers minimize and close, and no maximize that would
// do nothing.
TEST_F(MainWindowClicks, TheWindowOfOneSizeOffersNoMaximizeButton) {
    start();
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(root().minimumSize(), root().maximumSize());
    const Qt::WindowFlags flags = root().windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Taking one title bar button away means setting the window flags explicitly, so the ones that
    // must survive are checked one by one.
    for (const Qt::WindowType kept :
         {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint}) {
        EXPECT_TRUE(flags.testFlag(kept)) << std::hex << kept;
    }
}

TEST_F(MainWindowClicks, TheOverlayGateRefusesAndSavesNothing) {
    // Has to come before the start, so that the window already opens behind the gate.
    set_overlay_setup_done(false);
    start();
    // Taken before the refused switch; the same number afterwards is the sign that nothing was
    // saved.
    const std::int64_t seq = app().progress.save_seq;
    for (const std::string_view name : names::MODE_BUTTONS) EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_FALSE(find<QComboBox>(names::DIFFICULTY_MENU)->isEnabled());
    EXPECT_TRUE(find(names::SETTINGS_BUTTON)->isEnabled()) << "the gate leaves the settings usable";
    app().select_main_menu_mode("knockout");
    // The mode stays academy although the set-up screen is the one raised: the gate changes what
    // is shown, not what is selected.
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_EQ(app().progress.save_seq, seq);
    EXPECT_FALSE(content().placeholder_shown());
    EXPECT_TRUE(content().is_raised("check_overlay")) << "the set-up screen is the content";
    EXPECT_FALSE(content().top_bar_shown());
    expect_lit_caption_readable(*find(names::MODE_BUTTON_ACADEMY));
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_gated").empty());
}

TEST_F(MainWindowClicks, TheWaitingOverlaySwallowsAClickAndAKey) {
    start();
    int shortcuts = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &root());
    // With the application context the shortcut fires whichever widget of the active window has
    // the focus, so an overlay that merely took the focus would not stop it.
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&shortcuts] { ++shortcuts; });

    app().tournament.awaiting_race_result = true;
    app().update_interstitial_visibility();
    auto* overlay = find<quelvar::ui::main_window::WaitingOverlay>(names::WAITING_OVERLAY);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(find<QLabel>(names::WAITING_LABEL)->text().toStdString(), app().tr("overlay_in_game"));
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_interstitial").empty());
    click(names::MODE_BUTTON_KNOCKOUT);
    // Sent to the native window handle and not to a widget, so Qt itself decides whether the key
    // becomes a shortcut.
    QTest::keyClick(root().windowHandle(), Qt::Key_K, Qt::ControlModifier);
    pump_events(10);
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_EQ(shortcuts, 0);

    app().tournament.awaiting_race_result = false;
    app().update_interstitial_visibility();
    EXPECT_FALSE(overlay->isVisible());
    QTest::keyClick(root().windowHandle(), Qt::Key_K, Qt::ControlModifier);
    click(names::MODE_BUTTON_KNOCKOUT);
    // A total of 1 also shows that the swallowed key was dropped and not held back for later,
    // which would have made it 2.
    EXPECT_EQ(shortcuts, 1) << "the same key reaches the shortcut once the overlay is down";
    EXPECT_EQ(app().tournament.main_menu_mode, "knockout");
}

TEST_F(MainWindowClicks, ASecondMenuRefreshSetsNothing) {
    start();
    app().tournament.main_menu_mode = "knockout";
    {
        // This tally lives in its own block so that it is gone before the next one starts counting
        // from zero.
        quelvar::ui::WidgetSetTally tally;
        app().update_main_menu_buttons();
        EXPECT_GT(tally.sets(), 0u) << "the lit button moved";
    }
    quelvar::ui::WidgetSetTally tally;
    app().update_main_menu_buttons();
    // With the state unchanged, the refresh must find each value already in place and touch no
    // widget.
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(MainWindowClicks, TheInformationButtonOpensOneDifficultyWindow) {
    start();
    click(names::DIFFICULTY_INFO_BUTTON);
    // A QPointer turns null when its object is destroyed. Holding one apart from the presenter's
    // lets the test tell a destroyed window from one the presenter merely forgot.
    QPointer<quelvar::ui::difficulty_info::DifficultyInfoDialog> opened = presenter().difficulty_info_dialog;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    app().open_difficulty_info_dialog();  // asked again: the open window, no second one
    EXPECT_EQ(presenter().difficulty_info_dialog.data(), opened.data());
    QTest::mouseClick(opened->close_button(), Qt::LeftButton);
    pump_events(50);  // the closed window is destroyed from the event loop
    EXPECT_FALSE(presenter().difficulty_info_dialog);
    EXPECT_FALSE(opened);
    app().open_difficulty_info_dialog();  // closed: the next click opens a new one
    EXPECT_TRUE(presenter().difficulty_info_dialog);
    presenter().difficulty_info_dialog->close_dialog();
    pump_events(50);
}

TEST_F(MainWindowClicks, TheNicknameKeepsOneLineOf30CodePoints) {
    start();
    // The carriage return and the line feed each become a space, hence two spaces in the result.
    app().vars.name.set("Ada\r\nLovelace");
    EXPECT_EQ(app().vars.name.get(), "Ada  Lovelace");
    // Each of these letters takes two bytes in UTF-8, so 31 of them are 62 bytes. A limit counted
    // in bytes would leave 15 letters; the expected 30 shows that it counts code points. Each is
    // also one UTF-16 unit, so the QString size equals the number of letters.
    const std::string cyrillic_31 = [] {
        std::string text;
        for (int i = 0; i < 31; ++i) text += "\u0416";
        return text;
    }();
    app().vars.name.set(cyrillic_31);
    EXPECT_EQ(QString::fromStdString(app().vars.name.get()).size(), 30);
}

TEST_F(MainWindowClicks, RootWindowEventsAreLoggedOnlyWhileHighStakesIsInPlay) {
    start();
    quelvar::testing::LogCapture log;
    root().move(root().pos() + QPoint(5, 0));
    pump_events(20);
    EXPECT_FALSE(log.contains("diagnostic UI root_")) << "the academy is selected";
    // Setting the field without a real switch is enough, since the logging goes by the selected
    // mode.
    app().tournament.main_menu_mode = "high_stakes";
    for (int i = 0; i < 3; ++i) {
        root().move(root().pos() + QPoint(5, 0));
        pump_events(20);
    }
    EXPECT_EQ(log.count("diagnostic UI root_13: count=1 width=1450 height=900"), 1) << log.text();
    // This shorter text matches whatever the count is, so it also catches an extra line that the
    // full text above would miss.
    EXPECT_EQ(log.count("diagnostic UI root_13:"), 1) << "the later moves fall in the same second";
}

}  // namespace
}  // namespace quelvar::testing::main_window_hub
