#pragma once
// What the competition history window is given to show, and what it reports: its rows (each
// submission with its outcome, its reasons and the restore controls of a hidden one), its
// strikes and its texts. Plain values, compared before anything is rebuilt.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace quelvar::ui::competition_history {

struct RestoreControlsView {
    QString status_text;  // empty: no status line
    QString button_text;
    bool button_enabled = true;
    bool operator==(const RestoreControlsView&) const = default;
};

struct HistoryRowView {
    std::string submission_id;
    QString title;             // mode | score pts | status
    QString rejection_reason;  // empty: no line
    QString hidden_reason;     // empty: no line
    std::optional<RestoreControlsView> restore;  // a hidden submission the backend may restore
    bool operator==(const HistoryRowView&) const = default;
};

struct StrikeRowView {
    QString reason;
    QString meta;         // status | created | expires ...
    bool active = false;  // a strike in force reads red
    bool operator==(const StrikeRowView&) const = default;
};

struct Texts {
    QString title, empty, strikes_title, strikes_empty, close;
    bool operator==(const Texts&) const = default;
};

struct HistoryView {
    Texts texts;
    std::vector<HistoryRowView> rows;  // newest first
    std::vector<StrikeRowView> strikes;
    bool operator==(const HistoryView&) const = default;
};

struct Callbacks {
    std::function<void(const std::string& submission_id)> restore;
    std::function<void()> close;
};

}  // namespace quelvar::ui::competition_history
