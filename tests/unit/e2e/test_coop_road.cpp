// The co-op tournament's road over the whole program and the fake game, on the main road's world:
// two players' machines, each an application object over its own user data, share the one game
// and take turns at it. On the shipped content list, with every car, track and weather it can draw
// installed, the organizer invites, the participant confirms, the organizer starts and spins
// three times, both race the stage the stage code sets (each race a real race of the fake game
// ending in the overlay's signed line), the participant's result code is applied by the
// organizer, and the next stage opens. Only clicks from the start on; the case ends with the
// main road's proof.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QLabel>

#include "core/build_paths.h"
#include "fixtures/demo_install.h"
#include "fixtures/main_road.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "unit/app/modes/coop/coop_clicks.h"

namespace test_coop_road {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::write_file;
namespace mwh = quelvar::testing::main_window_hub;
namespace cn = quelvar::ui::tournament::names;

json finished(const char* position) {
    return {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", position}}}};
}

// One player's machine: the application object, its window, and the nickname it plays under.
struct Machine {
    quelvar::app::QuelvarApp& app;
    QMainWindow& root;
    std::string nickname;
};

class CoopRoad : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        build_road();
        // Co-op refuses the custom list: the game holds everything the shipped one can draw.
        quelvar::testing::install_shipped_list_content(world().game_folder(),
                                                       fs::path(quelvar::build_paths::source_dir()) / "assets");
        // The second machine plays the same game from user data of its own.
        guest_cfg = sandbox.cfg;
        const fs::path guest_data = root() / "guest_appdata";
        guest_cfg.APPDATA_DIR = guest_data;
        guest_cfg.USER_DATA_DIR = guest_data / "user";
        guest_cfg.USER_CONTENT_DIR = guest_data / "user_content";
        guest_cfg.MANAGED_DATA_DIR = guest_data / "managed";
        guest_cfg.CACHE_DIR = guest_data / "cache";
        guest_cfg.LOGS_DIR = guest_data / "logs";
        write_player(sandbox.cfg, "Ada");
        write_player(guest_cfg, "Ben");
        steam = world().start_steam();
        ASSERT_TRUE(world().wait_for_event("steam", "logged_in"));
        take_down_the_players_files();
    }
    void TearDown() override { guest_hub.reset(); }

    static void write_player(const quelvar::config::Config& cfg, const char* nickname) {
        write_file(cfg.get_user_data_path(quelvar::config::APP_SETTINGS_FILE),
                   json({{"locale", "en"},
                         {"whitelist_mode", "default"},
                         {"slot_animation_durations", {{"Time", 150}, {"Weather", 150}, {"Track", 150}, {"Car", 150}}}})
                       .dump());
        write_file(cfg.get_local_profile_path(),
                   json({{"local_nickname", nickname}, {"overlay_setup_completed", true}}).dump());
    }

    void start_both() {
        start_program();
        guest_hub = std::make_unique<HubHarness>(guest_cfg);
        guest_hub->app().launch.startup_runtime_check_enabled = false;
        guest_hub->root()->show();
        pump_events(400);
    }
    Machine organizer() { return {app(), *sandbox.hub->root(), "Ada"}; }
    Machine guest() { return {guest_hub->app(), *guest_hub->root(), "Ben"}; }

    // Start race on `machine` with the game playing `run`, to the game's end; waits until the
    // machine's session holds the race.
    void race(const Machine& machine, const json& run) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        const std::size_t started = world().events("game", "start").size();
        ASSERT_TRUE(pump_until([&] { return mwh::enabled_in(machine.root, cn::START_RACE_BUTTON); }, 30000))
            << machine.nickname << " cannot start the race\n" << boxes_text() << log.text();
        mwh::click_control_in(machine.root, cn::START_RACE_BUTTON);
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
        EXPECT_EQ(overlay_setting("SESSION_MODE"), "tournament");
        EXPECT_TRUE(pump_until(
            [&] { return !machine.app.is_launch_under_way() && site.finder()("acs.exe").empty(); }, 20000))
            << log.text();
        // The stage's box waits for the game to be gone; the answerer acknowledges it.
        pump_events(500);
    }
    std::string message_line(const Machine& machine) {
        auto* label = mwh::find_in<QLabel>(machine.root, cn::COOP_MESSAGE_LABEL);
        return label ? label->text().toStdString() : "<none>";
    }

    quelvar::config::Config guest_cfg;
    std::unique_ptr<HubHarness> guest_hub;
};

TEST_F(CoopRoad, OneStageRacedOnBothMachinesOpensTheNextStage) {
    start_both();
    const Machine ada = organizer();
    const Machine ben = guest();
    ASSERT_NO_FATAL_FAILURE(coop_clicks::open_coop_tab(ada.app, ada.root));
    ASSERT_NO_FATAL_FAILURE(coop_clicks::open_coop_tab(ben.app, ben.root));
    ASSERT_NO_FATAL_FAILURE(coop_clicks::choose_role(ben.root, "Participant"));
    ASSERT_EQ(ben.app.get_coop_role(), "participant");

    // Invite, confirm, start.
    const ordered_json invite = coop_clicks::copy(ada.root);
    ASSERT_EQ(invite.value("bundle_type", ""), "quelvar_coop_invite") << boxes_text() << log.text();
    EXPECT_EQ(invite.value("whitelist_mode", ""), "default");
    coop_clicks::paste_and_apply(ben.root);
    ASSERT_EQ(ben.app.get_coop_phase(), "awaiting_stage") << boxes_text();
    ASSERT_EQ(coop_clicks::copy(ben.root).value("bundle_type", ""), "quelvar_coop_confirm");
    coop_clicks::paste_and_apply(ada.root);
    ASSERT_EQ(ada.app.get_coop_participants().size(), 2u) << boxes_text();
    mwh::click_control_in(ada.root, cn::COOP_START_BUTTON);
    pump_events(20);
    ASSERT_EQ(ada.app.get_coop_phase(), "tournament") << boxes_text();

    // Three spins send the stage; the participant takes it.
    ASSERT_NO_FATAL_FAILURE(coop_clicks::spin_three_times(ada.app, ada.root));
    const ordered_json stage_code = coop_clicks::clipboard_code();
    ASSERT_EQ(stage_code.value("bundle_type", ""), "quelvar_coop_stage");
    EXPECT_EQ(stage_code["stage"], 1);
    coop_clicks::paste_and_apply(ben.root);
    ASSERT_EQ(ben.app.get_coop_phase(), "racing") << boxes_text();
    const ordered_json drawn = ada.app.tournament.current_selection;
    for (const char* slot : {"car", "track", "weather"}) {
        EXPECT_EQ(ben.app.tournament.current_selection[slot].value("ID", ""), drawn[slot].value("ID", "")) << slot;
    }

    // Each races the stage on the one game, in turn.
    ASSERT_NO_FATAL_FAILURE(race(ada, road_race(finished("2"))));
    ASSERT_TRUE(pump_until([&] { return ada.app.progress.coop_progress["current_stage_results"].contains("Ada"); },
                           5000))
        << boxes_text() << log.text();
    EXPECT_EQ(ada.app.progress.coop_progress["current_stage_results"]["Ada"]["position"], 2);
    ASSERT_NO_FATAL_FAILURE(race(ben, road_race(finished("1"))));
    ASSERT_TRUE(pump_until([&] { return ben.app.get_coop_phase() == "awaiting_next"; }, 5000))
        << boxes_text() << log.text();
    EXPECT_EQ(ben.app.progress.coop_progress["last_race_position"], 1);

    // Both games ran the organizer's draw.
    const auto race_inis = world().events("game", "race_ini");
    ASSERT_EQ(race_inis.size(), 2u);
    for (const json& written : race_inis) {
        EXPECT_EQ(written.value("MODEL", ""), drawn["car"].value("ID", "")) << written.dump();
        EXPECT_EQ(written.value("TRACK", ""), drawn["track"].value("ID", "")) << written.dump();
    }

    // The participant's result code on the organizer's machine completes the stage.
    const ordered_json result_code = coop_clicks::copy(ben.root);
    ASSERT_EQ(result_code.value("bundle_type", ""), "quelvar_coop_result");
    EXPECT_EQ(result_code["participant"], "Ben");
    EXPECT_EQ(result_code["position"], 1);
    coop_clicks::paste_and_apply(ada.root);
    EXPECT_EQ(ada.app.progress.coop_progress["current_stage_results"]["Ben"]["position"], 1) << boxes_text();
    EXPECT_TRUE(ada.app.coop_all_results_received(ada.app.progress.coop_progress));
    EXPECT_TRUE(log.contains("Co-op hint: coop_hint_organizer_stage_complete")) << log.text();
    EXPECT_EQ(message_line(ada), ada.app.tr("coop_hint_organizer_stage_complete"));

    // Next stage: stage 2, its three spins to make.
    ASSERT_NO_FATAL_FAILURE(coop_clicks::next_stage(ada.root));
    EXPECT_EQ(ada.app.progress.coop_progress["current_stage"], 2);
    EXPECT_EQ(ada.app.progress.coop_progress["current_stage_results"], ordered_json::object());
    EXPECT_EQ(ada.app.tournament.remaining_spins, 3);
    EXPECT_TRUE(mwh::enabled_in(ada.root, cn::ROLL_BUTTON));
    EXPECT_EQ(ada.app.progress.coop_progress["all_stage_results"]["Ben"].size(), 1u);
    EXPECT_EQ(ada.app.progress.coop_progress["all_stage_results"]["Ada"].size(), 1u);

    guest_hub.reset();
    expect_the_road_left_nothing_behind();
}

}  // namespace test_coop_road
