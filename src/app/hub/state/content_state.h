#pragma once
// The content list's integrity and the required-content scan.
#include <map>
#include <optional>
#include <string>

#include <QPointer>

#include <nlohmann/json.hpp>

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
    ordered_json content_scan_issues = ordered_json::array();
    QPointer<QWidget> missing_content_dialog;
    QPointer<QWidget> missing_content_tree;
    std::map<std::string, std::string> missing_content_urls;
    bool startup_content_scan_completed = false;
};

}  // namespace quelvar::app::state
