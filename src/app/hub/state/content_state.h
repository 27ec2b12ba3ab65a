#pragma once
// The content list's integrity, the required-content scan and the custom-list sync.
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "services/content/issues.h"
#include "services/whitelist/gates.h"
#include "ui/dialogs/sync_popup/sync_popup.h"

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

// One run of the list build, shared by its worker and the popup's poll: the worker writes only
// here, never into the hub, so a run still going when the hub goes reaches nothing freed. It
// writes the result and the success flag before `_sync_completed` (release), and the poll reads
// them only after it has seen the flag (acquire), so the flag publishes them.
struct WhitelistSyncRun {
    std::atomic<std::size_t> _sync_progress{0};
    std::atomic<std::size_t> _sync_total{1};
    std::atomic<bool> _sync_completed{false};
    bool _sync_success = false;
    std::string _sync_result_msg;
};

// One sync at a time: the run of the popup now shown, replaced by the next sync.
struct WhitelistSync {
    std::shared_ptr<WhitelistSyncRun> run = std::make_shared<WhitelistSyncRun>();
    // Kept after it closes until the next sync replaces it.
    QPointer<ui::SyncPopup> sync_popup;
    // The main window's developer sync button, when the window has one.
    QPointer<QWidget> btn_sync;
};

}  // namespace quelvar::app::state
