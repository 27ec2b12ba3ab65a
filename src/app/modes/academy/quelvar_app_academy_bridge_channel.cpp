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

bool AcademyModeMixin::refresh_academy_bridge_progress_for_current_channel() {
    QuelvarApp& app = self();
    const std::shared_ptr<academy::BridgeRecordSource> source = app.academy.academy_bridge_record_source;
    const ordered_json progress =
        academy::get_normalized_academy_progress(app.progress.academy_progress, app.data.academy_lessons);
    const academy::BridgeReconcileInputs in{
        app.data.academy_lessons, progress, values::trim(source->get_primary_competition_channel().first.value_or("")),
        app.data.local_grants,
        [&app](const ordered_json& lesson) { return app.evaluate_academy_external_lesson_result(lesson); }};
    std::optional<ordered_json> updated = academy::reconcile_academy_bridge_progress(in);
    if (!updated) return false;
    app.set_current_academy_progress(*updated);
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
