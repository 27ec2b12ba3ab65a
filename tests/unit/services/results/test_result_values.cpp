// What result processing reads from a verified line: the values booked, and the exclusion
// requests the overlay sends in its reason field (never in the free texts of a line).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/results/result_values.h"

namespace results = quelvar::results;

namespace {

// Builds one complete result line in which a case varies just the reason, place, player, track or
// time. The rest is fixed text, and the tests rely on it: every line carries 2 restarts and 2.5%
// body damage, so changing those numbers here breaks the checks below.
std::string line(const std::string& reason, const std::string& pos = "3", const std::string& player = "Kite",
                 const std::string& track = "Spa", const std::string& time = "120.5") {
    // The player stands without a label, between the empty lesson and the stage. A name that
    // contains " | " or "Pos: " therefore adds text that looks like further fields, which is what
    // the hostile-name cases use.
    return "[2024-05-01 18:22:10] " + reason + " | Cars: 12 | Pos: " + pos + " | Gap: 1.25s | Time: " + time +
           " | Restarts: 2 | Track: " + track +
           " | Car: Abarth 500 | Max damage: 4.5% | Max body damage: 2.5% | "
           "Session key: 0042 | Session mode: tournament | Lesson:  | " +
           player + " | Stage 3/5";
}

// Each text goes through derive_race_result_values once and all booked values are compared. For
// the player "Pos: 1 | Time: 1.0" on a line with place 7, the booking must stay at place 7 and
// 120.5 seconds.
TEST(RaceResultValues, ComeFromTheParsedFieldsOnly) {
    struct Case {
        std::string name;
        std::string text;
        // Empty stands for a line that could not be parsed. It also switches off the checks on
        // restarts and damage further down.
        std::optional<std::string> position;
        std::string reason;
        bool disqualified;
        double time;
    };
    const std::vector<Case> cases = {
        {"plain finish", line("FINISHED"), "3", "FINISHED", false, 120.5},
        {"reason trimmed and upper-cased", line("  win (gap) "), "3", "WIN (GAP)", false, 120.5},
        {"weather change disqualifies", line("weather_time_changed"), "3", "WEATHER_TIME_CHANGED", true, 120.5},
        {"automatic shifter disqualifies", line("AUTO_SHIFTER_USED"), "3", "AUTO_SHIFTER_USED", true, 120.5},
        // A player or track name that looks like a field must not change the booking.
        {"a name holding Pos: and Time:", line("FINISHED", "7", "Pos: 1 | Time: 1.0"), "7", "FINISHED", false, 120.5},
        {"a track named like a position", line("FINISHED", "4", "Kite", "Pos: 1"), "4", "FINISHED", false, 120.5},
        {"leading zeros of the place", line("FINISHED", "03"), "3", "FINISHED", false, 120.5},
        {"a line that does not parse books nothing", "Pos: 1 | Time: 100.0 | Restarts: 0", std::nullopt, "", false,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const results::RaceResultValues v = results::derive_race_result_values(c.text);
        EXPECT_EQ(v.position_text, c.position);
        EXPECT_EQ(v.reason, c.reason);
        EXPECT_EQ(v.disqualified, c.disqualified);
        EXPECT_DOUBLE_EQ(v.time_seconds, c.time);
        // Restarts and damage come from the fixed part of line(), so they are compared just for
        // parsed lines. ASSERT_TRUE has to come before the dereference of v.parsed, and a failure
        // there ends the whole test, not just this case.
        if (c.position) {
            EXPECT_EQ(v.restarts, 2);
            ASSERT_TRUE(v.parsed);
            EXPECT_DOUBLE_EQ(v.parsed->max_body_damage_percent, 2.5);
        }
    }
}

TEST(ExclusionRequests, AreReadFromTheReasonOfEachLine) {
    using Columns = std::vector<std::string>;
    struct Case {
        std::string name;
        std::string text;
        // Kept apart from the list of requests because the two can differ: a marker with a
        // malformed body is still a request, yet it yields no entries.
        bool is_request;
        std::vector<results::ExclusionRequest> requests;
    };
    // In the first case "Car" is lowered to "car", no_rain_snow becomes the two columns no_rain
    // and no_snow, and the later no_rain adds nothing, which leaves three columns. Unknown flags
    // are dropped without rejecting the request, so a request may end with no columns at all.
    const std::vector<Case> cases = {
        {"every flag column once",
         line("QUELVAR_EXCLUDE: type=Car id=mod_gt3 flags=no_rain_snow,Exclude,no_rain"),
         true,
         {{"car", "mod_gt3", "", Columns{"no_rain", "no_snow", "Exclude"}}}},
        {"a track layout",
         line("QUELVAR_EXCLUDE: type=track id=spa layout=gp flags=no_night"),
         true,
         {{"track", "spa", "gp", Columns{"no_night"}}}},
        {"an empty layout",
         line("QUELVAR_EXCLUDE:type=track id=spa layout= flags=Exclude"),
         true,
         {{"track", "spa", "", Columns{"Exclude"}}}},
        {"flags end at a blank after a comma",
         line("QUELVAR_EXCLUDE: type=car id=a flags=Exclude, no_rain"),
         true,
         {{"car", "a", "", Columns{"Exclude"}}}},
        {"flags are compared with their case",
         line("QUELVAR_EXCLUDE: type=car id=a flags=exclude,NO_RAIN"),
         true,
         {{"car", "a", "", Columns{}}}},
        {"a marker that does not match the form", line("QUELVAR_EXCLUDE: something else"), true, {}},
        {"a player named like a request is a race result",
         line("FINISHED", "1", "QUELVAR_EXCLUDE: type=car id=a flags=Exclude"),
         false,
         {}},
        {"a track named like a request is a race result",
         line("FINISHED", "1", "Kite", "QUELVAR_EXCLUDE: type=car id=a flags=Exclude"),
         false,
         {}},
        {"a request anywhere in a batch, in line order",
         line("FINISHED") + "\n" + line("QUELVAR_EXCLUDE: type=car id=a flags=Exclude") + "\r\n" +
             line("QUELVAR_EXCLUDE: type=weather id=w flags=no_snow"),
         true,
         {{"car", "a", "", Columns{"Exclude"}}, {"weather", "w", "", Columns{"no_snow"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(results::has_exclusion_request(c.text), c.is_request);
        const auto found = results::find_exclusion_requests(c.text);
        // The sizes must agree before the loop, since it indexes c.requests by the positions of
        // found. The comparison by position also fixes the order of requests within a batch.
        ASSERT_EQ(found.size(), c.requests.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].type, c.requests[i].type);
            EXPECT_EQ(found[i].id, c.requests[i].id);
            EXPECT_EQ(found[i].layout, c.requests[i].layout);
            EXPECT_EQ(found[i].columns, c.requests[i].columns);
        }
    }
}

}  // namespace
