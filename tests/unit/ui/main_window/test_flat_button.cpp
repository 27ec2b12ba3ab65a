// The menu's painted flat button against the style sheet it stands in for: in the menu's colours,
// in every state a player meets (at rest, under the pointer, pressed, disabled), with short, long,
// empty and mnemonic texts, the same size hints and the same pixels.
#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/button_look.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/flat_button.h"
#include "ui/main_window/look.h"

namespace quelvar::testing::flat_button_test {

namespace mw = ::quelvar::ui::main_window;
namespace theme = ::quelvar::ui::theme;

// One set of button colours, held as views into the theme's strings. The name serves only the
// failure trace.
struct Look {
    const char* name;
    std::string_view fill, hover, text, disabled_text;
};

// The three flags are independent, so a state can be both disabled and under the pointer, which is
// where a wrongly applied hover fill would show.
struct State {
    const char* name;
    bool enabled, under_pointer, pressed;
};

// Gives both buttons identical inputs, so that a difference in size or pixels can only come from
// how they are drawn. Without NoFocus one of the two could hold the focus and be drawn differently
// from the other. Adding to the layout also makes the button a child of the window.
void place(QPushButton& button, const QString& text, const QFont& font, QSize minimum, QVBoxLayout& layout) {
    button.setText(text);
    button.setFont(font);
    button.setMinimumSize(minimum);
    button.setFocusPolicy(Qt::NoFocus);
    layout.addWidget(&button);
}

// Writes all three flags every time, because the same two buttons pass through the states one
// after another and must not carry anything over. Setting the attribute and the down flag changes
// the look without a pointer and without emitting a click.
void put_in(QPushButton& button, const State& state) {
    button.setEnabled(state.enabled);
    button.setAttribute(Qt::WA_UnderMouse, state.under_pointer);
    button.setDown(state.pressed);
}

TEST(FlatButton, LooksAndSizesAsTheSheetItStandsInFor) {
    ensure_qapplication();
    const Look looks[] = {
        {"grey", theme::BTN_GRAY, theme::BTN_GRAY_HOVER, theme::TEXT, theme::DISABLED_TEXT},
        {"blue", theme::BTN_BLUE, theme::BTN_BLUE_HOVER, theme::TEXT, theme::MUTED_TEXT},
        {"panel", theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::MUTED_TEXT, theme::DISABLED_TEXT},
    };
    // The last state separates the two conditions of the hover rule: the pointer is there but the
    // button is disabled, so the plain fill is expected.
    const State states[] = {
        {"at rest", true, false, false},   {"under the pointer", true, true, false},
        {"pressed", true, true, true},     {"disabled", false, false, false},
        {"disabled under the pointer", false, true, false},
    };
    // The accented text checks glyphs outside ASCII. In Qt button texts "&&" draws one ampersand,
    // while a single "&" is taken as a mnemonic mark, so measuring and drawing must both treat it
    // that way.
    const QString texts[] = {QStringLiteral("Academy"), QStringLiteral("Teljes\u00edtm\u00e9nyek (0/39)"),
                             QStringLiteral("Start && go"), QStringLiteral("Sync & go"), QString()};
    const QFont fonts[] = {quelvar::ui::to_qfont(theme::font_sm()), quelvar::ui::to_qfont(theme::font_sm(true))};
    // The sheet function takes no padding argument, so this value has to match the padding its
    // sheet produces, or the size hints below differ.
    const int pad = theme::scale(theme::PAD_SM);
    for (const Look& look : looks) {
        for (const QFont& font : fonts) {
            for (const QString& text : texts) {
                // The narrow round asks for only 20 by 20 pixels, leaving text and padding to
                // decide the size; the other round lets the scaled 200 by 28 minimum rule for
                // short texts.
                for (const bool narrow : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << look.name << " '" << text.toStdString() << "' "
                                                      << (font.bold() ? "bold" : "regular") << (narrow ? " narrow" : ""));
                    // In the menu's own colour behind, as the column shows them.
                    QFrame window;
                    mw::fill_background(window, theme::MENU_BG);
                    auto* layout = new QVBoxLayout(&window);
                    layout->setContentsMargins(7, 5, 7, 5);
                    // Both buttons are declared after the window on purpose: they are destroyed
                    // first and leave their parent by themselves. In the opposite order the window
                    // would delete children that live on the stack.
                    QPushButton by_sheet;
                    by_sheet.setStyleSheet(mw::flat_button_sheet(look.fill, look.hover, look.text, look.disabled_text));
                    mw::FlatButton painted(mw::flat_look(look.fill, look.hover, look.text, look.disabled_text), pad);
                    const QSize minimum = narrow ? QSize(20, 20) : QSize(theme::scale(200), theme::scale(28));
                    place(by_sheet, text, font, minimum, *layout);
                    place(painted, text, font, minimum, *layout);
                    window.adjustSize();
                    EXPECT_EQ(painted.sizeHint(), by_sheet.sizeHint());
                    EXPECT_EQ(painted.minimumSizeHint(), by_sheet.minimumSizeHint());
                    // This one stops the test, since images of different sizes could not be equal
                    // and every pixel check after it would fail for the same reason.
                    ASSERT_EQ(painted.size(), by_sheet.size());
                    for (const State& state : states) {
                        SCOPED_TRACE(state.name);
                        // Under the pointer the sheet's hover rule gives the button its hover fill;
                        // the reference shows that fill at rest (a pointer cannot be faked for a
                        // sheet here, and the rule changes nothing else).
                        const bool hovered = state.enabled && state.under_pointer;
                        // The sheet is set again for each state, so the hover fill used for
                        // "pressed" is gone when "disabled" follows and needs the plain fill.
                        by_sheet.setStyleSheet(mw::flat_button_sheet(hovered ? look.hover : look.fill, look.hover,
                                                                     look.text, look.disabled_text));
                        // The reference is never marked as under the pointer, as its sheet already
                        // carries the hover fill as the resting one.
                        put_in(by_sheet, {state.name, state.enabled, false, state.pressed});
                        put_in(painted, state);
                        // One grab holds both buttons, each cut out by its own place in the
                        // window. The comparison has no tolerance: a single differing pixel fails.
                        const QImage seen = window.grab().toImage();
                        EXPECT_TRUE(seen.copy(by_sheet.geometry()) == seen.copy(painted.geometry()));
                    }
                }
            }
        }
    }
}

// The academy's navigation buttons: a look's sheet (no padding, its own radius, a disabled button
// keeping its text colour) at the buttons' fixed size.
TEST(FlatButton, LooksAsTheNavigationButtonsSheet) {
    ensure_qapplication();
    using quelvar::ui::ButtonLook;
    const ButtonLook looks[] = {
        {"Next", true, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER), std::string(theme::TEXT)},
        {"Start lesson", false, "#333333", std::string(theme::BTN_GRAY_HOVER), std::string(theme::DISABLED_TEXT)},
        {"Previous", true, "transparent", std::string(theme::PANEL_ALT), std::string(theme::ACCENT)},
    };
    const int radius = theme::scale(6);
    for (const ButtonLook& look : looks) {
        // The disabled "Start lesson" is compared with the same fill in both rounds, so the
        // painted button must ignore the pointer there.
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(::testing::Message() << look.text << (hovered ? " under the pointer" : ""));
            QFrame window;
            mw::fill_background(window, theme::PANEL);
            auto* layout = new QVBoxLayout(&window);
            QPushButton by_sheet;
            ButtonLook shown = look;
            if (hovered && look.enabled) shown.fill = look.hover;  // as the hover rule fills it
            by_sheet.setStyleSheet(quelvar::ui::button_look_sheet(shown, radius));
            // Turns the look's text colours into QColor, so "#333333" becomes red, green and blue
            // of 51 each, and "transparent" becomes a colour with alpha 0 that lets the panel
            // behind show through.
            const auto colour = [](const std::string& c) {
                return c == "transparent" ? QColor(Qt::transparent) : QColor(QString::fromStdString(c));
            };
            // The text colour is passed twice, for enabled and disabled, because these buttons
            // keep it when disabled. The button gets the untouched fill and must choose the hover
            // fill itself.
            mw::FlatButton painted({colour(look.fill), colour(look.hover), colour(look.text_color),
                                    colour(look.text_color)},
                                   0, nullptr, radius);
            for (QPushButton* button : {static_cast<QPushButton*>(&by_sheet), static_cast<QPushButton*>(&painted)}) {
                button->setText(QString::fromStdString(look.text));
                button->setFont(quelvar::ui::to_qfont(theme::font_sm()));
                // With a fixed size the hints play no part, so this test compares only pixels.
                button->setFixedSize(theme::scale(150), theme::scale(28));
                button->setFocusPolicy(Qt::NoFocus);
                button->setEnabled(look.enabled);
                layout->addWidget(button);
            }
            painted.setAttribute(Qt::WA_UnderMouse, hovered);
            window.adjustSize();
            const QImage seen = window.grab().toImage();
            EXPECT_TRUE(seen.copy(by_sheet.geometry()) == seen.copy(painted.geometry()));
        }
    }
}

}  // namespace quelvar::testing::flat_button_test
