#pragma once
// Which way a pasted stage code goes on a participant's machine: joining the session it names
// (a roster and another session id), a refusal for another session, a refresh of the standings
// only (the stage raced already), or the stage itself.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

enum class CoopStagePath { onboarding, session_mismatch, standings_refresh, apply };

// `code` a stage code that passed its checks; `session` this machine's record (anything else
// reads as none). A code with a roster never meets the session-id refusal: a foreign id makes
// it an onboarding code.
CoopStagePath coop_stage_code_path(const ordered_json& code, const ordered_json& session);

// The code's roster: its entries as trimmed texts, empty ones left out, order kept.
std::vector<std::string> coop_stage_code_roster(const ordered_json& code);

}  // namespace quelvar::modes::coop
