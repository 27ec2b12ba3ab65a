#pragma once
// The knockout screen's presenter: it builds the screen's view records from the mode's state
// (the widget writes only what differs), forwards every click to its hub operation, and keeps
// the exclusion edit, which ends when the shown layer or its drawn package changes under it.
// Main thread only.
#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/state/knockout_state.h"
#include "app/hub/state/spin_state.h"
#include "app/screens/knockout/knockout_screen_rules.h"
#include "app/screens/shared/exclusion_edit.h"
#include "app/screens/shared/refresh_timing.h"
#include "app/screens/shared/slot_pictures.h"
#include "ui/screens/knockout/knockout_view.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::ui::knockout {
class KnockoutScreen;
}

namespace quelvar::app::knockout {

class KnockoutPresenter {
public:
    KnockoutPresenter(QuelvarApp& app, ui::knockout::KnockoutScreen& screen);

    // Nothing happens before the screen is marked built.
    void mark_built() { built_ = true; }
    void refresh_all();
    void refresh_state();

    // The parts of the view, as the state refresh builds them.
    ui::knockout::KnockoutScreenView build_view();

    // The exclusion edit.
    void _on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected);
    void _on_edit_save();
    void _on_edit_cancel();
    void _on_slot_card_click(const std::string& slot_name);
    bool edit_mode_active() const { return edit_.active(); }
    // How many slot pictures were rendered; a refresh over an unchanged draw renders none.
    std::size_t picture_renders() const { return pictures_.renders(); }

    // What the hub draws through during the reveal and the layer switch.
    state::PreviewSlotOperations slot_operations();
    state::KnockoutScreenOperations screen_operations();

private:
    KnockoutBusy busy() const;
    bool is_gold() const;
    // The shown layer and its drawn package, which an exclusion edit is made against.
    std::string edit_context() const;
    void refresh_controls();

    QuelvarApp& app_;
    ui::knockout::KnockoutScreen& screen_;
    bool built_ = false;
    ExclusionEdit edit_;
    nlohmann::ordered_json warn_package_ = nlohmann::ordered_json::object();  // of the last refresh
    SlotPictureCache pictures_;
    RefreshTimingLog refresh_timing_{"Knockout", std::chrono::seconds(1)};
};

}  // namespace quelvar::app::knockout
