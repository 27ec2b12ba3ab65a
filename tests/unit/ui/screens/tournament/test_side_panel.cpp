// The side panel widget on its own: a resize repaints from the drawing kept for that width,
// the stage line and the gap above the canvas change only when asked for something new, the
// switch's look and clicks, and canvas clicks reported with their position.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_side.h"
#include "ui/screens/tournament/side_panel.h"

namespace side_panel_widget_test {

namespace theme = quelvar::ui::theme;
using quelvar::ui::WidgetSetTally;
using quelvar::ui::tournament::CanvasDrawing;
using quelvar::ui::tournament::SidePanel;

class SidePanelWidget : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
        panel = std::make_unique<SidePanel>();
        panel->resize(430, 700);
        panel->set_table([this](int width, int height) {
            ++computed;
            sizes.emplace_back(width, height);
            CanvasDrawing d;
            d.add_rect(0, 0, width, 28, theme::PANEL_ALT);
            return d;
        });
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        QApplication::processEvents();
    }

    std::unique_ptr<SidePanel> panel;
    int computed = 0;
    std::vector<std::pair<int, int>> sizes;
};

TEST_F(SidePanelWidget, AHundredResizesRepaintFromTheDrawingKeptForEachSize) {
    auto& canvas = *panel->canvas();
    ASSERT_GE(canvas.paints(), 1u);
    const int before = computed;
    const auto paints_before = canvas.paints();
    const std::pair<int, int> first_size{canvas.width(), canvas.height()};
    std::set<std::pair<int, int>> new_sizes;
    for (int i = 0; i < 100; ++i) {
        // Taller and shorter, and between two widths.
        panel->resize(i % 2 == 0 ? 430 : 400, 600 + (i % 7) * 20);
        canvas.repaint();
        new_sizes.emplace(canvas.width(), canvas.height());
    }
    QApplication::processEvents();
    new_sizes.erase(first_size);  // drawn before the resizes
    EXPECT_GE(canvas.paints() - paints_before, 100u);
    // Each of the sizes the canvas went through is drawn once, whatever the times it came back.
    EXPECT_EQ(computed - before, static_cast<int>(new_sizes.size()));
    EXPECT_LT(new_sizes.size(), 20u);
    EXPECT_EQ(canvas.layouts_computed(), static_cast<std::uint64_t>(computed));
    // Drawn at the canvas's own size, not the panel's.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::make_pair(400 - 2 * theme::scale(10), canvas.height())),
              sizes.end());

    // A new table forgets the kept drawings.
    panel->set_table([this](int, int) {
        ++computed;
        return CanvasDrawing{};
    });
    canvas.repaint();
    EXPECT_EQ(computed - before, static_cast<int>(new_sizes.size()) + 1);
}

TEST_F(SidePanelWidget, TheStageLineAndTheGapAboveTheCanvasChangeOnlyWhenTheyDiffer) {
    EXPECT_TRUE(panel->set_stage_line(""));
    EXPECT_TRUE(panel->stage_label()->isHidden());
    EXPECT_EQ(panel->canvas_top_gap(), theme::scale(10));
    {
        WidgetSetTally tally;
        EXPECT_FALSE(panel->set_stage_line(""));
        EXPECT_EQ(tally.sets(), 0u);
    }
    const int canvas_top = panel->canvas()->geometry().top();
    EXPECT_TRUE(panel->set_stage_line("Stage 3 of 5"));
    QApplication::processEvents();
    EXPECT_FALSE(panel->stage_label()->isHidden());
    EXPECT_EQ(panel->stage_label()->text(), "Stage 3 of 5");
    EXPECT_EQ(panel->canvas_top_gap(), 0);
    // The line takes the place of the gap, so the canvas does not jump by much.
    EXPECT_NEAR(panel->canvas()->geometry().top(), canvas_top, panel->stage_label()->height());
    WidgetSetTally tally;
    EXPECT_FALSE(panel->set_stage_line("Stage 3 of 5"));
    EXPECT_FALSE(panel->set_title(""));
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(SidePanelWidget, TheSwitchReportsClicksOnlyWhileEnabledAndLooksDisabledDuringASpin) {
    int toggled = 0;
    panel->set_on_toggle([&] { ++toggled; });
    QPushButton* button = panel->toggle_button();
    EXPECT_EQ(button->objectName().toStdString(), quelvar::ui::tournament::names::SIDE_TOGGLE);
    EXPECT_EQ(button->width(), theme::scale(180));
    EXPECT_TRUE(panel->set_toggle("Show points table", true));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(toggled, 1);

    EXPECT_TRUE(panel->set_toggle("Show points table", false));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->styleSheet().contains(quelvar::testing::colour(theme::BTN_DISABLED).name()));
    EXPECT_TRUE(button->styleSheet().contains(quelvar::testing::colour(theme::MUTED_TEXT).name()));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(toggled, 1);
    WidgetSetTally tally;
    EXPECT_FALSE(panel->set_toggle("Show points table", false));
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(SidePanelWidget, ALeftClickOnTheCanvasIsReportedWhereItLanded) {
    std::vector<QPoint> clicks;
    panel->set_on_canvas_click([&](int x, int y) { clicks.emplace_back(x, y); });
    QTest::mouseClick(panel->canvas(), Qt::LeftButton, {}, QPoint(366, 36));
    QTest::mouseClick(panel->canvas(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], QPoint(366, 36));
}

TEST_F(SidePanelWidget, ACanvasWithoutAWidthIsDrawnAt390) {
    quelvar::ui::tournament::SideTableCanvas bare;
    bare.resize(0, 100);
    EXPECT_EQ(bare.drawing_width(), 390);
    bare.resize(1, 100);
    EXPECT_EQ(bare.drawing_width(), 1);
}

}  // namespace side_panel_widget_test
