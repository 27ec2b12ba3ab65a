#include "services/modes/coop/coop_leaderboard_due.h"

#include <string>
#include <utility>

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/progress/leaderboard_records.h"

namespace quelvar::modes::coop {

ordered_json coop_owe_leaderboard_rows(ordered_json session, std::string_view preset, const ordered_json& rows) {
    if (!session.is_object()) session = ordered_json::object();
    const ordered_json& owed = values::member(session, kLeaderboardRowsDue);
    ordered_json due_rows = rows;
    if (owed.is_object() && read_text(values::member(owed, "preset_id")) == preset) {
        // Uncut: the leaderboard cuts its list when it takes the rows.
        due_rows = progress::consolidate_coop_leaderboard_records(values::member(owed, "rows"), rows, 0);
    }
    session[kLeaderboardRowsDue] = {{"preset_id", std::string(preset)}, {"rows", std::move(due_rows)}};
    return session;
}

ordered_json coop_carry_owed_leaderboard_rows(const ordered_json& previous, ordered_json next) {
    const ordered_json& owed = values::member(previous, kLeaderboardRowsDue);
    if (!owed.is_object()) return next;
    if (!next.is_object()) next = ordered_json::object();
    const ordered_json own = values::member(next, kLeaderboardRowsDue);
    next[kLeaderboardRowsDue] = owed;
    if (own.is_object() && own != owed) {
        next = coop_owe_leaderboard_rows(std::move(next), read_text(values::member(own, "preset_id")),
                                         values::member(own, "rows"));
    }
    return next;
}

}  // namespace quelvar::modes::coop
