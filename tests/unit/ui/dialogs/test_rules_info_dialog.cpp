// The two rules windows: which text each shows, how the markup looks in the text area, a text
// area exactly as tall as its laid-out text (never under two lines, never a scroll bar), a
// language change, one window at a time, closing, and an opening that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include "fixtures/log_capture.h"
#include "fixtures/main_window_stand_in.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "ui/dialogs/rules_info/rules_info_dialog.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/theme.h"

// A named namespace: the unity build puts several test files into one unit.
namespace rules_info_test {

namespace ri = quelvar::ui::rules_info;
namespace theme = quelvar::ui::theme;
using quelvar::testing::LogCapture;
using MainWindow = quelvar::testing::MainWindowStandIn;

// The competition flag changes the text of the custom whitelist window alone; the other two kinds
// give the same key for both values.
TEST(RulesInfoKeys, EachKindShowsItsOwnTexts) {
    struct Case {
        ri::RulesKind kind;
        bool competition;
        std::string_view text_key;
    };
    const std::vector<Case> cases = {
        {ri::RulesKind::knockout, false, "knockout_rules_text"},
        {ri::RulesKind::knockout, true, "knockout_rules_text"},
        {ri::RulesKind::custom_whitelist, false, "custom_whitelist_info_text"},
        {ri::RulesKind::custom_whitelist, true, "custom_whitelist_info_text_competition"},
        {ri::RulesKind::competition, false, "competition_info_text"},
        {ri::RulesKind::competition, true, "competition_info_text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ri::rules_text_key(c.kind, c.competition), c.text_key);
    }
    EXPECT_EQ(ri::rules_keys(ri::RulesKind::knockout).title_key, "knockout_rules_title");
    EXPECT_EQ(ri::rules_keys(ri::RulesKind::custom_whitelist).title_key, "custom_whitelist_info_title");
    EXPECT_EQ(ri::rules_keys(ri::RulesKind::competition).title_key, "competition_info_title");
}

// The system scale counts by how far it exceeds 1.25: 1.5 / 1.25 = 1.2, so the font is 17 * 1.2 =
// 20.4, cut to 20, and the width 800 * 1.2 = 960. At 1.25 or below it changes nothing. An asset
// scale of 0.2 gives a font of 3.4, cut to 3, and a width of 160, raised to 200.
TEST(RulesInfoSizes, BodyFontAndWrapWidthFollowTheAssetScaleAndTheDpiAbove125) {
    struct Case {
        double asset, os_dpi;
        int font_px, wrap_px;
    };
    const std::vector<Case> cases = {
        {1.0, 1.0, 17, 800},  {1.0, 1.25, 17, 800}, {1.0, 1.5, 20, 960},
        {1.25, 1.0, 21, 1000}, {0.2, 1.0, 3, 200},  // the wrap width never goes under 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asset) + " " + std::to_string(c.os_dpi));
        theme::set_scale(3.0, c.asset, 1.0, c.os_dpi);  // the widget scale plays no part
        EXPECT_EQ(ri::body_font_pixels(), c.font_px);
        EXPECT_EQ(ri::rules_wrap_width(), c.wrap_px);
    }
    // The scale is global, so the last case would otherwise carry over into tests that run later
    // in the same process.
    theme::reset_scale();
}

// What the text area shows, one piece per formatted fragment, paragraph breaks as "\n".
struct Shown {
    // The defaults mean plain text, so an expected piece without styling needs the text alone.
    QString text;
    bool bold = false;
    bool accent = false;
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// Without it a failed comparison would not print the pieces readably.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << '"' << (s.bold ? " bold" : "") << (s.accent ? " accent" : "");
}
// Qt keeps neighbouring text of the same format in one fragment, so a piece ends where the style
// changes or the paragraph does. The break is added before each block but the first, so an empty
// paragraph leaves just its "\n".
std::vector<Shown> shown(const QTextEdit& box) {
    std::vector<Shown> out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block != box.document()->begin()) out.push_back({QStringLiteral("\n")});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out.push_back({it.fragment().text(), f.fontWeight() >= QFont::Bold,
                           f.foreground().color() == quelvar::testing::colour(theme::ACCENT)});
        }
    }
    return out;
}

// A translator whose texts a test can change, as a language change would.
struct Texts {
    std::map<std::string, std::string> table;
    // The returned function looks the key up in the table at each call, so replacing the table
    // changes what the next refresh shows. It holds a pointer to this object, which therefore must
    // not move or die while a dialog may still translate.
    quelvar::ui::info::Translate tr() {
        return [this](const std::string& key) {
            const auto it = table.find(key);
            return it != table.end() ? it->second : key;
        };
    }
};

class RulesInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    // Deletes windows a test left open. A QPointer turns null once its window is destroyed, and
    // deleting null does nothing, so windows already gone do no harm. Deferred deletions normally
    // wait for an event loop; none runs here, so they are carried out by hand before the next
    // test.
    void TearDown() override {
        delete knockout_.data();
        delete custom_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens through the fixture's slot, so TearDown cleans up the window. It replaces the whole
    // table, and texts set by an earlier call are gone.
    ri::KnockoutInfoDialog* open_knockout(MainWindow& main, const std::string& text) {
        texts_.table = {{"knockout_rules_title", "Knockout rules"}, {"knockout_rules_text", text}, {"btn_close", "Close"}};
        return ri::open_knockout_info_dialog(knockout_, &main.window, {texts_.tr(), false});
    }
    // The least height of the text area: two line spacings of its own font plus 6 scaled pixels.
    int two_lines(const QTextEdit& box) const {
        return 2 * QFontMetrics(box.font()).lineSpacing() + theme::scale(6);
    }

    Texts texts_;
    QPointer<ri::KnockoutInfoDialog> knockout_;
    QPointer<ri::CustomWhitelistInfoDialog> custom_;
};

// Tags pair up within one line: the <b> before "open" has its closing tag on the next line, so
// both stay as typed. <i>, the capital <B> and &lt; are not markup here either. <bullet/> and
// <bullet> both turn into an accented bullet and a space.
TEST_F(RulesInfoDialogTest, MarkupShowsStyledAndEverythingElseAsTyped) {
    MainWindow main;
    ri::KnockoutInfoDialog* dialog =
        open_knockout(main, "A <b>bold</b> word, <accent>hot</accent> and <accent_bold>both</accent_bold>\n"
                            "<bullet/>item <i>lean</i> <B>caps</B> <b>open\n"
                            "<bullet>a < b && c &lt;</b>");
    ASSERT_NE(dialog, nullptr);
    const std::vector<Shown> expected = {
        {QStringLiteral("A ")},
        {QStringLiteral("bold"), true},
        {QStringLiteral(" word, ")},
        {QStringLiteral("hot"), false, true},
        {QStringLiteral(" and ")},
        {QStringLiteral("both"), true, true},
        {QStringLiteral("\n")},
        {QStringLiteral("\u2022 "), false, true},
        {QStringLiteral("item <i>lean</i> <B>caps</B> <b>open")},
        {QStringLiteral("\n")},
        {QStringLiteral("\u2022 "), false, true},
        {QStringLiteral("a < b && c &lt;</b>")},
    };
    EXPECT_EQ(shown(*dialog->rules_text()), expected);
    EXPECT_EQ(dialog->rules_text()->font().pixelSize(), 17);
    EXPECT_TRUE(dialog->rules_text()->isReadOnly());
}

// The height follows the laid-out document, rounded up to whole pixels, unless the two-line floor
// is higher. "Short." rests on the floor; the thirty rules must come out taller than thirty lines,
// which proves that wrapped lines are counted and not just line breaks.
TEST_F(RulesInfoDialogTest, TextAreaIsAsTallAsItsLaidOutTextAndAtLeastTwoLines) {
    MainWindow main;
    QString long_text;
    for (int i = 0; i < 30; ++i)
        long_text += QStringLiteral("<bullet/>Rule %1: a sentence long enough that it wraps onto a second line of the "
                                    "rules text once the area reaches its width of eight hundred pixels.\n")
                         .arg(i + 1);
    struct Case {
        const char* name;
        QString text;
        bool minimum;  // the two-line floor decides the height
    };
    const std::vector<Case> cases = {
        {"one short line", QStringLiteral("Short."), true},
        {"thirty wrapping rules", long_text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ri::KnockoutInfoDialog* dialog = open_knockout(main, c.text.toStdString());
        ASSERT_NE(dialog, nullptr);
        // The measurements below are taken once the window is on screen, when its layout has its
        // real width.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTextEdit* box = dialog->rules_text();
        // Document heights can be fractional; rounding down could leave the last line partly cut
        // off and the scroll bar with something to scroll.
        const int laid_out = static_cast<int>(std::ceil(box->document()->size().height()));
        if (c.minimum) {
            EXPECT_EQ(box->height(), two_lines(*box));
        } else {
            EXPECT_EQ(box->height(), laid_out);
            EXPECT_GT(box->height(), 30 * QFontMetrics(box->font()).lineSpacing());
        }
        // Everything is in view: no scroll bar and nothing to scroll to.
        EXPECT_GE(box->viewport()->height(), laid_out);
        EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(box->verticalScrollBar()->isVisible());
        EXPECT_EQ(box->width(), 800);
        // The window holds the whole text area and the button below it.
        EXPECT_TRUE(dialog->rect().contains(dialog->close_button()->geometry()));
        EXPECT_LE(dialog->text_frame()->geometry().bottom(), dialog->close_button()->y());
        dialog->close_dialog();
        // Closing only schedules the deletion. It is carried out here so the shared slot is empty
        // and the next case gets a new window with its own text.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Starts from four lines so that the area has room to shrink to the floor. The window has to lose
// exactly what the area loses: if the area drops by 40 pixels, so does the window.
TEST_F(RulesInfoDialogTest, AnEmptyTextLeavesTheAreaEmptyAndTwoLinesTall) {
    MainWindow main;
    ri::KnockoutInfoDialog* dialog = open_knockout(main, "Line one\nLine two\nLine three\nLine four");
    ASSERT_NE(dialog, nullptr);
    const int four_lines = dialog->rules_text()->height();
    const int window_height = dialog->height();

    dialog->set_rules_text({});
    QTextEdit* box = dialog->rules_text();
    EXPECT_TRUE(box->document()->toPlainText().isEmpty());
    EXPECT_EQ(box->height(), two_lines(*box));
    EXPECT_LT(box->height(), four_lines);
    // The open window shrinks with it.
    EXPECT_EQ(dialog->height(), window_height - (four_lines - box->height()));
}

// The document's revision number rises with each change to its content, so an unchanged number
// proves that a refresh with the same text did not fill the area again, which comparing the text
// could not show.
TEST_F(RulesInfoDialogTest, TheSameTextIsNotFilledAgainAndALanguageChangeRetextsInPlace) {
    MainWindow main;
    ri::KnockoutInfoDialog* dialog = open_knockout(main, "Short rules.");
    ASSERT_NE(dialog, nullptr);
    const QPoint position = dialog->pos();
    const int height_before = dialog->height();
    const int revision = dialog->rules_text()->document()->revision();

    dialog->refresh_localization();
    EXPECT_EQ(dialog->rules_text()->document()->revision(), revision);

    // Four lines are needed for the growth check: the one-line text already takes the two-line
    // minimum, so a second line would hardly change the height.
    texts_.table = {{"knockout_rules_title", "Regeln"},
                    {"knockout_rules_text", "Erste Zeile\nZweite Zeile\nDritte Zeile\nVierte Zeile"},
                    {"btn_close", "Schließen"}};
    dialog->refresh_localization();
    // Lets pending layout and resize events run before the position and height are read.
    QCoreApplication::processEvents();
    EXPECT_NE(dialog->rules_text()->document()->revision(), revision);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Regeln"));
    EXPECT_EQ(dialog->close_button()->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(dialog->rules_text()->document()->toPlainText(),
              QStringLiteral("Erste Zeile\nZweite Zeile\nDritte Zeile\nVierte Zeile"));
    // The window stays where it was and grows with the longer text.
    EXPECT_EQ(dialog->pos(), position);
    EXPECT_GT(dialog->height(), height_before);
    EXPECT_EQ(dialog->rules_text()->verticalScrollBar()->maximum(), 0);
}

// Each pass opens its own window on a local slot, with the flag as the one difference. The table
// has no title entry, which also exercises the fallback to the key.
TEST_F(RulesInfoDialogTest, TheCustomListTextFollowsTheCompetitionFlag) {
    MainWindow main;
    Texts texts{{{"custom_whitelist_info_text", "Without competition."},
                 {"custom_whitelist_info_text_competition", "With competition."}}};
    for (const bool competition : {false, true}) {
        SCOPED_TRACE(competition);
        QPointer<ri::CustomWhitelistInfoDialog> slot;
        ri::CustomWhitelistInfoDialog* dialog =
            ri::open_custom_whitelist_info_dialog(slot, &main.window, {texts.tr(), competition});
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->rules_text()->document()->toPlainText(),
                  competition ? QStringLiteral("With competition.") : QStringLiteral("Without competition."));
        // A key with no text shows the key.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("custom_whitelist_info_title"));
        // TearDown knows just the fixture's slots, so the window on this local one is deleted
        // here, before the next pass opens another.
        delete dialog;
    }
}

// Takes over the fixture unchanged and gives its tests a suite name of their own, by which they
// can be filtered.
class RulesInfoFault : public RulesInfoDialogTest {};

// The exclusion buttons only ever take out (an item, or its night, rain or snow races); a rules
// text that offers to put an item back sends the player looking for a button that is not there.
TEST_F(RulesInfoFault, TheCustomListTextPromisesNoWayBackTheButtonsLack) {
    MainWindow main;
    const auto english = quelvar::testing::shipped_english();
    for (const bool competition : {false, true}) {
        SCOPED_TRACE(competition);
        QPointer<ri::CustomWhitelistInfoDialog> slot;
        ri::CustomWhitelistInfoDialog* dialog =
            ri::open_custom_whitelist_info_dialog(slot, &main.window, {english, competition});
        ASSERT_NE(dialog, nullptr);
        const QString shown = dialog->rules_text()->document()->toPlainText();
        // An empty text would pass these checks as well, so the two after the loop ask for phrases
        // that must be present. The search ignores case and matches inside words.
        for (const char* promise : {"or put it back", "or bring it back", "or restore it", "undo"}) {
            EXPECT_FALSE(shown.contains(QLatin1String(promise), Qt::CaseInsensitive)) << promise;
        }
        // What the buttons do is still told, and that it lasts.
        EXPECT_TRUE(shown.contains(QStringLiteral("exclusion buttons")));
        EXPECT_TRUE(shown.contains(QStringLiteral("stays out")));
        delete dialog;
    }
}

// The slot is what keeps it to one window: while it points to an open dialog, a second request
// returns that dialog. The second request passes no close callback, yet Escape still raises the
// count to 1, so the callback of the first request stays in force.
TEST_F(RulesInfoDialogTest, OneWindowPerKindAndEscapeClosesIt) {
    MainWindow main;
    int closed = 0;
    texts_.table = {{"knockout_rules_text", "Rules."}};
    ri::KnockoutInfoDialog* first =
        ri::open_knockout_info_dialog(knockout_, &main.window, {texts_.tr(), false}, [&closed] { ++closed; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ri::open_knockout_info_dialog(knockout_, &main.window, {texts_.tr(), false}), first);
    EXPECT_EQ(main.other_visible_windows().size(), 1U);
    EXPECT_EQ(QApplication::activeModalWidget(), first);
    EXPECT_FALSE(main.takes_a_click());

    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    // The modal hold ends with the close itself, before the object is deleted; the slot turns null
    // only after the deferred deletion below has run.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main.takes_a_click());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(knockout_.isNull());

    // Closed, the next request opens a fresh window; its Close button closes it.
    ri::KnockoutInfoDialog* second = ri::open_knockout_info_dialog(knockout_, &main.window, {texts_.tr(), false},
                                                                   [&closed] { ++closed; });
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->close_button(), Qt::LeftButton);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(main.other_visible_windows().empty());
}

// Makes each opening step throw in turn. Both open functions have to catch the exception, return
// null, undo what was already built or shown, and log the exception's text, leaving the main
// window usable.
TEST_F(RulesInfoDialogTest, AFailedOpeningLeavesNothingModalOrOnScreen) {
    MainWindow main;
    for (const char* failing : {"built", "placed", "shown"}) {
        SCOPED_TRACE(failing);
        // A new capture for each step, so a message logged in an earlier pass cannot satisfy the
        // checks of this one.
        LogCapture log;
        // The hook is called with the name of each step and throws at the chosen one. If a step
        // were renamed, nothing would throw, the dialogs would open and the null checks would
        // fail.
        const quelvar::ui::info::OpenStepHook hook = [failing](std::string_view step) {
            if (step == failing) throw std::runtime_error("no window today");
        };
        EXPECT_EQ(ri::open_custom_whitelist_info_dialog(custom_, &main.window, {texts_.tr(), false}, {}, hook), nullptr);
        EXPECT_EQ(ri::open_knockout_info_dialog(knockout_, &main.window, {texts_.tr(), false}, {}, hook), nullptr);
        EXPECT_TRUE(custom_.isNull());
        EXPECT_TRUE(knockout_.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main.other_visible_windows().empty());
        EXPECT_TRUE(main.takes_a_click());
        EXPECT_TRUE(log.contains("Failed to open custom whitelist info dialog: no window today")) << log.text();
        EXPECT_TRUE(log.contains("Failed to open knockout info dialog: no window today")) << log.text();
    }
}

// Opens both windows with the shipped texts, checks that nothing needs scrolling at their real
// length, and saves a picture of each.
TEST_F(RulesInfoDialogTest, GalleryWithTheShippedEnglishTexts) {
    MainWindow main;
    const auto english = quelvar::testing::shipped_english();
    ri::KnockoutInfoDialog* knockout = ri::open_knockout_info_dialog(knockout_, &main.window, {english, false});
    ASSERT_NE(knockout, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(knockout));
    EXPECT_EQ(knockout->rules_text()->verticalScrollBar()->maximum(), 0);
    quelvar::testing::save_to_gallery(*knockout, "knockout_info_dialog");
    // The first window is modal, so it is closed before the second one opens; the second is left
    // for TearDown to delete.
    knockout->close_dialog();

    ri::CustomWhitelistInfoDialog* custom =
        ri::open_custom_whitelist_info_dialog(custom_, &main.window, {english, false});
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(custom));
    EXPECT_EQ(custom->rules_text()->verticalScrollBar()->maximum(), 0);
    quelvar::testing::save_to_gallery(*custom, "custom_whitelist_info_dialog");
}

}  // namespace rules_info_test
