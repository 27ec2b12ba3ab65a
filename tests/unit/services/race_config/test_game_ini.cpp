/*
 * Checks two ways of handling the game's INI files. The line editor finds or changes the lines of
 * one key in one section and leaves the other bytes alone, whatever their encoding or line ends;
 * small wrappers use it for weather_fx.ini and video.ini. The race.ini functions instead parse the
 * whole text by stricter rules into a document and write that document out anew, so comments and
 * spacing are lost. Table tests put the file back to a known text before each case, and the
 * failure tests compare the whole folder with what it held before the write.
 */
#include "services/race_config/game_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"

namespace quelvar::race_config {
// GoogleTest finds this by the namespace of its argument, so it has to stay in the namespace of
// IniValue. It prints the flag too, since an empty value may be either found or absent.
void PrintTo(const IniValue& v, std::ostream* out) { *out << "{'" << v.value << "', " << (v.found ? "found" : "absent") << "}"; }
}  // namespace quelvar::race_config

namespace {

namespace fs = std::filesystem;
namespace rc = quelvar::race_config;
namespace ini = quelvar::ini;
using ordered_json = nlohmann::ordered_json;
using quelvar::testing::folder_files;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Null, false, zero and blank text all come out empty, so a setting with no real value looks the
// same whatever its JSON type.
TEST(GameIniNormalize, CleansValuesOfAnyKind) {
    struct Case {
        ordered_json value;
        std::string expected;
    };
    // Blanks around the value go first, then quotes of either kind from both ends until none is
    // left there: "'Pure LCS'" loses the double pair, then the single one. Blanks that were inside
    // the quotes stay, as in " Pure LCS ", and so does a quote in the middle, as in it's. The last
    // case shows that a no-break space counts as a blank.
    const std::vector<Case> cases = {
        {nullptr, ""},
        {false, ""},
        {0, ""},
        {"", ""},
        {"   ", ""},
        {"  'Pure LCS'  ", "Pure LCS"},
        {"\"'Pure LCS'\"", "Pure LCS"},
        {"\"' Pure LCS '\"", " Pure LCS "},
        {"''\"x\"'", "x"},
        {"it's", "it's"},
        {"\"\"", ""},
        {true, "True"},
        {2, "2"},
        {1.5, "1.5"},
        {"\xC2\xA0pure\xC2\xA0", "pure"},
    };
    for (const auto& c : cases) EXPECT_EQ(rc::normalize_ini_value(c.value), c.expected) << c.value.dump();
}

// Section and key are matched without regard to letter case or to blanks around them, in the file
// as well as in the arguments.
TEST(GameIniRead, FindsTheFirstKeyLineOfTheSection) {
    struct Case {
        const char* name;
        std::string text;
        std::string section;
        std::string key;
        rc::IniValue expected;
    };
    // A header followed by a comment is not a header, so the key line below "[BASIC] ; note" still
    // belongs to OTHER; two cases look at the same text from both sides. If the first [BASIC]
    // lacks the key, the search goes on to the next one. In K="a;b" the cut at the semicolon
    // leaves "a with an open quote, and the cleaning then takes that quote off, which gives a.
    const std::vector<Case> cases = {
        {"set by hand, lower-case header", "[basic]\nIMPLEMENTATION = 'Pure LCS' ; set by hand\n", "BASIC",
         "IMPLEMENTATION", {"Pure LCS", true}},
        {"arguments trimmed and folded", "[BASIC]\r\nImplementation=pure\r\n", " basic ", "implementation ",
         {"pure", true}},
        {"commented-out key", "[BASIC]\n;IMPLEMENTATION=pure\n", "BASIC", "IMPLEMENTATION", {"", false}},
        {"header with trailing comment opens nothing", "[OTHER]\n[BASIC] ; note\nIMPLEMENTATION=pure\n", "BASIC",
         "IMPLEMENTATION", {"", false}},
        {"line under such a header stays in the previous section", "[OTHER]\n[BASIC] ; note\nIMPLEMENTATION=pure\n",
         "OTHER", "IMPLEMENTATION", {"pure", true}},
        {"first of two key lines", "[BASIC]\nIMPLEMENTATION=one\nIMPLEMENTATION=two\n", "BASIC", "IMPLEMENTATION",
         {"one", true}},
        {"first of two sections", "[BASIC]\nA=1\n[X]\n[BASIC]\nIMPLEMENTATION=late\n", "BASIC", "IMPLEMENTATION",
         {"late", true}},
        {"key of another section", "[BASIC]\nA=1\n[VIDEO]\nFILTER=x\n", "BASIC", "FILTER", {"", false}},
        {"cut at the first semicolon, quotes or not", "[S]\nK=\"a;b\"\n", "S", "K", {"a", true}},
        {"empty value is found", "[POST_PROCESS]\nFILTER=\n", "POST_PROCESS", "FILTER", {"", true}},
        {"header behind a byte-order mark", "\xEF\xBB\xBF[BASIC]\r\nIMPLEMENTATION=pure\r\n", "BASIC",
         "IMPLEMENTATION", {"pure", true}},
        {"Windows-1252 bytes kept", "[POST_PROCESS]\nFILTER = Caf\xE9 \n", "POST_PROCESS", "FILTER", {"Caf\xE9", true}},
        {"last line without line end", "[S]\nK=v", "S", "K", {"v", true}},
        {"CR line ends", "[S]\rA=1\rK=v\r", "S", "K", {"v", true}},
        {"lines before the first header are the empty section", "K=top\n[S]\nK=v\n", "", "K", {"top", true}},
    };
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    // One file serves all the cases, so each has to write its own text before it reads.
    for (const auto& c : cases) {
        write_file(file, c.text);
        EXPECT_EQ(rc::read_ini_section_value(file, c.section, c.key), c.expected) << c.name;
    }
}

TEST(GameIniRead, WrappersReadTheirFixedKeysAndNeverFail) {
    TempDir dir;
    const fs::path weather_fx = dir / "extension" / "weather_fx.ini";
    const fs::path video = dir / "video.ini";
    // FILTER stands here in another section than BASIC, so the check for an empty result below
    // fails if the wrapper searches the whole file.
    write_file(weather_fx, "[BASIC]\nENABLED=1\nIMPLEMENTATION=\"pure\"\n[POST_PROCESS]\nFILTER=wrong\n");
    write_file(video, "[VIDEO]\nFULLSCREEN=1\n[POST_PROCESS]\nENABLED=1\nFILTER=natural\n");
    EXPECT_EQ(rc::read_weather_fx_implementation(weather_fx), "pure");
    EXPECT_EQ(rc::read_weather_fx_basic_value(weather_fx, "enabled"), "1");
    EXPECT_EQ(rc::read_weather_fx_basic_value(weather_fx, "FILTER"), "");
    // This wrapper keeps the found flag, so a caller can tell an empty filter from a missing one;
    // the weather wrappers return text alone.
    EXPECT_EQ(rc::read_video_post_process_filter(video), (rc::IniValue{"natural", true}));

    fs::create_directories(dir / "a_folder.ini");
    // An empty path, a missing file and a folder in place of a file all read as an absent key,
    // with no exception for the caller to handle.
    for (const fs::path& unreadable : {fs::path(), dir / "missing.ini", dir / "a_folder.ini"}) {
        EXPECT_EQ(rc::read_ini_section_value(unreadable, "BASIC", "IMPLEMENTATION"), rc::IniValue{}) << unreadable;
        EXPECT_EQ(rc::read_weather_fx_implementation(unreadable), "") << unreadable;
    }
}

TEST(GameIniEdit, ChangesOnlyTheKeyLinesOfAnExistingFile) {
    struct Case {
        const char* name;
        std::string before;
        std::optional<std::string> value;  // nothing: remove
        std::string after;
    };
    // A replaced line keeps its CR LF, but a line ending in a bare CR gets LF, and added lines end
    // in LF even in a CR LF file. A missing key goes to the end of its section: with A=1, a blank
    // line and then [NEXT], it lands below the blank line, right above [NEXT]. Where the name
    // occurs in several sections, each is given the key or has it replaced. Removing a key from an
    // absent section still ends an open last line, while removing an absent key from a section
    // that is there changes nothing.
    const std::vector<Case> cases = {
        {"replaced in place, spacing and comment lost", "[BASIC]\nENABLED=1\nIMPLEMENTATION = old ; c\nX=1\n", "pure",
         "[BASIC]\nENABLED=1\nIMPLEMENTATION=pure\nX=1\n"},
        {"CR LF kept on a replaced line", "[BASIC]\r\nIMPLEMENTATION=x\r\nA=1\r\n", "pure",
         "[BASIC]\r\nIMPLEMENTATION=pure\r\nA=1\r\n"},
        {"CR LF file gains an LF line", "[BASIC]\r\nA=1\r\n[OTHER]\r\nB=2\r\n", "pure",
         "[BASIC]\r\nA=1\r\nIMPLEMENTATION=pure\n[OTHER]\r\nB=2\r\n"},
        {"CR LF file gains an LF section", "[OTHER]\r\nB=2\r\n", "pure",
         "[OTHER]\r\nB=2\r\n[BASIC]\nIMPLEMENTATION=pure\n"},
        {"CR line replaced with LF", "[BASIC]\rIMPLEMENTATION=x\rA=1\r", "pure", "[BASIC]\rIMPLEMENTATION=pure\nA=1\r"},
        {"missing key above the next header, after the blank line", "[BASIC]\nA=1\n\n[NEXT]\nB=2\n", "pure",
         "[BASIC]\nA=1\n\nIMPLEMENTATION=pure\n[NEXT]\nB=2\n"},
        {"missing key at the end of an open last line", "[BASIC]\nA=1", "pure", "[BASIC]\nA=1\nIMPLEMENTATION=pure\n"},
        {"missing key under a last header without line end", "[X]\n[BASIC]", "pure", "[X]\n[BASIC]\nIMPLEMENTATION=pure\n"},
        {"missing section after an open last line", "[OTHER]\nB=2", "pure",
         "[OTHER]\nB=2\n[BASIC]\nIMPLEMENTATION=pure\n"},
        {"empty file", "", "pure", "[BASIC]\nIMPLEMENTATION=pure\n"},
        {"both key lines replaced", "[BASIC]\nIMPLEMENTATION=a\nA=1\nIMPLEMENTATION=b\n", "pure",
         "[BASIC]\nIMPLEMENTATION=pure\nA=1\nIMPLEMENTATION=pure\n"},
        {"every section of the name", "[BASIC]\nA=1\n[X]\n[basic]\nimplementation=o\n", "pure",
         "[BASIC]\nA=1\nIMPLEMENTATION=pure\n[X]\n[basic]\nIMPLEMENTATION=pure\n"},
        {"Windows-1252 and broken bytes kept",
         "[BASIC]\n; Caf\xE9 r\xE9glage\nA=\xE9t\xE9\nIMPLEMENTATION=\xFF\xFE\n[\xC3(]\nB=\x80\n", "pure",
         "[BASIC]\n; Caf\xE9 r\xE9glage\nA=\xE9t\xE9\nIMPLEMENTATION=pure\n[\xC3(]\nB=\x80\n"},
        {"commented-out key left, real one added", "[BASIC]\n;IMPLEMENTATION=pure\n", "Pure LCS",
         "[BASIC]\n;IMPLEMENTATION=pure\nIMPLEMENTATION=Pure LCS\n"},
        {"header with trailing comment is no header", "[BASIC] ; note\nIMPLEMENTATION=x\n", "pure",
         "[BASIC] ; note\nIMPLEMENTATION=x\n[BASIC]\nIMPLEMENTATION=pure\n"},
        {"key lines before the first header untouched", "IMPLEMENTATION=top\n[BASIC]\n", "pure",
         "IMPLEMENTATION=top\n[BASIC]\nIMPLEMENTATION=pure\n"},
        {"byte-order mark kept, and the header behind it read", "\xEF\xBB\xBF[BASIC]\r\nIMPLEMENTATION=x\r\n",
         "pure", "\xEF\xBB\xBF[BASIC]\r\nIMPLEMENTATION=pure\r\n"},
        {"removed", "[BASIC]\nA=1\nIMPLEMENTATION=pure\n[X]\n", std::nullopt, "[BASIC]\nA=1\n[X]\n"},
        {"removed twice over", "[BASIC]\nIMPLEMENTATION=a\n[basic]\n implementation = b\r\n", std::nullopt,
         "[BASIC]\n[basic]\n"},
        {"removing an absent key changes nothing", "[BASIC]\nA=1", std::nullopt, "[BASIC]\nA=1"},
        {"removing from an absent section ends the last line", "[X]\nA=1", std::nullopt, "[X]\nA=1\n"},
    };
    TempDir dir;
    const fs::path file = dir / "weather_fx.ini";
    for (const auto& c : cases) {
        write_file(file, c.before);
        // The last argument asks for removal and is true exactly when the case has no value, so
        // the two agree.
        const auto outcome = rc::write_ini_section_value(file, "BASIC", "IMPLEMENTATION", c.value, !c.value.has_value());
        EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.error;
        EXPECT_EQ(read_file(file), c.after) << c.name;
    }
}

TEST(GameIniEdit, MissingFilesAndPaths) {
    TempDir dir;
    const fs::path nested = dir / "cfg" / "extension" / "weather_fx.ini";

    // Removing from a file that is not there creates nothing, not even its folder.
    EXPECT_TRUE(rc::write_weather_fx_implementation(nested, std::nullopt, true).ok);
    // Checks the top folder, not just the file, since folders made on the way would be left behind
    // too.
    EXPECT_FALSE(fs::exists(dir / "cfg"));

    // Setting creates the folders and a file of exactly the header and the key line.
    EXPECT_TRUE(rc::write_ini_section_value(nested, " post_process ", " Filter ", "natural").ok);
    // The blanks around section and key are gone, but their letter case is kept as the caller gave
    // it.
    EXPECT_EQ(read_file(nested), "[post_process]\nFilter=natural\n");

    // An empty path is turned down with a fixed message of its own, before the system has any
    // error to give.
    const auto missing = rc::write_ini_section_value({}, "BASIC", "IMPLEMENTATION", "pure");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "INI config path is missing");

    // A folder where the file should be is the system's error, passed on.
    fs::create_directories(dir / "video.ini");
    // The wording depends on the system, so the test asks just that there is some.
    const auto folder = rc::write_video_post_process_filter(dir / "video.ini", "x");
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.error.empty());
}

TEST(GameIniEdit, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "video.ini";
    const std::string old = "[POST_PROCESS]\r\nFILTER=natural\r\n";
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        // The old text goes back before the failure is armed; under the plan this write could fail
        // too.
        write_file(file, old);
        // Declared outside the inner block so that the result outlives the forced failure, which
        // has to be over before the folder is read for the checks.
        std::optional<rc::IniWriteOutcome> outcome;
        {
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            outcome.emplace(rc::write_video_post_process_filter(file, "pure_lcs"));
        }
        EXPECT_FALSE(outcome->ok);
        EXPECT_NE(outcome->error.find(point.words), std::string::npos) << outcome->error;
        // Compares every file in the folder, so a leftover temporary file shows up as an extra
        // entry, not only a damaged video.ini.
        EXPECT_EQ(folder_files(dir.path()), (std::map<std::string, std::string>{{"video.ini", old}}));
    }
}

TEST(GameIniWeatherMode, MapsModesAndAppliesThem) {
    struct Case {
        std::string mode;
        // Nothing means that the key line is removed, which hands the choice back to the stock
        // weather.
        std::optional<std::string> implementation;
        std::string after;  // weather_fx.ini after applying the mode over kBefore
    };
    const std::string before = "[BASIC]\nENABLED=1\nIMPLEMENTATION=old\n";
    // Modes are trimmed and matched in any letter case, so " PURE_LCS " gives "Pure LCS". The
    // underscore is required: "pure lcs" with a blank is an unknown mode and, like default or an
    // empty one, takes the line out.
    const std::vector<Case> cases = {
        {" PURE_LCS ", "Pure LCS", "[BASIC]\nENABLED=1\nIMPLEMENTATION=Pure LCS\n"},
        {"pure", "pure", "[BASIC]\nENABLED=1\nIMPLEMENTATION=pure\n"},
        {"Pure", "pure", "[BASIC]\nENABLED=1\nIMPLEMENTATION=pure\n"},
        {"default", std::nullopt, "[BASIC]\nENABLED=1\n"},
        {"", std::nullopt, "[BASIC]\nENABLED=1\n"},
        {"pure lcs", std::nullopt, "[BASIC]\nENABLED=1\n"},
    };
    TempDir dir;
    const fs::path file = dir / "extension" / "weather_fx.ini";
    for (const auto& c : cases) {
        EXPECT_EQ(rc::get_weather_fx_implementation_for_mode(c.mode), c.implementation) << c.mode;
        // Needed in every pass, since a mode that removes the line would leave nothing for the
        // next one to replace.
        write_file(file, before);
        EXPECT_TRUE(rc::apply_weather_fx_implementation(file, c.mode).ok) << c.mode;
        EXPECT_EQ(read_file(file), c.after) << c.mode;
    }
    // The stock weather leaves a missing file missing.
    const fs::path absent = dir / "other" / "weather_fx.ini";
    EXPECT_TRUE(rc::apply_weather_fx_implementation(absent, "default").ok);
    EXPECT_FALSE(fs::exists(absent.parent_path()));
}

TEST(GameIniRaceConfig, LoadsTheCommonDialectOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: loads
    };
    // Unlike the line editor, which takes the first of two equal keys or sections, this parser
    // refuses both, though keys that differ in letter case are separate here. Lines count from 1
    // and bytes from 0: "[RACE]" with its line end fills bytes 0 to 6 and "NAME=Jos" bytes 7 to
    // 14, so the broken byte is number 15.
    const std::vector<Case> cases = {
        {"comments, colons, continuation", "; made by hand\n[RACE]\nTRACK = monza ; fast\nCARS: 3\n[LIGHTING]\n"
                                           "__CM_WEATHER_CONTROLLER=pure\n  v=1\n", ""},
        {"duplicate key", "[RACE]\nTRACK=a\nTRACK=b\n", "line 3: key 'TRACK' appears twice in section 'RACE'"},
        {"keys differ by case only", "[RACE]\nTRACK=a\ntrack=b\n", ""},
        {"duplicate section", "[RACE]\n[RACE]\n", "line 2: section 'RACE' appears twice"},
        {"key before any section", "TRACK=a\n", "line 1: a key line before the first section"},
        {"unreadable line", "[RACE]\nwhat\n", "line 2: neither a section, a key line nor a comment: 'what'"},
        {"not UTF-8", "[RACE]\nNAME=Jos\xE9\n", "not UTF-8 at byte 15: invalid continuation byte"},
    };
    TempDir dir;
    const fs::path file = dir / "race.ini";
    for (const auto& c : cases) {
        write_file(file, c.text);
        const auto load = rc::load_race_config(file);
        EXPECT_EQ(load.error, c.error) << c.name;
        EXPECT_EQ(load.ok(), c.error.empty()) << c.name;
        // After an error the document must be empty, so that a caller cannot go on with the half
        // that was read before the bad line.
        if (!c.error.empty()) {
            EXPECT_TRUE(load.document.sections.empty()) << c.name;
        }
    }

    // A missing file, even in a missing folder, is no error but an empty document; a caller that
    // cares about the difference has to check for the file itself.
    const auto missing = rc::load_race_config(dir / "nowhere" / "race.ini");
    EXPECT_TRUE(missing.ok());
    EXPECT_TRUE(missing.document.sections.empty());
}

TEST(GameIniRaceConfig, RewritesTheWholeDocumentPlainly) {
    TempDir dir;
    const fs::path file = dir / "race.ini";
    write_file(file,
               "; generated\r\n[RACE]\r\nTRACK = monza ; fast\r\nCars: 3\r\n\r\n[EMPTY]\r\n[LIGHTING]\r\n"
               "__CM_WEATHER_CONTROLLER=pure\r\nNOTE = first\r\n  second\r\n");
    const auto load = rc::load_race_config(file);
    ASSERT_TRUE(load.ok()) << load.error;
    ini::Document document = load.document;
    // Entries keep the order of the file, so index 0 is the controller key; the change is made in
    // the copy, not in the loaded document.
    document.find("LIGHTING")->entries[0].second = "base";
    ASSERT_TRUE(rc::write_race_config(document, file).ok);
    // The comments and the spacing are gone and the line ends are LF, but the order and letter
    // case of the keys stay. Each section ends with a blank line, the empty one too. The second
    // line of NOTE is written behind a tab, which lets it be read again as a continuation and not
    // as a key line.
    EXPECT_EQ(read_file(file),
              "[RACE]\nTRACK=monza\nCars=3\n\n[EMPTY]\n\n[LIGHTING]\n__CM_WEATHER_CONTROLLER=base\nNOTE=first\n\tsecond\n\n");
    // What was written reads back as the same document.
    const auto again = rc::load_race_config(file);
    ASSERT_TRUE(again.ok()) << again.error;
    // Stops the test here if the count is wrong, because the next line reaches for the third
    // section by index.
    ASSERT_EQ(again.document.sections.size(), 3u);
    EXPECT_EQ(again.document.sections[2].entries, document.sections[2].entries);
}

TEST(GameIniRaceConfig, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "race.ini";
    const std::string old = "[RACE]\nTRACK=monza\n";
    ini::Document document;
    // Holds another track than the old file, so a write that got through in spite of the failure
    // would be seen.
    document.sections.push_back({"RACE", {{"TRACK", "spa"}}});
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        write_file(file, old);
        std::optional<rc::IniWriteOutcome> outcome;
        {
            // The plan covers just the write under test; it ends with this block, before the
            // folder is compared.
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            outcome.emplace(rc::write_race_config(document, file));
        }
        EXPECT_FALSE(outcome->ok);
        EXPECT_NE(outcome->error.find(point.words), std::string::npos) << outcome->error;
        EXPECT_EQ(folder_files(dir.path()), (std::map<std::string, std::string>{{"race.ini", old}}));
    }
}

}  // namespace
