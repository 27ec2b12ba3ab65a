// The player's identity carried over from the race.ini already in the configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "services/race_config/race_ini.h"
#include "unit/services/race_config/race_ini_test_support.h"

namespace quelvar::race_config {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// PlayerProfile and not in the anonymous one below. Without it a failed comparison would show the
// raw bytes of the record instead of readable fields.
void PrintTo(const PlayerProfile& p, std::ostream* out) {
    *out << "{" << p.driver_name << ", " << p.nationality << ", " << p.nation_code << "}";
}
}  // namespace quelvar::race_config

namespace {

namespace fs = std::filesystem;
namespace race_config = quelvar::race_config;
using nlohmann::ordered_json;
using quelvar::testing::ini_value;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using race_config::PlayerProfile;

// The fallback is spelled out here, so a changed default in the service fails these tests until
// this record follows. A missing or empty key falls back on its own, which is why parts of this
// record also turn up in mixed expectations such as {"Player 1", "Italy", "FIN"}.
const PlayerProfile kDefaults{"Player 1", "Italy", "ITA"};

TEST(RaceIniIdentity, TheStoredIdentityAsTheFileHoldsIt) {
    struct Case {
        const char* what;
        std::string file;
        PlayerProfile identity;
    };
    // Two kinds of trouble are told apart. A fault in the structure, such as a key given twice in
    // [RACE], costs the whole identity even though [CAR_0] is in order. A percent sign that starts
    // no valid reference does the same, but only in a key that is read: 100% in the name also
    // loses the nationality Norway next to it, while SETUP=50% leaves the name standing.
    const std::vector<Case> cases = {
        {"all three",
         "[RACE]\nCARS=1\n\n[CAR_0]\nDRIVER_NAME=Lena Hartmann\nNATIONALITY=Germany\nNATION_CODE=GER\n",
         {"Lena Hartmann", "Germany", "GER"}},
        {"empty name, no nationality", "[CAR_0]\nDRIVER_NAME=\nNATION_CODE=FIN\n", {"Player 1", "Italy", "FIN"}},
        {"blanks around keys and values",
         "[CAR_0]\n  DRIVER_NAME =  Kai Lunde \nNATION_CODE :NOR\n",
         {"Kai Lunde", "Italy", "NOR"}},
        {"CR LF line ends",
         "[HEADER]\r\nVERSION=2\r\n\r\n[CAR_0]\r\nDRIVER_NAME=Kai\r\nNATIONALITY=Norway\r\n",
         {"Kai", "Norway", "ITA"}},
        {"an inline comment after a blank",
         "[CAR_0]\nDRIVER_NAME=Kai ; renamed\nNATIONALITY=A;B\n",
         {"Kai", "A;B", "ITA"}},
        {"comment lines", "; generated\n[CAR_0]\n# old name\nDRIVER_NAME=Kai\n", {"Kai", "Italy", "ITA"}},
        {"a doubled percent sign", "[CAR_0]\nDRIVER_NAME=100%% Kai\n", {"100% Kai", "Italy", "ITA"}},
        {"a reference to another key",
         "[CAR_0]\nDRIVER_NAME=Kai\nTEAM=Nordic\nNATIONALITY=%(TEAM)s Racing\n",
         {"Kai", "Nordic Racing", "ITA"}},
        {"the name as a reference", "[CAR_0]\nDRIVER_NAME=%(DRIVER_NAME)s\n", kDefaults},
        {"a reference to a missing key", "[CAR_0]\nDRIVER_NAME=%(NICK)s\n", kDefaults},
        {"a lone percent sign", "[CAR_0]\nDRIVER_NAME=100% Kai\nNATIONALITY=Norway\n", kDefaults},
        {"a lone percent sign in a key not read", "[CAR_0]\nDRIVER_NAME=Kai\nSETUP=50%\n", {"Kai", "Italy", "ITA"}},
        {"keys in another case", "[CAR_0]\ndriver_name=Kai\nNationality=Norway\n", kDefaults},
        {"a section in another case", "[car_0]\nDRIVER_NAME=Kai\n", kDefaults},
        {"no [CAR_0]", "[RACE]\nCARS=1\n[CAR_1]\nDRIVER_NAME=Kai\n", kDefaults},
        {"a duplicate key elsewhere", "[RACE]\nCARS=1\nCARS=2\n[CAR_0]\nDRIVER_NAME=Kai\n", kDefaults},
        {"a duplicate key in [CAR_0]", "[CAR_0]\nDRIVER_NAME=Kai\nDRIVER_NAME=Ole\n", kDefaults},
        {"a duplicate section", "[CAR_0]\nDRIVER_NAME=Kai\n[CAR_0]\nSKIN=red\n", kDefaults},
        {"a key before the first section", "VERSION=2\n[CAR_0]\nDRIVER_NAME=Kai\n", kDefaults},
        {"a line of no known form", "[CAR_0]\nDRIVER_NAME=Kai\njust words\n", kDefaults},
        {"Windows-1251 bytes", "[CAR_0]\nDRIVER_NAME=\xC8\xE2\xE0\xED\n", kDefaults},
        {"a byte-order mark", "\xEF\xBB\xBF[CAR_0]\nDRIVER_NAME=Kai\n", kDefaults},
        {"an empty file", "", kDefaults},
        {"UTF-8 names",
         "[CAR_0]\nDRIVER_NAME=Zoë Ørsted\nNATIONALITY=Danmark\nNATION_CODE=DEN\n",
         {"Zoë Ørsted", "Danmark", "DEN"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case from reading the race.ini of the case before
        // it.
        TempDir cfg;
        write_file(cfg / "race.ini", c.file);
        EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()), c.identity) << c.what;
    }
}

TEST(RaceIniIdentity, NoFileGivesTheDefaults) {
    TempDir cfg;
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()), kDefaults);
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg / "missing"), kDefaults);
    // This comes last because the first check needs a folder without anything called race.ini.
    // Here the path exists but is a folder, so testing for existence alone would not be enough to
    // give the defaults.
    make_dir(cfg / "race.ini");
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()), kDefaults);
}

TEST(RaceIniIdentity, WithoutAFolderTheGamesConfigurationFolderIsFound) {
    TempDir home;
    const fs::path documents = make_dir(home / "Documents");
    write_file(documents / "Assetto Corsa" / "cfg" / "race.ini", "[CAR_0]\nDRIVER_NAME=Found Driver\n");
    // The object lives to the end of the test, so the generate call at the bottom runs under the
    // same settings as the reads. The entries without a value are listed so that the Documents
    // folder made above is the one place meant to be found, whatever the machine running the test
    // has set.
    quelvar::testing::ScopedEnv env{{"HOME", home.path().string()},
                                    {"XDG_DOCUMENTS_DIR", documents.string()},
                                    {"OneDrive", std::nullopt},
                                    {"OneDriveConsumer", std::nullopt},
                                    {"OneDriveCommercial", std::nullopt}};
    EXPECT_EQ(race_config::read_player_profile_from_race_ini().driver_name, "Found Driver");
    // An empty path counts as no folder given and starts the same search as the call without an
    // argument.
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(fs::path()).driver_name, "Found Driver");
    // A folder given wins over the one found.
    TempDir other;
    // The given folder holds no race.ini, yet the answer is the defaults and not the driver found
    // above. The search therefore stands in for a missing argument, not for a missing file.
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(other.path()), kDefaults);

    // An empty context reads the same identity.
    const auto outcome = race_config::generate_race_ini(ordered_json::object(), 60);
    // The assertion ends the test here on failure, because the next line dereferences the optional
    // text.
    ASSERT_TRUE(outcome) << outcome.error;
    EXPECT_EQ(ini_value(*outcome.text, "CAR_0", "DRIVER_NAME"), "Found Driver");
}

TEST(RaceIniIdentity, TheNextRaceIniCarriesTheStoredIdentityOver) {
    TempDir cfg;
    const fs::path file = cfg / "race.ini";
    write_file(file, "[CAR_0]\r\nDRIVER_NAME=Lena Hartmann\r\nNATIONALITY=Germany\r\nNATION_CODE=\r\n");
    struct Case {
        ordered_json fields;
        PlayerProfile written;
    };
    // An empty player_name counts as not given and leaves the stored name in place, whereas three
    // blanks count as given and end in the default name. The stored nation code is empty, so ITA
    // fills it unless the context names one. The last case still expects the stored name, so the
    // calls before it must not have changed the file.
    const std::vector<Case> cases = {
        {ordered_json::object(), {"Lena Hartmann", "Germany", "ITA"}},
        {{{"player_name", "Mika"}}, {"Mika", "Germany", "ITA"}},
        {{{"player_name", "   "}}, {"Player 1", "Germany", "ITA"}},
        {{{"player_name", ""}, {"player_nation_code", "FIN"}}, {"Lena Hartmann", "Germany", "FIN"}},
    };
    for (const auto& c : cases) {
        ordered_json context = c.fields;
        // The folder is added to a copy, so the message of a failed case dumps just the fields
        // that make up the case.
        context["cfg_dir"] = cfg.path().string();
        const auto outcome = race_config::generate_race_ini(context, 60);
        ASSERT_TRUE(outcome) << outcome.error;
        // The question mark stands for a key absent from the generated text. No expectation
        // contains it, so a missing key shows up as a mismatch instead of an access to an empty
        // optional.
        const PlayerProfile written{ini_value(*outcome.text, "CAR_0", "DRIVER_NAME").value_or("?"),
                                    ini_value(*outcome.text, "CAR_0", "NATIONALITY").value_or("?"),
                                    ini_value(*outcome.text, "CAR_0", "NATION_CODE").value_or("?")};
        EXPECT_EQ(written, c.written) << c.fields.dump();
    }
    // Written over the file it was read from, the identity stays for the launch after.
    ordered_json context = {{"cfg_dir", cfg.path().string()}, {"opponent_count", 3}};
    // The third argument makes the output path the same file the identity is read from, so reading
    // has to be finished before the file is replaced.
    ASSERT_TRUE(race_config::generate_race_ini(context, 60, file));
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()),
              (PlayerProfile{"Lena Hartmann", "Germany", "ITA"}));
}

TEST(RaceIniIdentity, AContinuedValueGivesOnlyItsFirstLineToTheNextFile) {
    TempDir cfg;
    const fs::path file = cfg / "race.ini";
    // Indented lines continue the value above them; written back whole they would be a car of
    // their own in the next race.ini, and so at every launch after.
    write_file(file,
               "[CAR_0]\r\nDRIVER_NAME=Ana\r\n  [CAR_9]\r\n  MODEL=evil\r\nNATIONALITY=Spain\r\n"
               "NATION_CODE=ESP\r\n\tAI_LEVEL=0\r\n");
    // The indented [CAR_9] belongs to the driver name and opens no section, so NATIONALITY after
    // it is still a key of [CAR_0]. The tab before AI_LEVEL continues the nation code in the same
    // way.
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()), (PlayerProfile{"Ana", "Spain", "ESP"}));

    ASSERT_TRUE(race_config::generate_race_ini({{"cfg_dir", cfg.path().string()}, {"opponent_count", 1}}, 60, file));
    const std::string written = quelvar::testing::read_file(file);
    // The raw text is searched instead of looking up a section, because a leftover could also
    // survive as an indented line that a parser would count as part of a value.
    EXPECT_EQ(written.find("CAR_9"), std::string::npos) << written;
    EXPECT_EQ(written.find("evil"), std::string::npos) << written;
    EXPECT_EQ(ini_value(written, "CAR_0", "DRIVER_NAME"), "Ana");
    EXPECT_EQ(ini_value(written, "CAR_0", "NATION_CODE"), "ESP");
    EXPECT_EQ(race_config::read_player_profile_from_race_ini(cfg.path()), (PlayerProfile{"Ana", "Spain", "ESP"}));
}

}  // namespace
