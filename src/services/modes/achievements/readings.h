#pragma once
// How the achievements read their loose stored and authored values: a value that reads false is
// empty, texts are trimmed, ids are trimmed and lower-cased, whole numbers either fail or fall
// back where a caller says so.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

// The text of the value, trimmed; the empty text when the value reads false.
std::string loose_text(const ordered_json& value);
// loose_text() lower-cased: how ids, rule types, modes and presets compare.
std::string loose_key(const ordered_json& value);
// A value that reads false is 0; otherwise the whole number it converts to, or nothing.
std::optional<std::int64_t> loose_whole(const ordered_json& value);
// loose_whole(), `fallback` when it does not convert.
std::int64_t whole_or(const ordered_json& value, std::int64_t fallback = 0);
// The member of a record, null when the record is none or lacks it.
const ordered_json& field(const ordered_json& record, const char* key);
// The value as a list: its items when it is one, none otherwise (an empty value is no items).
const ordered_json& as_list(const ordered_json& value);
// The value when it is a record, else an empty record.
ordered_json as_record(const ordered_json& value);
// Equal in kind as well as value: 1 and 1.0, 0.0 and -0.0 differ, members count in their order.
// Where two values are the same in this sense, anything made of them dumps to the same bytes.
bool same_value(const ordered_json& a, const ordered_json& b);

}  // namespace quelvar::modes::achievements
