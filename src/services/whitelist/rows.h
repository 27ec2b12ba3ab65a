#pragma once
// Content-list rows as the list build and the in-place updates write them, the one encoding
// every written list file has, and the small rules over pools and main-menu modes that the
// list gate, the spin and the content scans share.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/content/pool.h"

namespace quelvar::whitelist {

using ordered_json = nlohmann::ordered_json;
using content::WhitelistPool;
using content::WhitelistRow;

// The columns of every list the build writes, in their order.
inline constexpr std::array<std::string_view, 17> WHITELIST_COLUMNS{
    "Type",    "ID",      "Name",     "ID_layout", "Author",  "Weather_Type", "pitboxes",    "length", "version",
    "mod_url", "Exclude", "no_night", "no_rain",   "no_snow", "narrow",       "limits_mode", "verdict"};

// What a scanned item brings to make_whitelist_row; the donor row is the item's row in a
// donor list (an empty record when there is none).
struct RowInputs {
    std::string row_type;
    std::string item_id;
    std::string name;
    std::string layout_id;
    std::string author;
    std::string weather_type;
    std::string pitboxes;
    std::string version;
    ordered_json old_row = ordered_json::object();
    std::string length;
    std::string exclude_val;
    const ordered_json* content_rules = nullptr;
    std::string car_ui_dir;
    const ordered_json* car_data = nullptr;
    std::string auto_limits_mode;
};

// A new row of exactly the 17 columns. Touches nothing shared: list-build workers call it.
WhitelistRow make_whitelist_row(const RowInputs& in);

// Identity of a row: type, ID and layout, trimmed and lower-cased.
struct RowIdentity {
    std::string type;
    std::string id;
    std::string layout;
    bool operator==(const RowIdentity&) const = default;
};
RowIdentity row_identity(const WhitelistRow& row);

// Cars, then tracks, then weathers (other types last), each by ID then layout without regard
// to case; equal rows keep their order.
void sort_whitelist_rows(std::vector<WhitelistRow>& rows);

// The file form: BOM, header, commas, quotes only where needed, CRLF after every line.
// A row value missing from a row is an empty field. Throws std::invalid_argument when a row
// holds a column the header lacks (such a row cannot be written back).
std::string write_whitelist_csv(const std::vector<std::string>& columns, const std::vector<WhitelistRow>& rows);

// A row as the file will hold it: its place in the order sort_whitelist_rows gives and its line
// as write_whitelist_csv writes it. Made where the row is made, so that a build's workers do it
// while the row is at hand and the calling thread only orders and joins the lines. Throws as
// write_whitelist_csv throws.
struct WrittenRow {
    std::tuple<int, std::string, std::string> order;
    std::string line;
};
WrittenRow written_row(const std::vector<std::string>& columns, const WhitelistRow& row);
// Ordered as sort_whitelist_rows orders their rows, then written as write_whitelist_csv writes them.
std::string write_whitelist_csv(const std::vector<std::string>& columns, std::vector<WrittenRow> rows);

// A pool as the hub keeps it: {"car": [...], "track": [...], "weather": [...]}.
ordered_json pool_to_json(const WhitelistPool& pool);

// A copy of the first row of the kind whose trimmed ID (and, for a track, trimmed layout)
// equals the wanted one exactly; case counts. Nothing for an unknown kind or an empty ID.
std::optional<WhitelistRow> get_whitelist_row(const ordered_json& pool, std::string_view row_type,
                                              std::string_view row_id, std::string_view layout_id = {});

// Trimmed, case kept; "casino" -> "tournament"; empty -> "academy".
std::string normalize_main_menu_mode(std::string_view mode_id);
// Whether the mode (or `current_mode` when `mode_id` is empty) draws from a content list.
bool is_whitelist_dependent_mode(std::string_view mode_id, std::string_view current_mode);
// A co-op tournament runs only on a curated list (or the plain stock one), never the custom list.
bool is_coop_eligible_whitelist(std::string_view list_mode);
// Cars, tracks and weathers all present; a missing or malformed list counts as empty.
bool is_custom_whitelist_pool_valid(const ordered_json& pool);

}  // namespace quelvar::whitelist
