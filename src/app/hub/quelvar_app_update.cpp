// The hub's update check: started once after start-up, downloaded on a worker, decided and
// shown on the UI thread; the update line opens the release page.
#include <chrono>
#include <memory>

#include <QLabel>
#include <QString>

#include "app/hub/quelvar_app.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "platform/url_opener.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

void QuelvarApp::refresh_update_status_block() {
    if (!widgets.lbl_app_version_current) return;
    widgets.lbl_app_version_current->setText(
        QString::fromUtf8(config::VERSION.data(), static_cast<qsizetype>(config::VERSION.size())));
    if (!widgets.lbl_app_version_latest) return;
    const bool announced =
        !values::trim(update.update_latest_version).empty() && !values::trim(update.update_release_url).empty();
    widgets.lbl_app_version_latest->setText(announced ? QString::fromStdString(tr("update_available")) : QString());
}

void QuelvarApp::open_update_release_page() {
    const std::string url = values::trim(update.update_release_url);
    if (url.empty()) return;
    ui::play_app_sound(ui::BUTTON_CLICK_SOUND, ui::sound_alias::BTN_CLICK);
    // Only web pages go to the browser, whatever ended up in the field.
    if (!net::is_web_address(url)) {
        log_event("Failed to open update page: not a web address: " + url);
        return;
    }
    try {
        platform::open_url(url);  // a browser that does not start is not our failure to report
    } catch (const std::exception& error) {
        log_event(std::string("Failed to open update page: ") + error.what());
    }
}

void QuelvarApp::check_for_updates_on_startup() {
    refresh_update_status_block();
    const std::string& manifest_url = cfg_->UPDATE_MANIFEST_URL();
    if (!cfg_->UPDATES_ENABLED() || manifest_url.empty()) return;

    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::string request_url = net::manifest_request_url(manifest_url, now.count()).value_or(manifest_url);
    // The worker touches nothing of the hub: it reads its own copies and hands the outcome over.
    spawn_worker("UpdateCheck", [dispatcher = threads.ui_dispatch, request_url, this] {
        auto outcome = std::make_shared<net::FetchOutcome>(net::fetch_manifest(request_url));
        dispatcher->run_on_ui_thread([this, outcome] { finish_update_check(*outcome); });
    });
}

void QuelvarApp::finish_update_check(const net::FetchOutcome& outcome) {
    if (!outcome.success) {
        log_event("Update check failed: " + outcome.error);
        return;
    }
    const net::UpdateAnnouncement announcement =
        net::decide_update(outcome.manifest, cfg_->BUILD_CHANNEL(), config::VERSION, cfg_->RELEASE_PAGE_URL());
    refresh_whitelist_integrity_state();
    update.update_latest_version = announcement.latest_version;
    update.update_release_url = announcement.release_url;
    refresh_update_status_block();
}

}  // namespace quelvar::app
