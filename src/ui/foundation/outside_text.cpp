#include "ui/foundation/outside_text.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quelvar::ui {
namespace {

// `count` units of `text`, one less when that would split a surrogate pair.
qsizetype whole_code_points(const QString& text, qsizetype count) {
    if (count <= 0) return 0;
    if (count >= text.size()) return text.size();
    return text.at(count - 1).isHighSurrogate() ? count - 1 : count;
}

}  // namespace

QString display_cut(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    return text.left(whole_code_points(text, std::max<qsizetype>(limit - 1, 0))) + QChar(0x2026);
}

QString head_past_width(const QString& text, const QFontMetricsF& metrics, double width) {
    const auto past = [&](qsizetype count) { return metrics.horizontalAdvance(text.left(count)) > width; };
    // From a head of average characters a little wider than the width, doubling until one
    // reaches past it; then halving the gap between the last head that did not and that one.
    const double average = std::max(1.0, metrics.averageCharWidth());
    qsizetype count = std::clamp<qsizetype>(static_cast<qsizetype>(std::max(width, 0.0) / average) + 8, 8, 1 << 20);
    qsizetype short_of = 0;  // a head known not to reach past
    qsizetype beyond = -1;   // a head known to reach past
    while (beyond < 0) {
        const qsizetype cut = whole_code_points(text, count);
        if (past(cut)) {
            beyond = cut;
        } else if (cut == text.size()) {
            return text;
        } else {
            short_of = cut;
            count = cut * 2;
        }
    }
    while (beyond - short_of > 1) {
        const qsizetype middle = whole_code_points(text, short_of + (beyond - short_of) / 2);
        if (middle <= short_of) break;  // only a surrogate pair lies between them
        (past(middle) ? beyond : short_of) = middle;
    }
    return text.left(beyond);
}

QString elide_right(const QString& text, const QFontMetrics& metrics, int width) {
    // The elision keeps the head that fits beside the ellipsis, which a head past the whole
    // width holds (the margin covers the rounding between the two metrics). A few characters
    // more keep it an elision: Qt gives a text of one character back whole.
    const QString head = head_past_width(text, QFontMetricsF(metrics), width + 2);
    const QString shown = text.left(whole_code_points(text, head.size() + 8));
    return metrics.elidedText(shown, Qt::ElideRight, width);
}

QRect available_screen_area(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QRect available_screen_area(const QWidget* widget) {
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins window_frame_margins(QWidget& window) {
    if (!window.isWindow()) return {};
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }
    window.winId();
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

QRect keep_inside(const QRect& window, const QRect& area) {
    if (area.isEmpty()) return window;
    QRect placed = window;
    if (placed.right() > area.right()) placed.moveRight(area.right());
    if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
    if (placed.left() < area.left()) placed.moveLeft(area.left());
    if (placed.top() < area.top()) placed.moveTop(area.top());
    return placed;
}

}  // namespace quelvar::ui
