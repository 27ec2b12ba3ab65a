// Which picture a preview slot shows, looked up over a small game folder and assets folder on
// disk: dayparts of start times, the weather-type pictures, a weather's, a layout's and a car
// skin's own previews (folders in any case), ids that try to leave the content tree, whether a
// slot holds a value, and the text a slot without a picture shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/temp_dir.h"
#include "services/selection/preview_lookup.h"

namespace {

namespace fs = std::filesystem;
namespace sel = quelvar::selection;
using nlohmann::ordered_json;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// The day is cut at 05:00, 10:00, 17:00 and 21:00, each cut belonging to the part it opens, so the
// cases sit in pairs one minute apart on both sides of a cut. Night runs across midnight and is
// also what a minute count outside the other three ranges falls to.
TEST(PreviewDaypart, StartTimesFallIntoTheirDayparts) {
    // The inputs are JSON values because a stored start time need not be text: the number 730 and
    // null give no daypart, although the text "7:30" does. Only the hours wrap at a day. In the
    // last case, wrapping the whole sum at 1440 would give (1087 + 720) mod 1440 = 367, which is
    // 06:07 and a morning, so the expected night also pins that huge minutes are neither wrapped
    // nor overflowed in the addition.
    const std::pair<ordered_json, std::optional<std::string>> cases[] = {
        {"05:00", "morning"},    {"04:59", "night"},
        {"09:59", "morning"},    {"10:00", "day"},
        {"16:59", "day"},        {"17:00", "evening"},
        {"20:59", "evening"},    {"21:00", "night"},
        {"00:00", "night"},      {"7:30", "morning"},
        {"  07:30 ", "morning"}, {"07:30:45", "morning"},  // a third part is ignored
        {"24:30", "night"},                                // hours wrap: 0:30
        {"29:00", "morning"},                              // 5:00
        {"10:75", "day"},                                  // minutes as they are: 675
        {"-1:00", "night"},                                // 23:00
        {"0730", std::nullopt},  {"ab:cd", std::nullopt},
        {"12:", std::nullopt},   {":", std::nullopt},
        {"", std::nullopt},      {nullptr, std::nullopt},
        {730, std::nullopt},     {"12:9223372036854775807", "night"},  // far past any day
    };
    // The failure message uses dump() because it keeps the quotes, so an empty text, a null and
    // the number 730 can be told apart.
    for (const auto& [sun, expected] : cases) EXPECT_EQ(sel::classify_daypart(sun), expected) << sun.dump();
}

// Codes 0 and 31 still have a picture while -1 and 32 have none, so both ends of the range are
// pinned. Text is trimmed before it is read, and an integer and its text form give the same file
// name.
TEST(PreviewWeatherType, CodesReadAsWholeNumbersOnly) {
    // The JSON type matters as much as the value: 7.0 is stored as a float and true as a boolean,
    // and neither may pass for a whole number through a loose numeric conversion. The text "7.0"
    // is refused too, so a parser that stops at the point and returns 7 would fail here.
    const std::pair<ordered_json, std::optional<std::string_view>> cases[] = {
        {"15", "01_clear.jpg"},
        {" 7 ", "35_rain.jpg"},
        {15, "01_clear.jpg"},
        {"0", "41_light_thunderstorm.jpg"},
        {0, "41_light_thunderstorm.jpg"},
        {"31", "04_windy.jpg"},
        {"32", std::nullopt},
        {"-1", std::nullopt},
        {7.0, std::nullopt},
        {"7.0", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {true, std::nullopt},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(sel::weather_type_preview_file(code), expected) << code.dump();
    }
}

// The name is chosen first and only then checked for blanks. With "   " as the name and "ks_car"
// as the ID, the blank name is chosen because it isn't empty, and it then counts as no value; with
// "" the ID is taken instead and the slot has a value. Trimming before the choice would turn the
// first case to true.
TEST(PreviewSlotValue, NamesThatAreBlanksDoNotCountButAnEmptyNameGivesWayToTheId) {
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with a text, so the inner braces here are records. A car given as plain text counts by that
    // text.
    const std::pair<ordered_json, bool> car_cases[] = {
        {{{"Name", "   "}, {"ID", "ks_car"}}, false},
        {{{"Name", ""}, {"ID", "ks_car"}}, true},
        {{{"ID", "ks_car"}}, true},
        {{{"Name", "Car"}}, true},
        {{{"Name", ""}, {"ID", " "}}, false},
        {ordered_json::object(), false},
        {nullptr, false},
        {"a text", true},
        {"", false},
    };
    // The selection key is the lower-case "car" while the slot is named "Car"; the time slot below
    // goes further and reads the key "sun".
    for (const auto& [car, expected] : car_cases) {
        EXPECT_EQ(sel::preview_slot_has_value({{"car", car}}, "Car"), expected) << car.dump();
    }
    EXPECT_TRUE(sel::preview_slot_has_value({{"sun", "14:30"}}, "Time"));
    EXPECT_FALSE(sel::preview_slot_has_value({{"sun", "   "}}, "Time"));
    EXPECT_FALSE(sel::preview_slot_has_value({{"sun", ""}}, "Time"));
    // A missing key, a null selection and an empty slot name must all answer false instead of
    // throwing, since a slot may be asked about before anything is chosen.
    EXPECT_FALSE(sel::preview_slot_has_value(ordered_json::object(), "Time"));
    EXPECT_TRUE(sel::preview_slot_has_value({{"weather", {{"Name", "Clear"}}}}, "Weather"));
    EXPECT_FALSE(sel::preview_slot_has_value(nullptr, "Track"));
    EXPECT_FALSE(sel::preview_slot_has_value({{"car", {{"Name", "Car"}}}}, ""));
}

// A game folder and an assets folder holding only the pictures a test writes.
class PreviewPictures : public ::testing::Test {
protected:
    // This has to stay above the folders: members are initialised in declaration order, and the
    // initialiser below reads it.
    TempDir dir;
    // The two folders are siblings inside the temporary directory, which leaves room beside them
    // for files that belong to neither. The escape test puts its outside pictures there.
    sel::PreviewFolders folders{dir / "game", dir / "assets"};

    // The content is plain text and not an image, so these lookups may depend only on the file
    // being there under the right name. Returning the path lets a test compare the result with
    // exactly what it wrote. The callers don't create parent folders first and rely on the write
    // to do so.
    fs::path picture(const fs::path& path) {
        write_file(path, "picture");
        return path;
    }
    std::optional<fs::path> lookup(const ordered_json& selection, std::string_view slot) {
        return sel::get_preview_source_path(folders, selection, slot);
    }
};

// The render key holds either a picture path or a text. Without a picture the text is the start
// time as stored, even one that can't be read such as "later", and the caption is used only when
// the start time is empty or missing.
TEST_F(PreviewPictures, TimeShowsItsDaypartPictureOrTheStartTimeItself) {
    const ordered_json afternoon = {{"sun", "14:30"}};
    // Without the shipped picture the tile reads the start time, not the caption.
    EXPECT_EQ(lookup(afternoon, "Time"), std::nullopt);
    EXPECT_EQ(sel::resolve_preview_render(folders, afternoon, "Time", "Afternoon"),
              (sel::PreviewRenderKey{std::nullopt, "14:30"}));
    EXPECT_EQ(sel::resolve_preview_render(folders, {{"sun", ""}}, "Time", "12:00"),
              (sel::PreviewRenderKey{std::nullopt, "12:00"}));
    EXPECT_EQ(sel::resolve_preview_render(folders, {{"sun", "later"}}, "Time", "x"),
              (sel::PreviewRenderKey{std::nullopt, "later"}));
    EXPECT_EQ(sel::resolve_preview_render(folders, nullptr, "Time", ""), (sel::PreviewRenderKey{std::nullopt, ""}));

    // The same selection is looked up before and after this file is written, so the result has to
    // follow the disk; an answer remembered from the first lookup would fail the checks below.
    const fs::path day = picture(folders.assets_dir / "time_day.png");
    picture(folders.assets_dir / "time_night.png");
    EXPECT_EQ(lookup(afternoon, "Time"), day);
    // Once a picture is found the text is empty and the caption is dropped, so two selections that
    // show the same picture compare equal as keys.
    EXPECT_EQ(sel::resolve_preview_render(folders, afternoon, "Time", "Afternoon"), (sel::PreviewRenderKey{day, ""}));
    EXPECT_EQ(lookup({{"sun", "23:10"}}, "Time"), folders.assets_dir / "time_night.png");
    EXPECT_EQ(lookup({{"sun", "07:00"}}, "Time"), std::nullopt);  // no morning picture
    EXPECT_EQ(lookup(afternoon, "time"), std::nullopt);           // slot names compare exactly
    EXPECT_EQ(lookup(afternoon, "Other"), std::nullopt);
}

// The weather's own preview is tried first, then the picture of its type code. The second step
// needs an ID but not a folder: "missing_weather" has none on disk and still gets the clear
// picture, while a record without an ID, or with an empty one, gets nothing.
TEST_F(PreviewPictures, AWeatherShowsItsOwnPreviewElseItsTypePicture) {
    const fs::path clear = picture(folders.assets_dir / "weather_preview" / "01_clear.jpg");
    const fs::path rain = picture(folders.assets_dir / "weather_preview" / "35_rain.jpg");
    const fs::path own = picture(folders.game_dir / "content" / "weather" / "sol_rain" / "preview.jpg");
    make_dir(folders.game_dir / "content" / "weather" / "plain");

    // The type is taken as JSON and not as text so that 7.0 reaches the lookup as a float.
    const auto weather = [](std::string id, ordered_json type) {
        return ordered_json{{"weather", {{"ID", std::move(id)}, {"Weather_Type", std::move(type)}}}};
    };
    EXPECT_EQ(lookup(weather("sol_rain", "15"), "Weather"), own);  // whatever its type
    EXPECT_EQ(lookup(weather("plain", "15"), "Weather"), clear);
    EXPECT_EQ(lookup(weather("plain", " 7 "), "Weather"), rain);
    EXPECT_EQ(lookup(weather("plain", "32"), "Weather"), std::nullopt);
    EXPECT_EQ(lookup(weather("plain", "-1"), "Weather"), std::nullopt);
    EXPECT_EQ(lookup(weather("plain", 7.0), "Weather"), std::nullopt);
    EXPECT_EQ(lookup(weather("plain", "8"), "Weather"), std::nullopt);  // a type whose picture is not shipped
    EXPECT_EQ(lookup(weather("missing_weather", "15"), "Weather"), clear);
    EXPECT_EQ(lookup({{"weather", {{"Weather_Type", "15"}}}}, "Weather"), std::nullopt);
    EXPECT_EQ(lookup({{"weather", {{"ID", ""}, {"Weather_Type", "15"}}}}, "Weather"), std::nullopt);
    // A weather given as bare text is not read as an ID here, even though a folder with that name
    // and a preview exists.
    EXPECT_EQ(lookup({{"weather", "sol_rain"}}, "Weather"), std::nullopt);
    EXPECT_EQ(sel::resolve_preview_render(folders, weather("plain", "32"), "Weather", "Storm"),
              (sel::PreviewRenderKey{std::nullopt, "Storm"}));
}

TEST_F(PreviewPictures, ALayoutShowsOnlyItsOwnPicture) {
    const fs::path base = picture(folders.game_dir / "content" / "tracks" / "ks_vallelunga" / "ui" / "preview.png");
    const fs::path club =
        picture(folders.game_dir / "content" / "tracks" / "ks_vallelunga" / "ui" / "club" / "preview.png");
    // The folder exists but has no picture, which sets a layout without a preview apart from a
    // layout that isn't there at all.
    make_dir(folders.game_dir / "content" / "tracks" / "ks_vallelunga" / "ui" / "extended");

    const auto track = [](std::string layout) {
        return ordered_json{{"track", {{"ID", "ks_vallelunga"}, {"ID_layout", std::move(layout)}}}};
    };
    EXPECT_EQ(lookup(track("club"), "Track"), club);
    // An empty layout means the track's base layout, whose picture lies directly in the ui folder.
    EXPECT_EQ(lookup(track(""), "Track"), base);
    // The base picture shows another layout: a layout without its own shows none.
    EXPECT_EQ(lookup(track("extended"), "Track"), std::nullopt);
    EXPECT_EQ(sel::resolve_preview_render(folders, track("extended"), "Track", "Vallelunga Extended"),
              (sel::PreviewRenderKey{std::nullopt, "Vallelunga Extended"}));
    // A layout can't be looked up without its track, so a missing track ID ends the lookup even
    // though "club" has a picture.
    EXPECT_EQ(lookup({{"track", {{"ID_layout", "club"}}}}, "Track"), std::nullopt);
}

// Uppercase letters come before lowercase ones in code point order, so the entries sort as
// 00_a_file, Aaa_no_preview, Blue, alpha. The first is a file and the second has no picture, which
// leaves Blue. An order that ignored case would put alpha ahead of Blue and change the result.
TEST_F(PreviewPictures, ACarShowsTheFirstSkinInCodePointOrderThatHasAPreview) {
    const fs::path skins = folders.game_dir / "content" / "cars" / "ks_car" / "skins";
    const fs::path blue = picture(skins / "Blue" / "preview.jpg");
    picture(skins / "alpha" / "preview.jpg");
    make_dir(skins / "Aaa_no_preview");
    write_file(skins / "00_a_file", "not a skin");
    const ordered_json car = {{"car", {{"ID", "ks_car"}, {"Name", "Car"}}}};
    EXPECT_EQ(lookup(car, "Car"), blue);

    make_dir(folders.game_dir / "content" / "cars" / "no_skins");
    EXPECT_EQ(lookup({{"car", {{"ID", "no_skins"}}}}, "Car"), std::nullopt);
    // A plain file where the skins folder should be must read as no skins; listing it as a
    // directory would raise a filesystem error unless the lookup guards against that.
    write_file(folders.game_dir / "content" / "cars" / "skins_is_file" / "skins", "x");
    EXPECT_EQ(lookup({{"car", {{"ID", "skins_is_file"}}}}, "Car"), std::nullopt);
    make_dir(folders.game_dir / "content" / "cars" / "empty_skins" / "skins" / "red");
    EXPECT_EQ(lookup({{"car", {{"ID", "empty_skins"}}}}, "Car"), std::nullopt);
    EXPECT_EQ(sel::resolve_preview_render(folders, {{"car", {{"ID", "no_skins"}}}}, "Car", "Some Car"),
              (sel::PreviewRenderKey{std::nullopt, "Some Car"}));
}

TEST_F(PreviewPictures, GameFoldersAreMatchedWithoutRegardToCase) {
    // A mod made on Windows spells its folders and files as it likes.
    const fs::path layout =
        picture(folders.game_dir / "content" / "tracks" / "Mod_Track" / "UI" / "GP" / "Preview.PNG");
    // The difference in case runs through the whole path: the car folder, the skins folder and the
    // file name each differ from the spelling the lookup is given or expects.
    const fs::path skin = picture(folders.game_dir / "content" / "cars" / "Mod_Car" / "Skins" / "01" / "PREVIEW.jpg");
    const fs::path weather = picture(folders.game_dir / "content" / "weather" / "Mod_Sky" / "preview.JPG");
    // The expected paths carry the spelling found on disk, not that of the ID, because path
    // comparison is case-sensitive and a returned "mod_track" would not equal "Mod_Track".
    EXPECT_EQ(lookup({{"track", {{"ID", "mod_track"}, {"ID_layout", "gp"}}}}, "Track"), layout);
    EXPECT_EQ(lookup({{"car", {{"ID", "mod_car"}}}}, "Car"), skin);
    // Here the ID is all capitals and the folder is mixed, so lowering only one side of the
    // comparison would not be enough.
    EXPECT_EQ(lookup({{"weather", {{"ID", "MOD_SKY"}}}}, "Weather"), weather);
}

TEST_F(PreviewPictures, IdsThatLeaveTheContentTreeFindNothingAndShowTheirText) {
    // Pictures that a joined id would reach: one outside the game folder altogether, one in the
    // game folder but outside its content, and the weather-type picture the row names.
    picture(dir / "outside" / "preview.jpg");
    // Each slot looks for its picture under a different tail, so each needs its own bait. A track
    // with the ID "../../../outside" climbs from content/tracks to the temporary directory and
    // would land on this file.
    picture(dir / "outside" / "ui" / "preview.png");
    // A weather with the ID ".." would resolve to the content folder and find this one.
    picture(folders.game_dir / "content" / "preview.jpg");
    // A car with the ID ".." would take content/skins for its skins folder and find this one.
    picture(folders.game_dir / "content" / "skins" / "a" / "preview.jpg");
    // This one is bait for the layout: ".." below the track's ui folder leads back to the track
    // folder itself.
    picture(folders.game_dir / "content" / "tracks" / "ks_track" / "preview.png");
    picture(folders.assets_dir / "weather_preview" / "01_clear.jpg");
    // An absolute path needs no dots to escape, because joining one onto a base path with the /
    // operator of std::filesystem discards the base.
    const std::string outside = (dir / "outside").string();

    // Both separators and a drive prefix are listed so that the same IDs are refused whichever
    // platform's path rules apply. The last text is built with an explicit length because a plain
    // literal would end at the null character and become just "x".
    const std::string ids[] = {"..", "../..", "../../../outside",    outside, "a/b", "a\\b",
                               "C:", ".",     std::string("x\0y", 3)};
    for (const std::string& id : ids) {
        for (const auto& [slot, key] : {std::pair{"Weather", "weather"}, {"Track", "track"}, {"Car", "car"}}) {
            // The type code names a picture that does exist, so a weather with a refused ID must
            // also skip the fallback that an ordinary missing weather is allowed.
            const ordered_json selection = {{key, {{"ID", id}, {"Weather_Type", "15"}}}};
            EXPECT_EQ(sel::resolve_preview_render(folders, selection, slot, "Shown"),
                      (sel::PreviewRenderKey{std::nullopt, "Shown"}))
                << slot << " " << id;
        }
    }
    // The track ID is valid here, so a result of none can only come from the layout.
    for (const std::string& layout :
         {std::string(".."), std::string("../../../../outside"), outside, std::string("a/b")}) {
        const ordered_json selection = {{"track", {{"ID", "ks_track"}, {"ID_layout", layout}}}};
        EXPECT_EQ(lookup(selection, "Track"), std::nullopt) << layout;
    }
}

}  // namespace
