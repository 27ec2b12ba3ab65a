#pragma once
// The decisions of the high-stakes screen's refresh that the presenter makes from plain values:
// the goal and progress numbers, the balance block, the gold-club button and its hint, and the
// controls (target and stake buttons, clear, developer buttons, spin, start, the exclusion
// toggles and the button row). Free functions over plain records; texts come back translated
// through the translator given, colours as theme tokens.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::app::high_stakes {

using Translate = std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

inline constexpr std::int64_t DEFAULT_GOAL = 100000;

// The goal as the screen reads it: absent or 0 reads 100000, then at least 1.
std::int64_t high_stakes_goal_total(std::optional<std::int64_t> goal);
// The value on the way to it: absent reads 0, and never below 0.
std::int64_t high_stakes_progress_value(std::optional<std::int64_t> value);
// Trailing colons dropped, then surrounding white space ("Goal: " keeps its colon).
std::string strip_label_colon(std::string_view text);
// The balance with its unit: " cr" appended unless it is empty or ends with it already.
std::string balance_text_with_unit(std::string_view display);

// A button's look: its caption, whether it can be pressed, fill and hover (theme tokens).
struct ButtonLook {
    std::string text;
    bool enabled = true;
    std::string fill;
    std::string hover;
    bool operator==(const ButtonLook&) const = default;
};

struct BalanceBlockInput {
    bool gold = false;
    // The preset the silver balance is inherited from (an unlock on another preset); empty for none.
    std::string inherited_source;
    std::string balance_label_key = "high_stakes_balance_label";
    std::string balance_display;
    std::string recovery_display;
    std::string goal_display;
    std::optional<std::int64_t> progress_value;
    std::optional<std::int64_t> progress_goal;
};

struct BalanceBlock {
    std::string caption;
    std::string balance;
    std::string recovery;
    std::string balance_colour;
    std::int64_t value = 0;
    std::int64_t goal = DEFAULT_GOAL;
    // The goal amount and its caption are blank while it is reached.
    bool goal_reached = false;
    std::string goal_text;
    // The bar shows full on silver while the balance is inherited.
    bool inherited = false;
    bool operator==(const BalanceBlock&) const = default;
};

BalanceBlock decide_balance_block(const BalanceBlockInput& input, const Translate& tr);

struct GoldClubInput {
    bool gold = false;
    bool club_locked = true;
    // Whether the gold layer is switched on; asked only on silver when the club is not locked.
    std::function<bool()> gold_enabled;
    std::int64_t goal = DEFAULT_GOAL;
    // An exclusion edit is pending: switching layers now would save it against the other
    // layer's race, so the button waits until the edit is saved or cancelled.
    bool edit_mode = false;
};

struct GoldClubButton {
    ButtonLook button;
    std::string hint;
    bool operator==(const GoldClubButton&) const = default;
};

GoldClubButton decide_gold_club_button(const GoldClubInput& input, const Translate& tr);

inline constexpr std::array<std::string_view, 4> TARGET_KEYS = {"top10", "top5", "top3", "first"};
inline constexpr std::array<std::string_view, 5> CHEAT_KEYS = {"reset", "plus_small", "plus_large", "minus_small",
                                                              "minus_large"};

// The selected target as a key: trimmed and lower-cased, "top10" when empty.
std::string active_target_key(std::string_view selected_target);

struct CheatAction {
    std::string key;
    std::string text;
};

struct ControlsInput {
    bool locked = false;
    std::string selected_target;
    // In TARGET_KEYS order: the mode's labels and multiplier texts.
    std::array<std::string, 4> target_labels;
    std::array<std::string, 4> multiplier_texts;
    // "10", "100", "1000" (the mode's step labels) and "max".
    std::array<std::string, 4> step_labels;
    bool can_increase = false;
    bool spin_enabled = false;
    bool start_enabled = false;
    bool custom_list_mode = false;
    // Car, track, weather and time of the drawn race all hold a value.
    bool slots_filled = false;
    bool spin_animating = false;
    bool joker_panel_open = false;
    bool package_has_issues = false;
    bool edit_mode = false;
    // Read only in a build with the developer tools.
    bool dev_tools = false;
    std::vector<CheatAction> cheat_actions;
};

struct CheatLook {
    std::string text;
    bool enabled = true;
    std::string text_colour;
    bool operator==(const CheatLook&) const = default;
};

struct ControlsDecision {
    std::array<ButtonLook, 4> targets;
    std::array<std::string, 4> multipliers;
    std::array<ButtonLook, 4> steps;
    ButtonLook clear;
    std::array<CheatLook, 5> cheats;
    ButtonLook spin;
    ButtonLook start;
    bool exclusions_shown = false;
    // Save and Cancel in place of spin and start.
    bool edit_row = false;
    bool warning_shown = false;
    bool operator==(const ControlsDecision&) const = default;
};

ControlsDecision decide_controls(const ControlsInput& input);

// A round has been settled when any of its three texts (finish, target, payout), trimmed, is
// neither empty nor "-".
bool has_last_result(const std::array<std::string, 3>& texts);
// The gold overlay covers the lower sections while the gold layer is shown but cannot be played.
bool gold_overlay_shown(bool gold, bool gold_shell_playable);

}  // namespace quelvar::app::high_stakes
