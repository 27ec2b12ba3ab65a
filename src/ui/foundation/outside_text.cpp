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

QString display_cut_utf8(std::string_view text, qsizetype limit) {
    // No UTF-16 unit takes more than 3 bytes (a 4-byte sequence gives two), so 4 × limit bytes
    // give more than `limit` units: a sequence split at that byte lies past the cut.
    const auto bytes = static_cast<qsizetype>(std::min<std::size_t>(text.size(), 4 * static_cast<std::size_t>(limit)));
    return display_cut(QString::fromUtf8(text.data(), bytes), limit);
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
        qsizetype middle = whole_code_points(text, short_of + (beyond - short_of) / 2);
        // Halving landed inside the pair that follows the shorter head: the next boundary is past it.
        if (middle <= short_of) middle = short_of + (text.at(short_of).isHighSurrogate() ? 2 : 1);
        if (middle >= beyond) break;
        (past(middle) ? beyond : short_of) = middle;
    }
    return text.left(beyond);
}

bool wider_than(const QString& text, const QFontMetricsF& metrics, double width) {
    qsizetype count = static_cast<qsizetype>(std::max(width, 0.0) / std::max(1.0, metrics.averageCharWidth())) + 8;
    for (;; count *= 2) {
        const QString head = text.left(whole_code_points(text, count));
        if (metrics.horizontalAdvance(head) > width) return true;
        if (head.size() == text.size()) return false;
    }
}

QString elide_right(const QString& text, const QFontMetrics& metrics, int width) {
    // Eliding a head gives what eliding the whole text gives once the cut falls well inside the
    // head: nothing after it can move the cut. A head of about twice the width's worth of
    // average characters is elided, doubled until that holds: one shaping of a head or two, in
    // place of a search over heads and an elision after it.
    constexpr qsizetype margin = 8;
    const double average = std::max(1, metrics.averageCharWidth());
    for (qsizetype count = static_cast<qsizetype>(2.0 * std::max(width, 0) / average) + 2 * margin; count < text.size();
         count *= 2) {
        const QString head = text.left(whole_code_points(text, count));
        QString shown = metrics.elidedText(head, Qt::ElideRight, width);
        if (shown != head && shown.size() - 1 + margin <= head.size()) return shown;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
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
