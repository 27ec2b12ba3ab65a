#pragma once
// The tournament screen's own view state that more than one of its sections reads or changes,
// and the calls one section makes into another. The screen's presenter owns one of these and
// hands it to every section presenter; the links are filled when the sections are composed,
// and an empty link is skipped, so a section works (and is tested) on its own.
#include <functional>
#include <map>
#include <set>
#include <string>

namespace quelvar::app::tournament {

// The content-list exclusions picked on the slot cards and not yet saved.
struct ExclusionEdit {
    // Slot name to the exclusion flags selected on that slot's toggles.
    std::map<std::string, std::set<std::string>> active_edit_exclusions;
    // True while at least one flag is selected on any slot.
    bool edit_mode_active = false;
};

struct TournamentSectionLinks {
    // The action row again (an edit started or ended).
    std::function<void()> refresh_actions;
    // Every slot's exclusion toggles unselected, without reporting back.
    std::function<void()> clear_exclusion_selection;
    // The whole screen again, as the main window's refresh does.
    std::function<void()> refresh_all;
    // A slot's exclusion toggles shown, or unselected (without reporting back) and hidden.
    std::function<void(const std::string& slot, bool shown)> show_exclusion_toggles;
    // The status panel's reset button usable, or greyed while a spin, a launch or a race runs.
    std::function<void(bool enabled)> set_reset_enabled;
};

struct TournamentViewState {
    ExclusionEdit edit;
    TournamentSectionLinks links;
};

// Runs `link` when it is set.
inline void follow(const std::function<void()>& link) {
    if (link) link();
}

}  // namespace quelvar::app::tournament
