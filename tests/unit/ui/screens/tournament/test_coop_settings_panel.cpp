// The co-op settings panel on its own: the code field's paste, the menus reporting only the
// player's picks, and the setters that touch nothing when nothing differs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/coop_settings_panel.h"

namespace coop_settings_panel_test {

using quelvar::testing::ensure_qapplication;
using quelvar::ui::WidgetSetTally;
using quelvar::ui::tournament::CoopButtonView;
using quelvar::ui::tournament::CoopMenuView;
using quelvar::ui::tournament::CoopSettingsPanel;
namespace theme = quelvar::ui::theme;

// Exercises CoopSettingsPanel through the keyboard, the clipboard, the mouse and its own setters.
// Each test gets a shown panel and a clipboard seeded with a known code, so a paste can be told
// apart from typed text. Input goes to the code field or the role menu, and the result is read
// from the field's text, from callbacks that append to local lists, or from a WidgetSetTally.
// Widgets need the application first, so the panel is made in SetUp and reached through panel()
// and entry().
class CoopSettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_qapplication();
        theme::reset_scale();
        owned = std::make_unique<CoopSettingsPanel>();
        owned->resize(900, 150);
        owned->show();
        // The clipboard is shared by the whole application and some tests replace its content, so
        // it is seeded again before each one.
        QApplication::clipboard()->setText(QStringLiteral("QV1:pasted-code"));
    }
    QLineEdit& entry() { return *panel().code_entry(); }
    void type_into_entry(const QString& text) {
        entry().setFocus();
        // Characters arrive one at a time, so typing "ab" makes two text changes, "a" and then
        // "ab".
        QTest::keyClicks(&entry(), text);
    }

    // Made once the application exists.
    std::unique_ptr<CoopSettingsPanel> owned;
    CoopSettingsPanel& panel() { return *owned; }
};

TEST_F(CoopSettingsPanelTest, PasteReplacesTheWholeField) {
    type_into_entry(QStringLiteral("old half code"));
    // With the cursor after "old" and nothing selected, an ordinary paste would give
    // "oldQV1:pasted-code half code"; the expected text can only come from replacing the whole
    // content.
    entry().setCursorPosition(3);
    QTest::keySequence(&entry(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(entry().text(), QStringLiteral("QV1:pasted-code"));
}

TEST_F(CoopSettingsPanelTest, ControlVUnderAnotherLayoutPastesToo) {
    // A Russian layout puts the letter "м" on the V key: the key is known by its place.
    type_into_entry(QStringLiteral("abc"));
    // The key code 0x41c is the Cyrillic letter, not Qt::Key_V, so matching on the key code alone
    // would miss it. The fourth argument, 55, is the native scan code, which carries the key's
    // place on the keyboard.
    QKeyEvent press(QEvent::KeyPress, 0x41c, Qt::ControlModifier, 55, 0x6cd, 0, QStringLiteral("\u043c"));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the text can be checked on the next line.
    QApplication::sendEvent(&entry(), &press);
    EXPECT_EQ(entry().text(), QStringLiteral("QV1:pasted-code"));
}

TEST_F(CoopSettingsPanelTest, ClipboardWithoutTextLeavesTheField) {
    type_into_entry(QStringLiteral("keep me"));
    // The clipboard takes ownership of the new object. It holds no text, and a paste that replaced
    // the field regardless would wipe out what was typed.
    QApplication::clipboard()->setMimeData(new QMimeData());
    QTest::keySequence(&entry(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(entry().text(), QStringLiteral("keep me"));
}

TEST_F(CoopSettingsPanelTest, OtherControlKeysKeepTheirUsualWork) {
    type_into_entry(QStringLiteral("select all"));
    QTest::keySequence(&entry(), QKeySequence(QKeySequence::SelectAll));
    EXPECT_EQ(entry().selectedText(), QStringLiteral("select all"));
    QTest::keySequence(&entry(), QKeySequence(QKeySequence::Copy));
    // Copy has overwritten the seeded code, which shows that the field's own paste handling does
    // not swallow the other Ctrl shortcuts.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("select all"));
    // A plain "v" is typed, not pasted.
    QTest::keyClick(&entry(), Qt::Key_End);
    // End has just dropped the selection; with it still in place, the typed "v" would replace the
    // whole text instead of landing after it.
    QTest::keyClicks(&entry(), QStringLiteral("v"));
    EXPECT_EQ(entry().text(), QStringLiteral("select allv"));
}

TEST_F(CoopSettingsPanelTest, EveryTextChangeIsReported) {
    std::vector<std::string> seen;
    panel().set_on_code_changed([&](const std::string& text) { seen.push_back(text); });
    type_into_entry(QStringLiteral("ab"));
    QTest::keySequence(&entry(), QKeySequence(QKeySequence::Paste));
    panel().clear_code();
    // The paste adds a single entry: clearing the field first and then inserting would have put an
    // extra "" after "ab". Clearing from code is reported too, as the final "".
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "QV1:pasted-code", ""}));
}

TEST_F(CoopSettingsPanelTest, MenusReportThePlayersPickOnly) {
    std::vector<std::string> roles;
    panel().set_on_role_chosen([&](const std::string& label) { roles.push_back(label); });
    panel().set_role_menu({{"Organizer", "Participant"}, 0});
    // Moves the current row from 0 to 1 by code, a real change that still must not reach the
    // callback.
    panel().set_role_menu({{"Organizer", "Participant"}, 1});
    EXPECT_TRUE(roles.empty());

    panel().role_menu()->showPopup();
    auto* popup = panel().role_menu()->list_popup();
    // The popup and its rows appear through the event loop, and the click below needs row 0 to
    // exist, so the test stops here if they never come.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return popup->isVisible() && popup->rows_built(); }));
    QTest::mouseClick(popup->rows().at(0), Qt::LeftButton);
    EXPECT_EQ(roles, std::vector<std::string>{"Organizer"});
}

TEST_F(CoopSettingsPanelTest, AnUnchangedLookSetsNothing) {
    // The third value is the enabled flag; the last checks find the button disabled.
    const CoopButtonView look{true,
                              "Copy code",
                              false,
                              std::string(theme::BTN_DISABLED),
                              std::string(theme::BTN_DISABLED),
                              std::string(theme::NAV_TEXT)};
    EXPECT_TRUE(panel().set_sync_button(look));
    EXPECT_TRUE(panel().set_hint("Hint", theme::ACCENT));
    EXPECT_TRUE(panel().set_role_menu({{"A", "B"}, 1}));
    const WidgetSetTally tally;
    EXPECT_FALSE(panel().set_sync_button(look));
    EXPECT_FALSE(panel().set_hint("Hint", theme::ACCENT));
    // A missing colour means "keep the present one", so with the same text nothing differs and the
    // hint stays in ACCENT.
    EXPECT_FALSE(panel().set_hint("Hint", std::nullopt));
    EXPECT_FALSE(panel().set_role_menu({{"A", "B"}, 1}));
    EXPECT_EQ(tally.sets(), 0u);
    EXPECT_FALSE(panel().sync_button()->isEnabled());
    EXPECT_EQ(panel().hint_colour(), theme::ACCENT);
}

TEST_F(CoopSettingsPanelTest, TheCodeFieldSitsStraightAboveCopyAndApply) {
    panel().set_sync_button({true, "Copy code"});
    panel().set_apply_button({true, "Apply"});
    // Lets the pending layout run, so that the geometry read below includes both buttons.
    QApplication::processEvents();
    const QRect field = entry().geometry();
    const QRect copy = panel().sync_button()->geometry();
    const QRect apply = panel().apply_button()->geometry();
    // The outer edges line up, so the field equals the two buttons and the gap between them: 133 +
    // 8 + 133 = 274.
    EXPECT_EQ(field.width(), 274);
    EXPECT_EQ(copy.width(), 133);
    EXPECT_EQ(apply.width(), 133);
    EXPECT_EQ(field.left(), copy.left());
    EXPECT_EQ(field.right(), apply.right());
}

}  // namespace coop_settings_panel_test
