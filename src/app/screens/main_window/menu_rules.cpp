/*
 * Turns records of hub state into what the menu column shows, and a pick from the difficulty list
 * into a preset change. The functions keep no state and touch no widget; texts come through tr.
 * Rows tie the list to the pick: difficulty_list stores one preset id per label, and
 * difficulty_change looks the chosen row up in such a list.
 */
#include "app/screens/main_window/menu_rules.h"

#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::main_window {

namespace theme = ui::theme;

std::string main_menu_button_text(std::string_view mode_id, const Translate& tr,
                                  std::string_view achievements_menu_progress_text) {
    std::string base = tr("main_menu_" + std::string(mode_id));
    if (mode_id != "achievements") return base;
    const std::string progress = values::trim(achievements_menu_progress_text);
    // The outer trim removes the space left by an empty progress text: "Awards" with "" stays
    // "Awards", with " 3/10 " it becomes "Awards 3/10".
    return values::trim(base + " " + progress);
}

MainMenuLooks main_menu_looks(const MainMenuState& state, const Translate& tr) {
    const bool spinning = spin_lock(state.spins);
    const bool gated = overlay_gate_holds(state.gate);
    MainMenuLooks looks;
    looks.settings_enabled = !spinning;
    looks.progress_buttons_enabled = !spinning;
    looks.profile_hand_cursor = !spinning;
    looks.navigation_locked = spinning || gated;
    for (const std::string_view mode_id : MENU_MODE_IDS) {
        // The competition has no button of its own, so the tournament button is lit for it.
        const bool active = mode_id == state.main_menu_mode ||
                            (mode_id == "tournament" && state.main_menu_mode == "competition");
        MenuButtonLook look;
        look.mode_id = std::string(mode_id);
        look.text = main_menu_button_text(mode_id, tr, state.achievements_menu_progress_text);
        look.fg_color = active ? theme::NAV_ACTIVE : theme::BTN_GRAY;
        look.hover_color = active ? theme::NAV_ACTIVE : theme::BTN_GRAY_HOVER;
        look.text_color = active ? theme::NAV_ACTIVE_TEXT : theme::NAV_TEXT;
        look.disabled_text_color = active ? theme::NAV_ACTIVE_TEXT : theme::DISABLED_TEXT;
        look.enabled = !looks.navigation_locked;
        looks.mode_buttons.push_back(std::move(look));
    }
    return looks;
}

DifficultyList difficulty_list(const DifficultyListState& state, const Translate& tr) {
    DifficultyList list;
    list.caption = tr("label_difficulty");
    for (std::size_t row = 0; row < config::PRESET_IDS.size(); ++row) {
        const std::string id(config::PRESET_IDS[row]);
        list.labels.push_back(tr("preset_" + id));
        list.preset_ids.push_back(id);
        // Without a match shown_index keeps its default.
        if (id == state.context_preset) list.shown_index = static_cast<int>(row);
    }
    list.enabled = !state.context_locked && !state.navigation_locked;
    return list;
}

DifficultyChange difficulty_change(const DifficultyPick& pick) {
    // The negative test comes first, so the cast never wraps. With four ids, rows 0 to 3 pass; -1
    // and 4 change nothing.
    if (pick.chosen_index < 0 || static_cast<std::size_t>(pick.chosen_index) >= pick.preset_ids.size()) return {};
    const std::string& preset = pick.preset_ids[static_cast<std::size_t>(pick.chosen_index)];
    // Picking the preset already selected counts as no change.
    if (pick.context_locked || preset == pick.selected_preset) return {};
    return {true, preset};
}

DifficultyRedraw difficulty_redraw_target(std::string_view main_menu_mode) {
    if (main_menu_mode == "high_stakes") return DifficultyRedraw::high_stakes;
    if (main_menu_mode == "knockout") return DifficultyRedraw::knockout;
    if (main_menu_mode == "tournament") return DifficultyRedraw::tournament;
    if (main_menu_mode == "academy") return DifficultyRedraw::academy;
    // The achievements and the competition end here, with nothing to redraw.
    return DifficultyRedraw::none;
}

}  // namespace quelvar::app::main_window
