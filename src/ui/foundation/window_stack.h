#pragma once
// Raising a window without burying the dialogs that belong above it. A window manager keeps a
// window's dialogs over it; an X server without one stacks exactly as asked, so a main window
// raised on its own would cover its modal box, and that hidden box would still hold the input.
#include <vector>

class QWidget;

namespace quelvar::ui {

// The shown dialogs that belong above `window` (top-level dialogs owned by it, directly or
// through another dialog), bottom to top: the modeless ones, then the modal ones, each group in
// the order their windows were made, and the active modal window last, whoever owns it.
std::vector<QWidget*> dialogs_above(const QWidget& window);

// Raises `window`, then raises its dialogs (dialogs_above) over it again, in their order, so
// that the box holding the input ends on top of everything of the program's.
void raise_under_its_dialogs(QWidget& window);

}  // namespace quelvar::ui
