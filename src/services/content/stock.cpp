/*
 * Sorts author texts into maker, mod author or unknown. The author checks trim first and then
 * compare case included, so " Kunos " is the maker, while "kunos" is a mod author unless the label
 * table lists it.
 */
#include "services/content/stock.h"

#include "core/values.h"

namespace quelvar::content {

bool is_dlc_label(std::string_view text, DlcLabels dlc_labels) {
    return std::any_of(dlc_labels.begin(), dlc_labels.end(), [&](const auto& entry) { return entry.first == text; });
}

std::string get_content_author(const ordered_json& row) {
    if (!row.is_object()) return {};
    // Presence decides, not content: an empty Author beside Origin "Kunos" gives empty text.
    if (row.contains("Author")) return row_text_trimmed(row, "Author");
    return row_text_trimmed(row, "Origin");
}

std::string get_author_display_name(std::string_view author, DlcLabels dlc_labels) {
    std::string text = values::trim(author);
    if (is_dlc_label(text, dlc_labels)) return "Kunos";
    return text;
}

bool is_kunos_author(std::string_view author, DlcLabels dlc_labels) {
    const std::string text = values::trim(author);
    return text == "Kunos" || is_dlc_label(text, dlc_labels);
}

bool is_mod_author(std::string_view author, DlcLabels dlc_labels) {
    const std::string text = values::trim(author);
    return !text.empty() && !is_kunos_author(text, dlc_labels);
}

}  // namespace quelvar::content
