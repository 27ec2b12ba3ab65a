// The game's files around a launch, on real files: the player's assists.ini kept aside, replaced and
// put back; the extended-physics switch edited into general.ini without disturbing a byte around it;
// car data that Content Manager left aside put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file_seam.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/session/game_files.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
using nlohmann::ordered_json;
using quelvar::files::testing::FailurePlan;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::folder_files;
using quelvar::testing::LogCapture;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_failure_points;
using quelvar::testing::write_file;
using Files = std::map<std::string, std::string>;

// What the writer must produce, byte for byte, when no assists are given: the header and fourteen
// keys, fifteen lines that each end in a newline. The order matters because whole files are
// compared, and with_changes() needs the header first so that a newline stands before each key.
constexpr const char* kDefaultAssists =
    "[ASSISTS]\nIDEAL_LINE=0\nAUTO_BLIP=1\nSTABILITY_CONTROL=0\nAUTO_BRAKE=0\nAUTO_SHIFTER=0\nABS=1\n"
    "TRACTION_CONTROL=1\nAUTO_CLUTCH=1\nVISUALDAMAGE=1\nDAMAGE=100\nFUEL_RATE=0\nTYRE_WEAR=1\nTYRE_BLANKETS=1\n"
    "SLIPSTREAM=1\n";

// Three days back, so a file the code under test writes now cannot carry this time by chance.
// Tests stamp it on a file and compare for equality, which shows either that the time was copied
// along or that nothing was rewritten.
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(72);

// A std::string, so the name can serve as a key in Files as well as be joined to a folder path.
std::string backup_name() { return std::string(session::ASSISTS_BACKUP_FILENAME); }

// Root passes the permission checks of the file system, so tests that provoke "Permission denied"
// with mode bits skip themselves when this is true.
bool running_as_root() { return ::geteuid() == 0; }

// ---- backup and restore ----------------------------------------------------------------------------

struct BackupCase {
    const char* name;
    // No value means the file is not created at all; an empty string means it exists with no
    // bytes. The two give different answers: false for the first when there is no backup either,
    // true for the second.
    std::optional<std::string> assists;
    std::optional<std::string> earlier_backup;
    // The expected return value. It is true when a backup stands in the folder after the call,
    // whether this call made it or an earlier one did.
    bool answer;
    // The whole folder by file name and content, so an unexpected extra file fails the case as
    // well as a wrong byte.
    Files after;
    bool says_preserved;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BackupCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class AssistsBackup : public ::testing::TestWithParam<BackupCase> {};

// Builds the folder from the optional files, makes one backup call and compares answer, folder and
// log. An existing backup must come through unchanged, because by then assists.ini may already
// hold the launch's values and copying it would lose the player's.
TEST_P(AssistsBackup, KeepsThePlayersOwnFileOnce) {
    const auto& c = GetParam();
    TempDir cfg;
    if (c.assists) write_file(cfg / "assists.ini", *c.assists);
    if (c.earlier_backup) write_file(cfg / backup_name(), *c.earlier_backup);
    LogCapture log;
    EXPECT_EQ(session::backup_assists_config(cfg.path()), c.answer);
    EXPECT_EQ(folder_files(cfg.path()), c.after);
    const std::string preserved = "[info] [DIRECT LAUNCHER] Assists backup " + (cfg / backup_name()).string() +
                                  " already exists; preserving authentic backup.\n";
    // An exact comparison: a backup made for the first time, or nothing to back up, must log
    // nothing at all.
    EXPECT_EQ(log.text(), c.says_preserved ? preserved : "");
}

INSTANTIATE_TEST_SUITE_P(
    Session, AssistsBackup,
    ::testing::Values(
        BackupCase{"CopiesThePlayersFile",
                   "[ASSISTS]\nABS=0\n",
                   std::nullopt,
                   true,
                   {{"assists.ini", "[ASSISTS]\nABS=0\n"}, {backup_name(), "[ASSISTS]\nABS=0\n"}},
                   false},
        BackupCase{"EarlierBackupWinsOverOurOwnValues",
                   kDefaultAssists,
                   "player's own",
                   true,
                   {{"assists.ini", kDefaultAssists}, {backup_name(), "player's own"}},
                   true},
        BackupCase{"EarlierBackupKeptWithoutAssists",
                   std::nullopt,
                   "player's own",
                   true,
                   {{backup_name(), "player's own"}},
                   true},
        BackupCase{"NothingToKeep", std::nullopt, std::nullopt, false, {}, false},
        BackupCase{
            "EmptyFileIsStillTheirs", "", std::nullopt, true, {{"assists.ini", ""}, {backup_name(), ""}}, false}));

// An empty path stands for an unknown folder. Both calls answer false without logging, so a caller
// need not check the path first.
TEST(AssistsBackupFile, WithoutAFolderThereIsNothingToKeep) {
    LogCapture log;
    EXPECT_FALSE(session::backup_assists_config({}));
    EXPECT_FALSE(session::restore_assists_config({}));
    EXPECT_EQ(log.text(), "");
}

TEST(AssistsBackupFile, CarriesTheTimesAndPermissionsOfTheOriginal) {
    TempDir cfg;
    write_file(cfg / "assists.ini", "[ASSISTS]\nABS=0\n");
    fs::last_write_time(cfg / "assists.ini", kLongAgo);
    // Owner read and write plus group read, which differs from the 0644 a new file gets under the
    // common umask 022. A copy that carried only the bytes would therefore show up here.
    fs::permissions(cfg / "assists.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(session::backup_assists_config(cfg.path()));
    EXPECT_EQ(fs::last_write_time(cfg / backup_name()), kLongAgo);
    EXPECT_EQ(fs::status(cfg / backup_name()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Goes through each way a write can fail, with a fresh folder each time so that one failure leaves
// nothing for the next.
TEST(AssistsBackupFile, AFailedCopyLeavesNoPartialBackupBehind) {
    for (const auto& point : write_failure_points(TempDir().path())) {
        SCOPED_TRACE(point.where);
        TempDir cfg;
        write_file(cfg / "assists.ini", "[ASSISTS]\nABS=0\nTRACTION_CONTROL=0\n");
        LogCapture log;
        {
            // The failure is tied to the backup's path, so reading assists.ini still works. It
            // ends with the inner block, which lets the second attempt below succeed.
            ScopedWriteFailure failing(point.plan.only_for(cfg / backup_name()));
            EXPECT_FALSE(session::backup_assists_config(cfg.path()));
        }
        // A partial backup would do lasting harm: the next launch would take it for the player's
        // authentic file, keep it, and later restore the truncated text.
        EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "[ASSISTS]\nABS=0\nTRACTION_CONTROL=0\n"}}));
        EXPECT_TRUE(log.contains("[error] [DIRECT LAUNCHER] Failed to backup assists.ini: ")) << log.text();
        EXPECT_TRUE(log.contains(point.words)) << log.text();
        // The next launch makes the backup it could not make this time.
        EXPECT_TRUE(session::backup_assists_config(cfg.path()));
        EXPECT_EQ(read_file(cfg / backup_name()), "[ASSISTS]\nABS=0\nTRACTION_CONTROL=0\n");
    }
}

TEST(AssistsBackupFile, AnUnreadablePlayerFileIsNoBackup) {
    TempDir cfg;
    write_file(cfg / "assists.ini", "[ASSISTS]\nABS=0\n");
    LogCapture log;
    {
        // Here the source fails instead of the target. The call must not leave an empty backup,
        // which would look just like that of a player whose file really is empty.
        ScopedWriteFailure failing(FailurePlan::reads_fail().only_for(cfg / "assists.ini"));
        EXPECT_FALSE(session::backup_assists_config(cfg.path()));
    }
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "[ASSISTS]\nABS=0\n"}}));
    EXPECT_TRUE(log.contains("Failed to backup assists.ini: cannot read")) << log.text();
}

// Plays two launches in a row and then one restore. The first backup holds ABS=0; both writes put
// ABS=1 into assists.ini, so finding ABS=0 at the end proves that the second backup call did not
// copy over the first.
TEST(AssistsRestore, PutsThePlayersFileBackOnceAndThenFindsNothing) {
    TempDir cfg;
    write_file(cfg / "assists.ini", "[ASSISTS]\nABS=0\n");
    ASSERT_TRUE(session::backup_assists_config(cfg.path()));
    ASSERT_TRUE(session::write_deterministic_assists(cfg.path()));
    // A second launch without a restore in between keeps the player's file, not ours.
    ASSERT_TRUE(session::backup_assists_config(cfg.path()));
    ASSERT_TRUE(session::write_deterministic_assists(cfg.path(), {{"ABS", 1}}));

    // Capturing starts only now, because the second backup call above logs that it preserved the
    // existing file, and the exact comparison below must see the restore's line alone.
    LogCapture log;
    EXPECT_TRUE(session::restore_assists_config(cfg.path()));
    // The backup is gone as well: restoring moves it over assists.ini rather than copying it. That
    // is what lets the next launch take a fresh backup of whatever the player has by then.
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "[ASSISTS]\nABS=0\n"}}));
    EXPECT_EQ(log.text(),
              "[info] [DIRECT LAUNCHER] Restored original assists.ini from " + (cfg / backup_name()).string() + "\n");

    LogCapture second;
    // With no backup left the answer is false and assists.ini is not touched, so a repeated
    // restore does no damage.
    EXPECT_FALSE(session::restore_assists_config(cfg.path()));
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "[ASSISTS]\nABS=0\n"}}));
    EXPECT_EQ(second.text(), "");
}

// If the player had no assists.ini there is nothing to put back. The restore does not delete the
// file that the launch wrote; it stays with the default values.
TEST(AssistsRestore, WithoutAPlayerFileOurFileStays) {
    TempDir cfg;
    EXPECT_FALSE(session::backup_assists_config(cfg.path()));
    ASSERT_TRUE(session::write_deterministic_assists(cfg.path()));
    LogCapture log;
    EXPECT_FALSE(session::restore_assists_config(cfg.path()));
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", kDefaultAssists}}));
    EXPECT_EQ(log.text(), "");
}

TEST(AssistsRestore, ARefusedMoveKeepsTheBackupForTheNextAttempt) {
    TempDir cfg;
    write_file(cfg / "assists.ini", kDefaultAssists);
    write_file(cfg / backup_name(), "player's own");
    LogCapture log;
    {
        // The plan names the backup, the file being moved, not assists.ini, its destination.
        ScopedWriteFailure failing(FailurePlan::rename_refused().only_for(cfg / backup_name()));
        EXPECT_FALSE(session::restore_assists_config(cfg.path()));
    }
    // After the refusal both files must be as they were. Had assists.ini been removed ahead of the
    // move, or the backup dropped after it failed, the player's values could be lost.
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", kDefaultAssists}, {backup_name(), "player's own"}}));
    EXPECT_EQ(log.text(), "[error] [DIRECT LAUNCHER] Failed to restore assists backup " +
                              (cfg / backup_name()).string() + ": Permission denied\n");
    // The retry needs no preparation: the kept backup replaces the assists.ini that is still in
    // place.
    EXPECT_TRUE(session::restore_assists_config(cfg.path()));
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "player's own"}}));
}

// ---- the race's assists ------------------------------------------------------------------------------

struct AssistsCase {
    const char* name;
    // Any JSON value, not just an object: null, a list or a plain text is accepted too and counts
    // as no assists given.
    ordered_json assists;
    // Lines that differ from the defaults, "KEY=value" as written.
    std::vector<std::string> changed_lines;
};

void PrintTo(const AssistsCase& c, std::ostream* os) { *os << c.name; }

// Builds the expected file by swapping whole lines of the defaults. For "DAMAGE=2" the key is
// "DAMAGE="; searching for it with a newline in front skips the "DAMAGE=" inside VISUALDAMAGE, and
// the + 1 steps past that newline. The text up to the next newline, "DAMAGE=100", is then
// replaced. Each key must be in the defaults: for an unknown one npos + 1 wraps to 0 and the
// header line would be replaced.
std::string with_changes(const std::vector<std::string>& changed) {
    std::string text = kDefaultAssists;
    for (const auto& line : changed) {
        const std::string key = line.substr(0, line.find('=') + 1);
        const std::size_t at = text.find("\n" + key) + 1;
        text.replace(at, text.find('\n', at) - at, line);
    }
    return text;
}

class DeterministicAssists : public ::testing::TestWithParam<AssistsCase> {};

TEST_P(DeterministicAssists, WritesTheFixedFifteenLines) {
    const auto& c = GetParam();
    TempDir cfg;
    // The old file has a comment, a second section and its own ABS value. None of them may
    // survive, since the writer replaces the file and does not merge into it.
    write_file(cfg / "assists.ini", "[ASSISTS]\nABS=0\n; the player's comment\n[OTHER]\nX=1\n");
    const auto written = session::write_deterministic_assists(cfg.path(), c.assists);
    ASSERT_TRUE(written) << written.error;
    const std::string expected = with_changes(c.changed_lines);
    // The text handed back must equal the bytes on disk, which the next check reads against the
    // same expectation.
    EXPECT_EQ(*written.text, expected);
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", expected}}));
    // Checks the expectation itself: one header and fourteen keys, so a change in with_changes()
    // that lost or joined lines would be noticed.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 15);
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

// Numbers are cut toward zero: 2.9 gives 2, -1.9 gives -1, and -0.5 gives 0 without a sign. Texts
// are read as decimal numbers with blanks around them allowed, so "+.5e1" gives 5, while "0x10"
// and "inf" are no numbers and leave the key's default. 1e20 lies beyond a 64-bit integer yet must
// be written in full. -123456789012345678.0 comes out ending in 680 because doubles of that size
// are 16 apart and this is the nearest one. "1e-400" is too small for a double and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Session, DeterministicAssists,
    ::testing::Values(
        AssistsCase{"NoAssistsGiveTheDefaults", nullptr, {}},
        AssistsCase{"EmptyMapGivesTheDefaults", ordered_json::object(), {}},
        AssistsCase{"AListIsNoAssists", ordered_json::array({1, 2}), {}}, AssistsCase{"ATextIsNoAssists", "ABS=0", {}},
        AssistsCase{"RealsTruncateTowardZero",
                    {{"DAMAGE", 2.9}, {"FUEL_RATE", -0.5}, {"ABS", -1.9}, {"TYRE_WEAR", 0.999}},
                    {"DAMAGE=2", "FUEL_RATE=0", "ABS=-1", "TYRE_WEAR=0"}},
        AssistsCase{"TextsReadAsNumbers",
                    {{"DAMAGE", " 2.9 "}, {"FUEL_RATE", "1e3"}, {"ABS", "-0"}, {"SLIPSTREAM", "+.5e1"}},
                    {"DAMAGE=2", "FUEL_RATE=1000", "ABS=0", "SLIPSTREAM=5"}},
        AssistsCase{"BooleansAreOneAndZero", {{"IDEAL_LINE", true}, {"ABS", false}}, {"IDEAL_LINE=1", "ABS=0"}},
        AssistsCase{"WholeNumbersAsGiven",
                    {{"DAMAGE", 0}, {"AUTO_SHIFTER", 1}, {"FUEL_RATE", -3}},
                    {"DAMAGE=0", "AUTO_SHIFTER=1", "FUEL_RATE=-3"}},
        AssistsCase{"NoNumberGivesTheKeysDefault",
                    {{"DAMAGE", "lots"},
                     {"ABS", ""},
                     {"TYRE_WEAR", nullptr},
                     {"AUTO_BLIP", ordered_json::array()},
                     {"TRACTION_CONTROL", kNan},
                     {"SLIPSTREAM", "inf"},
                     {"TYRE_BLANKETS", "0x10"},
                     {"IDEAL_LINE", ordered_json::object()}},
                    {}},
        AssistsCase{"KeysMatchExactly", {{"damage", 50}, {"Abs", 0}, {"DAMAGE ", 10}}, {}},
        AssistsCase{"OtherKeysAreNotWritten", {{"AI_LEVEL", 95}, {"DAMAGE", 50}}, {"DAMAGE=50"}},
        AssistsCase{"LargeRealsInFull",
                    {{"DAMAGE", 1e20}, {"FUEL_RATE", -123456789012345678.0}},
                    {"DAMAGE=100000000000000000000", "FUEL_RATE=-123456789012345680"}},
        AssistsCase{"TinyTextIsZero", {{"DAMAGE", "1e-400"}, {"ABS", "-0.000001e-999"}}, {"ABS=0", "DAMAGE=0"}}));

struct BrokenAssistsCase {
    const char* name;
    ordered_json assists;
    // Text the error must contain; the cases use the offending key's name, so the message tells
    // which assist was wrong.
    std::string words;
};

void PrintTo(const BrokenAssistsCase& c, std::ostream* os) { *os << c.name; }

class AssistsWithoutIntegerForm : public ::testing::TestWithParam<BrokenAssistsCase> {};

// The values must be converted before the file is opened for writing. One bad value fails the
// whole call, and the player's file keeps its bytes instead of being half replaced.
TEST_P(AssistsWithoutIntegerForm, FailBeforeTheFileIsTouched) {
    const auto& c = GetParam();
    TempDir cfg;
    write_file(cfg / "assists.ini", "player's own");
    const auto written = session::write_deterministic_assists(cfg.path(), c.assists);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find(c.words), std::string::npos) << written.error;
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "player's own"}}));
}

// These values are numbers but have no finite double, whose largest value is about 1.798e308, so
// 1.8e308 is already too much. They fail, unlike the text "inf" or a NaN, which count as no number
// and fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    Session, AssistsWithoutIntegerForm,
    ::testing::Values(
        BrokenAssistsCase{"InfiniteReal", {{"DAMAGE", std::numeric_limits<double>::infinity()}}, "DAMAGE"},
        BrokenAssistsCase{"NegativeInfiniteReal", {{"ABS", -std::numeric_limits<double>::infinity()}}, "ABS"},
        BrokenAssistsCase{"TextBeyondTheLargestReal", {{"FUEL_RATE", " 1e400 "}}, "FUEL_RATE"},
        BrokenAssistsCase{
            "LongDigitsBeyondTheLargestReal", {{"TYRE_WEAR", "-" + std::string(320, '9') + ".5"}}, "TYRE_WEAR"},
        BrokenAssistsCase{"ValueJustPastTheLargestReal", {{"SLIPSTREAM", "1.8e308"}}, "SLIPSTREAM"}));

// The writer does not create the configuration folder: a wrong path must surface as an error, not
// as a new folder that the game never reads.
TEST(DeterministicAssistsFile, AMissingFolderIsAnError) {
    TempDir root;
    const auto written = session::write_deterministic_assists(root / "no such cfg");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find("No such file or directory"), std::string::npos) << written.error;
    EXPECT_FALSE(fs::exists(root / "no such cfg"));
}

// On POSIX, renaming a new file over an old one needs write permission on the folder only, so
// replacing a read-only file could succeed. This pins that the file's own permission is respected.
TEST(DeterministicAssistsFile, AReadOnlyPlayerFileIsNotReplaced) {
    if (running_as_root()) GTEST_SKIP() << "root may write any file";
    TempDir cfg;
    write_file(cfg / "assists.ini", "player's own");
    fs::permissions(cfg / "assists.ini", fs::perms::owner_read);
    const auto written = session::write_deterministic_assists(cfg.path());
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find("Permission denied"), std::string::npos) << written.error;
    EXPECT_EQ(folder_files(cfg.path()), (Files{{"assists.ini", "player's own"}}));
}

TEST(DeterministicAssistsFile, AFailedWriteLeavesThePreviousFileWhole) {
    for (const auto& point : write_failure_points(TempDir().path())) {
        SCOPED_TRACE(point.where);
        TempDir cfg;
        write_file(cfg / "assists.ini", "player's own assists");
        // The backup is present as in a real launch, where it is made before the write, and the
        // folder check below shows that a failed write leaves it alone too.
        write_file(cfg / backup_name(), "player's own assists");
        {
            ScopedWriteFailure failing(point.plan.only_for(cfg / "assists.ini"));
            // DAMAGE=0 differs from the default of 100, and the whole new text differs from the
            // old one, so even a partly written file would be seen.
            const auto written = session::write_deterministic_assists(cfg.path(), {{"DAMAGE", 0}});
            EXPECT_FALSE(written);
            EXPECT_NE(written.error.find(point.words), std::string::npos) << written.error;
        }
        EXPECT_EQ(folder_files(cfg.path()),
                  (Files{{"assists.ini", "player's own assists"}, {backup_name(), "player's own assists"}}));
    }
}

// ---- the extended-physics switch ---------------------------------------------------------------------

struct PhysicsCase {
    const char* name;
    std::optional<std::string> before;  // nothing: no general.ini
    std::string after;                  // equal to `before`: the file is not written
    // Only the switching-off case sets this to false; the others rely on the default.
    bool enable = true;
};

void PrintTo(const PhysicsCase& c, std::ostream* os) { *os << c.name; }

// Rules the cases pin down: section and key names match without regard to case, surrounding blanks
// or stray undecodable bytes. A matching header stays as it is, but a matching key line is
// rewritten whole, so its indentation, spacing and trailing comment go. Each such line is set, in
// repeated sections too, and a key is added only if none was found. A header followed by other
// text, or one right behind a byte order mark, does not count, so a new section is appended. Keys
// in other sections, ahead of the first header or commented out are left alone.
class ExtendedPhysics : public ::testing::TestWithParam<PhysicsCase> {};

// Runs one edit, compares the reported outcome with the file on disk, then runs the edit again on
// its own result.
TEST_P(ExtendedPhysics, SetsTheSwitchAndKeepsEveryOtherByte) {
    const auto& c = GetParam();
    TempDir cfg;
    const fs::path general = cfg / "extension" / "general.ini";
    if (c.before) {
        write_file(general, *c.before);
        // An old time makes a needless rewrite visible even when the bytes come out the same.
        fs::last_write_time(general, kLongAgo);
    }
    const auto outcome = session::configure_extended_physics(cfg.path(), c.enable);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.path, general);
    // With no file the previous text has no value, which a caller can tell from an empty file,
    // whose previous text is "".
    EXPECT_EQ(outcome.previous_text, c.before);
    EXPECT_EQ(read_file(general), c.after);
    // Comparing an optional with a string is false when the optional is empty, so the case without
    // a file counts as changed and must report a write.
    const bool unchanged = c.before == c.after;
    EXPECT_EQ(outcome.written, !unchanged);
    if (unchanged) {
        EXPECT_EQ(fs::last_write_time(general), kLongAgo);
    }
    EXPECT_EQ(folder_files(cfg / "extension"), (Files{{"general.ini", c.after}}));
    // The edit reaches its own fixed point: a second call changes nothing.
    const auto again = session::configure_extended_physics(cfg.path(), c.enable);
    EXPECT_TRUE(again.ok() && !again.written) << again.error;
}

// How added lines end: they take the file's first line end, or CR LF if it has none. A new section
// is set off by a blank line, unless the file is empty or its last line is already blank; an
// unclosed last line is closed first. "[A]\nX=1\r" is special: its gap is a lone CR, because an LF
// straight after the final CR would join it into one line end and the blank line would vanish. In
// an existing section a missing key goes directly before the next header, after any blank lines
// there.
INSTANTIATE_TEST_SUITE_P(
    Session, ExtendedPhysics,
    ::testing::Values(
        PhysicsCase{"NoFileYet", std::nullopt, "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"EmptyFileGetsNoBlankLineFirst", "", "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"SectionAppendedAfterABlankLine", "[GRAPHICS]\r\nFXAA=1\r\n",
                    "[GRAPHICS]\r\nFXAA=1\r\n\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"ABlankLastLineServesAsTheGap", "[GRAPHICS]\nFXAA=1\n  \n",
                    "[GRAPHICS]\nFXAA=1\n  \n[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"LastLineWithoutLineEndIsClosedFirst", "[GRAPHICS]\r\nFXAA=1",
                    "[GRAPHICS]\r\nFXAA=1\r\n\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"NoLineEndAtAllGetsWindowsEnds", "; only a note",
                    "; only a note\r\n\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"AddedLinesFollowTheFilesFirstLineEnd", "[A]\nX=1\r\nY=2\r\n",
                    "[A]\nX=1\r\nY=2\r\n\n[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"GapAfterALoneCarriageReturnStaysAGap", "[A]\nX=1\r",
                    "[A]\nX=1\r\r[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"LoneCarriageReturns", "[A]\rX=1\r", "[A]\rX=1\r\r[PHYSICS_EXPERIMENTS]\rEXTENDED_PHYSICS=1\r"},
        PhysicsCase{"MissingKeyLandsBeforeTheNextHeader",
                    "[PHYSICS_EXPERIMENTS]\r\nOTHER=1\r\n; closing note\r\n\r\n[GRAPHICS]\r\nFXAA=1\r\n",
                    "[PHYSICS_EXPERIMENTS]\r\nOTHER=1\r\n; closing note\r\n\r\nEXTENDED_PHYSICS=1\r\n[GRAPHICS]\r\n"
                    "FXAA=1\r\n"},
        PhysicsCase{"MissingKeyAtTheEndOfAnOpenLastSection", "[PHYSICS_EXPERIMENTS]\r\nOTHER=1",
                    "[PHYSICS_EXPERIMENTS]\r\nOTHER=1\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"LowerCaseWithBlanks", "[ physics_experiments ]\r\n  extended_physics = 0 \r\nOTHER=1\r\n",
                    "[ physics_experiments ]\r\nEXTENDED_PHYSICS=1\r\nOTHER=1\r\n"},
        PhysicsCase{"UpperCaseWithBlanksAroundTheSign", "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS = 0\n",
                    "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"BareKeyWithoutValue", "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS\n",
                    "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"CommentedKeyStays", "[PHYSICS_EXPERIMENTS]\n;EXTENDED_PHYSICS=0\n",
                    "[PHYSICS_EXPERIMENTS]\n;EXTENDED_PHYSICS=0\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"KeyOfAnotherSectionStays", "[OTHER]\nEXTENDED_PHYSICS=0\n",
                    "[OTHER]\nEXTENDED_PHYSICS=0\n\n[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"KeyBeforeAnyHeaderStays", "EXTENDED_PHYSICS=0\n[PHYSICS_EXPERIMENTS]\n",
                    "EXTENDED_PHYSICS=0\n[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"EveryKeyLineOfEverySectionIsSet",
                    "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=0\nEXTENDED_PHYSICS=2\n[B]\n[PHYSICS_EXPERIMENTS]\n"
                    "extended_physics=0\n[PHYSICS_EXPERIMENTS]\nOTHER=1\n",
                    "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\nEXTENDED_PHYSICS=1\n[B]\n[PHYSICS_EXPERIMENTS]\n"
                    "EXTENDED_PHYSICS=1\n[PHYSICS_EXPERIMENTS]\nOTHER=1\n"},
        PhysicsCase{"AlreadySetIsNotWritten",
                    "[GRAPHICS]\r\nFXAA=1\r\n\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n",
                    "[GRAPHICS]\r\nFXAA=1\r\n\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"AlreadySetWithoutFinalLineEndIsNotWritten", "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1",
                    "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1"},
        PhysicsCase{"ReplacedLastLineKeepsHavingNoLineEnd", "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=0",
                    "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1"},
        PhysicsCase{"SwitchedOff", "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n",
                    "[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=0\n", false},
        PhysicsCase{"ByteOrderMarkHidesAHeaderOnTheFirstLine",
                    "\xEF\xBB\xBF[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=0\r\n",
                    "\xEF\xBB\xBF[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=0\r\n\r\n[PHYSICS_EXPERIMENTS]\r\n"
                    "EXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{"ByteOrderMarkKeptBeforeALaterHeader",
                    "\xEF\xBB\xBF; settings\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=0\r\n",
                    "\xEF\xBB\xBF; settings\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
        PhysicsCase{
            "Windows1251BytesStayAsTheyAre",
            "; \xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=0 ; \xe2\xea\xeb\r\n"
            "[GRAPHICS]\r\nNAME=\xc8\xec\xff\r\n",
            "; \xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\r\n[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"
            "[GRAPHICS]\r\nNAME=\xc8\xec\xff\r\n"},
        PhysicsCase{"StrayBytesDoNotHideTheKey", "[PHYSICS\xff_EXPERIMENTS]\nEXTENDED_\xc8PHYSICS=0\n",
                    "[PHYSICS\xff_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"UnicodeBlanksAroundNames",
                    "\xC2\xA0[physics_experiments]\xE3\x80\x80\n\tEXTENDED_PHYSICS\xC2\xA0=0\n",
                    "\xC2\xA0[physics_experiments]\xE3\x80\x80\nEXTENDED_PHYSICS=1\n"},
        PhysicsCase{"OtherLineSeparatorsBreakLines", "[PHYSICS_EXPERIMENTS]\fEXTENDED_PHYSICS=0\xE2\x80\xA8OTHER=1\n",
                    "[PHYSICS_EXPERIMENTS]\fEXTENDED_PHYSICS=1\xE2\x80\xA8OTHER=1\n"},
        PhysicsCase{
            "BracketsWithTextAfterAreNoHeader", "[PHYSICS_EXPERIMENTS] ; note\nEXTENDED_PHYSICS=0\n",
            "[PHYSICS_EXPERIMENTS] ; note\nEXTENDED_PHYSICS=0\n\n[PHYSICS_EXPERIMENTS]\nEXTENDED_PHYSICS=1\n"}));

// A file that cannot be read must not be treated as one that is missing. Otherwise the edit would
// start from nothing and replace all the player's settings with the one section.
TEST(ExtendedPhysicsFile, AnUnreadableFileIsReportedAndLeftAlone) {
    TempDir cfg;
    const fs::path general = cfg / "extension" / "general.ini";
    const std::string settings = "[GRAPHICS]\r\nFXAA=1\r\n";
    write_file(general, settings);
    {
        ScopedWriteFailure failing(FailurePlan::reads_fail().only_for(general));
        const auto outcome = session::configure_extended_physics(cfg.path());
        EXPECT_FALSE(outcome.ok());
        EXPECT_FALSE(outcome.written);
        EXPECT_NE(outcome.error.find("Input/output error"), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(folder_files(cfg / "extension"), (Files{{"general.ini", settings}}));
}

TEST(ExtendedPhysicsFile, AFileWithoutReadPermissionIsReportedAndLeftAlone) {
    if (running_as_root()) GTEST_SKIP() << "root reads any file";
    TempDir cfg;
    const fs::path general = cfg / "extension" / "general.ini";
    write_file(general, "[GRAPHICS]\r\nFXAA=1\r\n");
    fs::permissions(general, fs::perms::none);
    const auto outcome = session::configure_extended_physics(cfg.path());
    // Reading is allowed again before the checks, since folder_files() has to open the file to
    // compare its content.
    fs::permissions(general, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error.find("Permission denied"), std::string::npos) << outcome.error;
    EXPECT_EQ(folder_files(cfg / "extension"), (Files{{"general.ini", "[GRAPHICS]\r\nFXAA=1\r\n"}}));
}

TEST(ExtendedPhysicsFile, AFailedWriteLeavesThePreviousFileWhole) {
    for (const auto& point : write_failure_points(TempDir().path())) {
        SCOPED_TRACE(point.where);
        TempDir cfg;
        const fs::path general = cfg / "extension" / "general.ini";
        write_file(general, "[GRAPHICS]\r\nFXAA=1\r\n");
        {
            // Tied to general.ini, so the setup above is not affected. The file exists beforehand,
            // which makes this the replacement of a good file and not the first creation.
            ScopedWriteFailure failing(point.plan.only_for(general));
            const auto outcome = session::configure_extended_physics(cfg.path());
            EXPECT_FALSE(outcome.ok());
            EXPECT_FALSE(outcome.written);
            EXPECT_NE(outcome.error.find(point.words), std::string::npos) << outcome.error;
        }
        EXPECT_EQ(folder_files(cfg / "extension"), (Files{{"general.ini", "[GRAPHICS]\r\nFXAA=1\r\n"}}));
    }
}

// The edit normally makes the extension folder itself, as the case without a file shows. A plain
// file of that name blocks this, and it must be reported and not removed to make room.
TEST(ExtendedPhysicsFile, AnExtensionFolderThatCannotBeMadeIsReported) {
    TempDir cfg;
    write_file(cfg / "extension", "a file where the folder belongs");
    const auto outcome = session::configure_extended_physics(cfg.path());
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(read_file(cfg / "extension"), "a file where the folder belongs");
}

// ---- car data left aside by Content Manager ------------------------------------------------------------

TEST(OrphanedContentManagerBackups, PutsBackEveryCarsDataAndNothingElse) {
    TempDir game;
    const fs::path cars = game / "Content" / "Cars";  // as a Windows install may spell it
    // Both files present: the backup wins and replaces data.acd, whose content is discarded.
    write_file(cars / "both" / "data.acd", "data set up by Content Manager");
    write_file(cars / "both" / "data.acd~cm_bak_ep", "the car's own data");
    write_file(cars / "only_backup" / "data.acd~cm_bak_ep", "only backup");
    write_file(cars / "only_data" / "data.acd", "untouched data");
    // The existing file keeps its own spelling. On a case-sensitive file system, restoring to
    // data.acd would leave two data files side by side in the car's folder.
    write_file(cars / "upper" / "DATA.ACD", "old upper");
    write_file(cars / "upper" / "data.acd~cm_bak_ep", "new upper");
    // Two look-alikes that must be left alone: a folder with the backup's name, and below it a
    // backup-named file lying directly in the cars folder, which belongs to no car.
    fs::create_directories(cars / "backup_is_a_folder" / "data.acd~cm_bak_ep");
    write_file(cars / "data.acd~cm_bak_ep", "a plain file in the cars folder");

    LogCapture log;
    std::vector<fs::path> restored = session::clean_orphaned_cm_backups(game.path());
    // Directory iteration has no defined order, so the result is sorted before it is compared.
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<fs::path>{cars / "both" / "data.acd", cars / "only_backup" / "data.acd",
                                               cars / "upper" / "DATA.ACD"}));
    EXPECT_EQ(folder_files(cars / "both"), (Files{{"data.acd", "the car's own data"}}));
    EXPECT_EQ(folder_files(cars / "only_backup"), (Files{{"data.acd", "only backup"}}));
    EXPECT_EQ(folder_files(cars / "only_data"), (Files{{"data.acd", "untouched data"}}));
    EXPECT_EQ(folder_files(cars / "upper"), (Files{{"DATA.ACD", "new upper"}}));
    EXPECT_TRUE(fs::is_directory(cars / "backup_is_a_folder" / "data.acd~cm_bak_ep"));
    EXPECT_EQ(read_file(cars / "data.acd~cm_bak_ep"), "a plain file in the cars folder");
    // Exactly three warnings, one for each restored car; the untouched car and the two look-alikes
    // must not be reported.
    EXPECT_EQ(log.count("[warning] [DIRECT LAUNCHER] Restored orphaned Content Manager backup "), 3u) << log.text();
    EXPECT_TRUE(log.contains("[warning] [DIRECT LAUNCHER] Restored orphaned Content Manager backup " +
                             (cars / "both" / "data.acd~cm_bak_ep").string() + " -> " +
                             (cars / "both" / "data.acd").string() + "\n"))
        << log.text();

    // The backups were moved, not copied, so a second run finds none and stays silent.
    LogCapture second;
    EXPECT_TRUE(session::clean_orphaned_cm_backups(game.path()).empty());
    EXPECT_EQ(second.text(), "");
}

TEST(OrphanedContentManagerBackups, ARefusedRenameSkipsOnlyThatCar) {
    TempDir game;
    const fs::path cars = game / "content" / "cars";
    write_file(cars / "stuck" / "data.acd~cm_bak_ep", "stuck backup");
    write_file(cars / "free" / "data.acd~cm_bak_ep", "free backup");
    LogCapture log;
    std::vector<fs::path> restored;
    {
        // Only one car's backup refuses to move. The loop must log it and go on, whichever of the
        // two folders it happens to visit first.
        ScopedWriteFailure failing(FailurePlan::rename_refused().only_for(cars / "stuck" / "data.acd~cm_bak_ep"));
        restored = session::clean_orphaned_cm_backups(game.path());
    }
    EXPECT_EQ(restored, (std::vector<fs::path>{cars / "free" / "data.acd"}));
    // The refused backup is still there under its own name, so a later run can try again.
    EXPECT_EQ(folder_files(cars / "stuck"), (Files{{"data.acd~cm_bak_ep", "stuck backup"}}));
    EXPECT_EQ(folder_files(cars / "free"), (Files{{"data.acd", "free backup"}}));
    EXPECT_TRUE(log.contains("[error] [DIRECT LAUNCHER] Failed to restore orphaned " +
                             (cars / "stuck" / "data.acd~cm_bak_ep").string() + ": Permission denied\n"))
        << log.text();
}

// Four ways to have no cars folder, in turn: an empty game path, a game folder that does not
// exist, one without content, and a plain file named cars. Each gives an empty list and no
// exception.
TEST(OrphanedContentManagerBackups, WithoutACarsFolderThereIsNothingToDo) {
    TempDir game;
    EXPECT_TRUE(session::clean_orphaned_cm_backups({}).empty());
    EXPECT_TRUE(session::clean_orphaned_cm_backups(game / "missing").empty());
    EXPECT_TRUE(session::clean_orphaned_cm_backups(game.path()).empty());
    write_file(game / "content" / "cars", "a file, not a folder");
    EXPECT_TRUE(session::clean_orphaned_cm_backups(game.path()).empty());
}

}  // namespace
