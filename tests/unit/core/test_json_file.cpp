// The text a JSON file is written with, against the size its reader takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_file.h"
#include "core/values.h"
#include "fixtures/temp_dir.h"

namespace json_file_test {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::files::json_file_text;

// There are three outcomes, tried in order: the indented text if it fits, the compact text if only
// that fits, otherwise no text and an error. The limit is inclusive and counts the trailer
// together with the JSON.
TEST(JsonFileText, IndentedWhileItFitsThenCompactThenNothing) {
    const ordered_json record = {{"locale", "de"}, {"list", {1, 2, 3}}};
    const std::string indented = record.dump(2);
    const std::string compact = record.dump();
    struct Case {
        const char* what;
        int indent;
        std::uintmax_t limit;
        std::string trailer;
        std::optional<std::string> expected;
    };
    // The indented record is 57 bytes long and the compact one 30. A limit of 57 keeps the
    // indentation, but a one-byte trailer makes 58, so the compact form with its trailer, 31
    // bytes, is expected instead.
    const std::vector<Case> cases = {
        {"room to spare", 2, 1 << 20, "", indented},
        {"indented exactly at the limit", 2, indented.size(), "", indented},
        {"indented one byte past it", 2, indented.size() - 1, "", compact},
        {"the trailer counts", 2, indented.size(), "\n", compact + "\n"},
        {"compact exactly at the limit", 2, compact.size(), "", compact},
        {"compact asked for", -1, 1 << 20, "", compact},
        {"compact one byte past it", 2, compact.size() - 1, "", std::nullopt},
        {"compact with the trailer past it", 2, compact.size(), "\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quelvar::files::JsonFileText text = json_file_text(record, c.indent, c.limit, c.trailer);
        EXPECT_EQ(text.text, c.expected);
        // A refusal has to name the limit in digits: with the limit one below the 30 compact
        // bytes, the message must contain 29.
        if (!c.expected) {
            EXPECT_NE(text.error.find(std::to_string(c.limit)), std::string::npos) << text.error;
        }
    }
}

TEST(JsonFileText, NothingFitsAndTheOldFileStaysWhole) {
    quelvar::testing::TempDir dir;
    const fs::path file = dir / "record.json";
    quelvar::testing::write_file(file, "old");
    const ordered_json record = {{"locale", "de"}};
    // Even the compact form of this record takes 15 bytes, so with a limit of 4 neither layout
    // fits and the write must fail.
    const quelvar::files::WriteOutcome written = quelvar::files::write_json_atomic(file, record, 2, 4);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find(file.string()), std::string::npos) << written.error;
    EXPECT_EQ(quelvar::testing::read_file(file), "old");
    // A refused write must not leave its temporary file beside the target either.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

}  // namespace json_file_test
