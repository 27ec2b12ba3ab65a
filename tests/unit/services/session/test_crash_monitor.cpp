// The crash verdict over a real logs folder: dumps and crash reports that appeared during the
// session, crash markers in the part of the logs written since the launch, the exit code, and
// a real child process under watch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "fixtures/temp_dir.h"
#include "platform/child_process.h"
#include "services/session/crash_monitor.h"

namespace fs = std::filesystem;
namespace session = quelvar::session;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// The reason of a verdict that found nothing. The exit code table also uses it as a switch: a row
// with this text is checked as no crash.
constexpr std::string_view NORMAL = "Normal process exit";

// Sets the file's modification time to now + `seconds` (negative: in the past).
void set_mtime_from_now(const fs::path& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    // utimensat takes the access time first and the modification time second; both get the same
    // value here. An ASSERT leaves only this helper, so the calling test goes on after a failure,
    // with the failure on record.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

void append_file(const fs::path& path, std::string_view bytes) {
    // Append mode makes the file when it is absent, which the rows with a log absent at the start
    // depend on. Binary mode keeps the bytes as given, so CR LF and broken UTF-8 reach the disk
    // unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new file under the same name: written beside it and renamed over it, so that it is
// certainly another inode (the old one is still held while the new one is made).
void replace_file(const fs::path& path, std::string_view bytes) {
    const fs::path fresh = path.string() + ".new";
    write_file(fresh, bytes);
    fs::rename(fresh, path);
}

// Writes over the file in place: the same inode, truncated first.
void overwrite_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// ------------------------------------------------------------------ dump name patterns

TEST(CrashMonitorGlob, MatchesTheDumpPatterns) {
    struct Case {
        std::string_view name;
        std::string_view pattern;
        bool matches;
    };
    // A star may stand for nothing, so dmp- and crash_.zip match. A leading star does not match a
    // name that begins with a dot, which rules out .dmp and .hidden.dmp. Letter case is ignored. A
    // star must also not settle for the first fit: in a.dmp.dmp it has to cover a.dmp, and in
    // crash_a.zipzip_b.zi the middle star takes a while the last one takes zip_b.zi.
    const Case cases[] = {
        {"dmp-1", "dmp-*", true},
        {"dmp-", "dmp-*", true},
        {"DMP-2024.bin", "dmp-*", true},
        {"xdmp-1", "dmp-*", false},
        {"dmp_1", "dmp-*", false},
        {"game.dmp", "*.dmp", true},
        {"GAME.DMP", "*.dmp", true},
        {".dmp", "*.dmp", false},
        {".hidden.dmp", "*.dmp", false},
        {"game.dmp.old", "*.dmp", false},
        {"a.dmp.dmp", "*.dmp", true},
        {"crash_1.zip", "crash_*.zip*", true},
        {"crash_1.zip.tmp", "crash_*.zip*", true},
        {"crash_.zip", "crash_*.zip*", true},
        {"Crash_X.ZIP", "crash_*.zip*", true},
        {"crash_1.zi", "crash_*.zip*", false},
        {"crash1.zip", "crash_*.zip*", false},
        {"crash_a.zipzip_b.zi", "crash_*.zip*", true},
        {"crash_zip", "crash_*.zip*", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session::dump_name_matches(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

// ------------------------------------------------------------------ new dumps

TEST(CrashMonitorDumps, NewDumpsDecideAndTheGreatestNameIsReported) {
    struct Entry {
        std::string name;
        bool folder;
        std::optional<int> mtime_from_now;  // seconds; unset = as written
    };
    auto file = [](std::string name) { return Entry{std::move(name), false, std::nullopt}; };
    auto dated = [](std::string name, int seconds) { return Entry{std::move(name), false, seconds}; };
    struct Case {
        const char* label;
        std::vector<Entry> before;
        std::vector<Entry> after;
        std::string reported;  // empty: no dump evidence
    };
    // One order covers the names of all patterns, so dmp-1 beats crash_2.zip. It goes by byte
    // value: a is 0x61 and Z is 0x5A, so a.dmp wins over Z.dmp. What counts as new is the name, so
    // a file rewritten under a name seen at the start gives nothing although its time is fresh.
    // The time check applies before the greatest name is picked: the stale dmp-9 drops out and
    // dmp-1 is reported.
    const std::vector<Case> cases = {
        {"one new dump", {}, {file("dmp-1")}, "dmp-1"},
        {"d sorts after c", {}, {file("crash_2.zip"), file("dmp-1")}, "dmp-1"},
        {"a temporary archive counts", {}, {file("crash_1.zip.tmp")}, "crash_1.zip.tmp"},
        {"upper-case name", {}, {file("GAME.DMP")}, "GAME.DMP"},
        {"case-sensitive order", {}, {file("a.dmp"), file("Z.dmp")}, "a.dmp"},
        {"dot names never match", {}, {file(".dmp"), file(".dmp-1"), file(".crash_1.zip")}, ""},
        {"other names are no dumps", {}, {file("notes.txt"), file("crash.zip"), file("dump.dmpx")}, ""},
        {"present before is never reported", {file("dmp-1")}, {}, ""},
        {"rewritten under the same name", {file("dmp-1")}, {file("dmp-1")}, ""},
        {"a new name beside an old one", {file("dmp-9")}, {file("dmp-9"), file("crash_1.zip")}, "crash_1.zip"},
        {"a folder is no dump", {}, {Entry{"dmp-folder", true, std::nullopt}}, ""},
        {"a file in a subfolder is not looked at", {}, {file("sub/dmp-1")}, ""},
        {"a dump dated before the launch", {}, {dated("dmp-1", -600)}, ""},
        {"a dump dated after the exit", {}, {dated("dmp-1", 600)}, ""},
        {"a stale greatest name gives way to a fresh one", {}, {dated("dmp-9", -600), file("dmp-1")}, "dmp-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir tmp;
        const fs::path logs = make_dir(tmp / "logs");
        auto make = [&](const Entry& e) {
            if (e.folder) {
                make_dir(logs / e.name);
            } else {
                write_file(logs / e.name, "MDMP" + e.name);
            }
            // Comes after the write, which would otherwise set the modification time back to the
            // present.
            if (e.mtime_from_now) set_mtime_from_now(logs / e.name, *e.mtime_from_now);
        };
        for (const auto& e : c.before) make(e);
        session::CrashSessionMonitor monitor;
        // The launch has to fall between the two loops: the names present at this call are what
        // later names are compared with, so a file made earlier is old and one made later is new.
        monitor.start_monitoring(logs);
        for (const auto& e : c.after) make(e);
        const auto verdict = monitor.is_crash_detected();
        if (c.reported.empty()) {
            EXPECT_FALSE(verdict.crashed) << verdict.reason;
            EXPECT_EQ(verdict.reason, NORMAL);
            EXPECT_TRUE(verdict.evidence.empty());
        } else {
            EXPECT_TRUE(verdict.crashed);
            EXPECT_EQ(verdict.reason, "CSP crash dump created: " + c.reported);
            EXPECT_EQ(verdict.evidence, logs / c.reported);
        }
    }
}

TEST(CrashMonitorDumps, AFolderMissingAtTheStartMakesEverythingInItNew) {
    TempDir tmp;
    // Only the path is built here; the folder does not exist when monitoring starts and comes into
    // being with the first write below. The start must therefore accept a missing folder and treat
    // it as holding no names.
    const fs::path logs = tmp / "logs";
    session::CrashSessionMonitor monitor;
    monitor.start_monitoring(logs);
    write_file(logs / "dmp-1", "MDMP");
    write_file(logs / "log.txt", "fatal error\n");
    const auto verdict = monitor.is_crash_detected();
    EXPECT_TRUE(verdict.crashed);
    EXPECT_EQ(verdict.reason, "CSP crash dump created: dmp-1");
}

// The end of the session is when the exit code was handed in, when it was; a dump written
// after that (a later game, a player's copy) is not this race's.
TEST(CrashMonitorDumps, TheSessionEndsWhenTheExitCodeIsHandedIn) {
    TempDir tmp;
    const fs::path with_code = make_dir(tmp / "with_code");
    const fs::path without_code = make_dir(tmp / "without_code");
    // Two monitors run over twin folders and differ only in the exit code. The second is the
    // control: its crash verdict shows that the same late files do count while a session is still
    // open.
    session::CrashSessionMonitor handed, not_handed;
    handed.start_monitoring(with_code);
    not_handed.start_monitoring(without_code);
    handed.set_process_exit_code(0);
    // Past the allowance the monitor grants coarse file-system clocks.
    std::this_thread::sleep_for(2600ms);
    write_file(with_code / "dmp-1", "MDMP");
    write_file(without_code / "dmp-1", "MDMP");
    // With a crash report beside the dump, a verdict of no crash shows that the same end of
    // session limits both kinds of evidence.
    write_file(with_code / "crash.txt", "crash");
    write_file(without_code / "crash.txt", "crash");

    const auto late = handed.is_crash_detected();
    EXPECT_FALSE(late.crashed) << late.reason;
    const auto in_time = not_handed.is_crash_detected();
    EXPECT_TRUE(in_time.crashed);
    EXPECT_EQ(in_time.reason, "CSP crash dump created: dmp-1");
}

// ------------------------------------------------------------------ crash.txt

TEST(CrashMonitorCrashReport, OnlyACrashReportWrittenDuringTheSessionCounts) {
    enum class Change { None, Create, Delete, Touch, Append, Folder };
    struct Case {
        const char* label;
        bool before;  // a crash.txt dated 100 s before the launch exists at the start
        Change change;
        int touched_from_now = 0;  // for Touch: the new time, seconds from now
        bool evidence;
    };
    // With a report present at the start, two things must hold for evidence: the file differs from
    // what it was, and its time falls within the session. From the old date of -100, a touch to
    // -50 is a change but still lies before the launch, so it gives nothing. A touch to 0 keeps
    // the size and changes only the time, which is enough.
    const Case cases[] = {
        {"absent throughout", false, Change::None, 0, false},
        {"written during the race", false, Change::Create, 0, true},
        {"deleted during the race", true, Change::Delete, 0, false},
        {"unchanged since the start", true, Change::None, 0, false},
        {"same size, new time", true, Change::Touch, 0, true},
        {"grown", true, Change::Append, 0, true},
        {"touched to a time before the launch", true, Change::Touch, -50, false},
        {"touched to a time after the exit", true, Change::Touch, 600, false},
        {"a folder of that name", false, Change::Folder, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir tmp;
        const fs::path logs = make_dir(tmp / "logs");
        const fs::path crash_txt = logs / "crash.txt";
        if (c.before) {
            write_file(crash_txt, "old crash\n");
            // The old date keeps the report well clear of the launch. Left at the present, an
            // untouched report would be hard to tell from one written just after the start.
            set_mtime_from_now(crash_txt, -100);
        }
        session::CrashSessionMonitor monitor;
        monitor.start_monitoring(logs);
        switch (c.change) {
            case Change::None: break;
            case Change::Create: write_file(crash_txt, "Exception code: C0000005\n"); break;
            case Change::Delete: fs::remove(crash_txt); break;
            case Change::Touch: set_mtime_from_now(crash_txt, c.touched_from_now); break;
            case Change::Append: append_file(crash_txt, "again\n"); break;
            case Change::Folder: make_dir(crash_txt); break;
        }
        const auto verdict = monitor.is_crash_detected();
        EXPECT_EQ(verdict.crashed, c.evidence) << verdict.reason;
        if (c.evidence) {
            EXPECT_EQ(verdict.reason, "AC engine crash.txt generated or updated");
            EXPECT_EQ(verdict.evidence, crash_txt);
        } else {
            EXPECT_EQ(verdict.reason, NORMAL);
        }
    }
}

TEST(CrashMonitorCrashReport, ADumpIsWeighedBeforeTheCrashReport) {
    TempDir tmp;
    const fs::path logs = make_dir(tmp / "logs");
    session::CrashSessionMonitor monitor;
    monitor.start_monitoring(logs);
    write_file(logs / "crash.txt", "crash\n");
    write_file(logs / "log.txt", "fatal error\n");
    write_file(logs / "x.dmp", "MDMP");
    // One monitor is asked three times while the strongest evidence is removed step by step, which
    // uncovers the order: dump, crash report, log marker. It also shows that each verdict looks at
    // the folder again instead of repeating the one before.
    EXPECT_EQ(monitor.is_crash_detected().reason, "CSP crash dump created: x.dmp");
    fs::remove(logs / "x.dmp");
    EXPECT_EQ(monitor.is_crash_detected().reason, "AC engine crash.txt generated or updated");
    fs::remove(logs / "crash.txt");
    EXPECT_EQ(monitor.is_crash_detected().reason, "Crash marker 'fatal error' found in log.txt");
}

// ------------------------------------------------------------------ log markers

namespace {

// The count is in units, not bytes: each unit is meant to be one character as the monitor counts
// them. For example, 3 units of CR LF are 6 bytes but 3 characters, which lets the tests below
// place a marker exactly at the read limit.
std::string filler(std::size_t characters, std::string_view unit = "a") {
    std::string text;
    text.reserve(characters * unit.size());
    for (std::size_t i = 0; i < characters; ++i) text += unit;
    return text;
}

}  // namespace

TEST(CrashMonitorLogs, MarkersInTheTextWrittenSinceTheLaunch) {
    enum class Change { None, Append, Overwrite, Replace, Folder };
    struct Log {
        std::optional<std::string> before;  // the log at the start; unset: absent
        Change change = Change::None;
        std::string bytes;
    };
    struct Case {
        const char* label;
        Log csp;
        Log game;
        std::string reason;  // empty: no log evidence
    };
    const std::string csp = "custom_shaders_patch.log";
    const std::string game = "log.txt";
    // The marker is 11 characters long, so this filler leaves room for exactly the marker below
    // the limit. With the marker behind it, the last r is character number MAX_LOG_DELTA_CHARS and
    // is still read; one more x in front pushes that r past the limit, and the marker no longer
    // matches.
    const std::string cap_less_marker = filler(session::MAX_LOG_DELTA_CHARS - std::string("fatal error").size());
    // The rows about offsets hinge on where reading starts. With "boot; fatal err" in place at the
    // launch, only "or" is new, so no marker is put together across the boundary. In the row
    // rewritten in place, 20 bytes become 52 and the marker fills bytes 0 to 10. Reading on from
    // byte 20 would miss it, although neither a shorter length nor another inode gives the rewrite
    // away.
    const std::vector<Case> cases = {
        {"no logs", {}, {}, ""},
        {"capitals in the game's log",
         {},
         {"started\n", Change::Append, "ERROR: FATAL ERROR in physics\n"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a marker only in the old part", {}, {"unhandled exception\n", Change::Append, "fine\n"}, ""},
        {"a marker across the start offset", {}, {"boot; fatal err", Change::Append, "or\n"}, ""},
        {"a log absent at the start",
         {},
         {std::nullopt, Change::Append, "Crash in: acs.exe\n"},
         "Crash marker 'crash in:' found in log.txt"},
        {"a log shorter than at the start",
         {},
         {filler(200), Change::Overwrite, "Unhandled Exception\n"},
         "Crash marker 'unhandled exception' found in log.txt"},
        {"rewritten in place past the start offset",
         {},
         {filler(20), Change::Overwrite, "fatal error\n" + filler(40)},
         "Crash marker 'fatal error' found in log.txt"},
        {"recreated as another file",
         {},
         {filler(20), Change::Replace, "fatal error\n" + filler(40)},
         "Crash marker 'fatal error' found in log.txt"},
        {"both logs: the shader patch's is named",
         {"", Change::Append, "report file is ready\n"},
         {"", Change::Append, "fatal error\n"},
         "Crash marker 'report file is ready' found in custom_shaders_patch.log"},
        {"first marker of the list, not of the text",
         {},
         {"", Change::Append, "fatal error\nthen: Unhandled exception\n"},
         "Crash marker 'unhandled exception' found in log.txt"},
        {"every marker",
         {},
         {"", Change::Append, "CRASHED, trying to generate a report"},
         "Crash marker 'crashed, trying to generate a report' found in log.txt"},
        {"mini dump",
         {"", Change::Append, "Mini dump has been written"},
         {},
         "Crash marker 'mini dump has been written' found in custom_shaders_patch.log"},
        {"physics",
         {},
         {"", Change::Append, "Physics calculations got stuck"},
         "Crash marker 'physics calculations got stuck' found in log.txt"},
        {"the Kelvin sign lowers to k",
         {},
         {"", Change::Append, "physics calculations got stuc\xE2\x84\xAA"},
         "Crash marker 'physics calculations got stuck' found in log.txt"},
        {"dotted capital I lowers to i and a dot", {}, {"", Change::Append, "CRASH \xC4\xB0N:"}, ""},
        {"broken UTF-8 around a marker",
         {},
         {"", Change::Append, "\xFF\xFE\xC3 fatal\xC0 error \xE2\x84 Fatal Error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a folder in place of a log is skipped",
         {std::nullopt, Change::Folder, ""},
         {"", Change::Append, "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"the marker ends on the last character read",
         {},
         {"old", Change::Append, cap_less_marker + "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"the marker ends one character past it", {}, {"old", Change::Append, cap_less_marker + "xfatal error"}, ""},
        {"CR LF counts as one character",
         {},
         {"", Change::Append, filler(session::MAX_LOG_DELTA_CHARS - 11, "\r\n") + "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a lone CR counts as one character",
         {},
         {"", Change::Append, filler(session::MAX_LOG_DELTA_CHARS - 11, "\r") + "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a two-byte letter counts as one character",
         {},
         {"", Change::Append, filler(session::MAX_LOG_DELTA_CHARS - 11, "\xC3\xA9") + "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a broken byte counts as one character",
         {},
         {"", Change::Append, filler(session::MAX_LOG_DELTA_CHARS - 11, "\xFF") + "fatal error"},
         "Crash marker 'fatal error' found in log.txt"},
        {"a broken byte past the cap",
         {},
         {"", Change::Append, filler(session::MAX_LOG_DELTA_CHARS - 10, "\xFF") + "fatal error"},
         ""},
    };
    // Matching works on lowered characters. The Kelvin sign U+212A lowers to a plain k and
    // completes "stuck", while U+0130 lowers to i followed by a combining dot, which keeps "crash
    // in:" from matching. In the broken UTF-8 row a bad byte splits the first "fatal error", so
    // only the later one matches. A filler of MAX_LOG_DELTA_CHARS - 11 leaves room for the marker;
    // with - 10 its final r falls outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir tmp;
        const fs::path logs = make_dir(tmp / "logs");
        for (const auto& [name, log] : {std::pair{csp, c.csp}, std::pair{game, c.game}}) {
            if (log.before) write_file(logs / name, *log.before);
        }
        session::CrashSessionMonitor monitor;
        monitor.start_monitoring(logs);
        for (const auto& [name, log] : {std::pair{csp, c.csp}, std::pair{game, c.game}}) {
            const fs::path path = logs / name;
            const ino_t before = inode_of(path);
            switch (log.change) {
                case Change::None: break;
                case Change::Append: append_file(path, log.bytes); break;
                case Change::Overwrite:
                    overwrite_file(path, log.bytes);
                    // Checks the setup rather than the monitor: if the overwrite gave another
                    // inode, the case would only repeat the recreated-file row.
                    ASSERT_EQ(inode_of(path), before);
                    break;
                case Change::Replace:
                    replace_file(path, log.bytes);
                    ASSERT_NE(inode_of(path), before);
                    break;
                case Change::Folder: make_dir(path); break;
            }
        }
        const auto verdict = monitor.is_crash_detected();
        if (c.reason.empty()) {
            EXPECT_FALSE(verdict.crashed) << verdict.reason;
            EXPECT_EQ(verdict.reason, NORMAL);
        } else {
            EXPECT_TRUE(verdict.crashed);
            EXPECT_EQ(verdict.reason, c.reason);
            // The log's name is the last word of the reason, so everything behind the last space
            // is the file to expect as evidence. This holds as long as neither log name has a
            // space in it.
            const std::string named = c.reason.substr(c.reason.rfind(' ') + 1);
            EXPECT_EQ(verdict.evidence, logs / named);
        }
    }
}

TEST(CrashMonitorLogs, NoFolderKnownLeavesOnlyTheExitCode) {
    TempDir tmp;
    write_file(tmp / "log.txt", "fatal error\n");
    write_file(tmp / "dmp-1", "MDMP");
    session::CrashSessionMonitor monitor;
    // An empty path stands for an unknown logs folder. The folder with the dumps and markers
    // exists but was not named to the monitor, so nothing in it may show up in the verdict.
    monitor.start_monitoring({});
    write_file(tmp / "dmp-2", "MDMP");
    append_file(tmp / "log.txt", "unhandled exception\n");
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);
    monitor.set_process_exit_code(0xC0000005);
    EXPECT_EQ(monitor.is_crash_detected().reason, "acs.exe terminated with NTSTATUS exception: 0xc0000005");
}

// ------------------------------------------------------------------ exit codes

TEST(CrashMonitorExitCode, CodesComparedAsSigned64BitIntegers) {
    struct Case {
        std::int64_t code;
        std::string_view reason;
    };
    const std::string_view prefix = "acs.exe terminated with NTSTATUS exception: ";
    // The rows fit this rule: a positive code counts from 0x80000000 up, a negative one only when
    // bits 31 and 30 of its low 32 are both set. -1073741825 ends in 0xBFFFFFFF, where bit 30 is
    // clear, so it is normal; -1073741819 ends in 0xC0000005 and counts. The text is the signed
    // value in hexadecimal, so that code reads -0x3ffffffb, while the same 32 bits as a positive
    // number read 0xc0000005.
    const Case cases[] = {
        {0, NORMAL},
        {1, NORMAL},  // a plain non-zero code is a player leaving, not a crash
        {3, NORMAL},
        {259, NORMAL},
        {2147483647, NORMAL},
        {-1073741825, NORMAL},  // negative, but only the top bit of the low 32 set
        {0xC0000005, "0xc0000005"},
        {0xC0000409, "0xc0000409"},
        {0x80000003, "0x80000003"},
        {0x80000000, "0x80000000"},
        {0xFFFFFFFF, "0xffffffff"},
        {-1073741819, "-0x3ffffffb"},
        {-1, "-0x1"},
        {-2, "-0x2"},
        {std::numeric_limits<std::int64_t>::max(), "0x7fffffffffffffff"},
        {std::numeric_limits<std::int64_t>::min(), NORMAL},  // no bit of the low 32 set
        {std::numeric_limits<std::int64_t>::min() + 0xC0000000, "-0x7fffffff40000000"},
    };
    // Ties the table to strict detection: with the constant switched off, the build stops here,
    // before any row is compared.
    static_assert(session::STRICT_CRASH_DETECTION);
    TempDir tmp;
    const fs::path logs = make_dir(tmp / "logs");
    session::CrashSessionMonitor monitor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        monitor.start_monitoring(logs);
        monitor.set_process_exit_code(c.code);
        const auto verdict = monitor.is_crash_detected();
        if (c.reason == NORMAL) {
            EXPECT_FALSE(verdict.crashed);
            EXPECT_EQ(verdict.reason, NORMAL);
        } else {
            EXPECT_TRUE(verdict.crashed);
            EXPECT_EQ(verdict.reason, std::string(prefix) + std::string(c.reason));
        }
        EXPECT_TRUE(verdict.evidence.empty());
    }
}

TEST(CrashMonitorExitCode, AVerdictRepeatsUntilTheNextLaunch) {
    TempDir tmp;
    const fs::path logs = make_dir(tmp / "logs");
    session::CrashSessionMonitor monitor;
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);  // never started
    monitor.start_monitoring(logs);
    monitor.set_process_exit_code(0xC0000005);
    write_file(logs / "log.txt", "fatal error");
    // The marker is expected although an exception code is also in place, so logs are weighed
    // before the exit code. The second round would fail if a verdict moved the log's start offset
    // or used up what it had found.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(monitor.is_crash_detected().reason, "Crash marker 'fatal error' found in log.txt");
    }
    fs::remove(logs / "log.txt");
    EXPECT_EQ(monitor.is_crash_detected().reason, "acs.exe terminated with NTSTATUS exception: 0xc0000005");
    // A new launch forgets the code and takes the folder as it now is.
    write_file(logs / "log.txt", "fatal error");
    monitor.start_monitoring(logs);
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);
}

// ------------------------------------------------------------------ the game process

namespace {

std::shared_ptr<platform::ChildProcess> start_shell(const std::string& script) {
    // Signals sent to $$ in a script reach the shell itself, so the process that dies of the
    // signal is the one whose pid is watched.
    auto spawn = platform::spawn_child("/bin/sh", {"sh", "-c", script}, fs::temp_directory_path(),
                                       platform::current_environment());
    EXPECT_TRUE(spawn) << spawn.error;
    return spawn.process;
}

// Ends a long-running child however the test leaves, so that no program outlives it.
struct EndOnExit {
    std::shared_ptr<platform::ChildProcess> child;
    ~EndOnExit() {
        // A child that already has an exit code is left alone, since its pid may by then belong to
        // another program.
        if (child && !child->exit_code()) std::ignore = platform::force_process_end(child->pid());
    }
};

}  // namespace

TEST(CrashMonitorProcess, TheExitCodeOfTheWatchedGame) {
    struct Case {
        const char* script;
        std::optional<std::int64_t> handed_in;
        std::string_view reason;
    };
    // The delay of 0.3 seconds leaves time to attach before the script ends. Death by SIGSEGV is
    // read as 0xc0000005 and by SIGILL as 0xc000001d, whereas SIGKILL counts as a normal end. The
    // last two rows test precedence both ways: a code of 0 hides a real crash, and an exception
    // code outweighs a normal exit.
    const Case cases[] = {
        {"sleep 0.3; exit 3", std::nullopt, NORMAL},
        {"sleep 0.3; kill -SEGV $$", std::nullopt, "acs.exe terminated with NTSTATUS exception: 0xc0000005"},
        {"sleep 0.3; kill -ILL $$", std::nullopt, "acs.exe terminated with NTSTATUS exception: 0xc000001d"},
        {"sleep 0.3; kill -KILL $$", std::nullopt, NORMAL},
        // The code handed in wins over the watch.
        {"sleep 0.3; kill -SEGV $$", 0, NORMAL},
        {"sleep 0.3; exit 0", 0xC0000409, "acs.exe terminated with NTSTATUS exception: 0xc0000409"},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        session::CrashSessionMonitor monitor;
        monitor.start_monitoring(tmp / "logs");
        const auto child = start_shell(c.script);
        ASSERT_TRUE(child);
        monitor.attach_process(child->pid());
        // The verdict is asked only after the child has ended; a game still running gives no
        // crash, and the row would test nothing.
        ASSERT_TRUE(child->wait_for(10s).has_value());
        if (c.handed_in) monitor.set_process_exit_code(*c.handed_in);
        EXPECT_EQ(monitor.is_crash_detected().reason, c.reason);
        // The verdict let go of the watch: the same crash is not read again.
        if (!c.handed_in) {
            // Only for rows without a handed-in code, because such a code stays valid over
            // repeated verdicts and would give the same reason again.
            EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);
        }
    }
}

TEST(CrashMonitorProcess, AttachAgainWatchesTheReplacementAndAStillRunningGameIsNoCrash) {
    TempDir tmp;
    session::CrashSessionMonitor monitor;
    monitor.start_monitoring(tmp / "logs");
    const auto first = start_shell("sleep 0.2; kill -SEGV $$");
    // With exec the sleep takes over the shell's process, so ending this pid ends the sleep itself
    // and leaves no grandchild running.
    const auto replacement = start_shell("exec sleep 30");
    const EndOnExit end_replacement{replacement};
    ASSERT_TRUE(first && replacement);
    monitor.attach_process(first->pid());
    monitor.attach_process(replacement->pid());
    ASSERT_TRUE(first->wait_for(10s).has_value());
    // The first process's crash is no longer watched; the replacement still runs.
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);
    ASSERT_TRUE(platform::force_process_end(replacement->pid()));
    ASSERT_TRUE(replacement->wait_for(10s).has_value());

    // A new launch drops the watch left from the previous one.
    const auto crashing = start_shell("sleep 0.2; kill -SEGV $$");
    // The watch is set first and the launch follows, the reverse of the usual order, so the crash
    // that comes 0.2 seconds later finds no watch.
    monitor.attach_process(crashing->pid());
    monitor.start_monitoring(tmp / "logs");
    ASSERT_TRUE(crashing->wait_for(10s).has_value());
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);

    // A process that does not exist leaves no watch, and nothing is reported.
    monitor.attach_process(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(monitor.is_crash_detected().reason, NORMAL);
}

TEST(CrashMonitorProcess, OperationsFromTwoThreadsDoNotInterleave) {
    TempDir tmp;
    const fs::path logs = make_dir(tmp / "logs");
    write_file(logs / "log.txt", "started\n");
    session::CrashSessionMonitor monitor;
    monitor.start_monitoring(logs);
    const auto child = start_shell("exec sleep 30");
    ASSERT_TRUE(child);
    const EndOnExit end_child{child};
    // This thread touches only the process watch: it attaches on each round and drops the watch on
    // every third, so the main loop meets it both set and unset. The test must not return between
    // here and the join, because destroying a joinable std::thread ends the whole program; the
    // loop therefore counts mismatches instead of using ASSERT.
    std::thread watcher([&] {
        for (int i = 0; i < 300; ++i) {
            monitor.attach_process(child->pid());
            if (i % 3 == 0) monitor.cleanup_handle();
        }
    });
    // Whatever the other thread does to the process watch, the code handed in decides: the
    // running child has none of its own, and a new start forgets the one handed in before.
    int crashes = 0;
    int normal_ends = 0;
    int wrong = 0;
    std::optional<std::int64_t> handed_in;
    for (int i = 0; i < 300; ++i) {
        // At i = 0 the restart clears the code and 0 is handed in; at 7 the exception code takes
        // over and holds to 13; at 14 it is 0 again. At 49 a crash code is set, and the restart at
        // 50 clears it, so rounds 50 to 55 expect a normal end with no code at all.
        if (i % 50 == 0) {
            monitor.start_monitoring(logs);
            handed_in.reset();
        }
        if (i % 7 == 0) {
            handed_in = i % 2 ? 0xC0000005 : 0;
            monitor.set_process_exit_code(*handed_in);
        }
        const bool crashed = monitor.is_crash_detected().crashed;
        (crashed ? crashes : normal_ends) += 1;
        if (crashed != (handed_in == 0xC0000005)) ++wrong;
        monitor.cleanup_handle();
    }
    watcher.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(crashes, 0);
    EXPECT_GT(normal_ends, 0);
    EXPECT_TRUE(platform::force_process_end(child->pid()));
    EXPECT_TRUE(child->wait_for(10s).has_value());
}
