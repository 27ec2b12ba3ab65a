// The game's UI files as mods write them: numbers as text, units, commas, broken JSON,
// stray bytes; and the length rule every reader shares.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fixtures/temp_dir.h"
#include "services/content/metadata.h"
#include "services/content/text.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Ill-formed bytes vanish without a replacement mark, and the character after them survives: E9
// announces a three-byte character, yet the exclamation mark that follows it in the Latin-1 row is
// kept. The overlong, surrogate and above-range rows have the right byte pattern but encode
// forbidden values, so checking lead and continuation bytes alone would let them through.
TEST(ContentText, DropsWhatIsNotUtf8AndKeepsWhatIs) {
    struct Case {
        const char* label;
        std::string bytes;
        bool valid;
        std::string kept;  // decode_lenient_text
    };
    // Some literals are split because a hex escape takes in as many hex digits as follow it.
    // Written as one literal, the b after \x82 would become part of the escape.
    const std::vector<Case> cases = {
        {"ASCII", "plain", true, "plain"},
        {"two, three and four byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81", true,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81"},
        {"lone Latin-1 byte", "caf\xE9!", false, "caf!"},
        {"truncated sequence keeps the next character",
         "a\xE2\x82"
         "b",
         false, "ab"},
        {"overlong form",
         "\xC0\xAF"
         "x",
         false, "x"},
        {"encoded surrogate",
         "\xED\xA0\x80"
         "x",
         false, "x"},
        {"above U+10FFFF",
         "\xF4\x90\x80\x80"
         "x",
         false, "x"},
        {"sequence cut at the end", "x\xF0\x9F\x8F", false, "x"},
        {"byte-order mark and line ends",
         "\xEF\xBB\xBF"
         "a\r\nb\rc\n",
         true, "a\nb\nc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The mark is stripped by hand for the validity check, while decode_lenient_text gets the
        // raw bytes and has to remove it itself. The decoder also turns CRLF and a lone CR into
        // one LF each.
        EXPECT_EQ(content::is_valid_utf8(content::strip_utf8_bom(c.bytes)), c.valid);
        EXPECT_EQ(content::decode_lenient_text(c.bytes), c.kept);
    }
}

// A number below 100 counts as kilometres and is multiplied by 1000; from 100 up it counts as
// metres already. The boundary rows fix this: 99.9 gives 99900 and 100 stays 100. The result is
// text, and an empty text means no usable length, which covers zero, null, booleans and text
// without digits.
TEST(ContentTrackLength, TurnsAnyLengthValueIntoWholeMetres) {
    struct Case {
        ordered_json raw;
        const char* metres;
    };
    // A comma is read as a decimal point and the number ends before a second point, so 1,234.5
    // becomes 1.234 and then 1234 metres, while 123,456 is 123.456 and gives 123. Unit words and
    // the minus sign are ignored: 3.2 miles gives 3200 and -5 gives 5000. Halves round to the even
    // neighbour: 2500.5 gives 2500, 2501.5 gives 2502, and 0.0005, half a metre, rounds to 0 and
    // so to the empty text. Four hundred digits exceed the range of a double and end up empty too.
    const std::vector<Case> cases = {
        {"5793", "5793"},
        {"5.793", "5793"},
        {"5.8 km", "5800"},
        {"5,793", "5793"},
        {"3.2 miles", "3200"},
        {"-5", "5000"},
        {"1 234", "1234"},
        {"123,456", "123"},
        {"1,234.5", "1234"},
        {"1.234.5", "1234"},
        {"99.9", "99900"},
        {"100", "100"},
        {"0.1", "100"},
        {"5.", "5000"},
        {".5", "500"},
        {"2500.5", "2500"},
        {"2501.5", "2502"},
        {"0.0015", "2"},
        {"0.0005", ""},
        {"0.0004", ""},
        {"0", ""},
        {"abc", ""},
        {".", ""},
        {"", ""},
        {5793, "5793"},
        {5.793, "5793"},
        {2500.5, "2500"},
        {1e-05, ""},
        {1e16, "10000000000000000"},
        {true, ""},
        {false, ""},
        {nullptr, ""},
        {std::string(400, '1'), ""},
        {ordered_json::array({5793}), "5793"},
    };
    for (const auto& c : cases) {
        // The dump keeps the quotes of a text, so a failing row shows whether it was the text 5793
        // or the number 5793.
        SCOPED_TRACE(c.raw.dump());
        EXPECT_EQ(content::normalize_track_length_m(c.raw), c.metres);
    }
}

// Both getters parse the file as JSON first and fall back to text patterns when that fails. Pit
// boxes are passed on as trimmed text with no number rule applied, whereas the length goes through
// the metre rule.
TEST(ContentTrackFields, ReadPitBoxesAndLengthFromJsonOrThePatterns) {
    struct Case {
        const char* label;
        std::optional<std::string> file;  // nothing: no file
        const char* pitboxes;
        const char* length;
    };
    // The same value can differ by route: 24.5 pit boxes stay 24.5 in valid JSON, but the pattern
    // stops at the point and gives 24. The patterns match these keys in their exact case only. A
    // valid root that is a list gives nothing, although its text contains both keys.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "", ""},
        {"numbers", R"({"pitboxes": 24, "length": 5793})", "24", "5793"},
        {"texts with blanks and units", R"({"pitboxes": " 24 ", "length": "5.8 km"})", "24", "5800"},
        {"pit boxes with words stay whole", R"({"pitboxes": "24 boxes"})", "24 boxes", ""},
        {"fraction of a pit box", R"({"pitboxes": 24.5})", "24.5", ""},
        {"null pit boxes", R"({"pitboxes": null, "length": null})", "", ""},
        {"zero and empty length", R"({"pitboxes": "", "length": 0})", "", ""},
        {"empty length text", R"({"length": ""})", "", ""},
        {"root is a list", R"([{"pitboxes": 24, "length": 5793}])", "", ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"pitboxes\": 12, \"length\": \"2,1\"}", "12", "2100"},
        {"broken JSON through the patterns", "{\"pitboxes\": \"24\", \"length\": \"5,8 km\",", "24", "5800"},
        {"broken JSON, unquoted fraction", "{\"pitboxes\": 24.5, \"length\": 4200 m", "24", "4200"},
        {"broken JSON, keys in another case", "{\"Pitboxes\": 24, \"Length\": 4200", "", ""},
        {"empty file", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // The file is written only when the case has one, so an absent file and an empty file are
        // tested apart.
        if (c.file) write_file(dir / "ui_track.json", *c.file);
        EXPECT_EQ(content::get_track_pitboxes(dir / "ui_track.json"), c.pitboxes);
        EXPECT_EQ(content::get_track_length(dir / "ui_track.json"), c.length);
    }
    TempDir dir;
    // A folder under the file's name must give empty values like a missing file, not an exception.
    make_dir(dir / "ui_track.json");
    EXPECT_EQ(content::get_track_pitboxes(dir / "ui_track.json"), "");
    EXPECT_EQ(content::get_track_length(dir / "ui_track.json"), "");
}

// Valid JSON decides alone: a missing key, a null or a list root gives the default without a
// pattern search. The patterns run only when strict parsing fails, and they find quoted texts
// under keys in any case, so an unquoted 12 in a broken file is not found.
TEST(ContentUiValue, ReadsOneKeyStrictlyWithThePatternAsFallback) {
    struct Case {
        const char* label;
        std::optional<std::string> file;
        const char* key;
        const char* value;
        const char* author;   // get_ui_author with its default "Mod"
        const char* version;  // get_ui_version with the default "none"
    };
    // A raw tab in a string is illegal in strict JSON, so that row goes through the patterns: the
    // quoted name is found, the unquoted version 3 is not. Numbers are printed from the parsed
    // value, which turns 1.10 into 1.1 but keeps 1.0. A blank author is an empty value for the
    // general getter, while get_ui_author replaces it with its default.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "name", "DEF", "Mod", "none"},
        {"texts trimmed", R"({"name": " Car ", "author": " Me ", "version": " 1.2 "})", "name", "Car", "Me", "1.2"},
        {"numbers as text", R"({"name": 2, "version": 1.2})", "name", "2", "Mod", "1.2"},
        {"whole real keeps its point", R"({"version": 1.0, "name": 1.10})", "name", "1.1", "Mod", "1.0"},
        {"zero version", R"({"version": 0})", "version", "0", "Mod", "0"},
        {"booleans", R"({"name": true, "version": false})", "name", "True", "Mod", "False"},
        {"null takes the default", R"({"name": null, "version": null})", "name", "DEF", "Mod", "none"},
        {"missing key takes the default", R"({"other": 1})", "name", "DEF", "Mod", "none"},
        {"empty author takes the default", R"({"author": "  "})", "author", "", "Mod", "none"},
        {"valid root that is not a record", R"(["name", "x"])", "name", "DEF", "Mod", "none"},
        {"broken: key in any case", "{\"Name\": \" Found \", \"AUTHOR\": \"Me\", \"Version\": \"2\"", "name", "Found",
         "Me", "2"},
        {"broken: no match", "{\"name\": 12,", "name", "DEF", "Mod", "none"},
        {"tab inside a string is not strict JSON", "{\"name\": \"Tab\there\", \"version\": 3}", "name", "Tab\there",
         "Mod", "none"},
        {"invalid bytes dropped", "{\"name\": \"Caf\xE9 Racer\"}", "name", "Caf Racer", "Mod", "none"},
        {"empty file", "", "name", "DEF", "Mod", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // The file is stored in another case than the one asked for below, so each row with a file
        // also checks that the name is looked up without regard to case.
        if (c.file) write_file(dir / "UI_Car.JSON", *c.file);
        EXPECT_EQ(content::get_ui_json_value(dir.path(), "ui_car.json", c.key, "DEF"), c.value);
        EXPECT_EQ(content::get_ui_author(dir.path(), "ui_car.json"), c.author);
        EXPECT_EQ(content::get_ui_version(dir.path(), "ui_car.json", "none"), c.version);
    }
}

// Unlike get_ui_json_value, this getter neither trims nor converts to text, and a stored null is
// returned as null instead of the default. Its pattern for broken files wants the key in exact
// case.
TEST(ContentUiValue, RealNameKeepsTheStoredValue) {
    struct Case {
        const char* label;
        std::optional<std::string> file;
        // Held as JSON because the type is part of the result: 12 must come back as a number and
        // null as null.
        ordered_json name;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "DEF"},
        {"untrimmed text", R"({"name": " Car "})", " Car "},
        {"number stays a number", R"({"name": 12})", 12},
        {"null stays null", R"({"name": null})", nullptr},
        {"missing key", R"({"other": 1})", "DEF"},
        {"broken: exact case only", "{\"Name\": \"Car\",", "DEF"},
        {"broken: capture untrimmed", "{\"name\": \" Car \",", " Car "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        if (c.file) write_file(dir / "ui_car.json", *c.file);
        EXPECT_EQ(content::get_real_name(dir.path(), "ui_car.json", "DEF"), c.name);
    }
}

// This reader has its own rules, so results differ from the single-value getters: a tab inside a
// string still parses, zero, false and null count as absent, and a list root is searched instead
// of being refused.
TEST(ContentCarUiMetadata, TakesEveryFieldFromOneRead) {
    struct Case {
        const char* label;
        std::string file;
        const char* name;
        const char* version;
        const char* author;
        ordered_json specs;
        // False also covers the valid list root, whose name is found although raw stays empty.
        bool raw;  // the document was parsed
    };
    // In a broken file the key case matters for name but not for version or bhp, and a blank
    // author stays empty instead of becoming Mod. Specs found by pattern are texts cut at the
    // first character that is no part of the number, so a weight of 1,250 kg gives 1. They are
    // gathered from any depth, as the top-level weight of 900 shows.
    const std::vector<Case> cases = {
        {"valid",
         R"({"name": " Car ", "version": "1.2", "author": "Me", "specs": {"bhp": 300, "weight": "1,250 kg"}})",
         "Car",
         "1.2",
         "Me",
         {{"bhp", 300}, {"weight", "1,250 kg"}},
         true},
        {"blank author and number version", R"({"name": "Car", "version": 1.2, "author": "  "})", "Car", "1.2", "Mod",
         ordered_json::object(), true},
        {"zero and null count as absent", R"({"name": 0, "version": null, "author": false, "specs": []})", "", "",
         "Mod", ordered_json::object(), true},
        {"tab inside a string is accepted", "{\"name\": \"Tab\there\", \"version\": \"1\"}", "Tab\there", "1", "Mod",
         ordered_json::object(), true},
        {"byte-order mark and CRLF", "\xEF\xBB\xBF{\r\n\"name\": \"Car\"\r\n}", "Car", "", "Mod",
         ordered_json::object(), true},
        {"broken: patterns per field",
         "{\"Name\": \"Wrong\", \"name\": \"Right\", \"VERSION\": \"2\", \"author\": \"  \", \"specs\": {\"pwratio\": "
         "2.5, "
         "\"weight\": \"1,250 kg\", \"BHP\": \"500\"\n",
         "Right",
         "2",
         "",
         {{"pwratio", "2.5"}, {"weight", "1"}, {"bhp", "500"}},
         false},
        {"broken: nothing found", "{ not json", "", "", "Mod", ordered_json::object(), false},
        {"broken: first match wins, even nested",
         "{\"extra\": {\"name\": \"Nested\"}, \"name\": \"Top\", \"weight\": 900\n}}",
         "Nested",
         "",
         "Mod",
         {{"weight", "900"}},
         false},
        {"valid list root is searched", R"([{"name": "InList", "author": "Listed"}])", "InList", "", "Listed",
         ordered_json::object(), false},
        {"empty file", "", "", "", "Mod", ordered_json::object(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_file(dir / "car/ui/ui_car.json", c.file);
        const auto car = content::read_car_ui_metadata(dir / "car/ui/ui_car.json");
        EXPECT_EQ(car.name, c.name);
        EXPECT_EQ(car.version, c.version);
        EXPECT_EQ(car.author, c.author);
        // ordered_json objects compare in key order, so the expected specs must list their keys in
        // the order the reader adds them.
        EXPECT_EQ(car.specs, c.specs);
        EXPECT_EQ(!car.raw.empty(), c.raw);
    }
}

// The reader accepts a car folder or its ui folder, finds the latter in any case, and prefers a
// file lying directly in the given folder over one in a ui folder below it.
TEST(ContentCarUiMetadata, ResolvesTheFileFromACarOrUiFolder) {
    TempDir dir;
    write_file(dir / "car/UI/ui_car.json", R"({"name": "Through UI"})");
    write_file(dir / "direct/ui_car.json", R"({"name": "Direct"})");
    write_file(dir / "direct/ui/ui_car.json", R"({"name": "Nested"})");
    make_dir(dir / "folder_named_like_the_file/ui_car.json");
    // A pipe named like the file must not block the reader.
    make_dir(dir / "pipe");
    // Asserted because without the pipe the row would pass as a folder with no file and prove
    // nothing.
    ASSERT_EQ(::mkfifo((dir / "pipe/ui_car.json").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char* name;
    };
    const std::vector<Case> cases = {
        {dir / "car", "Through UI"},
        {dir / "car/UI", "Through UI"},
        {dir / "direct", "Direct"},
        {dir / "folder_named_like_the_file", ""},
        {dir / "pipe", ""},
        {dir / "absent", ""},
        {fs::path(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto car = content::read_car_ui_metadata(c.path);
        EXPECT_EQ(car.name, c.name);
        // When nothing can be read, the author default must still be filled in.
        if (c.name[0] == '\0') {
            EXPECT_EQ(car.author, "Mod");
        }
    }
}

// Broken track files are stricter than broken car files: the author default applies, but keys in
// another case are not found. Pit boxes of 0 count as absent here.
TEST(ContentTrackUiMetadata, TakesEveryFieldFromOneRead) {
    struct Case {
        const char* label;
        std::string file;
        const char* name;
        const char* author;
        const char* pitboxes;
        const char* length;
        bool raw;
    };
    const std::vector<Case> cases = {
        {"valid", R"({"name": "Ring", "author": "Me", "pitboxes": 24.5, "length": "5.8 km"})", "Ring", "Me", "24.5",
         "5800", true},
        {"zero pit boxes and length", R"({"name": "Ring", "pitboxes": 0, "length": 0})", "Ring", "Mod", "", "", true},
        {"broken", "{\"name\": \"Ring\", \"pitboxes\": 24.5, \"length\": \"5,8 km\"", "Ring", "Mod", "24", "5800",
         false},
        {"broken, keys in another case", "{\"Name\": \"Ring\", \"Pitboxes\": 24, \"Length\": 5000", "", "Mod", "", "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_file(dir / "ui/gp/ui_track.json", c.file);
        // The file path and its folder must give the same result.
        for (const fs::path& path : {dir / "ui/gp/ui_track.json", dir / "ui/gp"}) {
            const auto track = content::read_track_ui_metadata(path);
            EXPECT_EQ(track.name, c.name);
            EXPECT_EQ(track.author, c.author);
            EXPECT_EQ(track.pitboxes, c.pitboxes);
            EXPECT_EQ(track.length, c.length);
            // An empty object would also look unparsed to this check, so a valid case needs at
            // least one key.
            EXPECT_EQ(!track.raw.empty(), c.raw);
        }
    }
    // A track folder is not searched for ui/ui_track.json.
    TempDir dir;
    write_file(dir / "track/ui/ui_track.json", R"({"name": "Ring"})");
    EXPECT_EQ(content::read_track_ui_metadata(dir / "track").name, "");
    EXPECT_EQ(content::read_track_ui_metadata(dir / "track/ui").name, "Ring");
}

}  // namespace
