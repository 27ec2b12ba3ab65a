// The workers that use the hub while their request is out, when the hub goes: the backend holds
// the request unanswered, the hub is destroyed meanwhile, and by the time its destruction is
// over no worker is left running: the transfer was cut and the worker joined, so nothing of it
// can reach into the freed hub once the backend finally answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/shell/crash_guard.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/holding_server.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_workers_at_exit_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::HoldingServer;
using quelvar::testing::wait_for_workers;
using namespace quelvar::testing::backend_paths;

// One bridge lesson asking for an accepted result: the bridge's refresh has one board to fetch.
const ordered_json kCatalogue = {
    {"version", 1},
    {"lessons",
     {{{"lesson_id", "lesson_a"}, {"order", 1}, {"lesson_type", "academy_race"}, {"title", "A"}},
      {{"lesson_id", "lesson_comp"},
       {"order", 2},
       {"lesson_type", "competition_bridge"},
       {"title", "Comp"},
       {"completion_check", {{"type", "accepted_result_exists"}, {"mode_id", "joker"}, {"score", 30}}}}}}};

class WorkersAtExitHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        quelvar::testing::write_file(sandbox.assets / "academy_lessons.json", kCatalogue.dump());
    }
};

TEST_F(WorkersAtExitHub, AWorkerWhoseRequestIsHeldEndsBeforeTheHubIsGone) {
    struct Case {
        const char* name;
        const char* held_path;
        std::function<void(quelvar::app::QuelvarApp&)> start;
    };
    const Case cases[] = {
        {"the academy bridge's background refresh", kView,
         [](quelvar::app::QuelvarApp& app) { app.request_academy_bridge_background_refresh("ui_deferred_lookup"); }},
        {"the submit dialog's access check", kAccess,
         [](quelvar::app::QuelvarApp& app) { app.request_competition_submit_server_access_check("UCme"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoldingServer server(c.held_path);
        ASSERT_TRUE(server.bound());
        {
            ClientRig rig(server.url());
            sandbox.start_hub();
            app().competition.primary_competition_channel_id = "UCme";
            app().competition.competition_backend_client = rig.client;
            app().install_competition_bridge_record_source();
            // Whatever the start left running has ended: from here on a running worker is this one.
            ASSERT_TRUE(wait_for_workers());

            c.start(app());
            ASSERT_TRUE(server.wait_until_held());
            ASSERT_EQ(quelvar::app::running_worker_count(), 1);
            sandbox.hub.reset();
            EXPECT_EQ(quelvar::app::running_worker_count(), 0) << "a worker outlived the hub it uses";
            EXPECT_EQ(server.held(), 1);
        }
        // Only now does the backend answer, to nobody.
        server.release();
    }
}

}  // namespace test_workers_at_exit_hub
