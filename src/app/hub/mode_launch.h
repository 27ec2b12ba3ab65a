#pragma once
// The launch steps a mode's race shares with every other mode's, from the overlay settings on:
// the settings and the race context written, the race announced, the mode's round opened and
// saved, the Steam check begun; and, when any of them fails, their undo and the launch-failed
// box. What comes before (the mode's own checks and values) stays with the mode. Main thread only.
#include <functional>
#include <string_view>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

struct ModeRaceLaunch {
    std::string_view mode;  // the launch mode the Steam check carries on ("knockout", "high_stakes")
    std::string session_key;
    QuelvarApp::OverlaySettingsArgs overlay;
    QuelvarApp::RaceContextArgs race_context;
    // Logs the race about to start, from the race context just built.
    std::function<void(const ordered_json& race_context)> announce;
    // Stores the mode's open round for this race (saving is the launch's).
    std::function<void()> open_round;
    // Whether the round is still open, and its closing with its race package kept: a failed
    // launch must not leave a round open that no game will settle.
    std::function<bool()> round_open;
    std::function<void()> close_round;
};

// Runs the steps; a failing step is logged, undone and shown.
void launch_mode_race(QuelvarApp& app, const ModeRaceLaunch& race);

}  // namespace quelvar::app
