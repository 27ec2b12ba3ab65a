#pragma once
// The tournament screen's preview slots, from the hub's draw and joker state: the refresh of the
// four slot cards and the commentary line, the drawing the spin animation does between two
// refreshes, the slot-card click that locks a slot for the next joker spin, and the exclusion
// toggles with the pending content-list edit they make. Main thread only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/state/spin_state.h"
#include "app/screens/shared/slot_pictures.h"
#include "app/screens/tournament/preview_slots_rules.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::app {
class QuelvarApp;
}
namespace quelvar::ui::tournament {
class PreviewPanel;
}

namespace quelvar::app::tournament {

class PreviewSlotsPresenter {
public:
    // Wires the panel's clicks to this presenter; both must outlive it.
    PreviewSlotsPresenter(QuelvarApp& app, ui::tournament::PreviewPanel& panel, TournamentViewState& view);
    PreviewSlotsPresenter(const PreviewSlotsPresenter&) = delete;
    PreviewSlotsPresenter& operator=(const PreviewSlotsPresenter&) = delete;

    // The slots, their save buttons, borders, cursors and exclusion toggles, and the commentary
    // line, from the hub's state; a pending exclusion edit is dropped when its toggles go away
    // or the draw changes.
    void refresh();
    // The panel's title and the exclusion toggles' texts.
    void refresh_localization();

    // The animation's four setters over this presenter's panel, for the hub's spin state. The hub
    // must drop them before this presenter goes.
    state::PreviewSlotOperations slot_operations();

    // A left press on a slot's title or picture: toggles the slot's joker lock when a click may.
    void _on_slot_card_click(const std::string& slot_name);
    // A click on an exclusion toggle; the action row is refreshed only when edit mode changed.
    void _on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected);
    // Unselects every slot's toggles without touching the pending edit.
    void clear_exclusion_selection();

    // Slot pictures rendered by refreshes since construction (cache misses).
    std::size_t picture_renders() const { return pictures_.renders(); }

private:
    QuelvarApp& app_;
    ui::tournament::PreviewPanel& panel_;
    TournamentViewState& view_;
    SlotPictureCache pictures_;
    // The draw the last refresh showed; none before the first.
    std::optional<nlohmann::ordered_json> shown_selection_;
};

}  // namespace quelvar::app::tournament
