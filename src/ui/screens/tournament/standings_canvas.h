#pragma once
// The solo standings: one painted row per stage and the totals row under them. It paints what
// it was last given, in paintEvent, at its current width: a resize repaints and asks for
// nothing new. Its height follows the number of rows and is set only when that changes.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "ui/screens/tournament/standings_geometry.h"

namespace quelvar::ui::tournament {

// One stage: the texts of the shown columns, in column order, and whether it is being played.
struct StandingsRowView {
    std::vector<std::string> cells;
    bool active = false;
    bool operator==(const StandingsRowView&) const = default;
};

// The totals row: its caption and the three values, already as texts.
struct StandingsTotalsView {
    std::string label;
    std::string score = "0";
    std::string restarts = "0";
    std::string time = "00:00.000";
    bool operator==(const StandingsTotalsView&) const = default;
};

struct StandingsView {
    std::vector<StandingsRowView> rows;
    StandingsTotalsView totals;
    bool operator==(const StandingsView&) const = default;
};

class StandingsCanvas : public QWidget {
public:
    explicit StandingsCanvas(QWidget* parent = nullptr);

    // Takes the rows when they differ from the ones shown, repaints and sets the height the
    // rows need when it differs; whether anything changed.
    bool set_view(const StandingsView& view);
    const StandingsView& view() const { return view_; }

    // For tests and the benchmark: paints done, height writes made, the boundaries and
    // metrics of the last paint.
    std::uint64_t paints() const { return paints_; }
    std::uint64_t height_sets() const { return height_sets_; }
    const std::vector<int>& last_boundaries() const { return last_boundaries_; }
    // The text a cell shows at the canvas's width: the view's, cut with an ellipsis where its
    // column is too narrow for it; empty for a cell the view does not have.
    QString shown_cell(std::size_t row, std::size_t column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_height();

    StandingsView view_;
    std::uint64_t paints_ = 0;
    std::uint64_t height_sets_ = 0;
    std::vector<int> last_boundaries_;
};

}  // namespace quelvar::ui::tournament
