#pragma once
// When the mode transition cover over the content column comes down. A switch puts it up; the
// screen is prepared under it; it comes down once the window is idle and a further delay has
// passed. Every new cover and every forced removal starts a new transition (the token), and a
// removal planned in an earlier one does nothing, so after quick successive switches only the
// last switch's removal takes the cover away. The widget itself is reached through the three
// operations handed in. Main thread only.
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "app/screens/main_window/scheduler.h"

namespace quelvar::app::main_window {

inline constexpr int MODE_TRANSITION_COVER_DELAY_MS = 140;

// The screens shown under the cover, each flagged while its show is under way; the competition
// and the overlay set-up screen have no such flag.
inline constexpr std::array<std::string_view, 5> TRANSITION_SCREENS = {"tournament", "achievements", "academy",
                                                                       "high_stakes", "knockout"};

struct CoverWidget {
    std::function<void()> put_up;     // over the whole column, on top (made when missing)
    std::function<void()> take_down;  // unplaced, kept for the next switch
};

class ModeTransitionCover {
public:
    ModeTransitionCover(Scheduler& scheduler, CoverWidget widget);

    // Cancels a planned removal, clears every transition flag, starts a new transition and puts
    // the cover up.
    void show();
    // Plans the removal for the current transition: once idle, then `delay_ms` later,
    // `finish` (the screen's end of its transition) and the cover taken down.
    void schedule_hide(std::function<void()> finish = {}, int delay_ms = MODE_TRANSITION_COVER_DELAY_MS);
    // A token of an earlier transition does nothing. Forced: the planned removal is cancelled,
    // the flags cleared and a new transition started, so nothing planned before acts.
    void hide(bool force = true, std::optional<int> token = std::nullopt);

    int token() const { return token_; }
    bool removal_pending() const { return pending_ != 0; }
    bool showing_mode_transition(std::string_view screen) const;
    void set_showing_mode_transition(std::string_view screen, bool value);

private:
    void cancel_pending();
    void clear_flags();

    Scheduler& scheduler_;
    CoverWidget widget_;
    int token_ = 0;
    Scheduler::Id pending_ = 0;
    std::array<bool, TRANSITION_SCREENS.size()> flags_{};
};

}  // namespace quelvar::app::main_window
