// The menu column on real widgets: its parts in order, clicks reaching their callbacks with
// the button's own mode and the selector's row by index, setters that touch nothing when
// nothing changed, the profile panel as a child, and pictures of each mode's look and of the
// spin lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/flat_button.h"
#include "ui/main_window/menu_column.h"
#include "ui/main_window/object_names.h"
#include "ui/main_window/status_block.h"
#include "ui/profile/profile_block.h"
#include "unit/ui/main_window/menu_fixture.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace names = quelvar::ui::main_window::names;
namespace theme = quelvar::ui::theme;
using quelvar::testing::save_to_gallery;
using quelvar::ui::qs;

using quelvar::testing::menu_captions;
// Short name for the fixture's look, so that the expected views here come from the same place as
// those that fill the column.
mw::MenuButtonLook look_of(const std::string& text, bool active, bool enabled = true) {
    return quelvar::testing::menu_look(text, active, enabled);
}
// The index is the selected row, counted from 0.
mw::DifficultyView difficulty(int index, bool enabled = true) {
    return quelvar::testing::menu_difficulty(index, enabled);
}

// Resets the scale before as well as after each test, since several checks below use plain pixels,
// such as the 28 by 28 information button.
class MenuColumnTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }

    // A column as the window shows it: texts, a profile, one mode lit.
    static std::unique_ptr<mw::MenuColumn> filled(bool with_sync, const std::string& active, bool locked = false) {
        // The column has no parent, so the returned pointer is its only owner. It is sized, shown
        // and given a round of events before it is returned, because positions and clicks need a
        // layout that has already run.
        auto column = std::make_unique<mw::MenuColumn>(with_sync);
        quelvar::testing::fill_menu(*column, active, locked);
        column->resize(theme::scale(240), theme::scale(900));
        column->show();
        QApplication::processEvents();
        return column;
    }
};

TEST_F(MenuColumnTest, ThePartsStandInTheirOrderUnderTheirNames) {
    const auto column = filled(true, "academy");
    EXPECT_EQ(column->title_label()->text().toStdString(), "QUELVAR");
    // The caption is the letter U+0456, which looks like a Latin "i" but is a different character,
    // so a comparison with a plain "i" would fail.
    EXPECT_EQ(column->difficulty_info_button()->text(), QString(QChar(0x0456)));

    // Top to bottom, each found by its name.
    const std::vector<std::string_view> order = {names::APP_TITLE,
                                                 names::VERSION_CURRENT,
                                                 names::PROFILE_AVATAR,
                                                 names::MODE_BUTTON_ACADEMY,
                                                 names::MODE_BUTTON_TOURNAMENT,
                                                 names::MODE_BUTTON_HIGH_STAKES,
                                                 names::MODE_BUTTON_KNOCKOUT,
                                                 names::MODE_BUTTON_ACHIEVEMENTS,
                                                 names::SETTINGS_BUTTON,
                                                 names::DIFFICULTY_CAPTION,
                                                 names::DIFFICULTY_MENU,
                                                 names::SYNC_BUTTON};
    // Starts at -1 so that the first widget may stand at row 0. QRect's bottom is the last row
    // inside it: a widget ending at row 31 lets the next begin at 32, so touching passes and
    // overlapping fails.
    int previous_bottom = -1;
    for (const std::string_view name : order) {
        auto* widget = column->findChild<QWidget*>(qs(name));
        // Stops here when a name is not found, as the next lines use the pointer.
        ASSERT_NE(widget, nullptr) << name;
        // The widgets may sit in different nested parents, where their own positions would not
        // compare, so each is mapped to the column first.
        const QRect box(widget->mapTo(column.get(), QPoint(0, 0)), widget->size());
        EXPECT_GT(box.top(), previous_bottom) << name;
        previous_bottom = box.bottom();
    }
    // The information button sits at the selector's right, on its row.
    auto* menu = column->difficulty_menu();
    auto* info = column->difficulty_info_button();
    // The point at the selector's width is the first one to its right; the button must begin
    // beyond it, which leaves a gap of at least one pixel.
    EXPECT_GT(info->mapTo(column.get(), QPoint(0, 0)).x(), menu->mapTo(column.get(), QPoint(menu->width(), 0)).x());
    EXPECT_EQ(info->mapTo(column.get(), QPoint(0, 0)).y(), menu->mapTo(column.get(), QPoint(0, 0)).y());
    EXPECT_EQ(info->size(), QSize(28, 28));
    // The mode buttons fill the column between its margins.
    EXPECT_EQ(column->mode_button("academy")->width(), 240 - 2 * theme::PAD_LG);
    EXPECT_EQ(column->profile_block()->parentWidget(), column.get());

    // Without the developer tools there is no sync button at all; the bottom area stays.
    mw::MenuColumn plain(false);
    EXPECT_EQ(plain.sync_button(), nullptr);
    EXPECT_EQ(plain.findChild<QWidget*>(qs(names::SYNC_BUTTON)), nullptr);
    EXPECT_NE(plain.findChild<QWidget*>(qs(names::MENU_BOTTOM)), nullptr);
    // Setting a view for the button that was not built is allowed and reports that nothing
    // changed.
    EXPECT_FALSE(plain.set_sync_button({"Sync content", true}));
}

TEST_F(MenuColumnTest, ClicksReachTheirCallbacks) {
    const auto column = filled(true, "tournament");
    // All callbacks write to one list, so the comparison below checks order and number too: a
    // click reported twice or by the wrong callback fails.
    std::vector<std::string> calls;
    column->set_on_mode_selected([&calls](const std::string& mode) { calls.push_back("mode " + mode); });
    column->set_on_settings([&calls] { calls.push_back("settings"); });
    column->set_on_sync([&calls] { calls.push_back("sync"); });
    column->set_on_difficulty_info([&calls] { calls.push_back("info"); });
    column->set_on_difficulty_chosen([&calls](int index) { calls.push_back("difficulty " + std::to_string(index)); });

    // The tournament button is clicked while it is the lit one, and the expected list still has
    // its call: choosing the current mode again is reported.
    for (const std::string_view name : names::MODE_BUTTONS)
        QTest::mouseClick(column->findChild<QPushButton*>(qs(name)), Qt::LeftButton);
    QTest::mouseClick(column->findChild<QPushButton*>(qs(names::SETTINGS_BUTTON)), Qt::LeftButton);
    QTest::mouseClick(column->findChild<QPushButton*>(qs(names::DIFFICULTY_INFO_BUTTON)), Qt::LeftButton);
    QTest::mouseClick(column->findChild<QPushButton*>(qs(names::SYNC_BUTTON)), Qt::LeftButton);
    auto* menu = column->findChild<quelvar::ui::Dropdown*>(qs(names::DIFFICULTY_MENU));
    // The rows belong to the popup, so it is opened before one is clicked. Rows count from 0:
    // at(2) is the third and is reported as "difficulty 2".
    menu->showPopup();
    QTest::mouseClick(menu->list_popup()->rows().at(2), Qt::LeftButton);

    const std::vector<std::string> expected = {
        "mode academy", "mode tournament", "mode high_stakes", "mode knockout", "mode achievements", "settings", "info",
        "sync",         "difficulty 2"};
    EXPECT_EQ(calls, expected);

    // A disabled button says nothing; a row set by code is no choice.
    calls.clear();
    column->set_mode_button("knockout", look_of("Knockout", false, false));
    QTest::mouseClick(column->mode_button("knockout"), Qt::LeftButton);
    // Moves the selector from the clicked row 2 to row 0, a real change, and the callback must
    // still stay silent.
    column->set_difficulty(difficulty(0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(MenuColumnTest, TheSelectorReportsTheRowNotItsLabelAndRevertsWhenTold) {
    const auto column = filled(false, "academy");
    std::vector<int> chosen;
    column->set_on_difficulty_chosen([&chosen](int index) { chosen.push_back(index); });
    // Two languages may give two presets one word: only the row tells them apart.
    column->set_difficulty({"Difficulty", {"Pro", "Pro", "Pro"}, 0, true});
    auto* menu = column->difficulty_menu();
    menu->showPopup();
    QTest::mouseClick(menu->list_popup()->rows().at(1), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(menu->currentIndex(), 1);
    // The click also updated the view the column remembers. Were it still 0, setting the old view
    // below would look like no change and the selector would stay on the refused row.
    EXPECT_EQ(column->difficulty().current_index, 1);

    // The change was refused: the same view as before puts the shown row back.
    EXPECT_TRUE(column->set_difficulty({"Difficulty", {"Pro", "Pro", "Pro"}, 0, true}));
    EXPECT_EQ(menu->currentIndex(), 0);
    // Still only the player's own choice: putting the row back by code is not reported, so a
    // refusal cannot set off another change.
    EXPECT_EQ(chosen.size(), 1u);
    // Out of range shows no row.
    column->set_difficulty({"Difficulty", {"Pro", "Pro", "Pro"}, 7, true});
    // With three rows the valid indexes are 0 to 2, so 7 selects nothing, which the selector shows
    // as -1.
    EXPECT_EQ(menu->currentIndex(), -1);
}

TEST_F(MenuColumnTest, SettingTheSameViewAgainTouchesNothing) {
    const auto column = filled(true, "academy");
    // The cast reaches the painted button's look, which a plain push button does not have.
    auto* academy = dynamic_cast<mw::FlatButton*>(column->mode_button("academy"));
    ASSERT_NE(academy, nullptr);
    // Kept by value, so that it still holds the old colours after the button is given new ones.
    const mw::FlatLook look = academy->look();

    // The setters return whether anything changed. These calls repeat the views the column was
    // filled with, so each must answer false.
    EXPECT_FALSE(column->set_mode_button("academy", look_of("Academy", true)));
    EXPECT_FALSE(column->set_settings_button({"Settings", true}));
    EXPECT_FALSE(column->set_sync_button({"Sync content", true}));
    EXPECT_FALSE(column->set_difficulty(difficulty(1)));
    // An unknown mode gets the same false as an unchanged view, so the result alone does not tell
    // the two apart.
    EXPECT_FALSE(column->set_mode_button("competition", look_of("x", true)));  // no such button
    EXPECT_EQ(academy->look(), look);

    // A change is applied whole: text, colours and state.
    EXPECT_TRUE(column->set_mode_button("academy", look_of("Académie", false, false)));
    EXPECT_EQ(academy->text().toStdString(), "Académie");
    EXPECT_FALSE(academy->isEnabled());
    EXPECT_NE(academy->look(), look);
    EXPECT_EQ(academy->look().fill, quelvar::testing::colour(theme::BTN_GRAY));
    // The view read back equals the one just set, which is what the next call is compared with.
    EXPECT_EQ(column->mode_button_look("academy"), look_of("Académie", false, false));
    EXPECT_TRUE(column->set_settings_button({"Paramètres", true}));
    EXPECT_EQ(column->settings_button()->text().toStdString(), "Paramètres");
    // Label, rows, selected row and enabled state change in a single call, as when the language is
    // switched.
    EXPECT_TRUE(column->set_difficulty({"Schwierigkeit", {"Anfänger", "Amateur", "Profi"}, 2, false}));
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(column->difficulty(), (mw::DifficultyView{"Schwierigkeit", {"Anfänger", "Amateur", "Profi"}, 2, false}));
}

TEST_F(MenuColumnTest, TheUpdateLineAndTheProfilePanelAnswerClicks) {
    const auto column = filled(false, "academy");
    int update_clicks = 0;
    int editor_asks = 0;
    column->status_block()->set_on_update_line([&update_clicks] { ++update_clicks; });
    column->profile_block()->set_on_open_editor([&editor_asks] { ++editor_asks; });
    // The line is given its text before the click, and after its callback was set.
    column->status_block()->set_update_line("A new version is out");
    // A QLabel has no click signal of its own, so real mouse events are sent to the labels, found
    // by name; each counter must end at exactly 1.
    QTest::mouseClick(column->findChild<QLabel*>(qs(names::VERSION_LATEST)), Qt::LeftButton);
    QTest::mouseClick(column->findChild<QLabel*>(qs(names::PROFILE_NICKNAME)), Qt::LeftButton);
    EXPECT_EQ(update_clicks, 1);
    EXPECT_EQ(editor_asks, 1);
}

TEST_F(MenuColumnTest, PicturesOfEachModeAndOfTheSpinLock) {
    // A player's column: no sync button.
    for (const auto& [mode, text] : menu_captions()) {
        const auto column = filled(false, mode);
        // The picture is not compared with anything; the test only requires that saving gave a
        // non-empty result. The mode in the name keeps the pictures apart.
        EXPECT_FALSE(save_to_gallery(*column, "main_window_widgets_menu_" + mode).empty());
    }
    // The lock disables every mode button, the lit tournament one included, and the difficulty
    // selector with them.
    const auto locked = filled(false, "tournament", true);
    for (const std::string_view name : names::MODE_BUTTONS)
        EXPECT_FALSE(locked->findChild<QPushButton*>(qs(name))->isEnabled()) << name;
    EXPECT_FALSE(locked->difficulty_menu()->isEnabled());
    EXPECT_FALSE(save_to_gallery(*locked, "main_window_widgets_menu_spin_locked").empty());
    // The developer's column, with the sync button at the bottom.
    const auto developer = filled(true, "tournament");
    EXPECT_FALSE(save_to_gallery(*developer, "main_window_widgets_menu_sync_dev").empty());
}

}  // namespace
