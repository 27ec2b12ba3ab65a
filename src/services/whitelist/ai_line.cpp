/*
 * Turns one binary AI line file into a pass with a speed and perhaps a limits mode, or into a
 * reason for failing. The work runs from the header through the points to the extra section, whose
 * speeds and widths are gathered in one pass; the limits mode, the average speed and the length
 * test then build on those sums. File access goes through one Reader, which checks each range
 * against the file's size. The order matters: the counts are proven before any loop, allocation or
 * division uses them. Failures travel as exceptions and become reasons at the outermost function.
 */
#include "services/whitelist/ai_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/regular_file.h"
#include "core/values.h"
#include "services/content/pool.h"

namespace quelvar::whitelist {

namespace {

// The file is read as a header, the point records, a four-byte extra count and the extra records.
// With 100 points the extra count stands at byte 16 + 20 * 100 = 2016 and the first extra record
// at 2020.
constexpr std::int64_t kHeaderSize = 16;
constexpr std::int64_t kPointSize = 20;
constexpr std::int64_t kExtraSize = 72;
// Records are visited in slices so that a long line never needs one buffer for all of them.
constexpr std::int64_t kExtrasPerRead = 4096;
constexpr std::int64_t kPointsPerRead = 16384;

// Compared with the straight distance between the first and last point; a gap of exactly 20 still
// counts as a loop.
constexpr double kClosedLoopGap = 20.0;
constexpr double kZeroedSide = 0.01;
// Both boundary limits are exclusive: an average of exactly 3.0 passes, and so does a zeroed share
// of exactly 0.3.
constexpr double kMinAverageWidth = 3.0;
constexpr double kMaxZeroedRatio = 0.3;
constexpr double kSystemicW05 = 7.0;
// A pinch needs both limits. A narrowest width of 5.0 with an average of 8.0 differs by 3.0 and is
// none; with an average of 8.5 the difference reaches 3.5 and it is one.
constexpr double kPinchMinWidth = 6.0;
constexpr double kPinchDelta = 3.5;
constexpr double kMissingSpeedKmh = 10.0;

// Also given when the section runs past the end of the file, not only when the counts differ.
const std::string kExtraReason = "AI fast_lane.ai extra section missing or corrupted (extra_count != points_count)";
const std::string kBoundaryReason = "Invalid AI spline lateral boundaries (side_l/side_r missing or zeroed)";

// A failure that ends the step with a fixed reason rather than an error description.
struct Rejected {
    // Not derived from std::exception, so the handler that adds the "Exception validating AI line"
    // prefix does not catch it and the reason arrives unchanged.
    std::string reason;
};

// Builds the value from little-endian bytes, whatever the host's byte order or the pointer's
// alignment. The unsigned view keeps bytes above 127 from being sign-extended before the shift.
// Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
std::int32_t int32_at(const char* bytes) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    const std::uint32_t v =
        std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) | (std::uint32_t(u[3]) << 24);
    return static_cast<std::int32_t>(v);
}

double float32_at(const char* bytes) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    const std::uint32_t v =
        std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) | (std::uint32_t(u[3]) << 24);
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Reads of a file whose header is not to be trusted: every range is checked against the real size
// before anything is read, in 64-bit arithmetic, so a lying count gives a short read, never a huge
// allocation or a wrapped offset.
class Reader {
public:
    explicit Reader(const std::filesystem::path& path) : file_(files::open_regular_file(path)) {
        if (!file_) throw std::runtime_error("cannot open " + path.string() + ": " + file_.reason());
        size_ = static_cast<std::int64_t>(file_.info.st_size);
    }

    bool holds(std::int64_t offset, std::int64_t count) const {
        // Subtracts instead of adding offset and count, which could overflow. The earlier tests
        // keep the difference from going negative. In a 100-byte file, 10 bytes at offset 90 fit
        // and 11 do not.
        return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
    }

    void read(std::int64_t offset, std::int64_t count, std::vector<char>& out) {
        if (!holds(offset, count)) {
            throw std::runtime_error("short read: " + std::to_string(count) + " bytes at offset " +
                                     std::to_string(offset) + " of a " + std::to_string(size_) + "-byte file");
        }
        // The buffer is replaced on each call, so pointers into an earlier read must not be kept.
        out.resize(static_cast<std::size_t>(count));
        const auto got =
            files::read_at_most(file_.fd.get(), out.data(), out.size(), static_cast<std::uint64_t>(offset));
        // The range was checked against the size taken at opening; this catches a read that still
        // delivers less.
        if (got != out.size()) throw std::runtime_error("read failed at offset " + std::to_string(offset));
    }

private:
    files::OpenedFile file_;
    std::int64_t size_ = 0;
};

struct Point {
    double x, y, z, distance;
};

// A point or a speed that is not a finite number makes the line as unreadable as one cut short:
// every test after it would compare against not-a-number and quietly pass.
Point point_at(const char* bytes, std::int64_t index) {
    const Point p{float32_at(bytes), float32_at(bytes + 4), float32_at(bytes + 8), float32_at(bytes + 12)};
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.distance)) {
        throw std::runtime_error("point " + std::to_string(index) + " holds a value that is not a finite number");
    }
    return p;
}

double speed_at(const char* record, std::int64_t index) {
    const double speed = float32_at(record);
    if (!std::isfinite(speed)) {
        throw std::runtime_error("the speed at point " + std::to_string(index) + " is not a finite number");
    }
    return speed;
}

// Every point record, in slices, so that a value the later tests never read still cannot pass.
void require_finite_points(Reader& reader, std::int64_t points_count) {
    std::vector<char> bytes;
    for (std::int64_t done = 0; done < points_count;) {
        // The last slice takes what is left: 20000 points are read as 16384 and then 3616.
        const std::int64_t batch = std::min(kPointsPerRead, points_count - done);
        reader.read(kHeaderSize + kPointSize * done, kPointSize * batch, bytes);
        for (std::int64_t i = 0; i < batch; ++i) std::ignore = point_at(bytes.data() + i * kPointSize, done + i);
        done += batch;
    }
}

// An unusable side counts as zero width instead of failing the line as a bad speed does. It thus
// lowers the average and can add to the zeroed points.
double effective_side(double side) { return std::isfinite(side) && side >= 0.0 ? side : 0.0; }

std::string two_decimals(double value) { return values::fixed_decimals(value, 2); }

// The whole-number part toward zero; a value with none (infinite, not a number) is an error.
std::string whole_part(double value) {
    if (std::isnan(value)) throw std::runtime_error("cannot convert float NaN to integer");
    if (std::isinf(value)) throw std::runtime_error("cannot convert float infinity to integer");
    // The largest double has 309 digits before the point, so the text fits with its sign and
    // terminator.
    char text[400];
    // Truncated first because "%.0f" rounds: 899.7 must give 899, not 900.
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
    return text;
}

// Estimates a speed from the degrees turned per kilometre. A 2 km line that turns 1000 degrees has
// a density of 500 and gets 130 km/h; densities of exactly 300 and 800 get 130 too. Needs at least
// two points, which analyze has checked.
double curvature_speed_kmh(Reader& reader, std::int64_t points_count) {
    std::vector<char> bytes;
    reader.read(kHeaderSize, kPointSize * points_count, bytes);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(points_count));
    for (std::int64_t i = 0; i < points_count; ++i) points.push_back(point_at(bytes.data() + i * kPointSize, i));

    double total_angle = 0.0;
    for (std::int64_t i = 0; i + 1 < points_count; ++i) {
        const Point& p1 = points[std::size_t(i)];
        const Point& p2 = points[std::size_t(i + 1)];
        // In the last step the third point wraps round to the first one, so the index stays in
        // range even with two points.
        const Point& p3 = points[std::size_t((i + 2) % points_count)];
        const double s1x = p2.x - p1.x, s1y = p2.y - p1.y, s1z = p2.z - p1.z;
        const double s2x = p3.x - p2.x, s2y = p3.y - p2.y, s2z = p3.z - p2.z;
        const double l1 = std::sqrt(s1x * s1x + s1y * s1y + s1z * s1z);
        const double l2 = std::sqrt(s2x * s2x + s2y * s2y + s2z * s2z);
        // Coinciding neighbours have no direction; skipping them avoids a division by zero.
        if (!(l1 > 0.0 && l2 > 0.0)) continue;
        double cosine = (s1x * s2x + s1y * s2y + s1z * s2z) / (l1 * l2);
        if (std::isnan(cosine)) cosine = 1.0;
        // Rounding can push the cosine of a straight stretch just past 1, where acos would give
        // not-a-number and spoil the whole sum.
        cosine = std::clamp(cosine, -1.0, 1.0);
        total_angle += std::acos(cosine) * 180.0 / std::numbers::pi;
    }
    const double last_distance = points.back().distance;
    // Without a positive recorded distance, five metres per point are assumed, so 1000 points make
    // 5 km. Either way the divisor below stays above zero.
    const double track_len_km = (last_distance > 0.0 ? last_distance : double(points_count) * 5.0) / 1000.0;
    const double corner_density = total_angle / track_len_km;
    if (corner_density < 300.0) return 180.0;
    if (corner_density <= 800.0) return 130.0;
    return 90.0;
}

AiLineOutcome analyze(const AiLineInput& input) {
    Reader reader(input.fast_lane_path);
    std::vector<char> bytes;

    reader.read(0, kHeaderSize, bytes);
    const std::int64_t points_count = int32_at(bytes.data() + 4);
    // The count is signed, so a negative one ends here too. From here on the first and last points
    // are different records and no average divides by zero.
    if (points_count < 2) {
        throw Rejected{"Invalid AI line: points_count < 2 (found " + std::to_string(points_count) + ")"};
    }

    // A file that ends before its last point fails here with a short-read error, not with the
    // extra section's reason.
    reader.read(kHeaderSize, kPointSize, bytes);
    const Point first = point_at(bytes.data(), 0);
    reader.read(kHeaderSize + kPointSize * (points_count - 1), kPointSize, bytes);
    const Point last = point_at(bytes.data(), points_count - 1);
    const double dx = last.x - first.x, dy = last.y - first.y, dz = last.z - first.z;
    const bool is_closed_loop = std::sqrt(dx * dx + dy * dy + dz * dz) <= kClosedLoopGap;

    const std::int64_t extra_offset = kHeaderSize + kPointSize * points_count;
    // Asked before reading, so that a missing section gives its fixed reason instead of a
    // short-read error.
    if (!reader.holds(extra_offset, 4)) throw Rejected{kExtraReason};
    reader.read(extra_offset, 4, bytes);
    const std::int64_t extra_count = int32_at(bytes.data());
    if (extra_count != points_count) throw Rejected{kExtraReason};
    // A record cut short anywhere fails the line the same way, so the whole section is checked first.
    if (!reader.holds(extra_offset + 4, kExtraSize * extra_count)) throw Rejected{kExtraReason};
    // Comes after the section checks, so a broken section is reported ahead of a bad point between
    // the two ends.
    require_finite_points(reader, points_count);

    double total_speed = 0.0;
    double total_width = 0.0;
    std::int64_t zeroed_points_count = 0;
    std::vector<double> widths;
    widths.reserve(static_cast<std::size_t>(extra_count));  // bounded by the file's size, checked above
    for (std::int64_t done = 0; done < extra_count;) {
        const std::int64_t batch = std::min(kExtrasPerRead, extra_count - done);
        reader.read(extra_offset + 4 + kExtraSize * done, kExtraSize * batch, bytes);
        for (std::int64_t i = 0; i < batch; ++i) {
            const char* record = bytes.data() + i * kExtraSize;
            total_speed += speed_at(record, done + i);
            // The sides are the sixth and seventh floats of the record, at bytes 20 and 24; the
            // speed is the first.
            const double side_l = effective_side(float32_at(record + 5 * 4));
            const double side_r = effective_side(float32_at(record + 6 * 4));
            // Both sides must be near zero; a point with room on one side only is not counted.
            if (side_l <= kZeroedSide && side_r <= kZeroedSide) ++zeroed_points_count;
            const double w = side_l + side_r;
            widths.push_back(w);
            total_width += w;
        }
        done += batch;
    }

    const double avg_width = total_width / double(extra_count);
    const double zeroed_ratio = double(zeroed_points_count) / double(extra_count);
    if (avg_width < kMinAverageWidth || zeroed_ratio > kMaxZeroedRatio) throw Rejected{kBoundaryReason};

    AiLineOutcome outcome;
    if (!input.skip_limits_heuristic) {
        // Only the smallest width and the one a twentieth of the way up are wanted: the widths
        // are finite, so picking them gives what a full sort would.
        const auto w05_at = widths.begin() + static_cast<std::ptrdiff_t>(double(widths.size()) * 0.05);
        // The index is cut to a whole number: 50 widths give 2, the third smallest, and fewer than
        // 20 give 0, the smallest itself. The call reorders the widths, so they no longer match
        // the points.
        std::nth_element(widths.begin(), w05_at, widths.end());
        const double w05 = *w05_at;
        // After the partial ordering nothing behind w05_at is smaller than it, so the minimum lies
        // in this front part.
        const double min_w = *std::min_element(widths.begin(), w05_at + 1);
        const double delta_pinch = avg_width - min_w;
        const bool is_systemic = w05 < kSystemicW05;
        const bool is_pinch = min_w < kPinchMinWidth && delta_pinch >= kPinchDelta;
        // Only proposes a mode; the line can still pass, or fail the length test below.
        if (is_systemic || is_pinch) {
            outcome.auto_limits_mode = "SURFACE";
            const std::string trigger_reason = is_systemic && is_pinch ? "Factor 1+2 (systemic+pinch)"
                                               : is_systemic           ? "Factor 1 (systemic)"
                                                                       : "Factor 2 (pinch)";
            const std::string log_key = input.layout_id.empty() ? "[" + input.track_id + "]"
                                                                : "[" + input.track_id + "/" + input.layout_id + "]";
            content::_write_log("validate_track: " + log_key + " Auto-classified limits_mode=SURFACE (" +
                                trigger_reason + ": min=" + two_decimals(min_w) + "m, w05=" + two_decimals(w05) +
                                "m, avg=" + two_decimals(avg_width) + "m, delta=" + two_decimals(delta_pinch) + "m)");
        }
    }

    // Metres per second become km/h here. An average of 2 m/s gives 7.2 km/h, under the limit, so
    // the estimate from the curvature replaces it.
    outcome.avg_speed_kmh = total_speed / double(extra_count) * 3.6;
    if (outcome.avg_speed_kmh < kMissingSpeedKmh) outcome.avg_speed_kmh = curvature_speed_kmh(reader, points_count);

    if (!is_closed_loop) {
        // The distance covered in a default session at the average speed: 180 km/h for 15 minutes
        // is 50 m/s * 900 s = 45000 m. A line of exactly that length passes.
        const double safe_length_m = (outcome.avg_speed_kmh / 3.6) * (input.default_session_minutes * 60);
        const double actual_length_m = double(input.length_m);
        if (actual_length_m < safe_length_m) {
            throw Rejected{"Point-to-point track too short: actual " + whole_part(actual_length_m) +
                           "m < safe length " + whole_part(safe_length_m) + "m (avg speed " +
                           whole_part(outcome.avg_speed_kmh) + " km/h)"};
        }
    }
    return outcome;
}

}  // namespace

AiLineOutcome analyze_ai_line(const AiLineInput& input) {
    // Failures fill a fresh outcome, so a limits mode or speed worked out before the failure is
    // not handed on.
    AiLineOutcome failed;
    try {
        return analyze(input);
    } catch (const Rejected& rejected) {
        failed.reason = rejected.reason;
    } catch (const std::exception& error) {
        failed.reason = std::string("Exception validating AI line: ") + error.what();
    } catch (...) {
        failed.reason = "Exception validating AI line: unknown error";
    }
    return failed;
}

}  // namespace quelvar::whitelist
