#pragma once
// The leaderboard's rows as one table view over a model of the shown records: each row's fill
// strip, rank, picture, name with its pending mark, points, restarts and time are painted, and
// its three controls (the trusted toggle, watch, report) are painted as links that the view
// hit-tests. A board of hundreds of rows then costs what the rows on screen cost, not a widget
// and a layout item for every cell. Main thread only.
#include <array>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QTableView>

#include "ui/screens/competition/competition_view.h"

class QLabel;

namespace quelvar::ui::competition_screen {

// A row's parts, in the order of the table's columns.
enum class RowPart { rank = 0, picture, name, points, restarts, time, trust, watch, report };
inline constexpr int ROW_COLUMNS = 9;

// The shown rows, ready to paint: texts as the view draws them, the fill, the picture at the
// side it is drawn at. Nothing else is kept per row.
class LeaderboardModel : public QAbstractTableModel {
public:
    // The row's fill token, its pending mark beside the name, and its picture's name.
    enum Role { FillRole = Qt::UserRole + 1, TagRole, PictureKeyRole };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the column's text (for a control, its caption; empty: none); decoration: the
    // picture, in the picture's column.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool set_headers(const std::vector<std::string>& headers);
    // Brings the rows in line with `rows`, whose previous version is `before`: rows are added or
    // dropped at the tail, and only the rows that differ are written and repainted. Pictures
    // larger than `picture_side` device pixels are kept at that side. Answers whether anything
    // was written, and whether a text changed (the columns' widths then follow).
    struct Written {
        bool any = false;
        bool texts = false;
    };
    Written set_rows(const std::vector<RowView>& rows, const std::vector<RowView>& before, int picture_side);

    struct Shown {
        std::array<QString, ROW_COLUMNS> texts;  // the picture's column has none
        QString tag;
        QColor fill;
        QString fill_token;
        QString picture_key;
        QPixmap picture;
        // The name as last elided and the room it was elided to: a repaint at the same width
        // draws it again without measuring.
        mutable int name_room = -1;
        mutable QString elided_name;
    };
    const Shown& shown(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const QStringList& headers() const { return headers_; }
    // The advances of a row's texts as the table last measured them, kept until the row is
    // written again; -1: not measured since.
    using Widths = std::array<int, ROW_COLUMNS>;
    Widths& measured_widths(int row) { return widths_[static_cast<std::size_t>(row)]; }

private:
    static Shown shown_of(const RowView& row, int picture_side);

    std::vector<Shown> rows_;
    std::vector<Widths> widths_;  // beside rows_
    QStringList headers_;
};

class LeaderboardTable : public QTableView {
public:
    explicit LeaderboardTable(QWidget* parent);

    LeaderboardModel& rows() { return model_; }
    const LeaderboardModel& rows() const { return model_; }
    // Called with the control and the row it was clicked in.
    void set_on_control(std::function<void(RowPart, int)> on_control) { on_control_ = std::move(on_control); }

    // Writes the headers, the rows and the text shown when there are none; answers whether it
    // wrote anything.
    bool set_table(const TableView& view, const std::vector<RowView>& before, int picture_side);

    // Where a row's part is drawn now, in the viewport's coordinates: a control's clickable box,
    // the picture's square, a text's cell. Empty for a row that is not there or a control the row
    // does not offer.
    QRect part_rect(int row, RowPart part) const;
    QLabel* empty_label() const { return empty_; }

    // The fonts and colours the delegate paints with.
    struct Look {
        QFont text, bold, mark, header;
        QColor muted, body, warning, link, link_hover;
        int row_height = 0;  // the strip's
        int gap = 0;         // above each strip
        int radius = 0;
        int cell_pad = 0;
        int control_height = 0;
        int control_pad = 0;
        int picture = 0;
        int picture_cell = 0;
    };
    const Look& look() const { return look_; }
    // The row and column of the control under the pointer; -1 when none.
    int hovered_row() const { return hovered_row_; }
    int hovered_column() const { return hovered_column_; }
    // The control the keyboard is on (arrows move it, Space or Enter presses it); -1 when none.
    int focused_row() const { return focused_row_; }
    int focused_column() const { return focused_column_; }
    // Drawn as under the pointer: the one under the pointer, or the keyboard's while the table has
    // the focus.
    bool highlighted(int row, int column) const;
    // Rows' texts measured for the columns' widths so far (the tests count them).
    int texts_measured() const { return texts_measured_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The control at a viewport point: its row and column, or -1s.
    std::pair<int, int> control_at(const QPoint& at) const;
    void set_hovered(int row, int column);
    bool offers(int row, int column) const;
    // The offered control `step` places from (row, column) in reading order, or in the rows above
    // or below with `by_rows`; -1s when there is none that way.
    std::pair<int, int> next_control(int row, int column, int step, bool by_rows) const;
    // The control row `row` offers nearest to `column` (the left one of two as near); -1s when it
    // offers none.
    std::pair<int, int> nearest_control(int row, int column) const;
    void set_focused(int row, int column, bool scroll);
    void repaint_control(int row, int column);
    void fit_columns(bool headers_changed);
    void place_empty_label();

    LeaderboardModel model_;
    Look look_;
    QLabel* empty_ = nullptr;
    std::function<void(RowPart, int)> on_control_;
    int hovered_row_ = -1;
    int hovered_column_ = -1;
    int pressed_row_ = -1;
    int pressed_column_ = -1;
    int focused_row_ = -1;
    int focused_column_ = -1;
    // The headers' advances, measured when they change.
    std::array<int, ROW_COLUMNS> header_widths_{};
    int texts_measured_ = 0;
};

}  // namespace quelvar::ui::competition_screen
