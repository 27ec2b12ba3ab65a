// The profile editor's window on real widgets: the nickname entry kept a valid nickname while
// the player types, the option grid four columns wide, the highlight, the keys it ignores and
// its placement over the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/profile/profile_edit_dialog.h"

namespace {

namespace uip = quelvar::ui::profile;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::pump_until;

// 72 by 72 is the icon size the option buttons are checked for below. Like any QPixmap it needs
// the application object first.
QPixmap filled(Qt::GlobalColor colour) {
    QPixmap pixmap(72, 72);
    pixmap.fill(colour);
    return pixmap;
}

// Filled by position and all of one type, so two texts in the wrong order would still compile and
// just show up in the wrong place.
uip::ProfileEditTexts texts() {
    return {QStringLiteral("Edit profile"), QStringLiteral("Nickname"), QStringLiteral("Avatar"),
            QStringLiteral("Save"), QStringLiteral("Cancel")};
}

class ProfileEditDialogTest : public ::testing::Test {
protected:
    // The placement test leaves the scale at 150 %, so each test starts by putting it back.
    void SetUp() override {
        ensure_qapplication();
        quelvar::ui::theme::reset_scale();
    }
};

TEST_F(ProfileEditDialogTest, NicknameEntryIsNormalisedWhileTyping) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Each line break character becomes one blank, so "\r\n" gives two. The 40-character case
    // keeps 30: the 26 letters and 0123. In the last case every character before xyz takes two
    // bytes, and 30 of them, or 60 bytes, stay: the limit counts characters, not bytes.
    const Case cases[] = {
        {"Ana\nLu", "Ana Lu"},
        {"Ana\r\nLu", "Ana  Lu"},
        {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz0123"},
        {"  spaced  ", "  spaced  "},  // blanks at the ends stay until saving
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xyz",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no text or undo state carries over.
        uip::ProfileEditDialog dialog(nullptr, texts(), QStringLiteral("Player 1"));
        dialog.nickname_entry()->clear();
        // The text arrives in one piece, as from a paste, so the whole of it has to be put right
        // and not just the last character.
        dialog.nickname_entry()->insert(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.nickname_text().toStdString(), c.shown) << c.typed;
    }
}

TEST_F(ProfileEditDialogTest, OptionsFillFourColumnsRowByRowAndOnlyTheSelectedOneIsHighlighted) {
    uip::ProfileEditDialog dialog(nullptr, texts(), QStringLiteral("Ana"));
    std::vector<std::string> clicked;
    dialog.set_on_option([&clicked](const std::string& id) { clicked.push_back(id); });
    std::vector<QAbstractButton*> buttons;
    // Added first, so it takes slot 0 and each avatar's index in the list equals its number:
    // buttons[2] is avatar_02.
    buttons.push_back(dialog.add_option(std::string(uip::YOUTUBE_ICON_OPTION_ID), filled(Qt::red)));
    for (int i = 1; i <= 9; ++i)
        buttons.push_back(dialog.add_option("avatar_0" + std::to_string(i), filled(Qt::darkCyan)));
    for (int slot = 0; slot < static_cast<int>(buttons.size()); ++slot) {
        const int index = dialog.avatars_grid()->indexOf(buttons[slot]);
        int row = -1, column = -1, row_span = 0, column_span = 0;
        dialog.avatars_grid()->getItemPosition(index, &row, &column, &row_span, &column_span);
        // The cell follows from the order of adding: slot 9, the last, goes to row 9 / 4 = 2 and
        // column 9 % 4 = 1.
        EXPECT_EQ(row, slot / 4) << slot;
        EXPECT_EQ(column, slot % 4) << slot;
        // The button is 10 pixels larger than its icon each way, which leaves 5 on every side for
        // the frame.
        EXPECT_EQ(buttons[slot]->size(), QSize(82, 82));
        EXPECT_EQ(buttons[slot]->iconSize(), QSize(72, 72));
    }

    dialog.highlight("avatar_03");
    EXPECT_TRUE(dialog.is_highlighted("avatar_03"));
    EXPECT_FALSE(dialog.is_highlighted("avatar_01"));
    EXPECT_FALSE(dialog.is_highlighted(uip::YOUTUBE_ICON_OPTION_ID));
    // An id with no button clears the highlight instead of leaving it on the last choice.
    dialog.highlight("not_an_option");
    for (const auto* button : buttons) EXPECT_FALSE(button->property("highlighted").toBool());

    buttons[2]->click();
    buttons[0]->click();
    EXPECT_EQ(clicked, (std::vector<std::string>{"avatar_02", std::string(uip::YOUTUBE_ICON_OPTION_ID)}));
}

TEST_F(ProfileEditDialogTest, EnterAndEscapeMeanNothingTheCloseButtonAndCancelAskToClose) {
    uip::ProfileEditDialog dialog(nullptr, texts(), QStringLiteral("Ana"));
    int saves = 0, closes = 0;
    dialog.set_on_save([&saves] { ++saves; });
    dialog.set_on_close([&closes] { ++closes; });
    // With no main window to centre over, the dialog is still placed and shown, which the
    // visibility checks below rely on.
    dialog.place_over(nullptr);
    // Each key goes to the entry, where a player would press it, and then straight to the dialog.
    // A plain QDialog would close on Escape and could press a default button on Enter.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(dialog.nickname_entry(), &press);
        QApplication::sendEvent(&dialog, &press);
    }
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dialog.isVisible());

    dialog.close();  // the window's close button
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog.isVisible()) << "the application decides how the window goes";
    // Cancel reports through the same callback as the close button, so the count goes on to 2.
    dialog.cancel_button()->click();
    EXPECT_EQ(closes, 2);
    dialog.save_button()->click();
    EXPECT_EQ(saves, 1);
}

TEST_F(ProfileEditDialogTest, PlacedCentredOverTheMainWindowAtLeast400WideAndNeverAboveOrLeftOfIt) {
    struct Case {
        QSize root;
        const char* what;
        double scale;
    };
    const Case cases[] = {{QSize(1200, 900), "larger main window", 1.0},
                          {QSize(300, 200), "smaller main window", 1.0},
                          {QSize(1200, 900), "scaled to 150 %", 1.5}};
    for (const Case& c : cases) {
        // Set before any widget is built, so the main window and the dialog are both laid out at
        // this scale.
        quelvar::ui::theme::set_scale(c.scale);
        QWidget root;
        // An origin away from (0, 0) makes a position reckoned from the screen differ from one
        // reckoned from the main window.
        root.setGeometry(100, 80, c.root.width(), c.root.height());
        root.show();
        uip::ProfileEditDialog dialog(&root, texts(), QStringLiteral("Ana"));
        dialog.add_option("avatar_01", filled(Qt::darkCyan));
        EXPECT_FALSE(dialog.isVisible());
        // The placement runs later, from the event loop, so the dialog is not visible yet on
        // return and the test has to pump events.
        dialog.schedule_placement(&root);
        ASSERT_TRUE(pump_until([&dialog] { return dialog.isVisible(); })) << c.what;
        const QRect placed = dialog.geometry();
        const QPoint root_origin = root.mapToGlobal(QPoint(0, 0));
        EXPECT_GE(placed.width(), uip::DIALOG_MIN_WIDTH) << c.what;
        // The lower edge of the save button in the dialog's own coordinates, whatever containers
        // lie between. The height has to end one bottom margin below it, which rules out clipped
        // buttons and empty space alike.
        const int save_bottom = dialog.save_button()->mapTo(&dialog, QPoint(0, dialog.save_button()->height())).y();
        EXPECT_EQ(placed.height(), save_bottom + uip::DIALOG_BOTTOM_MARGIN) << c.what;
        EXPECT_GE(placed.x(), root_origin.x()) << c.what;
        EXPECT_GE(placed.y(), root_origin.y()) << c.what;
        const QSize root_size = root.size();
        // Half the spare room goes on the left, never less than 0. Over the 300-wide window a
        // 400-wide dialog gives (300 - 400) / 2 = -50, which is raised to 0, so the left edges
        // line up. The height works the same way.
        EXPECT_EQ(placed.x(), root_origin.x() + std::max(0, (root_size.width() - placed.width()) / 2)) << c.what;
        EXPECT_EQ(placed.y(), root_origin.y() + std::max(0, (root_size.height() - placed.height()) / 2)) << c.what;
        // Sized before it was ever shown, yet from where its layout puts the widgets: nothing
        // squashed or drawn over anything else.
        quelvar::testing::expect_clean_layout(dialog, c.what);
        // Not resizable.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        // Asks which child would take the focus, which does not require the window to be the
        // active one on the test's display.
        EXPECT_EQ(dialog.focusWidget(), dialog.nickname_entry()) << c.what;
    }
}

}  // namespace
