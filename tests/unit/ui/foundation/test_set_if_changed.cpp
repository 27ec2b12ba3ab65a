// The "set only when changed" writers, on real widgets: a first write changes the widget and is
// counted; asking again for what the widget has writes nothing and sends it no change.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QWidget>

#include "fixtures/qt_app.h"
#include "ui/foundation/set_if_changed.h"

namespace quelvar::testing::set_if_changed_test {

namespace ui = ::quelvar::ui;

// Counts the change notices a widget receives (repaints and relayouts Qt schedules on its own
// timing, so they are not counted).
class ChangeEvents : public QObject {
public:
    // Counting begins here, so changes made to the widget earlier are not included. The filter
    // must not outlive its use: the tests declare it after the widget, so it is destroyed first.
    explicit ChangeEvents(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Returns false for every event, so the widget still handles it and behaves as it would
    // unwatched.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::StyleChange:
            case QEvent::EnabledChange:
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::ToolTipChange:
            case QEvent::CursorChange:
            case QEvent::DynamicPropertyChange:
            case QEvent::FontChange:
            case QEvent::PaletteChange:
                ++count;
                break;
            default:
                break;
        }
        return false;
    }
};

class SetIfChanged : public ::testing::Test {
protected:
    void SetUp() override { ensure_qapplication(); }
};

// Every writer goes through the same two rounds. The first must return true, count one set and
// take effect; the second, with the same value, must return false, count none and cause no change
// event on the label or its button.
TEST_F(SetIfChanged, ASecondEqualWriteSetsNothing) {
    QPixmap red(8, 8);
    red.fill(Qt::red);
    struct Case {
        const char* name;
        // Gets the label of the round. The casts to QLabel rest on that, and the cases about a
        // button look up the label's only button child.
        std::function<bool(QWidget&)> write;
        // Reads the value back through Qt's own getters, independent of what the writer returned.
        std::function<bool(const QWidget&)> took;
    };
    const std::vector<Case> cases = {
        {"label text", [](QWidget& w) { return ui::set_text_if_changed(static_cast<QLabel*>(&w), "Tournament"); },
         [](const QWidget& w) { return static_cast<const QLabel&>(w).text() == "Tournament"; }},
        {"button text", [](QWidget& w) { return ui::set_text_if_changed(w.findChild<QPushButton*>(), "Spin 2/3"); },
         [](const QWidget& w) { return w.findChild<QPushButton*>()->text() == "Spin 2/3"; }},
        {"enabled", [](QWidget& w) { return ui::set_enabled_if_changed(&w, false); },
         [](const QWidget& w) { return !w.isEnabled(); }},
        {"visible", [](QWidget& w) { return ui::set_visible_if_changed(w.findChild<QPushButton*>(), false); },
         [](const QWidget& w) { return w.findChild<QPushButton*>()->isHidden(); }},
        {"style sheet", [](QWidget& w) { return ui::set_style_sheet_if_changed(&w, "color: #ffffff;"); },
         [](const QWidget& w) { return w.styleSheet() == "color: #ffffff;"; }},
        {"tooltip", [](QWidget& w) { return ui::set_tooltip_if_changed(&w, "Locked in the competition"); },
         [](const QWidget& w) { return w.toolTip() == "Locked in the competition"; }},
        {"property", [](QWidget& w) { return ui::set_property_if_changed(&w, "active", true); },
         [](const QWidget& w) { return w.property("active").toBool(); }},
        {"cursor", [](QWidget& w) { return ui::set_cursor_if_changed(&w, Qt::PointingHandCursor); },
         [](const QWidget& w) { return w.cursor().shape() == Qt::PointingHandCursor; }},
        {"pixmap",
         [red](QWidget& w) { return ui::set_pixmap_if_changed(static_cast<QLabel*>(&w), red, "avatar_01@100"); },
         [](const QWidget& w) { return !static_cast<const QLabel&>(w).pixmap().isNull(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new label and button for each case, so no value left by an earlier case can make a
        // first write look unchanged.
        QLabel widget;
        auto* child = new QPushButton(&widget);
        child->setText("-");
        widget.resize(120, 40);
        widget.show();
        ASSERT_TRUE(pump_until([&] { return widget.isVisible(); }));

        // A tally counts the sets made since it was built, so the second one below starts again
        // from nothing.
        const ui::WidgetSetTally first;
        EXPECT_TRUE(c.write(widget));
        EXPECT_EQ(first.sets(), 1u);
        EXPECT_TRUE(c.took(widget));
        // Lets events still queued by the first write arrive before the counters are attached;
        // later they would be taken for effects of the second.
        QCoreApplication::processEvents();

        // Both widgets are watched, since some cases write to the button and others to the label.
        ChangeEvents events(&widget);
        ChangeEvents child_events(child);
        const ui::WidgetSetTally second;
        EXPECT_FALSE(c.write(widget));
        // Events that Qt queues instead of sending at once would be missed without this.
        QCoreApplication::processEvents();
        EXPECT_EQ(second.sets(), 0u);
        EXPECT_EQ(events.count, 0);
        EXPECT_EQ(child_events.count, 0);
        EXPECT_TRUE(c.took(widget));
    }
}

// The widget's own setting is compared, not what its parent makes of it: a button inside a
// disabled or hidden panel that already asks to be enabled or shown is left alone.
TEST_F(SetIfChanged, ComparesTheWidgetsOwnSettingInsideAParent) {
    QWidget panel;
    auto* button = new QPushButton("Academy", &panel);
    panel.setEnabled(false);  // never shown either

    const ui::WidgetSetTally tally;
    // isEnabled() is false here because of the panel, so a comparison with it would write for
    // nothing.
    EXPECT_FALSE(ui::set_enabled_if_changed(button, true));
    EXPECT_FALSE(ui::set_visible_if_changed(button, true));
    EXPECT_EQ(tally.sets(), 0u);

    // The other way round the write must happen, although the button already looks disabled and
    // hidden because of its panel.
    EXPECT_TRUE(ui::set_enabled_if_changed(button, false));
    EXPECT_TRUE(ui::set_visible_if_changed(button, false));
    // With the panel enabled and shown again, only the button's own settings can still keep it
    // disabled and hidden.
    panel.setEnabled(true);
    panel.show();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(tally.sets(), 2u);
}

// An empty optional means no cursor of the widget's own. Asking for that when none is set is no
// change, and neither is repeating a cursor; only setting the hand and taking it back count.
TEST_F(SetIfChanged, ACursorCanGoBackToTheDefault) {
    QWidget window;
    auto* label = new QLabel(&window);
    window.setCursor(Qt::WaitCursor);
    // The label comes first, while the window still has the wait cursor that the label is to
    // inherit.
    for (QWidget* widget : {static_cast<QWidget*>(label), &window}) {
        SCOPED_TRACE(widget == label ? "inside a window" : "a window");
        // Takes away the wait cursor set above, so the window too starts without a cursor of its
        // own.
        if (widget == &window) window.unsetCursor();
        const ui::WidgetSetTally tally;
        EXPECT_FALSE(ui::set_cursor_if_changed(widget, std::nullopt));
        EXPECT_TRUE(ui::set_cursor_if_changed(widget, Qt::PointingHandCursor));
        EXPECT_FALSE(ui::set_cursor_if_changed(widget, Qt::PointingHandCursor));
        EXPECT_TRUE(ui::set_cursor_if_changed(widget, std::nullopt));
        // Without its own cursor the label shows the window's; the window has no parent and falls
        // back to the arrow.
        EXPECT_EQ(widget->cursor().shape(), widget == label ? Qt::WaitCursor : Qt::ArrowCursor);
        EXPECT_FALSE(ui::set_cursor_if_changed(widget, std::nullopt));
        EXPECT_EQ(tally.sets(), 2u);
    }
}

TEST_F(SetIfChanged, ListRowsAndTheCurrentRow) {
    QComboBox box;
    int current_changes = 0;
    int rows_inserted = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++current_changes; });
    QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, [&] { ++rows_inserted; });
    // "Pro" is there twice on purpose: the last row can be told from the one before it only by its
    // index, not by its text.
    const QStringList rows = {"Beginner", "Pro", "Pro"};

    const ui::WidgetSetTally first;
    // Filling the list is one set, however many rows it has.
    EXPECT_TRUE(ui::set_items_if_changed(&box, rows));
    EXPECT_TRUE(ui::set_current_index_if_changed(&box, 2));
    EXPECT_EQ(first.sets(), 2u);
    EXPECT_EQ(box.currentIndex(), 2);

    // The first writes sent these signals, so the counts start again for the second round.
    current_changes = 0;
    rows_inserted = 0;
    const ui::WidgetSetTally second;
    EXPECT_FALSE(ui::set_items_if_changed(&box, rows));
    EXPECT_FALSE(ui::set_current_index_if_changed(&box, 2));
    EXPECT_EQ(second.sets(), 0u);
    EXPECT_EQ(rows_inserted, 0);
    EXPECT_EQ(current_changes, 0);

    // One different row is enough for a write, even at the same length. The count stays 3, so the
    // old rows are replaced and not added to.
    EXPECT_TRUE(ui::set_items_if_changed(&box, {"Débutant", "Pro", "Pro"}));
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "Débutant");
}

// The name passed with a pixmap stands for its content: the same name again writes nothing, a new
// one replaces the picture.
TEST_F(SetIfChanged, APixmapIsReplacedWhenItsNameChanges) {
    QPixmap red(8, 8), blue(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    QLabel label;
    const ui::WidgetSetTally tally;
    EXPECT_TRUE(ui::set_pixmap_if_changed(&label, red, "medal_silver"));
    EXPECT_FALSE(ui::set_pixmap_if_changed(&label, red, "medal_silver"));
    EXPECT_TRUE(ui::set_pixmap_if_changed(&label, blue, "medal_gold"));
    // Reads a pixel back, to show that the new picture arrived and not just its name.
    EXPECT_EQ(label.pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(tally.sets(), 2u);
}

// A null widget gives false and counts no set, so callers need no check of their own before these
// four writers.
TEST_F(SetIfChanged, AMissingWidgetIsSkipped) {
    const ui::WidgetSetTally tally;
    // The cast says which kind of widget is meant, as this writer takes labels and buttons alike.
    EXPECT_FALSE(ui::set_text_if_changed(static_cast<QLabel*>(nullptr), "x"));
    EXPECT_FALSE(ui::set_enabled_if_changed(nullptr, false));
    EXPECT_FALSE(ui::set_visible_if_changed(nullptr, false));
    EXPECT_FALSE(ui::set_items_if_changed(nullptr, {"x"}));
    EXPECT_EQ(tally.sets(), 0u);
}

}  // namespace quelvar::testing::set_if_changed_test
