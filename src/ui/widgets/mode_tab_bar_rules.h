#pragma once
// What the mode tab bar over the tournament and competition surfaces shows, decided from plain
// application values: which tab is active, which tabs are locked and why, and the nickname and
// competition zones beside the tabs. The bar itself (mode_tab_bar.h) only shows such a record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/competition_gate.h"
#include "config/constants.h"
#include "ui/foundation/messagebox_dialog.h"

namespace quelvar::ui {

inline constexpr std::string_view TAB_SOLO = "solo";
inline constexpr std::string_view TAB_COOP = "coop";
inline constexpr std::string_view TAB_COMPETITION = "competition";

struct ModeTabView {
    std::string id;  // TAB_SOLO, TAB_COOP or TAB_COMPETITION
    std::string label;
    bool active = false;
    bool enabled = true;
    // The reason the tab is locked, shown on hover; empty while nothing the player can change
    // elsewhere locks it (a race or a spin locks without a tooltip).
    std::string lock_tooltip;
    bool operator==(const ModeTabView&) const = default;
};

struct NicknameZoneView {
    bool shown = false;
    std::string label;
    std::string text;
    bool editable = true;
    bool operator==(const NicknameZoneView&) const = default;
};

struct CompetitionZoneView {
    bool shown = false;
    std::string user_display;
    std::string reset_text;
    std::string history_text;
    bool channel_linked = false;  // Reset and History show only for a linked channel
    bool operator==(const CompetitionZoneView&) const = default;
};

struct ModeTabBarView {
    std::string active_tab;        // empty when no tab is active
    std::vector<ModeTabView> tabs;  // Solo, Co-op and, when built in, Competition
    NicknameZoneView nickname;
    std::optional<CompetitionZoneView> competition;  // only when the competition is built in
    bool operator==(const ModeTabBarView&) const = default;
};

// The application's values the bar is decided from.
struct ModeTabBarState {
    std::string main_menu_mode;
    bool coop_mode_active = false;
    bool awaiting_race_result = false;
    bool spin_animation_active = false;
    bool tournament_started = false;
    bool competition_preset_eligible = false;
    bool coop_whitelist_eligible = true;
    bool coop_nickname_locked = false;
    std::string nickname;
    std::string competition_user_display;
    std::string primary_channel_id;
    bool competition_built = config::competition_enabled();
};

// The active tab for a main-menu mode and co-op flag; empty for none.
std::string active_mode_tab(std::string_view main_menu_mode, bool coop_mode_active);

ModeTabBarView decide_mode_tab_bar_view(const ModeTabBarState& state, const Translator& tr);

// What a click on a tab asks of the application. A tab whose condition fails asks nothing:
// its lock tooltip has already told why.
enum class TabClickAction { none, select_tournament_tab, select_competition };
TabClickAction tab_click_action(std::string_view tab, bool competition_preset_eligible, bool coop_whitelist_eligible);

}  // namespace quelvar::ui
