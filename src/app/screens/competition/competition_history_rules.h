#pragma once
// What the history window shows, decided from plain records: a row per history entry (mode,
// score and outcome, the rejection and hiding reasons, the restore controls of a submission the
// backend may restore) and a row per strike of the channel.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/competition/moderation_requests.h"
#include "services/competition/moderation_texts.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"

namespace quelvar::app::competition_screen {

using ordered_json = nlohmann::ordered_json;

// The restore controls of a submission as the application stores its request.
using RestoreUiStateOf = std::function<competition::RestoreRequestUiState(const std::string& submission_id)>;

ui::competition_history::RestoreControlsView restore_controls_view(const competition::RestoreRequestUiState& state);

ui::competition_history::HistoryRowView history_row_view(const competition::Translate& tr, const ordered_json& entry,
                                                         const ordered_json& restore_map,
                                                         const RestoreUiStateOf& ui_state_of);
ui::competition_history::StrikeRowView strike_row_view(const competition::Translate& tr, const ordered_json& strike);

// `history` is the reconciled list (newest first), `restore_map` the restorable submissions by
// id, `strikes` the channel's strike rows.
ui::competition_history::HistoryView build_competition_history_view(const competition::Translate& tr,
                                                                    const ordered_json& history,
                                                                    const ordered_json& restore_map,
                                                                    const ordered_json& strikes,
                                                                    const RestoreUiStateOf& ui_state_of);

}  // namespace quelvar::app::competition_screen
