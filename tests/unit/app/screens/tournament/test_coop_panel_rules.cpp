// The co-op settings panel's rules and its hint line's, by tables.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/coop_panel_rules.h"
#include "ui/foundation/theme.h"

namespace coop_panel_rules_test {

using nlohmann::ordered_json;
using namespace quelvar::app::tournament;
namespace theme = quelvar::ui::theme;

ordered_json parse(const char* text) { return ordered_json::parse(text); }

// "<key>" or "<key>(name=value,...)": what the hub's tr would fill, visible in a comparison.
TranslateFields echo_tr() {
    // The map iterates in name order whatever order the rule filled it in, so expected strings
    // list fields alphabetically: stage before sync_button, preset before preset_id.
    return [](std::string_view key, const std::map<std::string, std::string>& fields) {
        std::string out(key);
        if (fields.empty()) return out;
        out += "(";
        bool first = true;
        for (const auto& [name, value] : fields) {
            out += (first ? "" : ",") + name + "=" + value;
            first = false;
        }
        return out + ")";
    };
}

// Built once and handed out as a const reference. A test that needs a different draw must copy it
// first, as the one that blanks the sun does.
const ordered_json& drawn() {
    // The rows a spin draws: the stage code carries their ids.
    static const ordered_json selection =
        parse(R"({"car": {"ID": "a"}, "track": {"ID": "b"}, "weather": {"ID": "c"}, "sun": "d"})");
    return selection;
}

// A session of three players of whom two have joined, one result of the stage in.
ordered_json session(const char* role, const char* phase) {
    // Three seats and two participants keep the start button off in setup, and Ada's lone entry
    // leaves Bo's result missing. Several expectations below rest on these two gaps, so changing
    // the record changes them too.
    ordered_json record = parse(R"({"session_id": "s1", "player_count": 3,
        "participants": [{"nickname": "Ada"}, {"nickname": "Bo"}],
        "current_stage_results": {"Ada": {}}})");
    record["role"] = role;
    record["phase"] = phase;
    return record;
}

// Folds a button's two flags into one table value, so a row can state a button's whole state in
// one word.
enum Shown { hidden, off, on };

// Visibility is read first: a look that is enabled but not shown counts as hidden.
Shown shown(const CoopButtonLook& look) { return !look.shown ? hidden : look.enabled ? on : off; }

// The session never has a full roster here, so the organizer's start stays off in setup; the
// roster rule has its own table further down.
TEST(CoopPanelRules, TheEightRoleAndPhaseRows) {
    struct Row {
        const char* role;
        const char* phase;
        bool role_menu;
        bool count_menu;
        // Compared with the sync button, whose label is the copy-code text.
        Shown copy;
        Shown start;
        // Compared only when the start button is visible, so participant rows leave it empty.
        const char* start_key;
        Shown restart;
    };
    const Row rows[] = {
        {"organizer", "setup", true, true, on, off, "btn_coop_start_tournament", hidden},
        {"organizer", "tournament", false, false, on, off, "btn_coop_start_tournament", hidden},
        {"organizer", "complete", false, false, on, on, "btn_coop_new_tournament", on},
        {"participant", "setup", true, false, off, hidden, "", hidden},
        {"participant", "awaiting_stage", false, false, on, hidden, "", hidden},
        {"participant", "racing", false, false, off, hidden, "", hidden},
        {"participant", "awaiting_next", false, false, on, hidden, "", hidden},
        {"participant", "complete", true, false, off, hidden, "", hidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.role) + " " + row.phase);
        // Role and phase go in twice, as arguments and inside the record, and agree in each row.
        // The two trailing flags are the nickname lock and a session under way on another preset.
        const CoopPanelLook look =
            coop_panel_look({true, row.role, row.phase, false, false}, session(row.role, row.phase), drawn());
        EXPECT_TRUE(look.coop_active);
        EXPECT_EQ(look.role_menu_enabled, row.role_menu);
        EXPECT_EQ(look.player_count_enabled, row.count_menu);
        // The count shown is the session's wherever it cannot be edited.
        EXPECT_EQ(look.session_player_count, row.count_menu ? std::nullopt : std::optional<int>(3));
        EXPECT_EQ(shown(look.sync), row.copy);
        // The label is expected even where the button is off, since a disabled button still shows
        // its text.
        EXPECT_EQ(look.sync.text_key, "btn_coop_sync_code");
        EXPECT_EQ(shown(look.start), row.start);
        if (row.start != hidden) {
            EXPECT_EQ(look.start.text_key, row.start_key);
        }
        EXPECT_EQ(shown(look.restart), row.restart);
    }
}

TEST(CoopPanelRules, ButtonColoursFollowTheirState) {
    // The draw is left empty, yet the copy button takes its active colours: a completed tournament
    // does not need a draw for copying.
    const CoopPanelLook active = coop_panel_look({true, "organizer", "complete"}, session("organizer", "complete"), {});
    EXPECT_EQ(active.sync.fill, theme::ACCENT);
    EXPECT_EQ(active.sync.hover, theme::ACCENT_HOVER);
    EXPECT_EQ(active.sync.text, theme::NAV_ACTIVE_TEXT);  // black on orange
    EXPECT_EQ(active.start.fill, theme::BTN_BLUE);
    EXPECT_EQ(active.restart.fill, theme::BTN_BLUE);

    const CoopPanelLook idle = coop_panel_look({true, "participant", "racing"}, session("participant", "racing"), {});
    // Fill and hover are the same colour, so a disabled button does not react to the pointer.
    EXPECT_EQ(idle.sync.fill, theme::BTN_DISABLED);
    EXPECT_EQ(idle.sync.hover, theme::BTN_DISABLED);
    EXPECT_EQ(idle.sync.text, theme::NAV_TEXT);  // white

    const CoopPanelLook waiting = coop_panel_look({true, "organizer", "setup"}, session("organizer", "setup"), {});
    EXPECT_EQ(waiting.start.fill, theme::BTN_DISABLED);
}

// Participants are counted against player_count: 2 of 3 keeps start off, 3 of 3 turns it on. Three
// participants without a stated count stay off, so no default count is assumed. The fourth row has
// a full roster of 2 of 2 and is held back by the other-preset flag alone.
TEST(CoopPanelRules, StartNeedsTheWholeRosterInSetup) {
    struct Row {
        const char* session;
        bool other;
        Shown start;
    };
    const Row rows[] = {
        {R"({"player_count": 3, "participants": [{}, {}]})", false, off},
        {R"({"player_count": 3, "participants": [{}, {}, {}]})", false, on},
        {R"({"participants": [{}, {}, {}]})", false, off},
        {R"({"player_count": 2, "participants": [{}, {}]})", true, off},
        {R"(null)", false, off},
    };
    for (const Row& row : rows) {
        // Start stays visible in each of these rows, even for a null record; what varies is
        // whether it is enabled.
        const CoopPanelLook look =
            coop_panel_look({true, "organizer", "setup", false, row.other}, parse(row.session), {});
        EXPECT_EQ(shown(look.start), row.start) << row.session << " other=" << row.other;
        EXPECT_EQ(look.start.fill, row.start == on ? theme::BTN_BLUE : theme::BTN_DISABLED);
    }
}

TEST(CoopPanelRules, NicknameLockAndOtherPresetSession) {
    // The lock: both menus disabled, the session's count shown.
    const CoopPanelLook locked =
        coop_panel_look({true, "organizer", "setup", true, false}, session("organizer", "setup"), drawn());
    EXPECT_FALSE(locked.role_menu_enabled);
    EXPECT_FALSE(locked.player_count_enabled);
    // Without the lock the organizer in setup gets no session count, because the menu is editable.
    // Locking the menu brings the session's 3 back.
    EXPECT_EQ(locked.session_player_count, 3);
    EXPECT_EQ(shown(locked.sync), on);

    // Another preset's session under way: the organizer cannot invite or start here.
    ordered_json full = session("organizer", "setup");
    // The third participant fills the roster, so start would be on if not for the other-preset
    // flag. With the usual two players the check on start would prove nothing.
    full["participants"].push_back({{"nickname", "Cy"}});
    const CoopPanelLook elsewhere = coop_panel_look({true, "organizer", "setup", false, true}, full, drawn());
    EXPECT_EQ(shown(elsewhere.sync), off);
    EXPECT_EQ(shown(elsewhere.start), off);
    EXPECT_TRUE(elsewhere.role_menu_enabled);
}

TEST(CoopPanelRules, OrganizerTournamentCopyNeedsTheDrawAndAMissingResult) {
    ordered_json selection = drawn();
    // One null slot out of four is enough to make the draw incomplete and switch copying off.
    selection["sun"] = nullptr;
    EXPECT_EQ(
        shown(coop_panel_look({true, "organizer", "tournament"}, session("organizer", "tournament"), selection).sync),
        off);
    ordered_json all_in = session("organizer", "tournament");
    // Ada and Bo now both have results while player_count is still 3. Copying goes off all the
    // same, so a missing result is judged by who has joined, not by the number of seats.
    all_in["current_stage_results"]["Bo"] = ordered_json::object();
    EXPECT_EQ(shown(coop_panel_look({true, "organizer", "tournament"}, all_in, drawn()).sync), off);
}

TEST(CoopPanelRules, NoRecordReadsAsAnOrganizerInSetup) {
    // Both strings are empty and the record is an array instead of an object. The rules must fall
    // back without throwing, and with no roster to count, start is shown but disabled.
    const CoopPanelLook look = coop_panel_look({true, "", "", false, false}, parse("[1, 2]"), {});
    EXPECT_TRUE(look.role_menu_enabled);
    EXPECT_TRUE(look.player_count_enabled);
    EXPECT_EQ(shown(look.sync), on);
    EXPECT_EQ(shown(look.start), off);
    EXPECT_EQ(shown(look.restart), hidden);
}

TEST(CoopPanelRules, OutsideCoopNothingIsDecided) {
    // The same role and phase with co-op active switch on copy, start and restart. Comparing with
    // a default look checks that none of this leaks out when the first flag is false.
    EXPECT_EQ(coop_panel_look({false, "organizer", "complete"}, session("organizer", "complete"), drawn()),
              CoopPanelLook{});
}

TEST(CoopPanelRules, SessionCountOutsideTwoToFourLeavesTheMenu) {
    for (const char* count : {"5", "0", "\"x\"", "null"}) {
        ordered_json record = session("participant", "racing");
        // Each text is parsed as JSON, so the cases are two numbers out of range, a string and a
        // null. A participant who is racing would otherwise be shown the session's count, which
        // makes the bad value the sole reason for an empty result.
        record["player_count"] = ordered_json::parse(count);
        EXPECT_EQ(coop_panel_look({true, "participant", "racing"}, record, {}).session_player_count, std::nullopt)
            << count;
    }
}

TEST(CoopPanelRules, ApplyButtonFromTheTrimmedCode) {
    struct Row {
        const char* text;
        bool enabled;
    };
    // Trimming has to cover the tab and the non-ASCII no-break and em spaces as well as plain
    // ones. Blanks around a real code do not disable the button.
    const Row rows[] = {{"", false}, {"   \t", false}, {"\u00a0\u2003", false}, {" QV1:abc ", true}};
    for (const Row& row : rows) {
        const CoopButtonLook look = coop_apply_button_look(row.text);
        EXPECT_EQ(look.enabled, row.enabled) << "'" << row.text << "'";
        EXPECT_EQ(look.fill, row.enabled ? theme::GREEN : theme::BTN_DISABLED);
    }
}

TEST(CoopPanelRules, MenusAndTheirLabelsBack) {
    const TranslateFields tr = echo_tr();
    // Index 1 is the participant's place in the list, so the order of the labels matters as much
    // as their text.
    EXPECT_EQ(coop_role_menu_values("participant", tr),
              (CoopMenuValues{{"coop_role_organizer", "coop_role_participant"}, 1}));
    EXPECT_EQ(coop_role_menu_values("organizer", tr).current_index, 0);
    // The menu starts at two players, so a count of 4 sits at index 2. A count that is not
    // offered, such as 7, gives -1 for no selection instead of the nearest entry.
    EXPECT_EQ(coop_player_count_menu_values(4, tr),
              (CoopMenuValues{{"coop_player_count_2", "coop_player_count_3", "coop_player_count_4"}, 2}));
    EXPECT_EQ(coop_player_count_menu_values(7, tr).current_index, -1);

    // A label is turned back by matching it against the translated texts, which the echo makes
    // equal to their keys. A label from another language matches nothing and falls back to
    // organizer; an unknown count falls back to 3.
    EXPECT_EQ(coop_role_from_label("coop_role_participant", tr), "participant");
    EXPECT_EQ(coop_role_from_label("coop_role_organizer", tr), "organizer");
    EXPECT_EQ(coop_role_from_label("Teilnehmer", tr), "organizer");
    EXPECT_EQ(coop_player_count_from_label("coop_player_count_2", tr), 2);
    EXPECT_EQ(coop_player_count_from_label("coop_player_count_4", tr), 4);
    EXPECT_EQ(coop_player_count_from_label("five", tr), 3);
}

TEST(CoopHintRules, RenderAddsTheButtonAndPresetNames) {
    const TranslateFields tr = echo_tr();
    struct Row {
        const char* key;
        const char* kwargs;
        const char* text;
        std::string_view colour;
    };
    // The rule adds button labels according to the key, and a preset name for known ids: pro
    // becomes preset_pro, whether it arrives as preset_id or as preset. The unknown id legend gets
    // no preset field and keeps its preset_id. An empty key yields empty text even when fields are
    // given.
    const Row rows[] = {
        {"coop_hint_participant_setup", "{}", "coop_hint_participant_setup(apply_button=btn_coop_apply)",
         theme::MUTED_TEXT},
        {"coop_hint_organizer_setup", "{}", "coop_hint_organizer_setup(sync_button=btn_coop_sync_code)",
         theme::MUTED_TEXT},
        // Joined, the participant's next step is to send its confirmation back with this button.
        {"coop_hint_participant_invite_accepted", "{}",
         "coop_hint_participant_invite_accepted(sync_button=btn_coop_sync_code)", theme::MUTED_TEXT},
        {"coop_hint_organizer_stage_rolled", R"({"stage": 2})",
         "coop_hint_organizer_stage_rolled(stage=2,sync_button=btn_coop_sync_code)", theme::MUTED_TEXT},
        {"coop_hint_active_tournament_on_other_preset", R"({"preset_id": "pro"})",
         "coop_hint_active_tournament_on_other_preset(preset=preset_pro,preset_id=pro)", theme::ACCENT},
        {"coop_hint_active_tournament_on_other_preset", R"({"preset": "amateur"})",
         "coop_hint_active_tournament_on_other_preset(preset=preset_amateur)", theme::ACCENT},
        {"coop_hint_active_tournament_on_other_preset", R"({"preset_id": "legend"})",
         "coop_hint_active_tournament_on_other_preset(preset_id=legend)", theme::ACCENT},
        {"coop_sync_copied", "{}", "coop_sync_copied", theme::MUTED_TEXT},
        {"", R"({"x": 1})", "", theme::MUTED_TEXT},
    };
    for (const Row& row : rows) {
        const CoopHintLine line = render_coop_hint(row.key, parse(row.kwargs), tr);
        EXPECT_EQ(line.text, row.text);
        EXPECT_EQ(line.colour, std::optional<std::string_view>(row.colour)) << row.key;
    }
}

TEST(CoopHintRules, RestoreTakesTheSetupHintThenTheRememberedOne) {
    // No fields are given, so this also stands for a setup hint that carries just its key.
    const CoopHintSpec setup{"coop_hint_organizer_setup"};
    const ordered_json remembered =
        parse(R"({"last_hint": {"key": "coop_hint_organizer_next_stage", "kwargs": {"n": 2}}})");
    struct Row {
        const char* phase;
        CoopHintSpec setup;
        ordered_json session;
        std::optional<CoopHintSpec> expected;
    };
    // In setup a non-empty setup hint wins over the remembered one; in the tournament phase it is
    // ignored. A remembered hint needs an object with a non-empty key. Fields of the wrong type
    // are dropped while the key is kept, so an array beside key k restores a bare k.
    const Row rows[] = {
        {"setup", setup, remembered, setup},
        {"setup", {}, remembered, CoopHintSpec{"coop_hint_organizer_next_stage", parse(R"({"n": 2})")}},
        {"tournament", setup, remembered, CoopHintSpec{"coop_hint_organizer_next_stage", parse(R"({"n": 2})")}},
        {"tournament", setup, parse(R"({"last_hint": {"key": ""}})"), std::nullopt},
        {"tournament", setup, parse(R"({"last_hint": {"key": "k", "kwargs": [1]}})"), CoopHintSpec{"k"}},
        {"tournament", setup, parse(R"({"last_hint": "k"})"), std::nullopt},
        {"tournament", setup, parse("null"), std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(coop_hint_to_restore(row.phase, row.setup, row.session), row.expected)
            << row.phase << " " << row.session.dump();
    }
}

TEST(CoopHintRules, TheCopiedFlashIsNeverRemembered) {
    // Two conditions decide: the key must not be the copied flash, and the fields must not be
    // null. An empty object still counts as fields.
    EXPECT_FALSE(coop_hint_is_remembered("coop_sync_copied", parse("{}")));
    EXPECT_TRUE(coop_hint_is_remembered("coop_hint_organizer_invite_sent", parse("{}")));
    EXPECT_FALSE(coop_hint_is_remembered("coop_hint_organizer_invite_sent", parse("null")));
    // This is the shape that the restore rule reads back from last_hint, so the two must change
    // together.
    EXPECT_EQ(coop_last_hint_record("k", parse(R"({"a": 1})")), parse(R"({"key": "k", "kwargs": {"a": 1}})"));
    // The first result is a hint that gets remembered, the second is the flash that does not, so
    // this choice also decides whether the copy leaves a trace in the session.
    EXPECT_EQ(coop_hint_after_copy(true), "coop_hint_organizer_invite_sent");
    EXPECT_EQ(coop_hint_after_copy(false), "coop_sync_copied");
}

TEST(CoopHintRules, FirstInviteIsTheOrganizersSetupWithoutSessionId) {
    // An id made of blanks counts as no id, and so does a null record. An existing id, another
    // phase or the participant role each rule out a first invite on their own.
    EXPECT_TRUE(coop_sync_is_first_invite("organizer", "setup", parse(R"({"session_id": "  "})")));
    EXPECT_TRUE(coop_sync_is_first_invite("organizer", "setup", parse("null")));
    EXPECT_FALSE(coop_sync_is_first_invite("organizer", "setup", parse(R"({"session_id": "s1"})")));
    EXPECT_FALSE(coop_sync_is_first_invite("organizer", "complete", parse("{}")));
    EXPECT_FALSE(coop_sync_is_first_invite("participant", "setup", parse("{}")));
}

}  // namespace coop_panel_rules_test
