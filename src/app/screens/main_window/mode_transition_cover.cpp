/*
 * Ties each planned removal to a transition by token and keeps one pending timer id for both of
 * its stages. show() moves the token on, schedule_hide() captures it, and both timer steps compare
 * the two before acting. A transition's finish runs just before the cover is taken down.
 */
#include "app/screens/main_window/mode_transition_cover.h"

#include <algorithm>
#include <utility>

namespace quelvar::app::main_window {
namespace {

// An id outside the list, such as "competition", gives no index: its flag reads false and setting
// it is ignored.
std::optional<std::size_t> flag_index(std::string_view screen) {
    const auto found = std::find(TRANSITION_SCREENS.begin(), TRANSITION_SCREENS.end(), screen);
    if (found == TRANSITION_SCREENS.end()) return std::nullopt;
    return static_cast<std::size_t>(found - TRANSITION_SCREENS.begin());
}

}  // namespace

ModeTransitionCover::ModeTransitionCover(Scheduler& scheduler, CoverWidget widget)
    : scheduler_(scheduler), widget_(std::move(widget)) {}

void ModeTransitionCover::show() {
    cancel_pending();
    clear_flags();
    ++token_;
    if (widget_.put_up) widget_.put_up();
}

void ModeTransitionCover::schedule_hide(std::function<void()> finish, int delay_ms) {
    const int captured = token_;
    // A second call in the same transition captures the same token, so only this cancel stops the
    // earlier plan.
    cancel_pending();
    // The id held is always the step pending now, so a cancel works in either stage.
    pending_ = scheduler_.when_idle([this, captured, finish = std::move(finish), delay_ms]() mutable {
        if (token_ != captured) return;
        pending_ = scheduler_.after(delay_ms, [this, captured, finish = std::move(finish)] {
            if (token_ != captured) return;
            // Cleared before finish runs, so a removal that finish plans keeps its id. If finish
            // calls show(), the token moves on and the hide below does nothing.
            pending_ = 0;
            if (finish) finish();
            hide(false, captured);
        });
    });
}

void ModeTransitionCover::hide(bool force, std::optional<int> token) {
    if (token && *token != token_) return;
    if (force) {
        cancel_pending();
        clear_flags();
        ++token_;
    }
    if (widget_.take_down) widget_.take_down();
}

bool ModeTransitionCover::showing_mode_transition(std::string_view screen) const {
    const auto index = flag_index(screen);
    return index && flags_[*index];
}

void ModeTransitionCover::set_showing_mode_transition(std::string_view screen, bool value) {
    if (const auto index = flag_index(screen)) flags_[*index] = value;
}

void ModeTransitionCover::cancel_pending() {
    if (pending_ != 0) scheduler_.cancel(pending_);
    pending_ = 0;
}

void ModeTransitionCover::clear_flags() { flags_.fill(false); }

}  // namespace quelvar::app::main_window
