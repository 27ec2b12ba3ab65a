#pragma once
// How the knockout rules read the fields of a stored record: whole numbers with a default for a
// value that reads false, and lists that are empty unless stored as lists.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::knockout {

// The whole number of `value`; `fallback` when it reads false or does not convert.
std::int64_t read_whole(const nlohmann::ordered_json& value, std::int64_t fallback);
// The record's list under `key`; an empty list when it holds anything else.
nlohmann::ordered_json read_list(const nlohmann::ordered_json& record, std::string_view key);

}  // namespace quelvar::modes::knockout
