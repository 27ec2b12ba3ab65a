/*
 * Turns loosely typed JSON fields into plain texts, numbers and containers, answering a default
 * where a field is missing or unusable. The session and roster helpers are built on the same
 * readers, so blank and missing names or ids are treated alike.
 */
#include "services/modes/coop/coop_record_reading.h"

#include "core/values.h"

namespace quelvar::modes::coop {

std::string read_text(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    return values::is_truthy(value) ? values::to_text(value) : std::string();
}

std::string read_trimmed(const ordered_json& record, std::string_view key) {
    return values::trim(read_text(values::member(record, key)));
}

std::int64_t read_whole(const ordered_json& value, std::int64_t fallback) {
    if (!values::is_truthy(value)) return fallback;
    return values::to_int(value).value_or(fallback);
}

const ordered_json& read_list(const ordered_json& record, std::string_view key) {
    // The function returns a reference, so the fallback has to be a static that outlives the call.
    // It is shared and const; a caller that wants to change the list copies it first.
    static const ordered_json empty = ordered_json::array();
    const ordered_json& value = values::member(record, key);
    return value.is_array() ? value : empty;
}

const ordered_json& read_map(const ordered_json& record, std::string_view key) {
    static const ordered_json empty = ordered_json::object();
    const ordered_json& value = values::member(record, key);
    return value.is_object() ? value : empty;
}

bool same_coop_session(const ordered_json& session, const ordered_json& code) {
    const std::string own = read_trimmed(session, "session_id");
    // Testing one side for emptiness is enough, since equality then makes the other non-empty too.
    // Two records without ids therefore never match.
    return !own.empty() && own == read_trimmed(code, "session_id");
}

std::string roster_nickname(const ordered_json& entry) {
    return read_text(entry.is_object() ? values::member(entry, "nickname") : entry);
}

std::vector<std::string> roster_nicknames(const ordered_json& session) {
    std::vector<std::string> names;
    for (const ordered_json& entry : read_list(session, "participants")) {
        std::string name = values::trim(roster_nickname(entry));
        // Dropping blank names shifts the later ones, so an index here need not be the index in
        // the roster.
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace quelvar::modes::coop
