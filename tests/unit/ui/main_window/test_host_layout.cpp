// The two-column host: columns handed out once, minimums recorded and restored, a forgotten
// column collapsed, and the content column taking the window's extra width.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFrame>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/host_layout.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace theme = quelvar::ui::theme;

// Each value stands for one call on the host, which the loop in the first test makes for it.
enum class Op { Add, Forget, Configure };
// Unscoped so that a value can index the widget array directly. It names a widget, not a column:
// columns are handed out in the order of adding, which here happens to be the same order.
enum Pane { Menu = 0, Content = 1, Third = 2 };

// An empty optional means the argument was not given, which differs from giving 0. Forget reads
// neither value.
struct Step {
    Op op;
    Pane pane;
    std::optional<int> first = std::nullopt;   // add: width; configure: minsize
    std::optional<int> second = std::nullopt;  // configure: width
};

// The arrays are indexed differently: minimums by column number, columns by widget. A forgotten
// widget is missing from panes but still has its number in columns, where 0 is the first column
// and an empty optional means it was never added.
struct Case {
    const char* name;
    double scale;
    std::vector<Step> steps;
    std::array<int, 3> minimums;  // logical pixels the grid holds per column afterwards
    std::vector<Pane> panes;      // laid out afterwards, in column order
    std::array<std::optional<int>, 3> columns;
};

// The scale is shared by the whole process, so it is put back after each test; otherwise the last
// case's 1.5 would reach the next test, which expects plain pixels.
class HostLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    void TearDown() override { theme::reset_scale(); }
};

TEST_F(HostLayoutTest, ColumnsAndMinimumsFollowAddForgetAndConfigure) {
    // Each case starts from a fresh host. In the one that forgets and re-adds the content, its
    // minimum goes from 845 to 0 and back to 845, because the first add recorded a width. The menu
    // added without a width has nothing recorded, so its 240 falls to 0 and stays there.
    const std::vector<Case> cases = {
        {"built: menu 240 and content 845, unrecorded", 1.0, {}, {240, 845, 0}, {}, {}},
        {"the window's build",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Configure, Content, 845}},
         {240, 845, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
        {"adding the same widget twice takes no second column",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Add, Content}},
         {240, 845, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
        {"a forgotten content column collapses, the menu keeps 240",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Forget, Content}},
         {240, 0, 0},
         {Menu},
         {0, 1, std::nullopt}},
        {"added again without a width it gets its recorded 845 back",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Forget, Content}, {Op::Add, Content}},
         {240, 845, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
        {"construction minimums are not recorded: forgotten and re-added stays 0",
         1.0,
         {{Op::Add, Menu}, {Op::Forget, Menu}, {Op::Add, Menu}},
         {0, 845, 0},
         {Menu},
         {0, std::nullopt, std::nullopt}},
        {"width wins over minsize",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Configure, Content, 845, 900}},
         {240, 900, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
        {"configure with neither changes nothing",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 900}, {Op::Configure, Content}},
         {240, 900, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
        {"configure and forget of a widget never added change nothing",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Configure, Third, 500, 500}, {Op::Forget, Third}},
         {240, 845, 0},
         {Menu},
         {0, std::nullopt, std::nullopt}},
        {"a third widget takes column 2 with no minimum until one is given",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Add, Third}},
         {240, 845, 0},
         {Menu, Content, Third},
         {0, 1, 2}},
        {"then a minimum for column 2",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Add, Third}, {Op::Configure, Third, 120}},
         {240, 845, 120},
         {Menu, Content, Third},
         {0, 1, 2}},
        {"two added, one forgotten: one pane",
         1.0,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Forget, Menu}},
         {0, 845, 0},
         {Content},
         {0, 1, std::nullopt}},
        {"the minimums reach the grid scaled",
         1.5,
         {{Op::Add, Menu, 240}, {Op::Add, Content, 845}, {Op::Configure, Content, 845, 900}},
         {240, 900, 0},
         {Menu, Content},
         {0, 1, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the host is built, because the host already holds minimums when constructed,
        // as the case without steps shows.
        theme::set_scale(c.scale);
        mw::HostLayout host;
        // All three are made for every case, even when no step uses them, so that a widget never
        // added can be asked for its column. The host is their parent and deletes them at the end
        // of the round.
        std::array<QFrame*, 3> widgets = {new QFrame(&host), new QFrame(&host), new QFrame(&host)};
        for (const Step& step : c.steps) {
            QWidget* widget = widgets[step.pane];
            switch (step.op) {
                case Op::Add: host.add(widget, step.first); break;
                case Op::Forget: host.forget(widget); break;
                case Op::Configure: host.paneconfigure(widget, step.first, step.second); break;
            }
        }
        for (int column = 0; column < 3; ++column) {
            const int logical = c.minimums[static_cast<std::size_t>(column)];
            // A positive minimum is compared after scaling, so at 1.5 the content's 900 is
            // expected as 1350. Zero is compared as it is.
            EXPECT_EQ(host.column_minimum_width(column), logical > 0 ? theme::scale(logical) : 0) << column;
            EXPECT_EQ(host.column_of(widgets[static_cast<std::size_t>(column)]), c.columns[static_cast<std::size_t>(column)])
                << column;
        }
        // Compares the widgets by pointer and in order, so a forgotten one left in the list or two
        // swapped columns both fail.
        std::vector<QWidget*> expected;
        for (const Pane pane : c.panes) expected.push_back(widgets[pane]);
        EXPECT_EQ(host.panes(), expected);
        // Only the content column takes extra width; a third column has none.
        EXPECT_EQ(host.column_stretch(0), 0);
        // The stretch belongs to the column, not to the widget in it: it is the same before
        // anything is added and after the content was forgotten.
        EXPECT_EQ(host.column_stretch(1), 1);
        EXPECT_EQ(host.column_stretch(2), 0);
    }
}

TEST_F(HostLayoutTest, TheContentColumnTakesTheWidthBeyondTheMenu) {
    mw::HostLayout host;
    auto* menu = new QFrame(&host);
    auto* content = new QFrame(&host);
    host.add(menu, mw::MENU_COLUMN_WIDTH);
    host.add(content, mw::CONTENT_COLUMN_WIDTH);
    host.resize(1450, 900);
    host.show();
    // The layout places its children while events are handled, so the geometries are read only
    // after this.
    QApplication::processEvents();
    // The menu keeps exactly its minimum at x 0, with no margin or gap around it. The content
    // starts at 240 and gets the rest, 1450 - 240 = 1210.
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 240, 900));
    EXPECT_EQ(content->geometry(), QRect(240, 0, 1210, 900));

    // Away, the content leaves its widget in place as a hidden child; back, it fills its cell.
    host.forget(content);
    QApplication::processEvents();
    EXPECT_EQ(content->parentWidget(), &host);
    EXPECT_TRUE(content->isHidden());
    // No width is given this time: the one recorded by the first add applies again, and the
    // stretch brings the content back to 1210.
    host.add(content);
    QApplication::processEvents();
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->geometry(), QRect(240, 0, 1210, 900));
}

}  // namespace
