#pragma once
// The hover tooltip every screen attaches to a widget: a small borderless window that appears
// next to the pointer once it has rested over its owner for a delay, follows the pointer (unless
// asked not to), opens to the left when the screen has no room on the right, and goes when the
// pointer leaves. However long its text, it stays on the pointer's screen: a text wider than
// TOOLTIP_MAX_WIDTH wraps, one longer than TOOLTIP_TEXT_LIMIT or higher than the screen is cut,
// and the window is pulled back inside the screen's available geometry. It watches its owner
// through an event filter of its own, so it works on disabled widgets too, and removing it leaves
// every other handler of the owner in place. Main thread only.
#include <optional>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QFrame;
class QLabel;
class QTimer;
class QWidget;

namespace quelvar::ui {

// The widest a tooltip's window grows, unscaled (and never wider than its screen): every
// explanation the program gives fits on one line, while a longer text (a mod's car name, a
// server's note) wraps into a block that can still be read.
inline constexpr int TOOLTIP_MAX_WIDTH = 960;
// The most of a text a tooltip lays out: a block of about a dozen lines at that width, which
// shows a long text's head at a cost close to a short one's; past it the text ends in "…".
inline constexpr qsizetype TOOLTIP_TEXT_LIMIT = 1000;

// Sizes are unscaled logical pixels; the tooltip scales them.
struct TooltipOptions {
    double delay = 0.2;  // seconds the pointer must rest
    bool follow = true;
    int x_offset = 20;
    int y_offset = 10;
    std::optional<QColor> bg_color;  // none: the panel colour, or its alternate over a panel
    int corner_radius = 10;
    int border_width = 0;
    std::optional<QColor> border_color;
    double alpha = 0.95;
    int padding_x = 10;
    int padding_y = 2;
    bool always_on_top = false;
    std::optional<QColor> text_color;
    std::optional<QFont> font;
    std::optional<Qt::Alignment> justify;
};

// The look of a tooltip that explains a control (a locked tab, a drop-down row): the alternate
// panel colour with a thin border and normal text, above every other window.
TooltipOptions framed_tooltip_options(double delay = 0.2);

// Label looks that configure() may change afterwards.
struct TooltipLabelOptions {
    std::optional<QColor> text_color;
    std::optional<QFont> font;
    std::optional<Qt::Alignment> justify;
};

// Where the tooltip's window goes for a pointer at `pointer`: `x_offset` right of it, or, when
// the space left before `screen_right` is less than the text plus `edge_gap`, that far left of
// it; always `y_offset` below. The tooltip then pulls its window back inside the screen.
QPoint tooltip_position(QPoint pointer, int screen_right, int text_width, int x_offset, int y_offset, int edge_gap);

class Tooltip : public QObject {
public:
    enum class Status { outside, inside, visible };

    // The tooltip belongs to `owner` and goes with it.
    Tooltip(QWidget* owner, const QString& message, const TooltipOptions& options = {});
    ~Tooltip() override;

    // Enables the tooltip; the next hover shows it.
    void show();
    // Hides the window and disables the tooltip: nothing shows it until show().
    void hide();
    bool is_disabled() const { return disabled_; }
    // The text currently shown.
    QString get() const;
    // Replaces the text; a delay of 0 and an empty colour keep what is there.
    void configure(const QString& message, double delay = 0, std::optional<QColor> bg_color = {},
                   const TooltipLabelOptions& label = {});
    // Hides the window as if the pointer had left, without disabling (a drop-down closing).
    void dismiss();

    Status status() const { return status_; }
    double delay() const { return delay_; }
    QWidget* owner() const { return owner_.data(); }
    // The tooltip's own window and its panel (for drawing and tests); built on first need.
    QWidget* window() const;
    QFrame* panel() const;
    QColor panel_colour() const { return panel_colour_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_enter(QPoint global_pointer);
    void on_leave();
    void attempt_show();
    void set_panel_colour(const QColor& colour);
    void apply_label_options(const TooltipLabelOptions& label);
    void build_window() const;
    // Puts into the label what of the text fits `area`, unless it holds that already.
    void fit_to(const QRect& area) const;
    void apply_panel_sheet() const;
    void apply_label_sheet() const;

    QPointer<QWidget> owner_;
    // Most tooltips are never hovered: their window waits for the first hover or question.
    mutable QWidget* window_ = nullptr;
    mutable QFrame* panel_ = nullptr;
    mutable QLabel* label_ = nullptr;
    // The screen area the label's text was last fitted to; nothing until it is fitted.
    mutable std::optional<QRect> fitted_area_;
    // What the window adds to the label's size.
    mutable QSize chrome_;
    QString message_;
    TooltipOptions options_;
    QTimer* timer_ = nullptr;
    double delay_;
    bool follow_;
    int x_offset_;
    int y_offset_;
    int corner_radius_;
    int border_width_;
    std::optional<QColor> border_color_;
    QColor panel_colour_;
    QColor text_colour_;
    bool disabled_ = false;
    Status status_ = Status::outside;
};

}  // namespace quelvar::ui
