// The competition bridge's background refresh on the hub: at most one worker fetches the
// leaderboards the bridge lessons need while the academy view never waits; requests during a run
// come back as one rerun, and while the backend is away one retry fires every 8000 ms.
#include <exception>
#include <memory>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/whitelist/rows.h"

namespace quelvar::app {

std::vector<academy::BridgeServerCheck> AcademyModeMixin::get_academy_bridge_server_checks() const {
    return academy::get_academy_bridge_server_checks(self().data.academy_lessons, QuelvarApp::get_competition_preset_id());
}

void AcademyModeMixin::request_academy_bridge_background_refresh(std::string_view reason) {
    QuelvarApp& app = self();
    state::Academy& a = app.academy;
    const std::shared_ptr<academy::BridgeRecordSource> source = a.academy_bridge_record_source;
    if (source->is_supabase_circuit_open()) {
        schedule_academy_bridge_server_retry_if_needed();
        return;
    }
    if (a.academy_bridge_background_refresh_in_progress) {
        a.academy_bridge_background_refresh_requested = true;
        return;
    }
    a.academy_bridge_background_refresh_in_progress = true;
    a.academy_bridge_background_refresh_requested = false;
    app.log_academy_event("Academy bridge background refresh queued reason=" +
                          (reason.empty() ? std::string("-") : std::string(reason)));
    // The catalogue is the UI thread's: the worker gets its checks already drawn from it.
    std::string run_reason = reason.empty() ? std::string(academy::ACADEMY_BRIDGE_DEFAULT_REASON) : std::string(reason);
    // The run uses the hub's flags, log and retry throughout: the hub joins it before it goes,
    // its transfer cut then by the client's cancel flag.
    std::ignore = app.threads.hub_workers.spawn(
        "AcademyBridgeRefresh",
        [this, run_reason = std::move(run_reason), source, checks = get_academy_bridge_server_checks()] {
            _refresh_academy_bridge_progress_background(run_reason, source, checks);
        });
}

void AcademyModeMixin::_refresh_academy_bridge_progress_background(
    std::string reason, std::shared_ptr<academy::BridgeRecordSource> source,
    std::vector<academy::BridgeServerCheck> checks) {
    QuelvarApp& app = self();
    academy::BridgeRefreshCounts counts;
    // Whatever goes wrong in a look-up, the finish still runs: without it the refresh would stay
    // "in progress" and every later request would only ask for a rerun that never comes.
    try {
        const std::string channel = values::trim(source->get_primary_competition_channel().first.value_or(""));
        counts = academy::run_academy_bridge_server_checks(channel, checks, *source, academy_bridge_flags(),
                                                           [this] { schedule_academy_bridge_server_retry_if_needed(); });
    } catch (const std::exception& error) {
        ++counts.failed;
        app.log_academy_event(std::string("Academy bridge background refresh failed: ") + error.what());
    } catch (...) {
        ++counts.failed;
        app.log_academy_event("Academy bridge background refresh failed: unknown error");
    }
    HubHandBack(app, app.lifetime_context())
        .post([reason = std::move(reason), count = checks.size(), counts](QuelvarApp& hub) {
            hub.finish_academy_bridge_background_refresh(reason, count, counts);
        });
}

void AcademyModeMixin::finish_academy_bridge_background_refresh(const std::string& reason, std::size_t check_count,
                                                                const academy::BridgeRefreshCounts& counts) {
    QuelvarApp& app = self();
    state::Academy& a = app.academy;
    a.academy_bridge_background_refresh_in_progress = false;
    const bool rerun_requested = a.academy_bridge_background_refresh_requested.exchange(false);
    const academy::BridgeFinishPlan plan = academy::plan_academy_bridge_finish(
        reason, check_count, counts, rerun_requested,
        whitelist::normalize_main_menu_mode(app.tournament.main_menu_mode) == "academy",
        a.academy_bridge_record_source->is_supabase_circuit_open());
    app.log_academy_event(plan.log_line);
    if (plan.refresh_view) refresh_academy_state();
    if (plan.rerun) {
        request_academy_bridge_background_refresh(academy::ACADEMY_BRIDGE_RERUN_REASON);
    } else if (plan.arm_retry) {
        schedule_academy_bridge_server_retry_if_needed();
    }
}

void AcademyModeMixin::schedule_academy_bridge_server_retry_if_needed() {
    QuelvarApp& app = self();
    // Test and set in one step: the worker and the UI thread may both get here.
    if (app.academy.academy_bridge_server_retry_scheduled.exchange(true)) return;
    app.log_academy_event("Academy bridge server retry scheduled delay_ms=" +
                          std::to_string(academy::ACADEMY_BRIDGE_RETRY_DELAY_MS));
    HubHandBack back(app, app.lifetime_context());
    app.run_on_ui_thread([back] { back.post([](QuelvarApp& hub) { hub.run_scheduled_academy_bridge_server_retry(); }); },
                         academy::ACADEMY_BRIDGE_RETRY_DELAY_MS);
}

void AcademyModeMixin::run_scheduled_academy_bridge_server_retry() {
    QuelvarApp& app = self();
    app.academy.academy_bridge_server_retry_scheduled = false;
    if (whitelist::normalize_main_menu_mode(app.tournament.main_menu_mode) != "academy") {
        app.log_academy_event("Academy bridge server retry skipped reason=not_academy_mode");
        return;
    }
    app.log_academy_event("Academy bridge server retry running");
    refresh_academy_state();
}

}  // namespace quelvar::app
