// The program's start with settings and a profile that someone widened to a megabyte each.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/shell/bootstrap.h"
#include "fixtures/app_sandbox.h"
#include "services/profile/local_profile.h"

namespace {

using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// A record of `members` junk members ("x0": 0, ...) with `tail` (its own members) last.
std::string widened_record(int members, const std::string& tail) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"x" + std::to_string(i) + "\":0,";
    return text + tail + "}";
}

class HostileJsonStart : public HubTest {};

// About 100,000 members in each file: a reader whose member look-up scans the record started in
// minutes. The start reads both through its own paths and keeps what they hold.
TEST_F(HostileJsonStart, WideSettingsAndProfileStartTheProgramWithTheirValues) {
    sandbox.env.set("QUELVAR_SUPPRESS_CRASH_DIALOG", "1");
    const std::string settings = widened_record(100'000, R"("locale": "en", "ui_scale": 1.25)");
    const std::string profile = widened_record(100'000, R"("local_nickname": "Wide Rider")");
    ASSERT_GT(settings.size(), 1'000'000u);
    write_file(sandbox.settings_file(), settings);
    write_file(sandbox.cfg.get_local_profile_path(), profile);

    const auto start = std::chrono::steady_clock::now();
    HubHarness& hub = sandbox.start_hub();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took.count(), 30.0) << "the start took " << took.count() << " s";
    EXPECT_EQ(quelvar::profile::get_local_nickname(hub.app().data.local_profile), "Wide Rider");
    EXPECT_DOUBLE_EQ(quelvar::app::read_user_ui_scale(sandbox.settings_file()), 1.25);
}

}  // namespace
