// The action row's decisions by tables: the solo spin modes and the joker, the launch and spin
// guards, every co-op role and phase with the organizer's own race and the last stage, the
// content warning, the exclusion toggles, the three packings, the looks, and when a pending
// exclusion edit has to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/tournament/action_row_rules.h"
#include "ui/foundation/theme.h"

namespace action_row_rules_test {

using nlohmann::ordered_json;
using namespace quelvar::app::tournament;
namespace theme = quelvar::ui::theme;
using B = ActionButton;

// All four slots are filled, which the solo cases below treat as a complete draw. A case that
// needs a gap overwrites or erases one slot of its own copy.
ordered_json full_selection() {
    return {{"car", {{"ID", "abarth500"}, {"Name", "Abarth"}}},
            {"track", {{"ID", "spa"}, {"Name", "Spa"}, {"ID_layout", "gp"}}},
            {"weather", {{"ID", "3_clear"}, {"Name", "Clear"}}},
            {"sun", "10:00"}};
}

// Builds an input that lets buttons through: started, a full draw, one joker charge, and the guard
// flags and co-op fields left at their defaults. A case then changes one thing, so a different
// outcome can be traced to that change.
ActionRowInput solo(std::string mode, std::int64_t spins_left) {
    ActionRowInput in;
    in.tournament_started = true;
    in.spin_mode = std::move(mode);
    in.remaining_spins = spins_left;
    in.current_selection = full_selection();
    in.joker_available_count = 1;
    return in;
}

// Groups the three flags so that one comparison covers them and a failure shows the whole row at
// once.
struct Enabled {
    bool joker, roll, start;
    bool operator==(const Enabled&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Enabled. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Enabled& e) {
    return os << "joker " << e.joker << " roll " << e.roll << " start " << e.start;
}

TEST(ActionRowRules, SoloButtonsFollowTheSpinModeTheSpinsAndTheGuards) {
    struct Case {
        const char* what;
        ActionRowInput in;
        Enabled expected;
    };
    std::vector<Case> cases;
    cases.push_back({"single before its spin", solo("single", 1), {false, true, false}});
    cases.push_back({"single after its spin", solo("single", 0), {false, false, true}});
    // In triple mode the start depends on a spin having been used, not just on a full selection.
    // With 3 spins left it stays off although the helper fills every slot, and with 2 left both
    // roll and start are on.
    cases.push_back({"triple before the first spin", solo("triple", 3), {false, true, false}});
    cases.push_back({"triple after the first spin", solo("triple", 2), {false, true, true}});
    cases.push_back({"triple, no spin left", solo("triple", 0), {false, false, true}});
    // An unknown mode with one spin left gives the same row as single mode before its spin: roll
    // on, start off.
    cases.push_back({"unknown spin mode", solo("weird", 1), {false, true, false}});
    cases.push_back({"joker with a charge", solo("joker", 2), {true, true, true}});
    // The charge count affects the joker button alone. Roll and start keep the values of the row
    // above.
    auto no_charge = solo("joker", 2);
    no_charge.joker_available_count = 0;
    cases.push_back({"joker without a charge", no_charge, {false, true, true}});
    // An empty time string counts as not drawn. That closes the start and also the joker, although
    // a charge is there, while roll stays on for the 2 spins left.
    auto no_time = solo("joker", 2);
    no_time.current_selection["sun"] = "";
    cases.push_back({"joker, the time not drawn", no_time, {false, true, false}});
    auto empty_row = solo("triple", 2);
    empty_row.current_selection["car"] = ordered_json::object();
    cases.push_back({"an empty car row is not drawn", empty_row, {false, true, false}});
    // With every slot locked there is nothing left to draw again, so joker and roll go off in
    // spite of the charge and the 2 spins. The start stays on because the draw is complete.
    auto all_locked = solo("joker", 2);
    all_locked.joker_locked_slots = {"sun", "weather", "track", "car"};
    cases.push_back({"all four slots locked", all_locked, {false, false, true}});
    // The 3 spins, the charge and the full draw are all in place, so the started flag alone
    // explains the empty row.
    auto not_started = solo("joker", 3);
    not_started.tournament_started = false;
    cases.push_back({"no tournament", not_started, {false, false, false}});
    // Each pass sets exactly one guard, since g equals one of the four names. The base input is
    // the joker row where all three buttons are on, so each guard is shown to be enough by itself
    // to turn them off.
    for (const char* guard : {"spinning", "awaiting", "pending start", "steam check"}) {
        auto in = solo("joker", 2);
        const std::string g = guard;
        in.spin_animation_active = g == "spinning";
        in.awaiting_race_result = g == "awaiting";
        in.pending_stage_start = g == "pending start";
        in.prelaunch_steam_check_in_progress = g == "steam check";
        cases.push_back({guard, in, {false, false, false}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionRowDecision d = decide_action_row(c.in);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ((Enabled{d.joker_enabled, d.roll_enabled, d.start_enabled}), c.expected);
        EXPECT_FALSE(d.next_stage_enabled);
        // The solo order stays the same in every case, whether the buttons are enabled or not. No
        // case here raises the content warning, so no fourth button follows.
        EXPECT_EQ(d.packed, (std::vector<B>{B::joker, B::roll, B::start_race}));
    }
}

// A co-op session of three stages with the organizer first in its roster.
ordered_json session(std::int64_t current_stage = 1) {
    // Stage 1 of 3 is not the last, and a case sets current_stage to 3 to reach it. Results are
    // keyed by nickname, so the empty object means that nobody has raced yet.
    return {{"role", "organizer"},
            {"phase", "tournament"},
            {"participants", {{{"nickname", "Org"}}, {{"nickname", "Ann"}}}},
            {"current_stage", current_stage},
            {"stage_count", 3},
            {"current_stage_results", ordered_json::object()}};
}

// No spins are left and the draw is full, so the organizer may launch in the tournament phase. The
// results flag, the ready flag and the local nickname stay at their defaults until a case sets
// them.
ActionRowInput coop(std::string role, std::string phase) {
    ActionRowInput in;
    in.coop_mode_active = true;
    in.coop_role = std::move(role);
    in.coop_phase = std::move(phase);
    in.coop_progress = session();
    in.tournament_started = true;
    in.spin_mode = "triple";
    in.remaining_spins = 0;
    in.current_selection = full_selection();
    return in;
}

// The last flag is not a button state: it holds is_last_stage, which can be true while the
// next-stage button is off.
struct CoopRow {
    bool roll, start, next, finish_form;
    bool operator==(const CoopRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CoopRow& r) {
    return os << "roll " << r.roll << " start " << r.start << " next " << r.next << " finish " << r.finish_form;
}

TEST(ActionRowRules, CoopRolesAndPhases) {
    struct Case {
        const char* what;
        ActionRowInput in;
        CoopRow expected;
    };
    std::vector<Case> cases;
    // The eight role x phase rows, everything else allowing.
    cases.push_back({"organizer setup", coop("organizer", "setup"), {false, false, false, false}});
    // Having the results in opens the next stage, yet the start stays on too, because no result is
    // stored under Org. Stage 1 of 3 keeps the finish flag off.
    auto org_tournament = coop("organizer", "tournament");
    org_tournament.all_results_received = true;
    cases.push_back({"organizer tournament, all results in", org_tournament, {false, true, true, false}});
    cases.push_back({"organizer complete", coop("organizer", "complete"), {false, false, false, false}});
    cases.push_back({"participant setup", coop("participant", "setup"), {false, false, false, false}});
    cases.push_back({"participant awaiting_stage", coop("participant", "awaiting_stage"), {false, false, false, false}});
    cases.push_back({"participant racing", coop("participant", "racing"), {false, true, false, false}});
    // Being ready is enough for both the enabled button and the finish flag here. The session is
    // still at stage 1 of 3, so the stage numbers do not cause it.
    auto ready = coop("participant", "awaiting_next");
    ready.participant_ready_to_finish = true;
    cases.push_back({"participant awaiting_next, ready", ready, {false, false, true, true}});
    cases.push_back({"participant complete", coop("participant", "complete"), {false, false, false, false}});

    // The organizer's spins and own race, and the last stage.
    auto spins_left = coop("organizer", "tournament");
    // Unlike solo triple mode with 2 spins left, where the start is already on, the organizer has
    // to use up the spins before launching.
    spins_left.remaining_spins = 2;
    cases.push_back({"organizer with spins left", spins_left, {true, false, false, false}});
    auto participant_spins = coop("participant", "racing");
    participant_spins.remaining_spins = 3;
    cases.push_back({"participant never rolls", participant_spins, {false, true, false, false}});
    cases.push_back({"organizer waits for the others", coop("organizer", "tournament"), {false, true, false, false}});
    auto raced = coop("organizer", "tournament");
    // A result under the organizer's own name closes the start. The next stage stays closed as
    // well, because the other results are not reported as received.
    raced.coop_progress["current_stage_results"]["Org"] = {{"position", 1}};
    cases.push_back({"organizer raced, not the last stage", raced, {false, false, false, false}});
    auto raced_last = raced;
    // At stage 3 of 3 the organizer's own result is enough to finish. all_results_received is
    // still false here, which held the button back in the row before.
    raced_last.coop_progress["current_stage"] = 3;
    cases.push_back({"organizer raced the last stage", raced_last, {false, false, true, true}});
    auto last_not_raced = coop("organizer", "tournament");
    // The finish flag follows from stage 3 of 3 alone, but the button stays off and the start
    // stays on until the organizer has a result.
    last_not_raced.coop_progress["current_stage"] = 3;
    cases.push_back({"last stage, organizer not raced", last_not_raced, {false, true, false, true}});
    auto empty_roster = coop("organizer", "tournament");
    // The start being off proves the name was resolved: the stored result is under Org, and with
    // no roster that name can come only from local_nickname.
    empty_roster.coop_progress["participants"] = ordered_json::array();
    empty_roster.local_nickname = "Org";
    empty_roster.coop_progress["current_stage_results"]["Org"] = {{"position", 1}};
    cases.push_back({"empty roster: the local nickname is the organizer", empty_roster, {false, false, false, false}});
    auto bare_name = coop("organizer", "tournament");
    // Here the entries are plain strings instead of objects with a nickname. Again the closed
    // start shows that Org was matched with its result.
    bare_name.coop_progress["participants"] = {"Org", "Ann"};
    bare_name.coop_progress["current_stage_results"]["Org"] = {{"position", 1}};
    cases.push_back({"a bare first entry is the name", bare_name, {false, false, false, false}});
    // For a participant the stage numbers can set the finish flag by themselves, but without the
    // ready flag the button stays disabled.
    auto last_not_ready = coop("participant", "awaiting_next");
    last_not_ready.coop_progress["current_stage"] = 3;
    cases.push_back({"participant on the last stage, not ready", last_not_ready, {false, false, false, true}});
    auto no_session = coop("", "");
    no_session.coop_progress = nullptr;
    no_session.all_results_received = true;  // the hub is not even asked without a record
    cases.push_back({"no session record", no_session, {false, false, false, false}});
    auto text_stages = coop("organizer", "tournament");
    // The text "3" has to be read as the number 3 on both sides. The finish flag is on as in the
    // row with numeric stages, and the start is still open.
    text_stages.coop_progress["current_stage"] = "3";
    text_stages.coop_progress["stage_count"] = "3";
    cases.push_back({"stage numbers stored as text", text_stages, {false, true, false, true}});
    // The same input with the scan in order has the start on, so the failed scan is what blocks
    // the race.
    auto scan_failed = coop("participant", "racing");
    scan_failed.content_scan_ok = false;
    cases.push_back({"participant racing, content scan failed", scan_failed, {false, false, false, false}});
    // The base row has both start and next stage on, and a pending launch closes the two together.
    auto launching = org_tournament;
    launching.pending_stage_start = true;
    cases.push_back({"a launch under way", launching, {false, false, false, false}});
    // The started flag closes the start but not the next stage, which still follows the received
    // results.
    auto not_started = org_tournament;
    not_started.tournament_started = false;
    cases.push_back({"organizer, tournament flag off", not_started, {false, false, true, false}});
    // With 0 spins left a known mode would open the start, as in the waiting organizer's row. An
    // unknown mode opens neither button.
    auto unknown_mode = coop("organizer", "tournament");
    unknown_mode.spin_mode = "weird";
    cases.push_back({"organizer, unknown spin mode", unknown_mode, {false, false, false, false}});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionRowDecision d = decide_action_row(c.in);
        EXPECT_EQ((CoopRow{d.roll_enabled, d.start_enabled, d.next_stage_enabled, d.is_last_stage}), c.expected);
        EXPECT_FALSE(d.joker_enabled);
        const std::vector<B> row = {B::next_stage, B::roll, B::start_race};
        // Just the first three entries are compared, because the failed-scan row also gets the
        // warning button at the end. The range needs at least three packed buttons to be valid.
        EXPECT_EQ(std::vector<B>(d.packed.begin(), d.packed.begin() + 3), row);
    }
}

TEST(ActionRowRules, TheWarningShowsForTheDrawsIssuesOrAFailedScanInALiveCoopStage) {
    struct Case {
        const char* what;
        ActionRowInput in;
        bool selection_has_issues;
        bool show_warn;
    };
    std::vector<Case> cases;
    auto issues = solo("triple", 2);
    issues.selection_content_issues = true;
    cases.push_back({"solo draw with issues", issues, true, true});
    auto no_time = issues;
    // The time has no content to check, so a draw without it is still judged.
    no_time.current_selection.erase("sun");
    cases.push_back({"no time of day still counts", no_time, true, true});
    auto no_weather = issues;
    // The issues flag is still set in this copy, but a null weather row makes the decision ignore
    // it.
    no_weather.current_selection["weather"] = nullptr;
    cases.push_back({"no weather: the draw is not looked at", no_weather, false, false});
    auto solo_scan = solo("triple", 2);
    solo_scan.content_scan_ok = false;
    cases.push_back({"solo, scan failed", solo_scan, false, false});
    // A failed scan shows the warning just in the phase where that role can launch: racing for the
    // participant, tournament for the organizer. The last pair gives the organizer the
    // participant's phase, and no warning appears.
    for (const auto& [role, phase, shown] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"participant", "racing", true},
             {"organizer", "tournament", true},
             {"participant", "awaiting_next", false},
             {"organizer", "setup", false},
             {"organizer", "racing", false}}) {
        auto in = coop(role, phase);
        in.content_scan_ok = false;
        cases.push_back({"co-op scan failed", in, false, shown});
    }
    auto coop_issues = coop("participant", "awaiting_next");
    // The phase awaiting_next hides a failed scan, as the table above shows, but issues in the
    // draw itself are still reported there.
    coop_issues.selection_content_issues = true;
    cases.push_back({"co-op draw issues in any phase", coop_issues, true, true});
    for (const auto& c : cases) {
        // The inner parentheses make a std::string first, as adding two C strings would not
        // compile. Role and phase tell apart the five scan rows, which share one label.
        SCOPED_TRACE(c.what + (" " + c.in.coop_role + " " + c.in.coop_phase));
        const ActionRowDecision d = decide_action_row(c.in);
        EXPECT_EQ(d.selection_has_issues, c.selection_has_issues);
        EXPECT_EQ(d.show_warn, c.show_warn);
        // The warning button has to be last when shown and not last otherwise. The empty check
        // comes first because back() on an empty vector is undefined.
        EXPECT_EQ(!d.packed.empty() && d.packed.back() == B::missing_content, c.show_warn);
        auto editing = c.in;
        // Edit mode replaces the whole row, the warning included, whatever the case had packed
        // before.
        editing.edit_mode_active = true;
        EXPECT_EQ(decide_action_row(editing).packed, (std::vector<B>{B::edit_save, B::edit_cancel}));
    }
}

TEST(ActionRowRules, LooksOfEachButtonEnabledAndDisabled) {
    const std::string blue(theme::BTN_BLUE), blue_hover(theme::BTN_BLUE_HOVER), off(theme::BTN_DISABLED);
    const std::string accent(theme::ACCENT), accent_hover(theme::ACCENT_HOVER);
    struct Case {
        const char* what;
        ActionButtonLook look;
        ActionButtonLook expected;
    };
    // The expected fields are given by position. When disabled, joker and start use the disabled
    // colour for hover too, while roll and next stage keep their normal hover colour. The first
    // argument of next_stage_look picks the finish form, which changes the colours and the last
    // string.
    const std::vector<Case> cases = {
        {"joker on", joker_look(true), {true, blue, blue_hover, "white", ""}},
        {"joker off", joker_look(false), {false, off, off, "white", ""}},
        {"roll off", roll_look(false), {false, off, blue_hover, std::string(theme::TEXT), ""}},
        {"start on", start_look(true),
         {true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), std::string(theme::TEXT), ""}},
        {"start off", start_look(false), {false, off, off, std::string(theme::TEXT), ""}},
        {"next stage on", next_stage_look(false, true), {true, accent, accent_hover, "black", "btn_coop_next_stage"}},
        {"next stage off", next_stage_look(false, false), {false, off, accent_hover, "white", "btn_coop_next_stage"}},
        {"finish on", next_stage_look(true, true), {true, blue, blue_hover, "white", "btn_coop_finish"}},
        {"finish off", next_stage_look(true, false), {false, off, blue_hover, "white", "btn_coop_finish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.look, c.expected);
    }
}

TEST(ActionRowRules, TheOrganizersNameFromTheRoster) {
    const std::vector<std::pair<ordered_json, std::string>> cases = {
        {session(), "Org"},
        {{{"participants", ordered_json::array()}}, ""},
        {{{"participants", {{{"internal_id", "x"}}}}}, ""},
        {{{"participants", {"Bare"}}}, "Bare"},
        {{{"participants", {""}}}, ""},
        {nullptr, ""},
        {ordered_json::array(), ""},
    };
    // Records of the wrong shape, such as null or a bare array, have to give an empty name and not
    // throw. The cases have no labels, so the dumped record identifies a failure.
    for (const auto& [progress, name] : cases) {
        SCOPED_TRACE(progress.dump());
        EXPECT_EQ(first_participant_name(progress), name);
    }
}

}  // namespace action_row_rules_test
