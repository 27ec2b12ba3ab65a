// The candidate pools of a draw: the weather, track and car filters, the recent-use cooldowns
// with their release order, and the pick of one layout with equal odds per physical track.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/constants.h"
#include "fixtures/weather_tables.h"
#include "services/selection/candidate_pools.h"

namespace content = quelvar::content;
namespace selection = quelvar::selection;
namespace values = quelvar::values;
using content::ordered_json;
using content::WhitelistRow;
using quelvar::config::DLC_LABELS;

namespace {

using Rows = std::vector<WhitelistRow>;

// "ID" or "ID/layout" per row, in order.
std::vector<std::string> names(const Rows& rows) {
    // Copies only the text that the cases compare, so a failed check prints short names in pool
    // order and not whole rows.
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string name = content::row_text(row, "ID");
        // A row without an ID is shown by its Name behind a prefix. A row holding only Name "B"
        // gives "name:B", which cannot pass for a row whose ID is B.
        if (name.empty()) name = "name:" + content::row_text(row, "Name");
        const std::string layout = content::row_text(row, "ID_layout");
        out.push_back(layout.empty() ? name : name + "/" + layout);
    }
    return out;
}

// The Author key is present even when the text is empty, so w_none tests a blank author. The case
// with no Author key at all has to write its row by hand.
WhitelistRow weather(const char* id, const char* author) { return {{"ID", id}, {"Author", author}}; }

// The pit box count is text, which lets cases pass blank, padded and non-numeric values such as
// "", " 1 " and "abc".
WhitelistRow layout(const char* id, const char* id_layout, const char* pitboxes = "30") {
    return {{"ID", id}, {"ID_layout", id_layout}, {"pitboxes", pitboxes}};
}

// The row is taken by value, so a row passed as a variable keeps its own flags. A flag already set
// to "FALSE" by car() is overwritten, and a missing one is added.
WhitelistRow with_flags(WhitelistRow row, std::initializer_list<const char*> set_flags) {
    for (const char* flag : set_flags) row[flag] = "TRUE";
    return row;
}

// Two flags are an explicit "FALSE" while no_snow is left out. The snow cases still expect such a
// car to stay, so a missing flag must count the same as one that is not set.
WhitelistRow car(const char* id) { return {{"ID", id}, {"no_night", "FALSE"}, {"no_rain", "FALSE"}}; }

// The tests' weather classes come from the ID: an ID naming rain rains, one naming snow snows.
selection::WeatherFlags classify_by_id(const WhitelistRow& row) {
    // Both searches run on the same ID, so "rain_snow" sets both classes and has to pass both the
    // rain and the snow rule.
    const std::string id = content::row_text(row, "ID");
    return {{"is_rain", id.find("rain") != std::string::npos}, {"is_snow", id.find("snow") != std::string::npos}};
}

// A mode keeps rows by their author after trimming, with the case of the letters respected: "
// Kunos " is stock, "kunos" is not. The DLC3 row and the one with a blank author are expected in
// neither mode.
TEST(SelectionWeatherPool, KeepsTheWeathersOfTheMode) {
    // The last row has an Origin and no Author, and is expected among the stock weathers. Origin
    // therefore has to stand in when Author is missing.
    const Rows pool = {weather("w_kunos", "Kunos"),   weather("w_blank_kunos", "  Kunos "),
                       weather("w_lower", "kunos"),   weather("w_dlc", "DLC3"),
                       weather("w_mod", "Peter Boese"), weather("w_none", ""),
                       {{"ID", "w_origin"}, {"Origin", "Kunos"}}};
    struct Case {
        const char* mode;
        std::vector<std::string> expected;
    };
    // An unknown or empty mode must behave like "default" and not give an empty pool. " Pure_LCS "
    // shows that the mode itself is trimmed and read in any case, unlike the author.
    const std::vector<Case> cases = {
        {"default", {"w_kunos", "w_blank_kunos", "w_origin"}},
        {"not a mode", {"w_kunos", "w_blank_kunos", "w_origin"}},
        {"", {"w_kunos", "w_blank_kunos", "w_origin"}},
        // The lower-case "kunos" is no stock author, so it counts as a mod author.
        {"pure", {"w_lower", "w_mod"}},
        {" Pure_LCS ", {"w_lower", "w_mod"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(selection::filter_weather_pool(pool, c.mode, DLC_LABELS, classify_by_id)), c.expected)
            << c.mode;
    }
}

// A weather is dropped as soon as either locked row refuses one of its classes. A track with
// no_rain removes "rain" and also "rain_snow", leaving "dry" and "snow". When the track refuses
// rain and the car refuses snow, only "dry" is left.
TEST(SelectionWeatherPool, LockedTrackAndCarRefuseRainAndSnow) {
    const Rows pool = {weather("dry", "Kunos"), weather("rain", "Kunos"), weather("snow", "Kunos"),
                       weather("rain_snow", "Kunos")};
    // A null track or car stands for nothing locked. An empty object is a locked row without
    // flags, and must refuse nothing either.
    struct Case {
        const char* label;
        WhitelistRow track;
        WhitelistRow car;
        std::vector<std::string> expected;
    };
    // Every weather here is a stock one, so the mode keeps all four and a missing name can only
    // come from the flags. no_night on a track must not touch the weathers, as the time of day is
    // no part of this filter.
    const std::vector<Case> cases = {
        {"nothing locked", nullptr, nullptr, {"dry", "rain", "snow", "rain_snow"}},
        {"empty rows", ordered_json::object(), ordered_json::object(), {"dry", "rain", "snow", "rain_snow"}},
        {"track without rain", with_flags(layout("t", ""), {"no_rain"}), nullptr, {"dry", "snow"}},
        {"track without snow", with_flags(layout("t", ""), {"no_snow"}), nullptr, {"dry", "rain"}},
        {"track flag in any case", {{"ID", "t"}, {"no_rain", " true "}}, nullptr, {"dry", "snow"}},
        {"track no_night only", with_flags(layout("t", ""), {"no_night"}), nullptr,
         {"dry", "rain", "snow", "rain_snow"}},
        {"car without rain", nullptr, with_flags(car("c"), {"no_rain"}), {"dry", "snow"}},
        {"car without snow", nullptr, with_flags(car("c"), {"no_snow"}), {"dry", "rain"}},
        {"track without rain, car without snow", with_flags(layout("t", ""), {"no_rain"}),
         with_flags(car("c"), {"no_snow"}), {"dry"}},
    };
    for (const auto& c : cases) {
        // Only JSON null becomes a null pointer. The empty object keeps its address, so the second
        // case really runs the filter with two rows that hold no flags.
        const WhitelistRow* track = c.track.is_null() ? nullptr : &c.track;
        const WhitelistRow* locked_car = c.car.is_null() ? nullptr : &c.car;
        EXPECT_EQ(names(selection::filter_weather_pool(pool, "default", DLC_LABELS, classify_by_id, track,
                                                       locked_car)),
                  c.expected)
            << c.label;
    }
}

// Runs the same filter with the classes of the weather tables. Neither "storm" nor "drizzle" has
// "rain" in its ID, so classify_by_id would let both through; the expected pair of fog and clear
// depends on the tables.
TEST(SelectionWeatherPool, WithTheShippedWeatherTables) {
    using quelvar::testing::weather_row;
    const quelvar::testing::WeatherTables tables;
    const Rows pool = {weather_row("storm", "1"), weather_row("drizzle", "3"), weather_row("fog", "20"),
                       weather_row("snow", "10"), weather_row("clear", "15")};
    const WhitelistRow no_rain_track = with_flags(layout("t", ""), {"no_rain"});
    const WhitelistRow no_snow_car = with_flags(car("c"), {"no_snow"});
    EXPECT_EQ(names(selection::filter_weather_pool(pool, "default", DLC_LABELS, tables.classifier(), &no_rain_track,
                                                   &no_snow_car)),
              (std::vector<std::string>{"fog", "clear"}));
}

// Pins two things: the classifier runs even when no locked row needs its answer, and it runs after
// the mode filter. "b" has a mod author, so it must not reach the classifier under "default".
TEST(SelectionWeatherPool, ClassifiesEveryWeatherOfTheModeEvenWithNothingLocked) {
    const Rows pool = {weather("a", "Kunos"), weather("b", "Mod"), weather("c", "Kunos")};
    std::vector<std::string> classified;
    // The capture by reference is what lets the calls add to the list outside. The order of that
    // list is also checked, so the weathers have to be classified in pool order, once each.
    const auto recording = [&](const WhitelistRow& row) {
        classified.push_back(content::row_text(row, "ID"));
        return classify_by_id(row);
    };
    std::ignore = selection::filter_weather_pool(pool, "default", DLC_LABELS, recording);
    EXPECT_EQ(classified, (std::vector<std::string>{"a", "c"}));
}

// The filter returns the tracks together with a reason, which is set only when no track is left.
// Both are compared, so a case fails if the right tracks come with a wrong reason.
TEST(SelectionTrackPool, FiltersByWeatherAndPitBoxesWithTheReason) {
    // Apart from "day", each row has a single ground for being dropped: one flag, or 8 pit boxes
    // against a grid of 12. A name missing from a result thus points at the rule that removed it.
    const Rows pool = {
        layout("day", "a", "40"),
        with_flags(layout("dark", "a", "40"), {"no_night"}),
        with_flags(layout("dry", "a", "40"), {"no_rain"}),
        with_flags(layout("warm", "a", "40"), {"no_snow"}),
        layout("small", "a", "8"),
    };
    struct Case {
        const char* label;
        Rows pool;
        ordered_json flags;
        // Without a target the pit boxes are not looked at, so "small" with its 8 boxes stays in
        // the weather cases.
        std::optional<std::int64_t> pitboxes;
        std::vector<std::string> expected;
        // Holds the key of the message that explains an empty result. It tells apart a pool
        // emptied by weather or night from one where tracks fitted the conditions but had too few
        // pit boxes.
        std::optional<std::string> reason;
    };
    const ordered_json night = {{"is_night", true}};
    // In the case where pit boxes rule out the rest, "dark" falls to the night despite its 40
    // boxes, while "ten", "blank" and "word" pass the night and fail the 12. Some tracks fitted
    // the conditions, so the reason is the one about opponents. With a target of 0 raised to 1,
    // "blank" and "word" fail but " 1 " passes, as the count is trimmed before it is read.
    const std::vector<Case> cases = {
        {"clear day, no target", pool, ordered_json::object(), std::nullopt,
         {"day/a", "dark/a", "dry/a", "warm/a", "small/a"}, std::nullopt},
        {"not a record means clear day", pool, "rain", std::nullopt, {"day/a", "dark/a", "dry/a", "warm/a", "small/a"},
         std::nullopt},
        {"night", pool, night, std::nullopt, {"day/a", "dry/a", "warm/a", "small/a"}, std::nullopt},
        {"rain", pool, {{"is_rain", true}}, std::nullopt, {"day/a", "dark/a", "warm/a", "small/a"}, std::nullopt},
        {"rain by its short name", pool, {{"rain", true}}, std::nullopt, {"day/a", "dark/a", "warm/a", "small/a"},
         std::nullopt},
        {"snow", pool, {{"is_snow", true}}, std::nullopt, {"day/a", "dark/a", "dry/a", "small/a"}, std::nullopt},
        {"snow by its short name", pool, {{"snow", true}, {"is_rain", false}}, std::nullopt,
         {"day/a", "dark/a", "dry/a", "small/a"}, std::nullopt},
        {"a grid of 12", pool, ordered_json::object(), 12, {"day/a", "dark/a", "dry/a", "warm/a"}, std::nullopt},
        {"night, all layouts no_night",
         {with_flags(layout("t", "1"), {"no_night"}), with_flags(layout("t", "2"), {"no_night"}),
          with_flags(layout("t", "3"), {"no_night"})},
         night, std::nullopt, {}, "msgbox_no_compatible_tracks"},
        {"pit boxes rule out every fitting layout",
         {layout("ten", "", "10"), layout("blank", "", ""), layout("word", "", "abc"),
          with_flags(layout("dark", "", "40"), {"no_night"})},
         night, 12, {}, "msgbox_no_compatible_tracks_opponents"},
        {"a target of 0 is raised to 1",
         {layout("ten", "", "10"), layout("blank", "", ""), layout("word", "", "abc"), layout("pad", "", " 1 ")},
         ordered_json::object(), 0, {"ten", "pad"}, std::nullopt},
        {"a negative target is raised to 1", {layout("none", "", "0"), layout("one", "", "1")},
         ordered_json::object(), -5, {"one"}, std::nullopt},
        {"empty pool", {}, ordered_json::object(), std::nullopt, {}, "msgbox_no_compatible_tracks"},
    };
    for (const auto& c : cases) {
        const auto result = selection::get_track_pool_with_reason(c.pool, c.flags, c.pitboxes);
        EXPECT_EQ(names(result.tracks), c.expected) << c.label;
        EXPECT_EQ(result.reason, c.reason) << c.label;
    }
}

// Each flag of a car excludes it from one condition only, and conditions add up: on a rainy night
// "shy" falls to the night and "roof" to the rain, leaving "plain" and "slick".
TEST(SelectionCarPool, FiltersByNightRainAndSnow) {
    const Rows pool = {car("plain"), with_flags(car("shy"), {"no_night"}), with_flags(car("roof"), {"no_rain"}),
                       with_flags(car("slick"), {"no_snow"})};
    struct Case {
        const char* label;
        bool night;
        ordered_json flags;
        std::vector<std::string> expected;
    };
    // A flag may come under its long or short name, and the number 1 counts as true. Flags that
    // are a list and not a record count as no flags, so the list holding "is_rain" removes
    // nothing.
    const std::vector<Case> cases = {
        {"clear day", false, ordered_json::object(), {"plain", "shy", "roof", "slick"}},
        {"night", true, ordered_json::object(), {"plain", "roof", "slick"}},
        {"rain", false, {{"is_rain", true}}, {"plain", "shy", "slick"}},
        {"rain by its short name", false, {{"rain", 1}}, {"plain", "shy", "slick"}},
        {"snow", false, {{"is_snow", true}}, {"plain", "shy", "roof"}},
        {"snow by its short name", false, {{"snow", true}}, {"plain", "shy", "roof"}},
        {"rainy night", true, {{"is_rain", true}}, {"plain", "slick"}},
        {"flags not a record", false, ordered_json::array({"is_rain"}), {"plain", "shy", "roof", "slick"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(selection::filter_car_pool(pool, c.night, c.flags)), c.expected) << c.label;
    }
}

// With a start time, rules and a season profile, a no_night car is judged by its distance from
// dawn and dusk. If one of the three is missing the check is skipped, so "shy" stays even at
// 23:00.
TEST(SelectionCarPool, NoNightCarNeedsSafeDaylightWhenTheStartIsKnown) {
    const Rows pool = {car("plain"), with_flags(car("shy"), {"no_night"})};
    const ordered_json profile = {{"key", "default"}, {"dawn_time", "05:20"}, {"dusk_time", "20:20"}};
    // The profile also stands in the rules as the default season, so both arguments describe the
    // same dawn and dusk.
    const ordered_json rules = {{"season_date_rules", {{"default", profile}}}};
    const ordered_json clear = ordered_json::object();
    const ordered_json murky = {{"is_low_visibility", true}};
    struct Case {
        const char* label;
        std::optional<std::string> time;
        const ordered_json* rules;
        const ordered_json* profile;
        ordered_json flags;
        // Only "shy" can be dropped in these cases. "plain" has no no_night flag and is expected
        // each time.
        bool shy_kept;
    };
    // Dusk is 20:20, so a start at 20:00 leaves exactly 20 minutes and is accepted, while 20:01
    // leaves 19 and is not. In clear weather dawn itself, 05:20, is accepted. Low visibility moves
    // the morning bound by 15 minutes to 05:35, which makes 05:34 too early.
    const std::vector<Case> cases = {
        {"no time", std::nullopt, &rules, &profile, clear, true},
        {"no rules", "23:00", nullptr, &profile, clear, true},
        {"no profile", "23:00", &rules, nullptr, clear, true},
        {"midday", "12:00", &rules, &profile, clear, true},
        {"dawn itself", "05:20", &rules, &profile, clear, true},
        {"20 minutes before dusk", "20:00", &rules, &profile, clear, true},
        {"19 minutes before dusk", "20:01", &rules, &profile, clear, false},
        {"late evening", "23:00", &rules, &profile, clear, false},
        {"early in low visibility", "05:34", &rules, &profile, murky, false},
        {"15 minutes after dawn in low visibility", "05:35", &rules, &profile, murky, true},
    };
    for (const auto& c : cases) {
        // The night argument stays false throughout, so the plain night rule cannot remove "shy"
        // and the result depends on the start time alone.
        const auto kept = names(selection::filter_car_pool(pool, false, c.flags, c.time, c.rules, c.profile));
        const std::vector<std::string> expected =
            c.shy_kept ? std::vector<std::string>{"plain", "shy"} : std::vector<std::string>{"plain"};
        EXPECT_EQ(kept, expected) << c.label;
    }
}

// The key is the trimmed ID, then the trimmed Name when the ID is blank or null, then "unknown".
// The layout plays no part: all layouts of one track share a key, which is what lets a cooldown
// hold back the whole track.
TEST(SelectionCooldown, IdentityKeyIsTheParentTrack) {
    EXPECT_EQ(selection::row_identity_key(layout(" spa ", "gp")), "spa");
    EXPECT_EQ(selection::row_identity_key({{"ID", ""}, {"Name", " Nordschleife "}}), "Nordschleife");
    EXPECT_EQ(selection::row_identity_key({{"ID", nullptr}, {"Name", "Imola"}}), "Imola");
    EXPECT_EQ(selection::row_identity_key({{"ID_layout", "gp"}}), "unknown");
}

// The stages run from strict to loose. First the previous track and the whole history are banned;
// then history entries are released one by one; then only the previous layout is held back; and if
// that leaves nothing either, the pool comes back as it was. A pool with rows therefore never
// gives an empty result here.
TEST(SelectionCooldown, TrackCascade) {
    using History = std::vector<std::string>;
    struct Case {
        const char* label;
        Rows pool;
        // A JSON value and not a row, so that a case can pass null or the bare text "C". Neither
        // bans anything.
        ordered_json prev;
        // Ordered from oldest to newest. Releases start at the front, so turning {"A", "B"} into
        // {"B", "A"} changes which track is freed.
        History history;
        std::vector<std::string> expected;
    };
    // Three tracks in four rows: A has two layouts, so a ban or release of A must move both rows
    // together.
    const Rows three = {layout("A", "1"), layout("A", "2"), layout("B", ""), layout("C", "")};
    // For the history A, B, A, B with C as the previous track, releasing the first A leaves B, A,
    // B, and releasing the first B leaves A, B, so both tracks are still banned. The third release
    // leaves only B, which frees both layouts of A. Removing every copy of a key at once would
    // free A on the first release.
    const std::vector<Case> cases = {
        {"empty pool", {}, layout("A", "1"), {"A"}, {}},
        {"nothing to hold back", three, nullptr, {}, {"A/1", "A/2", "B", "C"}},
        {"every layout of a history track is held back", three, nullptr, {"A"}, {"B", "C"}},
        {"the previous track is held back", three, layout("B", ""), {}, {"A/1", "A/2", "C"}},
        {"history and previous", three, layout("C", ""), {"A"}, {"B"}},
        {"a previous selection that is no record counts for nothing", three, "C", {"A"}, {"B", "C"}},
        {"the previous track by its name", {{{"Name", "A"}}, {{"Name", "B"}}}, {{"ID", ""}, {"Name", " A "}}, {},
         {"name:B"}},
        {"history entries are trimmed, empty ones ignored", three, nullptr, {" A ", "", "  "}, {"B", "C"}},
        // Full exclusion empties the pool; the oldest entry (A) is released first while B and
        // the previous C stay banned.
        {"oldest released first", three, layout("C", ""), {"A", "B"}, {"A/1", "A/2"}},
        {"oldest released first, other order", three, layout("C", ""), {"B", "A"}, {"B"}},
        {"releases go on until a track is free", three, layout("C", ""), {"A", "B", "A", "B"}, {"A/1", "A/2"}},
        {"a repeated key stays banned until its last entry goes", {layout("A", ""), layout("B", "")}, nullptr,
         {"A", "B", "A"}, {"B"}},
        {"the previous track stays banned while the history is released",
         {layout("A", ""), layout("B", "")}, layout("A", ""), {"B"}, {"B"}},
        {"then only the previous layout is held back", {layout("T", "L1"), layout("T", "L2")}, layout("T", "L1"),
         {}, {"T/L2"}},
        {"the previous layout by its trimmed name", {layout("T", "L1"), layout("T", "L2")},
         {{"ID", " T "}, {"ID_layout", " L2 "}}, {"T"}, {"T/L1"}},
        {"a previous track without a layout holds back the rows without one",
         {layout("T", ""), layout("T", "rev")}, {{"ID", "T"}}, {}, {"T/rev"}},
        {"one row is never held back", {layout("T", "L1")}, layout("T", "L1"), {"T"}, {"T/L1"}},
        {"the same layout twice comes back raw", {layout("T", "L1"), layout("T", "L1")}, layout("T", "L1"), {},
         {"T/L1", "T/L1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(selection::filter_track_pool_candidates(c.pool, c.prev, c.history)), c.expected) << c.label;
    }
}

// The same release order as for tracks, but a pool with a single car returns it even when it is
// both the previous car and in the history.
TEST(SelectionCooldown, CarCascade) {
    using History = std::vector<std::string>;
    struct Case {
        const char* label;
        Rows pool;
        ordered_json prev;
        History history;
        std::vector<std::string> expected;
    };
    // In the A, B, A case the first release leaves B, A and both cars stay banned. The second
    // leaves only A, so B is free. The previous car is never part of these releases: with P before
    // and H in the history, H comes back and P does not.
    const std::vector<Case> cases = {
        {"empty pool", {}, car("P"), {}, {}},
        {"one car", {car("P")}, car("P"), {"P"}, {"P"}},
        {"the previous car is held back", {car("P"), car("H"), car("Q")}, car("P"), {}, {"H", "Q"}},
        {"history and previous", {car("P"), car("H"), car("Q")}, car("P"), {"H"}, {"Q"}},
        {"the release frees the history", {car("P"), car("H")}, car("P"), {"H"}, {"H"}},
        {"oldest released first", {car("A"), car("B"), car("P")}, car("P"), {"A", "B"}, {"A"}},
        {"oldest released first, other order", {car("A"), car("B"), car("P")}, car("P"), {"B", "A"}, {"B"}},
        {"a repeated key stays banned until its last entry goes", {car("A"), car("B")}, nullptr, {"A", "B", "A"},
         {"B"}},
        // No layout level for cars: only the previous car is left, so the whole pool returns.
        {"only the previous car is left", {car("P"), car("P")}, car("P"), {"P"}, {"P", "P"}},
        {"the previous car by its name", {{{"Name", "P"}}, {{"Name", "Q"}}}, {{"Name", "P"}}, {}, {"name:Q"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(selection::filter_car_pool_candidates(c.pool, c.prev, c.history)), c.expected) << c.label;
    }
}

// The previous row A and the history entry B together ban the whole pool, so both calls have to
// release the history. That is the path on which a filter working on its inputs would show up as a
// changed pool.
TEST(SelectionCooldown, InputsStayUnchanged) {
    const Rows pool = {layout("A", "1"), layout("B", "")};
    const Rows copy = pool;
    const ordered_json prev = layout("A", "1");
    std::ignore = selection::filter_track_pool_candidates(pool, prev, {"B"});
    std::ignore = selection::filter_car_pool_candidates(pool, prev, {"B"});
    EXPECT_EQ(pool, copy);
    EXPECT_EQ(prev, layout("A", "1"));
}

// A track is chosen first and a layout of it second. T1 and T2 get one half each, and the four
// layouts of T1 share theirs at 1/8. Equal odds per row would give each of the five rows 0.2 and
// fail both checks.
TEST(SelectionBalancedTrack, EqualOddsPerTrackNotPerLayout) {
    // T2 stands between the layouts of T1, so grouping only neighbouring rows would count T1 as
    // two tracks and shift the odds.
    const Rows pool = {layout("T1", "a"), layout("T1", "b"), layout("T2", ""), layout("T1", "c"),
                       layout("T1", "d")};
    // A fixed key makes the sequence the same on every run, so the result does not vary from one
    // run to the next.
    auto rng = values::Mt19937::from_text_key("balanced track");
    constexpr int kDraws = 40000;
    std::map<std::string, int> seen;
    for (int i = 0; i < kDraws; ++i) {
        const auto pick = selection::choose_balanced_track(pool, rng);
        ASSERT_TRUE(pick.has_value());
        ++seen[names({*pick}).front()];
    }
    // With 40000 draws the standard deviation is about 0.0025 for one half and 0.0017 for one
    // eighth. The tolerances of 0.015 and 0.01 are about six times that, yet far below the gap to
    // 0.2.
    EXPECT_NEAR(seen["T2"] / double(kDraws), 0.5, 0.015);
    for (const char* t1 : {"T1/a", "T1/b", "T1/c", "T1/d"}) {
        EXPECT_NEAR(seen[t1] / double(kDraws), 0.125, 0.01) << t1;
    }
}

// The number of choices taken is part of the contract: every later value from the same generator
// would shift if a choice were skipped. Even a pool with one layout has to spend both.
TEST(SelectionBalancedTrack, ConsumesExactlyTwoChoices) {
    struct Case {
        const char* label;
        Rows pool;
    };
    const std::vector<Case> cases = {
        {"one layout", {layout("T", "")}},
        {"one track, three layouts", {layout("T", "a"), layout("T", "b"), layout("T", "c")}},
        {"three tracks", {layout("T1", ""), layout("T2", "x"), layout("T2", "y"), layout("T3", "")}},
    };
    for (const auto& c : cases) {
        // Two generators from the same text start in the same state. One is used by the function,
        // while the other replays the expected choices by hand.
        auto rng = values::Mt19937::from_text_key(c.label);
        auto twin = values::Mt19937::from_text_key(c.label);
        std::ignore = selection::choose_balanced_track(c.pool, rng);
        std::map<std::string, std::size_t> layouts;
        std::vector<std::string> keys;
        for (const auto& row : c.pool) {
            // The old count is zero only when a track is first met, so keys holds each track once
            // in pool order while layouts counts its rows. The map alone would give the tracks in
            // sorted order.
            if (layouts[selection::row_identity_key(row)]++ == 0) keys.push_back(selection::row_identity_key(row));
        }
        // The track picked here sets the range of the second choice. With three tracks, T2 gives a
        // choice of two layouts, while T1 and T3 give a choice of one.
        const auto key = keys[twin.choice_index(keys.size())];
        std::ignore = twin.choice_index(layouts[key]);
        // The next numbers agree only if both generators have advanced equally far, so this
        // compares what was consumed and not which layout was picked.
        EXPECT_EQ(rng.next_u32(), twin.next_u32()) << c.label;
    }

    // An empty pool has to return no value and leave the generator untouched, so the twin makes no
    // choice before the comparison.
    auto rng = values::Mt19937::from_text_key("empty");
    auto twin = values::Mt19937::from_text_key("empty");
    EXPECT_FALSE(selection::choose_balanced_track({}, rng).has_value());
    EXPECT_EQ(rng.next_u32(), twin.next_u32());
}

}  // namespace
