#pragma once
// The tournament screen's preview slots, from the hub's draw and joker state: the refresh of the
// four slot cards and the commentary line, the drawing the spin animation does between two
// refreshes, the slot-card click that locks a slot for the next joker spin, and the exclusion
// toggles with the pending content-list edit they make. Main thread only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <QPixmap>

#include <nlohmann/json.hpp>

#include "app/hub/state/spin_state.h"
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

    // The animation's four setters over this presenter, for the hub's spin state. The hub must
    // drop them before this presenter goes.
    state::PreviewSlotOperations slot_operations();

    void set_preview_slot_text(const std::string& slot_name, const std::string& text);
    void set_preview_slot_image(const std::string& slot_name, const QPixmap& image);
    void set_preview_slot_title(const std::string& slot_name, const std::string& text);
    void set_preview_slot_result(const std::string& slot_name, const nlohmann::ordered_json& selection,
                                 const std::string& text);

    // A left press on a slot's title or picture: toggles the slot's joker lock when a click may.
    void _on_slot_card_click(const std::string& slot_name);
    // A click on an exclusion toggle; the action row is refreshed only when edit mode changed.
    void _on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected);
    // Unselects every slot's toggles without touching the pending edit.
    void clear_exclusion_selection();

    // Slot pictures rendered by refreshes since construction (cache misses).
    std::size_t picture_renders() const { return picture_renders_; }

private:
    struct CachedPicture {
        PreviewPictureKey key;
        QPixmap image;
    };

    QPixmap slot_picture(const std::string& slot_name, const nlohmann::ordered_json& selection,
                         const std::string& display_text);

    QuelvarApp& app_;
    ui::tournament::PreviewPanel& panel_;
    TournamentViewState& view_;
    std::map<std::string, CachedPicture> picture_cache_;
    // The draw the last refresh showed; none before the first.
    std::optional<nlohmann::ordered_json> shown_selection_;
    std::size_t picture_renders_ = 0;
};

}  // namespace quelvar::app::tournament
