// The repair of a knockout draw after content left the content list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/modes/knockout/selection_repair.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_selection_repair_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// The reloaded pool: the drawn weather and car are still in it, the drawn track's layout is not
// (another layout of the same track is).
ordered_json pool() {
    // Matching the track by ID alone would keep the drawn one, so this entry shows that the layout
    // counts too. There is no list for the sun slot, which the tests below expect to survive when
    // locked.
    return parse(R"({"car": [{"ID": "zonda"}, {"ID": "miata"}],
                     "track": [{"ID": "monza", "ID_layout": "junior"}],
                     "weather": [{"ID": "clear"}]})");
}

// The draw is stored twice, in the layer and in its first stage row, because the repair has to
// change both alike. The comment entry is there so that its removal can be seen.
ordered_json drawn_stage(LayerId layer, std::int64_t spins) {
    ordered_json record = get_default_knockout_layer_progress(layer, shipped_tuning());
    record["tournament_active"] = true;
    record["remaining_spins"] = spins;
    record["race_package"] = drawn_package();
    record["gacha_comment_entry"] = ordered_json::object({{"text", "x"}});
    record["stages"][0]["race_package"] = drawn_package();
    return record;
}

// The default pool is built afresh for every call that leaves the argument out, so tests cannot
// affect one another through it.
KnockoutSelectionRepair repair(const ordered_json& layer, LayerId layer_id, const ordered_json& reloaded = pool()) {
    return repair_knockout_selection_after_whitelist_exclusion(layer, layer_id, reloaded, shipped_context());
}

TEST(KnockoutSelectionRepair, SilverClearsTheDrawAndGivesASpinBack) {
    // Silver loses the whole draw, including the weather and car that are still listed, and gets
    // one spin for it: 2 becomes 3.
    const auto repaired = repair(drawn_stage(LayerId::silver, 2), LayerId::silver);
    const ordered_json empty = quelvar::modes::get_default_high_stakes_race_package();
    EXPECT_EQ(repaired.layer["race_package"], empty);
    EXPECT_EQ(repaired.layer["stages"][0]["race_package"], empty);
    EXPECT_TRUE(repaired.layer["gacha_comment_entry"].is_null());
    EXPECT_EQ(repaired.layer["remaining_spins"], 3);
    // The first line reports the spins as they were before the refund and the second the new
    // count, so the order matters.
    EXPECT_EQ(repaired.log_lines, (std::vector<std::string>{
                                      "Spin refund check (Knockout): layer=silver, remaining_spins=2, max_spins=3",
                                      "Refunded 1 knockout spin. New remaining_spins=3"}));

    // At the maximum of 3 the draw's spin is not given back, and the last log line says so.
    const auto full = repair(drawn_stage(LayerId::silver, 3), LayerId::silver);
    EXPECT_EQ(full.layer["remaining_spins"], 3);
    EXPECT_EQ(full.log_lines.back(), "Spin refund skipped (Knockout): already at max_spins.");
}

TEST(KnockoutSelectionRepair, GoldKeepsLockedSlotsStillInThePool) {
    struct Row {
        const char* name;
        const char* locked;
        const char* committed;
        std::int64_t jokers;
        const char* kept_locked;
        std::int64_t jokers_after;
        std::vector<std::string> kept_slots;
        std::vector<std::string> logged;
    };
    // A slot that is both locked and committed has been paid for with a joker. When its content is
    // excluded the charge returns, 2 to 3, but never above the layer's 3, and then no refund is
    // logged. A lock without a commit is still pending. Keeping the weather keeps its date with
    // it, as the last row shows.
    const Row rows[] = {
        {"no locks: everything goes", "[]", "[]", 3, "[]", 3, {}, {}},
        {"paid track excluded, a joker back", R"(["sun", "track"])", R"(["sun", "track"])", 2, R"(["sun"])", 3, {"sun"},
         {"Locked knockout slot 'track' item 'monza' was excluded. Unlocking slot.",
          "Refunded 1 knockout joker charge for excluded locked slot 'track'. New joker_remaining=3"}},
        {"paid track excluded at full jokers", R"(["sun", "track"])", R"(["sun", "track"])", 3, R"(["sun"])", 3,
         {"sun"}, {"Locked knockout slot 'track' item 'monza' was excluded. Unlocking slot."}},
        {"pending lock on a kept car", R"(["car"])", "[]", 3, R"(["car"])", 3, {"car"}, {}},
        {"weather still listed", R"(["weather"])", R"(["weather"])", 2, R"(["weather"])", 2, {"weather", "date"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two spins, one below the maximum, make the repair write both its check line and its
        // refund line; the cut of the log further down relies on that.
        ordered_json layer = drawn_stage(LayerId::gold, 2);
        layer["joker_locked_slots"] = parse(row.locked);
        layer["joker_committed_slots"] = parse(row.committed);
        layer["joker_remaining"] = row.jokers;
        const auto repaired = repair(layer, LayerId::gold);
        EXPECT_EQ(repaired.layer["joker_locked_slots"], parse(row.kept_locked));
        // Where locks were committed, the committed list must shrink along with the locked one.
        // The pending car lock has none committed, so the list stays empty there.
        EXPECT_EQ(repaired.layer["joker_committed_slots"],
                  std::string(row.committed) == "[]" ? ordered_json::array() : parse(row.kept_locked));
        EXPECT_EQ(repaired.layer["joker_remaining"], row.jokers_after);
        for (const char* slot : {"sun", "date", "weather", "track", "car"}) {
            const bool kept = std::find(row.kept_slots.begin(), row.kept_slots.end(), slot) != row.kept_slots.end();
            // A slot that was not kept must be null, which is what a default-made JSON value is.
            EXPECT_EQ(repaired.layer["race_package"][slot], kept ? drawn_package()[slot] : ordered_json()) << slot;
        }
        EXPECT_EQ(repaired.layer["stages"][0]["race_package"], repaired.layer["race_package"]);
        // Drops the two closing spin lines so that just the slot lines are compared. It needs at
        // least two lines in the log.
        std::vector<std::string> logged(repaired.log_lines.begin(), repaired.log_lines.end() - 2);
        EXPECT_EQ(logged, row.logged);
    }
}

TEST(KnockoutSelectionRepair, PendingExcludedLockCostsNothingAndEmptyLocksDropSilently) {
    ordered_json layer = drawn_stage(LayerId::gold, 2);
    // Neither lock is committed: the car is not in the pool, and the weather slot is locked but
    // holds nothing.
    layer["race_package"]["car"] = {{"ID", "gone"}, {"Name", "Gone"}};
    layer["race_package"]["weather"] = nullptr;
    layer["joker_locked_slots"] = parse(R"(["car", "weather"])");
    layer["joker_remaining"] = 1;
    const auto repaired = repair(layer, LayerId::gold);
    EXPECT_EQ(repaired.layer["joker_locked_slots"], ordered_json::array());
    // No joker had been spent on the car, so none is returned and the count stays at 1.
    EXPECT_EQ(repaired.layer["joker_remaining"], 1);
    EXPECT_EQ(repaired.log_lines.size(), 3u) << "the car's unlock and the spin lines only";
}

TEST(KnockoutSelectionRepair, KeptWeatherTakesItsSeasonDateWhenTheDrawHadNone) {
    ordered_json layer = drawn_stage(LayerId::gold, 2);
    layer["race_package"]["date"] = nullptr;
    layer["joker_locked_slots"] = parse(R"(["weather"])");
    layer["joker_committed_slots"] = parse(R"(["weather"])");
    // The second part of the context is left empty, so the weather is kept but there is nothing to
    // look its date up with.
    const auto repaired = repair_knockout_selection_after_whitelist_exclusion(
        layer, LayerId::gold, pool(), {shipped_tuning(), {}});
    EXPECT_TRUE(repaired.layer["race_package"]["date"].is_null()) << "no season lookup, no date";
    // The same layer can be used again, since the repair returns a changed copy and leaves its
    // input alone.
    const auto dated = repair(layer, LayerId::gold);
    EXPECT_EQ(dated.layer["race_package"]["date"], "2026-07-22");
}

TEST(KnockoutSelectionRepair, OpenRoundIsClosedAndThePanelShutWhenNothingIsLeft) {
    ordered_json layer = drawn_stage(LayerId::gold, 2);
    layer["active_round"] = {{"stage_index", 1}, {"started", true}};
    layer["stages"][0]["started"] = true;
    layer["joker_panel_active"] = true;
    layer["joker_locked_slots"] = parse(R"(["track"])");
    layer["joker_committed_slots"] = parse(R"(["track"])");
    // With no jokers left and its one lock on the excluded track, the record had nothing to keep
    // the panel open for.
    layer["joker_remaining"] = 0;
    const auto repaired = repair(layer, LayerId::gold);
    EXPECT_TRUE(repaired.layer["active_round"].is_null());
    EXPECT_EQ(repaired.layer["stages"][0]["started"], false);
    // The committed track gives its charge back, 0 to 1. The panel is still shut, because that
    // choice looks at the count before the refund.
    EXPECT_EQ(repaired.layer["joker_remaining"], 1);
    EXPECT_EQ(repaired.layer["joker_panel_active"], false) << "the stored record had no joker available";

    // A cleared current stage keeps its start mark.
    layer["stages"][0]["status"] = "success";
    // The input still has its open round and start mark here. With stage 1 cleared, the repair
    // must not reset that row, as its race was really run.
    EXPECT_EQ(repair(layer, LayerId::gold).layer["stages"][0]["started"], true);
    // A missing pool list counts as empty: the kept car goes too.
    layer["joker_locked_slots"] = parse(R"(["car"])");
    // The empty object has no car list at all, so even the car that the usual pool contains is
    // treated as excluded.
    EXPECT_EQ(repair(layer, LayerId::gold, ordered_json::object()).layer["joker_locked_slots"], ordered_json::array());
}

}  // namespace knockout_selection_repair_test
