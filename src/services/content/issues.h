#pragma once
// Missing and outdated content as the user is told about it: one record per problem, merged
// per item and sorted for display; and the comparison of version texts that decides
// "outdated".
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "services/content/pool.h"
#include "services/content/stock.h"

namespace quelvar::content {

struct ContentIssueRecord {
    std::string type;  // "car", "track" or "weather"
    std::string id;
    std::string name;
    std::string author;             // "Kunos", a DLC label or the mod's author
    std::string issue;              // "missing" or "version_mismatch"
    std::string expected_version;   // what the list asks for
    std::string installed_version;  // empty for missing content
    std::string mod_url;
    std::string layout_id;

    bool operator==(const ContentIssueRecord&) const = default;
};

using IssueSortKey = std::tuple<std::string, std::string, std::string>;

ContentIssueRecord build_content_issue_record(std::string_view content_type, const WhitelistRow& row,
                                              std::string_view issue, DlcLabels dlc_labels,
                                              std::string_view expected_version = {},
                                              std::string_view installed_version = {},
                                              std::string_view name_override = {});

// A readable name for a track row without one: "ks_red_bull_ring" -> "Red Bull Ring".
std::string get_generic_track_issue_name(const WhitelistRow& row);

// 0 for "missing", 1 for "version_mismatch", 99 for anything else; lower is more serious.
int get_content_issue_priority(const ContentIssueRecord& issue);
bool is_dlc_content_issue(const ContentIssueRecord& issue, DlcLabels dlc_labels);
bool is_sol_weather_issue(const ContentIssueRecord& issue);
// (type, name, display author), lower-cased: cars before tracks before weathers, and DLC
// content among the stock content.
IssueSortKey get_content_issue_sort_key(const ContentIssueRecord& issue, DlcLabels dlc_labels);

// Two records of one item made one: the more serious issue wins, the other fills its gaps.
ContentIssueRecord merge_content_issue_records(const ContentIssueRecord& existing, const ContentIssueRecord& candidate,
                                               DlcLabels dlc_labels);
// One record per (type, id), exact case, sorted stably for display.
std::vector<ContentIssueRecord> get_deduplicated_content_issues(
    const std::vector<ContentIssueRecord>& content_scan_issues, DlcLabels dlc_labels);

// The dot-separated numbers of a version text ("v1.2.3" -> 1, 2, 3), each as its decimal
// digits without leading zeros ("0" for a part without digits). Kept as digit texts so that
// a part of any length compares correctly.
std::vector<std::string> normalize_version_parts(std::string_view version_text);
// True when `candidate_version` is older than `current_version`; false when either is empty.
bool is_version_older(std::string_view candidate_version, std::string_view current_version);

}  // namespace quelvar::content
