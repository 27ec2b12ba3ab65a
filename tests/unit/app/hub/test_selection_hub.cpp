// The draw on a real application object: the active list, weather mode and grid size bound in,
// the current selection left alone, and a refusal shown in the one error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/hub/career_support.h"
#include "fixtures/app_sandbox.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace values = quelvar::values;
namespace fs = std::filesystem;

ordered_json small_pool() {
    const auto row = [](const char* type, const char* id, const char* layout, ordered_json extra) {
        ordered_json r = {{"Type", type}, {"ID", id}, {"Name", id}, {"ID_layout", layout}, {"Author", "Kunos"}};
        for (const auto& [key, value] : extra.items()) r[key] = value;
        return r;
    };
    return {
        {"weather", {row("weather", "3_clear", "", {{"Weather_Type", "15"}})}},
        {"track", {row("track", "spa", "", {{"pitboxes", "20"}}), row("track", "monza", "gp", {{"pitboxes", "8"}})}},
        {"car", {row("car", "abarth500", "", {{"verdict", "easy"}})}}};
}

class SelectionHub : public HubTest {
protected:
    void SetUp() override {
        // The shipped balance (the grid size) and texts.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        app().tournament.pool = small_pool();
        app().selection.rng = values::Mt19937::from_text_key("hub draw");
    }
};

TEST_F(SelectionHub, DrawsFromTheActiveListAndLeavesTheCurrentSelectionAlone) {
    app().tournament.current_selection = {{"sun", "10:00"}, {"note", "current"}};
    const auto drawn = app().prepare_gacha_selection({});
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(drawn->at("weather").at("ID"), "3_clear");
    EXPECT_EQ(drawn->at("car").at("ID"), "abarth500");
    EXPECT_EQ(drawn->at("note"), "current");  // drawn from the current selection when no base is given
    EXPECT_EQ(app().tournament.current_selection, (ordered_json{{"sun", "10:00"}, {"note", "current"}}));
}

TEST_F(SelectionHub, EveryChangeOfTheListReachesTheNextDraw) {
    ASSERT_EQ(app().prepare_gacha_selection({})->at("car").at("ID"), "abarth500");

    // A new list replaces the old one, facts included.
    ordered_json pool = small_pool();
    pool["car"][0]["ID"] = "replaced";
    pool["car"][0]["Name"] = "replaced";
    app().tournament.pool = pool;
    EXPECT_EQ(app().prepare_gacha_selection({})->at("car").at("ID"), "replaced");

    // A change in place too: spa loses its pit boxes, so a grid of 12 finds no track.
    app().tournament.pool.edit()["track"][0]["pitboxes"] = "4";
    quelvar::app::QuelvarApp::GachaDrawArgs args;
    args.required_pitboxes = 12;
    EXPECT_FALSE(app().prepare_gacha_selection(args));
    ASSERT_EQ(boxes().size(), 1u);
}

TEST_F(SelectionHub, TheGridSizeDecidesWhichTracksQualify) {
    struct Case {
        ordered_json pitboxes;
        std::string track;  // empty: refused
    };
    const std::vector<Case> cases = {
        {12, "spa"},          // only spa has 12 boxes
        {12.9, "spa"},        // a fraction is cut off
        {-3, ""},             // at least one box: either track
        {30, std::string()},  // nobody has 30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitboxes.dump());
        sandbox.boxes.clear();
        quelvar::app::QuelvarApp::GachaDrawArgs args;
        args.required_pitboxes = c.pitboxes;
        const auto drawn = app().prepare_gacha_selection(args);
        if (c.pitboxes == 30) {
            EXPECT_FALSE(drawn);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_NE(boxes()[0].find(app().tr("msgbox_no_compatible_tracks_opponents")), std::string::npos) << boxes()[0];
            EXPECT_NE(app().tr("msgbox_no_compatible_tracks_opponents"), "msgbox_no_compatible_tracks_opponents");
        } else {
            ASSERT_TRUE(drawn);
            if (!c.track.empty()) {
                EXPECT_EQ(drawn->at("track").at("ID"), c.track);
            }
        }
    }
}

TEST_F(SelectionHub, ARefusalIsOneErrorBoxWithTheTranslatedKey) {
    app().weather.weather_mode = "pure";  // the list holds stock weathers only
    const ordered_json before = app().tournament.current_selection;
    EXPECT_FALSE(app().prepare_gacha_selection({}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(app().tr("msgbox_error_title") + " | " + app().tr("msgbox_no_compatible_weather"), 0), 0u)
        << boxes()[0];
    EXPECT_EQ(app().tournament.current_selection, before);
}

TEST_F(SelectionHub, ASavedDrawWithoutADateTakesItsWeathersSeasonDate) {
    const auto sources = quelvar::app::career::preset_progress_sources(app());
    ASSERT_TRUE(sources.season_date);
    const ordered_json snow = {{"Type", "weather"}, {"ID", "snowy"}, {"Author", "Kunos"}, {"Weather_Type", "12"}};
    const ordered_json clear = {{"Type", "weather"}, {"ID", "3_clear"}, {"Author", "Kunos"}, {"Weather_Type", "15"}};
    EXPECT_EQ(sources.season_date(snow), "2026-02-09");
    EXPECT_EQ(sources.season_date(clear), "2026-06-22");
}

}  // namespace
