/*
 * Sorts a received stage code into one of four routes by comparing session ids, phase and stage,
 * and changes nothing itself. Ids are settled first, so stage numbers are compared only within the
 * same session.
 */
#include "services/modes/coop/coop_stage_path.h"

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

std::vector<std::string> coop_stage_code_roster(const ordered_json& code) {
    std::vector<std::string> names;
    const ordered_json& roster = values::member(code, "roster");
    if (!roster.is_array()) return names;
    for (const ordered_json& entry : roster) {
        std::string name = values::trim(read_text(entry));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

CoopStagePath coop_stage_code_path(const ordered_json& code, const ordered_json& session) {
    const std::string code_id = read_trimmed(code, "session_id");
    const std::string local_id = session.is_object() ? read_trimmed(session, "session_id") : std::string();
    // This has to come before the mismatch test, which would otherwise refuse each newcomer, whose
    // machine holds another session id or none.
    if (!coop_stage_code_roster(code).empty() && code_id != local_id) return CoopStagePath::onboarding;
    if (code_id != local_id || local_id.empty()) return CoopStagePath::session_mismatch;
    const std::string phase = session.is_object() ? read_text(values::member(session, "phase")) : std::string();
    const std::int64_t stage = read_whole(values::member(code, "stage"), 0);
    const std::int64_t current = read_whole(values::member(session, "current_stage"), 1);
    // In phase "awaiting_next" at stage 3, a code for stage 3 refreshes the standings and one for
    // stage 4 is applied.
    if ((phase == "awaiting_next" || phase == "complete") && stage <= current) return CoopStagePath::standings_refresh;
    return CoopStagePath::apply;
}

}  // namespace quelvar::modes::coop
