/*
 * Writes, reads and recognises pastes for the system clipboard. Both text functions check for an
 * application object before asking for the clipboard, and the process-wide flag keeps the note
 * about the text's lifetime to a single log entry.
 */
#include "ui/foundation/clipboard.h"

#include <atomic>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QString>

#include "core/log/logger.h"

namespace quelvar::ui {

namespace {

std::atomic_bool g_lifetime_noted{false};

// The evdev key code of the V key as X11 and Wayland report it (KEY_V + 8): the key's place on
// the keyboard, the same under every layout.
constexpr quint32 PHYSICAL_V_SCAN_CODE = 55;

}  // namespace

bool set_clipboard_text(std::string_view text) {
    if (QGuiApplication::instance() == nullptr) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    clipboard->setText(wide, QClipboard::Clipboard);
    // setText reports no result, so reading the text back is how a refused write is noticed.
    if (clipboard->text(QClipboard::Clipboard) != wide) return false;
    // exchange hands back the old value, so only the first successful copy logs, even if two calls
    // race.
    if (!g_lifetime_noted.exchange(true)) {
        logging::get_logger("clipboard")
            ->info("A copied code stays on the clipboard after the program closes only where a clipboard manager "
                   "keeps it");
    }
    return true;
}

std::optional<QString> clipboard_text() {
    if (QGuiApplication::instance() == nullptr) return std::nullopt;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

bool is_paste_key(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste)) return true;
    // Shift is left out of the mask, so Control+Shift+V still pastes, while Control+Alt+V does
    // not.
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier) return false;
    return event.key() == Qt::Key_V || event.nativeScanCode() == PHYSICAL_V_SCAN_CODE;
}

}  // namespace quelvar::ui
