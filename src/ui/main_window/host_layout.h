#pragma once
// The frame that fills the main window and holds its two columns side by side: the menu on
// the left, the content on the right. It stands where a paned window would, with no sash: the
// border between the columns cannot be dragged. Each widget keeps the column it was first
// added to; forgetting a widget collapses its column until it is added again.
//
// Widths are the layouts' logical pixels and reach the grid through the theme's scale.
// Main thread only.
#include <map>
#include <optional>
#include <vector>

#include <QFrame>
#include <QPointer>

class QGridLayout;

namespace quelvar::ui::main_window {

// The two columns' minimum widths as the frame is built (not recorded as asked-for minimums).
inline constexpr int MENU_COLUMN_WIDTH = 240;
inline constexpr int CONTENT_COLUMN_WIDTH = 845;

class HostLayout : public QFrame {
public:
    explicit HostLayout(QWidget* parent = nullptr);

    // Lays `widget` out in its column (the next free one on its first add), stretched over the
    // whole cell. A width becomes the column's recorded minimum; without one a recorded
    // minimum is put back.
    void add(QWidget* widget, std::optional<int> width = std::nullopt);
    // Takes `widget` out of the layout (hidden, still a child) and collapses its column to 0;
    // the recorded minimum stays for the next add. A widget never added is ignored.
    void forget(QWidget* widget);
    // The widgets laid out now, in column order.
    std::vector<QWidget*> panes() const;
    // `width` when given, else `minsize`, becomes the column's recorded minimum. Nothing
    // happens without either, or for a widget never added.
    void paneconfigure(QWidget* widget, std::optional<int> minsize = std::nullopt,
                       std::optional<int> width = std::nullopt);

    std::optional<int> column_of(const QWidget* widget) const;
    std::optional<int> recorded_minimum(int column) const;
    // What the grid holds for a column now (scaled pixels) and its share of the extra width.
    int column_minimum_width(int column) const;
    int column_stretch(int column) const;

private:
    void set_column_minimum(int column, int width);

    QGridLayout* grid_ = nullptr;
    std::map<const QWidget*, int> managed_columns_;
    std::map<int, int> column_minsizes_;
    std::vector<QPointer<QWidget>> visible_;  // a destroyed child drops out by itself
};

}  // namespace quelvar::ui::main_window
