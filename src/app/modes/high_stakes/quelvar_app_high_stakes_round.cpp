// A high-stakes bet's race: the start that opens the round on its layer, writes the overlay
// settings and the race context and hands over to the Steam check; the round marked started,
// cleared with its stake back when the launch is undone, settled by the result; and the load's
// step for a round a previous run of the program left open.
#include <cstdio>
#include <string>

#include "app/hub/mode_launch.h"
#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/modes/high_stakes/settlement.h"
#include "services/modes/high_stakes/stored_values.h"
#include "services/modes/race_package.h"
#include "services/selection/time_mult.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace hs = modes::high_stakes;

namespace {

// Lets a missing or null field go into the log line as empty text, so the string concatenation
// needs no null checks of its own.
std::string round_text_of(const ordered_json& value) { return value.is_null() ? std::string() : values::to_text(value); }

// Fixed notation with exactly three places, so 1.5 logs as "1.500" and 0.0004 as "0.000". snprintf
// bounds the write to the buffer, so an extremely large value is cut short instead of overrunning
// it.
std::string three_decimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// Turns the settlement into the JSON object that settle_high_stakes_round returns. The layer goes
// out by name, not as the enum's number.
ordered_json settlement_record(const hs::HighStakesSettlement& s) {
    return {{"is_win", s.is_win},
            {"abandoned", s.abandoned},
            {"payout_text", s.payout_text},
            {"net_delta", s.net_delta},
            {"finish_position", s.finish_position},
            {"new_balance", s.new_balance},
            {"normalized_layer_id", std::string(hs::layer_name(s.normalized_layer_id))},
            {"previous_chip_unlocked", s.previous_chip_unlocked},
            {"previous_gold_goal_reached", s.previous_gold_goal_reached}};
}

}  // namespace

// ---------------------------------------------------------------- the round

void HighStakesModeMixin::clear_high_stakes_active_round(bool keep_race_package,
                                                        std::optional<std::string_view> layer_id) {
    // An explicit layer wins; otherwise the layer that holds the open round is used, which need
    // not be the one on screen. With neither, the id stays empty and the progress lookup resolves
    // it.
    std::string layer;
    if (layer_id) {
        layer = std::string(*layer_id);
    } else if (const auto context = get_high_stakes_active_round_context()) {
        layer = context->second;
    }
    // Without tuning nothing is written, so an open round stays stored exactly as it was.
    if (!read_high_stakes_tuning().tuning) return;
    // Changes are made on record and reach the stored progress only through the set call at the
    // end.
    auto [record, id] = get_high_stakes_progress_for_layer(layer);
    const ordered_json& round = values::member(record, "active_round");
    if (round.is_object()) {
        // Read into a local before record is written, because round may refer into that same
        // object and the field it came from is nulled below.
        const std::int64_t stake = hs::stored::whole_at_least_zero(values::member(round, "stake_value"));
        // The bet reappears in the stake control; the balance was never touched by it.
        if (stake > 0) record["stake_value"] = stake;
    }
    record["active_round"] = nullptr;
    // Both calls in this file pass true, so a cancelled launch keeps the package already drawn.
    if (!keep_race_package) record["race_package"] = modes::get_default_high_stakes_race_package();
    set_high_stakes_progress_for_layer(record, id);
}

// Sets the flag that decides a round's fate after an interruption: once it is true, the next load
// settles the round as abandoned instead of cancelling it and handing the stake back. That is why
// this method saves at once.
void HighStakesModeMixin::mark_high_stakes_round_started(std::optional<std::string_view> layer_id) {
    const auto context = get_high_stakes_active_round_context(layer_id.value_or(std::string_view{}));
    if (!context) return;
    // Writes to the layer the lookup found, not to the argument, so the flag lands on the record
    // that really holds the round.
    auto [record, id] = get_high_stakes_progress_for_layer(context->second);
    ordered_json round = values::member(record, "active_round");
    // Indexing by key throws on a JSON value that is neither an object nor null, so anything else
    // is replaced by an empty object first.
    if (!round.is_object()) round = ordered_json::object();
    round["started"] = true;
    record["active_round"] = round;
    set_high_stakes_progress_for_layer(record, id);
    self().save_tournament();
}

// ---------------------------------------------------------------- the start

void HighStakesModeMixin::start_high_stakes_race() {
    // Every check comes before this method changes any progress. The stake and the round are
    // written only in the open_round callback, so a refusal here leaves the bet as the player set
    // it.
    QuelvarApp& app = self();
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    if (!read.tuning) return;
    const hs::HighStakesTuning& tuning = *read.tuning;
    // One round at a time, whichever layer holds it.
    if (is_high_stakes_round_active()) return;
    const hs::LayerId shown = hs::layer_from_text(get_current_high_stakes_layer_id());
    if (!hs::is_high_stakes_layer_enabled(tuning, shown)) return;
    auto [record, layer_id] = get_high_stakes_progress_for_layer(std::string(hs::layer_name(shown)));
    // This one normalised package serves the readiness check, the overlay, the race context and
    // the stored round, so all of them describe the same race.
    const ordered_json package = get_normalized_high_stakes_race_package(values::member(record, "race_package"));
    if (!modes::is_high_stakes_race_package_ready(package)) return;
    const std::int64_t stake = hs::stored::whole_at_least_zero(values::member(record, "stake_value"));
    const std::int64_t balance = hs::stored::whole_at_least_zero(values::member(record, "balance"));
    // Staking the whole balance is allowed: with a balance of 500, a stake of 500 passes, while
    // 501 and 0 are refused.
    if (stake <= 0 || stake > balance) return;
    // Keeps a second start from overlapping a launch that is still in its Steam check or waiting
    // to begin.
    if (app.launch.prelaunch_steam_check_in_progress || app.launch.pending_stage_start) return;
    if (!app.ensure_non_steam_requirements(true)) return;
    if (!app.validate_selection_compatibility(package)) return;
    if (!app.ensure_selection_required_content(package, true, "high_stakes_start")) return;
    if (!app.find_race_ini(true)) return;

    ui::play_app_sound("app_engine.wav", ui::sound_alias::ENGINE);
    const std::string session_key = app.generate_session_key();
    const std::string preset = get_active_high_stakes_preset();
    const ordered_json assists = app.get_preset_assists(preset);
    // The silver values apply whichever layer holds the bet; the layer only decides where the
    // round is stored.
    const std::int64_t overtake = tuning.silver_default_overtake;
    const std::int64_t session = tuning.silver_default_session;
    const std::int64_t opponents = tuning.silver_opponent_count;
    const double time_mult = selection::resolve_effective_time_mult(
        package, static_cast<double>(session), tuning.silver_time_mult, app.cfg().CONTENT_RULES,
        [&app](const ordered_json& row) { return app.classify_weather(row); });
    const double early_win_gap = tuning.silver_early_win_gap;
    const double max_damage = tuning.silver_max_damage_percent;
    const std::int64_t aggression = tuning.silver_ai_aggression;
    std::string target = hs::stored::key_text(values::member(record, "selected_target"));
    if (target.empty()) target = std::string(hs::DEFAULT_HIGH_STAKES_TARGET);

    ModeRaceLaunch race;
    race.mode = "high_stakes";
    race.session_key = session_key;
    race.overlay.selection = package;
    race.overlay.assists_data = assists;
    race.overlay.overtake_duration = overtake;
    race.overlay.session_duration = session;
    race.overlay.early_win_gap = early_win_gap;
    race.overlay.max_damage_percent = max_damage;
    race.overlay.session_mode = "high_stakes";
    race.overlay.current_stage = 0;
    race.overlay.high_stakes_target = target;
    race.overlay.time_mult = time_mult;
    race.race_context.selection = package;
    race.race_context.assists_data = assists;
    race.race_context.opponent_count = opponents;
    race.race_context.weather_mode = app.weather.weather_mode;
    race.race_context.time_mult = time_mult;
    race.race_context.ai_aggression = aggression;
    // Captures locals by reference, as open_round does, so both may be called only while this
    // method is still running.
    race.announce = [&](const ordered_json& ctx) {
        const std::string controller = round_text_of(values::member(ctx, "weather_controller"));
        app.log_event("Preparing high stakes launch weather=" +
                      round_text_of(values::member(values::member(ctx, "weather"), "ID")) +
                      " weather_type=" + round_text_of(values::member(ctx, "weather_type")) +
                      " weather_mode=" + app.weather.weather_mode +
                      " weather_controller=" + (controller.empty() ? std::string("-") : controller) +
                      " time=" + round_text_of(values::member(package, "sun")) + " preset=" + preset +
                      " opponent=" + std::to_string(opponents) + " overtake=" + std::to_string(overtake) +
                      " session=" + std::to_string(session) + " time_mult=" + three_decimals(time_mult) +
                      " early_win_gap=" + three_decimals(early_win_gap) +
                      " max_damage_percent=" + three_decimals(max_damage) +
                      " ai_aggression=" + std::to_string(aggression) + " target=" + target +
                      " stake=" + std::to_string(stake) + " layer=" + layer_id);
    };
    race.open_round = [&] {
        // The stake moves from the control into the round and the balance is not reduced, which is
        // why clearing the round only has to put the stake back.
        record["stake_value"] = 0;
        // Stored with started false: until mark_high_stakes_round_started runs, an interruption
        // counts as a cancelled launch.
        record["active_round"] = hs::get_normalized_high_stakes_active_round(
            ordered_json{{"target_key", target},
                         {"stake_value", stake},
                         {"race_package", package},
                         {"session_key", session_key},
                         {"started", false}},
            hs::layer_from_text(layer_id), high_stakes_read_context(tuning));
        set_high_stakes_progress_for_layer(record, layer_id);
    };
    // This callback and close_round capture only this, so unlike the two above they do not depend
    // on the method's locals.
    race.round_open = [this] { return is_high_stakes_round_active(); };
    race.close_round = [this] { clear_high_stakes_active_round(true); };
    launch_mode_race(app, race);
}

// ---------------------------------------------------------------- the settlement

ordered_json HighStakesModeMixin::settle_high_stakes_round(std::optional<std::int64_t> position,
                                                          std::optional<double> /*race_time*/,
                                                          std::optional<std::int64_t> /*restarts*/, bool abandoned) {
    QuelvarApp& app = self();
    // The lookup yields the round and the layer holding it, and both go into the settlement, so
    // the result is booked on the round's own layer even when the other one is shown.
    const auto found = get_high_stakes_active_round_context();
    if (!found) return false;
    const hs::HighStakesTuning tuning = get_high_stakes_tuning();
    const hs::HighStakesReadContext ctx = high_stakes_read_context(tuning);
    const hs::HighStakesRoundContext context{hs::layer_from_text(found->second), found->first};
    const bool game_up = app.is_ac_running() || app.launch.ac_close_requested;
    // A missing position is passed as JSON null, which keeps "no place" distinct from any number.
    std::optional<hs::HighStakesSettlementOutcome> outcome =
        hs::settle_high_stakes_round(get_current_high_stakes_progress(), context,
                                     position ? ordered_json(*position) : ordered_json(), abandoned, game_up, ctx);
    // Nothing has been stored at this point, so the round stays open and the caller gets false,
    // the same answer as when no round exists.
    if (!outcome) return false;
    if (outcome->refused_finish_value) {
        app.log_event("High stakes finish position " + std::to_string(*outcome->refused_finish_value) +
                      " ignored: places count from 1; the round is settled without a place");
    }
    const hs::HighStakesSettlement& settlement = outcome->settlement;
    // Set before the store, so that the refresh it triggers already holds the old balance back.
    app.high_stakes._hs_deferred_ui_balance = outcome->deferred.balance;
    app.high_stakes._hs_deferred_ui_stake = outcome->deferred.stake;
    app.high_stakes.high_stakes_spin_animation_active = false;
    app.high_stakes.high_stakes_preview_images.clear();
    set_current_high_stakes_progress(outcome->progress);
    app.save_tournament();
    // Runs after the store and takes the flags from before the settlement, so an unlock can be
    // told apart from one reached earlier.
    announce_high_stakes_unlocks(settlement.normalized_layer_id, settlement.new_balance,
                                 settlement.previous_chip_unlocked, settlement.previous_gold_goal_reached);
    // Achievement notices wait while the game is still up.
    app.sync_all_achievement_progress(!outcome->race_return);
    if (!outcome->race_return) {
        // A win that nets nothing stays silent: a net_delta of 0 plays no payout sound.
        if (settlement.is_win && settlement.net_delta > 0)
            ui::play_app_sound(ui::PAYOUT_SOUND, ui::sound_alias::PAYOUT);
        refresh_high_stakes_shell_state();
    }
    return settlement_record(settlement);
}

// ---------------------------------------------------------------- the load

void HighStakesModeMixin::restore_high_stakes_progress_on_load(const ordered_json& stored) {
    QuelvarApp& app = self();
    if (const hs::HighStakesTuningRead read = read_high_stakes_tuning(); !read.tuning) {
        // Kept as stored, not normalised against values that are not there.
        app.log_event("High stakes progress kept as stored: " + read.error);
        return;
    }
    // Must come before the lookup below, which has to find the round in the loaded progress.
    app.progress.high_stakes_progress = get_sanitized_high_stakes_progress_for_save(stored);
    const auto open = get_high_stakes_active_round_context();
    if (open) {
        // With a stake of 500, a started round is settled as abandoned without a place, while one
        // that never started gets its 500 back in the stake control and keeps its package.
        if (values::is_truthy(values::member(open->first, "started"))) {
            app.log_event("Interrupted active high stakes round detected on startup; settling as DNF");
            std::ignore = settle_high_stakes_round(std::nullopt, std::nullopt, std::nullopt, true);
        } else {
            app.log_event("Interrupted pre-start high stakes round detected on startup; cancelling without DNF");
            clear_high_stakes_active_round(true);
        }
        // The race the previous run awaited was this round's: it is settled here, once, and the
        // solo tournament's booking of an awaited race must not count it again.
        app.tournament.awaiting_race_result = false;
        // Left true, this would make start_high_stakes_race refuse every new bet.
        app.launch.pending_stage_start = false;
        // The cancelling branch does not save by itself, and the settling branch saved before the
        // two flags above were reset, so both need this save.
        app.save_tournament();
    }
    refresh_high_stakes_shell_state();
}

}  // namespace quelvar::app
