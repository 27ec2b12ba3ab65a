// The shader patch inspection over real game folders: dwrite.dll images written byte by byte
// (good, cut short, lying), the manifest's two readings, installed.log, the verdict over every
// combination of the three sources, and the text messages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/log_capture.h"
#include "fixtures/pe_file.h"
#include "fixtures/temp_dir.h"
#include "services/session/csp_status.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
using quelvar::testing::LogCapture;
using quelvar::testing::make_pe;
using quelvar::testing::make_pe_with_version;
using quelvar::testing::pe_layout;
using quelvar::testing::PeLayout;
using quelvar::testing::PeOptions;
using quelvar::testing::put_u16;
using quelvar::testing::put_u32;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using session::CspStatus;
using session::CspTextReading;
using session::PeVersion;

// The offset in the file of the first byte behind the version block: the section's start, plus the
// block's place in it, plus the block's size. A reader that has seen this many bytes has all it
// needs.
constexpr std::size_t kVersionInfoEnd = PeLayout::rsrc + PeLayout::version_info + PeLayout::version_info_size;

// ---------------------------------------------------------------- the PE reader

TEST(CspPeVersion, ReadsTheFileVersionOfGoodImages) {
    struct Case {
        PeVersion version;
        bool pe32_plus;
    };
    // The last row builds a PE32 image instead of PE32+. Its optional header is shorter, so the
    // data directories lie elsewhere and the reader has to go by the header's kind.
    const Case cases[] = {
        {{0, 3, 0, 0}, true},
        {{0, 2, 99, 7}, true},
        {{65535, 1, 65535, 2}, true},  // parts at the top of their 16 bits stay apart
        {{1, 0, 0, 0}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(session::dotted_version(c.version));
        PeOptions options;
        std::copy(c.version.begin(), c.version.end(), options.version);
        options.pe32_plus = c.pe32_plus;
        const std::string image = make_pe(options);
        const session::PeVersionReading reading = session::read_pe_version(image);
        EXPECT_EQ(reading.version, c.version) << reading.error;
        write_file(dir / "dwrite.dll", image);
        EXPECT_EQ(session::_get_pe_file_version(dir / "dwrite.dll"), c.version);
    }
}

// Every prefix of the image that ends before the version block does fails; from there on the
// version reads, whatever padding is missing after it.
TEST(CspPeVersion, EveryCutInsideWhatIsReadFailsAndNoneAfterIt) {
    const std::string image = make_pe_with_version(0, 3, 1, 9);
    ASSERT_GT(image.size(), kVersionInfoEnd);
    // The bound is inclusive, so the last round reads the uncut image; the first reads no bytes at
    // all, which must end in an error text as well.
    for (std::size_t size = 0; size <= image.size(); ++size) {
        const session::PeVersionReading reading = session::read_pe_version(std::string_view(image).substr(0, size));
        if (size < kVersionInfoEnd) {
            EXPECT_FALSE(reading.version) << "cut at " << size;
            EXPECT_FALSE(reading.error.empty()) << "cut at " << size;
        } else {
            EXPECT_EQ(reading.version, (PeVersion{0, 3, 1, 9})) << "cut at " << size;
        }
    }
}

TEST(CspPeVersion, LyingOrMissingPartsGiveNoVersionAndSayWhy) {
    // These offsets let each case damage one field: r is where the resource section starts in the
    // file, v the version block inside it, and section the first header in the section table.
    const PeLayout at = pe_layout();
    const std::size_t r = PeLayout::rsrc;
    // The block's first field is its length. The header takes 6 bytes and the key VS_VERSION_INFO
    // 30, so a length of 36 stops just before the key's terminator. With terminator and padding
    // the fixed value begins at 40 and takes 52 bytes, up to 92, so a length of 80 ends inside it.
    const std::size_t v = r + PeLayout::version_info;
    const std::size_t section = at.section_table;
    struct Case {
        const char* name;
        std::function<void(std::string&)> lie;
        const char* error;
    };
    // Offset 16 of a section header holds the size of the data and 20 its place in the file. In a
    // resource directory, offsets 12 and 14 count the named and the numbered entries. The first
    // entry begins at 16 with its id, followed at 20 by an offset whose top bit marks a further
    // directory. So 0xFFFF named entries plus one numbered make 65536, a sum that must not be kept
    // in 16 bits, and 0x80FFFFFF is a directory far beyond the section.
    const Case cases[] = {
        {"not an executable", [](std::string& b) { b[0] = 'X'; }, "no MZ signature"},
        {"PE header past the end", [](std::string& b) { put_u32(b, PeLayout::lfanew_field, 0xFFFFFFF0u); },
         "no PE signature"},
        {"PE header at the DOS header", [](std::string& b) { put_u32(b, PeLayout::lfanew_field, 0); },
         "no PE signature"},
        {"unknown optional header", [](std::string& b) { put_u16(b, PeLayout::optional_header, 0x107); },
         "unknown optional header kind"},
        {"too few data directories", [&](std::string& b) { put_u32(b, at.data_directory_count_field, 2); },
         "no resource directory"},
        {"optional header too short for the directories",
         [](std::string& b) { put_u16(b, PeLayout::optional_size_field, 16); }, "no resource directory"},
        {"section table past the end", [](std::string& b) { put_u16(b, PeLayout::optional_size_field, 0xFFFF); },
         "the section table lies past the end"},
        {"absurd section count", [](std::string& b) { put_u16(b, PeLayout::section_count_field, 0xFFFF); },
         "claims 65535 sections"},
        {"no resource directory", [&](std::string& b) { put_u32(b, at.resource_directory_entry, 0); },
         "no resource directory"},
        {"resources in no section", [&](std::string& b) { put_u32(b, at.resource_directory_entry, 0x5000); },
         "lies in no section"},
        {"section data past the end", [&](std::string& b) { put_u32(b, section + 20, 0xFFFFFF00u); },
         "past the end of the file"},
        {"section shorter than its tree", [&](std::string& b) { put_u32(b, section + 16, 0x20); },
         "runs past its section"},
        {"absurd entry count", [&](std::string& b) { put_u16(b, r + 12, 0xFFFF); }, "claims 65536 entries"},
        {"entries past the section", [&](std::string& b) { put_u16(b, r + 14, 4000); }, "runs past its section"},
        {"no version type", [&](std::string& b) { put_u32(b, r + 16, 3); }, "no version resource"},
        {"type entry holds data", [&](std::string& b) { put_u32(b, r + 20, PeLayout::name_directory); },
         "data where a directory belongs"},
        {"type entry points far away", [&](std::string& b) { put_u32(b, r + 20, 0x80FFFFFFu); }, "lies in no section"},
        {"no names under the type", [&](std::string& b) { put_u16(b, r + PeLayout::name_directory + 14, 0); },
         "no version resource"},
        // Loops: a level that points back up ends at the third level, which must hold data.
        {"type entry points at the root", [&](std::string& b) { put_u32(b, r + 20, 0x80000000u); },
         "directory where data belongs"},
        {"name entry points at itself",
         [&](std::string& b) { put_u32(b, r + PeLayout::name_directory + 20, 0x80000000u | PeLayout::name_directory); },
         "directory where data belongs"},
        {"language entry points at the root",
         [&](std::string& b) { put_u32(b, r + PeLayout::language_directory + 20, 0x80000000u); },
         "directory where data belongs"},
        {"data in no section", [&](std::string& b) { put_u32(b, r + PeLayout::data_entry, 0); }, "lies in no section"},
        {"data longer than its section", [&](std::string& b) { put_u32(b, r + PeLayout::data_entry + 4, 0xFFFFFFFFu); },
         "runs past its section"},
        {"data too short", [&](std::string& b) { put_u32(b, r + PeLayout::data_entry + 4, 4); }, "too short"},
        {"block longer than its data", [&](std::string& b) { put_u16(b, v, 0xFFFF); }, "does not fit its resource"},
        {"block key without its end", [&](std::string& b) { put_u16(b, v, 36); }, "key has no end"},
        {"block without a value", [&](std::string& b) { put_u16(b, v + 2, 0); }, "no fixed file information"},
        {"block ends inside the value", [&](std::string& b) { put_u16(b, v, 80); }, "no fixed file information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh image, so one lie cannot cover up another.
        std::string image = make_pe_with_version(0, 3, 0, 0);
        c.lie(image);
        const session::PeVersionReading reading = session::read_pe_version(image);
        EXPECT_FALSE(reading.version);
        EXPECT_NE(reading.error.find(c.error), std::string::npos) << reading.error;
    }

    // Here the image is built without resources from the start, whereas the case above only
    // cleared the directory's address; both end in the same message.
    PeOptions bare;
    bare.with_resources = false;
    const session::PeVersionReading reading = session::read_pe_version(make_pe(bare));
    EXPECT_FALSE(reading.version);
    EXPECT_EQ(reading.error, "no resource directory");
}

TEST(CspPeVersion, AFileThatCannotBeReadIsLoggedAtDebugLevel) {
    TempDir dir;
    write_file(dir / "empty.dll", "");
    write_file(dir / "text.dll", "patch");
    LogCapture log;
    // Three kinds of failure: a file with no bytes, one with the wrong first bytes, and one that
    // is not there. The caller gets an empty result for all three, so only the debug line with
    // path and cause tells the first two apart.
    EXPECT_FALSE(session::_get_pe_file_version(dir / "empty.dll"));
    EXPECT_FALSE(session::_get_pe_file_version(dir / "text.dll"));
    EXPECT_FALSE(session::_get_pe_file_version(dir / "missing.dll"));
    EXPECT_TRUE(log.contains("[debug] Failed to read PE version for " + (dir / "empty.dll").string() + ": empty file"));
    EXPECT_TRUE(
        log.contains("[debug] Failed to read PE version for " + (dir / "text.dll").string() + ": no MZ signature"));
    EXPECT_EQ(log.count("Failed to read PE version"), 2u);  // a missing file is no failure
}

TEST(CspPeVersion, OnlyTheFirstThreePartsMeetTheBaseline) {
    const std::pair<PeVersion, bool> cases[] = {
        {{0, 2, 99, 0}, true},     {{0, 2, 65535, 65535}, true}, {{0, 0, 0, 0}, true},  {{0, 3, 0, 0}, false},
        {{0, 3, 0, 65535}, false}, {{0, 3, 1, 0}, false},        {{1, 0, 0, 0}, false}, {{0, 4, 0, 0}, false},
    };
    for (const auto& [version, below] : cases)
        EXPECT_EQ(session::is_below_min_pe_version(version), below) << session::dotted_version(version);
    // Two forms of the same four numbers: the one in parentheses turns up in log lines, the dotted
    // one in what messages show. All four parts are written, even the one the baseline ignores.
    EXPECT_EQ(session::parenthesised_version({0, 2, 99, 1}), "(0, 2, 99, 1)");
    EXPECT_EQ(session::dotted_version({10, 0, 300, 7}), "10.0.300.7");
}

// ---------------------------------------------------------------- text files

TEST(CspDigits, KeepsDecimalDigitsOfAnyScriptAndNothingElse) {
    // Digits are gathered over the whole text and joined, so a separator or words between them do
    // not matter. No digit at all gives an empty result, while 00 gives 0, so a caller can tell
    // the two apart. A number too long for 64 bits stops at INT64_MAX instead of wrapping round.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"4053", 4053},
        {"4,053", 4053},
        {" build 4053 (preview) ", 4053},
        {"\xD9\xA4\xD9\xA0\xD9\xA5\xD9\xA3", 4053},                  // Arabic-Indic digits
        {"\xEF\xBC\x94\xEF\xBC\x90\xEF\xBC\x95\xEF\xBC\x93", 4053},  // full-width digits
        {"\xF0\x9D\x9F\x92"
         "053",
         4053},                          // a mathematical bold four, outside the BMP
        {"4053\xC2\xB2", 4053},          // a superscript two is no decimal digit
        {"\xE2\x91\xA0", std::nullopt},  // nor is a circled one
        {"none", std::nullopt},
        {"", std::nullopt},
        {"00", 0},
        {"99999999999999999999999", INT64_MAX},
    };
    // The bold four is written as two adjacent literals because a hexadecimal escape takes in
    // every hexadecimal digit that follows: joined up, \x92053 would be read as one escape.
    for (const auto& [text, value] : cases) EXPECT_EQ(session::digits_value(text), value) << text;
}

TEST(CspManifest, StrictReadingFirstThenTheLineReading) {
    const std::string cp1251_name = "\xCF\xF0\xE5\xE2\xFC\xFE";  // "Превью" in code page 1251
    // None of the six bytes forms valid UTF-8 with its neighbour, so each turns into one U+FFFD,
    // which takes the three bytes EF BF BD.
    const std::string six_replacements = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        CspTextReading reading;
        // True where the strict reading gives up with an error. Where it merely finds neither key,
        // as with a lower-case header, the line reading takes over without a debug line, and this
        // stays false.
        bool strict_reading_fails;
    };
    // The two readings treat comments differently, and the build shows which one was used. The
    // strict one keeps everything behind the equals sign, so "4053 ; 2023" yields 40532023. A
    // stray line makes it fail, and the line reading, which cuts comments, gets 4053 from the same
    // value. With a byte-order mark neither reading recognises the header, so the result is empty.
    const Case cases[] = {
        {"plain", "[VERSION]\nSHADERS_PATCH=0.2.4\nSHADERS_PATCH_BUILD=4053\n", {"0.2.4", 4053}, false},
        {"keys in any case, blanks around",
         "[VERSION]\nshaders_patch : 0.2.4\nShaders_Patch_Build = 4053  \n",
         {"0.2.4", 4053},
         false},
        {"an indented key line continues the value above",
         "[VERSION]\nSHADERS_PATCH=0.2.4\n  SHADERS_PATCH_BUILD=4053\n",
         {"0.2.4\nSHADERS_PATCH_BUILD=4053", 0},
         false},
        {"CR LF", "[VERSION]\r\nSHADERS_PATCH=0.2.4\r\nSHADERS_PATCH_BUILD=4053\r\n", {"0.2.4", 4053}, false},
        {"lower-case header found by the line reading",
         "[version]\nSHADERS_PATCH=0.2.4\nSHADERS_PATCH_BUILD=4053\n",
         {"0.2.4", 4053},
         false},
        {"stray line fails the strict reading",
         "[VERSION]\nSHADERS_PATCH=0.2.4\nstray words\nSHADERS_PATCH_BUILD=4053 ; 2023\n",
         {"0.2.4", 4053},
         true},
        {"a comment's digits join the build in the strict reading",
         "[VERSION]\nSHADERS_PATCH=0.2.4 ; preview\nSHADERS_PATCH_BUILD=4053 ; 2023\n",
         {"0.2.4 ; preview", 40532023},
         false},
        {"thousands separator", "[VERSION]\nSHADERS_PATCH_BUILD=4,053\n", {std::nullopt, 4053}, false},
        {"byte-order mark before the header",
         "\xEF\xBB\xBF[VERSION]\nSHADERS_PATCH=0.2.4\nSHADERS_PATCH_BUILD=4053\n",
         {std::nullopt, 0},
         true},
        {"Windows-1251 bytes",
         "[VERSION]\r\nSHADERS_PATCH=0.2.4 " + cp1251_name + "\r\nSHADERS_PATCH_BUILD=4053\r\n",
         {"0.2.4 " + six_replacements, 4053},
         false},
        {"empty version is a version", "[VERSION]\nSHADERS_PATCH=\n", {"", 0}, false},
        {"section without the keys",
         "[VERSION]\nOTHER=1\n[PATCH]\nSHADERS_PATCH_BUILD=4053\n",
         {std::nullopt, 0},
         false},
        {"a zero build gives nothing", "[VERSION]\nSHADERS_PATCH_BUILD=00\n", {std::nullopt, 0}, false},
        {"later key wins",
         "[VERSION]\nSHADERS_PATCH_BUILD=100\nSHADERS_PATCH_BUILD=4053\n",
         {std::nullopt, 4053},
         false},
        {"repeated section merges",
         "[VERSION]\nSHADERS_PATCH=0.2\n[OTHER]\nA=1\n[VERSION]\nSHADERS_PATCH_BUILD=4053\n",
         {"0.2", 4053},
         false},
        {"continued value", "[VERSION]\nSHADERS_PATCH_BUILD=40\n   53\n", {std::nullopt, 4053}, false},
        {"text after the header's bracket", "[VERSION] main\nSHADERS_PATCH_BUILD=4053\n", {std::nullopt, 4053}, false},
        {"percent is plain text", "[VERSION]\nSHADERS_PATCH=0.2.4 %(x)s 100%\n", {"0.2.4 %(x)s 100%", 0}, false},
        {"no section", "", {std::nullopt, 0}, false},
        // The line reading: comments cut, empty values, later lines and sections, spaced headers.
        {"key before any section", "SHADERS_PATCH_BUILD=9999\n[ Version ]\nSHADERS_PATCH=0.3 # x\n", {"0.3", 0}, true},
        {"line reading cuts at ';' then '#'",
         "[version]\nSHADERS_PATCH = 0.2.4 # note ; more\nSHADERS_PATCH_BUILD = 4053 # 77\n",
         {"0.2.4", 4053},
         false},
        {"line reading: empty version, build kept when a line has no digits",
         "x\n[VERSION]\nSHADERS_PATCH=0.1\nSHADERS_PATCH_BUILD=3000\n[other]\nSHADERS_PATCH=9\n[version]\n"
         "SHADERS_PATCH=\nSHADERS_PATCH_BUILD=n/a\n",
         {std::nullopt, 3000},
         true},
    };
    // In the line reading an empty version clears the earlier one, while a build without digits
    // leaves it standing: 3000 survives n/a. Both comment signs are cut, so "0.2.4 # note ; more"
    // becomes 0.2.4. Keys outside the version section are passed over, so the 9999 before any
    // header does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(session::parse_manifest_text(c.text, "the manifest"), c.reading);
        EXPECT_EQ(log.contains("[debug] ConfigParser failed for the manifest, trying line parser: "),
                  c.strict_reading_fails)
            << log.text();
        EXPECT_FALSE(log.contains("Error parsing CSP manifest"));
    }
}

TEST(CspInstalledLog, VersionAndBuildLinesUntilBothAreKnown) {
    // The scan stops once both values are known, so the later 9.9 and 9999 change nothing, and in
    // the build-first row the second build is not reached. Until then a later line replaces an
    // earlier one: a bare "version:" clears 0.2. A build line without digits leaves 3000 in place.
    // The line heads are matched in exact case and need their colon, and a byte-order mark hides
    // the first line but not the second.
    const std::pair<std::string, CspTextReading> cases[] = {
        {"version: 0.2.4\nbuild: 4053\n", {"0.2.4", 4053}},
        {"  version:   0.2.4 preview  \r\n\tbuild: 4,053\r\n", {"0.2.4 preview", 4053}},
        {"Version: 0.2.4\nbuild: 4053\n", {std::nullopt, 4053}},
        {"version: 0.2.4\nbuild: 4053\nversion: 9.9\nbuild: 9999\n", {"0.2.4", 4053}},
        {"build: 4053\nversion: 0.3\nbuild: 1\n", {"0.3", 4053}},
        {"build: 3000\nbuild: n/a\n", {std::nullopt, 3000}},
        {"version: 0.2\nversion:\nbuild: 10\n", {std::nullopt, 10}},
        {"\xEF\xBB\xBFversion: 0.2.4\nbuild: 4053\n", {std::nullopt, 4053}},
        {"installed at: c:\\games\nbuild 4053\nversion 0.3\n", {std::nullopt, 0}},
        {"version: 0.2 \xFF\n", {"0.2 \xEF\xBF\xBD", 0}},
        {"", {std::nullopt, 0}},
    };
    for (const auto& [text, reading] : cases) EXPECT_EQ(session::parse_installed_log_text(text), reading) << text;
}

TEST(CspTextFiles, FilesThatCannotBeReadGiveNothingWithTheirDebugLines) {
    TempDir dir;
    // A folder under a file's name exists but cannot be read as text, which brings out the error
    // path without touching permissions.
    fs::create_directories(dir / "manifest.ini");
    fs::create_directories(dir / "installed.log");
    LogCapture log;
    EXPECT_EQ(session::_parse_manifest(dir / "manifest.ini"), CspTextReading{});
    EXPECT_EQ(session::_parse_installed_log(dir / "installed.log"), CspTextReading{});
    // The manifest leaves two lines, one when the strict reading fails and one when the line
    // reading fails on the same path; installed.log has a single reading and leaves one.
    EXPECT_TRUE(
        log.contains("[debug] ConfigParser failed for " + (dir / "manifest.ini").string() + ", trying line parser: "));
    EXPECT_TRUE(log.contains("[debug] Error parsing CSP manifest at " + (dir / "manifest.ini").string() + ": "));
    EXPECT_TRUE(log.contains("[debug] Error parsing CSP installed.log at " + (dir / "installed.log").string() + ": "));

    write_file(dir / "ok.ini", "[VERSION]\r\nSHADERS_PATCH=0.2.4\r\nSHADERS_PATCH_BUILD=4053\r\n");
    write_file(dir / "ok.log", "version: 0.2.4\nbuild: 4053\n");
    EXPECT_EQ(session::_parse_manifest(dir / "ok.ini"), (CspTextReading{"0.2.4", 4053}));
    EXPECT_EQ(session::_parse_installed_log(dir / "ok.log"), (CspTextReading{"0.2.4", 4053}));
}

// ---------------------------------------------------------------- the verdict

struct GameFiles {
    std::optional<std::string> dll;       // dwrite.dll's bytes; nothing: no file
    std::optional<std::string> manifest;  // extension/config/data_manifest.ini
    std::optional<std::string> log;       // extension/installed.log
};

std::string pe(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d = 0) {
    return make_pe_with_version(a, b, c, d);
}
// An empty argument leaves the key out altogether, which differs from a key with an empty value.
// The case that needs the latter adds the line SHADERS_PATCH= itself.
std::string manifest(std::string_view version, std::string_view build) {
    std::string text = "[VERSION]\n";
    if (!version.empty()) text += "SHADERS_PATCH=" + std::string(version) + "\n";
    if (!build.empty()) text += "SHADERS_PATCH_BUILD=" + std::string(build) + "\n";
    return text;
}
// Unlike the manifest helper, this writes both lines in any case, so an empty build gives a build
// line without digits, which reads as 0.
std::string installed_log(std::string_view version, std::string_view build) {
    return "version: " + std::string(version) + "\nbuild: " + std::string(build) + "\n";
}

TEST(CspStatusVerdict, EveryCombinationOfTheThreeSources) {
    // Has the first signature but too little behind it to yield a version, so the patch counts as
    // present while its PE version stays unknown.
    const std::string no_pe = "MZ but nothing more";
    const PeVersion low{0, 2, 99, 0};
    const PeVersion ok{0, 3, 0, 5};
    const std::string low_pe = pe(0, 2, 99);
    const std::string ok_pe = pe(0, 3, 0, 5);
    struct Case {
        const char* name;
        GameFiles files;
        CspStatus status;
        std::string display;
        std::string line;  // the info or warning line written, empty for none
    };
    // Sources are weighed in order. A missing dwrite.dll ends the matter; a PE version below 0.3.0
    // makes the patch outdated whatever the texts say. Then a manifest build above zero decides,
    // with the border at 4053: 4052 is outdated. A manifest without a build leaves it to a good PE
    // version, even with 9999 in installed.log. Without a manifest, installed.log decides if its
    // build meets the baseline, while a low one yields to a good PE version.
    const Case cases[] = {
        {"no dwrite.dll, text files ignored",
         {std::nullopt, manifest("0.3", "4053"), installed_log("0.3", "4053")},
         CspStatus::missing(),
         "not_installed",
         ""},
        {"veto: high text build shows the PE version",
         {low_pe, manifest("0.3.0", "4053"), std::nullopt},
         {true, "0.2.99.0", 0, true, "pe_header", low},
         "0.2.99.0",
         "[info] CSP binary veto engaged: dwrite.dll PE (0, 2, 99, 0) < (0, 3, 0) (manifest_build=4053, "
         "reported_ver=0.2.99.0)"},
        {"veto: the log's build when the manifest has none",
         {low_pe, manifest("0.3.0", ""), installed_log("0.2", "4100")},
         {true, "0.2.99.0", 0, true, "pe_header", low},
         "0.2.99.0",
         "(manifest_build=0, reported_ver=0.2.99.0)"},
        {"veto: low text build keeps the text",
         {low_pe, manifest("0.2.5", "3000"), installed_log("0.1", "4100")},
         {true, "0.2.5", 3000, true, "pe_header", low},
         "0.2.5 (build 3000)",
         "(manifest_build=3000, reported_ver=0.2.5)"},
        {"veto: an empty manifest version gives way to the log's",
         {low_pe, manifest("", "100") + "SHADERS_PATCH=\n", installed_log("0.1", "")},
         {true, "0.1", 100, true, "pe_header", low},
         "0.1 (build 100)",
         "(manifest_build=100, reported_ver=0.1)"},
        {"veto: only installed.log",
         {low_pe, std::nullopt, installed_log("0.2.4", "3500")},
         {true, "0.2.4", 3500, true, "pe_header", low},
         "0.2.4 (build 3500)",
         "(manifest_build=0, reported_ver=0.2.4)"},
        {"veto: no text files",
         {low_pe, std::nullopt, std::nullopt},
         {true, "0.2.99.0", 0, true, "pe_header", low},
         "0.2.99.0",
         "(manifest_build=0, reported_ver=0.2.99.0)"},
        {"manifest meets the baseline",
         {ok_pe, manifest("0.3.0", "4053"), installed_log("0.1", "1")},
         {true, "0.3.0", 4053, false, "manifest", ok},
         "0.3.0 (build 4053)",
         ""},
        {"manifest meets it without a PE version",
         {no_pe, manifest("", "4100"), std::nullopt},
         {true, std::nullopt, 4100, false, "manifest", std::nullopt},
         "build 4100",
         ""},
        {"low manifest build outranks a good PE",
         {pe(0, 3, 1), manifest("0.3.1", "4052"), installed_log("x", "9999")},
         {true, "0.3.1", 4052, true, "manifest", PeVersion{0, 3, 1, 0}},
         "0.3.1 (build 4052)",
         ""},
        {"low manifest build without a PE version",
         {no_pe, manifest("0.1", "1"), std::nullopt},
         {true, "0.1", 1, true, "manifest", std::nullopt},
         "0.1 (build 1)",
         ""},
        {"manifest without a build, PE good",
         {ok_pe, manifest("0.3.0-preview", ""), installed_log("x", "9999")},
         {true, "0.3.0-preview", 0, false, "pe_header", ok},
         "0.3.0-preview",
         "[warning] CSP manifest build unparsed, accepted via PE >= 0.3.0: (0, 3, 0, 5)"},
        {"manifest without a build, no PE version",
         {no_pe, manifest("0.3.0", "none"), std::nullopt},
         {true, "0.3.0", 0, true, "unknown", std::nullopt},
         "0.3.0",
         ""},
        {"installed.log meets the baseline",
         {ok_pe, std::nullopt, installed_log("0.3.0", "4053")},
         {true, "0.3.0", 4053, false, "installed_log", ok},
         "0.3.0 (build 4053)",
         ""},
        {"installed.log meets it without a PE version",
         {no_pe, std::nullopt, installed_log("0.3.0", "5000")},
         {true, "0.3.0", 5000, false, "installed_log", std::nullopt},
         "0.3.0 (build 5000)",
         ""},
        {"stale installed.log under a good PE",
         {pe(1, 0, 0), std::nullopt, installed_log("0.1", "100")},
         {true, std::nullopt, 0, false, "pe_header", PeVersion{1, 0, 0, 0}},
         "1.0.0.0",
         "[info] CSP installed.log has stale build 100, overridden by PE binary >= 0.3.0: (1, 0, 0, 0)"},
        {"low installed.log without a PE version",
         {no_pe, std::nullopt, installed_log("0.1", "100")},
         {true, "0.1", 100, true, "installed_log", std::nullopt},
         "0.1 (build 100)",
         ""},
        {"only a good PE",
         {ok_pe, std::nullopt, std::nullopt},
         {true, std::nullopt, 0, false, "pe_header", ok},
         "0.3.0.5",
         ""},
        {"only a dwrite.dll without a version",
         {no_pe, std::nullopt, std::nullopt},
         {true, std::nullopt, 0, true, "unknown", std::nullopt},
         "unknown",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir game;
        if (c.files.dll) write_file(game / "dwrite.dll", *c.files.dll);
        if (c.files.manifest) write_file(game / "extension" / "config" / "data_manifest.ini", *c.files.manifest);
        if (c.files.log) write_file(game / "extension" / "installed.log", *c.files.log);
        // At info level the debug lines about unreadable files stay out, so the counts below cover
        // the lines that explain a verdict.
        LogCapture log(spdlog::level::info);
        const CspStatus status = session::get_csp_status(game.path());
        EXPECT_EQ(status, c.status) << status.detection_source << " " << status.version.value_or("<none>") << " "
                                    << status.build;
        EXPECT_EQ(status.display_version(), c.display);
        if (c.line.empty()) {
            EXPECT_EQ(log.count("CSP "), 0u) << log.text();
        } else {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
            EXPECT_EQ(log.count("CSP "), 1u) << log.text();
        }
    }
}

TEST(CspStatusVerdict, FolderNamesMatchWithoutRegardToCaseAndOnlyAFileCounts) {
    TempDir game;
    write_file(game / "DWrite.DLL", make_pe_with_version(0, 3, 0, 0));
    write_file(game / "Extension" / "Config" / "Data_Manifest.INI", manifest("0.3.0", "4100"));
    // Each part of the path differs in case from the name looked for, folders included; on a
    // case-sensitive file system a direct lookup would find none of them.
    EXPECT_EQ(session::get_csp_status(game.path()),
              CspStatus(true, "0.3.0", 4100, false, "manifest", PeVersion{0, 3, 0, 0}));

    TempDir folder_dll;
    // The installed.log speaks for a build of 5000, yet without a real dwrite.dll file the patch
    // counts as not installed.
    fs::create_directories(folder_dll / "dwrite.dll");
    write_file(folder_dll / "extension" / "installed.log", installed_log("0.3", "5000"));
    EXPECT_EQ(session::get_csp_status(folder_dll.path()), CspStatus::missing());

    // An empty path and a path to nowhere give the same result as a folder without the patch, with
    // no error raised.
    EXPECT_EQ(session::get_csp_status({}), CspStatus::missing());
    EXPECT_EQ(session::get_csp_status(game / "no such folder"), CspStatus::missing());
}

// A change on disk shows at the next call: nothing is remembered between calls.
TEST(CspStatusVerdict, EachCallReadsTheFolderAfresh) {
    TempDir game;
    write_file(game / "dwrite.dll", make_pe_with_version(0, 2, 0, 0));
    EXPECT_TRUE(session::get_csp_status(game.path()).is_outdated);
    // The path stays the same and only the content changes, so a result remembered by path would
    // show up as still outdated.
    write_file(game / "dwrite.dll", make_pe_with_version(0, 3, 0, 0));
    EXPECT_FALSE(session::get_csp_status(game.path()).is_outdated);
    fs::remove(game / "dwrite.dll");
    EXPECT_FALSE(session::get_csp_status(game.path()).installed);
}

TEST(CspStatusDisplay, FirstMatchingFormWins) {
    // The build is added only when the version does not name it already, as "build 4053" or
    // "(4053)". The closing bracket matters: (40530) contains the digits 4053 but is another
    // number, so the build is still added. An empty version counts as none; then the build is
    // shown, then the PE version, and with nothing known the word unknown. The second row has
    // version and build filled in, yet the installed flag comes first.
    const std::pair<CspStatus, std::string> cases[] = {
        {CspStatus::missing(), "not_installed"},
        {{false, "0.3", 5000, false, "missing"}, "not_installed"},
        {{true, "0.2.4", 4053, true, "manifest"}, "0.2.4 (build 4053)"},
        {{true, "0.2.4 build 4053", 4053, false, "manifest"}, "0.2.4 build 4053"},
        {{true, "0.2.4 (4053)", 4053, false, "manifest"}, "0.2.4 (4053)"},
        {{true, "0.2.4 (build 4053)", 4053, false, "manifest"}, "0.2.4 (build 4053)"},
        {{true, "0.2.4 (40530)", 4053, false, "manifest"}, "0.2.4 (40530) (build 4053)"},
        {{true, std::nullopt, 4053, false, "manifest"}, "build 4053"},
        {{true, "", 4053, false, "manifest"}, "build 4053"},
        {{true, "0.3", 0, false, "manifest", PeVersion{0, 3, 0, 1}}, "0.3"},
        {{true, "", 0, false, "pe_header", PeVersion{0, 3, 0, 1}}, "0.3.0.1"},
        {{true, std::nullopt, 0, true, "unknown"}, "unknown"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(status.display_version(), text);
}

}  // namespace
