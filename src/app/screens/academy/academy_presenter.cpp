/*
 * Turns one context record, handed in by the caller or built from the app's getters, into a single
 * view_ that goes to the screen in one call. A refresh runs in a fixed order: default texts, then
 * the lesson or the empty state, then set_view, and last the one-shot star gain is cleared. The
 * goal block, the buttons and the illustration each fill their own part of view_. The flag
 * academy_star_animation_active lives in the app's state: refresh_state raises it,
 * _refresh_buttons reads it, and on_star_collect drops it once the strip reports an end.
 */
#include "app/screens/academy/academy_presenter.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "app/screens/academy/academy_screen_rules.h"
#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/queries.h"
#include "ui/screens/academy/academy_screen.h"

namespace quelvar::app::academy_screen {

namespace academy_presenter_detail {

using ordered_json = nlohmann::ordered_json;

// A whole number of the context; missing, empty or unreadable is 0.
std::int64_t whole(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

// Keeps an absent member apart from one given as false, because the callers fill the gap
// differently: Next falls back to the lesson's position, the Start button falls back to visible.
std::optional<bool> flag_if_given(const ordered_json& context, std::string_view key) {
    const ordered_json* value = values::find_member(context, key);
    if (!value) return std::nullopt;
    return values::is_truthy(*value);
}

// The fallback covers a missing or null member only; an empty text that is present goes through as
// it is, so a context can blank the title.
std::string text_or(const ordered_json& context, std::string_view key, std::string fallback) {
    const ordered_json* value = values::find_member(context, key);
    if (!value || value->is_null()) return fallback;
    return values::to_text(*value);
}

// A record of the context; an empty one when missing, empty or not a record.
ordered_json record_of(const ordered_json& context, std::string_view key) {
    const ordered_json& value = values::member(context, key);
    return value.is_object() ? value : ordered_json::object();
}

}  // namespace academy_presenter_detail

using namespace academy_presenter_detail;
namespace as = ui::academy_screen;
using as::AcademyClick;
using CollectEvent = as::StarStrip::CollectEvent;

AcademyPresenter::AcademyPresenter(QuelvarApp& app, as::AcademyScreen& screen) : app_(app), screen_(screen) {
    // Clicks go straight to the app's commands and leave view_ alone; it changes only when a later
    // refresh rebuilds it.
    screen_.set_on_click(AcademyClick::previous, [this] { app_.go_to_previous_academy_lesson(); });
    screen_.set_on_click(AcademyClick::start, [this] { app_.start_current_academy_lesson(); });
    screen_.set_on_click(AcademyClick::next, [this] { app_.go_to_next_academy_lesson(); });
    screen_.set_on_click(AcademyClick::reset, [this] { app_.reset_academy_progress(); });
    screen_.set_on_click(AcademyClick::skip, [this] { app_.cheat_complete_current_academy_lesson(); });
    screen_.set_on_star_collect([this](CollectEvent event) { on_star_collect(event); });
}

void AcademyPresenter::refresh_all(const ordered_json* context) {
    if (!built_) return;
    const auto started = std::chrono::steady_clock::now();
    // A null pointer, a non-object and an empty object all count as no context. The chosen record
    // is held by value, so the whole refresh works from one snapshot even though refresh_state
    // changes the app's state on the way.
    const ordered_json given =
        context && context->is_object() && !context->empty() ? *context : _build_context();
    // Must come before refresh_state, which puts the diploma's wording into the star heading on
    // the final lesson; the other way round, that wording would be overwritten at once.
    refresh_localization();
    refresh_state(given);
    screen_.set_view(view_);
    // A gain is handed to the strip once; the next view leaves the strip to it.
    view_.collect.reset();
    refresh_timing_.write(started);
}

void AcademyPresenter::refresh_localization() {
    view_.goal_heading = app_.tr("academy_goal_title");
    view_.star_heading = app_.tr("academy_star_goals_title") + ":";
}

void AcademyPresenter::refresh_state(const ordered_json& context) {
    // A context without has_lessons counts as empty even when it carries a lesson, so a caller
    // that builds its own has to set it. A pending star gain is not consumed on this path and
    // waits for a later refresh.
    if (!values::is_truthy(values::member(context, "has_lessons"))) {
        _refresh_empty_state();
        return;
    }
    const ordered_json lesson = record_of(context, "lesson");
    const ordered_json lesson_result = record_of(context, "lesson_result");
    current_illustration_lesson_ = lesson;
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));

    std::optional<StarCollect> collect;
    // A reference into the app's state, so setting it to null below uses the gain up. That happens
    // whether or not it fits: a gain for another lesson, or one from 2 to 2 stars, yields no
    // collect and is dropped, not replayed later.
    ordered_json& pending = app_.academy.academy_pending_star_animation;
    if (pending.is_object()) {
        collect = pending_star_collect(pending, lesson_id);
        pending = nullptr;
        // Raised before _refresh_buttons runs, because that call reads the flag to switch Next off
        // in the same view that hands over the gain.
        if (collect) app_.academy.academy_star_animation_active = true;
    }
    // A collect for another lesson is cancelled by this view; the flag goes now, so that Next
    // comes back in this same refresh.
    const as::StarStrip& strip = *screen_.stars();
    // A refresh of the lesson the strip is still collecting for leaves the flag raised, so Next
    // stays off until the strip reports its end.
    if (!collect && strip.collecting() && !star_collect_goes_on(true, strip.collect_lesson_id(), true, lesson_id))
        app_.academy.academy_star_animation_active = false;

    view_.has_lessons = true;
    view_.lesson_id = lesson_id;
    view_.title = text_or(context, "title", "");
    view_.description = text_or(context, "description", "");
    _refresh_goal_block(context);
    _refresh_buttons(context);
    view_.illustration = illustration_for(&lesson);
    view_.collect = collect;
    // The lesson result wins as soon as it has the member, even when that reads as 0; the
    // context's own count serves only when the result lacks it.
    const ordered_json* result_stars = values::find_member(lesson_result, "star_count");
    view_.star_count = static_cast<int>(whole(result_stars ? *result_stars : values::member(context, "star_count")));
}

void AcademyPresenter::_refresh_empty_state() {
    // The strip's collect is cancelled by the view; its report clears the flag as well, but Next
    // is decided here and now.
    app_.academy.academy_star_animation_active = false;
    view_.has_lessons = false;
    view_.lesson_id.clear();
    view_.title = "Academy";
    view_.description = "No Academy lessons found.";
    view_.goal_heading_visible = true;
    view_.goal_text.clear();
    view_.star_heading_visible = false;
    view_.goal_rows.clear();
    // The buttons keep their colours; only their captions and states change.
    view_.prev.text = app_.tr("academy_btn_prev");
    view_.start.text = app_.tr("academy_btn_start");
    view_.next.text = app_.tr("academy_btn_next");
    view_.prev.enabled = view_.start.enabled = view_.next.enabled = false;
    // Forgetting the lesson makes a later avatar redraw use the illustration without a lesson too,
    // instead of bringing back the last lesson's picture.
    current_illustration_lesson_.reset();
    view_.illustration = illustration_for(nullptr);
    view_.collect.reset();
    view_.star_count = 0;
}

void AcademyPresenter::_refresh_goal_block(const ordered_json& context) {
    const bool is_finalize = values::is_truthy(values::member(context, "is_finalize"));
    view_.goal_heading_visible = !is_finalize;
    view_.goal_text = values::is_truthy(values::member(context, "goal_text"))
                          ? values::to_text(values::member(context, "goal_text"))
                          : std::string();
    std::vector<std::string> conditions;
    if (const ordered_json& list = values::member(context, "star_conditions"); list.is_array()) {
        // A null entry becomes an empty text and is not skipped: conditions and statuses are
        // paired by index, and a gap would shift the later ticks onto the wrong goals.
        for (const ordered_json& entry : list) conditions.push_back(entry.is_null() ? std::string() : values::to_text(entry));
    }
    std::vector<bool> statuses;
    if (const ordered_json& list = values::member(context, "star_statuses"); list.is_array()) {
        for (const ordered_json& entry : list) statuses.push_back(values::is_truthy(entry));
    }
    // The diploma's ticks come from the star count the app holds, not from star_statuses, which
    // goal_rows ignores for the final lesson. Without a lesson id the count stays 0 and no row is
    // ticked.
    int diploma_committed_stars = 0;
    if (is_finalize) {
        const std::string lesson_id =
            academy::read_as_text(values::member(values::member(context, "lesson"), "lesson_id"));
        if (!lesson_id.empty()) diploma_committed_stars = static_cast<int>(app_.get_academy_lesson_star_count(lesson_id));
    }
    view_.goal_rows = goal_rows(conditions, statuses, is_finalize, diploma_committed_stars);
    view_.goal_text_visible = !view_.goal_text.empty();
    view_.star_heading_visible = !view_.goal_rows.empty();
    if (view_.star_heading_visible)
        view_.star_heading =
            app_.tr(is_finalize ? "academy_star_goals_title_diploma" : "academy_star_goals_title") + ":";
}

void AcademyPresenter::_refresh_buttons(const ordered_json& context) {
    const int current_index = static_cast<int>(whole(values::member(context, "current_index")));
    const int lessons_count = static_cast<int>(whole(values::member(context, "lessons_count")));
    // The text keys are kept beside the translated captions because the button colours are picked
    // by key, which makes them independent of the language.
    const std::string start_key = text_or(record_of(context, "start_button_style"), "text_key", "academy_btn_start");
    const std::string next_key = text_or(context, "next_button_text_key", "academy_btn_next");
    const bool can_start = values::is_truthy(values::member(context, "can_start"));

    const bool next_enabled = next_button_enabled(flag_if_given(context, "next_button_enabled"), current_index,
                                                  lessons_count, app_.academy.academy_star_animation_active);
    view_.prev = prev_button_look(app_.tr("academy_btn_prev"), current_index);
    // The present hover colour is passed back in because a Start button that is disabled keeps it,
    // while an enabled one gets a new pair from its key.
    view_.start = start_button_look(app_.tr(start_key), start_key, can_start, view_.start.hover);
    view_.next = next_button_look(app_.tr(next_key), next_key, next_enabled);
    view_.start_visible = flag_if_given(context, "should_show_start_button").value_or(true);
}

as::IllustrationView AcademyPresenter::illustration_for(const ordered_json* lesson) {
    as::IllustrationView view;
    const ordered_json none = ordered_json::object();
    // Both arms are const lvalues, so this binds to the caller's lesson without a copy; a
    // temporary empty object in place of none would force one.
    const ordered_json& record = lesson ? *lesson : none;
    view.is_finalize = lesson && academy::is_academy_finalize_lesson(record);
    // The final lesson gets a full ratio whatever the stored progress says. A call without a
    // lesson takes the other arm and still gets the real progress.
    view.completed_ratio = view.is_finalize ? 1.0
                                            : academy::get_academy_progress_ratio(app_.data.academy_lessons,
                                                                                  app_.progress.academy_progress);
    if (lesson) {
        const std::string colour = academy::read_as_text(values::member(record, "placeholder_color"));
        if (!colour.empty()) view.placeholder_color = colour;
        view.lesson_number = lesson_number_text(values::member(record, "order"));
        int diploma_stars = 0;
        const std::string lesson_id = academy::read_as_text(values::member(record, "lesson_id"));
        if (view.is_finalize && !lesson_id.empty()) {
            // A lesson with no stored result passes a null record on, and the count that comes
            // back is brought into 0 to 3 before it picks a diploma picture.
            const ordered_json shown = app_.get_academy_effective_lesson_result(
                record, app_.get_academy_lesson_result(lesson_id).value_or(nullptr));
            diploma_stars = diploma_picture_stars(values::member(shown, "star_count"));
        }
        const std::vector<std::string> candidates = lesson_picture_candidates(
            view.is_finalize, diploma_stars, academy::read_as_text(values::member(record, "image_file")),
            academy::read_as_text(values::member(record, "image_placeholder_id")), view.lesson_number);
        // When no candidate exists on disk, image_path keeps its initial value; a missing picture
        // is not treated as an error.
        if (const auto path = resolve_lesson_picture(app_.cfg().get_assets_path("academy_images"), candidates))
            view.image_path = path->string();
    }
    // The id is the one the photo held before this fetch, as the track last knew it.
    view.avatar_id = app_.academy.academy_progress_avatar_id.value_or("");
    view.avatar = app_.get_academy_progress_avatar_photo().toImage();
    view.initials = app_.get_academy_avatar_initials();
    view.mortarboard_path = app_.cfg().get_assets_path("academy_images/mortarboard.png").string();
    return view;
}

void AcademyPresenter::refresh_progress_canvas() {
    if (!built_) return;
    // view_ is updated along with the screen so that view() matches what is drawn. Only the
    // illustration is sent: set_view is not called, so an avatar change hands the star strip no
    // new view.
    view_.illustration = illustration_for(current_illustration_lesson_ ? &*current_illustration_lesson_ : nullptr);
    screen_.refresh_progress_canvas(view_.illustration);
}

ordered_json AcademyPresenter::_build_context() {
    const ordered_json& lessons = app_.get_academy_lessons_list();
    const ordered_json lesson = app_.get_current_academy_lesson();
    // The nested braces make an object with one member, the very one refresh_state tests first, so
    // this leads to the empty state.
    if (lessons.empty() || !lesson.is_object()) return {{"has_lessons", false}};
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    const ordered_json lesson_result =
        app_.get_academy_effective_lesson_result(lesson, app_.get_academy_lesson_result(lesson_id).value_or(nullptr));
    return academy_hub::build_academy_screen_context(app_, lessons, lesson, lesson_result,
                                                     app_.get_current_academy_lesson_index(), false);
}

void AcademyPresenter::on_star_collect(CollectEvent event) {
    // A start needs no work, since refresh_state raised the flag before the strip was given the
    // gain.
    if (event == CollectEvent::started) return;
    // Cleared before refresh_academy_state is called, as a refresh that still found the flag
    // raised would leave Next disabled.
    app_.academy.academy_star_animation_active = false;
    // The settled screen (and Next) comes with the academy's own refresh; a cancelled collect
    // was cancelled by a refresh that already decided the screen.
    if (event == CollectEvent::finished) app_.refresh_academy_state();
}

}  // namespace quelvar::app::academy_screen
