// The progress record: every stored form read back, each rule of the read checked on the field a
// player would see, a second read changing nothing, the saved form, writing a layer back with the
// wallet in step, and the search for the open round.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "high_stakes_fixture.h"

namespace high_stakes_progress_record_test {

using namespace high_stakes_fixture;

// Feeds stored progress records through the read and checks the normalised result, then does the
// same for rounds, history rows, last results, the saved form and single-layer writes. The read
// brings many stored shapes into one record in which the top level, silver and gold hold the same
// wallet. Records built here mostly go through this helper first, and the other functions then
// work on its result. Many checks read a result a second time, since a normalised value has to
// come back unchanged. The clock is fixed by the context, so bust stamps and refills can be
// compared exactly.
ordered_json normalize(const ordered_json& raw, const Context& ctx) {
    return get_normalized_high_stakes_progress(raw, ctx.read);
}

// The three places of the wallet agree, and hold `balance`.
void expect_wallet(const ordered_json& progress, std::int64_t balance, bool busted) {
    // Indexing a const record needs the key to be there, so pass records that have been
    // normalised.
    for (const ordered_json* holder : {&progress, &progress["silver"], &progress["gold"]}) {
        EXPECT_EQ((*holder)["balance"], balance);
        EXPECT_EQ((*holder)["is_busted"], busted);
        // Compares the places with each other, not with an expected time; a caller that cares
        // about the stamp's value checks it separately.
        EXPECT_EQ((*holder)["last_busted_at"], progress["last_busted_at"]);
    }
}

TEST(HighStakesProgressRecord, DefaultRecordKeepsItsKeyOrder) {
    const Context ctx;
    // ordered_json keeps the order in which keys were added, so walking the items shows the order
    // a saved file would have.
    const ordered_json progress = get_default_high_stakes_progress(ctx.tuning);
    std::string keys;
    for (const auto& [key, value] : progress.items()) keys += key + " ";
    EXPECT_EQ(keys, "version balance is_busted last_busted_at active_layer silver gold ");
    keys.clear();
    for (const auto& [key, value] : progress["silver"].items()) keys += key + " ";
    EXPECT_EQ(keys,
              "balance total_earned stake_value selected_target race_package gacha_comment_entry active_round "
              "history_rows last_result chip_unlocked is_busted last_busted_at club_invite_seen "
              "club_invite_accepted ");
    // Gold has no chip or club invite fields; its goal and invite flags come last, after the bust
    // fields.
    keys.clear();
    for (const auto& [key, value] : progress["gold"].items()) keys += key + " ";
    EXPECT_EQ(keys,
              "balance total_earned stake_value selected_target race_package gacha_comment_entry active_round "
              "history_rows last_result is_busted last_busted_at gold_goal_reached gold_invite_seen ");
    // Comparing the dumped text pins the key order and the nulls as well as the values.
    EXPECT_EQ(
        get_default_high_stakes_active_round().dump(),
        R"({"target_key":"top10","stake_value":0,"race_package":{"sun":null,"date":null,"weather":null,"track":null,"car":null},"session_key":null,"started":false})");
}

TEST(HighStakesProgressRecord, EveryStoredFormIsReadAndASecondReadChangesNothing) {
    struct Row {
        const char* name;
        const char* stored;
        const char* selected_preset;
        std::int64_t balance;
        const char* active_layer;
    };
    // The layer shown decides which stored balance wins: with 1 at the top, 2 on silver and 3 on
    // gold, " Gold " gives 3 and a missing layer, read as silver, gives 2. An unknown layer also
    // ends as silver, but there the top balance of 3000 beats silver's 7000. Unreadable text falls
    // back to the starting 10000, a negative balance becomes 0, and 1500.9 is cut to 1500.
    const Row rows[] = {
        {"null", "null", "pro", 10000, "silver"},
        {"a list", "[1, 2]", "pro", 10000, "silver"},
        {"a number", "5", "pro", 10000, "silver"},
        {"per preset, selected missing: pro", R"({"pro": {"balance": 0, "silver": {"balance": 2500}}})", "amateur",
         2500, "silver"},
        {"per preset, first record in preset order", R"({"amateur": 5, "pro": "text", "beginner": {"balance": 777}})",
         "amateur", 777, "silver"},
        {"single balance: layers without one", R"({"balance": 42000, "active_layer": "silver",
          "silver": {"stake_value": 100}, "gold": {}})",
         "pro", 42000, "silver"},
        // Without layer records the stored balance is the wallet.
        {"no layer records", R"({"balance": 42000, "note": "kept"})", "pro", 42000, "silver"},
        {"no layer records, no balance", R"({"active_layer": "gold"})", "pro", 10000, "gold"},
        // A layer that was not stored has no balance to offer: the top-level one stays.
        {"gold shown, gold not stored", R"({"balance": 42000, "active_layer": "gold", "silver": {"stake_value": 1}})",
         "pro", 42000, "gold"},
        {"layered, gold shown", R"({"balance": 1, "active_layer": " Gold ", "silver": {"balance": 2},
          "gold": {"balance": 3}})",
         "pro", 3, "gold"},
        {"layered, silver shown", R"({"balance": 1, "silver": {"balance": 2}, "gold": {"balance": 3}})", "pro", 2,
         "silver"},
        {"an unknown layer reads the top balance", R"({"balance": 3000, "active_layer": "bronze",
          "silver": {"balance": 7000}})",
         "pro", 3000, "silver"},
        {"an unknown layer without a top balance", R"({"balance": null, "active_layer": "bronze",
          "gold": {"balance": 7000}})",
         "pro", 7000, "silver"},
        {"unreadable balance", R"({"balance": "lots"})", "pro", 10000, "silver"},
        {"negative balance", R"({"silver": {"balance": -20}, "gold": {"balance": 9}})", "pro", 0, "silver"},
        {"real balance", R"({"silver": {"balance": 1500.9}})", "pro", 1500, "silver"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Context ctx;
        // Matters just for the records stored per preset: the selected one is missing or not a
        // record in those rows, so the read has to look at the others.
        ctx.read.selected_preset = row.selected_preset;
        const ordered_json once = normalize(parse(row.stored), ctx);
        EXPECT_EQ(once["active_layer"], row.active_layer);
        expect_wallet(once, row.balance, row.balance == 0);
        // A record is read again after each save, so a read that kept changing its own result
        // would drift from one start to the next.
        EXPECT_EQ(normalize(once, ctx), once);
    }
}

TEST(HighStakesProgressRecord, UnknownKeysAreKeptAndLayerFieldsNormalised) {
    const Context ctx;
    const ordered_json progress = normalize(parse(R"({
        "balance": 20000, "legacy": [1], "version": 7,
        "silver": {"stake_value": 9000, "selected_target": "TOP5 ", "gacha_comment_entry": "text",
                   "total_earned": "-3", "chip_unlocked": 0, "club_invite_seen": "yes", "extra": 1},
        "gold": {"balance": 20000, "stake_value": "60000", "selected_target": "top7", "gacha_comment_entry": {},
                 "chip_unlocked": "kept as stored", "total_earned": 1234.5}})"),
                                            ctx);
    // Keys the read doesn't know pass through, and a stored version number is not overwritten.
    EXPECT_EQ(progress["legacy"], parse("[1]"));
    EXPECT_EQ(progress["version"], 7);
    const ordered_json& silver = progress["silver"];
    EXPECT_EQ(silver["stake_value"], 5000);  // the silver largest stake
    EXPECT_EQ(silver["selected_target"], "top5");
    // Plain text is no entry and becomes null, while the empty object on gold further down is kept
    // as it is.
    EXPECT_TRUE(silver["gacha_comment_entry"].is_null());
    // "-3" is read as a number and then held at 0; a total can't go negative.
    EXPECT_EQ(silver["total_earned"], 0);
    // Flags become real booleans by their truth: 0 is false, the text "yes" is true, and a missing
    // flag is false.
    EXPECT_EQ(silver["chip_unlocked"], false);
    EXPECT_EQ(silver["club_invite_seen"], true);
    EXPECT_EQ(silver["club_invite_accepted"], false);
    EXPECT_EQ(silver["extra"], 1);
    const ordered_json& gold = progress["gold"];
    EXPECT_EQ(gold["stake_value"], 20000);  // capped by the balance before the gold largest stake
    // top7 is not a target, so the default takes its place; silver's "TOP5 " above just needed
    // trimming and lower case.
    EXPECT_EQ(gold["selected_target"], "top10");
    EXPECT_EQ(gold["gacha_comment_entry"], ordered_json::object());
    // chip_unlocked belongs to silver, so on gold it counts as an unknown key and isn't turned
    // into a boolean.
    EXPECT_EQ(gold["chip_unlocked"], "kept as stored");
    EXPECT_EQ(gold["total_earned"], 1234);

    // With 200000 in the wallet the balance no longer limits either stake, so each layer's own
    // largest stake shows.
    const ordered_json rich = normalize(parse(R"({"balance": 200000, "gold": {"stake_value": 60000},
                                                  "silver": {"stake_value": 9000}})"),
                                        ctx);
    EXPECT_EQ(rich["gold"]["stake_value"], 50000);
    EXPECT_EQ(rich["silver"]["stake_value"], 5000);
    // An empty wallet leaves room for no stake at all, on either layer.
    const ordered_json broke = normalize(parse(R"({"balance": 0, "gold": {"stake_value": 600},
                                                   "silver": {"stake_value": 900}})"),
                                         ctx);
    EXPECT_EQ(broke["gold"]["stake_value"], 0);
    EXPECT_EQ(broke["silver"]["stake_value"], 0);
}

TEST(HighStakesProgressRecord, GoalFlagsAreRaisedByTheBalanceAndNeverLowered) {
    const Context ctx;
    // Exactly 100000 is enough for the chip, and exactly 1000000 below for the gold goal.
    const ordered_json chip = normalize(parse(R"({"balance": 100000})"), ctx);
    EXPECT_EQ(chip["silver"]["chip_unlocked"], true);
    EXPECT_EQ(chip["gold"]["gold_goal_reached"], false);
    const ordered_json goal = normalize(parse(R"({"balance": 1000000})"), ctx);
    EXPECT_EQ(goal["gold"]["gold_goal_reached"], true);
    // At a balance of 50 neither flag could be raised anew, so they are true just because they
    // were stored that way.
    const ordered_json fallen = normalize(parse(R"({"balance": 50, "silver": {"balance": 50, "chip_unlocked": true},
                                                    "gold": {"gold_goal_reached": true}})"),
                                          ctx);
    EXPECT_EQ(fallen["silver"]["chip_unlocked"], true);
    EXPECT_EQ(fallen["gold"]["gold_goal_reached"], true);
}

TEST(HighStakesProgressRecord, AnEmptyWalletIsStampedAndRefilledADayLater) {
    const Context ctx;
    // Stamped with the clock, and the stamp is kept by later reads.
    const ordered_json busted = normalize(parse(R"({"balance": 0})"), ctx);
    EXPECT_EQ(busted["last_busted_at"], kNowText);
    expect_wallet(busted, 0, true);
    // An hour on, the old stamp must stand. If each read stamped the current time, the wait would
    // start over and the refill would never come due.
    const Context hour_later(noon_ish().addSecs(3600));
    EXPECT_EQ(normalize(busted, hour_later), busted);

    struct Row {
        const char* name;
        const char* stored;
        std::int64_t balance;
    };
    // The clock stands at 08:00:00 on the 19th, so a stamp of 07:59:59 on the 18th is a day and a
    // second old and due, while 08:00:01 is one second short. The refill is 1000 for silver and
    // 5000 for gold, and an unlocked chip earns the gold amount even with silver shown.
    const Row rows[] = {
        {"a day and a second ago", R"({"balance": 0, "last_busted_at": "2026-12-18T07:59:59"})", 1000},
        {"the stamp of a layer counts", R"({"silver": {"balance": 0, "last_busted_at": "2026-12-17T08:00:00"}})", 1000},
        {"the gold free amount once the chip is unlocked",
         R"({"balance": 0, "last_busted_at": "2026-12-17T08:00:00", "silver": {"balance": 0, "chip_unlocked": true}})",
         5000},
        {"the gold free amount on the gold layer",
         R"({"balance": 0, "active_layer": "gold", "last_busted_at": "2026-12-17T08:00:00"})", 5000},
        {"an unreadable stamp is due at once", R"({"balance": 0, "last_busted_at": "soon"})", 1000},
        {"not yet due", R"({"balance": 0, "last_busted_at": "2026-12-18T08:00:01"})", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ordered_json once = normalize(parse(row.stored), ctx);
        expect_wallet(once, row.balance, row.balance == 0);
        // The refill clears the stamp together with the bust; a wallet still at 0 keeps it.
        EXPECT_EQ(once["last_busted_at"].is_null(), row.balance > 0);
        // A refilled wallet is positive, so the second read doesn't pay out again.
        EXPECT_EQ(normalize(once, ctx), once);
    }
    // A positive balance carries no stamp.
    EXPECT_TRUE(normalize(parse(R"({"balance": 5, "last_busted_at": "2026-12-19T07:00:00"})"), ctx)["last_busted_at"]
                    .is_null());
}

TEST(HighStakesProgressRecord, OpenRoundsAreNormalisedForTheirLayer) {
    const Context ctx;
    // The number fields accept text: "0042" becomes 42, while "abc" is no number and gives a stake
    // of 0.
    const ordered_json round = get_normalized_high_stakes_active_round(
        parse(R"({"stake_value": "abc", "session_key": "0042", "target_key": "FIRST", "note": 1})"), LayerId::gold,
        ctx.read);
    EXPECT_EQ(round["stake_value"], 0);
    EXPECT_EQ(round["session_key"], 42);
    EXPECT_EQ(round["target_key"], "first");
    EXPECT_EQ(round["note"], 1);
    EXPECT_EQ(round["started"], false);
    // Anything but a record counts as no round, and null is how a layer says that none is open.
    EXPECT_TRUE(get_normalized_high_stakes_active_round(parse(R"("open")"), LayerId::silver, ctx.read).is_null());
    const ordered_json odd = get_normalized_high_stakes_active_round(
        parse(R"({"target_key": "top7", "session_key": "x", "started": 1, "stake_value": -5})"), LayerId::silver,
        ctx.read);
    // An unknown target falls back to top10, and a key that is no number becomes null instead of
    // 0.
    EXPECT_EQ(odd["target_key"], "top10");
    EXPECT_TRUE(odd["session_key"].is_null());
    EXPECT_EQ(odd["started"], true);
    EXPECT_EQ(odd["stake_value"], 0);
    // A round's stake is not capped by the balance.
    const ordered_json progress =
        normalize(parse(R"({"balance": 100, "silver": {"active_round": {"stake_value": 4000}}})"), ctx);
    // The wallet holds 100 and the round still keeps its 4000, unlike the layer's own stake_value,
    // which the read would cut to the balance.
    EXPECT_EQ(progress["silver"]["active_round"]["stake_value"], 4000);
}

TEST(HighStakesProgressRecord, HistoryRowsAreCutCleanedAndGivenTheirBet) {
    const Context ctx;
    ordered_json many = ordered_json::array();
    // Numbered finishes, #1 to #20, four more than the history keeps.
    for (int i = 0; i < 20; ++i) many.push_back({{"finish", "#" + std::to_string(i + 1)}});
    EXPECT_EQ(get_normalized_high_stakes_history_rows(many, ctx.read).size(), 16u);
    // The limit is taken before entries that are not records drop out.
    ordered_json mixed = many;
    // The text sits among the first 16 entries, so cutting first and dropping it afterwards leaves
    // 15. The other order would fill its place with a later row and give 16.
    mixed[0] = "not a row";
    EXPECT_EQ(get_normalized_high_stakes_history_rows(mixed, ctx.read).size(), 15u);
    // A record in place of a list has no rows to offer and gives an empty list.
    EXPECT_EQ(get_normalized_high_stakes_history_rows(parse(R"({"a": 1})"), ctx.read), ordered_json::array());

    const ordered_json rows = get_normalized_high_stakes_history_rows(parse(R"([
        {"finish": "dNf", "stake_value": 100, "target_key": "top5", "delta": "-100 cr"},
        {"finish": " #3 ", "stake_value": 1500, "target_key": "TOP3", "bet": "stored bet", "positive": 1, "x": 2},
        {"finish": "", "stake_value": "", "bet": "", "delta": " "},
        {"finish": "#9", "stake_value": "many", "bet": " old bet "},
        {"finish": "Сход", "abandoned": false}
    ])"),
                                                                      ctx.read);
    ASSERT_EQ(rows.size(), 5u);
    // "dNf" matches in any case and is written as the translated text, which also sets abandoned.
    // The bet is put together from the stake and the target label.
    EXPECT_EQ(
        rows[0].dump(),
        R"({"finish":"DNF","stake_value":100,"target_key":"top5","bet":"100 cr | <high_stakes_target_top5>","delta":"-100 cr","positive":false,"abandoned":true})");
    // With a stake and a target present, the bet is built anew and replaces the stored text, here
    // "1,500 cr | Top 3". The unknown key x is dropped, unlike in the progress record, and the
    // missing delta becomes "0 cr".
    EXPECT_EQ(
        rows[1].dump(),
        R"({"finish":"#3","stake_value":1500,"target_key":"top3","bet":"1,500 cr | Top 3","delta":"0 cr","positive":true,"abandoned":false})");
    EXPECT_EQ(
        rows[2].dump(),
        R"({"finish":"-","stake_value":0,"target_key":"","bet":"-","delta":"0 cr","positive":false,"abandoned":false})");
    // "many" is no number and the row has no target, so there is nothing to build a bet from and
    // the stored text stays, trimmed.
    EXPECT_EQ(rows[3]["stake_value"], 0);
    EXPECT_EQ(rows[3]["bet"], "old bet");
    // A finish written in another language is still recognised, and it overrides the stored
    // abandoned value of false.
    EXPECT_EQ(rows[4]["finish"], "DNF");
    EXPECT_EQ(rows[4]["abandoned"], true);
    // The rebuilt bets and the translated DNF must survive another read as they are.
    EXPECT_EQ(get_normalized_high_stakes_history_rows(rows, ctx.read), rows);
}

TEST(HighStakesProgressRecord, LastResultsKeepTheirTextsAndMarkADnf) {
    const Context ctx;
    // A value that is no record gives the default result.
    EXPECT_EQ(get_normalized_high_stakes_last_result("text", ctx.read), get_default_high_stakes_last_result());
    // A finish of 0, a blank payout and the missing fields all read as "-", while the track is
    // just trimmed.
    const ordered_json plain = get_normalized_high_stakes_last_result(
        parse(R"({"finished": 0, "payout": "   ", "track": " Monza "})"), ctx.read);
    EXPECT_EQ(
        plain.dump(),
        R"({"finished":"-","target_key":"","payout":"-","time":"-","weather":"-","track":"Monza","car":"-","abandoned":false})");
    // The DNF text of another language is rewritten to the current one and sets the abandoned
    // flag.
    const ordered_json dnf = get_normalized_high_stakes_last_result(parse(R"({"finished": "Ausfall"})"), ctx.read);
    EXPECT_EQ(dnf["finished"], "DNF");
    EXPECT_EQ(dnf["abandoned"], true);
    EXPECT_EQ(get_normalized_high_stakes_last_result(dnf, ctx.read), dnf);
}

TEST(HighStakesProgressRecord, TheSavedFormDropsStakesThatNoRoundHolds) {
    const Context ctx;
    // Silver has a stake but no round, gold has both, so one record shows the stake being dropped
    // and being kept.
    const ordered_json saved =
        get_sanitized_high_stakes_progress_for_save(parse(R"({"balance": 10000, "silver": {"stake_value": 3000},
                  "gold": {"stake_value": 700, "active_round": {"stake_value": 900}}})"),
                                                    ctx.read);
    EXPECT_EQ(saved["silver"]["stake_value"], 0);
    // The layer's stake and the round's stake are separate values, and saving doesn't bring 700
    // and 900 into line.
    EXPECT_EQ(saved["gold"]["stake_value"], 700);
    EXPECT_EQ(saved["gold"]["active_round"]["stake_value"], 900);
    // The saved form can be saved again without losing anything more.
    EXPECT_EQ(get_sanitized_high_stakes_progress_for_save(saved, ctx.read), saved);
}

TEST(HighStakesProgressRecord, WritingALayerKeepsTheWalletInStep) {
    const Context ctx;
    // Gold gets earnings, a stake, a history row and an open round, so that a write to silver has
    // something it could wrongly disturb.
    const ordered_json start = normalize(parse(R"({"balance": 10000,
        "gold": {"total_earned": 300, "stake_value": 200, "history_rows": [{"finish": "#1"}],
                 "active_round": {"stake_value": 50}}})"),
                                         ctx);
    ordered_json silver = start["silver"];
    // Just the silver copy is changed here. The write has to carry 25000 to the top level and to
    // gold, or the three places would disagree.
    silver["balance"] = 25000;
    const ordered_json written = write_high_stakes_layer(start, silver, LayerId::silver, ctx.read);
    expect_wallet(written, 25000, false);
    EXPECT_EQ(written["gold"]["total_earned"], 300);
    EXPECT_EQ(written["gold"]["stake_value"], 200);
    EXPECT_EQ(written["gold"]["history_rows"].size(), 1u);
    EXPECT_EQ(written["gold"]["active_round"]["stake_value"], 50);

    for (const ordered_json& balance : {ordered_json(-50), ordered_json("")}) {
        SCOPED_TRACE(balance.dump());
        ordered_json gold = start["gold"];
        gold["balance"] = balance;
        // Two hours before the fixed clock, so the bust is not yet due for a refill and the
        // balance stays at 0.
        gold["last_busted_at"] = "2026-12-19T06:00:00";
        // Silver is the layer shown, so the read that follows would take silver's 10000 if the
        // write didn't put the gold balance everywhere.
        const ordered_json broke = write_high_stakes_layer(start, gold, LayerId::gold, ctx.read);
        expect_wallet(broke, 0, true);
        // The time given with the layer wins over the clock, which stands at 08:00:00.
        EXPECT_EQ(broke["last_busted_at"], "2026-12-19T06:00:00");
    }
    // A bust written without a time is stamped by the read that follows.
    ordered_json gold = start["gold"];
    gold["balance"] = 0;
    gold["last_busted_at"] = nullptr;
    EXPECT_EQ(write_high_stakes_layer(start, gold, LayerId::gold, ctx.read)["last_busted_at"], kNowText);

    // Without a balance only that layer changes.
    const ordered_json only_target =
        write_high_stakes_layer(start, parse(R"({"selected_target": "top3"})"), LayerId::silver, ctx.read);
    expect_wallet(only_target, 10000, false);
    EXPECT_EQ(only_target["silver"]["selected_target"], "top3");
    // Compares the whole gold layer, so a change to any of its fields would show.
    EXPECT_EQ(only_target["gold"], start["gold"]);
}

TEST(HighStakesProgressRecord, TheOpenRoundIsFoundOnEitherLayer) {
    const Context ctx;
    // Gold is shown while the round is open on silver, so looking at the shown layer alone would
    // miss it.
    const ordered_json progress =
        normalize(parse(R"({"active_layer": "gold", "silver": {"active_round": {"stake_value": 500}}})"), ctx);
    const auto context = get_high_stakes_active_round_context(progress, std::nullopt, ctx.read);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->layer, LayerId::silver);
    EXPECT_EQ(context->round["stake_value"], 500);
    EXPECT_TRUE(is_high_stakes_round_open_on_any_layer(progress));
    EXPECT_FALSE(get_high_stakes_active_round_context(normalize(parse("{}"), ctx), std::nullopt, ctx.read));
    EXPECT_FALSE(is_high_stakes_round_open_on_any_layer(normalize(parse("{}"), ctx)));

    // Rounds on both layers show the order of the search: a layer passed in is preferred, and
    // without one the silver round is found, silver also being the layer shown here.
    const ordered_json both = normalize(parse(R"({"silver": {"active_round": {"stake_value": 1}},
                                                  "gold": {"active_round": {"stake_value": 2}}})"),
                                        ctx);
    EXPECT_EQ(get_high_stakes_active_round_context(both, LayerId::gold, ctx.read)->layer, LayerId::gold);
    EXPECT_EQ(get_high_stakes_active_round_context(both, std::nullopt, ctx.read)->layer, LayerId::silver);
}

}  // namespace high_stakes_progress_record_test

namespace high_stakes_fault_test {

using namespace high_stakes_fixture;

// A launch's session key is 19 digits, past the signed range about one time in eleven: every key
// the launch hands over is kept as its number, in the saved text as well, and read again unchanged.
TEST(HighStakesFault, EveryRoundKeepsItsSessionKey) {
    const Context ctx;
    struct Row {
        const char* stored;
        // Unsigned, because a signed 64-bit number ends at 9223372036854775807 and the larger keys
        // have to be compared exactly.
        std::optional<std::uint64_t> key;
    };
    // The rows sit on both sides of the signed limit and one past the unsigned one:
    // 18446744073709551616 doesn't fit in 64 bits and becomes null instead of a wrapped or rounded
    // number.
    const Row rows[] = {
        {R"("9876543210987654321")", 9876543210987654321ULL},  // as the launch hands it over
        {R"("9223372036854775808")", 9223372036854775808ULL},  // the first past the signed range
        {R"("9223372036854775807")", 9223372036854775807ULL},
        {"9876543210987654321", 9876543210987654321ULL},
        {R"("1000000000000000000")", 1000000000000000000ULL},
        {R"("0042")", 42},
        {R"("18446744073709551616")", std::nullopt},  // no launch draws a key this long
        {R"("x")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // The row's text is pasted in as raw JSON, so its own quotes decide whether the key
        // arrives as text or as a number.
        const ordered_json opened = get_normalized_high_stakes_active_round(
            parse((std::string(R"({"target_key": "top5", "stake_value": 1000, "session_key": )") + row.stored + "}").c_str()),
            LayerId::silver, ctx.read);
        // Goes through the written text, as a save does; a key held as a floating-point number
        // would lose its last digits here.
        const ordered_json saved = parse(opened.dump().c_str());
        if (row.key)
            EXPECT_EQ(saved["session_key"].get<std::uint64_t>(), *row.key);
        else
            EXPECT_TRUE(saved["session_key"].is_null());
        // The saved key is a plain number by now, even where the launch gave text, and reading it
        // must give the same round.
        EXPECT_EQ(get_normalized_high_stakes_active_round(saved, LayerId::silver, ctx.read), opened);
        // The whole record read at the next start keeps it too.
        ordered_json progress = get_default_high_stakes_progress(ctx.tuning);
        // Places the round in a full record, so the key also passes through the read of the whole
        // progress and not just that of a single round.
        progress["silver"]["active_round"] = saved;
        EXPECT_EQ(high_stakes_progress_record_test::normalize(parse(progress.dump().c_str()), ctx)["silver"]["active_round"]
                                                                                                   ["session_key"],
                  saved["session_key"]);
    }
}

}  // namespace high_stakes_fault_test
