// The competition's result rules applied to the hub's own tracked submissions: was this result
// already sent, does a submission repeat the tracked one, which channel is the player's.
#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/competition/result_identity.h"
#include "services/rules/presets.h"

namespace quelvar::app {

// Thin wrappers that pass JSON records to the shared competition rules and add what those rules
// cannot know: the hub's finished tournament, the tracked record of a mode and the primary
// channel. The comparison wrappers depend on their arguments alone, while the submission checks
// first look up the tracked record for the competition preset and the mode in question, then let
// the rules compare the two. All of them are const and return their answer without changing hub
// state.
bool CompetitionModeMixin::is_same_competition_result(const ordered_json& left, const ordered_json& right) const {
    return competition::is_same_result(left, right);
}

competition::ResultSortKey CompetitionModeMixin::get_competition_result_sort_key(const ordered_json& result) const {
    return competition::get_result_sort_key(result);
}

bool CompetitionModeMixin::is_competition_result_better(const ordered_json& candidate,
                                                        const ordered_json& baseline) const {
    return competition::is_result_better(candidate, baseline);
}

ordered_json CompetitionModeMixin::get_best_competition_records(const ordered_json& records) const {
    return competition::get_best_records(records);
}

bool CompetitionModeMixin::is_current_preset_result_already_submitted() const {
    // The finished result is kept in a local because mode, and the string view made from it below,
    // point into it until the lookup is done.
    const ordered_json finished = self().get_current_competition_completed_tournament();
    const ordered_json& mode = values::member(finished, "mode_id");
    // A missing or non-string mode_id looks up the record under an empty mode name instead of
    // throwing on get_ref.
    const ordered_json tracked = get_competition_submission_record_for_mode(
        mode.is_string() ? mode.get_ref<const std::string&>() : std::string_view(), rules::COMPETITION_PRESET_ID);
    return competition::is_result_already_submitted(finished, tracked);
}

// The mode comes from the payload's own result, so the payload is compared with that mode's
// tracked record even when another mode is selected on the hub.
bool CompetitionModeMixin::is_duplicate_competition_submission(const ordered_json& payload) const {
    const ordered_json tracked = get_competition_submission_record_for_mode(
        competition::submission_result_mode(payload), rules::COMPETITION_PRESET_ID);
    return competition::is_duplicate_competition_submission(payload, tracked);
}

std::pair<std::string, std::string> CompetitionModeMixin::get_known_competition_channel() const {
    // With no tracked submission the rules receive JSON null, and the primary channel is passed
    // beside it.
    return competition::known_competition_channel(get_competition_submission_record().value_or(nullptr),
                                                  get_primary_competition_channel());
}

ordered_json CompetitionModeMixin::get_competition_report_debug_snapshot() const {
    return competition::competition_report_debug_snapshot(self().progress.selected_preset,
                                                          get_competition_submission_record().value_or(nullptr),
                                                          get_primary_competition_channel());
}

}  // namespace quelvar::app
