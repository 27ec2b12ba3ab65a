// The developer tools of the tournament screen: a made-up finished tournament, applied the
// way a real one is, but tagged as generated so that no ranking or submission takes it for a
// result that was raced. Built only where the developer controls exist.
#include "services/rules/generated.h"

#if QUELVAR_DEV_TOOLS_BUILT

#include <initializer_list>
#include <tuple>

#include <QDate>
#include <QDateTime>
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/progress/leaderboard_records.h"
#include "services/rules/completed.h"
#include "services/rules/presets.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

// The first non-empty of the values, as trimmed lower-case text.
std::string first_text(std::initializer_list<ordered_json> candidates) {
    // The first accepted value ends the search even if the caller then finds it unusable. An
    // unknown preset_id therefore ends at the caller's own default and not at the next candidate.
    for (const auto& value : candidates) {
        if (!values::is_truthy(value)) continue;
        // A value that is not a string is turned into text first, so the result is comparable with
        // the lower-case ids: " Amateur " becomes "amateur".
        return values::trim_lower(value.is_string() ? value.get<std::string>() : values::to_text(value));
    }
    return {};
}

using values::member;

}  // namespace

ordered_json QuelvarApp::pick_random_pool_item(std::string_view item_type, std::string_view fallback_name) {
    return rules::pick_random_pool_item(tournament.pool, item_type, fallback_name, rules_state.test_random);
}

// Without a points_map the current one is looked up. A caller that passes its own can time a
// position against other points, but the session limit and the random source still come from the
// live state.
double QuelvarApp::generate_test_stage_time(std::int64_t position, const std::optional<rules::PointsMap>& points_map) {
    const rules::PointsMap points = points_map ? *points_map : get_points_map();
    return rules::generate_test_stage_time(position, points, get_stage_max_session_seconds(), rules_state.test_random);
}

// The number of stages is the caller's here, while build_generated_tournament_result takes it from
// the tournament's own setting. The other inputs are the same in both.
rules::GeneratedStages QuelvarApp::build_random_test_stage_results(std::int64_t stage_count) {
    const rules::GeneratedResultInputs inputs{stage_count, get_points_map(), get_stage_max_session_seconds(),
                                              tournament.pool};
    return rules::build_random_test_stage_results(inputs, rules_state.test_random);
}

ordered_json QuelvarApp::build_generated_tournament_result(std::string_view preset_id, std::string_view mode_id,
                                                           std::optional<std::int64_t> minimum_score) {
    const rules::GeneratedResultInputs inputs{get_tournament_stage_count(), get_points_map(),
                                              get_stage_max_session_seconds(), tournament.pool};
    // Local wall-clock time to the second, with no zone offset in the text.
    const std::string finished_at =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    return rules::build_generated_tournament_result(preset_id, mode_id, minimum_score, inputs, finished_at,
                                                    rules_state.test_random);
}

// Everything a finished tournament changes is changed here, in memory first and then saved. A
// refused developer gate or a result that is not an object leaves all of it untouched, and the
// caller gets no sign of that.
void QuelvarApp::apply_generated_tournament_result(const ordered_json& generated_result) {
    if (!developer_tools_allow("apply_generated_tournament_result")) return;
    if (!generated_result.is_object()) return;
    // The result's own id wins, then the preset selected on screen, then the literal, which
    // guarantees that the search finds something.
    std::string preset = first_text({member(generated_result, "preset_id"), progress.selected_preset, "amateur"});
    // An id that is not a known preset becomes "amateur" directly; the selected preset is not
    // tried again. The id keys both the completed record and the leaderboard, so it has to be a
    // real one by this point.
    if (!rules::is_preset_id(preset)) preset = "amateur";
    std::string mode =
        first_text({member(generated_result, "mode_id"), tournament.selected_leaderboard_mode, "triple"});
    // The same rule for the mode: with "quad" in the result and no such spin mode configured, the
    // record goes under "triple", whatever mode the leaderboard was showing.
    if (!config::find_spin_mode(mode)) mode = "triple";

    // The leaderboard record keeps the mark too, so the board can tell it from a raced one.
    const ordered_json record = {{"name", get_effective_player_name()},
                                 {"score", progress::_safe_int(member(generated_result, "score"))},
                                 {"time", progress::_safe_float(member(generated_result, "time_seconds"))},
                                 {"restarts", progress::_safe_int(member(generated_result, "restarts"))},
                                 {"date", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                                 {"source", std::string(rules::GENERATED_RESULT_SOURCE)}};
    // The whole generated result is stored, not the shorter leaderboard record, so whatever marks
    // it carries stay with the preset.
    set_completed_tournament_for_preset(preset, generated_result);
    // The status takes its values from the record, already converted to numbers, and calls the
    // score "points". Date and source are not carried over.
    progress.last_finished_status = {{"name", record["name"]},
                                     {"points", record["score"]},
                                     {"time", record["time"]},
                                     {"restarts", record["restarts"]}};
    apply_achievement_progress_from_completed_tournament(generated_result);
    append_leaderboard_record(preset, mode, record);
    // The selected mode follows the mode the record was filed under, and is set before the save
    // and the refresh so that both work with the new value.
    tournament.selected_leaderboard_mode = mode;
    save_tournament();
    refresh_leaderboard();
    update_stats_label();
}

// Builds one result and hands it to apply_generated_tournament_result, which checks the developer
// gate again under its own name. The checks here come first because applying a result does not
// itself ask whether a tournament is running.
void QuelvarApp::generate_tournament_test_result() {
    if (!developer_tools_allow("generate_tournament_test_result")) return;
    // Either flag alone is enough to refuse: a tournament under way or a race whose result is
    // still due would otherwise have a finished result put over it.
    if (tournament.tournament_started || tournament.awaiting_race_result) {
        std::ignore = ui::showinfo(tr("msgbox_error_title"),
                                   "Finish or reset the current tournament before generating a fake result.",
                                   threads.root.data());
        return;
    }
    // Co-op is turned down without a message, unlike the running tournament above.
    if (coop.coop_mode_active) return;
    const std::string preset = rules::known_preset_or(progress.selected_preset, "amateur");
    // The mode is settled before generating, so the result, the log line and the closing box all
    // name the same one.
    const auto* spin = config::find_spin_mode(tournament.selected_leaderboard_mode);
    const std::string mode = spin ? tournament.selected_leaderboard_mode : "triple";
    // No minimum score is passed, so the parameter's default applies.
    const ordered_json result = build_generated_tournament_result(preset, mode);
    apply_generated_tournament_result(result);

    // Read with the same conversion as the leaderboard record's score, so the log, the box and the
    // board agree on the number.
    const auto score = progress::_safe_int(member(result, "score"));
    log_event("Tournament fake result generated preset=" + preset + " mode=" + mode +
              " score=" + std::to_string(score) +
              " time=" + values::real_to_text(progress::_safe_float(member(result, "time_seconds"))) +
              " restarts=" + std::to_string(progress::_safe_int(member(result, "restarts"))));
    // The mode is either an id this lookup has already found or "triple", and the pointer is used
    // unchecked below, so "triple" must remain a configured spin mode.
    const auto* shown = config::find_spin_mode(mode);
    std::ignore = ui::showinfo(tr("msgbox_finish_title"),
                               "Fake result created.\nPreset: " + preset + "\nMode: " + tr(shown->text_key) +
                                   "\nPoints: " + std::to_string(score),
                               threads.root.data());
}

}  // namespace quelvar::app

#endif
