// The protected save form, its backup and shadow copy, and the plain JSON files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/values.h"
#include "fixtures/bytes_read.h"
#include "fixtures/signed_files.h"
#include "fixtures/temp_dir.h"
#include "services/progress/crypto.h"
#include "services/progress/storage.h"

namespace progress = quelvar::progress;

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::bytes_read_by_process;
using quelvar::testing::read_file;
using quelvar::testing::signed_protected_file;
using quelvar::testing::signed_protected_text;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Status = progress::ProtectedReadStatus;

namespace {

// Drives the storage functions against real files in a temporary folder and compares the bytes on
// disk with the status and data that come back. A protected file is the magic followed by base64
// of a blob: 32 signature bytes, then the zlib stream of the JSON text. Tests take this form
// apart, damage one layer at a time and sign the result again where later checks are to be
// reached. Others cover backups, staged writes, size bounds and the plain JSON readers, where a
// missing file may yield the default but an unusable one must not.
const std::string kMagic(progress::SAVE_MAGIC);

// Holds non-ASCII text, a nested list and keys out of alphabetical order, so a writer that escaped
// characters or sorted keys would show up in the byte comparison.
ordered_json sample() {
    return ordered_json::parse(R"({"nickname":"Jürgen Øster","tier":2,"cars":["ks_bmw_m3_e30",{"slot":1}],
                                  "track":"鈴鹿","done":false})");
}

// A write the test depends on; a failure shows its words.
::testing::AssertionResult written(const quelvar::files::WriteOutcome& outcome) {
    if (outcome) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not written: " << outcome.error;
}

// The protected bytes of a document the writer can always encode.
std::string encoded(const ordered_json& document) {
    // A failure is reported with EXPECT because gtest's fatal ASSERT macros cannot be used in a
    // function that returns a value. The caller then goes on with an empty string.
    const progress::ProtectedEncode encode = progress::encode_protected_json(document);
    EXPECT_TRUE(encode.bytes.has_value()) << encode.error;
    return encode.bytes.value_or(std::string());
}

// Expects a string at least as long as the magic, since substr throws beyond the end. Refused
// base64 comes back as an empty blob, which is why callers assert a size above 32 before they cut
// it.
std::string decoded_blob(const std::string& file) {
    auto blob = progress::base64_decode_strict(std::string_view(file).substr(kMagic.size()));
    return blob.value_or(std::string());
}

TEST(ProgressStorage, WrittenFileIsTheSignedCompactDocument) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    ASSERT_TRUE(written(progress::write_protected_json(path, sample())));

    const std::string bytes = read_file(path);
    ASSERT_TRUE(bytes.starts_with(kMagic));
    EXPECT_EQ(
        bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", kMagic.size()),
        std::string::npos);
    const std::string blob = decoded_blob(bytes);
    ASSERT_GT(blob.size(), 32u);
    // Base64 turns every started group of 3 bytes into 4 characters, after 8 characters of magic.
    // With n = 100 the blob has 132 bytes, (132 + 2) / 3 gives 44 groups, and the file is 8 + 176
    // = 184 bytes long.
    const std::size_t n = blob.size() - 32;
    EXPECT_EQ(bytes.size(), 8 + 4 * ((32 + n + 2) / 3));
    // Signing the extracted stream again must rebuild the whole file, which ties the first 32
    // bytes to the stream that follows them.
    EXPECT_EQ(bytes, signed_protected_file(blob.substr(32)));
    // The text inside has no blanks and keeps the key order of the record. The second argument
    // caps the inflated size at 1 MiB, far above what this document needs.
    EXPECT_EQ(
        progress::zlib_decompress(blob.substr(32), 1 << 20),
        R"({"nickname":"Jürgen Øster","tier":2,"cars":["ks_bmw_m3_e30",{"slot":1}],"track":"鈴鹿","done":false})");
    EXPECT_FALSE(fs::exists(dir / "career.dat.tmp"));

    const progress::ProtectedRead read = progress::read_protected_json(path);
    EXPECT_EQ(read.status, Status::ok);
    EXPECT_EQ(read.data, sample());
}

TEST(ProgressStorage, EveryChangedBlobByteIsTampered) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    const std::string good = encoded(sample());
    const std::string blob = decoded_blob(good);
    ASSERT_GT(blob.size(), 32u);
    for (std::size_t at = 0; at < blob.size(); ++at) {
        // The lowest and the highest bit are flipped in turn, so a comparison that ignored either
        // end of a byte would be noticed, in the signature as well as in the stream.
        for (const unsigned char flip : {0x01, 0x80}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " xor " << int(flip));
            std::string changed = blob;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            // The damaged blob is encoded afresh, so the base64 stays well formed and the refusal
            // must come from the content. An object is offered as default to show that a tampered
            // file does not receive it.
            write_file(path, kMagic + progress::base64_encode(changed));
            const progress::ProtectedRead read = progress::read_protected_json(path, ordered_json::object());
            EXPECT_EQ(read.status, Status::tampered);
            EXPECT_FALSE(read.data.has_value());
        }
    }
}

TEST(ProgressStorage, BrokenOrForeignFilesAreJudgedByTheirBytes) {
    const std::string good = encoded(sample());
    // A position halfway through the base64 text, well behind the magic, so the inserted line
    // break tests the strict decoder and not the recognition of the form.
    const std::size_t middle = kMagic.size() + (good.size() - kMagic.size()) / 2;
    // Signed by the program's own key, yet refused like any broken document: a value this deep
    // would crash whoever copies it first.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // For a depth of 3 the helper gives [[[]]]. The two texts on either side of the limit pin it
    // exactly: MAX_JSON_NESTING levels are read, one more is refused.
    const std::string at_limit = nested(quelvar::values::MAX_JSON_NESTING);
    const std::string past_limit = nested(quelvar::values::MAX_JSON_NESTING + 1);
    const std::string hostile = nested(100000);
    struct Case {
        std::string name;
        std::string bytes;
        bool allow_plain;
        Status status;
        std::optional<ordered_json> data;
    };
    // The "padding dropped" case needs an encoded sample that ends in '=', so a change to the
    // sample must keep a blob length that is not a multiple of 3. The short blob has 31 bytes, one
    // fewer than the signature takes. Plain JSON may end in a newline, while a protected file may
    // not. A damaged magic is refused even with plain JSON allowed, because the bytes are not JSON
    // either.
    const std::vector<Case> cases = {
        {"intact", good, false, Status::ok, sample()},
        {"trailing newline", good + "\n", false, Status::tampered, std::nullopt},
        {"trailing CRLF", good + "\r\n", false, Status::tampered, std::nullopt},
        {"trailing space", good + " ", false, Status::tampered, std::nullopt},
        {"line break inside", good.substr(0, middle) + "\n" + good.substr(middle), false, Status::tampered,
         std::nullopt},
        {"padding dropped", good.substr(0, good.find_last_not_of('=') + 1), false, Status::tampered, std::nullopt},
        {"magic only", kMagic, false, Status::tampered, std::nullopt},
        {"magic in lower case", "qvsave1:" + good.substr(8), true, Status::tampered, std::nullopt},
        {"blank before magic", " " + good, true, Status::tampered, std::nullopt},
        {"short blob", kMagic + progress::base64_encode(std::string(31, 'x')), false, Status::tampered, std::nullopt},
        {"signed, not zlib", signed_protected_file("this is not a zlib stream"), false, Status::tampered, std::nullopt},
        {"signed, data after the stream", signed_protected_file(progress::zlib_compress("{}") + "x"), false,
         Status::tampered, std::nullopt},
        {"signed, not UTF-8", signed_protected_text("\"\xff\xfe\""), false, Status::tampered, std::nullopt},
        {"signed, not JSON", signed_protected_text("{\"a\":"), false, Status::tampered, std::nullopt},
        {"signed, spaced JSON", signed_protected_text(" { \"a\" : [1, 2] } "), false, Status::ok,
         ordered_json{{"a", {1, 2}}}},
        {"signed, nested to the limit", signed_protected_text(at_limit), false, Status::ok,
         ordered_json::parse(at_limit)},
        {"signed, nested one past the limit", signed_protected_text(past_limit), false, Status::tampered, std::nullopt},
        {"signed, nested a hundred thousand deep", signed_protected_text(hostile), false, Status::tampered,
         std::nullopt},
        {"signed, a record holding a deep value",
         signed_protected_text(R"({"nickname": "x", "cars": )" + hostile + "}"), false, Status::tampered, std::nullopt},
        {"plain, nested a hundred thousand deep, allowed", hostile, true, Status::tampered, std::nullopt},
        {"plain JSON, not allowed", R"({"a": 1})", false, Status::tampered, std::nullopt},
        {"plain JSON, allowed", R"({"a": 1, "b": "Ø"})", true, Status::plain, ordered_json{{"a", 1}, {"b", "Ø"}}},
        {"plain list, allowed", "[1, 2]\n", true, Status::plain, ordered_json{1, 2}},
        {"plain with BOM, allowed", "\xEF\xBB\xBF{\"a\": 1}", true, Status::tampered, std::nullopt},
        {"plain broken, allowed", "{\"a\": ", true, Status::tampered, std::nullopt},
        {"empty, not allowed", "", false, Status::tampered, std::nullopt},
        {"empty, allowed", "", true, Status::tampered, std::nullopt},
    };
    TempDir dir;
    const fs::path path = dir / "career.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, c.bytes);
        // The string default would turn up in the data if a damaged file were treated like a
        // missing one.
        const progress::ProtectedRead read =
            progress::read_protected_json(path, ordered_json("default"), c.allow_plain);
        // Comparing the words instead of the enum values makes a failure readable.
        EXPECT_EQ(progress::to_word(read.status), progress::to_word(c.status));
        EXPECT_EQ(read.data, c.data);
    }
}

TEST(ProgressStorage, AnyRootTypeReadsBack) {
    // A root need not be an object. The null document matters most: it must come back as data that
    // holds null, which differs from having no data.
    const std::vector<ordered_json> documents = {
        ordered_json::array({1, "zwei", ordered_json::object()}),
        ordered_json(42),
        ordered_json(-0.5),
        ordered_json("Ångström"),
        ordered_json(nullptr),
        ordered_json::object(),
    };
    TempDir dir;
    for (const ordered_json& document : documents) {
        SCOPED_TRACE(document.dump());
        // The documents share one path, so each write after the first also replaces an existing
        // file of another type.
        ASSERT_TRUE(written(progress::write_protected_json(dir / "doc.dat", document)));
        const progress::ProtectedRead read = progress::read_protected_json(dir / "doc.dat");
        EXPECT_EQ(read.status, Status::ok);
        EXPECT_EQ(read.data, document);
    }
}

TEST(ProgressStorage, NothingThereIsMissingButAFolderIsTampered) {
    TempDir dir;
    write_file(dir / "plain-file", "x");
    quelvar::testing::make_dir(dir / "folder.dat");
    // Returned together with the status missing, so a caller can use the data at once and still
    // tell a fresh start from a save that was read.
    const ordered_json fallback = {{"fresh", true}};
    struct Case {
        std::string name;
        fs::path path;
        Status status;
        std::optional<ordered_json> data;
    };
    // A path that runs through a regular file counts as missing, just like an absent folder,
    // because nothing can exist there. A folder at the path itself is something present that
    // cannot be read as a save, so it gets no default.
    const std::vector<Case> cases = {
        {"empty path", fs::path(), Status::missing, fallback},
        {"no such file", dir / "nothing.dat", Status::missing, fallback},
        {"no such folder", dir / "no" / "such.dat", Status::missing, fallback},
        {"below a file", dir / "plain-file" / "career.dat", Status::missing, fallback},
        {"folder at the path", dir / "folder.dat", Status::tampered, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const progress::ProtectedRead read = progress::read_protected_json(c.path, fallback, true);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.data, c.data);
    }
    const progress::ProtectedRead without_default = progress::read_protected_json(dir / "nothing.dat");
    EXPECT_EQ(without_default.status, Status::missing);
    EXPECT_FALSE(without_default.data.has_value());
}

TEST(ProgressStorage, FileAboveTheSizeCapIsTamperedUnread) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    write_file(path, encoded(sample()));
    // Sparse: the cap is passed without writing 64 MiB.
    fs::resize_file(path, progress::MAX_PROTECTED_FILE_BYTES + 1);
    // The status alone would not prove much here: the enlarged file has zero bytes after its
    // base64 and would be refused after a full read too. The read counter shows whether the size
    // was checked first.
    const auto before = bytes_read_by_process();
    const progress::ProtectedRead read = progress::read_protected_json(path, ordered_json::object(), true);
    const auto after = bytes_read_by_process();
    EXPECT_EQ(read.status, Status::tampered);
    EXPECT_FALSE(read.data.has_value());
    // The check is skipped where the counter is unavailable. It allows 1 MiB of unrelated reads,
    // still far less than the size of the file.
    if (before && after) {
        EXPECT_LT(*after - *before, 1u << 20) << "the oversized file was read";
    }
}

// A signed document of `inflated` bytes that reads as 7 unless a bound stops it: leading blanks
// are valid JSON.
std::string signed_bomb(std::size_t inflated) {
    // Needs an inflated size of at least 1, since 0 would wrap around in the subtraction. A size
    // of 4096 gives 4095 blanks and the digit 7.
    std::string text(inflated - 1, ' ');
    text += '7';
    const std::string compressed = progress::zlib_compress(text);
    // Blanks compress extremely well. Keeping the stream this small makes sure that the inflate
    // bound, and not the cap on the file size, is what refuses the document.
    EXPECT_LT(compressed.size(), 100'000u);
    return signed_protected_file(compressed);
}

TEST(ProgressStorage, SignedDocumentInflatingPastTheBoundIsTampered) {
    constexpr std::size_t kBound = 4096;
    struct Case {
        std::size_t inflated;
        Status status;
        std::optional<ordered_json> data;
    };
    // The bound is inclusive: 4096 bytes inflate and read as 7, while 4097 are refused. The last
    // case, 163840 bytes, lies far beyond it.
    const std::vector<Case> cases = {
        {kBound, Status::ok, ordered_json(7)},
        {kBound + 1, Status::tampered, std::nullopt},
        {40 * kBound, Status::tampered, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inflated);
        // Decodes bytes in memory with a small bound passed in, which keeps the edge cases quick;
        // the next test covers the default bound through a file.
        const progress::ProtectedRead read = progress::decode_protected_json(signed_bomb(c.inflated), false, kBound);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.data, c.data);
    }
}

TEST(ProgressStorage, AFileReadStopsAtTheInflateBound) {
    // At full size, through the file: the bound is in force where saves are actually read.
    TempDir dir;
    write_file(dir / "bomb.dat", signed_bomb(progress::MAX_PROTECTED_INFLATED_BYTES + 1));
    const progress::ProtectedRead read = progress::read_protected_json(dir / "bomb.dat");
    EXPECT_EQ(read.status, Status::tampered);
    EXPECT_FALSE(read.data.has_value());
}

TEST(ProgressStorage, BackupHoldsThePreviousBytesExactly) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    const fs::path backup = dir / "career.dat.bak";
    // Whatever stands at the path is promoted unread, even bytes that are no save at all.
    write_file(path, "not a save\r\n");
    ASSERT_TRUE(written(progress::write_protected_json(path, {{"round", 1}}, true)));
    // The CRLF must survive, so the old file is carried over as bytes without any line-ending
    // translation.
    EXPECT_EQ(read_file(backup), "not a save\r\n");
    // Taken before the second write, because that write moves these bytes to the backup and puts
    // new ones at the path.
    const std::string first = read_file(path);

    ASSERT_TRUE(written(progress::write_protected_json(path, {{"round", 2}}, true)));
    // One generation is kept: the second write replaces the earlier backup, and the bytes that
    // were no save are gone.
    EXPECT_EQ(read_file(backup), first);
    EXPECT_EQ(progress::read_protected_json(path).data, (ordered_json{{"round", 2}}));
    EXPECT_EQ(progress::read_protected_json(backup).data, (ordered_json{{"round", 1}}));
    EXPECT_FALSE(fs::exists(dir / "career.dat.tmp"));
}

TEST(ProgressStorage, BackupOnANewPathMakesFoldersAndNoBackup) {
    TempDir dir;
    // Neither folder exists yet, so the writer has to create both levels. With no earlier file
    // there is nothing to promote, and asking for a backup must not make the write fail.
    const fs::path path = dir / "deep" / "er" / "career.dat";
    ASSERT_TRUE(written(progress::write_protected_json(path, sample(), true)));
    EXPECT_EQ(progress::read_protected_json(path).status, Status::ok);
    EXPECT_FALSE(fs::exists(path.string() + ".bak"));
}

TEST(ProgressStorage, WritingWithoutBackupLeavesTheBackupAlone) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    write_file(dir / "career.dat.bak", "older backup");
    // Backup is off unless asked for. The second write replaces an existing save, the very moment
    // at which an unwanted promotion would overwrite the older backup.
    ASSERT_TRUE(written(progress::write_protected_json(path, {{"round", 1}})));
    ASSERT_TRUE(written(progress::write_protected_json(path, {{"round", 2}})));
    EXPECT_EQ(read_file(dir / "career.dat.bak"), "older backup");
    EXPECT_EQ(progress::read_protected_json(path).data, (ordered_json{{"round", 2}}));
}

TEST(ProgressStorage, WritersAnswerTheSystemsWords) {
    TempDir dir;
    write_file(dir / "a-file", "x");
    const std::string a_file = (dir / "a-file").string();
    struct Case {
        std::string name;
        // Each writer is stored as a callable and run inside the loop, so its failure is reported
        // under the name of its case. The lambdas capture the folder by reference, which works
        // because it outlives the table.
        std::function<quelvar::files::WriteOutcome()> write;
        std::string words;
    };
    // The message names the step that failed. The protected, byte and shadow writers create parent
    // folders first, so they name the folder: a-file for a-file/career.dat, a-file/x for
    // a-file/x/y.dat. The plain JSON writer creates no folders and fails on opening its temporary
    // file.
    const std::vector<Case> cases = {
        {"folder below a file", [&] { return progress::write_protected_json(dir / "a-file" / "career.dat", sample()); },
         "cannot create folder " + a_file + ": Not a directory"},
        {"bytes into a folder below a file",
         [&] { return progress::atomic_write_bytes(dir / "a-file" / "x" / "y.dat", "z"); },
         "cannot create folder " + a_file + "/x: Not a directory"},
        {"plain file in a missing folder",
         [&] { return progress::write_json_file(dir / "absent" / "settings.json", {}); },
         "cannot create " + (dir / "absent" / "settings.json.tmp").string() + ": No such file or directory"},
        {"shadow below a file",
         [&] { return progress::write_pipeline_shadow(dir / "a-file" / "pipeline_state.dat", {}); },
         "cannot create folder " + a_file + ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quelvar::files::WriteOutcome outcome = c.write();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, c.words);
        // The regular file standing in the way must come through untouched, neither replaced by a
        // folder nor emptied.
        EXPECT_EQ(read_file(dir / "a-file"), "x");
    }
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST(ProgressStorage, FailedBackedUpWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path path = dir / "career.dat";
    ASSERT_TRUE(written(progress::write_protected_json(path, {{"round", 1}})));
    const std::string before = read_file(path);
    // A folder at the temporary path makes the staged write fail before any rename.
    quelvar::testing::make_dir(dir / "career.dat.tmp");
    // Backup is requested on purpose, to show that the new content is staged before the old file
    // is promoted. In the reverse order this failure would leave a backup and no save at the path.
    const quelvar::files::WriteOutcome outcome = progress::write_protected_json(path, {{"round", 2}}, true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "cannot create " + (dir / "career.dat.tmp").string() + ": Is a directory");
    EXPECT_EQ(read_file(path), before);
    EXPECT_FALSE(fs::exists(dir / "career.dat.bak"));
}

TEST(ProgressStorage, ShadowCopyRoundTripAndDelete) {
    TempDir dir;
    const fs::path path = dir / "roaming" / "pipeline_state.dat";
    EXPECT_EQ(progress::read_pipeline_shadow(path).status, Status::missing);
    // Delete answers whether it removed something, so a second call, an empty path or a folder
    // gives false and not an error to handle.
    EXPECT_FALSE(progress::delete_pipeline_shadow(path));

    ASSERT_TRUE(written(progress::write_pipeline_shadow(path, sample())));
    // The second write goes over an existing shadow, the case in which a backup would appear if
    // this writer kept one.
    ASSERT_TRUE(written(progress::write_pipeline_shadow(path, sample())));
    EXPECT_FALSE(fs::exists(path.string() + ".bak"));
    const progress::ProtectedRead read = progress::read_pipeline_shadow(path);
    EXPECT_EQ(read.status, Status::ok);
    EXPECT_EQ(read.data, sample());

    // The shadow reader offers no way to allow plain JSON, so even a well-formed unsigned file is
    // tampered.
    write_file(dir / "plain.dat", R"({"a": 1})");
    EXPECT_EQ(progress::read_pipeline_shadow(dir / "plain.dat").status, Status::tampered);

    EXPECT_TRUE(progress::delete_pipeline_shadow(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(progress::delete_pipeline_shadow(path));
    EXPECT_FALSE(progress::delete_pipeline_shadow(fs::path()));
    // A folder where the shadow file should be is not removed.
    quelvar::testing::make_dir(dir / "folder.dat");
    EXPECT_FALSE(progress::delete_pipeline_shadow(dir / "folder.dat"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.dat"));
}

TEST(ProgressStoragePlainJson, ReadAnswersTheDefaultOnlyForNothingThere) {
    TempDir dir;
    write_file(dir / "list.json", "[1, 2]");
    write_file(dir / "object.json", "{\"a\": \"Ø\"}\n");
    write_file(dir / "bom.json", "\xEF\xBB\xBF{\"a\": 1}");
    write_file(dir / "broken.json", "{\"a\": ");
    write_file(dir / "empty.json", "");
    // The byte D8 is Ø in Latin-1, but in UTF-8 it opens a two-byte sequence that the closing
    // quote then breaks.
    write_file(dir / "latin1.json", "{\"a\": \"\xD8\"}");
    write_file(dir / "deep.json", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    quelvar::testing::make_dir(dir / "folder.json");
    const ordered_json fallback = {{"default", true}};
    // Builds the start of the expected message from the full path, and the byte-order mark case
    // adds its reason behind it.
    const auto not_json = [&](const char* name) { return (dir / name).string() + " is not valid JSON"; };
    struct Case {
        std::string name;
        fs::path path;
        bool allow_bom;
        std::optional<ordered_json> file;  // read_json_file; nothing here means no default was given
        ordered_json dict;                 // read_json_dict with no default
        std::optional<std::string> error;  // the words of a file that exists but cannot be used
    };
    // In rows with an error the two value columns are not compared, so they may stay blank. The
    // broken and the deep file are read with the mark allowed, which shows that this option does
    // not soften the other checks.
    const std::vector<Case> cases = {
        {"missing", dir / "missing.json", false, std::nullopt, ordered_json::object(), std::nullopt},
        {"empty path", fs::path(), false, std::nullopt, ordered_json::object(), std::nullopt},
        {"list", dir / "list.json", false, ordered_json{1, 2}, ordered_json::object(), std::nullopt},
        {"object", dir / "object.json", false, ordered_json{{"a", "Ø"}}, ordered_json{{"a", "Ø"}}, std::nullopt},
        {"BOM allowed", dir / "bom.json", true, ordered_json{{"a", 1}}, ordered_json{{"a", 1}}, std::nullopt},
        {"BOM refused",
         dir / "bom.json",
         false,
         std::nullopt,
         {},
         not_json("bom.json") + ": it starts with a byte-order mark"},
        {"broken", dir / "broken.json", true, std::nullopt, {}, not_json("broken.json")},
        {"empty", dir / "empty.json", false, std::nullopt, {}, not_json("empty.json")},
        {"not UTF-8", dir / "latin1.json", false, std::nullopt, {}, not_json("latin1.json")},
        {"nested a hundred thousand deep", dir / "deep.json", true, std::nullopt, {}, not_json("deep.json")},
        {"folder",
         dir / "folder.json",
         false,
         std::nullopt,
         {},
         "cannot read " + (dir / "folder.json").string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            // Both readers get the default here, since the point is that it must not hide a
            // damaged file. A caller that took the default and saved it later would overwrite
            // content somebody might still repair.
            for (const progress::JsonFileRead& read : {progress::read_json_file(c.path, fallback, c.allow_bom),
                                                       progress::read_json_dict(c.path, fallback, c.allow_bom)}) {
                EXPECT_FALSE(read.ok());
                EXPECT_EQ(read.error, c.error);
                EXPECT_FALSE(read.data.has_value()) << "no default stands in for a file that cannot be used";
            }
            continue;
        }
        // Without a default the readers differ: for a missing file or a list, the dict reader
        // still answers an empty object, while the file reader answers nothing or the list itself.
        const progress::JsonFileRead file = progress::read_json_file(c.path, std::nullopt, c.allow_bom);
        const progress::JsonFileRead dict = progress::read_json_dict(c.path, std::nullopt, c.allow_bom);
        EXPECT_TRUE(file.ok()) << file.error.value_or("");
        EXPECT_TRUE(dict.ok()) << dict.error.value_or("");
        EXPECT_EQ(file.data, c.file);
        EXPECT_EQ(dict.data, c.dict);
        // With a default: the file's value when there is one, else the default; the dict
        // reader falls back to the default for anything but an object.
        EXPECT_EQ(progress::read_json_file(c.path, fallback, c.allow_bom).data, c.file ? *c.file : fallback);
        // An empty expected dict stands for "no object in the file", which holds because the table
        // has no file containing {}. For the list the file reader gives [1, 2] and the dict reader
        // gives the default.
        EXPECT_EQ(progress::read_json_dict(c.path, fallback, c.allow_bom).data, c.dict.empty() ? fallback : c.dict);
    }
    // A default that is not an object still comes back from a missing file.
    EXPECT_EQ(progress::read_json_dict(dir / "missing.json", ordered_json("kept")).data, ordered_json("kept"));
    EXPECT_EQ(progress::read_json_dict(dir / "list.json", ordered_json::object()).data, ordered_json::object());
}

// A file far larger than any the program writes is not read at all: valid JSON or not, it is
// unusable, as a file that cannot be opened is.
TEST(ProgressStoragePlainJson, EveryJsonReaderRefusesAFileTooLarge) {
    TempDir dir;
    const fs::path huge = dir / "huge.json";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "{\"rows\": [";
        // Each row is 1002 bytes, nearly all blanks, so the file passes the bound with few values.
        // The closing 0]} completes valid JSON, which leaves size as the one reason to refuse it.
        // The block ends before the first read so that the stream is flushed and closed.
        const std::string row = std::string(1000, ' ') + "0,";
        while (static_cast<std::uintmax_t>(out.tellp()) <= quelvar::values::MAX_JSON_FILE_BYTES) out << row;
        out << "0]}";
    }
    const std::string too_large = "cannot read " + huge.string() + ": file too large";
    EXPECT_EQ(progress::read_json_file(huge).error, too_large);
    EXPECT_EQ(progress::read_json_dict(huge, ordered_json::object()).error, too_large);
    EXPECT_FALSE(progress::read_json_dict(huge, ordered_json::object()).data.has_value());
    // The reader in values reports no words and simply answers nothing for the same file.
    EXPECT_EQ(quelvar::values::read_json_file(huge, quelvar::values::Bom::Allow), std::nullopt);
    // Just below the bound the same kind of file is read.
    fs::resize_file(huge, quelvar::values::MAX_JSON_FILE_BYTES - 1000);
    {
        // The shortened file has lost its end, so the list is closed again by appending. For valid
        // JSON the cut must fall among the blanks of a row or right after a comma; directly after
        // a 0 the text would read 00. A change to the row length or the bound has to respect this.
        std::ofstream out(huge, std::ios::binary | std::ios::app);
        out << "0]}";
    }
    EXPECT_TRUE(progress::read_json_file(huge).ok());
}

TEST(ProgressStoragePlainJson, WrittenTextIsIndentedRawUtf8InRecordOrder) {
    // The keys are not in alphabetical order and the last value is an empty list, which stays []
    // on one line at either indent. The expected texts have no newline at the end.
    const ordered_json record = ordered_json::parse(R"({"name":"Zoë 鈴鹿","list":[1,{"b":true}],"z":1,"a":[]})");
    struct Case {
        int indent;
        std::string text;
    };
    const std::vector<Case> cases = {
        {2,
         "{\n  \"name\": \"Zoë 鈴鹿\",\n  \"list\": [\n    1,\n    {\n      \"b\": true\n    }\n  ],\n"
         "  \"z\": 1,\n  \"a\": []\n}"},
        {4,
         "{\n    \"name\": \"Zoë 鈴鹿\",\n    \"list\": [\n        1,\n        {\n            \"b\": true\n"
         "        }\n    ],\n    \"z\": 1,\n    \"a\": []\n}"},
    };
    TempDir dir;
    const fs::path path = dir / "profile.json";
    // Longer than either new text would need to betray itself: a write that did not truncate or
    // replace the file could leave a tail of old content behind.
    write_file(path, "an older, longer content that must be replaced entirely");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indent);
        ASSERT_TRUE(written(progress::write_json_file(path, record, c.indent)));
        EXPECT_EQ(read_file(path), c.text);
        EXPECT_EQ(progress::read_json_file(path).data, record);
        // The temporary file must be gone after success, since a leftover would mean the staged
        // content was copied and not moved into place or cleaned up.
        EXPECT_FALSE(fs::exists(dir / "profile.json.tmp"));
    }
    // Leaving out the indent must give the same text as the first case, which uses 2.
    ASSERT_TRUE(written(progress::write_json_file(dir / "default.json", record)));
    EXPECT_EQ(read_file(dir / "default.json"), cases[0].text);
}

}  // namespace
