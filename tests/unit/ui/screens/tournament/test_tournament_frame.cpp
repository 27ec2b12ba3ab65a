// The tournament screen's frame on real widgets: the two columns keep 1080 : 430 whatever the
// side asks for, the settings cell shows one of its two cards, the layer cover is made once
// and reused, and the section height rule sets the rows' minimums from the sections' heights.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/spin_settings_panel.h"
#include "ui/screens/tournament/tournament_frame.h"

namespace tournament_frame_test {

namespace tt = quelvar::ui::tournament;
namespace theme = quelvar::ui::theme;
using quelvar::testing::colour;

// Each test gets its own frame at the default scale. The scale is shared by the whole process, so
// it is reset both before the frame is built and after the test. The frame itself is a member and
// is destroyed only after TearDown has run.
class TournamentFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows no widget without an application object, so this must come before the frame is
        // made.
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
        frame = std::make_unique<tt::TournamentFrame>();
    }
    void TearDown() override { theme::reset_scale(); }

    // The event run lets pending layout work finish; positions and heights read before it could
    // still be the old ones.
    void show_at(int width, int height = 900) {
        frame->resize(width, height);
        frame->show();
        QApplication::processEvents();
    }

    std::unique_ptr<tt::TournamentFrame> frame;
};

// A section that asks for a fixed size.
QWidget* section_of(int width, int height) {
    // It starts without a parent and is owned by the widget tree once a cell takes it. The size is
    // only a floor, so a layout may still stretch the section. A bare QWidget has no size hint,
    // which leaves this minimum as its only request for height.
    auto* section = new QWidget();
    section->setMinimumSize(width, height);
    return section;
}

TEST_F(TournamentFrameTest, TheColumnsKeepTheirShareWhateverTheSideAsksFor) {
    // A side section that would like most of the screen.
    auto* wide = new QLabel(QString(400, QLatin1Char('W')));
    // More than the side's share at either width below, and more than the whole frame at 1000, so
    // a layout that honoured the request would fail at once.
    wide->setMinimumWidth(1200);
    frame->set_side_panel(wide);
    // 1510 is 1080 + 430, so there the shares are the pixel widths themselves. At 1000 they are
    // about 715.2 and 284.8, hence the tolerance of one pixel; the sum must still be exact, with
    // no gap between the columns.
    for (const int width : {1510, 1000}) {
        show_at(width);
        const int main = frame->main_panel()->width();
        const int side = frame->side_panel()->width();
        EXPECT_EQ(main + side, width);
        EXPECT_NEAR(main, width * 1080.0 / 1510.0, 1.0) << "at " << width;
        EXPECT_NEAR(side, width * 430.0 / 1510.0, 1.0) << "at " << width;
        EXPECT_EQ(frame->side_panel()->x(), main);
    }
}

TEST_F(TournamentFrameTest, TheCellsTakeTheirSectionsInTheMainColumnsOrder) {
    auto* coop = section_of(10, 140);
    auto* preview = section_of(10, 300);
    auto* status = section_of(10, 50);
    frame->set_coop_panel(coop);
    frame->set_preview_panel(preview);
    frame->set_status_panel(status);
    frame->set_preview_panel(section_of(10, 999));  // a filled cell keeps its section
    show_at(1510, 1000);

    EXPECT_EQ(frame->preview_panel(), preview);
    EXPECT_EQ(preview->parentWidget(), frame->preview_cell());
    EXPECT_EQ(coop->parentWidget(), frame->coop_cell());
    // The sections sit inside nested cells, so each position is mapped to the frame before they
    // are compared.
    const QPoint settings = frame->settings_stack()->mapTo(frame.get(), QPoint(0, 0));
    EXPECT_EQ(settings.y(), theme::scale(44 + 8)) << "the cards begin below the tab bar";
    EXPECT_EQ(settings.x(), theme::scale(8));
    const int preview_top = preview->mapTo(frame.get(), QPoint(0, 0)).y();
    EXPECT_EQ(preview_top, settings.y() + frame->settings_stack()->height());
    const int status_top = status->mapTo(frame.get(), QPoint(0, 0)).y();
    EXPECT_EQ(status_top, preview_top + preview->height() + theme::scale(8));
    // With the preview held at 300, the status section grows past its own 50 until it ends at 992,
    // one 8 pixel margin above the bottom.
    EXPECT_EQ(status_top + status->height(), 1000 - theme::scale(8)) << "the status takes the spare height";
    EXPECT_EQ(preview->height(), 300);
}

TEST_F(TournamentFrameTest, TheSettingsCellRaisesOneCardAndKeepsBoth) {
    auto* coop = section_of(10, 40);
    frame->set_coop_panel(coop);
    show_at(1510);
    EXPECT_FALSE(frame->coop_panel_raised());
    EXPECT_TRUE(frame->spin_panel()->isVisible());
    EXPECT_FALSE(coop->isVisible());

    // The return value tells whether the raised card changed, so a repeated request gives false.
    EXPECT_TRUE(frame->show_coop_panel(true));
    EXPECT_FALSE(frame->show_coop_panel(true)) << "asked again: nothing to do";
    EXPECT_TRUE(frame->coop_panel_raised());
    EXPECT_TRUE(coop->isVisible());
    EXPECT_FALSE(frame->spin_panel()->isVisible());
    EXPECT_EQ(frame->settings_stack()->count(), 2);

    EXPECT_TRUE(frame->show_coop_panel(false));
    EXPECT_TRUE(frame->spin_panel()->isVisible());
    EXPECT_EQ(coop->parentWidget(), frame->coop_cell()) << "nothing is taken out";
}

TEST_F(TournamentFrameTest, TheLayerCoverIsMadeOnceRecolouredAndReused) {
    show_at(1200, 800);
    frame->hide_layer_transition_cover();  // never shown: nothing happens
    EXPECT_EQ(frame->layer_transition_cover(), nullptr);

    QWidget* cover = frame->show_layer_transition_cover();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->palette().color(QPalette::Window), colour(theme::BG));
    EXPECT_EQ(cover->geometry(), frame->rect());
    // Qt keeps child widgets in stacking order, so the last child is the topmost one.
    EXPECT_EQ(frame->children().last(), cover) << "on top of everything";

    frame->spin_panel()->raise();
    QWidget* again = frame->show_layer_transition_cover(theme::ACCENT);
    EXPECT_EQ(again, cover) << "one cover";
    EXPECT_EQ(cover->palette().color(QPalette::Window), colour(theme::ACCENT));
    // The search by object name also finds hidden children, so a second cover left behind would be
    // counted.
    EXPECT_EQ(frame->findChildren<QWidget*>(QString::fromUtf8(tt::names::LAYER_TRANSITION_COVER.data())).size(), 1);

    frame->hide_layer_transition_cover();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(frame->show_layer_transition_cover(""), cover) << "shown again: the same widget";
    EXPECT_EQ(cover->palette().color(QPalette::Window), colour(theme::BG)) << "an empty colour is the window's";
    EXPECT_TRUE(cover->isVisible());
    frame->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_EQ(cover->geometry(), frame->rect()) << "it follows the screen's size";

    delete cover;  // destroyed behind the screen's back: the next show makes a new one
    QWidget* fresh = frame->show_layer_transition_cover();
    // The new cover is not compared with the old pointer: the allocator may hand out the same
    // address again.
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isVisible());
}

TEST_F(TournamentFrameTest, TheRowMinimumsAreTheSectionsHeights) {
    QGridLayout* grid = frame->main_grid();
    // 5 and 6 are marker values that match no section's height, so an untouched row can be told
    // from a written one.
    grid->setRowMinimumHeight(tt::SETTINGS_ROW, 5);
    grid->setRowMinimumHeight(tt::PREVIEW_ROW, 6);
    frame->_configure_section_heights();
    EXPECT_EQ(grid->rowMinimumHeight(tt::SETTINGS_ROW), 5) << "no preview section: its height is 0";
    EXPECT_EQ(grid->rowMinimumHeight(tt::PREVIEW_ROW), 6);
    {
        // A preview that has not been measured (it asks for no height) changes nothing either.
        tt::TournamentFrame unmeasured;
        unmeasured.set_preview_panel(new QWidget());
        unmeasured.main_grid()->setRowMinimumHeight(tt::PREVIEW_ROW, 6);
        ASSERT_EQ(tt::requested_height(unmeasured.preview_panel()), 0);
        unmeasured._configure_section_heights();
        EXPECT_EQ(unmeasured.main_grid()->rowMinimumHeight(tt::PREVIEW_ROW), 6);
        // The spin card does have a height here, yet its row keeps the grid's default of 0: the
        // two rows are set together or not at all.
        EXPECT_EQ(unmeasured.main_grid()->rowMinimumHeight(tt::SETTINGS_ROW), 0);
    }

    auto* preview = section_of(10, 321);
    frame->set_preview_panel(preview);
    frame->_configure_section_heights();
    EXPECT_EQ(grid->rowMinimumHeight(tt::SETTINGS_ROW), frame->spin_panel()->sizeHint().height());
    EXPECT_EQ(grid->rowMinimumHeight(tt::PREVIEW_ROW), 321);
    EXPECT_GT(grid->rowMinimumHeight(tt::SETTINGS_ROW), 0);

    // The queued run does the same once the event loop is idle.
    grid->setRowMinimumHeight(tt::PREVIEW_ROW, 7);
    frame->queue_section_heights();
    EXPECT_EQ(grid->rowMinimumHeight(tt::PREVIEW_ROW), 7) << "not before the loop runs";
    QApplication::processEvents();
    EXPECT_EQ(grid->rowMinimumHeight(tt::PREVIEW_ROW), 321);
}

TEST(TournamentSectionHeights, AZeroHeightChangesNothingAndTheScaleEnlargesBoth) {
    tt::SectionRowMinimums rows{5, 6};
    // The first height is the settings section's, the second the preview's. If either is zero or
    // negative the call returns false and leaves both rows as they were.
    EXPECT_FALSE(tt::section_row_minimums(120, 0, rows));
    EXPECT_FALSE(tt::section_row_minimums(0, 300, rows));
    EXPECT_FALSE(tt::section_row_minimums(-1, 300, rows));
    EXPECT_EQ(rows.settings, 5);
    EXPECT_EQ(rows.preview, 6);
    ASSERT_TRUE(tt::section_row_minimums(120, 300, rows));
    EXPECT_EQ(rows.settings, 120);
    EXPECT_EQ(rows.preview, 300);
    // 301 x 0.5 = 150.5: the half goes to the even neighbour.
    ASSERT_TRUE(tt::section_row_minimums(120, 301, rows, 1.5));
    // The extra height comes from the preview alone and is added to both rows: 150.5 becomes 150,
    // so 120 + 150 = 270 and 301 + 150 = 451. Scaling the settings height by itself would give
    // 180.
    EXPECT_EQ(rows.settings, 270);
    EXPECT_EQ(rows.preview, 451);
}

TEST_F(TournamentFrameTest, TheSpinCardReportsItsOwnModeAndHidesItsStartInPlace) {
    show_at(1510);
    tt::SpinSettingsPanel& spin = *frame->spin_panel();
    std::vector<std::string> picked;
    int starts = 0;
    // Both callbacks hold references to locals of this test, so nothing may click the panel after
    // the body returns.
    spin.set_on_spin_mode([&](const std::string& mode) { picked.push_back(mode); });
    spin.set_on_start_tournament([&] { ++starts; });
    ASSERT_EQ(spin.mode_ids(), (std::vector<std::string>{"single", "triple", "joker"}));
    // click() runs the callback before it returns, so no event run is needed before the checks.
    spin.mode_button("joker")->click();
    spin.mode_button("single")->click();
    spin.start_button()->click();
    EXPECT_EQ(picked, (std::vector<std::string>{"joker", "single"}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(spin.mode_button("quad"), nullptr);

    const QPoint start_at = spin.start_button()->mapTo(&spin, QPoint(0, 0));
    EXPECT_TRUE(spin.set_start_shown(false));
    EXPECT_FALSE(spin.set_start_shown(false));
    // Asked relative to the panel, this tells whether the button itself is hidden, whatever the
    // state of the windows around it.
    EXPECT_FALSE(spin.start_button()->isVisibleTo(&spin));
    EXPECT_TRUE(spin.set_start_shown(true));
    QApplication::processEvents();
    EXPECT_EQ(spin.start_button()->mapTo(&spin, QPoint(0, 0)), start_at) << "back where it was";
}

}  // namespace tournament_frame_test
