#pragma once
// The content list's integrity and the required-content scan.
#include <functional>
#include <map>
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
    std::string actual_whitelist_hash;
    bool whitelist_integrity_ok = true;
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
