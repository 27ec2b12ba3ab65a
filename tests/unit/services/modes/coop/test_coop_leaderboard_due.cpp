// What a co-op record owes the co-op leaderboard: a later owing joins what a refused write left
// owed, and a new session's record takes it over. Owed rows written at last must leave the board
// as the writes they stand for would have, one after the other.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_leaderboard_due.h"
#include "services/progress/leaderboard_records.h"

namespace coop_leaderboard_due_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;
using quelvar::progress::consolidate_coop_leaderboard_records;

ordered_json row(const char* name, int points, double time, int restarts = 0) {
    return {{"p", name}, {"pts", points}, {"t", time}, {"r", restarts}};
}

// A list of rows; a braced single row would be taken for the row itself.
ordered_json rows(std::initializer_list<ordered_json> list) {
    ordered_json all = ordered_json::array();
    for (const ordered_json& one : list) all.push_back(one);
    return all;
}

ordered_json owing(const char* preset, ordered_json rows) { return {{"preset_id", preset}, {"rows", std::move(rows)}}; }

// A board that already holds a player, as the file keeps it.
ordered_json board() {
    return consolidate_coop_leaderboard_records(ordered_json::array(), ordered_json::array({row("Dee", 20, 610.0)}));
}

TEST(CoopLeaderboardDue, ALaterOwingJoinsWhatIsOwedAsTheBoardWouldTakeThemInTurn) {
    struct Case {
        const char* name;
        ordered_json owed;  // rows owed to "pro" before; null for none
        ordered_json rows;  // owed to "pro" now
    };
    const std::vector<Case> cases = {
        {"nothing owed before", nullptr, rows({row("Ada", 24, 604.0)})},
        {"other players owed before", rows({row("Ben", 24, 602.5), row("Cy", 18, 610.0)}),
         rows({row("Ada", 24, 604.0)})},
        {"a better result owed before is kept", rows({row("Ada", 30, 601.0), row("Ben", 24, 602.5)}),
         rows({row("Ada", 24, 604.0), row("Ben", 30, 599.0)})},
        {"a later result better by its time", rows({row("Ada", 30, 601.0)}), rows({row("Ada", 30, 600.0)})},
        {"a later result worse by its restarts", rows({row("Ada", 30, 601.0)}), rows({row("Ada", 30, 590.0, 2)})},
        {"a nickname spelled otherwise is the same player", rows({row("ada", 30, 601.0)}),
         rows({row("ADA", 30, 601.0)})},
        {"rows the board drops", rows({row("", 30, 601.0), row("Ben", 0, 601.0)}), rows({row("Cy", 18, 610.0)})},
        {"rows owed in the board's own form",
         consolidate_coop_leaderboard_records(ordered_json::array(), rows({row("Ada", 30, 601.0)})),
         rows({row("Ada", 24, 604.0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ordered_json session = {{"role", "organizer"}, {"session_id", "s-2"}, {"phase", "tournament"}};
        if (!c.owed.is_null()) session[kLeaderboardRowsDue] = owing("pro", c.owed);
        const ordered_json owes = coop_owe_leaderboard_rows(session, "pro", c.rows);
        ASSERT_EQ(owes[kLeaderboardRowsDue]["preset_id"], "pro");
        const ordered_json in_turn = consolidate_coop_leaderboard_records(
            consolidate_coop_leaderboard_records(board(), c.owed.is_null() ? ordered_json::array() : c.owed), c.rows);
        EXPECT_EQ(consolidate_coop_leaderboard_records(board(), owes[kLeaderboardRowsDue]["rows"]), in_turn);
        ordered_json rest = owes;
        rest.erase(kLeaderboardRowsDue);
        session.erase(kLeaderboardRowsDue);
        EXPECT_EQ(rest, session) << "nothing else changes";
    }
    // Nothing owed before: the rows are kept as they came.
    EXPECT_EQ(coop_owe_leaderboard_rows(ordered_json::object(), "pro", rows({row("Ada", 24, 604.0)})),
              ordered_json({{kLeaderboardRowsDue, owing("pro", rows({row("Ada", 24, 604.0)}))}}));
    // Rows owed to another preset's board stay owed beside the new ones, each to its own board.
    const ordered_json other = {{kLeaderboardRowsDue, owing("amateur", rows({row("Ben", 24, 602.5)}))}};
    const ordered_json both = coop_owe_leaderboard_rows(other, "pro", rows({row("Ada", 24, 604.0)}));
    EXPECT_EQ(both, ordered_json({{kLeaderboardRowsDue,
                                   {owing("amateur", rows({row("Ben", 24, 602.5)})),
                                    owing("pro", rows({row("Ada", 24, 604.0)}))}}}));
    EXPECT_EQ(coop_owed_leaderboard_rows(both), both[kLeaderboardRowsDue]);
    EXPECT_EQ(coop_owed_leaderboard_rows(other), ordered_json::array({other[kLeaderboardRowsDue]}))
        << "one preset owed reads as the list of one";
}

TEST(CoopLeaderboardDue, ANewSessionTakesOverWhatTheOldOneOwes) {
    const ordered_json owed = owing("pro", rows({row("Ada", 30, 601.0), row("Ben", 24, 602.5)}));
    const ordered_json finished = {
        {"role", "organizer"}, {"session_id", "s-1"}, {"phase", "complete"}, {kLeaderboardRowsDue, owed}};
    const ordered_json stub = {{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}};
    ordered_json expected = stub;
    expected[kLeaderboardRowsDue] = owed;
    EXPECT_EQ(coop_carry_owed_leaderboard_rows(finished, stub), expected);

    // Nothing owed, or an owing that is no record: the new record as it is.
    EXPECT_EQ(coop_carry_owed_leaderboard_rows({{"phase", "complete"}}, stub), stub);
    EXPECT_EQ(coop_carry_owed_leaderboard_rows({{kLeaderboardRowsDue, "rows"}}, stub), stub);
    EXPECT_EQ(coop_carry_owed_leaderboard_rows(nullptr, stub), stub);

    // A new record that owes rows of its own keeps them besides the old ones.
    ordered_json joined = stub;
    joined[kLeaderboardRowsDue] = owing("pro", rows({row("Cy", 18, 610.0)}));
    const ordered_json both = coop_carry_owed_leaderboard_rows(finished, joined);
    std::vector<std::string> names;
    for (const ordered_json& record : both[kLeaderboardRowsDue]["rows"]) names.push_back(record.value("name", ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Ben", "Cy"}));
    // Taken over twice, as a copy of the record that already owes them, they stay as they are.
    EXPECT_EQ(coop_carry_owed_leaderboard_rows(finished, finished), finished);

    // A session cleared (a list change ends it) keeps a record holding only the rows.
    EXPECT_EQ(coop_carry_owed_leaderboard_rows(finished, nullptr), ordered_json({{kLeaderboardRowsDue, owed}}));
    // A record of another preset keeps its own owing beside the old one's.
    ordered_json amateur = stub;
    amateur[kLeaderboardRowsDue] = owing("amateur", rows({row("Dee", 12, 620.0)}));
    EXPECT_EQ(coop_owed_leaderboard_rows(coop_carry_owed_leaderboard_rows(finished, amateur)),
              ordered_json({owed, amateur[kLeaderboardRowsDue]}));
}

// What the machine's co-op records owe between them: the live session's and those of the co-op
// tournaments kept for the presets the player left, each row once per preset.
TEST(CoopLeaderboardDue, EveryCoopRecordsOwingIsFoundOncePerPreset) {
    const ordered_json pro = owing("pro", rows({row("Ada", 30, 601.0), row("Ben", 24, 602.5)}));
    const ordered_json amateur = owing("amateur", rows({row("Cy", 18, 610.0)}));
    const ordered_json live = {{"role", "organizer"}, {"phase", "setup"}, {kLeaderboardRowsDue, pro}};
    const ordered_json records = {
        {"pro", {{"points", 3}}},
        {"_coop_pro", {{"coop_progress", live}}},  // the same rows, stored when the preset was left
        {"_coop_amateur", {{"coop_progress", {{"phase", "complete"}, {kLeaderboardRowsDue, amateur}}}}},
        {"_coop_beginner", "not a record"},
    };
    EXPECT_EQ(coop_owed_by_records(live, records), ordered_json({pro, amateur}));
    EXPECT_EQ(coop_owed_by_records(nullptr, records), ordered_json({pro, amateur}));
    EXPECT_EQ(coop_owed_by_records(nullptr, {{"pro", {{"coop_progress", live}}}}), ordered_json::array())
        << "a solo record's key is no co-op tournament's";
    EXPECT_EQ(coop_with_owed_leaderboard_rows(live, ordered_json::array()),
              ordered_json({{"role", "organizer"}, {"phase", "setup"}}));
}

}  // namespace coop_leaderboard_due_test
