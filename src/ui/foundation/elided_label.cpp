#include "ui/foundation/elided_label.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include "ui/foundation/outside_text.h"
#include "ui/foundation/set_if_changed.h"

namespace quelvar::ui {
namespace {

// Without a screen to go by, the width a long text asks for stops here.
constexpr int NATURAL_WIDTH_LIMIT = 4096;

bool is_line_break(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QString with_breaks_as(const QString& text, QChar replacement) {
    QString out = text;
    for (QChar& c : out)
        if (is_line_break(c)) c = replacement;
    return out;
}

// The segment with the blanks and the break it ended on taken off its end.
QString without_trailing_blanks(QString segment) {
    while (!segment.isEmpty() && (segment.back().isSpace() || is_line_break(segment.back()))) segment.chop(1);
    return segment;
}

// `count` units of `text`, one less when that would split a surrogate pair.
qsizetype whole_code_points(const QString& text, qsizetype count) {
    if (count >= text.size()) return text.size();
    return count > 0 && text.at(count - 1).isHighSurrogate() ? count - 1 : count;
}

// What an elision keeps must end this many units before the end of the head it was made from:
// past that, nothing after the head can move it.
constexpr qsizetype ELISION_MARGIN = 8;

// Whether `shown` (elidedText of `head`) ends its head's elision well inside `head`, where
// the rest of the text it was taken from cannot change it.
bool elided_inside(const QString& shown, const QString& head) {
    return shown != head && shown.size() - 1 + ELISION_MARGIN <= head.size();
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent, int max_lines) : QLabel(parent), max_lines_(std::max(1, max_lines)) {
    setTextFormat(Qt::PlainText);
    if (max_lines_ > 1) {
        setWordWrap(true);
    } else {
        // The room comes from the layout; the text never widens it.
        QSizePolicy policy = sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        setSizePolicy(policy);
    }
}

bool ElidedLabel::set_full_text(const QString& text) {
    QString cut = display_cut(text);
    if (cut == full_) return false;
    full_ = std::move(cut);
    natural_width_ = -1;
    refit(true);
    // The width asked for follows the whole text even where the shown head stays the same.
    updateGeometry();
    return count_widget_set();
}

QSize ElidedLabel::sizeHint() const {
    if (max_lines_ > 1) {
        if (!elided()) return QLabel::sizeHint();
        // What it shows was cut to the room it was given: it asks for that room and the height
        // of its lines there, not for a wrapping of its cut text that it never shows.
        const int extra = width() - contentsRect().width() + 2 * margin();
        return {fitted_room_ + extra, heightForWidth(QWIDGETSIZE_MAX)};
    }
    const QSize shown = QLabel::sizeHint();
    if (!elided()) return shown;
    // A centred label is laid out at its hint's width: the whole text's, so that it gets all
    // the room there is before it elides.
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    return {std::max(shown.width(), natural_width() + extra), shown.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    if (max_lines_ > 1) {
        if (!elided()) return QLabel::minimumSizeHint();
        // Its lines never wrap again at their own width: that is the height of one per line.
        return {0, heightForWidth(QWIDGETSIZE_MAX)};
    }
    return {0, QLabel::minimumSizeHint().height()};
}

int ElidedLabel::heightForWidth(int width) const {
    if (!wordWrap()) return QLabel::heightForWidth(width);
    // A layout pass asks for the same widths several times, and each time the label lays its
    // text out anew; the answer follows from what is asked here, so it is kept for it.
    HeightQuery query{width,    text(),      font(),       contentsMargins(), margin(),
                      indent(), alignment(), frameWidth(), minimumSize(),     layoutDirection()};
    for (const auto& [asked, height] : heights_)
        if (asked == query) return height;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() >= 4) heights_.erase(heights_.begin());
    heights_.emplace_back(std::move(query), height);
    return height;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit(false);
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        natural_width_ = -1;
        refit(true);
    }
}

int ElidedLabel::room() const { return std::max(0, contentsRect().width() - 2 * margin()); }

int ElidedLabel::natural_width() const {
    if (natural_width_ < 0) {
        // No room a label is given is wider than its screen: past that, the width asked for
        // stops, and so does what measuring it costs.
        const QRect screen = available_screen_area(this);
        const int limit = screen.isEmpty() ? NATURAL_WIDTH_LIMIT : screen.width();
        const QFontMetricsF metrics(font());
        const QString flat = with_breaks_as(full_, u' ');
        natural_width_ = wider_than(flat, metrics, limit)
                             ? limit
                             : std::min(limit, static_cast<int>(std::ceil(metrics.horizontalAdvance(flat))));
    }
    return natural_width_;
}

void ElidedLabel::refit(bool force) {
    const int width = room();
    if (!force && width == fitted_room_) return;
    fitted_room_ = width;
    const QString shown = max_lines_ > 1 ? wrapped(width) : one_line(width);
    if (text() != shown) QLabel::setText(shown);

    if (elided()) {
        if (!tooltip_) {
            tooltip_ = new Tooltip(this, full_, framed_tooltip_options());
            return;
        }
        if (tooltip_->get() != full_) tooltip_->configure(full_);
        if (tooltip_->is_disabled()) tooltip_->show();
    } else if (tooltip_ && !tooltip_->is_disabled()) {
        // Kept for the next time the text is too long, so tooltips never pile up.
        tooltip_->hide();
    }
}

QString ElidedLabel::one_line(int width) const {
    // A text without breaks that fits comes back whole from the elision.
    return elide_right(with_breaks_as(full_, u' '), QFontMetrics(font()), width);
}

QString ElidedLabel::wrapped(int width) const {
    const QFontMetrics metrics(font());
    // What the allowed lines can hold lies within a head of about (max_lines + 1) widths'
    // worth of average characters; where it did not, the head doubles.
    const double average = std::max(1, metrics.averageCharWidth());
    qsizetype count = static_cast<qsizetype>((max_lines_ + 1) * static_cast<double>(std::max(width, 0)) / average) + 8;
    for (;; count *= 2) {
        const QString head = full_.left(whole_code_points(full_, count));
        if (std::optional<QString> shown = wrapped_head(head, metrics, width)) return *std::move(shown);
    }
}

std::optional<QString> ElidedLabel::wrapped_head(const QString& head, const QFontMetrics& metrics, int width) const {
    const QString laid = with_breaks_as(head, QChar::LineSeparator);
    QTextLayout layout(laid, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    struct Line {
        int start;
        int length;
        double width;
    };
    std::vector<Line> lines;
    layout.beginLayout();
    while (static_cast<int>(lines.size()) <= max_lines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();

    const bool whole = head.size() == full_.size();
    const bool within_lines = static_cast<int>(lines.size()) <= max_lines_;
    const bool each_fits = std::all_of(lines.begin(), lines.end(), [width](const Line& l) { return l.width <= width; });
    if (whole && within_lines && each_fits) return full_;
    if (lines.empty()) return whole ? std::optional(elide_right(full_, metrics, width)) : std::nullopt;

    // Every line but the last as it wrapped (a word too long for its line elided in it), then
    // the rest on the last line, ending in an ellipsis where the text goes on. A line with one
    // after it in the head wrapped as in the whole text; the last one must elide well inside
    // the head, else a longer head decides it.
    const std::size_t last = std::min<std::size_t>(lines.size(), max_lines_) - 1;
    const QString rest = without_trailing_blanks(with_breaks_as(laid.mid(lines[last].start), u' '));
    const bool goes_on = !within_lines || !whole;
    const QString last_line = goes_on ? rest + QChar(0x2026) : rest;
    QString last_shown =
        whole ? elide_right(last_line, metrics, width) : metrics.elidedText(last_line, Qt::ElideRight, width);
    if (!whole && !elided_inside(last_shown, rest)) return std::nullopt;
    QStringList shown;
    for (std::size_t i = 0; i < last; ++i) {
        const QString segment = without_trailing_blanks(laid.mid(lines[i].start, lines[i].length));
        shown.push_back(lines[i].width <= width ? segment : elide_right(segment, metrics, width));
    }
    shown.push_back(std::move(last_shown));
    return shown.join(u'\n');
}

}  // namespace quelvar::ui
