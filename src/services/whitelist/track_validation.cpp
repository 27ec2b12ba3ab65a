#include "services/whitelist/track_validation.h"

#include <sys/stat.h>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "platform/game_fs.h"
#include "platform/mapped_file.h"
#include "services/content/stock.h"
#include "services/content/text.h"
#include "services/whitelist/ai_line.h"
#include "services/whitelist/track_models.h"

namespace quelvar::whitelist {

namespace {

namespace fs = std::filesystem;
using values::ordered_json;

constexpr std::int64_t kMinPitboxes = 16;
constexpr std::int64_t kMinLengthM = 1000;
// Short or slow layouts are the ones whose grids were often placed carelessly.
constexpr std::int64_t kGridCheckBelowLengthM = 2000;
constexpr double kGridCheckBelowSpeedKmh = 100.0;
constexpr double kMinGridSlotDistanceM = 4.3;
constexpr int kGridSlotsChecked = 8;
// A real AI line of a raceable layout is never smaller than this.
constexpr std::uintmax_t kMinFastLaneBytes = 102400;

TrackVerdict failure(std::string reason) { return {"TRUE", std::move(reason), ""}; }

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_std(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The last component of the track folder as written; paths may come with either separator.
std::string track_id_of(const fs::path& track_dir) {
    const std::string text = track_dir.string();
    const std::size_t cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

bool is_stock_track(const std::string& track_id) {
    return track_id.starts_with("ks_") || content::KUNOS_TRACKS.contains(track_id);
}

// Where `path` lies on disk: as written when that exists, else found without regard to case
// below the track folder, since mods made on Windows write "AI/" or "UI/GP/". A path outside
// the track folder, or one that is found neither way, comes back unchanged.
fs::path on_disk(const fs::path& path, const fs::path& track_dir) {
    if (platform::path_exists(path) || track_dir.empty()) return path;
    const fs::path relative = path.lexically_relative(track_dir);
    if (relative.empty()) return path;
    std::vector<std::string> components;
    for (const auto& part : relative) {
        if (part == "..") return path;
        if (part == "." || part.empty()) continue;
        components.push_back(part.string());
    }
    if (components.empty()) return path;
    return platform::resolve_path(track_dir, std::span<const std::string>(components)).value_or(path);
}

// Word characters are letters and digits of any script and the underscore, so a Cyrillic or
// accented letter next to "kart" keeps it inside a longer word.
const QRegularExpression& blacklist_pattern() {
    thread_local const QRegularExpression re(
        QStringLiteral("\\b(tourist|touristenfahrten|freeroam|traffic|kart|karting|kartodromo|kartodrome|minibike|"
                       "rc_track|drag|oval|hillclimb)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& trackday_pattern() {
    thread_local const QRegularExpression re(
        QStringLiteral("\\btrackday\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Every run of underscores becomes one space, so folder names such as a_b_kart give words.
std::string underscores_to_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '_') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back(' ');
        while (i + 1 < text.size() && text[i + 1] == '_') ++i;
    }
    return out;
}

// The tags a "tags" value stands for. A text stands for its characters and an object for its
// keys, which is how such files were always read; a number, boolean or null is no tag list at
// all and ends the metadata step.
std::optional<std::vector<std::string>> read_tags(const ordered_json& document) {
    std::vector<std::string> tags;
    const auto it = document.find("tags");
    if (it == document.end()) return tags;
    const ordered_json& value = *it;
    auto add = [&](std::string_view item) { tags.push_back(values::trim_lower(item)); };
    if (value.is_array()) {
        for (const auto& item : value) {
            if (item.is_string()) add(item.get_ref<const std::string&>());
        }
    } else if (value.is_string()) {
        const QString text = to_qstring(value.get_ref<const std::string&>());
        for (const char32_t c : text.toUcs4()) add(to_std(QString::fromUcs4(&c, 1)));
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.items()) add(key);
    } else {
        return std::nullopt;
    }
    return tags;
}

bool has_tag(const std::vector<std::string>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

struct Metadata {
    std::vector<std::string> track_tags;
    bool is_trackday = false;
    std::string reason;  // a tag or word failure
};

// The tag and word tests over "ui_track.json". Whatever cannot be read or is not shaped as
// expected ends the step quietly with what was found so far: a layout is never failed for a
// metadata file it cannot read.
void read_metadata(const fs::path& track_ui_path, const ordered_json* given, const std::string& layout_id,
                   const std::string& track_id, Metadata& meta) {
    std::optional<ordered_json> read;
    if (given == nullptr) {
        const auto bytes = content::read_file_bytes(track_ui_path);
        if (!bytes) return;
        read = values::parse_json_text(content::decode_lenient_text(*bytes), values::Bom::Allow);
        if (!read) return;
        given = &*read;
    }
    const ordered_json* document = given;
    if (!document->is_object()) return;

    auto tags = read_tags(*document);
    if (!tags) return;
    meta.track_tags = std::move(*tags);
    if (!has_tag(meta.track_tags, "circuit")) {
        meta.reason = "Missing 'circuit' tag in ui_track.json tags: " + values::quoted_list(meta.track_tags);
        return;
    }

    std::string name;
    if (const auto it = document->find("name"); it != document->end()) {
        if (!it->is_string()) return;
        name = it->get<std::string>();
    }
    std::string joined_tags;
    for (const auto& tag : meta.track_tags) {
        if (!joined_tags.empty()) joined_tags.push_back(' ');
        joined_tags += tag;
    }
    const QString combined = to_qstring(underscores_to_spaces(name) + " " + underscores_to_spaces(layout_id) + " " +
                                        underscores_to_spaces(track_id) + " " + underscores_to_spaces(joined_tags));

    meta.is_trackday = trackday_pattern().match(combined).hasMatch();
    const auto word = blacklist_pattern().match(combined);
    if (word.hasMatch()) {
        meta.reason = "Blacklisted word '" + values::to_lower(to_std(word.captured(1))) +
                      "' found in layout, name, folder, or tags";
    }
}

// One status call: a regular file (links followed) of at least the size of a real line.
bool is_substantial_fast_lane(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uintmax_t>(st.st_size) >= kMinFastLaneBytes;
}

// A regular file (links followed) holding at least one byte.
bool is_filled_file(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool has_surface_definition(const fs::path& track_dir, const std::string& layout_id) {
    const auto holds_surfaces = [&](std::initializer_list<std::string_view> components) {
        // The spelling asked for first, with one status call: when something stands there,
        // every name on the way exists as written, and that is what each lookup would pick.
        // Only a path that is not there is looked up without regard to case.
        fs::path exact = track_dir;
        for (const std::string_view component : components) {
            if (!platform::is_plain_component(component)) return false;
            exact /= std::string(component);
        }
        std::error_code ec;
        if (fs::exists(fs::status(exact, ec))) return is_filled_file(exact);
        const auto found = platform::resolve_path(track_dir, components);
        return found && is_filled_file(*found);
    };
    if (!layout_id.empty() && holds_surfaces({layout_id, "data", "surfaces.ini"})) return true;
    return holds_surfaces({"data", "surfaces.ini"});
}

double distance(const GridPosition& a, const GridPosition& b) {
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether some model file of the layout holds the first grid slot's name anywhere: a grid
// the position reader cannot use still shows that the author placed one.
bool models_name_first_slot(const fs::path& track_dir, const std::string& layout_id) {
    ModelFileList files = _get_track_kn5_files(track_dir, layout_id);
    if (files.error) throw std::runtime_error(*files.error);
    for (const auto& path : files.paths) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec || size == 0) continue;
        const auto mapped = platform::MappedFile::open(path);
        if (!mapped.ok()) continue;
        if (mapped.bytes().find("AC_START_0") != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

TrackVerdict validate_track(const TrackValidationInput& input) {
    const std::string track_id = track_id_of(input.track_dir);
    if (is_stock_track(track_id)) return {};

    const std::optional<std::int64_t> pitboxes =
        input.pitboxes.empty() ? std::optional<std::int64_t>(0) : values::parse_int(input.pitboxes);
    if (!pitboxes) return failure("Invalid pitboxes value: " + input.pitboxes);
    if (*pitboxes < kMinPitboxes) {
        return failure("Pitboxes < 16 (found " + (input.pitboxes.empty() ? std::string("0") : input.pitboxes) + ")");
    }

    if (input.length_m_str.empty()) return failure("Track length not specified in ui_track.json");
    const std::optional<std::int64_t> length_m = values::parse_int(input.length_m_str);
    if (!length_m) return failure("Invalid track length value: " + input.length_m_str);
    if (*length_m < kMinLengthM) return failure("Track length < 1000m (found " + std::to_string(*length_m) + "m)");

    Metadata meta;
    try {
        read_metadata(input.paths_on_disk ? input.track_ui_path : on_disk(input.track_ui_path, input.track_dir),
                      input.track_ui_document, input.layout_id, track_id, meta);
    } catch (const std::exception&) {
        // A metadata file that cannot be read fails nothing; what was found before stays.
    }
    if (!meta.reason.empty()) return failure(meta.reason);

    const fs::path fast_lane_path =
        input.paths_on_disk ? input.fast_lane_path : on_disk(input.fast_lane_path, input.track_dir);
    if (!is_substantial_fast_lane(fast_lane_path)) return failure("AI fast_lane.ai missing or too small (< 100KB)");

    if (!has_surface_definition(input.track_dir, input.layout_id)) {
        return failure("Missing or empty surfaces.ini physics definition");
    }

    const AiLineOutcome line = analyze_ai_line({fast_lane_path, *length_m, input.default_session_minutes,
                                                input.skip_limits_heuristic, track_id, input.layout_id});
    if (!line.passed()) return failure(line.reason);

    const bool is_a2b = has_tag(meta.track_tags, "a2b");
    const bool check_grid = is_a2b || meta.is_trackday || *length_m < kGridCheckBelowLengthM ||
                            line.avg_speed_kmh < kGridCheckBelowSpeedKmh;
    if (!check_grid) return {"", "", line.auto_limits_mode};

    GridPositions grid = _get_starting_grid_positions(input.track_dir, input.layout_id, kGridSlotsChecked);
    if (grid.error) throw std::runtime_error(*grid.error);
    if (grid.positions.size() >= 2) {
        double min_dist = std::numeric_limits<double>::infinity();
        for (auto a = grid.positions.begin(); a != grid.positions.end(); ++a) {
            for (auto b = std::next(a); b != grid.positions.end(); ++b) {
                min_dist = std::min(min_dist, distance(a->second, b->second));
            }
        }
        if (min_dist < kMinGridSlotDistanceM) {
            return failure("Starting grid slots too close (min dist " + values::fixed_decimals(min_dist, 2) +
                           "m < 4.3m)");
        }
    }

    if ((is_a2b || meta.is_trackday) && !grid.positions.contains(0) &&
        !models_name_first_slot(input.track_dir, input.layout_id)) {
        return failure(meta.is_trackday ? "No AC_START_0 (Starting Grid) found in 3D models for trackday layout"
                                        : "No AC_START_0 (Starting Grid) found in 3D models");
    }
    return {"", "", line.auto_limits_mode};
}

}  // namespace quelvar::whitelist
