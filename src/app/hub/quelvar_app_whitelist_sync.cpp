// The content-list sync on the hub: a modal popup over the parent window, one worker thread
// that runs the list build and publishes its outcome in `whitelist_sync`, the 100 ms poll that
// carries that outcome to the popup, and the popup's close.
#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <memory>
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
#include "app/shell/locale.h"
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

// What the list build's worker works on: copies taken on the UI thread, the texts of the
// language included, and the run it reports to. It reads nothing of the hub, which may be gone
// before the build ends (a closed window does not wait for a scan of the game folder).
struct SyncJob {
    std::vector<fs::path> donors;
    fs::path target;
    fs::path ac_path;
    ordered_json virtual_base_weather;
    ordered_json kunos_weather_types;
    std::shared_ptr<const ordered_json> content_rules;
    race_config::TrackLimitsSources track_limits_sources;
    ordered_json default_session;
    std::string default_session_error;  // why the balance table gave none: the build fails with it
    bool custom_target = false;
    std::shared_ptr<const ordered_json> localization;
    std::string locale;
    std::shared_ptr<state::WhitelistSyncRun> run;
};

SyncJob make_sync_job(const QuelvarApp& app, std::vector<fs::path> donors, fs::path target) {
    SyncJob job;
    const config::Config& cfg = app.cfg();
    job.donors = std::move(donors);
    job.target = std::move(target);
    job.ac_path = cfg.AC_PATH;
    job.virtual_base_weather = cfg.VIRTUAL_BASE_WEATHER;
    job.kunos_weather_types = cfg.KUNOS_WEATHER_TYPES;
    job.content_rules = std::make_shared<const ordered_json>(cfg.CONTENT_RULES);
    job.track_limits_sources = race_config::default_track_limits_sources(cfg);
    try {
        job.default_session = app.get_balance_value("default_session");
    } catch (const std::exception& error) {
        job.default_session_error = error.what();
    } catch (...) {
        job.default_session_error = "unknown error";
    }
    try {
        job.custom_target = job.target.string() == cfg.get_custom_whitelist_file_path().string();
    } catch (const std::exception&) {
        job.custom_target = false;
    }
    job.localization = app.localization();
    job.locale = app.current_locale();
    job.run = app.whitelist_sync.run;
    return job;
}

void run_sync_job(const SyncJob& job) {
    state::WhitelistSyncRun& run = *job.run;
    const fs::path& target_csv_path = job.target;
    log_event("sync_whitelist_worker: Thread started (donors=" + quoted_list(job.donors) +
              ", target=" + target_csv_path.string() + ")");
    // Even a failure that escapes below ends the poll, so the popup always gets its OK button.
    struct Completion {
        std::atomic<bool>& completed;
        ~Completion() { completed.store(true, std::memory_order_release); }
    } completion{run._sync_completed};

    static const ordered_json no_table = ordered_json::object();
    const auto translate = [&job](std::string_view key, const std::map<std::string, std::string>& fields) {
        return locale::translate(job.localization ? *job.localization : no_table, job.locale, key, fields);
    };
    const auto fail = [&](const std::string& error_text, bool corrupt_donor) {
        logging::logger()->error("sync_whitelist_worker ERROR: {}", error_text);
        std::error_code ec;
        const bool unreadable_custom_list = corrupt_donor && job.custom_target && fs::exists(target_csv_path, ec);
        run._sync_result_msg =
            whitelist::sync_failure_text(translate, unreadable_custom_list, target_csv_path.string(), error_text);
        run._sync_success = false;
    };

    try {
        whitelist::ListBuildRequest request;
        request.ac_path = job.ac_path;
        request.donor_csv_paths = job.donors;
        request.target_csv_path = target_csv_path;
        request.virtual_base_weather = job.virtual_base_weather;
        request.kunos_weather_types = job.kunos_weather_types;
        request.content_rules = job.content_rules.get();
        request.progress_callback = [&run](std::size_t total) {
            run._sync_total.store(total);
            run._sync_progress.fetch_add(1);
        };
        if (!job.default_session_error.empty()) throw std::runtime_error(job.default_session_error);
        const std::optional<std::int64_t> minutes = values::to_int(job.default_session);
        if (!minutes)
            throw std::runtime_error("default_session is not a whole number: " + values::to_text(job.default_session));
        request.default_session_minutes = static_cast<int>(std::clamp<std::int64_t>(*minutes, 0, INT_MAX));
        request.track_limits_sources = job.track_limits_sources;

        const whitelist::ListBuildResult result = whitelist::scan_and_merge_whitelist(request);
        run._sync_result_msg = whitelist::compose_sync_summary(translate, job.custom_target, result.count,
                                                               result.ignored.size(), result.filter_logs.size());
        run._sync_success = true;
    } catch (const whitelist::CorruptDonorError& error) {
        fail(error.what(), true);
    } catch (const std::exception& error) {
        fail(error.what(), false);
    } catch (...) {
        fail("unknown error", false);
    }
    run._sync_completed.store(true, std::memory_order_release);
    log_event("sync_whitelist_worker: Completed");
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
    // This popup's own run: a later sync's does not change what this one shows.
    sync.run = std::make_shared<state::WhitelistSyncRun>();
    const std::shared_ptr<state::WhitelistSyncRun> run = sync.run;
    log_event("run_whitelist_sync: Creating popup for target=" + target_csv_path.string());

    // OK, or closing the finished popup: the grab goes with the window, then the caller hears.
    auto on_close_clicked = [this, run, on_complete = std::move(on_complete)] {
        if (QPointer<ui::SyncPopup> popup = whitelist_sync.sync_popup) {
            popup->hide();
            popup->deleteLater();
        }
        if (!on_complete) return;
        try {
            on_complete(run->_sync_success);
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


    auto* poll = new QTimer(popup);
    poll->setSingleShot(true);
    poll->setInterval(POLL_INTERVAL_MS);
    QObject::connect(poll, &QTimer::timeout, popup, [this, popup, poll, run] {
        run_guarded([&] {
            if (!run->_sync_completed.load(std::memory_order_acquire)) {
                popup->show_progress(run->_sync_progress.load(), run->_sync_total.load());
                poll->start();
                return;
            }
            popup->set_fraction(1.0);
            if (whitelist_sync.btn_sync) whitelist_sync.btn_sync->setEnabled(true);
            // Whatever the outcome: a failed update may still have left the list changed.
            load_whitelist_data();
            popup->show_result(run->_sync_result_msg);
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
                                            [job = make_sync_job(*this, donors, target)] { run_sync_job(job); });
                           });
                       });
}

void QuelvarApp::_sync_whitelist_worker(const std::vector<fs::path>& donor_csv_paths, const fs::path& target_csv_path) {
    run_sync_job(make_sync_job(*this, donor_csv_paths, target_csv_path));
}

}  // namespace quelvar::app
