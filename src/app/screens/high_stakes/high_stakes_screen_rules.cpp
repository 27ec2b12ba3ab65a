/*
 * Works out the balance block, the layer button and the controls from plain inputs, without
 * touching the hub or a widget. The small number and text helpers come first and
 * decide_balance_block builds on them; decide_controls builds on active_target_key. No state is
 * kept between calls, so a result depends only on the input and on what the translator and the
 * gold_enabled callback answer.
 */
#include "app/screens/high_stakes/high_stakes_screen_rules.h"

#include <algorithm>

#include "core/values.h"
#include "services/modes/credits.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::high_stakes {

namespace screen_rules_detail {

std::string token(std::string_view colour) { return std::string(colour); }

}  // namespace screen_rules_detail

using screen_rules_detail::token;
namespace theme = ui::theme;

// Only an absent goal and a stored 0 take the default; a negative goal is raised to 1, so -5 gives
// 1 and not 100000.
std::int64_t high_stakes_goal_total(std::optional<std::int64_t> goal) {
    const std::int64_t read = goal.value_or(0) == 0 ? DEFAULT_GOAL : *goal;
    return std::max<std::int64_t>(1, read);
}

std::int64_t high_stakes_progress_value(std::optional<std::int64_t> value) {
    return std::max<std::int64_t>(0, value.value_or(0));
}

std::string strip_label_colon(std::string_view text) {
    while (!text.empty() && text.back() == ':') text.remove_suffix(1);
    return values::trim(text);
}

std::string balance_text_with_unit(std::string_view display) {
    if (display.empty()) return {};
    // The size test has to come first: on a text shorter than three characters size() - 3 would
    // wrap round and substr would throw. "500" becomes "500 cr", and "500 cr" stays as it is.
    if (display.size() >= 3 && display.substr(display.size() - 3) == " cr") return std::string(display);
    return std::string(display) + " cr";
}

BalanceBlock decide_balance_block(const BalanceBlockInput& input, const Translate& tr) {
    BalanceBlock block;
    block.value = high_stakes_progress_value(input.progress_value);
    block.goal = high_stakes_goal_total(input.progress_goal);
    // Gold does not count as inherited even when a source is given. An inherited block carries the
    // hint as its caption and leaves the balance and recovery texts empty, while value and goal
    // are filled in all the same.
    block.inherited = !input.gold && !input.inherited_source.empty();
    if (block.inherited) {
        block.caption = tr("silver_inherited_progress_hint", {{"preset", tr("preset_" + input.inherited_source, {})}});
    } else {
        block.caption = strip_label_colon(tr(input.balance_label_key, {}));
        block.balance = balance_text_with_unit(input.balance_display);
        block.recovery = input.recovery_display;
    }
    // The clamped value is tested, so absent or negative progress gets the same colour as 0, on
    // gold too.
    if (block.value == 0) {
        block.balance_colour = token(theme::PROGRESS_SILVER_FILL);
    } else {
        block.balance_colour = token(input.gold ? theme::ACCENT : theme::GREEN_HOVER);
    }
    // The goal is at least 1 here, so a value of 0 cannot count as reached, whatever goal was
    // stored.
    block.goal_reached = block.value >= block.goal;
    block.goal_text = block.goal_reached ? std::string() : input.goal_display;
    return block;
}

GoldClubButton decide_gold_club_button(const GoldClubInput& input, const Translate& tr) {
    GoldClubButton out;
    if (input.gold) {
        out.button = {tr("high_stakes_return_to_silver", {}), true, token(theme::BTN_GRAY_HOVER),
                      token(theme::BORDER_LIGHT)};
    } else {
        // An unset callback counts as switched off; calling it without the test would throw
        // std::bad_function_call.
        const bool enabled = !input.club_locked && input.gold_enabled && input.gold_enabled();
        if (enabled) {
            out.button = {tr("high_stakes_gold_club", {}), true, token(theme::BTN_GOLD), token(theme::BTN_GOLD_HOVER)};
        } else {
            out.button = {values::trim(tr("high_stakes_gold_club_locked_icon", {}) + " " +
                                                    tr("high_stakes_gold_club", {})),
                          false, token(theme::BTN_GRAY), token(theme::BTN_GRAY)};
            out.hint = tr("gold_club_required_hint", {{"amount", modes::group_thousands(input.goal)}});
        }
    }
    // Runs after the look is chosen and greys only a button that could be pressed, the way back to
    // silver included. A locked club keeps its icon, fill and hint.
    if (input.edit_mode && out.button.enabled) {
        out.button.enabled = false;
        out.button.fill = token(theme::BTN_DISABLED);
        out.button.hover = token(theme::BTN_DISABLED);
    }
    return out;
}

std::string active_target_key(std::string_view selected_target) {
    const std::string key = values::trim_lower(selected_target);
    return key.empty() ? "top10" : key;
}

ControlsDecision decide_controls(const ControlsInput& input) {
    ControlsDecision out;
    // A target that matches none of the keys marks no button: all four then keep the plain blue
    // look.
    const std::string active = active_target_key(input.selected_target);
    for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        ButtonLook& look = out.targets[i];
        look.text = input.target_labels[i];
        // The lock is tested before the selection, so the active target is not marked green while
        // the controls are locked.
        if (input.locked) {
            look.enabled = false;
            look.fill = look.hover = token(theme::BTN_DISABLED);
        } else if (TARGET_KEYS[i] == active) {
            look.fill = look.hover = token(theme::GREEN);
        } else {
            look.fill = token(theme::BTN_BLUE);
            look.hover = token(theme::BTN_BLUE_HOVER);
        }
        out.multipliers[i] = input.multiplier_texts[i];
    }
    for (std::size_t i = 0; i < out.steps.size(); ++i) {
        // The last step is "max". It ignores can_increase and so stays usable when the three fixed
        // steps are off; only the lock disables it.
        const bool is_max = i == 3;
        ButtonLook& look = out.steps[i];
        look.text = input.step_labels[i];
        if (input.locked || (!is_max && !input.can_increase)) {
            look.enabled = false;
            look.fill = look.hover = token(theme::BTN_DISABLED);
        } else if (is_max) {
            look.fill = token(theme::BTN_RED);
            look.hover = token(theme::BTN_RED_HOVER);
        } else {
            look.fill = token(theme::BTN_BLUE);
            look.hover = token(theme::BTN_BLUE_HOVER);
        }
    }
    out.clear.enabled = !input.locked;
    out.clear.fill = out.clear.hover = token(input.locked ? theme::BTN_DISABLED : theme::PANEL_ALT);
    if (input.dev_tools) {
        for (std::size_t i = 0; i < CHEAT_KEYS.size(); ++i) {
            CheatLook& look = out.cheats[i];
            // Actions are matched by key and may come in any order. A key without an action keeps
            // an empty text but still gets its state and colour.
            const auto action = std::find_if(input.cheat_actions.begin(), input.cheat_actions.end(),
                                             [&](const CheatAction& a) { return a.key == CHEAT_KEYS[i]; });
            if (action != input.cheat_actions.end()) look.text = action->text;
            look.enabled = !input.spin_animating;
            look.text_colour = token(input.spin_animating ? theme::DISABLED_TEXT : theme::ACCENT);
        }
    }
    out.spin.enabled = input.spin_enabled;
    out.spin.fill = token(input.spin_enabled ? theme::BTN_BLUE : theme::BTN_DISABLED);
    out.spin.hover = token(theme::BTN_BLUE_HOVER);
    out.start.enabled = input.start_enabled;
    out.start.fill = token(input.start_enabled ? theme::GREEN : theme::BTN_DISABLED);
    out.start.hover = token(input.start_enabled ? theme::GREEN_HOVER : theme::BTN_DISABLED);
    // edit_mode plays no part here: the toggles an edit is made with stay visible during it, while
    // the warning below gives way to it.
    out.exclusions_shown =
        input.custom_list_mode && input.slots_filled && !input.spin_animating && !input.joker_panel_open;
    out.edit_row = input.edit_mode;
    out.warning_shown = !input.edit_mode && input.package_has_issues;
    return out;
}

// One real text is enough: {"-", "", "250"} counts as a result, {" - ", "", "-"} does not.
bool has_last_result(const std::array<std::string, 3>& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        const std::string trimmed = values::trim(text);
        return !trimmed.empty() && trimmed != "-";
    });
}

bool gold_overlay_shown(bool gold, bool gold_shell_playable) { return gold && !gold_shell_playable; }

}  // namespace quelvar::app::high_stakes
