#include "ui/main_window/waiting_overlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"

namespace quelvar::ui::main_window {
namespace {

constexpr int WAITING_FONT_SIZE = 28;

bool is_player_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

WaitingOverlay::WaitingOverlay(QWidget* window) : ParentCover(window, theme::OVERLAY_BG) {
    setObjectName(qs(names::WAITING_OVERLAY));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    label_ = message_label(this, names::WAITING_LABEL, pixel_font(WAITING_FONT_SIZE, true), theme::TEXT);
    layout->addWidget(label_);
    hide();
}

void WaitingOverlay::show_text(const std::string& text) {
    label_->setText(QString::fromStdString(text));
    cover_up();
    setFocus(Qt::OtherFocusReason);
}

void WaitingOverlay::showEvent(QShowEvent* event) {
    // Input can reach a widget under the overlay without passing over it (a key goes to the
    // focus widget, code can send events): the application's filter stops it at any receiver
    // in this window while the overlay shows, and only then.
    if (!filtering_) {
        QCoreApplication::instance()->installEventFilter(this);
        filtering_ = true;
    }
    ParentCover::showEvent(event);
}

void WaitingOverlay::hideEvent(QHideEvent* event) {
    if (filtering_) {
        QCoreApplication::instance()->removeEventFilter(this);
        filtering_ = false;
    }
    ParentCover::hideEvent(event);
}

bool WaitingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (filtering_ && swallows(watched, *event)) {
        // Accepted, so that a shortcut sees its key taken and does not fire.
        event->accept();
        return true;
    }
    return ParentCover::eventFilter(watched, event);
}

bool WaitingOverlay::swallows(QObject* receiver, const QEvent& event) const {
    if (!is_player_input(event.type()) || !receiver->isWidgetType()) return false;
    const QWidget* window = parentWidget();
    const auto* widget = static_cast<const QWidget*>(receiver);
    // isAncestorOf stays inside one window: a message box over the overlay is not touched.
    return window && (widget == window || window->isAncestorOf(widget));
}

}  // namespace quelvar::ui::main_window
