// Weather migration: the replacement weather of one draw by weather type and the fallback
// cascade, one stored draw with its date and season key, and the visit of every stored draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/constants.h"
#include "fixtures/weather_tables.h"
#include "services/selection/weather_migration.h"

namespace selection = quelvar::selection;
using nlohmann::ordered_json;
using quelvar::config::DLC_LABELS;
using quelvar::content::WhitelistRow;

namespace {

// The author is what makes these rows stock even under an ID the stock table lacks, such as
// "my_clear" or "rain_stock" below.
WhitelistRow stock(const char* id, const char* type) {
    return {{"ID", id}, {"Author", "Kunos"}, {"Weather_Type", type}};
}
WhitelistRow mod(const char* id, const char* type, const char* author = "Peter Boese") {
    return {{"ID", id}, {"Author", author}, {"Weather_Type", type}};
}

// The stock weathers with the types of the shipped stock table.
std::vector<WhitelistRow> stock_pool() {
    // Order matters here: "3_clear" must stay at index 2, where a test below erases it by
    // position. It is also not the first row, so a cascade that simply took the pool's first row
    // would answer "1_heavy_fog" and be noticed.
    return {stock("1_heavy_fog", "20"),    stock("2_light_fog", "21"),   stock("3_clear", "15"),
            stock("4_mid_clear", "16"),    stock("5_light_clouds", "17"), stock("6_mid_clouds", "18"),
            stock("7_heavy_clouds", "19")};
}

// The tables are static so that the reference stays valid for the whole run; the tests pass its
// address on and keep it in a context.
const ordered_json& kunos_types() {
    static const quelvar::testing::WeatherTables tables;
    return tables.kunos_weather_types;
}

struct Case {
    const char* what;
    WhitelistRow row;
    std::string target;
    std::vector<WhitelistRow> pool;
    std::string chosen;  // ID; the given row's when nothing migrates
    std::string reason;
};

// Each case runs the migration twice on the same input and checks the chosen row, the reason, and
// whether the season profile was asked for.
TEST(MigrateWeatherSelection, ChoosesByTypeThenByTheCascade) {
    const WhitelistRow clear = stock("3_clear", "15");
    std::vector<WhitelistRow> no_clear = stock_pool();
    // Takes out "3_clear", the only type 15 row, which leaves "4_mid_clear" of type 16 as the
    // lowest of the clear types.
    no_clear.erase(no_clear.begin() + 2);
    // The choice goes by type first, then down the cascade. "sol_storm" of type 99 matches no
    // stock row, so it gets "3_clear"; without that row "4_mid_clear"; and from a pool of only
    // types 19 and 20 the first row, "7_heavy_clouds", though "1_heavy_fog" has the lower ID. A
    // blank type never matches another blank one: "sol_odd" skips the row "odd" and gets
    // "3_clear".
    const std::vector<Case> cases = {
        {"the Sol clear weather among several of its type", clear, "pure",
         {mod("sol_02_few_clouds", "15"), mod("sol_01_clear", "15"), mod("sol_00_a", "15")}, "sol_01_clear",
         "exact_match"},
        {"the same in another order", clear, "pure",
         {mod("sol_01_clear", "15"), mod("sol_00_a", "15"), mod("sol_02_few_clouds", "15")}, "sol_01_clear",
         "exact_match"},
        {"no Sol clear weather: lowest ID, capitals sorting as lower case", clear, "pure",
         {mod("sol_b", "15"), mod("SOL_A", "15"), mod("sol_01_clear", "16")}, "SOL_A", "exact_match"},
        {"IDs equal but for case: pool order decides", clear, "pure",
         {mod("sol_x", "15"), mod("SOL_X", "15")}, "sol_x", "exact_match"},
        {"a mod weather to the stock one of its type", mod("sol_10_clouds", "17"), "default", stock_pool(),
         "5_light_clouds", "exact_match"},
        {"no stock weather of the type: the clear one", mod("sol_storm", "99"), "default", stock_pool(), "3_clear",
         "cascade_fallback"},
        {"no clear one either: the lowest of types 15 and 16", mod("sol_storm", "99"), "default", no_clear,
         "4_mid_clear", "cascade_fallback"},
        {"nothing clear at all: the pool's first row", mod("sol_storm", "99"), "default",
         {stock("7_heavy_clouds", "19"), stock("1_heavy_fog", "20")}, "7_heavy_clouds", "cascade_fallback"},
        {"no type: always the cascade", mod("sol_odd", " "), "default",
         {stock("odd", " "), stock("3_clear", "15")}, "3_clear", "cascade_fallback"},
        {"between the Pure modes a mod weather stays", mod("sol_01_clear", "15"), "pure_lcs",
         {mod("sol_02", "15")}, "sol_01_clear", "already_compatible"},
        {"a stock weather stays in default", clear, "default", stock_pool(), "3_clear", "already_compatible"},
        {"the target mode trimmed and lowered", clear, "  PURE ", {mod("sol_01_clear", "15")}, "sol_01_clear",
         "exact_match"},
        {"an unknown target mode counts as default", mod("sol_01_clear", "15"), "winter", stock_pool(), "3_clear",
         "exact_match"},
        {"stock by its ID whatever the author", mod("3_clear", "15", "someone"), "pure",
         {mod("sol_01_clear", "15")}, "sol_01_clear", "exact_match"},
        {"stock by the author Kunos whatever the ID", stock("my_clear", "15"), "pure", {mod("sol_01_clear", "15")},
         "sol_01_clear", "exact_match"},
        {"an official pack weather counts as mod: replaced in default", mod("dlc_rain", "15", "DLC1"), "default",
         stock_pool(), "3_clear", "exact_match"},
        {"an official pack weather counts as mod: kept in Pure", mod("dlc_rain", "15", "DLC1"), "pure",
         {mod("sol_01_clear", "15")}, "dlc_rain", "already_compatible"},
        {"an empty author and unknown ID count as mod", mod("odd", "15", ""), "pure", {mod("sol_01_clear", "15")},
         "odd", "already_compatible"},
        {"an empty row", ordered_json::object(), "pure", {mod("sol_01_clear", "15")}, "", "empty_pool_or_row"},
        {"an empty pool", clear, "pure", {}, "3_clear", "empty_pool_or_row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WhitelistRow> seen;
        // Records the row it is handed, so the checks below can tell both that the profile was
        // asked for and for which weather.
        const auto profile = [&](const WhitelistRow& row) -> ordered_json {
            seen.push_back(row);
            return {{"key", "default"}, {"date", "2026-07-22"}};
        };
        const std::vector<WhitelistRow> pool_before = c.pool;
        const auto first = selection::migrate_weather_selection(c.row, c.target, c.pool, profile, DLC_LABELS,
                                                                &kunos_types());
        // The repeat shows that equal input gives an equal choice. It is also why a migrating case
        // leaves two entries in seen, one per call.
        const auto second = selection::migrate_weather_selection(c.row, c.target, c.pool, profile, DLC_LABELS,
                                                                 &kunos_types());
        EXPECT_EQ(first.reason, c.reason);
        // The default "" covers the empty row, which has no ID to read.
        EXPECT_EQ(first.selected_weather.value("ID", ""), c.chosen);
        // Only these two reasons stand for a replacement; "already_compatible" and
        // "empty_pool_or_row" hand the given row back.
        const bool migrated = c.reason == "exact_match" || c.reason == "cascade_fallback";
        EXPECT_EQ(first.was_migrated, migrated);
        EXPECT_EQ(first.new_season_profile.has_value(), migrated);
        if (migrated) {
            ASSERT_EQ(seen.size(), 2u);  // called with the chosen row
            EXPECT_EQ(seen[0], first.selected_weather);
        } else {
            // When the row stays, its season must stay too, so the profile function may not be
            // called at all.
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(first.selected_weather, c.row);
        }
        // Deterministic, and the pool keeps its order.
        EXPECT_EQ(second.selected_weather, first.selected_weather);
        EXPECT_EQ(second.reason, first.reason);
        EXPECT_EQ(c.pool, pool_before);
    }
}

// The given row and the chosen one share the ID "3_clear", so the ID alone can't show that
// anything happened; was_migrated does. The row's author is "someone", which makes it a mod
// weather once no stock table speaks for its ID, and the default mode then swaps it for the stock
// row of type 15.
TEST(MigrateWeatherSelection, WithoutAProfileFunctionOrStockTableNoProfileAndOnlyTheAuthorCounts) {
    const auto result =
        selection::migrate_weather_selection(mod("3_clear", "15", "someone"), "default", stock_pool());
    EXPECT_TRUE(result.was_migrated);  // without the stock table its ID says nothing
    EXPECT_EQ(result.selected_weather.at("ID"), "3_clear");
    EXPECT_FALSE(result.new_season_profile);
}

// Rain by ID; the profile follows the class.
selection::WeatherFlags by_id(const WhitelistRow& row) {
    const std::string id = row.value("ID", "");
    return {{"is_rain", id.find("rain") != std::string::npos}, {"is_snow", false}};
}
// Built on by_id so that class and season can't disagree: an ID containing "rain" gives the
// October date, every other ID the July one.
ordered_json profile_of(const WhitelistRow& row) {
    return by_id(row)["is_rain"] ? ordered_json{{"key", "autumn_rain"}, {"date", "2026-10-10"}}
                                 : ordered_json{{"key", "default"}, {"date", "2026-07-22"}};
}

TEST(MigrateStoredDraw, WeatherDateAndSeasonFollowTheNewWeatherAndTheRestStays) {
    // For the default mode only "3_clear" and "rain_stock" are candidates. A type 3 draw takes
    // "rain_stock" by type; once a track that refuses rain removes that row, only "3_clear" of
    // type 15 is left, reached through the cascade.
    const std::vector<WhitelistRow> list = {mod("sol_03_rain", "3"), stock("3_clear", "15"),
                                            stock("rain_stock", "3"), mod("sol_01_clear", "15")};
    selection::DrawMigrationContext context;
    // The context holds the address of the list, so the list has to outlive each call that uses
    // the context.
    context.weather_rows = &list;
    context.dlc_labels = DLC_LABELS;
    context.kunos_weather_types = &kunos_types();
    context.classify_weather = by_id;
    context.season_profile = profile_of;

    struct DrawCase {
        const char* what;
        std::string mode;
        ordered_json draw;
        bool migrated;
        ordered_json after;  // null: unchanged
        std::optional<std::string> log;
    };
    // The flag is the text "TRUE", not a JSON boolean, and must still be read as refusing rain.
    const ordered_json track = {{"ID", "spa"}, {"no_rain", "TRUE"}};
    const ordered_json rainy = {{"weather", mod("sol_03_rain", "3")},
                                {"track", {{"ID", "spa"}}},
                                {"car", nullptr},
                                {"sun", "19:30"},
                                {"date", "2026-10-10"},
                                {"season_date_profile", "autumn_rain"}};
    ordered_json rainy_no_rain_track = rainy;
    rainy_no_rain_track["track"] = track;
    // Only the weather differs from the draw before: "rain_stock" is rain as well, so the date and
    // the season key come out the same as those already stored.
    ordered_json to_stock_rain = rainy;
    to_stock_rain["weather"] = stock("rain_stock", "3");
    // Going from rain to clear changes three fields: the weather, the date to 2026-07-22 and the
    // season key to "default". The start time "19:30" stays.
    ordered_json to_clear = rainy_no_rain_track;
    to_clear["weather"] = stock("3_clear", "15");
    to_clear["date"] = "2026-07-22";
    to_clear["season_date_profile"] = "default";
    const std::vector<DrawCase> cases = {
        {"same type", "default", rainy, true, to_stock_rain,
         "Migrated weather to rain_stock (exact_match) due to weather mode change"},
        {"the track refuses rain: a clear weather, a new season, the same start time", "default",
         rainy_no_rain_track, true, to_clear,
         "Migrated weather to 3_clear (cascade_fallback) due to weather mode change"},
        {"already in its class", "pure", rainy, false, nullptr, std::nullopt},
        {"no weather", "default", {{"weather", nullptr}, {"track", nullptr}}, false, nullptr, std::nullopt},
        {"not a record", "default", "draw", false, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context.target_mode = c.mode;
        // The migration writes into the draw it is given, so it works on a copy and c.draw remains
        // the measure for the unchanged cases.
        ordered_json draw = c.draw;
        const auto result = selection::migrate_stored_draw(draw, context);
        EXPECT_EQ(result.migrated, c.migrated);
        EXPECT_EQ(result.log_line, c.log);
        // Comparing the dumped text also holds the order of the keys, so a field that is removed
        // and added again at the end would fail.
        EXPECT_EQ(draw.dump(), (c.after.is_null() ? c.draw : c.after).dump());
    }

    // The skip is logged even when the draw's weather already fits the mode.
    const std::vector<WhitelistRow> only_rain = {mod("sol_03_rain", "3")};
    // The one row left fits Pure, but it is rain and the track refuses rain, so the pool ends up
    // empty. The draw's own "sol_01_clear" would have been kept anyway, which separates the log
    // line from the question of whether the draw needed a move.
    context.weather_rows = &only_rain;
    context.target_mode = "pure";
    ordered_json fits = {{"weather", mod("sol_01_clear", "15")}, {"track", track}, {"car", nullptr}};
    const ordered_json fits_before = fits;
    const auto skipped = selection::migrate_stored_draw(fits, context);
    EXPECT_FALSE(skipped.migrated);
    EXPECT_EQ(skipped.log_line, "Weather migration skipped: empty compatible weather pool");
    EXPECT_EQ(fits, fits_before);
}

// A fake migration that renames each draw makes both the order of the visits and the place of each
// result visible.
TEST(MigrateStoredDraws, VisitsEveryDrawInOrderAndSyncsTheKnockoutStageRow) {
    const auto draw = [](const char* tag) { return ordered_json{{"weather", {{"ID", tag}}}, {"sun", "12:00"}}; };
    ordered_json current = draw("live");
    // The entries mix draws that can move with a null weather and a plain string, which the visit
    // has to pass over without failing.
    ordered_json presets = {
        {"beginner", {{"current_selection", draw("beginner")}}},
        {"_coop_pro", {{"current_selection", draw("coop pro")}}},
        {"pro", {{"current_selection", draw("pro saved")}}},
        {"amateur", {{"current_selection", {{"weather", nullptr}}}}},  // nothing to move
        {"broken", "not a record"},
    };
    // Gold is listed before silver on purpose: the visit is expected to take silver first, so it
    // can't be following the order of the keys. Gold's stage list mixes numbers, text and a stray
    // string to test how the current row is found.
    ordered_json knockout = {
        {"gold", {{"current_stage_index", "3"},
                  {"race_package", draw("ko gold")},
                  {"active_round", {{"race_package", draw("ko gold round")}}},
                  {"stages", {{{"stage", 2}}, "junk", {{"stage", "3"}}, {{"stage", 3}}}}}},
        {"silver", {{"current_stage_index", 0}, {"race_package", draw("ko silver")},
                    {"stages", {{{"stage", 1}}}}}},
    };
    ordered_json high_stakes = {
        {"silver", {{"race_package", draw("hs silver")}, {"active_round", nullptr}}},
        {"gold", "not a layer"},
    };
    std::vector<std::string> visited;
    // Must only be called with a draw that has a weather: reading the ID of the null one in
    // "amateur" as a string would throw and fail the test.
    const auto fake = [&](ordered_json& d) {
        visited.push_back(d["weather"]["ID"].get<std::string>());
        d["weather"]["ID"] = "moved " + d["weather"]["ID"].get<std::string>();
        return true;
    };
    // The struct takes addresses, so the migration edits these local objects and the checks below
    // can read the results from them. The third field names the preset that is active.
    selection::StoredDraws draws{&current, &presets, "_coop_pro", &knockout, &high_stakes};
    const auto flags = selection::migrate_stored_draws(draws, fake);

    const std::vector<std::string> order = {"live",     "beginner",      "pro saved", "ko silver",
                                            "ko gold",  "ko gold round", "hs silver"};
    // "coop pro" is missing because the active preset is not visited on its own. Within gold the
    // race package comes before the package of its active round.
    EXPECT_EQ(visited, order);
    EXPECT_TRUE(flags.tournament && flags.knockout && flags.high_stakes);
    // The active (co-op) preset gets the live selection, never a migration of its own.
    EXPECT_EQ(presets["_coop_pro"]["current_selection"], current);
    EXPECT_EQ(presets["pro"]["current_selection"]["weather"]["ID"], "moved pro saved");
    // Stage 3 (its text counts) takes the round's package, the later one; stage 0 counts as 1.
    EXPECT_EQ(knockout["gold"]["stages"][2]["race_package"]["weather"]["ID"], "moved ko gold round");
    // Two rows of gold match stage 3, one by the text "3" and one by the number; only the first of
    // them receives the package.
    EXPECT_FALSE(knockout["gold"]["stages"][3].contains("race_package"));
    EXPECT_FALSE(knockout["gold"]["stages"][0].contains("race_package"));
    EXPECT_EQ(knockout["silver"]["stages"][0]["race_package"]["weather"]["ID"], "moved ko silver");
    // Syncing a stage row belongs to the knockout alone; the high stakes layer must not gain a
    // stage list from the move.
    EXPECT_FALSE(high_stakes["silver"].contains("stages"));

    // Nothing moves: no flag, nothing written.
    const ordered_json presets_before = presets;
    // Runs over the draws already moved above, with the snapshot taken after that first pass, so
    // the comparison covers this second call only.
    const auto none = selection::migrate_stored_draws(draws, [](ordered_json&) { return false; });
    EXPECT_FALSE(none.any());
    EXPECT_EQ(presets, presets_before);
}

}  // namespace
