#pragma once
// Texts the program does not write itself (a server's reasons, notes and titles, mods' names,
// stored records, paths) can be as long as their source allows. What a widget shows of one is
// bounded here: a display length cut before it is laid out, an elision whose cost follows the
// width it fills rather than the text's length, and the screen area a window must stay inside.
// Nothing stored or sent is cut: only what is shown. Widgets: main thread only.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string_view>

class QWidget;

namespace quelvar::ui {

// The most of an outside text a widget lays out: a path of 4,096 bytes stays whole, and what
// lies past it could never be seen in any window the program opens.
inline constexpr qsizetype DISPLAY_TEXT_LIMIT = 5000;
// The most of a backend's text that is never a path (a reason, a status, a note, a channel's
// title) a line lays out: a thousand characters fill many lines of any window that shows one.
inline constexpr qsizetype BACKEND_TEXT_LIMIT = 1000;

// `text` when it has at most `limit` UTF-16 units; else its head, cut by whole code points,
// followed by an ellipsis.
QString display_cut(const QString& text, qsizetype limit = DISPLAY_TEXT_LIMIT);
// display_cut of the UTF-8 `text`, converting only the bytes that can reach the cut.
QString display_cut_utf8(std::string_view text, qsizetype limit = DISPLAY_TEXT_LIMIT);

// The shortest head of `text` (whole code points) that is wider than `width` in `metrics`, or
// the whole text when it is not. Every head after it is at least as wide, so cutting or eliding
// the head to `width` keeps what cutting or eliding the whole text keeps, and costs what the
// width costs: heads of doubling length are measured until one is too wide.
QString head_past_width(const QString& text, const QFontMetricsF& metrics, double width);

// Whether `text` is wider than `width` in `metrics`, at a cost that follows the width: heads of
// doubling length, from one a little wider than the width in average characters, are measured
// until one is wider or the text ends.
bool wider_than(const QString& text, const QFontMetricsF& metrics, double width);

// QFontMetrics::elidedText(text, Qt::ElideRight, width) at a cost that follows `width`, not
// the text's length.
QString elide_right(const QString& text, const QFontMetrics& metrics, int width);

// The available geometry (the screen less its panels) of the screen that holds `point`, else
// of the primary screen; empty without a screen.
QRect available_screen_area(QPoint point);
// The same for the screen `widget` is on (its window's), else the primary screen's.
QRect available_screen_area(const QWidget* widget);

// The frame the window system draws around the top-level `window`, none where it draws none.
// A window that has no native window yet is given one, still hidden, so that its frame is known
// before it is placed.
QMargins window_frame_margins(QWidget& window);

// `window` moved the least that puts it inside `area`; a window larger than the area in a
// direction starts at the area's left or top edge. An empty area leaves it where it is.
QRect keep_inside(const QRect& window, const QRect& area);

}  // namespace quelvar::ui
