#pragma once
// What the competition screen shows, decided from plain records: the line of the finished result
// that may be submitted, the line of the submission tracked for it, one table row per shown
// leaderboard record (the player's pending row marked, the controls it offers), and the actions
// record a row's report carries.
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/state/competition_state.h"
#include "services/competition/moderation_texts.h"
#include "ui/screens/competition/competition_view.h"

namespace quelvar::app::competition_screen {

using ordered_json = nlohmann::ordered_json;

// "Your result: ..." of the finished tournament, or the line that says there is none in the spin
// mode the board shows (`shown_mode`): a result of another mode is one switch away.
std::string result_summary_text(const competition::Translate& tr, const ordered_json& tournament,
                                const std::string& shown_mode = {});

// The line that keeps a told ban in view on the screen, its reason in words; empty without one,
// and empty without a linked channel: the ban was the unlinked channel's.
std::string ban_line_text(const competition::Translate& tr, const ordered_json& notified_ban_state,
                          bool channel_linked);

// The tracked submission's status in words and its colour; an empty line without a record.
struct SubmissionLine {
    std::string text;
    std::string colour;
    bool operator==(const SubmissionLine&) const = default;
};
SubmissionLine submission_line(const competition::Translate& tr, const ordered_json& record);

// A shown record as a table row, `index` counting from 0. `trusted_mark` is the record's mark
// (empty for the player's own rows, which offer no toggle and no report); `avatar_key` names the
// picture the presenter chose for it.
ui::competition_screen::RowView leaderboard_row_view(const competition::Translate& tr, const ordered_json& record,
                                                     int index, const std::string& trusted_mark);

// {"submission_id", "target_channel_id"} of a shown record, as a report starts from it.
ordered_json leaderboard_row_actions(const ordered_json& record);
// The same kept for a shown row, written over what the row kept before, whose texts' storage then
// serves again; and what is kept, as a report starts from it.
void keep_leaderboard_row_actions(const ordered_json& record, state::CompetitionRowActions& kept);
ordered_json kept_leaderboard_row_actions(const state::CompetitionRowActions& kept);

}  // namespace quelvar::app::competition_screen
