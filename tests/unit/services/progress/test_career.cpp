// The career's three copies: the recovery decision over every combination the table names, the
// sequence rules of saves, resets and imports, and the file work around them on real files.
#include "services/progress/career.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using progress::CareerCopy;
using progress::CareerSource;
using progress::CopyStatus;
using Kind = progress::RecoveryStep::Kind;
using quelvar::files::testing::FailurePlan;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// A readable copy is status ok plus a document holding both numbers. The tombstone number defaults
// to 0, which stands for a career that has not been reset.
CareerCopy ok(std::int64_t seq, std::int64_t tombstone = 0) {
    return {CopyStatus::ok, {{"name", "Ada"}, {"save_seq", seq}, {"tombstone_seq", tombstone}}, {}};
}
// A tombstone also reads with status ok, so what sets it apart from a career is its document and
// not its status. Its save_seq equals its tombstone_seq, so grave(12) carries 12 in both.
CareerCopy grave(std::int64_t seq) { return {CopyStatus::ok, progress::make_tombstone_record(seq), {}}; }
const CareerCopy kMissing{CopyStatus::missing, nullptr, {}};
const CareerCopy kTampered{CopyStatus::tampered, nullptr, {}};
// Unreadable is kept apart from tampered because the table treats them differently. A tampered
// live file is quarantined, while an unreadable one stays where it is and saves are held, since
// the bytes on disk may still be good.
const CareerCopy kUnreadableCopy{CopyStatus::unreadable, nullptr, "cannot read: Input/output error"};

// Drops the texts of the steps, so the big table compares kinds and order alone. The wording is
// checked separately in the log line test.
std::vector<Kind> kinds(const progress::RecoveryPlan& plan) {
    std::vector<Kind> out;
    for (const auto& step : plan.steps) out.push_back(step.kind);
    return out;
}

// One row gives the three copies and the whole plan expected for them. The two flags come last and
// default to false, so that the ordinary rows can leave them out.
struct RecoveryCase {
    const char* what;
    CareerCopy live, backup, shadow;
    std::string row;
    CareerSource loaded;
    std::vector<Kind> steps;
    std::int64_t tombstone_seq;
    // Holds a number just in the rows where a tombstone stands and no career is loaded (C1 and
    // D2). There it equals the tombstone, so with a tombstone of 12 the next save gets 13, which
    // is the number the first C2 row accepts as saved after the reset.
    std::optional<std::int64_t> save_seq;
    bool reset_notice = false;
    bool hold_saves = false;
};

TEST(CareerRecoveryDecision, EveryRowOfTheTableAndTheMendedOnes) {
    const auto L = Kind::log;
    const auto QL = Kind::quarantine_live;
    const auto QB = Kind::quarantine_backup;
    const auto WL = Kind::write_live;
    const auto WS = Kind::write_shadow;
    const auto DS = Kind::delete_shadow;
    // The order inside each step list is part of the expectation. A tampered or refused live file
    // is quarantined before write_live, so the bad copy is set aside before a new file takes its
    // place. The numbers decide the rest: live 7 against shadow 9 loads the shadow, and 9 against
    // 7 loads the live file. Equal numbers write nothing. With tombstones 4 and 6 the plan keeps
    // 6, so a reset known to one copy is not forgotten.
    const std::vector<RecoveryCase> cases = {
        {"A1 live behind the shadow", ok(7), ok(6), ok(9), "A1", CareerSource::shadow, {WL, L}, 0, {}},
        {"A2 shadow behind the live file", ok(9), ok(8), ok(7), "A2", CareerSource::live, {WS}, 0, {}},
        {"A3 equal numbers write nothing", ok(8), ok(7), ok(8), "A3", CareerSource::live, {}, 0, {}},
        {"A takes the larger tombstone of both", ok(9, 4), ok(8), ok(9, 6), "A3", CareerSource::live, {}, 6, {}},
        {"B live missing, shadow usable", kMissing, kMissing, ok(5), "B", CareerSource::shadow, {WL, L}, 0, {}},
        {"B live tampered is quarantined", kTampered, ok(4), ok(5), "B", CareerSource::shadow, {QL, WL, L}, 0, {}},
        {"B2 (mended) a newer backup beats a lagging shadow",
         kTampered,
         ok(9),
         ok(5),
         "B2",
         CareerSource::backup,
         {QL, WL, WS, L},
         0,
         {}},
        {"C1 live from before the reset", ok(12), kMissing, grave(12), "C1", CareerSource::none, {L, QL}, 12, 12},
        {"C2 live after the reset heals the shadow",
         ok(13),
         kMissing,
         grave(12),
         "C2",
         CareerSource::live,
         {WS},
         12,
         {}},
        {"C2 shadow missing", ok(3), ok(2), kMissing, "C2", CareerSource::live, {WS}, 0, {}},
        {"C2 shadow tampered", ok(3, 1), ok(2), kTampered, "C2", CareerSource::live, {WS}, 1, {}},
        {"C3 live refused, backup saved after the reset",
         ok(12),
         ok(14),
         grave(12),
         "C3",
         CareerSource::backup,
         {L, QL, WL, WS, L},
         12,
         {}},
        {"D1 backup restores a lost live file",
         kMissing,
         ok(6),
         kMissing,
         "D1",
         CareerSource::backup,
         {WL, WS, L},
         0,
         {}},
        {"D1 after a tampered live file",
         kTampered,
         ok(6, 2),
         kTampered,
         "D1",
         CareerSource::backup,
         {QL, WL, WS, L},
         2,
         {}},
        {"D2 backup from before the reset", kMissing, ok(11), grave(12), "D2", CareerSource::none, {L, QB, L}, 12, 12},
        {"D2 nothing but the tombstone", kMissing, kMissing, grave(12), "D2", CareerSource::none, {L}, 12, 12},
        {"D3 first start", kMissing, kMissing, kMissing, "D3", CareerSource::none, {}, 0, {}},
        {"D4 everything lost", kTampered, kTampered, kMissing, "D4", CareerSource::none, {QL, DS, L}, 0, {}, true},
        {"D4 backup missing, shadow tampered",
         kMissing,
         kMissing,
         kTampered,
         "D4",
         CareerSource::none,
         {DS, L},
         0,
         {},
         true},
        {"(mended) an unreadable live file is neither quarantined nor written over",
         kUnreadableCopy,
         ok(4),
         ok(5),
         "B",
         CareerSource::shadow,
         {L, L},
         0,
         {},
         false,
         true},
        {"(mended) an unreadable shadow is not written over",
         ok(5),
         ok(4),
         kUnreadableCopy,
         "C2",
         CareerSource::live,
         {L},
         0,
         {},
         false,
         true},
        {"(mended) nothing readable is not a lost career",
         kUnreadableCopy,
         kMissing,
         kMissing,
         "U",
         CareerSource::none,
         {L},
         0,
         {},
         false,
         true},
        {"(mended) an unreadable backup does not make the career lost",
         kTampered,
         kUnreadableCopy,
         kMissing,
         "U",
         CareerSource::none,
         {QL, L},
         0,
         {},
         false,
         true},
    };
    for (const auto& c : cases) {
        // All rows share the same assertions, so the trace adds the description of the row to a
        // failure message.
        SCOPED_TRACE(c.what);
        const progress::RecoveryPlan plan = progress::decide_career_recovery(c.live, c.backup, c.shadow);
        EXPECT_EQ(plan.row, c.row);
        EXPECT_EQ(plan.loaded, c.loaded);
        // This compares vectors, so a right set of steps in the wrong order fails as well.
        EXPECT_EQ(kinds(plan), c.steps);
        EXPECT_EQ(plan.tombstone_seq, c.tombstone_seq);
        // An empty optional and 0 are different answers here. Empty means the plan sets no number
        // of its own.
        EXPECT_EQ(plan.save_seq, c.save_seq);
        EXPECT_EQ(plan.reset_notice, c.reset_notice);
        EXPECT_EQ(plan.hold_saves, c.hold_saves);
    }
}

TEST(CareerRecoveryDecision, LogLinesCarryTheNumbersInPlainDecimal) {
    // Collects the texts of pure log steps. Write steps can carry a text too, and those are passed
    // over here.
    const auto lines = [](const progress::RecoveryPlan& plan) {
        std::vector<std::string> out;
        for (const auto& step : plan.steps) {
            if (step.kind == Kind::log) out.push_back(step.text);
        }
        return out;
    };
    // Both numbers appear in the line, the outdated one first: the live file has 7 and the shadow
    // has 9.
    EXPECT_EQ(lines(progress::decide_career_recovery(ok(7), kMissing, ok(9))),
              (std::vector<std::string>{"Anti-Rollback: Outdated local save (seq 7 < 9); silently restored latest "
                                        "verified state from Roaming shadow"}));
    // The comparison with the tombstone includes equality. A live save numbered 12 is refused by a
    // tombstone of 12, because the tombstone takes over the highest number that existed when the
    // reset was made.
    EXPECT_EQ(lines(progress::decide_career_recovery(ok(12), kMissing, grave(12))),
              (std::vector<std::string>{
                  "Blocked resurrection of wiped career via manual file drop (local_seq=12 <= tombstone=12)"}));
    // Two lines are expected in this order. The first explains why the backup is refused, and the
    // second reports the clean start under the tombstone, after the quarantine step between them.
    EXPECT_EQ(
        lines(progress::decide_career_recovery(kMissing, ok(11), grave(12))),
        (std::vector<std::string>{"Blocked resurrection of wiped career via .bak file (bak_seq=11 <= tombstone=12)",
                                  "Clean career startup after in-app reset: active tombstone guard at seq 12"}));
    // Here the message belongs to the write step itself, so the collecting lambda above would not
    // show it. The step is therefore looked at directly.
    const auto healed = progress::decide_career_recovery(ok(3), kMissing, kMissing);
    // An assertion that stops the test, since the next lines index the first step and must not run
    // on an empty plan.
    ASSERT_EQ(healed.steps.size(), 1u);
    EXPECT_EQ(healed.steps[0].text,
              "Roaming shadow mirror missing/tampered/tombstone; auto-healed from verified Local save");
    // The prefix is the wording for the case where this write fails, kept beside the success text
    // so that one step carries both outcomes.
    EXPECT_EQ(healed.steps[0].failure_prefix, "Failed to auto-heal Roaming shadow mirror: ");
}

TEST(CareerSequenceRules, SavesCountUpFromTheLargerOfTheirNumberAndZero) {
    EXPECT_EQ(progress::bump_save_seq(0), 1);
    // A negative number is raised to 0 before counting, so -4 gives 1 and not -3.
    EXPECT_EQ(progress::bump_save_seq(-4), 1);
    EXPECT_EQ(progress::bump_save_seq(41), 42);
    // A number stored as text is still read as a number. Null, text that is no number and a
    // document that is not an object all give 0 in the next lines instead of throwing, so a badly
    // shaped document counts as the oldest possible.
    EXPECT_EQ(progress::sequence_number({{"save_seq", "7"}}, "save_seq"), 7);
    EXPECT_EQ(progress::sequence_number({{"save_seq", nullptr}}, "save_seq"), 0);
    EXPECT_EQ(progress::sequence_number({{"save_seq", "x"}}, "save_seq"), 0);
    EXPECT_EQ(progress::sequence_number(ordered_json::array(), "save_seq"), 0);
    EXPECT_TRUE(progress::is_tombstone_record(progress::make_tombstone_record(3)));
    // The key alone is not enough, its value has to be true.
    EXPECT_FALSE(progress::is_tombstone_record({{"tombstone", false}}));
    // The comparison is on the dumped text, so it also fixes the order of the keys, which
    // ordered_json keeps as they were inserted.
    EXPECT_EQ(progress::make_tombstone_record(7).dump(), R"({"tombstone":true,"tombstone_seq":7,"save_seq":7})");
}

progress::ProtectedRead read_of(ordered_json document) {
    return {std::move(document), progress::ProtectedReadStatus::ok, {}};
}
// Neither this read nor the tampered one below has a document; they differ in status alone. The
// rules that follow are expected to take no number from either.
const progress::ProtectedRead kNoRead{std::nullopt, progress::ProtectedReadStatus::missing, {}};
const progress::ProtectedRead kBadRead{std::nullopt, progress::ProtectedReadStatus::tampered, {}};

TEST(CareerSequenceRules, TheResetTombstoneCarriesTheHighestNumberKnown) {
    // The result is the maximum over the application's number and both numbers in each document:
    // 7, then 7 and 0, then 6 and 3, which gives 7.
    EXPECT_EQ(progress::reset_tombstone_seq(7, read_of({{"save_seq", 7}, {"tombstone_seq", 0}}),
                                            read_of({{"save_seq", 6}, {"tombstone_seq", 3}})),
              7);
    // Copies without a document add nothing, so the application's own number decides. With no
    // number from anywhere the result is 0.
    EXPECT_EQ(progress::reset_tombstone_seq(5, kBadRead, kNoRead), 5);
    EXPECT_EQ(progress::reset_tombstone_seq(0, kNoRead, kNoRead), 0);
    // An earlier tombstone in the shadow counts as well: out of 2, 3 and 9 the result is 9. A
    // second reset therefore cannot lower the guard set by the first.
    EXPECT_EQ(progress::reset_tombstone_seq(2, read_of({{"save_seq", 3}}), read_of(progress::make_tombstone_record(9))),
              9);
}

TEST(CareerSequenceRules, ImportGuardsRefuseResetAndOlderCareers) {
    using Verdict = progress::ImportSequenceCheck::Verdict;
    // An import bundle keeps the career one level down, so its number sits under
    // tournament_progress and not at the top as in a save file.
    const auto bundle = [](ordered_json seq) { return ordered_json{{"tournament_progress", {{"save_seq", seq}}}}; };
    struct Case {
        const char* what;
        std::int64_t app_seq, app_tombstone;
        progress::ProtectedRead live, shadow;
        ordered_json bundle;
        Verdict verdict;
        std::string log;
    };
    const auto at40 = read_of({{"save_seq", 40}});
    // Two guards with different edges are at work. The rollback guard refuses a bundle strictly
    // below the highest known number, so 40 passes against 40 and 39 does not. The reset guard
    // refuses a bundle equal to the tombstone too, so 50 is blocked at 50 and 51 passes. Numbers
    // in memory count like those on disk: with 45 in memory and 40 on disk, 44 is refused. The
    // empty bundle passes because a tombstone of 0 blocks nothing.
    const std::vector<Case> cases = {
        {"same as disk", 40, 0, at40, at40, bundle(40), Verdict::accepted, ""},
        {"one behind", 40, 0, at40, at40, bundle(39), Verdict::rollback_blocked,
         "Blocked rollback import: bundle save_seq=39 < guard max_seq=40"},
        {"reset at 50", 0, 0, kNoRead, read_of(progress::make_tombstone_record(50)), bundle(50), Verdict::reset_blocked,
         "Blocked import of reset career: bundle save_seq=50 <= tombstone_seq=50"},
        {"after the reset", 0, 0, kNoRead, read_of(progress::make_tombstone_record(50)), bundle(51), Verdict::accepted,
         ""},
        {"live at 0 counts as unknown", 0, 0, read_of({{"save_seq", 0}}), kNoRead, ordered_json::object(),
         Verdict::accepted, ""},
        {"a tampered shadow is ignored", 3, 0, kNoRead, kBadRead, bundle(3), Verdict::accepted, ""},
        {"the application's own tombstone", 8, 9, kNoRead, kNoRead, bundle(9), Verdict::reset_blocked,
         "Blocked import of reset career: bundle save_seq=9 <= tombstone_seq=9"},
        {"memory ahead of disk", 45, 0, at40, at40, bundle(44), Verdict::rollback_blocked,
         "Blocked rollback import: bundle save_seq=44 < guard max_seq=45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto check = progress::check_import_sequence(c.app_seq, c.app_tombstone, c.live, c.shadow, c.bundle);
        EXPECT_EQ(check.verdict, c.verdict);
        // Accepted imports expect an empty line, so this also checks that no refusal text is left
        // behind on success.
        EXPECT_EQ(check.log_line, c.log);
    }
}

TEST(CareerSaveName, LineBreaksBecomeBlanksAndTheNameIsCutAndTrimmed) {
    // The line break turns into a blank inside the name, while the blanks at the end go away.
    EXPECT_EQ(progress::effective_player_name("Red\nFox  "), "Red Fox");
    EXPECT_EQ(progress::effective_player_name(std::string(40, 'x')), std::string(30, 'x'));
    // Non-ASCII letters have to come through unharmed, and blanks are trimmed at the front as well
    // as at the end.
    EXPECT_EQ(progress::effective_player_name("  Jürgen Øster "), "Jürgen Øster");
}

// ---------------------------------------------------------------- on real files

class CareerFilesTest : public ::testing::Test {
protected:
    // Must stay declared before the paths below. Members are initialised in the order of their
    // declaration, and the paths are built from this folder.
    TempDir dir;
    // The first two paths are the same file in these tests. The shadow lives in a folder of its
    // own, so the listing of the user folder does not include it.
    progress::CareerFiles files{dir / "user" / "tournament_progress.qvsave",
                                dir / "user" / "tournament_progress.qvsave", dir / "roaming" / "pipeline_state.dat"};
    std::vector<std::string> log;
    // Captures the fixture and appends to its log, so the lines of several calls in one test add
    // up in the order they were written.
    progress::LogLine logger = [this](const std::string& line) { log.push_back(line); };

    // A failed ASSERT in a helper returns from the helper only. The test is marked as failed but
    // goes on with its next statement.
    void save(const fs::path& path, std::int64_t seq) {
        ASSERT_TRUE(progress::write_protected_json(path, {{"save_seq", seq}}, false).ok);
    }
    // Returns a sorted set because a directory iterator promises no order. The folder has to
    // exist, or the iterator throws.
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
        return out;
    }
};

TEST_F(CareerFilesTest, QuarantinedCopiesKeepATimeStampInsteadOfReplacingEachOther) {
    fs::create_directories(files.live.parent_path());
    // The three rounds follow each other without a pause, so the names of the copies have to
    // differ even when the clock has hardly moved. Quarantining takes the live file away, and each
    // round writes a new one.
    for (const char* content : {"first", "second", "third"}) {
        write_file(files.live, content);
        progress::quarantine_progress_file(files.live, logger);
    }
    const auto copies = progress::quarantined_copies(files.live);
    ASSERT_EQ(copies.size(), 3u);
    // Compared as a set, since this test asks whether all three contents survived and not in which
    // order they are listed.
    std::set<std::string> contents;
    for (const auto& copy : copies) contents.insert(read_file(copy));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(log.empty());
}

// A file that breaks at every start leaves the newest five copies, not one more each time.
TEST_F(CareerFilesTest, OnlyTheNewestFiveQuarantinedCopiesAreKept) {
    fs::create_directories(files.live.parent_path());
    // This name also begins with the live file's name but is not a quarantined copy. It checks
    // that the pruning does not remove everything that shares the prefix.
    write_file(files.live.string() + ".other", "someone else's");
    for (int i = 1; i <= 12; ++i) {
        write_file(files.live, "copy " + std::to_string(i));
        progress::quarantine_progress_file(files.live, logger);
    }
    const auto copies = progress::quarantined_copies(files.live);
    std::vector<std::string> contents;
    for (const auto& copy : copies) contents.push_back(read_file(copy));
    // Of 12 copies the first 7 are gone and 8 to 12 remain, listed from oldest to newest. Sorting
    // by content would put "copy 10" before "copy 8", so the expected order really follows age.
    EXPECT_EQ(contents, (std::vector<std::string>{"copy 8", "copy 9", "copy 10", "copy 11", "copy 12"}));
    EXPECT_EQ(read_file(files.live.string() + ".other"), "someone else's");
    EXPECT_TRUE(log.empty());
}

TEST_F(CareerFilesTest, ATransientReadErrorIsRetriedAndAPersistentOneNeverQuarantinesOrDeletes) {
    save(files.live, 5);
    save(files.shadow, 5);
    {
        // Two reads of the live file fail and later ones succeed. The fault ends with the block,
        // so the checks after it see the real disk. Reading must end in the same row as an
        // undisturbed start with equal numbers, with saves not held.
        ScopedWriteFailure flaky(FailurePlan::reads_fail(2).only_for(files.live));
        const auto recovery = progress::recover_career(files, logger);
        EXPECT_EQ(recovery.plan.row, "A3");
        EXPECT_FALSE(recovery.plan.hold_saves);
    }
    // The backup is made unusable so that the shadow is the one copy left to load in the next
    // step.
    write_file(files.backup(), "not a save");
    // Taken before the fault begins, to show later that recovery left the live file byte for byte
    // as it was.
    const std::string live_bytes = read_file(files.live);
    {
        ScopedWriteFailure broken(FailurePlan::reads_fail().only_for(files.live));
        const auto recovery = progress::recover_career(files, logger);
        EXPECT_EQ(recovery.plan.row, "B");
        // The career is loaded from the shadow, yet saving is held, because a save would write
        // over a live file that could not be looked at.
        EXPECT_TRUE(recovery.plan.hold_saves);
        ASSERT_TRUE(recovery.document);
        EXPECT_EQ((*recovery.document)["save_seq"], 5);
    }
    EXPECT_EQ(read_file(files.live), live_bytes);
    EXPECT_TRUE(progress::quarantined_copies(files.live).empty());
    EXPECT_TRUE(fs::exists(files.shadow));
    // Stops the test if nothing was logged, because calling front on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("Input/output error"), std::string::npos) << log.front();
}

TEST_F(CareerFilesTest, RecoveryWritesTheChosenCopyBackAndLogsAFailedWriteInsteadOfStopping) {
    save(files.live, 7);
    save(files.shadow, 9);
    {
        // The fault hits the live file alone and starts after a few bytes, so the recovery has
        // chosen the shadow and fails only while writing it back.
        ScopedWriteFailure full(FailurePlan::disk_full_after(10).only_for(files.live));
        const auto recovery = progress::recover_career(files, logger);
        EXPECT_EQ(recovery.plan.row, "A1");
        EXPECT_TRUE(recovery.live_write_failed);
        ASSERT_TRUE(recovery.document);
        // The failed write does not cost the player the career: the newer document with number 9
        // is still handed over for this session.
        EXPECT_EQ((*recovery.document)["save_seq"], 9);
    }
    // The old live file is still whole with number 7, so the unfinished write did not touch it.
    EXPECT_EQ(progress::read_protected_json(files.live).data->at("save_seq"), 7);
    EXPECT_NE(log.front().find("Failed to write recovered tournament progress: "), std::string::npos) << log.front();
    // Without the fault the same start heals the live file.
    const auto healed = progress::recover_career(files, logger);
    EXPECT_FALSE(healed.live_write_failed);
    EXPECT_EQ(progress::read_protected_json(files.live).data->at("save_seq"), 9);
    // Healing replaces the outdated save 7 without keeping it as a backup, unlike an ordinary
    // save, which leaves its predecessor there.
    EXPECT_FALSE(fs::exists(files.backup()));
}

TEST_F(CareerFilesTest, ASaveThatFailsAfterSomeBytesLeavesTheLastSaveAndTheShadowAsTheyWere) {
    // Two saves are needed before the fault, since the first has no predecessor to back up. After
    // them the live file holds 2 and the backup holds 1.
    ASSERT_TRUE(progress::write_career(files, {{"save_seq", 1}}).live.ok);
    ASSERT_TRUE(progress::write_career(files, {{"save_seq", 2}}).live.ok);
    const std::string live = read_file(files.live);
    const std::string backup = read_file(files.backup());
    const std::string shadow = read_file(files.shadow);
    // The plans break the save at three stages: while the bytes are written, when they are synced,
    // and when the finished file is renamed into place. The files must look the same after each.
    for (const FailurePlan& plan :
         {FailurePlan::disk_full_after(12), FailurePlan::sync_fails(), FailurePlan::rename_refused()}) {
        ScopedWriteFailure failing(plan.only_for(files.live));
        const progress::CareerWrite written = progress::write_career(files, {{"save_seq", 3}});
        EXPECT_FALSE(written.live.ok);
        // No value means that the shadow was not attempted. The fault covers just the live file,
        // so a shadow write would have gone through and put save 3 ahead of the live copy.
        EXPECT_FALSE(written.shadow.has_value());
        EXPECT_EQ(read_file(files.live), live);
        EXPECT_EQ(read_file(files.backup()), backup);
        EXPECT_EQ(read_file(files.shadow), shadow);
    }
}

TEST_F(CareerFilesTest, TheWipeLeavesATombstoneOrAtLeastNoShadow) {
    const fs::path grants = dir / "user" / "local_grants.qvsave";
    // Sets up everything a wipe has to clear: live file, backup and shadow from two saves, an old
    // file set aside under another name, and the grants.
    const auto career = [&] {
        ASSERT_TRUE(progress::write_career(files, {{"save_seq", 6}}).live.ok);
        ASSERT_TRUE(progress::write_career(files, {{"save_seq", 7}}).live.ok);
        write_file(files.live.string() + ".invalid", "old");
        write_file(grants, "grants");
    };
    career();
    // The caller passes 5 although the files already hold 7. The tombstone must take the 7, or the
    // wiped save could come back as newer than the reset.
    const auto wiped = progress::wipe_career_files(files, grants, 5, logger);
    EXPECT_TRUE(wiped.tombstone_written);
    EXPECT_EQ(wiped.tombstone_seq, 7);
    // An empty folder shows that the backup, the file set aside and the grants went together with
    // the live file.
    EXPECT_EQ(names(files.live.parent_path()), std::set<std::string>{});
    EXPECT_EQ(progress::read_pipeline_shadow(files.shadow).data->dump(), progress::make_tombstone_record(7).dump());

    // The tombstone cannot be written: the shadow, which still holds the career, goes instead.
    fs::remove(files.shadow);
    career();
    {
        ScopedWriteFailure full(FailurePlan::disk_full_after(4).only_for(files.shadow));
        const auto failed = progress::wipe_career_files(files, grants, 0, logger);
        EXPECT_FALSE(failed.tombstone_written);
        // The wipe still counts as complete, because deleting the shadow removed the last copy of
        // the career. What is lost is the guard against old files, not the reset itself.
        EXPECT_FALSE(failed.wipe_incomplete);
    }
    EXPECT_FALSE(fs::exists(files.shadow));
    // Searching backwards from position 0 can match at the start only, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(log.back().rfind("Failed to write Roaming tombstone on reset: ", 0), 0u) << log.back();

    // Neither works (a folder stands where the shadow goes): the wipe says it is incomplete.
    career();
    // The shadow file has to go first, because a folder cannot be created under a path that is a
    // file. With something inside it, the folder can neither be replaced by a file nor removed by
    // a plain delete.
    fs::remove(files.shadow);
    fs::create_directories(files.shadow / "in_the_way");
    const auto stuck = progress::wipe_career_files(files, grants, 0, logger);
    EXPECT_TRUE(stuck.wipe_incomplete);
}

// A career big enough that a copy decoded in part could not pass for a whole one.
ordered_json career(std::int64_t seq, const std::string& copy, std::int64_t tombstone = 0) {
    ordered_json stages = ordered_json::array();
    // Points run from 6 to 15: stage 9 gives 15 - 9 = 6 and stage 10 gives 15 - 0 = 15. The times
    // end in .5, which a double holds exactly, so they can be compared for equality after a round
    // trip.
    for (int n = 1; n <= 20; ++n) stages.push_back({{"stage", n}, {"points", 15 - n % 10}, {"time", 90.5 + n}});
    return {{"name", "Ada"},
            {"save_seq", seq},
            {"tombstone_seq", tombstone},
            {"written_as", copy},
            {"preset_progress", {{"pro", {{"stage", 4}, {"stage_results", stages}}}}}};
}

// The start-up load decodes only what its choice needs: the live file whole, the shadow only
// when its bytes differ from the live file's, the backup only when the choice acts on it. The
// copy it loads is always the whole document, whichever copy that is.
class CareerLoadFault : public CareerFilesTest {
protected:
    void put(const fs::path& path, const ordered_json& document) {
        ASSERT_TRUE(progress::write_protected_json(path, document, false).ok);
    }
};

TEST_F(CareerLoadFault, ASoundLiveCopyIsDecodedOnce) {
    // Two saves, as the program makes them: the backup one behind, the shadow the live file's bytes.
    ASSERT_TRUE(progress::write_career(files, career(6, "save")).live.ok);
    ASSERT_TRUE(progress::write_career(files, career(7, "save")).live.ok);
    // The counter keeps running across calls, so the tests take its value just before the recovery
    // and compare the difference.
    const std::size_t before = progress::testing::whole_protected_decodes();
    const progress::CareerRecovery recovery = progress::recover_career(files, logger);
    EXPECT_EQ(progress::testing::whole_protected_decodes() - before, 1u);
    EXPECT_EQ(recovery.plan.row, "A3");
    ASSERT_TRUE(recovery.document);
    EXPECT_EQ(*recovery.document, career(7, "save"));
    EXPECT_TRUE(log.empty());
}

// Whichever copy is chosen, the document loaded and written back is that copy whole.
TEST_F(CareerLoadFault, TheChosenCopyIsLoadedWholeFromRealFiles) {
    struct Case {
        const char* what;
        std::optional<ordered_json> live, backup, shadow;
        // Asks for the shadow to be a byte copy of the live file. The shadow field is left empty
        // in those rows.
        bool shadow_is_live_bytes = false;
        std::string row;
        std::optional<ordered_json> loaded;
        std::size_t whole_decodes;
    };
    // The expected decodes follow from which copies matter. A2 needs live and shadow, which makes
    // 2, and its backup is not counted. A4 needs live and backup, while the shadow matches the
    // live bytes. C3 needs all three: the live file, the tombstone that refuses it and the backup
    // that replaces it. D2 loads nothing, yet still decodes the tombstone and the backup it
    // refuses.
    const std::vector<Case> cases = {
        {"A3 a shadow with the live file's bytes", career(8, "live"), career(7, "backup"), std::nullopt, true, "A3",
         career(8, "live"), 1},
        {"A2 a shadow behind", career(9, "live"), career(8, "backup"), career(7, "shadow"), false, "A2",
         career(9, "live"), 2},
        {"A1 a shadow ahead", career(7, "live"), career(6, "backup"), career(9, "shadow"), false, "A1",
         career(9, "shadow"), 2},
        {"A4 a backup ahead of both", career(7, "live"), career(12, "backup"), std::nullopt, true, "A4",
         career(12, "backup"), 2},
        {"B2 a backup ahead of the shadow, the live file gone", std::nullopt, career(9, "backup"), career(5, "shadow"),
         false, "B2", career(9, "backup"), 2},
        {"D1 only the backup", std::nullopt, career(6, "backup"), std::nullopt, false, "D1", career(6, "backup"), 1},
        {"C3 the live file refused by a reset, a backup after it", career(12, "live"), career(14, "backup"),
         progress::make_tombstone_record(12), false, "C3", career(14, "backup"), 3},
        {"D2 a backup from before the reset", std::nullopt, career(11, "backup"), progress::make_tombstone_record(12),
         false, "D2", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one folder, so each starts by removing what the row before left,
        // including its quarantined copies. Removing a file that does not exist is no error.
        for (const fs::path& file : {files.live, files.backup(), files.shadow}) fs::remove(file);
        for (const fs::path& file : progress::quarantined_copies(files.live)) fs::remove(file);
        for (const fs::path& file : progress::quarantined_copies(files.backup())) fs::remove(file);
        if (c.live) put(files.live, *c.live);
        if (c.backup) put(files.backup(), *c.backup);
        if (c.shadow) put(files.shadow, *c.shadow);
        if (c.shadow_is_live_bytes) {
            fs::create_directories(files.shadow.parent_path());
            // Copies the bytes instead of saving the document again, because the case depends on
            // equal bytes and not just on equal content.
            fs::copy_file(files.live, files.shadow, fs::copy_options::overwrite_existing);
        }
        const std::size_t before = progress::testing::whole_protected_decodes();
        const progress::CareerRecovery recovery = progress::recover_career(files, logger);
        // Checked before the files are read back below, since those reads could move the counter
        // too.
        EXPECT_EQ(progress::testing::whole_protected_decodes() - before, c.whole_decodes);
        EXPECT_EQ(recovery.plan.row, c.row);
        // Both sides are optional, so a row that expects no career passes only if none was loaded.
        EXPECT_EQ(recovery.document, c.loaded);
        // After a load, the live file and the shadow must both hold the chosen document, whether
        // recovery wrote them or found them so. The D2 row is left out, as it has no career to
        // find in either place.
        if (c.loaded) {
            EXPECT_EQ(progress::read_protected_json(files.live).data, c.loaded);
            EXPECT_EQ(progress::read_pipeline_shadow(files.shadow).data, c.loaded);
        }
    }
}

// A backup that is the live file under a second name (a save cut short between its renames) is
// read as the live file, without a decode of its own.
TEST_F(CareerLoadFault, ABackupWithTheLiveFilesBytesIsTheLiveFile) {
    put(files.live, career(5, "live"));
    fs::copy_file(files.live, files.backup());
    // A shadow that is no save forces row C2, so the live file has to be chosen and the shadow
    // rebuilt from it.
    write_file(files.shadow, "not a save");
    const std::size_t before = progress::testing::whole_protected_decodes();
    const progress::CareerRecovery recovery = progress::recover_career(files, logger);
    // The one decode is that of the live file. Neither the identical backup nor the broken shadow
    // adds another.
    EXPECT_EQ(progress::testing::whole_protected_decodes() - before, 1u);
    EXPECT_EQ(recovery.plan.row, "C2");
    EXPECT_EQ(recovery.document, career(5, "live"));
    EXPECT_EQ(progress::read_pipeline_shadow(files.shadow).data, career(5, "live"));
}

}  // namespace
