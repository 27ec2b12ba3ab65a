// The history rows measure their texts without laying out those that surely lie on one line:
// the heights must still be the ones Qt's own wrapped text gives, at every width the layouts
// try, for texts of the font's own glyphs and for those that need another font or break lines;
// a word wider than the width breaks inside itself as Qt breaks it when told to. A strike row is
// as high as Qt lays its two lines out at the row's width, and asks for no width of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextOption>

#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace test_history_rows {

namespace ch = quelvar::ui::competition_history;
namespace theme = quelvar::ui::theme;

TEST(HistoryRowText, HeightsAreQtsWrappedHeightsAtEveryWidth) {
    quelvar::testing::ensure_qapplication();
    const QString texts[] = {
        QStringLiteral("Joker | 61 pts | Hidden"),
        QStringLiteral("Reason: Cutting corners"),
        QStringLiteral("Reason: ") + QStringLiteral("the car leaves the track ").repeated(12),
        QStringLiteral("Причина: срезка поворотов на втором этапе"),
        QStringLiteral("Restore requested\nReviewer's note: late"),
        QStringLiteral("tab\tin the middle"),
        QStringLiteral("\u6f22\u5b57\u306e\u7406\u7531\u3067\u3059"),
        QStringLiteral("a channel \U0001F3CE\uFE0F with a car"),
        QStringLiteral("Wo\u0308rter mit Zeichen"),
        QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAVAVAVAV"),
        QStringLiteral("averyveryveryverylongwordwithoutanyspacesatallthatcannotbreak"),
        QString(),
    };
    for (const bool bold : {false, true}) {
        const QFont font = quelvar::ui::to_qfont(theme::font(11, bold));
        const QFontMetrics metrics(font);
        for (const QString& text : texts) {
            ch::TextMeasure measure(text, font);
            for (const int width : {0, 1, 40, 120, 180, 240, 400, 584, 600, 2000}) {
                const QRect at_spaces = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 2000),
                                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
                int qt = at_spaces.height();
                if (at_spaces.width() > std::max(width, 1)) {
                    QImage image(8, 8, QImage::Format_ARGB32);
                    QPainter painter(&image);
                    painter.setFont(font);
                    QTextOption anywhere(Qt::AlignLeft | Qt::AlignTop);
                    anywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                    qt = painter.boundingRect(QRectF(0, 0, std::max(width, 1), 2000), text, anywhere)
                             .toAlignedRect()
                             .height();
                }
                EXPECT_EQ(measure.height_at(width), qt)
                    << text.toStdString() << " at " << width << (bold ? " bold" : "");
            }
        }
    }
}

TEST(HistoryRowText, AStrikeRowIsAsHighAsItsLinesWrappedAtItsWidth) {
    quelvar::testing::ensure_qapplication();
    const QString reasons[] = {
        QStringLiteral("Cutting corners"),
        QStringLiteral("Video does not show the whole run"),
        QStringLiteral("Видео не показывает весь заезд"),
        QStringLiteral("\u30b3\u30fc\u30ca\u30fc\u30ab\u30c3\u30c8"),
        QStringLiteral("a reason\twith a tab"),
        QStringLiteral("Reason ") + QStringLiteral("that is far too long for one strike ").repeated(6),
        QStringLiteral("Reason ") + QStringLiteral("that is far too long for one strike ").repeated(40),
        QString(),
    };
    const QString metas[] = {
        QStringLiteral("active | 2026-11-10 | expires 2027-02-02"),
        QStringLiteral("expired"),
        QStringLiteral("active | ") + QStringLiteral("2026-11-10 | ").repeated(20),
    };
    const QFont bold = quelvar::ui::to_qfont(theme::font(11, true));
    const QFont plain = quelvar::ui::to_qfont(theme::font(11, false));
    const int one_line = QFontMetrics(plain).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, "x").height();
    const auto wrapped = [](const QFont& font, const QString& text, int width) {
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, width, 2000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
            .height();
    };
    // What the row shows of a line: all of it, or, past its few lines, a head of it ending in an
    // ellipsis that Qt lays out on exactly that many lines.
    const auto expect_shown = [&](const QFont& font, const QString& text, const QString& shown, int width,
                                  int max_lines, const std::string& what) {
        const int lines = wrapped(font, text, width) / one_line;
        if (lines <= max_lines) {
            EXPECT_EQ(shown, text) << what;
            return;
        }
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << what << ": " << shown.toStdString();
        EXPECT_TRUE(text.startsWith(shown.chopped(1).trimmed())) << what << ": " << shown.toStdString();
        EXPECT_EQ(wrapped(font, shown, width) / one_line, max_lines) << what << ": " << shown.toStdString();
    };
    const int list = theme::scale(ch::LIST_WIDTH);
    for (const QString& reason : reasons) {
        for (const QString& meta : metas) {
            // The rows' width beside the strikes' bar, and without it.
            for (const int width : {list - theme::scale(22), list}) {
                ch::StrikeRow row(nullptr);
                row.set_strike({reason, meta, true});
                row.resize(width, 100);
                const std::string what =
                    reason.toStdString() + " / " + meta.toStdString() + " at " + std::to_string(width);
                const int text_width = width - 2 * theme::scale(10);
                expect_shown(bold, reason, row.shown_reason(), text_width, ch::STRIKE_REASON_MAX_LINES, what);
                expect_shown(plain, meta, row.shown_meta(), text_width, ch::STRIKE_META_MAX_LINES, what);
                EXPECT_EQ(row.sizeHint().height(), theme::scale(8) + wrapped(bold, row.shown_reason(), text_width) +
                                                       theme::scale(2) + wrapped(plain, row.shown_meta(), text_width) +
                                                       theme::scale(8))
                    << what;
                EXPECT_EQ(row.heightForWidth(width), row.sizeHint().height()) << what;
                EXPECT_LE(row.sizeHint().width(), 2 * theme::scale(10)) << what << ": the list gives the width";
            }
        }
    }
}

}  // namespace test_history_rows
