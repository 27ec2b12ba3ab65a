#include "ui/widgets/preview_slot.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/values.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/preview_image.h"

namespace quelvar::ui {

namespace {

bool usable_factor(double value) { return std::isfinite(value) && value > 0; }

double scale_or_current(std::optional<double> scale) { return scale ? *scale : get_widget_scale(); }

int round_even(double value) { return static_cast<int>(values::round_half_even(value)); }

// The whole number of device pixels a snapped size covers.
double device_px_count(double value, double scale, bool even) {
    if (even) return std::max(2.0, 2.0 * std::floor(value * scale / 2.0 + 0.5));
    return std::max(1.0, std::floor(value * scale + 0.5));
}

}  // namespace

double widget_scale_from(double ui_scale, double device_pixel_ratio) {
    if (!usable_factor(ui_scale) || !usable_factor(device_pixel_ratio)) return WIDGET_SCALE_FALLBACK;
    return std::max(WIDGET_SCALE_MIN, ui_scale * device_pixel_ratio);
}

double get_widget_scale() { return widget_scale_from(theme::scale_state().ui_scale, theme::os_dpi_scale()); }

double device_pixel_ratio() {
    const double ratio = theme::os_dpi_scale();
    return usable_factor(ratio) ? ratio : 1.0;
}

double render_scale_from(double widget_scale) { return std::clamp(widget_scale, 1.0, PREVIEW_RENDER_SCALE_MAX); }

double get_render_scale() { return render_scale_from(get_widget_scale()); }

double snap_to_device_px(double value, std::optional<double> scale, bool even) {
    const double s = scale_or_current(scale);
    return device_px_count(value, s, even) / s;
}

QSizeF get_preview_display_size(std::optional<double> scale) {
    const double s = scale_or_current(scale);
    return {snap_to_device_px(PREVIEW_IMAGE_SIZE.width(), s, true),
            snap_to_device_px(PREVIEW_IMAGE_SIZE.height(), s, true)};
}

double get_preview_slot_gap(std::optional<double> scale) { return snap_to_device_px(PREVIEW_SLOT_GAP, scale); }

int qt_logical_px(double layout_px, std::optional<double> scale, std::optional<double> ratio) {
    const double s = scale_or_current(scale);
    const double r = ratio && usable_factor(*ratio) ? *ratio : device_pixel_ratio();
    return std::max(1, round_even(layout_px * s / r));
}

int title_available_width(double scale) {
    // From the picture's whole device pixels, so that a half (250.5 at 1.25) is exactly a half.
    return round_even(device_px_count(PREVIEW_IMAGE_SIZE.width(), scale, true) - SLOT_TITLE_MARGIN * scale);
}

theme::FontDescription _slot_title_font() { return {theme::font_family(), -theme::scale(SLOT_TITLE_SIZE), true}; }

std::optional<QString> clip_title_to_width(const QString& text, int avail, const TitleMeasure& measure) {
    const auto fits = [&](const QString& candidate) -> std::optional<bool> {
        const auto width = measure(candidate);
        if (!width) return std::nullopt;
        return *width <= avail;
    };
    const auto whole = fits(text);
    if (!whole) return std::nullopt;
    if (*whole) return text;

    const QList<uint> code_points = text.toUcs4();
    const auto head = [&](qsizetype count) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), count) + ELLIPSIS;
    };
    qsizetype lo = 0;
    qsizetype hi = code_points.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        const auto mid_fits = fits(head(mid));
        if (!mid_fits) return std::nullopt;
        if (*mid_fits) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo > 0 ? head(lo) : QString(ELLIPSIS);
}

QString SlotTitleClipper::truncate(const QString& text, double scale) {
    if (text.isEmpty()) return text;
    const std::pair<QString, double> key{text, values::round_half_even(scale, 4)};
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    const auto clipped = clip_title_to_width(text, title_available_width(scale), measure_);
    if (!clipped) return text;
    cache_.emplace(key, *clipped);
    return *clipped;
}

std::optional<double> measure_title_width(const QString& text) {
    if (!qGuiApp) return std::nullopt;
    // QLabel lays a line out in whole logical pixels; the device pixels are those times the ratio.
    const QFontMetrics metrics(to_qfont(_slot_title_font()));
    return metrics.horizontalAdvance(text) * device_pixel_ratio();
}

QString truncate_slot_title(const QString& text) {
    static SlotTitleClipper clipper(measure_title_width);
    const double scale = get_widget_scale();
    if (!qGuiApp) return clipper.truncate(text, scale);
    // A head of the name already wider than the title's room clips to what the whole name clips
    // to, and costs what the room costs, however long the name (a mod's name can run to
    // megabytes); it is also what the clipper keeps. The margin covers the rounding between the
    // two measures.
    const double room = title_available_width(scale) / device_pixel_ratio() + 2;
    return clipper.truncate(head_past_width(text, QFontMetricsF(to_qfont(_slot_title_font())), room), scale);
}

void set_slot_title(QLabel* title_label, const QString& text) { title_label->setText(truncate_slot_title(text)); }

namespace {

const QString kNameTooltip = QStringLiteral("slot_name_tooltip");

void set_name_tooltip(QWidget* owner, const QString& full_name) {
    if (!owner) return;
    Tooltip* tooltip = slot_name_tooltip(owner);
    if (full_name.isEmpty()) {
        if (tooltip && !tooltip->is_disabled()) tooltip->hide();
        return;
    }
    if (!tooltip) {
        tooltip = new Tooltip(owner, full_name);
        tooltip->setObjectName(kNameTooltip);
        return;
    }
    if (tooltip->get() != full_name) tooltip->configure(full_name);
    if (tooltip->is_disabled()) tooltip->show();
}

}  // namespace

Tooltip* slot_name_tooltip(const QWidget* owner) {
    if (!owner) return nullptr;
    for (QObject* child : owner->children()) {
        if (child->objectName() == kNameTooltip) return dynamic_cast<Tooltip*>(child);
    }
    return nullptr;
}

bool show_slot_title(const PreviewSlotWidgets& widgets, const QString& text) {
    const QString title = truncate_slot_title(text);
    const bool changed = set_text_if_changed(widgets.title_label, title);
    // The tile shows a few dozen characters at most: what lies past the display cut never changes it.
    const bool cut = title != text || preview_tile_text(display_cut(text)) != text;
    set_name_tooltip(widgets.title_label, cut ? text : QString());
    set_name_tooltip(widgets.image_label, cut ? text : QString());
    return changed;
}

PreviewSlotWidgets build_slot_widgets(QWidget* slots_row, int column_index) {
    auto* grid = qobject_cast<QGridLayout*>(slots_row->layout());
    if (!grid) {
        if (slots_row->layout()) throw std::logic_error("preview slots need a grid in their row");
        grid = new QGridLayout(slots_row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(0);
        // The slots keep their own size and sit together at the row's top left.
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Spacing only falls between neighbouring columns: every slot but the last is followed by
    // the gap, the last by nothing.
    grid->setHorizontalSpacing(qt_logical_px(get_preview_slot_gap()));

    const QSizeF display = get_preview_display_size();
    PreviewSlotWidgets widgets;

    auto* slot = new QFrame(slots_row);
    slot->setObjectName(QStringLiteral("preview_slot"));
    slot->setStyleSheet(QStringLiteral("QFrame#preview_slot { background-color: %1; border: none; border-radius: %2; }")
                            .arg(qs(theme::SLOT_BG), px(theme::scale(SLOT_RADIUS))));
    // The card hugs its picture: as wide as the picture, whatever its title or actions hold.
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    grid->addWidget(slot, 0, column_index);
    widgets.slot = slot;

    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel(slot);
    title->setObjectName(QStringLiteral("preview_slot_title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(false);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(to_qfont(_slot_title_font()));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::TEXT)));
    // The margins stand round the 30-pixel line; the label itself draws nothing there.
    title->setContentsMargins(theme::scale(2), theme::scale(4), theme::scale(2), 0);
    title->setFixedHeight(theme::scale(SLOT_TITLE_HEIGHT) + theme::scale(4));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(title);
    widgets.title_label = title;

    auto* image = new QLabel(slot);
    image->setObjectName(QStringLiteral("preview_slot_image"));
    image->setAlignment(Qt::AlignCenter);
    image->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(qs(theme::PANEL_ALT)));
    image->setFixedSize(qt_logical_px(display.width()), qt_logical_px(display.height()));
    column->addWidget(image);
    widgets.image_label = image;

    auto* actions = new QFrame(slot);
    actions->setObjectName(QStringLiteral("preview_slot_actions"));
    actions->setStyleSheet(QStringLiteral("QFrame#preview_slot_actions { background: transparent; border: none; }"));
    actions->setFixedHeight(theme::scale(SLOT_ACTION_ROW_HEIGHT));
    actions->setMinimumWidth(1);
    // Whatever the screen puts in here neither widens the slot nor changes its height.
    actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* action_grid = new QGridLayout(actions);
    action_grid->setContentsMargins(0, 0, 0, 0);
    action_grid->setSizeConstraint(QLayout::SetNoConstraint);
    action_grid->setColumnStretch(0, 1);
    action_grid->setRowStretch(0, 1);
    column->addWidget(actions);
    widgets.action_row = actions;

    return widgets;
}

}  // namespace quelvar::ui
