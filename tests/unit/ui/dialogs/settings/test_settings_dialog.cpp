// The settings window on its own: values set by code report nothing, the player's picks do, and
// the glyphs are drawn by a font that has them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QSlider>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/dialogs/settings/settings_switch.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace test_settings_dialog {

namespace sd = quelvar::ui::settings_dialog;

// Writes each callback as a short line, such as "volume 36" or "track on", into one list, so a
// single comparison covers values, order and number of reports. The callbacks keep a pointer to
// the object they were made from and write there, not into a copy of it.
struct Reports {
    std::vector<std::string> seen;
    sd::Callbacks callbacks() {
        sd::Callbacks on;
        on.volume = [this](int v) { seen.push_back("volume " + std::to_string(v)); };
        on.spin_sounds = [this](bool v) { seen.push_back(std::string("spin ") + (v ? "on" : "off")); };
        on.language = [this](const QString& v) { seen.push_back("language " + v.toStdString()); };
        on.whitelist_mode = [this](const QString& v) { seen.push_back("list " + v.toStdString()); };
        on.track_limits = [this](bool v) { seen.push_back(std::string("track ") + (v ? "on" : "off")); };
        on.close = [this] { seen.push_back("close"); };
        return on;
    }
};

TEST(SettingsDialogWidget, ValuesSetByCodeReportNothingAndPicksDo) {
    quelvar::testing::ensure_qapplication();
    sd::SettingsDialog dialog(nullptr, {{"Normal", "Large"}, true, true});
    Reports reports;
    // The callbacks are connected before the first value is set. A setter that echoed its value as
    // if the player had picked it would thus already be in the list when it is checked for being
    // empty.
    dialog.set_callbacks(reports.callbacks());
    dialog.set_sound({35, false, true, false, "#eeeeee"});
    dialog.set_language_options({"English", "Deutsch"}, "Deutsch");
    sd::ContentView content;
    content.modes = {"A", "B", "C"};
    content.mode = "B";
    content.track_limits = {false, true, "#2196F3", "tip"};
    dialog.set_content(content);
    EXPECT_TRUE(reports.seen.empty());

    auto* slider = dialog.findChild<QSlider*>(sd::VOLUME_SLIDER);
    EXPECT_EQ(slider->value(), 35);
    // One press of the right arrow moves the slider by a single step, from the 35 set above to the
    // expected 36.
    QTest::keyClick(slider, Qt::Key_Right);
    auto* track = dialog.findChild<sd::SettingsSwitch*>(sd::TRACK_LIMITS_SWITCH);
    // The switch stands at off after set_content, so one click on it must report "track on".
    QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, track->rect().center());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(reports.seen, (std::vector<std::string>{"volume 36", "track on", "close"}));
    EXPECT_TRUE(dialog.findChild<sd::SettingsSwitch*>(sd::SPIN_SWITCH)->isEnabled());
}

TEST(SettingsDialogWidget, TheGlyphsAreInTheFontThatDrawsThem) {
    quelvar::testing::ensure_qapplication();
    sd::SettingsDialog dialog(nullptr, {{"Normal"}, false, true});
    // A label or button quietly takes a glyph from another font when its own lacks it. QRawFont
    // stands for one physical font and does no such search, so supportsCharacter answers for this
    // font alone.
    const QRawFont symbols = QRawFont::fromFont(QFont(QString::fromUtf8(quelvar::ui::SYMBOL_FONT_FAMILY.data())));
    // Checks both halves: the widget asks for the symbol font, and that font has the glyph. The
    // text is turned into UCS-4 first because a symbol above U+FFFF takes two QChars, and a single
    // one of them is no character. The text must not be empty, as its first character is read.
    const auto drawn = [&](QWidget* widget, const QString& text) {
        EXPECT_TRUE(widget->font().families().contains(QString::fromUtf8(quelvar::ui::SYMBOL_FONT_FAMILY.data())))
            << widget->objectName().toStdString();
        EXPECT_TRUE(symbols.supportsCharacter(text.toUcs4().front())) << text.toStdString();
    };
    for (const char* name : {sd::MUTE_BUTTON, sd::OPEN_FOLDER_BUTTON}) {
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        drawn(button, button->text());
    }
    auto* globe = dialog.findChild<QLabel*>(sd::GLOBE_ICON);
    drawn(globe, globe->text());
    // The button's text is read again after the sound changes, so whichever glyph it shows then
    // gets the same check as the one before.
    dialog.set_sound({0, true, false, false, ""});
    auto* mute = dialog.findChild<QPushButton*>(sd::MUTE_BUTTON);
    drawn(mute, mute->text());
    EXPECT_FALSE(dialog.findChild<sd::SettingsSwitch*>(sd::SPIN_SWITCH)->isEnabled());
    EXPECT_FALSE(dialog.scale_block_shown()) << "one preset: no display section";
}

// A backup caption longer than its button's least width (the German "Karriere zurücksetzen")
// widens the button and keeps room at its sides, as the short ones have: it never runs into the
// rounded edges.
TEST(SettingsDialogWidget, ALongBackupCaptionKeepsRoomAtTheSidesOfItsButton) {
    quelvar::testing::ensure_qapplication();
    sd::SettingsDialog dialog(nullptr, {{"Normal"}, false, true});
    sd::Texts texts;
    texts.export_progress = QStringLiteral("Export");
    texts.import_progress = QStringLiteral("Importieren");
    texts.reset_career = QString::fromUtf8("Karriere zur\u00fccksetzen");
    dialog.set_texts(texts);
    // The captions are set first and the window is sized after them; sized earlier, it would have
    // the width that suited the old captions.
    dialog.adjustSize();
    dialog.show();
    // Layouts give the buttons their final widths when the window is shown, so measuring waits
    // until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const char* name : {sd::EXPORT_BUTTON, sd::IMPORT_BUTTON, sd::RESET_BUTTON}) {
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        // The button's width less the caption's must leave scale(8) for each side. Where scale(8)
        // is 8, a caption 150 px wide needs a button of at least 166 px. The sum of both sides is
        // checked, not each one.
        EXPECT_GE(button->width() - text, 2 * quelvar::ui::theme::scale(8))
            << name << " \"" << button->text().toStdString() << "\" is " << button->width() << " px for " << text
            << " px of text";
    }
}

}  // namespace test_settings_dialog
