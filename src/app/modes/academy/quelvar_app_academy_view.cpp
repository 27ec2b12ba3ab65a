// The academy view: the context record the academy screen is refreshed from (texts, result, lit
// stars, button states), computed with the two per-refresh caches in place and timed step by
// step; and the progress track's initials, photo and star outline.
#include <chrono>
#include <cmath>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/lesson_buttons.h"
#include "services/modes/academy/lesson_texts.h"
#include "services/modes/academy/queries.h"
#include "services/modes/academy/rules.h"
#include "services/modes/academy/view_helpers.h"

namespace quelvar::app {

using academy_hub::star_count_of;
using academy_hub::text_of;

namespace {

using Clock = std::chrono::steady_clock;

// Gives fractional milliseconds, so short steps add up without loss and are rounded only when
// printed. The steady clock doesn't jump when the system time is changed.
double ms_since(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// Rounds to the nearest whole, halves away from zero: 12.5 becomes 13ms and 0.4 becomes 0ms.
std::string whole_ms(double ms) { return std::to_string(static_cast<long long>(std::llround(ms))) + "ms"; }

// One refresh's bookkeeping: the caches exist while it lives; its end, however it comes, writes
// the timing line and takes the caches away again.
class AcademyRefreshScope {
public:
    explicit AcademyRefreshScope(QuelvarApp& app) : app_(app), started_(Clock::now()) {
        // An empty object switches a cache on for this refresh, and null in the destructor
        // switches it off. Results kept longer could outlive the progress they were worked out
        // from.
        app_.academy.academy_refresh_effective_result_cache = ordered_json::object();
        app_.academy.academy_bridge_lookup_cache = ordered_json::object();
    }
    ~AcademyRefreshScope() {
        app_.academy.academy_refresh_effective_result_cache = nullptr;
        app_.academy.academy_bridge_lookup_cache = nullptr;
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        // The caches are dropped before this block, so they go even when the logging fails.
        try {
            app_.log_academy_event("timing Qt Academy state refresh detail: lesson_id=" + or_dash(lesson_id) +
                                   " type=" + or_dash(lesson_type) + " total=" + whole_ms(ms_since(started_)) +
                                   " auto_complete=" + whole_ms(auto_complete) + " load=" + whole_ms(load) +
                                   " effective_result=" + whole_ms(effective_result) + " context=" + whole_ms(context) +
                                   " frame=" + whole_ms(frame) + " auto_claim=" + whole_ms(0.0));
        } catch (...) {
            // A log that fails must not replace the refresh's own error, nor end the program.
        }
    }
    AcademyRefreshScope(const AcademyRefreshScope&) = delete;
    AcademyRefreshScope& operator=(const AcademyRefreshScope&) = delete;

    // Runs `step`, adding its time to `into`.
    template <class Step>
    void timed(double& into, Step&& step) {
        const Clock::time_point at = Clock::now();
        try {
            step();
        } catch (...) {
            // The time of a failing step is added before the error travels on, so the line written
            // by the destructor still shows where the time went.
            into += ms_since(at);
            throw;
        }
        into += ms_since(at);
    }

    // Empty until the refresh knows its lesson. A refresh that ends earlier, for instance with no
    // lessons, logs a dash for both id and type.
    std::string lesson_id;
    std::string lesson_type;
    double auto_complete = 0.0;
    double load = 0.0;
    double effective_result = 0.0;
    double context = 0.0;
    double frame = 0.0;

private:
    static std::string or_dash(const std::string& text) { return text.empty() ? std::string("-") : text; }

    QuelvarApp& app_;
    Clock::time_point started_;
};

}  // namespace

namespace academy_hub {

// Gathers everything the screen shows into one record, so the drawing side needs no rules of its
// own. The lesson must be an object; refresh_academy_state checks that before calling.
ordered_json build_academy_screen_context(QuelvarApp& app, const ordered_json& lessons, const ordered_json& lesson,
                                          const ordered_json& lesson_result, std::int64_t current_index,
                                          bool with_bridge_flag) {
    ordered_json context;
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    const academy::Translate tr = [&app](const std::string& key) { return app.tr(key); };
    const bool is_finalize = academy::is_academy_finalize_lesson(lesson);
    const std::int64_t result_stars = star_count_of(lesson_result);
    // The finalize lesson changes to its completed description at three stars in the result passed
    // in, even if those stars haven't been booked yet.
    const bool use_completed_description = is_finalize && result_stars >= 3;
    // Bundles what the button rules need. The callback sends them through the app's own
    // effective-result method, so the buttons judge a lesson by the same method that supplies the
    // lesson result in refresh_academy_state.
    const academy::AcademyButtonInputs buttons{
        app.data.academy_lessons, app.progress.academy_progress,
        [&app](const ordered_json& shown, const ordered_json& stored) {
            return app.get_academy_effective_lesson_result(shown, stored);
        }};
    const ordered_json start_button_style = academy::get_academy_start_button_style(buttons, lesson, lesson_result);
    const bool diploma_claimed = !lesson_id.empty() && is_finalize && app.is_academy_lesson_completed(lesson_id);
    const std::int64_t stored_diploma_stars = is_finalize ? app.get_academy_lesson_star_count(lesson_id) : 0;
    // Asks for three stars both in the shown result and in the stored count, plus a completed
    // lesson. With a result of 3 but 2 stored stars this is false, so the start button stays and
    // the better result can still be claimed.
    const bool diploma_fully_earned =
        is_finalize && result_stars >= 3 && diploma_claimed && stored_diploma_stars >= 3;

    context["has_lessons"] = true;
    context["lessons_count"] = lessons.size();
    context["lesson"] = lesson;
    context["lesson_result"] = lesson_result;
    context["title"] = academy::get_academy_lesson_title(tr, lesson);
    context["description"] = academy::get_academy_lesson_description(tr, lesson, use_completed_description);
    context["goal_text"] = academy::get_academy_lesson_goal_text(tr, lesson);
    context["star_conditions"] = academy::get_academy_lesson_star_conditions(tr, lesson);
    context["star_statuses"] = app.get_academy_star_rule_statuses(lesson, lesson_result);
    // The key is left out altogether when the flag isn't asked for, so a reader must allow for its
    // absence.
    if (with_bridge_flag) context["bridge_server_unavailable"] = false;
    context["is_finalize"] = is_finalize;
    context["current_index"] = current_index;
    context["start_button_style"] = start_button_style;
    context["next_button_text_key"] = academy::get_academy_next_button_text_key(buttons, lesson, current_index);
    context["next_button_enabled"] =
        academy::get_academy_next_button_enabled(buttons, current_index, values::member(lesson, "lesson_id"));
    context["can_start"] = app.can_start_current_academy_lesson();
    // Hidden only for a fully earned diploma. For other lessons diploma_fully_earned is false, so
    // the button shows; whether it can be used is carried separately by can_start.
    context["should_show_start_button"] = !diploma_fully_earned;
    return context;
}

}  // namespace academy_hub

void AcademyModeMixin::refresh_academy_state() {
    QuelvarApp& app = self();
    // While the progress is still loading, nothing may be computed from it or written to it. The
    // dirty mark keeps the need for a redraw on record.
    if (app.startup.startup_progress_loading) {
        app.custom_tk_dirty("academy") = true;
        return;
    }
    // Runs before the scope exists, so its time isn't in the logged total and it works without the
    // caches. It may replace the stored progress, so it has to come before anything is read for
    // the screen.
    mark_academy_diploma_page_reached_if_needed();
    // The screen is drawn only if it is registered, visible and has a frame. Otherwise it is
    // marked dirty, and the steps below still run apart from the drawing.
    const auto slot = app.main_window.screens.find("academy");
    const bool can_refresh_screen =
        slot != app.main_window.screens.end() && slot->second.visible && slot->second.frame;
    if (!can_refresh_screen) app.custom_tk_dirty("academy") = true;

    AcademyRefreshScope scope(app);
    // Comes before the lesson is loaded, because completing a lesson can change the progress that
    // the lesson, index and result are read from.
    scope.timed(scope.auto_complete, [&] { std::ignore = maybe_auto_complete_current_academy_lesson(); });

    // Points at the list itself to avoid copying it. It is set inside the timed step but used
    // after it, which is why it is declared out here.
    const ordered_json* lessons = nullptr;
    ordered_json lesson;
    scope.timed(scope.load, [&] {
        lessons = &get_academy_lessons_list();
        lesson = get_current_academy_lesson();
    });
    // With nothing to show, the screen gets a record holding only has_lessons as false, so a
    // reader must test that key before looking for any other.
    if (lessons->empty() || !lesson.is_object()) {
        const ordered_json empty = {{"has_lessons", false}};
        if (can_refresh_screen) scope.timed(scope.frame, [&] { app.refresh_custom_tk_academy_frame(&empty, true); });
        return;
    }
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    scope.lesson_id = lesson_id;
    scope.lesson_type = academy::academy_lesson_type(lesson);
    const std::int64_t current_index = get_current_academy_lesson_index();

    ordered_json lesson_result;
    scope.timed(scope.effective_result, [&] {
        // A lesson without a stored result is passed on as JSON null, so the effective-result
        // method is called in both cases.
        lesson_result = get_academy_effective_lesson_result(lesson, get_academy_lesson_result(lesson_id).value_or(nullptr));
    });

    ordered_json context;
    // Built even when the screen is hidden; only the frame step is skipped then, and its time is
    // logged as 0ms.
    scope.timed(scope.context, [&] {
        context = academy_hub::build_academy_screen_context(app, *lessons, lesson, lesson_result, current_index, true);
    });
    // The caches stay while the screen refreshes, so its own calls back read the same results.
    if (can_refresh_screen) scope.timed(scope.frame, [&] { app.refresh_custom_tk_academy_frame(&context, true); });
}

// ---------------------------------------------------------------- the progress track

std::string AcademyModeMixin::get_academy_avatar_initials() const {
    return academy::get_academy_avatar_initials(ordered_json(self().get_local_nickname()));
}

// Returns a reference to the pixmap kept in the hub's state, which a later call may replace. A
// caller that needs it for longer should take a copy, which is cheap because QPixmap shares its
// data.
const QPixmap& AcademyModeMixin::get_academy_progress_avatar_photo() {
    QuelvarApp& app = self();
    const ordered_json profile = app.normalize_local_profile(app.data.local_profile);
    const std::optional<ordered_json> record = app.get_profile_youtube_avatar_record(profile);
    const std::optional<std::string> path =
        record ? app.get_competition_record_youtube_avatar_path_if_cached(*record) : std::nullopt;
    // The icon counts once it is decoded, as on the profile panel, whose redraw at its arrival
    // brings it here too.
    const std::optional<ShownChannelIcon> icon =
        path ? app.get_shown_channel_icon(*path, app.profile_avatar_side_pixels()) : std::nullopt;
    // A path without a decoded picture is noted as awaited, and the photo is built without it for
    // now.
    if (path && !icon) app.profile.channel_icon_awaited = *path;
    const ordered_json record_or_none = record.value_or(ordered_json::object());
    // The path enters the cache id only once the icon is decoded. Until then the id is formed from
    // an empty path, so an id that depends on the path changes when the icon arrives and the photo
    // is rebuilt.
    const std::string path_or_none = icon ? *path : std::string();
    const std::string cache_id = app.get_profile_avatar_cache_id(profile, record_or_none, path_or_none);
    state::Academy& academy_state = app.academy;
    // Rebuilds when there is no photo yet or the id has changed. A load that gave a null pixmap is
    // tried again at the next call, even with the same id.
    if (academy_state.academy_progress_avatar_photo.isNull() ||
        values::trim(academy_state.academy_progress_avatar_id.value_or("")) != cache_id) {
        academy_state.academy_progress_avatar_photo =
            icon ? QPixmap::fromImage(icon->image) : app.load_profile_avatar_photo(profile, record_or_none, path_or_none, 1);
        // Stored after the photo, so if loading throws, the old id stays and the next call tries
        // again.
        academy_state.academy_progress_avatar_id = cache_id;
    }
    return academy_state.academy_progress_avatar_photo;
}

std::vector<std::pair<double, double>> AcademyModeMixin::build_star_polygon_points(double center_x, double center_y,
                                                                                  double outer_radius,
                                                                                  double inner_radius) {
    return academy::build_star_polygon_points(center_x, center_y, outer_radius, inner_radius);
}

}  // namespace quelvar::app
