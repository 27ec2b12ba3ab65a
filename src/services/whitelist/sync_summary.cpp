/*
 * Puts together the closing message of a sync from translated texts and counts, or picks the text
 * for a failed one.
 */
#include "services/whitelist/sync_summary.h"

namespace quelvar::whitelist {

// With 120 rows, nothing ignored and 3 log entries the message has three lines: header, items
// found, excluded tracks. A zero count drops its line.
std::string compose_sync_summary(const Translate& tr, bool target_is_custom, std::size_t count,
                                 std::size_t ignored_count, std::size_t filter_log_count) {
    std::string message = tr(target_is_custom ? "custom_whitelist_created" : "msgbox_sync_complete", {});
    message += "\n" + tr("msgbox_sync_items_found", {}) + " " + std::to_string(count);
    if (ignored_count > 0)
        message += "\n" + tr("msgbox_sync_skipped_invalid_id", {}) + " " + std::to_string(ignored_count);
    if (filter_log_count > 0)
        message += "\n" + tr("msgbox_sync_excluded_tracks", {{"count", std::to_string(filter_log_count)}});
    return message;
}

std::string sync_failure_text(const Translate& tr, bool unreadable_custom_list, std::string_view target_path,
                              std::string_view error_text) {
    // `error_text` is not used in this case; the translated message carries only the path.
    if (unreadable_custom_list) return tr("custom_whitelist_update_corrupt", {{"path", std::string(target_path)}});
    return "Error creating whitelist: " + std::string(error_text);
}

}  // namespace quelvar::whitelist
