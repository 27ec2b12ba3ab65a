/*
 * Keeps widgets in a one-row grid and remembers for each the column it was first given, and for a
 * column the minimum last asked for. add() and forget() move a widget in and out of the grid while
 * both records survive, so a later add() puts it back where it was. paneconfigure() changes the
 * record and the grid together. Recorded minimums are unscaled; they pass through theme::scale on
 * their way into the grid.
 */
#include "ui/main_window/host_layout.h"

#include <algorithm>

#include <QGridLayout>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"

namespace quelvar::ui::main_window {

HostLayout::HostLayout(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::HOST));
    fill_background(*this, theme::BG);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    // The row takes the whole height; the content column takes every pixel beyond the two
    // minimums, the menu column keeps its own.
    grid_->setRowStretch(0, 1);
    grid_->setColumnMinimumWidth(0, theme::scale(MENU_COLUMN_WIDTH));
    grid_->setColumnStretch(0, 0);
    grid_->setColumnMinimumWidth(1, theme::scale(CONTENT_COLUMN_WIDTH));
    grid_->setColumnStretch(1, 1);
}

void HostLayout::add(QWidget* widget, std::optional<int> width) {
    if (!widget) return;
    auto found = managed_columns_.find(widget);
    // The size is read before the insertion, so the first widget gets column 0 and the second
    // column 1. Entries are never erased, which keeps a forgotten widget's number from going to
    // another.
    if (found == managed_columns_.end())
        found = managed_columns_.emplace(widget, static_cast<int>(managed_columns_.size())).first;
    const int column = found->second;
    if (width) {
        column_minsizes_[column] = *width;
        set_column_minimum(column, *width);
    } else if (const auto recorded = recorded_minimum(column)) {
        set_column_minimum(column, *recorded);
    }
    // Changing the parent hides a widget, and so does forget(), so show() has to come after this.
    if (widget->parentWidget() != this) widget->setParent(this);
    grid_->addWidget(widget, 0, column);
    widget->show();
    if (std::find(visible_.begin(), visible_.end(), widget) == visible_.end()) visible_.push_back(widget);
}

void HostLayout::forget(QWidget* widget) {
    const auto column = column_of(widget);
    const auto laid_out = std::find(visible_.begin(), visible_.end(), widget);
    // A second forget() in a row finds nothing here and only sets the column's minimum to 0 again.
    if (laid_out != visible_.end()) {
        grid_->removeWidget(widget);
        widget->hide();
        visible_.erase(laid_out);
    }
    // The empty column takes no room while its widget is away.
    if (column) grid_->setColumnMinimumWidth(*column, 0);
}

std::vector<QWidget*> HostLayout::panes() const {
    std::vector<QWidget*> shown;
    for (const QPointer<QWidget>& widget : visible_)
        if (widget) shown.push_back(widget.data());
    // The dereferences hold because a widget enters visible_ only through add(), which gives it a
    // column first.
    std::sort(shown.begin(), shown.end(),
              [this](const QWidget* a, const QWidget* b) { return *column_of(a) < *column_of(b); });
    return shown;
}

void HostLayout::paneconfigure(QWidget* widget, std::optional<int> minsize, std::optional<int> width) {
    const auto column = column_of(widget);
    if (!column) return;
    const std::optional<int> size = width ? width : minsize;
    if (!size) return;
    column_minsizes_[*column] = *size;
    set_column_minimum(*column, *size);
}

std::optional<int> HostLayout::column_of(const QWidget* widget) const {
    const auto found = managed_columns_.find(widget);
    if (found == managed_columns_.end()) return std::nullopt;
    return found->second;
}

std::optional<int> HostLayout::recorded_minimum(int column) const {
    const auto found = column_minsizes_.find(column);
    if (found == column_minsizes_.end()) return std::nullopt;
    return found->second;
}

// The grid answers only for the columns it has; one never used has neither minimum nor stretch.
int HostLayout::column_minimum_width(int column) const {
    return column < grid_->columnCount() ? grid_->columnMinimumWidth(column) : 0;
}

int HostLayout::column_stretch(int column) const {
    return column < grid_->columnCount() ? grid_->columnStretch(column) : 0;
}

void HostLayout::set_column_minimum(int column, int width) {
    // Zero and negative widths become 0 without being scaled, while column_minsizes_ keeps the
    // number as it was given.
    grid_->setColumnMinimumWidth(column, width > 0 ? theme::scale(width) : 0);
}

}  // namespace quelvar::ui::main_window
