#pragma once
// The painted parts of the knockout screen: the balance bar, the stage table's header strip and
// rows, and the history cards. Each paints what it was last given, in paintEvent, at its current
// size, so a resize repaints and asks for nothing new; a setter given what is already shown
// writes nothing. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QFrame>
#include <QString>
#include <QWidget>

#include "ui/foundation/theme.h"
#include "ui/screens/knockout/knockout_view.h"

class QLabel;

namespace quelvar::ui::knockout {

// The cell's font, made smaller (down to three quarters of its size) until the text fits: the
// gold layer's later prizes have six and more digits, and a prize cut to "160,0…" says nothing.
// Past that the caller still cuts the text.
theme::FontDescription fitted_font(const QString& text, theme::FontDescription font, double max_width);

class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // The bar's values and the pixel factors it is drawn at; whether anything changed.
    bool set_bar(std::int64_t balance, std::int64_t goal, bool gold, bool goal_unlocked);

    std::uint64_t paints() const { return paints_; }
    double fraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Key {
        std::int64_t balance = 0;
        std::int64_t goal = 1;
        bool gold = false;
        bool goal_unlocked = false;
        double asset_scale = 1.0;
        double os_dpi_scale = 1.0;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    std::uint64_t paints_ = 0;
};

// The strip of column captions above the stage rows, placed by the same boundaries.
class StandingsHeader : public QFrame {
public:
    explicit StandingsHeader(QWidget* parent = nullptr);
    bool set_headers(const std::array<std::string, 7>& headers);
    QLabel* header(std::size_t column) const { return labels_[column]; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place_labels();
    std::array<QLabel*, 7> labels_{};
};

// The stage rows. The repaint key is every drawn value, the layer colours and the table scale.
class StandingsCanvas : public QWidget {
public:
    explicit StandingsCanvas(QWidget* parent = nullptr);

    bool set_rows(const std::vector<StandingsRowView>& rows, bool gold);
    const std::vector<StandingsRowView>& rows() const { return key_.rows; }

    // For tests and the benchmark: paints made, height writes, the last paint's boundaries.
    std::uint64_t paints() const { return paints_; }
    std::uint64_t height_sets() const { return height_sets_; }
    const std::vector<int>& last_boundaries() const { return last_boundaries_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Key {
        std::vector<StandingsRowView> rows;
        bool gold = false;
        double table_scale = 1.0;
        bool operator==(const Key&) const = default;
    };
    void fit_height();

    Key key_;
    std::vector<std::array<QString, 7>> shown_cells_;  // the rows' cells as painted, cut to a display length
    std::uint64_t paints_ = 0;
    std::uint64_t height_sets_ = 0;
    std::vector<int> last_boundaries_;
};

// The finished runs as cards, newest first: the tag in its colour and the detail line beside it.
class HistoryList : public QWidget {
public:
    explicit HistoryList(QWidget* parent = nullptr);

    bool set_rows(const std::vector<HistoryRowView>& rows);
    const std::vector<HistoryRowView>& rows() const { return rows_; }
    std::uint64_t paints() const { return paints_; }
    // Where card `index` is drawn.
    QRect card_rect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_height();
    struct Shown {
        QString tag, detail;  // cut to a display length
    };
    std::vector<HistoryRowView> rows_;
    std::vector<Shown> shown_;
    double ui_scale_ = 1.0;
    std::uint64_t paints_ = 0;
};

}  // namespace quelvar::ui::knockout
