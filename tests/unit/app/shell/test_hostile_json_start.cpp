// The program's start with stored records that someone widened to a hundred thousand members.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/app_settings.h"
#include "app/shell/bootstrap.h"
#include "core/values.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/cpu_time.h"
#include "services/profile/local_profile.h"
#include "services/progress/storage.h"

namespace {

using quelvar::testing::CpuStopwatch;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
using nlohmann::ordered_json;

// A record of `members` junk members ("x0": 0, ...) with `tail` (its own members) last.
std::string widened_record(int members, const std::string& tail) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"x" + std::to_string(i) + "\":0,";
    return text + tail + "}";
}

// `record` with `members` junk members ("<prefix>0": `value`, ...) after its own, written out and
// read back: set one at a time they would cost the square of their number before any start.
ordered_json widened(const ordered_json& record, int members, const std::string& prefix = "x",
                     const ordered_json& value = 0) {
    std::string text = record.dump();
    text.pop_back();
    const std::string item = value.dump();
    for (int i = 0; i < members; ++i) {
        if (text.size() > 1) text += ',';
        text += "\"" + prefix + std::to_string(i) + "\":" + item;
    }
    return quelvar::values::parse_json_text(text + "}", quelvar::values::Bom::Reject).value();
}

class HostileJsonStart : public HubTest {
protected:
    // Starts the hub over the career `document` (signed as the program signs it) and gives the
    // processor time the start took, in seconds.
    double start_over_career(const ordered_json& document) {
        sandbox.env.set("QUELVAR_SUPPRESS_CRASH_DIALOG", "1");
        EXPECT_TRUE(quelvar::progress::write_protected_json(sandbox.cfg.get_progress_file_path(), document).ok);
        const CpuStopwatch clock;
        sandbox.start_hub();
        return clock.seconds();
    }
};

// About 100,000 members in each file: a reader whose member look-up scans the record started in
// minutes. The start reads both through its own paths and keeps what they hold.
TEST_F(HostileJsonStart, WideSettingsAndProfileStartTheProgramWithTheirValues) {
    sandbox.env.set("QUELVAR_SUPPRESS_CRASH_DIALOG", "1");
    const std::string settings = widened_record(100'000, R"("locale": "en", "ui_scale": 1.25)");
    const std::string profile = widened_record(100'000, R"("local_nickname": "Wide Rider")");
    ASSERT_GT(settings.size(), 1'000'000u);
    write_file(sandbox.settings_file(), settings);
    write_file(sandbox.cfg.get_local_profile_path(), profile);

    const CpuStopwatch clock;
    HubHarness& hub = sandbox.start_hub();
    const double took = clock.seconds();

    EXPECT_LT(took, 30.0) << "the start took " << took << " s of processor time";
    EXPECT_EQ(quelvar::profile::get_local_nickname(hub.app().data.local_profile), "Wide Rider");
    EXPECT_DOUBLE_EQ(quelvar::app::user_ui_scale(quelvar::app::settings::load_app_settings(sandbox.settings_file())),
                     1.25);
}

// A career whose academy record holds 100,000 results and star counts of lessons the catalogue
// does not know (kept, as a renamed lesson's are) took over a minute to start; the stored
// results of known and unknown lessons both survive the start, in their order.
TEST_F(HostileJsonStart, ACareerWithAHundredThousandLessonResultsStartsWithThem) {
    sandbox.use_shipped_assets({"academy_lessons.json"});
    const ordered_json known_result = {{"reason", "finished"}, {"position", 1}, {"star_count", 3}};
    ordered_json results = widened(ordered_json::object(), 100'000, "old_lesson_", known_result);
    results["lesson_02"] = known_result;
    ordered_json stars = widened(ordered_json::object(), 100'000, "old_lesson_", 2);
    stars["lesson_02"] = 3;
    const ordered_json academy = {{"version", 1},
                                  {"current_lesson_index", 1},
                                  {"completed_lesson_ids", {"lesson_02"}},
                                  {"lesson_star_counts", stars},
                                  {"lesson_results", results}};
    const CpuStopwatch clock;
    start_over_career({{"save_seq", 3}, {"academy_progress", academy}});
    const ordered_json progress = sandbox.app().get_current_academy_progress();
    const double took = clock.seconds();

    EXPECT_LT(took, 30.0) << "the start and a read of the record took " << took << " s of processor time";
    const ordered_json& kept_results = progress["lesson_results"];
    ASSERT_EQ(kept_results.size(), 100'001u);
    EXPECT_EQ(kept_results.begin().key(), "lesson_02");  // known lessons first
    EXPECT_EQ(kept_results["lesson_02"]["star_count"], 3);
    EXPECT_EQ(std::next(kept_results.begin()).key(), "old_lesson_0");
    EXPECT_EQ(kept_results.back(), known_result);  // an unknown lesson's entry as stored
    const ordered_json& kept_stars = progress["lesson_star_counts"];
    ASSERT_EQ(kept_stars.size(), 100'001u);
    EXPECT_EQ(kept_stars["lesson_02"], 3);
    EXPECT_EQ(kept_stars["old_lesson_99999"], 2);
    EXPECT_EQ(progress["current_lesson_index"], 1);
}

// The other records a career holds, each widened by 50,000 members (and the achievements' banked
// co-op sessions by 50,000 distinct ids, the notified submissions by 50,000 entries):
// each was copied onto its defaults, or into a fresh record, one member at a time, each copy a
// scan. The start keeps their values and the junk members after them.
TEST_F(HostileJsonStart, WideModeRecordsInTheCareerStartTheProgramWithTheirValues) {
    constexpr int kWide = 50'000;
    ordered_json banked = ordered_json::array();
    for (int i = 0; i < kWide; ++i) banked.push_back("session_" + std::to_string(i));
    banked.push_back("session_7");  // a repeat, dropped
    const ordered_json achievements = widened(
        {{"version", 1},
         {"local_stats", widened({{"early_wins_count", 4}, {"coop_points_banked_session_ids", banked}}, kWide)}},
        kWide);
    const ordered_json high_stakes =
        widened({{"version", 1}, {"active_layer", "silver"}, {"silver", widened({{"balance", 4321}}, kWide)}}, kWide);
    const ordered_json knockout = widened(
        {{"version", 1}, {"active_layer", "silver"}, {"silver", widened({{"tournament_winnings", 250}}, kWide)}},
        kWide);
    const ordered_json pro = widened({{"name", "Wide Rider"}, {"points", 17}}, kWide);
    const ordered_json notified =
        widened(ordered_json::object(), kWide, "submission_", {{"status", "accepted"}, {"reason", "ok"}});
    const double took = start_over_career({{"save_seq", 3},
                                           {"selected_preset", "pro"},
                                           {"achievements_progress", achievements},
                                           {"high_stakes", high_stakes},
                                           {"knockout", knockout},
                                           {"preset_progress", {{"pro", pro}}},
                                           {"competition_notified_submissions", notified}});

    EXPECT_LT(took, 30.0) << "the start took " << took << " s of processor time";
    auto& app = sandbox.app();
    const ordered_json& stats = app.progress.achievements_progress["local_stats"];
    EXPECT_EQ(stats["early_wins_count"], 4);
    EXPECT_EQ(stats["coop_points_banked_session_ids"].size(), static_cast<std::size_t>(kWide));
    EXPECT_EQ(stats["coop_points_banked_session_ids"].back(), "session_49999");
    EXPECT_EQ(stats.back(), 0);  // the last junk member, kept after the known ones
    EXPECT_EQ(app.progress.high_stakes_progress["silver"]["balance"], 4321);
    EXPECT_TRUE(app.progress.high_stakes_progress["silver"].contains("x49999"));
    EXPECT_EQ(app.progress.knockout_progress["silver"]["tournament_winnings"], 250);
    EXPECT_TRUE(app.progress.knockout_progress["silver"].contains("x49999"));
    EXPECT_EQ(app.progress.preset_progress["pro"]["points"], 17);
    EXPECT_TRUE(app.progress.preset_progress["pro"].contains("x49999"));
    const ordered_json& kept_notified = app.competition.competition_notified_submissions;
    ASSERT_EQ(kept_notified.size(), static_cast<std::size_t>(kWide));
    EXPECT_EQ(kept_notified.back()["status"], "accepted");
    EXPECT_EQ(std::prev(kept_notified.end()).key(), "submission_49999");
}

}  // namespace
