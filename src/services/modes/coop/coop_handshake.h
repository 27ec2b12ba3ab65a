#pragma once
// Opening a co-op session: the organizer's new session and its invite code, a participant's
// session from an invite, the participant's confirm code, and the organizer adding the
// confirmed player to the roster. Pure: the hub draws the session id, stores, saves and shows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_checks.h"

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// A new random version-4 UUID in its 36-character lower-case form, from the secure random
// source; nothing in the rare case that the source fails.
[[nodiscard]] std::optional<std::string> new_coop_session_id();
// The canonical text of 16 random bytes made a version-4 UUID (the version and variant bits set).
std::string coop_session_id_from_bytes(const std::array<unsigned char, 16>& bytes);

// The organizer's content-list facts that every invite and stage code carries.
struct CoopListFacts {
    std::string whitelist_mode = "default";
    std::string whitelist_hash;
};

struct CoopNewSession {
    ordered_json session;  // the organizer's record, to replace `coop_progress`
    ordered_json invite;   // its invite code
};

// The organizer's record in phase "setup" with the organizer alone in the roster (the trimmed
// name, "Organizer" when blank, `internal_id` 0), and its invite.
CoopNewSession coop_create_invite(std::string_view session_id, std::string_view preset_id, std::int64_t player_count,
                                  std::string_view organizer_name, std::int64_t stage_count,
                                  const CoopListFacts& list);
// The invite of an organizer's record: {bundle_type, session_id, preset_id, player_count,
// organizer (the first roster name), whitelist_mode, whitelist_hash}.
ordered_json coop_invite_code(const ordered_json& session, const CoopListFacts& list);

// A participant's record from an invite, and whether the two content lists differ (both digests,
// trimmed and lower-cased, non-empty and different). No session, with invalid_code, for an
// invite that cannot be taken.
struct [[nodiscard]] CoopInviteApply {
    std::optional<ordered_json> session;
    bool whitelist_warning = false;
    std::optional<CoopErrorCode> error;
};
CoopInviteApply coop_apply_invite(const ordered_json& invite, std::string_view local_whitelist_hash);

// {bundle_type, session_id, preset_id, participant (trimmed)}.
ordered_json coop_create_confirm(const ordered_json& session, std::string_view participant_name);

// The roster gains the confirmed player at its end (`internal_id` one above the highest) with an
// empty history. Refused, in this order: a code that cannot be taken, a blank or unfit nickname
// included (invalid_code); another session or none (session_mismatch); a nickname already in the
// roster, case counting (duplicate_nickname). Neither phase nor player count is looked at.
CoopApplyOutcome coop_apply_confirm(const ordered_json& session, const ordered_json& confirm);

}  // namespace quelvar::modes::coop
