// The history window on the hub: opened on its loading line over the main window, the channel's
// lists loaded on a worker, and the finish on the UI thread that reconciles the local history
// with them and fills the window. The finish always comes, also after the worker failed, so the
// window never stays on its loading line; it changes nothing once the player closed the window.
#include <exception>
#include <map>
#include <string>
#include <utility>

#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/screens/competition/competition_history_presenter.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {
namespace quelvar_app_competition_history_dialog {

using ordered_json = nlohmann::ordered_json;
namespace cs = competition_screen;
namespace ch = ui::competition_history;

// The window still open over the main window, if any; one closing is already on its way out.
cs::CompetitionHistoryPresenter* open_presenter(const QuelvarApp& app) {
    QWidget* root = app.threads.root.data();
    if (!root) return nullptr;
    for (auto* dialog : root->findChildren<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME, Qt::FindDirectChildrenOnly)) {
        cs::CompetitionHistoryPresenter* presenter = cs::history_presenter_of(dialog);
        if (presenter && presenter->is_open()) return presenter;
    }
    return nullptr;
}

cs::HistoryHooks hub_history_hooks(QuelvarApp& app) {
    QuelvarApp* hub = &app;
    cs::HistoryHooks hooks;
    hooks.tr = [hub](std::string_view key, const std::map<std::string, std::string>& fields) {
        return hub->tr(key, fields);
    };
    hooks.get_competition_restore_request_ui_state = [hub](const std::string& id) {
        return hub->get_competition_restore_request_ui_state(id);
    };
    hooks.request_competition_restore = [hub](const ordered_json& record, cs::RestoreControls controls) {
        // The row's button and status line are the presenter's to write, as they resize the row;
        // the answer's box stands over the history window.
        cs::CompetitionHistoryPresenter* presenter = controls.presenter();
        ch::CompetitionHistoryDialog* dialog = presenter ? presenter->dialog() : nullptr;
        hub->request_competition_restore(
            record, nullptr, nullptr, [controls](bool request_open) { controls.finish(request_open); }, dialog);
    };
    return hooks;
}

void finish_history_load(QuelvarApp& app, const QPointer<cs::CompetitionHistoryPresenter>& presenter,
                         const std::string& channel_id, const competition::HistoryLoad& load) {
    // Closed during the load: nothing is reconciled, nothing saved.
    if (!presenter || !presenter->is_open()) return;
    const competition::HistoryReconciliation reconciled = app.reconcile_competition_history_with_backend(channel_id, load);
    presenter->populate(reconciled.history, reconciled.restore_map, load.strikes_list);
    if (reconciled.history_changed) app.update_achievement_competition_accepted_results();
    if (reconciled.refresh_leaderboard) app.refresh_competition_leaderboard(true);
}

}  // namespace quelvar_app_competition_history_dialog

namespace history_dialog = quelvar_app_competition_history_dialog;

void CompetitionModeMixin::open_competition_history_dialog() {
    QuelvarApp& app = self();
    const std::string channel_id = get_primary_competition_channel().first;
    if (channel_id.empty()) {
        std::ignore = ui::showinfo(app.tr("competition_history_title"), app.tr("competition_history_empty"),
                                   app.threads.root.data());
        return;
    }
    if (competition_screen::CompetitionHistoryPresenter* open = history_dialog::open_presenter(app)) {
        open->bring_forward();
        return;
    }
    QPointer<competition_screen::CompetitionHistoryPresenter> presenter =
        competition_screen::CompetitionHistoryPresenter::open(app.threads.root.data(),
                                                               history_dialog::hub_history_hooks(app));
    spawn_worker("CompetitionHistoryLoad", [hand_back = HubHandBack(app, app.lifetime_context()), presenter,
                                            channel_id, history = get_competition_submission_history(channel_id),
                                            client = get_competition_backend_client()] {
        competition::HistoryLoad load;
        // Whatever goes wrong, the window hears back: it then shows what the program already
        // knew, as after a load whose every call failed, instead of its loading line for good.
        try {
            load = _fetch_competition_history(channel_id, history, client);
        } catch (const std::exception& error) {
            load = competition::HistoryLoad();
            app::log_event(std::string("Competition history load failed | error=") + error.what());
        } catch (...) {
            load = competition::HistoryLoad();
            app::log_event("Competition history load failed | error=unknown");
        }
        hand_back.post([presenter, channel_id, load = std::move(load)](QuelvarApp& hub) {
            history_dialog::finish_history_load(hub, presenter, channel_id, load);
        });
    });
}

competition::HistoryLoad CompetitionModeMixin::_fetch_competition_history(const std::string& channel_id,
                                                                          const ordered_json& history,
                                                                          const competition::BackendClient& client) {
    const competition::BackendAnswer board =
        competition::fetch_competition_leaderboard(client, competition::LEADERBOARD_DEFAULT_LIMIT, {}, {}, channel_id);
    const competition::BackendAnswer rejected = competition::fetch_rejected_submissions(client, channel_id);
    const competition::BackendAnswer restorable = competition::fetch_restorable_submissions(client, channel_id);
    const competition::BackendAnswer strikes = competition::fetch_strikes(client, channel_id);
    competition::HistoryLoad load = competition::assemble_history_load(board, rejected, restorable, strikes);
    // The board answers a channel's best rows up to its limit; older accepted entries are looked
    // up by id, so that being past the limit is never taken for being hidden.
    for (const ordered_json& ids : competition::off_board_accepted_id_batches(history, load)) {
        const competition::BackendAnswer found = competition::fetch_competition_leaderboard_by_submission_ids(client, ids);
        if (!found.success) {
            // What could not be looked at is not known to be gone: nothing is hidden this time.
            load.lb_lookup_success = false;
            break;
        }
        competition::add_board_rows(load, found.data);
    }
    return load;
}

}  // namespace quelvar::app
