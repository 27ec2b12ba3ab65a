#pragma once
// The program's modal message boxes. Any thread may ask for one: the request joins one
// process-wide queue, the main thread shows one box at a time, and the caller waits for its
// answer (the main thread in a nested event loop, so the window keeps painting and timers keep
// firing; a worker asleep until the main thread has shown and closed its box). Every request is
// completed exactly once; one that cannot be shown completes with its default answer.
//
// Texts are UTF-8 and carry the message markup (ui/messagebox_markup.h); escape outside text
// with markup::escape_markup before putting it into a message. Button labels are translated on
// the calling thread (set_translator in ui/messagebox_dialog.h).
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/foundation/messagebox_dialog.h"

class QWidget;

namespace quelvar::ui {

// Notices: always answer "ok".
BoxResult showinfo(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);
// Held back until the payout sound has had its time.
BoxResult showcelebration(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);
BoxResult showerror(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);
BoxResult showwarning(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);
// Yes -> true; No, Escape or closing -> false.
[[nodiscard]] bool askyesno(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);
// Yes -> true, No -> false; Cancel, Escape or closing -> no answer.
[[nodiscard]] std::optional<bool> askyesnocancel(std::string_view title = {}, std::string_view message = {},
                                                 QWidget* parent = nullptr);
// The confirm button -> true; cancel, Escape or closing -> false. The given labels are shown as
// they are; only an empty one is replaced by the translated OK / Cancel label.
[[nodiscard]] bool askconfirm(std::string_view title = {}, std::string_view message = {},
                              std::string_view confirm_text = "Confirm", std::string_view cancel_text = "Cancel",
                              QWidget* parent = nullptr);
// OK -> true; Cancel, Escape or closing -> false.
[[nodiscard]] bool askokcancel(std::string_view title = {}, std::string_view message = {}, QWidget* parent = nullptr);

// Queues one box and waits for its answer; the functions above are this with their buttons.
// A missing parent means the root window.
BoxResult run_box(QWidget* parent, BoxKind kind, std::string_view title, std::string_view message,
                  std::vector<BoxButton> buttons, BoxResult default_result, BoxResult primary_result);

// True while a box is shown or a request waits (a held-back celebration included). Notifications
// of other parts open only while this is false.
bool is_dialog_active();

// Wakes every waiting caller with its default answer and empties the queue; a box still on
// screen is left to close on its own and then changes nothing. Safe to call any number of times;
// later requests are served as usual.
void drain_dialog_queue_on_teardown();

// The main window, parent of boxes asked for without one. While it lives, workers' requests are
// shown by the main thread; without it a worker's request is answered at once with its default
// (and logged), because nothing may build a window off the main thread. Its destruction drains
// the queue. Main thread only.
void set_root_window(QWidget* root);
QWidget* root_window();

// Called on the main thread with each box right after it is shown, so that tests can answer it
// (choose, key presses, closing) without a person. Empty by default; main thread only.
using BoxAnswerer = std::function<void(MessageDialog& box)>;
void set_box_answerer(BoxAnswerer answerer);

}  // namespace quelvar::ui
