/*
 * Opens a session through JSON values that pass between two machines. coop_create_invite builds
 * the organizer's record and derives the invite from it, and coop_apply_invite turns that invite
 * into a participant's record. coop_create_confirm answers from that record, and
 * coop_apply_confirm adds the named player to the organizer's roster. The session id is copied
 * along the whole way and ties a confirm to the record whose invite it answers. Input records are
 * never changed; each step returns a new value, so the caller must store the result.
 */
#include "services/modes/coop/coop_handshake.h"

#include <algorithm>

#include <openssl/rand.h>

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

constexpr std::string_view kDefaultOrganizer = "Organizer";

}  // namespace

std::optional<std::string> new_coop_session_id() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes reports success with 1 alone. On any other answer the bytes must not be used, as
    // the zero-filled array would give the same id every time.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    return coop_session_id_from_bytes(bytes);
}

std::string coop_session_id_from_bytes(const std::array<unsigned char, 16>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::array<unsigned char, 16> uuid = bytes;
    // The high half of byte 6 becomes 4 (the version) and the top two bits of byte 8 become 10
    // (the variant): 0xFF turns into 0x4F and 0xBF. The other 122 bits stay as drawn.
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping; 32 digits and 4
        // hyphens fill the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[uuid[i] >> 4]);
        text.push_back(kHex[uuid[i] & 0x0F]);
    }
    return text;
}

CoopNewSession coop_create_invite(std::string_view session_id, std::string_view preset_id, std::int64_t player_count,
                                  std::string_view organizer_name, std::int64_t stage_count,
                                  const CoopListFacts& list) {
    std::string organizer = values::trim(organizer_name);
    if (organizer.empty()) organizer = kDefaultOrganizer;
    // The organizer's name is both the roster nickname and the key of its stage history, so both
    // must hold the same trimmed text.
    ordered_json session = {
        {"role", "organizer"},
        {"session_id", std::string(session_id)},
        {"preset_id", std::string(preset_id)},
        {"player_count", player_count},
        {"stage_count", stage_count},
        {"current_stage", 1},
        {"phase", "setup"},
        {"participants", ordered_json::array({{{"nickname", organizer}, {"internal_id", 0}}})},
        {"current_stage_results", ordered_json::object()},
        {"all_stage_results", {{organizer, ordered_json::array()}}},
        {"stage_tracks", ordered_json::array()},
        {"stage_cars", ordered_json::array()},
    };
    // The invite is read out of the record, so it has to be made before the record is moved into
    // the result.
    ordered_json invite = coop_invite_code(session, list);
    return {std::move(session), std::move(invite)};
}

ordered_json coop_invite_code(const ordered_json& session, const CoopListFacts& list) {
    const ordered_json& roster = member(session, "participants");
    // The organizer is found by position: coop_create_invite puts it first and coop_apply_confirm
    // only appends. Without a roster the name is empty.
    const std::string organizer = roster.is_array() && !roster.empty() ? roster_nickname(roster.front()) : "";
    return {{"bundle_type", "quelvar_coop_invite"},
            {"session_id", read_text(member(session, "session_id"))},
            {"preset_id", read_text(member(session, "preset_id"))},
            {"player_count", read_whole(member(session, "player_count"), 0)},
            {"organizer", organizer},
            {"whitelist_mode", list.whitelist_mode},
            {"whitelist_hash", list.whitelist_hash}};
}

CoopInviteApply coop_apply_invite(const ordered_json& invite, std::string_view local_whitelist_hash) {
    if (coop_invite_fault(invite)) return {std::nullopt, false, CoopErrorCode::invalid_code};
    const std::string theirs = values::trim_lower(read_text(member(invite, "whitelist_hash")));
    const std::string ours = values::trim_lower(local_whitelist_hash);
    // A difference only warns; the session is still made. "AB12 " and "ab12" count as equal, and a
    // digest missing on either side gives no warning.
    const bool warning = !theirs.empty() && !ours.empty() && theirs != ours;
    // The invite carries no stage count, so none is stored here;
    // is_coop_participant_ready_to_finish uses the tournament's count while the record has none.
    ordered_json session = {
        {"role", "participant"},
        {"session_id", read_text(member(invite, "session_id"))},
        {"preset_id", read_text(member(invite, "preset_id"))},
        {"player_count", read_whole(member(invite, "player_count"), 0)},
        {"organizer_name", read_text(member(invite, "organizer"))},
        {"participant_name", ""},
        {"current_stage", 1},
        {"phase", "setup"},
        {"stage_results", ordered_json::array()},
        {"last_standings", ordered_json::array()},
    };
    return {std::move(session), warning, std::nullopt};
}

ordered_json coop_create_confirm(const ordered_json& session, std::string_view participant_name) {
    return {{"bundle_type", "quelvar_coop_confirm"},
            {"session_id", read_text(member(session, "session_id"))},
            {"preset_id", read_text(member(session, "preset_id"))},
            {"participant", values::trim(participant_name)}};
}

CoopApplyOutcome coop_apply_confirm(const ordered_json& session, const ordered_json& confirm) {
    if (coop_confirm_fault(confirm)) return {session, CoopErrorCode::invalid_code};
    if (!same_coop_session(session, confirm)) return {session, CoopErrorCode::session_mismatch};
    const std::string nickname = read_trimmed(confirm, "participant");
    std::int64_t highest_id = 0;
    const ordered_json roster = read_list(session, "participants");
    for (const ordered_json& entry : roster) {
        if (roster_nickname(entry) == nickname) return {session, CoopErrorCode::duplicate_nickname};
        // An entry without a readable id counts as 0. Ids 0, 1 and 4 give the new player 5, so
        // gaps are not filled; an organizer alone with 0 gives 1.
        highest_id = std::max(highest_id, read_whole(member(entry, "internal_id"), 0));
    }
    ordered_json updated = session;
    ordered_json participants = roster;
    participants.push_back({{"nickname", nickname}, {"internal_id", highest_id + 1}});
    updated["participants"] = std::move(participants);
    ordered_json histories = read_map(session, "all_stage_results");
    histories[nickname] = ordered_json::array();
    updated["all_stage_results"] = std::move(histories);
    return {std::move(updated), std::nullopt};
}

}  // namespace quelvar::modes::coop
