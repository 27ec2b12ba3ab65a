// The recovery grant: its amount per layer and unlock state, and the status of a busted wallet as
// the hours pass.
#include <gtest/gtest.h>

#include <string>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/recovery.h"

namespace high_stakes_recovery_test {

using namespace high_stakes_fixture;

// Checks the status and amount functions of recovery against the fixture's fixed clock, so every
// expected hour count is exact. Small wallet records are built from a balance and a bust time,
// passed through the status call and compared field by field, including the text shown. A second
// table asks for the amount directly, and closing checks follow the same choice through the status
// call, where a record's own chip competes with the held progress.
HighStakesRecoveryStatus status_of(const ordered_json& record, LayerId layer = LayerId::silver,
                                   const TranslateFields& tr = translate) {
    // Default tuning: the 1000 expected in the rows of the first test rests on it.
    const HighStakesTuning tuning;
    return get_high_stakes_recovery_status(record, layer, ordered_json(), noon_ish(), tuning, tr);
}

// The stamp goes in as given, so the rows can also pass padded or unreadable text.
ordered_json busted_at(const std::string& stamp) { return {{"balance", 0}, {"last_busted_at", stamp}}; }

// Uses the library's own formatter, so the stamp can be compared as text with the one the status
// returns.
std::string ago(qint64 seconds) { return format_high_stakes_bust_time(noon_ish().addSecs(-seconds)); }

TEST(HighStakesRecovery, StatusCountsTheHoursDownAndFallsDueAfterADay) {
    struct Row {
        const char* name;
        ordered_json record;
        bool eligible;
        bool should_grant;
        // An empty value means there is no countdown at all, while 0 means the grant is due now.
        std::optional<std::int64_t> remaining;
        const char* display;
        std::optional<std::string> last_busted_at;
    };
    // The wait is rounded up to whole hours: 1800 s leaves 23.5 h and shows 24, 23:59 leaves one
    // minute and shows 1, and only a full 86400 s gives 0.
    const std::string half_hour = ago(1800), hour = ago(3600), almost = ago(23 * 3600 + 59 * 60), day = ago(86400);
    // Two hours ahead would leave 26 h if counted plainly; the row expects 24, so the wait is
    // never longer than the full day.
    const std::string ahead = format_high_stakes_bust_time(noon_ish().addSecs(7200));
    // The balance decides first: with 500 left, a stamp is still returned but starts no countdown.
    // With an empty wallet, an unreadable stamp is due at once, while a missing one is not
    // eligible.
    const Row rows[] = {
        {"money left", {{"balance", 500}, {"last_busted_at", hour}}, false, false, std::nullopt, "500", hour},
        {"no bust time", {{"balance", 0}}, false, false, std::nullopt, "0", std::nullopt},
        {"no record", nullptr, false, false, std::nullopt, "0", std::nullopt},
        {"30 minutes", busted_at(half_hour), true, false, 24, "+1000 cr in 24 h", half_hour},
        {"an hour", busted_at(hour), true, false, 23, "+1000 cr in 23 h", hour},
        {"23:59", busted_at(almost), true, false, 1, "+1000 cr in 1 h", almost},
        {"a day", busted_at(day), true, true, 0, "1000", day},
        {"a stamp ahead of the clock", busted_at(ahead), true, false, 24, "+1000 cr in 24 h", ahead},
        {"a date alone", busted_at("2026-12-17"), true, true, 0, "1000", "2026-12-17"},
        {"unreadable", busted_at("next week"), true, true, 0, "1000", std::nullopt},
        {"padded", busted_at("  " + day + " "), true, true, 0, "1000", day},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HighStakesRecoveryStatus status = status_of(row.record);
        EXPECT_EQ(status.eligible, row.eligible);
        EXPECT_EQ(status.should_grant, row.should_grant);
        EXPECT_EQ(status.remaining_hours, row.remaining);
        EXPECT_EQ(status.display_text, row.display);
        EXPECT_EQ(status.last_busted_at, row.last_busted_at);
        // The amount is filled in even for a wallet that is not eligible.
        EXPECT_EQ(status.recovery_amount, 1000);
        // Only a bust time that was read names the layer.
        EXPECT_EQ(status.layer_id.has_value(), row.eligible && row.last_busted_at.has_value());
    }
    // With an empty translator the text falls back to the full word "hours", where the fixture's
    // translator gives "h".
    EXPECT_EQ(status_of(busted_at(hour), LayerId::silver, {}).display_text, "+1000 cr in 23 hours");
    // A zone offset is taken at its local time; a status is produced either way.
    EXPECT_TRUE(status_of(busted_at("2026-12-19T07:00:00+05:00")).eligible);
}

TEST(HighStakesRecovery, TheAmountFollowsTheLayerAndTheChip) {
    HighStakesTuning tuning;
    const ordered_json held_unlocked = parse(R"({"silver": {"chip_unlocked": true}})");
    struct Row {
        const char* name;
        bool gold_enabled;
        LayerId layer;
        // Three states: a given value overrides the held progress, as in the first row, where
        // false beats an unlocked chip; an empty one has the held progress asked.
        std::optional<bool> gold_unlocked;
        ordered_json held;
        std::int64_t amount;
    };
    const Row rows[] = {
        {"silver, locked", true, LayerId::silver, false, held_unlocked, 1000},
        {"silver, unlocked", true, LayerId::silver, true, nullptr, 5000},
        {"gold, locked", true, LayerId::gold, false, nullptr, 5000},
        {"asked of the held progress", true, LayerId::silver, std::nullopt, held_unlocked, 5000},
        {"held progress without a silver record", true, LayerId::silver, std::nullopt, parse("[]"), 1000},
        {"gold disabled counts as locked", false, LayerId::silver, std::nullopt, held_unlocked, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The tuning object is shared by all rows, so each pass must set this flag anew.
        tuning.gold_enabled = row.gold_enabled;
        EXPECT_EQ(get_high_stakes_daily_recovery_amount(tuning, row.layer, row.gold_unlocked, row.held), row.amount);
    }
    // The status reads the record's own chip when it has one, else the held progress.
    tuning.gold_enabled = true;
    // Captures the tuning by reference, so switching gold off below affects the last call. The
    // held progress is unlocked throughout, which makes a 1000 here the work of the record or the
    // tuning.
    const auto amount = [&](const ordered_json& record, LayerId layer) {
        return get_high_stakes_recovery_status(record, layer, held_unlocked, noon_ish(), tuning, translate)
            .recovery_amount;
    };
    EXPECT_EQ(amount({{"balance", 0}, {"chip_unlocked", false}}, LayerId::silver), 1000);
    EXPECT_EQ(amount({{"balance", 0}, {"chip_unlocked", true}}, LayerId::silver), 5000);
    EXPECT_EQ(amount({{"balance", 0}}, LayerId::silver), 5000);
    // On gold the larger amount holds even though the record's own chip is false.
    EXPECT_EQ(amount({{"balance", 0}, {"chip_unlocked", false}}, LayerId::gold), 5000);
    tuning.gold_enabled = false;
    EXPECT_EQ(amount({{"balance", 0}}, LayerId::silver), 1000);
}

}  // namespace high_stakes_recovery_test
