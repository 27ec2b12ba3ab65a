#pragma once
// The tournament screen's side panel, top to bottom: the title, the co-op stage line, the
// canvas that paints one table and the button that switches to the other table. It shows what
// it is given and reports the button and canvas clicks through callbacks; the setters compare
// first and touch a widget only when something differs. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include <QString>
#include <QWidget>

#include "ui/foundation/panel.h"
#include "ui/screens/tournament/side_canvas_drawing.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quelvar::ui::tournament {

// Unscaled logical pixels.
inline constexpr int SIDE_TOGGLE_WIDTH = 180;
inline constexpr int SIDE_TOGGLE_HEIGHT = 28;
// The width a table is drawn at while the canvas has none yet.
inline constexpr int SIDE_CANVAS_FALLBACK_WIDTH = 390;
// Space above the canvas while the stage line is hidden (the line's place otherwise).
inline constexpr int SIDE_CANVAS_TOP_GAP = 10;

// Paints the drawing of its table at its own size. A table's drawing is computed once per size
// and kept until the table changes, so a resize that comes back to a size it had costs a
// repaint only, and no resize goes back to the table itself. A left click reports its position
// in canvas pixels.
class SideTableCanvas : public QWidget {
public:
    explicit SideTableCanvas(QWidget* parent = nullptr);

    // A new table: the drawings kept so far are dropped and the canvas repaints.
    void set_layout(CanvasLayout layout);
    // The drawing at the current size, computed now when that size has none yet.
    const CanvasDrawing& drawing();
    // The canvas width, or SIDE_CANVAS_FALLBACK_WIDTH while it is 0; at least 1.
    int drawing_width() const;
    // The canvas height; while it is 0 (not laid out yet) no row is left out.
    int drawing_height() const;

    void set_on_click(std::function<void(int x, int y)> callback) { on_click_ = std::move(callback); }

    // For tests and the benchmark: drawings computed and paints made since construction.
    std::uint64_t layouts_computed() const { return layouts_computed_; }
    std::uint64_t paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CanvasLayout layout_;
    // By (width, height); a panel settles on a few sizes, so a small cache holds them.
    std::map<std::pair<int, int>, CanvasDrawing> drawings_;
    std::function<void(int, int)> on_click_;
    std::uint64_t layouts_computed_ = 0;
    std::uint64_t paints_ = 0;
};

class SidePanel : public Panel {
public:
    explicit SidePanel(QWidget* parent = nullptr);

    // Each answers whether it changed anything.
    bool set_title(const QString& text);
    // An empty text hides the line and leaves SIDE_CANVAS_TOP_GAP above the canvas; any other
    // text shows it with no gap.
    bool set_stage_line(const QString& text);
    // Enabled: PANEL_ALT with white text; disabled: BTN_DISABLED with MUTED_TEXT.
    bool set_toggle(const QString& text, bool enabled);
    void set_table(CanvasLayout layout) { canvas_->set_layout(std::move(layout)); }

    void set_on_toggle(std::function<void()> callback) { on_toggle_ = std::move(callback); }
    void set_on_canvas_click(std::function<void(int x, int y)> callback);

    QLabel* title_label() const { return title_; }
    QLabel* stage_label() const { return stage_; }
    SideTableCanvas* canvas() const { return canvas_; }
    // Holds the canvas; scrolls when the table is taller than the panel.
    QScrollArea* canvas_scroll() const { return scroll_; }
    QPushButton* toggle_button() const { return toggle_; }
    int canvas_top_gap() const;

private:
    QLabel* title_ = nullptr;
    QLabel* stage_ = nullptr;
    QVBoxLayout* canvas_row_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SideTableCanvas* canvas_ = nullptr;
    QPushButton* toggle_ = nullptr;
    std::function<void()> on_toggle_;
};

}  // namespace quelvar::ui::tournament
