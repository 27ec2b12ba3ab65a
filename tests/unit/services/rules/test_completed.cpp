/*
 * Exercises the life of a finished tournament: ranking it against another, storing it in the
 * progress document, and searching progress and leaderboard for the best one. Results are plain
 * JSON records made by one helper, and the progress document keeps a last and a best record, both
 * overall and by mode. Storing uses the ranking to decide whether the best slots move. The search
 * first collects candidates from both sources into one array and then picks from it, so the order
 * of collecting settles ties. The final test covers loading the leaderboard file, which must leave
 * the disk untouched.
 */
#include "services/rules/completed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/constants.h"
#include "core/values.h"
#include "fixtures/temp_dir.h"

namespace rules = quelvar::rules;

namespace {

using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Score, restarts and time are taken as JSON, not as numbers, so a case can store null or text in
// them. The empty list of stages also marks a record as coming from progress, which a later test
// uses.
ordered_json result(ordered_json score, ordered_json restarts, ordered_json time_seconds, const char* mode = "triple",
                    const char* preset = "pro") {
    return {{"preset_id", preset},
            {"mode_id", mode},
            {"score", std::move(score)},
            {"restarts", std::move(restarts)},
            {"time_seconds", std::move(time_seconds)},
            {"stages", ordered_json::array()}};
}

TEST(TournamentRanking, ScoreThenRestartsThenTime) {
    struct Case {
        const char* name;
        ordered_json candidate;
        ordered_json baseline;
        bool better;
    };
    // Without a usable time_seconds the ranking turns to "time". With 450 there, the record beats
    // a baseline of 451 seconds and loses to one of 449, score and restarts being equal.
    ordered_json null_time = result(40, 2, nullptr);
    null_time["time"] = 450;
    // Zero is a stored value, not a missing one. The 900 in "time" is therefore not consulted, and
    // 0.0 wins against 1.0.
    ordered_json zero_time = result(40, 2, 0.0);
    zero_time["time"] = 900;
    // The first criterion that differs decides: 40 points with 5 restarts beat 39 points with
    // none, and one restart fewer outweighs 200 seconds. A candidate needs more than zero points
    // to rank at all, even against an empty baseline. In the last row the text "41" ties with 41,
    // so the lower restart count wins despite the slower time.
    const std::vector<Case> cases = {
        {"full tie never displaces", result(40, 2, 600.0), result(40, 2, 600.0), false},
        {"restarts before time", result(40, 1, 700.0), result(40, 2, 500.0), true},
        {"fewer restarts lose to more points", result(39, 0, 100.0), result(40, 5, 900.0), false},
        {"less time wins a tie of the rest", result(40, 2, 599.9), result(40, 2, 600.0), true},
        {"null time_seconds reads time", null_time, result(40, 2, 451.0), true},
        {"null time_seconds reads time, slower", null_time, result(40, 2, 449.0), false},
        {"stored 0.0 is used as it is", zero_time, result(40, 2, 1.0), true},
        {"no points never ranks", result(0, 0, 1.0), nullptr, false},
        {"negative points never rank", result(-3, 0, 1.0), ordered_json::object(), false},
        {"any points beat an empty baseline", result(1, 9, 9999.0), ordered_json::object(), true},
        {"any points beat a non-record", result(1, 9, 9999.0), ordered_json::array({1}), true},
        {"five points beat a stored zero", result(5, 0, 1.0), result(0, 0, 1.0), true},
        {"a candidate that is no record", ordered_json::array({50}), nullptr, false},
        {"text numbers are read", result("41", "1", "600"), result(41, 2, 1.0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::is_tournament_result_better(c.candidate, c.baseline), c.better) << c.name;
    }
}

// The starting state: both overall slots are null and both maps by mode are empty. Tests compare
// against these slots by name, so the keys must match those the store writes.
ordered_json empty_progress() {
    return {{"last_completed_tournament", nullptr},
            {"last_completed_tournaments_by_mode", ordered_json::object()},
            {"best_completed_tournament", nullptr},
            {"best_completed_tournaments_by_mode", ordered_json::object()}};
}

TEST(CompletedTournamentStore, LastAlwaysBestOnlyWhenStrictlyBetter) {
    ordered_json progress = empty_progress();
    // The record names preset "x" but is stored under "pro", so the argument replaces what the
    // record says. The returned value is the record as stored, which lets the checks compare it
    // with the slots directly.
    const ordered_json first =
        rules::store_completed_tournament(progress, "pro", result(40, 2, 600.0, "triple", "x"), "default");
    EXPECT_EQ(first.at("preset_id"), "pro");
    EXPECT_EQ(first.at("whitelist_mode"), "default");
    EXPECT_EQ(progress.at("best_completed_tournament"), first);
    EXPECT_EQ(progress.at("best_completed_tournaments_by_mode").at("triple"), first);

    // An equal, later result: last changes, best stays.
    ordered_json tie = result(40, 2, 600.0);
    // The tie matches on score, restarts and time, so this extra field is what tells the two
    // records apart in the slots.
    tie["finished_at"] = "later";
    tie["whitelist_mode"] = "";  // a present value is kept, even empty
    const ordered_json stored_tie = rules::store_completed_tournament(progress, "pro", tie, "custom");
    EXPECT_EQ(stored_tie.at("whitelist_mode"), "");
    EXPECT_EQ(progress.at("last_completed_tournament").at("finished_at"), "later");
    EXPECT_EQ(progress.at("best_completed_tournament"), first);

    // Score 0: last, never best.
    rules::store_completed_tournament(progress, "pro", result(0, 0, 10.0, "joker"), "default");
    EXPECT_EQ(progress.at("last_completed_tournaments_by_mode").at("joker").at("score"), 0);
    EXPECT_FALSE(progress.at("best_completed_tournaments_by_mode").contains("joker"));

    // A mode that is no spin mode: a last-by-mode key, no best-by-mode key, the overall best moves.
    rules::store_completed_tournament(progress, "pro", result(70, 0, 10.0, "custom"), "default");
    EXPECT_TRUE(progress.at("last_completed_tournaments_by_mode").contains("custom"));
    EXPECT_FALSE(progress.at("best_completed_tournaments_by_mode").contains("custom"));
    EXPECT_EQ(progress.at("best_completed_tournament").at("score"), 70);

    // A made-up result is the last one but never a best.
    ordered_json generated = result(75, 0, 1.0, "single");
    generated["source"] = "generated";
    rules::store_completed_tournament(progress, "pro", generated, "default");
    EXPECT_EQ(progress.at("last_completed_tournament").at("source"), "generated");
    EXPECT_EQ(progress.at("best_completed_tournament").at("score"), 70);
    EXPECT_FALSE(progress.at("best_completed_tournaments_by_mode").contains("single"));

    // An empty result still becomes the last one, with its preset.
    const ordered_json blank = rules::store_completed_tournament(progress, "pro", nullptr, "default");
    EXPECT_EQ(blank, ordered_json({{"preset_id", "pro"}, {"whitelist_mode", "default"}}));
}

// Both mode and preset must match. The triple record belongs to pro, so asking for amateur in the
// same mode gives null and not the record of another preset.
TEST(CompletedTournamentLookup, ByModeOfThePresetOnly) {
    ordered_json progress = empty_progress();
    rules::store_completed_tournament(progress, "pro", result(10, 0, 1.0, "triple"), "default");
    EXPECT_EQ(rules::completed_tournament_for_mode(progress, "pro", "triple").at("score"), 10);
    EXPECT_TRUE(rules::completed_tournament_for_mode(progress, "pro", "joker").is_null());
    EXPECT_TRUE(rules::completed_tournament_for_mode(progress, "amateur", "triple").is_null());
}

TEST(BestResultSearch, EligiblePresetsAndModes) {
    struct Case {
        // Kept as JSON because the query accepts null, text and numbers here, and the cases depend
        // on telling them apart.
        ordered_json preset_id, min_rank, mode_id;
        std::vector<std::string> presets, modes;
    };
    const std::vector<std::string> all_presets = {"beginner", "amateur", "pro"};
    const std::vector<std::string> all_modes = {"single", "triple", "joker"};
    // Ranks follow the order beginner 0, amateur 1, pro 2, so a minimum of 1 leaves amateur and
    // pro, and 3 leaves none. The text "1" is not taken as a rank and filters nothing. Names are
    // trimmed and compared without case; a blank one counts as not given, while an unknown one
    // such as "expert" matches nothing.
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, all_presets, all_modes},
        {" Pro ", 0, " JOKER", {"pro"}, {"joker"}},
        {"expert", nullptr, "double", {}, {}},
        {"  ", 1, "", {"amateur", "pro"}, all_modes},
        {nullptr, "1", nullptr, all_presets, all_modes},
        {nullptr, 3, nullptr, {}, all_modes},
        {nullptr, -1, nullptr, all_presets, all_modes},
    };
    for (const auto& c : cases) {
        const rules::BestResultQuery query{c.preset_id, c.min_rank, c.mode_id};
        EXPECT_EQ(rules::eligible_presets(query), c.presets) << c.preset_id.dump() << c.min_rank.dump();
        EXPECT_EQ(rules::eligible_modes(query), c.modes) << c.mode_id.dump();
    }
}

// Starts from the default document, so the surrounding levels exist, and replaces the list of one
// preset and mode in the default season.
ordered_json leaderboard_with(const char* preset, const char* mode, ordered_json records) {
    ordered_json doc = quelvar::config::get_default_leaderboard_data();
    doc["seasons"]["default"]["presets"][preset]["leaderboards"][mode] = std::move(records);
    return doc;
}

TEST(BestResultSearch, CandidateOrderDecidesAmongEquals) {
    ordered_json progress = empty_progress();
    // One store call fills all four slots, which is why four candidates follow. Its 40 points, 1
    // restart and 500 seconds equal leaderboard record A on purpose.
    rules::store_completed_tournament(progress, "amateur", result(40, 1, 500.0, "triple", "amateur"), "default");
    ordered_json candidates = ordered_json::array();
    const std::vector<std::string> modes = {"single", "triple", "joker"};
    rules::append_progress_candidates(progress, "amateur", modes, candidates);
    // Best by mode, best, last by mode, last: the same tournament four times.
    ASSERT_EQ(candidates.size(), 4u);

    const ordered_json board = leaderboard_with(
        "amateur", "triple",
        ordered_json::array({{{"name", "A"}, {"score", 40}, {"time", 500.0}, {"restarts", 1}, {"date", "2024-01-02"}},
                             "not a record",
                             {{"name", "B"}, {"score", 41}, {"time", 900.0}, {"restarts", 3}}}));
    // Appends behind the progress candidates. The text entry between A and B is skipped without an
    // error, so 4 plus 2 gives 6.
    rules::append_leaderboard_candidates(board, {"amateur"}, modes, candidates);
    ASSERT_EQ(candidates.size(), 6u);
    // The leaderboard record takes the shape of a progress one: "time" becomes time_seconds, the
    // date is also used as finished_at, and the name is left out.
    EXPECT_EQ(candidates[4], ordered_json({{"preset_id", "amateur"},
                                           {"mode_id", "triple"},
                                           {"score", 40},
                                           {"restarts", 1},
                                           {"time_seconds", 500.0},
                                           {"finished_at", "2024-01-02"},
                                           {"date", "2024-01-02"},
                                           {"source", "leaderboard"}}));
    EXPECT_EQ(candidates[5].at("finished_at"), "");
    // B wins on its 41 points alone, although it has more restarts and a longer time than the
    // rest.
    EXPECT_EQ(rules::pick_best_result(candidates).at("score"), 41);

    // Without the better leaderboard record the progress record wins the tie: it carries stages.
    candidates.erase(5);
    const ordered_json best = rules::pick_best_result(candidates);
    EXPECT_TRUE(best.contains("stages"));
    EXPECT_FALSE(best.contains("source"));
}

TEST(BestResultSearch, ProgressCandidatesFilteredByPresetAndMode) {
    ordered_json progress = empty_progress();
    // These two records each fail one filter, the first on its preset and the second on its mode,
    // so neither may reach the array.
    progress["last_completed_tournament"] = result(30, 0, 1.0, "joker", "beginner");  // another preset
    progress["best_completed_tournament"] = result(20, 0, 1.0, "joker");              // another mode
    // This record has an empty mode and, after the erase, no preset. It is still accepted through
    // the map key "triple", and the missing preset is filled in from the request.
    progress["last_completed_tournaments_by_mode"]["triple"] = result(10, 0, 1.0, "", "pro");
    progress["last_completed_tournaments_by_mode"]["triple"].erase("preset_id");
    ordered_json candidates = ordered_json::array();
    rules::append_progress_candidates(progress, "pro", {"triple"}, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].at("preset_id"), "pro");  // set on the copy
    EXPECT_EQ(candidates[0].at("score"), 10);
}

TEST(BestResultSearch, LeaderboardWalkFailsOnANonMapLevelAndKeepsWhatItFound) {
    ordered_json candidates = ordered_json::array();
    ordered_json listed = ordered_json::object();
    // A list with content cannot be walked as a map, so the search throws and does not pass over
    // it in silence.
    listed["seasons"] = ordered_json::array({1});
    EXPECT_THROW(rules::append_leaderboard_candidates(listed, {"pro"}, {"triple"}, candidates), std::invalid_argument);
    listed["seasons"] = ordered_json::array();  // empty counts as an empty map
    EXPECT_NO_THROW(rules::append_leaderboard_candidates(listed, {"pro"}, {"triple"}, candidates));

    ordered_json board = leaderboard_with("amateur", "triple", ordered_json::array({{{"score", 5}}}));
    // Amateur is walked before pro, so its record is already in the array when this text is
    // reached. The exception does not undo that, which leaves exactly one candidate.
    board["seasons"]["default"]["presets"]["pro"] = "broken";
    EXPECT_THROW(rules::append_leaderboard_candidates(board, {"amateur", "pro"}, {"triple"}, candidates),
                 std::invalid_argument);
    EXPECT_EQ(candidates.size(), 1u);

    // Nothing generated is ranked, whether it came from progress or the leaderboard.
    ordered_json generated = leaderboard_with(
        "pro", "triple",
        ordered_json::array({{{"score", 99}, {"source", "generated"}}, {{"score", 1}, {"time", 1.0}}}));
    ordered_json only = ordered_json::array();
    rules::append_leaderboard_candidates(generated, {"pro"}, {"triple"}, only);
    ordered_json made_up = result(99, 0, 1.0);
    made_up["source"] = "generated";
    only.push_back(made_up);
    // The two generated records with 99 points are ignored, one from each source, so the real
    // record with a single point wins.
    EXPECT_EQ(rules::pick_best_result(only).at("score"), 1);
    // A real record without points does not rank either, and with nothing left the result is null.
    EXPECT_TRUE(rules::pick_best_result(ordered_json::array({result(0, 0, 1.0)})).is_null());
}

TEST(LeaderboardDocument, ReadingNeverWritesTheFile) {
    TempDir dir;
    const auto file = dir / "leaderboard.json";
    // Unsorted, over-long for nothing, and written in its own style: normalising in memory only.
    const std::string text =
        R"({"seasons": {"default": {"presets": {"pro": {"leaderboards": {"triple": [)"
        R"({"name": "slow", "score": 10, "time": 900, "restarts": 0, "date": "2024-01-01"},)"
        R"({"name": "fast", "score": 30, "time": 500, "restarts": 0, "date": "2024-01-02"}]}}}}}})";
    write_file(file, text);
    // Taken after the write and before the read. Comparing the stamp as well as the text would
    // reveal a rewrite that happened to produce identical bytes.
    const auto before = std::filesystem::last_write_time(file);
    const ordered_json doc = rules::read_leaderboard_document(file);
    // The file lists "slow" with 10 points first; the returned document has them sorted, so "fast"
    // with 30 leads.
    EXPECT_EQ(doc["seasons"]["default"]["presets"]["pro"]["leaderboards"]["triple"][0]["name"], "fast");
    // The file names only pro, so the other presets are added to the document in memory.
    EXPECT_TRUE(doc["seasons"]["default"]["presets"].contains("beginner"));
    EXPECT_EQ(read_file(file), text);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    // Missing: the default document, and still no file.
    const ordered_json fresh = rules::read_leaderboard_document(dir / "absent.json");
    EXPECT_TRUE(fresh.contains("seasons"));
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.json"));
}

}  // namespace
