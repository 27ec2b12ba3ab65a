#pragma once
// How the mode reads the loose values of its stored records: a value that reads false is empty,
// texts are trimmed, whole numbers fall back where a value does not convert.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::modes::high_stakes::stored {

using ordered_json = nlohmann::ordered_json;

// The text of the value, trimmed; the empty text when the value reads false.
std::string text(const ordered_json& value);
// text() lower-cased.
std::string key_text(const ordered_json& value);
// The whole value, `fallback` when the value is empty or does not convert.
std::int64_t whole(const ordered_json& value, std::int64_t fallback = 0);
// whole(), at least 0.
std::int64_t whole_at_least_zero(const ordered_json& value);
// A credit amount computed in reals (a stake times its factor) as whole credits: halves go to the
// even neighbour, and an amount past the whole-number range is held at its edge.
std::int64_t whole_credits(double amount);

}  // namespace quelvar::modes::high_stakes::stored
