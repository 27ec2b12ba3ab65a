// JSON that nothing of ours wrote: objects with a great many members, and keys that repeat.
#include "core/json_parse.h"
#include "core/values.h"
#include "services/modes/achievements/definitions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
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
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(reader.loads());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 10.0) << "a wide object took " << took.count() << " s to load";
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

}  // namespace
