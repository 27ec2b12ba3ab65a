// The preview panel on its own: a save button that spans its action row or keeps 58 pixels
// centred, a view given twice that writes nothing the second time, the action row's cell under
// the comment, and slot names that are no slot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "fixtures/qt_app.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_slots.h"
#include "ui/screens/tournament/preview_panel.h"

namespace preview_panel_test {

using quelvar::ui::tournament::PreviewPanel;
using quelvar::ui::tournament::PreviewSlotView;
namespace names = quelvar::ui::tournament::names;
namespace theme = quelvar::ui::theme;

// Builds slot views with a visible, enabled save button, gives them to a PreviewPanel and checks
// the widgets that result. The tests vary whether the button fills its row and whether a width is
// given, then read sizes from the laid-out row, the write tally or the accessors. An absent width
// is a case of its own: the panel falls back on the width it was last given.
PreviewSlotView saving_view(bool fills_row, std::optional<int> width) {
    PreviewSlotView view;
    view.title = QStringLiteral("Spa");
    view.save.shown = true;
    view.save.fills_row = fills_row;
    view.save.enabled = true;
    view.save.fill = std::string(theme::BTN_BLUE);
    view.save.text = QStringLiteral("Save");
    view.save.width = width;
    view.save.height = 30;
    return view;
}

TEST(PreviewPanel, ASaveButtonSpansItsRowOrKeepsItsWidthCentred) {
    quelvar::testing::ensure_qapplication();
    theme::reset_scale();
    PreviewPanel panel;
    panel.show();
    // The same pointer is used through the three views below, so a new view must restyle this
    // button and not replace it.
    QPushButton* button = panel.save_button("Track");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName().toStdString(), names::slot_name(names::SAVE_BUTTON_PREFIX, "Track"));

    panel.set_slot_view("Track", saving_view(false, 58));
    // The layouts are nested: the panel's must give the row its width before the row's own can
    // place the button inside it.
    panel.layout()->activate();
    panel.slot_action_row("Track")->layout()->activate();
    EXPECT_EQ(button->width(), 58);
    EXPECT_EQ(button->height(), 30);
    const QWidget* row = panel.slot_action_row("Track");
    // Both centres are in the row's coordinates, since geometry() is relative to the parent
    // widget.
    EXPECT_EQ(button->geometry().center().x(), row->rect().center().x());

    panel.set_slot_view("Track", saving_view(true, std::nullopt));
    panel.slot_action_row("Track")->layout()->activate();
    EXPECT_EQ(button->width(), row->width());

    // Back to the narrow look, with no width given: the last one given stays.
    panel.set_slot_view("Track", saving_view(false, std::nullopt));
    panel.slot_action_row("Track")->layout()->activate();
    EXPECT_EQ(button->width(), 58);
}

TEST(PreviewPanel, TheSameViewTwiceWritesNothingAndAnUnknownSlotIsIgnored) {
    quelvar::testing::ensure_qapplication();
    PreviewPanel panel;
    PreviewSlotView view = saving_view(false, 58);
    view.border_shown = true;
    view.clickable = true;
    panel.set_slot_view("Car", view);
    {
        quelvar::ui::WidgetSetTally tally;
        panel.set_slot_view("Car", view);
        // "Tyres" names no slot, so both calls must pass without a write and without failing on a
        // missing card.
        panel.set_slot_view("Tyres", view);
        panel.set_slot_title("Tyres", QStringLiteral("x"));
        EXPECT_EQ(tally.sets(), 0u);
    }
    EXPECT_EQ(panel.slot_card("Tyres"), nullptr);
    // The clickable flag shows as a hand cursor on the slot's title.
    EXPECT_EQ(panel.slot_title("Car")->cursor().shape(), Qt::PointingHandCursor);
}

TEST(PreviewPanel, TheActionRowCellIsEmptyUnderTheComment) {
    quelvar::testing::ensure_qapplication();
    PreviewPanel panel;
    panel.set_comment(QStringLiteral("A long comment"));
    panel.show();
    QWidget* cell = panel.action_row_cell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->layout(), nullptr);
    EXPECT_TRUE(cell->children().isEmpty());
    // The two widgets may have different parents, so both points are mapped to the panel before
    // comparing. The cell's top may touch the comment's bottom or lie below it.
    EXPECT_GE(cell->mapTo(&panel, QPoint(0, 0)).y(),
              panel.comment_label()->mapTo(&panel, QPoint(0, panel.comment_label()->height())).y());
}

}  // namespace preview_panel_test
