#pragma once
// The texts a content-list sync ends with: the summary of a finished build, and what the user
// is told when the build failed.
#include <cstddef>
#include <string>
#include <string_view>

#include "services/whitelist/content_issues.h"

namespace quelvar::whitelist {

// The header (the custom list's own when `target_is_custom`), the rows written, and a line each
// for skipped items and for filter-log entries when there are any.
std::string compose_sync_summary(const Translate& tr, bool target_is_custom, std::size_t count,
                                 std::size_t ignored_count, std::size_t filter_log_count);

// `unreadable_custom_list`: the custom list being updated could not be read; the user is told
// that, with its path. Any other failure is shown with the build's own words.
std::string sync_failure_text(const Translate& tr, bool unreadable_custom_list, std::string_view target_path,
                              std::string_view error_text);

}  // namespace quelvar::whitelist
