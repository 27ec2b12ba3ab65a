#pragma once
// The high-stakes screen's presenter: it builds the screen's records from the view the mode
// publishes (the widget writes only what differs), forwards every click to its mode operation,
// and keeps the exclusion edit, which ends when the shown layer or its drawn race changes under
// it. Main thread only.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/state/high_stakes_state.h"
#include "app/hub/state/spin_state.h"
#include "app/screens/shared/exclusion_edit.h"
#include "app/screens/shared/refresh_timing.h"
#include "app/screens/shared/slot_pictures.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::ui::high_stakes {
class HighStakesScreen;
}

namespace quelvar::app::high_stakes {

class HighStakesPresenter {
public:
    HighStakesPresenter(QuelvarApp& app, ui::high_stakes::HighStakesScreen& screen);

    // Nothing is refreshed before the screen is marked built.
    void mark_built() { built_ = true; }
    // The captions, then the state, then (at most once a second) the time it took in the log.
    void refresh_all();
    void refresh_localization();
    void refresh_state();

    // The exclusion edit: a toggle refreshes only when edit mode turns on or off; a save that
    // the content list took ends the edit as a cancel does.
    void _on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected);
    void _on_edit_save();
    void _on_edit_cancel();
    bool edit_mode_active() const { return edit_.active(); }

    // The race the warning button checks: the one the last refresh that found issues showed.
    const nlohmann::ordered_json& warning_package() const { return warning_package_; }
    // Slot cards rendered since construction.
    std::size_t picture_renders() const { return pictures_.renders(); }

    // What the hub draws through during the reveal and the layer switch.
    state::PreviewSlotOperations slot_operations();
    state::HighStakesScreenOperations screen_operations();

private:
    // The shown layer and its drawn race, which an exclusion edit is made against.
    std::string edit_context() const;
    nlohmann::ordered_json current_race_package() const;
    bool is_gold() const;

    QuelvarApp& app_;
    ui::high_stakes::HighStakesScreen& screen_;
    bool built_ = false;
    ExclusionEdit edit_;
    nlohmann::ordered_json warning_package_ = nlohmann::ordered_json::object();
    SlotPictureCache pictures_;
    RefreshTimingLog refresh_timing_{"High Stakes", std::chrono::seconds(1)};
};

}  // namespace quelvar::app::high_stakes
