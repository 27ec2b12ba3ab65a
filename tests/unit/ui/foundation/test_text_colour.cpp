// A label's text coloured through its palette looks exactly as a "color" style sheet made it, in
// every state a player meets; and the compare-first writer writes only a different colour.
#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/text_colour.h"

namespace quelvar::testing::text_colour_test {

namespace ui = ::quelvar::ui;

QLabel* add_label(QFrame& parent) {
    auto* label = new QLabel(QStringLiteral("Agp \u0141\u00f3d\u017a \u6587\u5b57 0.9.5"), &parent);
    label->setFixedSize(180, 24);
    label->setAlignment(Qt::AlignCenter);
    parent.layout()->addWidget(label);
    return label;
}

TEST(TextColour, ALabelLooksAsItsColourSheetMadeItEnabledOrNot) {
    ensure_qapplication();
    const QString colours[] = {QStringLiteral("#f5f5f5"), QStringLiteral("#8a8a8a"), QStringLiteral("#e53935"),
                               QStringLiteral("transparent")};
    for (const QString& colour : colours) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message() << colour.toStdString() << (enabled ? " enabled" : " disabled"));
            // On a filled parent, as every screen shows its labels; a disabled parent disables them.
            QFrame parent;
            QPalette fill = parent.palette();
            fill.setColor(QPalette::Window, QColor(QStringLiteral("#1e1e1e")));
            parent.setPalette(fill);
            parent.setAutoFillBackground(true);
            new QVBoxLayout(&parent);
            QLabel* by_sheet = add_label(parent);
            by_sheet->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
            QLabel* by_palette = add_label(parent);
            ui::set_text_colour(*by_palette, QColor(colour));
            parent.setEnabled(enabled);
            parent.adjustSize();

            // Seen in their window, as a player sees them.
            const QImage window = parent.grab().toImage();
            const QImage sheet_picture = window.copy(by_sheet->geometry());
            const QImage palette_picture = window.copy(by_palette->geometry());
            ASSERT_EQ(sheet_picture.size(), palette_picture.size());
            EXPECT_TRUE(sheet_picture == palette_picture);
        }
    }
}

TEST(TextColour, OnlyADifferentColourIsWrittenAndCounted) {
    ensure_qapplication();
    QLabel label;
    const QColor grey(QStringLiteral("#8a8a8a"));
    const ui::WidgetSetTally tally;
    EXPECT_TRUE(ui::set_text_colour_if_changed(&label, grey));
    EXPECT_EQ(label.palette().color(QPalette::Disabled, QPalette::WindowText), grey);
    EXPECT_FALSE(ui::set_text_colour_if_changed(&label, grey));
    EXPECT_TRUE(ui::set_text_colour_if_changed(&label, QColor(Qt::white)));
    EXPECT_FALSE(ui::set_text_colour_if_changed(nullptr, grey));
    EXPECT_EQ(tally.sets(), 2u);
}

}  // namespace quelvar::testing::text_colour_test
