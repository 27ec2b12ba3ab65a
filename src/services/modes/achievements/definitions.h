#pragma once
// The achievement definitions document: its one fixed shape, the authored views the rest of the
// achievements work on (the row "champion" is in neither), and the decision of what a start does
// with the definitions file beside the program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

// The id left out of every view: it stays in the document but is never shown or evaluated.
inline constexpr const char* HIDDEN_ACHIEVEMENT_ID = "champion";

ordered_json default_achievements_document();
// Any value in; a value that is not a record gives the default document.
ordered_json normalize_achievements_document(const ordered_json& raw);
// A compiled table: a record is the document, any other value (a bare list of rows) its rows.
ordered_json document_from_compiled_table(const ordered_json& compiled);

// The rows in document order without "champion".
ordered_json authored_achievements_list(const ordered_json& document);
// Normalized id to a copy of its row; a later row of the same id wins.
ordered_json authored_achievement_map(const ordered_json& document);
// The ids of the authored list in order, duplicates kept.
std::vector<std::string> authored_achievement_ids(const ordered_json& document);
// The first authored id, or nothing.
std::optional<std::string> default_selected_achievement_id(const ordered_json& document);
// A copy of the authored row's rule; an empty record for an id that is not authored.
ordered_json achievement_rule(const ordered_json& authored_map, const ordered_json& achievement_id);
// The rule's type as compared: trimmed and lower-cased.
std::string rule_type_of(const ordered_json& rule);

// What a start does with the definitions file when no compiled table is present.
struct DefinitionsFileRead {
    ordered_json document;
    // "Failed to load achievements config, using defaults: " and the cause, when it failed.
    std::optional<std::string> load_error;
};
// `bytes` is the file's content, nothing when it is missing; `read_error` the reason it could not
// be read. Nothing is written: the file belongs to the install.
[[nodiscard]] DefinitionsFileRead read_definitions_file(const std::optional<std::string>& bytes,
                                                        const std::optional<std::string>& read_error = std::nullopt);
// The document as the file holds it: two-space indentation, characters as they are, no final
// line break.
std::string definitions_file_bytes(const ordered_json& document);
// Deeper nesting than this is refused as malformed rather than parsed.
inline constexpr int DEFINITIONS_MAX_DEPTH = 64;
// A larger file is refused unread.
inline constexpr std::uintmax_t DEFINITIONS_MAX_BYTES = 4 * 1024 * 1024;

}  // namespace quelvar::modes::achievements
