#pragma once
// The crash dialog: after an unhandled failure on the main thread the player learns what
// failed and may open the logs folder or copy the Markdown report. Built on QMessageBox, not on
// the themed boxes: it must still work when the failure broke the program's own windows, and
// it must work before any window exists. Every failure inside it is swallowed. The report of
// every crash is left in the logs folder whether or not the dialog is shown.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/crash_report.h"

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

inline constexpr std::string_view SUPPRESS_CRASH_DIALOG_ENV = "QUELVAR_SUPPRESS_CRASH_DIALOG";
inline constexpr std::string_view FORCE_MESSAGEBOX_ENV = "QUELVAR_FORCE_MESSAGEBOX";
inline constexpr std::string_view FORCE_MESSAGEBOX_SWITCH = "--force-messagebox";
inline constexpr std::string_view DEBUG_CRASH_MESSAGEBOX_SWITCH = "--debug-crash-messagebox";

// The dialog's words, in the user's language where the translation document has them.
struct CrashDialogTexts {
    std::string title;
    std::string header;
    std::string open_folder;
    std::string copy_report;
    std::string close;
};
CrashDialogTexts crash_dialog_texts(const config::Config* cfg);

// The plain Yes/No/Cancel box instead of the three-button dialog: asked for on the command line
// or by the environment variable at exactly "1".
bool plain_crash_box_requested(const std::vector<std::string>& args, const char* force_env);

enum class [[nodiscard]] CrashAction{none, open_folder, copy_report};

// Shows the dialog (or the plain box) and returns the player's choice; Escape and the close
// button choose nothing.
CrashAction ask_crash_action(const CrashDialogTexts& texts, const CrashTexts& crash, bool plain_box);

// Where the log is written: the logs folder of `cfg`, else the home folder.
std::filesystem::path crash_log_file(const config::Config* cfg);

// Leaves the Markdown report of `crash`, in the dialog's words, as "crash_report.md" next to the
// log (crash_log_file); the latest crash replaces an older report. Every crash the hooks see is
// reported here, with or without the dialog and on any thread: the clipboard empties when the
// crashing process exits, the file is what survives. Returns the file written; empty on a
// failure, which is only logged. Never throws. Texts and folder come from `cfg` as for the dialog.
std::filesystem::path write_crash_report(const CrashTexts& crash, const config::Config* cfg);
std::filesystem::path write_crash_report(const CrashTexts& crash);

// How the logs folder is opened; the desktop's file manager by default. Tests record instead.
using FolderOpener = std::function<void(const std::filesystem::path& folder)>;
void set_crash_folder_opener(FolderOpener opener);

// The whole crash dialog for one failure: nothing off the main thread, nothing when
// QUELVAR_SUPPRESS_CRASH_DIALOG is "1", nothing while another crash dialog is open (a failing
// timer firing inside the dialog's own event loop would otherwise stack dialogs without end).
// Copying puts the report on the clipboard (the file is write_crash_report's). Never throws.
// Texts and folders come from `cfg` (the installed configuration in the one-argument form;
// none: the built-in texts and the home folder).
void show_native_crash_dialog(const CrashTexts& crash, const config::Config* cfg);
void show_native_crash_dialog(const CrashTexts& crash);

}  // namespace quelvar::app
