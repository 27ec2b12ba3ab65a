#include "ui/dialogs/competition_history/history_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::competition_history {

namespace history_rows {

// Left-aligned, from the top; a wrapped line breaks at spaces within the row's width, so a long
// reason makes the row taller and leaves the window's width alone.
constexpr int WRAPPED = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int SINGLE = Qt::AlignLeft | Qt::AlignTop;
// The restore button: at least this wide (unscaled), one control row high.
constexpr int BUTTON_MIN_WIDTH = 140;
constexpr int BUTTON_HEIGHT = 28;

// Made afresh: the family and the scale are the theme's at the time.
QFont line_font(bool bold) { return to_qfont(theme::font(11, bold)); }
QFont button_font() { return to_qfont(theme::font_sm()); }

QColor colour_of(std::string_view token) { return QColor(qs(token)); }

// Plain text: the moderators' reasons and the backend's words are never markup.
QSize wrapped_size(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 2000), WRAPPED, text).size();
}

// Wider than any row: the text's lines as its own line breaks make them.
constexpr int UNBOUNDED = 100000;

// Qt's word wrap lets a word wider than the line run past it, where the row's edge cuts it: such
// a text breaks inside the word as well. Text that fits at spaces keeps Qt's own wrapped look.
QTextOption anywhere_option() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

// The text laid out as a painter lays out a wrapped text: line breaks of the text's own, a tab
// breaking as a space does, each line set on a whole pixel below the one above with the font's
// leading between them.
QTextLayout& laid_out(QTextLayout& layout, const QString& text, const QFont& font) {
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    lines.replace(QLatin1Char('\t'), QLatin1Char(' '));
    layout.setText(lines);
    layout.setFont(font);
    layout.setTextOption(anywhere_option());
    layout.setCacheEnabled(false);
    return layout;
}

int anywhere_height(const QString& text, const QFont& font, int width) {
    QTextLayout layout;
    laid_out(layout, text, font);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

// `text` held to its first `max_lines` lines at `width`, the last one ended by an ellipsis where
// more follows; none when it has no more lines than that.
std::optional<QString> held_to_lines(const QString& text, const QFont& font, int width, int max_lines) {
    QTextLayout layout;
    laid_out(layout, text, font);
    int count = 0;
    qsizetype last_start = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && count <= max_lines; line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        if (++count == max_lines) last_start = line.textStart();
    }
    layout.endLayout();
    if (count <= max_lines) return std::nullopt;
    QString last = text.mid(last_start);
    for (qsizetype i = 0; i < last.size(); ++i) {
        if (last.at(i) == QLatin1Char('\n') || last.at(i) == QChar::LineSeparator) {
            last.truncate(i);
            break;
        }
    }
    return text.left(last_start) + elide_right(last + QChar(0x2026), QFontMetrics(font), width);
}

// `natural`: the flags a line that needs no wrapping at its width is painted with.
void draw_line(QPainter& painter, const QRect& rect, const QString& text, Wrap wrap, int natural) {
    switch (wrap) {
        case Wrap::natural: painter.drawText(rect, natural, text); break;
        case Wrap::words: painter.drawText(rect, WRAPPED, text); break;
        case Wrap::anywhere: painter.drawText(QRectF(rect), text, anywhere_option()); break;
    }
}

// The height of one line of the font's own glyphs, as a wrapped text of one line measures.
int one_line_height(const QFont& font) {
    static QHash<QString, int> known;
    const QString key = font.key();
    auto found = known.constFind(key);
    if (found != known.constEnd()) return *found;
    return *known.insert(key, wrapped_size(QStringLiteral("x"), font, UNBOUNDED).height());
}

// Which characters a font holds itself, and the advance of each Latin-1 one, asked of the font
// the first time the character comes, not once for each character of each of hundreds of rows.
// QFontMetrics::inFont answers for the fallback fonts too: a character only a fallback font holds
// (a CJK font's, where one is installed) is drawn in that font's taller lines.
class OwnGlyphs {
public:
    explicit OwnGlyphs(const QFont& font) : own_(QRawFont::fromFont(font)) {}

    // None: the font does not hold the character.
    std::optional<int> latin_advance(QChar ch, const QFontMetrics& metrics) {
        int& known = advance_[ch.unicode()];
        if (known == UNKNOWN) known = holds(ch) ? metrics.horizontalAdvance(ch) : MISSING;
        if (known == MISSING) return std::nullopt;
        return known;
    }
    bool holds(QChar ch) const { return own_.isValid() && own_.supportsCharacter(ch); }

private:
    QRawFont own_;
    static constexpr int UNKNOWN = -1;
    static constexpr int MISSING = -2;
    std::array<int, 256> advance_ = filled();
    static constexpr std::array<int, 256> filled() {
        std::array<int, 256> all{};
        all.fill(UNKNOWN);
        return all;
    }
};

OwnGlyphs& own_glyphs(const QFont& font) {
    static QHash<QString, std::shared_ptr<OwnGlyphs>> known;
    std::shared_ptr<OwnGlyphs>& slot = known[font.key()];
    if (!slot) slot = std::make_shared<OwnGlyphs>(font);
    return *slot;
}

// The part of `widget` its window shows, in its own coordinates: the most a paint of the window
// draws of it, the parents' bounds cutting it as they cut its painting.
QRect shown_part(const QWidget& widget) {
    if (!widget.isVisible()) return {};
    QRect shown = widget.rect();
    QPoint offset;
    for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset -= w->pos();
        shown &= QRect(offset, w->parentWidget()->size());
    }
    return shown;
}

}  // namespace history_rows

// A part that comes into sight later, by a scroll or a move, is painted then from what the row
// holds by that time.
void ListRow::update_shown() {
    const QRect shown = history_rows::shown_part(*this);
    if (!shown.isEmpty()) update(shown);
}

// The part asked for is the row's whole rectangle when it is shown, and within it otherwise: the
// whole part shown holds it.
bool ListRow::event(QEvent* event) {
    if (event->type() != QEvent::UpdateLater) return QWidget::event(event);
    update_shown();
    return true;
}

// When every character is a printable one of the font itself (no fallback font, no tab, no line
// break), the text surely lies on one line at any width past the sum of their advances with room
// for what kerning and joined glyphs may add: that needs no shaping.
TextMeasure::TextMeasure(const QString& text, const QFont& font) : text_(text), font_(font) {
    const QFontMetrics metrics(font);
    history_rows::OwnGlyphs& glyphs = history_rows::own_glyphs(font);
    qint64 advance = 0;
    for (const QChar ch : text) {
        if (!ch.isPrint() || ch.isSurrogate() || ch.isMark()) return;
        if (ch.unicode() < 256) {
            const std::optional<int> known = glyphs.latin_advance(ch, metrics);
            if (!known) return;
            advance += *known;
        } else {
            if (!glyphs.holds(ch)) return;
            advance += metrics.horizontalAdvance(ch);
        }
    }
    one_line_from_ = static_cast<int>(std::min<qint64>(advance + advance / 20 + metrics.averageCharWidth(), 1 << 30));
    one_line_height_ = history_rows::one_line_height(font);
}

TextMeasure::Fit TextMeasure::fit_at(int width) {
    if (width >= one_line_from_) return {one_line_height_, Wrap::natural};
    // Laid out once on its own lines: at any width they fit in, it keeps them.
    if (!natural_.isValid()) natural_ = history_rows::wrapped_size(text_, font_, history_rows::UNBOUNDED);
    if (natural_.width() <= width) return {natural_.height(), Wrap::natural};
    const QSize wrapped = history_rows::wrapped_size(text_, font_, width);
    if (wrapped.width() <= width) return {wrapped.height(), Wrap::words};
    return {history_rows::anywhere_height(text_, font_, width), Wrap::anywhere};
}

std::optional<int> TextMeasure::width_bound() const {
    if (one_line_from_ == std::numeric_limits<int>::max()) return std::nullopt;
    return one_line_from_;
}

namespace hr = history_rows;

HistoryRow::HistoryRow(QWidget* parent) : ListRow(parent) {
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    forget_layout();
}

void HistoryRow::set_row(const HistoryRowView& row) {
    if (row == row_ && layout_.width >= 0) return;
    row_ = row;
    forget_layout();
    pressed_ = false;
    set_hovered(false);
    setMouseTracking(row_.restore.has_value());
    // Reachable by Tab like the button it paints.
    setFocusPolicy(row_.restore ? Qt::TabFocus : Qt::NoFocus);
    updateGeometry();
    update_shown();
}

bool HistoryRow::set_restore_controls(const RestoreControlsView& controls) {
    if (!row_.restore || *row_.restore == controls) return false;
    const int before = layout_for(width()).height;
    row_.restore = controls;
    forget_layout();
    if (!button_pressable()) {
        pressed_ = false;
        set_hovered(false);
    }
    update();
    const bool taller = layout_for(width()).height != before;
    if (taller) updateGeometry();
    return taller;
}

QStringList HistoryRow::lines() const {
    QStringList texts;
    for (const Line& line : layout_for(width()).lines) texts << line.text;
    return texts;
}

QRect HistoryRow::line_rect(std::size_t index) const {
    const Layout& layout = layout_for(width());
    if (index >= layout.lines.size()) return {};
    const Line& line = layout.lines[index];
    return QRect(theme::scale(10), line.top, std::max(0, width() - 2 * theme::scale(10)), line.height);
}

QRect HistoryRow::restore_button_rect() const { return layout_for(width()).button; }

QRect HistoryRow::restore_status_rect() const {
    if (!row_.restore || row_.restore->status_text.isEmpty()) return {};
    const Line& status = layout_for(width()).lines.back();
    return QRect(theme::scale(10), status.top, std::max(0, width() - 2 * theme::scale(10)), status.height);
}

// The lines and the button as a panel of labels would place them: 10 either side, the title 8
// from the top, each reason 4 below the line above, the status line 4 below, the button 6 below
// and 8 above the panel's foot; a row without controls ends 4 below its last line.
const HistoryRow::Layout& HistoryRow::layout_for(int width) const {
    if (layout_.width == width) return layout_;
    Layout& out = layout_;
    out = Layout{};
    out.width = width;
    const int pad = theme::scale(10);
    const int text_width = width - 2 * pad;
    int y = theme::scale(8);
    const auto add = [&](std::size_t slot, const QString& text, bool bold, std::string_view colour) {
        std::optional<TextMeasure>& measure = measures_[slot];
        if (!measure) measure.emplace(text, hr::line_font(bold));
        const TextMeasure::Fit fit = measure->fit_at(text_width);
        out.lines.push_back({text, y, fit.height, bold, colour, fit.wrap});
        y += fit.height;
    };
    add(0, row_.title, true, "white");
    if (!row_.rejection_reason.isEmpty()) {
        y += theme::scale(4);
        add(1, row_.rejection_reason, false, theme::TEXT);
    }
    if (!row_.hidden_reason.isEmpty()) {
        y += theme::scale(4);
        add(2, row_.hidden_reason, false, theme::WARNING_TEXT);
    }
    if (row_.restore) {
        if (!row_.restore->status_text.isEmpty()) {
            y += theme::scale(4);
            add(3, row_.restore->status_text, false, theme::MUTED_TEXT);
        }
        y += theme::scale(6);
        if (caption_width_ < 0)
            caption_width_ =
                QFontMetrics(hr::button_font()).size(Qt::TextShowMnemonic, row_.restore->button_text).width();
        out.button = QRect(pad, y, std::max(theme::scale(hr::BUTTON_MIN_WIDTH), caption_width_),
                           theme::scale(hr::BUTTON_HEIGHT));
        y += out.button.height() + theme::scale(8);
    } else {
        y += theme::scale(4);
    }
    out.height = y;
    return out;
}

void HistoryRow::forget_layout() {
    layout_.width = -1;
    for (std::optional<TextMeasure>& measure : measures_) measure.reset();
    caption_width_ = -1;
    heights_.forget();
}

int HistoryRow::heightForWidth(int width) const {
    // Only the list's own size hint asks below the least a row is shown at (the rows' width
    // being the list's, which is fixed): it is answered as at the last width laid out.
    if (width < minimumSizeHint().width()) width = layout_.width >= 0 ? layout_.width : theme::scale(600);
    if (layout_.width == width) return layout_.height;
    return heights_.at(width, [&] { return layout_for(width).height; });
}

// The width is the list's to give (the rows take any); the height is the one at the width the
// row was last laid out at.
QSize HistoryRow::sizeHint() const {
    const int width = layout_.width >= 0 ? layout_.width : theme::scale(600);
    return {minimumSizeHint().width(), heightForWidth(width)};
}

QSize HistoryRow::minimumSizeHint() const {
    // The button's width is the least the row can be; the lines wrap to any width.
    const int button = row_.restore ? theme::scale(hr::BUTTON_MIN_WIDTH) : 0;
    return {2 * theme::scale(10) + button, 0};
}

void HistoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_panel(painter, QRectF(rect()));
    const Layout& layout = layout_for(width());
    const int pad = theme::scale(10);
    for (const Line& line : layout.lines) {
        painter.setFont(hr::line_font(line.bold));
        painter.setPen(hr::colour_of(line.colour));
        hr::draw_line(painter, QRect(pad, line.top, width() - 2 * pad, line.height), line.text, line.wrap, hr::WRAPPED);
    }
    if (!row_.restore) return;
    // The dialogs' green button: its hover fill under the pointer, greyed while it waits.
    const bool enabled = row_.restore->button_enabled;
    const QColor fill = hr::colour_of(!enabled ? theme::BTN_DISABLED : hovered_ ? theme::GREEN_HOVER : theme::GREEN);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = theme::scale(6);
    shape.addRoundedRect(QRectF(layout.button), radius, radius);
    painter.fillPath(shape, fill);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(hr::button_font());
    painter.setPen(hr::colour_of(enabled ? theme::TEXT : theme::DISABLED_TEXT));
    painter.drawText(layout.button, Qt::AlignCenter | Qt::TextShowMnemonic, row_.restore->button_text);
}

void HistoryRow::set_hovered(bool hovered) {
    hovered = hovered && button_pressable();
    if (hovered == hovered_) return;
    hovered_ = hovered;
    if (hovered_) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    update(layout_for(width()).button);
}

void HistoryRow::mouseMoveEvent(QMouseEvent* event) {
    set_hovered(restore_button_rect().contains(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event) {
    set_hovered(false);
    QWidget::leaveEvent(event);
}

void HistoryRow::mousePressEvent(QMouseEvent* event) {
    const bool on_button = restore_button_rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && on_button && button_pressable()) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// A press and a release both on the enabled button click it, as a push button is clicked.
void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    if (!button_pressable() || !restore_button_rect().contains(event->position().toPoint())) return;
    play_button_click_sound();
    activate();
}

void HistoryRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (button_pressable() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryRow::activate() {
    // The handler may change this row (its button waits) or replace the rows: the id is copied.
    const std::string id = row_.submission_id;
    if (on_restore_) on_restore_(id);
}

StrikeRow::StrikeRow(QWidget* parent) : ListRow(parent) {
    // As wide as the list gives it, as a submission's row: a long reason makes the row taller and
    // leaves the window's width alone, wherever the row is scrolled to.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StrikeRow::set_strike(const StrikeRowView& strike) {
    if (strike == strike_ && layout_.width >= 0) return;
    const int before = layout_.width >= 0 ? layout_.height : -1;
    strike_ = strike;
    layout_.width = -1;
    for (std::optional<TextMeasure>& measure : measures_) measure.reset();
    heights_.forget();
    // Laying out each line of each of hundreds of strikes cost most of the window's first display:
    // a line of the font's own characters that surely fits is measured without (TextMeasure).
    // At the width the list gave the row, or, before it gave one, the list's own.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : theme::scale(LIST_WIDTH);
    if (layout_for(width).height != before) updateGeometry();
    update_shown();
}

// The reason 8 from the top, the status line 2 below it and 8 above the panel's foot, 10 either
// side; each wraps within the row and keeps to its few lines.
const StrikeRow::Layout& StrikeRow::layout_for(int width) const {
    if (layout_.width == width) return layout_;
    Layout& out = layout_;
    out.width = width;
    const int text_width = width - 2 * theme::scale(10);
    const auto line = [&](std::size_t slot, const QString& text, bool bold, int max_lines) {
        std::optional<TextMeasure>& measure = measures_[slot];
        if (!measure) measure.emplace(text, hr::line_font(bold));
        const TextMeasure::Fit fit = measure->fit_at(text_width);
        // Most strikes: a short line, known to fit without a layout or a font of its own.
        if (measure->surely_one_line_at(text_width)) return Line{text, fit.height, fit.wrap};
        const QFont font = hr::line_font(bold);
        if (fit.height <= max_lines * hr::one_line_height(font)) return Line{text, fit.height, fit.wrap};
        const std::optional<QString> held = hr::held_to_lines(text, font, text_width, max_lines);
        if (!held) return Line{text, fit.height, fit.wrap};
        const TextMeasure::Fit shown = TextMeasure(*held, font).fit_at(text_width);
        return Line{*held, shown.height, shown.wrap};
    };
    out.reason = line(0, strike_.reason, true, STRIKE_REASON_MAX_LINES);
    out.meta = line(1, strike_.meta, false, STRIKE_META_MAX_LINES);
    out.height = theme::scale(8) + out.reason.height + theme::scale(2) + out.meta.height + theme::scale(8);
    return out;
}

QRect StrikeRow::reason_rect() const {
    const Layout& layout = layout_for(width());
    return QRect(theme::scale(10), theme::scale(8), std::max(0, width() - 2 * theme::scale(10)), layout.reason.height);
}

QRect StrikeRow::meta_rect() const {
    const Layout& layout = layout_for(width());
    const int top = theme::scale(8) + layout.reason.height + theme::scale(2);
    return QRect(theme::scale(10), top, std::max(0, width() - 2 * theme::scale(10)), layout.meta.height);
}

int StrikeRow::heightForWidth(int width) const {
    // Only the list's own size hint asks below the least a row is shown at: it is answered as at
    // the last width laid out.
    if (width <= minimumSizeHint().width()) width = layout_.width >= 0 ? layout_.width : theme::scale(LIST_WIDTH);
    if (layout_.width == width) return layout_.height;
    return heights_.at(width, [&] { return layout_for(width).height; });
}

// The height at the width the row has, or, before the list gave it one, at the list's.
QSize StrikeRow::sizeHint() const {
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : theme::scale(LIST_WIDTH);
    return {minimumSizeHint().width(), heightForWidth(width)};
}

QSize StrikeRow::minimumSizeHint() const { return {2 * theme::scale(10), 0}; }

void StrikeRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_panel(painter, QRectF(rect()));
    const Layout& layout = layout_for(width());
    // A strike in force reads red.
    painter.setFont(hr::line_font(true));
    painter.setPen(hr::colour_of(strike_.active ? theme::RED : theme::SUBTLE_TEXT));
    hr::draw_line(painter, reason_rect(), layout.reason.text, layout.reason.wrap, hr::SINGLE);
    painter.setFont(hr::line_font(false));
    painter.setPen(hr::colour_of(theme::MUTED_TEXT));
    hr::draw_line(painter, meta_rect(), layout.meta.text, layout.meta.wrap, hr::SINGLE);
}

}  // namespace quelvar::ui::competition_history
