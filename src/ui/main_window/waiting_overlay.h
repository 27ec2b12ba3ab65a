#pragma once
// The waiting overlay: a dark cover over the whole main window with one message, up while a
// race is prepared, run or closed. While it shows, nothing in the main window answers the
// player: mouse buttons, keys and the wheel stop at it, and no shortcut fires from a key
// pressed in the window. Other windows (a message box over it) stay usable. When it shows is
// the caller's business. Main thread only.
#include <string>

#include "ui/main_window/covers.h"

class QLabel;

namespace quelvar::ui::main_window {

class WaitingOverlay : public ParentCover {
public:
    explicit WaitingOverlay(QWidget* window);

    // Sets the message, covers the window and takes the keyboard focus.
    void show_text(const std::string& text);
    QLabel* label() const { return label_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool swallows(QObject* receiver, const QEvent& event) const;

    QLabel* label_ = nullptr;
    bool filtering_ = false;
};

}  // namespace quelvar::ui::main_window
