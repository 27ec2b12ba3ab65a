// The overlay's scripts against the digests this build shipped, on small stand-in scripts
// whose digests the tests inject.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/temp_dir.h"
#include "services/progress/crypto.h"
#include "services/results/mod_integrity.h"

namespace progress = quelvar::progress;
namespace results = quelvar::results;

using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// The scripts are never run here, they are only hashed, so any fixed bytes would do. The reference
// digests are computed from these same strings.
const std::string kMain = "-- overlay main script\nreturn 1\n";
const std::string kLocalization = "-- overlay strings\nreturn {}\n";

// Turns the raw digest bytes into the 64-character hex text that the references use. The view
// covers the digest by pointer and length, since its bytes may include zeros.
std::string digest_of(const std::string& bytes) {
    const auto digest = progress::sha256(bytes);
    return progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

struct IntegrityLines {
    std::vector<std::string> lines;
    // The returned function holds a pointer to this object, so the object has to outlive the check
    // and stay where it is.
    results::IntegrityLog sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// Inputs for which the check is enforced and both references are set. Each test then takes away or
// changes the one thing it is about; the build name stays unset.
results::ModIntegrityInputs packaged(const std::filesystem::path& mod_dir) {
    results::ModIntegrityInputs in;
    in.is_frozen_build = true;
    in.mod_dir = mod_dir;
    in.mod_reference = digest_of(kMain);
    in.localization_reference = digest_of(kLocalization);
    return in;
}

TEST(ModIntegrity, NotEnforcedWithoutAPackagedReference) {
    // With both scripts absent, an enforced check would fail and log. A pass without a log line
    // therefore shows that the folder was not judged at all.
    TempDir dir;  // an empty overlay folder
    IntegrityLines log;
    auto development = packaged(dir.path());
    development.is_frozen_build = false;
    // The first value says whether the check passed, the second whether it failed because a file
    // was missing.
    EXPECT_EQ(results::check_mod_integrity(development, log.sink()), (results::ModIntegrity{true, false}));
    auto no_reference = packaged(dir.path());
    no_reference.mod_reference.reset();
    EXPECT_EQ(results::check_mod_integrity(no_reference, log.sink()), (results::ModIntegrity{true, false}));
    EXPECT_TRUE(log.lines.empty());
}

// The fixed names come before the one made from the build name. When nothing matches, the answer
// is still Quelvar.lua, which does not exist then but gives the later "file missing" message a
// path to name.
TEST(ModIntegrity, MainScriptChoice) {
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::optional<std::string> build_name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"main script first", {"Quelvar.lua", "QuelvarTest.lua", "Beta7.lua"}, "Beta7", "Quelvar.lua"},
        {"test script next", {"QuelvarTest.lua", "Beta7.lua"}, "Beta7", "QuelvarTest.lua"},
        {"the build's script", {"Beta7.lua"}, "Beta7", "Beta7.lua"},
        {"no build name known", {"Beta7.lua"}, std::nullopt, "Quelvar.lua"},
        {"nothing there", {}, "Beta7", "Quelvar.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // All files get the same content, because the choice depends on which names exist and not
        // on what is in them.
        for (const auto& name : c.files) write_file(dir / name, kMain);
        auto in = packaged(dir.path());
        in.mod_build_name = c.build_name;
        EXPECT_EQ(results::_mod_file_path(in), dir / c.expected);
    }
}

TEST(ModIntegrity, Verdicts) {
    // An empty optional means that the file is not written at all, which differs from a file with
    // wrong content: the first counts as missing, the second as a mismatch.
    struct Case {
        std::string name;
        std::optional<std::string> main_file;  // written as "Quelvar.lua"
        std::optional<std::string> localization_file;
        bool localization_reference;
        results::ModIntegrity expected;
        std::string log;  // with {dir} for the folder; empty: no log line
    };
    std::string changed = kMain;
    // Replaces the "o" of "overlay", keeping the length the same, so that only the digest can
    // reveal the change.
    changed[3] = 'X';
    const std::string mod_ref = digest_of(kMain);
    const std::string loc_ref = digest_of(kLocalization);
    // The main script is judged first and a failure there ends the check. The case without a
    // localization file shows it: the result is a mismatch with one log line, and the absent file
    // is not reported as missing. Without a localization reference, that file may be absent or
    // hold anything.
    const std::vector<Case> cases = {
        {"both match", kMain, kLocalization, true, {true, false}, ""},
        {"main missing",
         std::nullopt,
         kLocalization,
         true,
         {false, true},
         "Mod integrity failed: file missing ({dir}/Quelvar.lua)"},
        {"main changed by one byte",
         changed,
         kLocalization,
         true,
         {false, false},
         "Mod integrity failed: hash mismatch on {dir}/Quelvar.lua (actual=" + digest_of(changed) + ", ref=" + mod_ref +
             ")"},
        {"main changed, localization not looked at",
         changed,
         std::nullopt,
         true,
         {false, false},
         "Mod integrity failed: hash mismatch on {dir}/Quelvar.lua (actual=" + digest_of(changed) + ", ref=" + mod_ref +
             ")"},
        {"localization missing",
         kMain,
         std::nullopt,
         true,
         {false, true},
         "Overlay localization integrity failed: file missing ({dir}/overlay_localization.lua)"},
        {"localization changed",
         kMain,
         kLocalization + " ",
         true,
         {false, false},
         "Overlay localization integrity failed: hash mismatch on {dir}/overlay_localization.lua (actual=" +
             digest_of(kLocalization + " ") + ", ref=" + loc_ref + ")"},
        {"no localization reference, file absent", kMain, std::nullopt, false, {true, false}, ""},
        {"no localization reference, file changed", kMain, "anything", false, {true, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.main_file) write_file(dir / "Quelvar.lua", *c.main_file);
        if (c.localization_file) write_file(dir / "overlay_localization.lua", *c.localization_file);
        auto in = packaged(dir.path());
        if (!c.localization_reference) in.localization_reference.reset();
        IntegrityLines log;
        EXPECT_EQ(results::check_mod_integrity(in, log.sink()), c.expected);
        std::string expected_log = c.log;
        // The folder differs on each run, so its path is filled in here. One replacement of the
        // five characters is enough, as no expected line names the folder twice.
        if (const auto at = expected_log.find("{dir}"); at != std::string::npos)
            expected_log.replace(at, 5, dir.path().string());
        // Comparing the whole list also catches an extra line, including one logged on a pass.
        EXPECT_EQ(log.lines,
                  expected_log.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected_log});
    }
}

TEST(ModIntegrity, UnreadableScriptsFailWithoutCountingAsMissing) {
    TempDir dir;
    // The path exists, so the file is not missing, but a folder cannot be read as a script. The
    // check must fail closed and say that reading failed.
    std::filesystem::create_directories(dir / "Quelvar.lua");  // a folder where the script should be
    IntegrityLines log;
    EXPECT_EQ(results::check_mod_integrity(packaged(dir.path()), log.sink()), (results::ModIntegrity{false, false}));
    // Stops the test here if the count is wrong, because the next line indexes into the list.
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].rfind("Mod hash read failed: ", 0), 0U) << log.lines[0];

    TempDir second;
    // The main script has to match, or the check would end before it reached the localization
    // path.
    write_file(second / "Quelvar.lua", kMain);
    std::filesystem::create_directories(second / "overlay_localization.lua");
    IntegrityLines loc_log;
    EXPECT_EQ(results::check_mod_integrity(packaged(second.path()), loc_log.sink()),
              (results::ModIntegrity{false, false}));
    ASSERT_EQ(loc_log.lines.size(), 1U);
    EXPECT_EQ(loc_log.lines[0].rfind("Overlay localization hash read failed: ", 0), 0U) << loc_log.lines[0];
}

TEST(ModIntegrity, ReferenceDigestsComparedExactly) {
    TempDir dir;
    write_file(dir / "Quelvar.lua", kMain);
    auto in = packaged(dir.path());
    in.localization_reference.reset();
    // One hex character short: 63 of 64 agree, and a comparison by prefix would let it pass.
    in.mod_reference = digest_of(kMain).substr(0, 63);
    // The log function is empty here and the check fails, so a failure has to work without
    // anywhere to report it.
    EXPECT_EQ(results::check_mod_integrity(in, {}), (results::ModIntegrity{false, false}));
    in.mod_reference = digest_of(kMain);
    EXPECT_EQ(results::check_mod_integrity(in, {}), (results::ModIntegrity{true, false}));
}

}  // namespace
