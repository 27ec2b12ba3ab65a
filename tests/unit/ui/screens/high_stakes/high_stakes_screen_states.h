#pragma once
// The high-stakes screen's states as a player meets them, as whole sets of view records with
// realistic names and numbers, for the widget's click suite and its gallery.
#include <string>

#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/views.h"

namespace high_stakes_screen_states {

namespace hs = quelvar::ui::high_stakes;

struct ScreenState {
    hs::CaptionsView captions;
    hs::FrameView frame;
    hs::ProgressView progress;
    hs::GoldClubView gold_club;
    hs::StakeView stake;
    hs::TargetView target;
    hs::LastResultView last;
    hs::SlotsView cards;
    hs::ActionsView actions;
    hs::HistoryView history;
    hs::OverlayView overlay;
};

// The English captions.
hs::CaptionsView english_captions();

ScreenState silver_start();       // a fresh wallet, nothing drawn
ScreenState bet_ready();          // a race drawn, 1,000 on top 3
ScreenState round_open();         // the race is running: everything locked
ScreenState after_win();          // P3 paid 2,000
ScreenState busted_recovery();    // the wallet is empty, the grant is on its way
ScreenState gold();               // the gold layer, playable
ScreenState gold_locked_overlay();  // the gold layer while it cannot be played
ScreenState edit_mode();          // an exclusion edit pending on a drawn race

void apply(hs::HighStakesScreen& screen, const ScreenState& state);

}  // namespace high_stakes_screen_states
