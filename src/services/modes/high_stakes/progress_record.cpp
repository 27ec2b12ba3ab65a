/*
 * Builds, repairs and updates the stored progress of the mode. Reading lays the stored record over
 * the defaults, settles one balance shared by both layers, normalises silver, applies a possible
 * recovery grant, and then normalises gold. Balance and bust state are finally copied to the top
 * level and to both layers, so the three places agree. Writing a layer and preparing a save run
 * through the same normalisation. Its result depends on the tuning, time, season date, preset and
 * translation in the read context.
 */
#include "services/modes/high_stakes/progress_record.h"

#include <algorithm>

#include "config/constants.h"
#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/credits.h"
#include "services/modes/high_stakes/recovery.h"
#include "services/modes/high_stakes/stored_values.h"
#include "services/modes/session_key.h"

namespace quelvar::modes::high_stakes {

namespace {

using values::is_truthy;
using values::member;

ordered_json text_or_null(const std::string& text) { return text.empty() ? ordered_json() : ordered_json(text); }

// Compares in lower case, so the stored token may have any capitalisation; callers trim it
// beforehand where needed.
bool is_retired_token(const std::string& finish) {
    const std::string lowered = values::to_lower(finish);
    return std::find(RETIRED_STATUS_TOKENS.begin(), RETIRED_STATUS_TOKENS.end(), lowered) !=
           RETIRED_STATUS_TOKENS.end();
}

std::string dnf_text(const TranslateFields& tr) {
    return tr ? tr("tournament_status_dnf", {}) : std::string("tournament_status_dnf");
}

// Step 2 of the read: a record keyed by difficulty preset holds the progress under one of them.
const ordered_json& unwrap_per_preset(const ordered_json& raw, const std::string& selected_preset) {
    // Either layer key marks a record that is not split by preset, so it is used as it stands. The
    // result is a reference, valid while the caller's raw record lives.
    if (!raw.is_object() || raw.contains("silver") || raw.contains("gold")) return raw;
    const ordered_json& selected = member(raw, selected_preset);
    // The order is the selected preset, then "pro", then the first preset in PRESET_IDS that holds
    // an object. If none does, the raw value itself is returned and read over the defaults.
    const ordered_json& candidate = is_truthy(selected) ? selected : member(raw, "pro");
    if (candidate.is_object()) return candidate;
    for (std::string_view preset : config::PRESET_IDS) {
        const ordered_json& entry = member(raw, preset);
        if (entry.is_object()) return entry;
    }
    return raw;
}

// The layer as stored over a copy of its default.
ordered_json layer_over_default(const ordered_json& stored_layer, const HighStakesTuning& tuning, LayerId layer) {
    ordered_json result = get_default_high_stakes_layer_progress(tuning, layer);
    values::overlay_members(result, stored_layer);
    return result;
}

// What both layers normalise alike.
void normalize_layer_common(ordered_json& layer_record, LayerId layer, std::int64_t stake_cap_balance,
                            const HighStakesReadContext& ctx) {
    const std::int64_t max_bet = get_high_stakes_max_bet_for_layer(ctx.tuning, layer);
    layer_record["total_earned"] = stored::whole_at_least_zero(member(layer_record, "total_earned"));
    const std::int64_t stake = stored::whole(member(layer_record, "stake_value"));
    // The stake is held between 0 and the smaller of balance and largest bet: stake 700 on a
    // balance of 500 is at most 500, and a negative stake becomes 0.
    layer_record["stake_value"] = std::max<std::int64_t>(0, std::min({stake, stake_cap_balance, max_bet}));
    layer_record["selected_target"] = normalize_high_stakes_target_key(member(layer_record, "selected_target"));
    layer_record["race_package"] =
        get_normalized_high_stakes_race_package(member(layer_record, "race_package"), ctx.season_date);
    // Taken as a copy because the same member is overwritten on the next line.
    const ordered_json comment = member(layer_record, "gacha_comment_entry");
    layer_record["gacha_comment_entry"] = comment.is_object() ? comment : ordered_json();
    layer_record["active_round"] =
        get_normalized_high_stakes_active_round(member(layer_record, "active_round"), layer, ctx);
    layer_record["history_rows"] = get_normalized_high_stakes_history_rows(member(layer_record, "history_rows"), ctx);
    layer_record["last_result"] = get_normalized_high_stakes_last_result(member(layer_record, "last_result"), ctx);
}

}  // namespace

// ---------------------------------------------------------------- defaults

ordered_json get_default_high_stakes_layer_progress(const HighStakesTuning& tuning, LayerId layer) {
    // Gold starts from the silver start balance too, since both layers share a single balance.
    ordered_json record = {{"balance", tuning.silver_start_balance},
                           {"total_earned", 0},
                           {"stake_value", 0},
                           {"selected_target", DEFAULT_HIGH_STAKES_TARGET},
                           {"race_package", get_default_high_stakes_race_package()},
                           {"gacha_comment_entry", nullptr},
                           {"active_round", nullptr},
                           {"history_rows", ordered_json::array()},
                           {"last_result", get_default_high_stakes_last_result()}};
    if (layer == LayerId::silver) {
        record["chip_unlocked"] = false;
        record["is_busted"] = false;
        record["last_busted_at"] = nullptr;
        record["club_invite_seen"] = false;
        record["club_invite_accepted"] = false;
    } else {
        record["is_busted"] = false;
        record["last_busted_at"] = nullptr;
        record["gold_goal_reached"] = false;
        record["gold_invite_seen"] = false;
    }
    return record;
}

ordered_json get_default_high_stakes_progress(const HighStakesTuning& tuning) {
    return {{"version", 1},
            {"balance", tuning.silver_start_balance},
            {"is_busted", false},
            {"last_busted_at", nullptr},
            {"active_layer", "silver"},
            {"silver", get_default_high_stakes_layer_progress(tuning, LayerId::silver)},
            {"gold", get_default_high_stakes_layer_progress(tuning, LayerId::gold)}};
}

// Serves as the base that a stored round is laid over; a layer without a round holds null, not
// this record.
ordered_json get_default_high_stakes_active_round() {
    return {{"target_key", DEFAULT_HIGH_STAKES_TARGET},
            {"stake_value", 0},
            {"race_package", get_default_high_stakes_race_package()},
            {"session_key", nullptr},
            {"started", false}};
}

// The keys listed here also decide which members the normalised last result takes over from
// storage.
ordered_json get_default_high_stakes_last_result() {
    return {{"finished", "-"}, {"target_key", ""}, {"payout", "-"}, {"time", "-"},
            {"weather", "-"},  {"track", "-"},     {"car", "-"}};
}

// ---------------------------------------------------------------- parts

ordered_json get_normalized_high_stakes_active_round(const ordered_json& raw_round, LayerId layer,
                                                     const HighStakesReadContext& ctx) {
    // Null stands for no open round, and the tests for an open round rely on that, so a damaged
    // value must not turn into a default round.
    if (!raw_round.is_object()) return nullptr;
    ordered_json round = get_default_high_stakes_active_round();
    values::overlay_members(round, raw_round);
    std::string target = normalize_high_stakes_target_key(round["target_key"]);
    // A known target key is not enough: if this layer does not define it, the round falls back to
    // the default target.
    if (!target_multiplier(get_high_stakes_target_definitions(ctx.tuning, layer), target))
        target = DEFAULT_HIGH_STAKES_TARGET;
    round["target_key"] = target;
    round["stake_value"] = stored::whole_at_least_zero(round["stake_value"]);
    round["session_key"] = stored_round_session_key(round["session_key"]);
    round["race_package"] = get_normalized_high_stakes_race_package(round["race_package"], ctx.season_date);
    round["started"] = is_truthy(round["started"]);
    return round;
}

std::string high_stakes_history_bet_text(std::int64_t stake, std::string_view target_key,
                                         const ordered_json& stored_bet, const TranslateFields& tr) {
    // With a target key the text is rebuilt from the stake and follows the current language: 5000
    // on "top5" reads "5,000 cr | Top 5" with the built-in label. The stored text is used only for
    // rows without a key.
    if (!target_key.empty())
        return group_thousands(stake) + " cr | " + get_high_stakes_target_label(std::string(target_key), tr);
    const std::string bet = stored::text(stored_bet);
    return bet.empty() ? std::string("-") : bet;
}

ordered_json get_normalized_high_stakes_history_rows(const ordered_json& raw_rows, const HighStakesReadContext& ctx) {
    ordered_json rows = ordered_json::array();
    if (!raw_rows.is_array()) return rows;
    // The limit counts stored entries before the unusable ones are skipped, so the result can be
    // shorter than the limit even when more entries follow.
    const std::size_t considered = std::min<std::size_t>(raw_rows.size(), config::HISTORY_ROWS_LIMIT);
    for (std::size_t i = 0; i < considered; ++i) {
        const ordered_json& entry = raw_rows[i];
        if (!entry.is_object()) continue;
        std::string finish = stored::text(member(entry, "finish"));
        if (finish.empty()) finish = "-";
        // Either the flag or an old status token marks the row. The flag is stored with the row
        // because the finish is replaced by translated text, which a later read might not
        // recognise as a token.
        const bool abandoned = is_truthy(member(entry, "abandoned")) || is_retired_token(finish);
        if (abandoned) finish = dnf_text(ctx.tr);
        std::string delta = stored::text(member(entry, "delta"));
        if (delta.empty()) delta = "0 cr";
        // Kept as stored apart from the key clean-up, without falling back to a default target: an
        // empty key must stay empty so that the stored bet text is used.
        const std::string target_key = stored::key_text(member(entry, "target_key"));
        // A stake that reads as no whole number is no stake.
        const std::int64_t stake = stored::whole_at_least_zero(member(entry, "stake_value"));
        rows.push_back({{"finish", finish},
                        {"stake_value", stake},
                        {"target_key", target_key},
                        {"bet", high_stakes_history_bet_text(stake, target_key, member(entry, "bet"), ctx.tr)},
                        {"delta", delta},
                        {"positive", is_truthy(member(entry, "positive"))},
                        {"abandoned", abandoned}});
    }
    return rows;
}

ordered_json get_normalized_high_stakes_last_result(const ordered_json& raw_result, const HighStakesReadContext& ctx) {
    ordered_json result = get_default_high_stakes_last_result();
    if (!raw_result.is_object()) return result;
    // Walks the default's keys, so other stored members are dropped and blank ones keep their
    // placeholder. "abandoned" is not among them and is added after the loop.
    for (auto& [key, value] : result.items()) {
        const std::string stored_text = stored::text(member(raw_result, key));
        if (!stored_text.empty()) value = stored_text;
    }
    const bool abandoned = is_truthy(member(raw_result, "abandoned")) ||
                           is_retired_token(values::trim(result["finished"].get<std::string>()));
    // Written back so that the next read still knows the result was abandoned once the finish
    // holds the translated text.
    result["abandoned"] = abandoned;
    if (abandoned) result["finished"] = dnf_text(ctx.tr);
    return result;
}

// ---------------------------------------------------------------- the record

ordered_json get_normalized_high_stakes_progress(const ordered_json& raw_progress, const HighStakesReadContext& ctx) {
    const HighStakesTuning& tuning = ctx.tuning;
    ordered_json progress = get_default_high_stakes_progress(tuning);
    const ordered_json& raw = unwrap_per_preset(raw_progress, ctx.selected_preset);
    // From here progress has defaults filled in, while raw still shows what was really stored; the
    // balance choice below needs both.
    values::overlay_members(progress, raw);

    std::string layer_text = stored::key_text(progress["active_layer"]);
    if (layer_text.empty()) layer_text = "silver";
    // Any unknown text selects silver as the active layer, but layer_text keeps its value, so in
    // the source choice below neither layer branch matches and a stored top-level balance is
    // preferred.
    const LayerId active = layer_text == "gold" ? LayerId::gold : LayerId::silver;
    progress["active_layer"] = layer_name(active);

    // The shared balance. A layer balance is a source only where the stored record carried that
    // layer: the defaults put in for a record without layer records would otherwise replace its
    // stored balance with the start balance.
    const auto stored_layer_balance = [&](const char* layer) -> const ordered_json* {
        if (!member(raw, layer).is_object()) return nullptr;
        const ordered_json& balance = member(progress[layer], "balance");
        return balance.is_null() ? nullptr : &balance;
    };
    // These pointers lead into progress, so its balances must not be changed until the source has
    // been read.
    const ordered_json* silver_balance = stored_layer_balance("silver");
    const ordered_json* gold_balance = stored_layer_balance("gold");
    const ordered_json* source = progress["balance"].is_null() ? nullptr : &progress["balance"];
    // The active layer's own balance outranks the top-level one: with gold active, 900 on gold and
    // 500 at the top, the balance is 900. The last branch applies when there is no top-level
    // balance, and takes silver before gold.
    if (layer_text == "gold" && gold_balance)
        source = gold_balance;
    else if (layer_text == "silver" && silver_balance)
        source = silver_balance;
    else if (!source)
        source = silver_balance ? silver_balance : gold_balance;
    std::int64_t balance = tuning.silver_start_balance;
    if (source) {
        // A negative balance becomes 0, while one that does not convert leaves the start balance
        // in place.
        if (const auto whole = values::to_int(*source)) balance = std::max<std::int64_t>(0, *whole);
    }

    // Silver.
    ordered_json silver = layer_over_default(progress["silver"], tuning, LayerId::silver);
    // Silver's stake is capped by the balance before a grant, so a balance of 0 sets it to 0 even
    // if credits are granted further down.
    normalize_layer_common(silver, LayerId::silver, balance, ctx);
    std::string bust_time;
    // The first stamp found wins, in the order silver, gold, top level.
    for (const ordered_json* holder : {&progress["silver"], &progress["gold"], &progress}) {
        const ordered_json& stamp = member(*holder, "last_busted_at");
        if (is_truthy(stamp)) {
            bust_time = values::trim(values::to_text(stamp));
            break;
        }
    }
    // An empty balance without a stamp is stamped with the current time, so the recovery check
    // below has a bust time to work with.
    if (balance <= 0 && bust_time.empty()) bust_time = format_high_stakes_bust_time(ctx.now);
    // Judged before a grant, unlike the gold goal, which sees the balance after it. Once unlocked,
    // the chip stays unlocked at lower balances.
    const bool chip_unlocked = is_truthy(silver["chip_unlocked"]) || balance >= tuning.silver_chip_unlock_total;
    // The recovery check gets the settled balance and stamp in a small record, because the layers
    // in progress still hold their stored values at this point.
    const ordered_json wallet = {
        {"balance", balance}, {"last_busted_at", text_or_null(bust_time)}, {"chip_unlocked", chip_unlocked}};
    const HighStakesRecoveryStatus status =
        get_high_stakes_recovery_status(wallet, active, progress, ctx.now, tuning, ctx.tr);
    // A grant ends the bust, so its stamp goes; otherwise a later bust would carry the old time. A
    // positive balance clears a leftover stamp for the same reason.
    if (status.should_grant) {
        balance += status.recovery_amount;
        bust_time.clear();
    } else if (balance > 0) {
        bust_time.clear();
    }
    // With a balance of 0 and no grant the stamp is kept and the record counts as busted.
    const bool is_busted = balance <= 0 && !bust_time.empty();
    silver["balance"] = balance;
    silver["chip_unlocked"] = chip_unlocked;
    silver["is_busted"] = is_busted;
    silver["last_busted_at"] = text_or_null(bust_time);
    silver["club_invite_seen"] = is_truthy(silver["club_invite_seen"]);
    silver["club_invite_accepted"] = is_truthy(silver["club_invite_accepted"]);

    // Gold: its stake cap and goal see the balance after a grant.
    ordered_json gold = layer_over_default(progress["gold"], tuning, LayerId::gold);
    normalize_layer_common(gold, LayerId::gold, balance, ctx);
    gold["balance"] = balance;
    gold["is_busted"] = is_busted;
    gold["last_busted_at"] = text_or_null(bust_time);
    gold["gold_goal_reached"] = is_truthy(gold["gold_goal_reached"]) || balance >= tuning.gold_goal_total;
    gold["gold_invite_seen"] = is_truthy(gold["gold_invite_seen"]);

    // The layers are moved in last, since the steps above still read their stored form from
    // progress.
    progress["balance"] = balance;
    progress["is_busted"] = is_busted;
    progress["last_busted_at"] = text_or_null(bust_time);
    progress["silver"] = std::move(silver);
    progress["gold"] = std::move(gold);
    return progress;
}

ordered_json get_sanitized_high_stakes_progress_for_save(const ordered_json& raw_progress,
                                                         const HighStakesReadContext& ctx) {
    ordered_json progress = get_normalized_high_stakes_progress(raw_progress, ctx);
    for (const char* layer : {"silver", "gold"}) {
        ordered_json& record = progress[layer];
        // A stake that was chosen but not played is not saved. An open round keeps its layer's
        // stake, and also holds its own stake_value.
        if (record.is_object() && !is_truthy(member(record, "active_round"))) record["stake_value"] = 0;
    }
    return progress;
}

LayerId get_current_high_stakes_layer_id(const ordered_json& progress) {
    return layer_from_json(member(progress, "active_layer"));
}

ordered_json write_high_stakes_layer(const ordered_json& progress, const ordered_json& layer_progress, LayerId layer,
                                     const HighStakesReadContext& ctx) {
    // Normalising first makes sure both layers exist as objects, so the balance can be copied to
    // them below.
    ordered_json record = get_normalized_high_stakes_progress(progress, ctx);
    // The layer is replaced as a whole, not merged, so the caller passes the complete record; the
    // final normalisation fills what is missing from the defaults.
    record[std::string(layer_name(layer))] = layer_progress.is_object() ? layer_progress : ordered_json::object();
    // The new balance has to reach both layers and the top level, because normalising prefers the
    // active layer's value. With gold active at 900, writing silver with 400 alone would bring
    // back 900.
    if (layer_progress.is_object() && layer_progress.contains("balance")) {
        const std::int64_t balance = stored::whole_at_least_zero(layer_progress["balance"]);
        const bool busted = balance <= 0;
        // A bust without a stamp puts null in all three places, and the final normalisation then
        // sets the current time.
        const ordered_json bust_time = busted ? member(layer_progress, "last_busted_at") : ordered_json();
        for (ordered_json* holder : {&record, &record["silver"], &record["gold"]}) {
            if (!holder->is_object()) continue;
            (*holder)["balance"] = balance;
            (*holder)["is_busted"] = busted;
            (*holder)["last_busted_at"] = bust_time;
        }
    }
    return get_normalized_high_stakes_progress(record, ctx);
}

std::optional<HighStakesRoundContext> get_high_stakes_active_round_context(const ordered_json& progress,
                                                                           std::optional<LayerId> preferred,
                                                                           const HighStakesReadContext& ctx) {
    const LayerId first = preferred.value_or(get_current_high_stakes_layer_id(progress));
    // The preferred layer is tried first, then silver and gold. One of them comes up twice, which
    // changes nothing, as it had no round the first time.
    for (LayerId layer : {first, LayerId::silver, LayerId::gold}) {
        ordered_json round = get_normalized_high_stakes_active_round(
            member(member(progress, layer_name(layer)), "active_round"), layer, ctx);
        if (is_truthy(round)) return HighStakesRoundContext{layer, std::move(round)};
    }
    return std::nullopt;
}

bool is_high_stakes_round_open_on_any_layer(const ordered_json& progress) {
    // Checks just for an object, without normalising the round, so it needs no read context and
    // suits a record that is already normalised.
    for (std::string_view layer : {"silver", "gold"})
        if (member(member(progress, layer), "active_round").is_object()) return true;
    return false;
}

}  // namespace quelvar::modes::high_stakes
