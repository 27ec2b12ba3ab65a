// The action row on its own: the row as built, the buttons' sizes, the packings hidden in place
// and re-placed in the order asked, clicks reported only by pressable buttons, and a view given
// twice writing nothing the second time.
#include <gtest/gtest.h>

#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/action_row.h"
#include "ui/screens/tournament/object_names_actions.h"

namespace action_row_test {

using namespace quelvar::ui::tournament;
namespace ui = quelvar::ui;
using Buttons = std::vector<ActionRowButton>;

// Drives a real ActionRow and reads back what the user would meet. Each test starts with a fresh,
// shown row whose buttons report to one recorder, so `clicks` holds the reported buttons in the
// order they fired. Tests describe the wanted row in an ActionRowView, pass it to set_view, then
// check the shown buttons, their geometry, the recorded clicks or the number of widget writes.
class ActionRowWidget : public ::testing::Test {
protected:
    void SetUp() override {
        // A QWidget cannot be constructed before the QApplication, so the row is held by pointer
        // and made here rather than as a plain member.
        quelvar::testing::ensure_qapplication();
        // The pixel widths expected below hold at the default scale, and the scale is shared state
        // that outlives a single test.
        ui::theme::reset_scale();
        row = std::make_unique<ActionRow>();
        row->show();
        // `which` is captured by value because the handler runs long after its loop step has
        // ended.
        for (const ActionRowButton which : ACTION_ROW_BUTTONS)
            row->set_on_click(which, [this, which] { clicks.push_back(which); });
    }
    std::unique_ptr<ActionRow> row;
    Buttons clicks;
};

TEST_F(ActionRowWidget, AsBuiltItShowsJokerRollAndStartAtTheirSizes) {
    // The comparison is by sequence, so the left-to-right order counts as well as the set of
    // buttons.
    EXPECT_EQ(row->shown_buttons(), (Buttons{ActionRowButton::joker, ActionRowButton::roll, ActionRowButton::start_race}));
    for (const ActionRowButton which : {ActionRowButton::next_stage, ActionRowButton::edit_save,
                                        ActionRowButton::edit_cancel, ActionRowButton::missing_content})
        EXPECT_TRUE(row->button(which)->isHidden()) << static_cast<int>(which);
    // Each button carries its packing padding (5 either side) as its margin.
    struct Case {
        ActionRowButton which;
        // Width without the padding: a face of 190 gives a button 190 + 10 = 200 wide.
        int face;
        std::string_view name;
    };
    for (const Case& c : {Case{ActionRowButton::joker, 190, names::JOKER_BUTTON},
                          Case{ActionRowButton::next_stage, 190, names::NEXT_STAGE_BUTTON},
                          Case{ActionRowButton::roll, 190, names::ROLL_BUTTON},
                          Case{ActionRowButton::start_race, 190, names::START_RACE_BUTTON},
                          Case{ActionRowButton::edit_save, 120, names::EDIT_SAVE_BUTTON},
                          Case{ActionRowButton::edit_cancel, 120, names::EDIT_CANCEL_BUTTON},
                          Case{ActionRowButton::missing_content, 28, names::MISSING_CONTENT_BUTTON}}) {
        // Finding the button by object name and comparing pointers ties each name to its enum
        // value, so a swapped pair of names would fail here.
        QPushButton* b = row->findChild<QPushButton*>(QString::fromUtf8(c.name.data(), c.name.size()));
        ASSERT_EQ(b, row->button(c.which)) << c.name;
        // The missing-content button is the exception to the 5 either side: it gets 2 in all, so
        // 28 + 2 = 30, against 200 for the wide buttons and 130 for the edit pair.
        const int padding = c.which == ActionRowButton::missing_content ? 2 : 10;
        EXPECT_EQ(b->width(), c.face + padding) << c.name;
    }
    EXPECT_EQ(row->warning_button()->text(), QString::fromUtf8("\u26A0"));
}

TEST_F(ActionRowWidget, PackingsHideTheOthersInPlaceAndFollowTheOrderAsked) {
    ActionRowView view;
    view.packed = {ActionRowButton::edit_save, ActionRowButton::edit_cancel};
    EXPECT_TRUE(row->set_view(view));
    EXPECT_EQ(row->shown_buttons(), view.packed);
    const auto x_of = [this](ActionRowButton which) {
        // Positions are assigned when the layout runs, so it is forced here; otherwise geometry()
        // could still give the places from before the last set_view.
        row->layout()->activate();
        return row->button(which)->geometry().x();
    };
    EXPECT_EQ(x_of(ActionRowButton::edit_save), 0);  // the hidden ones leave no gap
    // The save button before it takes 120 + 10 = 130 pixels, so this one starts at 130.
    EXPECT_EQ(x_of(ActionRowButton::edit_cancel), 130);
    // As built, roll stands before start_race; asking for the reverse shows that the order comes
    // from `packed` and not from the built order.
    view.packed = {ActionRowButton::start_race, ActionRowButton::roll};
    EXPECT_TRUE(row->set_view(view));
    EXPECT_EQ(row->shown_buttons(), view.packed);
    EXPECT_EQ(x_of(ActionRowButton::start_race), 0);
    EXPECT_EQ(x_of(ActionRowButton::roll), 200);
}

TEST_F(ActionRowWidget, OnlyPressableButtonsReportClicks) {
    ActionRowView view;
    view.packed = {ActionRowButton::next_stage, ActionRowButton::roll, ActionRowButton::start_race,
                   ActionRowButton::missing_content};
    // Start stays in the packing and so stays visible, but a disabled QPushButton emits no click;
    // it is the one button missing from the expected list.
    view.start_race.enabled = false;
    row->set_view(view);
    for (const ActionRowButton which : view.packed) QTest::mouseClick(row->button(which), Qt::LeftButton);
    EXPECT_EQ(clicks, (Buttons{ActionRowButton::next_stage, ActionRowButton::roll, ActionRowButton::missing_content}));
}

TEST_F(ActionRowWidget, TheSameViewTwiceWritesNothing) {
    ActionRowView view;
    view.joker.text = "Joker 1/3";
    // The second value is the enabled flag, which the isEnabled check below reads back as false.
    view.roll = {"Spin 2/3", false, std::string(ui::theme::BTN_DISABLED), std::string(ui::theme::BTN_BLUE_HOVER),
                 std::string(ui::theme::TEXT)};
    view.warning_tooltip = "Missing content";
    EXPECT_TRUE(row->set_view(view));
    EXPECT_EQ(row->button(ActionRowButton::roll)->text(), "Spin 2/3");
    EXPECT_FALSE(row->button(ActionRowButton::roll)->isEnabled());
    // Started after the first set_view, so the writes that call made stay out of the count.
    ui::WidgetSetTally tally;
    // The false result and the zero tally are separate promises: the row reports no change, and no
    // counted widget setter ran either.
    EXPECT_FALSE(row->set_view(view));
    EXPECT_EQ(tally.sets(), 0u);
}

}  // namespace action_row_test
