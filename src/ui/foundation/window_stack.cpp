#include "ui/foundation/window_stack.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace quelvar::ui {
namespace {

bool is_dialog(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// Owned through the chain of owners: a box over a dialog over `window` belongs above it too.
bool owned_by(const QWidget& candidate, const QWidget& window) {
    for (const QWidget* owner = candidate.parentWidget(); owner != nullptr; owner = owner->window()->parentWidget()) {
        if (owner->window() == &window) return true;
    }
    return false;
}

// Where a window's native window stands in the list Qt keeps of them, in the order they were
// made; a window without one sorts first.
qsizetype made_at(const QWidget& widget, const QWindowList& windows) {
    const QWindow* handle = widget.windowHandle();
    if (handle == nullptr) return -1;
    return windows.indexOf(const_cast<QWindow*>(handle));
}

}  // namespace

std::vector<QWidget*> dialogs_above(const QWidget& window) {
    QWidget* active_modal = QApplication::activeModalWidget();
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &window || widget == active_modal || !widget->isVisible() || !is_dialog(*widget)) continue;
        if (owned_by(*widget, window)) found.push_back(widget);
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    std::stable_sort(found.begin(), found.end(), [&windows](const QWidget* a, const QWidget* b) {
        if (a->isModal() != b->isModal()) return b->isModal();
        return made_at(*a, windows) < made_at(*b, windows);
    });
    if (active_modal != nullptr && active_modal != &window && active_modal->isVisible()) found.push_back(active_modal);
    return found;
}

void raise_under_its_dialogs(QWidget& window) {
    const std::vector<QWidget*> above = dialogs_above(window);
    window.raise();
    for (QWidget* dialog : above) dialog->raise();
}

}  // namespace quelvar::ui
