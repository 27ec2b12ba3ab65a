/*
 * Builds the standings table in two passes: it first indexes the stage entries by stage number,
 * then writes one row per stage from 1 to the stage count. Whether a tournament is started or
 * awaiting decides the source of both rows and totals, the live state or the last completed
 * record. Each row is one of three kinds: a stage with a result, the stage being played, or a
 * blank one. Points and times go through the scoring functions, so they follow the same rules
 * here.
 */
#include "services/rules/standings.h"

#include <algorithm>
#include <map>

#include "core/values.h"
#include "services/progress/leaderboard_records.h"

namespace quelvar::rules {

namespace {

// An em dash, shown where a value does not apply or was not recorded.
constexpr const char* kMissingMark = "\u2014";

using values::member;

std::string text_or(const ordered_json& value, const std::string& otherwise) {
    if (!values::is_truthy(value)) return otherwise;
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

ordered_json row(std::int64_t stage, std::string status, std::string finish, std::string track, std::string car,
                 std::string score, std::string time, std::string restarts, bool active) {
    return {{"stage", std::to_string(stage)}, {"status", std::move(status)},     {"finish", std::move(finish)},
            {"track", std::move(track)},      {"car", std::move(car)},           {"score", std::move(score)},
            {"time", std::move(time)},        {"restarts", std::move(restarts)}, {"active", active}};
}

}  // namespace

std::string format_position(const ordered_json& place) {
    const auto number = values::to_int(place);
    return number ? "P" + std::to_string(*number) : std::string("-");
}

StandingsTable build_standings_rows(const StandingsInputs& in) {
    // Even a count of 0 or less gives a table with one row.
    const std::int64_t count = std::max<std::int64_t>(1, in.stage_count);
    const bool live = in.started || in.awaiting;
    const ordered_json& entries = live ? in.stage_results : member(in.completed, "stages");
    // 0 means that no stage is being played, which no row number matches since rows start at 1.
    // While live, the counter is held within the table: 7 with 5 stages marks row 5.
    const std::int64_t current = live ? std::max<std::int64_t>(1, std::min(in.stage_counter, count)) : 0;

    // Points at the entries instead of copying them, so `entries` must stay alive and unchanged
    // until the rows are built.
    std::map<std::int64_t, const ordered_json*> by_stage;
    if (entries.is_array()) {
        std::int64_t index = 0;
        for (const auto& entry : entries) {
            // Counted before the skip, so an unusable entry still takes up its position: in [null,
            // {}] the second entry belongs to stage 2.
            ++index;
            if (!entry.is_object()) continue;
            const ordered_json& stage = member(entry, "stage");
            // A stage number that is there but no number cannot be placed in any row.
            const auto number = values::is_truthy(stage) ? values::to_int(stage) : std::optional<std::int64_t>(index);
            // When two entries name the same stage, the later one wins. Numbers outside 1 to
            // `count` are stored but no row asks for them.
            if (number) by_stage[*number] = &entry;
        }
    }

    const auto& labels = in.labels;
    StandingsTable table{ordered_json::array(), ordered_json::object()};
    for (std::int64_t n = 1; n <= count; ++n) {
        const auto found = by_stage.find(n);
        // A result is tested before the current stage, so a stage that already has its entry shows
        // that result and is not marked active.
        if (found != by_stage.end() && !found->second->empty()) {
            const ordered_json& entry = *found->second;
            const bool abandoned = values::is_truthy(member(entry, "abandoned"));
            const ordered_json& place_value = member(entry, "position");
            // A missing or unreadable place becomes 0, which shows as not yet known and is worth 0
            // unless the points map holds place 0.
            const std::int64_t place = values::is_truthy(place_value) ? values::to_int(place_value).value_or(0) : 0;
            const ordered_json& time = member(entry, "time");
            const ordered_json& restarts = member(entry, "restarts");
            // Only null gives the dash; a stored time of 0 shows as 00:00.000.
            const std::string time_text = time.is_null() ? kMissingMark : format_time(time);
            const std::string restarts_text =
                restarts.is_null() ? kMissingMark : std::to_string(values::to_int(restarts).value_or(0));
            std::string status = abandoned ? labels.dnf : labels.success;
            std::string finish = abandoned ? kMissingMark : (place != 0 ? format_position(place) : labels.tbd);
            std::string score = abandoned ? "0" : std::to_string(points_for_place(in.points, place));
            table.rows.push_back(
                row(n, std::move(status), std::move(finish), text_or(member(entry, "track_name"), labels.tbd),
                    text_or(member(entry, "car_name"), labels.tbd), std::move(score), time_text, restarts_text, false));
        } else if (current != 0 && n == current) {
            const ordered_json& track = member(in.current_selection, "track");
            const ordered_json& car = member(in.current_selection, "car");
            table.rows.push_back(row(n, labels.in_progress, labels.tbd, text_or(member(track, "Name"), labels.tbd),
                                     text_or(member(car, "Name"), labels.tbd), labels.tbd, labels.tbd, labels.tbd,
                                     true));
        } else {
            table.rows.push_back(row(n, "", "", "", "", "", "", "", false));
        }
    }

    if (!live && in.completed.is_object() && !in.completed.empty()) {
        // The completed record's own totals are used, not a sum over its stages.
        table.totals = {{"score", progress::_safe_int(member(in.completed, "score"))},
                        {"time", progress::_safe_float(member(in.completed, "time_seconds"))},
                        {"restarts", progress::_safe_int(member(in.completed, "restarts"))}};
    } else if (live) {
        table.totals = {{"score", in.points_total}, {"time", in.total_time}, {"restarts", in.total_restarts}};
    } else {
        table.totals = {{"score", 0}, {"time", 0.0}, {"restarts", 0}};
    }
    return table;
}

}  // namespace quelvar::rules
