/*
 * Makes the academy screen's decisions in free functions that work from their arguments alone,
 * apart from resolve_lesson_picture, which also looks at the disk. Some choose button states and
 * colours, others tick goals and judge whether a star gain should play or go on. For the
 * illustration, lesson_picture_candidates lists names in order of preference, and
 * resolve_lesson_picture tries the spellings from candidate_file_names for each until a file
 * exists.
 */
#include "app/screens/academy/academy_screen_rules.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QString>

#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::academy_screen {

namespace theme = ui::theme;

// Unknown keys fall through to green, so a new Start caption needs an entry here only if it should
// be blue.
ButtonColours start_button_colours(std::string_view text_key) {
    if (text_key == "academy_btn_improve_diploma" || text_key == "academy_btn_repeat")
        return {std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER)};
    return {std::string(theme::GREEN), std::string(theme::GREEN_HOVER)};
}

ButtonColours next_button_colours(std::string_view text_key) {
    if (text_key == "academy_btn_claim_diploma") return {std::string(theme::GREEN), std::string(theme::GREEN_HOVER)};
    if (text_key == "academy_btn_improve_diploma" || text_key == "academy_btn_repeat")
        return {std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER)};
    return {std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER)};
}

ButtonLook prev_button_look(std::string caption, int current_index) {
    return {std::move(caption), current_index > 0, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
            "white"};
}

// The disabled look takes its hover from the caller and ignores text_key, so the key matters only
// while the lesson can be started.
ButtonLook start_button_look(std::string caption, std::string_view text_key, bool can_start,
                             std::string previous_hover) {
    if (!can_start) return {std::move(caption), false, std::string(theme::BTN_DISABLED), std::move(previous_hover), "white"};
    ButtonColours colours = start_button_colours(text_key);
    return {std::move(caption), true, std::move(colours.fill), std::move(colours.hover), "white"};
}

bool next_button_enabled(std::optional<bool> context_enabled, int current_index, int lessons_count,
                         bool star_animation_active) {
    // A running animation beats even a context that enables Next. After that the context decides,
    // and position is the last resort: with 5 lessons, index 3 gives true (3 < 4) and index 4
    // gives false; with 0 lessons, index 0 gives false (0 < -1).
    if (star_animation_active) return false;
    return context_enabled.value_or(current_index < lessons_count - 1);
}

ButtonLook next_button_look(std::string caption, std::string_view text_key, bool enabled) {
    ButtonColours colours = enabled ? next_button_colours(text_key)
                                    : ButtonColours{std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER)};
    return {std::move(caption), enabled, std::move(colours.fill), std::move(colours.hover), "white"};
}

std::string strip_star_prefix(const std::string& text) {
    // Takes off leading spaces, one or more stars, and an optional ASCII or full-width colon with
    // the spaces around it, so "★★ : Win" becomes "Win". A text without a leading star is returned
    // unchanged, its leading spaces included.
    static const QRegularExpression prefix(QStringLiteral("^\\s*\u2605+\\s*[:\uFF1A]?\\s*"));
    return QString::fromStdString(text).remove(prefix).toStdString();
}

std::vector<GoalRow> goal_rows(const std::vector<std::string>& conditions, const std::vector<bool>& statuses,
                               bool is_finalize, int diploma_committed_stars) {
    std::vector<GoalRow> rows;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const std::size_t number = i + 1;
        // For the final lesson the rows are ticked from the top: with 2 committed stars and three
        // conditions, rows 1 and 2 are met and row 3 is not. Otherwise each row has its own
        // status, and a status list that is too short leaves the remaining rows unmet.
        const bool met = is_finalize ? static_cast<int>(number) <= diploma_committed_stars
                                     : i < statuses.size() && statuses[i];
        if (met)
            rows.push_back({"\u2713 " + strip_star_prefix(conditions[i]), std::string(theme::SUBTLE_TEXT)});
        else
            rows.push_back({conditions[i], std::string(theme::TEXT)});
    }
    return rows;
}

namespace rules_detail {

int stars_of(const nlohmann::ordered_json& record, const char* key) {
    // This check has to come first, because operator[] on a const record may not be used with a
    // key that is absent.
    if (!record.contains(key)) return 0;
    return static_cast<int>(values::to_int(record[key]).value_or(0));
}

}  // namespace rules_detail

bool star_collect_goes_on(bool collecting, std::string_view collecting_lesson, bool has_lessons,
                          std::string_view lesson_id) {
    return collecting && has_lessons && collecting_lesson == lesson_id;
}

std::optional<StarCollect> pending_star_collect(const nlohmann::ordered_json& pending, std::string_view lesson_id) {
    if (!pending.is_object()) return std::nullopt;
    // Only the pending id is trimmed; lesson_id is compared as given. A record without an id
    // therefore matches an empty lesson_id only.
    const std::string id =
        pending.contains("lesson_id") ? QString::fromStdString(values::to_text(pending["lesson_id"])).trimmed().toStdString()
                                      : std::string();
    if (id != lesson_id) return std::nullopt;
    const int from = rules_detail::stars_of(pending, "from_stars"), to = rules_detail::stars_of(pending, "to_stars");
    // Only a rise is played: 1 to 3 gives a collect, while 3 to 3 or 3 to 1 gives none.
    if (to <= from) return std::nullopt;
    return StarCollect{from, to};
}

std::string lesson_number_text(const nlohmann::ordered_json& order) {
    // An order of 0 reads as missing too. The question mark is no digit, so
    // lesson_picture_candidates adds no numbered picture for it.
    if (!values::is_truthy(order)) return "?";
    return values::to_text(order);
}

int diploma_picture_stars(const nlohmann::ordered_json& star_count) {
    const std::optional<double> stars = values::to_real(star_count);
    if (!stars || !std::isfinite(*stars)) return 0;
    // The inner clamp works on the double because converting an out-of-range double to int is
    // undefined. For example, 2.9 is cut to 2, while 7 becomes 4 and then 3, and -5 becomes -1 and
    // then 0.
    return std::clamp(static_cast<int>(std::clamp(std::trunc(*stars), -1.0, 4.0)), 0, 3);
}

std::vector<std::string> lesson_picture_candidates(bool is_finalize, int diploma_stars, std::string_view image_file,
                                                   std::string_view image_placeholder_id,
                                                   std::string_view lesson_number) {
    const auto trimmed = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
    };
    // The order is the preference. A final lesson with 2 stars, file "a.jpg", placeholder "b" and
    // number "7" gives diploma_2.png, a.jpg, b.png, academy_07.png.
    std::vector<std::string> names;
    if (is_finalize && diploma_stars >= 1) names.push_back("diploma_" + std::to_string(std::min(diploma_stars, 3)) + ".png");
    if (const std::string file = trimmed(image_file); !file.empty()) names.push_back(file);
    if (const std::string id = trimmed(image_placeholder_id); !id.empty()) names.push_back(id + ".png");
    const bool digits = !lesson_number.empty() &&
                        std::all_of(lesson_number.begin(), lesson_number.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        std::string number = std::string(lesson_number);
        // Drops leading zeros but keeps at least one digit: for "000" the search finds nothing and
        // min limits the erase to 2 characters, leaving "0". The next line pads to two digits, so
        // "007" ends as "07", while "123" stays whole.
        number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
        if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
        names.push_back("academy_" + number + ".png");
    }
    return names;
}

std::vector<std::string> candidate_file_names(const std::string& candidate) {
    std::vector<std::string> names{candidate};
    const std::size_t slash = candidate.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = candidate.rfind('.');
    // A dot that begins the name starts no extension.
    const bool has_ext = dot != std::string::npos && dot > start;
    const std::string base = has_ext ? candidate.substr(0, dot) : candidate;
    const QString ext = has_ext ? QString::fromStdString(candidate.substr(dot)) : QString();
    for (const char* alternative : {".png", ".jpg", ".jpeg"}) {
        // The candidate's own extension is not tried twice, whatever its case: "a.JPG" gives
        // a.JPG, a.png and a.jpeg. Without an extension all three are appended.
        if (ext.compare(QLatin1String(alternative), Qt::CaseInsensitive) == 0) continue;
        names.push_back(base + alternative);
    }
    return names;
}

std::optional<std::filesystem::path> resolve_lesson_picture(const std::filesystem::path& images_dir,
                                                            const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        // All spellings of one candidate are tried before the next, so a preferred picture saved
        // as .jpg still beats a less preferred one that matches exactly.
        for (const std::string& name : candidate_file_names(candidate)) {
            const std::filesystem::path path = images_dir / name;
            std::error_code ec;
            // With the error_code overload a path that cannot be examined counts as absent and the
            // search goes on, where the other overload would throw.
            if (std::filesystem::is_regular_file(path, ec)) return path;
        }
    }
    return std::nullopt;
}

}  // namespace quelvar::app::academy_screen
