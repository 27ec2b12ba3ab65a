// The window's texts: the look-up every caller uses, the captions composed from it, and the
// pass that re-texts the whole window after a change of language.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/dialogs/settings/settings_presenter.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "app/screens/main_window/caption_rules.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/menu_rules.h"
#include "app/screens/main_window/presenter_inputs.h"
#include "app/shell/locale.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "services/profile/local_profile.h"
#include "services/rules/preset_progress.h"

namespace quelvar::app {

namespace mw = main_window;

std::string UIMixin::tr(std::string_view key, const std::map<std::string, std::string>& fields) const {
    // Both branches lvalues: a temporary on one side would copy the whole table on every call.
    static const ordered_json no_table = ordered_json::object();
    const auto table = self().localization();
    return locale::translate(table ? *table : no_table, self().current_locale(), key, fields);
}

std::string UIMixin::get_main_menu_button_text(std::string_view mode_id) const {
    const QuelvarApp& app = self();
    const std::string progress = mode_id == "achievements" ? app.get_achievements_menu_progress_text() : std::string();
    return mw::main_menu_button_text(mode_id, mw::translator(app), progress);
}

std::string UIMixin::get_roll_button_text() const {
    const QuelvarApp& app = self();
    const auto lookup = [&app](std::string_view key) { return app.get_balance_value(key); };
    mw::RollCaptionState state;
    state.coop_mode_active = app.coop.coop_mode_active;
    if (state.coop_mode_active) state.coop_spin_charges = rules::get_coop_spin_charges(lookup);
    state.spin_mode = app.tournament.spin_mode;
    state.remaining_spins = app.tournament.remaining_spins;
    return mw::roll_button_text(state, mw::translator(app));
}

std::string UIMixin::get_joker_button_text() const {
    const QuelvarApp& app = self();
    const std::int64_t max_charges = app.get_balance_value("joker_max_charges").get<std::int64_t>();
    return mw::joker_button_text(app.get_joker_available_count(), max_charges, mw::translator(app));
}

void UIMixin::on_name_change() {
    QuelvarApp& app = self();
    const std::string current = app.vars.name.get();
    const std::string normalized = profile::normalize_player_name(current);
    // Setting it notifies once more; that pass finds nothing to change.
    if (normalized != current) {
        app.vars.name.set(normalized);
        return;
    }
    // The nickname field shows the variable: a name set from elsewhere (a renamed profile, a
    // loaded preset) reaches it now, not at the next refresh of the tab bar.
    if (mw::MainWindowPresenter* presenter = app.main_window.presenter.get()) presenter->refresh_tab_bar_nickname();
}

void UIMixin::apply_localization() {
    QuelvarApp& app = self();
    const bool starting = app.startup.startup_progress_loading;
    mw::MainWindowPresenter* presenter = app.main_window.presenter.get();
    // Taken before the screens' refreshes write their own statuses over it.
    const state::Competition::StatusWrite submit_status = app.competition.competition_status_last;
    // Each step on its own: one that fails is logged, and the rest of the window still changes
    // language instead of staying half in the old one.
    std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"window texts", [&] { if (presenter) presenter->retext_window(); }},
        {"settings dialog", [&] {
             if (auto* dialog = settings_dialog::presenter_of(app.settings.settings_dialog.data()))
                 dialog->refresh_localization();
         }},
        {"information dialogs", [&] { if (presenter) presenter->retext_information_dialogs(); }},
        {"overlay set-up screen", [&] {
             if (is_custom_tk_check_overlay_active()) {
                 refresh_check_overlay_screen();
             } else {
                 app.refresh_check_overlay_status();
             }
         }},
        {"status block", [&] { app.refresh_update_status_block(); }},
        {"mode buttons", [&] { if (presenter) presenter->retext_mode_buttons(); }},
        {"difficulty list", [&] { refresh_global_difficulty_dropdown(); }},
        {"knockout screen", [&] {
             custom_tk_dirty("knockout") = true;
             refresh_custom_tk_knockout_frame(true);
         }},
        {"achievements screen", [&] { refresh_custom_tk_achievements_frame(true); }},
        {"academy screen", [&] {
             custom_tk_dirty("academy") = true;
             if (!starting) app.refresh_academy_state();
         }},
        {"high-stakes screen", [&] {
             custom_tk_dirty("high_stakes") = true;
             if (!starting) {
                 app.refresh_high_stakes_shell_state();
             } else {
                 refresh_custom_tk_high_stakes_frame(true);
             }
         }},
        {"competition user", [&] { app.update_competition_user_display(); }},
        {"competition screen", [&] {
             custom_tk_dirty("competition") = true;
             refresh_custom_tk_competition_frame("all", true);
         }},
        {"tournament screen", [&] {
             custom_tk_dirty("tournament") = true;
             refresh_custom_tk_tournament_frame(true);
         }},
        {"waiting overlay", [&] { if (presenter) presenter->retext_waiting_overlay(); }},
        {"commentary", [&] { app.refresh_gacha_comment_display(); }},
        {"score table", [&] { app.update_score_table(); }},
        {"stats", [&] { app.update_stats_label(); }},
        {"menu", [&] { update_main_menu_buttons(); }},
        {"preset buttons", [&] { app.update_preset_buttons(); }},
        {"spin buttons", [&] { app.update_spin_buttons(); }},
        {"leaderboard tabs", [&] { app.sync_leaderboard_notebook(); }},
        {"competition leaderboard tabs", [&] { app.sync_competition_leaderboard_notebook(); }},
        {"weather modes", [&] { app.update_weather_mode_buttons(); }},
        {"start race", [&] { app.update_start_race_visibility(); }},
        {"side panel", [&] { app.update_tournament_side_panel_visibility(); }},
        {"main content", [&] { if (!starting) update_main_content_mode(); }},
        {"waiting overlay visibility", [&] { app.update_interstitial_visibility(); }},
        {"competition summary", [&] { app.update_competition_summary(); }},
        {"competition submission", [&] { app.update_competition_submission_status(); }},
        {"competition access", [&] { app.update_competition_access_state(); }},
        // While the hub is being built, the profile panel's refresh (asked for once the career
        // is loaded, before anything is shown) draws the strip from the loaded progress.
        {"medals", [&] { if (!app.startup.refreshes.batching()) app.render_profile_medal_strip(); }},
        {"academy state", [&] { if (!starting) app.refresh_academy_state(); }},
        // Last: the open submit dialog's title, caption, buttons and the status it showed.
        {"competition submit dialog", [&] {
             if (competition_submit::open_presenter(app))
                 app.update_competition_status(submit_status.key, submit_status.fields, submit_status.text);
         }},
    };
    for (const auto& [name, step] : steps) {
        try {
            step();
        } catch (const std::exception& error) {
            logging::logger()->error(std::string("Localization step failed (") + name + "): " + error.what());
        } catch (...) {
            logging::logger()->error(std::string("Localization step failed (") + name + ")");
        }
    }
}

void UIMixin::refresh_after_whitelist_change() {
    QuelvarApp& app = self();
    app.load_whitelist_data();
    std::ignore = app.refresh_whitelist_integrity_state();
    // Co-op is left when the new list no longer allows it.
    if (!app.is_coop_whitelist_eligible() && app.coop.coop_mode_active) app.select_tournament_tab("solo");
    update_main_content_mode();
    app.update_spin_buttons();
    app.update_competition_summary();
    refresh_custom_tk_tournament_frame(true);
    refresh_custom_tk_knockout_frame(true);
    refresh_custom_tk_high_stakes_frame(true);
}

}  // namespace quelvar::app
