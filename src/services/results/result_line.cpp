/*
 * Turns one signature-free result line into a record and picks the damage limit that applies to a
 * race. Parsing trims the text, matches it against one pattern, converts the seven numeric
 * captures and fills the record last, so a caller gets a complete record or nothing. The damage
 * limit is resolved separately, from the race's own configuration down to the balance value. The
 * compiled pattern is the one thing kept between calls.
 */
#include "services/results/result_line.h"

#include <algorithm>
#include <exception>

#include <QRegularExpression>
#include <QString>

#include "core/values.h"

namespace quelvar::results {

namespace {

// Lazy free texts give the shortest value that lets the rest match, scanning from the left;
// the anchors at both ends keep a line with stray text before or after from matching.
const QRegularExpression& layout() {
    // parse() picks the groups by number, 1 to 16 from left to right, so a group added or removed
    // here shifts the later indexes there. Fields captured with .*? may be empty, but the line
    // then still needs two whitespace characters between the label and the next bar.
    static const QRegularExpression pattern(QStringLiteral(R"(\A\[([^\]]+)\]\s+(.+?))"
                                                           R"(\s+\|\s+Cars:\s+(\d+))"
                                                           R"(\s+\|\s+Pos:\s+(\d+))"
                                                           R"(\s+\|\s+Gap:\s+([\d.]+)s)"
                                                           R"(\s+\|\s+Time:\s+([\d.]+))"
                                                           R"(\s+\|\s+Restarts:\s+(\d+))"
                                                           R"(\s+\|\s+Track:\s+(.*?))"
                                                           R"(\s+\|\s+Car:\s+(.*?))"
                                                           R"(\s+\|\s+Max damage:\s+([\d.]+)%)"
                                                           R"(\s+\|\s+Max body damage:\s+([\d.]+)%)"
                                                           R"(\s+\|\s+Session key:\s+(\d+))"
                                                           R"(\s+\|\s+Session mode:\s+(.*?))"
                                                           R"(\s+\|\s+Lesson:\s+(.*?))"
                                                           R"(\s+\|\s+(.*?))"
                                                           R"(\s+\|\s+(.+)\z)"));
    return pattern;
}

// Trims as well because a capture can hold outer blanks, as the first one does for "[ 12:00 ]".
std::string field(const QRegularExpressionMatch& match, int index) {
    return values::trim(match.capturedView(index).toUtf8().toStdString());
}

// Only digits and at most one point reach here; a lone point or a second one refuses.
std::optional<double> decimal(const std::string& text) {
    if (std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
    return values::parse_real(text);
}

std::optional<ParsedResultLine> parse(std::string_view raw) {
    // Leading blanks must go before the match, since \A wants the opening bracket as the very
    // first character.
    const std::string text = values::trim(raw);
    const QRegularExpressionMatch match =
        layout().match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!match.hasMatch()) return std::nullopt;

    const auto cars = values::parse_int(field(match, 3));
    const auto position = values::parse_int(field(match, 4));
    const auto gap = decimal(field(match, 5));
    const auto time = decimal(field(match, 6));
    const auto restarts = values::parse_int(field(match, 7));
    const auto max_damage = decimal(field(match, 10));
    const auto max_body_damage = decimal(field(match, 11));
    // The pattern limits the characters of a number, not its form or size: a gap of "1.2.3s"
    // matches and is refused here. One failed conversion rejects the whole line.
    if (!cars || !position || !gap || !time || !restarts || !max_damage || !max_body_damage) return std::nullopt;

    ParsedResultLine line;
    line.finished_at = field(match, 1);
    line.reason = field(match, 2);
    line.cars = *cars;
    line.position = *position;
    line.gap_seconds = *gap;
    line.time_seconds = *time;
    line.restarts = *restarts;
    line.track_name = field(match, 8);
    line.car_name = field(match, 9);
    line.max_damage_percent = *max_damage;
    line.max_body_damage_percent = *max_body_damage;
    line.session_key = field(match, 12);
    line.session_mode = field(match, 13);
    line.lesson_id = field(match, 14);
    // With "Lesson: L | a | b | c" at the end of the line, the lazy groups stop early: the lesson
    // is "L", this field "a" and the last one "b | c".
    line.player_name = field(match, 15);
    line.current_stage = field(match, 16);
    return line;
}

}  // namespace

std::optional<ParsedResultLine> parse_lua_result_line(std::optional<std::string_view> text) {
    try {
        // An absent text is parsed as an empty line, which the pattern refuses.
        return parse(text.value_or(std::string_view{}));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

double resolve_race_max_damage_percent(const ordered_json* race_config, const ordered_json* lesson,
                                       double balance_max_damage_percent, const LessonDamageLimit& lesson_goal_limit) {
    const double fallback = std::max(0.0, balance_max_damage_percent);
    if (race_config && race_config->is_object()) {
        const auto found = race_config->find("max_damage_percent");
        if (found != race_config->end()) {
            const auto value = values::to_real(*found);
            // A present override settles the result without asking the lesson; -5 gives 0.
            return value ? std::max(0.0, *value) : fallback;
        }
    }
    // An empty std::function throws when called, so it is tested first.
    if (lesson_goal_limit) {
        const ordered_json empty = ordered_json::object();
        const auto limit = lesson_goal_limit(lesson ? *lesson : empty);
        // Tests presence, not value, so a goal limit of 0 is returned and does not fall through.
        if (limit) return *limit;
    }
    return fallback;
}

}  // namespace quelvar::results
