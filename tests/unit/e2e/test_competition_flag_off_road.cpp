// A build without the competition, pointed at a live competition backend all the same: the main
// road is played by clicks up to a won stage, and the backend hears nothing of it, neither at
// start-up nor after the result.
#include <gtest/gtest.h>

#include <optional>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "app/hub/quelvar_app.h"
#include "stand_in_backend.h"

namespace test_competition_flag_off_road {

using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::StandInBackend;

class CompetitionFlagOffRoad : public MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        quelvar::config::override_competition_enabled_for_test(false);
        answer_boxes_by_their_buttons();
        open_road(true);
        quelvar::config::PublicBuildConfig& build = sandbox.cfg.PUBLIC_BUILD_CONFIG;
        build.supabase_url = backend.url();
        build.supabase_publishable_key = StandInBackend::DEFAULT_KEY;
        build.youtube_proxy_enabled = true;
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

    StandInBackend backend;
};

TEST_F(CompetitionFlagOffRoad, AWonStageReachesNoBackend) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The program would reach the stand-in: its silence is the build's, not a missing address.
    ASSERT_EQ(app().get_competition_backend_client().config.url, backend.url());
    ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    world().write_scenario(
        {{"steam", {{"login_delay_ms", 0}}},
         {"game",
          {{"runs", json::array({road_race({{"after_ms", 700},
                                            {"signature", "good"},
                                            {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}})})}}}});
    click_start_race();
    ASSERT_NO_FATAL_FAILURE(answer_the_result_box());
    EXPECT_EQ(app().vars.points.get(), 15);
    expect_stage_two("Completed", "15");
    // Long enough for anything the start-up or the result would have scheduled to go out.
    pump_events(1500);
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().method << " " << backend.requests().front().path;
    expect_the_road_left_nothing_behind();
}

}  // namespace test_competition_flag_off_road
