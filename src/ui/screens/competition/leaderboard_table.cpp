/*
 * Shows the leaderboard as painted rows with clickable controls, redoing only the work a refresh
 * makes necessary. set_table passes the new records to the model, which turns each changed one
 * into a ready-to-paint record; the columns are then refitted if a text changed, and the hovered
 * and focused controls are brought up to date. Painting takes two passes: the view draws the rows'
 * strips, then the delegate draws each cell over them from the same records. Mouse and keyboard
 * both come down to a row and a control's column, and both end in the one on_control_ callback. A
 * caption is what makes a control exist: where the text is empty, nothing is drawn, hit or
 * focused.
 */
#include "ui/screens/competition/leaderboard_table.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractItemDelegate>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/foundation/button_look.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/object_names.h"

namespace quelvar::ui::competition_screen {

namespace leaderboard_table {

// The enumerator's value is the column index, so the order of RowPart, of the texts in shown_of
// and of the header titles has to stay the same.
constexpr int column_of(RowPart part) { return static_cast<int>(part); }
// Relies on the three controls being the last columns. There is no upper bound here; offers adds
// it for columns that come from arithmetic.
constexpr bool is_control(int column) { return column >= column_of(RowPart::trust); }

QString q(const std::string& text) { return QString::fromStdString(text); }

// Draws each cell's content; the row's strip is already under it (the view paints the strips).
class RowDelegate : public QAbstractItemDelegate {
public:
    explicit RowDelegate(LeaderboardTable* table) : QAbstractItemDelegate(table), table_(table) {}

    // Reads the record straight from the model rather than through data(), so painting a cell
    // makes no QVariant. The painter is shared by the cells of one paint, hence the save and
    // restore around the font, pen and hint changes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const LeaderboardTable::Look& look = table_->look();
        const LeaderboardModel::Shown& row = table_->rows().shown(index.row());
        const int column = index.column();
        // The gap belongs to the top of the cell. With a gap of 2 and a row height of 32, row 2 of
        // an unscrolled table starts at 68 and its content at 70, level with the strip from
        // paintEvent.
        const QRect content(option.rect.x(), option.rect.y() + look.gap, option.rect.width(), look.row_height);
        painter->save();
        if (column == column_of(RowPart::picture)) {
            if (!row.picture.isNull()) {
                painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
                // Fits the picture in the square without distorting it: one of 48 by 24 in a side
                // of 24 is drawn 24 by 12, centred in the cell.
                const QSize fitted = row.picture.size().scaled(look.picture, look.picture, Qt::KeepAspectRatio);
                const QRect box(QPoint(0, 0), fitted);
                painter->drawPixmap(QRect(box.translated(content.center() - box.center())), row.picture);
            }
        } else if (is_control(column)) {
            const QString& text = row.texts[static_cast<std::size_t>(column)];
            if (!text.isEmpty()) {
                const bool hovered = table_->highlighted(index.row(), column);
                painter->setFont(column == column_of(RowPart::trust) ? look.mark : look.text);
                painter->setPen(hovered ? look.link_hover : look.link);
                // Drawn in the box that control_at tests, so what is seen and what can be clicked
                // stay together.
                painter->drawText(table_->part_rect(index.row(), static_cast<RowPart>(column)), Qt::AlignCenter, text);
            }
        } else {
            const QRect cell = content.adjusted(look.cell_pad, 0, -look.cell_pad, 0);
            const QString& text = row.texts[static_cast<std::size_t>(column)];
            const bool bold = column == column_of(RowPart::rank) || column == column_of(RowPart::points);
            const QFont& font = bold ? look.bold : look.text;
            painter->setFont(font);
            painter->setPen(column == column_of(RowPart::rank) ? look.muted : look.body);
            if (column == column_of(RowPart::name) && !row.tag.isEmpty()) {
                // The mark sits after the name as a cell of its own would, and the name gives
                // way to it when the column is narrow.
                const int tag_width = QFontMetrics(look.bold).horizontalAdvance(row.tag);
                // Room for the name once the mark and two pads are taken off: a cell of 100 with a
                // mark of 30 and a pad of 6 leaves 58. A name that fills it ends at 58, the mark
                // starts at 70 and ends at 100.
                const int room = std::max(0, cell.width() - tag_width - 2 * look.cell_pad);
                const QString& name = elided_name(row, font, room);
                const int name_width = QFontMetrics(font).horizontalAdvance(name);
                painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, name);
                painter->setFont(look.bold);
                painter->setPen(look.warning);
                painter->drawText(cell.adjusted(name_width + 2 * look.cell_pad, 0, 0, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter, row.tag);
            } else if (column == column_of(RowPart::name)) {
                painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, elided_name(row, font, cell.width()));
            } else {
                // The other columns are as wide as their widest text's advance, which is rounded:
                // eliding within that width cut the widest ("2…" for rank 200, "45:44.2…").
                // The cell's margin holds what the rounding left out.
                painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
            }
        }
        painter->restore();
    }

    // Has to agree with the default section size set in the constructor, which is what fixes the
    // rows' height.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const LeaderboardTable::Look& look = table_->look();
        return {look.picture_cell, look.gap + look.row_height};
    }

private:
    // A channel title can be as long as the backend's answer: its elision costs what the cell's
    // width costs, and only when that width changed.
    static const QString& elided_name(const LeaderboardModel::Shown& row, const QFont& font, int room) {
        // The room is the cache's only key. That holds because the name is drawn in one font, and
        // because set_rows replaces the whole record when a row changes, which puts name_room back
        // to -1.
        if (row.name_room != room) {
            row.elided_name = elide_right(row.texts[column_of(RowPart::name)], QFontMetrics(font), room);
            row.name_room = room;
        }
        return row.elided_name;
    }

    // Not owned; the table is also this object's parent.
    LeaderboardTable* table_;
};

}  // namespace leaderboard_table

namespace lt = leaderboard_table;

// ---------------------------------------------------------------- the model

int LeaderboardModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children: a table model has to answer 0 for
    // them.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LeaderboardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ROW_COLUMNS; }

// The view's own painting does not come through here, as the delegate reads shown(); this is the
// model's general interface, with the extra roles giving the fill, mark and picture key as they
// were received.
QVariant LeaderboardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ROW_COLUMNS) return {};
    const Shown& row = shown(index.row());
    switch (role) {
        case Qt::DisplayRole: return row.texts[static_cast<std::size_t>(index.column())];
        case Qt::DecorationRole:
            if (index.column() == lt::column_of(RowPart::picture)) return row.picture;
            return {};
        case FillRole: return row.fill_token;
        case TagRole: return row.tag;
        case PictureKeyRole: return row.picture_key;
        default: return {};
    }
}

QVariant LeaderboardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return {};
    return headers_[section];
}

// Brings the list to exactly ROW_COLUMNS titles: missing ones become empty and surplus ones are
// dropped, so headerDataChanged can name the full range.
bool LeaderboardModel::set_headers(const std::vector<std::string>& headers) {
    QStringList texts;
    for (int i = 0; i < ROW_COLUMNS; ++i)
        texts.push_back(static_cast<std::size_t>(i) < headers.size() ? lt::q(headers[static_cast<std::size_t>(i)])
                                                                     : QString());
    // headers_ starts as an empty list, which differs from nine empty titles, so the first call
    // goes on even when no titles are given.
    if (texts == headers_) return false;
    headers_ = std::move(texts);
    emit headerDataChanged(Qt::Horizontal, 0, ROW_COLUMNS - 1);
    return count_widget_set();
}

LeaderboardModel::Shown LeaderboardModel::shown_of(const RowView& row, int picture_side) {
    // The texts are listed in RowPart order, with an empty one holding the picture's place; a
    // column added to the enum needs its text at the same position here.
    Shown shown;
    // The channel title is the backend's: a row keeps what a cell could ever show of it.
    shown.texts = {lt::q(row.rank),       QString(),       display_cut(lt::q(row.name)), lt::q(row.score),
                   lt::q(row.restarts),   lt::q(row.time), lt::q(row.trusted_mark),      lt::q(row.watch_text),
                   lt::q(row.report_text)};
    shown.tag = lt::q(row.tag);
    shown.fill_token = lt::q(row.fill);
    shown.fill = QColor::fromString(shown.fill_token);
    shown.picture_key = lt::q(row.avatar_key);
    // A picture of 96 by 48 with a side of 24 is kept as 24 by 12. A smaller one is kept as it is,
    // and a side of 0 or less turns the reduction off.
    shown.picture = row.avatar;
    // Only the side it is drawn at is kept: a caller's full-size picture would be held per row.
    if (!shown.picture.isNull() && picture_side > 0 &&
        (shown.picture.width() > picture_side || shown.picture.height() > picture_side))
        shown.picture = shown.picture.scaled(picture_side, picture_side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return shown;
}

LeaderboardModel::Written LeaderboardModel::set_rows(const std::vector<RowView>& rows,
                                                     const std::vector<RowView>& before, int picture_side) {
    // Works in three steps: drop the surplus tail, rewrite what differs in the rows both versions
    // have, then append. Each step leaves rows_ and widths_ equally long, which measured_widths
    // and fit_columns depend on.
    Written written;
    const int wanted = static_cast<int>(rows.size());
    const int had = rowCount();
    if (wanted < had) {
        // Qt needs the removal announced before the data changes and closed after it. Going from 5
        // rows to 3 announces rows 3 to 4, both ends included.
        beginRemoveRows({}, wanted, had - 1);
        rows_.erase(rows_.begin() + wanted, rows_.end());
        widths_.erase(widths_.begin() + wanted, widths_.end());
        // A board that went from hundreds of rows to a few keeps no room for the hundreds.
        if (rows_.capacity() > 4 * rows_.size() + 16) {
            // Ten rows left in room for 300 are over the limit of 56 and give the room back; 80
            // rows left are not, their limit being 336. The slack avoids a reallocation at every
            // small change in length.
            rows_.shrink_to_fit();
            widths_.shrink_to_fit();
        }
        endRemoveRows();
        // Counts as a change of texts too, since a dropped row may have held the widest text of a
        // column.
        written = {true, true};
    }
    int first_changed = -1;
    int last_changed = -1;
    for (int i = 0; i < std::min(wanted, had); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // A row is skipped only if `before` has it and it is equal; with a `before` that is empty
        // or too short, the rows it lacks are written again. `before` must therefore be the
        // version these rows were made from.
        if (at < before.size() && before[at] == rows[at]) continue;
        Shown fresh = shown_of(rows[at], picture_side);
        // Compared before the move below overwrites the old record. A new fill or picture alone
        // keeps the measured widths, so such a refresh needs no refit of the columns.
        if (fresh.texts != rows_[at].texts || fresh.tag != rows_[at].tag) {
            written.texts = true;
            widths_[at].fill(-1);
        }
        rows_[at] = std::move(fresh);
        if (first_changed < 0) first_changed = i;
        last_changed = i;
    }
    if (first_changed >= 0) {
        // One signal spans the first to the last changed row: changes in rows 2 and 9 announce 2
        // to 9, unchanged ones included. It is sent before any insertion, while the indexes still
        // refer to the rows just written.
        emit dataChanged(index(first_changed, 0), index(last_changed, ROW_COLUMNS - 1));
        written.any = true;
    }
    if (wanted > had) {
        beginInsertRows({}, had, wanted - 1);
        rows_.reserve(rows.size());
        widths_.reserve(rows.size());
        for (int i = had; i < wanted; ++i) {
            rows_.push_back(shown_of(rows[static_cast<std::size_t>(i)], picture_side));
            // emplace_back gives an array of zeros, which fit_columns would take for measured
            // widths of 0; filling it with -1 marks the texts as still to be measured.
            widths_.emplace_back().fill(-1);
        }
        endInsertRows();
        written = {true, true};
    }
    if (written.any) count_widget_set();
    return written;
}

// ---------------------------------------------------------------- the view

LeaderboardTable::LeaderboardTable(QWidget* parent) : QTableView(parent) {
    setObjectName(qs(names::ROWS));
    look_.text = to_qfont(theme::font(11));
    look_.bold = to_qfont(theme::font(11, true));
    look_.mark = to_qfont(theme::font(15));
    look_.header = to_qfont(theme::font(10, true));
    look_.muted = QColor::fromString(look_colour_css(theme::MUTED_TEXT));
    look_.body = QColor::fromString(look_colour_css(theme::TEXT));
    look_.warning = QColor::fromString(look_colour_css(theme::WARNING_TEXT));
    look_.link = QColor::fromString(look_colour_css(theme::LINK_TEXT));
    // Takes the colour set a few lines up, so it has to come after look_.body.
    look_.link_hover = look_.body;
    look_.row_height = theme::scale(32);
    look_.gap = theme::scale(2);
    look_.radius = theme::scale(4);
    look_.cell_pad = theme::scale(6);
    look_.control_height = theme::scale(26);
    look_.control_pad = theme::scale(4);
    look_.picture = theme::scale(24);
    look_.picture_cell = theme::scale(24 + 8);

    // The model has its full number of columns even without rows, so from here on the horizontal
    // header has its sections and the name's section can be addressed below.
    setModel(&model_);
    setItemDelegate(new lt::RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    // The row controls were buttons a player could tab to: the table takes the focus in their
    // place and Tab leaves it, as it left the last button.
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, Qt reports moves only while a button is held, and set_hovered would not
    // follow a free pointer.
    setMouseTracking(true);
    // A header's title starts where its column's texts start; the style's own margin on the
    // right would cut a title as wide as its column.
    setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"
                                 "QHeaderView { background: transparent; border: none; }"
                                 "QHeaderView::section { background: transparent; border: none; color: %1;"
                                 " font-weight: bold; padding: 0 0 %3 %2; }")
                      .arg(look_colour_css(theme::SUBTLE_TEXT), px(look_.cell_pad), px(theme::scale(4))));
    viewport()->setAutoFillBackground(false);

    QHeaderView* rows_header = verticalHeader();
    rows_header->hide();
    rows_header->setMinimumSectionSize(0);
    rows_header->setSectionResizeMode(QHeaderView::Fixed);
    // The same sum that the paint code takes apart again: the gap first, then the strip.
    rows_header->setDefaultSectionSize(look_.gap + look_.row_height);
    QHeaderView* columns = horizontalHeader();
    columns->setFont(look_.header);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setMinimumSectionSize(0);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    // Has to follow the call above, which sets the mode of all sections and would undo this one.
    columns->setSectionResizeMode(lt::column_of(RowPart::name), QHeaderView::Stretch);
    columns->setFixedHeight(QFontMetrics(look_.header).height() + theme::scale(4));

    // A child of the viewport, so it lies over the area of the rows and is placed in the
    // viewport's coordinates.
    empty_ = new QLabel(viewport());
    empty_->setObjectName(qs(names::EMPTY_TABLE_LABEL));
    empty_->setFont(to_qfont(theme::font(11)));
    empty_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(theme::MUTED_TEXT)));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, theme::scale(24), 0, theme::scale(24));
    // There are no titles or rows yet, so each column but the name's gets just its two pads until
    // set_table brings content.
    fit_columns(true);
}

// The order matters: the rows must be in the model before the columns are fitted and before the
// focused control is checked against what its row offers now.
bool LeaderboardTable::set_table(const TableView& view, const std::vector<RowView>& before, int picture_side) {
    const bool headers = model_.set_headers(view.headers);
    bool wrote = headers;
    wrote |= set_text_if_changed(empty_, lt::q(view.empty_text));
    wrote |= set_visible_if_changed(empty_, view.rows.empty());
    const LeaderboardModel::Written rows = model_.set_rows(view.rows, before, picture_side);
    wrote |= rows.any;
    // Added and dropped rows report changed texts as well, so the picture's column, whose width
    // depends on there being a row, is refitted with them.
    if (headers || rows.texts) fit_columns(headers);
    if (wrote) place_empty_label();
    // The hovered control may have gone with its row; the next move of the pointer finds it.
    if (rows.any) set_hovered(-1, -1);
    // The keyboard's control stays where it was while that row still offers it.
    if (rows.any && focused_row_ >= 0 && !offers(focused_row_, focused_column_)) {
        // Starting from the last control of the row before makes the search begin with the focused
        // row itself. If row 3 loses its focused control, the start is row 2's report, place 8,
        // and the first place tried is 9, row 3's trust.
        const std::pair<int, int> near =
            next_control(std::min(focused_row_, model_.rowCount()) - 1, lt::column_of(RowPart::report), 1, false);
        // No scrolling here: a refresh should not move the board under the player.
        set_focused(near.first, near.second, false);
    }
    return wrote;
}

// Each column as wide as its widest text, as a row of labels and links would be; the name's
// column takes what is left. Only the texts of rows written since the last fit are measured: one
// changed row of hundreds costs its own texts, not every row's.
void LeaderboardTable::fit_columns(bool headers_changed) {
    const QFontMetrics header(look_.header), text(look_.text), bold(look_.bold), mark(look_.mark);
    // These must be the fonts RowDelegate paints with; a font changed in one place only would give
    // columns too narrow or too wide for their texts.
    const auto metrics_of = [&](int column) -> const QFontMetrics& {
        if (column == lt::column_of(RowPart::trust)) return mark;
        if (column == lt::column_of(RowPart::rank) || column == lt::column_of(RowPart::points)) return bold;
        return text;
    };
    if (headers_changed) {
        for (int column = 0; column < ROW_COLUMNS; ++column) {
            const QString title = column < model_.headers().size() ? model_.headers()[column] : QString();
            header_widths_[static_cast<std::size_t>(column)] = header.horizontalAdvance(title);
        }
    }
    std::array<int, ROW_COLUMNS> widest{};
    for (int row = 0; row < model_.rowCount(); ++row) {
        LeaderboardModel::Widths& widths = model_.measured_widths(row);
        for (int column = 0; column < ROW_COLUMNS; ++column) {
            // The name's column stretches and the picture's has a fixed width, so their entries
            // stay at -1 and are not read.
            if (column == lt::column_of(RowPart::name) || column == lt::column_of(RowPart::picture)) continue;
            const std::size_t at = static_cast<std::size_t>(column);
            // Measured once per written row. An empty text is stored as 0, not left at -1, so it
            // is not looked at again in the next fit.
            if (widths[at] < 0) {
                const QString& value = model_.shown(row).texts[at];
                widths[at] = value.isEmpty() ? 0 : metrics_of(column).horizontalAdvance(value);
                ++texts_measured_;
            }
            widest[at] = std::max(widest[at], widths[at]);
        }
    }
    QHeaderView* columns = horizontalHeader();
    for (int column = 0; column < ROW_COLUMNS; ++column) {
        if (column == lt::column_of(RowPart::name)) continue;
        const std::size_t at = static_cast<std::size_t>(column);
        // A header keeps its margins with no title; the picture's cell is there once a row is.
        int width = header_widths_[at] + 2 * look_.cell_pad;
        if (column == lt::column_of(RowPart::picture)) {
            if (model_.rowCount() > 0) width = std::max(width, look_.picture_cell);
        } else if (widest[at] > 0) {
            // The wider of title and texts wins. With pads of 6, a title of 10 asks for 22 and a
            // widest score of 40 for 52, so the column becomes 52; a control's caption of 40 with
            // pads of 4 asks for 48.
            const int pad = lt::is_control(column) ? look_.control_pad : look_.cell_pad;
            width = std::max(width, widest[at] + 2 * pad);
        }
        // Resizing a section makes the view lay itself out again, so a width that is already right
        // is left alone.
        if (columns->sectionSize(column) != width) columns->resizeSection(column, width);
    }
}

void LeaderboardTable::place_empty_label() {
    // isVisibleTo asks whether the label would show if the table did, so it is also placed while
    // the table itself is still hidden.
    if (!empty_->isVisibleTo(this)) return;
    const int width = viewport()->width();
    // The text wraps, so its height follows from the width; this is why both a new text and a
    // resize lead here.
    empty_->setGeometry(0, look_.gap, width, empty_->heightForWidth(width));
}

void LeaderboardTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    place_empty_label();
}

// The one source of geometry for drawing controls and for hitting them. visualRect takes the
// scrolling into account, so a result is good only until the view scrolls or the columns change.
QRect LeaderboardTable::part_rect(int row, RowPart part) const {
    if (row < 0 || row >= model_.rowCount()) return {};
    const int column = lt::column_of(part);
    const QRect cell = visualRect(model_.index(row, column));
    const QRect content(cell.x(), cell.y() + look_.gap, cell.width(), look_.row_height);
    if (part == RowPart::picture) {
        const QRect square(0, 0, look_.picture, look_.picture);
        return square.translated(content.center() - square.center());
    }
    if (lt::is_control(column)) {
        // An empty rectangle contains no point, so a control that is not offered cannot be hit.
        if (model_.shown(row).texts[static_cast<std::size_t>(column)].isEmpty()) return {};
        // Centred in the strip: a height of 26 in a strip of 32 starts 3 below its top.
        return {content.x(), content.y() + (content.height() - look_.control_height) / 2, content.width(),
                look_.control_height};
    }
    return content;
}

std::pair<int, int> LeaderboardTable::control_at(const QPoint& at) const {
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (row < 0 || column < 0 || !lt::is_control(column)) return {-1, -1};
    // Being in the right cell is not enough: the gap above the strip and the margins over and
    // under the box do not belong to the control.
    if (!part_rect(row, static_cast<RowPart>(column)).contains(at)) return {-1, -1};
    return {row, column};
}

void LeaderboardTable::repaint_control(int row, int column) {
    // Takes -1s, so callers can pass their old and new positions unchecked. A row dropped in the
    // meantime gives an invalid index and so an empty rectangle.
    if (row >= 0 && column >= 0) viewport()->update(visualRect(model_.index(row, column)));
}

bool LeaderboardTable::highlighted(int row, int column) const {
    if (row == hovered_row_ && column == hovered_column_) return true;
    // Depends on hasFocus(), which is why the focus events repaint the focused control although
    // its position stays the same.
    return hasFocus() && row == focused_row_ && column == focused_column_;
}

bool LeaderboardTable::offers(int row, int column) const {
    // The range checks come first because callers probe freely: next_control asks for columns on
    // either side of the controls, and the focused position may be -1 or a row that is gone.
    return row >= 0 && row < model_.rowCount() && lt::is_control(column) && column < ROW_COLUMNS &&
           !model_.shown(row).texts[static_cast<std::size_t>(column)].isEmpty();
}

std::pair<int, int> LeaderboardTable::next_control(int row, int column, int step, bool by_rows) const {
    const int first = lt::column_of(RowPart::trust);
    const int controls = ROW_COLUMNS - first;
    if (by_rows) {
        // Rows that offer no control at all are passed over, so one arrow press can cross several
        // rows.
        for (int r = row + step; r >= 0 && r < model_.rowCount(); r += step) {
            if (offers(r, column)) return {r, column};
            // A row without that control: the nearest one it offers.
            for (int d = 1; d < controls; ++d) {
                // The left neighbour is tried before the right at each distance: from watch,
                // column 7, that is 6 and then 8. Going up to controls - 1 is enough to get from
                // one end of the controls to the other.
                if (offers(r, column - d)) return {r, column - d};
                if (offers(r, column + d)) return {r, column + d};
            }
        }
        return {-1, -1};
    }
    // Reading order: a row's controls left to right, then the next row's.
    for (int at = row * controls + (column - first) + step; at >= 0 && at < model_.rowCount() * controls; at += step) {
        // Controls are numbered through the whole table, three to a row: place 7 is row 2 and
        // column 6 + 1, its watch. Places whose control is not offered are stepped over.
        if (offers(at / controls, first + at % controls)) return {at / controls, first + at % controls};
    }
    return {-1, -1};
}

std::pair<int, int> LeaderboardTable::nearest_control(int row, int column) const {
    if (row < 0 || row >= model_.rowCount()) return {-1, -1};
    std::pair<int, int> nearest{-1, -1};
    for (int c = lt::column_of(RowPart::trust); c < ROW_COLUMNS; ++c) {
        if (!offers(row, c)) continue;
        // A strict comparison over columns in rising order keeps the left one of two as near. A
        // click beyond the last column arrives as column -1 and so picks the leftmost control
        // offered.
        if (nearest.first < 0 || std::abs(c - column) < std::abs(nearest.second - column)) nearest = {row, c};
    }
    return nearest;
}

void LeaderboardTable::set_focused(int row, int column, bool scroll) {
    if (row == focused_row_ && column == focused_column_) return;
    // The old control is repainted under its old position, so this comes before the fields change;
    // the second call is for the new one.
    repaint_control(focused_row_, focused_column_);
    focused_row_ = row;
    focused_column_ = column;
    repaint_control(focused_row_, focused_column_);
    if (scroll && row >= 0) scrollTo(model_.index(row, column));
}

void LeaderboardTable::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // A click puts the keyboard on the control it pressed; tabbing in starts at the first one
    // in view.
    if (focused_row_ < 0 && event->reason() != Qt::MouseFocusReason) {
        const int top = std::max(0, rowAt(0));
        // Starts one place before the first control of the top row, so that control is itself the
        // first one tried. An empty table finds nothing and stays at -1.
        const std::pair<int, int> first = next_control(top, lt::column_of(RowPart::trust) - 1, 1, false);
        set_focused(first.first, first.second, true);
    }
    repaint_control(focused_row_, focused_column_);
}

void LeaderboardTable::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    repaint_control(focused_row_, focused_column_);
}

void LeaderboardTable::keyPressEvent(QKeyEvent* event) {
    std::pair<int, int> to{-1, -1};
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (offers(focused_row_, focused_column_) && on_control_) {
                event->accept();
                // Nothing of the table is used after the call, so the callback is free to refresh
                // the rows.
                on_control_(static_cast<RowPart>(focused_column_), focused_row_);
                return;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Left:
            // With no control focused, the start at -1 lies outside the table and neither this
            // search nor the one by rows finds anything; the arrows then do nothing.
            to = next_control(focused_row_, focused_column_, event->key() == Qt::Key_Right ? 1 : -1, false);
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            to = next_control(focused_row_, focused_column_, event->key() == Qt::Key_Down ? 1 : -1, true);
            break;
        default: QTableView::keyPressEvent(event); return;
    }
    // Accepted even if there was nowhere to go, so that an arrow at the edge does not pass on to a
    // parent widget.
    event->accept();
    if (to.first >= 0) set_focused(to.first, to.second, true);
}

void LeaderboardTable::set_hovered(int row, int column) {
    if (row == hovered_row_ && column == hovered_column_) return;
    // Both the control left and the control entered are repainted, as highlighted() changes its
    // answer for each of them.
    repaint_control(hovered_row_, hovered_column_);
    hovered_row_ = row;
    hovered_column_ = column;
    repaint_control(hovered_row_, hovered_column_);
    if (row >= 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void LeaderboardTable::paintEvent(QPaintEvent* event) {
    const int rows = model_.rowCount();
    if (rows > 0) {
        int first = rowAt(event->rect().top());
        int last = rowAt(event->rect().bottom());
        // rowAt gives -1 below the last row. The range then widens to the top row in view or to
        // the last row, and the check in the loop ends it past the exposed area.
        if (first < 0) first = rowAt(0) < 0 ? 0 : rowAt(0);
        if (last < 0) last = rows - 1;
        // Lives only in this block: it has to be finished before QTableView::paintEvent opens its
        // own painter on the same viewport.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // A strip runs under all the columns as one piece and moves with the horizontal scroll,
        // unlike the cells, which are drawn one by one.
        const int left = -horizontalOffset();
        const int width = horizontalHeader()->length();
        for (int row = first; row <= last; ++row) {
            const int top = rowViewportPosition(row) + look_.gap;
            if (top > event->rect().bottom()) break;
            painter.setBrush(model_.shown(row).fill);
            painter.drawRoundedRect(QRectF(left, top, width, look_.row_height), look_.radius, look_.radius);
        }
    }
    // Comes last, so that the cells' contents lie on top of the strips.
    QTableView::paintEvent(event);
}

// Like a push button: a click is a press and a release on the same control.
void LeaderboardTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const std::pair<int, int> at = control_at(point);
    // A press outside the controls stores -1s, which also forgets an earlier press.
    pressed_row_ = at.first;
    pressed_column_ = at.second;
    // The keyboard goes on from what was clicked: the control, or elsewhere on a row the control
    // of that row nearest to the click.
    const std::pair<int, int> current = at.first >= 0 ? at : nearest_control(rowAt(point.y()), columnAt(point.x()));
    // Without scrolling: if the row moved now, the release would land on another control and the
    // click would be lost.
    if (current.first >= 0) set_focused(current.first, current.second, false);
    event->accept();
}

// Qt reports the second press of a quick pair as a double click; taken as a press, it lets two
// fast clicks count as two.
void LeaderboardTable::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LeaderboardTable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::pair<int, int> at = control_at(event->position().toPoint());
    // The check for a row is needed because a press and a release that both miss the controls
    // would compare equal, -1 with -1.
    const bool same = at.first >= 0 && at.first == pressed_row_ && at.second == pressed_column_;
    // Cleared before the callback runs, so the press is already over if the callback leads back
    // into the table.
    pressed_row_ = pressed_column_ = -1;
    event->accept();
    if (same && on_control_) on_control_(static_cast<RowPart>(at.second), at.first);
}

void LeaderboardTable::mouseMoveEvent(QMouseEvent* event) {
    const std::pair<int, int> at = control_at(event->position().toPoint());
    set_hovered(at.first, at.second);
    event->accept();
}

bool LeaderboardTable::viewportEvent(QEvent* event) {
    // A pointer that leaves the viewport sends no further move, so without this the last control
    // would stay highlighted.
    if (event->type() == QEvent::Leave) set_hovered(-1, -1);
    return QTableView::viewportEvent(event);
}

}  // namespace quelvar::ui::competition_screen
