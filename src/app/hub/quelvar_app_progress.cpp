// The hub's part of the career progress: telling the player, once the window is up, that a
// save which could not be read was replaced by a fresh one.
#include <exception>
#include <string>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

void QuelvarApp::_maybe_show_progress_reset_notice() {
    if (!progress._pending_progress_reset_notice) return;
    progress._pending_progress_reset_notice = false;
    try {
        ui::showwarning(tr("msgbox_reset_title"), tr("progress_reset_corrupted"), threads.root.data());
    } catch (const std::exception& error) {
        log_event(std::string("Failed to show progress reset notice: ") + error.what());
    }
}

}  // namespace quelvar::app
