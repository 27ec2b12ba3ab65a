#pragma once
// The achievements screen's building blocks: a label that wraps its text at a set width inside
// whatever width it gets, the strip of three stars drawn on a plain canvas, and the clickable
// tile of one achievement (its title and its earned stars). Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace quelvar::ui::achievements_screen {

// Sizes of the star canvases in design pixels, before the canvas scale.
struct StarCanvasSize {
    int width = 0, height = 0, outer_radius = 0, inner_radius = 0;
};
inline constexpr StarCanvasSize TILE_STARS = {96, 44, 16, 7};
inline constexpr StarCanvasSize TIER_STARS = {72, 33, 12, 5};

// A label's sheet: its text in `colour` (a theme token) on no background of its own.
QString label_sheet(std::string_view colour);

// A design size in canvas pixels: the asset factor, grown with the system DPI above 125 %.
int star_scale(double value);

// A label whose text wraps at `wrap_width` (already scaled) however wide the label is: centred
// text keeps its lines in the middle, left-aligned text on the left.
class WrapLabel : public QLabel {
public:
    WrapLabel(QWidget* parent, int wrap_width, Qt::Alignment alignment);
    int wrap_width() const { return wrap_width_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int text_width(int width) const;
    void place_text();
    // The measures of the text as last asked for: layouts ask the same widths over and over.
    // Dropped when the text, the font or the alignment differs from the one they were taken of.
    struct Measures {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        int natural = -1;
        std::vector<std::pair<int, int>> heights;  // (text width, height)
    };
    Measures& measures() const;
    int wrap_width_;
    mutable Measures measures_;
};

// Three stars on a plain canvas of fixed size, the earned ones filled, on a background colour.
class StarsCanvas : public QWidget {
public:
    StarsCanvas(QWidget* parent, StarCanvasSize design);
    // Draws `filled` stars on `background`; nothing when both are what it shows. Answers whether
    // it drew.
    bool show_stars(int filled, std::string_view background);
    int filled() const { return filled_; }
    const std::string& background() const { return background_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StarCanvasSize design_;
    int filled_ = -1;
    std::string background_;
    QImage image_;
};

// One achievement's tile: a rounded box in its fill colour with the title on the left and the
// stars on the right; a press anywhere on it (title and stars included) reports its id.
class AchievementTile : public QFrame {
public:
    AchievementTile(QWidget* parent, std::string achievement_id);

    const std::string& achievement_id() const { return id_; }
    void set_on_click(std::function<void(const std::string&)> callback) { on_click_ = std::move(callback); }
    // Fill and title colour (theme tokens) and the title; answers whether anything changed.
    bool set_look(std::string_view fill, std::string_view title_colour, const QString& title);
    QLabel* title_label() const { return title_; }
    StarsCanvas* stars() const { return stars_; }
    const std::string& fill() const { return fill_; }
    const std::string& title_colour() const { return title_colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::string id_;
    std::string fill_;
    std::string title_colour_;
    QLabel* title_ = nullptr;
    StarsCanvas* stars_ = nullptr;
    std::function<void(const std::string&)> on_click_;
};

}  // namespace quelvar::ui::achievements_screen
