// The texts the backend sends the history window (a strike's reason, a strike's status shown as
// it is sent, a submission's rejection reason, a status shown as sent in a submission's title) at
// every length and shape it can send them: the window stays on the full HD screen with its close
// button and its bars, every strike row lies whole inside the window, scrolled to, and no wider
// than it, and the first line of the long text shows whole, not cut at the row's edge.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "app/screens/competition/competition_history_rules.h"
#include "fixtures/outside_texts.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace test_competition_history_outside_texts {

namespace ch = quelvar::ui::competition_history;
namespace theme = quelvar::ui::theme;
using ordered_json = nlohmann::ordered_json;
using quelvar::testing::OutsideText;

void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The shipped texts the rows are made of; a code or status without one shows as it is sent.
std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"competition_submission_reason", "Reason: "},
        {"competition_submission_status_accepted", "Accepted"},
        {"competition_submission_status_rejected", "Rejected"},
        {"competition_strike_status_active", "Active"},
        {"competition_report_reason_cutting_corner", "Cutting corners"},
        {"spin_mode_triple", "Triple"},
        {"competition_history_strikes_title", "Strikes"},
        {"btn_close", "Close"},
    };
    const auto found = texts.find(key);
    if (found == texts.end()) return std::string(key);
    if (key == "competition_submission_reason") return found->second + fields.at("reason");
    return found->second;
}

// Where the long text goes, and which painted line shows it.
enum class Subject { strike_reason, strike_status, submission_reason, submission_title };

struct Case {
    const char* name;
    Subject subject;
};

ordered_json strike(const std::string& reason, const std::string& status) {
    return {{"reason", reason},
            {"status", status},
            {"created_at", "2026-11-02T10:00:00Z"},
            {"expires_at", "2027-02-02T10:00:00Z"}};
}

ordered_json entry(const std::string& id, const std::string& status, const std::string& reason = {}) {
    ordered_json row = {{"submission_id", id}, {"mode_id", "triple"}, {"score", 64}, {"status", status}};
    if (!reason.empty()) row["reason_code"] = reason;
    return row;
}

// A channel with a few submissions and strikes, the long text in the first submission or in the
// second of three strikes.
ch::HistoryView view_with(Subject subject, const std::string& text) {
    ordered_json history = ordered_json::array();
    history.push_back(subject == Subject::submission_reason  ? entry("s0", "rejected", text)
                      : subject == Subject::submission_title ? entry("s0", text)
                                                             : entry("s0", "accepted"));
    for (int i = 1; i < 4; ++i) history.push_back(entry("s" + std::to_string(i), "rejected", "cutting_corner"));
    ordered_json strikes = ordered_json::array();
    strikes.push_back(strike("cutting_corner", "active"));
    strikes.push_back(subject == Subject::strike_reason   ? strike(text, "active")
                      : subject == Subject::strike_status ? strike("cutting_corner", text)
                                                          : strike("cutting_corner", "expired"));
    strikes.push_back(strike("cutting_corner", "expired"));
    return quelvar::app::competition_screen::build_competition_history_view(tr, history, ordered_json::object(),
                                                                            strikes, nullptr);
}

class HistoryOutsideTexts : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        quelvar::testing::ensure_full_hd_screen();
        theme::reset_scale();
        root = std::make_unique<QWidget>();
        root->resize(1450, 900);
        root->move(0, 0);
        root->show();
    }
    // Made once the application is.
    std::unique_ptr<QWidget> root;
};

QRect in_window(const QWidget& widget, const QRect& part, const QWidget& window) {
    return {widget.mapTo(&window, part.topLeft()), part.size()};
}

int one_line() { return QFontMetrics(quelvar::ui::to_qfont(theme::font(11, true))).height(); }

// `line` of a strike row inside the strikes' frame as it is scrolled.
bool frame_holds(const QWidget& window, const QWidget& row, const QRect& line, const QScrollArea& frame) {
    return in_window(*frame.viewport(), frame.viewport()->rect(), window).contains(in_window(row, line, window));
}

// The first line of `line` (a painted line's place in `row`, showing `text`, held to `max_lines`)
// shows whole: text is painted on it, and a text wider than the line goes on below it, on as
// many lines as its width asks, rather than running past the row's edge, where the row would cut
// it.
void expect_first_line_whole(QWidget& row, const QRect& line, const QString& text, bool bold, int max_lines,
                             const std::string& what) {
    ASSERT_FALSE(line.isEmpty()) << what;
    const QImage painted = row.grab().toImage();
    const QRgb ground = painted.pixel(line.right(), 2);
    const auto inked = [&](int top, int bottom) {
        for (int y = top; y <= std::min(bottom, line.bottom()); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (painted.pixel(x, y) != ground) return true;
        return false;
    };
    EXPECT_TRUE(inked(line.top(), line.top() + one_line() - 1)) << what << ": nothing painted on the first line";
    const QString first = text.section(QLatin1Char('\n'), 0, 0).left(400);
    const QFont font = quelvar::ui::to_qfont(theme::font(11, bold));
    const int lines = std::min(max_lines, QFontMetrics(font).horizontalAdvance(first) / std::max(line.width(), 1));
    if (lines >= 2) {
        EXPECT_GE(line.height(), lines * one_line()) << what << ": a line wider than the row on too few lines";
        EXPECT_TRUE(inked(line.top() + one_line(), line.top() + 2 * one_line() - 1))
            << what << ": nothing painted below the first line";
    }
}

TEST_P(HistoryOutsideTexts, TheWindowStaysOnTheScreenAndTheTextWrapsInsideItsRow) {
    const Case& c = GetParam();
    for (const OutsideText& text : quelvar::testing::outside_texts()) {
        const std::string what = std::string(c.name) + ", " + text.name;
        ch::CompetitionHistoryDialog dialog(root.get(), "History");
        dialog.show_loading(root.get());
        settle();
        dialog.set_view(view_with(c.subject, text.text.toStdString()), root.get());
        settle();
        quelvar::testing::expect_on_screen(dialog, what);
        EXPECT_TRUE(dialog.rect().contains(in_window(*dialog.strikes_list(), dialog.strikes_list()->rect(), dialog)))
            << what << ": the strikes' frame and its bar inside the window";

        ASSERT_EQ(dialog.strike_rows().size(), 3u) << what;
        for (std::size_t i = 0; i < dialog.strike_rows().size(); ++i) {
            ch::StrikeRow* row = dialog.strike_rows()[i];
            dialog.strikes_list()->ensureWidgetVisible(row, 0, 0);
            const QRect shown = in_window(*row, row->rect(), dialog);
            const QRect frame =
                in_window(*dialog.strikes_list()->viewport(), dialog.strikes_list()->viewport()->rect(), dialog);
            EXPECT_TRUE(frame.contains(shown) && dialog.rect().contains(shown))
                << what << ", strike " << i << " at " << shown.y() << ", " << shown.height()
                << " high: whole in its frame " << frame.y() << ", " << frame.height() << " high";
            EXPECT_LE(row->width(), dialog.width()) << what << ", strike " << i;
        }
        dialog.strikes_list()->verticalScrollBar()->setValue(0);
        settle();

        switch (c.subject) {
            case Subject::strike_reason:
            case Subject::strike_status: {
                ch::StrikeRow* row = dialog.strike_rows()[1];
                dialog.strikes_list()->ensureWidgetVisible(row, 0, 0);
                settle();
                const QRect line = c.subject == Subject::strike_reason ? row->reason_rect() : row->meta_rect();
                EXPECT_TRUE(frame_holds(dialog, *row, line, *dialog.strikes_list())) << what << ": the line in sight";
                expect_first_line_whole(
                    *row, line, text.text, c.subject == Subject::strike_reason,
                    c.subject == Subject::strike_reason ? ch::STRIKE_REASON_MAX_LINES : ch::STRIKE_META_MAX_LINES,
                    what);
                break;
            }
            case Subject::submission_reason:
            case Subject::submission_title: {
                ASSERT_FALSE(dialog.history_rows().empty()) << what;
                ch::HistoryRow* row = dialog.history_rows().front();
                const QRect line = row->line_rect(c.subject == Subject::submission_title ? 0 : 1);
                const QRect first(line.topLeft(), QSize(line.width(), one_line()));
                const QRect list =
                    in_window(*dialog.history_list()->viewport(), dialog.history_list()->viewport()->rect(), dialog);
                EXPECT_TRUE(list.contains(in_window(*row, first, dialog))) << what << ": the first line in sight";
                expect_first_line_whole(*row, line, row->lines()[c.subject == Subject::submission_title ? 0 : 1],
                                        c.subject == Subject::submission_title, 1000, what);
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, HistoryOutsideTexts,
                         ::testing::Values(Case{"a strike's reason", Subject::strike_reason},
                                           Case{"a strike's status", Subject::strike_status},
                                           Case{"a submission's reason", Subject::submission_reason},
                                           Case{"a status in a submission's title", Subject::submission_title}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace test_competition_history_outside_texts
