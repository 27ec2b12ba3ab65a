#pragma once
// The competition history window as a player reads and clicks it: the lines its rows paint, top
// to bottom, and a click on a row's restore button where it is painted.
#include <string>
#include <vector>

#include <QScrollArea>
#include <QTest>

#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"

namespace quelvar::testing::history_window {

namespace ch = quelvar::ui::competition_history;

inline std::vector<std::string> list_lines(const ch::CompetitionHistoryDialog& dialog) {
    std::vector<std::string> lines;
    for (const ch::HistoryRow* row : dialog.history_rows()) {
        if (!row->isVisibleTo(&dialog)) continue;
        for (const QString& line : row->lines()) lines.push_back(line.toStdString());
    }
    return lines;
}

// Scrolled into sight first, then pressed and released at the button's middle through the
// window, as the pointer would; false when no row of that id has a button.
inline bool click_restore(ch::CompetitionHistoryDialog& dialog, const std::string& submission_id) {
    ch::HistoryRow* row = dialog.history_row(submission_id);
    if (!row || row->restore_button_rect().isEmpty()) return false;
    dialog.history_list()->ensureWidgetVisible(row, 0, 0);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->restore_button_rect().center());
    return true;
}

}  // namespace quelvar::testing::history_window
