#pragma once
// Co-op codes: the signed, compressed text ("QVC1:...") that players of a co-op tournament
// pass each other through the clipboard, and the checks of the five payload kinds.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::progress {

using nlohmann::ordered_json;

inline constexpr std::string_view COOP_MAGIC = "QVC1:";

enum class CoopCodeStatus { ok, version_mismatch, invalid };
// "ok", "version_mismatch", "invalid".
std::string_view to_word(CoopCodeStatus status);

struct [[nodiscard]] CoopDecode {
    std::optional<ordered_json> data;
    CoopCodeStatus status = CoopCodeStatus::invalid;
};

// The code text (ASCII only) of a record.
std::string encode_coop_bundle(const ordered_json& data);
// Never throws, whatever the text.
CoopDecode decode_coop_bundle(std::string_view text);

// Whether an unwrapped record is a usable code of one kind: the right `bundle_type`, a session
// and preset id, and the fields the receiver reads. They never throw and change nothing.
bool is_valid_coop_invite(const ordered_json& record);
bool is_valid_coop_confirm(const ordered_json& record);
bool is_valid_coop_stage_code(const ordered_json& record);
bool is_valid_coop_result_code(const ordered_json& record);
bool is_valid_coop_final(const ordered_json& record);

}  // namespace quelvar::progress
