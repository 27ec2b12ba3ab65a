#pragma once
// The academy screen's strip of three stars and its collect animation: after a short delay (so
// the window first paints what replaced the race's waiting cover) the stars gained grow in one
// after the other from frames prepared beforehand, with one collect sound for the whole gain.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "ui/foundation/stars.h"
#include "ui/screens/academy/academy_geometry.h"

namespace quelvar::ui::academy_screen {

// The look of the strip at the current scale.
StarStripLook star_strip_look(const ScaleFactors& scale);
// The frames of a collect from `from` to `to` stars at width x height, in order.
std::vector<QImage> prepare_collect_frames(int from, int to, int width, int height, const StarStripLook& look);

class StarStrip : public QWidget {
public:
    // What the owner of the screen's state hears: a collect began playing; it played to its end
    // (the screen may now show its settled state); it ended without playing or was cancelled.
    enum class CollectEvent { started, finished, dropped };

    explicit StarStrip(QWidget* parent = nullptr);

    // The strip at `progress` (0..3) stars, drawn at once.
    void show_stars(double progress);
    // Claims the strip for `lesson_id` at once and plays the gain after the start delay. A
    // collect still waiting for its start is replaced, never left to fire.
    void schedule_collect(const std::string& lesson_id, int from, int to);
    // Stops a waiting or playing collect; the strip keeps what it shows.
    void cancel_collect();
    // A collect waits or plays.
    bool collecting() const { return start_timer_.isActive() || frame_timer_.isActive(); }
    const std::string& collect_lesson_id() const { return lesson_id_; }

    void set_on_collect(std::function<void(CollectEvent)> callback) { on_collect_ = std::move(callback); }

    // For the tests.
    int frames_prepared() const { return frames_prepared_; }
    int frames_shown() const { return frames_shown_; }
    double shown_progress() const { return shown_progress_; }
    const QImage& shown_image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void play();
    void advance();
    void finish();
    void report(CollectEvent event) const;

    QImage image_;
    double shown_progress_ = 0.0;
    QTimer start_timer_;
    QTimer frame_timer_;
    std::vector<QImage> frames_;
    std::vector<double> frame_progress_;
    std::size_t frame_index_ = 0;
    int frames_shown_ = 0;
    int frames_prepared_ = 0;
    std::string lesson_id_;
    int pending_from_ = 0, pending_to_ = 0;
    std::function<void(CollectEvent)> on_collect_;
};

}  // namespace quelvar::ui::academy_screen
