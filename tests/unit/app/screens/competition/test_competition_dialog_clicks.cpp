// The history and report windows driven by clicks, offscreen: a restore click reaches its hook
// with the row's id and keeps the button disabled until the answer; the window's sizes follow its
// widgets' hints; Send can always be pressed, and without a reason or a stage it says which in a
// box and keeps the window open; and the pictures.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/screens/competition/competition_history_presenter.h"
#include "app/screens/competition/competition_report_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/box_answerer.h"
#include "fixtures/qt_app.h"
#include "services/competition/moderation_requests.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/theme.h"
#include "unit/app/screens/competition/fake_translation.h"
#include "unit/app/screens/competition/history_window_driver.h"

namespace test_competition_dialog_clicks {

namespace cs = quelvar::app::competition_screen;
namespace ch = quelvar::ui::competition_history;
namespace cr = quelvar::ui::competition_report;
namespace comp = quelvar::competition;
namespace theme = quelvar::ui::theme;
namespace hw = quelvar::testing::history_window;
using ordered_json = nlohmann::ordered_json;

std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    static const quelvar::testing::competition_windows::TextTable texts = {
        {"competition_history_title", "Competition history"},
        {"competition_history_empty", "No competition submissions yet."},
        {"competition_history_strikes_title", "Strikes"},
        {"competition_history_strikes_empty", "No strikes on your channel."},
        {"btn_close", "Close"},
        {"btn_cancel", "Cancel"},
        {"spin_mode_single", "Single"},
        {"spin_mode_triple", "Triple"},
        {"spin_mode_joker", "Joker"},
        {"competition_submission_status_pending", "Pending review"},
        {"competition_submission_status_accepted", "Accepted"},
        {"competition_submission_status_rejected", "Rejected"},
        {"competition_submission_status_hidden", "Hidden"},
        {"competition_submission_reason", "Reason: {reason}"},
        {"competition_report_reason_cutting_corner", "Cutting corners"},
        {"competition_report_reason_dead_video", "Video is unavailable"},
        {"competition_restore_request", "Request restore"},
        {"competition_restore_requested", "Restore requested"},
        {"competition_report_dialog_title", "Report a record"},
        {"competition_report_dialog_intro",
         "Tell the moderators what is wrong with this record. Reports are reviewed by hand; please report only "
         "what the video shows."},
        {"competition_report_reason_label", "Reason"},
        {"competition_report_stage_label", "Stage"},
        {"competition_report_stage_hint", "Pick the stage the problem is in, or the whole run."},
        {"competition_report_stage_2", "Stage 2"},
        {"competition_report_stage_all", "Whole run"},
        {"competition_report_send", "Send report"},
        {"competition_title", "Competition"},
        {"competition_report_reason_required", "Choose a reason for the report."},
        {"competition_report_stage_required", "Choose the stage the report is about."},
    };
    return quelvar::testing::competition_windows::translate(texts, key, fields);
}

void click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    quelvar::testing::app::pump_events(10);
}

void pick(quelvar::ui::Dropdown* menu, const QString& text) {
    ASSERT_TRUE(menu);
    const int index = menu->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    menu->showPopup();
    quelvar::ui::DropdownPopup* popup = menu->list_popup();
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return popup->isVisible() && popup->rows_built(); }));
    QTest::mouseClick(popup->rows().at(static_cast<std::size_t>(index)), Qt::LeftButton);
    quelvar::testing::app::pump_events(10);
}

// Widgets need the application before the first of them is built.
struct AppFirst {
    AppFirst() {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
};

// The main window the dialogs centre over, on screen.
struct MainWindow {
    AppFirst app_first;
    QWidget root;
    MainWindow() {
        root.resize(1450, 900);
        root.show();
    }
};

// The history window over the main window, and the application's stored restore requests.
struct History : MainWindow {
    ordered_json requests = ordered_json::object();
    std::vector<ordered_json> sent;
    std::optional<cs::RestoreControls> controls;
    QPointer<cs::CompetitionHistoryPresenter> presenter;

    History() {
        cs::HistoryHooks hooks;
        hooks.tr = tr;
        hooks.get_competition_restore_request_ui_state = [this](const std::string& id) {
            return comp::get_competition_restore_request_ui_state(
                tr, comp::get_competition_restore_request(requests, ordered_json(id)));
        };
        hooks.request_competition_restore = [this](const ordered_json& record, cs::RestoreControls given) {
            sent.push_back(record);
            controls = given;
        };
        presenter = cs::CompetitionHistoryPresenter::open(&root, std::move(hooks));
    }
    ~History() {
        if (presenter) presenter->close();
        quelvar::testing::app::pump_events(10);
    }
    ch::CompetitionHistoryDialog& dialog() { return *presenter->dialog(); }
};

const ordered_json kRows = {
    {{"submission_id", "s4"}, {"mode_id", "joker"}, {"score", 87}, {"status", "accepted"}},
    {{"submission_id", "s3"},
     {"mode_id", "triple"},
     {"score", 64},
     {"status", "rejected"},
     {"reason_code", "cutting_corner"}},
    {{"submission_id", " abc "}, {"mode_id", "triple"}, {"score", 71}, {"status", "accepted"}},
    {{"submission_id", "s1"}, {"mode_id", "single"}, {"score", 55}, {"status", "hidden"}},
};
const ordered_json kRestoreMap = {{"abc", {{"status", nullptr}, {"hidden_reason", "dead_video"}}},
                                  {"s1", {{"status", "pending"}, {"hidden_reason", "cutting_corner"}}}};
const ordered_json kStrikes = {{{"reason", "cutting_corner"},
                                {"status", "active"},
                                {"created_at", "2026-11-02T09:12:00Z"},
                                {"expires_at", "2027-02-02T09:12:00Z"}}};

TEST(CompetitionHistoryClicks, ARestoreClickReachesTheHookAndWaitsDisabled) {
    struct Case {
        const char* answer;
        ordered_json stored;  // what the request left in the application's map
        bool request_open;
        std::string button;
        bool enabled;
        std::string status;
    } cases[] = {
        {"sent", {{"abc", {{"status", "pending"}}}}, true, "Restore requested", false, "Restore requested"},
        {"refused", ordered_json::object(), false, "Request restore", true, ""},
    };
    for (const Case& c : cases) {
        History history;
        history.presenter->populate(kRows, kRestoreMap, kStrikes);
        ch::CompetitionHistoryDialog& dialog = history.dialog();
        const auto shown = [&] {
            return dialog.restore_controls("abc").value_or(ch::RestoreControlsView{"?", "?", false});
        };
        ASSERT_TRUE(dialog.restore_controls("abc")) << c.answer;
        EXPECT_TRUE(shown().button_enabled);
        EXPECT_EQ(shown().button_text.toStdString(), "Request restore");
        const int before = dialog.history_row("abc")->height();
        ASSERT_TRUE(hw::click_restore(dialog, "abc"));
        quelvar::testing::app::pump_events(10);
        ASSERT_EQ(history.sent.size(), 1u) << c.answer;
        EXPECT_EQ(history.sent[0], (ordered_json{{"id", "abc"}}));
        EXPECT_FALSE(shown().button_enabled) << "disabled while the request is on its way";
        ASSERT_TRUE(hw::click_restore(dialog, "abc"));
        quelvar::testing::app::pump_events(10);
        EXPECT_EQ(history.sent.size(), 1u) << "a second click sends nothing";

        history.requests = c.stored;
        history.controls->finish(c.request_open);
        quelvar::testing::app::pump_events(10);
        EXPECT_EQ(shown().button_text.toStdString(), c.button) << c.answer;
        EXPECT_EQ(shown().button_enabled, c.enabled) << c.answer;
        EXPECT_EQ(shown().status_text.toStdString(), c.status) << c.answer;
        const ch::HistoryRow* row = dialog.history_row("abc");
        EXPECT_EQ(row->restore_status_rect().isEmpty(), c.status.empty()) << c.answer;
        EXPECT_EQ(row->height() > before, !c.status.empty()) << "a status line makes its row taller: " << c.answer;
        EXPECT_EQ(row->lines().contains(QString::fromStdString(c.status)), !c.status.empty()) << c.answer;
    }
}

TEST(CompetitionHistoryClicks, AnAnswerAfterTheWindowClosedChangesNothing) {
    History history;
    history.presenter->populate(kRows, kRestoreMap, kStrikes);
    ASSERT_TRUE(hw::click_restore(history.dialog(), "abc"));
    quelvar::testing::app::pump_events(10);
    ASSERT_TRUE(history.controls);
    click(history.dialog().close_button());
    quelvar::testing::app::pump_events(20);
    EXPECT_TRUE(history.presenter.isNull()) << "the close button takes the window and its presenter";
    EXPECT_FALSE(history.controls->alive());
    history.requests = {{"abc", {{"status", "pending"}}}};
    history.controls->finish(true);  // reaches nothing, and must not crash
}

TEST(CompetitionHistoryClicks, TheLoadingWindowThenTheRowsCentredOverTheMainWindow) {
    History history;
    ch::CompetitionHistoryDialog& dialog = history.dialog();
    EXPECT_TRUE(dialog.is_loading());
    EXPECT_EQ(dialog.size(), QSize(theme::scale(ch::LOADING_WIDTH), theme::scale(ch::LOADING_HEIGHT)));
    EXPECT_EQ(dialog.findChild<QLabel*>(ch::LOADING_LABEL)->text().toStdString(), "...");
    const QPoint root_corner = history.root.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dialog.geometry().x() - root_corner.x(), (1450 - dialog.width()) / 2);
    // The reconciliation has replaced the application's restore requests by the loaded ones.
    history.requests = kRestoreMap;
    history.presenter->populate(kRows, kRestoreMap, kStrikes);
    EXPECT_FALSE(dialog.is_loading());
    EXPECT_EQ(dialog.geometry().x() - root_corner.x(), (1450 - dialog.width()) / 2);
    EXPECT_EQ(dialog.geometry().y() - root_corner.y(), (900 - dialog.height()) / 2);
    const QScrollArea* list = dialog.history_list();
    EXPECT_TRUE(dialog.rect().contains(QRect(list->mapTo(&dialog, QPoint(0, 0)), list->size())))
        << "the window holds its whole list, scroll bar included";
    ASSERT_TRUE(dialog.restore_controls("s1")) << "a restorable hidden row has its controls";
    EXPECT_FALSE(dialog.restore_controls("s1")->button_enabled) << "its request is already pending";
    EXPECT_FALSE(dialog.restore_controls("s4"));
    EXPECT_TRUE(dialog.history_row("s4")->restore_button_rect().isEmpty());
}

// The history window fed directly: its list and window sizes, from the widgets' hints.
struct Sized {
    AppFirst app_first;
    ch::CompetitionHistoryDialog dialog{nullptr, "History"};
    explicit Sized(const ch::HistoryView& view) {
        dialog.set_view(view, nullptr);
        dialog.show();
        quelvar::testing::app::pump_events(10);
    }
};

ch::HistoryView rows_view(int rows, const QString& reason, int strikes = 0) {
    ch::HistoryView view;
    view.texts = {"History", "Nothing yet.", "Strikes", "No strikes.", "Close"};
    for (int i = 0; i < rows; ++i)
        view.rows.push_back({"r" + std::to_string(i), "Triple | 60 pts | Rejected", reason, {}, std::nullopt});
    for (int i = 0; i < strikes; ++i) view.strikes.push_back({"Cutting corners", "active | 2026-11-02", true});
    return view;
}

TEST(CompetitionHistorySizes, ALongReasonGrowsItsRowAndNotTheWindowsWidth) {
    const QString long_reason = QStringLiteral("Reason: ") + QString("the car leaves the track ").repeated(30);
    Sized short_one(rows_view(1, "Reason: Cutting corners"));
    Sized long_one(rows_view(1, long_reason));
    EXPECT_EQ(long_one.dialog.width(), short_one.dialog.width());
    EXPECT_GE(long_one.dialog.width(), theme::scale(ch::MIN_WIDTH));
    EXPECT_EQ(long_one.dialog.history_list()->width(), theme::scale(ch::LIST_WIDTH));
    EXPECT_GT(long_one.dialog.history_list()->height(), short_one.dialog.history_list()->height() * 3 / 2);
    for (Sized* sized : {&short_one, &long_one}) {
        QScrollArea* list = sized->dialog.history_list();
        EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_GE(list->viewport()->height(), list->widget()->height()) << "a list that fits shows all of itself";
    }
}

TEST(CompetitionHistorySizes, TheListScrollsPastItsBoundAndTheWindowStopsAtItsHeight) {
    struct Case {
        const char* name;
        int rows;
        int strikes;
        bool scrolls;
    } cases[] = {{"empty", 0, 0, false},
                 {"three rows", 3, 0, false},
                 {"thirty rows", 30, 0, true},
                 {"forty strikes", 1, 40, false}};
    for (const Case& c : cases) {
        Sized sized(rows_view(c.rows, "Reason: Cutting corners", c.strikes));
        QScrollArea* list = sized.dialog.history_list();
        if (c.scrolls) {
            EXPECT_EQ(list->height(), theme::scale(ch::LIST_MAX_HEIGHT)) << c.name;
            EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << c.name;
            EXPECT_GT(list->widget()->height(), list->viewport()->height()) << c.name;
        } else {
            EXPECT_LT(list->height(), theme::scale(ch::LIST_MAX_HEIGHT)) << c.name;
            EXPECT_GE(list->height(), theme::scale(ch::LIST_MIN_HEIGHT)) << c.name;
            EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << c.name;
        }
        EXPECT_LE(sized.dialog.height(), theme::scale(ch::MAX_HEIGHT)) << c.name;
        if (c.strikes == 40) {
            EXPECT_EQ(sized.dialog.height(), theme::scale(ch::MAX_HEIGHT)) << c.name;
        }
        EXPECT_EQ(sized.dialog.findChild<QLabel*>(ch::EMPTY_LABEL)->isVisibleTo(&sized.dialog), c.rows == 0) << c.name;
    }
}

// Hundreds of rows, then one, then hundreds again, in the same window: each time the rows read
// what the view says, in its order, with the restore controls of its restorable rows, and a
// click where a far row's button is painted reaches the handler with that row's id.
ch::HistoryView many_rows_view(int rows, int strikes) {
    ch::HistoryView view;
    view.texts = {"History", "Nothing yet.", "Strikes", "No strikes.", "Close"};
    for (int i = 0; i < rows; ++i) {
        const std::string id = "r" + std::to_string(i) + "-of-" + std::to_string(rows);
        ch::HistoryRowView row{
            id, QStringLiteral("Joker | %1 pts | Hidden").arg(i), {}, "Video is unavailable", std::nullopt};
        if (i % 4 == 1) row.restore = ch::RestoreControlsView{{}, "Request restore", true};
        if (i % 4 == 3) row.restore = ch::RestoreControlsView{"Restore requested", "Restore requested", false};
        view.rows.push_back(row);
    }
    for (int i = 0; i < strikes; ++i)
        view.strikes.push_back({QStringLiteral("Strike %1").arg(i), "active | 2026-11-02", i % 2 == 0});
    return view;
}

TEST(CompetitionHistoryWindowRows, TwoHundredThenOneThenTwoHundredShowTheirRowsAndTheirControls) {
    MainWindow main;
    ch::CompetitionHistoryDialog dialog(&main.root, "History");
    std::vector<std::string> restored;
    dialog.set_callbacks({[&restored](const std::string& id) { restored.push_back(id); }, {}});
    dialog.show_loading(&main.root);
    for (const int rows : {200, 1, 200}) {
        const ch::HistoryView view = many_rows_view(rows, rows);
        dialog.set_view(view, &main.root);
        quelvar::testing::app::pump_events(10);
        const std::string name = std::to_string(rows) + " rows";
        ASSERT_EQ(dialog.history_rows().size(), view.rows.size()) << name;
        int below = -1;
        for (std::size_t i = 0; i < view.rows.size(); ++i) {
            const ch::HistoryRow* row = dialog.history_rows()[i];
            const ch::HistoryRowView& wanted = view.rows[i];
            ASSERT_TRUE(row->isVisibleTo(&dialog)) << name << " row " << i;
            EXPECT_EQ(row->objectName(), ch::history_row_name(wanted.submission_id));
            QStringList lines = {wanted.title, wanted.hidden_reason};
            if (wanted.restore && !wanted.restore->status_text.isEmpty()) lines << wanted.restore->status_text;
            EXPECT_EQ(row->lines(), lines) << name << " row " << i;
            EXPECT_EQ(dialog.restore_controls(wanted.submission_id), wanted.restore) << name << " row " << i;
            EXPECT_EQ(row->restore_button_rect().isEmpty(), !wanted.restore) << name << " row " << i;
            EXPECT_GT(row->y(), below) << "each row below the one before: " << name << " row " << i;
            below = row->y() + row->height() - 1;
            // No style sheet reaches a row: polishing hundreds of rows by a sheet's rules cost
            // more than the rest of the window's first display.
            EXPECT_FALSE(row->testAttribute(Qt::WA_StyleSheet)) << name << " row " << i;
        }
        ASSERT_EQ(dialog.strike_rows().size(), view.strikes.size()) << name;
        for (std::size_t i = 0; i < view.strikes.size(); ++i) {
            const ch::StrikeRow* strike = dialog.strike_rows()[i];
            EXPECT_EQ(strike->strike(), view.strikes[i]) << name << " strike " << i;
            EXPECT_TRUE(strike->isVisibleTo(&dialog)) << name << " strike " << i;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto rows_left =
            dialog.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^competition_history_row_")));
        EXPECT_EQ(rows_left.size(), view.rows.size()) << "rows no longer shown are gone";
        QScrollArea* list = dialog.history_list();
        EXPECT_EQ(list->width(), theme::scale(ch::LIST_WIDTH)) << name;
        EXPECT_EQ(list->height() == theme::scale(ch::LIST_MAX_HEIGHT), rows > 1) << name;
        EXPECT_LE(dialog.height(), theme::scale(ch::MAX_HEIGHT)) << name;
        EXPECT_GE(dialog.width(), theme::scale(ch::MIN_WIDTH)) << name;

        // The last restorable row, far down the list, and an enabled one: its click is heard.
        const ch::HistoryRowView& far = view.rows[rows > 1 ? 197 : 0];
        restored.clear();
        if (far.restore) {
            ASSERT_TRUE(hw::click_restore(dialog, far.submission_id)) << name;
            EXPECT_EQ(restored, std::vector<std::string>{far.submission_id}) << name;
        }
        if (rows > 1) {
            // Waiting (disabled), and beside a button: nothing is heard.
            const std::string waiting = view.rows[199].submission_id;
            ASSERT_TRUE(hw::click_restore(dialog, waiting)) << name;
            ch::HistoryRow* row = dialog.history_row(far.submission_id);
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier,
                              row->restore_button_rect().topRight() + QPoint(theme::scale(20), 0));
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() / 2, theme::scale(10)));
            EXPECT_EQ(restored, std::vector<std::string>{far.submission_id}) << name;
            // From the keyboard, as the button it paints: Space on the enabled one only.
            QTest::keyClick(dialog.history_row(waiting), Qt::Key_Space);
            QTest::keyClick(row, Qt::Key_Space);
            EXPECT_EQ(restored, (std::vector<std::string>{far.submission_id, far.submission_id})) << name;
        }
    }
    // The pointer over a far row's button, the list scrolled down to it: its hover fill.
    dialog.set_view(many_rows_view(200, 2), nullptr);
    ch::HistoryRow* row = dialog.history_row("r197-of-200");
    ASSERT_TRUE(row);
    dialog.history_list()->ensureWidgetVisible(row, 0, 0);
    const QPoint over = row->restore_button_rect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(over), row->mapToGlobal(QPointF(over)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    EXPECT_TRUE(row->restore_hovered());
    quelvar::testing::save_to_gallery(dialog, "competition_history_200_rows_hover");
}

// The report window over the main window, with what it hands on recorded.
struct Report : MainWindow {
    std::vector<std::string> seen;
    QPointer<cs::CompetitionReportPresenter> presenter;
    // The validation boxes, each closed by a click on its own button.
    quelvar::testing::BoxAnswerer boxes;
    Report() {
        boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        cs::ReportHooks hooks;
        hooks.tr = tr;
        hooks.update_competition_leaderboard_status = [this](std::string_view key) {
            seen.push_back("status " + std::string(key));
        };
        hooks.submit_competition_report_async = [this](const std::string& submission, const std::string& channel,
                                                       const std::string& reason, const std::string& stage) {
            seen.push_back("send " + submission + " " + channel + " " + reason + " " + stage);
        };
        presenter =
            cs::CompetitionReportPresenter::open_competition_report_dialog(&root, "sub-9", "UC-me", std::move(hooks));
    }
    ~Report() {
        if (presenter) presenter->close_dialog();
        quelvar::testing::app::pump_events(10);
    }
    cr::CompetitionReportDialog& dialog() { return *presenter->dialog(); }
};

TEST(CompetitionReportClicks, SendIsAlwaysPressableAndNamesWhatIsMissing) {
    Report report;
    cr::CompetitionReportDialog& dialog = report.dialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.reason_menu()->currentText(), QString());
    struct Attempt {
        const char* reason;  // picked before the click; null: nothing picked
        const char* stage;
        const char* box;
    } attempts[] = {
        {nullptr, nullptr, "Competition | Choose a reason for the report."},
        {"Cutting corners", nullptr, "Competition | Choose the stage the report is about."},
        {nullptr, "Stage 2", nullptr},
    };
    for (const Attempt& attempt : attempts) {
        if (attempt.reason) pick(dialog.reason_menu(), attempt.reason);
        if (attempt.stage) pick(dialog.stage_menu(), attempt.stage);
        if (!attempt.box) continue;
        EXPECT_TRUE(dialog.send_button()->isEnabled());
        report.boxes.clear();
        click(dialog.send_button());
        ASSERT_EQ(report.boxes.lines(), std::vector<std::string>{attempt.box});
        EXPECT_TRUE(report.boxes.seen.front().closed_by_hand);
        EXPECT_FALSE(report.presenter.isNull()) << "the window stays open with its picks";
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(report.seen.empty()) << "nothing is sent";
    }
    EXPECT_EQ(dialog.reason_menu()->currentText().toStdString(), "Cutting corners");
    EXPECT_EQ(dialog.stage_menu()->currentText().toStdString(), "Stage 2");
    report.boxes.clear();
    pick(dialog.reason_menu(), "Video is unavailable");
    EXPECT_EQ(dialog.stage_menu()->currentText().toStdString(), "Whole run");
    EXPECT_FALSE(dialog.stage_menu()->isEnabled()) << "a video reason covers the whole run";
    pick(dialog.reason_menu(), "Cutting corners");
    EXPECT_TRUE(dialog.stage_menu()->isEnabled());
    EXPECT_EQ(dialog.stage_menu()->currentText().toStdString(), "Whole run");
    pick(dialog.reason_menu(), "Video is unavailable");
    EXPECT_TRUE(report.seen.empty()) << "picking sends nothing";
    click(dialog.send_button());
    EXPECT_TRUE(report.boxes.empty());
    EXPECT_EQ(report.seen,
              (std::vector<std::string>{"status competition_report_sending", "send sub-9 UC-me dead_video all"}));
    quelvar::testing::app::pump_events(20);
    EXPECT_TRUE(report.presenter.isNull()) << "a valid Send closes the window at once";
}

TEST(CompetitionReportClicks, CancelAndEscapeSendNothing) {
    for (const bool escape : {false, true}) {
        Report report;
        pick(report.dialog().reason_menu(), "Cutting corners");
        pick(report.dialog().stage_menu(), "Stage 2");
        if (escape) {
            quelvar::testing::press_escape(report.dialog());
        } else {
            click(report.dialog().cancel_button());
        }
        quelvar::testing::app::pump_events(20);
        EXPECT_TRUE(report.presenter.isNull()) << (escape ? "escape" : "cancel");
        EXPECT_TRUE(report.seen.empty()) << (escape ? "escape" : "cancel");
    }
}

// The report's menus sit quietly in the form: a panel-coloured field with a darker arrow button,
// not the blue field of the other menus.
TEST(CompetitionReportClicks, TheMenusArePanelFieldsWithTheirOwnArrowButton) {
    Report report;
    for (QWidget* menu :
         {static_cast<QWidget*>(report.dialog().reason_menu()), static_cast<QWidget*>(report.dialog().stage_menu())}) {
        const QImage picture = menu->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        const int middle = picture.height() / 2;
        EXPECT_EQ(picture.pixelColor(picture.width() / 4, middle).name().toStdString(),
                  QColor(QString::fromUtf8(quelvar::ui::theme::PANEL.data(),
                                           static_cast<qsizetype>(quelvar::ui::theme::PANEL.size())))
                      .name()
                      .toStdString())
            << menu->objectName().toStdString();
        // Beside the arrow, inside the button at the right end.
        EXPECT_EQ(picture.pixelColor(picture.width() - 3, middle).name().toStdString(),
                  QColor(QString::fromUtf8(quelvar::ui::theme::PANEL_ALT.data(),
                                           static_cast<qsizetype>(quelvar::ui::theme::PANEL_ALT.size())))
                      .name()
                      .toStdString())
            << menu->objectName().toStdString();
    }
}

TEST(CompetitionDialogGallery, ThePicturesOfBothWindows) {
    {
        History history;
        quelvar::testing::save_to_gallery(history.dialog(), "competition_history_loading");
        const ordered_json rows = {
            {{"submission_id", "s5"}, {"mode_id", "joker"}, {"score", 87}, {"status", "accepted"}},
            {{"submission_id", "s4"},
             {"mode_id", "triple"},
             {"score", 64},
             {"status", "rejected"},
             {"reason_code", "cutting_corner"}},
            {{"submission_id", "abc"}, {"mode_id", "triple"}, {"score", 71}, {"status", "accepted"}},
            {{"submission_id", "s1"}, {"mode_id", "single"}, {"score", 55}, {"status", "hidden"}},
        };
        history.requests = kRestoreMap;
        history.presenter->populate(rows, kRestoreMap, kStrikes);
        quelvar::testing::app::pump_events(10);
        quelvar::testing::save_to_gallery(history.dialog(), "competition_history_rows");
    }
    {
        History history;
        history.presenter->populate(ordered_json::array(), ordered_json::object(), ordered_json::array());
        quelvar::testing::app::pump_events(10);
        quelvar::testing::save_to_gallery(history.dialog(), "competition_history_empty");
    }
    Report report;
    quelvar::testing::save_to_gallery(report.dialog(), "competition_report_empty");
    pick(report.dialog().reason_menu(), "Video is unavailable");
    quelvar::testing::save_to_gallery(report.dialog(), "competition_report_ready");
}

}  // namespace test_competition_dialog_clicks
