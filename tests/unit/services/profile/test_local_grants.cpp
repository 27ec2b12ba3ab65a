// The grants file as the start-up finds it: missing, valid, holding the wrong kind of value,
// damaged or written as plain JSON, and unreadable for a moment.
#include "services/profile/local_grants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
namespace profile = quelvar::profile;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::files::testing::FailurePlan;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Compared for equality with the logged line, so a change of wording in the loader has to be made
// here as well.
constexpr const char* kRejected = "Local grants rejected (tampered/corrupt); continuing with empty grants";

// One grants file in its own temp folder, with the log lines of its loads. dir is declared first
// because members are initialised in order and path and quarantined are built from it.
struct GrantsFile {
    TempDir dir;
    fs::path path = dir / "local_grants.qvsave";
    fs::path quarantined = path.string() + ".invalid";
    std::vector<std::string> lines;
    ordered_json load() {
        // The callback holds this, so lines gathers across repeated loads until a test clears it.
        return profile::load_local_grants(path, [this](const std::string& line) { lines.push_back(line); });
    }
};

TEST(LocalGrants, MissingFileGivesEmptyGrantsSilently) {
    GrantsFile grants;
    EXPECT_EQ(grants.load(), ordered_json::object());
    EXPECT_TRUE(grants.lines.empty());
    EXPECT_FALSE(fs::exists(grants.path));
}

TEST(LocalGrants, ValidFileIsUsedUnchanged) {
    GrantsFile grants;
    const ordered_json stored = {{"academy_gold_earned", true}, {"bridge_lesson_stars", {{"bridge_1", 3}}}, {"x", 1}};
    ASSERT_TRUE(progress::write_protected_json(grants.path, stored).ok);
    EXPECT_EQ(grants.load(), stored);
    EXPECT_TRUE(grants.lines.empty());
}

TEST(LocalGrants, AProtectedListIsIgnoredAndKept) {
    GrantsFile grants;
    // The list is written through the protected writer, so it passes the protection check and is
    // turned down only for not being an object. That path neither logs nor moves the file.
    ASSERT_TRUE(progress::write_protected_json(grants.path, ordered_json::array({1, 2})).ok);
    const std::string bytes = read_file(grants.path);
    EXPECT_EQ(grants.load(), ordered_json::object());
    EXPECT_TRUE(grants.lines.empty());
    EXPECT_EQ(read_file(grants.path), bytes);
    EXPECT_FALSE(fs::exists(grants.quarantined));
}

TEST(LocalGrants, RefusedFilesAreMovedAside) {
    std::string protected_bytes;
    {
        // Only the bytes outlive this block; each case below plants them in a fresh folder.
        GrantsFile source;
        ASSERT_TRUE(progress::write_protected_json(source.path, {{"academy_gold_earned", true}}).ok);
        protected_bytes = read_file(source.path);
    }
    std::string flipped = protected_bytes;
    // Picks a letter that differs from the one in place: 'A' becomes 'B', anything else becomes
    // 'A', so the byte is sure to change.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain JSON", R"({"academy_gold_earned": true})"},
        {"one byte changed", flipped},
        {"cut short", protected_bytes.substr(0, protected_bytes.size() / 2)},
        {"not text", std::string("\x00\xFF\x10", 3)},
    };
    for (const auto& [what, bytes] : cases) {
        GrantsFile grants;
        write_file(grants.path, bytes);
        EXPECT_EQ(grants.load(), ordered_json::object()) << what;
        EXPECT_EQ(grants.lines, std::vector<std::string>{kRejected}) << what;
        EXPECT_FALSE(fs::exists(grants.path)) << what;
        // The set-aside copy must hold the refused bytes exactly, which leaves the player
        // something to recover.
        EXPECT_EQ(read_file(grants.quarantined), bytes) << what;
        // The next start finds nothing to refuse.
        grants.lines.clear();
        EXPECT_EQ(grants.load(), ordered_json::object()) << what;
        EXPECT_TRUE(grants.lines.empty()) << what;
    }
}

TEST(LocalGrants, ASecondRefusalKeepsTheFirstCopy) {
    GrantsFile grants;
    write_file(grants.path, "first");
    grants.load();
    write_file(grants.path, "second");
    grants.load();
    EXPECT_FALSE(fs::exists(grants.path));
    // The first refusal keeps the plain .invalid name. The second gets another name, which is why
    // it is looked up through quarantined_copies, where it comes last.
    EXPECT_EQ(read_file(grants.quarantined), "first");
    const auto copies = progress::quarantined_copies(grants.path);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(read_file(copies.back()), "second");
}

TEST(LocalGrants, AnUnreadableFileIsNotMovedAside) {
    GrantsFile grants;
    const ordered_json stored = {{"academy_gold_earned", true}};
    ASSERT_TRUE(progress::write_protected_json(grants.path, stored).ok);
    {
        // Reads fail for this path alone and only inside the block, so the last load of the test
        // shows that the file was still whole.
        ScopedWriteFailure failing(FailurePlan::reads_fail().only_for(grants.path));
        EXPECT_EQ(grants.load(), ordered_json::object());
    }
    ASSERT_EQ(grants.lines.size(), 1u);
    // Only the start is compared, since the reason for the failed read follows it.
    EXPECT_TRUE(grants.lines[0].starts_with("Local grants could not be read; continuing with empty grants: "));
    EXPECT_FALSE(fs::exists(grants.quarantined));
    EXPECT_EQ(grants.load(), stored);
}

}  // namespace
