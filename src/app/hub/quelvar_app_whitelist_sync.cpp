// The content-list sync on the hub: a modal popup over the parent window, one worker thread
// that runs the list build and publishes its outcome in `whitelist_sync`, the 100 ms poll that
// carries that outcome to the popup, and the popup's close.
#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/shell/crash_guard.h"
#include "app/shell/entry_native_box.h"
#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/whitelist/list_build.h"
#include "services/whitelist/sync_summary.h"
#include "ui/dialogs/sync_popup/sync_popup.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace fs = std::filesystem;

namespace {

constexpr int POLL_INTERVAL_MS = 100;
// Long enough for the popup to be drawn before the build takes the disk and the processors.
constexpr int THREAD_START_DELAY_MS = 300;
constexpr std::string_view SYNC_SOUND = "app_notification.wav";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The donors as the log shows them: ['first', 'second'].
std::string quoted_list(const std::vector<fs::path>& paths) {
    std::vector<std::string> texts;
    for (const auto& path : paths) texts.push_back(path.string());
    return values::quoted_list(texts);
}

// The plain toolkit box: the game folder is wrong, so nothing of the program's own look is owed.
void show_plain_error(const std::string& title, const std::string& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, qs(title), qs(text), QMessageBox::Ok, parent);
    exec_native_box(box);
}

}  // namespace

void QuelvarApp::sync_whitelist() {
    // The shipped list is rebuilt in place: the developer's tool, never the player's.
    if (!developer_tools_allow("sync_whitelist")) return;
    const fs::path shipped = cfg().get_whitelist_file_path();
    run_whitelist_sync({shipped}, shipped, "msgbox_sync_title");
}

void QuelvarApp::run_whitelist_sync(std::vector<fs::path> donor_csv_paths, fs::path target_csv_path,
                                    std::string title_key, QWidget* parent_dialog,
                                    std::function<void(bool)> on_complete) {
    QWidget* parent = parent_dialog ? parent_dialog : threads.root.data();
    std::error_code ec;
    if (!fs::exists(cfg().AC_PATH, ec)) {
        show_plain_error(tr("msgbox_error_title"), tr("msgbox_ac_path_missing", {{"ac_path", cfg().AC_PATH.string()}}),
                         parent);
        return;
    }
    state::WhitelistSync& sync = whitelist_sync;
    if (sync.btn_sync) sync.btn_sync->setEnabled(false);
    log_event("run_whitelist_sync: Creating popup for target=" + target_csv_path.string());

    // OK, or closing the finished popup: the grab goes with the window, then the caller hears.
    auto on_close_clicked = [this, on_complete = std::move(on_complete)] {
        if (QPointer<ui::SyncPopup> popup = whitelist_sync.sync_popup) {
            popup->hide();
            popup->deleteLater();
        }
        if (!on_complete) return;
        try {
            on_complete(whitelist_sync._sync_success);
        } catch (const std::exception& error) {
            log_event(std::string("run_whitelist_sync: on_complete callback error: ") + error.what());
        } catch (...) {
            log_event("run_whitelist_sync: on_complete callback error: unknown error");
        }
    };
    auto* popup = new ui::SyncPopup(parent, {tr(title_key), tr("msgbox_sync_scanning"), tr("btn_ok")},
                                    [on_close_clicked] { run_guarded(on_close_clicked); });
    sync.sync_popup = popup;

    popup->place();
    popup->show();
    popup->activateWindow();
    popup->setFocus(Qt::OtherFocusReason);

    sync._sync_progress.store(0);
    sync._sync_total.store(1);
    sync._sync_completed.store(false);
    sync._sync_success = false;
    sync._sync_result_msg.clear();

    auto* poll = new QTimer(popup);
    poll->setSingleShot(true);
    poll->setInterval(POLL_INTERVAL_MS);
    QObject::connect(poll, &QTimer::timeout, popup, [this, popup, poll] {
        run_guarded([&] {
            state::WhitelistSync& shared = whitelist_sync;
            if (!shared._sync_completed.load(std::memory_order_acquire)) {
                popup->show_progress(shared._sync_progress.load(), shared._sync_total.load());
                poll->start();
                return;
            }
            popup->set_fraction(1.0);
            if (shared.btn_sync) shared.btn_sync->setEnabled(true);
            // Whatever the outcome: a failed update may still have left the list changed.
            load_whitelist_data();
            popup->show_result(shared._sync_result_msg);
            ui::play_app_sound(SYNC_SOUND, ui::sound_alias::POPUP);
        });
    });
    poll->start();

    log_event("run_whitelist_sync: Scheduling thread start");
    // Drawn now, not when the event loop next gets round to it: the build must not start
    // before the user sees the popup.
    QPointer<ui::SyncPopup> drawn(popup);
    QCoreApplication::processEvents();
    if (!drawn) {
        // Its parent went meanwhile: there is nothing left to show a result in.
        if (sync.btn_sync) sync.btn_sync->setEnabled(true);
        return;
    }
    drawn->repaint();
    QTimer::singleShot(THREAD_START_DELAY_MS, drawn.data(),
                       [this, donors = std::move(donor_csv_paths), target = std::move(target_csv_path)] {
                           run_guarded([&] {
                               log_event("run_whitelist_sync: Starting thread now");
                               spawn_worker("whitelist_sync",
                                            [this, donors, target] { _sync_whitelist_worker(donors, target); });
                           });
                       });
}

void QuelvarApp::_sync_whitelist_worker(const std::vector<fs::path>& donor_csv_paths, const fs::path& target_csv_path) {
    state::WhitelistSync& sync = whitelist_sync;
    log_event("sync_whitelist_worker: Thread started (donors=" + quoted_list(donor_csv_paths) +
              ", target=" + target_csv_path.string() + ")");
    // Even a failure that escapes below ends the poll, so the popup always gets its OK button.
    struct Completion {
        std::atomic<bool>& completed;
        ~Completion() { completed.store(true, std::memory_order_release); }
    } completion{sync._sync_completed};

    const auto translate = [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return tr(key, fields);
    };
    const auto is_custom_target = [&] {
        try {
            return target_csv_path.string() == cfg().get_custom_whitelist_file_path().string();
        } catch (const std::exception&) {
            return false;
        }
    };
    const auto fail = [&](const std::string& error_text, bool corrupt_donor) {
        logging::logger()->error("sync_whitelist_worker ERROR: {}", error_text);
        std::error_code ec;
        const bool unreadable_custom_list = corrupt_donor && is_custom_target() && fs::exists(target_csv_path, ec);
        sync._sync_result_msg =
            whitelist::sync_failure_text(translate, unreadable_custom_list, target_csv_path.string(), error_text);
        sync._sync_success = false;
    };

    try {
        whitelist::ListBuildRequest request;
        request.ac_path = cfg().AC_PATH;
        request.donor_csv_paths = donor_csv_paths;
        request.target_csv_path = target_csv_path;
        request.virtual_base_weather = cfg().VIRTUAL_BASE_WEATHER;
        request.kunos_weather_types = cfg().KUNOS_WEATHER_TYPES;
        request.content_rules = &cfg().CONTENT_RULES;
        request.progress_callback = [&sync](std::size_t total) {
            sync._sync_total.store(total);
            sync._sync_progress.fetch_add(1);
        };
        const ordered_json session = get_balance_value("default_session");
        const std::optional<std::int64_t> minutes = values::to_int(session);
        if (!minutes) throw std::runtime_error("default_session is not a whole number: " + values::to_text(session));
        request.default_session_minutes = static_cast<int>(std::clamp<std::int64_t>(*minutes, 0, INT_MAX));
        request.track_limits_sources = race_config::default_track_limits_sources(cfg());

        const whitelist::ListBuildResult result = whitelist::scan_and_merge_whitelist(request);
        sync._sync_result_msg = whitelist::compose_sync_summary(translate, is_custom_target(), result.count,
                                                                result.ignored.size(), result.filter_logs.size());
        sync._sync_success = true;
    } catch (const whitelist::CorruptDonorError& error) {
        fail(error.what(), true);
    } catch (const std::exception& error) {
        fail(error.what(), false);
    } catch (...) {
        fail("unknown error", false);
    }
    sync._sync_completed.store(true, std::memory_order_release);
    log_event("sync_whitelist_worker: Completed");
}

}  // namespace quelvar::app
