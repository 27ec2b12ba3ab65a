#include "ui/dialogs/competition_history/competition_history_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/button_look.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::competition_history {

namespace competition_history_dialog {

// A left-aligned line that wraps inside its row: its width is the row's, never its text's, so a
// long reason makes the row taller and leaves the window's width alone.
QLabel* make_line(QWidget* parent, const QString& text, std::string_view colour, bool bold = false, bool wrap = true) {
    auto* label = new QLabel(text, parent);
    label->setFont(to_qfont(theme::font(11, bold)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap) {
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(colour)));
    return label;
}

// Keeps `rows` at `count` row widgets in `box`, each 6 above the next, below `lead` (what shows
// when there are none): the rows already placed keep their places, new rows come from `make`
// at the end and the rows no longer needed go from the end. Qt searches the whole layout for a
// widget that was ever in it when it is added again and when it leaves the box, so a refresh
// that placed every row anew grew with the square of the rows.
template <typename Row, typename Make>
void place_rows(QWidget* box, QVBoxLayout* layout, QWidget* lead, std::vector<Row*>& rows, std::size_t count,
                Make&& make) {
    if (layout->count() == 0) layout->addWidget(lead);
    if (rows.size() > count) {
        // The rows move to a holder of their own while the layout is switched off (it would
        // search itself for each), and go with the holder later in one search: a click's
        // handler may be what took them, so they go once it has returned.
        auto* leaving = new QWidget(box);
        leaving->hide();
        layout->setEnabled(false);
        while (rows.size() > count) {
            delete layout->takeAt(layout->count() - 1);  // the spacing below it
            delete layout->takeAt(layout->count() - 1);
            Row* gone = rows.back();
            rows.pop_back();
            gone->hide();
            gone->setParent(leaving);
        }
        layout->setEnabled(true);
        layout->invalidate();
        leaving->deleteLater();
    }
    if (rows.size() < count) {
        // The box is hidden meanwhile: a row shown in a shown box lays the whole box out again.
        const bool shown = box->isVisible();
        if (shown) box->hide();
        while (rows.size() < count) {
            Row* row = make();
            rows.push_back(row);
            layout->addWidget(row);
            layout->addSpacing(theme::scale(6));
            row->show();
        }
        if (shown) box->show();
    }
}

// The height a box asks for at `width`, from its layout's hints.
int height_for_width(QWidget* box, int width) {
    QLayout* layout = box->layout();
    if (!layout) return box->sizeHint().height();
    layout->activate();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// Widgets added to a window already on screen are shown only by a queued call; their sizes
// count once they are, so they are shown (all but the ones hidden on purpose) before measuring.
void show_added(QWidget* box) {
    if (!box->testAttribute(Qt::WA_WState_ExplicitShowHide)) box->show();
    for (QWidget* child : box->findChildren<QWidget*>()) {
        if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
        child->ensurePolished();
    }
}

QRect root_client(QWidget* root) { return {root->mapToGlobal(QPoint(0, 0)), root->size()}; }

// The strikes' frame asks for the width of its rows, and of the bar beside them while it shows;
// the rows take the width they are given and wrap their lines in it, so the window keeps the
// submissions' width. Its height is the one the window leaves it (fit_strikes), never its rows'
// own.
class StrikesList : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return {rows_width(), minimumHeight()}; }
    QSize minimumSizeHint() const override { return {rows_width(), 0}; }

private:
    int rows_width() const {
        const QWidget* box = widget();
        int width = box ? box->sizeHint().width() : 0;
        if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) width += verticalScrollBar()->sizeHint().width();
        return width;
    }
};

// A frame that scrolls vertically in the window's ground: the rows paint their panels on it.
template <typename Area>
Area* make_list(QWidget* parent, const char* name, QWidget* box) {
    auto* list = new Area(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's own sheet, not the list's, which would reach every row.
    list->verticalScrollBar()->setStyleSheet(vertical_scroll_bar_sheet());
    list->setWidget(box);
    // The box that setWidget fills is cleared here, not by a sheet of its own.
    box->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// A list that scrolls keeps its rows a gap away from the bar beside them.
void show_bar(QScrollArea* list, QLayout* rows, bool shown) {
    rows->setContentsMargins(0, 0, shown ? theme::scale(6) : 0, 0);
    list->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

}  // namespace competition_history_dialog

namespace chd = competition_history_dialog;

QString history_row_name(const std::string& submission_id) {
    return QStringLiteral("competition_history_row_") + QString::fromStdString(submission_id);
}

CompetitionHistoryDialog::CompetitionHistoryDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    make_modal_dialog(*this, DIALOG_NAME);
    // The window's ground by its palette in place of the dialogs' style sheet: a sheet's rules
    // reach every widget inside, and polishing hundreds of rows by them cost more than the rest
    // of the window's first display. No sheet lies above the rows (see build_content).
    setStyleSheet(QString());
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(qs(theme::BG)));
    setPalette(ground);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    loading_ = new QWidget(this);
    auto* loading_layout = new QVBoxLayout(loading_);
    // Centred in the small window: the window's height, not a margin, decides where it sits.
    loading_layout->setContentsMargins(theme::scale(16), 0, theme::scale(16), 0);
    auto* dots = new QLabel(QStringLiteral("..."), loading_);
    dots->setObjectName(LOADING_LABEL);
    dots->setAlignment(Qt::AlignCenter);
    dots->setFont(to_qfont(theme::font(12)));
    dots->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::MUTED_TEXT)));
    loading_layout->addWidget(dots);
    outer->addWidget(loading_);
}

CompetitionHistoryDialog::~CompetitionHistoryDialog() = default;

void CompetitionHistoryDialog::set_title(const QString& title) {
    if (windowTitle() != title) setWindowTitle(title);
}

void CompetitionHistoryDialog::show_loading(QWidget* root) {
    const QSize size(theme::scale(LOADING_WIDTH), theme::scale(LOADING_HEIGHT));
    setFixedSize(size);
    if (root) setGeometry(centred_dialog_geometry(size, chd::root_client(root)));
    show();
}

void CompetitionHistoryDialog::build_content() {
    content_ = new QWidget(this);
    content_layout_ = new QVBoxLayout(content_);
    const int margin = theme::scale(16);
    content_layout_->setContentsMargins(margin, margin, margin, margin);
    content_layout_->setSpacing(0);

    rows_box_ = new QWidget;
    rows_layout_ = new QVBoxLayout(rows_box_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    empty_label_ = chd::make_line(rows_box_, QString(), theme::MUTED_TEXT);
    empty_label_->setObjectName(EMPTY_LABEL);
    empty_holder_ = new QWidget(rows_box_);
    auto* holder_layout = new QVBoxLayout(empty_holder_);
    holder_layout->setContentsMargins(theme::scale(4), theme::scale(8), theme::scale(4), theme::scale(8));
    holder_layout->addWidget(empty_label_);
    list_ = chd::make_list<QScrollArea>(content_, HISTORY_LIST, rows_box_);
    list_->setFixedWidth(theme::scale(LIST_WIDTH));
    content_layout_->addWidget(list_, 0, Qt::AlignLeft);

    strikes_title_ = new QLabel(content_);
    strikes_title_->setObjectName(STRIKES_TITLE);
    strikes_title_->setFont(to_qfont(theme::font(12, true)));
    strikes_title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::TEXT)));
    content_layout_->addSpacing(theme::scale(12));
    content_layout_->addWidget(strikes_title_);
    content_layout_->addSpacing(theme::scale(6));

    strikes_box_ = new QWidget;
    strikes_layout_ = new QVBoxLayout(strikes_box_);
    strikes_layout_->setContentsMargins(0, 0, 0, 0);
    strikes_layout_->setSpacing(0);
    strikes_empty_label_ = chd::make_line(strikes_box_, QString(), theme::MUTED_TEXT);
    strikes_empty_label_->setObjectName(STRIKES_EMPTY_LABEL);
    strikes_empty_label_->setContentsMargins(theme::scale(4), 0, theme::scale(4), 0);
    strikes_list_ = chd::make_list<chd::StrikesList>(content_, STRIKES_LIST, strikes_box_);
    strikes_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_layout_->addWidget(strikes_list_);

    close_button_ = make_dialog_button(content_, CLOSE_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 112);
    content_layout_->addSpacing(theme::scale(12));
    content_layout_->addWidget(close_button_, 0, Qt::AlignRight);
    connect(close_button_, &QPushButton::clicked, this, [this] {
        if (callbacks_.close) callbacks_.close();
    });

    layout()->removeWidget(loading_);
    loading_->hide();
    loading_->deleteLater();
    loading_ = nullptr;
    layout()->addWidget(content_);
}

void CompetitionHistoryDialog::fill_rows() {
    set_text_if_changed(empty_label_, view_.texts.empty);
    empty_holder_->setVisible(view_.rows.empty());
    chd::place_rows(rows_box_, rows_layout_, empty_holder_, history_rows_, view_.rows.size(), [this] {
        auto* row = new HistoryRow(rows_box_);
        row->set_on_restore([this](const std::string& id) {
            if (callbacks_.restore) callbacks_.restore(id);
        });
        return row;
    });
    for (std::size_t i = 0; i < view_.rows.size(); ++i) {
        history_rows_[i]->setObjectName(history_row_name(view_.rows[i].submission_id));
        history_rows_[i]->set_row(view_.rows[i]);
    }
}

void CompetitionHistoryDialog::fill_strikes() {
    set_text_if_changed(strikes_empty_label_, view_.texts.strikes_empty);
    strikes_empty_label_->setVisible(view_.strikes.empty());
    chd::place_rows(strikes_box_, strikes_layout_, strikes_empty_label_, strike_rows_, view_.strikes.size(),
                    [this] { return new StrikeRow(strikes_box_); });
    for (std::size_t i = 0; i < view_.strikes.size(); ++i) strike_rows_[i]->set_strike(view_.strikes[i]);
}

// A list that fits shows no scroll bar and no space under its last row; a longer one keeps its
// bound and scrolls.
void CompetitionHistoryDialog::fit_list() {
    const int width = list_->width() > 0 ? list_->width() : theme::scale(LIST_WIDTH);
    const int wanted = chd::height_for_width(rows_box_, width);
    const int bound = theme::scale(LIST_MAX_HEIGHT);
    chd::show_bar(list_, rows_layout_, wanted > bound);
    list_->setFixedHeight(wanted > bound ? bound : std::max(wanted, theme::scale(LIST_MIN_HEIGHT)));
}

// Strikes that fit show whole, with no bar. Past the window's bound they keep the height the
// rest leaves them and scroll: a layout given less than its rows ask shares the shortfall out
// among them, and every strike was cut through its lines. `excess` is how far the window's
// content, the strikes as high as they are now, reaches past the bound, and `width` the width
// the window gives the strikes; answers whether their bar came or went.
bool CompetitionHistoryDialog::fit_strikes(int excess, int width) {
    const int shown = strikes_list_->minimumHeight();
    const bool bar = strikes_list_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const int viewport = width - (bar ? strikes_list_->verticalScrollBar()->sizeHint().width() : 0);
    const int full = chd::height_for_width(strikes_box_, std::max(viewport, 1));
    const int over = excess - shown + full;
    int height = full;
    if (over > 0) {
        // Never lower than its tallest row, which then still shows whole once scrolled to: each
        // row's height as narrow as the bar beside them leaves it, where its lines wrap the most.
        const int narrowest = width - strikes_list_->verticalScrollBar()->sizeHint().width() - theme::scale(6);
        int tallest = 0;
        for (const StrikeRow* row : strike_rows_) tallest = std::max(tallest, row->heightForWidth(narrowest));
        height = std::max(full - over, tallest);
    }
    const bool scrolls = height < full;
    chd::show_bar(strikes_list_, strikes_layout_, scrolls);
    strikes_list_->setFixedHeight(height);
    return scrolls != bar;
}

void CompetitionHistoryDialog::fit_window(QWidget* root) {
    // The window learns its content's new hints only once the layouts inside have run, which
    // their queued requests do after this: measured before, a window whose strikes changed in
    // number kept the old height, and one grown by them grew past its bound when they came.
    strikes_layout_->activate();
    content_layout_->activate();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QLayout* outer = layout();
    const auto measure = [&] {
        outer->invalidate();
        outer->activate();
        const int width = std::max(outer->totalSizeHint().width(), theme::scale(MIN_WIDTH));
        return QSize(width,
                     outer->hasHeightForWidth() ? outer->totalHeightForWidth(width) : outer->totalSizeHint().height());
    };
    const int bound = theme::scale(MAX_HEIGHT);
    QSize wanted = measure();
    const QMargins margins = content_layout_->contentsMargins();
    const int strikes_before = strikes_list_->minimumHeight();
    if (fit_strikes(wanted.height() - bound, wanted.width() - margins.left() - margins.right())) {
        // A bar beside the strikes may make their rows taller where it narrows them.
        strikes_layout_->activate();
        content_layout_->activate();
        wanted = measure();
    } else {
        // Their frame is as high as it is told: the content grows by what it grew.
        wanted.rheight() += strikes_list_->minimumHeight() - strikes_before;
    }
    // The content reaches past the bound only where the strikes could not give up enough and
    // keep one row whole: the lowest content, the close button included, then lies below.
    const QSize size(wanted.width(), std::min(wanted.height(), bound));
    setFixedSize(size);
    if (root) {
        setGeometry(centred_dialog_geometry(size, chd::root_client(root)));
    } else {
        resize(size);
    }
}

void CompetitionHistoryDialog::set_view(const HistoryView& view, QWidget* root) {
    const bool first = is_loading();
    if (!first && view == view_) return;
    const bool rows_changed = first || view.rows != view_.rows || view.texts.empty != view_.texts.empty;
    const bool strikes_changed =
        first || view.strikes != view_.strikes || view.texts.strikes_empty != view_.texts.strikes_empty;
    if (first) build_content();
    view_ = view;
    set_text_if_changed(strikes_title_, view_.texts.strikes_title);
    set_text_if_changed(close_button_, view_.texts.close);
    if (rows_changed) fill_rows();
    if (strikes_changed) fill_strikes();
    if (isVisible()) chd::show_added(content_);
    fit_list();
    fit_window(root);
}

HistoryRow* CompetitionHistoryDialog::history_row(const std::string& submission_id) const {
    for (HistoryRow* row : history_rows_) {
        if (row->row().submission_id == submission_id) return row;
    }
    return nullptr;
}

std::optional<RestoreControlsView> CompetitionHistoryDialog::restore_controls(const std::string& submission_id) const {
    const HistoryRow* row = history_row(submission_id);
    return row ? row->row().restore : std::nullopt;
}

bool CompetitionHistoryDialog::set_restore_controls(const std::string& submission_id,
                                                    const RestoreControlsView& controls) {
    auto shown = std::find_if(view_.rows.begin(), view_.rows.end(),
                              [&](const HistoryRowView& r) { return r.submission_id == submission_id && r.restore; });
    if (shown == view_.rows.end()) return false;
    shown->restore = controls;
    HistoryRow* row = history_rows_[static_cast<std::size_t>(shown - view_.rows.begin())];
    // A status line that appears, goes or reads anew may change the row's height.
    if (row->set_restore_controls(controls)) {
        fit_list();
        fit_window(nullptr);
    }
    return true;
}

void CompetitionHistoryDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (callbacks_.close) callbacks_.close();
}

void CompetitionHistoryDialog::reject() {
    if (callbacks_.close) callbacks_.close();
}

}  // namespace quelvar::ui::competition_history
