#pragma once
// What the knockout mode's hub files share: layer ids as the rules take them, and the reading of
// a record's whole numbers as the stage operations do.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "services/modes/knockout/tuning.h"

namespace quelvar::app::knockout_hub {

namespace ko = modes::knockout;
using ordered_json = nlohmann::ordered_json;

inline ko::LayerId layer_of(std::string_view layer_id) {
    return values::trim_lower(layer_id) == "gold" ? ko::LayerId::gold : ko::LayerId::silver;
}
inline std::string layer_text(ko::LayerId layer) { return std::string(ko::layer_name(layer)); }

// A stage number stored in `record` under `key`: a value that reads false is 1; at least 1.
inline std::int64_t stage_number(const ordered_json& record, std::string_view key) {
    return ko::normalize_stage_number(values::member(record, key)).value_or(1);
}

// A value as a log line writes it: nothing for null.
inline std::string text_of(const ordered_json& value) {
    return value.is_null() ? std::string() : values::to_text(value);
}
// Whether the record's `key` holds a truthy value.
inline bool flag(const ordered_json& record, std::string_view key) {
    return values::is_truthy(values::member(record, key));
}

}  // namespace quelvar::app::knockout_hub
