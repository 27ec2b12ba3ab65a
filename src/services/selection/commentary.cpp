/*
 * Grades a drawn race from weighted verdicts and picks a line of text to suit it. The score
 * decides the grade and the spin state decides the bucket; together they address one list in the
 * comments document, from which the pick is made. The pick uses the text lookup to drop entries
 * with nothing to show, and the identity to avoid a repeat. It may change the document, the index
 * and the history, so the caller keeps them between draws.
 */
#include "services/selection/commentary.h"

#include <vector>

#include "config/constants.h"
#include "services/selection/time_of_day.h"
#include "services/selection/verdict_scale.h"

namespace quelvar::selection {

namespace {

inline constexpr std::string_view ENGLISH = "en";

// The trimmed text of an entry's value under `key`; empty when it is missing or empty.
std::string locale_text(const ordered_json& entry, std::string_view key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !values::is_truthy(*it)) return {};
    return values::trim(values::to_text(*it));
}

// Present means there and not null: an empty record still names a drawn item.
bool has_item(const ordered_json& selection, std::string_view key) {
    const auto it = selection.find(key);
    return it != selection.end() && !it->is_null();
}

// Hands back a reference, not a copy, so the fallback must outlive the result; a temporary passed
// here would dangle.
const ordered_json& member_or(const ordered_json& record, std::string_view key, const ordered_json& fallback) {
    if (!record.is_object()) return fallback;
    const auto it = record.find(key);
    return it == record.end() ? fallback : *it;
}

// Holds copies of the entries, so a text borrowed into the document later does not show up here.
// Twins overwrite each other in document order across buckets and grades, so only the last one can
// lend its translations. Parts of the wrong shape are skipped.
GachaCommentIndex build_english_index(const ordered_json& comments) {
    GachaCommentIndex index;
    if (!comments.is_object()) return index;
    for (const auto& grades : comments) {
        if (!grades.is_object()) continue;
        for (const auto& entries : grades) {
            if (!entries.is_array()) continue;
            for (const auto& entry : entries) {
                if (!entry.is_object() || !entry.contains(ENGLISH)) continue;
                index.insert_or_assign(values::trim(values::to_text(entry.at(ENGLISH))), entry);
            }
        }
    }
    return index;
}

}  // namespace

GachaCommentGrade grade_for_score(std::int64_t score) {
    // The tests run upwards and rely on this order. Both sides are cut alike: -16 is already bad
    // and 16 already good, while -15 to 15 is normal.
    if (score <= -40) return "very_bad";
    if (score <= -16) return "bad";
    if (score < 16) return "normal";
    if (score < 40) return "good";
    return "best";
}

std::optional<std::int64_t> get_gacha_comment_score(const ordered_json& selection, const ordered_json& content_rules,
                                                    const ClassifyWeatherFunc& classify_weather_func) {
    if (!selection.is_object()) return std::nullopt;
    for (const char* key : {"car", "track", "weather"}) {
        if (!has_item(selection, key)) return std::nullopt;
    }
    const auto sun = selection.find("sun");
    if (sun == selection.end() || !values::is_truthy(*sun)) return std::nullopt;

    const ordered_json& weather = selection.at("weather");
    const ordered_json season_profile = values::is_truthy(weather)
                                            ? get_season_date_profile(weather, content_rules, classify_weather_func)
                                            : ordered_json(nullptr);
    const auto weighted = [](const std::string& verdict, std::int64_t weight) {
        return get_verdict_numeric_value(verdict) * weight;
    };
    // With verdict values of 1 for the car, 1 for the weather, -1 for the track and 0 for the
    // time, the sum is 10 + 10 - 5 + 0 = 15, still normal; a time value of 1 lifts it to 20, which
    // is good.
    return weighted(get_content_verdict(selection.at("car")), COMMENT_WEIGHT_CAR) +
           weighted(get_content_verdict(weather), COMMENT_WEIGHT_WEATHER) +
           weighted(get_content_verdict(selection.at("track")), COMMENT_WEIGHT_TRACK) +
           weighted(get_time_verdict(*sun, content_rules, season_profile), COMMENT_WEIGHT_TIME);
}

std::optional<GachaCommentGrade> get_gacha_comment_grade(const ordered_json& selection,
                                                         const ordered_json& content_rules,
                                                         const ClassifyWeatherFunc& classify_weather_func) {
    const auto score = get_gacha_comment_score(selection, content_rules, classify_weather_func);
    if (!score) return std::nullopt;
    return grade_for_score(*score);
}

std::optional<GachaCommentBucket> get_gacha_comment_bucket(std::string_view spin_mode, std::int64_t remaining_spins) {
    const config::SpinMode* mode = config::find_spin_mode(spin_mode);
    if (!mode) return std::nullopt;
    if (mode->max_spins <= 1) return "single";
    return remaining_spins > 0 ? "multi_progress" : "multi_final";
}

std::string get_gacha_comment_text(GachaCommentEntry& entry, std::string_view language, const ordered_json& comments,
                                   std::optional<GachaCommentIndex>& index) {
    if (!entry.is_object()) return {};
    if (std::string own = locale_text(entry, language); !own.empty()) return own;

    std::string english = locale_text(entry, ENGLISH);
    if (!english.empty() && language != ENGLISH) {
        // The scan of the whole document waits until an entry lacks the language. An index that is
        // already set is used as it is, so replaced comments need it reset by the caller.
        if (!index) index = build_english_index(comments);
        const auto twin = index->find(english);
        if (twin != index->end()) {
            const auto value = twin->second.find(language);
            if (value != twin->second.end() && values::is_truthy(*value)) {
                std::string borrowed = values::trim(values::to_text(*value));
                if (!borrowed.empty()) {
                    // Kept untrimmed, as the document has it, so that a later save stores the same text.
                    entry[std::string(language)] = *value;
                    return borrowed;
                }
            }
        }
    }
    return english;
}

std::string get_gacha_comment_identity(const GachaCommentEntry& entry) {
    std::string english = entry.is_object() ? locale_text(entry, ENGLISH) : std::string();
    // Borrowing needs an English text, so an entry identified by its full dump is not altered by a
    // borrow and keeps its identity between draws.
    return english.empty() ? entry.dump() : english;
}

std::optional<GachaCommentEntry> select_gacha_comment_entry(std::string_view bucket, std::string_view grade,
                                                            ordered_json& comments, const CommentPickContext& context) {
    static const ordered_json none;
    if (!comments.is_object()) return std::nullopt;
    const auto grades = comments.find(bucket);
    if (grades == comments.end() || !grades->is_object()) return std::nullopt;
    const auto entries = grades->find(grade);
    if (entries == grades->end() || !entries->is_array()) return std::nullopt;

    std::vector<GachaCommentEntry*> valid;
    for (auto& entry : *entries) {
        // A borrowed text changes an entry but not the array's length, so the stored pointers stay
        // valid.
        if (!get_gacha_comment_text(entry, context.language, comments, *context.index).empty()) valid.push_back(&entry);
    }
    if (valid.empty()) return std::nullopt;

    const std::string history_key = std::string(bucket) + ":" + std::string(grade);
    // Refers into the history, so it has to be compared before the new identity is written there.
    // Without an earlier pick it is null and rules nothing out.
    const ordered_json& last = member_or(*context.history, history_key, none);
    std::vector<GachaCommentEntry*> candidates;
    for (GachaCommentEntry* entry : valid) {
        if (!last.is_string() || get_gacha_comment_identity(*entry) != last.get<std::string>()) {
            candidates.push_back(entry);
        }
    }
    // Reached when every valid entry has the identity picked last, as in a list of one; the line
    // is then repeated.
    if (candidates.empty()) candidates = valid;

    const GachaCommentEntry& picked = *candidates[context.rng->choice_index(candidates.size())];
    if (!context.history->is_object()) *context.history = ordered_json::object();
    (*context.history)[history_key] = get_gacha_comment_identity(picked);
    return picked;
}

}  // namespace quelvar::selection
