#pragma once
// The decisions of the required-content gates: which selections share a cached answer, which
// triggers force a fresh look, whether the mode-entry scan runs now, and the scan's log line.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/content/checks.h"

namespace quelvar::whitelist {

using content::ContentIssueRecord;
using ordered_json = content::ordered_json;

// (car id, track id, layout id, weather id), each trimmed; empty for a missing row or column.
using SelectionKey = std::array<std::string, 4>;
SelectionKey get_selection_key(const ordered_json& selection);

// The dialog's refresh and the three starts look afresh; everything else may use the cache.
bool is_forcing_trigger(std::string_view trigger);

// The modes whose first entry scans the whole list: "tournament" and "high_stakes" (normalised).
bool should_trigger_deferred_content_scan_for_mode(std::string_view normalized_mode);

enum class DeferredScanStep {
    already_done,  // the mode-entry scan has run in this run of the program
    postponed,     // the overlay set-up is not finished: the next entry schedules again
    mode_left,     // the player left the mode within the wait
    run,           // mark it done, then run the gate
};
DeferredScanStep decide_deferred_content_scan(bool completed, bool overlay_setup_completed, bool overlay_gate_active,
                                              std::string_view current_mode, std::string_view scheduled_mode);

// "Content scan passed: ..." or "Content scan found missing content: ..." with the counts.
std::string content_scan_log_line(const content::ContentScanResult& result, std::string_view trigger);

// Answers of the selection check, one per selection key. Look-ups hand out copies, so that a
// caller cannot change what the next look-up sees.
class SelectionContentCache {
public:
    using Validate = std::function<std::vector<ContentIssueRecord>(const ordered_json& selection)>;

    // Empty for anything that is not a non-empty record (nothing is scanned or stored). With
    // `force` false a stored answer is returned without a scan.
    std::vector<ContentIssueRecord> get(const ordered_json& selection, bool force, const Validate& validate);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::map<SelectionKey, std::vector<ContentIssueRecord>> entries_;
};

}  // namespace quelvar::whitelist
