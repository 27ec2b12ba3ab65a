/*
 * Computes the co-op panel's looks, menu rows and hint texts from the values passed in, without
 * touching the hub or any widget. coop_panel_look settles role and phase first, and the menus and
 * buttons all follow from those two plus the record. Menu labels are made from translation keys
 * and matched back by translating the same keys, so both directions must use the same language.
 * Hints are kept as a key with values: one set of functions decides what is stored or restored,
 * and render_coop_hint turns the result into text and colour.
 */
#include "app/screens/tournament/coop_panel_rules.h"

#include <algorithm>
#include <array>

#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace {

namespace theme = ui::theme;
using values::member;

// Black on the orange button, white on the others: the theme's plain black and white.
constexpr std::string_view COOP_BLACK_TEXT = theme::NAV_ACTIVE_TEXT;
constexpr std::string_view COOP_WHITE_TEXT = theme::NAV_TEXT;

// The order is the menu's row order: row 0 is 2 players and row 2 is 4. Labels, row lookup and
// label matching all walk this array, so they stay in step.
constexpr std::array<int, 3> kCounts = {2, 3, 4};

// Strings pass unchanged; any other value that is not truthy gives empty text, so a missing key or
// id can be tested with empty().
std::string hint_value_text(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    return values::is_truthy(value) ? values::to_text(value) : std::string();
}

// A value that does not convert reads as 0, which the callers' range checks treat as no count.
std::int64_t panel_whole(const ordered_json& value) { return values::to_int(value).value_or(0); }

// Without a translator the key itself is the text, and label matching still works because both
// sides fall back alike.
std::string coop_tr_key(const TranslateFields& tr, std::string_view key) { return tr ? tr(key, {}) : std::string(key); }

// A disabled button gets the same token for fill and hover, so it does not react to the pointer.
// The text colour is used as given, so a caller wanting another one when disabled has to pass it.
CoopButtonLook coop_button(std::string text_key, bool enabled, std::string_view fill, std::string_view hover,
                           std::string_view text) {
    return {
        true, std::move(text_key), enabled, enabled ? fill : theme::BTN_DISABLED, enabled ? hover : theme::BTN_DISABLED,
        text};
}

// Works on its own copy and clears only the shown flag; caption and colours stay filled in.
CoopButtonLook coop_hidden(CoopButtonLook look) {
    look.shown = false;
    return look;
}

CoopButtonLook coop_start_button_look(bool organizer, std::string_view phase, bool in_setup,
                                      const ordered_json& session, bool other_preset_active) {
    const CoopButtonLook off = coop_hidden(
        coop_button("btn_coop_start_tournament", false, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, COOP_WHITE_TEXT));
    if (!organizer) return off;
    // A finished tournament turns this same button into the one for a new tournament, enabled
    // whatever the roster or other presets hold.
    if (phase == "complete") {
        return coop_button("btn_coop_new_tournament", true, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, COOP_WHITE_TEXT);
    }
    bool can_start = false;
    if (in_setup && session.is_object() && !other_preset_active) {
        const ordered_json& participants = member(session, "participants");
        const std::int64_t listed = participants.is_array() ? static_cast<std::int64_t>(participants.size()) : 0;
        const std::int64_t player_count = panel_whole(member(session, "player_count"));
        // The roster must be full: with a count of 3, two listed participants keep the button
        // disabled and a third enables it. The test for a positive count matters because a missing
        // count reads as 0, and an empty roster would otherwise pass as 0 >= 0.
        can_start = player_count > 0 && listed >= player_count;
    }
    return coop_button("btn_coop_start_tournament", can_start, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, COOP_WHITE_TEXT);
}

}  // namespace

std::string coop_role_or_organizer(std::string_view role) {
    return role.empty() ? std::string("organizer") : std::string(role);
}

CoopPanelLook coop_panel_look(const CoopPanelState& state, const ordered_json& session,
                              const ordered_json& current_selection) {
    CoopPanelLook look;
    if (!state.coop_mode_active) return look;
    look.coop_active = true;
    const std::string role = coop_role_or_organizer(state.role);
    const std::string phase = state.phase.empty() ? std::string("setup") : state.phase;
    const bool organizer = role == "organizer";
    const bool in_setup = phase == "setup";
    // A participant may also change role once the tournament is complete; an organizer only during
    // setup.
    const bool setup_editable = in_setup || (role == "participant" && phase == "complete");

    look.role_menu_enabled = setup_editable && !state.nickname_locked;
    const bool organizer_can_edit = organizer && in_setup && !state.nickname_locked;
    look.player_count_enabled = organizer_can_edit;
    // Covers participants in every phase and an organizer who is past setup or has a locked
    // nickname. A stored count of 3 is passed on, while 0 or 5 gives none and the menu keeps its
    // row.
    if (!organizer_can_edit) {
        const std::int64_t session_count = session.is_object() ? panel_whole(member(session, "player_count")) : 0;
        if (session_count >= 2 && session_count <= 4) look.session_player_count = static_cast<int>(session_count);
    }

    // A session that is not an object is handed over as null, so the availability rule sees one
    // form of "no session".
    const bool sync_active = modes::coop::coop_sync_code_available(
        role, phase, session.is_object() ? session : ordered_json(), current_selection, state.other_preset_active);
    look.sync = sync_active
                    ? coop_button("btn_coop_sync_code", true, theme::ACCENT, theme::ACCENT_HOVER, COOP_BLACK_TEXT)
                    : coop_button("btn_coop_sync_code", false, theme::ACCENT, theme::ACCENT_HOVER, COOP_WHITE_TEXT);

    look.start = coop_start_button_look(organizer, phase, in_setup, session, state.other_preset_active);
    const bool restart_shown = organizer && phase == "complete";
    look.restart =
        coop_button("btn_coop_restart_tournament", true, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, COOP_WHITE_TEXT);
    // Hidden rather than left at defaults, so the look still carries its caption key and colours.
    if (!restart_shown) look.restart = coop_hidden(look.restart);
    return look;
}

CoopButtonLook coop_apply_button_look(std::string_view code_text) {
    return coop_button("btn_coop_apply", !values::trim(code_text).empty(), theme::GREEN, theme::GREEN_HOVER,
                       COOP_WHITE_TEXT);
}

CoopMenuValues coop_role_menu_values(std::string_view role, const TranslateFields& tr) {
    CoopMenuValues menu{{coop_tr_key(tr, "coop_role_organizer"), coop_tr_key(tr, "coop_role_participant")}, 0};
    // Every role but "participant" falls on the organizer's row, the empty one included.
    menu.current_index = role == "participant" ? 1 : 0;
    return menu;
}

// A count of 3 gives row 1; a count of 5 is not in the list and gives -1.
int coop_player_count_index(int count) {
    const auto found = std::find(kCounts.begin(), kCounts.end(), count);
    return found == kCounts.end() ? -1 : static_cast<int>(found - kCounts.begin());
}

CoopMenuValues coop_player_count_menu_values(int count, const TranslateFields& tr) {
    CoopMenuValues menu;
    for (const int option : kCounts)
        menu.labels.push_back(coop_tr_key(tr, "coop_player_count_" + std::to_string(option)));
    menu.current_index = coop_player_count_index(count);
    return menu;
}

// The label must come from a menu filled in the current language; one from another language would
// match nothing and read as the organizer.
std::string coop_role_from_label(std::string_view label, const TranslateFields& tr) {
    if (label == coop_tr_key(tr, "coop_role_participant")) return "participant";
    return "organizer";
}

int coop_player_count_from_label(std::string_view label, const TranslateFields& tr) {
    for (const int option : kCounts) {
        // The label for 4 players is compared with the text of "coop_player_count_4", the key the
        // menu was filled from.
        if (label == coop_tr_key(tr, "coop_player_count_" + std::to_string(option))) return option;
    }
    return 3;
}

// ---------------------------------------------------------------- the hint line

CoopHintLine blank_coop_hint_line() { return {std::string(), theme::MUTED_TEXT}; }

CoopHintLine render_coop_hint(std::string_view key, const ordered_json& kwargs, const TranslateFields& tr) {
    if (key.empty()) return blank_coop_hint_line();
    std::map<std::string, std::string> fields;
    if (kwargs.is_object()) {
        // The caller's values go in first, so the button and preset names set below replace any of
        // the same name and follow the current language.
        for (const auto& [name, value] : kwargs.items()) fields[name] = hint_value_text(value);
    }
    if (key == "coop_hint_participant_setup") {
        fields["apply_button"] = coop_tr_key(tr, "btn_coop_apply");
    } else if (key == "coop_hint_organizer_setup" || key == "coop_hint_organizer_stage_rolled" ||
               key == "coop_hint_participant_invite_accepted") {
        fields["sync_button"] = coop_tr_key(tr, "btn_coop_sync_code");
    } else if (key == COOP_OTHER_PRESET_HINT_KEY) {
        const ordered_json& named = member(kwargs, "preset_id");
        // "preset_id" is preferred, and "preset" is read only when the former is null. A known id
        // is replaced by its translated name; for an unknown one the fields stay as the caller
        // gave them.
        const std::string preset = hint_value_text(named.is_null() ? member(kwargs, "preset") : named);
        const auto& ids = config::PRESET_IDS;
        if (std::find(ids.begin(), ids.end(), preset) != ids.end())
            fields["preset"] = coop_tr_key(tr, "preset_" + preset);
    }
    const std::string_view colour = key == COOP_OTHER_PRESET_HINT_KEY ? theme::ACCENT : theme::MUTED_TEXT;
    return {tr ? tr(key, fields) : std::string(key), colour};
}

std::optional<CoopHintSpec> coop_hint_to_restore(std::string_view phase, const CoopHintSpec& setup_hint,
                                                 const ordered_json& session) {
    // During setup the computed hint wins over the remembered one, which is used only if the
    // computed key is empty.
    if (phase == "setup" && !setup_hint.key.empty()) return setup_hint;
    const ordered_json& last = member(session, "last_hint");
    if (!last.is_object()) return std::nullopt;
    const std::string key = hint_value_text(member(last, "key"));
    if (key.empty()) return std::nullopt;
    const ordered_json& kwargs = member(last, "kwargs");
    // Values that are not an object become an empty one, so a damaged record still gives back its
    // key.
    return CoopHintSpec{key, kwargs.is_object() ? kwargs : ordered_json::object()};
}

bool coop_hint_is_remembered(std::string_view key, const ordered_json& session) {
    // The copied flash must stay out of the record, or the restore that ends it would bring the
    // flash itself back.
    return key != COOP_COPIED_HINT_KEY && session.is_object();
}

ordered_json coop_last_hint_record(std::string_view key, const ordered_json& kwargs) {
    // Each inner pair starts with a string, so the JSON library builds an object with two members
    // here, not an array of arrays.
    return {{"key", std::string(key)}, {"kwargs", kwargs.is_object() ? kwargs : ordered_json::object()}};
}

std::string_view coop_hint_after_copy(bool first_invite) {
    return first_invite ? COOP_INVITE_SENT_HINT_KEY : COOP_COPIED_HINT_KEY;
}

bool coop_sync_is_first_invite(std::string_view role, std::string_view phase, const ordered_json& session) {
    // The id is trimmed before the test, so one made only of blanks still counts as no session id.
    return role == "organizer" && phase == "setup" &&
           values::trim(hint_value_text(member(session, "session_id"))).empty();
}

}  // namespace quelvar::app::tournament
