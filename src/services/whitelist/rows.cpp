/*
 * Builds list rows from scanned items and donor rows, puts them in order and turns them into CSV
 * bytes. Rows reach the file by two routes: as whole rows, which are sorted and written in
 * separate calls, or as a sort key and finished line per row, which are ordered and joined at the
 * end. Both routes share the same key, the same stable sort and the same line writer, so equal
 * rows give equal bytes. The lookups over pools and the menu-mode rules stand apart from this. No
 * state is kept between calls.
 */
#include "services/whitelist/rows.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "config/config.h"
#include "core/values.h"
#include "services/content/verdicts.h"

namespace quelvar::whitelist {

namespace {

std::string donor(const ordered_json& row, std::string_view column) { return content::row_text_trimmed(row, column); }

bool starts_with_v(std::string_view text) { return !text.empty() && (text.front() == 'v' || text.front() == 'V'); }

// A missing or non-array group counts as empty. Entries are turned into text because the caller
// compares them with a text type code.
std::vector<std::string> group_texts(const ordered_json& groups, std::string_view name) {
    std::vector<std::string> out;
    const auto it = groups.find(std::string(name));
    if (it == groups.end() || !it->is_array()) return out;
    for (const auto& entry : *it) out.push_back(values::to_text(entry));
    return out;
}

// One exact match in any of the four groups gives "hard". With no rules, or no match, the verdict
// stays empty.
std::string weather_verdict(const RowInputs& in) {
    ordered_json groups = ordered_json::object();
    if (in.content_rules && in.content_rules->is_object()) {
        const auto it = in.content_rules->find("weather_groups");
        if (it != in.content_rules->end() && it->is_object()) groups = *it;
    }
    const std::string type = values::trim(in.weather_type);
    for (const auto name :
         {"snow_weather_types", "summer_rain_weather_types", "autumn_rain_weather_types", "rain_weather_types"}) {
        const auto texts = group_texts(groups, name);
        if (std::find(texts.begin(), texts.end(), type) != texts.end()) return "hard";
    }
    return {};
}

// Expects lower-case text, which `row_order` supplies. The 99 puts unknown types behind weathers.
int type_order(std::string_view type) {
    if (type == "car") return 0;
    if (type == "track") return 1;
    if (type == "weather") return 2;
    return 99;
}

bool needs_quotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

// A field with a comma, quote or line break is wrapped in quotes and its inner quotes are doubled:
// 5" x 3 becomes "5"" x 3".
void append_field(std::string& out, std::string_view field) {
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A row's value as content::row_text gives it, written without copying a text first.
void append_value(std::string& out, const ordered_json& value) {
    // The caller has already written the comma, so returning here leaves an empty field and the
    // later columns keep their places.
    if (!values::is_truthy(value)) return;
    if (value.is_string()) {
        append_field(out, value.get_ref<const std::string&>());
    } else {
        append_field(out, values::to_text(value));
    }
}

// Whether the row's members are the columns, one each, in the columns' order.
bool holds_exactly(const ordered_json& row, const std::vector<std::string>& columns) {
    // The size check comes first: it keeps `columns[i++]` below within range.
    if (!row.is_object() || row.size() != columns.size()) return false;
    std::size_t i = 0;
    for (const auto& [name, value] : row.items()) {
        if (name != columns[i++]) return false;
    }
    return true;
}

}  // namespace

// Which side wins differs by column. Scanned version, length and exclusion go before the donor's;
// the donor's author, verdict and valid limits mode go before the scanned or computed ones;
// `mod_url` and the three `no_` flags come from the donor alone.
WhitelistRow make_whitelist_row(const RowInputs& in) {
    const ordered_json& old = in.old_row;

    // "Origin" is read only when the donor has no "Author" member at all. A blank "Author" skips
    // it and falls to the scanned author.
    std::string author = old.is_object() && old.contains("Author") ? donor(old, "Author") : donor(old, "Origin");
    if (author.empty()) author = in.author;

    std::string version = !in.version.empty() ? in.version : donor(old, "version");
    // "1.2" becomes "v1.2", while "V2" and an empty version stay as they are.
    if (!version.empty() && !starts_with_v(version)) version = "v" + version;

    const std::string length = !in.length.empty() ? in.length : donor(old, "length");

    // A verdict already in the donor row is never recomputed; only a blank one is worked out
    // below.
    std::string verdict = donor(old, "verdict");
    if (verdict.empty()) {
        if (in.row_type == "car") {
            verdict = in.car_data ? content::compute_car_verdict(*in.car_data)
                                  : content::compute_car_verdict(ordered_json(in.car_ui_dir));
        } else if (in.row_type == "track") {
            // Uses the merged length, so a donor's length decides the verdict when the scan found
            // none.
            verdict = content::compute_track_verdict(ordered_json(length));
        } else if (in.row_type == "weather") {
            verdict = weather_verdict(in);
        }
    }

    // A donor's "true" is kept as "TRUE". A blank becomes "FALSE" for tracks and stays blank for
    // other types.
    std::string narrow = values::to_upper(donor(old, "narrow"));
    if (narrow.empty() && in.row_type == "track") narrow = "FALSE";

    std::string limits;
    if (in.row_type == "track") {
        limits = values::to_upper(donor(old, "limits_mode"));
        // Text outside the three known modes is dropped, so the detected mode can take its place:
        // "spline" is kept as "SPLINE", but "auto" gives way to `auto_limits_mode`.
        if (limits != "SURFACE" && limits != "SPLINE" && limits != "DISABLED") limits.clear();
        if (limits.empty() && !in.auto_limits_mode.empty()) limits = in.auto_limits_mode;
    }

    const std::string exclude = !in.exclude_val.empty() ? in.exclude_val : donor(old, "Exclude");
    // Member by member in the columns' order: a row made from a list of pairs goes through a
    // temporary array for each member, and a build makes a row for every car installed.
    WhitelistRow row(ordered_json::value_t::object);
    auto& members = row.get_ref<ordered_json::object_t&>();
    members.reserve(WHITELIST_COLUMNS.size());
    // Appends without looking for an existing member of that name, so each column may be added
    // only once.
    const auto add = [&](std::string_view column, std::string value) {
        members.emplace_back(std::string(column), ordered_json(std::move(value)));
    };
    // Keep these calls in the order of WHITELIST_COLUMNS. `holds_exactly` compares names by
    // position, and a row in another order loses the direct path in `append_row`.
    add("Type", in.row_type);
    add("ID", in.item_id);
    add("Name", in.name);
    add("ID_layout", in.layout_id);
    add("Author", std::move(author));
    add("Weather_Type", in.weather_type);
    add("pitboxes", in.pitboxes);
    add("length", length);
    add("version", std::move(version));
    add("mod_url", donor(old, "mod_url"));
    add("Exclude", exclude);
    add("no_night", donor(old, "no_night"));
    add("no_rain", donor(old, "no_rain"));
    add("no_snow", donor(old, "no_snow"));
    add("narrow", std::move(narrow));
    add("limits_mode", std::move(limits));
    add("verdict", std::move(verdict));
    return row;
}

// Trims as well as lower-casing, unlike `row_order`, so " Spa" and "spa" share an identity yet can
// sort apart.
RowIdentity row_identity(const WhitelistRow& row) {
    return {values::trim_lower(content::row_text(row, "Type")), values::trim_lower(content::row_text(row, "ID")),
            values::trim_lower(content::row_text(row, "ID_layout"))};
}

namespace {

std::tuple<int, std::string, std::string> row_order(const WhitelistRow& r) {
    // Worked out once per row: lower-casing is Unicode-aware and not cheap, and a list build
    // sorts thousands of rows.
    return {type_order(values::to_lower(content::row_text(r, "Type"))), values::to_lower(content::row_text(r, "ID")),
            values::to_lower(content::row_text(r, "ID_layout"))};
}

// Stable: equal keys keep their order.
template <typename Keyed>
void sort_by_order(std::vector<Keyed>& keyed) {
    // Only the key is compared. The index in `second` is left out, and ties rest on the sort being
    // stable.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void append_header(std::string& out, const std::vector<std::string>& columns) {
    out += "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        append_field(out, columns[i]);
    }
    out += "\r\n";
}

// A row whose members match the header is written straight through. Any other row is first checked
// for members the header lacks, before a byte is appended, and then looked up column by column.
void append_row(std::string& out, const std::vector<std::string>& columns, const WhitelistRow& row) {
    if (holds_exactly(row, columns)) {
        // The usual row: its values stand in the columns' order, and none needs looking up.
        bool first = true;
        for (const auto& [name, value] : row.items()) {
            if (!first) out += ',';
            first = false;
            append_value(out, value);
        }
        out += "\r\n";
        return;
    }
    if (row.is_object())
        for (const auto& [name, value] : row.items())
            if (std::find(columns.begin(), columns.end(), name) == columns.end())
                throw std::invalid_argument("a row holds the column \"" + name + "\" that the header lacks");
    // Goes by the header, not the row: for columns Type, ID, Name, a car row without an ID gives
    // "car,,Name".
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        append_field(out, content::row_text(row, columns[i]));
    }
    out += "\r\n";
}

}  // namespace

// Sorts keys paired with indices, so each key is computed once and each row is moved once, into
// its final place.
void sort_whitelist_rows(std::vector<WhitelistRow>& rows) {
    std::vector<std::pair<std::tuple<int, std::string, std::string>, std::size_t>> keyed;
    keyed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keyed.emplace_back(row_order(rows[i]), i);
    sort_by_order(keyed);
    std::vector<WhitelistRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& [key, index] : keyed) sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

// Writes the rows in the order given. Unlike the overload for `WrittenRow`, it does not sort, so
// callers wanting list order sort first.
std::string write_whitelist_csv(const std::vector<std::string>& columns, const std::vector<WhitelistRow>& rows) {
    std::string out;
    append_header(out, columns);
    for (const auto& row : rows) append_row(out, columns, row);
    return out;
}

// The line is fixed to `columns` here and later joined unchecked, so the same columns must be
// passed when the file is put together.
WrittenRow written_row(const std::vector<std::string>& columns, const WhitelistRow& row) {
    WrittenRow written{row_order(row), {}};
    append_row(written.line, columns, row);
    return written;
}

std::string write_whitelist_csv(const std::vector<std::string>& columns, std::vector<WrittenRow> rows) {
    std::vector<std::pair<std::tuple<int, std::string, std::string>, std::size_t>> keyed;
    keyed.reserve(rows.size());
    std::size_t size = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Moves out only the key; the line stays in `rows` and is fetched by index after sorting.
        keyed.emplace_back(std::move(rows[i].order), i);
        size += rows[i].line.size();
    }
    sort_by_order(keyed);
    std::string out;
    append_header(out, columns);
    // Reserved after the header is in place, so header and lines together fit without growing
    // again.
    out.reserve(out.size() + size);
    for (const auto& [key, index] : keyed) out += rows[index].line;
    return out;
}

ordered_json pool_to_json(const WhitelistPool& pool) {
    return ordered_json{{"car", pool.car}, {"track", pool.track}, {"weather", pool.weather}};
}

std::optional<WhitelistRow> get_whitelist_row(const ordered_json& pool, std::string_view row_type,
                                              std::string_view row_id, std::string_view layout_id) {
    const std::string kind = values::trim_lower(row_type);
    const std::string id = values::trim(row_id);
    const std::string layout = values::trim(layout_id);
    if ((kind != "car" && kind != "track" && kind != "weather") || id.empty() || !pool.is_object()) return std::nullopt;
    const auto list = pool.find(kind);
    if (list == pool.end() || !list->is_array()) return std::nullopt;
    for (const auto& row : *list) {
        if (content::row_text_trimmed(row, "ID") != id) continue;
        // The layout counts for tracks alone. An empty `layout_id` finds the root layout's row,
        // not just any layout of that track.
        if (kind == "track" && content::row_text_trimmed(row, "ID_layout") != layout) continue;
        return row;
    }
    return std::nullopt;
}

std::string normalize_main_menu_mode(std::string_view mode_id) {
    std::string mode = values::trim(mode_id);
    if (mode == "casino") return "tournament";
    if (mode.empty()) return "academy";
    return mode;
}

bool is_whitelist_dependent_mode(std::string_view mode_id, std::string_view current_mode) {
    // Emptiness is tested before trimming: a blank but non-empty `mode_id` does not fall back to
    // `current_mode` and normalizes to "academy".
    const std::string mode = normalize_main_menu_mode(mode_id.empty() ? current_mode : mode_id);
    return mode == "academy" || mode == "knockout" || mode == "tournament" || mode == "high_stakes";
}

bool is_coop_eligible_whitelist(std::string_view list_mode) {
    return config::is_curated_whitelist(list_mode) || values::trim_lower(list_mode) == "vanilla_curated";
}

bool is_custom_whitelist_pool_valid(const ordered_json& pool) {
    if (!pool.is_object()) return false;
    for (const auto kind : {"car", "track", "weather"}) {
        const auto it = pool.find(kind);
        if (it == pool.end() || !it->is_array() || it->empty()) return false;
    }
    return true;
}

}  // namespace quelvar::whitelist
