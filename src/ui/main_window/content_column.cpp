#include "ui/main_window/content_column.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"

namespace quelvar::ui::main_window {
namespace {

constexpr int PLACEHOLDER_FONT_SIZE = 26;

int bar_height(const QWidget& bar) {
    if (bar.minimumHeight() == bar.maximumHeight()) return bar.minimumHeight();
    return bar.sizeHint().height();
}

// Activates every layout of `root` and below, parents first: a parent's layout gives its
// children their sizes, and theirs follow in the resize it sends them.
void activate_layouts(QWidget& root) {
    root.ensurePolished();
    if (QLayout* layout = root.layout()) layout->activate();
    for (QWidget* child : root.findChildren<QWidget*>())
        if (QLayout* layout = child->layout()) layout->activate();
}

// Only the pending layout requests are delivered: input, timers and deferred deletions stay
// queued for the event loop.
void deliver_layout_requests() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

}  // namespace

PlaceholderPage::PlaceholderPage(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::PLACEHOLDER_PAGE));
    fill_background(*this, theme::BG);
    auto* layout = new QVBoxLayout(this);
    const int margin = theme::scale(theme::PAD_XL);
    layout->setContentsMargins(margin, margin, margin, margin);
    label_ = message_label(this, names::PLACEHOLDER_LABEL, pixel_font(PLACEHOLDER_FONT_SIZE, true), theme::SUBTLE_TEXT);
    layout->addWidget(label_);
}

void PlaceholderPage::set_top_inset(int inset) {
    const int margin = theme::scale(theme::PAD_XL);
    const QMargins wanted(margin, margin + inset, margin, margin);
    if (layout()->contentsMargins() == wanted) return;
    layout()->setContentsMargins(wanted);
    layout()->activate();
}

void PlaceholderPage::set_text(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (label_->text() != shown) label_->setText(shown);
}

ContentColumn::ContentColumn(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::CONTENT_PANEL));
    fill_background(*this, theme::BG);
    placeholder_ = new PlaceholderPage(this);
    placeholder_->hide();
}

void ContentColumn::add_screen(const std::string& id, QWidget* screen) {
    if (!screen || screens_.find(id) != screens_.end()) return;
    if (screen->parentWidget() != this) screen->setParent(this);
    // Opaque in the window colour: a screen on top spares Qt the painting of those below.
    fill_background(*screen, theme::BG);
    screen->setGeometry(rect());
    screen->show();
    screen->lower();
    screens_.emplace(id, screen);
    lowered_[id] = true;
}

QWidget* ContentColumn::screen(std::string_view id) const {
    const auto found = screens_.find(id);
    return found == screens_.end() ? nullptr : found->second.data();
}

void ContentColumn::raise(std::string_view id) {
    QWidget* target = screen(id);
    if (!target) return;
    target->raise();
    lowered_.find(id)->second = false;
}

void ContentColumn::lower(std::string_view id) {
    QWidget* target = screen(id);
    if (!target) return;
    target->lower();
    lowered_.find(id)->second = true;
}

bool ContentColumn::is_raised(std::string_view id) const {
    const QWidget* target = screen(id);
    if (!target || lowered_.find(id)->second) return false;
    const auto is_screen = [this](const QObject* child) {
        return std::any_of(screens_.begin(), screens_.end(),
                           [child](const auto& entry) { return entry.second.data() == child; });
    };
    // Children are kept in stacking order, the topmost last.
    const QObjectList& stack = children();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it == placeholder_ && placeholder_shown()) return false;
        if (is_screen(*it)) return *it == target;
    }
    return false;
}

void ContentColumn::show_placeholder() {
    place_placeholder();
    placeholder_->show();
    placeholder_->raise();
    if (top_bar_shown()) top_bar_->raise();
}

void ContentColumn::hide_placeholder() { placeholder_->hide(); }

bool ContentColumn::placeholder_shown() const { return !placeholder_->isHidden(); }

void ContentColumn::set_top_bar(QWidget* bar) {
    if (top_bar_ == bar) return;
    if (top_bar_) top_bar_->hide();
    top_bar_ = bar;
    if (!bar) return;
    if (bar->parentWidget() != this) bar->setParent(this);
    bar->hide();
}

void ContentColumn::show_top_bar() {
    if (!top_bar_) return;
    if (top_bar_->isHidden()) {
        place_top_bar();
        top_bar_->show();
        place_placeholder();
    }
    top_bar_->raise();
}

void ContentColumn::hide_top_bar() {
    if (!top_bar_) return;
    top_bar_->hide();
    place_placeholder();
}

bool ContentColumn::top_bar_shown() const { return top_bar_ && !top_bar_->isHidden(); }

TransitionCover* ContentColumn::show_cover() {
    if (!cover_) cover_ = new TransitionCover(this);
    cover_->cover_up();
    return cover_.data();
}

void ContentColumn::raise_cover() {
    if (cover_shown()) cover_->raise();
}

void ContentColumn::hide_cover() {
    if (cover_) cover_->hide();
}

bool ContentColumn::cover_shown() const { return cover_ && cover_->covering(); }

void ContentColumn::redraw_under_cover(std::string_view screen_id) {
    if (redrawing_) return;
    redrawing_ = true;
    const auto reset = qScopeGuard([this] { redrawing_ = false; });

    QWidget* target = screen_id.empty() ? nullptr : screen(screen_id);
    const auto lift = [this, target, screen_id] {
        if (target) raise(screen_id);
        raise_cover();
    };
    lift();
    deliver_layout_requests();
    if (target) activate_layouts(*target);
    // Layout passes post further requests of their own; one more round takes those too.
    deliver_layout_requests();
    if (target) target->repaint();
    if (cover_shown()) cover_->repaint();
    // Whatever ran meanwhile must not leave the screen above the cover.
    lift();
}

void ContentColumn::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    for (const auto& [id, screen] : screens_)
        if (screen) screen->setGeometry(rect());
    if (top_bar_shown()) place_top_bar();
    place_placeholder();
}

void ContentColumn::place_top_bar() { top_bar_->setGeometry(0, 0, width(), bar_height(*top_bar_)); }

// The page covers the whole column, so the screens lowered under it cannot show through the
// bar's strip; under a shown bar its text keeps the bar's height free, as the screens do.
void ContentColumn::place_placeholder() {
    placeholder_->setGeometry(rect());
    placeholder_->set_top_inset(top_bar_shown() ? bar_height(*top_bar_) : 0);
}

}  // namespace quelvar::ui::main_window
