// What the co-op records owe the co-op leaderboard: the one setter of the session record, which
// hands the rows the old record owes on to the new one, and their writing, after the save that
// booked them, at the steps that end or replace a session, and at the next start.
//
// Rows are owed by the record that booked them and by every record that took its place since.
// The session of a preset the player left is kept in that preset's co-op tournament record, so
// the same rows may be owed by more than one record; writing them twice counts once, since the
// leaderboard keeps one personal best per nickname, and a write that takes them drops them from
// every record.
#include <exception>
#include <optional>
#include <string>
#include <tuple>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/coop/coop_leaderboard_due.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/results/leaderboard_file.h"
#include "services/rules/presets.h"

namespace quelvar::app {

namespace {

using modes::coop::kLeaderboardRowsDue;
using modes::coop::read_text;
using values::member;

ordered_json owed_by_records(const QuelvarApp& app) {
    return modes::coop::coop_owed_by_records(app.progress.coop_progress, app.progress.preset_progress);
}

}  // namespace

void CoopTournamentMixin::set_coop_progress(ordered_json record, OwedRows owed) {
    QuelvarApp& app = self();
    if (!record.is_object()) record = nullptr;
    if (owed == OwedRows::carried) {
        record = modes::coop::coop_carry_owed_leaderboard_rows(app.progress.coop_progress, std::move(record));
    }
    app.progress.coop_progress = std::move(record);
}

ordered_json CoopTournamentMixin::with_owed_coop_leaderboard_rows(ordered_json document) const {
    for (const ordered_json& owing : owed_by_records(self())) {
        std::ignore = results::merge_coop_tournament_standings(document, read_text(member(owing, "preset_id")),
                                                               member(owing, "rows"));
    }
    return document;
}

std::optional<std::string> CoopTournamentMixin::write_owed_coop_leaderboard_rows() {
    QuelvarApp& app = self();
    for (const ordered_json& owing : owed_by_records(app)) {
        try {
            std::ignore =
                app.record_coop_tournament_standings(read_text(member(owing, "preset_id")), member(owing, "rows"));
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    }
    return std::nullopt;
}

void CoopTournamentMixin::coop_record_due_leaderboard_rows() {
    QuelvarApp& app = self();
    if (owed_by_records(app).empty()) return;
    if (const std::optional<std::string> refused = write_owed_coop_leaderboard_rows()) {
        app.log_event("Co-op leaderboard not updated; the next start tries again: " + *refused);
        return;
    }
    for (auto& [key, record] : app.progress.preset_progress.items()) {
        if (!key.starts_with(rules::COOP_PROGRESS_PREFIX) || !record.is_object()) continue;
        const auto session = record.find("coop_progress");
        if (session != record.end() && session->is_object()) session->erase(kLeaderboardRowsDue);
    }
    ordered_json& session = app.progress.coop_progress;
    if (session.is_object()) session.erase(kLeaderboardRowsDue);
    // A record that held nothing but the rows is no session.
    if (session.is_object() && session.empty()) set_coop_progress(nullptr);
    app.save_tournament();
}

void CoopTournamentMixin::_restore_coop_leaderboard_on_startup() {
    QuelvarApp& app = self();
    if (owed_by_records(app).empty()) return;
    app.log_event("Co-op leaderboard: writing the rows the co-op records still owe it");
    coop_record_due_leaderboard_rows();
}

}  // namespace quelvar::app
