/*
 * Turns application state into the record the bar shows, and a tab click into an action, without
 * touching a widget or keeping state. decide_mode_tab_bar_view first settles the active tab
 * through active_mode_tab, and the tabs' active flags and the visibility of both zones follow from
 * it. tab_click_action tests the same two eligibility flags that lock the tabs there.
 */
#include "ui/widgets/mode_tab_bar_rules.h"

namespace quelvar::ui {

std::string active_mode_tab(std::string_view main_menu_mode, bool coop_mode_active) {
    if (main_menu_mode == "tournament") return std::string(coop_mode_active ? TAB_COOP : TAB_SOLO);
    if (main_menu_mode == "competition") return std::string(TAB_COMPETITION);
    return {};
}

ModeTabBarView decide_mode_tab_bar_view(const ModeTabBarState& state, const Translator& tr) {
    ModeTabBarView view;
    view.active_tab = active_mode_tab(state.main_menu_mode, state.coop_mode_active);
    // No tab may switch the surface while a race waits for its result or the reels turn.
    const bool race_active = state.awaiting_race_result || state.spin_animation_active;

    // Appends to view.tabs, so the order of the calls is the order in the record. It reads
    // view.active_tab, which must be set before; an empty one matches none of the ids.
    auto tab = [&](std::string_view id, std::string label, bool locked, std::string lock_tooltip) {
        ModeTabView entry;
        entry.id = std::string(id);
        entry.label = std::move(label);
        entry.active = view.active_tab == id;
        entry.enabled = !locked && !race_active;
        // A lock and a race both disable the tab, but only a lock explains itself. During a spin
        // an eligible Co-op tab is disabled with no tooltip, an ineligible one is disabled with
        // it.
        if (locked) entry.lock_tooltip = std::move(lock_tooltip);
        view.tabs.push_back(std::move(entry));
    };
    tab(TAB_SOLO, tr("coop_mode_solo"), false, {});
    tab(TAB_COOP, tr("coop_mode_coop"), !state.coop_whitelist_eligible, tr("coop_custom_mode_disabled_tooltip"));
    if (state.competition_built) {
        tab(TAB_COMPETITION, tr("main_menu_competition"), !state.competition_preset_eligible,
            tr("competition_pro_only_tooltip"));
    }

    const bool tournament_shown = view.active_tab == TAB_SOLO || view.active_tab == TAB_COOP;
    view.nickname.shown = tournament_shown;
    view.nickname.label = tr("label_nickname");
    view.nickname.text = state.nickname;
    // A co-op session holds the name its codes carry; a solo tournament keeps the name it began with.
    const bool name_locked = state.coop_mode_active ? state.coop_nickname_locked
                                                    : state.tournament_started || state.awaiting_race_result;
    view.nickname.editable = !name_locked;

    if (state.competition_built) {
        CompetitionZoneView zone;
        zone.shown = view.active_tab == TAB_COMPETITION;
        zone.user_display = state.competition_user_display;
        zone.reset_text = tr("competition_reset_channel");
        zone.history_text = tr("competition_history");
        zone.channel_linked = !state.primary_channel_id.empty();
        view.competition = std::move(zone);
    }
    return view;
}

// Solo and Co-op share one action, so the caller also needs the tab id to tell them apart. An
// unknown id gives none. Race state is not considered here; it acts through the tab's enabled
// flag.
TabClickAction tab_click_action(std::string_view tab, bool competition_preset_eligible, bool coop_whitelist_eligible) {
    if (tab == TAB_COMPETITION) {
        return competition_preset_eligible ? TabClickAction::select_competition : TabClickAction::none;
    }
    if (tab == TAB_COOP && !coop_whitelist_eligible) return TabClickAction::none;
    if (tab == TAB_SOLO || tab == TAB_COOP) return TabClickAction::select_tournament_tab;
    return TabClickAction::none;
}

}  // namespace quelvar::ui
