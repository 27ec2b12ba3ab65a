// The leaderboard and weather-mode choices on a real application object over a content list on
// disk: which leaderboard view follows a running tournament, which choices reach the career file
// and which are refused without a save, and a weather-mode change that re-checks the content and
// moves the stored draws into the new mode before the career is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <nlohmann/json.hpp>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/competition_switch.h"
#include "fixtures/weather_classes_list.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;

class LeaderboardWeatherHub : public HubTest {
protected:
    // Written for the competition switched off, as the program is built by default.
    const quelvar::testing::ScopedCompetitionSwitch competition_off{false};
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en", "whitelist_mode": "custom"})");
        write_file(sandbox.cfg.get_custom_whitelist_file_path(), quelvar::testing::weather_classes_list());
        sandbox.start_hub();
        app().save_tournament();
    }

    std::string career_bytes() const { return sandbox.career_bytes(); }
    ordered_json saved_career() const { return sandbox.saved_career(); }
    ordered_json row(const char* type, const char* id, const char* layout = "") {
        const auto found = app().get_whitelist_row(type, id, layout);
        EXPECT_TRUE(found) << type << " " << id;
        return found.value_or(ordered_json());
    }
    ordered_json draw(const char* weather_id) {
        return {{"car", row("car", "abarth500")},
                {"track", row("track", "spa", "gp")},
                {"weather", row("weather", weather_id)},
                {"sun", "10:00"},
                {"date", "2026-06-22"}};
    }
};

// ---------------------------------------------------------------- the local leaderboard

TEST_F(LeaderboardWeatherHub, TheLocalLeaderboardFollowsARunningTournamentAndIsNotSaved) {
    auto& a = app();
    a.tournament.tournament_started = true;
    a.tournament.spin_mode = "joker";
    a.tournament.selected_leaderboard_mode = "single";
    a.sync_leaderboard_notebook();
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "joker");
    // The player cannot look at another mode's board while the run goes on.
    a.select_leaderboard_mode("single");
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "joker");

    a.tournament.tournament_started = false;
    a.tournament.selected_leaderboard_mode = "double";
    a.sync_leaderboard_notebook();
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "triple");

    const std::string before = career_bytes();
    a.select_leaderboard_mode("single");
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "single");
    a.select_leaderboard_mode("double");
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "triple");
    EXPECT_EQ(career_bytes(), before);
}

// ---------------------------------------------------------------- the competition leaderboard

TEST_F(LeaderboardWeatherHub, TheCompetitionBoardsChoicesAreSavedAndAnythingElseIsRefused) {
    auto& a = app();
    std::vector<std::string> sections;
    a.mode_screens.refresh_custom_tk_competition_frame = [&](std::string_view scope, bool) {
        sections.emplace_back(scope);
    };

    a.select_competition_leaderboard_view("trusted");
    a.select_competition_leaderboard_mode("single");
    ordered_json career = saved_career();
    EXPECT_EQ(career["competition_leaderboard_view"], "trusted");
    EXPECT_EQ(career["competition_spin_mode"], "single");
    // The view's table is redrawn (its status line first); the mode's own sections follow, then
    // the access refresh over the whole screen, which ends with the view's table again. The
    // mode's board is not asked for while the competition is switched off.
    EXPECT_EQ(sections,
              (std::vector<std::string>{"buttons", "status", "leaderboard", "buttons", "summary", "submission", "user",
                                        "submission", "buttons", "buttons", "buttons", "buttons", "buttons", "buttons",
                                        "summary", "submission", "status", "leaderboard"}));

    const std::string before = career_bytes();
    sections.clear();
    for (const char* view : {"everyone", "", "Trusted"}) a.select_competition_leaderboard_view(view);
    for (const char* mode : {"double", "", "Joker"}) a.select_competition_leaderboard_mode(mode);
    EXPECT_EQ(a.competition.competition_leaderboard_view, "trusted");
    EXPECT_EQ(a.competition.competition_spin_mode, "single");
    EXPECT_EQ(career_bytes(), before);
    EXPECT_TRUE(sections.empty());

    // After a restart the board opens as it was left.
    sandbox.start_hub();
    EXPECT_EQ(app().competition.competition_leaderboard_view, "trusted");
    EXPECT_EQ(app().competition.competition_spin_mode, "single");
}

// ---------------------------------------------------------------- the weather mode

TEST_F(LeaderboardWeatherHub, ANewWeatherModeIsCheckedMovesTheStoredDrawsAndIsSaved) {
    auto& a = app();
    a.weather.has_mod_weather = true;
    a.weather.weather_mode = "default";
    a.tournament.main_menu_mode = "tournament";
    a.progress.selected_preset = "pro";
    a.tournament.current_selection = draw("3_clear");
    a.progress.preset_progress["amateur"]["current_selection"] = draw("7_heavy_clouds");
    int dialog_syncs = 0;
    QWidget dialog;
    a.settings.settings_dialog = &dialog;
    a.settings.refresh_weather_mode_buttons = [&] { ++dialog_syncs; };

    LogCapture log;
    a.select_weather_mode("pure_lcs");
    EXPECT_EQ(a.weather.weather_mode, "pure_lcs");
    EXPECT_EQ(dialog_syncs, 1);
    // The draws now hold the Pure weathers of the same types, on disk too.
    EXPECT_EQ(a.tournament.current_selection["weather"]["ID"], "sol_01_clear");
    const ordered_json career = saved_career();
    EXPECT_EQ(career["weather_mode"], "pure_lcs");
    EXPECT_EQ(career["preset_progress"]["pro"]["current_selection"]["weather"]["ID"], "sol_01_clear");
    EXPECT_EQ(career["preset_progress"]["amateur"]["current_selection"]["weather"]["ID"], "sol_12_heavy_clouds");

    // Recorded, then the content checked for the new mode, then the draws moved.
    const std::vector<std::string> lines = log.texts();
    const auto at = [&](const std::string& needle) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(needle) != std::string::npos; }) -
               lines.begin();
    };
    const auto recorded = at("Weather mode selection changed: selected=pure_lcs");
    const auto scanned = at("trigger=weather_mode_pure_lcs");
    const auto moved = at("due to weather mode change");
    ASSERT_LT(moved, static_cast<long>(lines.size())) << log.text();
    EXPECT_LT(recorded, scanned);
    EXPECT_LT(scanned, moved);

    // Back to the stock mode: the draws move back.
    a.select_weather_mode("default");
    EXPECT_EQ(a.tournament.current_selection["weather"]["ID"], "3_clear");
    EXPECT_EQ(saved_career()["weather_mode"], "default");
}

TEST_F(LeaderboardWeatherHub, WithoutTheWeatherModTheStockModeStaysAndNothingIsSaved) {
    auto& a = app();
    a.weather.has_mod_weather = false;
    a.weather.weather_mode = "default";
    a.tournament.current_selection = draw("3_clear");
    int dialog_syncs = 0;
    QWidget dialog;
    a.settings.settings_dialog = &dialog;
    a.settings.refresh_weather_mode_buttons = [&] { ++dialog_syncs; };
    a.save_tournament();
    const std::string before = career_bytes();

    a.select_weather_mode("pure");
    EXPECT_EQ(a.weather.weather_mode, "default");
    EXPECT_EQ(dialog_syncs, 1);  // the dialog shows the mode that stayed
    EXPECT_EQ(a.tournament.current_selection["weather"]["ID"], "3_clear");
    EXPECT_EQ(career_bytes(), before);

    // During a spin nothing happens at all, the dialog included.
    a.weather.has_mod_weather = true;
    a.tournament.spin_animation_active = true;
    a.select_weather_mode("pure");
    EXPECT_EQ(a.weather.weather_mode, "default");
    EXPECT_EQ(dialog_syncs, 1);
    EXPECT_EQ(career_bytes(), before);

    // A closed dialog is not asked.
    a.tournament.spin_animation_active = false;
    a.weather.has_mod_weather = false;
    a.settings.settings_dialog = nullptr;
    a.update_weather_mode_buttons();
    EXPECT_EQ(dialog_syncs, 1);
}

}  // namespace
