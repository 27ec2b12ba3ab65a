// The history rows measure their texts without laying out those that surely lie on one line:
// the heights must still be the ones Qt's own wrapped text gives, at every width the layouts
// try, for texts of the font's own glyphs and for those that need another font or break lines.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QString>

#include "fixtures/qt_app.h"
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

}  // namespace test_history_rows
