#pragma once
// The line of commentary on a draw: how hard the drawn race is (its grade), where the player
// stands in the stage's spins (its bucket), the pick of a line from the shipped comments without
// repeating the previous one, and the line's text in the player's language with English as the
// fallback. The comments document is bucket -> grade -> list of entries (locale code -> text).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/values.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

// "very_bad" (the hardest draw) ... "best" (the easiest).
using GachaCommentGrade = std::string;
// "single", "multi_progress" (spins are left) or "multi_final" (none is left).
using GachaCommentBucket = std::string;
// Locale code -> text; its English text is its identity.
using GachaCommentEntry = ordered_json;
// Trimmed English text -> the document's entry with that text (a later twin wins).
using GachaCommentIndex = std::unordered_map<std::string, GachaCommentEntry>;

inline constexpr std::array<std::string_view, 5> GACHA_COMMENT_GRADES = {"very_bad", "bad", "normal", "good", "best"};
inline constexpr std::array<std::string_view, 3> GACHA_COMMENT_BUCKETS = {"single", "multi_progress",
                                                                          "multi_final"};

// Weights of the verdicts in a draw's score: the car and the weather count double.
inline constexpr std::int64_t COMMENT_WEIGHT_CAR = 10;
inline constexpr std::int64_t COMMENT_WEIGHT_WEATHER = 10;
inline constexpr std::int64_t COMMENT_WEIGHT_TRACK = 5;
inline constexpr std::int64_t COMMENT_WEIGHT_TIME = 5;

// The grade of a score from -60 to 60: at most -40 very_bad, at most -16 bad, below 16 normal,
// below 40 good, else best.
GachaCommentGrade grade_for_score(std::int64_t score);

// The score of a drawn race, or nothing when it is not a record, lacks its car, track or weather
// (an empty record still counts as there) or has no start time. The start time is judged by the
// season of the weather; an empty weather leaves the default night window.
std::optional<std::int64_t> get_gacha_comment_score(const ordered_json& selection, const ordered_json& content_rules,
                                                    const ClassifyWeatherFunc& classify_weather_func);
std::optional<GachaCommentGrade> get_gacha_comment_grade(const ordered_json& selection,
                                                         const ordered_json& content_rules,
                                                         const ClassifyWeatherFunc& classify_weather_func);

// The bucket of the live spin state, or nothing for an unknown spin mode. A one-spin mode is
// "single" whatever is left.
std::optional<GachaCommentBucket> get_gacha_comment_bucket(std::string_view spin_mode, std::int64_t remaining_spins);

// The entry's text in `language`, trimmed. An entry without it borrows the text of the
// document's entry with the same English text (and keeps it under `language`), else shows its
// English text; the empty text for anything that is not a record. `index` is built from
// `comments` the first time it is needed and kept, even when it stays empty.
std::string get_gacha_comment_text(GachaCommentEntry& entry, std::string_view language, const ordered_json& comments,
                                   std::optional<GachaCommentIndex>& index);

// The entry's identity for the repeat check: its trimmed English text, else its whole text form.
std::string get_gacha_comment_identity(const GachaCommentEntry& entry);

// What the pick reads and remembers besides the document.
struct CommentPickContext {
    std::string_view language;
    std::optional<GachaCommentIndex>* index;
    // History key ("bucket:grade") -> identity picked last; memory only.
    ordered_json* history;
    values::Mt19937* rng;
};

// A uniformly picked entry of the bucket and grade that has a text, other than the one picked
// last for them while another is there; nothing (and the history untouched) when none has a
// text. The entries may gain a borrowed language text on the way.
std::optional<GachaCommentEntry> select_gacha_comment_entry(std::string_view bucket, std::string_view grade,
                                                            ordered_json& comments, const CommentPickContext& context);

}  // namespace quelvar::selection
