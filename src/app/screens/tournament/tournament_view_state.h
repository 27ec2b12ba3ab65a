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
};

struct TournamentViewState {
    ExclusionEdit edit;
    TournamentSectionLinks links;
};

// Runs `link` when it is set.
inline void follow(const std::function<void()>& link) {
    if (link) link();
}

// Drops the pending exclusions and unselects every toggle; answers whether an edit was under
// way (its Save and Cancel then have to go). Cancel, a save that worked, and toggles that hide
// all end an edit through here.
inline bool cancel_exclusion_edit(TournamentViewState& view) {
    ExclusionEdit& edit = view.edit;
    if (edit.active_edit_exclusions.empty() && !edit.edit_mode_active) return false;
    const bool was_editing = edit.edit_mode_active;
    edit.active_edit_exclusions.clear();
    follow(view.links.clear_exclusion_selection);
    edit.edit_mode_active = false;
    return was_editing;
}

}  // namespace quelvar::app::tournament
