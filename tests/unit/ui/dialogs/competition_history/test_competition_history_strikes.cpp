// However many strikes a channel has, the history window shows each one whole: past the height
// its bound leaves them they scroll, and every strike, scrolled into view, lies whole inside the
// window, opened on them or refreshed to them. The rest stays as it was: the window no higher
// than its bound and ending 16 below the close button, the submissions' list as high as its rows
// up to its own bound, its scroll position kept by a refresh, the strikes in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/theme.h"
#include "unit/ui/dialogs/competition_history/history_dialog_window.h"

namespace test_competition_history_strikes {

namespace ch = quelvar::ui::competition_history;
namespace theme = quelvar::ui::theme;
using quelvar::testing::history_dialog::settle;
using quelvar::testing::history_dialog::Window;

// Reasons as the backend sends them: translated, or codes in Japanese and Chinese that have no
// translation and show as they are, in a font's taller lines where the font holds them.
const QString kLatin[] = {QStringLiteral("Cutting corners"), QStringLiteral("Implausible physics")};
const QString kCjk[] = {QStringLiteral("\u30b3\u30fc\u30ca\u30fc\u30ab\u30c3\u30c8"),
                        QStringLiteral("\u8fdd\u89c4\u5207\u5f2f\u83b7\u5229")};

// A full list of submissions reaches past the list's own bound; every third one was rejected
// with a reason. Strikes in force and expired ones take turns.
ch::HistoryView view_of(int submissions, int strikes, const QString (&reasons)[2]) {
    ch::HistoryView view;
    view.texts = {"History", "Nothing yet.", "Strikes", "No strikes.", "Close"};
    for (int i = 0; i < submissions; ++i) {
        ch::HistoryRowView row{"s" + std::to_string(i), QStringLiteral("Triple | %1 pts | Accepted").arg(60 + i),
                               {}, {}, std::nullopt};
        if (i % 3 == 1) row.rejection_reason = QStringLiteral("Reason: ") + reasons[i % 2];
        view.rows.push_back(row);
    }
    for (int i = 0; i < strikes; ++i) {
        const bool active = i % 2 == 0;
        view.strikes.push_back({reasons[i % 2],
                                active ? QStringLiteral("active | 2026-11-%1 | expires 2027-02-02").arg(10 + i % 20)
                                       : QStringLiteral("expired | 2026-01-%1 | expires 2026-04-10").arg(10 + i % 20),
                                active});
    }
    return view;
}

QRect in_window(const QWidget& widget, const QWidget& window) {
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

// The scrolling frame that holds `widget`, if any.
QScrollArea* frame_of(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    }
    return nullptr;
}

void expect_whole(Window& window, const ch::HistoryView& view, const std::string& what) {
    ch::CompetitionHistoryDialog& dialog = *window.dialog;
    const int bound = theme::scale(ch::MAX_HEIGHT);
    EXPECT_LE(dialog.height(), bound) << what;
    EXPECT_GE(dialog.width(), theme::scale(ch::MIN_WIDTH)) << what;
    const QRect close = in_window(*dialog.close_button(), dialog);
    EXPECT_TRUE(dialog.rect().contains(close)) << what << ": the close button at " << close.y() << " of "
                                               << dialog.height();
    EXPECT_EQ(close.bottom() + 1 + theme::scale(16), dialog.height())
        << what << ": the window ends 16 below the close button";
    // From the top down, each part at its own height and its distance from the one above.
    const QWidget& title_label = *dialog.findChild<QWidget*>(ch::STRIKES_TITLE);
    const QRect list_place = in_window(*dialog.history_list(), dialog);
    const QRect title = in_window(title_label, dialog);
    const QRect frame = in_window(*dialog.strikes_list(), dialog);
    EXPECT_EQ(list_place.top(), theme::scale(16)) << what;
    EXPECT_EQ(title.top(), list_place.bottom() + 1 + theme::scale(12)) << what;
    EXPECT_EQ(title.height(), title_label.sizeHint().height()) << what;
    EXPECT_EQ(frame.top(), title.bottom() + 1 + theme::scale(6)) << what << ": the strikes 6 below their title";
    EXPECT_EQ(close.top(), frame.bottom() + 1 + theme::scale(12)) << what << ": the close button 12 below them";

    // The submissions' list as high as its rows ask, up to its own bound.
    QScrollArea* list = dialog.history_list();
    QLayout* rows = list->widget()->layout();
    const int asked = rows->hasHeightForWidth() ? rows->totalHeightForWidth(theme::scale(ch::LIST_WIDTH))
                                                : rows->totalSizeHint().height();
    EXPECT_EQ(list->height(),
              std::clamp(asked, theme::scale(ch::LIST_MIN_HEIGHT), theme::scale(ch::LIST_MAX_HEIGHT)))
        << what << ": the submissions' list";

    const std::vector<ch::StrikeRow*>& strikes = dialog.strike_rows();
    ASSERT_EQ(strikes.size(), view.strikes.size()) << what;
    int below = -1;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        ch::StrikeRow* row = strikes[i];
        const std::string which = what + " strike " + std::to_string(i);
        EXPECT_EQ(row->strike(), view.strikes[i]) << which;
        EXPECT_GE(row->height(), row->sizeHint().height()) << which << ": no row shorter than its own size";
        EXPECT_GT(row->y(), below) << which << ": each below the one before";
        below = row->geometry().bottom();
        QScrollArea* frame = frame_of(row);
        if (frame) frame->ensureWidgetVisible(row, 0, 0);
        const QRect shown = in_window(*row, dialog);
        EXPECT_TRUE(dialog.rect().contains(shown))
            << which << ": scrolled into view at " << shown.y() << ", " << shown.height() << " high, in a window "
            << dialog.height() << " high";
        if (frame) {
            EXPECT_TRUE(in_window(*frame->viewport(), dialog).contains(shown)) << which << ": whole in its frame";
        }
    }
    // What fits shows without a bar, as before the strikes could scroll; what does not, scrolls.
    if (QScrollArea* frame = strikes.empty() ? nullptr : frame_of(strikes.front())) {
        const int content = frame->widget()->sizeHint().height();
        EXPECT_EQ(frame->verticalScrollBar()->isVisible(), content > frame->viewport()->height())
            << what << ": strikes " << content << " high in a frame " << frame->viewport()->height() << " high";
        if (frame->verticalScrollBar()->isVisible()) {
            EXPECT_EQ(dialog.height(), bound) << what << ": the window stops at its bound";
        } else {
            EXPECT_EQ(frame->viewport()->height(), content) << what << ": no space below the last strike";
        }
        frame->verticalScrollBar()->setValue(0);
    }
}

TEST(CompetitionHistoryStrikes, EveryStrikeIsWholeAndReachableOpenedOnThemOrRefreshedToThem) {
    const struct Script {
        const char* name;
        const QString (&reasons)[2];
    } scripts[] = {{"Latin", kLatin}, {"Japanese and Chinese", kCjk}};
    for (const Script& script : scripts) {
        for (const int submissions : {2, 40}) {
            const std::string with =
                std::string(script.name) + " reasons, " + std::to_string(submissions) + " submissions, ";
            for (const int strikes : {0, 1, 5, 6, 30, 200}) {
                Window window;
                const ch::HistoryView view = view_of(submissions, strikes, script.reasons);
                window.show(view);
                expect_whole(window, view, with + "opened on " + std::to_string(strikes) + " strikes");
            }
            // One window refreshed in turn, its submissions' list scrolled halfway where it scrolls.
            Window window;
            window.show(view_of(submissions, 3, script.reasons));
            for (const int strikes : {30, 6}) {
                QScrollBar* bar = window.dialog->history_list()->verticalScrollBar();
                const int scrolled = bar->maximum() / 2;
                bar->setValue(scrolled);
                settle();
                const ch::HistoryView view = view_of(submissions, strikes, script.reasons);
                window.show(view);
                const std::string what = with + "refreshed from 3 to 30 to 6, at " + std::to_string(strikes);
                EXPECT_EQ(bar->value(), scrolled) << what << ": the submissions' list keeps its place";
                expect_whole(window, view, what);
            }
        }
    }
}

// A restore request's status line makes its submission taller while the window is open: the
// strikes give up that height and stay whole.
TEST(CompetitionHistoryStrikes, ASubmissionGrownByItsStatusLineLeavesTheStrikesWhole) {
    for (const int strikes : {5, 30}) {
        Window window;
        ch::HistoryView view = view_of(2, strikes, kLatin);
        view.rows[0].hidden_reason = QStringLiteral("Video is unavailable");
        view.rows[0].restore = ch::RestoreControlsView{{}, QStringLiteral("Request restore"), true};
        window.show(view);
        const std::string what = std::to_string(strikes) + " strikes";
        expect_whole(window, view, what + ", before");
        const int list = window.dialog->history_list()->height();
        ASSERT_TRUE(window.dialog->set_restore_controls(
            "s0", {QStringLiteral("Restore requested"), QStringLiteral("Restore requested"), false}));
        settle();
        EXPECT_GT(window.dialog->history_list()->height(), list) << what;
        expect_whole(window, view, what + ", with the status line");
    }
}

}  // namespace test_competition_history_strikes
