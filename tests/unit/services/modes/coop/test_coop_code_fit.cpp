// Whether a pasted co-op code fits the machine it is pasted on: kind, role, phase and session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_fit.h"

namespace coop_code_fit_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;

using K = CoopCodeKind;
using S = CoopSessionRelation;

// `expect`: "take", "ask", or the refusal's key.
struct Row {
    const char* name;
    // The complete input of the decision; coop_code_fit is given nothing else, so a row needs no
    // session record or code text.
    CoopCodeFacts facts;
    std::string expect;
};

// The defaults describe the plainest case: a session under way, a code for stage 2 while stage 2
// is current, and a sender who is neither this player nor already joined. A row spells out just
// the facts that differ, but to set a late one it must also give those before it.
CoopCodeFacts facts(K kind, const char* role, const char* phase, S session, bool live = true, int code_stage = 2,
                    int current_stage = 2, bool own = false, bool joined = false) {
    // The values are matched to the fields by position. The two stages share a type, and so do the
    // flags, so swapping them would still compile and quietly test the wrong case.
    return {kind, role, phase, session, live, code_stage, current_stage, own, joined};
}

// Folds the three outcomes into one text so that a row can hold its expectation in a single field.
// The refusal key is read last, since it has meaning only when the code is neither taken nor asked
// about.
std::string verdict(const CoopCodeFit& fit) {
    if (fit.fit == CoopCodeFitKind::take) return "take";
    if (fit.fit == CoopCodeFitKind::ask_first) return "ask";
    return std::string(fit.refusal_key);
}

// Role is weighed before session for confirmations: a participant is refused even if the code
// belongs to another session, while an organizer's check lets such a code through. The refusal
// then depends on whether the code is the player's own.
TEST(CoopCodeFault, ACodeIsTakenOnlyWhereItsKindRolePhaseAndSessionFit) {
    const char* O = "organizer";
    const char* P = "participant";
    // The live flag separates asking from taking: another session's invite asks while racing but
    // is taken once the local session is complete. For stage codes the two numbers decide, so code
    // stage 1 against current stage 2 is refused, while 2 against 2 and 3 against 2 are taken.
    // After the finish even the last stage's code is refused, with a key of its own. Results must
    // match exactly, so both 1 and 3 against 2 are refused.
    const std::vector<Row> rows = {
        // Invites: the one of the session played here is refused; another's asks while a
        // session is under way and is taken when nothing would be lost.
        {"participant re-pastes its session's invite after two stages", facts(K::invite, P, "awaiting_next", S::same),
         "coop_error_already_joined"},
        {"participant re-pastes it after the end", facts(K::invite, P, "complete", S::same, false),
         "coop_error_already_joined"},
        {"organizer pastes its own invite", facts(K::invite, O, "setup", S::same), "coop_error_own_invite"},
        {"another session's invite while racing", facts(K::invite, P, "racing", S::other), "ask"},
        {"another session's invite on an organizer under way", facts(K::invite, O, "tournament", S::other), "ask"},
        {"another session's invite after the end", facts(K::invite, P, "complete", S::other, false), "take"},
        {"an invite on a fresh machine", facts(K::invite, P, "setup", S::none_here, false), "take"},
        {"an invite on a fresh organizer", facts(K::invite, O, "setup", S::none_here, false), "take"},
        // Confirmations go to the organizer, once per player.
        {"participant pastes its own confirmation", facts(K::confirm, P, "awaiting_stage", S::same, true, 0, 1, true),
         "coop_error_own_confirm"},
        {"participant pastes another's confirmation", facts(K::confirm, P, "awaiting_stage", S::same),
         "coop_error_confirm_for_organizer"},
        {"participant pastes a confirmation of another session", facts(K::confirm, P, "racing", S::other),
         "coop_error_confirm_for_organizer"},
        {"the same confirmation twice", facts(K::confirm, O, "setup", S::same, true, 0, 1, false, true),
         "coop_error_confirm_already_joined"},
        {"a new player's confirmation", facts(K::confirm, O, "setup", S::same), "take"},
        {"a confirmation during the tournament", facts(K::confirm, O, "tournament", S::same), "take"},
        {"a confirmation of another session", facts(K::confirm, O, "setup", S::other), "take"},
        // Stage codes go to the participants, forward only; finished, nothing rewinds.
        {"organizer pastes its own stage code", facts(K::stage, O, "tournament", S::same), "coop_error_own_stage_code"},
        {"organizer pastes its own earlier stage code", facts(K::stage, O, "tournament", S::same, true, 1),
         "coop_error_own_stage_code"},
        {"an organizer under way joins another session from its stage code", facts(K::stage, O, "tournament", S::other),
         "ask"},
        {"a finished organizer joins from a stage code", facts(K::stage, O, "complete", S::other, false), "take"},
        {"the stage to race", facts(K::stage, P, "awaiting_stage", S::same, true, 1, 1), "take"},
        {"the stage raced now pasted again", facts(K::stage, P, "awaiting_next", S::same), "take"},
        {"the next stage", facts(K::stage, P, "awaiting_next", S::same, true, 3, 2), "take"},
        {"an earlier stage while racing", facts(K::stage, P, "racing", S::same, true, 1, 2),
         "coop_error_earlier_stage_code"},
        {"an earlier stage once raced", facts(K::stage, P, "awaiting_next", S::same, true, 1, 2),
         "coop_error_earlier_stage_code"},
        {"an old stage code after the finish", facts(K::stage, P, "complete", S::same, false, 1, 2),
         "coop_error_stage_code_after_finish"},
        {"the last stage's code after the finish", facts(K::stage, P, "complete", S::same, false, 2, 2),
         "coop_error_stage_code_after_finish"},
        {"another session's stage code while racing", facts(K::stage, P, "racing", S::other), "ask"},
        {"a stage code on a fresh machine", facts(K::stage, P, "setup", S::none_here, false), "take"},
        // Results go to the organizer, for the stage under way.
        {"participant pastes its own result", facts(K::result, P, "awaiting_next", S::same, true, 2, 2, true),
         "coop_error_own_result"},
        {"participant pastes another's result", facts(K::result, P, "awaiting_next", S::same),
         "coop_error_result_for_organizer"},
        {"a result of the stage under way", facts(K::result, O, "tournament", S::same), "take"},
        {"a result of an earlier stage", facts(K::result, O, "tournament", S::same, true, 1, 2),
         "coop_error_result_other_stage"},
        {"a result of a later stage", facts(K::result, O, "tournament", S::same, true, 3, 2),
         "coop_error_result_other_stage"},
        {"a result before the start", facts(K::result, O, "setup", S::same, true, 1, 1),
         "coop_error_result_before_start"},
        {"a result after the finish", facts(K::result, O, "complete", S::same, false), "coop_error_result_after_finish"},
        {"a result of another session", facts(K::result, O, "tournament", S::other), "take"},
        // Final codes go to the participants of their session, in any phase.
        {"organizer pastes its own final code", facts(K::final_standings, O, "complete", S::same, false),
         "coop_error_own_final"},
        {"the final code while waiting", facts(K::final_standings, P, "awaiting_next", S::same), "take"},
        {"the final code again after the end", facts(K::final_standings, P, "complete", S::same, false), "take"},
        {"a final code of another session", facts(K::final_standings, P, "awaiting_next", S::other), "take"},
    };
    // The row name is printed on a failure, since the text of the verdict alone would not tell
    // which of the many rows broke.
    for (const Row& row : rows) {
        EXPECT_EQ(verdict(coop_code_fit(row.facts)), row.expect) << row.name;
    }
}

TEST(CoopCodeFault, TheFactsOfACodeAgainstTheRecordHeldHere) {
    // The blanks around the session id are deliberate: they must not make a code for "s-1" look
    // like one of another session.
    const ordered_json participant = {{"role", "participant"}, {"session_id", " s-1 "}, {"phase", "awaiting_next"},
                                      {"current_stage", 2},      {"participant_name", "Ann"}};
    // The empty phase and the absent current stage check the fallbacks, which are "setup" and
    // stage 1. The organizer is the first participant, and joined players come after.
    const ordered_json organizer = {{"role", "organizer"},
                                    {"session_id", "s-1"},
                                    {"phase", ""},
                                    {"participants", {{{"nickname", "Org"}}, {{"nickname", " Ann "}}}}};
    struct FactRow {
        const char* name;
        ordered_json session;
        ordered_json code;
        // All nine facts are compared at once, so a row also catches a fact that changed although
        // it has nothing to do with the row's name.
        CoopCodeFacts expect;
    };
    // The name in a code is compared without its blanks, so " Ann" is this participant's own.
    // Without a session the role is empty, the phase is "setup" and the current stage is 1, and a
    // code that names no stage gets stage 0. For an organizer, Ann counts as joined, but Org does
    // not, because the first participant is the organizer.
    const std::vector<FactRow> rows = {
        {"own result of this session", participant,
         {{"session_id", "s-1"}, {"stage", 2}, {"participant", " Ann"}},
         {K::result, "participant", "awaiting_next", S::same, true, 2, 2, true, false}},
        {"another session", participant, {{"session_id", "s-2"}, {"stage", 1}},
         {K::result, "participant", "awaiting_next", S::other, true, 1, 2, false, false}},
        {"no session here", ordered_json(), {{"session_id", "s-1"}},
         {K::result, "", "setup", S::none_here, true, 0, 1, false, false}},
        {"a joined player's confirmation", organizer, {{"session_id", "s-1"}, {"participant", "Ann"}},
         {K::result, "organizer", "setup", S::same, true, 0, 1, false, true}},
        {"the organizer's own name is no joined player", organizer, {{"session_id", "s-1"}, {"participant", "Org"}},
         {K::result, "organizer", "setup", S::same, true, 0, 1, false, false}},
    };
    for (const FactRow& row : rows) {
        // The kind and the live flag are handed in and come back unchanged, whatever the record
        // says. That is why even the row about a confirmation expects the result kind, and why the
        // row without a session is still live.
        EXPECT_EQ(coop_code_facts(K::result, row.session, row.code, true), row.expect) << row.name;
    }
}

}  // namespace coop_code_fit_test
