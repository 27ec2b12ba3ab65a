/*
 * Builds complete, fixed view records for the high-stakes screen and pushes them into it. Small
 * helpers make the buttons, stake row, target row, cards and history, and the state functions put
 * these together. Most states copy another one and overwrite what differs, so a change to
 * silver_start() or gold() reaches the states built on it. Amounts, multipliers and winnings are
 * written out by hand, not calculated, and have to be kept in step with each other. apply() then
 * hands a finished state to the screen, one setter for each record.
 */
#include "high_stakes_screen_states.h"

#include "fixtures/shipped_texts.h"
#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/widgets/preview_image.h"

namespace high_stakes_screen_states {

namespace theme = quelvar::ui::theme;
using hs::ButtonView;


namespace states_detail {

// Makes an owning string explicitly, since std::string does not convert from a string_view by
// itself.
std::string t(std::string_view token) { return std::string(token); }

// The normal and hover colours are the same, so a disabled button does not react to the pointer.
ButtonView disabled(const QString& text) { return {text, false, t(theme::BTN_DISABLED), t(theme::BTN_DISABLED), "white"}; }
ButtonView blue(const QString& text) { return {text, true, t(theme::BTN_BLUE), t(theme::BTN_BLUE_HOVER), "white"}; }
ButtonView green(const QString& text) { return {text, true, t(theme::GREEN), t(theme::GREEN), "white"}; }
ButtonView red(const QString& text) { return {text, true, t(theme::BTN_RED), t(theme::BTN_RED_HOVER), "white"}; }

// locked wins over can_increase: it greys all four steps and the clear button. Unlocked but unable
// to increase greys the three amounts and leaves Max red. gold_layer only makes the amounts ten
// times larger, so +10 becomes +100.
hs::StakeView stake(const QString& amount, bool locked, bool can_increase, bool gold_layer = false) {
    hs::StakeView v;
    const std::array<QString, 3> labels = gold_layer ? std::array<QString, 3>{"+100", "+1000", "+10000"}
                                                     : std::array<QString, 3>{"+10", "+100", "+1000"};
    for (std::size_t i = 0; i < 3; ++i) v.steps[i] = locked || !can_increase ? disabled(labels[i]) : blue(labels[i]);
    v.steps[3] = locked ? disabled("Max") : red("Max");
    v.stake_text = amount;
    v.clear = locked ? ButtonView{{}, false, t(theme::BTN_DISABLED), t(theme::BTN_DISABLED), "white"}
                     : ButtonView{{}, true, t(theme::PANEL_ALT), t(theme::PANEL_ALT), "white"};
    return v;
}

// active counts from 0 in label order, so 2 is Top 3. It shows only while unlocked, because a
// locked row greys every cell, the chosen one included. The multipliers are shown either way. win
// must already match stake and multiplier: 1,000 on silver Top 3 at x2 gives "+2,000 cr".
hs::TargetView target(int active, bool locked, const QString& win, bool gold_layer = false) {
    hs::TargetView v;
    const std::array<QString, 4> labels = {"Top 10", "Top 5", "Top 3", "Win"};
    const std::array<QString, 4> silver = {"x1.2", "x1.5", "x2", "x3"};
    const std::array<QString, 4> golden = {"x1.5", "x2", "x3", "x5"};
    for (int i = 0; i < 4; ++i) {
        v.cells[i].button = locked ? disabled(labels[i]) : i == active ? green(labels[i]) : blue(labels[i]);
        v.cells[i].multiplier = gold_layer ? golden[i] : silver[i];
    }
    v.win_text = win;
    return v;
}

// The cards are in the order time, weather, track, car, as in drawn_slots().
hs::SlotsView empty_slots() {
    hs::SlotsView v;
    const std::array<QString, 4> placeholders = {"Time", "Weather", "Track", "Car"};
    for (std::size_t i = 0; i < 4; ++i) v.cards[i].picture = quelvar::ui::make_preview_image(std::nullopt, placeholders[i]);
    return v;
}

hs::SlotsView drawn_slots(bool exclusions) {
    hs::SlotsView v;
    const std::array<QString, 4> titles = {"14:30", "Light clouds", "Spa-Francorchamps", "Ferrari 488 GT3"};
    // Shorter wordings than the titles, drawn as text because no image is passed.
    const std::array<QString, 4> pictures = {"14:30", "Light clouds", "Spa", "488 GT3"};
    for (std::size_t i = 0; i < 4; ++i) {
        v.cards[i].title = titles[i];
        v.cards[i].picture = quelvar::ui::make_preview_image(std::nullopt, pictures[i]);
        v.cards[i].exclusions_shown = exclusions;
    }
    v.comment = "Eau Rouge in a GT3 with the afternoon sun low over the Ardennes. Keep it flat.";
    return v;
}

hs::GoldClubView gold_locked(const QString& goal) {
    hs::GoldClubView v;
    v.button = {QString::fromUtf8("\U0001F512 Gold Club"), false, t(theme::BTN_GRAY), t(theme::BTN_GRAY), "white"};
    v.hint = QStringLiteral("Reach %1 cr on Silver to open the Gold Club").arg(goal);
    return v;
}

// balance is only text, while value sets the fill and picks the colour, which differs at exactly
// 0. The two may disagree on purpose: with a stake placed the text is lower than value.
hs::ProgressView silver_progress(const QString& caption, const QString& balance, long long value) {
    hs::ProgressView v;
    v.balance_caption = caption;
    v.balance_text = balance;
    v.balance_colour = value == 0 ? t(theme::PROGRESS_SILVER_FILL) : t(theme::GREEN_HOVER);
    // The same goal as the number below, as text; change both together.
    v.goal_text = "100,000";
    v.value = value;
    v.goal = 100000;
    return v;
}

// Rows go in newest first: in the states here the first row is the round shown as the last result.
hs::HistoryView history(std::initializer_list<hs::HistoryRowView> rows) { return hs::HistoryView{rows}; }

}  // namespace states_detail

using namespace states_detail;

hs::CaptionsView english_captions() {
    const auto tr = quelvar::testing::shipped_english();
    const auto q = [&](const char* key) { return QString::fromStdString(tr(key)); };
    hs::CaptionsView c;
    c.goal_caption = q("high_stakes_goal_label");
    // Drops one trailing colon if the shipped text has one; chop(0) leaves the text as it is.
    c.goal_caption.chop(c.goal_caption.endsWith(':') ? 1 : 0);
    c.stake_title = q("high_stakes_stake_title");
    c.target_title = q("high_stakes_target_title");
    c.gacha_title = q("high_stakes_gacha_title");
    c.history_title = q("high_stakes_history_title");
    c.last_result_title = q("high_stakes_last_result_title");
    c.to_win = q("high_stakes_to_win");
    c.clear = q("high_stakes_clear");
    c.spin = q("high_stakes_spin");
    c.start = q("high_stakes_start");
    c.edit_save = q("custom_whitelist_edit_save");
    c.edit_cancel = q("btn_cancel");
    c.no_results = q("high_stakes_no_results");
    c.last_result_captions = {q("high_stakes_last_result_finished"), q("high_stakes_last_result_target"),
                              q("high_stakes_last_result_payout")};
    return c;
}

// The base of the other silver states. Frame, history and overlay keep their defaults, and stake
// and target are locked, with only spin enabled.
ScreenState silver_start() {
    ScreenState s;
    s.captions = english_captions();
    s.progress = silver_progress("Balance", "10,000 cr", 10000);
    s.gold_club = gold_locked("100,000");
    s.stake = stake("0", true, true);
    s.target = target(0, true, "0 cr");
    s.last.values = {"-", "-", "-"};
    s.cards = empty_slots();
    s.actions.spin = blue({});
    s.actions.start = disabled({});
    return s;
}

ScreenState bet_ready() {
    ScreenState s = silver_start();
    // The 1,000 stake is taken off the text, but the bar still counts it: 9,000 available, value
    // 10,000.
    s.progress = silver_progress("Available", "9,000 cr", 10000);
    s.stake = stake("1,000", false, true);
    s.target = target(2, false, "+2,000 cr");
    s.cards = drawn_slots(false);
    // Written out because green() has no separate hover colour.
    s.actions.start = ButtonView{{}, true, t(theme::GREEN), t(theme::GREEN_HOVER), "white"};
    return s;
}

ScreenState round_open() {
    ScreenState s = bet_ready();
    s.stake = stake("1,000", true, true);
    // The 2 has no visible effect while locked; the win text stays.
    s.target = target(2, true, "+2,000 cr");
    s.actions.spin = disabled({});
    s.actions.start = disabled({});
    return s;
}

ScreenState after_win() {
    ScreenState s = silver_start();
    // 10,000 less the 1,000 stake plus the 2,000 payout gives 11,000, so the payout includes the
    // stake.
    s.progress = silver_progress("Balance", "11,000 cr", 11000);
    s.stake = stake("0", true, true);
    s.last = {true, {"P3", "Top 3", "+2,000 cr"}};
    s.history = history({{"P3", "1,000 cr on Top 3", "+2,000 cr", true},
                         {"P7", "500 cr on Top 5", "-500 cr", false},
                         {"P1", "500 cr on Win", "+1,500 cr", true}});
    return s;
}

ScreenState busted_recovery() {
    ScreenState s = silver_start();
    s.progress = silver_progress("Balance", "0 cr", 0);
    s.progress.recovery_text = "(recovery grant in 23h 59m)";
    s.stake = stake("0", true, false);
    s.actions.spin = blue({});
    s.last = {true, {"DNF", "Win", "-5,000 cr"}};
    s.history = history({{"DNF", "5,000 cr on Win", "-5,000 cr", false},
                         {"P12", "3,000 cr on Top 10", "-3,000 cr", false},
                         {"P6", "2,000 cr on Top 5", "-2,000 cr", false},
                         {"P2", "1,000 cr on Top 3", "+2,000 cr", true}});
    return s;
}

// Starts from an empty state, not silver_start(), so the captions are set here and the gold club
// hint stays unset.
ScreenState gold() {
    ScreenState s;
    s.captions = english_captions();
    s.frame.gold_accent = true;
    s.progress.balance_caption = "Available";
    s.progress.balance_text = "140,000 cr";
    s.progress.balance_colour = t(theme::ACCENT);
    s.progress.goal_text = "1,000,000";
    // The 140,000 available plus the 10,000 staked below.
    s.progress.value = 150000;
    s.progress.goal = 1000000;
    s.progress.gold = true;
    s.gold_club.button = {"Back to Silver", true, t(theme::BTN_GRAY_HOVER), t(theme::BORDER_LIGHT), "white"};
    s.stake = stake("10,000", false, true, true);
    // Index 1 is Top 5, x2 on gold: 10,000 staked wins 20,000.
    s.target = target(1, false, "+20,000 cr", true);
    s.last = {true, {"P4", "Top 5", "+15,000 cr"}};
    s.history = history({{"P4", "7,500 cr on Top 5", "+15,000 cr", true}});
    s.cards = drawn_slots(false);
    // Replaces the silver car and track, cards 3 and 2. Title and picture are separate, so both
    // must change, and only after drawn_slots() has filled them.
    s.cards.cards[3].title = "Porsche 911 GT3 R";
    s.cards.cards[3].picture = quelvar::ui::make_preview_image(std::nullopt, "911 GT3 R");
    s.cards.cards[2].title = "Nürburgring GP";
    s.cards.cards[2].picture = quelvar::ui::make_preview_image(std::nullopt, "Nürburgring");
    s.cards.comment = "The 911 GT3 R at the Nürburgring: brake early for the Mercedes Arena and the gold is yours.";
    s.actions.spin = blue({});
    s.actions.start = ButtonView{{}, true, t(theme::GREEN), t(theme::GREEN_HOVER), "white"};
    return s;
}

ScreenState gold_locked_overlay() {
    ScreenState s = gold();
    s.progress.balance_caption = "Balance";
    // Nothing is staked now, so the text matches the value of 150,000 kept from gold().
    s.progress.balance_text = "150,000 cr";
    s.stake = stake("0", true, true, true);
    s.target = target(0, true, "0 cr", true);
    s.cards = empty_slots();
    // Clears the result flag and values inherited from gold() before the dashes go in.
    s.last = {};
    s.last.values = {"-", "-", "-"};
    s.history = {};
    s.actions.spin = disabled({});
    s.actions.start = disabled({});
    s.overlay = {true, "The Gold Club is closed for now. Go back to Silver to keep playing."};
    return s;
}

ScreenState edit_mode() {
    ScreenState s = bet_ready();
    s.cards = drawn_slots(true);
    s.actions.edit_mode = true;
    // The club is open on this wallet, but not while the edit is pending.
    s.gold_club.button = {"Gold Club", false, t(theme::BTN_DISABLED), t(theme::BTN_DISABLED), "white"};
    // Otherwise the "Reach 100,000 cr" hint from silver_start() would remain, as if the club were
    // still locked.
    s.gold_club.hint.clear();
    return s;
}

// Passes every record, defaults included, so a screen that showed another state also gets this
// one's overlay and history. A field added to ScreenState needs its own call here to reach the
// screen.
void apply(hs::HighStakesScreen& screen, const ScreenState& state) {
    screen.set_captions(state.captions);
    screen.set_frame_view(state.frame);
    screen.set_progress_view(state.progress);
    screen.set_gold_club_view(state.gold_club);
    screen.set_stake_view(state.stake);
    screen.set_target_view(state.target);
    screen.set_actions_view(state.actions);
    screen.set_slots_view(state.cards);
    screen.set_last_result_view(state.last);
    screen.set_history_view(state.history);
    screen.set_overlay_view(state.overlay);
}

}  // namespace high_stakes_screen_states
