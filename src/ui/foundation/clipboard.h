#pragma once
// The system clipboard as the co-op codes use it: one call that puts a text there. On Linux the
// text stays only while its owner runs, unless a clipboard manager takes it over; that is said
// once in the log, so a player whose pasted code vanished after a restart can find out why.
#include <string_view>

namespace quelvar::ui {

// The text on the clipboard; false when there is no clipboard (no application) or it did not
// take the text.
[[nodiscard]] bool set_clipboard_text(std::string_view text);

}  // namespace quelvar::ui
