#pragma once
// The preview slots of the race screens: how big a slot's picture and the gap between slots
// are, snapped to whole device pixels so that every screen lands on the same pixels, the
// one-line slot title clipped with an ellipsis, and the widgets of one slot.
//
// Units. A "layout pixel" is a pixel of the 96-DPI layouts. The widget scale is the number of
// device pixels per layout pixel: the theme's user factor (Qt logical pixels per layout pixel,
// what theme::scale() applies) times the device pixel ratio (device pixels per Qt logical
// pixel, recorded in the theme as its OS DPI factor). Sizes here are snapped in device pixels
// and returned in layout pixels; qt_logical_px turns them into the whole Qt logical pixels a
// widget takes. With a device pixel ratio of 1 every snapped size is a whole number of Qt
// logical pixels and lands exactly; with a fractional ratio (125 %, 150 %, 175 %) a widget can
// be up to one device pixel off the snapped size (see qt_logical_px).
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QSizeF>
#include <QString>

#include "ui/foundation/theme.h"

class QFrame;
class QLabel;
class QWidget;

namespace quelvar::ui {

class Tooltip;

// The picture's nominal size and the nominal gap between slots, in layout pixels.
inline constexpr QSizeF PREVIEW_IMAGE_SIZE{206, 120};
inline constexpr double PREVIEW_SLOT_GAP = 1.4;
inline constexpr double PREVIEW_RENDER_SCALE_MAX = 2.5;
inline constexpr double WIDGET_SCALE_MIN = 0.4;
inline constexpr double WIDGET_SCALE_FALLBACK = 1.0;
inline constexpr int SLOT_TITLE_SIZE = 10;
// Taken from the picture width to give the width a title may use.
inline constexpr int SLOT_TITLE_MARGIN = 6;
// Heights of the title line and of the action row, layout pixels.
inline constexpr int SLOT_TITLE_HEIGHT = 30;
inline constexpr int SLOT_ACTION_ROW_HEIGHT = 30;
inline constexpr int SLOT_RADIUS = 4;

// The widget scale of a user factor and a device pixel ratio: their product, at least
// WIDGET_SCALE_MIN; WIDGET_SCALE_FALLBACK when either is not a positive finite number.
double widget_scale_from(double ui_scale, double device_pixel_ratio);
// The same for the factors the theme holds.
double get_widget_scale();
// The device pixel ratio the theme recorded (1 when it holds none that is usable).
double device_pixel_ratio();

// The scale preview bitmaps are rendered at: the widget scale within 1 .. PREVIEW_RENDER_SCALE_MAX.
double render_scale_from(double widget_scale);
double get_render_scale();

// `value` (layout pixels) rounded to a whole number of device pixels at `scale` (the widget
// scale when absent): at least 1, or with `even` the nearest even number and at least 2, an
// exact odd number going up. Returned in layout pixels.
double snap_to_device_px(double value, std::optional<double> scale = {}, bool even = false);
// PREVIEW_IMAGE_SIZE snapped with `even`, both sides at one reading of the scale.
QSizeF get_preview_display_size(std::optional<double> scale = {});
// PREVIEW_SLOT_GAP snapped (at least 1 device pixel, not forced even).
double get_preview_slot_gap(std::optional<double> scale = {});

// Layout pixels as the whole Qt logical pixels a widget takes: value x scale / ratio, halves
// to even, at least 1. Exact for snapped sizes when the ratio is 1 (or divides the device
// pixels); otherwise the nearest whole logical pixel, which Qt paints up to one device pixel
// wider or narrower than the snapped size.
int qt_logical_px(double layout_px, std::optional<double> scale = {}, std::optional<double> ratio = {});

// The width a title may use at `scale`, in device pixels: (display width - margin) x scale,
// halves to even.
int title_available_width(double scale);

// The slot title's font; the only place it is made, so the visible titles and their
// measurement agree.
theme::FontDescription _slot_title_font();

// The width in device pixels that a text needs in the title font; nothing when it cannot be
// measured (no GUI application).
using TitleMeasure = std::function<std::optional<double>(const QString& text)>;

// `text` when it fits `avail` device pixels, else its longest head (whole code points, found
// by bisection) followed by "…", or "…" alone when not even one character fits. A head's
// trailing blank is kept. Nothing when `measure` cannot measure.
std::optional<QString> clip_title_to_width(const QString& text, int avail, const TitleMeasure& measure);

// Clipped titles by (text, widget scale to 4 decimals), measured once each; entries stay for
// the life of the clipper.
class SlotTitleClipper {
public:
    explicit SlotTitleClipper(TitleMeasure measure) : measure_(std::move(measure)) {}
    // The empty text is returned at once; a text that cannot be measured comes back whole and
    // is not kept, so a later call measures it again.
    QString truncate(const QString& text, double scale);
    std::size_t cached_count() const { return cache_.size(); }

private:
    TitleMeasure measure_;
    std::map<std::pair<QString, double>, QString> cache_;
};

// The title font's own metrics at the current scale.
std::optional<double> measure_title_width(const QString& text);

// The title as the slot shows it at the current widget scale (one clipper for the process).
QString truncate_slot_title(const QString& text);
// Sets the label's text to truncate_slot_title(text), every time.
void set_slot_title(QLabel* title_label, const QString& text);

struct PreviewSlotWidgets {
    QFrame* slot = nullptr;
    QLabel* title_label = nullptr;
    QLabel* image_label = nullptr;
    QFrame* action_row = nullptr;
};

// Sets the slot's title to `text` clipped to one line and, where the title or a text tile of
// the picture cannot show `text` whole, puts the whole of it in the hover tooltip of the title
// and the picture (no tooltip otherwise). True when the title's text changed.
bool show_slot_title(const PreviewSlotWidgets& widgets, const QString& text);
// The tooltip show_slot_title keeps on `owner` (the title or the picture), if any.
Tooltip* slot_name_tooltip(const QWidget* owner);

// Builds one slot in `slots_row` at grid column `column_index`: the card, its title line, the
// picture area of the display size and an action row 30 layout pixels high whose grid the
// caller fills. The row's grid is made when the row has no layout yet (a row with another kind
// of layout is a programming error and throws std::logic_error); its column spacing is the
// slot gap, so the last slot has none on its right.
PreviewSlotWidgets build_slot_widgets(QWidget* slots_row, int column_index);

}  // namespace quelvar::ui
