#include "ui/dialogs/competition_history/competition_history_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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

void clear_layout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the layout at once, gone once the current event has returned.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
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

}  // namespace competition_history_dialog

namespace chd = competition_history_dialog;

QString restore_button_name(const std::string& submission_id) {
    return QStringLiteral("competition_history_restore_") + QString::fromStdString(submission_id);
}

QString restore_status_name(const std::string& submission_id) {
    return QStringLiteral("competition_history_restore_status_") + QString::fromStdString(submission_id);
}

CompetitionHistoryDialog::CompetitionHistoryDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    make_modal_dialog(*this, DIALOG_NAME);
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

    list_ = new QScrollArea(content_);
    list_->setObjectName(HISTORY_LIST);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFixedWidth(theme::scale(LIST_WIDTH));
    list_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") + vertical_scroll_bar_sheet());
    rows_box_ = new QWidget;
    rows_box_->setAttribute(Qt::WA_TranslucentBackground);
    rows_box_->setStyleSheet(QStringLiteral("background: transparent;"));
    rows_layout_ = new QVBoxLayout(rows_box_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    list_->setWidget(rows_box_);
    list_->viewport()->setAutoFillBackground(false);
    content_layout_->addWidget(list_, 0, Qt::AlignLeft);

    strikes_title_ = new QLabel(content_);
    strikes_title_->setObjectName(STRIKES_TITLE);
    strikes_title_->setFont(to_qfont(theme::font(12, true)));
    strikes_title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::TEXT)));
    content_layout_->addSpacing(theme::scale(12));
    content_layout_->addWidget(strikes_title_);
    content_layout_->addSpacing(theme::scale(6));

    strikes_box_ = new QWidget(content_);
    strikes_layout_ = new QVBoxLayout(strikes_box_);
    strikes_layout_->setContentsMargins(0, 0, 0, 0);
    strikes_layout_->setSpacing(0);
    content_layout_->addWidget(strikes_box_);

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
    chd::clear_layout(rows_layout_);
    const int pad = theme::scale(10);
    if (view_.rows.empty()) {
        auto* empty = chd::make_line(rows_box_, view_.texts.empty, theme::MUTED_TEXT);
        empty->setObjectName(EMPTY_LABEL);
        auto* holder = new QWidget(rows_box_);
        auto* holder_layout = new QVBoxLayout(holder);
        holder_layout->setContentsMargins(theme::scale(4), theme::scale(8), theme::scale(4), theme::scale(8));
        holder_layout->addWidget(empty);
        rows_layout_->addWidget(holder);
    }
    for (const HistoryRowView& row : view_.rows) {
        auto* panel = new Panel(rows_box_);
        auto* lines = new QVBoxLayout(panel);
        lines->setContentsMargins(pad, theme::scale(8), pad, 0);
        lines->setSpacing(0);
        lines->addWidget(chd::make_line(panel, row.title, "white", true));
        for (const auto& [text, colour] :
             {std::pair{row.rejection_reason, theme::TEXT}, std::pair{row.hidden_reason, theme::WARNING_TEXT}}) {
            if (text.isEmpty()) continue;
            lines->addSpacing(theme::scale(4));
            lines->addWidget(chd::make_line(panel, text, colour));
        }
        if (row.restore) {
            QLabel* status = chd::make_line(panel, row.restore->status_text, theme::MUTED_TEXT);
            status->setObjectName(restore_status_name(row.submission_id));
            status->setContentsMargins(0, theme::scale(4), 0, 0);
            status->setVisible(!row.restore->status_text.isEmpty());
            lines->addWidget(status);
            QPushButton* button = make_dialog_button(panel, nullptr, theme::GREEN, theme::GREEN_HOVER, 140);
            button->setObjectName(restore_button_name(row.submission_id));
            button->setText(row.restore->button_text);
            button->setEnabled(row.restore->button_enabled);
            lines->addSpacing(theme::scale(6));
            lines->addWidget(button, 0, Qt::AlignLeft);
            lines->addSpacing(theme::scale(8));
            connect(button, &QPushButton::clicked, this, [this, id = row.submission_id] {
                if (callbacks_.restore) callbacks_.restore(id);
            });
        } else {
            lines->addSpacing(theme::scale(4));
        }
        rows_layout_->addWidget(panel);
        rows_layout_->addSpacing(theme::scale(6));
    }
}

void CompetitionHistoryDialog::fill_strikes() {
    chd::clear_layout(strikes_layout_);
    const int pad = theme::scale(10);
    if (view_.strikes.empty()) {
        auto* empty = chd::make_line(strikes_box_, view_.texts.strikes_empty, theme::MUTED_TEXT);
        empty->setObjectName(STRIKES_EMPTY_LABEL);
        empty->setContentsMargins(theme::scale(4), 0, theme::scale(4), 0);
        strikes_layout_->addWidget(empty);
    }
    for (const StrikeRowView& strike : view_.strikes) {
        auto* panel = new Panel(strikes_box_);
        auto* lines = new QVBoxLayout(panel);
        lines->setContentsMargins(pad, theme::scale(8), pad, theme::scale(8));
        lines->setSpacing(theme::scale(2));
        // Short single lines: a reason name and a few dates.
        lines->addWidget(
            chd::make_line(panel, strike.reason, strike.active ? theme::RED : theme::SUBTLE_TEXT, true, false));
        lines->addWidget(chd::make_line(panel, strike.meta, theme::MUTED_TEXT, false, false));
        strikes_layout_->addWidget(panel);
        strikes_layout_->addSpacing(theme::scale(6));
    }
}

// A list that fits shows no scroll bar and no space under its last row; a longer one keeps its
// bound and scrolls.
void CompetitionHistoryDialog::fit_list() {
    const int width = list_->width() > 0 ? list_->width() : theme::scale(LIST_WIDTH);
    const int wanted = chd::height_for_width(rows_box_, width);
    const int bound = theme::scale(LIST_MAX_HEIGHT);
    if (wanted <= bound) {
        rows_layout_->setContentsMargins(0, 0, 0, 0);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setFixedHeight(std::max(wanted, theme::scale(LIST_MIN_HEIGHT)));
    } else {
        // The rows keep a gap to the bar beside them.
        rows_layout_->setContentsMargins(0, 0, theme::scale(6), 0);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list_->setFixedHeight(bound);
    }
}

void CompetitionHistoryDialog::fit_window(QWidget* root) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QLayout* outer = layout();
    outer->invalidate();
    outer->activate();
    const int width = std::max(outer->totalSizeHint().width(), theme::scale(MIN_WIDTH));
    const int wanted = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width) : outer->totalSizeHint().height();
    // Past the bound the lowest content, the close button included, lies below the window.
    const QSize size(width, std::min(wanted, theme::scale(MAX_HEIGHT)));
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

QPushButton* CompetitionHistoryDialog::restore_button(const std::string& submission_id) const {
    return rows_box_ ? rows_box_->findChild<QPushButton*>(restore_button_name(submission_id)) : nullptr;
}

QLabel* CompetitionHistoryDialog::restore_status(const std::string& submission_id) const {
    return rows_box_ ? rows_box_->findChild<QLabel*>(restore_status_name(submission_id)) : nullptr;
}

bool CompetitionHistoryDialog::set_restore_controls(const std::string& submission_id,
                                                    const RestoreControlsView& controls) {
    auto row = std::find_if(view_.rows.begin(), view_.rows.end(),
                            [&](const HistoryRowView& r) { return r.submission_id == submission_id && r.restore; });
    if (row == view_.rows.end()) return false;
    row->restore = controls;
    QPushButton* button = restore_button(submission_id);
    QLabel* status = restore_status(submission_id);
    set_text_if_changed(button, controls.button_text);
    set_enabled_if_changed(button, controls.button_enabled);
    // A status line that appears, goes or reads anew changes the row's height.
    const bool text_changed = set_text_if_changed(status, controls.status_text);
    if (set_visible_if_changed(status, !controls.status_text.isEmpty()) || text_changed) {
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
