#pragma once
// Plain Qt message boxes for the moments the themed boxes cannot serve: before the window and
// its message-box queue exist (a second instance turned away) and while the program is
// failing (the crash dialog). Main thread only.
#include <functional>
#include <string_view>

class QMessageBox;

namespace quelvar::app {

// With this environment variable at "1", every such box is closed as soon as it shows, as if
// Escape were pressed, and its texts go to standard error: how tests drive the real program
// in a child process without anyone at the screen.
inline constexpr std::string_view AUTO_CLOSE_BOXES_ENV = "QUELVAR_AUTO_CLOSE_BOXES";

// Called with each box right after it is shown, so that in-process tests can answer it
// (click a button, reject it). Empty by default; it wins over the environment variable.
using NativeBoxAnswerer = std::function<void(QMessageBox& box)>;
void set_native_box_answerer(NativeBoxAnswerer answerer);

// Runs `show` with a QApplication in place: the program's own when there is one, else one made
// for the duration of the call. False, without running `show`, when no box can be built: only a
// non-widget application object exists, or there is none and no display is configured (Qt
// would abort the process rather than fail).
bool with_widgets_application(const std::function<void()>& show);

// Shows `box` modally until it is answered.
void exec_native_box(QMessageBox& box);

}  // namespace quelvar::app
