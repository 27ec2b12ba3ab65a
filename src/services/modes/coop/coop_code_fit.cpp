/*
 * Works out what a co-op code would mean for the session on this machine. The bundle type gives
 * the kind, the kind selects the matching fault check, and coop_code_facts condenses the session
 * record and the code into plain facts. coop_code_fit then decides from those facts alone, without
 * reading any JSON, whether to take the code, ask first or refuse with a message key. It does not
 * repeat the fault check, so a caller needs both answers.
 */
#include "services/modes/coop/coop_code_fit.h"

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

// The match is exact, so a type in other letter case or with blanks around it has no kind.
std::optional<CoopCodeKind> coop_code_kind(std::string_view bundle_type) {
    if (bundle_type == "quelvar_coop_invite") return CoopCodeKind::invite;
    if (bundle_type == "quelvar_coop_confirm") return CoopCodeKind::confirm;
    if (bundle_type == "quelvar_coop_stage") return CoopCodeKind::stage;
    if (bundle_type == "quelvar_coop_result") return CoopCodeKind::result;
    if (bundle_type == "quelvar_coop_final") return CoopCodeKind::final_standings;
    return std::nullopt;
}

std::optional<CoopErrorCode> coop_code_fault(CoopCodeKind kind, const ordered_json& code) {
    switch (kind) {
        case CoopCodeKind::invite: return coop_invite_fault(code);
        case CoopCodeKind::confirm: return coop_confirm_fault(code);
        case CoopCodeKind::stage: return coop_stage_code_fault(code);
        case CoopCodeKind::result: return coop_result_code_fault(code);
        case CoopCodeKind::final_standings: return coop_final_code_fault(code);
    }
    // Only a kind outside the enumerators gets here, and it is refused rather than let through.
    return CoopErrorCode::invalid_code;
}

CoopCodeFit coop_code_fit(const CoopCodeFacts& facts) {
    // Any role other than "participant" follows the organizer branches, including the empty role
    // of a machine without a session.
    const bool participant = facts.role == "participant";
    const bool same = facts.session == CoopSessionRelation::same;
    const auto refuse = [](std::string_view key) { return CoopCodeFit{CoopCodeFitKind::refuse, key}; };
    // Codes that make this machine a participant of another session end the one under way here.
    const CoopCodeFit joining{facts.local_session_live ? CoopCodeFitKind::ask_first : CoopCodeFitKind::take, {}};
    switch (facts.kind) {
        case CoopCodeKind::invite:
            // An invite to the session already held changes nothing, so it is refused, with a key
            // that depends on whether this side joined or sent it. An invite to another session
            // goes on to joining.
            if (same) return refuse(participant ? "coop_error_already_joined" : "coop_error_own_invite");
            return joining;
        case CoopCodeKind::confirm:
            // Confirmations are meant for the organizer, so a participant is refused either way;
            // the key only tells the player's own code from somebody else's.
            if (participant) {
                return refuse(same && facts.names_own_player ? "coop_error_own_confirm"
                                                             : "coop_error_confirm_for_organizer");
            }
            // The same confirmation pasted a second time: its player is in already.
            if (same && facts.names_joined_player) return refuse("coop_error_confirm_already_joined");
            return {};
        case CoopCodeKind::stage:
            // On the organizer side a stage code of the same session is one this side issued,
            // while one from another session would turn this machine into a participant there.
            if (!participant) return same ? refuse("coop_error_own_stage_code") : joining;
            if (!same) return joining;
            // Finished here, an older stage's standings would overwrite the final ones.
            if (facts.phase == "complete" && facts.code_stage <= facts.current_stage) {
                return refuse("coop_error_stage_code_after_finish");
            }
            // At current stage 3, a code for stage 2 is refused and codes for 3 or 4 pass, so the
            // current stage can be pasted again. Once the session is complete, the test above has
            // already refused 2 and 3 under its own key.
            if (facts.code_stage < facts.current_stage) return refuse("coop_error_earlier_stage_code");
            return {};
        case CoopCodeKind::result:
            if (participant) {
                return refuse(same && facts.names_own_player ? "coop_error_own_result"
                                                             : "coop_error_result_for_organizer");
            }
            // The phase and stage tests below describe the local session and say nothing about a
            // result from another one, so such a code leaves before them.
            if (!same) return {};
            if (facts.phase == "setup") return refuse("coop_error_result_before_start");
            if (facts.phase == "complete") return refuse("coop_error_result_after_finish");
            // The phase was ruled out first, so this key is given only while stages are being
            // played. At current stage 2, results for 1 and 3 are both refused.
            if (facts.code_stage != facts.current_stage) return refuse("coop_error_result_other_stage");
            return {};
        case CoopCodeKind::final_standings:
            // Only the organizer's own final code is refused; a participant's is not held against
            // the local session id here.
            if (!participant && same) return refuse("coop_error_own_final");
            return {};
    }
    return {};
}

CoopCodeFacts coop_code_facts(CoopCodeKind kind, const ordered_json& session, const ordered_json& code, bool live) {
    // A session that is no object is read as an empty record, which gives no local session, phase
    // "setup" and current stage 1.
    const ordered_json record = session.is_object() ? session : ordered_json::object();
    CoopCodeFacts facts;
    facts.kind = kind;
    facts.role = read_text(values::member(record, "role"));
    facts.phase = read_text(values::member(record, "phase"));
    if (facts.phase.empty()) facts.phase = "setup";
    const std::string local_id = read_trimmed(record, "session_id");
    const std::string code_id = read_trimmed(code, "session_id");
    // The empty local id is tested first; otherwise a machine without a session and a code without
    // an id would compare as the same session.
    facts.session = local_id.empty()   ? CoopSessionRelation::none_here
                    : local_id == code_id ? CoopSessionRelation::same
                                          : CoopSessionRelation::other;
    facts.local_session_live = live;
    // The defaults differ on purpose of order: a code without a readable stage counts as 0 and so
    // falls before the default current stage 1.
    facts.code_stage = read_whole(values::member(code, "stage"), 0);
    facts.current_stage = read_whole(values::member(record, "current_stage"), 1);
    const std::string named = read_trimmed(code, "participant");
    const std::string own = read_trimmed(record, "participant_name");
    // The blank test keeps a code without a participant from matching a record that has no name
    // either.
    facts.names_own_player = !named.empty() && named == own;
    // The first entry is the organizer's own: a confirmation under that name is a clash of
    // nicknames, which the confirmation's own check reports.
    const ordered_json& roster = read_list(record, "participants");
    // A blank name skips the loop altogether, so it cannot match a blank roster entry.
    for (std::size_t index = 1; index < roster.size() && !named.empty(); ++index) {
        if (values::trim(roster_nickname(roster[index])) == named) facts.names_joined_player = true;
    }
    return facts;
}

}  // namespace quelvar::modes::coop
