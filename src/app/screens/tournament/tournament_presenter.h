#pragma once
// The tournament screen's presenter: the whole refresh (texts, then the section heights queued,
// then the state, then at most one timing line a second), the state refresh in its eight
// steps and the localization in its twenty-six. It owns the view state the sections share and
// the spin settings card's presenter; the other sections are reached through hooks, bound when
// the screen is composed, and an empty hook is skipped. Main thread only.
//
// refresh_state, in order:
//   1 app.refresh_mode_tab_bar               (the hub)
//   2 _refresh_coop_panel_visibility         (here: the co-op card raised while co-op is on)
//   3 _refresh_spin_controls                 (here: SpinSettingsPresenter::refresh)
//   4 steps.refresh_coop_settings            (co-op section)
//   5 steps.refresh_preview_slots            (preview slots section)
//   6 steps.refresh_actions                  (action row section)
//   7 steps.refresh_status                   (status section)
//   8 steps.draw_side_content                (side section)
//
// refresh_localization: each section re-texts its own widgets in one hook, and the hooks run
// in the order of each section's first step; the three hand-overs close it as the list does.
//   step 1  spin title                                    here
//   steps 2, 3, 13  co-op title, code label, apply button steps.localize_coop
//   steps 4-10, 21, 22  result title, the card captions (the first by co-op mode), the
//                   standings headers, reset, the developer result button
//                                                         steps.localize_status
//   steps 11, 20  preview title, every slot's exclusion toggles
//                                                         steps.localize_preview_slots
//   steps 12, 15-19  next stage, joker, roll, start race, edit save, edit cancel
//                                                         steps.localize_actions
//   (the side section's own fixed texts, if it has any)  steps.localize_side
//   step 14  start tournament button                      here
//   step 23  the spin mode buttons, in the table's order  here
//   step 24  side title and toggle button                 steps.refresh_side_title
//   step 25  co-op role and player-count menus            steps.refresh_coop_role_menu_values
//   step 26  co-op hint line                              steps.refresh_coop_hint
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/screens/tournament/spin_settings_presenter.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::app {
class QuelvarApp;
}
namespace quelvar::ui::tournament {
class TournamentFrame;
}

namespace quelvar::app::tournament {

// The sections' parts of the refreshes; each is bound to a section presenter's method.
struct TournamentSectionSteps {
    // refresh_state steps 4 to 8.
    std::function<void()> refresh_coop_settings;
    std::function<void()> refresh_preview_slots;
    std::function<void()> refresh_actions;
    std::function<void()> refresh_status;
    std::function<void()> draw_side_content;
    // refresh_localization, one per section (see the list above).
    std::function<void()> localize_coop;
    std::function<void()> localize_status;
    std::function<void()> localize_preview_slots;
    std::function<void()> localize_actions;
    std::function<void()> localize_side;
    // refresh_localization steps 24 to 26.
    std::function<void()> refresh_side_title;
    std::function<void()> refresh_coop_role_menu_values;
    std::function<void()> refresh_coop_hint;
};

class TournamentPresenter {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    // Wires the spin card. `built` stays false until mark_built: a refresh before does nothing.
    TournamentPresenter(QuelvarApp& app, ui::tournament::TournamentFrame& frame);

    TournamentViewState& view() { return view_; }
    TournamentSectionSteps& steps() { return steps_; }
    SpinSettingsPresenter& spin() { return spin_; }
    ui::tournament::TournamentFrame& frame() { return frame_; }

    // The screen's build is done (the factory calls this once every section is in place).
    void mark_built() { built_ = true; }
    bool built() const { return built_; }

    void refresh_all();
    void refresh_state();
    void refresh_localization();
    void _refresh_coop_panel_visibility();
    // At most one line a second, at debug level.
    void _log_refresh_timing(double started_at);

    // Tests move the clock by hand.
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    // Keeps a section's presenter alive as long as this one (so, as long as the frame).
    void keep_alive(std::shared_ptr<void> section) { sections_.push_back(std::move(section)); }

private:
    QuelvarApp& app_;
    ui::tournament::TournamentFrame& frame_;
    TournamentViewState view_;
    TournamentSectionSteps steps_;
    SpinSettingsPresenter spin_;
    Clock clock_;
    bool built_ = false;
    // None until the first line: the first refresh always writes one.
    std::optional<double> _last_refresh_log_at;
    std::vector<std::shared_ptr<void>> sections_;
};

}  // namespace quelvar::app::tournament
