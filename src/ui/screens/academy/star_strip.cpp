/*
 * Paints the star strip and runs its collect animation on two single-shot timers. schedule_collect
 * only stores the gain and starts the first timer; its timeout runs play, which renders the frames
 * and calls advance for the first one. Each advance shows a frame and arms the second timer for
 * the next, until the frames run out and finish clears up. The owner hears of the start and the
 * end through report.
 */
#include "ui/screens/academy/star_strip.h"

#include <algorithm>

#include <QPainter>

#include "ui/foundation/canvas.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::academy_screen {

StarStripLook star_strip_look(const ScaleFactors& scale) {
    return {scale.px(STAR_OUTER_RADIUS), scale.px(STAR_INNER_RADIUS), theme_color(theme::STAR_FILL),
            theme_color(theme::STAR_EMPTY)};
}

std::vector<QImage> prepare_collect_frames(int from, int to, int width, int height, const StarStripLook& look) {
    std::vector<QImage> frames;
    for (double progress : star_collect_frames(from, to))
        frames.push_back(render_stars_image(progress, width, height, look));
    return frames;
}

StarStrip::StarStrip(QWidget* parent) : QWidget(parent) {
    const ScaleFactors scale = current_scale_factors();
    // The size is fixed here and pictures are rendered at width() by height(), so paintEvent can
    // draw them unscaled at the origin.
    setFixedSize(std::max(scale.px(STARS_CANVAS_WIDTH), scale.px(STARS_CANVAS_MIN_WIDTH)),
                 scale.px(STARS_CANVAS_HEIGHT));
    start_timer_.setSingleShot(true);
    start_timer_.setInterval(STAR_ANIMATION_START_DELAY_MS);
    connect(&start_timer_, &QTimer::timeout, this, [this] { play(); });
    frame_timer_.setSingleShot(true);
    frame_timer_.setInterval(STAR_ANIMATION_STEP_MS);
    connect(&frame_timer_, &QTimer::timeout, this, [this] { advance(); });
}

void StarStrip::show_stars(double progress) {
    shown_progress_ = std::clamp(progress, 0.0, 3.0);
    image_ = render_stars_image(shown_progress_, width(), height(), star_strip_look(current_scale_factors()));
    update();
}

void StarStrip::schedule_collect(const std::string& lesson_id, int from, int to) {
    // A second gain during the start delay replaces the first: the older timer must not fire
    // later and play the smaller gain over the newer one.
    start_timer_.stop();
    lesson_id_ = lesson_id;
    pending_from_ = from;
    pending_to_ = to;
    start_timer_.start();
}

void StarStrip::cancel_collect() {
    // Read before the state is cleared, which would erase the answer. An idle strip gives false,
    // so cancelling it reports nothing.
    const bool under_way = collecting() || !frames_.empty() || !lesson_id_.empty();
    start_timer_.stop();
    frame_timer_.stop();
    frames_.clear();
    frame_progress_.clear();
    lesson_id_.clear();
    if (under_way) report(CollectEvent::dropped);
}

void StarStrip::play() {
    const std::string lesson_id = lesson_id_;
    frame_timer_.stop();
    frames_.clear();
    frame_progress_.clear();
    // Counts are pulled into 0 to 3 before they are compared: 2 to 5 plays as 2 to 3, while 3 to 5
    // becomes 3 to 3, gains nothing and is dropped.
    const int from = std::clamp(pending_from_, 0, 3), to = std::clamp(pending_to_, 0, 3);
    if (to <= from) {
        lesson_id_.clear();
        show_stars(to);
        report(CollectEvent::dropped);
        return;
    }
    // Every frame is ready before the first shows, so a tick only swaps a picture.
    frames_ = prepare_collect_frames(from, to, width(), height(), star_strip_look(current_scale_factors()));
    // Comes from the same function and arguments as the pictures, so one index serves both lists.
    frame_progress_ = star_collect_frames(from, to);
    frame_index_ = 0;
    frames_shown_ = 0;
    frames_prepared_ = static_cast<int>(frames_.size());
    lesson_id_ = lesson_id;
    report(CollectEvent::started);
    play_app_sound(collect_sound_file(from, to), sound_alias::STAR);
    advance();
}

void StarStrip::advance() {
    // For n frames advance runs n + 1 times: n calls show a frame each, and the last one finishes.
    if (frame_index_ >= frames_.size()) {
        finish();
        return;
    }
    image_ = frames_[frame_index_];
    shown_progress_ = frame_progress_[frame_index_];
    ++frame_index_;
    ++frames_shown_;
    update();
    // The last frame stays up for one step before the collect counts as finished.
    frame_timer_.start();
}

void StarStrip::finish() {
    frames_.clear();
    frame_progress_.clear();
    lesson_id_.clear();
    // Reported last, so the callback finds the frames and the lesson id already cleared.
    report(CollectEvent::finished);
}

void StarStrip::report(CollectEvent event) const {
    if (on_collect_) on_collect_(event);
}

void StarStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_color(theme::ACADEMY_STARS_BG));
    if (!image_.isNull()) painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace quelvar::ui::academy_screen
