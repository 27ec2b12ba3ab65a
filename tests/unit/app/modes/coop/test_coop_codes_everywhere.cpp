// Every co-op code kind pasted on every role and phase, of this machine's session at its stage,
// of an earlier stage of it and of another session: each either is taken or is refused with a
// text that says what the code is, the player's files left byte for byte as they were; a code
// that would end the session under way asks first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "fixtures/fake_world.h"
#include "fixtures/qt_app.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_stage_codes.h"
#include "services/modes/coop/coop_stage_results.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/messagebox_dialog.h"
#include "unit/app/modes/coop/coop_records.h"

namespace test_coop_codes_everywhere {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using nlohmann::ordered_json;
using quelvar::testing::FileSnapshot;
namespace coop = quelvar::modes::coop;
using coop_records::drawn_race;
using coop_records::roster;

// ---------------------------------------------------------------- this machine's record

// The organizer Org's two-stage session s-1: in set-up alone, later with Ann, at `stage`.
ordered_json organizer(const char* phase, int stage) {
    ordered_json session = coop_records::organizer_session(phase, "Org", "Ann");
    session["current_stage"] = stage;
    if (std::string(phase) == "setup") {
        session["participants"] = roster({"Org"});
        session["all_stage_results"] = {{"Org", ordered_json::array()}};
    }
    if (stage > 1) {
        session["all_stage_results"] = {{"Org", {{{"stage", 1}, {"position", 1}, {"time", 300.5}, {"restarts", 0}}}},
                                        {"Ann", {{{"stage", 1}, {"position", 2}, {"time", 301.0}, {"restarts", 0}}}}};
        session["stage_tracks"] = {"spa"};
        session["stage_cars"] = {"abarth500"};
    }
    return session;
}

// Ann's side of s-1 at `stage` with `raced` stages of her own.
ordered_json participant(const char* phase, int stage, int raced) {
    ordered_json results = ordered_json::array();
    for (int done = 1; done <= raced; ++done) {
        results.push_back({{"stage", done}, {"position", 2}, {"time", 301.0}, {"restarts", 0}});
    }
    ordered_json standings = {{{"p", "Org"}, {"pts", 0}, {"t", 0.0}, {"r", 0}},
                              {{"p", "Ann"}, {"pts", 0}, {"t", 0.0}, {"r", 0}}};
    if (std::string(phase) == "complete") {
        standings = {{{"p", "Ann"}, {"pts", 50}, {"t", 602.0}, {"r", 0}, {"done", true}},
                     {{"p", "Org"}, {"pts", 36}, {"t", 601.0}, {"r", 0}, {"done", true}}};
    }
    return {{"role", "participant"},  {"session_id", "s-1"}, {"preset_id", "pro"},   {"player_count", 2},
            {"organizer_name", "Org"}, {"participant_name", "Ann"}, {"current_stage", stage}, {"stage_count", 2},
            {"phase", phase},         {"stage_results", results}, {"last_standings", standings}};
}

ordered_json stub(const char* role) { return {{"role", role}, {"session_id", ""}, {"phase", "setup"}}; }

// ---------------------------------------------------------------- the codes

enum class Kind { invite, confirm, stage, result, final_code };
// This session at the stage held here, this session's stage 1, another session (Max's, which
// names both players).
enum class Of { this_stage, earlier_stage, other_session };

ordered_json code(Kind kind, Of of, int held_stage) {
    const bool other = of == Of::other_session;
    const char* id = other ? "s-2" : "s-1";
    const int stage = of == Of::this_stage ? held_stage : 1;
    ordered_json ann = participant("awaiting_next", stage, stage);
    ann["session_id"] = id;
    switch (kind) {
        case Kind::invite:
            return other ? coop::coop_create_invite("s-2", "pro", 3, "Max", 2, {}).invite
                         : coop::coop_create_invite("s-1", "pro", 2, "Org", 2, {}).invite;
        case Kind::confirm: return coop::coop_create_confirm(ann, "Ann");
        case Kind::stage: {
            ordered_json session = organizer("tournament", stage);
            if (other) {
                session["session_id"] = "s-2";
                session["participants"] = roster({"Max", "Ann", "Org"});
                session["player_count"] = 3;
            }
            return coop::coop_create_stage_code(session, drawn_race(), coop::CoopStageCodeInputs{});
        }
        case Kind::result: return coop::coop_create_result_code(ann, 2, 301.0, 0);
        case Kind::final_code:
            return {{"bundle_type", "quelvar_coop_final"},
                    {"session_id", id},
                    {"preset_id", "pro"},
                    {"standings", {{{"p", "Ann"}, {"pts", 43}, {"t", 602.0}, {"r", 0}},
                                   {{"p", "Org"}, {"pts", 43}, {"t", 603.0}, {"r", 1}}}}};
    }
    return {};
}

// ---------------------------------------------------------------- the table

const char* const kTaken = "taken";
const char* const kAsks = "asks";

struct Row {
    const char* state;
    Kind kind;
    Of of;
    const char* expect;  // taken, asks, or the refusal's key
};

struct Held {
    const char* player;  // the nickname this machine plays under
    ordered_json record;
};

std::map<std::string, Held> held_records() {
    return {
        {"organizer fresh", {"Org", stub("organizer")}},
        {"organizer in set-up", {"Org", organizer("setup", 1)}},
        {"organizer at stage 2", {"Org", organizer("tournament", 2)}},
        {"organizer finished", {"Org", organizer("complete", 2)}},
        {"participant fresh", {"Ann", stub("participant")}},
        {"participant joined", {"Ann", participant("awaiting_stage", 1, 0)}},
        {"participant racing stage 2", {"Ann", participant("racing", 2, 1)}},
        {"participant raced stage 2", {"Ann", participant("awaiting_next", 2, 2)}},
        {"participant finished", {"Ann", participant("complete", 2, 2)}},
    };
}

const std::vector<Row>& rows() {
    using K = Kind;
    using O = Of;
    static const std::vector<Row> table = {
        // Invites.
        {"organizer fresh", K::invite, O::other_session, kTaken},
        {"organizer in set-up", K::invite, O::this_stage, "coop_error_own_invite"},
        {"organizer in set-up", K::invite, O::other_session, kAsks},
        {"organizer at stage 2", K::invite, O::this_stage, "coop_error_own_invite"},
        {"organizer at stage 2", K::invite, O::other_session, kAsks},
        {"organizer finished", K::invite, O::this_stage, "coop_error_own_invite"},
        {"organizer finished", K::invite, O::other_session, kTaken},
        {"participant fresh", K::invite, O::other_session, kTaken},
        {"participant joined", K::invite, O::this_stage, "coop_error_already_joined"},
        {"participant joined", K::invite, O::other_session, kAsks},
        {"participant racing stage 2", K::invite, O::this_stage, "coop_error_already_joined"},
        {"participant racing stage 2", K::invite, O::other_session, kAsks},
        {"participant raced stage 2", K::invite, O::this_stage, "coop_error_already_joined"},
        {"participant raced stage 2", K::invite, O::other_session, kAsks},
        {"participant finished", K::invite, O::this_stage, "coop_error_already_joined"},
        {"participant finished", K::invite, O::other_session, kTaken},
        // Ann's confirmation.
        {"organizer fresh", K::confirm, O::other_session, "coop_error_session_mismatch"},
        {"organizer in set-up", K::confirm, O::this_stage, kTaken},
        {"organizer in set-up", K::confirm, O::other_session, "coop_error_session_mismatch"},
        {"organizer at stage 2", K::confirm, O::this_stage, "coop_error_confirm_already_joined"},
        {"organizer at stage 2", K::confirm, O::other_session, "coop_error_session_mismatch"},
        {"organizer finished", K::confirm, O::this_stage, "coop_error_confirm_already_joined"},
        {"organizer finished", K::confirm, O::other_session, "coop_error_session_mismatch"},
        {"participant fresh", K::confirm, O::other_session, "coop_error_confirm_for_organizer"},
        {"participant joined", K::confirm, O::this_stage, "coop_error_own_confirm"},
        {"participant joined", K::confirm, O::other_session, "coop_error_confirm_for_organizer"},
        {"participant racing stage 2", K::confirm, O::this_stage, "coop_error_own_confirm"},
        {"participant racing stage 2", K::confirm, O::other_session, "coop_error_confirm_for_organizer"},
        {"participant raced stage 2", K::confirm, O::this_stage, "coop_error_own_confirm"},
        {"participant raced stage 2", K::confirm, O::other_session, "coop_error_confirm_for_organizer"},
        {"participant finished", K::confirm, O::this_stage, "coop_error_own_confirm"},
        {"participant finished", K::confirm, O::other_session, "coop_error_confirm_for_organizer"},
        // The organizer's stage codes (another session's names both players: it can be joined).
        {"organizer fresh", K::stage, O::other_session, kTaken},
        {"organizer in set-up", K::stage, O::this_stage, "coop_error_own_stage_code"},
        {"organizer in set-up", K::stage, O::other_session, kAsks},
        {"organizer at stage 2", K::stage, O::this_stage, "coop_error_own_stage_code"},
        {"organizer at stage 2", K::stage, O::earlier_stage, "coop_error_own_stage_code"},
        {"organizer at stage 2", K::stage, O::other_session, kAsks},
        {"organizer finished", K::stage, O::this_stage, "coop_error_own_stage_code"},
        {"organizer finished", K::stage, O::earlier_stage, "coop_error_own_stage_code"},
        {"organizer finished", K::stage, O::other_session, kTaken},
        {"participant fresh", K::stage, O::other_session, kTaken},
        {"participant joined", K::stage, O::this_stage, kTaken},
        {"participant joined", K::stage, O::other_session, kAsks},
        {"participant racing stage 2", K::stage, O::this_stage, kTaken},
        {"participant racing stage 2", K::stage, O::earlier_stage, "coop_error_earlier_stage_code"},
        {"participant racing stage 2", K::stage, O::other_session, kAsks},
        {"participant raced stage 2", K::stage, O::this_stage, kTaken},
        {"participant raced stage 2", K::stage, O::earlier_stage, "coop_error_earlier_stage_code"},
        {"participant raced stage 2", K::stage, O::other_session, kAsks},
        {"participant finished", K::stage, O::this_stage, "coop_error_stage_code_after_finish"},
        {"participant finished", K::stage, O::earlier_stage, "coop_error_stage_code_after_finish"},
        {"participant finished", K::stage, O::other_session, kTaken},
        // Ann's result codes.
        {"organizer fresh", K::result, O::other_session, "coop_error_session_mismatch"},
        {"organizer in set-up", K::result, O::this_stage, "coop_error_result_before_start"},
        {"organizer in set-up", K::result, O::other_session, "coop_error_session_mismatch"},
        {"organizer at stage 2", K::result, O::this_stage, kTaken},
        {"organizer at stage 2", K::result, O::earlier_stage, "coop_error_result_other_stage"},
        {"organizer at stage 2", K::result, O::other_session, "coop_error_session_mismatch"},
        {"organizer finished", K::result, O::this_stage, "coop_error_result_after_finish"},
        {"organizer finished", K::result, O::earlier_stage, "coop_error_result_after_finish"},
        {"organizer finished", K::result, O::other_session, "coop_error_session_mismatch"},
        {"participant fresh", K::result, O::other_session, "coop_error_result_for_organizer"},
        {"participant joined", K::result, O::this_stage, "coop_error_own_result"},
        {"participant joined", K::result, O::other_session, "coop_error_result_for_organizer"},
        {"participant racing stage 2", K::result, O::this_stage, "coop_error_own_result"},
        {"participant racing stage 2", K::result, O::earlier_stage, "coop_error_own_result"},
        {"participant racing stage 2", K::result, O::other_session, "coop_error_result_for_organizer"},
        {"participant raced stage 2", K::result, O::this_stage, "coop_error_own_result"},
        {"participant raced stage 2", K::result, O::earlier_stage, "coop_error_own_result"},
        {"participant raced stage 2", K::result, O::other_session, "coop_error_result_for_organizer"},
        {"participant finished", K::result, O::this_stage, "coop_error_own_result"},
        {"participant finished", K::result, O::other_session, "coop_error_result_for_organizer"},
        // The organizer's final code.
        {"organizer fresh", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"organizer in set-up", K::final_code, O::this_stage, "coop_error_own_final"},
        {"organizer in set-up", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"organizer at stage 2", K::final_code, O::this_stage, "coop_error_own_final"},
        {"organizer at stage 2", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"organizer finished", K::final_code, O::this_stage, "coop_error_own_final"},
        {"organizer finished", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"participant fresh", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"participant joined", K::final_code, O::this_stage, kTaken},
        {"participant joined", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"participant racing stage 2", K::final_code, O::this_stage, kTaken},
        {"participant racing stage 2", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"participant raced stage 2", K::final_code, O::this_stage, kTaken},
        {"participant raced stage 2", K::final_code, O::other_session, "coop_error_session_mismatch"},
        {"participant finished", K::final_code, O::this_stage, kTaken},
        {"participant finished", K::final_code, O::other_session, "coop_error_session_mismatch"},
    };
    return table;
}

std::string describe(const Row& row) {
    static const char* const kinds[] = {"invite", "confirm", "stage", "result", "final"};
    static const char* const ofs[] = {"this stage", "earlier stage", "other session"};
    return std::string(row.state) + " / " + kinds[static_cast<int>(row.kind)] + " of " + ofs[static_cast<int>(row.of)];
}

// Every file under `folder` by its path below it.
void snapshot(const fs::path& folder, const std::string& label, FileSnapshot& out) {
    if (!fs::is_directory(folder)) return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        out[label + "/" + fs::relative(entry.path(), folder).generic_string()] =
            quelvar::testing::read_file(entry.path());
    }
}

// One machine over its own user data, its codes pasted into the apply action.
struct Machine {
    Machine() {
        quelvar::testing::ensure_qapplication();
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        // A shader patch that passes the content check, so that an invite's checks are all met.
        sandbox.world().world.write_dwrite_dll({0, 3, 0, 0});
        sandbox.start_hub();
    }
    quelvar::app::QuelvarApp& app() { return sandbox.app(); }
    std::vector<std::string> boxes() const { return sandbox.boxes.lines(); }
    // The player's files: the career, the settings, the leaderboards, the profile.
    FileSnapshot players_files() const {
        FileSnapshot files;
        snapshot(sandbox.cfg.USER_DATA_DIR, "user", files);
        snapshot(sandbox.cfg.ROAMING_DATA_DIR, "roaming", files);
        snapshot(sandbox.cfg.MANAGED_DATA_DIR, "managed", files);
        return files;
    }
    void hold(const Held& held) {
        app().vars.name.set(held.player);
        app().coop.coop_mode_active = true;
        app().progress.coop_progress = held.record;
        app().tournament.current_selection = ordered_json::object();
        app().save_tournament();
        pump_events(10);
    }
    void paste(const ordered_json& pasted) {
        app().on_coop_apply_code(quelvar::progress::encode_coop_bundle(pasted));
        // A stage whose content is not installed here only informs.
        app().close_missing_content_dialog();
        pump_events(10);
    }
    std::vector<std::string> boxes_since(std::size_t count) const {
        const std::vector<std::string> all = boxes();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end()};
    }
    std::string error_box(std::string_view key, const Row& row) {
        const int stage = row.of == Of::this_stage ? held_stage(row) : 1;
        return app().tr("msgbox_error_title") + " | " +
               app().tr(key, {{"stage", std::to_string(stage)},
                              {"current", std::to_string(held_stage(row))},
                              {"nickname", "Ann"}});
    }
    static int held_stage(const Row& row) {
        return static_cast<int>(held_records().at(row.state).record.value("current_stage", 1));
    }
    // The boxes of `shown` under `title_key`: a taken code's own boxes (the joined player, the
    // recorded result, the finished tournament) are not what a row looks at.
    std::vector<std::string> titled(const std::vector<std::string>& shown, std::string_view title_key) {
        const std::string title = app().tr(title_key) + " |";
        std::vector<std::string> picked;
        std::copy_if(shown.begin(), shown.end(), std::back_inserter(picked),
                     [&](const std::string& box) { return box.starts_with(title); });
        return picked;
    }

    AppSandbox sandbox;
};

TEST(CoopCodeFault, EveryCodeKindOnEveryRolePhaseAndSession) {
    Machine machine;
    auto& sandbox = machine.sandbox;
    const std::map<std::string, Held> records = held_records();
    std::set<std::string> pictured;
    for (const Row& row : rows()) {
        SCOPED_TRACE(describe(row));
        const Held& held = records.at(row.state);
        const ordered_json pasted = code(row.kind, row.of, Machine::held_stage(row));
        machine.hold(held);
        const FileSnapshot before = machine.players_files();
        const std::size_t count = machine.boxes().size();
        const std::string expect = row.expect;
        if (expect == kAsks) {
            // Refused in the question: nothing changes.
            sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::no);
            machine.paste(pasted);
            EXPECT_EQ(machine.titled(machine.boxes_since(count), "msgbox_confirm_title"),
                      std::vector<std::string>{machine.app().tr("msgbox_confirm_title") + " | " +
                                               machine.app().tr("coop_replace_session_confirm")});
            EXPECT_TRUE(machine.titled(machine.boxes_since(count), "msgbox_error_title").empty()) << sandbox.boxes.text();
            EXPECT_EQ(machine.app().progress.coop_progress, held.record);
            EXPECT_EQ(quelvar::testing::describe_differences(before, machine.players_files()), "");
            // Agreed, the other session replaces this one.
            sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
            machine.paste(pasted);
            EXPECT_TRUE(machine.titled(machine.boxes_since(count), "msgbox_error_title").empty()) << sandbox.boxes.text();
            EXPECT_EQ(machine.app().progress.coop_progress.value("session_id", ""), "s-2");
            pump_events(400);
            continue;
        }
        // Each refusal's box is pictured once, as the player sees it.
        const bool picture = expect != kTaken && pictured.insert(expect).second;
        if (picture) {
            sandbox.boxes.hand_to = [name = "coop_box_" + expect.substr(std::string("coop_error_").size())](
                                        quelvar::ui::MessageDialog& box) {
                quelvar::testing::save_to_gallery(box, name);
                box.choose(quelvar::ui::BoxResult::ok);
            };
        }
        machine.paste(pasted);
        sandbox.boxes.hand_to = {};
        const std::vector<std::string> shown = machine.boxes_since(count);
        if (expect == kTaken) {
            EXPECT_TRUE(machine.titled(shown, "msgbox_error_title").empty()) << sandbox.boxes.text();
            EXPECT_NE(machine.app().progress.coop_progress, held.record);
            EXPECT_NE(quelvar::testing::describe_differences(before, machine.players_files()), "") << "nothing saved";
            // The finished tournament's box waits for the game to be gone; it is not the next row's.
            pump_events(400);
            continue;
        }
        EXPECT_EQ(machine.titled(shown, "msgbox_error_title"), std::vector<std::string>{machine.error_box(expect, row)})
            << sandbox.boxes.text();
        EXPECT_EQ(machine.app().progress.coop_progress, held.record);
        EXPECT_EQ(quelvar::testing::describe_differences(before, machine.players_files()), "");
    }
}

}  // namespace test_coop_codes_everywhere
