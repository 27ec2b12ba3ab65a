// The shipped-list integrity check and the list gate over plain inputs: packaged or not, with
// the digests equal, differing or the file missing, for every list mode and active mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "services/content/targets.h"
#include "services/whitelist/integrity.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using quelvar::testing::LogCapture;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Uses the same digest function as the content service, so the expected values follow the files
// written by each test instead of being spelled out as constants.
std::string digest_of(const fs::path& file) { return quelvar::content::calculate_file_sha256(file).digest; }

// What happens to a file after its reference digest was taken: left alone, rewritten with another
// row, or deleted.
enum class File { Equal, Differs, Missing };

// A flag turns false only when the run is packaged, a reference exists and the file's digest
// differs from it. A missing file counts as differing. Each list affects its own flag and its own
// log line.
TEST(WhitelistIntegrity, PackagedOrNotTimesDigestEqualDifferingOrMissing) {
    struct Case {
        const char* label;
        bool packaged;
        bool has_reference;
        File list;
        File plus;
        bool list_ok;
        bool plus_ok;
        std::vector<std::string> logged;
    };
    const std::vector<Case> cases = {
        {"development run checks nothing", false, true, File::Differs, File::Missing, true, true, {}},
        {"packaged without references", true, false, File::Differs, File::Differs, true, true, {}},
        {"packaged, both equal", true, true, File::Equal, File::Equal, true, true, {}},
        {"packaged, list changed", true, true, File::Differs, File::Equal, false, true, {"WHITELIST integrity"}},
        {"packaged, delta changed", true, true, File::Equal, File::Differs, true, false, {"WHITELIST_PLUS integrity"}},
        {"packaged, list missing", true, true, File::Missing, File::Equal, false, true, {"WHITELIST integrity"}},
        {"packaged, delta missing", true, true, File::Equal, File::Missing, true, false, {"WHITELIST_PLUS integrity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path list = dir / "whitelist.csv";
        const fs::path plus = dir / "whitelist_plus.csv";
        write_file(list, "Type,ID\r\ncar,a\r\n");
        write_file(plus, "Type,ID\r\ncar,b\r\n");
        whitelist::IntegrityInputs in;
        in.packaged = c.packaged;
        // The references must be taken before the files are changed below; taken afterwards, they
        // would match the changed content and no case could fail.
        if (c.has_reference) {
            in.whitelist_reference = digest_of(list);
            in.whitelist_plus_reference = digest_of(plus);
        }
        in.whitelist_path = list;
        in.whitelist_plus_path = plus;
        // Only the first list is active, so the active digest checked further down depends on that
        // file alone, whatever happens to the delta.
        in.active_paths = {list};
        // Equal needs no branch, since the file written above is already the one the reference was
        // taken from.
        const auto apply = [](const fs::path& file, File state) {
            if (state == File::Differs) write_file(file, "Type,ID\r\ncar,changed\r\n");
            if (state == File::Missing) fs::remove(file);
        };
        apply(list, c.list);
        apply(plus, c.plus);

        // Started after the set-up, so that it only has to hold what the refresh itself logs.
        LogCapture log;
        const auto state = whitelist::refresh_whitelist_integrity(in);
        EXPECT_EQ(state.whitelist_integrity_ok, c.list_ok);
        EXPECT_EQ(state.whitelist_plus_integrity_ok, c.plus_ok);
        // The active digest is expected in every case, also when nothing is compared, and is empty
        // when the file is gone.
        EXPECT_EQ(state.actual_whitelist_hash, c.list == File::Missing ? "" : digest_of(list));
        // The count catches surplus lines, which the search for each expected line below would not
        // notice.
        EXPECT_EQ(log.count("integrity mismatch"), c.logged.size());
        for (const auto& expected : c.logged) {
            // The longer prefix is the one tested, because both labels start with WHITELIST and
            // the shorter one would match either.
            const bool plus_line = expected.starts_with("WHITELIST_PLUS");
            const std::string reference = plus_line ? *in.whitelist_plus_reference : *in.whitelist_reference;
            const std::string actual = digest_of(plus_line ? plus : list);
            EXPECT_TRUE(log.contains(expected + " mismatch: expected=" + reference + " | actual=" + actual));
        }
    }
}

// One path gives the plain file digest, and several give a composite that equals neither file's
// own digest.
TEST(WhitelistIntegrity, TheActiveDigestIsOneFilesOrTheCompositeOfSeveral) {
    TempDir dir;
    const fs::path list = dir / "whitelist.csv";
    const fs::path plus = dir / "whitelist_plus.csv";
    write_file(list, "a");
    write_file(plus, "b");
    EXPECT_EQ(whitelist::calculate_whitelist_hash({list}), digest_of(list));
    const std::string composite = whitelist::calculate_whitelist_hash({list, plus});
    EXPECT_EQ(composite, quelvar::content::calculate_composite_sha256({list, plus}).digest);
    EXPECT_NE(composite, digest_of(list));
    EXPECT_NE(composite, digest_of(plus));
    // One absent file empties the whole result; a digest of the remaining files would look like a
    // valid but different list.
    EXPECT_EQ(whitelist::calculate_whitelist_hash({list, dir / "absent.csv"}), "");

    // A folder exists but cannot be read as a file. That gives the same empty result, here with a
    // log line.
    LogCapture log;
    EXPECT_EQ(whitelist::calculate_whitelist_hash({dir.path()}), "");
    EXPECT_TRUE(log.contains("Failed to calculate WHITELIST sha256: "));
}

// The third pair has a common prefix but different lengths, and the last has an empty side:
// neither may pass as equal.
TEST(WhitelistIntegrity, DigestsCompareWholeTexts) {
    EXPECT_TRUE(whitelist::digests_equal("ab12", "ab12"));
    EXPECT_FALSE(whitelist::digests_equal("ab12", "ab13"));
    EXPECT_FALSE(whitelist::digests_equal("ab12", "ab1"));
    EXPECT_FALSE(whitelist::digests_equal("", "ab"));
}

// A valid custom list passes without regard to the integrity flags. An invalid one is refused in
// knockout, whereas academy falls back on the flag of the shipped list. The delta's flag counts
// for default_plus in tournament and high_stakes, together with the list's own flag, but not in
// academy. With default, only the list's flag decides.
TEST(WhitelistGate, WhichFlagCountsForEachModeAndList) {
    using whitelist::ListGate;
    struct Case {
        const char* active;
        const char* list;
        bool custom_valid;
        bool list_ok;
        bool plus_ok;
        ListGate expected;
    };
    // " Custom " with blanks and a capital must be recognised as custom; otherwise the second
    // case, with both flags true, would pass instead of being refused.
    const std::vector<Case> cases = {
        {"tournament", "custom", true, false, false, ListGate::Pass},
        {"knockout", " Custom ", false, true, true, ListGate::RefuseCustomMissing},
        {"academy", "custom", false, false, true, ListGate::RefuseIntegrity},
        {"academy", "custom", false, true, true, ListGate::Pass},
        {"tournament", "default_plus", false, true, false, ListGate::RefuseIntegrity},
        {"high_stakes", "default_plus", false, false, true, ListGate::RefuseIntegrity},
        {"academy", "default_plus", false, true, false, ListGate::Pass},
        {"tournament", "default", false, true, false, ListGate::Pass},
        {"knockout", "default", false, false, true, ListGate::RefuseIntegrity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.active) + " on " + c.list);
        whitelist::IntegrityState state;
        state.whitelist_integrity_ok = c.list_ok;
        state.whitelist_plus_integrity_ok = c.plus_ok;
        EXPECT_EQ(whitelist::decide_list_gate(c.active, c.list, c.custom_valid, state), c.expected);
    }
}

}  // namespace
