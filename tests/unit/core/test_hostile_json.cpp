// JSON that nothing of ours wrote: objects with a great many members, and keys that repeat.
#include "core/json_parse.h"
#include "core/values.h"
#include "fixtures/cpu_time.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/coop/coop_stage_results.h"
#include "services/modes/coop/coop_standings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using quelvar::values::Bom;
using quelvar::values::ordered_json;
namespace values = quelvar::values;
namespace achievements = quelvar::modes::achievements;

// One object of distinct three-letter keys ({"aaa":0,"aab":0,...}) filling `bytes`: the most
// members a file of that size can hold with keys this short.
std::string wide_object(std::size_t bytes, std::size_t& members) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kBase = sizeof(kLetters) - 1;
    std::string text = "{";
    members = 0;
    while (text.size() + 9 < bytes && members < kBase * kBase * kBase) {
        if (members) text += ',';
        text += '"';
        text += kLetters[members / (kBase * kBase)];
        text += kLetters[(members / kBase) % kBase];
        text += kLetters[members % kBase];
        text += "\":0";
        ++members;
    }
    return text + "}";
}

// A megabyte of one object holds some 130,000 members; a member look-up that scans the object
// took tens of seconds over them, in every reader.
TEST(HostileJson, AMegabyteOfOneWideObjectLoadsQuickly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "wide.json";
    std::size_t members = 0;
    const std::string text = wide_object(1024 * 1024, members);
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    ASSERT_GT(members, 100'000u);
    struct Reader {
        const char* name;
        std::function<bool()> loads;
    };
    const std::vector<Reader> readers = {
        {"a JSON file",
         [&] {
             const auto parsed = values::read_json_file(path, Bom::Reject);
             return parsed && parsed->size() == members && parsed->begin().key() == "aaa";
         }},
        {"the achievements file", [&] { return !achievements::read_definitions_file(text, std::nullopt).load_error; }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        const quelvar::testing::CpuStopwatch clock;
        EXPECT_TRUE(reader.loads());
        const double took = clock.seconds();
        EXPECT_LT(took, 10.0) << "a wide object took " << took << " s of processor time to load";
    }
}

// The achievements file's own nesting limit still holds, in its own words.
TEST(HostileJson, TheAchievementsFileRefusesNestingPastItsLimit) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto within = achievements::read_definitions_file(nested(achievements::DEFINITIONS_MAX_DEPTH), std::nullopt);
    EXPECT_EQ(within.load_error.value_or("").find("nesting"), std::string::npos);
    const auto past =
        achievements::read_definitions_file(nested(achievements::DEFINITIONS_MAX_DEPTH + 1), std::nullopt);
    ASSERT_TRUE(past.load_error.has_value());
    EXPECT_TRUE(past.load_error->ends_with("nesting deeper than 64 levels")) << *past.load_error;
}

// A repeated key keeps the place it first had and takes its last value, at every depth, as the
// order-keeping object has always read it (files written by hand or by other tools have them).
TEST(HostileJson, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    struct Case {
        const char* name;
        std::string text;
        std::string dump;
    };
    std::string many = "{\"first\":0";
    for (int i = 0; i < 1000; ++i) many += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    many += ",\"first\":\"again\",\"k999\":null}";
    const std::vector<Case> cases = {
        {"last value wins in the first place", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {"an object replaced by a later one", R"({"a":{"x":1},"b":0,"a":{"y":2}})", R"({"a":{"y":2},"b":0})"},
        {"a value replaced by another kind", R"({"a":[1,2],"a":"s"})", R"({"a":"s"})"},
        {"repeats inside an array's objects", R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
        {"the same key in sibling objects", R"({"p":{"k":1},"q":{"k":2}})", R"({"p":{"k":1},"q":{"k":2}})"},
        {"the same key at two depths", R"({"k":{"k":{"k":1}},"k2":0})", R"({"k":{"k":{"k":1}},"k2":0})"},
        {"keys that differ only past a shared start", R"({"ab":1,"abc":2,"ab":3})", R"({"ab":3,"abc":2})"},
        {"the empty key", R"({"":1,"x":0,"":2})", R"({"":2,"x":0})"},
        {"repeats among a thousand members", many,
         [] {
             std::string dump = "{\"first\":\"again\"";
             for (int i = 0; i < 1000; ++i)
                 dump += ",\"k" + std::to_string(i) + "\":" + (i == 999 ? "null" : std::to_string(i));
             return dump + "}";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = values::parse_json_text(c.text, Bom::Reject);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(values::dump_json(*plain, -1), c.dump);
        const values::JsonParse reported = values::parse_json_text_reporting(c.text, Bom::Reject);
        ASSERT_TRUE(reported.value.has_value()) << reported.error;
        EXPECT_EQ(values::dump_json(*reported.value, -1), c.dump);
        // What is read is an ordinary object: a key is found and a new one goes last.
        ordered_json edited = *plain;
        if (edited.is_object()) {
            edited["zz_new"] = true;
            EXPECT_EQ(std::prev(edited.end()).key(), "zz_new");
            EXPECT_EQ(edited.count(edited.begin().key()), 1u);
        }
    }
}

// A co-op session whose stored results name 100,000 riders (the roster names four): advancing
// the stage, the standings and the final code each looked every rider up by a scan of the
// others. Each now takes them all, in the roster's and then the results' order, ranked.
TEST(HostileJson, ACoopSessionOfAHundredThousandRidersAdvancesAndRanksQuickly) {
    namespace coop = quelvar::modes::coop;
    constexpr int kRiders = 100'000;
    const auto rider = [](int i) { return "rider_" + std::to_string(i); };
    // Written out and read back: set one at a time, the riders would cost the square of their number.
    std::string histories_text = "{";
    std::string current_text = "{";
    for (int i = 0; i < kRiders; ++i) {
        const std::string separator = i ? "," : "";
        histories_text += separator + '"' + rider(i) + R"(":[{"stage":1,"position":5,"time":90.0,"restarts":0}])";
        current_text += separator + '"' + rider(i) + R"(":{"position":)" + (i == 77'777 ? "1" : "9") +
                        R"(,"time":91.5,"restarts":0,"lap":)" + std::to_string(i) + "}";
    }
    const ordered_json histories = values::parse_json_text(histories_text + "}", Bom::Reject).value();
    const ordered_json current = values::parse_json_text(current_text + "}", Bom::Reject).value();
    ordered_json roster = ordered_json::array();
    for (int i : {3, 2, 1, 0}) roster.push_back({{"nickname", rider(i)}});
    ordered_json session = {{"session_id", "wide"}, {"phase", "tournament"}, {"role", "organizer"}};
    session["current_stage"] = 2;
    session["stage_count"] = 3;
    session["participants"] = roster;
    session["all_stage_results"] = histories;
    session["current_stage_results"] = current;
    const quelvar::rules::PointsMap points = {{1, 15}, {5, 6}, {9, 2}};

    const quelvar::testing::CpuStopwatch clock;
    const ordered_json advanced = coop::coop_advance_stage(session);
    const ordered_json standings = coop::coop_compute_standings_merged(advanced, points);
    const ordered_json final_code = coop::coop_create_final_code(advanced, points);
    const double took = clock.seconds();
    EXPECT_LT(took, 10.0) << "the wide session took " << took << " s of processor time";

    const ordered_json& moved = advanced["all_stage_results"];
    ASSERT_EQ(moved.size(), static_cast<std::size_t>(kRiders));
    EXPECT_EQ(moved[rider(77'777)].size(), 2u);
    EXPECT_EQ(moved[rider(77'777)][1],
              ordered_json({{"stage", 2}, {"position", 1}, {"time", 91.5}, {"restarts", 0}, {"lap", 77'777}}));
    EXPECT_TRUE(advanced["current_stage_results"].empty());
    for (const ordered_json* rows : {&standings, &final_code["standings"]}) {
        ASSERT_EQ(rows->size(), static_cast<std::size_t>(kRiders));
        EXPECT_EQ((*rows)[0]["p"], rider(77'777));
        EXPECT_EQ((*rows)[0]["pts"], 21);
        // Ties keep the roster's order first, then the results'.
        EXPECT_EQ((*rows)[1]["p"], rider(3));
        EXPECT_EQ((*rows)[4]["p"], rider(0));
        EXPECT_EQ((*rows)[5]["p"], rider(4));
        EXPECT_EQ((*rows)[1]["pts"], 8);
    }
    EXPECT_EQ(standings[0]["done"], false);               // nothing raced in the new stage yet
    EXPECT_EQ(final_code["standings"][0]["done"], true);  // every stage raced so far
}

}  // namespace
