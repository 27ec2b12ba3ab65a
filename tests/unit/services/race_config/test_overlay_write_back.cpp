// What the overlay writes back into its settings file during a race (restarts, race time), read
// through the one reader of that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/temp_dir.h"
#include "services/race_config/overlay_settings.h"
#include "services/rules/scoring.h"

namespace {

using quelvar::race_config::read_key_value_settings;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

TEST(OverlayWriteBackFile, IsReadFromTheRealFileWithoutChangingIt) {
    TempDir dir;
    const auto file = dir / "settings.ini";
    const std::string text =
        "[SETTINGS]\r\n  RESTART_COUNT=2  \r\nRACE_TIME =321.5\r\nLABEL=a=b\r\nno equals here\r\nRESTART_COUNT=3\r\n";
    write_file(file, text);
    const auto settings = read_key_value_settings(file);
    EXPECT_EQ(settings.at("RESTART_COUNT"), "3");   // the later line wins
    EXPECT_EQ(settings.at("RACE_TIME "), "321.5");  // the key is not trimmed inside
    EXPECT_EQ(settings.at("LABEL"), "a=b");
    EXPECT_EQ(settings.count("no equals here"), 0u);
    EXPECT_EQ(quelvar::rules::mod_restart_count(settings), 3);
    EXPECT_EQ(read_file(file), text);

    // RACE_TIME with a blank before "=" is another key: the race time reads as missing.
    EXPECT_DOUBLE_EQ(quelvar::rules::mod_race_time(settings), 0.0);
    write_file(file, "RACE_TIME=321.5\n");
    EXPECT_DOUBLE_EQ(quelvar::rules::mod_race_time(read_key_value_settings(file)), 321.5);
}

TEST(OverlayWriteBackFile, MissingOrUndecodableFileIsEmpty) {
    TempDir dir;
    EXPECT_TRUE(read_key_value_settings(dir / "absent.ini").empty());
    write_file(dir / "broken.ini",
               "RESTART_COUNT=\xff\xfe"
               "2\n");
    EXPECT_TRUE(read_key_value_settings(dir / "broken.ini").empty());
    EXPECT_EQ(quelvar::rules::mod_restart_count(read_key_value_settings(dir / "absent.ini")), 0);
}

}  // namespace
