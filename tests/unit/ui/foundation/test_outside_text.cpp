// What a widget shows of a text from outside: the display cut, the elision that costs what the
// width costs, and keeping a window inside the screen.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/outside_text.h"

namespace ui = quelvar::ui;

namespace {

// Each test starts with a QApplication in place, because Qt's fonts and font metrics need an
// application object before they are built.
class OutsideText : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
};

// The limit counts UTF-16 units and includes the ellipsis: "abcdef" at 5 keeps four letters and
// adds the mark. With "abc" and a pair, the four units left for text would end between the pair's
// halves, so the whole pair goes and four units are shown.
TEST_F(OutsideText, TheCutKeepsAShortTextAndCutsALongOneByWholeCodePoints) {
    const QString astral = QString::fromUtf8("\xF0\x9F\x98\x80");  // two units
    struct Case {
        const char* what;
        QString text;
        qsizetype limit;
        QString shown;
    } cases[] = {
        {"empty", QString(), 5, QString()},
        {"at the limit", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"one past", QStringLiteral("abcdef"), 5, QStringLiteral("abcd\u2026")},
        {"a pair at the cut stays whole", QStringLiteral("abc") + astral + QStringLiteral("xyz"), 5,
         QStringLiteral("abc\u2026")},
        {"a pair before the cut", QStringLiteral("ab") + astral + QStringLiteral("xyz"), 5,
         QStringLiteral("ab") + astral + QStringLiteral("\u2026")},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::display_cut(c.text, c.limit), c.shown) << c.what;
    // Without a limit argument the default one applies, and it has to leave room for the fixture's
    // long path.
    EXPECT_EQ(ui::display_cut(quelvar::testing::long_path()), quelvar::testing::long_path()) << "a path stays whole";
    // The result has exactly the limit's size, so the ellipsis is counted within it and not added
    // on top.
    EXPECT_EQ(ui::display_cut(QString(300000, QLatin1Char('w'))).size(), ui::DISPLAY_TEXT_LIMIT);
}

// Qt's own elidedText is the reference, so a faster way of eliding may not differ from it by a
// single character.
TEST_F(OutsideText, TheElisionIsQtsOwnAtEveryLengthShapeAndWidth) {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // The last literal is split before "cd" because c and d are hex digits and would otherwise be
    // read as part of the \x80 escape.
    std::vector<QString> texts = {QString(), QStringLiteral("Ada"), QStringLiteral("Channel of Ada Lovelace"),
                                  QString::fromUtf8("ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                                                    "cd efg")};
    for (const char* shape : {"word", "words", "cjk", "lines"})
        for (const int length : {1, 7, 30, 61, 300, 3000})
            texts.push_back(quelvar::testing::outside_text(shape, length));
    for (const QString& text : texts)
        for (const int width : {0, 1, 12, 40, 157, 300, 1200})
            EXPECT_EQ(ui::elide_right(text, metrics, width), metrics.elidedText(text, Qt::ElideRight, width))
                << text.left(40).toStdString() << " (" << text.size() << ") at " << width;
}

// A head is the shortest start of the text that is wider than the given width, or the whole text
// when that fits.
TEST_F(OutsideText, TheHeadPastTheWidthIsTheShortestThatIs) {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    std::vector<std::pair<std::string, QString>> texts;
    for (const char* shape : {"word", "words", "cjk"})
        texts.emplace_back(shape, quelvar::testing::outside_text(shape, 3000));
    // Characters outside the basic plane take two units: a halving step can land between them.
    QString astral;
    while (astral.size() < 3000)
        astral += QString::fromUtf8(
            "að"
            "bcð ");
    texts.emplace_back("astral", astral);
    for (const auto& [shape, text] : texts) {
        // Half-pixel steps up to 300, then 7.5 up to 795: fine where few characters fit, coarse
        // later to keep the run short.
        for (double width = 0; width < 800; width += width < 300 ? 0.5 : 7.5) {
            const QString head = ui::head_past_width(text, metrics, width);
            // This has to stop the test, since back() below needs at least one character. Even
            // width 0 gives a head.
            ASSERT_FALSE(head.isEmpty());
            ASSERT_FALSE(head.back().isHighSurrogate()) << shape << " at " << width;
            // Takes off one whole character, which is two units when the head ends in a surrogate
            // pair.
            const QString shorter = head.chopped(head.size() >= 2 && head.back().isLowSurrogate() ? 2 : 1);
            EXPECT_GT(metrics.horizontalAdvance(head), width) << shape << " at " << width;
            // Wider with its last character and not wider without it: together the two checks make
            // this head the shortest.
            EXPECT_LE(metrics.horizontalAdvance(shorter), width) << shape << " at " << width;
            EXPECT_TRUE(text.startsWith(head));
        }
    }
    EXPECT_EQ(ui::head_past_width(QStringLiteral("Ada"), metrics, 500), QStringLiteral("Ada")) << "a text that fits";
}

// Only the position changes, never the size. Past the right edge, x becomes 1920 - 400 = 1520;
// past the foot, y becomes 1040 - 300 = 740. A window larger than the area cannot fit, so its top
// left corner wins.
TEST_F(OutsideText, AWindowIsMovedTheLeastThatPutsItOnTheScreen) {
    const QRect area(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRect window;
        QRect placed;
    } cases[] = {
        {"inside stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"past the right", QRect(1800, 100, 400, 300), QRect(1520, 100, 400, 300)},
        {"past the foot", QRect(100, 900, 400, 300), QRect(100, 740, 400, 300)},
        {"left of and above", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"larger starts at the corner", QRect(300, 300, 2500, 1500), QRect(0, 0, 2500, 1500)},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::keep_inside(c.window, area), c.placed) << c.what;
    // An empty area, as when there is no screen, leaves the window where it was.
    EXPECT_EQ(ui::keep_inside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no screen";
}

}  // namespace
