#include "ui/foundation/clipboard.h"

#include <atomic>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "core/log/logger.h"

namespace quelvar::ui {

namespace {

std::atomic_bool g_lifetime_noted{false};

}  // namespace

bool set_clipboard_text(std::string_view text) {
    if (QGuiApplication::instance() == nullptr) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    clipboard->setText(wide, QClipboard::Clipboard);
    if (clipboard->text(QClipboard::Clipboard) != wide) return false;
    if (!g_lifetime_noted.exchange(true)) {
        logging::get_logger("clipboard")
            ->info("A copied code stays on the clipboard after the program closes only where a clipboard manager "
                   "keeps it");
    }
    return true;
}

}  // namespace quelvar::ui
