// The stage code: built from the organizer's session and draw, mapped onto a participant's list.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_stage_codes.h"
#include "unit/services/modes/coop/coop_code_changes.h"

namespace coop_stage_codes_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;

// Points for places 1 to 3 only. The sessions built here hold no stage results, so these values
// never show up in an expected standings row; each row comes out at 0 points.
const quelvar::rules::PointsMap kPoints = {{1, 15}, {2, 12}, {3, 9}};

// Four entries but three usable names: " Bo " has to be trimmed and the entry with the empty
// nickname has to drop out, which leaves the three names that player_count speaks of. The stage is
// a parameter because the roster travels with stage 1 only.
ordered_json organizer(std::int64_t stage) {
    return {{"role", "organizer"},
            {"session_id", "sess-1"},
            {"preset_id", "pro"},
            {"player_count", 3},
            {"stage_count", 4},
            {"current_stage", stage},
            {"phase", "tournament"},
            {"participants",
             {{{"nickname", "Ada"}, {"internal_id", 0}},
              {{"nickname", " Bo "}, {"internal_id", 1}},
              {{"nickname", ""}, {"internal_id", 2}},
              {{"nickname", "Cy"}, {"internal_id", 3}}}},
            {"current_stage_results", ordered_json::object()},
            {"all_stage_results", ordered_json::object()}};
}

// The blanks are deliberate. " gp " and " 2024-06-01 " have to arrive trimmed, the empty
// Weather_Type sends the builder to the resolver, and the missing time_mult lets the base
// multiplier through. A test that needs another draw copies this one and changes single fields.
ordered_json draw() {
    return {{"car", {{"ID", "abarth"}, {"Name", "Abarth"}, {"no_night", ""}}},
            {"track", {{"ID", "monza"}, {"ID_layout", " gp "}, {"Name", "Monza"}}},
            {"weather", {{"ID", "sol_storm"}, {"Weather_Type", ""}}},
            {"sun", "14:30"},
            {"date", " 2024-06-01 "},
            {"season_date_profile", "summer"}};
}

// The resolver answers with the given type for whatever row it gets, so a test can tell a type
// taken from the resolver ("17") from one the weather row brings itself. The two list values come
// back as whitelist_mode and whitelist_hash.
CoopStageCodeInputs inputs(std::string resolved_type = "17") {
    CoopStageCodeInputs in;
    in.list = {"default_plus", "abc"};
    in.base_time_mult = 8.0;
    // The capture is by value because the parameter is gone once this function returns, while the
    // callback is called later by the code builder.
    in.resolve_weather_type = [resolved_type](const WhitelistRow&) { return resolved_type; };
    in.points_map = kPoints;
    return in;
}

TEST(CoopStageCodes, BuildCarriesTheDrawAndOnStageOneTheRoster) {
    EXPECT_EQ(coop_create_stage_code(organizer(1), draw(), inputs()).dump(), ordered_json::parse(R"({
        "bundle_type": "quelvar_coop_stage", "session_id": "sess-1", "preset_id": "pro",
        "stage": 1, "stage_total": 4, "car": "abarth", "track": "monza", "weather": "sol_storm",
        "sun": "14:30", "time_mult": 8.0, "whitelist_mode": "default_plus", "whitelist_hash": "abc",
        "weather_type": "17", "layout": "gp", "date": "2024-06-01",
        "standings": [
            {"p": "Ada", "pts": 0, "t": 0.0, "r": 0, "done": false},
            {"p": "Bo", "pts": 0, "t": 0.0, "r": 0, "done": false},
            {"p": "Cy", "pts": 0, "t": 0.0, "r": 0, "done": false}
        ],
        "roster": ["Ada", "Bo", "Cy"], "player_count": 3, "organizer": "Ada"
    })").dump());
}

TEST(CoopStageCodes, BuildLeavesOutWhatIsEmpty) {
    // One case: the session and draw to build from, what the resolver returns, and the keys that
    // must be missing or present in the code. Keys in neither list are not judged.
    struct Row {
        const char* name;
        ordered_json session;
        ordered_json selection;
        std::string resolved_type;
        std::vector<const char*> absent;
        std::vector<const char*> present;
    };
    // Text made of blanks only counts as empty, so layout and date must vanish as keys and not
    // travel as "". The case also uses an empty resolver answer, which removes weather_type.
    ordered_json bare_draw = draw();
    bare_draw["track"]["ID_layout"] = "   ";
    bare_draw["date"] = " ";
    // The row's own type " 15 " is trimmed and beats the resolver, which answers "99" in the table
    // and "17" in the check after the loop.
    ordered_json typed = draw();
    typed["weather"]["Weather_Type"] = " 15 ";
    // One entry with a blank name leaves no roster at all. Then player_count and organizer go as
    // well, though the session still says 3 players, and so do the standings.
    ordered_json empty_roster = organizer(1);
    empty_roster["participants"] = ordered_json::array({{{"nickname", " "}}});
    const Row rows[] = {
        {"stage 2 carries no roster", organizer(2), draw(), "17", {"roster", "player_count", "organizer"},
         {"standings", "layout", "date", "weather_type"}},
        {"blank layout and date, no type", organizer(1), bare_draw, "", {"layout", "date", "weather_type"}, {"roster"}},
        {"a roster of blank names", empty_roster, draw(), "17", {"roster", "player_count", "organizer", "standings"}, {}},
        {"the row's own type wins", organizer(2), typed, "99", {}, {"weather_type"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ordered_json code = coop_create_stage_code(row.session, row.selection, inputs(row.resolved_type));
        for (const char* key : row.absent) EXPECT_FALSE(code.contains(key)) << key;
        for (const char* key : row.present) EXPECT_TRUE(code.contains(key)) << key;
        // Every draw used in this loop has the key, so its absence shows that the builder picks
        // fields by name and does not copy the draw.
        EXPECT_FALSE(code.contains("season_date_profile"));
    }
    // The table only proves that the key is there; this proves which of the two types won and that
    // its blanks are gone.
    EXPECT_EQ(coop_create_stage_code(organizer(2), typed, inputs())["weather_type"], "15");

    // The draw's own multiplier wins; nothing drawn and no session give the defaults.
    ordered_json timed = draw();
    // The text "2.5" has to arrive as the number 2.5, and ahead of the base multiplier 8.0 from
    // inputs().
    timed["time_mult"] = "2.5";
    EXPECT_EQ(coop_create_stage_code(organizer(2), timed, inputs())["time_mult"], 2.5);
    // Null session, null draw and default inputs must not throw. Text fields become "", both stage
    // numbers become 1 and the multiplier 24.0, while the optional keys such as layout, standings
    // and roster stay out.
    EXPECT_EQ(coop_create_stage_code(nullptr, nullptr, {}).dump(), ordered_json::parse(R"({
        "bundle_type": "quelvar_coop_stage", "session_id": "", "preset_id": "", "stage": 1, "stage_total": 1,
        "car": "", "track": "", "weather": "", "sun": "", "time_mult": 24.0,
        "whitelist_mode": "default", "whitelist_hash": ""})").dump());
}

// ---------------------------------------------------------------- the participant's side

// Six rows: a weather that the local rules leave out ("sol_rain") shares its type with an
// allowed one whose type comes from the resolver ("sol_storm").
const ordered_json kPool = ordered_json::parse(R"({
    "car": [{"ID": "abarth", "Name": "Abarth 500", "Author": "Kunos"}],
    "track": [{"ID": "spa", "ID_layout": "", "Name": "Spa"}, {"ID": "monza", "ID_layout": "gp", "Name": "Monza GP"}],
    "weather": [{"ID": "sol_clear", "Weather_Type": "15", "Name": "Clear"},
                {"ID": "sol_rain", "Weather_Type": "17", "Name": "Rain"},
                {"ID": "sol_storm", "Weather_Type": "", "Name": "Storm"}]
})");

// A code that fits organizer(2) and kPool exactly, so a test has to name only what it changes. It
// has no weather_type; cases that match by type add one. The blanks around the start time are
// there to be trimmed on applying.
ordered_json stage_code(ordered_json changes = ordered_json::object()) {
    ordered_json code = {{"bundle_type", "quelvar_coop_stage"},
                         {"session_id", "sess-1"},
                         {"preset_id", "pro"},
                         {"stage", 2},
                         {"stage_total", 4},
                         {"car", "abarth"},
                         {"track", "monza"},
                         {"layout", "gp"},
                         {"weather", "sol_clear"},
                         {"sun", " 14:30 "},
                         {"time_mult", 8.0}};
    return coop_test::with_changes(std::move(code), changes);
}

// The ways the local weather filter can behave: return a shorter list, return no list, throw, or
// not be set at all. The last three must all end with the whole local list being allowed.
enum class Filter { allows_clear_and_storm, fails, throws, none };

// The returned callbacks keep the scanned pointer, so the vector must outlive the readers. With
// null the scan still reports its issues but records no rows.
CoopStageCodeReaders readers(Filter filter, std::vector<ordered_json>* scanned = nullptr) {
    CoopStageCodeReaders r;
    // The blanks in " 17 " matter: the type has to be trimmed before it equals a code's "17",
    // otherwise the match by type would miss sol_storm.
    r.resolve_weather_type = [](const WhitelistRow& row) { return row["ID"] == "sol_storm" ? " 17 " : "15"; };
    switch (filter) {
        case Filter::allows_clear_and_storm:
            r.filter_weather = [](const WhitelistRow&, const WhitelistRow&) {
                // Clear and storm are allowed and sol_rain is not, although kPool has it. That gap
                // is what separates the allowed weathers from the merely known ones in the cases
                // below.
                return std::optional<std::vector<WhitelistRow>>({kPool["weather"][0], kPool["weather"][2]});
            };
            break;
        case Filter::fails:
            r.filter_weather = [](const WhitelistRow&, const WhitelistRow&) {
                // An empty optional means that the filter failed. It is not the same as a list
                // without rows.
                return std::optional<std::vector<WhitelistRow>>();
            };
            break;
        case Filter::throws:
            // The return type has to be spelled out: a lambda that only throws would be deduced as
            // returning void and would not fit the callback.
            r.filter_weather = [](const WhitelistRow&, const WhitelistRow&) -> std::optional<std::vector<WhitelistRow>> {
                throw std::runtime_error("weather tables unreadable");
            };
            break;
        case Filter::none: break;
    }
    r.scan_content = [scanned](const WhitelistRow& car, const WhitelistRow& track, const WhitelistRow& weather) {
        // Keeps the rows just as they were handed over, so a test can compare them with the
        // selection. Assigning replaces what an earlier scan left.
        if (scanned) *scanned = {car, track, weather};
        std::vector<ContentIssueRecord> issues;
        // Author tells a real list row from a made-up one. The abarth row in kPool has it, while a
        // row built from the code alone holds just ID and Name and is therefore reported as
        // missing.
        if (!car.contains("Author")) {
            ContentIssueRecord issue;
            issue.type = "car";
            issue.id = car["ID"];
            issue.issue = "missing";
            issues.push_back(issue);
        }
        return std::optional(issues);
    };
    return r;
}

// Each case changes the code and names the three rows that must be selected. What the local list
// has is taken as the full local row; what it lacks becomes a small row made from the code's own
// id, and applying still succeeds.
TEST(CoopStageCodes, ApplyMapsTheCodeOntoTheLocalList) {
    struct Row {
        const char* name;
        ordered_json changes;
        Filter filter;
        ordered_json car, track, weather;
    };
    const ordered_json abarth = kPool["car"][0];
    const ordered_json monza = kPool["track"][1];
    const ordered_json clear = kPool["weather"][0];
    const ordered_json rain = kPool["weather"][1];
    const ordered_json storm = kPool["weather"][2];
    // Ids match by exact letter case, so "Abarth" gets a made-up row. For weather the order
    // decides. With sol_rain and type "17", rain is not allowed, clear is "15", and storm resolves
    // to "17", so storm is taken. With type "32" nothing allowed fits and the local rain row comes
    // back. With sol_storm and type "15" the exact id wins over clear's matching type. When the
    // filter fails, rain itself counts as allowed and is taken by its id, not replaced by storm.
    const Row rows[] = {
        {"exact rows", ordered_json::object(), Filter::allows_clear_and_storm, abarth, monza, clear},
        {"a car not in the list", {{"car", "ferrari_f40"}}, Filter::allows_clear_and_storm,
         {{"ID", "ferrari_f40"}, {"Name", "ferrari_f40"}}, monza, clear},
        {"a car in another letter case", {{"car", "Abarth"}}, Filter::allows_clear_and_storm,
         {{"ID", "Abarth"}, {"Name", "Abarth"}}, monza, clear},
        {"a track without layouts", {{"track", " spa "}, {"layout", nullptr}}, Filter::allows_clear_and_storm, abarth,
         kPool["track"][0], clear},
        {"a layout the list lacks", {{"layout", "junior"}}, Filter::allows_clear_and_storm, abarth,
         {{"ID", "monza"}, {"ID_layout", "junior"}, {"Name", "monza"}}, clear},
        {"rule 1: the exact allowed weather", {{"weather", "sol_storm"}, {"weather_type", "15"}},
         Filter::allows_clear_and_storm, abarth, monza, storm},
        {"rule 2: an allowed weather of the same type", {{"weather", "sol_rain"}, {"weather_type", "17"}},
         Filter::allows_clear_and_storm, abarth, monza, storm},
        {"rule 3: no allowed weather of the type", {{"weather", "sol_rain"}, {"weather_type", "32"}},
         Filter::allows_clear_and_storm, abarth, monza, rain},
        {"rule 3: no type", {{"weather", "sol_rain"}}, Filter::allows_clear_and_storm, abarth, monza, rain},
        {"rule 4: a weather unknown everywhere", {{"weather", "sol_snow"}, {"weather_type", "32"}},
         Filter::allows_clear_and_storm, abarth, monza, {{"ID", "sol_snow"}, {"Name", "sol_snow"}}},
        {"a failing filter allows the whole list", {{"weather", "sol_rain"}, {"weather_type", "17"}}, Filter::fails,
         abarth, monza, rain},
        {"a throwing filter allows the whole list", {{"weather", "sol_rain"}, {"weather_type", "17"}},
         Filter::throws, abarth, monza, rain},
        {"no filter", {{"weather", "sol_rain"}, {"weather_type", "17"}}, Filter::none, abarth, monza, rain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ordered_json> scanned;
        const CoopStageApply applied =
            coop_apply_stage_code(stage_code(row.changes), organizer(2), kPool, readers(row.filter, &scanned));
        // These two stop the test on failure, since the optional is dereferenced right after them.
        ASSERT_FALSE(applied.error.has_value());
        ASSERT_TRUE(applied.selection.has_value());
        const ordered_json& selection = *applied.selection;
        EXPECT_EQ(selection["car"], row.car);
        EXPECT_EQ(selection["track"], row.track);
        EXPECT_EQ(selection["weather"], row.weather);
        // The scan must see the rows that were finally chosen, in the order car, track, weather.
        // For sol_rain mapped to storm it has to check storm, not the id in the code.
        EXPECT_EQ(scanned, (std::vector<ordered_json>{row.car, row.track, row.weather}));
        EXPECT_EQ(applied.issues.size(), row.car.contains("Author") ? 0u : 1u);
    }
}

// Covers the parts that need no matching against the list: multiplier, date and start time, the
// standings, and a scan that throws.
TEST(CoopStageCodes, ApplyTakesTimeDateStandingsAndTheScanAsTheyCome) {
    struct Row {
        const char* name;
        ordered_json changes;
        ordered_json time_mult;  // null: no key
        ordered_json date;
    };
    // "1.5" converts to a number. "fast" is no number and "1e999" overflows a double, and both
    // lose the multiplier without the code being refused. In the date column null means that the
    // key is there with a null value.
    const Row rows[] = {
        {"a number", ordered_json::object(), 8.0, nullptr},
        {"text of a number", {{"time_mult", "1.5"}}, 1.5, nullptr},
        {"text of no number", {{"time_mult", "fast"}}, nullptr, nullptr},
        {"a multiplier past any double", {{"time_mult", "1e999"}}, nullptr, nullptr},
        {"no multiplier", {{"time_mult", nullptr}}, nullptr, nullptr},
        {"a date", {{"date", " 2024-06-01 "}}, 8.0, "2024-06-01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoopStageApply applied =
            coop_apply_stage_code(stage_code(row.changes), organizer(2), kPool, readers(Filter::none));
        ASSERT_TRUE(applied.selection.has_value());
        const ordered_json& selection = *applied.selection;
        std::vector<std::string> keys;
        for (const auto& [key, value] : selection.items()) keys.push_back(key);
        // time_mult comes last and is the only key that may be missing. date is there in every
        // case, null when the code has none, so a reader of the selection can rely on it.
        std::vector<std::string> expected_keys = {"car", "track", "weather", "sun", "date"};
        if (!row.time_mult.is_null()) expected_keys.push_back("time_mult");
        EXPECT_EQ(keys, expected_keys);
        EXPECT_EQ(selection["sun"], "14:30");
        EXPECT_EQ(selection["date"], row.date);
        if (!row.time_mult.is_null()) {
            EXPECT_EQ(selection["time_mult"], row.time_mult);
        }
        // A code without standings gives an empty array, not null.
        EXPECT_EQ(applied.standings, ordered_json::array());
    }

    // The rows are out of rank order, lack most fields and hold "odd" as points. They must come
    // back unchanged: applying a stage code neither sorts nor converts them.
    const ordered_json standings = ordered_json::parse(R"([{"p": "Bo", "pts": 3}, {"p": "Ada", "pts": "odd"}])");
    EXPECT_EQ(coop_apply_stage_code(stage_code({{"standings", standings}}), organizer(2), kPool, readers(Filter::none))
                  .standings,
              standings);

    // A scan that throws must not cost the player the selection; the issue list just stays empty.
    // The car is one the list lacks, because a working scan would report it, as the next call
    // shows.
    CoopStageCodeReaders failing = readers(Filter::none);
    failing.scan_content = [](const WhitelistRow&, const WhitelistRow&, const WhitelistRow&)
        -> std::optional<std::vector<ContentIssueRecord>> { throw std::runtime_error("no game folder"); };
    const CoopStageApply unscanned =
        coop_apply_stage_code(stage_code({{"car", "ferrari_f40"}}), organizer(2), kPool, failing);
    EXPECT_TRUE(unscanned.selection.has_value());
    EXPECT_TRUE(unscanned.issues.empty());
    const CoopStageApply missing =
        coop_apply_stage_code(stage_code({{"car", "ferrari_f40"}}), organizer(2), kPool, readers(Filter::none));
    ASSERT_EQ(missing.issues.size(), 1u);
    EXPECT_EQ(missing.issues[0].id, "ferrari_f40");
    EXPECT_EQ(missing.issues[0].issue, "missing");
}

// Refusals come in two kinds, a code that is malformed in itself and a well-formed code for a
// stage already passed. The table puts cases on both sides of the stage and row count limits.
TEST(CoopStageCodes, ApplyRefusesCodesItCannotTakeAndEarlierStages) {
    // Rows P0 to P16. Erasing index 16 below leaves sixteen rows, the largest count that is taken.
    ordered_json seventeen = ordered_json::array();
    for (int i = 0; i < 17; ++i) seventeen.push_back({{"p", "P" + std::to_string(i)}, {"pts", 0}});
    ordered_json sixteen = seventeen;
    sixteen.erase(16);
    // With no current_stage in the session, a code for stage 1 must not be taken for an earlier
    // stage.
    ordered_json unstaged = organizer(2);
    unstaged.erase("current_stage");
    struct Row {
        const char* name;
        ordered_json changes;
        ordered_json session;
        std::optional<CoopErrorCode> error;
    };
    // The session is at stage 2, so 2 and 3 pass and 1 is refused. Skipping ahead is allowed here,
    // unlike for result codes. In the standings cases the nested braces build an array holding one
    // object; with one pair fewer they would build a plain object.
    const Row rows[] = {
        {"the current stage", ordered_json::object(), organizer(2), std::nullopt},
        {"a later stage", {{"stage", 3}}, organizer(2), std::nullopt},
        {"an earlier stage", {{"stage", 1}}, organizer(2), CoopErrorCode::wrong_stage},
        {"stage 1 on a session without a stage", {{"stage", 1}}, unstaged, std::nullopt},
        {"no car", {{"car", " "}}, organizer(2), CoopErrorCode::invalid_code},
        {"no start time", {{"sun", nullptr}}, organizer(2), CoopErrorCode::invalid_code},
        {"sixteen standings rows", {{"standings", sixteen}}, organizer(2), std::nullopt},
        {"seventeen standings rows", {{"standings", seventeen}}, organizer(2), CoopErrorCode::invalid_code},
        {"a standings name too long", {{"standings", {{{"p", std::string(31, 'x')}}}}}, organizer(2),
         CoopErrorCode::invalid_code},
        {"an infinite standings time", {{"standings", {{{"p", "Ada"}, {"t", std::numeric_limits<double>::infinity()}}}}},
         organizer(2), CoopErrorCode::invalid_code},
        {"a roster name with a line break", {{"roster", {"Ada", "B\no"}}}, organizer(2), CoopErrorCode::invalid_code},
        {"an organizer name too long", {{"organizer", std::string(40, 'o')}}, organizer(2),
         CoopErrorCode::invalid_code},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoopStageApply applied =
            coop_apply_stage_code(stage_code(row.changes), row.session, kPool, readers(Filter::none));
        EXPECT_EQ(applied.error, row.error);
        // A selection exists exactly when there is no error, so a caller may test either one.
        EXPECT_EQ(applied.selection.has_value(), !row.error.has_value());
        if (row.error) {
            // The fault check sees only the code, not the session. It has to find a fault in each
            // invalid_code case and none in the wrong_stage case, whose code is well formed.
            EXPECT_EQ(coop_stage_code_fault(stage_code(row.changes)).has_value(),
                      *row.error == CoopErrorCode::invalid_code);
        }
    }
}

}  // namespace coop_stage_codes_test
