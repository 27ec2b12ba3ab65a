#include "ui/foundation/dropdown_popup.h"

#include <algorithm>
#include <chrono>

#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/log/logger.h"
#include "core/values.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {
namespace {

namespace theme = quelvar::ui::theme;

// Room around the widest row text (row padding, scroll bar column, border) and around the
// rows (border and margins), unscaled.
constexpr int kHorizontalChrome = 48;
constexpr int kVerticalChrome = 16;
constexpr double kMaxWidthRatio = 1.5;
constexpr int kMaxHeight = 200;
constexpr int kRowHeight = 20;
constexpr int kRowGap = 2;  // above and below each row
constexpr int kScrollBarWidth = 12;
constexpr int kGapBelowMenu = 5;
constexpr double kOpacity = 0.97;
constexpr double kRowTooltipDelay = 0.4;

QString popup_style() {
    return QStringLiteral(
               "QFrame#dropdownFrame { background-color: %1; border: %5 solid %2; border-radius: %6; }"
               "QScrollArea#dropdownScroll, QWidget#dropdownList { background: transparent; border: none; }"
               "QPushButton#dropdownRow { background-color: %1; color: %3; border: none; border-radius: %7;"
               " text-align: left; padding: 0 %8; }"
               "QPushButton#dropdownRow:hover { background-color: %4; }")
        .arg(qs(theme::PANEL), qs(theme::BORDER), qs(theme::TEXT), qs(theme::PANEL_ALT), px(theme::scale(1)),
             px(theme::scale(6)), px(theme::scale(theme::RADIUS_SM)), px(theme::scale(theme::PAD_SM)));
}

QString scroll_bar_style(bool thumb_visible) {
    // The bar keeps its column either way: rows, border and highlight margin stay put whether the
    // list scrolls or not. Only the thumb is painted into the panel colour when nothing scrolls.
    const QString thumb = qs(thumb_visible ? theme::BTN_GRAY : theme::PANEL);
    const QString hover = qs(thumb_visible ? theme::BTN_GRAY_HOVER : theme::PANEL);
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %3; margin: 0; }"
               "QScrollBar::handle:vertical { background-color: %1; border-radius: %4; min-height: %5; }"
               "QScrollBar::handle:vertical:hover { background-color: %2; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(thumb, hover, px(theme::scale(kScrollBarWidth)), px(theme::scale(theme::RADIUS_SM)),
             px(theme::scale(kRowHeight)));
}

// A row whose value is wider than the list (which is never wider than 1.5 times its menu)
// ends in an ellipsis within its own width, rather than pushing the rows under the scroll bar
// and cutting the text off there.
class DropdownRow : public ThemedButton {
public:
    DropdownRow(const QString& value, QWidget* parent) : ThemedButton(value, parent), value_(value) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        ThemedButton::resizeEvent(event);
        const QFontMetrics metrics = fontMetrics();
        // What the row's padding takes, whatever text it shows now.
        const int padding = sizeHint().width() - metrics.horizontalAdvance(text());
        const QString shown = metrics.elidedText(value_, Qt::ElideRight, std::max(0, width() - padding));
        if (shown != text()) setText(shown);
    }

private:
    QString value_;
};

}  // namespace

PopupSize popup_size(int menu_width, int widest_text_width, int rows_height, int max_height) {
    const int needed = widest_text_width + theme::scale(kHorizontalChrome);
    const int cap = static_cast<int>(values::round_half_even(menu_width * kMaxWidthRatio));
    const int desired_height = rows_height + theme::scale(kVerticalChrome);
    return {std::min(std::max(menu_width, needed), cap), std::min(desired_height, max_height),
            desired_height > max_height};
}

DropdownPopup::DropdownPopup(QWidget* menu) : QWidget(menu, Qt::Popup | Qt::FramelessWindowHint), menu_(menu) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(kOpacity);
    setStyleSheet(popup_style());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("dropdownFrame"));
    outer->addWidget(frame_);

    // The vertical margins make up the whole vertical chrome, so a list whose rows fit shows
    // them all without scrolling.
    const int border = theme::scale(1);
    const int vertical = std::max(0, theme::scale(kVerticalChrome) - 2 * border);
    auto* frame_layout = new QVBoxLayout(frame_);
    frame_layout->setContentsMargins(theme::scale(theme::PAD_XS) - border, vertical / 2,
                                     theme::scale(theme::PAD_XS) - border, vertical - vertical / 2);

    scroll_ = new QScrollArea(frame_);
    scroll_->setObjectName(QStringLiteral("dropdownScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->viewport()->setAutoFillBackground(false);
    frame_layout->addWidget(scroll_);

    list_ = new QWidget(scroll_);
    list_->setObjectName(QStringLiteral("dropdownList"));
    list_->setAutoFillBackground(false);
    list_layout_ = new QVBoxLayout(list_);
    list_layout_->setContentsMargins(0, theme::scale(kRowGap), 0, theme::scale(kRowGap));
    list_layout_->setSpacing(theme::scale(2 * kRowGap));
    list_layout_->addStretch(1);
    scroll_->setWidget(list_);
    set_thumb_visible(false);
    QWidget::hide();
}

DropdownPopup::~DropdownPopup() = default;

void DropdownPopup::set_values(const QStringList& values) {
    values_ = values;
    clear_rows();
    if (isVisible()) {
        ensure_rows();
        place();
    }
}

void DropdownPopup::open() {
    ensure_rows();
    if (values_.isEmpty()) return;
    place();
    show();
}

void DropdownPopup::ensure_rows() {
    if (rows_built_) return;
    const auto started = std::chrono::steady_clock::now();
    rows_built_ = true;
    QFont font(QString::fromStdString(theme::font_family()));
    font.setPixelSize(theme::scale(theme::FONT_SM));
    for (int index = 0; index < values_.size(); ++index) {
        auto* row = new DropdownRow(values_[index], list_);
        row->setObjectName(QStringLiteral("dropdownRow"));
        row->setFont(font);
        row->setFlat(true);
        row->setFocusPolicy(Qt::NoFocus);
        row->setMinimumHeight(theme::scale(kRowHeight));
        connect(row, &QPushButton::clicked, this, [this, index] { choose(index); });
        list_layout_->insertWidget(index, row);
        // Rows added to a list already on screen stay hidden unless told otherwise.
        row->show();
        rows_.push_back(row);
    }
    if (!tooltip_by_label_.empty()) apply_row_tooltips();
    const double elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    logging::logger()->info("timing Dropdown lazy buttons build: items={} elapsed={:.1f}ms", values_.size(),
                            elapsed_ms);
}

void DropdownPopup::clear_rows() {
    for (const QPointer<Tooltip>& tooltip : tooltips_) delete tooltip.data();
    tooltips_.clear();
    // Later, not now: the values may change from inside a row's own click.
    for (QPushButton* row : rows_) {
        list_layout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    rows_built_ = false;
}

int DropdownPopup::widest_row_text() const {
    if (rows_.empty()) return 0;
    const QFontMetrics metrics(rows_.front()->font());
    int widest = 0;
    // The values, not the row texts: a row may show its value shortened.
    for (const QString& value : values_) widest = std::max(widest, metrics.horizontalAdvance(value));
    return widest;
}

void DropdownPopup::place() {
    if (menu_.isNull()) return;
    list_layout_->activate();
    const PopupSize size =
        popup_size(menu_->width(), widest_row_text(), list_->sizeHint().height(), theme::scale(kMaxHeight));
    set_thumb_visible(size.thumb_visible);
    const QPoint origin = menu_->mapToGlobal(QPoint(0, 0));
    setGeometry(origin.x(), origin.y() + menu_->height() + theme::scale(kGapBelowMenu), size.width, size.height);
}

void DropdownPopup::set_thumb_visible(bool visible) {
    thumb_visible_ = visible;
    scroll_->verticalScrollBar()->setStyleSheet(scroll_bar_style(visible));
}

void DropdownPopup::choose(int index) {
    // Closed first: a handler that opens a box must not find the list still holding the input.
    const auto handler = on_choose;
    QWidget::hide();
    if (handler) handler(index);
}

void DropdownPopup::set_row_tooltips(std::map<QString, QString> tooltip_by_label) {
    tooltip_by_label_ = std::move(tooltip_by_label);
    if (rows_built_) apply_row_tooltips();
}

void DropdownPopup::apply_row_tooltips() {
    for (const QPointer<Tooltip>& tooltip : tooltips_) delete tooltip.data();
    tooltips_.clear();
    const TooltipOptions options = framed_tooltip_options(kRowTooltipDelay);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        QPushButton* row = rows_[index];
        const auto found = tooltip_by_label_.find(values_[static_cast<qsizetype>(index)]);
        if (found == tooltip_by_label_.end() || found->second.isEmpty()) {
            tooltips_.emplace_back();
            continue;
        }
        tooltips_.emplace_back(new Tooltip(row, found->second, options));
    }
}

void DropdownPopup::hideEvent(QHideEvent* event) {
    // However the list closes, no row tooltip may stay behind, the one under the pointer included.
    for (const QPointer<Tooltip>& tooltip : tooltips_)
        if (!tooltip.isNull()) tooltip->dismiss();
    QWidget::hideEvent(event);
}

void DropdownPopup::mousePressEvent(QMouseEvent* event) {
    // A click on the menu while its list is open closes the list; it must not reopen it at once.
    if (!rect().contains(event->position().toPoint()) && !menu_.isNull()) {
        const QPoint on_menu = menu_->mapFromGlobal(event->globalPosition().toPoint());
        if (menu_->rect().contains(on_menu)) menu_->setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

}  // namespace quelvar::ui
