#pragma once
// The co-op settings panel's decisions and its hint line's, over plain values: which menu can
// be used and what it shows, how the start, restart, copy and apply buttons look, how a menu
// label maps back to a role or a count, and what the hint line draws, restores and remembers.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_session_rules.h"

namespace quelvar::app::tournament {

using ordered_json = nlohmann::ordered_json;
using modes::coop::CoopHintSpec;

// A translation key with named values filled in (the hub's tr).
using TranslateFields =
    std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

// The key the copy button flashes for a moment; it is never remembered.
inline constexpr std::string_view COOP_COPIED_HINT_KEY = "coop_sync_copied";
inline constexpr std::string_view COOP_INVITE_SENT_HINT_KEY = "coop_hint_organizer_invite_sent";
inline constexpr std::string_view COOP_OTHER_PRESET_HINT_KEY = "coop_hint_active_tournament_on_other_preset";
inline constexpr int COOP_COPIED_FLASH_MS = 2500;

// What the panel's rules read of the hub.
struct CoopPanelState {
    bool coop_mode_active = false;
    std::string role;   // get_coop_role; empty reads as the organizer
    std::string phase;  // get_coop_phase; empty reads as "setup"
    bool nickname_locked = false;
    bool other_preset_active = false;  // another preset's co-op session is under way
};

// A button's look: shown or hidden in place, its caption's key, enabled, and its colours as
// theme tokens.
struct CoopButtonLook {
    bool shown = true;
    std::string text_key;
    bool enabled = true;
    std::string_view fill;
    std::string_view hover;
    std::string_view text;
    bool operator==(const CoopButtonLook&) const = default;
};

struct CoopPanelLook {
    // False outside the co-op mode: the panel is covered and left as it is.
    bool coop_active = false;
    bool role_menu_enabled = false;
    bool player_count_enabled = false;
    // The session's own count (2 to 4) shown while the count cannot be edited; none leaves the
    // menu's choice as it is.
    std::optional<int> session_player_count;
    CoopButtonLook start;
    CoopButtonLook restart;
    CoopButtonLook sync;
    bool operator==(const CoopPanelLook&) const = default;
};

// The panel's state rules. `session` is the co-op record (anything but a record is none),
// `current_selection` the stage's draw.
CoopPanelLook coop_panel_look(const CoopPanelState& state, const ordered_json& session,
                              const ordered_json& current_selection);

// The apply button from the code field's text: usable while the trimmed text is not empty.
CoopButtonLook coop_apply_button_look(std::string_view code_text);

// A menu's labels and the row shown (-1: none).
struct CoopMenuValues {
    std::vector<std::string> labels;
    int current_index = -1;
    bool operator==(const CoopMenuValues&) const = default;
};
// The role menu: organizer, participant; `role` shown (empty: the organizer).
CoopMenuValues coop_role_menu_values(std::string_view role, const TranslateFields& tr);
// The player-count menu: 2, 3, 4; `count` shown (none outside 2 to 4).
CoopMenuValues coop_player_count_menu_values(int count, const TranslateFields& tr);
// The row of a count in that menu, -1 outside 2 to 4.
int coop_player_count_index(int count);
// A chosen label back to its value, translating the same keys again: "organizer" and 3 for a
// label that matches none.
std::string coop_role_from_label(std::string_view label, const TranslateFields& tr);
int coop_player_count_from_label(std::string_view label, const TranslateFields& tr);
// The role the menu stands for now (an empty role is the organizer's).
std::string coop_role_or_organizer(std::string_view role);

// ---------------------------------------------------------------- the hint line

// What the line draws: its text, and its colour token (none: the colour stays as it is).
struct CoopHintLine {
    std::string text;
    std::optional<std::string_view> colour;
    bool operator==(const CoopHintLine&) const = default;
};
// The blank line.
CoopHintLine blank_coop_hint_line();
// A key drawn with its values and the button and preset names of the moment; an empty key is
// the blank line.
CoopHintLine render_coop_hint(std::string_view key, const ordered_json& kwargs, const TranslateFields& tr);

// What a restore brings back: in "setup" the computed set-up hint when it has a key, else the
// remembered `last_hint` of the record when its key is not empty, else none (the text is
// blanked, its colour kept).
std::optional<CoopHintSpec> coop_hint_to_restore(std::string_view phase, const CoopHintSpec& setup_hint,
                                                 const ordered_json& session);

// Whether showing `key` is remembered in the record: every key but the copied flash, and only
// when there is a record to hold it.
bool coop_hint_is_remembered(std::string_view key, const ordered_json& session);
// The record's `last_hint` for a shown hint.
ordered_json coop_last_hint_record(std::string_view key, const ordered_json& kwargs);

// What the copy button's press shows once a code went to the clipboard: the invite-sent hint
// (kept) for the organizer's first invite, else the copied flash.
std::string_view coop_hint_after_copy(bool first_invite);
// The press sends the organizer's first invite: an organizer in "setup" whose record has no
// session id yet.
bool coop_sync_is_first_invite(std::string_view role, std::string_view phase, const ordered_json& session);

}  // namespace quelvar::app::tournament
