// The AI line step on real "fast_lane.ai" files: broken and lying files, the boundary test, the
// narrow-track classification with its log line, the average speed and the point-to-point length.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/fast_lane.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "services/whitelist/ai_line.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using quelvar::testing::FastLane;
using quelvar::testing::LogCapture;
using quelvar::testing::TempDir;

namespace {

// Writes generated lanes to a temporary folder, runs analyze_ai_line on them and checks the
// outcome: a reason that is empty on a pass, the limits mode and the average speed. The cases
// start from a lane that would pass and change what they test, mostly through analyze(), which
// also collects the classification log lines. Together they fix an order of steps: a value that is
// not finite stops the analysis before anything is logged, and classification comes before the
// point-to-point length test.
const std::string kExtra = "AI fast_lane.ai extra section missing or corrupted (extra_count != points_count)";
const std::string kBoundary = "Invalid AI spline lateral boundaries (side_l/side_r missing or zeroed)";
const std::string kException = "Exception validating AI line: ";

// A closed loop, wide and fast enough to pass everything; cases change what they test.
FastLane good_loop(int count = 40) { return quelvar::testing::closed_loop_lane(count, 4000.0f, 6.0f, 50.0f); }

// A closed loop whose widths are exactly the given ones (each split evenly over the two sides).
FastLane loop_with_widths(const std::vector<float>& widths) {
    // The lane gets as many points as there are widths, because the rank of the w05 value depends
    // on the count.
    FastLane lane = good_loop(static_cast<int>(widths.size()));
    // Halving a float is exact here, so the two sides add up to the given width again and cases
    // that sit right on a limit stay there.
    for (std::size_t i = 0; i < widths.size(); ++i) lane.points[i].side_l = lane.points[i].side_r = widths[i] / 2;
    return lane;
}

// What one analysis returned, with the log lines it wrote about classification.
struct Run {
    whitelist::AiLineOutcome outcome;
    std::vector<std::string> classification_lines;
};

// Writes the lane to a fresh folder, analyzes it and returns the results by value, since the
// folder goes away with the call. The folder on disk is the same for any layout; the layout
// argument only changes what the analysis is told. With skip set the narrow-track classification
// is left out, which lets a test look at the other steps alone.
Run analyze(const FastLane& lane, std::int64_t length_m = 4000, bool skip = false, std::string layout = "gp") {
    TempDir dir;
    const auto path = dir / "tracks/trk/gp/ai/fast_lane.ai";
    quelvar::testing::write_fast_lane(path, lane);
    LogCapture log;
    Run run;
    run.outcome = whitelist::analyze_ai_line({path, length_m, 15.0, skip, "trk", std::move(layout)});
    // Other log lines are dropped, so the tests can count classifications exactly.
    for (const auto& text : log.texts()) {
        if (text.find("Auto-classified") != std::string::npos) run.classification_lines.push_back(text);
    }
    return run;
}

}  // namespace

TEST(AiLine, BrokenAndLyingFilesFailWithTheirReason) {
    struct Case {
        const char* name;
        FastLane lane;
        std::string reason_prefix;
    };
    // Takes the lane by value, so each case changes its own copy.
    auto with = [](FastLane lane, auto change) {
        change(lane);
        return lane;
    };
    // The counts are changed without changing the points, so the file lies about itself. A
    // points_count the file cannot fill ends in an exception, while a wrong extra_count or a short
    // extra section has its own reason. The last case cuts 40 points of 20 bytes, 40 extra records
    // of 72, the 4-byte extra count and 6 bytes more, which leaves 10 of the 16 header bytes.
    const std::vector<Case> cases = {
        {"good", good_loop(), ""},
        {"one point", with(good_loop(), [](FastLane& l) { l.points_count = 1; }),
         "Invalid AI line: points_count < 2 (found 1)"},
        {"negative count", with(good_loop(), [](FastLane& l) { l.points_count = -5; }),
         "Invalid AI line: points_count < 2 (found -5)"},
        {"count past the end", with(good_loop(), [](FastLane& l) { l.points_count = 1000; }), kException},
        {"largest count",
         with(good_loop(), [](FastLane& l) { l.points_count = std::numeric_limits<std::int32_t>::max(); }), kException},
        {"extra count one short", with(good_loop(), [](FastLane& l) { l.extra_count = 39; }), kExtra},
        {"extra count lies high", with(good_loop(), [](FastLane& l) { l.extra_count = 2000000000; }), kExtra},
        {"no extra section", with(good_loop(), [](FastLane& l) { l.omit_extra = true; }), kExtra},
        {"last extra record 71 bytes", with(good_loop(), [](FastLane& l) { l.cut_bytes = 1; }), kExtra},
        {"header cut short", with(good_loop(), [](FastLane& l) { l.cut_bytes = 40 * (20 + 72) + 4 + 6; }), kException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = analyze(c.lane).outcome;
        if (c.reason_prefix.empty()) {
            EXPECT_TRUE(outcome.passed()) << outcome.reason;
        } else {
            // Only the start is compared, because the text after the exception prefix depends on
            // what failed.
            EXPECT_EQ(outcome.reason.substr(0, c.reason_prefix.size()), c.reason_prefix) << outcome.reason;
            // An exception reason must say more than its prefix, or the log would not tell what
            // went wrong.
            EXPECT_GT(outcome.reason.size(), c.reason_prefix == kException ? kException.size() : 0u);
        }
    }
}

TEST(AiLine, FileThatEndsInsideTheExtraCountFailsTheExtraSection) {
    TempDir dir;
    const auto path = dir / "fast_lane.ai";
    const std::string bytes = quelvar::testing::fast_lane_bytes(good_loop(2));
    // Keeps the 16-byte header, two points of 20 bytes and 2 of the 4 bytes of the extra count.
    // All points are readable, so this is a fault of the extra section and not an exception.
    quelvar::testing::write_file(path, bytes.substr(0, 16 + 2 * 20 + 2));
    EXPECT_EQ(whitelist::analyze_ai_line({path, 4000, 15.0, false, "trk", ""}).reason, kExtra);
}

TEST(AiLine, MissingFileIsAnException) {
    TempDir dir;
    const auto reason = whitelist::analyze_ai_line({dir / "nope/fast_lane.ai", 4000, 15.0, false, "trk", ""}).reason;
    // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(reason.rfind(kException, 0), 0u) << reason;
    EXPECT_NE(reason.find("fast_lane.ai"), std::string::npos) << reason;
}

// A side that is not finite or is negative counts as zero width and does not make the file
// unreadable, unlike a bad coordinate, distance or speed. A point is zeroed only when both sides
// are about zero.
TEST(AiLine, BoundaryTestCountsBadSidesAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> sides;  // the rest of 100 points have 5.0 / 5.0
        bool passes;
    };
    auto repeat = [](int n, std::pair<float, float> s) { return std::vector<std::pair<float, float>>(n, s); };
    // With 31 of 100 points zeroed the average width is still about 6.9 m, so that case fails by
    // its share and not by its average. In the not-a-number case the good side alone gives 5.0 m.
    // The last two cases test the average: 1.5 + 1.5 is exactly 3.0 and passes, 1.5 + 1.25 is 2.75
    // and fails.
    const std::vector<Case> cases = {
        {"30 % zeroed passes", repeat(30, {0.0f, 0.01f}), true},
        {"31 % zeroed fails", repeat(31, {0.0f, 0.01f}), false},
        {"not a number with 5.0 is not zeroed", repeat(100, {nan, 5.0f}), true},
        {"negative and infinite count as zero", repeat(31, {-1.0f, inf}), false},
        {"just above the zero mark is not zeroed", repeat(100, {0.0f, 3.5f}), true},
        {"average exactly 3.0 passes", repeat(100, {1.5f, 1.5f}), true},
        {"average below 3.0 fails", repeat(100, {1.5f, 1.25f}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FastLane lane = good_loop(100);
        for (std::size_t i = 0; i < c.sides.size(); ++i) {
            lane.points[i].side_l = c.sides[i].first;
            lane.points[i].side_r = c.sides[i].second;
        }
        // Classification is skipped, so the reason depends on the boundary test and not on the
        // narrow-track rules.
        const auto outcome = analyze(lane, 4000, true).outcome;
        EXPECT_EQ(outcome.reason, c.passes ? "" : kBoundary);
    }
}

// Factor 1 needs a w05 below 7.0 m. Factor 2 needs a minimum below 6.0 m and an average at least
// 3.5 m above it. Either is enough to classify, and the log line names those that applied.
TEST(AiLine, NarrowTracksAreClassifiedSurfaceWithOneLogLine) {
    // Puts a few special widths before a run of equal ones.
    auto widths = [](std::vector<float> head, int count, float rest) {
        head.insert(head.end(), count, rest);
        return head;
    };
    struct Case {
        const char* name;
        std::vector<float> widths;
        std::string line;  // empty: not classified
    };
    const std::string prefix = "content_service: validate_track: [trk/gp] Auto-classified limits_mode=SURFACE (";
    // w05 is the sorted width at index count * 0.05 rounded down: index 0 for 19 widths, 1 for 20
    // and 5 for 100. In the "min exactly 6.0" case the average is 193 / 20 = 9.65 and the delta
    // 3.65, so only the minimum keeps it from being a pinch. In the case with delta exactly 3.5
    // the average is 180 / 20 = 9.0, and 9.0 - 5.5 still counts.
    const std::vector<Case> cases = {
        {"wide throughout", widths({}, 20, 12.0f), ""},
        {"w05 exactly 7.0", widths({7.0f, 7.0f}, 18, 9.0f), ""},
        {"min exactly 6.0 is no pinch", widths({6.0f, 25.0f}, 18, 9.0f), ""},
        {"narrow throughout", widths({}, 20, 6.5f),
         prefix + "Factor 1 (systemic): min=6.50m, w05=6.50m, avg=6.50m, delta=0.00m)"},
        {"pinch with delta exactly 3.5", widths({5.5f, 12.5f}, 18, 9.0f),
         prefix + "Factor 2 (pinch): min=5.50m, w05=9.00m, avg=9.00m, delta=3.50m)"},
        {"both", widths({2.0f, 4.0f}, 18, 12.0f),
         prefix + "Factor 1+2 (systemic+pinch): min=2.00m, w05=4.00m, avg=11.10m, delta=9.10m)"},
        {"19 widths: w05 is the smallest", widths({4.0f, 5.0f}, 17, 10.0f),
         prefix + "Factor 1+2 (systemic+pinch): min=4.00m, w05=4.00m, avg=9.42m, delta=5.42m)"},
        {"20 widths: w05 is the second smallest", widths({4.0f, 5.0f}, 18, 10.0f),
         prefix + "Factor 1+2 (systemic+pinch): min=4.00m, w05=5.00m, avg=9.45m, delta=5.45m)"},
        {"100 widths: w05 is the sixth smallest", widths({4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f}, 94, 10.25f),
         prefix + "Factor 1+2 (systemic+pinch): min=4.00m, w05=6.50m, avg=9.95m, delta=5.95m)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = analyze(loop_with_widths(c.widths));
        ASSERT_TRUE(run.outcome.passed()) << run.outcome.reason;
        EXPECT_EQ(run.outcome.auto_limits_mode, c.line.empty() ? "" : "SURFACE");
        // Comparing the whole list also fails when the line is logged twice.
        EXPECT_EQ(run.classification_lines, c.line.empty() ? std::vector<std::string>{} : std::vector{c.line});
    }
}

TEST(AiLine, RootLayoutIsLoggedUnderTheTrackAlone) {
    const auto run = analyze(loop_with_widths(std::vector<float>(20, 6.5f)), 4000, false, "");
    ASSERT_EQ(run.classification_lines.size(), 1u);
    // With an empty layout the tag is the track alone, without a trailing slash.
    EXPECT_EQ(run.classification_lines[0].rfind("content_service: validate_track: [trk] Auto-classified", 0), 0u);
}

TEST(AiLine, SkippedHeuristicNeitherClassifiesNorLogsButStillTestsBoundaries) {
    auto narrow = analyze(loop_with_widths(std::vector<float>(20, 6.5f)), 4000, true);
    EXPECT_TRUE(narrow.outcome.passed());
    EXPECT_EQ(narrow.outcome.auto_limits_mode, "");
    EXPECT_TRUE(narrow.classification_lines.empty());

    // At 2.9 m no point is zeroed, but the average lies below 3.0, so the boundary test fails even
    // with classification skipped.
    auto too_narrow = analyze(loop_with_widths(std::vector<float>(20, 2.9f)), 4000, true);
    EXPECT_EQ(too_narrow.outcome.reason, kBoundary);
    EXPECT_TRUE(too_narrow.classification_lines.empty());
}

namespace {

// Points along a straight line of `span` metres (so the line is point to point and its only
// turn is the wrap from the last point back to the first: 180 degrees), stating `last_distance`
// as its length.
FastLane straight(int count, float span, float last_distance, float speed) {
    FastLane lane = quelvar::testing::straight_lane(count, span, 5.0f, speed);
    // The last distance states the length and sets the curve density; the span sets how far apart
    // the ends lie. Keeping them apart lets a case change one without the other.
    lane.points.back().distance = last_distance;
    return lane;
}

}  // namespace

// The safe length is the average speed held for a quarter of an hour: 45000 m at 180 km/h, 32500 m
// at 130 and 22500 m at 90. It applies only to point-to-point lines. The messages print whole
// metres, so a length just under the limit can read as equal to it.
TEST(AiLine, AverageSpeedAndPointToPointLength) {
    struct Case {
        const char* name;
        FastLane lane;
        std::int64_t length_m;
        double speed_kmh;
        std::string reason;
    };
    // The ends lie exactly 20 m apart, which still counts as closed, so even a length of 0 passes.
    FastLane gap_of_20 = quelvar::testing::straight_lane(3, 20.0f, 5.0f, 0.0f);
    // A stored speed of 3.0 m/s is kept, while 2.0 is too low and gives way to an estimate from
    // degrees of turn per kilometre. The 180-degree wrap over 1000 m gives 180, sparse enough for
    // 180 km/h; 600 m gives 300 and 225 m gives 800, both 130 km/h; 200 m gives 900 and so 90
    // km/h. A stated length of zero is replaced by 10 points times 5 m, which gives 3600 and again
    // 90 km/h.
    const std::vector<Case> cases = {
        {"stored speed kept", straight(10, 900.0f, 900.0f, 3.0f), 1000000, 3.0 * 3.6, ""},
        {"low stored speed: estimate, sparse corners", straight(10, 900.0f, 1000.0f, 2.0f), 45000, 180.0, ""},
        {"180 km/h: one metre short", straight(10, 900.0f, 1000.0f, 0.0f), 44999, 180.0,
         "Point-to-point track too short: actual 44999m < safe length 45000m (avg speed 180 km/h)"},
        {"130 km/h: 32500 m passes", straight(10, 900.0f, 400.0f, 0.0f), 32500, 130.0, ""},
        {"130 km/h: 32499 m fails", straight(10, 900.0f, 400.0f, 0.0f), 32499, 130.0,
         "Point-to-point track too short: actual 32499m < safe length 32499m (avg speed 130 km/h)"},
        {"density exactly 300 is not sparse", straight(10, 900.0f, 600.0f, 0.0f), 32500, 130.0, ""},
        {"density exactly 800 is still 130 km/h", straight(10, 900.0f, 225.0f, 0.0f), 32500, 130.0, ""},
        {"90 km/h", straight(10, 900.0f, 200.0f, 0.0f), 22499, 90.0,
         "Point-to-point track too short: actual 22499m < safe length 22500m (avg speed 90 km/h)"},
        {"zero length: points times 5 m", straight(10, 900.0f, 0.0f, 0.0f), 22500, 90.0, ""},
        {"last point 20 m from the first is a loop", gap_of_20, 0, 90.0, ""},
        {"closed loop of any length", good_loop(), 10, 180.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = analyze(c.lane, c.length_m, true).outcome;
        EXPECT_EQ(outcome.reason, c.reason);
        // The speed is compared only on a pass; on a failure the reason text already shows it.
        if (c.reason.empty()) {
            EXPECT_NEAR(outcome.avg_speed_kmh, c.speed_kmh, 1e-9);
        }
    }
}

TEST(AiLine, NarrowShortPointToPointLineIsLoggedThenFails) {
    FastLane lane = straight(20, 900.0f, 1000.0f, 0.0f);
    // Widths of 6.0 m pass the boundary test, but w05 lies below 7.0, so the lane is classified
    // before its length is tested.
    for (auto& p : lane.points) p.side_l = p.side_r = 3.0f;
    const auto run = analyze(lane, 1000);
    EXPECT_EQ(run.outcome.reason,
              "Point-to-point track too short: actual 1000m < safe length 45000m (avg speed 180 km/h)");
    EXPECT_EQ(run.classification_lines.size(), 1u);
}

TEST(AiLine, InfiniteStoredSpeedOnAShortLineIsAnException) {
    FastLane lane = straight(10, 900.0f, 900.0f, std::numeric_limits<float>::infinity());
    // 1000 m would also be too short, so the exception prefix shows that the bad speed is caught
    // first.
    const auto reason = analyze(lane, 1000, true).outcome.reason;
    EXPECT_EQ(reason.rfind(kException, 0), 0u) << reason;
}

namespace ai_line_fault_test {

// The point values that must be finite. The two sides are left out because a bad side counts as
// zero.
enum class Field { x, y, z, distance, speed };

const char* field_name(Field field) {
    switch (field) {
        case Field::x: return "x";
        case Field::y: return "y";
        case Field::z: return "z";
        case Field::distance: return "distance";
        case Field::speed: return "speed";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new field is not handled.
    return "?";
}

void set(quelvar::testing::FastLanePoint& point, Field field, float value) {
    switch (field) {
        case Field::x: point.x = value; break;
        case Field::y: point.y = value; break;
        case Field::z: point.z = value; break;
        case Field::distance: point.distance = value; break;
        case Field::speed: point.speed = value; break;
    }
}

}  // namespace ai_line_fault_test

// Each value the step reads, not a number or infinite at the first, a middle and the last point,
// on two lines that pass: a narrow loop with stored speeds (classified, one log line) and a long
// point-to-point line without speeds (the curvature estimate reads every point). Either way the
// line is unreadable, as one cut short is, and nothing is logged.
TEST(AiLineFault, AValueThatIsNotAFiniteNumberMakesTheLineUnreadable) {
    using ai_line_fault_test::Field;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Line {
        const char* name;
        FastLane lane;
        std::int64_t length_m;
    };
    // 100000 m is far above the 45000 m that the second line needs, so it passes until a value is
    // spoiled.
    const std::vector<Line> lines = {
        {"narrow loop", loop_with_widths(std::vector<float>(20, 6.5f)), 4000},
        {"point to point without speeds", straight(20, 900.0f, 1000.0f, 0.0f), 100000},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        const auto control = analyze(line.lane, line.length_m);
        // The unchanged line must pass first, or a failure below would not prove that the one
        // changed value caused it.
        ASSERT_TRUE(control.outcome.passed()) << control.outcome.reason;
        const std::size_t logged = control.classification_lines.size();
        for (const Field field : {Field::x, Field::y, Field::z, Field::distance, Field::speed}) {
            for (const float value : {nan, inf, -inf}) {
                // For 20 points these are 0, 10 and 19, so a check that misses either end is
                // caught.
                for (const std::size_t at :
                     {std::size_t(0), line.lane.points.size() / 2, line.lane.points.size() - 1}) {
                    SCOPED_TRACE(std::string(ai_line_fault_test::field_name(field)) + " " + std::to_string(value) +
                                 " at point " + std::to_string(at));
                    // A fresh copy for each run, so only one value is bad at a time.
                    FastLane lane = line.lane;
                    ai_line_fault_test::set(lane.points[at], field, value);
                    const auto run = analyze(lane, line.length_m);
                    EXPECT_EQ(run.outcome.reason.rfind(kException, 0), 0u) << run.outcome.reason;
                    // The blank after the number matters: without it a report about point 10 would
                    // also match a search for point 1.
                    EXPECT_NE(run.outcome.reason.find("point " + std::to_string(at) + " "), std::string::npos)
                        << run.outcome.reason;
                    EXPECT_EQ(run.outcome.auto_limits_mode, "");
                    EXPECT_TRUE(run.classification_lines.empty())
                        << run.classification_lines.size() << " of " << logged;
                }
            }
        }
    }
}

// The file that showed the fault, byte for byte: four points whose values are all 0xFF bytes.
TEST(AiLineFault, TheLineOfNanPointsThatWasAcceptedIsUnreadable) {
    const fs::path found = fs::path(quelvar::test_paths::found_dir()) / "fast_lane_nan_speed.ai";
    // Guards the sample itself: a file changed on checkout or replaced would no longer test the
    // same bytes.
    ASSERT_EQ(fs::file_size(found), 422u);
    // Run with and without classification, because the check for finite values must not depend on
    // that switch.
    for (const bool skip : {false, true}) {
        LogCapture log;
        const auto outcome = whitelist::analyze_ai_line({found, 5000, 15.0, skip, "fuzzed", ""});
        // All points are bad, and the first one is reported.
        EXPECT_EQ(outcome.reason, kException + "point 0 holds a value that is not a finite number");
        // No log line of any kind is allowed here, not just no classification.
        EXPECT_EQ(log.texts(), std::vector<std::string>{});
    }
}
