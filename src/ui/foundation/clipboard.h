#pragma once
// The system clipboard as the text fields use it: one call that puts a text there, one that reads
// it back, and the key press that pastes. On Linux the text stays only while its owner runs,
// unless a clipboard manager takes it over; that is said once in the log, so a player whose
// pasted code vanished after a restart can find out why.
#include <optional>
#include <string_view>

#include <QString>

class QKeyEvent;

namespace quelvar::ui {

// The text on the clipboard; false when there is no clipboard (no application) or it did not
// take the text.
[[nodiscard]] bool set_clipboard_text(std::string_view text);

// The clipboard's text; none when it holds no text (an image, a file list) or there is none.
std::optional<QString> clipboard_text();

// True for a key press that pastes: the platform's paste keys, or Control with the physical V
// key whatever letter the keyboard layout puts on it.
bool is_paste_key(const QKeyEvent& event);

}  // namespace quelvar::ui
