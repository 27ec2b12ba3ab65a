#pragma once
// The competition board's rows as a player meets them: a row's control clicked where the table
// draws it, through the window as the window system delivers a click, and what a row shows read
// back from the table's model and from its pixels.
#include <gtest/gtest.h>

#include <string>

#include <QAbstractItemModel>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include "fixtures/app_sandbox.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::testing::competition_board {

namespace ucs = quelvar::ui::competition_screen;

// Clicks the control `part` of row `row`, scrolled into view first. A row that offers no such
// control, or a click that would land on something else, fails the test.
inline void click_row_control(QMainWindow& root, ucs::CompetitionScreen& screen, int row, ucs::RowPart part) {
    const QRect box = screen.row_part_rect(row, part);
    ASSERT_FALSE(box.isEmpty()) << "row " << row << " offers no control " << static_cast<int>(part);
    QWidget* viewport = screen.rows_table()->viewport();
    const QPoint at = viewport->mapTo(&root, box.center());
    ASSERT_EQ(root.childAt(at), viewport) << "the click on row " << row << " lands elsewhere";
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    quelvar::testing::app::pump_events(10);
}

// The text a row shows in the column of `part`.
inline std::string row_text(const ucs::CompetitionScreen& screen, int row, ucs::RowPart part) {
    const QAbstractItemModel& model = screen.rows_table()->rows();
    return model.data(model.index(row, static_cast<int>(part)), Qt::DisplayRole).toString().toStdString();
}

// What the window shows now at the middle of row `row`'s part (moved by `offset`), the row
// scrolled into view first; invalid for a part the row does not have.
inline QColor drawn_colour(ucs::CompetitionScreen& screen, int row, ucs::RowPart part, QPoint offset = {}) {
    const QRect box = screen.row_part_rect(row, part);
    if (box.isEmpty()) return {};
    QWidget* window = screen.window();
    const QImage pixels = window->grab().toImage();
    const QPoint at = screen.rows_table()->viewport()->mapTo(window, box.center() + offset);
    const qreal ratio = pixels.devicePixelRatio();
    return pixels.pixelColor(QPoint(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio)));
}

}  // namespace quelvar::testing::competition_board
