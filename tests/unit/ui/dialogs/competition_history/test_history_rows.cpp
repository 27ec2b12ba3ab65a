// The history rows measure their texts without laying out those that surely lie on one line:
// the heights must still be the ones Qt's own wrapped text gives, at every width the layouts
// try, for texts of the font's own glyphs and for those that need another font or break lines.
// A strike row is as high as Qt lays its two lines out, and never narrower than them; it asks
// for more only where that cannot widen the window.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFontMetrics>
#include <QString>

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
                const int qt = metrics
                                   .boundingRect(QRect(0, 0, std::max(width, 1), 2000),
                                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                                   .height();
                EXPECT_EQ(measure.height_at(width), qt) << text.toStdString() << " at " << width << (bold ? " bold" : "");
            }
        }
    }
}

TEST(HistoryRowText, AStrikeRowIsAsHighAsItsLinesAndNeverNarrower) {
    quelvar::testing::ensure_qapplication();
    const QString reasons[] = {
        QStringLiteral("Cutting corners"),
        QStringLiteral("Video does not show the whole run"),
        QStringLiteral("Видео не показывает весь заезд"),
        QStringLiteral("\u30b3\u30fc\u30ca\u30fc\u30ab\u30c3\u30c8"),
        QStringLiteral("a reason\twith a tab"),
        QStringLiteral("Reason ") + QStringLiteral("that is far too long for one strike ").repeated(6),
        QString(),
    };
    const QString metas[] = {
        QStringLiteral("active | 2026-11-10 | expires 2027-02-02"),
        QStringLiteral("expired"),
        QStringLiteral("active | ") + QStringLiteral("2026-11-10 | ").repeated(20),
    };
    const QFont bold = quelvar::ui::to_qfont(theme::font(11, true));
    const QFont plain = quelvar::ui::to_qfont(theme::font(11, false));
    const auto laid_out = [](const QFont& font, const QString& text) {
        return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text).size();
    };
    const int list = theme::scale(ch::LIST_WIDTH);
    for (const QString& reason : reasons) {
        for (const QString& meta : metas) {
            ch::StrikeRow row(nullptr);
            row.set_strike({reason, meta, true});
            const QSize a = laid_out(bold, reason);
            const QSize b = laid_out(plain, meta);
            const std::string what = reason.toStdString() + " / " + meta.toStdString();
            EXPECT_EQ(row.sizeHint().height(),
                      theme::scale(8) + a.height() + theme::scale(2) + b.height() + theme::scale(8))
                << what;
            const int exact = std::max(a.width(), b.width()) + 2 * theme::scale(10);
            EXPECT_GE(row.sizeHint().width(), exact) << what;
            EXPECT_TRUE(row.sizeHint().width() == exact || row.sizeHint().width() <= list - theme::scale(40))
                << what << ": asks for " << row.sizeHint().width() << " where its lines ask for " << exact;
        }
    }
}

}  // namespace test_history_rows
