// A refresh of the history window keeps the rows it still shows where they are in the list's
// layout and adds or takes only the difference at the end: the layouts hold the same items after
// a refresh that changes every title; growing, shrinking and growing again leaves exactly the
// view's rows and strikes, in order, each with its texts, each below the one before with its
// spacing, and each restore button heard with its own id by a click; and what the window paints
// after a refresh is what a window opened on the same rows paints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/theme.h"
#include "unit/app/screens/competition/history_window_driver.h"
#include "unit/ui/dialogs/competition_history/history_dialog_window.h"

namespace test_competition_history_refresh {

namespace ch = quelvar::ui::competition_history;
namespace theme = quelvar::ui::theme;

// `titles` picks one of two sets of texts: every row's title differs between them, and every
// strike's colour (in force or not), its size staying. Every other row may be restored; a
// strike for every four rows, unless told, keeps the window within its bound.
ch::HistoryView view_of(int rows, int titles = 0, int strikes = -1) {
    ch::HistoryView view;
    view.texts = {"History", "Nothing yet.", "Strikes", "No strikes.", "Close"};
    const QString mode = titles ? QStringLiteral("Joker") : QStringLiteral("Triple");
    for (int i = 0; i < rows; ++i) {
        ch::HistoryRowView row{"s" + std::to_string(i), QStringLiteral("%1 | %2 pts | Hidden").arg(mode).arg(60 + i),
                               {}, {}, std::nullopt};
        if (i % 3 == 1) row.rejection_reason = QStringLiteral("Reason: Cutting corners at %1").arg(i);
        if (i % 2 == 0) {
            row.hidden_reason = QStringLiteral("Video is unavailable");
            row.restore = ch::RestoreControlsView{i % 4 ? QStringLiteral("Restore requested") : QString(),
                                                  QStringLiteral("Request restore"), true};
        }
        view.rows.push_back(row);
    }
    for (int i = 0; i < (strikes < 0 ? rows / 4 : strikes); ++i)
        view.strikes.push_back({QStringLiteral("Strike %1").arg(i), "active | 2026-11-02", i % 2 == titles});
    return view;
}

QStringList lines_of(const ch::HistoryRowView& row) {
    QStringList lines = {row.title};
    if (!row.rejection_reason.isEmpty()) lines << row.rejection_reason;
    if (!row.hidden_reason.isEmpty()) lines << row.hidden_reason;
    if (row.restore && !row.restore->status_text.isEmpty()) lines << row.restore->status_text;
    return lines;
}

// The first line of pixels where two pictures differ; -1 when they are the same.
int first_difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) return y;
        }
    }
    return -1;
}

// The widgets of one kind of row anywhere in the window, those no list holds included.
template <typename Row>
std::size_t rows_in(const QWidget& window) {
    std::size_t found = 0;
    for (const QWidget* child : window.findChildren<QWidget*>()) found += dynamic_cast<const Row*>(child) != nullptr;
    return found;
}

QWidget* lead_of(QLayout& layout) { return layout.count() ? layout.itemAt(0)->widget() : nullptr; }

// The list's layout: its lead, then each row followed by its spacing, and nothing else.
template <typename Row>
void expect_placed(QLayout* layout, QWidget* lead, const std::vector<Row*>& rows, const std::string& what) {
    ASSERT_TRUE(layout) << what;
    ASSERT_EQ(layout->count(), 1 + 2 * static_cast<int>(rows.size())) << what;
    EXPECT_EQ(lead_of(*layout), lead) << what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int at = 1 + 2 * static_cast<int>(i);
        EXPECT_EQ(layout->itemAt(at)->widget(), rows[i]) << what << " row " << i;
        const QSpacerItem* spacing = layout->itemAt(at + 1)->spacerItem();
        ASSERT_TRUE(spacing) << what << " after row " << i;
        EXPECT_EQ(spacing->sizeHint().height(), theme::scale(6)) << what << " after row " << i;
        if (i > 0) {
            EXPECT_EQ(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1 + theme::scale(6))
                << "each row its spacing below the one before: " << what << " row " << i;
        }
    }
}

using quelvar::testing::history_dialog::settle;
using quelvar::testing::history_dialog::Window;

TEST(CompetitionHistoryRefresh, EveryTitleChangedKeepsEachRowsPlaceInTheLayout) {
    Window window;
    window.show(view_of(12, 0));
    std::vector<QLayoutItem*> rows_items, strikes_items;
    std::vector<QRect> places;
    for (int i = 0; i < window.rows_layout()->count(); ++i) rows_items.push_back(window.rows_layout()->itemAt(i));
    for (int i = 0; i < window.strikes_layout()->count(); ++i)
        strikes_items.push_back(window.strikes_layout()->itemAt(i));
    for (const ch::HistoryRow* row : window.dialog->history_rows()) places.push_back(row->geometry());
    const std::vector<ch::HistoryRow*> rows = window.dialog->history_rows();

    const ch::HistoryView changed = view_of(12, 1);
    window.show(changed);
    ASSERT_EQ(window.dialog->history_rows(), rows) << "the same row widgets show the new titles";
    ASSERT_EQ(window.rows_layout()->count(), static_cast<int>(rows_items.size()));
    for (int i = 0; i < window.rows_layout()->count(); ++i)
        EXPECT_EQ(window.rows_layout()->itemAt(i), rows_items[static_cast<std::size_t>(i)]) << "rows' item " << i;
    ASSERT_EQ(window.strikes_layout()->count(), static_cast<int>(strikes_items.size()));
    for (int i = 0; i < window.strikes_layout()->count(); ++i)
        EXPECT_EQ(window.strikes_layout()->itemAt(i), strikes_items[static_cast<std::size_t>(i)]) << "strikes' item " << i;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->lines(), lines_of(changed.rows[i])) << "row " << i;
        EXPECT_EQ(rows[i]->geometry(), places[i]) << "row " << i;
    }
}

TEST(CompetitionHistoryRefresh, GrowingShrinkingAndGrowingLeavesExactlyTheViewsRows) {
    Window window;
    // Each step shows the other set of titles.
    const int steps[] = {4, 12, 3, 0, 9, 9, 1, 14};
    int titles = 0;
    for (const int count : steps) {
        const ch::HistoryView view = view_of(count, titles);
        titles = 1 - titles;
        window.show(view);
        const std::string what = std::to_string(count) + " rows";
        ch::CompetitionHistoryDialog& dialog = *window.dialog;

        const std::vector<ch::HistoryRow*>& rows = dialog.history_rows();
        ASSERT_EQ(rows.size(), view.rows.size()) << what;
        ASSERT_NO_FATAL_FAILURE(expect_placed(window.rows_layout(), window.rows_lead(), rows, what));
        EXPECT_EQ(rows_in<ch::HistoryRow>(dialog), view.rows.size())
            << "nothing left of the rows taken: " << what;
        EXPECT_EQ(dialog.findChild<QLabel*>(ch::EMPTY_LABEL)->isVisibleTo(&dialog), count == 0) << what;
        std::vector<std::string> restorable;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ch::HistoryRowView& wanted = view.rows[i];
            EXPECT_TRUE(rows[i]->isVisibleTo(&dialog)) << what << " row " << i;
            EXPECT_EQ(rows[i]->objectName(), ch::history_row_name(wanted.submission_id)) << what << " row " << i;
            EXPECT_EQ(rows[i]->lines(), lines_of(wanted)) << what << " row " << i;
            EXPECT_EQ(rows[i]->restore_button_rect().isEmpty(), !wanted.restore) << what << " row " << i;
            if (wanted.restore) restorable.push_back(wanted.submission_id);
        }

        const std::vector<ch::StrikeRow*>& strikes = dialog.strike_rows();
        ASSERT_EQ(strikes.size(), view.strikes.size()) << what;
        ASSERT_NO_FATAL_FAILURE(expect_placed(window.strikes_layout(), window.strikes_lead(), strikes, what));
        EXPECT_EQ(rows_in<ch::StrikeRow>(dialog), view.strikes.size())
            << "nothing left of the strikes taken: " << what;
        for (std::size_t i = 0; i < strikes.size(); ++i) {
            EXPECT_EQ(strikes[i]->strike(), view.strikes[i]) << what << " strike " << i;
            EXPECT_TRUE(strikes[i]->isVisibleTo(&dialog)) << what << " strike " << i;
        }

        // Each restore button, scrolled into sight and clicked, is heard with its own row's id.
        window.restored.clear();
        for (const std::string& id : restorable) {
            ASSERT_TRUE(quelvar::testing::history_window::click_restore(dialog, id)) << what << " " << id;
        }
        EXPECT_EQ(window.restored, restorable) << what;
    }
}

TEST(CompetitionHistoryRefresh, TheWindowPaintsWhatAWindowOpenedOnTheSameRowsPaints) {
    const struct Case {
        const char* name;
        int before;
        int after;
        bool scrolled;  // halfway down the list before the refresh
        int strikes_after = -1;
    } cases[] = {
        {"every title changed", 12, 12, false},
        {"every title changed, scrolled", 12, 12, true},
        {"grown", 3, 12, false},
        {"shrunk while scrolled", 14, 9, true},
        {"emptied", 6, 0, false},
        // Past the window's bound: it stops at its height, however it got there.
        {"strikes grown past the bound", 3, 12, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ch::HistoryView after = view_of(c.after, 1, c.strikes_after);
        Window refreshed;
        refreshed.show(view_of(c.before, 0));
        QScrollBar* bar = refreshed.dialog->history_list()->verticalScrollBar();
        if (c.scrolled) {
            ASSERT_GT(bar->maximum(), 0);
            bar->setValue(bar->maximum() / 2);
            settle();
        }
        refreshed.show(after);

        Window opened;
        opened.show(after);
        opened.dialog->history_list()->verticalScrollBar()->setValue(bar->value());
        settle();
        EXPECT_EQ(refreshed.dialog->size(), opened.dialog->size()) << "sized from its content as it now is";
        if (refreshed.dialog->size() != opened.dialog->size()) continue;
        const QImage seen = refreshed.painted();
        const QImage wanted = opened.painted();
        ASSERT_FALSE(seen.isNull());
        EXPECT_EQ(first_difference(seen, wanted), -1) << "the refreshed window shows what it painted before from there";
    }
}

}  // namespace test_competition_history_refresh
