// The atomic writer under failure: a full disk, a failed sync and a refused rename, played through
// its seam, leave the old file whole and nothing else behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/atomic_file.h"
#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"

namespace {

namespace fs = std::filesystem;
namespace files = quelvar::files;
using files::testing::FailurePlan;
using files::testing::ScopedWriteFailure;
using quelvar::testing::folder_files;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_failure_points;
using quelvar::testing::write_file;

// The old text mixes CR LF with LF so that the comparisons cover both line ends. It is 14 bytes
// long and the new text 44, so neither content can pass for the other.
const std::string kOld = "old\r\ncontents\n";
const std::string kNew = "the new contents, longer than the old ones\r\n";

TEST(AtomicFileFailures, AFailedReplacementLeavesTheOldFileAndNothingElse) {
    for (const bool existed : {true, false}) {
        TempDir dir;
        const fs::path file = dir / "record.json";
        if (existed) write_file(file, kOld);
        // The folder is recorded once, before any failure, as names mapped to contents. Every
        // failure point is held against it, so a leftover temporary file shows as an extra entry
        // and a damaged record as a changed value. Without a file before, the same check demands
        // that no record appears at all.
        const auto before = folder_files(dir.path());
        for (const auto& point : write_failure_points(file)) {
            SCOPED_TRACE(point.where + (existed ? ", over a file" : ", no file before"));
            files::WriteOutcome outcome;
            {
                // The inner scope lifts the failure before the checks, so they look at the folder
                // with no plan in force. The outcome is declared outside for that reason.
                ScopedWriteFailure failing(point.plan);
                outcome = files::write_file_atomic(file, kNew);
            }
            EXPECT_FALSE(outcome.ok);
            // The message has to say both which step failed and which file was being written. The
            // next check wants the target's own path in it.
            EXPECT_NE(outcome.error.find(point.words), std::string::npos) << outcome.error;
            EXPECT_NE(outcome.error.find(file.string()), std::string::npos) << outcome.error;
            EXPECT_EQ(folder_files(dir.path()), before);
        }
        // Once the guard is gone the same write goes through.
        ASSERT_TRUE(files::write_file_atomic(file, kNew).ok);
        EXPECT_EQ(read_file(file), kNew);
        // After a success the temporary name must be free again, since the rename has moved that
        // file onto the target.
        EXPECT_FALSE(fs::exists(files::temp_path_for(file)));
    }
}

TEST(AtomicFileFailures, TheSyncedWriterRemovesWhatItWroteBeforeFailing) {
    TempDir dir;
    const fs::path file = dir / "part.tmp";
    for (const auto& point : write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        ScopedWriteFailure failing(point.plan);
        const files::WriteOutcome outcome = files::write_file_synced(file, kNew);
        // The failure points are shared with the atomic writer, so the list includes a refused
        // rename. Here that plan has nothing to act on, and the write is expected to succeed.
        if (point.plan.fail_rename) {
            // This writer renames nothing: the file is written whole.
            EXPECT_TRUE(outcome.ok) << outcome.error;
            EXPECT_EQ(read_file(file), kNew);
            // Removed so that the next point starts without a file; otherwise the check that a
            // failed write leaves nothing behind could trip over this one.
            fs::remove(file);
            continue;
        }
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(point.words), std::string::npos) << outcome.error;
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(AtomicFileFailures, AFullDiskStopsOnlyWhatDoesNotFit) {
    struct Case {
        std::size_t room;
        bool ok;
    };
    // The limit is inclusive: with 44 bytes to write, room for 44 or 45 succeeds and room for 43
    // fails. The failing case is one byte short, so nearly all of the new text fits and the old
    // file must still survive.
    for (const Case c : {Case{kNew.size(), true}, Case{kNew.size() + 1, true}, Case{kNew.size() - 1, false}}) {
        SCOPED_TRACE(c.room);
        TempDir dir;
        const fs::path file = dir / "record.json";
        write_file(file, kOld);
        ScopedWriteFailure failing(FailurePlan::disk_full_after(c.room));
        EXPECT_EQ(files::write_file_atomic(file, kNew).ok, c.ok);
        EXPECT_EQ(read_file(file), c.ok ? kNew : kOld);
    }
}

TEST(AtomicFileFailures, APlanAimedAtOneFileLeavesTheOthersAlone) {
    TempDir dir;
    const fs::path aimed = dir / "aimed.json";
    const fs::path other = dir / "other.json";
    // The same file as the aimed one, with a "." in the middle of its path. The plan has to match
    // it although the two paths differ as text.
    const fs::path spelled_otherwise = dir.path() / "." / "aimed.json";
    ScopedWriteFailure failing(FailurePlan::sync_fails().only_for(aimed));
    EXPECT_TRUE(files::write_file_atomic(other, kNew).ok);
    EXPECT_EQ(read_file(other), kNew);
    EXPECT_FALSE(files::write_file_atomic(aimed, kNew).ok);
    EXPECT_FALSE(files::write_file_atomic(spelled_otherwise, kNew).ok);
    // No write to this file succeeded, under either spelling, so it must never have come into
    // being.
    EXPECT_FALSE(fs::exists(aimed));
}

TEST(AtomicFileFailures, GuardsNestAndPutBackWhatWasInForce) {
    TempDir dir;
    const fs::path file = dir / "record.json";
    {
        ScopedWriteFailure outer(FailurePlan::sync_fails());
        {
            ScopedWriteFailure inner(FailurePlan::rename_refused());
            const auto outcome = files::write_file_atomic(file, kNew);
            // The inner plan replaces the outer one and does not add to it: the error is the
            // rename's, not the sync's. When the inner guard ends, the same write reports the sync
            // failure again.
            EXPECT_NE(outcome.error.find("Permission denied"), std::string::npos) << outcome.error;
        }
        const auto outcome = files::write_file_atomic(file, kNew);
        EXPECT_NE(outcome.error.find("Input/output error"), std::string::npos) << outcome.error;
    }
    EXPECT_TRUE(files::write_file_atomic(file, kNew).ok);
}

TEST(AtomicFileFailures, ARefusedRenameNamesEitherEnd) {
    TempDir dir;
    const fs::path from = dir / "save.dat";
    const fs::path to = dir / "save.dat.bak";
    write_file(from, kOld);
    // A plan aimed at one file refuses the rename whether that file is the source or the
    // destination.
    for (const fs::path& aimed : {from, to}) {
        ScopedWriteFailure failing(FailurePlan::rename_refused().only_for(aimed));
        EXPECT_EQ(files::rename_replacing(from, to), EACCES) << aimed;
        EXPECT_EQ(read_file(from), kOld);
        EXPECT_FALSE(fs::exists(to));
    }
    EXPECT_EQ(files::rename_replacing(from, to), 0);
    EXPECT_EQ(read_file(to), kOld);
    // The rename just before moved the source away, so repeating it finds nothing to move. Results
    // are errno values, with 0 for success.
    EXPECT_EQ(files::rename_replacing(from, to), ENOENT);
}

struct NoReplaceCase {
    const char* name;
    bool target_exists;
    bool refused;
    int expected;
};

TEST(AtomicFileFailures, ARenameThatMustNotReplaceKeepsBothFilesWhenItCannot) {
    const NoReplaceCase cases[] = {
        {"free name", false, false, 0},
        {"name taken", true, false, EEXIST},
        {"refused", false, true, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path from = dir / "mod.lua";
        const fs::path to = dir / "mod.lua.off";
        write_file(from, kNew);
        if (c.target_exists) write_file(to, kOld);
        // A guard takes effect on construction, so the optional leaves it out for the cases that
        // are not refused, yet keeps it alive to the end of the round when it is made.
        std::optional<ScopedWriteFailure> failing;
        if (c.refused) failing.emplace(FailurePlan::rename_refused().only_for(to));
        EXPECT_EQ(files::rename_no_replace(from, to), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(folder_files(dir.path()), (std::map<std::string, std::string>{{"mod.lua.off", kNew}}));
        } else {
            EXPECT_EQ(read_file(from), kNew);
            // After a refusal the target must still be absent; when the name was taken it must
            // still be there, with its old contents.
            EXPECT_EQ(fs::exists(to), c.target_exists);
            if (c.target_exists) {
                EXPECT_EQ(read_file(to), kOld);
            }
        }
    }
}

}  // namespace
