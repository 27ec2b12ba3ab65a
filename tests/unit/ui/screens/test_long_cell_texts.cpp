// The painted tables that show texts from outside (a channel title on the board, a mod's car and
// track names in the knockout's stage table and history cards, a stored round's finish and bet in
// the high-stakes history): a cell whose text is thousands of characters long shows what it
// shows with only the text's head, the part a player can see, cut where it was cut.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "ui/screens/competition/leaderboard_table.h"
#include "ui/screens/high_stakes/history_table.h"
#include "ui/screens/knockout/knockout_canvases.h"

namespace test_long_cell_texts {

namespace competition = quelvar::ui::competition_screen;
namespace knockout = quelvar::ui::knockout;
namespace high_stakes = quelvar::ui::high_stakes;

// What a player sees of `table` in a window of `width` × `height`, first shown `first_width`
// wide when that is given.
QImage seen(QWidget* table, int width, int height, int first_width = 0) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    layout->addStretch();
    window.resize(first_width > 0 ? first_width : width, height);
    window.show();
    QApplication::processEvents();
    if (first_width > 0) {
        table->grab();
        window.resize(width, height);
        QApplication::processEvents();
    }
    return table->grab().toImage();
}

QImage board(const QString& title, int first_width = 0) {
    competition::TableView view;
    view.headers = {"#", "", "Channel", "Points", "Restarts", "Time", "", "", ""};
    for (int i = 0; i < 4; ++i) {
        competition::RowView row;
        row.rank = std::to_string(i + 1);
        row.name = title.toStdString();
        row.score = std::to_string(1000 - i * 7);
        row.time = "12:34.5";
        row.watch_text = "Watch";
        if (i == 1) row.tag = "pending";  // the name gives way to its mark
        view.rows.push_back(row);
    }
    auto* table = new competition::LeaderboardTable(nullptr);
    table->set_table(view, {}, 24);
    return seen(table, 1000, 300, first_width);
}

QImage knockout_stages(const QString& name) {
    knockout::StandingsRowView row;
    row.cells = {"3", "15,000 cr", "P4", "P2", "Cleared", name.toStdString(), name.toStdString()};
    auto* table = new knockout::StandingsCanvas;
    table->set_rows({row, row}, true);
    return seen(table, 1200, 200);
}

QImage knockout_history(const QString& detail) {
    auto* cards = new knockout::HistoryList;
    cards->set_rows({{"Won", "#2ecc71", detail.toStdString()}});
    return seen(cards, 900, 100);
}

QImage high_stakes_history(const QString& text) {
    high_stakes::HistoryView view;
    view.rows.push_back({text, text, "+500 cr", true});
    auto* table = new high_stakes::HistoryTable;
    table->set_view(view);
    return seen(table, 700, 100);
}

TEST(LongCellTexts, ACellShowsWhatItsHeadAloneShows) {
    quelvar::testing::ensure_qapplication();
    struct Widget {
        const char* name;
        std::function<QImage(const QString&)> picture;
        std::vector<int> lengths;
    };
    const std::vector<Widget> widgets = {
        {"board", [](const QString& title) { return board(title); }, {30000}},
        {"knockout stage table", &knockout_stages, {3000, 300000}},
        {"knockout history cards", &knockout_history, {3000, 300000}},
        {"high-stakes history", &high_stakes_history, {3000, 300000}},
    };
    for (const Widget& widget : widgets) {
        for (const int length : widget.lengths) {
            for (const char* shape : {"word", "words", "cjk", "lines"}) {
                SCOPED_TRACE(std::string(widget.name) + ", " + std::to_string(length) + " " + shape);
                const QString text = quelvar::testing::outside_text(shape, length);
                // More than any of these cells can show at once.
                const QImage head = widget.picture(text.left(300));
                EXPECT_NE(head, widget.picture(QString())) << "the text is not drawn";
                EXPECT_EQ(widget.picture(text), head);
            }
        }
    }
    // A board made narrower elides its titles again, to the width they have now.
    const QString title = quelvar::testing::outside_text("words", 30000);
    EXPECT_EQ(board(title, 1400), board(title));
}

}  // namespace test_long_cell_texts
