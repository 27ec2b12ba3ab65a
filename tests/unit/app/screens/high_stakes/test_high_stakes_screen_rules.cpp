// The high-stakes screen's decisions by tables: the goal rule, the balance block, the gold-club
// button (the edit-mode lock included) and the controls table.
#include <gtest/gtest.h>

#include "app/screens/high_stakes/high_stakes_screen_rules.h"
#include "ui/foundation/theme.h"

namespace high_stakes_screen_rules_test {

using namespace quelvar::app::high_stakes;
namespace theme = quelvar::ui::theme;

// Shows the key and its fields, so a test sees which text was asked for.
std::string fake_tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    // Fields are appended in the map's order, sorted by name, so a row can spell out the whole
    // expected string: the silver hint asked with preset "preset_pro" reads
    // "silver_inherited_progress_hint|preset=preset_pro".
    std::string out(key);
    // Answered before the fields are added, so a locked button's text stays short: icon, blank,
    // name gives "L high_stakes_gold_club".
    if (key == "high_stakes_gold_club_locked_icon") return "L";
    for (const auto& [name, value] : fields) out += "|" + name + "=" + value;
    return out;
}

// Absent and zero both read as 100000, but a negative goal is a stored value and is raised to 1,
// so -3 gives 1 and not the default.
TEST(HighStakesGoalRule, AbsentOrZeroReadsTheDefaultThenAtLeastOne) {
    struct Case {
        std::optional<std::int64_t> goal;
        std::int64_t read;
    };
    // The -999 is just a printable mark for the absent goal in a failure message; no row uses it
    // as a goal.
    for (const Case& c : {Case{std::nullopt, 100000}, Case{0, 100000}, Case{-3, 1}, Case{1, 1}, Case{250000, 250000}})
        EXPECT_EQ(high_stakes_goal_total(c.goal), c.read) << (c.goal ? *c.goal : -999);
    // Progress has its floor at 0, where the goal has it at 1: absent and -50 both read 0.
    EXPECT_EQ(high_stakes_progress_value(std::nullopt), 0);
    EXPECT_EQ(high_stakes_progress_value(-50), 0);
    EXPECT_EQ(high_stakes_progress_value(12500), 12500);
}

// Colons are cut from the raw end first and blanks trimmed afterwards. "Goal::  " ends in a blank,
// so no colon is cut and the trim leaves "Goal::"; trimming first would give "Goal".
TEST(HighStakesCaptionTexts, ColonsGoOnlyAtTheEndAndTheUnitOnce) {
    EXPECT_EQ(strip_label_colon("Goal:"), "Goal");
    EXPECT_EQ(strip_label_colon("Goal::  "), "Goal::");  // a colon before a blank stays
    EXPECT_EQ(strip_label_colon("  Balance::"), "Balance");
    EXPECT_EQ(strip_label_colon(""), "");
    // The unit is added when it is not there yet, so passing a finished text through again does
    // not double it. An empty text stays empty and does not become a lone unit.
    EXPECT_EQ(balance_text_with_unit("12,500"), "12,500 cr");
    EXPECT_EQ(balance_text_with_unit("12,500 cr"), "12,500 cr");
    EXPECT_EQ(balance_text_with_unit(""), "");
}

// Each row changes a little of one silver input, so a failing row points at the rule that moved:
// caption choice, colour, or the goal being reached.
TEST(HighStakesBalanceBlock, CaptionColourAndGoalByLayerAndValue) {
    struct Case {
        const char* what;
        BalanceBlockInput input;
        std::string caption, balance, recovery;
        std::string_view colour;
        bool reached;
        std::string goal_text;
    };
    // The goal itself is not set here. The rows at 100000 and 99999 show that it then counts as
    // 100000, and that reaching it includes equality.
    BalanceBlockInput silver;
    silver.balance_display = "10,000";
    silver.recovery_display = "(recovery in 3h)";
    silver.goal_display = "100,000";
    silver.progress_value = 10000;
    BalanceBlockInput staked = silver;
    staked.balance_label_key = "high_stakes_available_label";
    BalanceBlockInput inherited = silver;
    // An inherited source on silver replaces the caption with the hint and blanks both the balance
    // and the recovery text, although the input still carries them.
    inherited.inherited_source = "pro";
    BalanceBlockInput gold = silver;
    gold.gold = true;
    gold.inherited_source = "pro";  // never shown on gold
    BalanceBlockInput empty = silver;
    // Zero progress takes the silver fill colour instead of the green one, and a negative value is
    // treated the same way.
    empty.progress_value = 0;
    BalanceBlockInput negative = silver;
    negative.progress_value = -20;
    BalanceBlockInput at_goal = silver;
    at_goal.progress_value = 100000;
    BalanceBlockInput below_goal = silver;
    below_goal.progress_value = 99999;
    BalanceBlockInput tiny_goal = silver;
    // The goal of -3 is read as 1, so a progress of 1 reaches it. The goal text then goes empty
    // even though goal_display still says "100,000".
    tiny_goal.progress_goal = -3;
    tiny_goal.progress_value = 1;
    for (const Case& c : {
             Case{"silver", silver, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)", theme::GREEN_HOVER,
                  false, "100,000"},
             Case{"stake set", staked, "high_stakes_available_label", "10,000 cr", "(recovery in 3h)",
                  theme::GREEN_HOVER, false, "100,000"},
             Case{"inherited", inherited, "silver_inherited_progress_hint|preset=preset_pro", "", "",
                  theme::GREEN_HOVER, false, "100,000"},
             Case{"gold", gold, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)", theme::ACCENT, false,
                  "100,000"},
             Case{"empty", empty, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)",
                  theme::PROGRESS_SILVER_FILL, false, "100,000"},
             Case{"negative", negative, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)",
                  theme::PROGRESS_SILVER_FILL, false, "100,000"},
             Case{"at goal", at_goal, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)", theme::GREEN_HOVER,
                  true, ""},
             Case{"one below", below_goal, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)",
                  theme::GREEN_HOVER, false, "100,000"},
             Case{"goal -3", tiny_goal, "high_stakes_balance_label", "10,000 cr", "(recovery in 3h)",
                  theme::GREEN_HOVER, true, ""},
         }) {
        const BalanceBlock b = decide_balance_block(c.input, fake_tr);
        EXPECT_EQ(b.caption, c.caption) << c.what;
        EXPECT_EQ(b.balance, c.balance) << c.what;
        EXPECT_EQ(b.recovery, c.recovery) << c.what;
        EXPECT_EQ(b.balance_colour, c.colour) << c.what;
        EXPECT_EQ(b.goal_reached, c.reached) << c.what;
        EXPECT_EQ(b.goal_text, c.goal_text) << c.what;
        // The expected flag comes from the row's name, so renaming the "inherited" row, or giving
        // another row that name, changes what is checked.
        EXPECT_EQ(b.inherited, std::string(c.what) == "inherited") << c.what;
    }
}

// The order of the checks matters: gold is decided first, then the club lock, and the switch is
// asked last. Edit mode then disables a button that would otherwise work, without changing its
// text or adding a hint.
TEST(HighStakesGoldClubButton, LayerLockAndEditMode) {
    struct Case {
        const char* what;
        bool gold, locked, enabled_answer, edit;
        std::string text;
        bool enabled;
        std::string_view fill, hover;
        std::string hint;
        int asked;  // how often the gold switch was asked
    };
    // A locked club keeps its gray fill and its hint while editing, whereas an open or gold button
    // turns to the disabled fill. A club that is switched off looks just like a locked one; the
    // two differ in whether the switch was asked.
    for (const Case& c : {
             Case{"gold", true, true, false, false, "high_stakes_return_to_silver", true, theme::BTN_GRAY_HOVER,
                  theme::BORDER_LIGHT, "", 0},
             Case{"open", false, false, true, false, "high_stakes_gold_club", true, theme::BTN_GOLD,
                  theme::BTN_GOLD_HOVER, "", 1},
             Case{"locked", false, true, true, false, "L high_stakes_gold_club", false, theme::BTN_GRAY,
                  theme::BTN_GRAY, "gold_club_required_hint|amount=250,000", 0},
             Case{"switched off", false, false, false, false, "L high_stakes_gold_club", false, theme::BTN_GRAY,
                  theme::BTN_GRAY, "gold_club_required_hint|amount=250,000", 1},
             Case{"open, editing", false, false, true, true, "high_stakes_gold_club", false, theme::BTN_DISABLED,
                  theme::BTN_DISABLED, "", 1},
             Case{"gold, editing", true, false, true, true, "high_stakes_return_to_silver", false,
                  theme::BTN_DISABLED, theme::BTN_DISABLED, "", 0},
             Case{"locked, editing", false, true, false, true, "L high_stakes_gold_club", false, theme::BTN_GRAY,
                  theme::BTN_GRAY, "gold_club_required_hint|amount=250,000", 0},
         }) {
        int asked = 0;
        GoldClubInput input;
        input.gold = c.gold;
        input.club_locked = c.locked;
        // The switch is handed over as a callable so the calls can be counted. It captures locals
        // by reference, which holds because the decision is made within the same pass of the loop.
        input.gold_enabled = [&] {
            ++asked;
            return c.enabled_answer;
        };
        // Given as a plain number; the hint is expected to show it grouped, as "250,000".
        input.goal = 250000;
        input.edit_mode = c.edit;
        const GoldClubButton b = decide_gold_club_button(input, fake_tr);
        EXPECT_EQ(b.button.text, c.text) << c.what;
        EXPECT_EQ(b.button.enabled, c.enabled) << c.what;
        EXPECT_EQ(b.button.fill, c.fill) << c.what;
        EXPECT_EQ(b.button.hover, c.hover) << c.what;
        EXPECT_EQ(b.hint, c.hint) << c.what;
        // Guards against asking too early or twice: 0 on gold or behind the lock, 1 otherwise,
        // editing or not.
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST(HighStakesGoldClubButton, AnEmptyIconLeavesTheBareName) {
    // Every key but the icon's gives the same name, so the check below sees nothing but how icon
    // and name are joined.
    const Translate tr = [](std::string_view key, const std::map<std::string, std::string>&) {
        return key == "high_stakes_gold_club_locked_icon" ? std::string() : std::string("Gold Club");
    };
    GoldClubInput input;
    // The blank between icon and name has to go with the icon; " Gold Club" would fail here.
    EXPECT_EQ(decide_gold_club_button(input, tr).button.text, "Gold Club");
}

// An unlocked bet with everything allowed, returned by value so each case can change its own copy.
// The lists run in the order of the buttons: index 0 is top10 and index 3 is first, or max among
// the steps.
ControlsInput base_controls() {
    ControlsInput in;
    in.target_labels = {"Top 10", "Top 5", "Top 3", "Win"};
    in.multiplier_texts = {"x1.2", "x1.5", "x2", "x3"};
    in.step_labels = {"+10", "+100", "+1000", "Max"};
    in.can_increase = true;
    in.spin_enabled = true;
    in.start_enabled = true;
    return in;
}

// The lock overrides the rest: with "top3" selected the locked row still expects no green cell. At
// the cap just the three adding steps go dead, while max and clear stay usable.
TEST(HighStakesControls, TargetAndStakeButtonsByLockAndSelection) {
    struct Case {
        const char* what;
        bool locked, can_increase;
        std::string selected;
        std::array<std::string_view, 4> target_fills;
        std::array<std::string_view, 4> step_fills;
        std::string_view clear_fill;
    };
    // D also serves as the mark for a disabled button, since the enabled flags below are derived
    // from the fill. A disabled cell in the table must therefore be D.
    const auto D = theme::BTN_DISABLED, B = theme::BTN_BLUE, G = theme::GREEN, R = theme::BTN_RED;
    // An empty selection falls back to top10, and " TOP5" is matched after trimming and lowering
    // its case. An unknown key such as "podium" lights no cell instead of falling back.
    for (const Case& c : {
             Case{"open, top10 by default", false, true, "", {G, B, B, B}, {B, B, B, R}, theme::PANEL_ALT},
             Case{"stored in capitals", false, true, " TOP5", {B, G, B, B}, {B, B, B, R}, theme::PANEL_ALT},
             Case{"unknown key", false, true, "podium", {B, B, B, B}, {B, B, B, R}, theme::PANEL_ALT},
             Case{"at the cap", false, false, "first", {B, B, B, G}, {D, D, D, R}, theme::PANEL_ALT},
             Case{"locked", true, true, "top3", {D, D, D, D}, {D, D, D, D}, theme::BTN_DISABLED},
         }) {
        ControlsInput in = base_controls();
        in.locked = c.locked;
        in.can_increase = c.can_increase;
        in.selected_target = c.selected;
        const ControlsDecision d = decide_controls(in);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(d.targets[i].fill, c.target_fills[i]) << c.what << " target " << i;
            EXPECT_EQ(d.targets[i].enabled, c.target_fills[i] != D) << c.what << " target " << i;
            EXPECT_EQ(d.targets[i].text, in.target_labels[i]) << c.what;
            // Written while locked too.
            EXPECT_EQ(d.multipliers[i], in.multiplier_texts[i]) << c.what;
            EXPECT_EQ(d.steps[i].fill, c.step_fills[i]) << c.what << " step " << i;
            EXPECT_EQ(d.steps[i].enabled, c.step_fills[i] != D) << c.what << " step " << i;
            EXPECT_EQ(d.steps[i].text, in.step_labels[i]) << c.what;
        }
        // A picked cell keeps its green under the pointer, so hovering does not make it look
        // unpicked.
        EXPECT_EQ(d.targets[0].hover, c.target_fills[0] == G ? theme::GREEN
                                      : c.target_fills[0] == D ? theme::BTN_DISABLED
                                                               : theme::BTN_BLUE_HOVER)
            << c.what;
        EXPECT_EQ(d.steps[3].hover, c.step_fills[3] == R ? theme::BTN_RED_HOVER : theme::BTN_DISABLED) << c.what;
        EXPECT_EQ(d.clear.fill, c.clear_fill) << c.what;
        // Clear follows the lock alone; reaching the cap must not block it, or a full stake could
        // not be taken back.
        EXPECT_EQ(d.clear.enabled, !c.locked) << c.what;
    }
}

// The exclusion toggles need a custom list, filled slots, no running spin and a closed joker
// panel; the rows break these one at a time. Missing content does not hide them.
TEST(HighStakesControls, SpinStartTogglesRowAndWarning) {
    struct Case {
        const char* what;
        bool spin, start, custom, filled, animating, joker, issues, edit;
        bool toggles, edit_row, warning;
    };
    // The last two rows differ in edit mode alone: the same issue shows the warning in one and
    // hides it in the other, while the edit row appears and the toggles stay.
    for (const Case& c : {
             Case{"custom list, drawn", true, true, true, true, false, false, false, false, true, false, false},
             Case{"default list", true, true, false, true, false, false, false, false, false, false, false},
             Case{"a slot empty", true, true, true, false, false, false, false, false, false, false, false},
             Case{"spinning", false, false, true, true, true, false, false, false, false, false, false},
             Case{"joker panel", true, true, true, true, false, true, false, false, false, false, false},
             Case{"content missing", true, true, true, true, false, false, true, false, true, false, true},
             Case{"editing, content missing", true, true, true, true, false, false, true, true, true, true, false},
         }) {
        ControlsInput in = base_controls();
        in.spin_enabled = c.spin;
        in.start_enabled = c.start;
        in.custom_list_mode = c.custom;
        in.slots_filled = c.filled;
        in.spin_animating = c.animating;
        in.joker_panel_open = c.joker;
        in.package_has_issues = c.issues;
        in.edit_mode = c.edit;
        const ControlsDecision d = decide_controls(in);
        EXPECT_EQ(d.exclusions_shown, c.toggles) << c.what;
        EXPECT_EQ(d.edit_row, c.edit_row) << c.what;
        EXPECT_EQ(d.warning_shown, c.warning) << c.what;
        EXPECT_EQ(d.spin.enabled, c.spin) << c.what;
        EXPECT_EQ(d.spin.fill, c.spin ? theme::BTN_BLUE : theme::BTN_DISABLED) << c.what;
        EXPECT_EQ(d.spin.hover, theme::BTN_BLUE_HOVER) << c.what;  // the hover of the build stays
        EXPECT_EQ(d.start.fill, c.start ? theme::GREEN : theme::BTN_DISABLED) << c.what;
        // Unlike the spin button, a disabled start button loses its hover colour as well.
        EXPECT_EQ(d.start.hover, c.start ? theme::GREEN_HOVER : theme::BTN_DISABLED) << c.what;
    }
}

TEST(HighStakesControls, DeveloperButtonsFollowOnlyTheSpin) {
    ControlsInput in = base_controls();
    in.locked = true;  // the bet lock does not reach them
    in.dev_tools = true;
    // Actions are placed by key and not by their order here: "minus_large" comes third in this
    // list but lands at index 4.
    in.cheat_actions = {{"reset", "Reset"}, {"plus_small", "+1k"}, {"minus_large", "-100k"}};
    ControlsDecision d = decide_controls(in);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(d.cheats[0], (CheatLook{"Reset", true, std::string(theme::ACCENT)}));
    EXPECT_EQ(d.cheats[1].text, "+1k");
    EXPECT_EQ(d.cheats[2].text, "");  // no action for "plus_large"
    EXPECT_EQ(d.cheats[4].text, "-100k");
    in.spin_animating = true;
    d = decide_controls(in);
    // Every slot is checked, including those without an action: the spin disables and grays them
    // too.
    for (const CheatLook& look : d.cheats) {
        EXPECT_FALSE(look.enabled);
        EXPECT_EQ(look.text_colour, theme::DISABLED_TEXT);
    }
    in.dev_tools = false;
    // With the developer tools off the look is the default one, even though the actions are still
    // set and the spin is still marked as running.
    EXPECT_EQ(decide_controls(in).cheats[0], CheatLook{});
}

// One cell with real content is enough for a result, whichever of the three it is. A dash counts
// as blank even with blanks around it, as in " - ".
TEST(HighStakesLastResultAndOverlay, ADashOrBlankIsNoResultAndTheOverlayOnlyOnAnUnplayableGold) {
    struct Case {
        std::array<std::string, 3> texts;
        bool result;
    };
    for (const Case& c : {Case{{"-", "-", "-"}, false}, Case{{" - ", "", "  "}, false}, Case{{"P3", "-", "-"}, true},
                          Case{{"-", "-", "+2,000 cr"}, true}, Case{{"", "Top 3", ""}, true}})
        EXPECT_EQ(has_last_result(c.texts), c.result) << c.texts[0] << "|" << c.texts[1] << "|" << c.texts[2];
    // The four checks cover both flags completely: the overlay needs the first set and the second
    // clear.
    EXPECT_TRUE(gold_overlay_shown(true, false));
    EXPECT_FALSE(gold_overlay_shown(true, true));
    EXPECT_FALSE(gold_overlay_shown(false, false));
    EXPECT_FALSE(gold_overlay_shown(false, true));
}

}  // namespace high_stakes_screen_rules_test
