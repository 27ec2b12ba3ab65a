// Paths into the game folder resolve without regard to case, and ids from lists never
// leave the folder they are looked up in.
#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/game_fs.h"

namespace fs = std::filesystem;
using quelvar::platform::resolve_path;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Every case looks its components up in one small tree, and a failure names the case by its label.
// A hit must come back in the spelling on disk, so `mod_car/ui/ui_car.json` has to give
// `Mod_Car/UI/UI_Car.JSON`; a case without an expected path must give an empty result.
TEST(GameFsResolvePath, FindsEveryComponentWithoutRegardToCase) {
    TempDir dir;
    write_file(dir / "content/cars/Mod_Car/UI/UI_Car.JSON", "{}");
    // Makes the parent reference case count: `content/cars/../cars/outside` exists on disk, so a
    // lookup that followed `..` would find it.
    make_dir(dir / "content/cars/outside");

    struct Case {
        const char* label;
        std::vector<std::string> components;
        const char* expected;  // relative to the root; nullptr: nothing
    };
    // Several refused ids would reach something real if they were simply joined on. `.` and the
    // empty id lead back to `cars`, and joining an absolute path drops what stands to its left, so
    // `cars` joined with `/etc` is `/etc` itself.
    const std::vector<Case> cases = {
        {"written as on disk",
         {"content", "cars", "Mod_Car", "UI", "UI_Car.JSON"},
         "content/cars/Mod_Car/UI/UI_Car.JSON"},
        {"written in lower case",
         {"content", "cars", "mod_car", "ui", "ui_car.json"},
         "content/cars/Mod_Car/UI/UI_Car.JSON"},
        {"folder only", {"CONTENT", "Cars"}, "content/cars"},
        {"missing last component", {"content", "cars", "mod_car", "ui", "ui_track.json"}, nullptr},
        {"missing middle component", {"content", "tracks", "mod_car"}, nullptr},
        {"parent reference", {"content", "cars", "..", "cars", "outside"}, nullptr},
        {"separator inside an id", {"content", "cars", "mod_car/ui"}, nullptr},
        {"back slash inside an id", {"content", "cars", "mod_car\\ui"}, nullptr},
        {"absolute id", {"content", "cars", "/etc"}, nullptr},
        {"drive id", {"content", "cars", "C:"}, nullptr},
        {"empty id", {"content", "cars", ""}, nullptr},
        {"dot id", {"content", "cars", "."}, nullptr},
        {"below a file", {"content", "cars", "mod_car", "ui", "ui_car.json", "x"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = resolve_path(dir.path(), c.components);
        if (c.expected == nullptr) {
            // The message is built only when the check fails, which is when `found` holds a path
            // to print.
            EXPECT_FALSE(found.has_value()) << found->string();
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, dir.path() / c.expected);
        }
    }
}

TEST(GameFsFindChild, MatchesNamesWithoutRegardToCaseInAnyScript) {
    TempDir dir;
    // The literals are split because a hex escape takes in every hex digit that follows it: the B
    // and E of `BER` would become part of `\x9C`.
    for (const char* name : {"Data.ACD",
                             "\xC3\x9C"
                             "BER",
                             "\xE2\x84\xAA"
                             "elvin",
                             "plain"})
        write_file(dir / name, "");
    struct Case {
        const char* wanted;
        const char* found;  // nullptr: nothing
    };
    // The Kelvin pair differs in length, 6 bytes wanted against 8 on disk, so names cannot be
    // ruled out by their byte count. `data.ac` and `data.acdx` show that the whole name must
    // match, and `uber` that an umlaut is not reduced to its base letter.
    const std::vector<Case> cases = {
        {"data.acd", "Data.ACD"},
        {"DATA.acd", "Data.ACD"},
        {"\xC3\xBC"
         "ber",
         "\xC3\x9C"
         "BER"},  // u umlaut against its capital
        {"kelvin",
         "\xE2\x84\xAA"
         "elvin"},  // the Kelvin sign lower-cases to k
        {"data.ac", nullptr},
        {"data.acdx", nullptr},
        {"uber", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        const auto found = quelvar::platform::find_child(dir.path(), c.wanted);
        if (c.found == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->filename(), c.found);
        }
    }
}

// Needs a file system that tells case apart; elsewhere `ui` and `UI` would be one folder.
TEST(GameFsResolvePath, PrefersTheExactSpellingWhenBothExist) {
    TempDir dir;
    write_file(dir / "ui/a.json", "lower");
    write_file(dir / "UI/a.json", "upper");
    // An empty optional is unequal to any path, so this also checks that something was found.
    EXPECT_EQ(resolve_path(dir.path(), {"UI", "a.json"}), dir.path() / "UI/a.json");
    EXPECT_EQ(resolve_path(dir.path(), {"ui", "a.json"}), dir.path() / "ui/a.json");
}

TEST(GameFsResolvePath, RootAloneMustExist) {
    TempDir dir;
    EXPECT_EQ(resolve_path(dir.path(), {}), dir.path());
    EXPECT_FALSE(resolve_path(dir / "absent", {}).has_value());
    // An empty root must not be taken for the current folder.
    EXPECT_FALSE(resolve_path(fs::path(), {"content"}).has_value());
}

}  // namespace

namespace {

// One listing answers as find_child and the status calls would, in a short folder searched in
// place and in a long one searched through its index.
TEST(GameFsOpenFolder, FindsWhatFindChildFinds) {
    using quelvar::platform::find_child;
    using quelvar::platform::OpenFolder;
    for (const std::size_t fillers : {0u, 40u}) {
        SCOPED_TRACE(fillers);
        TempDir dir;
        const fs::path folder = dir / "folder";
        for (std::size_t i = 0; i < fillers; ++i) make_dir(folder / ("filler_" + std::to_string(i)));
        write_file(folder / "Data.ACD", "");
        make_dir(folder / "UI");
        // Two names that differ in case alone: `both` and `BOTH` each have an exact match, while
        // `Both` has none and must settle on the same entry as `find_child`.
        make_dir(folder / "both");
        make_dir(folder / "BOTH");
        write_file(folder /
                       "\xE2\x84\xAA"
                       "elvin",
                   "");
        make_dir(dir / "elsewhere");
        fs::create_directory_symlink(dir / "elsewhere", folder / "Linked");
        fs::create_symlink(dir / "gone", folder / "dangling");

        const OpenFolder open(folder);
        ASSERT_TRUE(open.listed());
        // The seven are `Data.ACD`, `UI`, `both`, `BOTH`, the Kelvin name, `Linked` and
        // `dangling`; `elsewhere` lies outside the folder.
        EXPECT_EQ(open.entries().size(), fillers + 7);
        for (const char* wanted : {"data.acd", "DATA.ACD", "ui", "UI", "both", "BOTH", "Both", "kelvin", "linked",
                                   "DANGLING", "absent", "../folder", ""}) {
            SCOPED_TRACE(wanted);
            const auto expected = find_child(folder, wanted);
            const auto* entry = open.find(wanted);
            ASSERT_EQ(entry != nullptr, expected.has_value());
            if (entry == nullptr) continue;
            EXPECT_EQ(entry->name, expected->filename().string());
            const auto kind = open.kind(entry);
            // The status calls follow links, so `Linked` counts as a folder, and `dangling` is
            // neither folder nor file although its entry is found.
            EXPECT_EQ(kind == OpenFolder::Kind::Folder, fs::is_directory(*expected));
            EXPECT_EQ(kind == OpenFolder::Kind::File, fs::is_regular_file(*expected));
        }
        EXPECT_TRUE(open.has_suffix(".acd"));
        EXPECT_FALSE(open.has_suffix(".kn5"));
        EXPECT_EQ(open.kind_at("Linked"), OpenFolder::Kind::Folder);
        EXPECT_EQ(open.kind_at("dangling"), OpenFolder::Kind::Absent);
    }
    EXPECT_FALSE(OpenFolder(fs::path("/nonexistent/quelvar")).is_open());
}

}  // namespace
