// The career through the application object on real files: a full career saved and loaded by
// a restarted hub, the reset and what the next start finds, export into a fresh installation
// and every refusal of the import, and what the player sees when the disk fails.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/game_folder.h"
#include "services/progress/career.h"
#include "services/progress/crypto.h"
#include "services/progress/import_journal.h"
#include "services/progress/storage.h"
#include "ui/foundation/file_chooser.h"
#include "ui/foundation/messagebox.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
namespace ui = quelvar::ui;
using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::files::testing::FailurePlan;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Every file under a folder with its bytes (the log apart): what "left byte for byte" compares.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keyed by full path, so an added or removed file shows up just as a changed one does, and the
    // order in which the folder is walked does not matter.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The prefix also covers log files with something after the name.
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with("quelvar.log")) continue;
        files[entry.path().string()] = read_file(entry.path());
    }
    return files;
}

// Values that differ from stage to stage, so mixed-up entries show: stage(2) has position 3,
// points 10, time 97.25 and no restarts. The times end in .25, which a double holds exactly, so
// they can be compared for equality after a save and a load.
ordered_json stage(int n) {
    return {{"stage", n},        {"position", n + 1},  {"points", 12 - n}, {"time", 95.25 + n},
            {"restarts", n % 2}, {"car", "ks_abarth"}, {"track", "monza"}, {"abandoned", false}};
}

// A preset record as a long career leaves it.
ordered_json full_record(const std::string& name, int points) {
    // The finished tournament gets five stages, while the running one below stands at stage 4 with
    // three results.
    ordered_json stages = ordered_json::array();
    for (int n = 1; n <= 5; ++n) stages.push_back(stage(n));
    // One finished tournament fills the last, best and per-mode slots of the record.
    const ordered_json finished = {{"name", name},  {"score", points},         {"time", 601.5},
                                   {"restarts", 1}, {"stage_results", stages}, {"spin_mode", "triple"}};
    return {{"name", name},
            {"points", points},
            {"stage", 4},
            {"total_time", 301.75},
            {"total_restarts", 1},
            {"tournament_started", true},
            {"last_completed_tournament", finished},
            {"last_completed_tournaments_by_mode", {{"triple", finished}, {"single", finished}}},
            {"best_completed_tournament", finished},
            {"best_completed_tournaments_by_mode", {{"triple", finished}}},
            {"last_finished_status", {{"name", name}, {"points", points}, {"time", 601.5}, {"restarts", 1}}},
            {"stage_results", ordered_json::array({stage(1), stage(2), stage(3)})},
            {"spin_mode", "triple"},
            {"remaining_spins", 2},
            {"current_selection",
             {{"car", {{"Type", "car"}, {"ID", "ks_abarth"}}},
              {"track", {{"Type", "track"}, {"ID", "monza"}}},
              {"weather", {{"Type", "weather"}, {"ID", "sol_clear"}}},
              {"sun", "14:30"},
              {"date", "2024-06-01"}}},
            {"whitelist_mode", "default"}};
}

// Two installations side by side: the sandbox of the base class, and a second one that serves as
// the fresh target of an import or as a place for bundles outside the first.
class CareerHub : public HubTest {
protected:
    void SetUp() override {
        for (AppSandbox* box : {&sandbox, &other}) write_file(box->settings_file(), R"({"locale": "en"})");
        // The boxes of both programs are this sandbox's.
        sandbox.boxes.install();
    }
    // The chooser is set through a free function and outlives the fixture, so an answer left in
    // place would reach the next test.
    void TearDown() override { ui::set_file_chooser({}); }

    // The file dialogs answer with `path` (empty: cancelled).
    void choose(const fs::path& path) {
        // The path is captured by value, since the chooser is called after this method has
        // returned.
        ui::set_file_chooser([path](const ui::FileRequest&) { return path; });
    }
    // One "title / message" string per box, in the order shown. The tests mostly expect message
    // keys here; the one that needs real text writes its own localization first.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& box : sandbox.boxes.seen) out.push_back(box.title + " / " + box.message);
        return out;
    }

    // A career in every part that the save carries.
    static void play_a_career(QuelvarApp& app) {
        // The line break and the trailing space are there on purpose: the saved name is expected
        // to be "Ada Lovelace".
        app.vars.name.set("Ada\nLovelace ");
        app.progress.selected_preset = "amateur";
        app.tournament.main_menu_mode = "tournament";
        app.competition.competition_leaderboard_view = "trusted";
        app.competition.competition_spin_mode = "single";
        app.weather.weather_mode = "pure";
        // Records are stored in the normalised form, so that they can be compared with what a
        // later hub loads.
        app.progress.preset_progress["beginner"] = app.get_normalized_preset_progress(full_record("Ada", 40));
        app.progress.preset_progress["pro"] = app.get_normalized_preset_progress(full_record("Ada", 75));
        // The co-op record is kept under its own key next to "pro", with other points, so the two
        // cannot be taken for each other.
        ordered_json coop_record = full_record("Ada", 12);
        coop_record["coop_progress"] = {{"role", "organizer"}, {"session_id", "s-1"}, {"phase", "racing"}};
        app.progress.preset_progress["_coop_pro"] = app.get_normalized_preset_progress(coop_record);
        app.progress.academy_progress = {{"version", 1}, {"lessons", {{"lesson_1", {{"stars", 3}}}}}};
        // As the program stores it: every read of the record (the profile's medals at start-up
        // among them) puts its rewards into their normalised form.
        app.progress.achievements_progress = {
            {"version", 1},
            {"stats", {{"races", 48}}},
            {"rewards", {{"silver_insignia_unlocked", true}, {"gold_insignia_unlocked", false}}}};
        app.progress.high_stakes_progress = {{"silver", {{"stake_value", 0}, {"balance", 500}}}};
        app.progress.knockout_progress = {{"gold", {{"stage", 3}}}};
        app.progress.coop_progress = {{"role", "participant"}, {"session_id", "s-2"}, {"phase", "setup"}};
        app.coop.coop_player_count_selection = 3;
        app.competition.primary_competition_channel_id = "UC123";
        app.competition.primary_competition_channel_title = "Ada Races";
        // The null fields have to survive the save as null and not disappear.
        app.competition.competition_notified_submissions = {
            {"sub-1",
             {{"status", "approved"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}}}};
        app.competition.competition_notified_strike_ids = {"strike-1"};
        app.competition.competition_submission_history = {{"UC123", ordered_json::array({{{"id", "sub-1"}}})}};
        // The live tournament of the selected preset.
        app.vars.points.set(21);
        // The live state differs from the stored records on purpose: 21 points at stage 3, against
        // 40 and 75 points at stage 4.
        app.vars.stage.set(3);
        app.vars.total_time.set(187.125);
        app.vars.total_restarts.set(2);
        app.tournament.tournament_started = true;
        app.tournament.spin_mode = "single";
        app.tournament.remaining_spins = 1;
        // Two results go with stage 3, as that stage is still to be played.
        app.progress.stage_results = ordered_json::array({stage(1), stage(2)});
        app.tournament.current_selection = full_record("Ada", 0)["current_selection"];
        // Its 60 points and 500 seconds match no other part of the career, so a value taken from
        // the wrong place is noticed.
        app.progress.last_finished_status = {{"name", "Ada"}, {"points", 60}, {"time", 500.0}, {"restarts", 0}};
    }

    AppSandbox other;
};

TEST_F(CareerHub, AFullCareerSavedIsTheCareerARestartedHubLoads) {
    // Declared outside the block because the values must outlive the first hub, which is gone
    // before the second one starts.
    ordered_json saved;
    ordered_json live_state;
    std::int64_t seq = 0;
    {
        HubHarness hub(sandbox.cfg);
        play_a_career(hub.app());
        // Picked by the player: a start settles the mode from the pick, else from the game's files.
        hub.app().set_custom_weather_mode("pure");
        hub.app().save_tournament();
        // The second save is what gives the backup something to hold: the first has number 1 and
        // the second moves it into the backup.
        hub.app().save_tournament();
        // Taken while the hub still runs, as the reference for the restarted one.
        seq = hub.app().progress.save_seq;
        saved = hub.app()._build_tournament_save_payload();
        live_state = hub.app().capture_current_preset_progress();
    }
    EXPECT_EQ(seq, 2);
    EXPECT_EQ(saved["name"], "Ada Lovelace");
    // The Pure weather mode stands where the game has the extension and a list is there.
    sandbox.cfg.AC_PATH = sandbox.box.root / "game";
    // The folder is filled before the second hub is built, since the mode is settled during its
    // start.
    const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
    game.add_pure();
    game.add_sol_preset("sol_01_clear", "15");
    write_file(sandbox.assets / "whitelist.csv", "Type,ID\r\n");
    HubHarness restarted(sandbox.cfg);
    auto& app = restarted.app();
    EXPECT_EQ(app.progress.save_seq, seq);
    // The achievements record is normalised and synced at load; everything else comes back as saved.
    ordered_json reloaded = app._build_tournament_save_payload();
    const ordered_json reloaded_achievements = reloaded["achievements_progress"];
    ordered_json saved_rest = saved;
    // Taken out of both sides so that the rest can be compared as a whole; its rewards are checked
    // on their own below.
    reloaded.erase("achievements_progress");
    saved_rest.erase("achievements_progress");
    // The comparison of the dumps is strict: a changed key order fails it as well, and the
    // indented text shows where the two part.
    EXPECT_EQ(reloaded.dump(2), saved_rest.dump(2));
    EXPECT_EQ(reloaded_achievements["rewards"]["silver_insignia_unlocked"], true) << reloaded_achievements.dump();
    EXPECT_EQ(reloaded_achievements["rewards"]["gold_insignia_unlocked"], false) << reloaded_achievements.dump();
    EXPECT_EQ(app.capture_current_preset_progress().dump(2), live_state.dump(2));
    EXPECT_EQ(app.vars.points.get(), 21);
    EXPECT_EQ(app.vars.total_time.get(), 187.125);
    EXPECT_EQ(app.tournament.spin_mode, "single");
    // The backup is one save behind, the shadow even with the live file.
    const progress::CareerFiles files{sandbox.cfg.get_progress_file_path(), sandbox.cfg.get_progress_file_path(),
                                      sandbox.cfg.get_pipeline_state_file_path()};
    EXPECT_EQ(progress::read_protected_json(files.backup()).data->at("save_seq"), 1);
    EXPECT_EQ(progress::read_pipeline_shadow(files.shadow).data->at("save_seq"), 2);
    // A clean load shows the player nothing, so a box here would mean that one of the copies was
    // doubted.
    EXPECT_TRUE(sandbox.boxes.empty()) << ::testing::PrintToString(titles());
}

TEST_F(CareerHub, AResetLeavesATombstoneThatTheRestartedHubHonours) {
    const fs::path live = sandbox.cfg.get_progress_file_path();
    const fs::path leaderboard = sandbox.cfg.get_leaderboard_file_path();
    // Must survive the reset, because the second question is answered with no.
    write_file(leaderboard, R"({"version": 1})");
    std::string old_career;
    {
        HubHarness hub(sandbox.cfg);
        auto& app = hub.app();
        play_a_career(app);
        // Three saves bring the number to 3, the number that the tombstone has to carry.
        for (int n = 0; n < 3; ++n) app.save_tournament();
        // The bytes of save 3, kept to be put back by hand after the reset.
        old_career = read_file(live);
        write_file(sandbox.cfg.get_local_grants_file_path(), "grants");
        bool restarted = false;
        // Takes the place of the program's restart, so the test can see that it was asked for and
        // go on.
        app.progress.restart_after_reset = [&] { restarted = true; };
        // A save reached while the last box waits must not write the wiped career back.
        sandbox.boxes.on_box = [&](const BoxAnswerer::Seen& box) {
            if (box.message == "progress_reset_success") app.save_tournament();
        };
        // Used up in the order of the boxes: yes to the reset, no to wiping the leaderboard. The
        // closing message has no answer prepared.
        sandbox.boxes.answers = {ui::BoxResult::yes, ui::BoxResult::no};
        // A minute is far beyond the length of the test, so the save cannot fire by itself; the
        // reset has to cancel it.
        app.schedule_deferred_tournament_save(60000);
        app.reset_career_progress();
        EXPECT_TRUE(restarted);
        EXPECT_FALSE(app.progress._deferred_tournament_save_id);
    }
    EXPECT_EQ(titles(), (std::vector<std::string>{"progress_reset_confirm_title / progress_reset_confirm_body",
                                                  "progress_reset_leaderboard_title / progress_reset_leaderboard_body",
                                                  "progress_reset_confirm_title / progress_reset_success"}));
    // Neither the live file nor its backup may remain, even though a save was requested while the
    // last box was open.
    EXPECT_FALSE(fs::exists(live));
    EXPECT_FALSE(fs::exists(live.string() + ".bak"));
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_local_grants_file_path()));
    EXPECT_EQ(read_file(leaderboard), R"({"version": 1})");
    // The shadow now holds the tombstone in place of a career, numbered like the last save.
    EXPECT_EQ(progress::read_pipeline_shadow(sandbox.cfg.get_pipeline_state_file_path()).data->dump(),
              progress::make_tombstone_record(3).dump());

    // The old career put back by hand is refused by the next start, which starts afresh at 3.
    write_file(live, old_career);
    LogCapture log;
    HubHarness restarted(sandbox.cfg);
    auto& app = restarted.app();
    // Counting goes on from the tombstone, so the next save gets 4 and passes the check that
    // stopped the old file.
    EXPECT_EQ(app.progress.save_seq, 3);
    EXPECT_EQ(app.progress.preset_progress["pro"].dump(), app.get_default_preset_progress().dump());
    // A refused career is not a damaged one, so the notice about lost progress stays off.
    EXPECT_FALSE(app.progress._pending_progress_reset_notice);
    EXPECT_TRUE(log.contains("Blocked resurrection of wiped career via manual file drop (local_seq=3 <= tombstone=3)"));
    EXPECT_FALSE(fs::exists(live));
    // The refused file is set aside with its bytes intact and not deleted.
    EXPECT_EQ(read_file(live.string() + ".invalid"), old_career);
    app.save_tournament();
    EXPECT_EQ(progress::read_protected_json(live).data->at("save_seq"), 4);
}

TEST_F(CareerHub, CoopRecordsLiveBesideTheSoloOnesAndCarryItsCompetitionBookkeeping) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.progress.selected_preset = "pro";
    ordered_json solo = app.get_normalized_preset_progress(full_record("Ada", 75));
    // Competition bookkeeping is put on the solo record alone, so that finding it on the co-op
    // record later proves that it was carried over.
    solo["last_competition_submissions_by_mode"] = {{"joker", {{"id", "sub-9"}}}};
    solo["last_competition_notified_state"] = {{"status", "approved"}};
    app.progress.preset_progress["pro"] = solo;
    ordered_json coop_record = full_record("Ada", 5);
    // A mode other than the solo record's "triple", in a tournament that has not started.
    coop_record["spin_mode"] = "joker";
    coop_record["tournament_started"] = false;
    app.progress.preset_progress["_coop_pro"] = app.get_normalized_preset_progress(coop_record);

    // With this flag set, the same preset id leads to "_coop_pro" for both applying and storing.
    app.coop.coop_mode_active = true;
    app.apply_preset_progress("pro");
    // The unstarted joker record sets the leaderboard's mode, while the spin mode itself comes
    // back as "triple".
    EXPECT_EQ(app.tournament.spin_mode, "triple");
    EXPECT_EQ(app.tournament.selected_leaderboard_mode, "joker");
    // 5 comes from the co-op record; 75 would mean that the solo one was applied.
    EXPECT_EQ(app.vars.points.get(), 5);
    // The co-op record was made without this part, so applying it has to fill in the defaults.
    EXPECT_EQ(app.progress.coop_progress.dump(), R"({"role":"organizer","session_id":"","phase":"setup"})");

    app.vars.points.set(9);
    app.store_current_preset_progress();
    // Storing in co-op must leave the whole solo record alone, not just its points.
    EXPECT_EQ(app.progress.preset_progress["pro"].dump(), solo.dump());
    const ordered_json& stored = app.progress.preset_progress["_coop_pro"];
    EXPECT_EQ(stored["points"], 9);
    EXPECT_EQ(stored["last_competition_submissions_by_mode"], solo["last_competition_submissions_by_mode"]);
    EXPECT_EQ(stored["last_competition_notified_state"], solo["last_competition_notified_state"]);
    EXPECT_EQ(stored["coop_progress"]["phase"], "setup");

    // Switching the flag off and applying the same id again brings back the solo points, untouched
    // by the 9 stored meanwhile.
    app.coop.coop_mode_active = false;
    app.apply_preset_progress("pro");
    EXPECT_EQ(app.vars.points.get(), 75);
    EXPECT_EQ(app.tournament.spin_mode, "triple");
    // A preset never played starts from the default record.
    app.apply_preset_progress("beginner");
    // These are the values of a new career; what is left of "pro" must not show through.
    EXPECT_EQ(app.vars.points.get(), 0);
    EXPECT_EQ(app.vars.stage.get(), 1);
    EXPECT_EQ(app.tournament.remaining_spins, 3);
    EXPECT_FALSE(app.tournament.joker_panel_active);
}

TEST_F(CareerHub, AResetWhoseTombstoneCannotBeWrittenStillKeepsTheCareerFromComingBack) {
    const fs::path shadow = sandbox.cfg.get_pipeline_state_file_path();
    {
        HubHarness hub(sandbox.cfg);
        play_a_career(hub.app());
        hub.app().save_tournament();
        bool restarted = false;
        hub.app().progress.restart_after_reset = [&] { restarted = true; };
        // Yes to both questions, so the leaderboard is to go as well.
        sandbox.boxes.answers = {ui::BoxResult::yes, ui::BoxResult::yes};
        // The failure is limited to the shadow, so the tombstone cannot be completed while the
        // other files can still be written and removed.
        ScopedWriteFailure full(FailurePlan::disk_full_after(8).only_for(shadow));
        hub.app().reset_career_progress();
        EXPECT_TRUE(restarted);
    }
    // The shadow held a copy of the career. Where it cannot be turned into a tombstone it has to
    // be removed, or the next start could bring the career back from it.
    EXPECT_FALSE(fs::exists(shadow));
    HubHarness restarted(sandbox.cfg);
    // Without a tombstone there is no number to carry on from, so counting begins at 0, unlike
    // after a regular reset.
    EXPECT_EQ(restarted.app().progress.save_seq, 0);
    EXPECT_EQ(restarted.app().progress.preset_progress["pro"].dump(),
              restarted.app().get_default_preset_progress().dump());
}

TEST_F(CareerHub, AResetThatCanNeitherMarkNorRemoveTheShadowSaysSoAndKeepsTheCareer) {
    const fs::path shadow = sandbox.cfg.get_pipeline_state_file_path();
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    play_a_career(app);
    app.save_tournament();
    fs::remove(shadow);
    // A folder that is not empty stands where the shadow file belongs: it can be neither
    // overwritten as a file nor removed by a plain remove, so both ways of a reset are closed.
    fs::create_directories(shadow / "in_the_way");
    bool restarted = false;
    app.progress.restart_after_reset = [&] { restarted = true; };
    sandbox.boxes.answers = {ui::BoxResult::yes, ui::BoxResult::no};
    app.reset_career_progress();
    // A restart here would drop the career that is still held in memory.
    EXPECT_FALSE(restarted);
    // Two questions and then the error; the success message must not appear.
    ASSERT_EQ(sandbox.boxes.size(), 3u);
    EXPECT_EQ(sandbox.boxes.seen.back().title, "msgbox_error_title");
    EXPECT_EQ(sandbox.boxes.seen.back().message, "progress_reset_failed");
    // The career is written back at once, with a number above everything wiped.
    EXPECT_EQ(progress::read_protected_json(sandbox.cfg.get_progress_file_path()).data->at("save_seq"), 2);
    EXPECT_EQ(app.vars.points.get(), 21);
}

TEST_F(CareerHub, EveryCopyLostRaisesTheNoticeOnce) {
    // There is neither a backup nor a shadow in this sandbox, so the damaged live file is all
    // there is to load.
    write_file(sandbox.cfg.get_progress_file_path(), "QVSAVE1:broken");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_TRUE(app.progress._pending_progress_reset_notice);
    EXPECT_TRUE(fs::exists(sandbox.cfg.get_progress_file_path().string() + ".invalid"));
    // The second call must find the notice already used up; the single box below shows that.
    app._maybe_show_progress_reset_notice();
    app._maybe_show_progress_reset_notice();
    EXPECT_EQ(titles(), (std::vector<std::string>{"msgbox_reset_title / progress_reset_corrupted"}));
}

TEST_F(CareerHub, ExportThenImportIntoAFreshInstallationRestoresCareerListAndGrants) {
    const fs::path bundle_path = sandbox.box.root / "export" / "career.qvsave";
    fs::create_directories(bundle_path.parent_path());
    const std::string list = "Type,ID,Name\ncar,ks_abarth,Abarth\ntrack,monza,Monza\nweather,sol_clear,Clear\n";
    // The player's own list is in place before the hub starts, so that the export has a list to
    // put into the bundle.
    write_file(sandbox.cfg.get_custom_whitelist_file_path(), list);
    const ordered_json grants = {{"academy_gold_earned", true}, {"bridge_lesson_stars", {{"lesson_7", 3}}}};
    ordered_json exported_records;
    std::int64_t exported_seq = 0;
    {
        HubHarness hub(sandbox.cfg);
        auto& app = hub.app();
        play_a_career(app);
        // The grants are set in memory only; they are expected as a file in the other installation
        // after the import.
        app.data.local_grants = grants;
        choose(bundle_path);
        app.export_progress_bundle();
        // The test calls no save itself, so the number 1 shows that the export saved the career
        // first.
        exported_seq = app.progress.save_seq;
        // Kept for the comparison after the hub is gone; "_coop_pro" is left out because it does
        // not travel.
        for (const char* id : {"beginner", "amateur", "pro"}) exported_records[id] = app.progress.preset_progress[id];
    }
    ASSERT_EQ(titles(), (std::vector<std::string>{"progress_export_title / progress_export_success"}));
    EXPECT_EQ(exported_seq, 1);
    EXPECT_EQ(progress::read_protected_json(sandbox.cfg.get_progress_file_path()).data->at("save_seq"), 1);

    // The boxes of both installations land in this one list, so it is emptied to count from the
    // import on.
    sandbox.boxes.clear();
    // The imported Pure weather mode stands where the game has the extension: the window's
    // re-texting after the import puts a mode the game cannot run back to the default.
    other.cfg.AC_PATH = other.box.root / "game";
    const quelvar::testing::GameFolder game(other.cfg.AC_PATH);
    game.add_pure();
    game.add_sol_preset("sol_01_clear", "15");
    write_file(other.assets / "whitelist.csv", "Type,ID\r\n");
    HubHarness fresh(other.cfg);
    auto& app = fresh.app();
    choose(bundle_path);
    sandbox.boxes.answers = {ui::BoxResult::yes};
    app.import_progress_bundle();
    // The question has its own wording when the bundle brings a list, since the player's list is
    // replaced too.
    EXPECT_EQ(titles(), (std::vector<std::string>{"progress_import_title / progress_import_confirm_with_whitelist",
                                                  "progress_import_title / progress_import_success"}));
    // The number is taken over from the bundle and not raised by the import.
    EXPECT_EQ(app.progress.save_seq, exported_seq);
    EXPECT_EQ(app.progress.selected_preset, "amateur");
    EXPECT_EQ(app.tournament.main_menu_mode, "tournament");
    EXPECT_EQ(app.weather.weather_mode, "pure");
    for (const char* id : {"beginner", "amateur", "pro"}) {
        SCOPED_TRACE(id);
        // The exported record is what should arrive, apart from the two competition fields, which
        // are cleared on the way.
        ordered_json expected = exported_records[id];
        expected["last_competition_submission"] = nullptr;
        expected["last_competition_notified_state"] = nullptr;
        EXPECT_EQ(app.progress.preset_progress[id].dump(2), expected.dump(2));
    }
    // The co-op and competition bookkeeping stay behind.
    EXPECT_FALSE(app.progress.preset_progress.contains("_coop_pro"));
    EXPECT_TRUE(app.progress.coop_progress.is_null());
    EXPECT_TRUE(app.competition.competition_notified_submissions.empty());
    EXPECT_EQ(app.progress.academy_progress["lessons"]["lesson_1"]["stars"], 3);
    EXPECT_EQ(read_file(other.cfg.get_custom_whitelist_file_path()), list);
    // The grants arrive in the protected format, so they are read back through the same reader as
    // the career.
    EXPECT_EQ(progress::read_protected_json(other.cfg.get_local_grants_file_path()).data->dump(), grants.dump());
    // A usable list switches the mode to "custom", or the imported list would lie there unused.
    EXPECT_EQ(app.settings.app_settings["whitelist_mode"], "custom");
    // The career file and the shadow agree, and the next save carries on from the bundle's number.
    app.save_tournament();
    EXPECT_EQ(progress::read_pipeline_shadow(other.cfg.get_pipeline_state_file_path()).data->at("save_seq"),
              exported_seq + 1);
}

// Adds nothing to the fixture; it gives the test a suite name of its own.
class BundleFault : public CareerHub {};

// The import settles the list mode; the very next draw must come from the list that mode names,
// not from the one loaded before the bundle came in.
TEST_F(BundleFault, TheNextDrawComesFromTheListTheImportSettled) {
    // Each list has a car of its own, so the car in the pool tells which list was loaded.
    const std::string shipped = "Type,ID,Name\ncar,shipped_car,S\ntrack,shipped_track,S\nweather,3_clear,Clear\n";
    const std::string own = "Type,ID,Name\ncar,own_car,O\ntrack,own_track,O\nweather,3_clear,Clear\n";
    // One round: the mode and the bundled list going in, the mode and the cars in the pool coming
    // out.
    struct Case {
        const char* what;
        const char* mode_before;
        std::string bundle_list;
        const char* mode_after;
        std::vector<std::string> drawn_cars;
    };
    // The last two bundles hold a list that cannot be played, one without a track and one without
    // the expected headers. Both end in the shipped list, even though the player had chosen an own
    // list before.
    const std::vector<Case> cases = {
        {"a usable list over the shipped one",
         "default",
         "Type,ID,Name\ncar,bundle_car,B\ntrack,bundle_track,B\nweather,3_clear,Clear\n",
         "custom",
         {"bundle_car"}},
        {"a list without a track over an own list",
         "custom",
         "Type,ID,Name\ncar,bundle_car,B\n",
         "default",
         {"shipped_car"}},
        {"an unreadable list over an own list", "custom", "no,headers\n1,2\n", "default", {"shipped_car"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A sandbox of its own for every round, so no list or mode is carried over from the round
        // before.
        AppSandbox here;
        write_file(here.assets / "whitelist.csv", shipped);
        write_file(here.cfg.get_custom_whitelist_file_path(), own);
        write_file(here.settings_file(), ordered_json{{"locale", "en"}, {"whitelist_mode", c.mode_before}}.dump());
        const fs::path bundle_path = here.box.root / "incoming.qvsave";
        // Number 3 lies above that of a career not yet saved, so the import is not refused as too
        // old. The list travels as base64 text within the JSON.
        const ordered_json bundle = {
            {"bundle_type", "quelvar_portable_progress"},
            {"local_profile", ordered_json::object()},
            {"tournament_progress", {{"save_seq", 3}}},
            {"leaderboard", ordered_json::object()},
            {"custom_whitelist", {{"version", 1}, {"csv_b64", progress::base64_encode(c.bundle_list)}}}};
        ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle).ok);

        HubHarness hub(here.cfg);
        auto& app = hub.app();
        choose(bundle_path);
        here.boxes.answers = {ui::BoxResult::yes};
        app.import_progress_bundle();
        // The question and the outcome. Other counts would mean that the import stopped early, and
        // the checks below would say nothing.
        ASSERT_EQ(here.boxes.size(), 2u);
        EXPECT_EQ(app.settings.app_settings["whitelist_mode"], c.mode_after);
        std::vector<std::string> cars;
        // The pool is read directly, without a save or a restart in between, because the lists
        // must already be exchanged in the running program.
        for (const auto& row : app.tournament.pool.json().at("car")) cars.push_back(row.at("ID").get<std::string>());
        EXPECT_EQ(cars, c.drawn_cars);
    }
}

// A separate suite name on the same fixture.
class HostileImportHub : public CareerHub {};

// The list mode is saved with the list and the career, not after them: a refused rename of the
// settings puts every file back, the list included; an import that goes through keeps every other
// setting the player has, on disk and in force.
TEST_F(HostileImportHub, TheListModeGoesInWithTheListOrNotAtAll) {
    const std::string own = "Type,ID,Name\ncar,own_car,O\ntrack,own_track,O\nweather,3_clear,Clear\n";
    const std::string bundled = "Type,ID,Name\ncar,bundle_car,B\ntrack,bundle_track,B\nweather,3_clear,Clear\n";
    // Both rounds start from equal files; the refused rename is the one difference between them.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "the rename of the settings refused" : "the import goes through");
        AppSandbox here;
        write_file(here.assets / "whitelist.csv",
                   "Type,ID,Name\ncar,shipped_car,S\ntrack,shipped_track,S\nweather,3_clear,Clear\n");
        write_file(here.cfg.get_custom_whitelist_file_path(), own);
        // The animation setting has nothing to do with the import and is there to show that the
        // other settings are kept.
        write_file(here.settings_file(),
                   R"({"locale": "en", "whitelist_mode": "default", "slot_animation_durations": {"Car": 400}})");
        const fs::path bundle_path = here.box.root / "incoming.qvsave";
        // The nickname and the list give the import several files to write besides the career, so
        // there is something to take back when the settings are refused.
        const ordered_json bundle = {
            {"bundle_type", "quelvar_portable_progress"},
            {"local_profile", {{"local_nickname", "Imported"}}},
            {"tournament_progress", {{"save_seq", 3}}},
            {"leaderboard", ordered_json::object()},
            {"custom_whitelist", {{"version", 1}, {"csv_b64", progress::base64_encode(bundled)}}}};
        ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle).ok);

        HubHarness hub(here.cfg);
        auto& app = hub.app();
        choose(bundle_path);
        here.boxes.answers = {ui::BoxResult::yes};
        {
            // Optional, so that the failure is set up in the refused round alone; it ends with the
            // block, before the files are looked at.
            std::optional<ScopedWriteFailure> refuse;
            if (refused) refuse.emplace(FailurePlan::rename_refused().only_for(here.settings_file()));
            app.import_progress_bundle();
        }
        ASSERT_EQ(here.boxes.size(), 2u);
        const ordered_json stored = ordered_json::parse(read_file(here.settings_file()));
        // In the refused round there may be no career file to read; an empty object stands in for
        // it and gives 0 as the number below.
        const ordered_json career =
            progress::read_protected_json(here.cfg.get_progress_file_path()).data.value_or(ordered_json::object());
        // Looked up by JSON pointer with 0 as the fallback, so a lost setting fails the comparison
        // instead of throwing.
        EXPECT_EQ(stored.value("/slot_animation_durations/Car"_json_pointer, 0), 400) << stored.dump();
        if (refused) {
            EXPECT_EQ(read_file(here.cfg.get_custom_whitelist_file_path()), own) << "the list went in without its mode";
            EXPECT_EQ(stored["whitelist_mode"], "default");
            // The bundle's number 3 must not be on disk when its list was taken back.
            EXPECT_NE(career.value("save_seq", 0), 3);
            EXPECT_EQ(app.settings.app_settings["whitelist_mode"], "default");
        } else {
            EXPECT_EQ(read_file(here.cfg.get_custom_whitelist_file_path()), bundled);
            EXPECT_EQ(stored["whitelist_mode"], "custom");
            EXPECT_EQ(career.value("save_seq", 0), 3);
            // Disk and memory are checked separately, as the running program works with its own
            // copy of the settings.
            EXPECT_EQ(app.settings.app_settings["whitelist_mode"], "custom");
            EXPECT_EQ(app.settings.app_settings["slot_animation_durations"]["Car"], 400);
            std::vector<std::string> cars;
            for (const auto& row : app.tournament.pool.json().at("car"))
                cars.push_back(row.at("ID").get<std::string>());
            EXPECT_EQ(cars, std::vector<std::string>{"bundle_car"});
        }
        // The journal belongs to an import under way. Once the import is finished or taken back it
        // must be gone, in either round.
        EXPECT_FALSE(fs::exists(progress::import_journal_path(here.cfg.get_local_profile_path())));
    }
}

TEST_F(CareerHub, EveryRefusalOfTheImportLeavesTheFilesByteForByte) {
    // The bundle lies in the other sandbox, outside the folder that snapshot compares, so
    // rewriting it for each case does not disturb the comparison.
    const fs::path bundle_path = other.box.root / "incoming.qvsave";
    // A valid bundle with nothing but a number to tell it apart; the cases are built by choosing
    // that number or spoiling one part.
    const auto bundle = [](std::int64_t seq) {
        return ordered_json{{"bundle_type", "quelvar_portable_progress"},
                            {"local_profile", ordered_json::object()},
                            {"tournament_progress", {{"save_seq", seq}}},
                            {"leaderboard", ordered_json::object()}};
    };
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    play_a_career(app);
    // Five saves put the career here at 5: a bundle with 4 is older and one with 9 is newer.
    for (int n = 0; n < 5; ++n) app.save_tournament();
    // Kept outside the cases because one of them sets up the read failure and the next one lifts
    // it.
    std::unique_ptr<ScopedWriteFailure> unreadable;
    // A refusal: how to bring it about, the answers to give and the one message to expect.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::deque<ui::BoxResult> answers;
        std::string message;
    };
    // The cases share one hub and run in this order. The tombstone number and the read failure
    // stay in force until a later case clears them, so moving or removing a case affects those
    // after it.
    const std::vector<Case> cases = {
        {"damaged file", [&] { write_file(bundle_path, "QVSAVE1:AAAA"); }, {}, "progress_import_corrupted"},
        {"plain JSON", [&] { write_file(bundle_path, bundle(9).dump()); }, {}, "progress_import_corrupted"},
        {"wrong shape",
         [&] {
             // An array where an object belongs, in a bundle that is otherwise complete and
             // correctly protected.
             ordered_json wrong = bundle(9);
             wrong["leaderboard"] = ordered_json::array();
             // A failed ASSERT leaves just this lambda, not the test, and needs a function
             // returning void, as prepare is declared.
             ASSERT_TRUE(progress::write_protected_json(bundle_path, wrong).ok);
         },
         {},
         "progress_import_invalid"},
        {"older than the career here",
         [&] { ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle(4)).ok); },
         {},
         "progress_import_rollback_blocked"},
        {"from before a reset",
         [&] {
             // The bundle's 9 is above the career's 5, so it is not too old, but it is not above
             // the tombstone's 9 and counts as coming from before the reset.
             app.progress.tombstone_seq = 9;
             ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle(9)).ok);
         },
         {},
         "progress_import_reset_blocked"},
        {"the career here cannot be read",
         [&] {
             // The tombstone is still at 9 here, so this bundle would be blocked by it as well.
             // The expected message shows that the unreadable career is reported first.
             ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle(9)).ok);
             unreadable = std::make_unique<ScopedWriteFailure>(
                 FailurePlan::reads_fail().only_for(sandbox.cfg.get_progress_file_path()));
         },
         {},
         "progress_read_failed"},
        {"confirmation declined",
         [&] {
             // Both obstacles are cleared, so the bundle gets as far as the question and is
             // stopped by the answer alone.
             unreadable.reset();
             app.progress.tombstone_seq = 0;
             ASSERT_TRUE(progress::write_protected_json(bundle_path, bundle(9)).ok);
         },
         {ui::BoxResult::no},
         "progress_import_confirm"},
    };
    choose(bundle_path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Set anew for each case and too far off to fire, so that it can be checked afterwards.
        app.schedule_deferred_tournament_save(60000);
        // Taken after the preparation, so that the import alone is measured.
        const auto before = snapshot(sandbox.box.root.path());
        sandbox.boxes.clear();
        sandbox.boxes.answers = c.answers;
        app.import_progress_bundle();
        // A single box means that the refusal came before the question; in the last case the
        // question itself is that box.
        ASSERT_EQ(sandbox.boxes.size(), 1u) << ::testing::PrintToString(titles());
        EXPECT_EQ(sandbox.boxes.seen.front().message, c.message);
        EXPECT_EQ(snapshot(sandbox.box.root.path()), before);
        // Nothing was replaced, so the pending save still stands.
        EXPECT_TRUE(app.progress._deferred_tournament_save_id);
    }
    // An empty path is a cancelled dialog, which must end without a word as well as without a
    // change.
    ui::set_file_chooser([](const ui::FileRequest&) { return fs::path(); });
    const auto before = snapshot(sandbox.box.root.path());
    sandbox.boxes.clear();
    app.import_progress_bundle();
    EXPECT_TRUE(sandbox.boxes.empty());
    EXPECT_EQ(snapshot(sandbox.box.root.path()), before);
}

TEST_F(CareerHub, AnImportThatCannotWriteChangesNoFileAndSaysWhy) {
    const fs::path bundle_path = other.box.root / "incoming.qvsave";
    // 30 is far above the single save made below, so the import gets past the number check and on
    // to writing.
    ASSERT_TRUE(progress::write_protected_json(bundle_path, {{"bundle_type", "quelvar_portable_progress"},
                                                             {"local_profile", ordered_json::object()},
                                                             {"tournament_progress", {{"save_seq", 30}}},
                                                             {"leaderboard", ordered_json::object()}})
                    .ok);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    play_a_career(app);
    app.save_tournament();
    choose(bundle_path);
    sandbox.boxes.answers = {ui::BoxResult::yes};
    const auto before = snapshot(sandbox.box.root.path());
    {
        // The career file alone runs out of space, after 16 bytes. The others can be written, so
        // whatever the import has already replaced has to be put back.
        ScopedWriteFailure full(FailurePlan::disk_full_after(16).only_for(sandbox.cfg.get_progress_file_path()));
        app.import_progress_bundle();
    }
    // The question was answered with yes and then came the error, so the failure really happened
    // while writing.
    ASSERT_EQ(sandbox.boxes.size(), 2u);
    EXPECT_EQ(sandbox.boxes.seen.back().title, "msgbox_error_title");
    EXPECT_EQ(sandbox.boxes.seen.back().message, "progress_import_failed");
    EXPECT_EQ(snapshot(sandbox.box.root.path()), before);
    // The career in memory must be the old one too, or the next save would store what the import
    // failed to write.
    EXPECT_EQ(app.vars.points.get(), 21);
}

TEST_F(CareerHub, AFailingSaveKeepsTheCareerWarnsOnceAndTheNextSaveCatchesUp) {
    const fs::path live = sandbox.cfg.get_progress_file_path();
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    play_a_career(app);
    // This is save 1, the last one to reach the disk before the failure.
    app.save_tournament();
    const std::string saved = read_file(live);
    LogCapture log;
    {
        ScopedWriteFailure full(FailurePlan::disk_full_after(20).only_for(live));
        app.save_tournament();
        app.save_tournament();
        // The event loop is given time to run, so that a box shown from a queued call is counted
        // as well.
        pump_events(50);
    }
    // A write that breaks off after 20 bytes must not reach the live file, which still has the
    // content of save 1.
    EXPECT_EQ(read_file(live), saved);
    // Two saves failed and the log has two entries, but the player is told once.
    EXPECT_EQ(titles(), (std::vector<std::string>{"msgbox_warning_title / progress_save_failed"}));
    EXPECT_EQ(log.count("Failed to save tournament progress: "), 2u) << log.text();
    app.save_tournament();
    // The failed saves used up the numbers 2 and 3, so this one is 4.
    EXPECT_EQ(progress::read_protected_json(live).data->at("save_seq"), 4);
    // The backup takes over what was in the live file before, and that was still save 1.
    EXPECT_EQ(progress::read_protected_json(live.string() + ".bak").data->at("save_seq"), 1);
}

TEST_F(CareerHub, AStartWhoseWriteBackFailsStillLoadsAndWarns) {
    const fs::path live = sandbox.cfg.get_progress_file_path();
    // The live file has 7 and the shadow 9, so the start has to take the career from the shadow
    // and write it back to the live file.
    ASSERT_TRUE(progress::write_protected_json(live, {{"save_seq", 7}, {"selected_preset", "beginner"}}).ok);
    ASSERT_TRUE(progress::write_pipeline_shadow(sandbox.cfg.get_pipeline_state_file_path(),
                                                {{"save_seq", 9}, {"selected_preset", "amateur"}})
                    .ok);
    // Held by pointer, so that the hub can be built while the writing fails and still be used
    // after the failure has ended.
    std::unique_ptr<HubHarness> hub;
    {
        ScopedWriteFailure full(FailurePlan::disk_full_after(4).only_for(live));
        hub = std::make_unique<HubHarness>(sandbox.cfg);
    }
    pump_events(50);
    // The failed write-back costs nothing in memory: the number and the preset are the shadow's.
    EXPECT_EQ(hub->app().progress.save_seq, 9);
    EXPECT_EQ(hub->app().progress.selected_preset, "amateur");
    EXPECT_EQ(titles(), (std::vector<std::string>{"msgbox_warning_title / progress_save_failed"}));
    hub->app().save_tournament();
    // Shows that the live file recovers with the next save, which carries on from 9.
    EXPECT_EQ(progress::read_protected_json(live).data->at("save_seq"), 10);
}

TEST_F(CareerHub, AnUnreadableCareerIsLeftAloneAndNotSavedOver) {
    const fs::path live = sandbox.cfg.get_progress_file_path();
    ASSERT_TRUE(progress::write_protected_json(live, {{"save_seq", 7}}).ok);
    const std::string bytes = read_file(live);
    // Stays in force to the end of the test, so the career cannot be read at the start or at the
    // save.
    ScopedWriteFailure unreadable(FailurePlan::reads_fail().only_for(live));
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    pump_events(50);
    // A file that cannot be read may be perfectly intact, so it must not be reported to the player
    // as lost.
    EXPECT_FALSE(app.progress._pending_progress_reset_notice);
    EXPECT_EQ(titles(), (std::vector<std::string>{"msgbox_warning_title / progress_read_failed"}));
    play_a_career(app);
    // Nobody knows what the file holds, so this save must write nothing; the three checks that
    // follow look at the live file, the copies set aside and the shadow.
    app.save_tournament();
    EXPECT_EQ(read_file(live), bytes);
    EXPECT_TRUE(progress::quarantined_copies(live).empty());
    // A shadow with a fresh number could later be weighed against the real career, which still has
    // 7.
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_pipeline_state_file_path()));
}

// The box names the file as it was written, though its folder's name holds what the box would
// read as markup.
TEST_F(CareerHub, TheExportsBoxNamesThePathAsWritten) {
    // Real text with the {path} placeholder, because a bare message key would not show how the
    // path is put in.
    sandbox.write_localization(
        R"({"en": {"progress_export_title": "Progress exported", "progress_export_success": "Saved to {path}."}})");
    // The slash inside the markup splits the name into two nested folders, which is why the next
    // line creates the whole chain.
    const fs::path bundle_path = sandbox.box.root / "Kite <b>&</b> Co" / "career.qvsave";
    fs::create_directories(bundle_path.parent_path());
    HubHarness hub(sandbox.cfg);
    choose(bundle_path);
    hub.app().export_progress_bundle();
    ASSERT_EQ(sandbox.boxes.seen.size(), 1u) << ::testing::PrintToString(titles());
    // Compared with the plain path, so an escaped or swallowed character would show.
    EXPECT_EQ(sandbox.boxes.seen[0].message, "Saved to " + bundle_path.string() + ".");
}

}  // namespace
