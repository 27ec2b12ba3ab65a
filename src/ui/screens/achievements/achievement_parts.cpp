/*
 * Supplies a label with a capped line width, a canvas of three stars, and the tile that joins a
 * title with such a canvas. WrapLabel answers the layout's size questions from a small cache and
 * sets its margins on resize, so the text wraps at the width it was measured for. StarsCanvas
 * renders its stars into an image when the count or background changes, and painting only copies
 * that image. AchievementTile paints its own rounded box and hands a left press anywhere on it to
 * one callback.
 */
#include "ui/screens/achievements/achievement_parts.h"

#include <algorithm>
#include <climits>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ui/foundation/button_look.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/stars.h"
#include "ui/foundation/theme.h"
#include "ui/screens/achievements/object_names.h"

namespace quelvar::ui::achievements_screen {

namespace achievement_parts_detail {

constexpr int TILE_RADIUS = 4;
constexpr int TILE_HEIGHT = 52;

}  // namespace achievement_parts_detail
using namespace achievement_parts_detail;

QString label_sheet(std::string_view colour) {
    return QStringLiteral("QLabel { color: %1; background: transparent; }").arg(look_colour_css(colour));
}

int star_scale(double value) { return theme::text_pixels(value); }

// ---------------------------------------------------------------- WrapLabel

WrapLabel::WrapLabel(QWidget* parent, int wrap_width, Qt::Alignment alignment)
    : QLabel(parent), wrap_width_(std::max(1, wrap_width)) {
    setWordWrap(true);
    setAlignment(alignment | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Makes the layout ask heightForWidth, since the height depends on the width granted: a
    // narrower label needs more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The width the lines may use, at least 1. With a wrap width of 420, a label 300 wide gives 300
// and one 500 wide gives 420.
int WrapLabel::text_width(int width) const { return std::max(1, std::min(width, wrap_width_)); }

WrapLabel::Measures& WrapLabel::measures() const {
    // The cache is checked on each use, because text, font and alignment change through QLabel's
    // own setters. A mismatch empties the heights and marks the natural width as unknown with -1.
    if (measures_.text != text() || measures_.font != font() || measures_.alignment != alignment()) {
        measures_ = {text(), font(), alignment(), -1, {}};
    }
    return measures_;
}

int WrapLabel::heightForWidth(int width) const {
    if (text().isEmpty()) return 0;
    Measures& known = measures();
    const int inner = text_width(width);
    for (const auto& [at, height] : known.heights)
        if (at == inner) return height;
    // The rectangle is practically unlimited in height, so only the width limits the text. A
    // quarter of INT_MAX leaves headroom for coordinate arithmetic.
    const QRect box = fontMetrics().boundingRect(QRect(0, 0, inner, INT_MAX / 4),
                                                 static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    // A few widths are enough: the layout's passes settle on one or two.
    if (known.heights.size() >= 8) known.heights.erase(known.heights.begin());
    known.heights.emplace_back(inner, box.height());
    return box.height();
}

QSize WrapLabel::sizeHint() const {
    Measures& known = measures();
    if (known.natural < 0) known.natural = fontMetrics().horizontalAdvance(text());
    // Short text asks for its one-line width, longer text stops at the wrap width: with a wrap
    // width of 420, a natural width of 200 gives 200 and one of 900 gives 420 and several lines.
    const int width = std::min(known.natural, wrap_width_);
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const { return {0, 0}; }

void WrapLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    place_text();
}

void WrapLabel::place_text() {
    // The text keeps to its wrap width: centred text splits the spare width, left text leaves it
    // on the right.
    const int spare = std::max(0, width() - wrap_width_);
    // An odd pixel goes to the right: a width of 501 with a wrap width of 420 leaves 81, split
    // into 40 and 41, so the text keeps exactly 420.
    const QMargins margins = alignment() & Qt::AlignHCenter ? QMargins(spare / 2, 0, spare - spare / 2, 0)
                                                             : QMargins(0, 0, spare, 0);
    if (contentsMargins() != margins) setContentsMargins(margins);
}

// ---------------------------------------------------------------- StarsCanvas

StarsCanvas::StarsCanvas(QWidget* parent, StarCanvasSize design) : QWidget(parent), design_(design) {
    setFixedSize(star_scale(design.width), star_scale(design.height));
}

bool StarsCanvas::show_stars(int filled, std::string_view background) {
    const int count = std::clamp(filled, 0, 3);
    // filled_ starts at -1, which no clamped count equals, so the first call always draws.
    if (count == filled_ && background == background_ && !image_.isNull()) return false;
    filled_ = count;
    background_ = std::string(background);
    StarStripLook look;
    // The radii go through the same scale as the canvas size, which keeps the proportions up to
    // rounding. In the 96-wide design a cell is 32 wide, and an outer radius of 16 spans it from
    // edge to edge.
    look.outer_radius = star_scale(design_.outer_radius);
    look.inner_radius = star_scale(design_.inner_radius);
    look.fill = theme_color(theme::STAR_FILL);
    look.empty = theme_color(theme::STAR_EMPTY);
    // Three equal cells, a star in the middle of each.
    look.centres = {1.0 / 6.0, 0.5, 5.0 / 6.0};
    image_ = render_stars_image(count, width(), height(), look);
    update();
    return count_widget_set();
}

void StarsCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until the first show_stars there is neither a background nor an image, and the panel colour
    // is painted alone.
    painter.fillRect(rect(), theme_color(background_.empty() ? theme::PANEL : background_));
    if (!image_.isNull()) painter.drawImage(QPoint(0, 0), image_);
}

// ---------------------------------------------------------------- AchievementTile

AchievementTile::AchievementTile(QWidget* parent, std::string achievement_id)
    : QFrame(parent), id_(std::move(achievement_id)), fill_(theme::ROW_NORMAL), title_colour_(theme::MUTED_TEXT) {
    // Built from the member, because achievement_id has already been moved from.
    setObjectName(qs(names::tile(id_)));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(theme::scale(TILE_HEIGHT));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);

    title_ = new QLabel(this);
    title_->setObjectName(qs(names::tile_title(id_)));
    title_->setFont(to_qfont(theme::font_md()));
    title_->setStyleSheet(label_sheet(title_colour_));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setContentsMargins(theme::scale(10), 0, 0, 0);
    // The title's own width is ignored, so a long title is cut off instead of widening the tile.
    // The stretch on column 0 gives it the width the stars leave.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(title_, 0, 0);

    auto* stars_cell = new QWidget(this);
    auto* stars_row = new QHBoxLayout(stars_cell);
    stars_row->setContentsMargins(star_scale(6), 0, star_scale(10), 0);
    stars_row->setSpacing(0);
    stars_ = new StarsCanvas(stars_cell, TILE_STARS);
    stars_->setObjectName(qs(names::tile_stars(id_)));
    stars_row->addWidget(stars_);
    grid->addWidget(stars_cell, 0, 1, Qt::AlignRight | Qt::AlignVCenter);

    // The title and the stars take no press of their own: a press anywhere is the tile's.
    for (QWidget* part : {static_cast<QWidget*>(title_), stars_cell, static_cast<QWidget*>(stars_)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->setCursor(Qt::PointingHandCursor);
    }
    stars_->show_stars(0, fill_);
}

bool AchievementTile::set_look(std::string_view fill, std::string_view title_colour, const QString& title) {
    bool changed = false;
    // The fill is painted by paintEvent and needs update(), while the title's colour lives in its
    // style sheet. The stars keep their old background here, so the caller must also pass a new
    // fill to their show_stars.
    if (fill != fill_) {
        fill_ = std::string(fill);
        update();
        changed = count_widget_set();
    }
    if (title_colour != title_colour_) {
        title_colour_ = std::string(title_colour);
        changed |= set_style_sheet_if_changed(title_, label_sheet(title_colour_));
    }
    changed |= set_text_if_changed(title_, title);
    return changed;
}

void AchievementTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, 0, width(), height(), theme::scale(TILE_RADIUS), theme_color(fill_), Qt::NoPen);
}

void AchievementTile::mousePressEvent(QMouseEvent* event) {
    // Other buttons get the base class's handling. A left press is accepted, so it does not travel
    // on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    if (on_click_) on_click_(id_);
}

}  // namespace quelvar::ui::achievements_screen
