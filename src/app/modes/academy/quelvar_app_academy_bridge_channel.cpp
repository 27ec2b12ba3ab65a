// The bridge lessons' stars kept in line with the player's competition channel: after the career
// is loaded and when the channel changes, each bridge lesson other than the current one is
// evaluated afresh and its stored stars and completion raised to what it earns now.
#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/graduation.h"
#include "services/modes/academy/progress.h"
#include "services/modes/academy/rules.h"

namespace quelvar::app {

namespace quelvar_app_academy_bridge_channel {

// A bridge lesson evaluated now, with the local leaderboard read once for all its rules.
ordered_json evaluate_bridge_lesson(QuelvarApp& app, const ordered_json& lesson) {
    state::Academy& a = app.academy;
    if (academy::academy_lesson_type(lesson) == "tournament_bridge") {
        try {
            a._academy_eval_lb_cache = app.load_leaderboard_data();
        } catch (const std::exception&) {
            a._academy_eval_lb_cache = nullptr;
        }
    } else {
        a._academy_eval_lb_cache = nullptr;
    }
    struct Release {
        state::Academy& a;
        ~Release() { a._academy_eval_lb_cache = nullptr; }
    } release{a};
    return academy::evaluate_academy_external_lesson_result(lesson, true, app.academy_bridge_checks());
}

}  // namespace quelvar_app_academy_bridge_channel

bool AcademyModeMixin::refresh_academy_bridge_progress_for_current_channel() {
    QuelvarApp& app = self();
    const std::shared_ptr<academy::BridgeRecordSource> source = app.academy.academy_bridge_record_source;
    const ordered_json progress =
        academy::get_normalized_academy_progress(app.progress.academy_progress, app.data.academy_lessons);
    const academy::BridgeReconcileInputs in{
        app.data.academy_lessons, progress, values::trim(source->get_primary_competition_channel().first.value_or("")),
        app.data.local_grants,
        [&app](const ordered_json& lesson) { return quelvar_app_academy_bridge_channel::evaluate_bridge_lesson(app, lesson); }};
    std::optional<ordered_json> updated = academy::reconcile_academy_bridge_progress(in);
    if (!updated) return false;
    app.progress.academy_progress = academy::get_normalized_academy_progress(*updated, app.data.academy_lessons);
    app.academy.academy_insignia_last_autoclaim_signature.reset();
    app.tournament_screen.custom_tk_academy_dirty = true;
    return true;
}

bool AcademyModeMixin::reconcile_academy_channel_bound_progress(const ordered_json& /*current_channel_id*/,
                                                                const ordered_json& /*current_channel_title*/) {
    return refresh_academy_bridge_progress_for_current_channel();
}

void AcademyModeMixin::handle_academy_competition_channel_change(const ordered_json& previous_channel_id,
                                                                 const ordered_json& previous_channel_title,
                                                                 const ordered_json& next_channel_id,
                                                                 const ordered_json& next_channel_title) {
    QuelvarApp& app = self();
    if (academy::read_as_text(previous_channel_id) == academy::read_as_text(next_channel_id)) return;
    if (!reconcile_academy_channel_bound_progress(next_channel_id, next_channel_title)) return;
    app.log_academy_event(academy::academy_channel_change_log(previous_channel_id, previous_channel_title,
                                                              next_channel_id, next_channel_title));
    app.save_tournament();
    refresh_academy_state();
}

}  // namespace quelvar::app
