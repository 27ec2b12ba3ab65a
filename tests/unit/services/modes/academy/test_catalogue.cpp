// The lesson catalogue: the shipped file as the program reads it, the normaliser over the source
// shapes that occur (and the ones that should not), the loading order and the look-up by id.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/build_paths.h"
#include "core/values.h"
#include "fixtures/temp_dir.h"
#include "services/modes/academy/catalogue.h"

namespace {

namespace fs = std::filesystem;
namespace academy = quelvar::academy;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Starts from source_dir(), not the working directory, so the tests read the catalogue kept in the
// source tree.
fs::path shipped_lessons() { return fs::path(quelvar::build_paths::source_dir()) / "assets" / "academy_lessons.json"; }

// Walks the lessons in the order academy_lessons_list gives them. The implicit conversion to
// std::string throws when a lesson_id is not text, so a lesson with a numeric id fails the test
// instead of being compared.
std::vector<std::string> ids(const ordered_json& document) {
    std::vector<std::string> out;
    for (const auto& lesson : academy::academy_lessons_list(document)) out.push_back(lesson["lesson_id"]);
    return out;
}

// Taken by value, so callers can pass a brace list, and the document they hold stays as it was
// whatever the normaliser does to its argument.
ordered_json normalized(ordered_json raw) { return academy::normalize_academy_lessons_document(raw); }

TEST(AcademyCatalogue, ShippedFileGivesTenLinkedLessonsAndLesson02sRace) {
    const academy::CatalogueLoad loaded = academy::load_academy_lessons(nullptr, shipped_lessons());
    // The streamed message is evaluated only when the assertion fails, so log_line is dereferenced
    // only when it holds a value.
    ASSERT_FALSE(loaded.log_line) << *loaded.log_line;
    const ordered_json& document = loaded.document;
    EXPECT_EQ(document["version"], 1);
    EXPECT_EQ(document["endpoint_threshold"], 0);
    EXPECT_FALSE(document.contains("track_key"));
    EXPECT_EQ(ids(document), (std::vector<std::string>{"lesson_01", "lesson_02", "lesson_03", "lesson_04", "lesson_05",
                                                       "lesson_06", "lesson_07", "lesson_08", "lesson_09",
                                                       "lesson_diploma"}));
    const ordered_json* lesson = academy::get_academy_lesson_by_id(document, "lesson_02");
    ASSERT_NE(lesson, nullptr);
    // Pins the whole set of normalised fields: adding or dropping one changes this number even
    // when the values checked below stay the same.
    EXPECT_EQ(lesson->size(), 18u);
    EXPECT_EQ((*lesson)["order"], 2);
    EXPECT_EQ((*lesson)["next_lesson_id"], "lesson_03");
    const ordered_json& race = (*lesson)["start_action"]["race_config"];
    EXPECT_EQ(race["car"], "ks_abarth500_assetto_corse");
    EXPECT_EQ(race["track"], "magione");
    EXPECT_EQ(race["weather_by_mode"]["pure"], "sol_02_few_clouds");
    // The last lesson still has the key, with null as its value, so readers can index it without a
    // contains check.
    EXPECT_TRUE(academy::academy_lessons_list(document).back()["next_lesson_id"].is_null());
    // A stored catalogue normalises to itself.
    EXPECT_EQ(normalized(document), document);
}

// Checks that the two header numbers have lower bounds, 1 for the version and 0 for the threshold,
// and that the two are read independently of each other.
TEST(AcademyCatalogue, VersionAndThresholdFallBackAndStayInRange) {
    struct Case {
        ordered_json version;
        ordered_json threshold;
        int version_out;
        int threshold_out;
    };
    // In the second row -4 becomes 1 and -2 becomes 0. Numeric text is read, so "3" and "5" give 3
    // and 5, while 2.9 is cut to 2, not rounded. Text that is no number gives the lower bound.
    const std::vector<Case> cases = {
        {0, nullptr, 1, 0}, {-4, -2, 1, 0}, {"3", "5", 3, 5}, {2.9, 7, 2, 7}, {"three", "x", 1, 0}, {true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // One real lesson keeps the source usable. The braces matter: a list of key and value
        // pairs becomes an object in nlohmann, and the extra pair around it makes an array holding
        // that object.
        ordered_json raw = {{"version", c.version}, {"lessons", {{{"lesson_id", "a"}}}}};
        // A null threshold in the table means the key is left out, so the first row covers a
        // source without the key, not one with a null in it.
        if (!c.threshold.is_null()) raw["endpoint_threshold"] = c.threshold;
        const ordered_json document = normalized(raw);
        EXPECT_EQ(document["version"], c.version_out) << c.version.dump();
        EXPECT_EQ(document["endpoint_threshold"], c.threshold_out) << c.threshold.dump();
    }
}

TEST(AcademyCatalogue, SourceWithoutUsableLessonsGetsThePlaceholderLessons) {
    // The four shapes are a missing key, an empty list, a text instead of a list, and a list in
    // which no entry is a record. One usable record would be enough to leave this path.
    for (const ordered_json& lessons : {ordered_json(), ordered_json::array(), ordered_json("lessons"),
                                        ordered_json::array({1, "two", nullptr, ordered_json::array()})}) {
        ordered_json raw = {{"version", 4}, {"endpoint_threshold", 3}};
        if (!lessons.is_null()) raw["lessons"] = lessons;
        const ordered_json document = normalized(raw);
        // Only the lessons are replaced: the source's own version and threshold survive next to
        // the placeholders.
        EXPECT_EQ(document["version"], 4) << lessons.dump();
        EXPECT_EQ(document["endpoint_threshold"], 3);
        ASSERT_EQ(ids(document).size(), 9u) << lessons.dump();
        // Index 8 is the ninth and last placeholder, the finalising lesson, which opens after the
        // eighth.
        EXPECT_EQ(document["lessons"][8]["lesson_type"], "academy_finalize");
        EXPECT_EQ(document["lessons"][8]["unlock_requires"], ordered_json::array({"lesson_08"}));
        EXPECT_EQ(document["lessons"][1]["placeholder_color"], "#7c5c46");
    }
    // Anything but a record is the placeholder as it is built, without a threshold.
    for (const ordered_json& raw : {ordered_json(), ordered_json::array({{{"lesson_id", "x"}}}), ordered_json(5)}) {
        EXPECT_EQ(normalized(raw), academy::get_default_academy_lessons_document()) << raw.dump();
    }
    // A record without the key gets a threshold of 0, so the absent key shows that a source which
    // is no record takes a different path.
    EXPECT_FALSE(academy::get_default_academy_lessons_document().contains("endpoint_threshold"));
}

TEST(AcademyCatalogue, SkippedEntriesKeepTheirPositionAndEmptyRecordsBecomeLessons) {
    // The 7 is skipped but still counts as position 1, so the empty record at position 2 gets the
    // id lesson_02 and the matching title.
    const ordered_json document = normalized({{"lessons", ordered_json::array({7, ordered_json::object()})}});
    ASSERT_EQ(ids(document), std::vector<std::string>{"lesson_02"});
    const ordered_json& lesson = document["lessons"][0];
    // The order is numbered over the lessons that remain, so it is 1 here although the generated
    // id says 2.
    EXPECT_EQ(lesson["order"], 1);
    EXPECT_EQ(lesson["title"], "Lesson 2. Placeholder");
    EXPECT_EQ(lesson["lesson_type"], "academy_race");
    EXPECT_EQ(lesson["image_placeholder_id"], "lesson_02");
    EXPECT_EQ(lesson["placeholder_color"], "#486581");
    EXPECT_EQ(lesson["goal_rule"], ordered_json::object());
    EXPECT_TRUE(lesson["next_lesson_id"].is_null());
}

TEST(AcademyCatalogue, BlankAndRepeatedIdsAreDroppedFieldsAreCleaned) {
    // A blank id drops the entry, unlike a missing one, which gets a generated id. Ids are trimmed
    // before they are compared, so " lesson_05 " and "lesson_05" are duplicates and the first
    // entry wins.
    const ordered_json document = normalized(
        {{"lessons",
          {{{"lesson_id", "   "}, {"title", "blank"}},
           {{"lesson_id", " lesson_05 "}, {"title", " First "}, {"star_conditions", {" a ", "", 3, "  "}},
            {"star_rules", {{{"type", "x"}}, 5, "y"}}, {"unlock_requires", {"lesson_04", " ", 2}},
            {"goal_rule", "not a record"}},
           {{"lesson_id", "lesson_05"}, {"title", "Second"}}}}});
    ASSERT_EQ(ids(document), std::vector<std::string>{"lesson_05"});
    const ordered_json& lesson = document["lessons"][0];
    EXPECT_EQ(lesson["title"], "First");
    // Text lists are trimmed, lose their blank items and turn numbers into text: the four source
    // items come down to "a" and "3".
    EXPECT_EQ(lesson["star_conditions"], ordered_json::array({"a", "3"}));
    // Rule lists keep records only, so 5 and "y" go and are not converted.
    EXPECT_EQ(lesson["star_rules"], ordered_json::array({{{"type", "x"}}}));
    EXPECT_EQ(lesson["unlock_requires"], ordered_json::array({"lesson_04", "2"}));
    EXPECT_EQ(lesson["goal_rule"], ordered_json::object());
}

TEST(AcademyCatalogue, LessonsSortByOrderThenIdCharacterByCharacter) {
    struct Case {
        const char* name;
        ordered_json lessons;
        std::vector<std::string> order;
    };
    // Ids compare as plain text: lesson_10 comes before lesson_2 because '1' is less than '2'. In
    // the last case c takes position 1 and a takes position 2, while b keeps -3, which gives b, c,
    // a. Had c and a tied, the id would have put a first.
    const std::vector<Case> cases = {
        {"ties on order",
         {{{"lesson_id", "lesson_03"}, {"order", 2}},
          {{"lesson_id", "lesson_02"}, {"order", 2}},
          {{"lesson_id", "lesson_01"}, {"order", 1}}},
         {"lesson_01", "lesson_02", "lesson_03"}},
        {"ten before two", {{{"lesson_id", "lesson_2"}, {"order", 1}}, {{"lesson_id", "lesson_10"}, {"order", 1}}},
         {"lesson_10", "lesson_2"}},
        {"zero and unreadable orders take the position, a negative one goes first",
         {{{"lesson_id", "c"}, {"order", 0}}, {{"lesson_id", "a"}, {"order", "x"}}, {{"lesson_id", "b"}, {"order", -3}}},
         {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        const ordered_json document = normalized({{"lessons", c.lessons}});
        EXPECT_EQ(ids(document), c.order) << c.name;
        const ordered_json& list = document["lessons"];
        for (std::size_t q = 0; q < list.size(); ++q) {
            // The source order only sorts. Afterwards the lessons are renumbered from 1 without
            // gaps, so the -3 of the last case ends up as 1.
            EXPECT_EQ(list[q]["order"], q + 1) << c.name;
            // Links follow the sorted neighbours, and the size check keeps the index inside the
            // expected list at the last lesson, where null is wanted.
            EXPECT_EQ(list[q]["next_lesson_id"], q + 1 < list.size() ? ordered_json(c.order[q + 1]) : ordered_json())
                << c.name;
        }
    }
}

TEST(AcademyCatalogue, LoadingPrefersTheCompiledTableAndLogsAnUnreadableFile) {
    TempDir dir;
    const ordered_json compiled_list = ordered_json::array({{{"lesson_id", "only"}}});
    // The compiled table may be a bare list of lessons. It carries no version or threshold, so the
    // results below are the defaults 1 and 0.
    const academy::CatalogueLoad from_list = academy::load_academy_lessons(&compiled_list, dir / "missing.json");
    EXPECT_EQ(ids(from_list.document), std::vector<std::string>{"only"});
    EXPECT_EQ(from_list.document["version"], 1);
    EXPECT_EQ(from_list.document["endpoint_threshold"], 0);

    const academy::CatalogueLoad missing = academy::load_academy_lessons(nullptr, dir / "missing.json");
    // A file that does not exist is an ordinary state: the placeholders are used and nothing is
    // logged.
    EXPECT_FALSE(missing.log_line);
    EXPECT_EQ(ids(missing.document).size(), 9u);

    // Valid JSON, but a list at the top of a file is not accepted as the compiled list is: the
    // lesson x is lost and the placeholders come back, again without a log line.
    write_file(dir / "list.json", R"([{"lesson_id": "x"}])");
    const academy::CatalogueLoad top_list = academy::load_academy_lessons(nullptr, dir / "list.json");
    EXPECT_FALSE(top_list.log_line);
    EXPECT_EQ(ids(top_list.document).size(), 9u);

    // The first text is valid JSON behind a UTF-8 byte order mark. nlohmann's parser skips such a
    // mark on its own, so the loader has to refuse it explicitly for this case to hold. The second
    // has a stray comma.
    for (const char* bytes : {"\xEF\xBB\xBF{\"lessons\": [{\"lesson_id\": \"x\"}]}", "{\"lessons\": [,]}"}) {
        write_file(dir / "bad.json", bytes);
        const academy::CatalogueLoad bad = academy::load_academy_lessons(nullptr, dir / "bad.json");
        ASSERT_TRUE(bad.log_line) << bytes;
        // Only the fixed start is compared, because the rest of the message depends on the error.
        EXPECT_TRUE(bad.log_line->starts_with("Failed to load academy lessons config, using defaults: ")) << *bad.log_line;
        EXPECT_EQ(ids(bad.document).size(), 9u);
    }
}

TEST(AcademyCatalogue, LookUpByIdTrimsButKeepsLetterCase) {
    const ordered_json document = normalized({{"lessons", {{{"lesson_id", "lesson_02"}, {"title", "Two"}}}}});
    const ordered_json* found = academy::get_academy_lesson_by_id(document, "  lesson_02 ");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["title"], "Two");
    // An id that is blank after trimming, or null, finds nothing, and the result is a null
    // pointer, not an exception.
    for (const ordered_json& id : {ordered_json("LESSON_02"), ordered_json(""), ordered_json("  "), ordered_json()}) {
        EXPECT_EQ(academy::get_academy_lesson_by_id(document, id), nullptr) << id.dump();
    }
}

}  // namespace
