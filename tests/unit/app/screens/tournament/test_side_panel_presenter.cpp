// The side panel over a running application object: the switch flips the table by a click and
// not during a spin, a refresh with nothing new touches nothing, resizes never go back to the
// application, the co-op stage line, the exclusion crosses' clicks, and pictures of the panel in
// each of its tables; and a table taller than the panel, every row of it reachable by the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/side_panel_presenter.h"
#include "app/screens/tournament/side_panel_rules.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/side_panel.h"

namespace side_panel_presenter_test {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::app::tournament::SidePanelPresenter;
using quelvar::app::tournament::SideTable;
using quelvar::app::tournament::TournamentViewState;
using quelvar::ui::WidgetSetTally;
using quelvar::ui::tournament::CanvasItem;
using quelvar::ui::tournament::SidePanel;

ordered_json result(int position, double time, int restarts) {
    return {{"position", position}, {"time", time}, {"restarts", restarts}};
}

// The organizer Ann with three participants, on stage 2 of a three-stage session.
ordered_json organizer_session(const std::string& phase) {
    return {{"role", "organizer"},
            {"phase", phase},
            {"session_id", "S1"},
            {"player_count", 4},
            {"current_stage", 2},
            {"stage_count", 3},
            {"participants",
             {{{"nickname", "Ann"}, {"internal_id", "a"}},
              {{"nickname", "Bob"}, {"internal_id", "b"}},
              {{"nickname", "Cid"}, {"internal_id", "c"}},
              {{"nickname", "Dora the very long nickname"}, {"internal_id", "d"}}}},
            {"all_stage_results",
             {{"Ann", {result(2, 95.2, 0)}},
              {"Bob", {result(1, 93.8, 1)}},
              {"Cid", {result(3, 99.1, 0)}},
              {"Dora the very long nickname", {result(4, 101.7, 2)}}}},
            {"current_stage_results", {{"Bob", result(2, 94.0, 0)}}}};
}

class SidePanelOverHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        panel = std::make_unique<SidePanel>();
        // A 410-pixel column leaves the canvas 390 wide.
        panel->resize(410, 720);
        presenter = std::make_unique<SidePanelPresenter>(app(), *panel, view);
        // The screen as the main window knows it, so the application's own redraws reach the panel.
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // The start-up's own steps settle first: they hide every screen but the menu's.
        pump_events(50);
        auto& slot = app().main_window.screens["tournament"];
        slot.frame = panel.get();
        slot.visible = true;
        slot.refresh_all = [this] { presenter->refresh(); };
        presenter->refresh();
        QApplication::processEvents();
    }
    void TearDown() override {
        app().main_window.screens.erase("tournament");
        presenter.reset();
        panel.reset();
    }

    void coop(const ordered_json& session) {
        app().coop.coop_mode_active = true;
        app().progress.coop_progress = session;
        presenter->refresh();
        QApplication::processEvents();
    }
    std::size_t row_bands() {
        std::size_t count = 0;
        for (const CanvasItem& item : panel->canvas()->drawing().items)
            if (item.kind == CanvasItem::Kind::rect && item.rect.x0 <= 18 && item.rect.y0 > 0) ++count;
        return count;
    }
    std::string title() { return panel->title_label()->text().toStdString(); }
    void click_canvas(int x, int y) { QTest::mouseClick(panel->canvas(), Qt::LeftButton, {}, QPoint(x, y)); }
    // Whether the player was asked to remove `nickname` (anyone, for an empty one) since the
    // count of boxes was `boxes_before`.
    bool exclusion_asked(std::size_t boxes_before, const std::string& nickname) {
        const std::vector<std::string> lines = sandbox.boxes.lines();
        const std::string question = app().tr("msgbox_confirm_title") + " | " +
                                     app().tr("coop_exclude_confirm", {{"nickname", nickname}});
        for (std::size_t i = boxes_before; i < lines.size(); ++i) {
            if (nickname.empty() ? lines[i].starts_with(app().tr("msgbox_confirm_title")) : lines[i] == question) {
                return true;
            }
        }
        return false;
    }
    void picture(const std::string& name) {
        QApplication::processEvents();
        quelvar::testing::save_to_gallery(*panel, name);
    }

    TournamentViewState view;
    std::unique_ptr<SidePanel> panel;
    std::unique_ptr<SidePanelPresenter> presenter;
};

TEST_F(SidePanelOverHub, TheSwitchFlipsTheTableByAClickButNotDuringASpin) {
    EXPECT_EQ(title(), app().tr("tournament_leaderboard_title_solo"));
    EXPECT_TRUE(panel->stage_label()->isHidden());
    QPushButton* button = panel->toggle_button();
    EXPECT_EQ(button->text().toStdString(), app().tr("btn_show_score_table"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app().tournament.tournament_side_panel_mode, "score_table");
    EXPECT_EQ(title(), app().tr("score_table_title"));
    EXPECT_EQ(button->text().toStdString(), app().tr("btn_show_leaderboard"));
    EXPECT_EQ(row_bands(), 10u);  // the shipped points: places 1 to 10

    // During a spin the switch is greyed out, and a press that still gets through changes nothing.
    app().tournament.spin_animation_active = true;
    presenter->refresh();
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    presenter->on_toggle_click();
    EXPECT_EQ(app().tournament.tournament_side_panel_mode, "score_table");
    EXPECT_EQ(title(), app().tr("score_table_title"));

    app().tournament.spin_animation_active = false;
    presenter->refresh();
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app().tournament.tournament_side_panel_mode, "leaderboard");
    EXPECT_EQ(row_bands(), 0u);  // no finished tournament yet: the header alone
}

TEST_F(SidePanelOverHub, ARefreshWithNothingNewSetsNoWidgetAndResizesNeverAskTheApplication) {
    coop(organizer_session("tournament"));
    auto& canvas = *panel->canvas();
    const auto layouts = canvas.layouts_computed();
    {
        WidgetSetTally tally;
        presenter->refresh();
        presenter->refresh_localization();
        EXPECT_EQ(tally.sets(), 0u);
    }
    canvas.repaint();
    EXPECT_EQ(canvas.layouts_computed(), layouts);

    const auto built = presenter->models_built();
    const auto paints = canvas.paints();
    for (int i = 0; i < 100; ++i) {
        panel->resize(i % 2 == 0 ? 410 : 440, 700 + i % 5);
        canvas.repaint();
    }
    EXPECT_EQ(presenter->models_built(), built);
    EXPECT_GE(canvas.paints() - paints, 100u);
    // Only the drawing follows the size: once per new one (two widths by five heights).
    EXPECT_LE(canvas.layouts_computed() - layouts, 10u);
}

TEST_F(SidePanelOverHub, TheCoopStageLineCountsTheSessionsStages) {
    coop(organizer_session("tournament"));
    EXPECT_EQ(title(), app().tr("tournament_leaderboard_title_coop_session"));
    // The session has three stages; the local tournament would have five.
    ASSERT_EQ(app().get_tournament_stage_count(), 5);
    EXPECT_EQ(panel->stage_label()->text().toStdString(),
              app().tr("coop_leaderboard_stage", {{"current", "2"}, {"total", "3"}}));
    EXPECT_FALSE(panel->stage_label()->isHidden());
    EXPECT_EQ(panel->canvas_top_gap(), 0);

    ordered_json setup = organizer_session("setup");
    setup.erase("stage_count");
    coop(setup);
    EXPECT_TRUE(panel->stage_label()->isHidden());
    EXPECT_EQ(panel->canvas_top_gap(), quelvar::ui::theme::scale(10));

    ordered_json racing = organizer_session("tournament");
    racing.erase("stage_count");
    coop(racing);
    EXPECT_EQ(panel->stage_label()->text().toStdString(),
              app().tr("coop_leaderboard_stage", {{"current", "2"}, {"total", "5"}}));

    // Leaving co-op hides the line again.
    app().coop.coop_mode_active = false;
    presenter->refresh();
    EXPECT_TRUE(panel->stage_label()->isHidden());
}

TEST_F(SidePanelOverHub, ACrossClickAsksToRemoveThatParticipantAndNothingElseDoes) {
    coop(organizer_session("tournament"));
    ASSERT_EQ(panel->canvas()->width(), 390);
    // Bob leads (15 + 12 points) and has the first row's cross at 366..384 x 36..54.
    {
        const std::size_t before = sandbox.boxes.lines().size();
        click_canvas(385, 45);
        click_canvas(20, 45);
        EXPECT_FALSE(exclusion_asked(before, ""));
        click_canvas(384, 54);
        EXPECT_TRUE(exclusion_asked(before, "Bob"));
        // The question closed with its default answer: nobody was removed.
        EXPECT_EQ(app().get_coop_participants().size(), organizer_session("tournament")["participants"].size());
    }
    // The organizer's own row has no cross: Ann's is the second row (12 points).
    {
        const std::size_t before = sandbox.boxes.lines().size();
        click_canvas(375, 79);
        EXPECT_FALSE(exclusion_asked(before, "Ann"));
        EXPECT_FALSE(exclusion_asked(before, ""));
    }
    // Crosses drawn for an organizer, then the record turns out a participant's: the click is refused.
    {
        const std::size_t before = sandbox.boxes.lines().size();
        app().progress.coop_progress["role"] = "participant";
        click_canvas(375, 45);
        EXPECT_FALSE(exclusion_asked(before, ""));
    }
    // A finished session has no crosses at all.
    {
        coop(organizer_session("complete"));
        const std::size_t before = sandbox.boxes.lines().size();
        EXPECT_TRUE(panel->canvas()->drawing().hit_boxes.empty());
        click_canvas(375, 45);
        EXPECT_FALSE(exclusion_asked(before, ""));
    }
    // Another table leaves no box behind.
    {
        coop(organizer_session("tournament"));
        app().coop.coop_side_panel_mode = "all_time";
        presenter->refresh();
        const std::size_t before = sandbox.boxes.lines().size();
        click_canvas(375, 45);
        EXPECT_FALSE(exclusion_asked(before, ""));
    }
    EXPECT_EQ(sandbox.boxes.lines().size(), 1u) << "only the cross asked" << sandbox.boxes.text();
}

// ---------------------------------------------------------------- pictures

TEST_F(SidePanelOverHub, PicturesOfEachTable) {
    app().tournament.tournament_side_panel_mode = "score_table";
    presenter->refresh();
    picture("tournament_side_score_table");

    const std::string preset = app().get_active_tournament_preset();
    for (int i = 0; i < 27; ++i) {
        const ordered_json record = {{"name", i == 3 ? "A driver with a name far too long for the column"
                                                     : "Driver " + std::to_string(i + 1)},
                                     {"score", 70 - 2 * i},
                                     {"restarts", i % 3},
                                     {"time", 1200.0 + i * 13.37},
                                     {"date", "2026-12-01"}};
        ASSERT_TRUE(app().append_leaderboard_record(preset, "triple", record));
    }
    app().tournament.tournament_side_panel_mode = "leaderboard";
    panel->resize(410, 1020);
    presenter->refresh();
    EXPECT_EQ(panel->canvas()->drawing().items.size(), 1u + 4u + 25u * 5u);
    picture("tournament_side_leaderboard_25");
    panel->resize(410, 720);

    coop(organizer_session("tournament"));
    picture("tournament_side_coop_stage_table");

    // Finished: everyone raced all three stages but Dora, who missed the last one.
    ordered_json complete = organizer_session("complete");
    complete["current_stage"] = 3;
    complete["current_stage_results"] = ordered_json::object();
    complete["all_stage_results"] = {
        {"Ann", {result(2, 95.2, 0), result(1, 94.0, 0), result(1, 93.1, 0)}},
        {"Bob", {result(1, 93.8, 1), result(2, 94.0, 0), result(3, 95.5, 1)}},
        {"Cid", {result(3, 99.1, 0), result(3, 98.0, 0), result(2, 96.4, 0)}},
        {"Dora the very long nickname", {result(4, 101.7, 2), result(4, 100.2, 1)}}};
    coop(complete);
    EXPECT_TRUE(panel->canvas()->drawing().hit_boxes.empty());
    picture("tournament_side_coop_complete");

    app().vars.name.set("Bob");
    ASSERT_TRUE(app().record_coop_tournament_standings(
        preset, ordered_json::array({{{"p", "Bob"}, {"pts", 42}, {"t", 301.2}, {"r", 1}},
                                     {{"p", "Ann"}, {"pts", 39}, {"t", 298.0}, {"r", 0}},
                                     {{"p", "Cid"}, {"pts", 20}, {"t", 310.5}, {"r", 3}}})));
    app().coop.coop_side_panel_mode = "all_time";
    coop(organizer_session("tournament"));
    EXPECT_TRUE(panel->stage_label()->isHidden());
    picture("tournament_side_coop_all_time");
}

}  // namespace side_panel_presenter_test

namespace side_table_scroll_test {

using namespace quelvar::app::tournament;
using quelvar::ui::tournament::CanvasDrawing;
using quelvar::ui::tournament::CanvasItem;
using quelvar::ui::tournament::SidePanel;
namespace theme = quelvar::ui::theme;

std::string driver(int n) { return "Driver " + std::to_string(n); }

LeaderboardTable leaderboard(int rows) {
    const auto english = quelvar::testing::shipped_english();
    LeaderboardTable table;
    table.headers = {english("leaderboard_name"), english("leaderboard_points"), english("leaderboard_restarts"),
                     english("leaderboard_time")};
    for (int n = 1; n <= rows; ++n) table.rows.push_back({driver(n), 200 - n, n % 3, "12:0" + std::to_string(n % 10) + ".250", n == 4});
    return table;
}

CoopStageTable coop_stage(int participants) {
    const auto english = quelvar::testing::shipped_english();
    CoopStageTable table;
    table.has_record = true;
    table.headers = {english("leaderboard_name"), english("leaderboard_points"), english("leaderboard_status")};
    for (int n = 1; n <= participants; ++n) table.rows.push_back({driver(n), 40 - n, 0.0, 0, n % 2 == 0, n > 1});
    return table;
}

// The middle of the text item that shows `text`, in canvas pixels; nothing when it is not drawn.
std::optional<QPoint> text_at(const CanvasDrawing& drawing, const std::string& text) {
    for (const CanvasItem& item : drawing.items) {
        if (item.kind == CanvasItem::Kind::text && item.text.text == QString::fromStdString(text)) {
            return QPoint(static_cast<int>(item.text.x), static_cast<int>(item.text.y));
        }
    }
    return std::nullopt;
}

class LeaderboardFault : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }

    // Turns the wheel over the canvas, a notch at a time, until the panel scrolls no further. A
    // wheel event a widget leaves unaccepted goes on to its parent, as the window system's own
    // do (a posted one would stop at the canvas).
    static void wheel_to_the_end(SidePanel& panel) {
        QWidget* canvas = panel.canvas();
        QScrollBar* bar = panel.canvas_scroll()->verticalScrollBar();
        for (int notch = 0; notch < 200 && bar->value() < bar->maximum(); ++notch) {
            const QPoint at(canvas->width() / 2, 10);
            for (QWidget* w = canvas; w; w = w->parentWidget()) {
                const QPointF local = canvas->mapTo(w, at);
                QWheelEvent wheel(local, canvas->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &wheel);
                if (wheel.isAccepted()) break;
            }
            QApplication::processEvents();
        }
    }
};

TEST_F(LeaderboardFault, EveryListedRowCanBeScrolledIntoView) {
    struct Case {
        const char* what;
        SideTableModel table;
        int last;
    };
    const std::vector<Case> cases = {
        {"25 best results", leaderboard(25), 25},
        {"30 results, of which the table lists 25", leaderboard(30), 25},
        {"a co-op session of 24", coop_stage(24), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SidePanel panel;
        panel.resize(430, 700);
        const auto english = quelvar::testing::shipped_english();
        const SideTitle titles = side_title(SideTable::leaderboard, false);
        panel.set_title(QString::fromStdString(english(titles.title_key)));
        panel.set_toggle(QString::fromStdString(english(titles.toggle_key)), titles.toggle_enabled);
        panel.set_table([table = c.table](int width, int height) { return side_table_drawing(table, width, height); });
        std::vector<std::string> removed;
        panel.set_on_canvas_click([&](int x, int y) {
            if (const auto nickname = hit_nickname(panel.canvas()->drawing().hit_boxes, x, y)) removed.push_back(*nickname);
        });
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QApplication::processEvents();

        auto& canvas = *panel.canvas();
        const auto first = text_at(canvas.drawing(), driver(1));
        ASSERT_TRUE(first);
        EXPECT_TRUE(canvas.visibleRegion().contains(*first));
        // The panel is shorter than the table: the last row starts out of sight.
        const auto last = text_at(canvas.drawing(), driver(c.last));
        ASSERT_TRUE(last) << "the last listed row is not drawn at all";
        EXPECT_FALSE(canvas.visibleRegion().contains(*last));

        wheel_to_the_end(panel);
        EXPECT_TRUE(canvas.visibleRegion().contains(*text_at(canvas.drawing(), driver(c.last))));
        EXPECT_FALSE(text_at(canvas.drawing(), driver(c.last + 1)));

        const auto& boxes = canvas.drawing().hit_boxes;
        if (!boxes.empty()) {
            const auto& cross = boxes.back();
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint((cross.x0 + cross.x1) / 2, (cross.y0 + cross.y1) / 2));
            EXPECT_EQ(removed, std::vector<std::string>{driver(c.last)});
        }
        if (std::string(c.what) == "25 best results") {
            quelvar::testing::save_to_gallery(panel, "tournament_side_leaderboard_scrolled_to_25");
        }
    }
}

// A table that fits leaves nothing to scroll and the canvas as tall as the panel gives it.
TEST_F(LeaderboardFault, AShortTableDoesNotScroll) {
    SidePanel panel;
    panel.resize(430, 700);
    const SideTableModel table = leaderboard(5);
    panel.set_table([table](int width, int height) { return side_table_drawing(table, width, height); });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();
    EXPECT_EQ(panel.canvas_scroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel.canvas()->height(), panel.canvas_scroll()->viewport()->height());
}

}  // namespace side_table_scroll_test
