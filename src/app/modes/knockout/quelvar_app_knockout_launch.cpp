// A knockout stage's race: the launch that writes the overlay settings and the race context,
// opens the stage's round and hands over to the Steam check; the round's start, its clearing when
// the launch is undone, its settlement by the result; and the load's step for a round that a
// previous run of the program left open.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/hub/mode_launch.h"
#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "config/config.h"
#include "core/values.h"
#include "services/modes/knockout/record_reading.h"
#include "services/modes/knockout/settlement.h"
#include "services/modes/race_package.h"
#include "services/selection/time_mult.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace ko = modes::knockout;
using knockout_hub::layer_of;
using knockout_hub::stage_number;

namespace {

// The first row of `stage` takes `change`.
template <class Change>
void on_stage_row(ordered_json& rows, std::int64_t stage, Change change) {
    // The change receives the row by reference and edits it inside `rows`. A stage that cannot be
    // read counts as 0, and when no row matches, `change` is not called.
    for (ordered_json& row : rows) {
        if (ko::read_whole(values::member(row, "stage"), 0) == stage) {
            change(row);
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- the launch

void KnockoutModeMixin::start_knockout_race() {
    QuelvarApp& app = self();
    // The conditions run before anything is written: a refusal down to the content check leaves
    // the layer without a round and its spins untouched.
    if (!can_start_knockout_race()) return;
    // The layer is fixed here by its id. The round is later stored on this layer, not on whichever
    // one is shown by then.
    const std::string layer_id = get_current_knockout_layer_id();
    if (!app.ensure_non_steam_requirements(true)) return;
    // The guard above already covers both flags. They are tested again so that a launch begun
    // during the requirement check is not started twice.
    if (app.launch.prelaunch_steam_check_in_progress || app.launch.pending_stage_start) return;
    if (!app.find_race_ini(true)) return;
    // `open_round` builds the stored record from this copy. A change stored to the same layer
    // between this line and that call would be overwritten, so nothing here may edit the layer in
    // between.
    const ordered_json layer = get_knockout_progress_for_layer(layer_id).first;
    const ko::KnockoutRecordContext context = knockout_record_context();
    // One normalised package serves the overlay, the race context, the stage row and the round, so
    // all four describe the same race.
    const ordered_json package =
        modes::get_normalized_high_stakes_race_package(values::member(layer, "race_package"), context.season_date);
    if (!app.validate_selection_compatibility(package)) return;
    if (!app.ensure_selection_required_content(package, true, "knockout_start")) return;

    ui::play_app_sound("app_engine.wav", ui::sound_alias::ENGINE);
    const ko::LayerId layer_kind = layer_of(layer_id);
    const std::int64_t stage = stage_number(layer, "current_stage_index");
    const std::int64_t grid = ko::get_knockout_stage_grid_size(stage, context.tuning.of(layer_kind));
    const std::string session_key = app.generate_session_key();
    const std::string preset = get_active_knockout_preset();
    const ordered_json assists = app.get_preset_assists(preset);
    // Without a table an empty object is read, so a missing table takes the same error path as a
    // table that lacks keys.
    const auto table = app._read_balance_settings_cached();
    const ko::BalanceReadOutcome<ko::KnockoutRaceSettings> settings_read =
        ko::read_knockout_race_settings(table ? *table : ordered_json::object(), layer_kind);
    // Throws before the round is opened, so the stored record is still the one the player had
    // before the launch.
    if (!settings_read) throw std::runtime_error(settings_read.error);
    const ko::KnockoutRaceSettings& settings = *settings_read.value;
    // Worked out once and given to both the overlay and the race context, which must agree on the
    // speed of time. The session length is one of its inputs.
    const double time_mult = selection::resolve_effective_time_mult(
        package, static_cast<double>(settings.default_session), settings.time_mult, app.cfg().CONTENT_RULES,
        [&app](const ordered_json& row) { return app.classify_weather(row); });

    // `launch_mode_race` gets the data and four callbacks. `announce` and `open_round` capture
    // locals by reference and are valid only until this method returns; `round_open` and
    // `close_round` capture only `this` and may be called later.
    ModeRaceLaunch race;
    race.mode = "knockout";
    race.session_key = session_key;
    race.overlay.selection = package;
    race.overlay.assists_data = assists;
    race.overlay.overtake_duration = settings.default_overtake;
    race.overlay.session_duration = settings.default_session;
    race.overlay.early_win_gap = settings.early_win_gap;
    race.overlay.max_damage_percent = settings.max_damage_percent;
    race.overlay.session_mode = "knockout";
    race.overlay.current_stage = stage;
    race.overlay.time_mult = time_mult;
    race.race_context.selection = package;
    race.race_context.assists_data = assists;
    // The grid includes the player, so a grid of 20 gives 19 opponents. A grid of 1 would give 0
    // and is raised to 1.
    race.race_context.opponent_count = std::max<std::int64_t>(1, grid - 1);
    race.race_context.weather_mode = app.weather.weather_mode;
    race.race_context.time_mult = time_mult;
    race.race_context.ai_aggression = settings.ai_aggression;
    race.announce = [&](const ordered_json& ctx) {
        const ordered_json& weather_row = values::member(ctx, "weather");
        app.log_event("Preparing knockout launch stage=" + std::to_string(stage) + " grid=" + std::to_string(grid) +
                      " preset=" + preset + " mode=triple weather=" + knockout_hub::text_of(values::member(weather_row, "ID")) +
                      " weather_type=" + knockout_hub::text_of(values::member(ctx, "weather_type")) +
                      " time=" + knockout_hub::text_of(values::member(package, "sun")));
    };
    race.open_round = [&] {
        ordered_json record = layer;
        ordered_json rows = ko::get_normalized_knockout_stage_rows(values::member(record, "stages"), stage,
                                                                   layer_kind, context);
        on_stage_row(rows, stage, [&](ordered_json& row) { row["race_package"] = package; });
        record["stages"] = rows;
        // `started` is false until `mark_knockout_round_started` sets it. The load reads it to
        // tell a launch that never reached the race from a race that was cut off.
        record["active_round"] = {{"stage_index", stage},
                                  {"race_package", package},
                                  {"session_key", session_key},
                                  {"started", false}};
        // The package is fixed once its race is launched, so the spins left are given up. Closing
        // the round does not write this field again.
        record["remaining_spins"] = 0;
        if (layer_kind == ko::LayerId::gold) {
            // On gold the joker panel closes and the locked slots fall back to the committed ones,
            // so a choice that was not committed does not outlast the launch.
            record["joker_panel_active"] = false;
            record["joker_locked_slots"] = ko::read_list(record, "joker_committed_slots");
        }
        set_knockout_progress_for_layer(record, layer_id);
    };
    race.round_open = [this] { return is_knockout_round_active(); };
    // Undoing the launch keeps the race package, so the same race can be started again.
    race.close_round = [this] { clear_knockout_active_round(true); };
    launch_mode_race(app, race);
}

// ---------------------------------------------------------------- the round

void KnockoutModeMixin::mark_knockout_round_started() {
    // The round may be on the layer that is not shown, so both the round and its layer come from
    // the search. With no open round nothing happens.
    const auto open = find_knockout_open_round();
    if (!open) return;
    const auto& [round_seen, layer_id] = *open;
    ordered_json record = get_knockout_progress_for_layer(layer_id).first;
    ordered_json round = values::member(record, "active_round");
    // The stored round is preferred because it has its fields as they were written; the normalised
    // one from the search stands in when the stored value is not an object.
    if (!round.is_object()) round = round_seen;
    round["started"] = true;
    const std::int64_t stage = stage_number(round, "stage_index");
    ordered_json rows = ko::get_normalized_knockout_stage_rows(values::member(record, "stages"), stage,
                                                               layer_of(layer_id), knockout_record_context());
    on_stage_row(rows, stage, [](ordered_json& row) { row["started"] = true; });
    record["stages"] = rows;
    record["active_round"] = round;
    set_knockout_progress_for_layer(record, layer_id);
    // Saved at once, because the next load depends on it: if the program ends during the race, a
    // saved `started` makes that round a DNF instead of a cancelled launch.
    self().save_tournament();
}

void KnockoutModeMixin::clear_knockout_active_round(bool keep_race_package) {
    // The round is closed on its own layer, whichever is shown; without one the shown layer.
    const auto open = find_knockout_open_round();
    const std::string layer_id = open ? open->second : get_current_knockout_layer_id();
    ordered_json record = get_knockout_progress_for_layer(layer_id).first;
    // The stage row is only touched when a round is open, since its stage number comes from that
    // round.
    if (open) {
        const std::int64_t stage = stage_number(open->first, "stage_index");
        ordered_json rows = ko::get_normalized_knockout_stage_rows(values::member(record, "stages"), stage,
                                                                   layer_of(layer_id), knockout_record_context());
        for (ordered_json& row : rows) {
            if (ko::read_whole(values::member(row, "stage"), 0) != stage) continue;
            // A row already won keeps its `started` mark; any other status is put back to not
            // started, so the stage can be launched anew.
            if (values::trim_lower(knockout_hub::text_of(values::member(row, "status"))) != "success") row["started"] = false;
        }
        record["stages"] = rows;
    }
    // Null is what marks the layer as having no round. The record is stored below but not saved,
    // so a caller that needs it on disk saves it itself, as the load does.
    record["active_round"] = nullptr;
    if (!keep_race_package) record["race_package"] = modes::get_default_high_stakes_race_package();
    set_knockout_progress_for_layer(record, layer_id);
}

// Returns false, with nothing stored, when no round is open or the service gives no outcome;
// otherwise the settlement as JSON. An absent position reaches the service as null, and
// `abandoned` tells it that the race was broken off.
ordered_json KnockoutModeMixin::settle_knockout_round(std::optional<std::int64_t> position,
                                                      std::optional<double> /*race_time*/,
                                                      std::optional<std::int64_t> /*restarts*/, bool abandoned) {
    QuelvarApp& app = self();
    const auto open = find_knockout_open_round();
    if (!open) return false;
    const auto& [round, layer_id] = *open;
    const ordered_json layer = get_knockout_progress_for_layer(layer_id).first;
    std::optional<ko::KnockoutSettlementOutcome> outcome =
        ko::settle_knockout_round(layer, layer_of(layer_id), round, position ? ordered_json(*position) : ordered_json(),
                                  abandoned, knockout_record_context());
    if (!outcome) return false;
    // A position such as 0 is only logged here. The outcome is still stored and saved below.
    if (outcome->ignored_position) {
        app.log_event("Knockout finish position " + std::to_string(*outcome->ignored_position) +
                      " ignored: places count from 1; the stage is settled without a place");
    }
    set_knockout_progress_for_layer(outcome->layer, layer_id);
    app.save_tournament();
    return outcome->settlement.to_json();
}

// ---------------------------------------------------------------- the load

void KnockoutModeMixin::restore_knockout_progress_on_load(const ordered_json& stored) {
    QuelvarApp& app = self();
    if (const auto tuning = read_knockout_tuning(); !tuning) {
        // Kept as stored, not normalised against values that are not there; the mode's own
        // operations refuse until the table holds them.
        app.log_event("Knockout progress kept as stored: " + tuning.error);
        return;
    }
    // Assigned directly instead of through the setter, so loading does not refresh the shell and
    // the profile block at this point.
    app.progress.knockout_progress =
        ko::get_normalized_knockout_progress(stored, app.progress.selected_preset, knockout_record_context());
    const auto open = find_knockout_open_round();
    if (!open) return;
    // A started round counts as abandoned and is settled without a position. One that never
    // started is closed without a result and keeps its package, so the player loses nothing by a
    // launch that did not get through.
    if (values::is_truthy(values::member(open->first, "started"))) {
        app.log_event("Interrupted active knockout round detected on startup; settling as DNF");
        std::ignore = settle_knockout_round(std::nullopt, std::nullopt, std::nullopt, true);
    } else {
        app.log_event("Interrupted pre-start knockout round detected on startup; cancelling without DNF");
        clear_knockout_active_round(true);
    }
    // The race the previous run awaited was this round's: it is settled here, once, and the
    // solo tournament's booking of an awaited race must not count it again.
    app.tournament.awaiting_race_result = false;
    app.launch.pending_stage_start = false;
    // Needed on both paths: clearing the round does not save, and the settlement's own save ran
    // before the two flags above were reset.
    app.save_tournament();
}

}  // namespace quelvar::app
