#pragma once
// What the academy's hub files share: the stars a result record holds, a value's text for a log
// line, the screen's context, the local time a result is stamped with, and the arming of the
// session-end poll.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/values.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::academy_hub {

using ordered_json = nlohmann::ordered_json;

// The record's "star_count" as a whole number; 0 when missing, false or unreadable.
inline std::int64_t star_count_of(const ordered_json& result) {
    const ordered_json& value = values::member(result, "star_count");
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

// A value as a log line writes it: nothing for null.
inline std::string text_of(const ordered_json& value) {
    return value.is_null() ? std::string() : values::to_text(value);
}

// The academy screen's context for `lesson` (a record of `lessons`) and its effective result;
// the screen's own rebuild leaves out the bridge flag nothing on it reads.
ordered_json build_academy_screen_context(QuelvarApp& app, const ordered_json& lessons, const ordered_json& lesson,
                                          const ordered_json& lesson_result, std::int64_t current_index,
                                          bool with_bridge_flag);

// Local time as "%Y-%m-%d %H:%M:%S".
std::string now_text();

// The session-end poll due in 1500 ms, on the academy's one poll timer (made on first use).
void arm_academy_session_poll(QuelvarApp& app);

}  // namespace quelvar::app::academy_hub
