/*
 * Checks how a table of per-track overrides turns into the limits record of one track and layout,
 * and into the short mode word for the same pair. The tests start with single spline ranges, go on
 * to merged range lists and entry fields, and then lay layout entries over track entries. After
 * that they cover where the table comes from: one handed over in memory, one compiled in, or a
 * loose JSON file, with the custom list deciding whether the file may replace compiled entries.
 * The last test runs the shipped table through both lookups and both sources.
 */
#include "core/build_paths.h"
#include "services/race_config/track_limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"

namespace quelvar::race_config {
// Failures name the record's fields instead of dumping its bytes.
void PrintTo(const TrackLimitsOverride& r, std::ostream* out) {
    *out << "{" << r.mode << (r.disabled ? " disabled" : "") << " wheels " << r.min_wheels_out << " allowed [";
    for (const auto& s : r.allowed_surfaces) *out << s << " ";
    *out << "] forbidden [";
    for (const auto& s : r.forbidden_surfaces) *out << s << " ";
    *out << "] ignored [";
    for (const auto& [start, end] : r.ignored_spline_ranges) *out << start << "-" << end << " ";
    *out << "] strict [";
    for (const auto& s : r.strict_spline_ranges) *out << s.start << "-" << s.end << ":" << s.wheels << " ";
    *out << "]}";
}
// The record printer above writes its strict ranges itself. This overload serves comparisons of a
// bare vector of ranges, where GoogleTest prints element by element.
void PrintTo(const StrictSplineRange& s, std::ostream* out) { *out << s.start << "-" << s.end << ":" << s.wheels; }
}  // namespace quelvar::race_config

namespace {

namespace fs = std::filesystem;
using quelvar::race_config::_normalize_spline_interval;
using quelvar::race_config::default_track_limits_sources;
using quelvar::race_config::get_override_limits_mode;
using quelvar::race_config::load_track_limits_overrides_data;
using quelvar::race_config::ordered_json;
using quelvar::race_config::resolve_track_limits_override;
using quelvar::race_config::ResolveRequest;
using quelvar::race_config::StrictSplineRange;
using quelvar::race_config::TrackLimitsOverride;
using quelvar::race_config::TrackLimitsSources;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

using Ranges = std::vector<std::pair<double, double>>;
using Strict = std::vector<StrictSplineRange>;

// Malformed text throws here, so the range and entry cases have to be valid JSON even where their
// content is meant to be refused. Broken JSON is tested through files further down.
ordered_json limits_json(const char* text) { return ordered_json::parse(text); }

// Resolves one layout against a table given in memory, the way the list build hands it over.
TrackLimitsOverride resolve(const ordered_json& table, const ordered_json& track, const ordered_json& layout = nullptr,
                            bool custom = false, std::optional<std::string> csv = std::nullopt) {
    ResolveRequest request;
    request.track_id = track;
    request.layout_id = layout;
    request.is_custom_whitelist = custom;
    request.csv_limits_mode = std::move(csv);
    // The request holds only a pointer, so the table has to outlive the call. A temporary passed
    // to this helper does, since it lives to the end of the caller's full expression.
    request.overrides_data = &table;
    return resolve_track_limits_override(request);
}

// The mode word and the flag are set together because the resolver is expected to report both.
// Surfaces and ranges stay empty, and 3 is the wheel count expected where an entry gives no valid
// one of its own.
TrackLimitsOverride disabled_record(int wheels = 3) {
    TrackLimitsOverride record;
    record.mode = "disabled";
    record.disabled = true;
    record.min_wheels_out = wheels;
    return record;
}

TEST(TrackLimitsRange, IsCheckedPutInOrderAndRoundedToFourDecimals) {
    struct Case {
        const char* item;
        std::optional<std::pair<double, double>> expected;
    };
    // The cases place the zone around the start line at 0.7 and above and 0.3 and below. [0.7,
    // 0.3] stays as a stretch across the line, but [0.69, 0.3] starts too early for that and is
    // sorted to 0.3 to 0.69. In the other direction [0.05, 0.95] is turned round, while [0.31,
    // 0.95] is also longer than half a lap and stays, because 0.31 lies outside the zone.
    const std::vector<Case> cases = {
        {"[0.2, 0.4]", std::pair{0.2, 0.4}},
        // Written the long way round from near the line to near the line: the short way is meant.
        {"[0.05, 0.95]", std::pair{0.95, 0.05}},
        {"[0.0, 1.0]", std::pair{1.0, 0.0}},
        {"[0.3, 0.8]", std::pair{0.3, 0.8}},  // exactly half a lap is not more than half
        {"[0.31, 0.95]", std::pair{0.31, 0.95}},
        {"[0.8, 0.1]", std::pair{0.8, 0.1}},
        {"[0.7, 0.3]", std::pair{0.7, 0.3}},
        {"[0.69, 0.3]", std::pair{0.3, 0.69}},
        {"[0.6, 0.4]", std::pair{0.4, 0.6}},
        {"[0.1, 0.2, \"ignored\", null]", std::pair{0.1, 0.2}},
        {"[\" 0.25 \", \"0.5\"]", std::pair{0.25, 0.5}},
        {"[0, 1]", std::pair{1.0, 0.0}},
        // Rounding is decided on the exact binary value: 0.12345 and 0.54325 are stored a hair
        // above the tie, 0.43215 a hair below; 0.03125 is an exact tie and goes to the even digit.
        {"[0.123456, 0.2]", std::pair{0.1235, 0.2}},
        {"[0.12345, 0.54325]", std::pair{0.1235, 0.5433}},
        {"[0.03125, 0.43215]", std::pair{0.0312, 0.4321}},
        {"[0.1, 1.2]", std::nullopt},
        {"[-0.1, 0.5]", std::nullopt},
        {"[0.3]", std::nullopt},
        {"[]", std::nullopt},
        {"[\"a\", 0.5]", std::nullopt},
        {"[0.1, null]", std::nullopt},
        {"[0.1, [0.2]]", std::nullopt},
        {"[\"0x0.1\", 0.5]", std::nullopt},
        {"[\"nan\", 0.5]", std::nullopt},
        {"{\"start\": 0.1, \"end\": 0.2}", std::nullopt},
        {"\"0.1-0.2\"", std::nullopt},
        {"0.5", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The doubles are compared exactly, so rounding has to end on the very value that a
        // literal such as 0.1235 stands for. A result that is merely close fails.
        EXPECT_EQ(_normalize_spline_interval(limits_json(c.item)), c.expected);
    }
}

TEST(TrackLimitsRange, IgnoredRangesPutWrapAroundFirstThenMergeTheRest) {
    struct Case {
        const char* ranges;
        Ranges expected;
    };
    // Ranges are put in order before merging, and touching is enough to merge: 0.1 to 0.2 and 0.2
    // to 0.3 become 0.1 to 0.3. A range inside another must not pull the end back, so 0.1 to 0.5
    // followed by 0.2 to 0.3 still reaches 0.55 through the third range. Unusable items are
    // dropped one by one without losing their neighbours, whereas a value that is not a list gives
    // no ranges.
    const std::vector<Case> cases = {
        {"[[0.1, 0.2], [0.2, 0.3]]", {{0.1, 0.3}}},
        {"[[0.1, 0.2], [0.25, 0.3]]", {{0.1, 0.2}, {0.25, 0.3}}},
        {"[[0.5, 0.6], [0.1, 0.2], [0.9, 0.05]]", {{0.9, 0.05}, {0.1, 0.2}, {0.5, 0.6}}},
        {"[[0.1, 0.5], [0.2, 0.3], [0.45, 0.55]]", {{0.1, 0.55}}},
        {"[[0.4, 0.5], [0.4, 0.45], [0.1, 0.2]]", {{0.1, 0.2}, {0.4, 0.5}}},
        // Wrap-around ranges are kept as written, duplicates and all.
        {"[[0.95, 0.1], [0.8, 0.2], [0.95, 0.1]]", {{0.95, 0.1}, {0.8, 0.2}, {0.95, 0.1}}},
        {"[[0.1, 0.2], \"x\", [0.3], [0.5, 2], null, [0.6, 0.4]]", {{0.1, 0.2}, {0.4, 0.6}}},
        {"\"0.1-0.2\"", {}},
        {"{\"a\": [0.1, 0.2]}", {}},
        {"null", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ranges);
        ordered_json table = {{"trk", {{"ignored_spline_ranges", limits_json(c.ranges)}}}};
        const auto result = resolve(table, "trk");
        EXPECT_EQ(result.ignored_spline_ranges, c.expected);
        EXPECT_TRUE(result.strict_spline_ranges.empty());
        // An entry that names no mode resolves to spline, even when its range list turns out to be
        // unusable.
        EXPECT_EQ(result.mode, "spline");
    }
}

TEST(TrackLimitsRange, StrictRangesMergeOnlyWithinTheirWheelThreshold) {
    struct Case {
        const char* ranges;
        Strict expected;
    };
    // The third item is the wheel threshold. Numbers are cut to a whole number, so 4.99 counts as
    // 4, and a whole number written as text is accepted, but "3.0" is not. Whatever does not end
    // up as 2, 3 or 4 becomes 2. In the third case the two ranges with threshold 4 join to 0.1 to
    // 0.3, and the overlapping one with threshold 3 stays separate.
    const std::vector<Case> cases = {
        {"[[0.1, 0.2, 2], [0.15, 0.3, 3]]", {{0.1, 0.2, 2}, {0.15, 0.3, 3}}},
        {"[[0.1, 0.2, 2], [0.15, 0.3, 2]]", {{0.1, 0.3, 2}}},
        {"[[0.1, 0.2, 4], [0.2, 0.3, 4], [0.25, 0.35, 3]]", {{0.1, 0.3, 4}, {0.25, 0.35, 3}}},
        {"[[0.1, 0.2, 5]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, 1]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, true]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, \"three\"]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, \"3.0\"]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, null]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2]]", {{0.1, 0.2, 2}}},
        {"[[0.1, 0.2, \" 3 \"]]", {{0.1, 0.2, 3}}},
        {"[[0.1, 0.2, 3.7]]", {{0.1, 0.2, 3}}},
        {"[[0.1, 0.2, 4.99]]", {{0.1, 0.2, 4}}},
        // The same stretch under three thresholds keeps them in the order 2, 3, 4.
        {"[[0.1, 0.2, 4], [0.1, 0.2, 2], [0.1, 0.2, 3]]", {{0.1, 0.2, 2}, {0.1, 0.2, 3}, {0.1, 0.2, 4}}},
        {"[[0.5, 0.6, 2], [0.1, 0.2, 3]]", {{0.1, 0.2, 3}, {0.5, 0.6, 2}}},
        {"[[0.5, 0.6, 3], [0.95, 0.1, 4], [0.05, 0.95]]", {{0.95, 0.1, 4}, {0.95, 0.05, 2}, {0.5, 0.6, 3}}},
        {"[[0.4, 0.3, 3], [0.1], \"x\"]", {{0.3, 0.4, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ranges);
        ordered_json table = {{"trk", {{"strict_spline_ranges", limits_json(c.ranges)}}}};
        const auto result = resolve(table, "trk");
        EXPECT_EQ(result.strict_spline_ranges, c.expected);
        // Strict and ignored ranges are separate lists, so ranges given under one key must not
        // appear under the other.
        EXPECT_TRUE(result.ignored_spline_ranges.empty());
    }
}

TEST(TrackLimitsResolve, EntryFieldsCountOnlyWithTheirOwnType) {
    struct Case {
        const char* entry;
        std::string mode;
        bool disabled;
        int wheels;
        std::vector<std::string> allowed;
        std::vector<std::string> forbidden;
    };
    // min_wheels_out is stricter than the threshold of a strict range: 2.0 and "2" are refused
    // here and leave 3. The disabled flag counts only as a real boolean, so 1 and "true" do
    // nothing, but the mode word Disabled switches the entry off just as the flag does. Surface
    // names are trimmed, put in upper case and kept once, with letters beyond ASCII included: the
    // sharp s becomes SS.
    const std::vector<Case> cases = {
        {"{}", "spline", false, 3, {}, {}},
        {"{\"min_wheels_out\": 4}", "spline", false, 4, {}, {}},
        {"{\"min_wheels_out\": 2}", "spline", false, 2, {}, {}},
        {"{\"min_wheels_out\": 5}", "spline", false, 3, {}, {}},
        {"{\"min_wheels_out\": 2.0}", "spline", false, 3, {}, {}},
        {"{\"min_wheels_out\": \"2\"}", "spline", false, 3, {}, {}},
        {"{\"min_wheels_out\": true}", "spline", false, 3, {}, {}},
        {"{\"mode\": \" Surface \"}", "surface", false, 3, {}, {}},
        {"{\"mode\": \"SPLINE\"}", "spline", false, 3, {}, {}},
        {"{\"mode\": \"gravel\"}", "spline", false, 3, {}, {}},
        {"{\"mode\": 7}", "spline", false, 3, {}, {}},
        {"{\"mode\": \"\\tDisabled\", \"min_wheels_out\": 4}", "disabled", true, 4, {}, {}},
        {"{\"disabled\": \"true\"}", "spline", false, 3, {}, {}},
        {"{\"disabled\": 1, \"mode\": \"surface\"}", "surface", false, 3, {}, {}},
        {"{\"disabled\": false, \"mode\": \"surface\"}", "surface", false, 3, {}, {}},
        {"{\"allowed_surfaces\": [\" grass \", \"GRASS\", \"\", \"sand\"], \"forbidden_surfaces\": [\"kerb\", 1.5]}",
         "spline",
         false,
         3,
         {"GRASS", "SAND"},
         {"KERB", "1.5"}},
        {"{\"allowed_surfaces\": [\"\\u00e9tang\", \"\\u00c9TANG \", \"stra\\u00dfe\"]}",
         "spline",
         false,
         3,
         {"\u00c9TANG", "STRASSE"},
         {}},
        {"{\"allowed_surfaces\": \"grass\", \"forbidden_surfaces\": {\"sand\": 1}}", "spline", false, 3, {}, {}},
        // Switched off, the entry's surfaces and ranges are not handed on.
        {"{\"disabled\": true, \"mode\": \"surface\", \"min_wheels_out\": 2, \"allowed_surfaces\": [\"grass\"], "
         "\"ignored_spline_ranges\": [[0.1, 0.2]], \"strict_spline_ranges\": [[0.3, 0.4]]}",
         "disabled",
         true,
         2,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ordered_json table = {{"trk", limits_json(c.entry)}};
        const auto result = resolve(table, "trk");
        EXPECT_EQ(result.mode, c.mode);
        EXPECT_EQ(result.disabled, c.disabled);
        EXPECT_EQ(result.min_wheels_out, c.wheels);
        EXPECT_EQ(result.allowed_surfaces, c.allowed);
        EXPECT_EQ(result.forbidden_surfaces, c.forbidden);
        // The ranges are checked only for entries that are switched off, because the last case is
        // the one here that supplies them and must see them dropped.
        if (c.disabled) {
            EXPECT_TRUE(result.ignored_spline_ranges.empty());
            EXPECT_TRUE(result.strict_spline_ranges.empty());
        }
    }
}

// A track whose layouts override parts of it: what a layout names wins, the rest comes from the
// track, and ranges never pass from the track to a layout.
const char* const kLayeredTable = R"({
    "$schema_version": "1.1",
    "trk": {"mode": "surface", "min_wheels_out": 4, "allowed_surfaces": ["grass"],
            "ignored_spline_ranges": [[0.1, 0.2]], "comment": "base"},
    "trk:short": {"min_wheels_out": null, "strict_spline_ranges": [[0.3, 0.4, 3]]},
    "trk:open": {"mode": "spline", "allowed_surfaces": []},
    "trk:empty": {},
    "trk:bad": "not an entry",
    "fonteny": {"disabled": true, "comment": "barriers"},
    "fonteny:club": {"ignored_spline_ranges": [[0.5, 0.6]]},
    "fonteny:free": {"disabled": false},
    "lonely:gp": {"forbidden_surfaces": ["sand"], "ignored_spline_ranges": [[0.7, 0.75]]},
    "Upper": {"disabled": true}
})";

TEST(TrackLimitsResolve, LayoutEntriesLayOverTheTrackEntry) {
    const ordered_json table = limits_json(kLayeredTable);
    struct Case {
        ordered_json track;
        ordered_json layout;
        TrackLimitsOverride expected;
    };
    // The braces fill the record by position: mode, disabled flag, wheels, allowed and forbidden
    // surfaces, then ignored and strict ranges. A field inserted into the struct would shift these
    // values.
    TrackLimitsOverride track_alone{"surface", false, 4, {"GRASS"}, {}, {{0.1, 0.2}}, {}};
    // A layout without usable settings of its own gets the track's mode, wheels and surfaces but
    // not its ranges, so the expected record is the track's with the ignored ranges removed.
    TrackLimitsOverride inherited = track_alone;
    inherited.ignored_spline_ranges.clear();
    // A key that is present counts even when its value is null or empty: short names a null wheel
    // count and gets 3 instead of the track's 4, and open clears the allowed surfaces with an
    // empty list. The flag is inherited too, so club stays disabled despite its ranges, and only
    // an explicit false lifts it. Ids are put in lower case before the lookup, so the table key
    // "Upper" is out of reach even for a track written exactly like that.
    const std::vector<Case> cases = {
        {"trk", nullptr, track_alone},
        {" TRK ", "", track_alone},
        {"trk", "short", {"surface", false, 3, {"GRASS"}, {}, {}, {{0.3, 0.4, 3}}}},
        {"trk", "Open ", {"spline", false, 4, {}, {}, {}, {}}},
        {"trk", "empty", inherited},
        {"trk", "no_such_layout", inherited},
        {"trk", "bad", inherited},
        {"fonteny", nullptr, disabled_record()},
        {"fonteny", "any", disabled_record()},
        {"fonteny", "club", disabled_record()},
        {"fonteny", "free", {}},
        {"lonely", "gp", {"spline", false, 3, {}, {"SAND"}, {{0.7, 0.75}}, {}}},
        {"lonely", nullptr, {}},
        {"upper", nullptr, {}},
        {"Upper", nullptr, {}},
        {"unknown", "layout", {}},
        {nullptr, nullptr, {}},
        {false, "short", {}},
        {"$schema_version", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track.dump() + " / " + c.layout.dump());
        EXPECT_EQ(resolve(table, c.track, c.layout), c.expected);
        // The custom list changes nothing while its row carries no mode of its own.
        EXPECT_EQ(resolve(table, c.track, c.layout, true, ""), c.expected);
    }
    // A table that is not a map behaves like one without entries and gives the default record.
    EXPECT_EQ(resolve(limits_json("[1, 2]"), "trk"), TrackLimitsOverride{});
}

TEST(TrackLimitsResolve, TheCustomListsOwnModeDecidesOnlyForTheCustomList) {
    const ordered_json table = limits_json(R"({
        "off": {"disabled": true},
        "surf": {"mode": "surface", "allowed_surfaces": ["grass"], "strict_spline_ranges": [[0.1, 0.2]]}
    })");
    TrackLimitsOverride surface_mode;
    surface_mode.mode = "surface";
    const TrackLimitsOverride surf_entry{"surface", false, 3, {"GRASS"}, {}, {}, {{0.1, 0.2, 2}}};
    // Only the mode changes when the custom row overrules this entry with spline, so its surfaces
    // and strict range are expected to remain.
    TrackLimitsOverride surf_as_spline = surf_entry;
    surf_as_spline.mode = "spline";
    struct Case {
        const char* track;
        bool custom;
        std::optional<std::string> csv;
        TrackLimitsOverride expected;
    };
    // For the custom list a valid word beats the entry, so surface even lifts the disabled flag of
    // "off", while an unknown word leaves the entry in charge. For the shipped list an existing
    // entry stays as it is. Without an entry the shipped list still takes surface from the row,
    // but it does not take disabled, which is why the second case expects the default record.
    const std::vector<Case> cases = {
        {"none", true, "DISABLED", disabled_record()},
        {"none", false, "DISABLED", {}},
        {"none", true, " Surface ", surface_mode},
        // Where the table is silent a mode word fills the gap whichever list is in use.
        {"none", false, "surface", surface_mode},
        {"none", true, "gravel", {}},
        {"none", true, std::nullopt, {}},
        {"off", true, "surface", surface_mode},
        {"off", false, "surface", disabled_record()},
        {"off", true, "bogus", disabled_record()},
        {"surf", false, "spline", surf_entry},
        {"surf", false, "disabled", surf_entry},
        {"surf", true, "spline", surf_as_spline},
        {"surf", true, "disabled", disabled_record()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.track) + (c.custom ? " custom " : " shipped ") + c.csv.value_or("<none>"));
        EXPECT_EQ(resolve(table, c.track, nullptr, c.custom, c.csv), c.expected);
    }
}

TEST(TrackLimitsMode, AnswersTheWordTheTableGivesALayout) {
    const ordered_json table = limits_json(R"({
        "off": {"disabled": true},
        "off:free": {"disabled": false},
        "off:empty": {},
        "ranges_only": {"ignored_spline_ranges": [[0.1, 0.2]]},
        "strict_only": {"strict_spline_ranges": [["x"]]},
        "silent": {"ignored_spline_ranges": [], "strict_spline_ranges": {}, "comment": "nothing"},
        "surf": {"mode": "  Surface ", "ignored_spline_ranges": [[0.1, 0.2]]},
        "surf:empty": {},
        "surf:ranges": {"strict_spline_ranges": [[0.3, 0.4]]},
        "surf:spline": {"mode": "spline"},
        "text_true": {"disabled": "true"},
        "word": {"mode": "DISABLED"},
        "odd": {"mode": "gravel"},
        "lonely:gp": {"ignored_spline_ranges": [[0.7, 0.75]]}
    })");
    struct Case {
        ordered_json track;
        ordered_json layout;
        std::string expected;
    };
    // The empty string means that the table says nothing, where the full resolver would answer
    // spline. Ranges count as spline only when no mode is set or inherited: surf:ranges has a
    // strict range and still answers SURFACE. They also do not pass to a layout, so ranges_only
    // with gp stays silent. A non-empty list is enough, as strict_only shows with an item that is
    // no usable range.
    const std::vector<Case> cases = {
        {"off", "", "DISABLED"},
        {"off", "any", "DISABLED"},
        {"off", "free", ""},
        {"off", "empty", "DISABLED"},
        {"ranges_only", "", "SPLINE"},
        {"ranges_only", "gp", ""},
        {"strict_only", "", "SPLINE"},
        {"silent", "", ""},
        {"surf", "", "SURFACE"},
        {"surf", "empty", "SURFACE"},
        {"surf", "ranges", "SURFACE"},
        {"surf", "spline", "SPLINE"},
        {"surf", "other", "SURFACE"},
        {" SURF ", " Spline ", "SPLINE"},
        {"text_true", "", ""},
        {"word", "", "DISABLED"},
        {"odd", "", ""},
        {"lonely", "gp", "SPLINE"},
        {"lonely", "", ""},
        {"", "", ""},
        {nullptr, "gp", ""},
        {"unknown", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track.dump() + " / " + c.layout.dump());
        EXPECT_EQ(get_override_limits_mode(c.track, c.layout, &table), c.expected);
    }
    const ordered_json not_a_table = limits_json(R"([{"off": {"disabled": true}}])");
    // The entry sits inside a list here, and the lookup must not search through it.
    EXPECT_EQ(get_override_limits_mode("off", "", &not_a_table), "");
}

// The compiled table and the loose file, and which one the answer comes from.
struct Sources {
    TempDir dir;
    // This initializer uses dir, so dir has to be declared first, since members are initialized in
    // the order of their declaration.
    fs::path file = dir / "assets" / "track_limits_overrides.json";
    ordered_json compiled = limits_json(R"({
        "$schema_version": "1.1",
        "fonteny": {"disabled": true, "comment": "barriers"},
        "kept": {"mode": "surface"}
    })");
    // The text disagrees with the compiled table in each way the tests need: it changes fonteny,
    // adds extra and leaves out kept.
    static constexpr const char* kFileText = R"({"fonteny": {"mode": "surface"}, "extra": {"disabled": true}})";

    // The file is written in the constructor body, after the members above exist, so it is in
    // place as soon as a test has created the object.
    Sources() { write_file(file, kFileText); }
    // The returned sources copy the pointer and do not own the table, so the table has to stay
    // alive while they are in use.
    TrackLimitsSources with_compiled(const ordered_json* table) const { return {file, table}; }
};

TEST(TrackLimitsLoad, TheFileReplacesCompiledEntriesOnlyForTheCustomList) {
    Sources s;
    const ordered_json empty_table = ordered_json::object();
    const ordered_json not_a_table = limits_json("[\"fonteny\"]");
    const ordered_json file_table = limits_json(Sources::kFileText);
    ordered_json merged = s.compiled;
    // Assigning to an existing key of an ordered map keeps its place, while the new key in the
    // next line goes to the end. This builds the very order that the comparison of the dumps
    // expects.
    merged["fonteny"] = limits_json(R"({"mode": "surface"})");
    merged["extra"] = limits_json(R"({"disabled": true})");
    struct Case {
        const char* name;
        const ordered_json* compiled;
        bool custom;
        ordered_json expected;
    };
    // An empty compiled map is still a table, so the shipped list gets it as it is and the file is
    // left aside. A null pointer or a compiled value that is not a map is no table at all, and
    // then the file answers even for the shipped list.
    const std::vector<Case> cases = {
        {"packaged, custom list", &s.compiled, true, merged},
        {"packaged, shipped list", &s.compiled, false, s.compiled},
        {"development, custom list", nullptr, true, file_table},
        {"development, shipped list", nullptr, false, file_table},
        {"empty compiled table, shipped list", &empty_table, false, empty_table},
        {"empty compiled table, custom list", &empty_table, true, file_table},
        {"compiled table not a map, shipped list", &not_a_table, false, file_table},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json table = load_track_limits_overrides_data(s.with_compiled(c.compiled), c.custom);
        // Same members in the same order: compiled keys where they were, new file keys after them.
        EXPECT_EQ(table.dump(), c.expected.dump());
    }

    // What a race then gets for the track the two sources disagree on.
    ResolveRequest request;
    request.track_id = "Fonteny";
    request.sources = s.with_compiled(&s.compiled);
    request.is_custom_whitelist = true;
    TrackLimitsOverride by_surface;
    by_surface.mode = "surface";
    // The file's entry replaces the compiled one as a whole. Were the two merged field by field,
    // the compiled disabled flag would survive and the track would remain switched off.
    EXPECT_EQ(resolve_track_limits_override(request), by_surface);
    request.is_custom_whitelist = false;
    EXPECT_EQ(resolve_track_limits_override(request), disabled_record());
    // The list build's lookup loads for the custom list when it is handed no table.
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, s.with_compiled(&s.compiled)), "SURFACE");
    EXPECT_EQ(get_override_limits_mode("extra", "", nullptr, s.with_compiled(&s.compiled)), "DISABLED");
    EXPECT_EQ(get_override_limits_mode("kept", "", nullptr, s.with_compiled(&s.compiled)), "SURFACE");
    // Sources without a path and without a table leave nothing to look up, which gives the silent
    // answer and no error.
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, {}), "");
}

TEST(TrackLimitsLoad, AnUnusableFileCountsAsNoFile) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string table_text = R"({"fonteny": {"mode": "surface"}})";
    const std::vector<Case> cases = {
        {"byte-order mark", "\xEF\xBB\xBF" + table_text},
        {"a list", R"([{"fonteny": {"mode": "surface"}}])"},
        {"a text", R"("fonteny")"},
        {"not JSON", "fonteny = surface\n"},
        {"cut short", R"({"fonteny": {"mode": "surf)"},
        {"not UTF-8", "{\"fonteny\": {\"mode\": \"surf\xE9\"}}"},
        {"empty", ""},
    };
    // The compiled entry contradicts the one in the file texts, so a file that was used after all
    // would show up in the result.
    const ordered_json compiled = limits_json(R"({"fonteny": {"disabled": true}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "track_limits_overrides.json";
        write_file(file, c.bytes);
        // With the custom list a usable file would have replaced the entry, so getting the
        // compiled table back unchanged shows that the file was dropped completely. Without a
        // compiled table the next line expects an empty map, not null.
        EXPECT_EQ(load_track_limits_overrides_data({file, &compiled}, true), compiled);
        EXPECT_EQ(load_track_limits_overrides_data({file, nullptr}, true), ordered_json::object());
        EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, {file, nullptr}), "");
    }
    // The same table without the mark is read.
    TempDir dir;
    write_file(dir / "plain.json", table_text);
    // This text differs from the first refused case only by the missing mark, so it is the mark
    // that made that file unusable.
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, {dir / "plain.json", &compiled}), "SURFACE");
    EXPECT_EQ(load_track_limits_overrides_data({dir / "missing.json", nullptr}, false), ordered_json::object());
    make_dir(dir / "a_folder.json");
    // A folder under the expected name is treated like a missing file and leaves the compiled
    // table in force.
    EXPECT_EQ(load_track_limits_overrides_data({dir / "a_folder.json", &compiled}, true), compiled);
}

TEST(TrackLimitsLoad, AGivenTableIsUsedAsItIsAndNothingIsRead) {
    Sources s;
    const ordered_json empty_table = ordered_json::object();
    ResolveRequest request;
    request.track_id = "extra";
    request.is_custom_whitelist = true;
    request.sources = s.with_compiled(&s.compiled);
    // This first answer comes from the loose file, the only place with an entry for extra. It
    // proves that the sources work before the given table takes their place.
    EXPECT_EQ(resolve_track_limits_override(request), disabled_record());
    request.overrides_data = &empty_table;
    // An empty table that is given still counts as given, so it does not lead back to the sources,
    // which are still set in the request.
    EXPECT_EQ(resolve_track_limits_override(request), TrackLimitsOverride{});
    EXPECT_EQ(get_override_limits_mode("extra", "", &empty_table, s.with_compiled(&s.compiled)), "");
}

TEST(TrackLimitsLoad, TheRunningProgramReadsItsAssetsFolderAndItsCompiledTable) {
    ConfigSandbox box;
    const auto dev = box.build(false);
    const auto packaged = box.build(true);
    const auto dev_sources = default_track_limits_sources(dev);
    const auto packaged_sources = default_track_limits_sources(packaged);
    EXPECT_EQ(dev_sources.overrides_path, box.install / "assets" / "track_limits_overrides.json");
    EXPECT_EQ(dev_sources.compiled_table, nullptr);
    // Only the pointer is checked here, and the test stops if it is null, because the packaged
    // expectations below depend on that table.
    ASSERT_NE(packaged_sources.compiled_table, nullptr);

    // Nothing in the install's assets folder yet: the packaged program still knows its table.
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, dev_sources), "");
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, packaged_sources), "DISABLED");

    // The sources created earlier hold a path and not the contents of the file, so the same two
    // objects are expected to see the new file without being built again.
    write_file(box.install / "assets" / "track_limits_overrides.json", R"({"fonteny": {"mode": "surface"}})");
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, dev_sources), "SURFACE");
    EXPECT_EQ(get_override_limits_mode("fonteny", "", nullptr, packaged_sources), "SURFACE");
    ResolveRequest request;
    request.track_id = "fonteny";
    request.layout_id = "club";
    request.sources = packaged_sources;
    // The request starts out for the shipped list, so the compiled entry of fonteny still applies
    // and reaches the layout club, although the loose file now says surface. Setting the custom
    // flag is all that changes the answer afterwards.
    EXPECT_EQ(resolve_track_limits_override(request), disabled_record());
    request.is_custom_whitelist = true;
    EXPECT_EQ(resolve_track_limits_override(request).mode, "surface");
}

TEST(TrackLimitsShipped, TheShippedTableAnswersItsTellingEntries) {
    ConfigSandbox box;
    const auto packaged = default_track_limits_sources(box.build(true));
    // This source has no compiled table and reads the file in the source tree directly. Running
    // the same cases against it and against the packaged table shows when the two have drifted
    // apart.
    const TrackLimitsSources shipped_file{fs::path(quelvar::build_paths::source_dir()) / "assets" / "track_limits_overrides.json",
                                          nullptr};
    const TrackLimitsOverride road_course{"surface", false, 3, {}, {}, {}, {{0.6663, 0.7022, 2}}};
    const TrackLimitsOverride okutama_reverse{"spline", false, 3, {}, {}, {{0.5489, 0.6792}}, {}};
    TrackLimitsOverride daytona_oval;
    daytona_oval.mode = "surface";
    struct Case {
        const char* track;
        const char* layout;
        TrackLimitsOverride expected;
        const char* mode_word;
    };
    // Where a layout has an entry but its track does not, as with the reverse layout, the track
    // alone gets the default record and an empty word. The disabled track works the other way
    // round and also covers its short layout.
    const std::vector<Case> cases = {
        {"jr_daytona_2026", "road_course", road_course, "SURFACE"},
        {"jr_daytona_2026", "oval", daytona_oval, "SURFACE"},
        {"fonteny", "", disabled_record(), "DISABLED"},
        {"fonteny", "short", disabled_record(), "DISABLED"},
        {"acu_okutama-circuit", "reverse", okutama_reverse, "SPLINE"},
        {"acu_okutama-circuit", "", {}, ""},
        {"ks_monza", "", {}, ""},
    };
    for (const auto* sources : {&packaged, &shipped_file}) {
        for (const bool custom : {false, true}) {
            const ordered_json table = load_track_limits_overrides_data(*sources, custom);
            // This counts the top-level members of the table, so adding or removing one in the
            // shipped data means changing the number here as well.
            EXPECT_EQ(table.size(), 16u);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.track) + ":" + c.layout + (custom ? " custom" : " shipped"));
                ResolveRequest request;
                request.track_id = c.track;
                request.layout_id = c.layout;
                request.is_custom_whitelist = custom;
                request.sources = *sources;
                // The record is resolved from the sources, which loads the table again, while the
                // word below is looked up in the table loaded above. Both routes therefore have to
                // agree on the same entries.
                EXPECT_EQ(resolve_track_limits_override(request), c.expected);
                EXPECT_EQ(get_override_limits_mode(c.track, c.layout, &table), c.mode_word);
            }
        }
    }
}

}  // namespace
