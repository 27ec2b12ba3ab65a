// The exclusion toggles of a preview slot on real buttons: which slots have which, a click that
// recolours before it reports, a cleared selection that reports nothing, showing and hiding in
// the slot's action row, tooltips only for translated texts, and captions whose symbols really
// are drawn (a glyph, not the missing-glyph box).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures/qt_app.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/slot_exclusion_controls.h"

namespace {

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using quelvar::testing::colour;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::save_to_gallery;

using Call = std::tuple<std::string, std::string, bool>;

// The English table's captions and tooltips, and nothing else: a key it lacks comes back as itself.
const std::map<std::string, std::string>& english() {
    // The table is built on the first call and lives until the program ends, so the translator
    // lambdas that capture nothing can still read it by reference.
    static const std::map<std::string, std::string> table = {
        {"custom_whitelist_edit_exclude_track", "\u2298"},
        {"custom_whitelist_edit_rain_track", "\U0001F327"},
        {"custom_whitelist_edit_snow_track", "\u2744"},
        {"custom_whitelist_edit_exclude_car", "\u2298"},
        {"custom_whitelist_edit_night_car", "\u23FE"},
        {"custom_whitelist_edit_rain_car", "\U0001F327"},
        {"custom_whitelist_edit_exclude_weather", "\u2298"},
        {"custom_whitelist_edit_tooltip_exclude_track", "Leave this track out"},
        {"custom_whitelist_edit_tooltip_rain_track", "Never in rain"},
        {"custom_whitelist_edit_tooltip_snow_track", ""},
        {"custom_whitelist_edit_tooltip_exclude_car", "Leave this car out"},
        {"custom_whitelist_edit_tooltip_night_car", "Never at night"},
        {"custom_whitelist_edit_tooltip_rain_car", "Never in rain or snow"},
        {"custom_whitelist_edit_tooltip_exclude_weather", "Leave this weather out"},
    };
    return table;
}

// Stands in for the program's translator: a key that is found gives its text, and one that is
// absent gives the key back, which is how the controls can tell an untranslated text. The result
// is a copy, so a test may change or erase table entries afterwards without touching a string
// already handed out.
std::string from_table(const std::map<std::string, std::string>& table, const std::string& key) {
    const auto found = table.find(key);
    return found == table.end() ? key : found->second;
}

// Reads the colour that is really painted. grab() renders the button at once, style sheet
// included, so no repaint has to be waited for, and the callback of a click can use it too. On a
// button 24 high the pixel read is (4, 12), counted in image pixels, which match widget pixels at
// a device pixel ratio of 1.
QColor face(QPushButton& button) {
    // Left of the centred caption, clear of the rounded corners.
    return button.grab().toImage().pixelColor(4, button.height() / 2);
}

// Googletest builds a new fixture for each test, so calls starts empty and host starts without
// leftovers. The controls are locals of the test bodies and therefore go before the fixture's
// host, whose row they were given.
class SlotExclusionControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs a QApplication before the first QWidget is constructed, so this comes ahead of
        // the host.
        ensure_qapplication();
        theme::reset_scale();
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("slot_host"));
        host->setAttribute(Qt::WA_StyledBackground);
        // The selector names the host by its object name. A bare background rule would pass down
        // to the child widgets and could change the colours that face() reads from the buttons.
        host->setStyleSheet(QStringLiteral("QWidget#slot_host { background: %1; }").arg(colour(theme::SLOT_BG).name()));
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        // A child of host, which deletes it, so the member is a plain pointer that holds as long
        // as host does. It gets no layout here: one test installs a grid on it first, the others
        // hand it to the controls bare.
        action_row = new QWidget(host.get());
        column->addWidget(action_row);
    }

    // The reporting callback writes into calls through the captured this, so controls made here
    // must not outlive the fixture. Controls that need another callback or table are built by hand
    // in their tests.
    std::unique_ptr<ui::SlotExclusionControls> make(const std::string& slot) {
        return std::make_unique<ui::SlotExclusionControls>(
            action_row, slot, [this](const std::string& s, const std::string& f, bool on) { calls.emplace_back(s, f, on); },
            [](const std::string& key) { return from_table(english(), key); });
    }

    std::unique_ptr<QWidget> host;
    QWidget* action_row = nullptr;
    // One entry per reported click, in click order: slot, flag, and whether the flag is now on.
    std::vector<Call> calls;
};

TEST_F(SlotExclusionControlsTest, EachSlotHasItsTogglesLeftToRightAndTimeHasNone) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Track", {"Exclude", "no_rain", "no_snow"}},
        {"Car", {"Exclude", "no_night", "no_rain_snow"}},
        {"Weather", {"Exclude"}},
        {"Time", {}},
        {"Anything", {}},
    };
    // The map is walked in key order, from Anything to Weather, and each round puts new controls
    // on the same action row. The button count further down looks inside the round's own frame, so
    // widgets of an earlier round can't disturb it.
    for (const auto& [slot, flags] : expected) {
        SCOPED_TRACE(slot);
        auto controls = make(slot);
        host->show();
        controls->show();
        // Lets the layout place the buttons; before that their x positions would say nothing about
        // the order.
        QApplication::processEvents();
        EXPECT_EQ(controls->visible(), !flags.empty());
        EXPECT_EQ(controls->frame()->isVisible(), !flags.empty());
        // Starts below 0 so that a first button at x 0 passes the strict comparison, after which
        // each button must lie further right than the one before.
        int x = -1;
        for (const std::string& flag : flags) {
            QPushButton* button = controls->button(flag);
            // ASSERT leaves the test here, since the next checks would go through a null pointer.
            ASSERT_NE(button, nullptr) << flag;
            EXPECT_EQ(button->objectName().toStdString(), "slot_exclusion_" + slot + "_" + flag);
            EXPECT_EQ(button->size(), QSize(40, 24));
            EXPECT_GT(button->x(), x) << flag;
            x = button->x();
        }
        // findChildren searches the whole tree below the frame, so a button beyond the expected
        // flags fails the count even though the loop above would not meet it. For Time and
        // Anything the count has to be 0.
        EXPECT_EQ(controls->frame()->findChildren<QPushButton*>().size(), flags.size());
        // Nothing to clear or re-text on a slot without toggles.
        controls->clear_selection();
        controls->refresh_localization();
        controls->hide();
        EXPECT_FALSE(controls->frame()->isVisible());
    }
}

TEST_F(SlotExclusionControlsTest, AClickRecoloursFirstThenReportsAndASecondClickUndoes) {
    // The callback sees the button already in its new colours.
    std::vector<QColor> seen;
    // Declared empty and filled afterwards because the callback captures the pointer by reference
    // and goes through it. The callback runs at a click, by which time the assignment is done.
    std::unique_ptr<ui::SlotExclusionControls> controls;
    controls = std::make_unique<ui::SlotExclusionControls>(
        action_row, "Track",
        [&](const std::string& s, const std::string& f, bool on) {
            calls.emplace_back(s, f, on);
            // Takes the colour while the click is still being handled. If the report went out
            // before the recolouring, the first entry would be the panel colour and not the blue
            // one.
            seen.push_back(face(*controls->button(f)));
        },
        [](const std::string& key) { return from_table(english(), key); });
    QPushButton* rain = controls->button("no_rain");
    ASSERT_NE(rain, nullptr);
    controls->show();
    host->show();
    QApplication::processEvents();
    // The starting colour, without which a button that was blue from the beginning would pass the
    // checks after the click.
    EXPECT_EQ(face(*rain), colour(theme::PANEL));

    // mouseClick delivers press and release before it returns, so calls and seen can be checked
    // straight away.
    QTest::mouseClick(rain, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<Call>{{"Track", "no_rain", true}}));
    // Guards the index on the next line.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], colour(theme::BTN_BLUE));
    EXPECT_EQ(face(*rain), colour(theme::BTN_BLUE));
    EXPECT_EQ(face(*controls->button("Exclude")), colour(theme::PANEL)) << "only the clicked toggle";
    EXPECT_EQ(controls->selected_flags(), (std::set<std::string>{"no_rain"}));

    // A second toggle goes on while rain is still on. It shows that toggles add up instead of
    // replacing one another, and that undoing rain later leaves snow selected.
    QTest::mouseClick(controls->button("no_snow"), Qt::LeftButton);

    QTest::mouseClick(rain, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<Call>{{"Track", "no_rain", true}, {"Track", "no_snow", true}, {"Track", "no_rain", false}}));
    ASSERT_EQ(seen.size(), 3u);
    // Index 2 belongs to the third click, the one that switches rain off; index 1 is the snow
    // click in between.
    EXPECT_EQ(seen[2], colour(theme::PANEL));
    EXPECT_EQ(face(*rain), colour(theme::PANEL));
    EXPECT_EQ(controls->selected_flags(), (std::set<std::string>{"no_snow"}));
}

TEST_F(SlotExclusionControlsTest, ClearingTheSelectionRestoresTheLooksWithoutReporting) {
    auto controls = make("Car");
    controls->show();
    host->show();
    QTest::mouseClick(controls->button("Exclude"), Qt::LeftButton);
    QTest::mouseClick(controls->button("no_night"), Qt::LeftButton);
    // Fixes the count before clearing, so the same 2 afterwards means that clearing added no call.
    ASSERT_EQ(calls.size(), 2u);
    // Taken before clearing from the one toggle that was not clicked, to be compared once the
    // other two have gone back to their colours.
    const QString untouched_sheet = controls->button("no_rain_snow")->styleSheet();

    controls->clear_selection();
    EXPECT_EQ(calls.size(), 2u) << "clearing reports nothing";
    EXPECT_TRUE(controls->selected_flags().empty());
    for (const char* flag : {"Exclude", "no_night", "no_rain_snow"}) {
        EXPECT_EQ(face(*controls->button(flag)), colour(theme::PANEL)) << flag;
    }
    // A button already in its colours is not styled again.
    EXPECT_EQ(controls->button("no_rain_snow")->styleSheet(), untouched_sheet);
}

TEST_F(SlotExclusionControlsTest, ShownOnceFirstInTheRowAndHidingKeepsTheSelection) {
    auto* grid = new QGridLayout(action_row);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* other = new QLabel(QStringLiteral("other"), action_row);
    // The label takes column 1 and leaves column 0 free, the cell where the frame is expected.
    grid->addWidget(other, 0, 1);
    auto controls = make("Weather");
    host->resize(200, 40);
    host->show();

    controls->show();
    controls->show();
    // The two items are the label and the frame; a second show() that placed the frame again would
    // make three.
    EXPECT_EQ(grid->count(), 2) << "placed once";
    // The position starts at -1, so a frame that is not in the grid can't pass for one in cell (0,
    // 0).
    int row = -1, column = -1, row_span = 0, column_span = 0;
    grid->getItemPosition(grid->indexOf(controls->frame()), &row, &column, &row_span, &column_span);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(0, 0));

    QTest::mouseClick(controls->button("Exclude"), Qt::LeftButton);
    controls->hide();
    controls->hide();
    EXPECT_FALSE(controls->visible());
    // Hiding takes the frame out of the grid and doesn't merely make it invisible. The frame
    // itself lives on, which is why the later show() can place it again.
    EXPECT_EQ(grid->indexOf(controls->frame()), -1);
    EXPECT_EQ(controls->selected_flags(), (std::set<std::string>{"Exclude"}));
    controls->show();
    QApplication::processEvents();
    EXPECT_EQ(face(*controls->button("Exclude")), colour(theme::BTN_BLUE)) << "the selection outlives hiding";
}

TEST_F(SlotExclusionControlsTest, TooltipsOnlyForTranslatedTextsAndMadeWhenATranslationArrives) {
    // A copy the test can edit. It is declared before the controls, so it outlives the translator
    // that refers to it.
    std::map<std::string, std::string> table = english();
    table.erase("custom_whitelist_edit_tooltip_rain_track");  // missing: tr gives the key
    // The translator holds the table by reference, so an edit below is seen at the next lookup.
    // The callback stays empty because this test clicks nothing.
    ui::SlotExclusionControls controls(action_row, "Track", {}, [&table](const std::string& key) {
        return from_table(table, key);
    });
    ASSERT_NE(controls.tooltip("Exclude"), nullptr);
    EXPECT_EQ(controls.tooltip("Exclude")->get(), QStringLiteral("Leave this track out"));
    EXPECT_EQ(controls.tooltip("no_rain"), nullptr) << "untranslated";
    EXPECT_EQ(controls.tooltip("no_snow"), nullptr) << "empty";
    const QString caption_before = controls.button("Exclude")->text();

    table["custom_whitelist_edit_tooltip_rain_track"] = "Jamais sous la pluie";
    table["custom_whitelist_edit_tooltip_exclude_track"] = "Exclure ce circuit";
    table["custom_whitelist_edit_exclude_track"] = "X";
    // The edited texts reach the buttons and tooltips through this call: it asks for the texts
    // again, changes the tooltip that exists and makes the one for rain, which had none.
    controls.refresh_localization();
    ASSERT_NE(controls.tooltip("no_rain"), nullptr);
    EXPECT_EQ(controls.tooltip("no_rain")->get(), QStringLiteral("Jamais sous la pluie"));
    EXPECT_EQ(controls.tooltip("Exclude")->get(), QStringLiteral("Exclure ce circuit"));
    EXPECT_EQ(controls.button("Exclude")->text(), QStringLiteral("X"));
    EXPECT_NE(caption_before, QStringLiteral("X"));

    // A text that goes missing again leaves the tooltip with its last real text.
    table.erase("custom_whitelist_edit_tooltip_rain_track");
    // Keeps the address so that the check after the refresh shows the same object surviving, not a
    // new one with equal text.
    ui::Tooltip* kept = controls.tooltip("no_rain");
    controls.refresh_localization();
    EXPECT_EQ(controls.tooltip("no_rain"), kept);
    EXPECT_EQ(kept->get(), QStringLiteral("Jamais sous la pluie"));
}

TEST_F(SlotExclusionControlsTest, WithoutATranslatorCaptionsAreTheirKeysAndAClickWithoutCallbackIsFine) {
    // The translator argument is left to its default and the callback is empty, so the caption is
    // the bare key and, as with an untranslated text, there is no tooltip.
    ui::SlotExclusionControls controls(action_row, "Weather", {});
    EXPECT_EQ(controls.button("Exclude")->text(), QStringLiteral("custom_whitelist_edit_exclude_weather"));
    EXPECT_EQ(controls.tooltip("Exclude"), nullptr);
    controls.show();
    host->show();
    QTest::mouseClick(controls.button("Exclude"), Qt::LeftButton);
    // The selection is kept by the controls themselves, so the click counts even with nobody to
    // report it to.
    EXPECT_EQ(controls.selected_flags(), (std::set<std::string>{"Exclude"}));
}

// The three slots that have toggles, side by side as on a screen, some flags picked.
TEST_F(SlotExclusionControlsTest, GalleryOfTheSlotsWithToggles) {
    QWidget strip;
    strip.setObjectName(QStringLiteral("strip"));
    strip.setAttribute(Qt::WA_StyledBackground);
    strip.setStyleSheet(QStringLiteral("QWidget#strip { background: %1; } QLabel { color: %2; }")
                            .arg(colour(theme::BG).name(), colour(theme::TEXT).name()));
    auto* columns = new QHBoxLayout(&strip);
    // Declared after strip and so destroyed before it: the controls go while the rows they were
    // given still exist.
    std::vector<std::unique_ptr<ui::SlotExclusionControls>> all;
    // The order fixes the indexes used for the clicks below: 0 is Weather, 1 is Track, 2 is Car.
    for (const char* slot : {"Weather", "Track", "Car"}) {
        auto* cell = new QWidget(&strip);
        cell->setObjectName(QStringLiteral("cell"));
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(QStringLiteral("QWidget#cell { background: %1; }").arg(colour(theme::SLOT_BG).name()));
        cell->setFixedSize(180, 70);
        auto* column = new QVBoxLayout(cell);
        column->addWidget(new QLabel(QString::fromUtf8(slot), cell), 0, Qt::AlignHCenter);
        auto* row = new QWidget(cell);
        column->addWidget(row);
        all.push_back(std::make_unique<ui::SlotExclusionControls>(
            row, slot, nullptr, [](const std::string& key) { return from_table(english(), key); }));
        all.back()->show();
        columns->addWidget(cell);
    }
    strip.show();
    QTest::mouseClick(all[1]->button("no_rain"), Qt::LeftButton);
    QTest::mouseClick(all[2]->button("no_night"), Qt::LeftButton);
    QTest::mouseClick(all[2]->button("Exclude"), Qt::LeftButton);
    QApplication::processEvents();
    save_to_gallery(strip, "slot_exclusion_toggles");
}

// Glyph 0 is the font's missing-glyph box: a caption made of it shows tofu.
std::vector<std::pair<QString, quint32>> glyphs_of(const QString& text, const QFont& font) {
    // Shapes the text as Qt would draw it, font fallback included. A text may come back as several
    // runs, each with the font that really supplied its glyphs, so the family in the result can
    // differ from the one asked for.
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Glyph runs are gathered from the layout's lines, so without this line the result would be
    // empty.
    layout.createLine();
    layout.endLayout();
    std::vector<std::pair<QString, quint32>> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 index : run.glyphIndexes()) glyphs.emplace_back(run.rawFont().familyName(), index);
    }
    return glyphs;
}

TEST_F(SlotExclusionControlsTest, CaptionSymbolsAndTheDialogsSymbolsAreDrawnWithRealGlyphs) {
    // As the program starts: the UI family from the Debian package's folder.
    std::ignore = ui::register_app_fonts({std::nullopt, std::nullopt, ui::bundled_font_folders({})});
    // Made after the fonts are registered, so the buttons are set up with the bundled family at
    // hand. They are not shown, since just their text and font are read.
    auto car = make("Car");
    auto track = make("Track");
    std::vector<QPushButton*> buttons;
    for (const char* flag : {"Exclude", "no_night", "no_rain_snow"}) buttons.push_back(car->button(flag));
    // The track's Exclude is left out because its caption is the same symbol as the car's.
    for (const char* flag : {"no_rain", "no_snow"}) buttons.push_back(track->button(flag));
    for (QPushButton* button : buttons) {
        const auto glyphs = glyphs_of(button->text(), button->font());
        // With no glyphs the loop below would check nothing and pass, so an empty list has to stop
        // the test.
        ASSERT_FALSE(glyphs.empty()) << button->objectName().toStdString();
        for (const auto& [family, index] : glyphs) {
            EXPECT_NE(index, 0u) << button->text().toStdString() << " has no glyph in " << family.toStdString();
        }
    }
    // The other windows' symbols: the Cyrillic letter of the difficulty button, the table marks.
    const QFont ui_font = ui::to_symbol_qfont(theme::font_sm());
    for (const char* symbol : {"\u0456", "\u2713", "\u2715", "\u26A0"}) {
        for (const auto& [family, index] : glyphs_of(QString::fromUtf8(symbol), ui_font)) {
            EXPECT_NE(index, 0u) << symbol << " has no glyph in " << family.toStdString();
        }
    }
    theme::reset_fonts();
}

}  // namespace
