// The stand-in registry over real files: what a reader gets from good, odd and damaged files,
// and what a write leaves on disk, a failed one included.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/atomic_file_seam.h"
#include "core/values.h"
#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using platform::RegistryValue;
using quelvar::testing::LogCapture;
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// The raw string keeps both backslashes, so the JSON text holds an escaped pair and the parsed key
// holds one: HKCU\Software\Valve\Steam. The first key mixes readable values with JSON types that
// must read as nothing. Huge is 2^64 - 1, which is valid JSON but above the largest signed 64-bit
// number, and Broken has a text where an object of values belongs.
const std::string kSteam = R"({
    "HKCU\\Software\\Valve\\Steam": {"SteamExe": "/games/steam/steam.exe", "SteamPath": "/games/steam",
                                     "RunningAppID": 0, "Negative": -7, "Real": 1.5, "Flag": true,
                                     "Nothing": null, "List": [1], "Map": {}, "Huge": 18446744073709551615},
    "HKCU\\Software\\Valve\\Steam\\ActiveProcess": {"pid": 1234, "ActiveUser": 5678},
    "HKCU\\Software\\Broken": "not a key"
})";

struct ReadCase {
    const char* name;
    // An empty string is not the same as nothing here: it still creates a file, one of zero bytes.
    std::optional<std::string> file;  // nothing: no file at all
    const char* key;
    const char* value;
    std::optional<RegistryValue> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReadCase. Without it a failure report would dump the raw bytes of the struct instead of the
// case name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PlatformRegistryRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PlatformRegistryRead, AnswersTextsAndWholeNumbersOnly) {
    const auto& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "registry.json";
    // The path is passed to the reader either way, so the NoFile case asks for a file in a folder
    // that exists but is empty.
    if (c.file) write_file(file, *c.file);
    // Both sides are optionals, so this one comparison covers presence, type and content: the
    // number 5678 does not equal the text "5678", and std::nullopt matches only an answer without
    // a value.
    EXPECT_EQ(platform::read_registry_value(c.key, c.value, file), c.expected);
}

// The names end up in the test names, so they must be unique and made of letters, digits or
// underscores. CutShort keeps the first half of the text, which leaves the outer object unclosed.
// ListAtTop is valid JSON with the right key inside, but under a list instead of an object. In
// BrokenUtf8 the byte 0xFF can never occur in UTF-8, although the braces and quotes around it are
// well formed.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformRegistryRead,
    ::testing::Values(
        ReadCase{"Text", kSteam, "HKCU\\Software\\Valve\\Steam", "SteamExe", RegistryValue("/games/steam/steam.exe")},
        ReadCase{"Integer", kSteam, "HKCU\\Software\\Valve\\Steam\\ActiveProcess", "ActiveUser",
                 RegistryValue(std::int64_t{5678})},
        ReadCase{"Zero", kSteam, "HKCU\\Software\\Valve\\Steam", "RunningAppID", RegistryValue(std::int64_t{0})},
        ReadCase{"Negative", kSteam, "HKCU\\Software\\Valve\\Steam", "Negative", RegistryValue(std::int64_t{-7})},
        ReadCase{"KeyAndNameInOtherCase", kSteam, "hkcu\\SOFTWARE\\valve\\steam\\activeprocess", "ACTIVEUSER",
                 RegistryValue(std::int64_t{5678})},
        ReadCase{"MissingValue", kSteam, "HKCU\\Software\\Valve\\Steam", "InstallPath", std::nullopt},
        ReadCase{"MissingKey", kSteam, "HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath", std::nullopt},
        ReadCase{"ParentKeyHoldsNoChildValues", kSteam, "HKCU\\Software\\Valve", "SteamExe", std::nullopt},
        ReadCase{"Real", kSteam, "HKCU\\Software\\Valve\\Steam", "Real", std::nullopt},
        ReadCase{"Boolean", kSteam, "HKCU\\Software\\Valve\\Steam", "Flag", std::nullopt},
        ReadCase{"Null", kSteam, "HKCU\\Software\\Valve\\Steam", "Nothing", std::nullopt},
        ReadCase{"List", kSteam, "HKCU\\Software\\Valve\\Steam", "List", std::nullopt},
        ReadCase{"Map", kSteam, "HKCU\\Software\\Valve\\Steam", "Map", std::nullopt},
        ReadCase{"BeyondWholeNumberRange", kSteam, "HKCU\\Software\\Valve\\Steam", "Huge", std::nullopt},
        ReadCase{"KeyThatIsNoKey", kSteam, "HKCU\\Software\\Broken", "x", std::nullopt},
        ReadCase{"NoFile", std::nullopt, "HKCU\\Software\\Valve\\Steam", "SteamExe", std::nullopt},
        ReadCase{"EmptyFile", "", "HKCU\\Software\\Valve\\Steam", "SteamExe", std::nullopt},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF" + kSteam, "HKCU\\Software\\Valve\\Steam", "SteamExe", std::nullopt},
        ReadCase{"CutShort", kSteam.substr(0, kSteam.size() / 2), "HKCU\\Software\\Valve\\Steam", "SteamExe",
                 std::nullopt},
        ReadCase{"ListAtTop", "[{\"HKCU\\\\Software\\\\Valve\\\\Steam\": {\"SteamExe\": \"x\"}}]",
                 "HKCU\\Software\\Valve\\Steam", "SteamExe", std::nullopt},
        ReadCase{"BrokenUtf8", "{\"K\": {\"V\": \"\xff\"}}", "K", "V", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// This is a plain TEST next to the parameterised suite of the same name. The parameterised cases
// run under the Platform/ prefix, so a filter for one group does not select the other.
TEST(PlatformRegistryRead, AFolderInPlaceOfTheFileIsNoValue) {
    TempDir dir;
    // A folder passes a bare existence check, and on Linux it can even be opened for reading; only
    // the read itself fails. The reader has to turn that into no value as well.
    fs::create_directories(dir / "registry.json");
    EXPECT_EQ(platform::read_registry_value("K", "V", dir / "registry.json"), std::nullopt);
}

struct PathCase {
    const char* name;
    std::optional<std::string> registry_env;
    std::optional<std::string> xdg;
    const char* expected;  // with "<home>" for the home folder
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PlatformRegistryFile : public ::testing::TestWithParam<PathCase> {};

TEST_P(PlatformRegistryFile, ComesFromTheEnvironment) {
    const auto& c = GetParam();
    // HOME is fixed so that the expected paths can be written out in full and do not depend on who
    // runs the test.
    ScopedEnv env{{"QUELVAR_REGISTRY_FILE", c.registry_env}, {"XDG_CONFIG_HOME", c.xdg}, {"HOME", "/home/racer"}};
    std::string expected = c.expected;
    EXPECT_EQ(platform::registry_file(), fs::path(expected));
}

// The order is the chosen file, then XDG_CONFIG_HOME, then .config under HOME. An empty choice
// falls through to the next step, and so does a relative XDG_CONFIG_HOME: "cfg" gives
// /home/racer/.config/quelvar/registry.json, not a path below the current folder.
INSTANTIATE_TEST_SUITE_P(Platform, PlatformRegistryFile,
                         ::testing::Values(PathCase{"Chosen", "/tmp/reg/steam.json", "/cfg", "/tmp/reg/steam.json"},
                                           PathCase{"ConfigHome", std::nullopt, "/cfg", "/cfg/quelvar/registry.json"},
                                           PathCase{"EmptyChoiceIsNone", "", "/cfg", "/cfg/quelvar/registry.json"},
                                           PathCase{"HomeConfig", std::nullopt, std::nullopt,
                                                    "/home/racer/.config/quelvar/registry.json"},
                                           PathCase{"RelativeConfigHomeIgnored", std::nullopt, "cfg",
                                                    "/home/racer/.config/quelvar/registry.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformRegistryFile, ReadsAndWritesTheChosenFileByDefault) {
    TempDir dir;
    const fs::path file = dir / "chosen/registry.json";
    ScopedEnv env{{"QUELVAR_REGISTRY_FILE", file.string()}};
    // No file is passed here or in the read below, so both calls must work out the path from the
    // environment themselves. The "chosen" folder does not exist yet, so the write has to create
    // it.
    ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Valve\\Steam", "SteamPath", "/s"));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(platform::read_registry_value("HKCU\\Software\\Valve\\Steam", "SteamPath"), RegistryValue("/s"));
}

TEST(PlatformRegistryWrite, CreatesTheFileAndItsFolder) {
    TempDir dir;
    const fs::path file = dir / "a/b/registry.json";
    ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Valve\\Steam\\ActiveProcess", "ActiveUser",
                                               std::int64_t{42}, file));
    // This pins the layout on disk: four spaces per level and no line break at the end. Four
    // backslashes in this literal are two in the file and one in the key.
    EXPECT_EQ(read_file(file),
              "{\n    \"HKCU\\\\Software\\\\Valve\\\\Steam\\\\ActiveProcess\": {\n"
              "        \"ActiveUser\": 42\n    }\n}");
    EXPECT_EQ(platform::read_registry_value("HKCU\\Software\\Valve\\Steam\\ActiveProcess", "ActiveUser", file),
              RegistryValue(std::int64_t{42}));
}

TEST(PlatformRegistryWrite, KeepsEveryOtherValueAndTheSpellingAlreadyThere) {
    TempDir dir;
    const fs::path file = dir / "registry.json";
    write_file(file, kSteam);
    // Another spelling of a key and value already there: the file keeps its own.
    ASSERT_TRUE(platform::write_registry_value("hkcu\\software\\valve\\steam\\activeprocess", "activeuser",
                                               std::string("0"), file));
    // SteamExe was a text and becomes a number, so a write may change the type of a value and not
    // just its content.
    ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Valve\\Steam", "SteamExe", std::int64_t{3}, file));
    // The text stored under this key cannot hold values, so the write replaces it with an object
    // that holds just the new one.
    ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Broken", "Now", std::int64_t{1}, file));

    // The expectation starts from the same text and changes three entries, so anything else the
    // writer dropped or altered, such as Real, Nothing or Huge, shows up as a difference.
    auto expected = *quelvar::values::parse_json_text(kSteam, quelvar::values::Bom::Reject);
    // This uses the file's own spelling. Had the write added a second key in lower case, the
    // comparison below would fail.
    expected["HKCU\\Software\\Valve\\Steam\\ActiveProcess"]["ActiveUser"] = "0";
    expected["HKCU\\Software\\Valve\\Steam"]["SteamExe"] = 3;
    // The nested braces are a list of name and value pairs, which nlohmann::json turns into the
    // object {"Now": 1}.
    expected["HKCU\\Software\\Broken"] = {{"Now", 1}};
    const auto written = quelvar::values::parse_json_text(read_file(file), quelvar::values::Bom::Reject);
    // The parse result is dereferenced from here on, so the test must stop if the written file
    // does not parse.
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, expected);
    // Members keep their places.
    EXPECT_EQ(written->begin().key(), "HKCU\\Software\\Valve\\Steam");
    // Sorted members would fail both position checks: Broken comes before Valve in the alphabet,
    // and Flag before SteamExe.
    EXPECT_EQ(written->at("HKCU\\Software\\Valve\\Steam").begin().key(), "SteamExe");
}

TEST(PlatformRegistryWrite, MovesADamagedFileAsideBeforeStartingAfresh) {
    // Three kinds of damage: JSON that breaks off, valid JSON whose top is a list, and an empty
    // object behind a byte order mark.
    for (const std::string& damaged : {std::string("{\"K\": "), std::string("[]"), std::string("\xEF\xBB\xBF{}")}) {
        // A new folder for each round, so that the .invalid file of one round cannot satisfy the
        // check of the next.
        TempDir dir;
        const fs::path file = dir / "registry.json";
        write_file(file, damaged);
        LogCapture log;
        ASSERT_TRUE(platform::write_registry_value("K", "V", std::int64_t{1}, file));
        EXPECT_EQ(read_file(dir / "registry.json.invalid"), damaged);
        EXPECT_EQ(platform::read_registry_value("K", "V", file), RegistryValue(std::int64_t{1}));
        EXPECT_TRUE(log.contains("was damaged; kept as " + (dir / "registry.json.invalid").string()));
    }
}

TEST(PlatformRegistryWrite, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "registry.json";
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        // Written again in each round, so that every failure point starts from the same whole
        // file.
        write_file(file, kSteam);
        LogCapture log;
        // Starts as true, so that the false expected below can only come from the call.
        bool written = true;
        {
            // The failure lasts only for this block. It must be over before the file is read back,
            // or the check itself could run into it.
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            written = platform::write_registry_value("HKCU\\Software\\Valve\\Steam", "SteamExe", "x", file);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(read_file(file), kSteam);
        EXPECT_TRUE(log.contains(point.words)) << log.text();
    }
}

TEST(PlatformRegistryWrite, AFileThatCannotBeReadIsNeverReplaced) {
    TempDir dir;
    const fs::path file = dir / "registry.json";
    write_file(file, kSteam);
    bool written = true;
    {
        // Only reads of this one file fail; its content stays valid throughout.
        quelvar::files::testing::ScopedWriteFailure failing(
            quelvar::files::testing::FailurePlan::reads_fail().only_for(file));
        written = platform::write_registry_value("K", "V", std::int64_t{1}, file);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(file), kSteam);
    // Unreadable is not the same as damaged: a damaged file is moved aside and replaced, while
    // this one must stay where it is, because nobody knows what it holds.
    EXPECT_FALSE(fs::exists(dir / "registry.json.invalid"));
}

}  // namespace
