/*
 * Builds the lesson catalogue in one fixed shape, whatever the source. Loading tries the compiled
 * table, then the file, then the built-in placeholder lessons, and passes what it gets through the
 * same normalization. That step cleans each entry, drops repeats, sorts, and only then numbers and
 * links the lessons. The look-ups at the end return references and pointers into the document, so
 * it must outlive them.
 */
#include "services/modes/academy/catalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/json_parse.h"
#include "core/values.h"

namespace quelvar::academy {

namespace {

namespace fs = std::filesystem;

std::string text_of(const ordered_json& value) { return read_as_text(value); }

// Pads to at least two digits and cuts nothing: 3 gives "03", 12 gives "12", 123 gives "123". The
// buffer holds the longest 64-bit number with its sign and terminator.
std::string two_digits(std::int64_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(n));
    return text;
}

// Replaces a value of the wrong kind with {}, so readers of a normalized lesson find an object
// under the key.
ordered_json record_or_empty(const ordered_json& value) {
    return value.is_object() ? value : ordered_json::object();
}

// Entries that are falsy or blank after trimming are dropped, so the result may be shorter than
// the source list.
ordered_json trimmed_texts(const ordered_json& value) {
    ordered_json out = ordered_json::array();
    if (!value.is_array()) return out;
    for (const ordered_json& entry : value) {
        std::string text = text_of(entry);
        if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
}

ordered_json record_entries(const ordered_json& value) {
    ordered_json out = ordered_json::array();
    if (!value.is_array()) return out;
    for (const ordered_json& entry : value) {
        if (entry.is_object()) out.push_back(entry);
    }
    return out;
}

// A whole number of at least `floor` from the source key, the fallback when it is missing or
// does not convert.
std::int64_t bounded_number(const ordered_json& source, std::int64_t fallback, std::int64_t floor) {
    if (!values::is_truthy(source)) return std::max(floor, fallback);
    const std::optional<std::int64_t> number = values::to_int(source);
    // With a floor of 1, a source of -5 gives 1 and 7 stays 7. The fallback is returned here
    // without being raised to the floor; both callers pass one that already meets it.
    return number ? std::max(floor, *number) : fallback;
}

// Makes lesson `n` of the built-in nine, counted from 1. The ninth is the diploma, with its own
// type, texts and goal rule.
ordered_json placeholder_lesson(int n) {
    const bool diploma = n == 9;
    const std::string id = "lesson_" + two_digits(n);
    ordered_json lesson;
    lesson["lesson_id"] = id;
    lesson["order"] = n;
    lesson["lesson_type"] = diploma ? "academy_finalize" : "academy_race";
    lesson["title"] = diploma ? std::string("Bonus Lesson. Diploma") : "Lesson " + std::to_string(n) + ". Placeholder";
    lesson["description"] = diploma ? std::string("Claim your Academy diploma and graduation rewards.")
                                    : "Prototype Academy lesson " + std::to_string(n) + ".";
    lesson["goal_text"] = diploma ? "Collect your graduation rewards for the current Academy run."
                                  : "Complete the lesson objective.";
    lesson["image_placeholder_id"] = "academy_" + two_digits(n);
    // `n` starts at 1, so one is taken off before the index wraps round the colour table; a lesson
    // number of 0 would not be valid here.
    lesson["placeholder_color"] =
        std::string(ACADEMY_PLACEHOLDER_COLORS[static_cast<std::size_t>(n - 1) % ACADEMY_PLACEHOLDER_COLORS.size()]);
    lesson["star_conditions"] = ordered_json::array(
        {diploma ? "Local graduation rewards will be granted here based on your Academy star progress."
                 : "Finish the lesson with a clean result."});
    lesson["goal_rule"] = {{"type", diploma ? "academy_diploma_claim" : "session_completion"}};
    lesson["star_rules"] = ordered_json::array();
    // The lessons form a chain: lesson 4 requires "lesson_03" and points on to "lesson_05", the
    // first requires nothing and the ninth has no next.
    lesson["unlock_requires"] =
        n == 1 ? ordered_json::array() : ordered_json::array({"lesson_" + two_digits(n - 1)});
    lesson["special_rules"] = ordered_json::object();
    lesson["completion_check"] = ordered_json::object();
    lesson["start_action"] = ordered_json::object();
    lesson["next_lesson_id"] = diploma ? ordered_json() : ordered_json("lesson_" + two_digits(n + 1));
    return lesson;
}

// Keeps the sort keys outside the JSON, so the id can still be read whatever happens to the lesson
// object.
struct SortedLesson {
    std::int64_t order;
    std::string id;
    ordered_json lesson;
};

// One source entry as a lesson, its order the one it sorts by; nothing when it is skipped.
std::optional<SortedLesson> normalize_lesson(const ordered_json& source, std::int64_t position) {
    if (!source.is_object()) return std::nullopt;
    const ordered_json& raw_id = values::member(source, "lesson_id");
    // Only a falsy id gets a made-up one from the position. An id that is truthy but trims to
    // nothing stays empty and drops the entry on the next line.
    const std::string id = values::is_truthy(raw_id) ? text_of(raw_id) : "lesson_" + two_digits(position);
    if (id.empty()) return std::nullopt;

    const ordered_json& raw_order = values::member(source, "order");
    const std::int64_t order =
        values::is_truthy(raw_order) ? values::to_int(raw_order).value_or(position) : position;
    const auto text = [&source](const char* key) { return text_of(values::member(source, key)); };
    const auto text_or = [&text](const char* key, std::string fallback) {
        std::string value = text(key);
        return value.empty() ? fallback : value;
    };

    ordered_json lesson;
    lesson["lesson_id"] = id;
    lesson["order"] = order;
    lesson["lesson_type"] = text_or("lesson_type", "academy_race");
    // Uses the order the source gave, as the final numbering is not known until all the lessons
    // are sorted.
    lesson["title"] = text_or("title", "Lesson " + std::to_string(order) + ". Placeholder");
    lesson["description"] = text("description");
    lesson["completed_description"] = text("completed_description");
    lesson["goal_text"] = text("goal_text");
    lesson["image_placeholder_id"] = text_or("image_placeholder_id", id);
    lesson["image_file"] = text("image_file");
    lesson["placeholder_color"] = text_or("placeholder_color", std::string(ACADEMY_PLACEHOLDER_DEFAULT));
    lesson["star_conditions"] = trimmed_texts(values::member(source, "star_conditions"));
    lesson["goal_rule"] = record_or_empty(values::member(source, "goal_rule"));
    lesson["star_rules"] = record_entries(values::member(source, "star_rules"));
    lesson["unlock_requires"] = trimmed_texts(values::member(source, "unlock_requires"));
    lesson["special_rules"] = record_or_empty(values::member(source, "special_rules"));
    lesson["completion_check"] = record_or_empty(values::member(source, "completion_check"));
    lesson["start_action"] = record_or_empty(values::member(source, "start_action"));
    // Filled in after sorting, when the neighbour is known. Setting it here fixes its place as the
    // last key, since this JSON type keeps insertion order.
    lesson["next_lesson_id"] = nullptr;
    return SortedLesson{order, id, std::move(lesson)};
}

}  // namespace

// The common reading of ids, types and modes: a falsy value gives an empty text, so callers need
// only test for empty, and surrounding blanks never decide a comparison.
std::string read_as_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return values::trim(value.is_string() ? value.get_ref<const std::string&>() : values::to_text(value));
}

ordered_json get_default_academy_lessons_document() {
    ordered_json lessons = ordered_json::array();
    for (int n = 1; n <= 9; ++n) lessons.push_back(placeholder_lesson(n));
    return {{"version", 1}, {"lessons", std::move(lessons)}};
}

ordered_json normalize_academy_lessons_document(const ordered_json& raw_document) {
    ordered_json placeholder = get_default_academy_lessons_document();
    // The placeholder document has no "endpoint_threshold" key, whereas every document built below
    // has one, so a reader cannot count on finding it.
    if (!raw_document.is_object()) return placeholder;

    ordered_json document;
    document["version"] = bounded_number(values::member(raw_document, "version"), 1, 1);
    document["endpoint_threshold"] = bounded_number(values::member(raw_document, "endpoint_threshold"), 0, 0);

    std::vector<SortedLesson> lessons;
    std::set<std::string> seen;
    const ordered_json& source = values::member(raw_document, "lessons");
    if (source.is_array()) {
        std::int64_t position = 0;
        for (const ordered_json& entry : source) {
            // Counted before anything is skipped, so a made-up id or order reflects the place in
            // the source: the third entry is 3 even if the second is dropped.
            ++position;
            std::optional<SortedLesson> lesson = normalize_lesson(entry, position);
            // Of two entries with the same id the first in the source wins, even if the later one
            // has a lower order, because this runs before the sort.
            if (!lesson || !seen.insert(lesson->id).second) continue;
            lessons.push_back(std::move(*lesson));
        }
    }
    // Without one usable lesson the placeholders step in, but the version and threshold read from
    // the source are kept.
    if (lessons.empty()) {
        document["lessons"] = std::move(placeholder["lessons"]);
        return document;
    }

    // Equal orders fall back to the id, compared as text, so "lesson_10" comes before "lesson_9".
    // Ids are unique by now, which leaves no ties.
    std::stable_sort(lessons.begin(), lessons.end(), [](const SortedLesson& a, const SortedLesson& b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    ordered_json list = ordered_json::array();
    for (std::size_t q = 0; q < lessons.size(); ++q) {
        ordered_json& lesson = lessons[q].lesson;
        // Closes gaps and repeats in the source numbering: orders 5, 5, 20 become 1, 2, 3.
        lesson["order"] = static_cast<std::int64_t>(q + 1);
        // Takes the neighbour's id from its sort entry, where it stays intact when the lessons are
        // moved into the list.
        lesson["next_lesson_id"] = q + 1 < lessons.size() ? ordered_json(lessons[q + 1].id) : ordered_json();
        list.push_back(std::move(lesson));
    }
    document["lessons"] = std::move(list);
    return document;
}

CatalogueLoad load_academy_lessons(const ordered_json* compiled_table, const fs::path& lessons_path) {
    // A table that is an object or array settles the matter and the file is not looked at; a bare
    // array is taken as the list of lessons.
    if (compiled_table != nullptr && (compiled_table->is_object() || compiled_table->is_array())) {
        const ordered_json source =
            compiled_table->is_array() ? ordered_json{{"lessons", *compiled_table}} : *compiled_table;
        return {normalize_academy_lessons_document(source), std::nullopt};
    }
    std::error_code ec;
    // The status of the link itself is read, so a dangling link counts as present and goes on to
    // the read, while an absent file gives the defaults without an error message.
    if (lessons_path.empty() || !fs::exists(fs::symlink_status(lessons_path, ec))) {
        return {normalize_academy_lessons_document(nullptr), std::nullopt};
    }
    const files::ReadOutcome read = files::read_regular_file(lessons_path, values::MAX_JSON_FILE_BYTES);
    // Starts as the read's error and is replaced by the parser's if the bytes arrived but did not
    // parse, so the message names the step that failed.
    std::string error = read.error;
    if (read.bytes) {
        values::JsonParse parsed = values::parse_json_text_reporting(*read.bytes, values::Bom::Reject);
        if (parsed.value) return {normalize_academy_lessons_document(*parsed.value), std::nullopt};
        error = parsed.error;
    }
    return {normalize_academy_lessons_document(nullptr),
            "Failed to load academy lessons config, using defaults: " + error};
}

const ordered_json& academy_lessons_list(const ordered_json& document) {
    // Static, so the reference returned for a document without a lesson list stays valid after the
    // call.
    static const ordered_json empty = ordered_json::array();
    const ordered_json& lessons = values::member(document, "lessons");
    return lessons.is_array() ? lessons : empty;
}

// Both ids are compared as trimmed text, and an empty one finds nothing. The pointer refers into
// `document` and is lost once the document is changed or destroyed.
const ordered_json* get_academy_lesson_by_id(const ordered_json& document, const ordered_json& lesson_id) {
    const std::string wanted = text_of(lesson_id);
    if (wanted.empty()) return nullptr;
    for (const ordered_json& lesson : academy_lessons_list(document)) {
        if (text_of(values::member(lesson, "lesson_id")) == wanted) return &lesson;
    }
    return nullptr;
}

}  // namespace quelvar::academy
