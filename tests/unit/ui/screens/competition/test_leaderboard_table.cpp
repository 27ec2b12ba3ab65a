// The competition board's table on its own, as a player reads and drives it: the rank of every
// row drawn whole however many rows there are, a click puts the keyboard on the row and control
// it pressed, and the columns follow a changed text by measuring only that row's texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/competition_screen.h"
#include "unit/app/screens/competition/board_rows.h"

namespace test_leaderboard_table {

namespace ucs = quelvar::ui::competition_screen;
namespace board = quelvar::testing::competition_board;
using Part = ucs::RowPart;

// `count` rows as the presenter gives them: every row offers its three controls.
ucs::TableView table_of(int count) {
    ucs::TableView view;
    view.headers = {"#", "", "Name", "Points", "Restarts", "Time", "Trusted", "", ""};
    view.empty_text = "No records yet.";
    QPixmap picture(24, 24);
    picture.fill(QColor("#5d6d7e"));
    for (int i = 0; i < count; ++i) {
        ucs::RowView row;
        row.rank = std::to_string(i + 1);
        row.name = "Channel " + std::to_string(i);
        row.score = std::to_string(900 - i % 900);
        row.restarts = std::to_string(i % 3);
        row.time = "45:" + std::to_string(10 + i % 50) + ".250";
        row.trusted_mark = "\u2610";
        row.watch_text = "Watch";
        row.report_text = "Report";
        row.fill = i % 2 ? std::string(quelvar::ui::theme::ROW_ALT) : std::string(quelvar::ui::theme::ROW_NORMAL);
        row.avatar_key = "avatar:grey";
        row.avatar = picture;
        view.rows.push_back(std::move(row));
    }
    return view;
}

class LeaderboardTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        root = std::make_unique<QMainWindow>();
        screen = new ucs::CompetitionScreen(root.get(), false);
        root->setCentralWidget(screen);
        root->resize(1085, 900);
        ucs::Callbacks on;
        on.trust = [this](int row) { calls.push_back("trust " + std::to_string(row)); };
        on.watch = [this](int row) { calls.push_back("watch " + std::to_string(row)); };
        on.report = [this](int row) { calls.push_back("report " + std::to_string(row)); };
        screen->set_callbacks(std::move(on));
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }
    void show(const ucs::TableView& view) {
        screen->set_table(view);
        quelvar::testing::app::pump_events(10);
    }
    ucs::LeaderboardTable& table() { return *screen->rows_table(); }
    void click_at(int row, Part part) {
        const QRect box = screen->row_part_rect(row, part);
        ASSERT_FALSE(box.isEmpty());
        const QPoint at = table().viewport()->mapTo(root.get(), box.center());
        ASSERT_EQ(root->childAt(at), table().viewport()) << "the click on row " << row << " lands elsewhere";
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        quelvar::testing::app::pump_events(10);
    }

    std::unique_ptr<QMainWindow> root;
    ucs::CompetitionScreen* screen = nullptr;
    std::vector<std::string> calls;
};

// How far what the window shows in row `row`'s cell of `part` is from the cell's whole text drawn
// where the table draws it: 0 when it is drawn whole, far more for a cut one ("2…").
int whole_text_difference(ucs::CompetitionScreen& screen, int row, Part part) {
    const QRect cell = screen.row_part_rect(row, part);
    ucs::LeaderboardTable& table = *screen.rows_table();
    const ucs::LeaderboardTable::Look& look = table.look();
    const QImage window = screen.window()->grab().toImage();
    const QPoint origin = table.viewport()->mapTo(screen.window(), cell.topLeft());
    QImage whole(cell.size(), QImage::Format_RGB32);
    whole.fill(table.rows().shown(row).fill);
    {
        QPainter painter(&whole);
        painter.setFont(part == Part::rank || part == Part::points ? look.bold : look.text);
        painter.setPen(part == Part::rank ? look.muted : look.body);
        // Room to its right: the text as it is, never cut.
        painter.drawText(QRect(look.cell_pad, 0, 4 * cell.width(), cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         table.rows().shown(row).texts[static_cast<std::size_t>(part)]);
    }
    int worst = 0;
    // Past the strip's rounded corners, which lie inside the rank cell's margin.
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = look.cell_pad - 1; x < cell.width(); ++x) {
            const QColor seen = window.pixelColor(origin + QPoint(x, y));
            const QColor meant = whole.pixelColor(x, y);
            worst = std::max({worst, std::abs(seen.red() - meant.red()), std::abs(seen.green() - meant.green()),
                              std::abs(seen.blue() - meant.blue())});
        }
    }
    return worst;
}

// The rank, the points and the time of the row whose text is widest in its column, and the last
// rank: each column is as wide as its widest text, and none is cut.
TEST_F(LeaderboardTableTest, EveryRankIsDrawnWholeHoweverManyRows) {
    for (const int count : {9, 99, 200, 1000}) {
        SCOPED_TRACE(std::to_string(count) + " rows");
        const ucs::TableView view = table_of(count);
        show(view);
        ASSERT_EQ(screen->shown_rows(), count);
        std::vector<std::pair<int, Part>> cells = {{count - 1, Part::rank}};
        for (const Part part : {Part::rank, Part::points, Part::time}) {
            const QFontMetricsF metrics(part == Part::time ? table().look().text : table().look().bold);
            const auto text_of = [&](int row) { return QString::fromStdString(board::row_text(*screen, row, part)); };
            int widest = 0;
            for (int i = 1; i < count; ++i)
                if (metrics.horizontalAdvance(text_of(i)) > metrics.horizontalAdvance(text_of(widest))) widest = i;
            cells.emplace_back(widest, part);
        }
        for (const auto& [row, part] : cells) {
            EXPECT_LE(whole_text_difference(*screen, row, part), 8)
                << "row " << row + 1 << " part " << static_cast<int>(part) << " is not drawn whole: \""
                << board::row_text(*screen, row, part) << "\"";
        }
        EXPECT_EQ(board::row_text(*screen, count - 1, Part::rank), std::to_string(count));
        if (count == 1000) {
            // Only the table is filled here: a player's board holds at most 200 rows, and its
            // whole screen is in the gallery from the real presenter.
            screen->row_part_rect(count - 1, Part::rank);  // scrolled to the last row
            quelvar::testing::save_to_gallery(*root, "competition_board_last_of_1000_rows_without_screen_texts");
        }
    }
}

// A click, on a control or elsewhere on a row, puts the keyboard on that row: the arrows go on
// from there, as from the control the player pressed.
TEST_F(LeaderboardTableTest, AClickPutsTheKeyboardOnItsRowAndControl) {
    const ucs::TableView rows = table_of(200);
    const struct {
        const char* what;
        bool tabbed_in;  // the keyboard was on the board's first control before
        Part clicked;
        std::vector<Qt::Key> keys;
        std::vector<std::string> calls;  // the click's own, then the keys'
    } cases[] = {
        {"a control, then Right", false, Part::watch, {Qt::Key_Right, Qt::Key_Space}, {"watch 120", "report 120"}},
        {"a control, then Down", true, Part::report, {Qt::Key_Down, Qt::Key_Return}, {"report 120", "report 121"}},
        {"the name, then Right", false, Part::name, {Qt::Key_Right, Qt::Key_Space}, {"watch 120"}},
        {"the name with the keyboard on row 1, then Right",
         true,
         Part::name,
         {Qt::Key_Right, Qt::Key_Space},
         {"watch 120"}},
        {"the time, then Left", true, Part::time, {Qt::Key_Left, Qt::Key_Space}, {"report 119"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The board off the keyboard and shown anew: no row is the keyboard's.
        table().clearFocus();
        show(table_of(0));
        show(rows);
        ASSERT_EQ(table().focused_row(), -1);
        if (c.tabbed_in) {
            table().scrollToTop();
            table().setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(quelvar::testing::pump_until([&] { return table().hasFocus(); }));
            ASSERT_EQ(table().focused_row(), 0);
        }
        calls.clear();
        ASSERT_NO_FATAL_FAILURE(click_at(120, c.clicked));
        EXPECT_TRUE(table().hasFocus());
        EXPECT_EQ(table().focused_row(), 120);
        for (const Qt::Key key : c.keys) QTest::keyClick(&table(), key);
        quelvar::testing::app::pump_events(5);
        EXPECT_EQ(calls, c.calls);
    }
}

// One row's text changed: only its texts are measured again, and every column is as wide as on a
// board given the same rows at once.
TEST_F(LeaderboardTableTest, TheColumnsFollowAChangedRowByMeasuringOnlyIt) {
    ucs::TableView view = table_of(200);
    show(view);
    const auto widths_of = [](ucs::LeaderboardTable& t) {
        std::vector<int> widths;
        // The name's column takes what the others leave.
        for (int c = 0; c < ucs::ROW_COLUMNS; ++c)
            widths.push_back(c == static_cast<int>(Part::name) ? 0 : t.horizontalHeader()->sectionSize(c));
        return widths;
    };
    const auto fresh_widths = [&](const ucs::TableView& shown) {
        QMainWindow other;
        auto* fresh = new ucs::CompetitionScreen(&other, false);
        other.setCentralWidget(fresh);
        other.resize(root->size());
        fresh->set_table(shown);
        return widths_of(*fresh->rows_table());
    };
    const std::vector<int> before = widths_of(table());
    const int time_column = static_cast<int>(Part::time);
    const struct {
        const char* what;
        int row;
        std::string time;
        bool wider;
    } steps[] = {
        {"a longer time", 50, "1:45:10.250", true},
        {"back to a short one", 50, "45:10.250", false},
        {"the last row longer", 199, "12:45:10.250", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        view.rows[static_cast<std::size_t>(step.row)].time = step.time;
        const int measured = table().texts_measured();
        show(view);
        EXPECT_LE(table().texts_measured() - measured, ucs::ROW_COLUMNS) << "more than one row measured again";
        EXPECT_EQ(widths_of(table()), fresh_widths(view));
        EXPECT_EQ(
            widths_of(table())[static_cast<std::size_t>(time_column)] > before[static_cast<std::size_t>(time_column)],
            step.wider);
    }
    // The widest row goes: its columns narrow, from what was measured before.
    view.rows.pop_back();
    const int measured = table().texts_measured();
    show(view);
    EXPECT_EQ(table().texts_measured(), measured);
    EXPECT_EQ(widths_of(table()), fresh_widths(view));
    EXPECT_EQ(widths_of(table())[static_cast<std::size_t>(time_column)], before[static_cast<std::size_t>(time_column)]);
}

}  // namespace test_leaderboard_table
