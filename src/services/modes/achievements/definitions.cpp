/*
 * Brings achievement definitions into one fixed shape and answers lookups over them. The compiled
 * table and the file's bytes end in the same normalization, which rebuilds each row and drops the
 * unusable ones. The list, map, id and default-selection lookups share one filter that leaves out
 * the hidden row. No state is kept; each call works on the values passed in.
 */
#include "services/modes/achievements/definitions.h"

#include "services/modes/achievements/readings.h"

#include "core/json_ordered.h"

namespace quelvar::modes::achievements {

namespace definitions_detail {

// Builds the row from scratch, so source members other than these five are dropped. A null result
// marks a row without a usable id or title, which the normalization skips.
ordered_json normalized_row(const ordered_json& source) {
    const std::string id = loose_key(field(source, "achievement_id"));
    const std::string title = loose_text(field(source, "title"));
    if (id.empty() || title.empty()) return nullptr;
    ordered_json tiers = ordered_json::array();
    for (const ordered_json& text : as_list(field(source, "tier_texts"))) {
        // Exactly three tier texts come out: ["a"] becomes ["a", "", ""], and a fourth entry is
        // ignored.
        if (tiers.size() == 3) break;
        tiers.push_back(loose_text(text));
    }
    while (tiers.size() < 3) tiers.push_back("");
    const ordered_json& rule = field(source, "rule");
    return ordered_json{{"achievement_id", id},
                        {"title", title},
                        {"description", loose_text(field(source, "description"))},
                        {"tier_texts", tiers},
                        {"rule", rule.is_object() ? rule : ordered_json::object()}};
}

// Refuses nesting deeper than the limit while parsing instead of after, and reads a wide
// object in time near linear in its members.
bool parse_bounded(const std::string& text, ordered_json& out, std::string& error) {
    // `out` is written only on success and `error` only on failure, so a caller must look at the
    // return value first.
    values::json_detail::OrderedParse parsed = values::json_detail::parse_ordered(text, DEFINITIONS_MAX_DEPTH);
    if (parsed.too_deep) {
        error = "nesting deeper than " + std::to_string(DEFINITIONS_MAX_DEPTH) + " levels";
        return false;
    }
    if (!parsed.value) {
        error = std::move(parsed.error);
        return false;
    }
    out = std::move(*parsed.value);
    return true;
}

}  // namespace definitions_detail

ordered_json default_achievements_document() {
    return ordered_json{{"version", 1}, {"achievements", ordered_json::array()}};
}

ordered_json normalize_achievements_document(const ordered_json& raw) {
    ordered_json document = default_achievements_document();
    if (raw.is_object()) {
        values::overlay_members(document, raw);
    }
    // Rows keep their order and repeated ids stay; only non-objects and rows the helper turned to
    // null are left out.
    ordered_json rows = ordered_json::array();
    for (const ordered_json& source : as_list(field(document, "achievements"))) {
        if (!source.is_object()) continue;
        ordered_json row = definitions_detail::normalized_row(source);
        if (!row.is_null()) rows.push_back(std::move(row));
    }
    // Set after the overlay, so that neither a version nor a raw row list from the input can
    // survive.
    document["version"] = 1;
    document["achievements"] = std::move(rows);
    return document;
}

ordered_json document_from_compiled_table(const ordered_json& compiled) {
    if (compiled.is_object()) return normalize_achievements_document(compiled);
    return normalize_achievements_document(ordered_json{{"version", 1}, {"achievements", compiled}});
}

namespace definitions_detail {

// The rows of the authored views where they stand in the document, for views that copy only
// what they keep.
std::vector<const ordered_json*> authored_rows(const ordered_json& document) {
    // These point into `document`, so it must outlive the result and stay unchanged while the
    // pointers are in use.
    std::vector<const ordered_json*> rows;
    for (const ordered_json& row : as_list(field(document, "achievements"))) {
        // Only an object can match the hidden id; other values pass through, which is why the map
        // below checks each row again.
        if (row.is_object() && loose_key(field(row, "achievement_id")) == HIDDEN_ACHIEVEMENT_ID) continue;
        rows.push_back(&row);
    }
    return rows;
}

}  // namespace definitions_detail

ordered_json authored_achievements_list(const ordered_json& document) {
    ordered_json list = ordered_json::array();
    for (const ordered_json* row : definitions_detail::authored_rows(document)) list.push_back(*row);
    return list;
}

ordered_json authored_achievement_map(const ordered_json& document) {
    ordered_json map = ordered_json::object();
    for (const ordered_json* row : definitions_detail::authored_rows(document)) {
        if (!row->is_object()) continue;
        const std::string id = loose_key(field(*row, "achievement_id"));
        // Assigning to an existing key replaces the row but keeps the key's first position: rows
        // a, b, a give the order a, b with the content of the last a.
        if (!id.empty()) map[id] = *row;
    }
    return map;
}

std::vector<std::string> authored_achievement_ids(const ordered_json& document) {
    std::vector<std::string> ids;
    for (const ordered_json* row : definitions_detail::authored_rows(document)) {
        std::string id = loose_key(field(*row, "achievement_id"));
        if (!id.empty()) ids.push_back(std::move(id));
    }
    return ids;
}

std::optional<std::string> default_selected_achievement_id(const ordered_json& document) {
    const std::vector<const ordered_json*> rows = definitions_detail::authored_rows(document);
    if (rows.empty()) return std::nullopt;
    // Only the first row is asked: if its id is empty the answer is nothing, without trying the
    // next row.
    std::string id = loose_key(field(*rows.front(), "achievement_id"));
    if (id.empty()) return std::nullopt;
    return id;
}

ordered_json achievement_rule(const ordered_json& authored_map, const ordered_json& achievement_id) {
    // The map's keys went through loose_key when it was built, so the id must be normalized the
    // same way to match.
    const std::string id = loose_key(achievement_id);
    return as_record(field(field(authored_map, id.c_str()), "rule"));
}

std::string rule_type_of(const ordered_json& rule) { return loose_key(field(rule, "type")); }

std::string definitions_file_bytes(const ordered_json& document) {
    // The replace handler writes invalid UTF-8 as the replacement character, where the default
    // strict handler would throw.
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

DefinitionsFileRead read_definitions_file(const std::optional<std::string>& bytes,
                                          const std::optional<std::string>& read_error) {
    DefinitionsFileRead out;
    const std::string prefix = "Failed to load achievements config, using defaults: ";
    // A read error wins even when bytes were passed as well.
    if (read_error) {
        out.document = default_achievements_document();
        out.load_error = prefix + *read_error;
        return out;
    }
    // A missing file is a normal case: defaults without a load error. An empty file differs, since
    // its bytes are present and go on to the parser.
    if (!bytes) {
        out.document = default_achievements_document();
        return out;
    }
    // A byte-order mark makes the file unreadable JSON, as a strict reader sees it.
    if (bytes->rfind("\xEF\xBB\xBF", 0) == 0) {
        out.document = default_achievements_document();
        out.load_error = prefix + "Unexpected UTF-8 BOM (decode using utf-8-sig)";
        return out;
    }
    ordered_json raw;
    std::string error;
    if (!definitions_detail::parse_bounded(*bytes, raw, error)) {
        out.document = default_achievements_document();
        out.load_error = prefix + error;
        return out;
    }
    // Valid JSON that is not an object also ends as the default document, but without a load
    // error.
    out.document = normalize_achievements_document(raw);
    return out;
}

}  // namespace quelvar::modes::achievements
