/*
 * Writes a widget's option only when it differs from what the widget already has, which spares
 * needless layout and repaint work on a refresh. Each setter returns false for a null widget or an
 * unchanged value; otherwise it writes, adds one to a shared counter and returns true. Most
 * compare with the widget's own getter, while enabled state, visibility, cursor and pixmap need a
 * test of their own.
 */
#include "ui/foundation/set_if_changed.h"

#include <atomic>

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

namespace quelvar::ui {

namespace {

// Relaxed order is enough because the number guards no other data.
std::atomic<std::uint64_t> g_widget_sets{0};

// Returns true so that a setter can count and report its write in one statement.
bool counted_write() {
    g_widget_sets.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// What the widget asks for itself: a window is shown or not; a child shows with its parent
// unless it was hidden on purpose.
bool own_visibility(const QWidget& widget) {
    // isVisible() is also false for a child whose parent is hidden, so a child is judged by its
    // own flags instead.
    if (widget.isWindow()) return widget.isVisible();
    return !widget.isHidden() || !widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

constexpr const char* kPixmapKeyProperty = "quelvar_pixmap_key";

// For the options a widget reads back as it was given.
template <class Widget, class Value, class Getter, class Setter>
bool set_through(Widget* widget, const Value& value, Getter get, Setter set) {
    if (!widget || (widget->*get)() == value) return false;
    (widget->*set)(value);
    return counted_write();
}

}  // namespace

// A running total that is never reset here; the cost of one refresh is the difference between two
// readings.
std::uint64_t widget_sets_made() { return g_widget_sets.load(std::memory_order_relaxed); }

bool count_widget_set() { return counted_write(); }

bool set_text_if_changed(QLabel* label, const QString& text) {
    return set_through(label, text, &QLabel::text, &QLabel::setText);
}

bool set_text_if_changed(QAbstractButton* button, const QString& text) {
    return set_through(button, text, &QAbstractButton::text, &QAbstractButton::setText);
}

bool set_enabled_if_changed(QWidget* widget, bool enabled) {
    // Tests the widget's own disabled flag, since isEnabled() is also false under a disabled
    // parent. A child never disabled itself counts as enabled there, and asking for true writes
    // nothing.
    if (!widget || !widget->testAttribute(Qt::WA_ForceDisabled) == enabled) return false;
    widget->setEnabled(enabled);
    return counted_write();
}

bool set_visible_if_changed(QWidget* widget, bool visible) {
    if (!widget || own_visibility(*widget) == visible) return false;
    widget->setVisible(visible);
    return counted_write();
}

bool set_style_sheet_if_changed(QWidget* widget, const QString& style_sheet) {
    return set_through(widget, style_sheet, &QWidget::styleSheet, &QWidget::setStyleSheet);
}

bool set_tooltip_if_changed(QWidget* widget, const QString& tooltip) {
    return set_through(widget, tooltip, &QWidget::toolTip, &QWidget::setToolTip);
}

bool set_property_if_changed(QWidget* widget, const char* name, const QVariant& value) {
    if (!widget || widget->property(name) == value) return false;
    widget->setProperty(name, value);
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes; unpolish and polish force that.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    return counted_write();
}

bool set_cursor_if_changed(QWidget* widget, std::optional<Qt::CursorShape> shape) {
    if (!widget) return false;
    const bool own = widget->testAttribute(Qt::WA_SetCursor);
    if (!shape) {
        // A window keeps the flag after an unset and shows the arrow.
        if (!own || (widget->isWindow() && widget->cursor().shape() == Qt::ArrowCursor)) return false;
        widget->unsetCursor();
        return counted_write();
    }
    // An inherited cursor of the same shape does not count as set, so the widget still gets its
    // own.
    if (own && widget->cursor().shape() == *shape) return false;
    widget->setCursor(*shape);
    return counted_write();
}

bool set_pixmap_if_changed(QLabel* label, const QPixmap& pixmap, const QString& key) {
    if (!label) return false;
    // The key stands for the picture, as the pixmaps are not compared: a new picture under the old
    // key is not shown. The validity test tells a label never given a key from one given an empty
    // key.
    const QVariant stored = label->property(kPixmapKeyProperty);
    if (stored.isValid() && stored.toString() == key) return false;
    label->setPixmap(pixmap);
    label->setProperty(kPixmapKeyProperty, key);
    return counted_write();
}

bool set_items_if_changed(QComboBox* box, const QStringList& items) {
    if (!box) return false;
    // Comparing the counts first keeps the row loop within both lists.
    bool same = box->count() == items.size();
    for (int row = 0; same && row < items.size(); ++row) same = box->itemText(row) == items[row];
    if (same) return false;
    // Refilling loses the selection, and Qt then selects the first item, so set the current index
    // after the items.
    box->clear();
    box->addItems(items);
    return counted_write();
}

bool set_current_index_if_changed(QComboBox* box, int index) {
    return set_through(box, index, &QComboBox::currentIndex, &QComboBox::setCurrentIndex);
}

}  // namespace quelvar::ui
