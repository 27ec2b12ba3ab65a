#pragma once
// Whether a pasted co-op code can be taken at all, and the refusals the co-op rules give.
// Every copy of the program can build codes, so a code is held to what our own machines send:
// on top of the payload checks of each kind, places from 1 to 99, finite times, nicknames a
// profile could hold, and standings of at most 16 rows. Each `*_fault` answers nothing for an
// acceptable code; the hub shows the refusal's key and stops.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

enum class CoopErrorCode {
    session_mismatch,
    duplicate_nickname,
    wrong_stage,
    unknown_participant,
    invalid_code,
};
// "session_mismatch", "duplicate_nickname", ... as the logs name them.
std::string_view to_word(CoopErrorCode error);
// The message key the hub shows: "coop_error_session_mismatch", "coop_error_duplicate_nickname",
// "coop_error_wrong_stage", "coop_error_unknown_participant", "coop_error_invalid_code".
std::string_view coop_error_key(CoopErrorCode error);

// A session record after an apply, and the refusal when there was one (the record passed in,
// unchanged, in that case).
struct [[nodiscard]] CoopApplyOutcome {
    ordered_json session;
    std::optional<CoopErrorCode> error;
};

inline constexpr std::size_t MAX_COOP_STANDINGS_ROWS = 16;
inline constexpr std::int64_t MAX_COOP_POSITION = 99;

// A nickname as a code may carry it: trimmed, at most the profile's nickname length, no control
// characters. The empty text passes; whether a name is required is the caller's rule.
bool is_acceptable_coop_nickname(std::string_view name);

[[nodiscard]] std::optional<CoopErrorCode> coop_invite_fault(const ordered_json& code);
[[nodiscard]] std::optional<CoopErrorCode> coop_confirm_fault(const ordered_json& code);
[[nodiscard]] std::optional<CoopErrorCode> coop_stage_code_fault(const ordered_json& code);
[[nodiscard]] std::optional<CoopErrorCode> coop_result_code_fault(const ordered_json& code);
[[nodiscard]] std::optional<CoopErrorCode> coop_final_code_fault(const ordered_json& code);

}  // namespace quelvar::modes::coop
