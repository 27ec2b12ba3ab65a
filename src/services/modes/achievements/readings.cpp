#include "services/modes/achievements/readings.h"

#include "core/values.h"

namespace quelvar::modes::achievements {

std::string loose_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return values::trim(value.is_string() ? value.get_ref<const std::string&>() : values::to_text(value));
}

std::string loose_key(const ordered_json& value) { return values::to_lower(loose_text(value)); }

std::optional<std::int64_t> loose_whole(const ordered_json& value) {
    if (!values::is_truthy(value)) return 0;
    return values::to_int(value);
}

std::int64_t whole_or(const ordered_json& value, std::int64_t fallback) {
    return loose_whole(value).value_or(fallback);
}

const ordered_json& field(const ordered_json& record, const char* key) { return values::member(record, key); }

const ordered_json& as_list(const ordered_json& value) {
    static const ordered_json empty = ordered_json::array();
    return value.is_array() ? value : empty;
}

ordered_json as_record(const ordered_json& value) { return value.is_object() ? value : ordered_json::object(); }

}  // namespace quelvar::modes::achievements
