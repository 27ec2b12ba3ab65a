#pragma once
// The academy screen's presenter: it turns the academy's context record into the screen's view
// (texts, goal rows, buttons, the illustration's inputs, the stars), hands a pending star gain to
// the strip once and holds Next off while the gain plays, and forwards the buttons to the
// academy's commands. It keeps no academy state of its own beyond the view it last showed.
// Main thread only.
#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/screens/shared/refresh_timing.h"
#include "ui/screens/academy/academy_view.h"
#include "ui/screens/academy/star_strip.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::ui::academy_screen {
class AcademyScreen;
}

namespace quelvar::app::academy_screen {

class AcademyPresenter {
public:
    AcademyPresenter(QuelvarApp& app, ui::academy_screen::AcademyScreen& screen);

    // Nothing happens before the screen is marked built.
    void mark_built() { built_ = true; }
    // The whole screen from `context`, or from a context of its own when none (or an empty one)
    // is given.
    void refresh_all(const nlohmann::ordered_json* context = nullptr);
    // The course track alone, after the player's avatar changed.
    void refresh_progress_canvas();

    // The context the screen builds for itself, from the academy's getters.
    nlohmann::ordered_json _build_context();
    // The view the last refresh showed.
    const ui::academy_screen::AcademyView& view() const { return view_; }

private:
    void refresh_localization();
    void refresh_state(const nlohmann::ordered_json& context);
    void _refresh_empty_state();
    void _refresh_goal_block(const nlohmann::ordered_json& context);
    void _refresh_buttons(const nlohmann::ordered_json& context);
    ui::academy_screen::IllustrationView illustration_for(const nlohmann::ordered_json* lesson);
    void on_star_collect(ui::academy_screen::StarStrip::CollectEvent event);

    QuelvarApp& app_;
    ui::academy_screen::AcademyScreen& screen_;
    bool built_ = false;
    ui::academy_screen::AcademyView view_;
    // The lesson whose illustration is on screen; the avatar's redraw draws this one.
    std::optional<nlohmann::ordered_json> current_illustration_lesson_;
    RefreshTimingLog refresh_timing_{"Academy", std::chrono::milliseconds(250)};
};

}  // namespace quelvar::app::academy_screen
