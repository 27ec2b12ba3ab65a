#include "app/shell/crash_report_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QUrl>

#include "app/shell/crash_guard.h"
#include "app/shell/entry.h"
#include "app/shell/entry_native_box.h"
#include "app/shell/entry_texts.h"
#include "config/config.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {
namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A localized text as the plain box shows it: the box cannot style the texts' markup, so the
// words alone. The failure's own words are not markup and never pass through here.
QString localized(std::string_view text) { return ui::markup::plain_text(qtext(text)); }

std::mutex g_opener_mutex;
FolderOpener g_opener;

FolderOpener folder_opener() {
    std::lock_guard lock(g_opener_mutex);
    if (g_opener) return g_opener;
    return [](const std::filesystem::path& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
}

bool env_is_one(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value && std::string_view(value) == "1";
}

const config::Config* installed_config() {
    try {
        if (config::is_installed()) return &config::current();
    } catch (...) {
    }
    return nullptr;
}

// Only the main thread shows the dialog, so a plain flag is enough to notice that one is open.
bool g_dialog_open = false;

}  // namespace

CrashDialogTexts crash_dialog_texts(const config::Config* cfg) {
    CrashDialogTexts texts;
    texts.title = localized_text(cfg, "crash_dialog_title", "Quelvar - Application Error");
    texts.header = localized_text(cfg, "crash_dialog_header", "A critical error occurred in Quelvar");
    texts.open_folder = localized_text(cfg, "crash_dialog_btn_open_folder", "Open Log Folder");
    texts.copy_report = localized_text(cfg, "crash_dialog_btn_copy_report", "Copy Report to Clipboard");
    texts.close = localized_text(cfg, "crash_dialog_btn_close", "Close");
    return texts;
}

bool plain_crash_box_requested(const std::vector<std::string>& args, const char* force_env) {
    const bool switched = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return arg == DEBUG_CRASH_MESSAGEBOX_SWITCH || arg == FORCE_MESSAGEBOX_SWITCH;
    });
    return switched || (force_env && std::string_view(force_env) == "1");
}

CrashAction ask_crash_action(const CrashDialogTexts& texts, const CrashTexts& crash, bool plain_box) {
    if (plain_box) {
        const QString body =
            localized(texts.header) + QStringLiteral("\n\n") + qtext(crash.short_summary) +
            qtext("\n\nYes \u2014 Open Log Folder\nNo \u2014 Copy Report to Clipboard\nCancel \u2014 Close");
        QMessageBox box(QMessageBox::Critical, localized(texts.title), body,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setTextFormat(Qt::PlainText);
        box.setEscapeButton(QMessageBox::Cancel);
        exec_native_box(box);
        switch (box.standardButton(box.clickedButton())) {
            case QMessageBox::Yes: return CrashAction::open_folder;
            case QMessageBox::No: return CrashAction::copy_report;
            default: return CrashAction::none;
        }
    }
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(localized(texts.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(localized(texts.header));
    // The failure's own words may hold anything: shown as typed, never as markup.
    box.setInformativeText(qtext(crash.short_summary));
    if (auto* summary = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        summary->setTextFormat(Qt::PlainText);
    }
    // One role for all three keeps them in this order whatever the style's button layout.
    auto* open = box.addButton(localized(texts.open_folder), QMessageBox::ActionRole);
    auto* copy = box.addButton(localized(texts.copy_report), QMessageBox::ActionRole);
    auto* close = box.addButton(localized(texts.close), QMessageBox::ActionRole);
    box.setDetailedText(qtext(crash.traceback));
    box.setDefaultButton(open);
    box.setEscapeButton(close);
    exec_native_box(box);
    const auto* clicked = box.clickedButton();
    if (clicked == open) return CrashAction::open_folder;
    if (clicked == copy) return CrashAction::copy_report;
    return CrashAction::none;
}

std::filesystem::path crash_log_file(const config::Config* cfg) {
    if (cfg) {
        try {
            return cfg->get_logs_path(config::LOG_FILE);
        } catch (...) {
        }
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / config::LOG_FILE;
}

void set_crash_folder_opener(FolderOpener opener) {
    std::lock_guard lock(g_opener_mutex);
    g_opener = std::move(opener);
}

std::filesystem::path write_crash_report(const CrashTexts& crash, const config::Config* cfg) {
    try {
        const auto texts = crash_dialog_texts(cfg);
        const auto report = format_crash_report(texts.title, texts.header, crash.short_summary, crash.traceback);
        return write_crash_report_file(crash_log_file(cfg).parent_path(), report);
    } catch (...) {
        // Called from the crash hooks themselves: a failure here must not become another crash.
        return {};
    }
}

std::filesystem::path write_crash_report(const CrashTexts& crash) {
    return write_crash_report(crash, installed_config());
}

void show_native_crash_dialog(const CrashTexts& crash) { show_native_crash_dialog(crash, installed_config()); }

void show_native_crash_dialog(const CrashTexts& crash, const config::Config* cfg) {
    if (!on_main_thread()) return;
    if (env_is_one(SUPPRESS_CRASH_DIALOG_ENV)) return;
    if (g_dialog_open) return;
    g_dialog_open = true;
    try {
        const auto log_file = crash_log_file(cfg);
        const auto texts = crash_dialog_texts(cfg);
        const bool plain =
            plain_crash_box_requested(process_arguments(), std::getenv(std::string(FORCE_MESSAGEBOX_ENV).c_str()));
        with_widgets_application([&] {
            switch (ask_crash_action(texts, crash, plain)) {
                case CrashAction::open_folder: folder_opener()(log_file.parent_path()); break;
                case CrashAction::copy_report: {
                    // The file was left when the crash was reported; writing it again here would put
                    // this report back over a later crash's, reported while the dialog was open.
                    const auto report =
                        format_crash_report(texts.title, texts.header, crash.short_summary, crash.traceback);
                    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(qtext(report));
                    break;
                }
                case CrashAction::none: break;
            }
        });
    } catch (...) {
        // The critical log line is already written; the dialog is a courtesy on top of it.
    }
    g_dialog_open = false;
}

}  // namespace quelvar::app
