/*
 * Derives the values of one race result line and collects exclusion requests from a batch of
 * lines. Both paths go through parse_lua_result_line, so a line that does not follow the layout
 * yields no values and no requests. A batch is split at LF, each line is parsed, and its reason
 * alone is searched, either for the bare marker or for whole requests.
 */
#include "services/results/result_values.h"

#include <QRegularExpression>
#include <QString>

#include "core/values.h"

namespace quelvar::results {

namespace {

// The lines of a batch as the poll joined them, each without a trailing CR.
std::vector<std::string_view> batch_lines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. "a\n\nb\n" gives "a", ""
    // and "b": an empty line inside is kept, but the final LF starts no further line.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The reasons of the lines that follow the result layout. Only the reason is the overlay's
// own word: the names of the track, the car and the player are free texts anyone can choose.
std::vector<std::string> batch_reasons(std::string_view text) {
    std::vector<std::string> reasons;
    for (const std::string_view line : batch_lines(text)) {
        if (const auto parsed = parse_lua_result_line(line)) reasons.push_back(parsed->reason);
    }
    return reasons;
}

// The parts must come in this order; layout may be left out. The flags end at the first blank or
// bar, so "flags=no_rain, no_snow" captures just "no_rain,".
const QRegularExpression& request_pattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(QUELVAR_EXCLUDE:\s*type=(\w+)\s+id=([^\s]+)(?:\s+layout=([^\s]*))?\s+flags=([^\s|]+))"));
    return pattern;
}

// A linear search over a vector keeps the columns in the order the flags first named them.
void add_column(std::vector<std::string>& columns, const std::string& column) {
    for (const std::string& known : columns) {
        if (known == column) return;
    }
    columns.push_back(column);
}

}  // namespace

RaceResultValues derive_race_result_values(std::string_view line) {
    RaceResultValues out;
    out.parsed = parse_lua_result_line(line);
    if (!out.parsed) return out;
    out.reason = values::to_upper(values::trim(out.parsed->reason));
    // The comparison is against the upper-cased reason, so "auto_shifter_used" disqualifies too.
    out.disqualified = out.reason == "WEATHER_TIME_CHANGED" || out.reason == "AUTO_SHIFTER_USED";
    out.position_text = std::to_string(out.parsed->position);
    out.time_seconds = out.parsed->time_seconds;
    out.restarts = out.parsed->restarts;
    return out;
}

// Looks for the marker alone, so it can answer true for a reason in which find_exclusion_requests
// matches no complete request.
bool has_exclusion_request(std::string_view text) {
    for (const std::string& reason : batch_reasons(text)) {
        if (reason.find(EXCLUSION_MARKER) != std::string::npos) return true;
    }
    return false;
}

std::vector<ExclusionRequest> find_exclusion_requests(std::string_view text) {
    std::vector<ExclusionRequest> requests;
    for (const std::string& reason : batch_reasons(text)) {
        auto matches = request_pattern().globalMatch(QString::fromStdString(reason));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            ExclusionRequest request;
            request.type = match.captured(1).toLower().toStdString();
            request.id = match.captured(2).toStdString();
            // A group that took no part in the match gives an empty string, so a missing layout
            // and an empty one look the same.
            request.layout = match.captured(3).toStdString();
            for (const QString& raw : match.captured(4).split(u',')) {
                const std::string flag = values::trim(raw.toStdString());
                if (flag == "Exclude") add_column(request.columns, "Exclude");
                if (flag == "no_night") add_column(request.columns, "no_night");
                // The combined flag sets both columns: "no_rain_snow,no_rain" gives no_rain and
                // no_snow, once each. Flags are compared with their case, and unknown ones add
                // nothing.
                if (flag == "no_rain" || flag == "no_rain_snow") add_column(request.columns, "no_rain");
                if (flag == "no_snow" || flag == "no_rain_snow") add_column(request.columns, "no_snow");
            }
            requests.push_back(std::move(request));
        }
    }
    return requests;
}

}  // namespace quelvar::results
