#pragma once
// Content issues as the player reads them: the issue and version texts of one item, the intro
// lines over a whole list, the extension-patch requirement lines and the plain-text summary.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/content/issues.h"
#include "services/content/stock.h"
#include "services/session/csp_status.h"

namespace quelvar::whitelist {

using content::ContentIssueRecord;
using content::DlcLabels;

// The translation of a key with its "{field}" values filled in.
using Translate = std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

std::string get_content_issue_display_text(const ContentIssueRecord& issue, const Translate& tr, DlcLabels dlc_labels);
// "installed -> expected" for an outdated item ("-" for a blank side); the listed version
// otherwise.
std::string get_content_issue_version_display(const ContentIssueRecord& issue);
// At most one line each, in this order: stock, pack, Sol weather, mod.
std::vector<std::string> get_missing_content_intro_lines(const std::vector<ContentIssueRecord>& content_issues,
                                                         const Translate& tr, DlcLabels dlc_labels);
// One line when the patch is missing or outdated; none when it is current.
std::vector<std::string> collect_platform_requirement_issues(const session::CspStatus& status, const Translate& tr);
// The heading, then per kind (cars, tracks, weathers) a blank line, the label and one "- "
// line per item; `deduplicated` is already merged and sorted.
std::string build_missing_content_message(const std::vector<ContentIssueRecord>& deduplicated, const Translate& tr);

}  // namespace quelvar::whitelist
