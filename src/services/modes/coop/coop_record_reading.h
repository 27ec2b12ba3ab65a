#pragma once
// How the co-op rules read the fields of a session record or a code: texts that are empty when
// nothing is stored, whole numbers with a default, and the roster's nicknames. Records come from
// saves and from other machines, so nothing here throws on a malformed one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// Texts as they are; any other value that reads true in its text form; the empty text otherwise.
std::string read_text(const ordered_json& value);
// read_text of the record's member, trimmed.
std::string read_trimmed(const ordered_json& record, std::string_view key);
// The whole number of `value`; `fallback` when it reads false or does not convert.
std::int64_t read_whole(const ordered_json& value, std::int64_t fallback);
// The record's member when it is a list (an object), else an empty one.
const ordered_json& read_list(const ordered_json& record, std::string_view key);
const ordered_json& read_map(const ordered_json& record, std::string_view key);

// Both records name a session (trimmed, not empty) and it is the same one, exactly.
bool same_coop_session(const ordered_json& session, const ordered_json& code);

// A roster entry is a record with its nickname, or (in older records) the nickname itself.
std::string roster_nickname(const ordered_json& entry);
// The roster's nicknames in roster order, trimmed, empty ones left out.
std::vector<std::string> roster_nicknames(const ordered_json& session);

}  // namespace quelvar::modes::coop
