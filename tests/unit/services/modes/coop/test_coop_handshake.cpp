// Opening a co-op session: invite, confirm, and the codes a machine refuses to take.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QRegularExpression>
#include <QString>
#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/whitelist/rows.h"
#include "unit/services/modes/coop/coop_code_changes.h"

namespace coop_handshake_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;

// Checks how a co-op session is opened, using JSON records: an organizer makes a session and its
// invite, a participant's machine takes the invite or refuses it, and a confirm adds a player to
// the organizer's roster. The builders invite, organizer_with and confirm give codes and sessions
// that are accepted as they stand, so a table row states little more than the field it changes.
// They share the id below, which ties a confirm to its session. The remaining tests cover the
// parts these steps lean on: list modes, session ids, nicknames and error keys.
const char* const kId = "0b9a4c1e-5f3d-4a8b-9c2e-7d6f5e4a3b21";

// With no changes this is an invite that coop_apply_invite accepts, for 3 players and with the
// digest abc123. The tables rely on that: a refused row must fail because of its own change and
// nothing else.
ordered_json invite(ordered_json changes = ordered_json::object()) {
    ordered_json code = {{"bundle_type", "quelvar_coop_invite"}, {"session_id", kId},    {"preset_id", "pro"},
                         {"player_count", 3},                   {"organizer", "Ada"},  {"whitelist_mode", "default"},
                         {"whitelist_hash", "abc123"}};
    return coop_test::with_changes(std::move(code), changes);
}

// Starts from a session the real code made, then swaps in a roster with ids 0, 1, 2 and so on in
// the order given. The other fields stay as created, so player_count remains 3 and
// all_stage_results lists Ada alone, however many names are passed.
ordered_json organizer_with(std::initializer_list<const char*> names) {
    ordered_json session = coop_create_invite(kId, "pro", 3, "Ada", 5, {}).session;
    ordered_json participants = ordered_json::array();
    int id = 0;
    for (const char* name : names) participants.push_back({{"nickname", name}, {"internal_id", id++}});
    session["participants"] = participants;
    return session;
}

// The default id matches the sessions from organizer_with. Pass another one to get a confirm meant
// for a different session.
ordered_json confirm(const char* participant, const char* session_id = kId) {
    return {{"bundle_type", "quelvar_coop_confirm"},
            {"session_id", session_id},
            {"preset_id", "pro"},
            {"participant", participant}};
}

TEST(CoopHandshake, EligibleListModes) {
    // Blanks around the mode and the case of its letters don't count, but the whole name must
    // match: "VANILLA_CURATED" is eligible, while "vanilla" alone is not.
    const std::pair<const char*, bool> rows[] = {
        {"default", true},         {" Default_Plus ", true}, {"VANILLA_CURATED", true},
        {"custom", false},         {"", false},              {"vanilla", false},
    };
    for (const auto& [mode, eligible] : rows) EXPECT_EQ(quelvar::whitelist::is_coop_eligible_whitelist(mode), eligible) << mode;
}

TEST(CoopHandshake, SessionIdsAreVersionFourUuidsAndNeverRepeat) {
    // The fixed 4 opens the third group as the version, and the fourth group must start with 8, 9,
    // a or b, the variant. Capitals would fail the match.
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::optional<std::string> id = new_coop_session_id();
        // Making an id can fail and give nothing, so the test stops here before the value is read.
        ASSERT_TRUE(id.has_value());
        EXPECT_TRUE(form.match(QString::fromStdString(*id)).hasMatch()) << *id;
        seen.insert(*id);
    }
    // The set folds equal ids into one, so a single repeat would leave 49.
    EXPECT_EQ(seen.size(), 50u);
    std::array<unsigned char, 16> ones{};
    // With all bits set, the result shows which bits the function forces: the seventh byte goes
    // from ff to 4f and the ninth from ff to bf, while the other fourteen stay ff.
    ones.fill(0xFF);
    EXPECT_EQ(coop_session_id_from_bytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(CoopHandshake, CreateInviteBuildsTheOrganizerSessionAndItsInvite) {
    // The blank organizer name tests the fallback: "Organizer" must then appear in the roster, as
    // the key in all_stage_results and in the invite. The list mode and its digest go into the
    // invite alone, and the digest keeps its capitals.
    const CoopNewSession made = coop_create_invite(kId, "pro", 3, "  ", 5, {"default_plus", "ABC"});
    // Comparing the dumped text makes the order of the keys count, and also how a number is
    // written: 3 and 3.0 are equal as JSON values but not as text.
    EXPECT_EQ(made.session.dump(),
              ordered_json({{"role", "organizer"},
                            {"session_id", kId},
                            {"preset_id", "pro"},
                            {"player_count", 3},
                            {"stage_count", 5},
                            {"current_stage", 1},
                            {"phase", "setup"},
                            {"participants", {{{"nickname", "Organizer"}, {"internal_id", 0}}}},
                            {"current_stage_results", ordered_json::object()},
                            {"all_stage_results", {{"Organizer", ordered_json::array()}}},
                            {"stage_tracks", ordered_json::array()},
                            {"stage_cars", ordered_json::array()}})
                  .dump());
    EXPECT_EQ(made.invite.dump(), ordered_json({{"bundle_type", "quelvar_coop_invite"},
                                                {"session_id", kId},
                                                {"preset_id", "pro"},
                                                {"player_count", 3},
                                                {"organizer", "Organizer"},
                                                {"whitelist_mode", "default_plus"},
                                                {"whitelist_hash", "ABC"}})
                                      .dump());
    EXPECT_EQ(coop_create_invite(kId, "pro", 2, " Ada ", 5, {}).invite["organizer"], "Ada");
}

TEST(CoopHandshake, ApplyInviteTakesAValidInviteAndWarnsOnlyOnTwoDifferentDigests) {
    // The changes are laid over the valid invite, and local_hash is the digest of the list on the
    // participant's machine. A refused row expects no warning either.
    struct Row {
        const char* name;
        ordered_json changes;
        const char* local_hash;
        bool accepted;
        bool warning;
    };
    // The digests are compared trimmed and without regard to case, so "ABC123 " and " abc123"
    // agree. An empty digest on either side means there is nothing to compare: the invite is taken
    // without a warning. A null digest is different and makes the code invalid. Differing digests
    // only warn; the session is still opened.
    const Row rows[] = {
        {"player count as text", {{"player_count", "3"}}, "abc123", true, false},
        {"one player", {{"player_count", 1}}, "abc123", false, false},
        {"five players", {{"player_count", 5}}, "abc123", false, false},
        {"digest in capitals with a blank", {{"whitelist_hash", "ABC123 "}}, " abc123", true, false},
        {"invite without digest", {{"whitelist_hash", ""}}, "abc123", true, false},
        {"local list without digest", ordered_json::object(), "", true, false},
        {"two different digests", ordered_json::object(), "ffff", true, true},
        {"digest missing", {{"whitelist_hash", nullptr}}, "abc123", false, false},
        {"blank organizer", {{"organizer", "  "}}, "abc123", false, false},
        {"organizer longer than a nickname", {{"organizer", std::string(31, 'a')}}, "", false, false},
        {"organizer of 30 letters", {{"organizer", std::string(30, 'a')}}, "", true, false},
        {"organizer with a line break", {{"organizer", "Ada\nBo"}}, "", false, false},
        {"wrong kind", {{"bundle_type", "quelvar_coop_confirm"}}, "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoopInviteApply applied = coop_apply_invite(invite(row.changes), row.local_hash);
        EXPECT_EQ(applied.session.has_value(), row.accepted);
        EXPECT_EQ(applied.whitelist_warning, row.warning);
        // Exactly one of session and error is set, whichever way the row goes.
        EXPECT_EQ(applied.error.has_value(), !row.accepted);
        // A refused invite has no session, so the loop must move on before the check below
        // dereferences it.
        if (!row.accepted) {
            EXPECT_EQ(coop_error_key(*applied.error), "coop_error_invalid_code");
            continue;
        }
        // The player count is the number 3 here even for the row that sent the text "3". The
        // participant's own name is still empty, and neither the list mode nor the digest is kept
        // in the session.
        EXPECT_EQ(applied.session->dump(), ordered_json({{"role", "participant"},
                                                         {"session_id", kId},
                                                         {"preset_id", "pro"},
                                                         {"player_count", 3},
                                                         {"organizer_name", invite(row.changes)["organizer"]},
                                                         {"participant_name", ""},
                                                         {"current_stage", 1},
                                                         {"phase", "setup"},
                                                         {"stage_results", ordered_json::array()},
                                                         {"last_standings", ordered_json::array()}})
                                               .dump());
    }
}

TEST(CoopHandshake, CreateConfirmTrimsTheName) {
    const ordered_json session = {{"session_id", kId}, {"preset_id", "pro"}};
    EXPECT_EQ(coop_create_confirm(session, "  Bo ").dump(),
              ordered_json({{"bundle_type", "quelvar_coop_confirm"},
                            {"session_id", kId},
                            {"preset_id", "pro"},
                            {"participant", "Bo"}})
                  .dump());
    // A session without an id gives a confirm with an empty one instead of throwing.
    EXPECT_EQ(coop_create_confirm(ordered_json::object(), "Bo")["session_id"], "");
}

TEST(CoopHandshake, ApplyConfirmAddsThePlayerOrRefusesIt) {
    // An empty error means the player is added. new_id is read for those rows alone; the 0 in
    // refused rows is a filler.
    struct Row {
        const char* name;
        ordered_json session;
        ordered_json code;
        std::optional<CoopErrorCode> error;
        std::int64_t new_id;
    };
    // A blank id counts as none, so even a well-formed confirm is refused as belonging to another
    // session.
    ordered_json without_id = organizer_with({"Ada"});
    without_id["session_id"] = " ";
    // Nicknames are compared trimmed but with their case: " Anna " is a duplicate, "anna" a new
    // player. The session id is trimmed too. The nickname that is too long has 26 letters and 5
    // digits, one over the limit of 30. The last row shows that applying a confirm does not
    // enforce the player count: its session says 3, holds four, and still takes a fifth.
    const Row rows[] = {
        {"Anna in lower case is another player", organizer_with({"Ada", "Anna"}), confirm("anna"), std::nullopt, 2},
        {"Anna again", organizer_with({"Ada", "Anna"}), confirm("Anna"), CoopErrorCode::duplicate_nickname, 0},
        {"Anna with blanks", organizer_with({"Ada", "Anna"}), confirm(" Anna "), CoopErrorCode::duplicate_nickname, 0},
        {"the organizer's own name", organizer_with({"Ada"}), confirm("Ada"), CoopErrorCode::duplicate_nickname, 0},
        {"session id with blanks", organizer_with({"Ada"}), confirm("Bo", "  0b9a4c1e-5f3d-4a8b-9c2e-7d6f5e4a3b21 "),
         std::nullopt, 1},
        {"another session", organizer_with({"Ada"}), confirm("Bo", "other"), CoopErrorCode::session_mismatch, 0},
        {"a session without id", without_id, confirm("Bo"), CoopErrorCode::session_mismatch, 0},
        {"no session at all", nullptr, confirm("Bo"), CoopErrorCode::session_mismatch, 0},
        {"a blank nickname", organizer_with({"Ada"}), confirm("   "), CoopErrorCode::invalid_code, 0},
        {"a nickname too long", organizer_with({"Ada"}), confirm("abcdefghijklmnopqrstuvwxyz12345"),
         CoopErrorCode::invalid_code, 0},
        {"a nickname with a tab", organizer_with({"Ada"}), confirm("B\to"), CoopErrorCode::invalid_code, 0},
        {"a fifth player for four", organizer_with({"Ada", "Bo", "Cy", "Di"}), confirm("Ed"), std::nullopt, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Kept to show that the outcome carries its own session and the one passed in stays as it
        // was.
        const ordered_json before = row.session;
        const CoopApplyOutcome applied = coop_apply_confirm(row.session, row.code);
        EXPECT_EQ(row.session, before);
        EXPECT_EQ(applied.error, row.error);
        if (row.error) {
            // After a refusal the caller can store the returned session as it is, since it equals
            // the old one, even when that was null.
            EXPECT_EQ(applied.session, row.session);
            continue;
        }
        const ordered_json& added = applied.session["participants"].back();
        const std::string nickname = quelvar::modes::coop::read_trimmed(row.code, "participant");
        EXPECT_EQ(added, (ordered_json{{"nickname", nickname}, {"internal_id", row.new_id}}));
        EXPECT_EQ(applied.session["participants"].size(), row.session["participants"].size() + 1);
        // The new player needs an empty result list from the start, under the trimmed nickname
        // that the roster holds.
        EXPECT_EQ(applied.session["all_stage_results"][nickname], ordered_json::array());
    }
}

TEST(CoopHandshake, RosterIdsFollowTheHighestIdStillInTheRoster) {
    ordered_json session = organizer_with({"Ada"});
    // Each returned session is the input for the next confirm, so Bo gets 1 and Cy gets 2 after
    // Ada's 0.
    for (const char* name : {"Bo", "Cy"}) session = coop_apply_confirm(session, confirm(name)).session;
    EXPECT_EQ(session["participants"][1]["internal_id"], 1);
    EXPECT_EQ(session["participants"][2]["internal_id"], 2);
    // This removes Cy by position. The highest id left is Bo's 1, so Di gets 2: an id can come
    // back once its holder has gone, and it doesn't identify a player for the whole life of a
    // session.
    session["participants"].erase(2);
    session = coop_apply_confirm(session, confirm("Di")).session;
    EXPECT_EQ(session["participants"][2], (ordered_json{{"nickname", "Di"}, {"internal_id", 2}}));
}

TEST(CoopHandshake, ErrorKeysTheHubShows) {
    const std::pair<CoopErrorCode, const char*> rows[] = {
        {CoopErrorCode::session_mismatch, "coop_error_session_mismatch"},
        {CoopErrorCode::duplicate_nickname, "coop_error_duplicate_nickname"},
        {CoopErrorCode::wrong_stage, "coop_error_wrong_stage"},
        {CoopErrorCode::unknown_participant, "coop_error_unknown_participant"},
        {CoopErrorCode::invalid_code, "coop_error_invalid_code"},
    };
    for (const auto& [error, key] : rows) EXPECT_EQ(coop_error_key(error), key);
}

// The length is checked after trimming and in letters, so 30 letters with two blanks on each side
// pass although the text has 34. An empty name passes here, yet a confirm with a blank nickname is
// refused, so callers that need a name must check for that themselves.
TEST(CoopHandshake, NicknamesACodeMayCarry) {
    // Control characters are refused inside the name but not at a trimmed end, hence the two rows
    // with a carriage return. The literal with U+0085 is split in two because a hex escape takes
    // every hex digit that follows: unsplit, the "da" would be read as part of it.
    const std::pair<std::string, bool> rows[] = {
        {"Ada", true},
        {"", true},
        {std::string(30, 'x'), true},
        {"  " + std::string(30, 'x') + "  ", true},
        {std::string(31, 'x'), false},
        {"Ärger-Łódź-Ærø-Ønsker-Ünal-Çağ", true},  // 30 letters, more bytes
        {"Ada\x7f", false},
        {"A\xc2\x85" "da", false},  // U+0085, a C1 control
        {"Ada\r", true},         // trimmed away
        {"A\rda", false},
    };
    for (const auto& [name, ok] : rows) EXPECT_EQ(is_acceptable_coop_nickname(name), ok) << name;
}

}  // namespace coop_handshake_test
