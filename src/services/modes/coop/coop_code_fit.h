#pragma once
// Whether a pasted co-op code fits this machine at all: its kind against the role that takes it,
// the phase the session is in and the session it belongs to. Each code kind is meant for one
// side and one stretch of a session; pasted anywhere else (a player's own code, a code of an
// earlier stage, a second invite of the session it plays) it is refused with a text that says
// what the code is, before its handler can change anything. A code that fits is handed to its
// handler, whose own checks (validity, difficulty, content list, roster) still apply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_checks.h"

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

enum class CoopCodeKind { invite, confirm, stage, result, final_standings };
// The kind of a `bundle_type` as the dispatch compares it (exactly); nothing for another word.
std::optional<CoopCodeKind> coop_code_kind(std::string_view bundle_type);

// The kind's own check of a code (coop_code_checks.h): nothing for a code that can be taken.
[[nodiscard]] std::optional<CoopErrorCode> coop_code_fault(CoopCodeKind kind, const ordered_json& code);

// The code's session against the one this machine holds: none held here, the same, another.
enum class CoopSessionRelation { none_here, same, other };

struct CoopCodeFacts {
    CoopCodeKind kind = CoopCodeKind::invite;
    std::string role;   // "participant"; anything else is the organizer's side
    std::string phase;  // as the hub's getter gives it
    CoopSessionRelation session = CoopSessionRelation::none_here;
    // Taking a code of another session would end the session under way here.
    bool local_session_live = false;
    std::int64_t code_stage = 0;     // stage and result codes
    std::int64_t current_stage = 1;  // this machine's
    // Confirm and result codes: the code names this machine's own participant.
    bool names_own_player = false;
    // Confirm codes: the nickname is in the roster already, not as the organizer's own entry.
    bool names_joined_player = false;
    bool operator==(const CoopCodeFacts&) const = default;
};

enum class CoopCodeFitKind {
    take,       // hand it to its handler
    ask_first,  // it would replace the session under way: ask the player before it does
    refuse,     // show `refusal_key` (with the stage fields) and change nothing
};
struct CoopCodeFit {
    CoopCodeFitKind fit = CoopCodeFitKind::take;
    std::string_view refusal_key;
    bool operator==(const CoopCodeFit&) const = default;
};

CoopCodeFit coop_code_fit(const CoopCodeFacts& facts);

// The facts of `code` (of `kind`) against `session`, this machine's record (anything else reads
// as none); `live` is whether that record counts as a session under way.
CoopCodeFacts coop_code_facts(CoopCodeKind kind, const ordered_json& session, const ordered_json& code, bool live);

}  // namespace quelvar::modes::coop
