// In-place row updates of the user's list: which rows match, the columns written, the exact
// answers, and a failed write leaving the file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "core/atomic_file_seam.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/whitelist/update.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// The UTF-8 byte-order mark that the updated files start with. It has to stay above kList, which
// is built from it during the same initialisation in order of definition.
const std::string kBom = "\xEF\xBB\xBF";
// The car's name holds a comma, so its quotes must survive a rewrite. ks_ring has two layouts and
// shares "gp" with another track, which shows whether a match looks at both the ID and the layout.
const std::string kList = kBom +
                          "Type,ID,Name,ID_layout,Exclude\r\n"
                          "car,Abarth500,\"Abarth, 500\",,\r\n"
                          "track,ks_ring,Ring GP,gp,\r\n"
                          "track,ks_ring,Ring Short,Short,\r\n"
                          "track,other,Other,gp,\r\n"
                          "weather,3_clear,Clear,,\r\n";

TEST(WhitelistRowUpdate, MatchesByCaseFreeIdentityAndWritesTheListForm) {
    struct Case {
        const char* label;
        const char* type;
        const char* id;
        const char* layout;
        // ordered_json keeps the keys as inserted, which the order of appended columns depends on;
        // a sorted object would put no_night before no_snow.
        ordered_json updates;
        std::string expected;  // the file afterwards
        int count;             // rows updated, as the log line says
    };
    // Matching ignores case and outer blanks, but the file keeps its own spelling of the ID. A
    // column already in the header stays in its place, while a new one goes to the end and is
    // empty in the rows that did not match. The values true and 1 are written as True and 1.
    const std::vector<Case> cases = {
        {"car, any case and blanks, layout ignored",
         " CAR ",
         " abarth500 ",
         "whatever",
         {{"Exclude", "TRUE"}},
         kBom + "Type,ID,Name,ID_layout,Exclude\r\ncar,Abarth500,\"Abarth, 500\",,TRUE\r\n"
                "track,ks_ring,Ring GP,gp,\r\ntrack,ks_ring,Ring Short,Short,\r\ntrack,other,Other,gp,\r\n"
                "weather,3_clear,Clear,,\r\n",
         1},
        {"track without a layout: every layout of it",
         "track",
         "KS_RING",
         "",
         {{"no_rain", "TRUE"}},
         kBom + "Type,ID,Name,ID_layout,Exclude,no_rain\r\ncar,Abarth500,\"Abarth, 500\",,,\r\n"
                "track,ks_ring,Ring GP,gp,,TRUE\r\ntrack,ks_ring,Ring Short,Short,,TRUE\r\ntrack,other,Other,gp,,\r\n"
                "weather,3_clear,Clear,,,\r\n",
         2},
        {"track layout in another case, appended columns in the record's order, non-text value",
         "track",
         "ks_ring",
         " short ",
         {{"no_snow", true}, {"Exclude", "TRUE"}, {"no_night", 1}},
         kBom + "Type,ID,Name,ID_layout,Exclude,no_snow,no_night\r\ncar,Abarth500,\"Abarth, 500\",,,,\r\n"
                "track,ks_ring,Ring GP,gp,,,\r\ntrack,ks_ring,Ring Short,Short,TRUE,True,1\r\n"
                "track,other,Other,gp,,,\r\nweather,3_clear,Clear,,,,\r\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path file = dir / "custom_whitelist.csv";
        write_file(file, kList);
        quelvar::testing::LogCapture log;
        const auto result = whitelist::update_custom_whitelist_row(file, c.type, c.id, c.updates, c.layout);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(read_file(file), c.expected);
        EXPECT_FALSE(fs::exists(dir / "custom_whitelist.csv.tmp"));
        // The log line repeats the type and ID as the caller gave them, so the first case expects
        // " CAR : abarth500 " with its blanks.
        EXPECT_TRUE(log.contains("content_service: update_custom_whitelist_row: updated " + std::to_string(c.count) +
                                 " row(s) for " + c.type + ":" + c.id + " in " + file.string()));
    }
}

TEST(WhitelistRowUpdate, HandEditedFilesComeBackInTheWrittenForm) {
    struct Case {
        const char* label;
        std::string before;
        std::string after;
    };
    // The whole file is rewritten, not just the matching row, so the line for car b changes its
    // line ending too. "car,a" has two of four fields and becomes "car,a,,TRUE".
    const std::vector<Case> cases = {
        {"short line filled with empty fields, BOM added, LF becomes CRLF", "Type,ID,Name,Exclude\ncar,a\ncar,b,B,\n",
         kBom + "Type,ID,Name,Exclude\r\ncar,a,,TRUE\r\ncar,b,B,\r\n"},
        {"quoted line break and quotes kept, blank line dropped",
         kBom + "Type,ID,Name,Exclude\r\ncar,a,\"two\r\nlines\",\r\n\r\ncar,b,\"say \"\"hi\"\"\",\r\n",
         kBom + "Type,ID,Name,Exclude\r\ncar,a,\"two\r\nlines\",TRUE\r\ncar,b,\"say \"\"hi\"\"\",\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path file = dir / "custom_whitelist.csv";
        write_file(file, c.before);
        const auto result = whitelist::update_custom_whitelist_row(file, "car", "a", {{"Exclude", "TRUE"}});
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(read_file(file), c.after);
    }
}

TEST(WhitelistRowUpdate, RefusalsLeaveTheFileUntouched) {
    TempDir dir;
    const fs::path file = dir / "custom_whitelist.csv";
    const ordered_json updates = {{"Exclude", "TRUE"}};

    auto result = whitelist::update_custom_whitelist_row(dir / "absent.csv", "car", "x", updates);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "File missing");
    // An empty path gets the same answer as a file that does not exist.
    result = whitelist::update_custom_whitelist_row({}, "car", "x", updates);
    EXPECT_EQ(result.message, "File missing");

    write_file(file, kList);
    // Type and ID match two rows here, but neither has the layout "night". The message repeats the
    // arguments unchanged, blanks included.
    result = whitelist::update_custom_whitelist_row(file, "Track", " ks_ring ", updates, "night");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Target row not found (Track: ks_ring )");
    EXPECT_EQ(read_file(file), kList);

    // A line longer than the header cannot be written back under it.
    const std::string wide = kBom + "Type,ID\r\ncar,a,extra\r\n";
    write_file(file, wide);
    result = whitelist::update_custom_whitelist_row(file, "car", "a", updates);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "line 2 has more fields than the header");
    EXPECT_EQ(read_file(file), wide);
}

TEST(WhitelistRowUpdate, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "custom_whitelist.csv";
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        // Written anew for each failure point, so every round starts from the full list.
        write_file(file, kList);
        quelvar::testing::LogCapture log;
        // Held in an optional because the result is assigned inside the block below and examined
        // after the planned failure has ended.
        std::optional<whitelist::RowUpdate> result;
        {
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            result.emplace(whitelist::update_custom_whitelist_row(file, "car", "abarth500", {{"Exclude", "TRUE"}}));
        }
        EXPECT_FALSE(result->success);
        EXPECT_NE(result->message.find(point.words), std::string::npos) << result->message;
        EXPECT_EQ(read_file(file), kList);
        EXPECT_TRUE(log.contains("content_service: update_custom_whitelist_row error: " + result->message));
    }
}

TEST(WhitelistRowUpdate, AReadOnlyFolderLeavesTheFileWhole) {
    // Permission bits do not stop root, so the write would succeed and the test would fail for no
    // fault of the code.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const fs::path folder = dir / "user_content";
    fs::create_directories(folder);
    const fs::path file = folder / "custom_whitelist.csv";
    write_file(file, kList);
    // The folder can still be entered and the file read, but no new file can be created in it. The
    // list itself stays writable, so the expected error shows that the update needs to create a
    // file beside it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = whitelist::update_custom_whitelist_row(file, "car", "abarth500", {{"Exclude", "TRUE"}});
    // Restored before the checks, so that the temporary folder can be removed whatever they find.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("Permission denied"), std::string::npos) << result.message;
    EXPECT_EQ(read_file(file), kList);
}

}  // namespace
