#pragma once
// The academy's lesson catalogue: the ordered, read-only list of lessons every other academy
// rule reads. Any source document is normalised into one clean catalogue (sorted, renumbered,
// linked to the next lesson); a source that yields no lesson gets the nine placeholder lessons.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The colour of a lesson picture that names none, and the palette the placeholder lessons
// take theirs from, in lesson order.
inline constexpr std::string_view ACADEMY_PLACEHOLDER_DEFAULT = "#486581";
inline constexpr std::array<std::string_view, 9> ACADEMY_PLACEHOLDER_COLORS = {
    "#486581", "#7c5c46", "#6b4f7d", "#4f7d62", "#6b4f7d", "#7d6a4f", "#6b4f7d", "#7d4f5f", "#8a7a43"};

// A lesson value read as text: texts as they are and numbers in decimal, trimmed; the empty text
// for what is missing (absent, null, false, zero, an empty text, list or record).
std::string read_as_text(const ordered_json& value);

// A new placeholder catalogue: version 1 and nine lessons, no endpoint_threshold.
ordered_json get_default_academy_lessons_document();

// A new catalogue built from any value; never throws on bad data. Only a record is read: its
// version (at least 1), endpoint_threshold (at least 0, always present) and lessons. Every
// lesson comes out with the eighteen keys of a stored lesson, sorted by (order, lesson_id),
// numbered 1 to N and linked through next_lesson_id.
ordered_json normalize_academy_lessons_document(const ordered_json& raw_document);

struct CatalogueLoad {
    ordered_json document;
    // "Failed to load academy lessons config, using defaults: <why>" when the file was there but
    // could not be read or parsed.
    std::optional<std::string> log_line;
};
// The compiled table when there is one (a record, or a bare list of lessons), else the file at
// `lessons_path` (UTF-8 without a byte-order mark); a missing file is not an error.
CatalogueLoad load_academy_lessons(const ordered_json* compiled_table, const std::filesystem::path& lessons_path);

// The catalogue's lessons list; an empty list when there is none.
const ordered_json& academy_lessons_list(const ordered_json& document);

// The first stored lesson whose trimmed lesson_id equals the trimmed `lesson_id` exactly
// (letter case counts); nullptr for an empty id or no match.
const ordered_json* get_academy_lesson_by_id(const ordered_json& document, const ordered_json& lesson_id);

}  // namespace quelvar::academy
