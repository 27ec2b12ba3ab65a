// The mode screens in the content column: each built once, when first needed, stacked, raised
// under the transition cover when their mode comes up, lowered when it goes; a hidden screen is
// never redrawn, only marked dirty.
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

#include <QWidget>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/content_switch_rules.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/screen_factories.h"
#include "app/shell/app_log.h"
#include "config/competition_gate.h"
#include "config/constants.h"
#include "core/log/logger.h"

namespace quelvar::app {

namespace mw = main_window;

namespace {

bool has_transition_flag(std::string_view screen_id) {
    for (const auto id : mw::TRANSITION_SCREENS)
        if (id == screen_id) return true;
    return false;
}

// The slot reveals draw on the tournament, knockout and high-stakes screens only while they are shown;
// without a screen there is nothing of the window's to follow.
void set_screen_visible(QuelvarApp& app, state::ModeScreenSlot& slot, std::string_view screen_id, bool visible) {
    slot.visible = visible;
    if (screen_id == "tournament" && slot.frame) app.spin.custom_tk_tournament_visible = visible;
    if (screen_id == "high_stakes" && slot.frame) app.spin.custom_tk_high_stakes_visible = visible;
    if (screen_id == "knockout" && slot.frame) app.spin.custom_tk_knockout_visible = visible;
}

}  // namespace

void UIMixin::initialize_custom_tk_frame(std::string_view screen_id) {
    QuelvarApp& app = self();
    const std::string id(screen_id);
    const bool is_gate = screen_id == mw::CHECK_OVERLAY_SCREEN;
    state::ModeScreenSlot& slot = app.main_window.screens[id];
    slot = {};
    if (!is_gate) custom_tk_dirty(id) = true;
    const std::string subject = mw::screen_log_subject(id);
    if (screen_id == "competition" && !config::competition_enabled()) {
        slot.ui_impl = "disabled";
        return;
    }
    if (!is_gate) slot.ui_impl = "qt";
    const auto unavailable = [&](const std::string& why) {
        if (!is_gate) slot.ui_impl = "unavailable";
        app.log_event(subject + ": unavailable (" + why + ")");
    };
    const mw::ScreenFactories factories = mw::current_screen_factories();
    const auto found = factories.find(id);
    if (found == factories.end() || !found->second.build) {
        unavailable("Qt import failed: no screen is built in for this mode");
        return;
    }
    if (found->second.is_available && !found->second.is_available()) {
        unavailable("Qt is not installed or incomplete");
        return;
    }
    // A returning player sees one screen of the seven: each widget tree is built when its screen
    // is first needed, with the factory chosen now.
    slot.enabled = true;
    slot.build = [&app, id, build = found->second.build] {
        state::ModeScreenSlot& pending = app.main_window.screens[id];
        const bool gate = id == mw::CHECK_OVERLAY_SCREEN;
        QWidget* frame = nullptr;
        try {
            mw::ModeScreenParts parts = build(app.main_window.presenter->content_panel(), app);
            frame = parts.frame;
            if (!parts.frame) throw std::runtime_error("the screen built no frame");
            app.main_window.presenter->stack_screen(id, parts.frame);
            pending.frame = parts.frame;
            pending.refresh_all = std::move(parts.refresh_all);
            pending.refresh_with_context = std::move(parts.refresh_with_context);
            pending.refresh_section = std::move(parts.refresh_section);
            // Whatever the build drew, the first show draws the screen from the hub's state.
            if (!gate) app.custom_tk_dirty(id) = true;
        } catch (const std::exception& error) {
            delete frame;
            pending.frame = nullptr;
            pending.enabled = false;
            if (!gate) pending.ui_impl = "unavailable";
            app.log_event(mw::screen_log_subject(id) + ": unavailable (Qt initialization failed: " + error.what() + ")");
        }
    };
    app.log_event(subject + ": qt");
}

QWidget* UIMixin::ensure_custom_tk_frame(std::string_view screen_id) {
    QuelvarApp& app = self();
    const auto found = app.main_window.screens.find(screen_id);
    if (found == app.main_window.screens.end()) return nullptr;
    state::ModeScreenSlot& slot = found->second;
    if (!slot.frame && slot.build && app.main_window.presenter && app.main_window.presenter->content_panel()) {
        // Taken first: a build that reaches this screen again finds it in the making, not twice.
        const std::function<void()> build = std::exchange(slot.build, {});
        build();
    }
    return slot.frame;
}

bool UIMixin::is_custom_tk_active(std::string_view screen_id) const {
    const auto& screens = self().main_window.screens;
    const auto found = screens.find(screen_id);
    return found != screens.end() && found->second.enabled && (found->second.frame || found->second.build);
}

bool& UIMixin::custom_tk_dirty(std::string_view screen_id) {
    QuelvarApp& app = self();
    if (screen_id == "tournament") return app.tournament_screen.custom_tk_tournament_dirty;
    if (screen_id == "academy") return app.tournament_screen.custom_tk_academy_dirty;
    if (screen_id == "knockout") return app.mode_screens.custom_tk_knockout_dirty;
    if (screen_id == "high_stakes") return app.mode_screens.custom_tk_high_stakes_dirty;
    if (screen_id == "achievements") return app.mode_screens.custom_tk_achievements_dirty;
    if (screen_id == "competition") return app.main_window.custom_tk_competition_dirty;
    // The set-up screen has no dirty flag: it is redrawn on every show.
    static bool redrawn_on_every_show;
    redrawn_on_every_show = true;
    return redrawn_on_every_show;
}

void UIMixin::hide_custom_tk_frame(std::string_view screen_id) {
    QuelvarApp& app = self();
    state::ModeScreenSlot& slot = app.main_window.screens[std::string(screen_id)];
    if (slot.frame && app.main_window.presenter) app.main_window.presenter->lower_screen(screen_id);
    set_screen_visible(app, slot, screen_id, false);
}

void UIMixin::show_custom_tk_frame(std::string_view screen_id) {
    QuelvarApp& app = self();
    const std::string id(screen_id);
    state::ModeScreenSlot& slot = app.main_window.screens[id];
    mw::MainWindowPresenter& presenter = *app.main_window.presenter;
    if (!ensure_custom_tk_frame(id)) return;

    if (screen_id == mw::CHECK_OVERLAY_SCREEN) {
        // The set-up screen shows without the cover and is redrawn every time.
        presenter.raise_screen(id);
        slot.visible = true;
        refresh_check_overlay_screen();
        return;
    }
    const mw::ScreenShowPlan plan = mw::plan_screen_show({true, slot.visible, true, custom_tk_dirty(id)});
    if (plan.kind == mw::ScreenShowKind::lift_only) {
        presenter.raise_screen(id);
        hide_mode_transition_cover();
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    show_mode_transition_cover();
    // A show that fails half way must not leave the column covered for good: the cover comes
    // down, the failure is logged, and the window stays usable.
    try {
        presenter.raise_cover();
        set_screen_visible(app, slot, id, true);
        if (has_transition_flag(id)) presenter.transition_cover().set_showing_mode_transition(id, true);
        if (plan.refresh) {
            if (screen_id == "academy") {
                app.refresh_academy_state();
            } else if (screen_id == "high_stakes") {
                app.refresh_high_stakes_shell_state();
            } else if (screen_id == "knockout") {
                app.update_knockout_test_shell();
            } else {
                refresh_custom_tk_frame(id, true);
            }
        }
        presenter.raise_screen(id);
        presenter.raise_cover();
        if (screen_id == "tournament" || screen_id == "academy") force_mode_transition_redraw_under_cover(id);
        if (has_transition_flag(id)) {
            schedule_mode_transition_cover_hide([&app, id] {
                if (app.main_window.presenter) app.main_window.presenter->transition_cover().set_showing_mode_transition(id, false);
            });
        } else {
            schedule_mode_transition_cover_hide();
        }
        if (screen_id == "competition") {
            // What changed while it was hidden (another preset, a finished result) reaches
            // Submit now, not with the next status write.
            app.update_competition_submit_button_state();
            _maybe_show_competition_info_first_time();
            // Results accepted since the last look count for the achievements now.
            app.update_achievement_competition_accepted_results();
        }
    } catch (const std::exception& error) {
        hide_mode_transition_cover();
        logging::logger()->error("Showing the " + id + " screen failed; the cover is taken down: " + error.what());
        return;
    }
    const double elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const std::string what = screen_id == "competition" ? "packed=False" : (plan.refresh ? "refreshed=True" : "refreshed=False");
    app.log_event("timing Qt " + mw::screen_title(id) + " show: " + what + " elapsed=" +
                  std::to_string(static_cast<long long>(std::llround(elapsed_ms))) + "ms");
}

void UIMixin::refresh_custom_tk_frame(std::string_view screen_id, bool force, const nlohmann::ordered_json* context) {
    QuelvarApp& app = self();
    const auto found = app.main_window.screens.find(screen_id);
    if (found == app.main_window.screens.end()) return;
    if (!found->second.frame) {
        // Not built yet: it draws itself whole when first shown.
        if (found->second.build) custom_tk_dirty(screen_id) = true;
        return;
    }
    state::ModeScreenSlot& slot = found->second;
    const bool transition = app.main_window.presenter &&
                            app.main_window.presenter->transition_cover().showing_mode_transition(screen_id);
    mw::ScreenRefreshState state;
    state.exists = true;
    state.refresh_suspended = screen_id == "tournament" && app.main_window._tournament_refresh_suspended;
    state.placed = true;
    state.visible = slot.visible;
    state.dirty = custom_tk_dirty(screen_id);
    state.force = force;
    state.context_given = screen_id == "academy" && context != nullptr;
    state.mode_is_current = app.tournament.main_menu_mode == screen_id && screen_id != "competition";
    state.showing_mode_transition = transition;
    const mw::ScreenRefreshPlan plan = mw::plan_screen_refresh(state);
    if (plan.action == mw::ScreenRefreshAction::mark_dirty) {
        custom_tk_dirty(screen_id) = true;
        return;
    }
    if (plan.action != mw::ScreenRefreshAction::redraw) return;
    if (context && slot.refresh_with_context) {
        slot.refresh_with_context(*context);
    } else if (slot.refresh_all) {
        slot.refresh_all();
    }
    custom_tk_dirty(screen_id) = false;
    if (plan.hide_cover) hide_mode_transition_cover();
}

void UIMixin::refresh_custom_tk_competition_frame(std::string_view scope, bool force) {
    QuelvarApp& app = self();
    const auto found = app.main_window.screens.find(std::string_view("competition"));
    if (found == app.main_window.screens.end() || !found->second.frame) return;
    state::ModeScreenSlot& slot = found->second;
    if (!slot.visible) {
        custom_tk_dirty("competition") = true;
        return;
    }
    if (slot.refresh_section && slot.refresh_section(scope)) return;
    // A scope that names no section of the screen redraws it whole, clean or not.
    refresh_custom_tk_frame("competition", force || scope != "all");
}

}  // namespace quelvar::app
