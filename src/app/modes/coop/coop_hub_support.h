#pragma once
// What the co-op operations gather from the hub for the co-op rules: the record as a copy, the
// content-list facts every invite and stage code carries, the organizer's inputs to a stage
// code and the participant's readers for taking one, and outside text made safe for markup.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_stage_codes.h"

namespace quelvar::app {

class QuelvarApp;

// A copy of `coop_progress`, an empty record when it holds none.
nlohmann::ordered_json coop_record(const QuelvarApp& app);
modes::coop::CoopListFacts coop_list_facts(const QuelvarApp& app);
// The inputs hold references into `app`: use them while it lives and its tables stay.
modes::coop::CoopStageCodeInputs coop_stage_code_inputs(const QuelvarApp& app);
modes::coop::CoopStageCodeReaders coop_stage_code_readers(QuelvarApp& app);
// The rows of finished players (`done`), in their order, for the co-op leaderboard.
nlohmann::ordered_json coop_done_rows(const nlohmann::ordered_json& standings);
// A nickname or another outside text, for a message box or hint that reads markup.
std::string escaped(std::string_view text);

}  // namespace quelvar::app
