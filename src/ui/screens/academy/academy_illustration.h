#pragma once
// The academy screen's illustration: the course progress track with the player's avatar hanging
// from it at the course progress and the mortarboard (the diploma) at its end, and under it the
// lesson's picture or a numbered placeholder. A drawing whose inputs equal the last complete one
// is skipped; a burst of resizes is folded into one redraw at idle and one after it settled.
// Main thread only.
#include <functional>
#include <optional>
#include <tuple>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "ui/screens/academy/academy_geometry.h"
#include "ui/screens/academy/academy_view.h"

namespace quelvar::ui::academy_screen {

// The canvas keeps this spacing (design pixels) either side inside the widget.
inline constexpr int SIDE_SPACING = 16;

class AcademyIllustration : public QWidget {
public:
    // Reads, fits and rounds a lesson picture; nothing when it cannot.
    using PictureLoader = std::function<std::optional<QImage>(const QString& path, QSize box, int corner_radius)>;

    explicit AcademyIllustration(QWidget* parent = nullptr);

    // The inputs every later drawing uses (the refresh hands them over, then draws).
    void set_inputs(IllustrationView view);
    const IllustrationView& inputs() const { return view_; }
    // Works out the drawing and, unless it equals the last complete one, prepares it and asks
    // for a repaint. Answers whether it drew.
    bool draw();
    // Two redraws of the current inputs: at idle and 150 ms later; a new request replaces both.
    void schedule_redraw();
    bool redraw_pending() const { return idle_redraw_.isActive() || settled_redraw_.isActive(); }

    void set_picture_loader(PictureLoader loader) { load_picture_ = std::move(loader); }

    // For the tests: complete drawings so far, and the last one's geometry.
    int drawings_made() const { return drawings_; }
    const IllustrationGeometry& geometry() const { return scene_.geometry; }
    bool shows_lesson_picture() const { return !scene_.picture.isNull(); }
    bool shows_avatar_photo() const { return scene_.marker_has_photo; }
    bool shows_mortarboard_picture() const { return !scene_.mortarboard.isNull(); }

    // The widest picture's box with the spacing either side, and the height of the last drawing.
    QSize sizeHint() const override;
    // The drawing's width: the widget's, less the spacing either side.
    int canvas_width() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Scene {
        IllustrationGeometry geometry;
        QImage picture;  // null: the placeholder
        QString placeholder_color;
        QString lesson_number;
        QImage marker;  // null: the drawn circle
        bool marker_has_photo = false;
        QString initials;
        QImage mortarboard;  // null: the drawn mortarboard
    };
    void paint_mortarboard_shapes(class QPainter& painter) const;
    int side_spacing() const;

    IllustrationView view_;
    Scene scene_;
    std::optional<IllustrationSignature> drawn_sig_;
    std::optional<std::tuple<std::string, int, int>> picture_key_;
    QImage picture_cache_;
    std::optional<std::tuple<std::string, int, int>> mortarboard_key_;
    QImage mortarboard_cache_;
    PictureLoader load_picture_;
    QTimer idle_redraw_;
    QTimer settled_redraw_;
    int drawings_ = 0;
};

}  // namespace quelvar::ui::academy_screen
