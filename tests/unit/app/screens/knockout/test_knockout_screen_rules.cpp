// The knockout screen's decisions by tables: the gold club button (off in edit mode and while
// busy), the stage buttons and their packing, the run's start, the developer row, the cash-out
// look, the seven save-button looks, the card click guard, the exclusion toggles and the end of
// an outdated edit, and the balance block's small texts and colours.
#include <gtest/gtest.h>

#include "app/screens/knockout/knockout_screen_rules.h"
#include "ui/foundation/theme.h"

namespace knockout_screen_rules_test {

using namespace quelvar::app::knockout;
using quelvar::app::SaveButtonLook;
using quelvar::app::save_button_style;
using quelvar::app::slot_save_button_look;
using quelvar::app::slot_save_card_clickable;
using quelvar::ui::knockout::ActionButton;
namespace theme = quelvar::ui::theme;

// The std::string constructor taking a string_view is explicit, so a theme token can't initialise
// the std::string fields of the tables below by itself; this makes the copy in one short call.
std::string t(std::string_view token) { return std::string(token); }

// Sets exactly one busy flag, so a test can show that this flag alone is enough. The valid numbers
// are 0 to 3; any other gives back an idle state without complaint. A new flag therefore needs a
// line here and a higher bound in the loops that count to 4.
KnockoutBusy busy_with(int which) {
    KnockoutBusy b;
    if (which == 0) b.spin_animation_active = true;
    if (which == 1) b.awaiting_race_result = true;
    if (which == 2) b.pending_stage_start = true;
    if (which == 3) b.prelaunch_steam_check_in_progress = true;
    return b;
}

// The three texts and the icon all differ, so the text of the resulting view tells which of them
// the rule picked. Edit mode and the busy flags keep their defaults; a case that needs them sets
// them on the returned value.
GoldClubInput gold_input(bool gold, bool unlocked, bool enabled) {
    GoldClubInput in;
    in.gold = gold;
    in.gold_unlocked = unlocked;
    in.gold_enabled = enabled;
    in.gold_club_text = "Gold Club";
    in.locked_icon = "L";
    in.return_to_silver_text = "Back to Silver";
    in.required_hint = "Reach 200,000 cr";
    return in;
}

// The default state has to come out unlocked first, otherwise the loop would also pass for a rule
// that locks at all times.
TEST(KnockoutScreenRules, EveryBusyFlagLocksTheControls) {
    EXPECT_FALSE(controls_locked({}));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(controls_locked(busy_with(i))) << i;
}

TEST(KnockoutScreenRules, TheGoldClubButton) {
    struct Row {
        const char* what;
        bool gold, unlocked, enabled, edit, busy;
        std::string text;
        bool pressable;
        std::string fill;
        std::string hint;
    };
    // On silver, unlocked and enabled are separate gates: either one being false puts the icon and
    // a blank before the text, greys the button and gives the hint. Edit mode and busy take away
    // only the press and the colour; the text stays and no hint appears. On gold the live button
    // is filled with the grey hover tone, so its fill still differs from the plain grey of the
    // disabled one.
    const Row rows[] = {
        {"silver, open", false, true, true, false, false, "Gold Club", true, t(theme::BTN_GOLD), ""},
        {"silver, not unlocked", false, false, true, false, false, "L Gold Club", false, t(theme::BTN_GRAY),
         "Reach 200,000 cr"},
        {"silver, unlocked but switched off", false, true, false, false, false, "L Gold Club", false,
         t(theme::BTN_GRAY), "Reach 200,000 cr"},
        {"silver, open, edit mode", false, true, true, true, false, "Gold Club", false, t(theme::BTN_GRAY), ""},
        {"silver, open, busy", false, true, true, false, true, "Gold Club", false, t(theme::BTN_GRAY), ""},
        {"gold", true, true, true, false, false, "Back to Silver", true, t(theme::BTN_GRAY_HOVER), ""},
        {"gold, edit mode", true, true, true, true, false, "Back to Silver", false, t(theme::BTN_GRAY), ""},
        {"gold, busy", true, true, true, false, true, "Back to Silver", false, t(theme::BTN_GRAY), ""},
    };
    for (const Row& row : rows) {
        GoldClubInput in = gold_input(row.gold, row.unlocked, row.enabled);
        in.edit_mode_active = row.edit;
        // One flag stands for busy in the table; the loop after it runs through all four.
        if (row.busy) in.busy = busy_with(1);
        const auto view = gold_club_view(in);
        EXPECT_EQ(view.gold_button.text, row.text) << row.what;
        EXPECT_EQ(view.gold_button.enabled, row.pressable) << row.what;
        EXPECT_EQ(view.gold_button.fill, row.fill) << row.what;
        EXPECT_EQ(view.required_hint, row.hint) << row.what;
    }
    // Every busy flag holds it, not only the race.
    for (int i = 0; i < 4; ++i) {
        // Unlocked, enabled and out of edit mode, the gold button would be live, so only the busy
        // flag can turn it off here.
        GoldClubInput in = gold_input(true, true, true);
        in.busy = busy_with(i);
        EXPECT_FALSE(gold_club_view(in).gold_button.enabled) << i;
    }
    // No lock icon left behind as a blank.
    GoldClubInput no_icon = gold_input(false, false, false);
    no_icon.locked_icon.clear();
    EXPECT_EQ(gold_club_view(no_icon).gold_button.text, "Gold Club");
}

// The vectors are compared element by element, so these cases fix the order of the buttons as well
// as their presence: joker comes before spin, missing content goes last.
TEST(KnockoutScreenRules, TheStageButtonsPacking) {
    using B = ActionButton;
    EXPECT_EQ(action_row_packing(false, false, false), (std::vector<B>{B::spin, B::start_race}));
    EXPECT_EQ(action_row_packing(false, true, false), (std::vector<B>{B::joker, B::spin, B::start_race}));
    EXPECT_EQ(action_row_packing(false, true, true),
              (std::vector<B>{B::joker, B::spin, B::start_race, B::missing_content}));
    // The first argument replaces the whole row. Trying it with the other two both true and then
    // both false shows that neither adds a button beside save and cancel.
    EXPECT_EQ(action_row_packing(true, true, true), (std::vector<B>{B::edit_save, B::edit_cancel}));
    EXPECT_EQ(action_row_packing(true, false, false), (std::vector<B>{B::edit_save, B::edit_cancel}));
}

TEST(KnockoutScreenRules, TheJokerButton) {
    struct Row {
        const char* what;
        bool panel, run, busy;
        std::int64_t spins, jokers;
        bool ready;
        bool enabled;
        std::string fill;
    };
    // Each of the six rows after the first changes one value of that live case, so a failure
    // points at one condition. With the panel open the rules shift: the button stays live with 0
    // jokers, and the accent fill stays even when missing spins or a busy flag turn it off.
    const Row rows[] = {
        {"spun once, jokers left", false, true, false, 2, 2, true, true, t(theme::BTN_BLUE)},
        {"not spun yet", false, true, false, 3, 2, true, false, t(theme::BTN_DISABLED)},
        {"no package", false, true, false, 2, 2, false, false, t(theme::BTN_DISABLED)},
        {"no joker", false, true, false, 2, 0, true, false, t(theme::BTN_DISABLED)},
        {"no spins", false, true, false, 0, 2, true, false, t(theme::BTN_DISABLED)},
        {"no run", false, false, false, 2, 2, true, false, t(theme::BTN_DISABLED)},
        {"busy", false, true, true, 2, 2, true, false, t(theme::BTN_DISABLED)},
        {"panel open", true, true, false, 2, 0, true, true, t(theme::ACCENT)},
        {"panel open, no spins: off but in accent", true, true, false, 0, 2, true, false, t(theme::ACCENT)},
        {"panel open, busy", true, true, true, 2, 2, true, false, t(theme::ACCENT)},
    };
    for (const Row& row : rows) {
        ActionRowInput in;
        // Fixed for the whole table, so these rows say nothing about the joker button on silver.
        in.gold = true;
        in.joker_panel_active = row.panel;
        in.run_active = row.run;
        if (row.busy) in.busy = busy_with(0);
        in.remaining_spins = row.spins;
        // Gives the spins column its meaning: 2 left of 3 means one spin was made and there is a
        // draw to use a joker on, while 3 left means nothing was spun yet and the button stays
        // off.
        in.max_spins = 3;
        in.available_jokers = row.jokers;
        in.race_package_ready = row.ready;
        in.joker_text = "Joker 2/3";
        const ButtonLook look = joker_look(in);
        EXPECT_EQ(look.enabled, row.enabled) << row.what;
        EXPECT_EQ(look.fill, row.fill) << row.what;
        EXPECT_EQ(look.text, "Joker 2/3") << row.what;
    }
}

TEST(KnockoutScreenRules, SpinStartAndTheRunsStart) {
    // Compares the whole look in one go, in the order text, enabled, fill, hover, text colour, so
    // a change to any of these fields fails here.
    EXPECT_EQ(spin_look(true, "Spin 2/3"), (ButtonLook{"Spin 2/3", true, t(theme::BTN_BLUE), t(theme::BTN_BLUE_HOVER), "white"}));
    EXPECT_EQ(spin_look(false, "Spin").fill, t(theme::BTN_DISABLED));
    EXPECT_EQ(start_race_look(true, "Start race").fill, t(theme::GREEN));
    const ButtonLook off = start_race_look(false, "Start race");
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.fill, t(theme::BTN_DISABLED));
    // The hover colour equals the disabled fill, so the button shows no change under the pointer
    // while it is off.
    EXPECT_EQ(off.hover, t(theme::BTN_DISABLED));

    // The first argument is an open run: it blocks the start even when nothing is busy, and each
    // busy flag blocks it even when no run is open.
    EXPECT_TRUE(start_tour_look(false, {}, "Start run").enabled);
    EXPECT_FALSE(start_tour_look(true, {}, "Start run").enabled);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(start_tour_look(false, busy_with(i), "Start run").enabled) << i;

    // While idle, the second argument reaches only the second field of the view. A busy flag
    // clears both fields, even with that argument true.
    EXPECT_EQ(cheat_row_view({}, true), (quelvar::ui::knockout::CheatRowView{true, true}));
    EXPECT_EQ(cheat_row_view({}, false), (quelvar::ui::knockout::CheatRowView{true, false}));
    EXPECT_EQ(cheat_row_view(busy_with(2), true), (quelvar::ui::knockout::CheatRowView{false, false}));
}

TEST(KnockoutScreenRules, TheCashOutLook) {
    struct Row {
        bool can, won;
        std::string text;
        bool enabled;
        std::string fill, hover, text_colour;
    };
    // The claim wording and the green need both flags. A won run that can't be cashed, the third
    // row, looks exactly like one that is not won.
    const Row rows[] = {
        {true, true, "Claim prize", true, t(theme::GREEN), t(theme::GREEN_HOVER), "white"},
        {true, false, "Cash out", true, t(theme::BTN_BLUE), t(theme::BTN_BLUE_HOVER), "white"},
        {false, true, "Cash out", false, t(theme::BTN_DISABLED), t(theme::BTN_DISABLED), t(theme::MUTED_TEXT)},
        {false, false, "Cash out", false, t(theme::BTN_DISABLED), t(theme::BTN_DISABLED), t(theme::MUTED_TEXT)},
    };
    for (const Row& row : rows) {
        // The values are filled in by position: can, won, the label, the amount, then the cash-out
        // and the claim text. The last two are both strings, so swapping them would still compile
        // and only the text check would notice.
        const auto view = cashout_view({row.can, row.won, "Winnings", "16,000 cr", "Cash out", "Claim prize"});
        EXPECT_EQ(view.button, (ButtonLook{row.text, row.enabled, row.fill, row.hover, row.text_colour}))
            << row.can << row.won;
        EXPECT_EQ(view.winnings_text, "16,000 cr");
    }
}

TEST(KnockoutScreenRules, TheSevenSaveButtonLooks) {
    struct Row {
        const char* what;
        bool gold, animating, panel;
        std::int64_t spins, jokers;
        bool value, committed, locked;
        SaveButtonLook look;
        bool clickable;
    };
    // The rows also fix which condition wins. Silver or an empty slot hides the button even when
    // committed is set; after that, committed beats spinning, a lock, a closed panel and zero
    // spins. A locked slot stays clickable with 0 jokers, while an unlocked one then shows the
    // no-joker look and takes no click.
    const Row rows[] = {
        {"committed", true, false, false, 0, 0, true, true, false, SaveButtonLook::committed, false},
        {"committed while spinning", true, true, true, 2, 1, true, true, true, SaveButtonLook::committed, false},
        {"spinning, locked", true, true, true, 2, 0, true, false, true, SaveButtonLook::spinning_locked, false},
        {"spinning, not locked", true, true, true, 2, 1, true, false, false, SaveButtonLook::spinning_not_locked, false},
        {"locked", true, false, true, 2, 0, true, false, true, SaveButtonLook::locked, true},
        {"save", true, false, true, 2, 1, true, false, false, SaveButtonLook::can_save, true},
        {"save, no joker", true, false, true, 2, 0, true, false, false, SaveButtonLook::no_joker_left, false},
        {"panel closed", true, false, false, 2, 1, true, false, false, SaveButtonLook::hidden, false},
        {"no spins", true, false, true, 0, 1, true, false, true, SaveButtonLook::hidden, false},
        {"no value", true, false, true, 2, 1, false, true, true, SaveButtonLook::hidden, false},
        {"silver", false, false, true, 2, 1, true, true, true, SaveButtonLook::hidden, false},
    };
    for (const Row& row : rows) {
        SlotCardInput in;
        in.gold = row.gold;
        in.busy.spin_animation_active = row.animating;
        in.joker_panel_active = row.panel;
        in.remaining_spins = row.spins;
        in.available_jokers = row.jokers;
        in.has_value = row.value;
        in.is_committed = row.committed;
        in.is_locked = row.locked;
        // Look and clickability are both worked out from the same reduced inputs, so the table
        // keeps them in step: only the locked and the can-save look accept a click.
        EXPECT_EQ(slot_save_button_look(slot_save_inputs(in)), row.look) << row.what;
        EXPECT_EQ(slot_save_card_clickable(slot_save_inputs(in)), row.clickable) << row.what;
    }
    // What each look sets.
    EXPECT_EQ(save_button_style(SaveButtonLook::committed).text_key, "btn_locked");
    // The width is optional: the committed look leaves it unset, while the spinning locked look
    // asks for 100.
    EXPECT_FALSE(save_button_style(SaveButtonLook::committed).width.has_value());
    EXPECT_EQ(save_button_style(SaveButtonLook::spinning_locked).width, 100);
    EXPECT_EQ(save_button_style(SaveButtonLook::spinning_locked).action_row_fill, t(theme::BTN_BLUE));
    EXPECT_TRUE(save_button_style(SaveButtonLook::locked).enabled);
    EXPECT_EQ(save_button_style(SaveButtonLook::can_save).fill, t(theme::BTN_BLUE));
    EXPECT_FALSE(save_button_style(SaveButtonLook::no_joker_left).enabled);
    EXPECT_EQ(save_button_style(SaveButtonLook::no_joker_left).text_colour, t(theme::MUTED_TEXT));
    EXPECT_FALSE(save_button_style(SaveButtonLook::hidden).shown);
}

TEST(KnockoutScreenRules, TheCardClickGuard) {
    SlotCardInput base;
    base.gold = true;
    base.joker_panel_active = true;
    base.remaining_spins = 2;
    base.available_jokers = 1;
    base.has_value = true;
    // The base case has to be allowed, or the refusals below would prove nothing about the one
    // change each row makes.
    EXPECT_TRUE(slot_card_click_allowed(base));
    struct Row {
        const char* what;
        void (*change)(SlotCardInput&);
        bool allowed;
    };
    // Here all four busy flags refuse the click. The last two rows differ only in the lock: with 0
    // jokers a new lock is refused, but an existing one can still be released.
    const Row rows[] = {
        {"silver", [](SlotCardInput& in) { in.gold = false; }, false},
        {"spinning", [](SlotCardInput& in) { in.busy.spin_animation_active = true; }, false},
        {"race awaited", [](SlotCardInput& in) { in.busy.awaiting_race_result = true; }, false},
        {"stage starting", [](SlotCardInput& in) { in.busy.pending_stage_start = true; }, false},
        {"steam check", [](SlotCardInput& in) { in.busy.prelaunch_steam_check_in_progress = true; }, false},
        {"panel closed", [](SlotCardInput& in) { in.joker_panel_active = false; }, false},
        {"no spins", [](SlotCardInput& in) { in.remaining_spins = 0; }, false},
        {"empty slot", [](SlotCardInput& in) { in.has_value = false; }, false},
        {"paid for", [](SlotCardInput& in) { in.is_committed = true; }, false},
        {"no joker, new lock", [](SlotCardInput& in) { in.available_jokers = 0; }, false},
        {"no joker, release a lock", [](SlotCardInput& in) { in.available_jokers = 0; in.is_locked = true; }, true},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row keeps one row's change from leaking into the next.
        SlotCardInput in = base;
        row.change(in);
        EXPECT_EQ(slot_card_click_allowed(in), row.allowed) << row.what;
    }
    // The first argument is required, and then either of the other two is enough to show the
    // border.
    EXPECT_TRUE(slot_save_border_shown(true, true, false));
    EXPECT_TRUE(slot_save_border_shown(true, false, true));
    EXPECT_FALSE(slot_save_border_shown(true, false, false));
    EXPECT_FALSE(slot_save_border_shown(false, true, true));
}

TEST(KnockoutScreenRules, ExclusionTogglesAndAnOutdatedEdit) {
    ExclusionInput in;
    in.custom_content_list = true;
    in.slots_populated = true;
    EXPECT_TRUE(exclusion_toggles_shown(in, false));
    // The second argument hides the toggles even though the input itself allows them.
    EXPECT_FALSE(exclusion_toggles_shown(in, true));
    ExclusionInput off = in;
    off.custom_content_list = false;
    EXPECT_FALSE(exclusion_toggles_shown(off, false));
    // Starts again from the allowed input before each change, so every refusal has a single cause.
    off = in;
    off.slots_populated = false;
    EXPECT_FALSE(exclusion_toggles_shown(off, false));
    off = in;
    off.joker_panel_active = true;
    EXPECT_FALSE(exclusion_toggles_shown(off, false));
    for (int i = 0; i < 4; ++i) {
        off = in;
        off.busy = busy_with(i);
        EXPECT_FALSE(exclusion_toggles_shown(off, false)) << i;
    }
}

TEST(KnockoutScreenRules, TheBalanceBlockTheHistoryTagsAndTheOverlay) {
    // At zero or below the colour is muted whatever the flag says; the flag chooses between accent
    // and green only for a positive balance.
    EXPECT_EQ(balance_colour(0, true), t(theme::MUTED_TEXT));
    EXPECT_EQ(balance_colour(-40, false), t(theme::MUTED_TEXT));
    EXPECT_EQ(balance_colour(1250000, true), t(theme::ACCENT));
    EXPECT_EQ(balance_colour(1250000, false), t(theme::GREEN_HOVER));

    // Reaching the goal includes the exact amount: 200,000 of 200,000 counts, 199,999 does not.
    EXPECT_TRUE(goal_reached(200000, 200000, false, false));
    EXPECT_FALSE(goal_reached(199999, 200000, false, false));
    // The last flag counts the goal as reached on silver even with a balance of 10; the next case
    // shows that gold ignores it.
    EXPECT_TRUE(goal_reached(10, 200000, false, true));
    EXPECT_FALSE(goal_reached(10, 2000000, true, true));  // gold keeps its goal until reached

    EXPECT_EQ(strip_label_colon("Goal:"), "Goal");
    EXPECT_EQ(strip_label_colon("Goal :"), "Goal");
    EXPECT_EQ(strip_label_colon("Goal: "), "Goal:");  // the colon goes first, so a blank after it protects it
    // The whole run of colons at the end is dropped, then the blanks at both ends, and this
    // happens once. The text becomes "  Balance::  " and then "Balance::", whose own colons stay.
    EXPECT_EQ(strip_label_colon("  Balance::  ::"), "Balance::");
    EXPECT_EQ(strip_label_colon(""), "");

    EXPECT_EQ(history_tag_colour("win"), t(theme::GREEN));
    // Matching ignores case. An empty tag gets the same red as a loss, so a missing result does
    // not show up as a win.
    EXPECT_EQ(history_tag_colour("WIN"), t(theme::GREEN));
    EXPECT_EQ(history_tag_colour("Cashed"), t(theme::BTN_BLUE));
    EXPECT_EQ(history_tag_colour("loss"), t(theme::BTN_RED));
    EXPECT_EQ(history_tag_colour(""), t(theme::BTN_RED));

    // The overlay needs the first argument true and the second false; with the first one false it
    // stays away.
    EXPECT_TRUE(gold_overlay_shown(true, false));
    EXPECT_FALSE(gold_overlay_shown(true, true));
    EXPECT_FALSE(gold_overlay_shown(false, false));
}

}  // namespace knockout_screen_rules_test
