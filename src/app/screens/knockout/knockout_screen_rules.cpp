/*
 * Turns plain input values into the knockout screen's looks, flags, texts and colours; no state is
 * kept between calls, so equal inputs give equal results. The four busy flags meet in
 * controls_locked, which the button, card and toggle rules share, so a new busy flag belongs
 * there. Texts arrive translated and colours come from the theme. action_row_view puts the row
 * together from the packing and the single looks, while the slot card rules drop joker values that
 * have no meaning on silver.
 */
#include "app/screens/knockout/knockout_screen_rules.h"

#include <QString>

#include "ui/foundation/theme.h"

namespace quelvar::app::knockout {

namespace theme = ui::theme;
using ui::knockout::ActionButton;

namespace {

std::string token(std::string_view colour) { return std::string(colour); }

ButtonLook blue_or_disabled(bool enabled, std::string text) {
    return enabled ? ButtonLook{std::move(text), true, token(theme::BTN_BLUE), token(theme::BTN_BLUE_HOVER), "white"}
                   : ButtonLook{std::move(text), false, token(theme::BTN_DISABLED), token(theme::BTN_BLUE_HOVER),
                                "white"};
}

// Goes through QString so that Unicode blanks are stripped as well as ASCII ones. The text is read
// as UTF-8, and blanks inside it stay.
std::string trim(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
}

}  // namespace

bool controls_locked(const KnockoutBusy& busy) {
    return busy.spin_animation_active || busy.awaiting_race_result || busy.pending_stage_start ||
           busy.prelaunch_steam_check_in_progress;
}

ui::knockout::TransferView gold_club_view(const GoldClubInput& in) {
    // Edit mode and the busy flags hold the button in both directions, towards gold and back to
    // silver.
    const bool held = in.edit_mode_active || controls_locked(in.busy);
    ui::knockout::TransferView view;
    if (in.gold) {
        // On gold neither gold_unlocked nor gold_enabled is asked, so the way back stays open even
        // if gold has since been closed. The early return also leaves required_hint as the view's
        // default.
        view.gold_button = held ? ButtonLook{in.return_to_silver_text, false, token(theme::BTN_GRAY),
                                             token(theme::BTN_GRAY), token(theme::MUTED_TEXT)}
                                : ButtonLook{in.return_to_silver_text, true, token(theme::BTN_GRAY_HOVER),
                                             token(theme::BORDER_LIGHT), token(theme::TEXT)};
        return view;
    }
    const bool open = in.gold_unlocked && in.gold_enabled;
    // The joining blank is added in both cases and trimmed off again: an open club gives " Gold"
    // and then "Gold", a locked one "<icon> Gold". An empty icon text leaves no leading blank
    // either.
    const std::string caption = trim((open ? std::string() : in.locked_icon) + " " + in.gold_club_text);
    if (open && !held) {
        view.gold_button = {caption, true, token(theme::BTN_GOLD), token(theme::BTN_GOLD_HOVER), token(theme::TEXT)};
    } else {
        // Two cases share the disabled look and differ in text colour: an open club that is only
        // held for now is muted, while a closed one keeps the normal text colour and gets the hint
        // below.
        view.gold_button = {caption, false, token(theme::BTN_GRAY), token(theme::BTN_GRAY),
                            token(open ? theme::MUTED_TEXT : theme::TEXT)};
    }
    view.required_hint = open ? std::string() : in.required_hint;
    return view;
}

std::vector<ActionButton> action_row_packing(bool edit_mode_active, bool gold, bool package_has_issues) {
    if (edit_mode_active) return {ActionButton::edit_save, ActionButton::edit_cancel};
    std::vector<ActionButton> packed;
    // The order of the pushes is the order of the list: on gold with package issues it is joker,
    // spin, start_race, missing_content.
    if (gold) packed.push_back(ActionButton::joker);
    packed.push_back(ActionButton::spin);
    packed.push_back(ActionButton::start_race);
    if (package_has_issues) packed.push_back(ActionButton::missing_content);
    return packed;
}

ButtonLook spin_look(bool enabled, std::string text) { return blue_or_disabled(enabled, std::move(text)); }

ButtonLook start_race_look(bool enabled, std::string text) {
    return enabled ? ButtonLook{std::move(text), true, token(theme::GREEN), token(theme::GREEN_HOVER), "white"}
                   : ButtonLook{std::move(text), false, token(theme::BTN_DISABLED), token(theme::BTN_DISABLED), "white"};
}

ButtonLook joker_look(const ActionRowInput& in) {
    const bool locked = controls_locked(in.busy);
    // With the panel open, run_active, the joker count and the rolled-once test are not asked, so
    // the button can still be pressed after the last free joker is gone. Only the enabled flag
    // follows the lock and the spins; the accent colours stay.
    if (in.joker_panel_active) {
        return {in.joker_text, !locked && in.remaining_spins > 0, token(theme::ACCENT), token(theme::ACCENT_HOVER),
                token(theme::TEXT_ON_ACCENT)};
    }
    // A spent spin is read from the counter: 3 of 3 left means not rolled yet, 2 of 3 means rolled
    // once. As remaining_spins must also be above 0, a stage with max_spins 1 never enables the
    // button here.
    const bool has_rolled_once = in.remaining_spins < in.max_spins && in.race_package_ready;
    const bool enabled =
        in.run_active && !locked && in.remaining_spins > 0 && has_rolled_once && in.available_jokers > 0;
    return enabled ? ButtonLook{in.joker_text, true, token(theme::BTN_BLUE), token(theme::BTN_BLUE_HOVER), "white"}
                   : ButtonLook{in.joker_text, false, token(theme::BTN_DISABLED), token(theme::BTN_DISABLED), "white"};
}

ui::knockout::ActionRowView action_row_view(const ActionRowInput& in) {
    ui::knockout::ActionRowView view;
    view.packed = action_row_packing(in.edit_mode_active, in.gold, in.package_has_issues);
    view.joker = joker_look(in);
    // Spin and start take their enabled flags as given. Unlike the joker look, they do not consult
    // the busy flags, so the caller's guards decide alone.
    view.spin = spin_look(in.can_spin, in.spin_text);
    view.start_race = start_race_look(in.can_start_race, in.start_text);
    view.edit_save = {in.edit_save_text, true, token(theme::GREEN), token(theme::GREEN_HOVER), "white"};
    view.edit_cancel = {in.edit_cancel_text, true, token(theme::BTN_GRAY), token(theme::BTN_GRAY_HOVER),
                        token(theme::TEXT)};
    return view;
}

ButtonLook start_tour_look(bool run_active, const KnockoutBusy& busy, std::string text) {
    ButtonLook look = blue_or_disabled(!run_active && !controls_locked(busy), std::move(text));
    return look;
}

ui::knockout::CheatRowView cheat_row_view(const KnockoutBusy& busy, bool can_apply_next_stage) {
    const bool locked = controls_locked(busy);
    return {!locked, !locked && can_apply_next_stage};
}

ui::knockout::CashoutView cashout_view(const CashoutInput& in) {
    ui::knockout::CashoutView view;
    view.caption = in.caption;
    view.winnings_text = in.winnings_text;
    // Tested before won_all_stages, which may be left at false while no cash-out is possible: a
    // won run that cannot be cashed shows the disabled cash-out text, not the claim.
    if (!in.can_cash_out) {
        view.button = {in.cashout_text, false, token(theme::BTN_DISABLED), token(theme::BTN_DISABLED),
                       token(theme::MUTED_TEXT)};
    } else if (in.won_all_stages) {
        view.button = {in.claim_text, true, token(theme::GREEN), token(theme::GREEN_HOVER), "white"};
    } else {
        view.button = {in.cashout_text, true, token(theme::BTN_BLUE), token(theme::BTN_BLUE_HOVER), "white"};
    }
    return view;
}

SlotSaveInputs slot_save_inputs(const SlotCardInput& in) {
    SlotSaveInputs out;
    out.joker_context = in.gold;
    // Only the spin animation is passed on from the busy flags; the click guard below tests all
    // four.
    out.spin_animation_active = in.busy.spin_animation_active;
    out.joker_panel_active = in.gold && in.joker_panel_active;
    out.remaining_spins = in.remaining_spins;
    // Joker values are zeroed or cleared on silver, so what the caller filled in from gold cannot
    // affect a silver card.
    out.available_jokers = in.gold ? in.available_jokers : 0;
    out.has_value = in.has_value;
    out.is_committed = in.gold && in.is_committed;
    out.is_locked = in.gold && in.is_locked;
    return out;
}

bool slot_card_click_allowed(const SlotCardInput& in) {
    if (!in.gold || controls_locked(in.busy)) return false;
    if (!in.joker_panel_active || in.remaining_spins <= 0) return false;
    if (!in.has_value || in.is_committed) return false;
    // Releasing a lock needs no free joker: with 0 available, a locked card still takes the click
    // and an unlocked one does not.
    return in.is_locked || in.available_jokers > 0;
}

bool slot_save_border_shown(bool gold, bool is_committed, bool is_locked) { return gold && (is_committed || is_locked); }

bool exclusion_toggles_shown(const ExclusionInput& in, bool slot_committed) {
    return in.custom_content_list && in.slots_populated && !controls_locked(in.busy) && !in.joker_panel_active &&
           !slot_committed;
}

std::string balance_colour(std::int64_t balance, bool gold) {
    if (balance <= 0) return token(theme::MUTED_TEXT);
    return token(gold ? theme::ACCENT : theme::GREEN_HOVER);
}

bool goal_reached(std::int64_t balance, std::int64_t goal, bool gold, bool gold_unlocked_for_preset) {
    // With 900 of 1000, silver counts as reached once gold is unlocked for the preset; gold itself
    // still needs the full 1000.
    return balance >= goal || (!gold && gold_unlocked_for_preset);
}

std::string strip_label_colon(std::string_view text) {
    std::string_view cut = text;
    while (!cut.empty() && cut.back() == ':') cut.remove_suffix(1);
    // Colons go first and blanks second, so "Balance ::" becomes "Balance", while a colon followed
    // by a blank is not at the end and stays.
    return trim(cut);
}

std::string history_tag_colour(std::string_view result) {
    // Only case is evened out. The word is not trimmed, so "WIN" is green but " win" falls through
    // to red.
    const std::string word = QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size())).toLower().toStdString();
    if (word == "win") return token(theme::GREEN);
    if (word == "cashed") return token(theme::BTN_BLUE);
    return token(theme::BTN_RED);
}

bool gold_overlay_shown(bool gold, bool gold_shell_playable) { return gold && !gold_shell_playable; }

}  // namespace quelvar::app::knockout
