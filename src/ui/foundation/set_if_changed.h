#pragma once
// Writes a widget option only when it differs from what the widget has, so that a refresh that
// changes nothing costs a few reads and no relayout, restyle or repaint. Every write made here is
// counted; a test takes the count before and after a refresh to see that it set nothing.
// Each answers whether it wrote; a null widget is skipped. Main thread only.
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPixmap;
class QWidget;

namespace quelvar::ui {

// Writes made by the helpers below since the program started.
std::uint64_t widget_sets_made();

// The writes made since it was created.
class WidgetSetTally {
public:
    WidgetSetTally() : start_(widget_sets_made()) {}
    std::uint64_t sets() const { return widget_sets_made() - start_; }

private:
    std::uint64_t start_;
};

// For a widget's own compare-first setter (a painted table given new rows): counts the write it
// made, so the tally sees it too. Always true.
bool count_widget_set();

bool set_text_if_changed(QLabel* label, const QString& text);
bool set_text_if_changed(QAbstractButton* button, const QString& text);
// The widget's own flag: a widget inside a disabled or hidden parent keeps its own setting, so
// asking again for what it already has writes nothing.
bool set_enabled_if_changed(QWidget* widget, bool enabled);
bool set_visible_if_changed(QWidget* widget, bool visible);
bool set_style_sheet_if_changed(QWidget* widget, const QString& style_sheet);
bool set_tooltip_if_changed(QWidget* widget, const QString& tooltip);
// A dynamic property that the style sheet selects on; the widget is re-polished after a write.
bool set_property_if_changed(QWidget* widget, const char* name, const QVariant& value);
// None: the parent's cursor (the default).
bool set_cursor_if_changed(QWidget* widget, std::optional<Qt::CursorShape> shape);
// Pixmaps do not compare cheaply: the caller names the picture (its file, size and state) and
// the label is only given a new pixmap when the name changes. Set a label's pixmap only here.
bool set_pixmap_if_changed(QLabel* label, const QPixmap& pixmap, const QString& key);
// The rows of a list, in order; the current row is set separately.
bool set_items_if_changed(QComboBox* box, const QStringList& items);
bool set_current_index_if_changed(QComboBox* box, int index);

}  // namespace quelvar::ui
