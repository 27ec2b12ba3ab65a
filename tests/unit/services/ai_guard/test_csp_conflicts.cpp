// The extension's AI settings as the guard sees them: which conflicting settings are on for the
// game (the template in the game folder under the user's file), how the user's file is switched
// off for a race, and how it comes back byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/log_capture.h"
#include "fixtures/write_failures.h"
#include "guard_sandbox.h"
#include "services/ai_guard/conflicts.h"

namespace {

namespace fs = std::filesystem;
namespace guard = quelvar::ai_guard;
using quelvar::testing::LogCapture;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::testing::ai_guard::GuardSandbox;
using Labels = std::vector<std::string>;

// A plain pointer, so the cases wrap it in std::string before adding a literal to it.
constexpr const char* kBom = "\xEF\xBB\xBF";

struct DetectCase {
    const char* name;
    std::optional<std::string> template_text;
    std::optional<std::string> user_text;
    Labels expected;
    // Defaults to false, so only the cases with a rejected file need to name it.
    bool warns = false;
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class CspDetection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(CspDetection, ReportsTheSettingsThatAreOnForTheGame) {
    const auto& c = GetParam();
    GuardSandbox box;
    if (c.template_text) write_file(box.template_ini(), *c.template_text);
    if (c.user_text) write_file(box.user_ini(), *c.user_text);
    // The capture has to exist before the call below, or the warning would be missed.
    LogCapture log;
    // The game folder comes first here, while sanitize_csp_ai_config takes the configuration
    // folder first.
    EXPECT_EQ(guard::detect_csp_ai_conflicts(box.game, box.cfg.string()), c.expected);
    // A rejected file is reported exactly once, and a readable or missing one not at all.
    EXPECT_EQ(log.count("[AI MOD ISOLATOR WARNING] Error reading new_behaviour.ini: "), c.warns ? 1u : 0u)
        << log.text();
}

// The two files are merged key by key, with the user's value on top, so a key only the template
// has still counts. Labels follow a fixed order: TableOrderEachOnce lists Custom AI first in the
// file and gets it last. The master switch obeys 0 but not "false", unlike the settings
// themselves. A rejected user file yields no labels even when the template alone would give one,
// as KeyBeforeAnySectionRejectsTheFile shows.
INSTANTIATE_TEST_SUITE_P(
    Guard, CspDetection,
    ::testing::Values(
        DetectCase{"NoFileAtAll", std::nullopt, std::nullopt, {}},
        DetectCase{"UserOverTemplate", "[CUSTOM_AI]\nENABLED=0\n", "[CUSTOM_AI]\nENABLED = 1\n", {"Custom AI"}},
        DetectCase{"TemplateOnlyRowCounts",
                   "[CUSTOM_AI]\nENABLED=1\n",
                   "[AI_TWEAKS]\nREDUCE_STABILIZATION=0\n",
                   {"Custom AI"}},
        DetectCase{"TableOrderEachOnce",
                   std::nullopt,
                   "[CUSTOM_AI]\nENABLED=on\n[AI_RACE_RETIREMENT]\nREJOIN=2\n[AI_RACE_RUBBERBANDING]\nENABLED=true\n",
                   {"AI Rubberbanding", "AI Retirement Rejoin", "Custom AI"}},
        DetectCase{"FalseAndZeroAreOff",
                   std::nullopt,
                   "[CUSTOM_AI]\nENABLED=False\n[AI_TWEAKS]\nREDUCE_STABILIZATION=0\n",
                   {}},
        DetectCase{"SectionWithoutTheKeyIsOff", std::nullopt, "[CUSTOM_AI]\nOTHER=1\n", {}},
        DetectCase{"KeyCaseIgnoredSectionCaseNot",
                   std::nullopt,
                   "[CUSTOM_AI]\nenabled=1\n[ai_tweaks]\nREDUCE_STABILIZATION=1\n",
                   {"Custom AI"}},
        DetectCase{"MasterSwitchOff", std::nullopt, "[BASIC]\nENABLED = 0\n[CUSTOM_AI]\nENABLED=1\n", {}},
        DetectCase{"MasterSwitchFalseIsNotOff",
                   std::nullopt,
                   "[BASIC]\nENABLED = false\n[CUSTOM_AI]\nENABLED=1\n",
                   {"Custom AI"}},
        DetectCase{"MasterSwitchOffInTemplateOnly", "[BASIC]\nENABLED=0\n", "[CUSTOM_AI]\nENABLED=1\n", {}},
        // The game stops at the comment sign: this value is 0, as the sanitizer reads it too.
        DetectCase{"CommentRightAfterTheValue", std::nullopt, "[CUSTOM_AI]\nENABLED = 0;x\n", {}},
        DetectCase{"CommentAfterSpace", std::nullopt, "[CUSTOM_AI]\nENABLED = 1 ; note\n", {"Custom AI"}},
        DetectCase{
            "ByteOrderMarkIsSkipped", std::nullopt, std::string(kBom) + "[CUSTOM_AI]\r\nENABLED=1\r\n", {"Custom AI"}},
        DetectCase{
            "KeyBeforeAnySectionRejectsTheFile", "[CUSTOM_AI]\nENABLED=1\n", "ENABLED=1\n[AI_TWEAKS]\n", {}, true},
        DetectCase{"DuplicateKeyRejectsTheFile", std::nullopt, "[CUSTOM_AI]\nENABLED=1\nENABLED=1\n", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SanitizeCase {
    const char* name;
    std::optional<std::string> template_text;
    std::optional<std::string> user_bytes;  // nothing: no user file
    Labels labels;                          // switched off; empty: the file is left alone
    // Must be set whenever labels is not empty, because the test dereferences it then.
    std::optional<std::string> sanitized;   // the user file afterwards, when changed
};

void PrintTo(const SanitizeCase& c, std::ostream* os) { *os << c.name; }

class CspSanitizer : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(CspSanitizer, SwitchesOffWhatDetectionReportsAndRestoresTheFileExactly) {
    const auto& c = GetParam();
    GuardSandbox box;
    if (c.template_text) write_file(box.template_ini(), *c.template_text);
    if (c.user_bytes) write_file(box.user_ini(), *c.user_bytes);
    // The picture covers the whole configuration folder, so a stray backup, temporary file or new
    // subfolder counts as a change too.
    const auto before = quelvar::testing::ai_guard::tree(box.cfg);
    const auto template_before = read_file(box.template_ini());
    // This fs::last_write_time overload throws for a missing file, so the time is read only when
    // the case has a user file.
    const auto mtime_before = c.user_bytes ? fs::last_write_time(box.user_ini()) : fs::file_time_type{};

    auto outcome = guard::sanitize_csp_ai_config(box.cfg.string(), box.game);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.labels, c.labels);
    // The template belongs to the game folder and is only read; what it switches on is overridden
    // in the user's file.
    EXPECT_EQ(read_file(box.template_ini()), template_before);
    if (c.labels.empty()) {
        EXPECT_FALSE(outcome.backup_path);
        EXPECT_EQ(quelvar::testing::ai_guard::tree(box.cfg), before);
        // The checks below need a backup path and an expected text, and this kind of case has
        // neither.
        return;
    }
    ASSERT_TRUE(outcome.backup_path);
    // Compared byte for byte, so line ends, comments and the byte order mark are checked along
    // with the values.
    EXPECT_EQ(read_file(box.user_ini()), *c.sanitized);
    // Whatever was on for the game is off now.
    EXPECT_EQ(guard::detect_csp_ai_conflicts(box.game, box.cfg.string()), Labels{});

    EXPECT_TRUE(guard::restore_csp_ai_config(outcome.backup_path, box.cfg.string()));
    // An equal tree also means that the backup is gone, and that a user file made only for the
    // race was removed together with its folder.
    EXPECT_EQ(quelvar::testing::ai_guard::tree(box.cfg), before);
    if (c.user_bytes) {
        // The tree holds names and bytes but no times, so the modification time needs a check of
        // its own.
        EXPECT_EQ(fs::last_write_time(box.user_ini()), mtime_before);
    }
}

// Only the value changes: "ENABLED = 1 ; note" becomes "ENABLED = 0 ; note", and a key spelled
// "enabled" stays so. Line ends become CR LF, and a last line without a break gains one only if it
// is edited or something follows it. A key missing from the user's section goes after its last
// filled line, before the blank one. The byte 0xFF is written as the three-byte replacement
// character, yet the restore must bring 0xFF back, so it cannot be built from the decoded text.
INSTANTIATE_TEST_SUITE_P(
    Guard, CspSanitizer,
    ::testing::Values(
        SanitizeCase{
            "LfBecomesCrLfCommentKept",
            std::nullopt,
            "; mine\n[CUSTOM_AI]\nENABLED = 1 ; note\nLEVEL=3\n[AI_TWEAKS]\nREDUCE_STABILIZATION=true",
            {"Custom AI", "Reduce AI Stabilization"},
            "; mine\r\n[CUSTOM_AI]\r\nENABLED = 0 ; note\r\nLEVEL=3\r\n[AI_TWEAKS]\r\nREDUCE_STABILIZATION=0\r\n"},
        SanitizeCase{"CrLfKeptLastLineWithoutBreakLeftSo",
                     std::nullopt,
                     "[CUSTOM_AI]\r\nenabled=1\r\n[OTHER]\r\nX=1",
                     {"Custom AI"},
                     "[CUSTOM_AI]\r\nenabled=0\r\n[OTHER]\r\nX=1"},
        SanitizeCase{"ByteOrderMarkKept",
                     std::nullopt,
                     std::string(kBom) + "[CUSTOM_AI]\nENABLED=1\n",
                     {"Custom AI"},
                     std::string(kBom) + "[CUSTOM_AI]\r\nENABLED=0\r\n"},
        SanitizeCase{"InvalidBytesComeOutAsReplacement",
                     std::nullopt,
                     "[CUSTOM_AI]\nNAME=\xFF\nENABLED=1\n",
                     {"Custom AI"},
                     "[CUSTOM_AI]\r\nNAME=\xEF\xBF\xBD\r\nENABLED=0\r\n"},
        SanitizeCase{"TemplateOnlyKeyAddedToTheUserSection",
                     "[CUSTOM_AI]\nENABLED=1\n",
                     "[CUSTOM_AI]\nLEVEL=2\n\n[OTHER]\nX=1\n",
                     {"Custom AI"},
                     "[CUSTOM_AI]\r\nLEVEL=2\r\nENABLED=0\r\n\r\n[OTHER]\r\nX=1\r\n"},
        SanitizeCase{"TemplateOnlySectionAddedAtTheEnd",
                     "[AI_RACE_ADAPTATION]\nENABLED=1\n",
                     "[OTHER]\nX=1",
                     {"AI Adaptation"},
                     "[OTHER]\r\nX=1\r\n[AI_RACE_ADAPTATION]\r\nENABLED=0\r\n"},
        SanitizeCase{"NoUserFileOneIsMadeAndTakenAwayAgain",
                     "[CUSTOM_AI]\nENABLED=1\n",
                     std::nullopt,
                     {"Custom AI"},
                     "[CUSTOM_AI]\r\nENABLED=0\r\n"},
        SanitizeCase{"CommentRightAfterTheValueIsOff", std::nullopt, "[CUSTOM_AI]\nENABLED = 0;x\n", {}, std::nullopt},
        SanitizeCase{"MasterSwitchOffNothingWritten",
                     std::nullopt,
                     "[BASIC]\nENABLED=0\n[CUSTOM_AI]\nENABLED=1\n",
                     {},
                     std::nullopt},
        SanitizeCase{"LowerCaseSectionIsNotTheSetting", std::nullopt, "[custom_ai]\nENABLED=1\n", {}, std::nullopt},
        SanitizeCase{
            "NothingOnNothingWritten", "[CUSTOM_AI]\nENABLED=0\n", "[CUSTOM_AI]\nENABLED=false\n", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class CspSanitizerFailure : public ::testing::TestWithParam<std::string> {};

TEST_P(CspSanitizerFailure, AFailedWriteLeavesTheFolderAsItWasAndRaisesTheError) {
    const bool has_user_file = GetParam() == "UserFile";
    GuardSandbox box;
    // The template switches a setting on in both variants, so there is something to write even
    // without a user file.
    write_file(box.template_ini(), "[AI_TWEAKS]\nREDUCE_STABILIZATION=1\n");
    if (has_user_file) write_file(box.user_ini(), "[CUSTOM_AI]\nENABLED=1\n");
    // Taken once, before the loop: each failed round must return the folder to this state, which
    // is also where the next round starts.
    const auto before = quelvar::testing::ai_guard::tree(box.cfg);
    for (const auto& point : quelvar::testing::write_failure_points(box.user_ini())) {
        SCOPED_TRACE(point.where);
        // A new capture per round keeps the count of one below from adding up over the failure
        // points.
        LogCapture log;
        {
            // The failure ends with this block, so the tree is read under normal conditions.
            quelvar::files::testing::ScopedWriteFailure failure(point.plan);
            auto outcome = guard::sanitize_csp_ai_config(box.cfg.string(), box.game);
            EXPECT_NE(outcome.error.find(point.words), std::string::npos) << outcome.error;
            EXPECT_FALSE(outcome.backup_path);
        }
        EXPECT_EQ(quelvar::testing::ai_guard::tree(box.cfg), before);
        EXPECT_EQ(log.count("[CSP SANITIZER] Failed writing sanitized INI: "), 1u) << log.text();
    }
}

// The first text must match the comparison at the top of the test exactly; any other spelling
// would run as the variant without a user file.
INSTANTIATE_TEST_SUITE_P(Guard, CspSanitizerFailure, ::testing::Values("UserFile", "NoUserFile"));

TEST(CspRestore, TheSweepPutsBackTheBackupOfEveryCandidateFolder) {
    GuardSandbox box;
    // The sandbox unsets the OneDrive variables, so the sweep has to find this folder from the
    // home folder alone.
    const fs::path second = GuardSandbox::make_cfg(box.home / "OneDrive" / "Documents" / "Assetto Corsa" / "cfg");
    for (const fs::path& cfg : {box.cfg, second}) {
        write_file(cfg / "extension/new_behaviour.ini", "[CUSTOM_AI]\r\nENABLED=0\r\n");
        // The folder's own path is added to its backup, so a backup restored into the wrong folder
        // would be noticed.
        write_file(cfg / "extension/new_behaviour.ini.quelvar_backup", "[CUSTOM_AI]\nENABLED=1\n" + cfg.string());
    }
    // A backup that is gone already: the sweep still runs.
    EXPECT_TRUE(guard::restore_csp_ai_config(box.cfg / "extension/gone.ini.quelvar_backup"));
    // Neither folder was named in the call, so both files can only have come back through the
    // sweep.
    for (const fs::path& cfg : {box.cfg, second}) {
        EXPECT_EQ(read_file(cfg / "extension/new_behaviour.ini"), "[CUSTOM_AI]\nENABLED=1\n" + cfg.string());
        EXPECT_FALSE(fs::exists(cfg / "extension/new_behaviour.ini.quelvar_backup"));
    }
    // The backups are used up by now, so a second sweep finds nothing to restore and says so.
    EXPECT_FALSE(guard::restore_csp_ai_config());
}

}  // namespace
