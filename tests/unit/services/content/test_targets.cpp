// Weather modes, the rows a scan checks in each mode, and the digests of list files.
#include <gtest/gtest.h>

#include "config/constants.h"
#include "fixtures/temp_dir.h"
#include "services/content/targets.h"
#include "services/progress/crypto.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;
using quelvar::config::DLC_LABELS;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// The raw digest bytes are viewed as characters rather than copied, which holds because the digest
// lives until the return expression is done. Expected values come from here, not from the content
// functions being tested.
std::string sha256_hex(std::string_view bytes) {
    const auto digest = quelvar::progress::sha256(bytes);
    return quelvar::progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// The three keys are present even when blank, so a row without an author has an empty Author
// column rather than none.
ordered_json row(const char* id, const char* author = "", const char* layout = "") {
    return {{"ID", id}, {"Author", author}, {"ID_layout", layout}};
}

// Joining id, layout and author lets one comparison check the order of the rows and which of
// several duplicates was kept: "sol_01||Peter" and "sol_01||Peter Again" differ only in the
// author.
std::vector<std::string> target_ids_of(const std::vector<content::WhitelistRow>& rows) {
    std::vector<std::string> ids;
    for (const auto& r : rows)
        ids.push_back(content::row_text(r, "ID") + "|" + content::row_text(r, "ID_layout") + "|" +
                      content::row_text(r, "Author"));
    return ids;
}

// Trimming covers tabs and line ends, and case is folded, before the mode is compared with "pure"
// and "pure_lcs". A near miss such as "pure-lcs" becomes "default" instead of an error. The
// predicate gives the right answer for raw text, so callers need not normalise first.
TEST(ContentWeatherMode, NormalisesEverythingElseToDefault) {
    struct Case {
        const char* mode;
        const char* normal;
        bool pure;
    };
    const std::vector<Case> cases = {
        {" PURE_LCS ", "pure_lcs", true}, {"Pure", "pure", true},     {"pure", "pure", true},
        {"pure-lcs", "default", false},   {"", "default", false},     {"default", "default", false},
        {"sol", "default", false},        {"\tpure\n", "pure", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode '") + c.mode + "'");
        EXPECT_EQ(content::normalize_weather_mode(c.mode), c.normal);
        EXPECT_EQ(content::is_pure_weather_mode(c.mode), c.pure);
    }
}

TEST(ContentScanTargets, ChoosesRowsPerKindAndWeatherMode) {
    content::WhitelistPool pool;
    // Cars are reduced to one row per id without regard to case, and the first row wins with its
    // spelling kept: "Abc" by Maker stays, "abc" by Other goes. A blank id is dropped. The weather
    // mode has no effect on cars or tracks.
    pool.car = {row("Abc", "Maker"), row("abc", "Other"), row("  ", "Maker"), row("def", "Kunos")};
    // Tracks keep repeated rows, even with the same id and layout, so "monza|junior" is expected
    // twice. Only the row with the blank id is dropped.
    pool.track = {row("spa", "Kunos"), row("monza", "Kunos", "gp"), row("monza", "Kunos", "junior"),
                  row("monza", "Kunos", "junior"), row("", "Kunos")};
    // The author filter has to run before duplicates are removed. "twice" is listed by DLC2, Kunos
    // and Modder: default mode must give the Kunos row and pure mode the Modder row, but removing
    // duplicates first would leave only the DLC2 row, which neither mode accepts. DLC weather and
    // weather without an author are left out in both modes, and "kunos" in small letters counts as
    // a mod author.
    pool.weather = {row("3_clear", "Kunos"), row("dlc_weather", "DLC1"), row("lower", "kunos"),
                    row("none", ""),         row("sol_01", "Peter"),     row("sol_01", "Peter Again"),
                    row("twice", "DLC2"),    row("twice", "Kunos"),      row("twice", "Modder")};
    struct Case {
        const char* mode;
        std::vector<std::string> weather;
    };
    // The raw mode is passed in, so an unknown word such as "anything" behaves like "default", and
    // "PURE_LCS" selects the same rows as "pure".
    const std::vector<Case> cases = {
        {"default", {"3_clear||Kunos", "twice||Kunos"}},
        {"anything", {"3_clear||Kunos", "twice||Kunos"}},
        {"pure", {"lower||kunos", "sol_01||Peter", "twice||Modder"}},
        {"PURE_LCS", {"lower||kunos", "sol_01||Peter", "twice||Modder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto targets = content::get_content_scan_targets(pool, c.mode, DLC_LABELS);
        EXPECT_EQ(target_ids_of(targets.cars), (std::vector<std::string>{"Abc||Maker", "def||Kunos"}));
        EXPECT_EQ(target_ids_of(targets.tracks), (std::vector<std::string>{"spa||Kunos", "monza|gp|Kunos",
                                                                    "monza|junior|Kunos", "monza|junior|Kunos"}));
        EXPECT_EQ(target_ids_of(targets.weather), c.weather);
    }
    EXPECT_TRUE(content::get_content_scan_targets(content::WhitelistPool{}, "pure", DLC_LABELS).weather.empty());
}

TEST(ContentDigest, DigestsFilesInChunksAndCompositesInOrder) {
    TempDir dir;
    const std::string big(200000, 'x');  // more than three chunks
    write_file(dir / "a.csv", "alpha\n");
    write_file(dir / "b.csv", "beta\n");
    write_file(dir / "empty.csv", "");
    write_file(dir / "big.csv", big);
    const std::string a = sha256_hex("alpha\n");
    const std::string b = sha256_hex("beta\n");

    struct FileCase {
        const char* label;
        fs::path path;
        std::string digest;
    };
    // An absent file and an empty path are not errors: ok() is true and the digest is "". An empty
    // file has a real digest, so an empty digest with ok() means there was nothing to read, not
    // that the file had no content.
    const std::vector<FileCase> files = {
        {"a file", dir / "a.csv", a},
        {"an empty file", dir / "empty.csv", sha256_hex("")},
        {"a file larger than one chunk", dir / "big.csv", sha256_hex(big)},
        {"nothing at the path", dir / "absent.csv", ""},
        {"no path", fs::path(), ""},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.label);
        const auto got = content::calculate_file_sha256(c.path);
        EXPECT_TRUE(got.ok());
        EXPECT_EQ(got.digest, c.digest);
    }

    struct CompositeCase {
        const char* label;
        std::vector<fs::path> paths;
        std::string digest;
    };
    // The composite hashes the hex digests joined by ":", not the contents of the files. One file
    // therefore gives the digest of its 64-character hex digest, which is not its plain file
    // digest. Order counts, and a single missing file empties the whole result while ok() stays
    // true, so a partial list cannot pass for a complete one.
    const std::vector<CompositeCase> composites = {
        {"a then b", {dir / "a.csv", dir / "b.csv"}, sha256_hex(a + ":" + b)},
        {"b then a", {dir / "b.csv", dir / "a.csv"}, sha256_hex(b + ":" + a)},
        {"one file digests its hex digest", {dir / "a.csv"}, sha256_hex(a)},
        {"no files", {}, ""},
        {"one of three missing", {dir / "a.csv", dir / "absent.csv", dir / "b.csv"}, ""},
    };
    for (const auto& c : composites) {
        SCOPED_TRACE(c.label);
        const auto got = content::calculate_composite_sha256(c.paths);
        EXPECT_TRUE(got.ok());
        EXPECT_EQ(got.digest, c.digest);
    }
    // This guards the expected values themselves: if both orders hashed alike, the two order cases
    // above would prove nothing.
    EXPECT_NE(sha256_hex(a + ":" + b), sha256_hex(b + ":" + a));
}

// The file digest is taken without OpenSSL's providers: it must still be the standard SHA-256,
// chunk boundaries and all (the published test vectors).
TEST(ContentDigestFault, TheFileDigestIsTheStandardSha256) {
    TempDir dir;
    struct Case {
        const char* label;
        std::string bytes;
        const char* digest;
    };
    // The lengths are chosen for the padding. SHA-256 adds at least 9 bytes, so the 56-byte text
    // grows to 65 and spills into a second 64-byte block. A million bytes is exactly 15625 blocks,
    // so there the padding fills a block of its own.
    const std::vector<Case> cases = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a's, over fifteen chunks", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case reuses the same file name, so the write has to replace the old content.
        // Appended bytes would change every digest after the first non-empty case.
        write_file(dir / "file.bin", c.bytes);
        const auto got = content::calculate_file_sha256(dir / "file.bin");
        EXPECT_TRUE(got.ok());
        EXPECT_EQ(got.digest, c.digest);
    }
}

// A folder stands in for a file that exists but cannot be read. The digest is "" here just as for
// an absent file, so only ok() tells a failed read from a missing list, and callers have to check
// it before the digest.
TEST(ContentDigest, FailsOnAPathThatExistsButCannotBeRead) {
    TempDir dir;
    quelvar::testing::make_dir(dir / "folder.csv");
    write_file(dir / "a.csv", "alpha\n");
    const auto file = content::calculate_file_sha256(dir / "folder.csv");
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.digest, "");
    // A missing file earlier in the list does not hide an unreadable one later.
    const auto composite = content::calculate_composite_sha256({dir / "absent.csv", dir / "folder.csv"});
    EXPECT_FALSE(composite.ok());
}

}  // namespace
