#pragma once
// Writing exclusions and draw flags into the user's own list in place, without a rebuild.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::whitelist {

struct [[nodiscard]] RowUpdate {
    bool success = false;
    std::string message;  // empty on success
};

// Sets every entry of `updates_dict` (column -> value, stored as text) on each row matching
// the item (type, ID and layout trimmed, any case; an empty layout matches every layout of a
// track; the layout is ignored for cars and weathers). Columns the file lacks are appended.
// The file is replaced through the atomic writer; on any failure it stays as it was.
RowUpdate update_custom_whitelist_row(const std::filesystem::path& file_path, std::string_view content_type,
                                      std::string_view content_id, const nlohmann::ordered_json& updates_dict,
                                      std::string_view layout_id = {});

}  // namespace quelvar::whitelist
