// The view of the high-stakes screen: balance and stake texts, the potential win, the deferred
// values, the spin and start rules, the gold shell, the recovery line and the last result.
#include <gtest/gtest.h>

#include <string>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/recovery.h"
#include "services/modes/high_stakes/shell_view.h"

namespace high_stakes_shell_view_test {

using namespace high_stakes_fixture;

// Builds the screen's view from a progress record, the shell's flags and the deferred values, and
// checks the texts and enabled states that come out. The helpers give an idle shell and a progress
// with a race already drawn on the shown layer; each test then changes a flag, a stored field or
// the tuning and builds the view again. Progress is normalized first, and fields are often
// overwritten after that, so that the view has to cope with the raw value itself.
HighStakesShellFlags idle_with_pool() {
    HighStakesShellFlags flags;
    flags.has_content_pool = true;
    flags.gold_club_locked = false;
    return flags;
}

ordered_json drawn(std::int64_t balance, std::int64_t stake, const char* target, const Context& ctx,
                   const char* layer = "silver") {
    // The layer shown is also the one holding the drawn race. No round is opened: stake, target
    // and package are only a bet ready to start.
    ordered_json raw = {{"balance", balance}, {"active_layer", layer}};
    raw[layer] = {{"stake_value", stake}, {"selected_target", target}, {"race_package", ready_package()}};
    return get_normalized_high_stakes_progress(raw, ctx.read);
}

HighStakesShellView view_of(const ordered_json& progress, const Context& ctx,
                            const HighStakesShellFlags& flags = idle_with_pool(),
                            const HighStakesDeferredValues& deferred = {}) {
    // With the default empty deferred values the view shows the balance and stake from the
    // progress.
    return build_high_stakes_shell_view(progress, flags, deferred, ctx.read);
}

TEST(HighStakesShellView, TheTwoExampleStates) {
    const Context ctx;
    // An empty record normalizes to the starting wallet with no race drawn, so only the spin is
    // offered and the bet controls stay locked.
    const HighStakesShellView fresh = view_of(get_normalized_high_stakes_progress(parse("{}"), ctx.read), ctx);
    EXPECT_EQ(fresh.balance_label_key, "high_stakes_balance_label");
    EXPECT_EQ(fresh.balance_display, "10,000");
    EXPECT_EQ(fresh.stake_value, "0");
    EXPECT_EQ(fresh.round_win_if, "0 cr");
    EXPECT_FALSE(fresh.start_enabled);
    EXPECT_TRUE(fresh.spin_enabled);
    EXPECT_TRUE(fresh.bet_controls_locked);
    EXPECT_EQ(fresh.goal_display, "100,000");
    EXPECT_EQ(fresh.progress_goal, 100000);
    EXPECT_EQ(fresh.club_button_display, "<high_stakes_gold_club>");
    EXPECT_EQ(fresh.last_finished, "-");
    EXPECT_EQ(fresh.last_target, "-");
    EXPECT_EQ(fresh.last_payout, "-");
    EXPECT_EQ(fresh.preview_display_values["Car"], "<high_stakes_slot_car>");
    EXPECT_EQ(fresh.overlay_message, "");

    const HighStakesShellView bet = view_of(drawn(10000, 2500, "top10", ctx), ctx);
    EXPECT_EQ(bet.balance_label_key, "high_stakes_available_label");
    // The stake is taken off the shown balance before the start, 10000 - 2500 = 7500, while the
    // progress towards the goal still counts the full 10000.
    EXPECT_EQ(bet.balance_display, "7,500");
    EXPECT_EQ(bet.progress_value, 10000);
    EXPECT_EQ(bet.stake_value, "2,500");
    // Top10 pays 1.2 times the stake: 2500 x 1.2 = 3000.
    EXPECT_EQ(bet.round_win_if, "+3,000 cr");
    EXPECT_TRUE(bet.start_enabled);
    EXPECT_FALSE(bet.spin_enabled);  // a drawn race is not drawn again
    EXPECT_FALSE(bet.bet_controls_locked);
    EXPECT_TRUE(bet.can_increase_stake);
    EXPECT_EQ(bet.preview_display_values["Track"], "Monza");
}

TEST(HighStakesShellView, StakesWinsAndDeferredValues) {
    const Context ctx;
    // Halves go to the even number, as in the settlement, so the promised win matches the payout:
    // 1003 x 1.5 = 1504.5 gives 1504, and 1001 x 1.5 = 1501.5 gives 1502.
    EXPECT_EQ(view_of(drawn(10000, 1003, "top5", ctx), ctx).round_win_if, "+1,504 cr");
    EXPECT_EQ(view_of(drawn(10000, 1001, "top5", ctx), ctx).round_win_if, "+1,502 cr");
    // A stored stake above the largest stake shows the largest; an open round's stake is uncapped.
    ordered_json raw = drawn(20000, 0, "top10", ctx);
    // Written after normalizing, so the limit seen in the text is applied by the view.
    raw["silver"]["stake_value"] = 9000;
    EXPECT_EQ(view_of(raw, ctx).stake_value, "5,000");
    ordered_json open = drawn(20000, 0, "top10", ctx);
    // The round's own target and stake replace the layer's: 8000 on first promises 24,000 and
    // leaves 20000 - 8000 = 12,000 available, although the layer still says top10 with a stake of
    // 0.
    open["silver"]["active_round"] = {{"target_key", "first"}, {"stake_value", 8000}};
    const HighStakesShellView round = view_of(open, ctx);
    EXPECT_EQ(round.stake_value, "8,000");
    EXPECT_EQ(round.round_win_if, "+24,000 cr");
    EXPECT_EQ(round.balance_display, "12,000");
    // The package is still ready, but an open round alone rules out a second start and any change
    // to the bet.
    EXPECT_FALSE(round.start_enabled);
    EXPECT_TRUE(round.bet_controls_locked);

    // After a win while the game runs: the balance and stake from before the payout.
    const ordered_json won = drawn(10500, 0, "top5", ctx);
    // The deferred pair stands in for the stored 10500 and 0 throughout: 10000 - 1000 = 9,000
    // available, and 1000 x 1.5 = 1,500 to win on the stored target.
    const HighStakesShellView deferred = view_of(won, ctx, idle_with_pool(), {10000, 1000});
    EXPECT_EQ(deferred.progress_value, 10000);
    EXPECT_EQ(deferred.balance_display, "9,000");
    EXPECT_EQ(deferred.stake_value, "1,000");
    EXPECT_EQ(deferred.round_win_if, "+1,500 cr");
    // A stake above the balance shows nothing available and cannot start.
    const HighStakesShellView over = view_of(won, ctx, idle_with_pool(), {500, 1000});
    // 500 - 1000 would be negative; the display stops at 0.
    EXPECT_EQ(over.balance_display, "0");
    EXPECT_FALSE(over.start_enabled);
}

TEST(HighStakesShellView, SpinAndStartFollowTheFlagsAndRoundsOnEitherLayer) {
    const Context ctx;
    const ordered_json empty = get_normalized_high_stakes_progress(parse("{}"), ctx.read);
    const ordered_json bet = drawn(10000, 1000, "top10", ctx);
    struct Row {
        const char* name;
        // A pointer to member lets one loop flip a different flag for each row.
        bool HighStakesShellFlags::*flag;
        bool value;
    };
    const Row rows[] = {
        {"no content pool", &HighStakesShellFlags::has_content_pool, false},
        {"spinning", &HighStakesShellFlags::spin_animation_active, true},
        {"Steam check", &HighStakesShellFlags::prelaunch_steam_check_in_progress, true},
        {"stage pending", &HighStakesShellFlags::pending_stage_start, true},
        {"result awaited", &HighStakesShellFlags::awaiting_race_result, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from fresh flags on each pass, so only the row's own flag can cause the result.
        HighStakesShellFlags flags = idle_with_pool();
        flags.*row.flag = row.value;
        // Uses the progress without a drawn race, since a drawn one would disable the spin by
        // itself. The start check below needs the drawn one for the opposite reason.
        EXPECT_FALSE(view_of(empty, ctx, flags).spin_enabled);
        // The start does not need the content pool.
        EXPECT_EQ(view_of(bet, ctx, flags).start_enabled, row.flag == &HighStakesShellFlags::has_content_pool);
    }

    // A round open on silver keeps gold's spin and start disabled: both operations refuse it.
    ordered_json gold_spin = empty;
    gold_spin["active_layer"] = "gold";
    // A round with nothing but a stake still counts as open.
    gold_spin["silver"]["active_round"] = {{"stake_value", 500}};
    EXPECT_FALSE(view_of(gold_spin, ctx).spin_enabled);
    ordered_json gold_start = drawn(10000, 1000, "top10", ctx, "gold");
    // Shows that this gold bet can start, so the refusal after the next change comes from silver's
    // round alone.
    EXPECT_TRUE(view_of(gold_start, ctx).start_enabled);
    gold_start["silver"]["active_round"] = {{"stake_value", 500}};
    const HighStakesShellView blocked = view_of(gold_start, ctx);
    EXPECT_FALSE(blocked.start_enabled);
    EXPECT_TRUE(blocked.bet_controls_locked);
}

TEST(HighStakesShellView, TheGoldShell) {
    Context ctx;
    const ordered_json gold = drawn(10000, 1000, "top10", ctx, "gold");
    const HighStakesShellView open = view_of(gold, ctx);
    EXPECT_EQ(open.active_layer, LayerId::gold);
    EXPECT_TRUE(open.gold_shell_playable);
    EXPECT_EQ(open.goal_display, "1,000,000");
    EXPECT_EQ(open.club_button_display, "<high_stakes_return_to_silver>");
    EXPECT_EQ(open.overlay_message, "");
    // The view is handed only ctx.read, so the change to the tuning has to reach it through there.
    ctx.tuning.gold_enabled = false;
    // The gold layer stays on screen when gold is disabled, but its ready race cannot be started,
    // its bet is locked and a message covers it.
    const HighStakesShellView closed = view_of(gold, ctx);
    EXPECT_FALSE(closed.gold_shell_playable);
    EXPECT_FALSE(closed.start_enabled);
    EXPECT_TRUE(closed.bet_controls_locked);
    EXPECT_EQ(closed.overlay_message, "<high_stakes_gold_shell_message>");
    ordered_json empty_gold = gold;
    // Takes the drawn race away, leaving the disabled gold layer as the reason the spin is
    // refused.
    empty_gold["gold"]["race_package"] = get_default_high_stakes_race_package();
    EXPECT_FALSE(view_of(empty_gold, ctx).spin_enabled);
    // Gold is still disabled at this point, and the silver shell shows no message about it.
    const HighStakesShellView silver = view_of(drawn(10000, 0, "top10", ctx), ctx);
    EXPECT_FALSE(silver.gold_shell_playable);
    EXPECT_EQ(silver.overlay_message, "");
    HighStakesShellFlags locked = idle_with_pool();
    locked.gold_club_locked = true;
    // The lock is reported from the flag even while gold is the layer shown.
    EXPECT_TRUE(view_of(gold, ctx, locked).gold_club_locked);
}

TEST(HighStakesShellView, RecoveryLineAndLastResult) {
    Context ctx;
    const std::string hour_ago = format_high_stakes_bust_time(noon_ish().addSecs(-3600));
    const ordered_json busted =
        get_normalized_high_stakes_progress(ordered_json{{"balance", 0}, {"last_busted_at", hour_ago}}, ctx.read);
    // The view puts the recovery status text in parentheses.
    EXPECT_EQ(view_of(busted, ctx).recovery_display, "(+1000 cr in 23 h)");
    // Any money left, here 10, means no recovery line.
    EXPECT_EQ(view_of(drawn(10, 0, "top10", ctx), ctx).recovery_display, "");
    // Due now (a record the read has not refilled yet): nothing to wait for.
    ordered_json due = busted;
    // Only silver's stamp is changed, as the line follows the record of the layer shown.
    due["silver"]["last_busted_at"] = "2026-12-01T00:00:00";
    EXPECT_EQ(view_of(due, ctx).recovery_display, "");
    // A translator with its own wording for the hours key: its text then replaces the whole line,
    // amount included. The at() call throws if the "hours" field is not passed, so the field is
    // checked too.
    ctx.read.tr = [](std::string_view key, const std::map<std::string, std::string>& fields) {
        return key == "high_stakes_recovery_in_hours" ? "(in " + fields.at("hours") + " h)" : std::string(key);
    };
    EXPECT_EQ(view_of(busted, ctx).recovery_display, "(in 23 h)");

    // Puts the fixture's translator back, because the target text below is its output.
    ctx.read.tr = translate;
    ordered_json played = drawn(10000, 0, "top10", ctx);
    // The target key has a leading space and capitals on purpose; the view must trim and lower it
    // to find the top5 label.
    played["silver"]["last_result"] = {{"finished", "#4"}, {"target_key", " TOP5"}, {"payout", "+1,500 cr"}};
    const HighStakesShellView last = view_of(played, ctx);
    EXPECT_EQ(last.last_finished, "#4");
    EXPECT_EQ(last.last_target, "<high_stakes_target_top5>");
    EXPECT_EQ(last.last_payout, "+1,500 cr");
    // The outer braces make an array holding one row object. The row has no "bet" entry, which the
    // view composes from the stake and the target.
    played["silver"]["history_rows"] = {{{"finish", "#4"}, {"stake_value", 1000}, {"target_key", "top3"}}};
    EXPECT_EQ(view_of(played, ctx).history_rows[0]["bet"], "1,000 cr | Top 3");
}

}  // namespace high_stakes_shell_view_test
