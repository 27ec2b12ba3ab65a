#pragma once
// The menu column's decisions: the mode buttons' captions and looks, what the spin lock and the
// overlay gate leave usable, and the global difficulty list with its locks.
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/main_window/main_window_rules.h"

namespace quelvar::app::main_window {

// "main_menu_" + mode id; the achievements button carries its progress ("(3/42)") after a blank.
// An empty progress text leaves the caption alone; both are trimmed.
std::string main_menu_button_text(std::string_view mode_id, const Translate& tr,
                                  std::string_view achievements_menu_progress_text = {});

struct MainMenuState {
    std::string main_menu_mode;
    SpinAnimations spins;
    OverlayGateState gate;
    // What get_achievements_menu_progress_text answers; empty while there is none.
    std::string achievements_menu_progress_text;
};

struct MenuButtonLook {
    std::string mode_id;
    std::string text;
    std::string_view fg_color;
    std::string_view hover_color;  // an active button keeps its colour under the pointer
    std::string_view text_color;
    // While the buttons are locked: the lit one keeps its dark caption on the accent, which a
    // grey one would leave unreadable; the others grey theirs.
    std::string_view disabled_text_color;
    bool enabled = true;
    bool operator==(const MenuButtonLook&) const = default;
};

struct MainMenuLooks {
    std::vector<MenuButtonLook> mode_buttons;  // in menu order
    // The settings and developer sync buttons, the settings dialog's export, import and reset
    // buttons and the profile block's hand cursor follow the spin lock alone; the overlay gate
    // leaves them usable.
    bool settings_enabled = true;
    bool progress_buttons_enabled = true;
    bool profile_hand_cursor = true;
    // Handed to the difficulty list.
    bool navigation_locked = false;
};

// The competition lights the tournament button, its tab living on the tournament's tab bar.
MainMenuLooks main_menu_looks(const MainMenuState& state, const Translate& tr);

// ---------------------------------------------------------------- the global difficulty list

struct DifficultyListState {
    // is_preset_locked_for_context: locked in the competition, and the preset to show.
    bool context_locked = false;
    std::string context_preset;
    bool navigation_locked = false;
};

struct DifficultyList {
    std::string caption;                  // "label_difficulty"
    std::vector<std::string> labels;      // one per preset, beginner, amateur, pro
    std::vector<std::string> preset_ids;  // row index -> preset id; labels may repeat, rows never do
    int shown_index = -1;                 // the row to show; -1 leaves the shown row as it is
    bool enabled = true;
    bool operator==(const DifficultyList&) const = default;
};

DifficultyList difficulty_list(const DifficultyListState& state, const Translate& tr);

// A row picked in the list. The pick is read by its index, never by its label, since two
// presets may share a translation.
struct DifficultyPick {
    int chosen_index = -1;
    std::vector<std::string> preset_ids;  // the rows of the list the pick came from
    bool context_locked = false;
    std::string selected_preset;
};

struct DifficultyChange {
    // False: the list is only refreshed, which puts it back on the current preset.
    bool switch_preset = false;
    std::string preset_id;
    bool operator==(const DifficultyChange&) const = default;
};

DifficultyChange difficulty_change(const DifficultyPick& pick);

// Which screen a preset switch redraws so that it shows the new preset's progress.
enum class DifficultyRedraw {
    none,         // achievements, competition: nothing to redraw
    high_stakes,  // the shell state, then the screen forced
    knockout,     // marked dirty, forced
    tournament,   // marked dirty, forced
    academy,      // refresh_academy_state
};
DifficultyRedraw difficulty_redraw_target(std::string_view main_menu_mode);

}  // namespace quelvar::app::main_window
