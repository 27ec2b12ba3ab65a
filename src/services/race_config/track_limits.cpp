#include "services/race_config/track_limits.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>

#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"

namespace quelvar::race_config {

namespace {

using Range = std::pair<double, double>;

constexpr double kLapStart = 0.0;
constexpr double kLapEnd = 1.0;
constexpr int kRangeDecimals = 4;
constexpr int kDefaultWheelsOut = 3;
constexpr int kDefaultStrictWheels = 2;

bool is_wheel_count(std::int64_t wheels) { return wheels >= 2 && wheels <= 4; }

// Track and layout ids arrive as whatever the content row held: a number, a null, a padded text.
std::string identifier_key(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return values::trim_lower(values::to_text(value));
}

std::string identifier_key(const ordered_json* value) { return value ? identifier_key(*value) : std::string(); }

const ordered_json* entry_at(const ordered_json& table, const std::string& key) {
    const auto found = table.find(key);
    return found != table.end() && found->is_object() ? &*found : nullptr;
}

const ordered_json* field_of(const ordered_json* entry, const char* field) {
    if (entry == nullptr) return nullptr;
    const auto found = entry->find(field);
    return found != entry->end() ? &*found : nullptr;
}

// A layout says what it changes and takes the rest of the track's settings; a field it names
// wins even when empty or null, so a layout can clear what the track set.
const ordered_json* inherited_field(const ordered_json* layout_entry, const ordered_json* base_entry,
                                    const char* field) {
    if (const ordered_json* own = field_of(layout_entry, field)) return own;
    if (base_entry != nullptr && !base_entry->empty()) return field_of(base_entry, field);
    return nullptr;
}

// The entries that speak for one layout. Ranges are stretches of one particular lap, so a
// layout never takes them from its track; they come from the track's entry only when no
// layout was asked for.
struct EntrySelection {
    const ordered_json* base = nullptr;
    const ordered_json* layout = nullptr;
    const ordered_json* ranges_entry = nullptr;
};

EntrySelection select_entries(const ordered_json& table, const std::string& track_key, const std::string& layout_key) {
    EntrySelection selection;
    selection.base = entry_at(table, track_key);
    if (!layout_key.empty()) {
        selection.layout = entry_at(table, track_key + ":" + layout_key);
        selection.ranges_entry = selection.layout;
    } else {
        selection.ranges_entry = selection.base;
    }
    return selection;
}

bool is_disabled_by(const ordered_json* raw_disabled, const std::string& mode_key) {
    return (raw_disabled != nullptr && raw_disabled->is_boolean() && raw_disabled->get<bool>()) ||
           mode_key == "disabled";
}

int wheels_out_from(const ordered_json* raw) {
    // Only a whole number written as one counts: 2.0, "2" and true are all slips in the table.
    if (raw == nullptr || !raw->is_number_integer()) return kDefaultWheelsOut;
    const auto wheels = values::to_int(*raw);
    return wheels && is_wheel_count(*wheels) ? static_cast<int>(*wheels) : kDefaultWheelsOut;
}

std::vector<std::string> surface_names_from(const ordered_json* raw) {
    std::vector<std::string> names;
    if (raw == nullptr || !raw->is_array()) return names;
    for (const auto& element : *raw) {
        std::string name = values::to_upper(values::trim(values::to_text(element)));
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(std::move(name));
    }
    return names;
}

int strict_wheels_from(const ordered_json& item) {
    if (item.size() < 3 || item[2].is_boolean()) return kDefaultStrictWheels;
    const auto wheels = values::to_int(item[2]);
    return wheels && is_wheel_count(*wheels) ? static_cast<int>(*wheels) : kDefaultStrictWheels;
}

bool starts_before(double start_a, double end_a, double start_b, double end_b) {
    return std::tie(start_a, end_a) < std::tie(start_b, end_b);
}

// Sorted ranges that touch or overlap become one; each keeps everything else it carries.
template <typename T>
std::vector<T> merge_sorted(std::vector<T> ranges, double T::*start, double T::*end) {
    std::sort(ranges.begin(), ranges.end(),
              [&](const T& a, const T& b) { return starts_before(a.*start, a.*end, b.*start, b.*end); });
    std::vector<T> merged;
    for (const T& range : ranges) {
        if (!merged.empty() && range.*start <= merged.back().*end) {
            merged.back().*end = std::max(merged.back().*end, range.*end);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// Wrap-around ranges cross the start/finish line and cannot be ordered against the others, so
// they lead, as written.
std::vector<Range> ignored_ranges_from(const ordered_json* raw) {
    std::vector<Range> wrapped;
    std::vector<Range> standard;
    if (raw == nullptr || !raw->is_array()) return wrapped;
    for (const auto& item : *raw) {
        const auto range = _normalize_spline_interval(item);
        if (!range) continue;
        (range->first > range->second ? wrapped : standard).push_back(*range);
    }
    const auto merged = merge_sorted(std::move(standard), &Range::first, &Range::second);
    wrapped.insert(wrapped.end(), merged.begin(), merged.end());
    return wrapped;
}

// A stretch judged on two wheels and one judged on three are different rules even where they
// overlap, so only ranges of the same threshold merge.
std::vector<StrictSplineRange> strict_ranges_from(const ordered_json* raw) {
    std::vector<StrictSplineRange> wrapped;
    std::vector<StrictSplineRange> standard;
    if (raw == nullptr || !raw->is_array()) return wrapped;
    for (const auto& item : *raw) {
        const auto range = _normalize_spline_interval(item);
        if (!range) continue;
        const StrictSplineRange strict{range->first, range->second, strict_wheels_from(item)};
        (strict.start > strict.end ? wrapped : standard).push_back(strict);
    }
    std::vector<StrictSplineRange> merged;
    for (const int wheels : {2, 3, 4}) {
        std::vector<StrictSplineRange> group;
        std::copy_if(standard.begin(), standard.end(), std::back_inserter(group),
                     [wheels](const StrictSplineRange& r) { return r.wheels == wheels; });
        const auto merged_group = merge_sorted(std::move(group), &StrictSplineRange::start, &StrictSplineRange::end);
        merged.insert(merged.end(), merged_group.begin(), merged_group.end());
    }
    // Stable, so equal stretches keep the order of their thresholds.
    std::stable_sort(merged.begin(), merged.end(), [](const StrictSplineRange& a, const StrictSplineRange& b) {
        return starts_before(a.start, a.end, b.start, b.end);
    });
    wrapped.insert(wrapped.end(), merged.begin(), merged.end());
    return wrapped;
}

std::string content_list_mode(const std::optional<std::string>& csv_limits_mode) {
    if (!csv_limits_mode) return {};
    std::string mode = values::trim_lower(*csv_limits_mode);
    return mode == "surface" || mode == "spline" || mode == "disabled" ? mode : std::string();
}

void apply_disabled(TrackLimitsOverride& result) {
    result.disabled = true;
    result.mode = "disabled";
}

}  // namespace

TrackLimitsSources default_track_limits_sources(const config::Config& config) {
    TrackLimitsSources sources;
    sources.overrides_path = config.get_assets_path(config::TRACK_LIMITS_OVERRIDES_FILE);
    sources.compiled_table = config.get_compiled_track_limits_overrides();
    return sources;
}

ordered_json load_track_limits_overrides_data(const TrackLimitsSources& sources, bool is_custom_whitelist) {
    const ordered_json* compiled =
        sources.compiled_table != nullptr && sources.compiled_table->is_object() ? sources.compiled_table : nullptr;
    std::optional<ordered_json> file;
    if (!sources.overrides_path.empty()) {
        file = values::read_json_file(sources.overrides_path, values::Bom::Reject);
        if (file && !file->is_object()) file.reset();
    }

    if (is_custom_whitelist && compiled != nullptr && file) {
        // Whole entries replace whole entries: a file entry that leaves a field out means it.
        ordered_json merged = *compiled;
        for (auto& [key, value] : file->items()) merged[key] = std::move(value);
        return merged;
    }
    // Without the custom list a packaged program keeps to the table it was released with.
    if (compiled != nullptr) return *compiled;
    if (file) return std::move(*file);
    return ordered_json::object();
}

std::string get_override_limits_mode(const ordered_json& track_id, const ordered_json& layout_id,
                                     const ordered_json* overrides_data, const TrackLimitsSources& sources) {
    const std::string track_key = identifier_key(track_id);
    if (track_key.empty()) return {};
    std::optional<ordered_json> loaded;
    if (overrides_data == nullptr) {
        loaded = load_track_limits_overrides_data(sources, true);
        overrides_data = &*loaded;
    }
    if (!overrides_data->is_object()) return {};

    const std::string layout_key = identifier_key(layout_id);
    EntrySelection entries = select_entries(*overrides_data, track_key, layout_key);
    // Here an empty layout entry says nothing, so the track's own word stands.
    if (entries.layout != nullptr && entries.layout->empty()) {
        entries.layout = nullptr;
        entries.ranges_entry = nullptr;
    }

    const std::string mode = identifier_key(inherited_field(entries.layout, entries.base, "mode"));
    if (is_disabled_by(inherited_field(entries.layout, entries.base, "disabled"), mode)) return "DISABLED";
    if (mode == "surface") return "SURFACE";
    if (mode == "spline") return "SPLINE";
    for (const char* field : {"ignored_spline_ranges", "strict_spline_ranges"}) {
        const ordered_json* ranges = field_of(entries.ranges_entry, field);
        if (ranges != nullptr && ranges->is_array() && !ranges->empty()) return "SPLINE";
    }
    return {};
}

TrackLimitsOverride resolve_track_limits_override(const ResolveRequest& request) {
    const std::string track_key = identifier_key(request.track_id);
    const std::string layout_key = identifier_key(request.layout_id);
    std::optional<ordered_json> loaded;
    const ordered_json* table = request.overrides_data;
    if (table == nullptr) {
        loaded = load_track_limits_overrides_data(request.sources, request.is_custom_whitelist);
        table = &*loaded;
    }
    const std::string csv_mode = content_list_mode(request.csv_limits_mode);

    TrackLimitsOverride result;
    EntrySelection entries;
    if (table->is_object()) entries = select_entries(*table, track_key, layout_key);
    if (entries.base == nullptr && entries.layout == nullptr) {
        // The custom list's own column may switch judging off; a mode word from any list fills
        // the gap the table leaves.
        if (request.is_custom_whitelist && csv_mode == "disabled") {
            apply_disabled(result);
        } else if (csv_mode == "surface" || csv_mode == "spline") {
            result.mode = csv_mode;
        }
        return result;
    }

    const std::string raw_mode = identifier_key(inherited_field(entries.layout, entries.base, "mode"));
    result.disabled = is_disabled_by(inherited_field(entries.layout, entries.base, "disabled"), raw_mode);
    if (result.disabled) {
        result.mode = "disabled";
    } else if (raw_mode == "surface" || raw_mode == "spline") {
        result.mode = raw_mode;
    }
    // The user's own list has the last word on how its tracks are judged.
    if (request.is_custom_whitelist && !csv_mode.empty()) {
        result.disabled = csv_mode == "disabled";
        result.mode = csv_mode;
    }
    result.min_wheels_out = wheels_out_from(inherited_field(entries.layout, entries.base, "min_wheels_out"));
    if (result.disabled) return result;

    result.allowed_surfaces = surface_names_from(inherited_field(entries.layout, entries.base, "allowed_surfaces"));
    result.forbidden_surfaces = surface_names_from(inherited_field(entries.layout, entries.base, "forbidden_surfaces"));
    result.ignored_spline_ranges = ignored_ranges_from(field_of(entries.ranges_entry, "ignored_spline_ranges"));
    result.strict_spline_ranges = strict_ranges_from(field_of(entries.ranges_entry, "strict_spline_ranges"));
    return result;
}

std::optional<std::pair<double, double>> _normalize_spline_interval(const ordered_json& item) {
    if (!item.is_array() || item.size() < 2) return std::nullopt;
    const auto first = values::to_real(item[0]);
    const auto second = values::to_real(item[1]);
    if (!first || !second) return std::nullopt;
    double start = *first;
    double end = *second;
    // Written this way round, a comparison with NaN refuses it too.
    const auto on_lap = [](double at) { return at >= kLapStart && at <= kLapEnd; };
    if (!on_lap(start) || !on_lap(end)) return std::nullopt;

    if (start <= end && end - start > 0.5 && start <= 0.3 && end >= 0.7) {
        // More than half a lap from near the line to near the line: the short way over the
        // start/finish line was meant, written the wrong way round.
        std::swap(start, end);
    } else if (start > end && !(start >= 0.7 && end <= 0.3)) {
        // Backwards inside the lap, not across the line: just the bounds swapped.
        std::swap(start, end);
    }
    return Range{values::round_half_even(start, kRangeDecimals), values::round_half_even(end, kRangeDecimals)};
}

}  // namespace quelvar::race_config
