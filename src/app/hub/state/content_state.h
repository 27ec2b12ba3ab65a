#pragma once
// The content list's integrity and the required-content scan.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "services/content/issues.h"
#include "services/whitelist/gates.h"

class QWidget;

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Content {
    // The shipped list; the active one is the tournament's `pool`. In list mode "default" both
    // hold the same rows.
    ordered_json default_pool = ordered_json::object();
    std::string actual_whitelist_hash;
    bool whitelist_integrity_ok = true;
    // Absent until the first refresh, and then read as true.
    std::optional<bool> whitelist_plus_integrity_ok;
    bool content_scan_ok = true;
    ordered_json content_scan_missing = ordered_json::object();
    std::vector<content::ContentIssueRecord> content_scan_issues;
    QPointer<QWidget> missing_content_dialog;
    QPointer<QWidget> missing_content_tree;
    std::map<std::string, std::string> missing_content_urls;
    bool startup_content_scan_completed = false;
    // What the missing-content dialog's refresh runs (empty: nothing stored), and whether one runs.
    std::function<bool()> missing_content_refresh_callback;
    bool _missing_content_refreshing = false;
    whitelist::SelectionContentCache _selection_content_issues_cache;
};

}  // namespace quelvar::app::state
