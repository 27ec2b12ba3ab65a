// The painted tables' lines of the outside-texts benchmark: ten repaints of a table already built
// and shown, its names or cells holding the long text, against the same table with short ones.
// - the competition board: 50 rows whose channel titles are the text;
// - the knockout stage table: twenty stages whose track and car are the text;
// - the high-stakes history: sixteen rounds whose finish and bet texts are the text.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "fixtures/outside_texts.h"
#include "outside_texts.h"
#include "ui/screens/competition/leaderboard_table.h"
#include "ui/screens/high_stakes/history_table.h"
#include "ui/screens/knockout/knockout_canvases.h"

namespace {

using quelvar::bench::OutsideTextCase;
namespace competition = quelvar::ui::competition_screen;
namespace knockout = quelvar::ui::knockout;
namespace high_stakes = quelvar::ui::high_stakes;

// A window of `width` × `height` holding `table`, shown and painted once; the step repaints the
// table ten times, each paint done before the call returns.
std::function<void()> ten_repaints(QWidget* table, int width, int height) {
    auto window = std::make_shared<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    table->setParent(window.get());
    layout->addWidget(table);
    layout->addStretch();
    window->resize(width, height);
    window->show();
    QApplication::processEvents();
    QWidget* painted = table;
    if (auto* view = qobject_cast<QAbstractScrollArea*>(table)) painted = view->viewport();
    return [window, painted] {
        for (int i = 0; i < 10; ++i) painted->repaint();
    };
}

std::function<void()> board(const QString& name) {
    competition::TableView view;
    view.headers = {"#", "", "Channel", "Points", "Restarts", "Time", "", "", ""};
    const std::string title = name.toStdString();
    for (int i = 0; i < 50; ++i) {
        competition::RowView row;
        row.rank = std::to_string(i + 1);
        row.name = title;
        row.score = std::to_string(1000 - i * 7);
        row.restarts = std::to_string(i % 4);
        row.time = "12:3" + std::to_string(i % 10) + ".4";
        row.trusted_mark = "☆";
        row.watch_text = "Watch";
        row.report_text = "Report";
        if (i == 3) row.tag = "pending";
        view.rows.push_back(row);
    }
    auto* table = new competition::LeaderboardTable(nullptr);
    table->set_table(view, {}, 24);
    return ten_repaints(table, 1200, 1000);
}

std::function<void()> knockout_stages(const QString& name) {
    const std::string text = name.toStdString();
    std::vector<knockout::StandingsRowView> rows;
    for (int stage = 1; stage <= 20; ++stage) {
        knockout::StandingsRowView row;
        row.cells = {std::to_string(stage),
                     std::to_string(stage * 5000) + " cr",
                     "P" + std::to_string(stage % 12 + 1),
                     "P" + std::to_string(stage % 5 + 1),
                     "Cleared",
                     text,
                     text};
        row.active = stage == 20;
        rows.push_back(row);
    }
    auto* table = new knockout::StandingsCanvas;
    table->set_rows(rows, true);
    return ten_repaints(table, 1400, 900);
}

std::function<void()> high_stakes_history(const QString& text) {
    high_stakes::HistoryView view;
    for (int i = 0; i < 16; ++i)
        view.rows.push_back(
            {text, text, (i % 3 ? "+" : "-") + QString::number(500 + 100 * (i % 7)) + " cr", i % 3 != 0});
    auto* table = new high_stakes::HistoryTable;
    table->set_view(view);
    return ten_repaints(table, 700, 900);
}

}  // namespace

OUTSIDE_TEXT_CASES {
    const std::vector<std::string> shapes = {"word", "words", "cjk", "lines"};
    return {
        OutsideTextCase{"board, 50 rows, ten repaints",
                        &board,
                        quelvar::testing::outside_text("words", 30),
                        {30000},
                        shapes,
                        2,
                        false},
        OutsideTextCase{"knockout stage table, ten repaints",
                        &knockout_stages,
                        quelvar::testing::outside_text("words", 30),
                        {3000, 300000},
                        shapes,
                        2,
                        true},
        OutsideTextCase{"high-stakes history, ten repaints",
                        &high_stakes_history,
                        quelvar::testing::outside_text("words", 30),
                        {3000, 300000},
                        shapes,
                        2,
                        true},
    };
}
