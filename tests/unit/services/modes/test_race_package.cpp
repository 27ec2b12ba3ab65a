// The shared race package: its normalisation, readiness and slot texts, table by table.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/race_package.h"

namespace race_package_test {

using nlohmann::ordered_json;
using namespace quelvar::modes;

ordered_json parse(const char* text) { return ordered_json::parse(text); }

// Snow means winter, anything else midsummer: enough to see which date a package takes.
std::string season_date(const ordered_json& weather) {
    return weather.value("ID", std::string()).find("snow") != std::string::npos ? "2026-01-15" : "2026-07-22";
}

std::string caption(std::string_view key) { return "<" + std::string(key) + ">"; }

TEST(RacePackage, DefaultHasFiveNullKeysInOrder) {
    const ordered_json package = get_default_high_stakes_race_package();
    EXPECT_EQ(package.dump(), R"({"sun":null,"date":null,"weather":null,"track":null,"car":null})");
}

TEST(RacePackage, NormalisesEveryStoredShape) {
    struct Row {
        const char* stored;
        const char* expected;
    };
    const Row rows[] = {
        {"null", R"({"sun":null,"date":null,"weather":null,"track":null,"car":null})"},
        {"[1, 2]", R"({"sun":null,"date":null,"weather":null,"track":null,"car":null})"},
        {R"("text")", R"({"sun":null,"date":null,"weather":null,"track":null,"car":null})"},
        // Blanks alone are no start time; a track given as text is no row.
        {R"({"sun": "   ", "track": "monza"})", R"({"sun":null,"date":null,"weather":null,"track":null,"car":null})"},
        {R"({"sun": " 07:30 ", "date": " 2026-03-01 ", "car": {"Name": "A", "mod_url": "u", "Exclude": "x", "Votes": 3, "ID": "a"}})",
         R"({"sun":"07:30","date":"2026-03-01","weather":null,"track":null,"car":{"Name":"A","ID":"a"}})"},
        // A weather without a date takes its season's; a stored date wins over the season.
        {R"({"weather": {"ID": "light_snow"}})",
         R"({"sun":null,"date":"2026-01-15","weather":{"ID":"light_snow"},"track":null,"car":null})"},
        {R"({"weather": {"ID": "light_snow"}, "date": "2025-12-01"})",
         R"({"sun":null,"date":"2025-12-01","weather":{"ID":"light_snow"},"track":null,"car":null})"},
        // An empty row is no weather, so it brings no date.
        {R"({"weather": {}, "sun": 0})", R"({"sun":null,"date":null,"weather":{},"track":null,"car":null})"},
        // Keys the package does not name are not kept.
        {R"({"sun": "12:00", "season_date_profile": "summer"})",
         R"({"sun":"12:00","date":null,"weather":null,"track":null,"car":null})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        const ordered_json once = get_normalized_high_stakes_race_package(parse(row.stored), season_date);
        EXPECT_EQ(once.dump(), row.expected);
        EXPECT_EQ(get_normalized_high_stakes_race_package(once, season_date), once);
    }
}

TEST(RacePackage, WithoutSeasonLookupAWeatherBringsNoDate) {
    const ordered_json package = get_normalized_high_stakes_race_package(parse(R"({"weather": {"ID": "clear"}})"));
    EXPECT_TRUE(package["date"].is_null());
}

TEST(RacePackage, ReadyNeedsTimeWeatherTrackAndCarButNoDate) {
    struct Row {
        const char* package;
        bool ready;
    };
    const Row rows[] = {
        {"null", false},
        {R"({"sun": "10:00", "weather": {"ID": "w"}, "track": {"ID": "t"}, "car": {"ID": "c"}})", true},
        {R"({"sun": "10:00", "weather": {"ID": "w"}, "track": "monza", "car": {"ID": "c"}})", false},
        {R"({"sun": "  ", "weather": {"ID": "w"}, "track": {"ID": "t"}, "car": {"ID": "c"}})", false},
        {R"({"sun": "10:00", "weather": {}, "track": {"ID": "t"}, "car": {"ID": "c"}})", false},
        {R"({"sun": "10:00", "weather": {"ID": "w"}, "track": {"ID": "t"}})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.package);
        EXPECT_EQ(is_high_stakes_race_package_ready(parse(row.package)), row.ready);
    }
}

TEST(RacePackage, SlotTextsFallBackToTranslatedCaptions) {
    struct Row {
        const char* package;
        const char* expected;
    };
    const Row rows[] = {
        {"null",
         R"({"Time":"<high_stakes_slot_time>","Weather":"<high_stakes_slot_weather>","Track":"<high_stakes_slot_track>","Car":"<high_stakes_slot_car>"})"},
        {R"({"sun": "18:45", "weather": {"Name": "Light rain"}, "track": {"Name": "Monza"}, "car": {"Name": "Miata"}})",
         R"({"Time":"18:45","Weather":"Light rain","Track":"Monza","Car":"Miata"})"},
        // A row without a usable name, a name that is a number, a track that is no row.
        {R"({"weather": {"Name": ""}, "track": "Monza", "car": {"Name": 911}})",
         R"({"Time":"<high_stakes_slot_time>","Weather":"<high_stakes_slot_weather>","Track":"<high_stakes_slot_track>","Car":"911"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.package);
        EXPECT_EQ(build_high_stakes_preview_display_values(parse(row.package), caption).dump(), row.expected);
    }
}

}  // namespace race_package_test
