/*
 * Builds the text rows that show a knockout run's stages, its history and its current comment.
 * Stored values are normalised first, then each cell is translated, formatted or replaced by a
 * placeholder, so the resulting rows hold display text plus a flag for the active stage. The layer
 * is only read; the functions share no state and can be called in any order.
 */
#include "services/modes/knockout/display_rows.h"

#include "core/values.h"
#include "services/modes/credits.h"
#include "services/rules/standings.h"

namespace quelvar::modes::knockout {

namespace {

using values::is_truthy;
using values::member;

// Without a translator the key itself is shown, so callers still get a visible text.
std::string translate(const TranslateFields& tr, std::string_view key,
                      const std::map<std::string, std::string>& fields = {}) {
    return tr ? tr(key, fields) : std::string(key);
}

// A number field as decimal text; "" when it reads false.
std::string number_text(const ordered_json& value) {
    if (!is_truthy(value)) return {};
    const auto number = values::to_int(value);
    // A value that does not convert is shown as its own text instead of being dropped.
    return number ? std::to_string(*number) : values::to_text(value);
}

// The placeholder covers a row that is not an object as well as a missing or empty Name.
std::string row_name(const ordered_json& package, std::string_view key, const std::string& placeholder) {
    const ordered_json& row = member(package, key);
    const ordered_json& name = member(row, "Name");
    return row.is_object() && is_truthy(name) ? values::to_text(name) : placeholder;
}

}  // namespace

std::string get_knockout_finish_target_text(const TranslateFields& tr) { return translate(tr, "knockout_finish_target"); }

std::vector<KnockoutStandingsDisplayRow> get_knockout_standings_display_rows(const ordered_json& layer,
                                                                             LayerId layer_id,
                                                                             const KnockoutRecordContext& context,
                                                                             const TranslateFields& tr) {
    // "upcoming" is listed with an empty label on purpose: a status absent from this map is
    // printed as it stands, so removing the entry would show the raw word.
    const std::map<std::string, std::string, std::less<>> labels = {
        {"success", translate(tr, "knockout_status_success")},
        {"in_progress", translate(tr, "knockout_status_in_progress")},
        {"defeat", translate(tr, "knockout_status_defeat")},
        {"upcoming", ""}};
    const std::string target = get_knockout_finish_target_text(tr);
    const std::string tbd = translate(tr, "knockout_tbd");
    const ordered_json& stored = member(layer, "stages");
    // With no stored stages the layer's default rows stand in, so the table is filled from the
    // same loop either way.
    const ordered_json rows = stored.is_array() && !stored.empty()
                                  ? stored
                                  : get_default_knockout_stage_rows(layer_id, context.tuning);

    std::vector<KnockoutStandingsDisplayRow> shown;
    shown.reserve(rows.size());
    for (const ordered_json& row : rows) {
        const ordered_json package =
            get_normalized_high_stakes_race_package(member(row, "race_package"), context.season_date);
        // A row without a status counts as upcoming, which leaves its status cell blank.
        const std::string status = is_truthy(member(row, "status"))
                                       ? values::trim_lower(values::to_text(member(row, "status")))
                                       : std::string("upcoming");
        const ordered_json& finish = member(row, "finish_position");
        const ordered_json& stage_value = member(row, "stage");
        // This number serves the prize lookup only. A row without a stage takes its position, so
        // the third row uses 3 because two lines were already added; its stage cell still stays
        // blank. A stage that is present but does not convert gives 0.
        const std::int64_t stage_number = is_truthy(stage_value)
                                              ? values::to_int(stage_value).value_or(0)
                                              : static_cast<std::int64_t>(shown.size()) + 1;
        // Only the stage in progress announces a car or track still to come; other stages leave
        // the cell blank.
        const std::string placeholder = status == "in_progress" ? tbd : std::string();
        const auto label = labels.find(status);

        KnockoutStandingsDisplayRow line;
        line.stage = number_text(stage_value);
        line.prize = group_thousands(get_knockout_stage_reward(stage_number, context.tuning.of(layer_id)));
        line.grid = number_text(member(row, "grid"));
        line.status = label != labels.end() ? label->second : status;
        // Until a finishing place is stored, the cell shows the target text instead.
        line.finish = is_truthy(finish) ? rules::format_position(finish) : target;
        line.car = row_name(package, "car", placeholder);
        line.track = row_name(package, "track", placeholder);
        line.active = status == "in_progress";
        shown.push_back(std::move(line));
    }
    return shown;
}

std::vector<KnockoutHistoryDisplayRow> get_knockout_history_display_rows(const ordered_json& layer,
                                                                         const TranslateFields& tr) {
    std::vector<KnockoutHistoryDisplayRow> shown;
    for (const ordered_json& entry : get_normalized_knockout_history_rows(member(layer, "history_rows"))) {
        KnockoutHistoryDisplayRow line;
        line.result = knockout_normalized_text(member(entry, "result"));
        // get() throws on a value that is not a number, so both reads depend on the normalised
        // rows holding numeric fields. The bounds then keep the stage at 1 or more and the amount
        // at 0 or more.
        const std::int64_t stage = std::max<std::int64_t>(1, member(entry, "stage").get<std::int64_t>());
        const std::int64_t amount = std::max<std::int64_t>(0, member(entry, "amount").get<std::int64_t>());
        const bool banked = line.result == "win" || line.result == "cashed";
        // Any result other than "win" or "cashed" is labelled a defeat.
        line.tag_text = translate(tr, line.result == "win"      ? "knockout_history_victory"
                                      : line.result == "cashed" ? "knockout_history_cashout"
                                                                : "knockout_status_defeat");
        line.detail_text = translate(tr, "knockout_stage_label", {{"stage", std::to_string(stage)}});
        // Only banked results show money: an amount of 12500 adds " | +12,500 cr" after the stage
        // label, while a defeat ends at the label.
        if (banked) line.detail_text += " | +" + group_thousands(amount) + " cr";
        shown.push_back(std::move(line));
    }
    return shown;
}

std::string get_knockout_comment_display_text(const ordered_json& layer,
                                              const std::function<std::string(ordered_json& entry)>& comment_text) {
    // A copy is needed because the callback takes the entry by mutable reference; whatever it
    // changes stays here and does not reach the layer.
    ordered_json entry = member(layer, "gacha_comment_entry");
    if (!entry.is_object() || !comment_text) return {};
    return comment_text(entry);
}

}  // namespace quelvar::modes::knockout
