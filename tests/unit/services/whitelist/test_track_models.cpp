/*
 * Checks which model files a track layout uses, in what order, and how start positions are read
 * out of them. The tests lay out small track folders in a TempDir, with text for the lists and
 * Kn5Builder bytes for the models, and call the real functions on them. The order of the files
 * matters to the grid tests as well, because a slot is taken from the first file in that order
 * with a usable marker. A last test covers the mapping of whole files into memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures/kn5_model.h"
#include "fixtures/temp_dir.h"
#include "platform/mapped_file.h"
#include "services/whitelist/track_models.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using quelvar::testing::Kn5Builder;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Works on the path text alone, without touching the disk, and gives forward slashes on every
// platform so that the expected names can be fixed strings.
std::vector<std::string> names_below(const fs::path& root, const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) names.push_back(path.lexically_relative(root).generic_string());
    return names;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void; a failure is
// recorded and the names are still returned.
std::vector<std::string> model_names(const fs::path& track, const std::string& layout) {
    const auto files = whitelist::_get_track_kn5_files(track, layout);
    EXPECT_FALSE(files.error);
    return names_below(track, files.paths);
}

// The position is made from the slot, so a mix-up shows in the numbers: slot 3 lies at 3, 1.5, -3.
// Markers are written in the order given, which need not be ascending.
std::string marker_file(std::initializer_list<int> slot_numbers) {
    Kn5Builder kn5;
    for (int slot : slot_numbers) kn5.node("AC_START_" + std::to_string(slot), float(slot), 1.5f, float(-slot));
    return kn5.bytes();
}

std::vector<int> keys(const whitelist::GridPositions& grid) {
    std::vector<int> out;
    for (const auto& [slot, pos] : grid.positions) out.push_back(slot);
    return out;
}

TEST(TrackModelFiles, ChoosesTheLayoutsOwnListWithoutFallingBackToTheRootList) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string layout;
        std::vector<std::string> expected;
    };
    // Most cases hold a rival list or model, so a wrong choice gives another name. For "gp",
    // models_gp.ini beats gp/models.ini, and the root list is not asked. Entries of gp/models.ini
    // are still looked up from the track folder: sub.kn5 lies there, not in gp.
    const std::vector<Case> cases = {
        {"own list beside the layouts",
         {{"models_gp.ini", "FILE=own.kn5\n"}, {"gp/models.ini", "FILE=sub.kn5\n"}, {"own.kn5", "x"}, {"sub.kn5", "x"}},
         "gp",
         {"own.kn5"}},
        {"own list found whatever its case",
         {{"MODELS_GP.INI", "FILE=own.kn5\n"}, {"own.kn5", "x"}},
         "gp",
         {"own.kn5"}},
        {"list inside the layout folder",
         {{"gp/models.ini", "FILE=sub.kn5\n"}, {"models.ini", "FILE=root.kn5\n"}, {"sub.kn5", "x"}, {"root.kn5", "x"}},
         "gp",
         {"sub.kn5"}},
        {"no list of its own: the folder's models, not the root list",
         {{"models.ini", "FILE=root.kn5\n"}, {"root.kn5", "x"}, {"Other.KN5", "x"}, {"notes.txt", "x"}},
         "gp",
         {"Other.KN5", "root.kn5"}},
        {"root layout reads the root list",
         {{"models.ini", "FILE=b.kn5\n"}, {"a.kn5", "x"}, {"b.kn5", "x"}},
         "",
         {"b.kn5"}},
        {"a list without entries falls back to the folder",
         {{"models.ini", "[x]\nNAME=a\n"}, {"a.kn5", "x"}},
         "",
         {"a.kn5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no list or model of an earlier case is found.
        TempDir dir;
        for (const auto& [name, text] : c.files) write_file(dir / name, text);
        auto got = model_names(dir.path(), c.layout);
        // Only the folder-listing case expects several names, and that order is the platform's.
        if (c.expected.size() > 1) std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TrackModelFiles, ReadsOnlyFileLinesAndKeepsTheirOrderAndDuplicates) {
    TempDir dir;
    // Taken in order: the byte order mark is skipped, the key matches in any case, a lone CR ends
    // a line, and blanks around the name go. "FILE =" with a space and the line starting with ";"
    // are no entries. "d.kn5=x" is cut at the second "=", and the invalid byte before "f.kn5" is
    // dropped. The last literal is split because "\xFFf" would be read as one longer escape.
    write_file(dir / "models.ini",
               "\xEF\xBB\xBF"
               "file=a.kn5\r\n"
               "   FILE=b.kn5   \r"
               "FILE =c.kn5\n"
               "FILE=d.kn5=x\n"
               "; FILE=e.kn5\n"
               "FILE=  a.kn5  \n"
               "FILE=missing.kn5\n"
               "FILE=\xFF"
               "f.kn5");
    // c.kn5 and e.kn5 do exist, so they can be left out only because of how their lines are
    // written. missing.kn5 is the one entry dropped for want of a file.
    for (const char* name : {"a.kn5", "b.kn5", "c.kn5", "d.kn5", "e.kn5", "f.kn5"}) write_file(dir / name, "x");
    EXPECT_EQ(model_names(dir.path(), ""), (std::vector<std::string>{"a.kn5", "b.kn5", "d.kn5", "a.kn5", "f.kn5"}));
}

TEST(TrackModelFiles, SortsByPriorityKeepingListOrderWithinARank) {
    TempDir dir;
    // The list order is mixed on purpose. start and Timing share the best rank and stay as listed,
    // physics follows, then b and z, also as listed.
    write_file(dir / "models.ini", "FILE=b.kn5\nFILE=physics.kn5\nFILE=z.kn5\nFILE=start.kn5\nFILE=Timing.kn5\n");
    for (const char* name : {"b.kn5", "physics.kn5", "z.kn5", "start.kn5", "Timing.kn5"}) write_file(dir / name, "x");
    EXPECT_EQ(model_names(dir.path(), ""),
              (std::vector<std::string>{"start.kn5", "Timing.kn5", "physics.kn5", "b.kn5", "z.kn5"}));

    struct Rank {
        const char* name;
        int rank;
    };
    // The rank comes from words found anywhere in the name, in any case, so a chance match counts
    // too. A lower rank goes first, and a name without such a word gets 2, as does an empty one.
    for (const auto& [name, rank] : std::vector<Rank>{{"track.kn5", 0},
                                                      {"GATE_X.kn5", 0},
                                                      {"sub/Physics.kn5", 1},
                                                      {"surfaces.kn5", 0},  // "surfaces" holds "ac"
                                                      {"layouts/x.kn5", 1},
                                                      {"vars.kn5", 1},
                                                      {"trees.kn5", 2},
                                                      {"", 2}}) {
        EXPECT_EQ(whitelist::kn5_priority(name), rank) << name;
    }
}

TEST(TrackModelFiles, FollowsEntriesIntoSubfoldersButNeverOutOfTheTrack) {
    TempDir dir;
    const fs::path track = dir / "tracks/t";
    // This file really exists, so the entries that lead to it must be refused for leaving the
    // track, not for being absent.
    write_file(dir / "tracks/outside.kn5", "x");
    write_file(track / "Sub/Deep.kn5", "x");
    write_file(track / "models.ini",
               "FILE=sub\\deep.kn5\n"
               "FILE=sub/./deep.kn5\n"
               "FILE=../outside.kn5\n"
               "FILE=sub\\..\\..\\outside.kn5\n"
               "FILE=" +
                   (dir / "tracks/outside.kn5").string() +
                   "\n"
                   "FILE=\\tracks\\outside.kn5\n"
                   "FILE=C:\\outside.kn5\n");
    // Both accepted entries name the same file, with a backslash and with a "." step. The result
    // has the spelling found on disk, not the list's, and the duplicate stays.
    EXPECT_EQ(model_names(track, ""), (std::vector<std::string>{"Sub/Deep.kn5", "Sub/Deep.kn5"}));
}

TEST(TrackModelFiles, AMissingTrackFolderGivesNoFilesAndNoError) {
    TempDir dir;
    // A caller can therefore not tell a missing folder from one without models; the error flag
    // stays clear for both.
    const auto files = whitelist::_get_track_kn5_files(dir / "absent", "gp");
    EXPECT_TRUE(files.paths.empty());
    EXPECT_FALSE(files.error);
}

TEST(StartingGrid, ReadsTheMarkersOfTheRequestedSlots) {
    TempDir dir;
    write_file(dir / "track.kn5", marker_file({3, 0, 1, 2, 4, 5, 9}));
    // Asking for 8 slots means 0 to 7. Slot 9 is in the file but out of range, and 6 and 7 are
    // simply left out of the result without an error.
    const auto grid = whitelist::_get_starting_grid_positions(dir.path(), "", 8);
    ASSERT_FALSE(grid.error);
    EXPECT_EQ(keys(grid), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(grid.positions.at(3).x, 3.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(3).y, 1.5f);
    EXPECT_FLOAT_EQ(grid.positions.at(3).z, -3.0f);

    EXPECT_TRUE(whitelist::_get_starting_grid_positions(dir.path(), "", 0).positions.empty());
    EXPECT_TRUE(whitelist::_get_starting_grid_positions(dir / "absent", "", 8).positions.empty());
}

TEST(StartingGrid, TellsSlotsApartByTheirLengthPrefix) {
    TempDir dir;
    // Slot 1's name is a prefix of slot 10's, and a name without its own length in front
    // (inside a longer text) is no marker at all.
    write_file(dir / "track.kn5", Kn5Builder()
                                      .node("AC_START_10", 10.0f, 0.0f, 0.0f)
                                      .node("XAC_START_2", 99.0f, 0.0f, 0.0f)
                                      .node("AC_START_01", 99.0f, 0.0f, 0.0f)
                                      .node("AC_START_1", 1.0f, 0.0f, 0.0f)
                                      .bytes());
    // 12 slots, so that slot 10 is in range. "AC_START_1" has 10 characters and "AC_START_10" has
    // 11, so the stored length separates them even though the longer name comes first. The value
    // 99 marks the decoys.
    const auto grid = whitelist::_get_starting_grid_positions(dir.path(), "", 12);
    EXPECT_EQ(keys(grid), (std::vector<int>{1, 10}));
    EXPECT_FLOAT_EQ(grid.positions.at(1).x, 1.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(10).x, 10.0f);
}

TEST(StartingGrid, TakesEachSlotFromTheFirstFileThatHoldsAUsableMarker) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TempDir dir;
    // scenery is listed first but ranks last: the search goes start, physics, scenery, the order
    // the notes below count in.
    write_file(dir / "models.ini", "FILE=scenery.kn5\nFILE=start.kn5\nFILE=physics.kn5\n");
    // Searched first: slot 0 good; slot 1 NaN, slot 2 infinite, slot 3 cut off by the end.
    write_file(dir / "start.kn5", Kn5Builder()
                                      .node("AC_START_0", 1.0f, 2.0f, 3.0f)
                                      .node("AC_START_1", nan, 0.0f, 0.0f)
                                      .node("AC_START_2", 0.0f, 0.0f, -inf)
                                      .raw_name("AC_START_3")
                                      .filler(5 + 48 + 11)
                                      .bytes());
    // Second: a later slot 0 loses; slot 1 found here. Its second slot-2 marker is good, but
    // only the first occurrence in a file counts.
    write_file(dir / "physics.kn5", Kn5Builder()
                                        .node("AC_START_0", 50.0f, 0.0f, 0.0f)
                                        .node("AC_START_1", 11.0f, 0.0f, 0.0f)
                                        .node("AC_START_2", nan, 0.0f, 0.0f)
                                        .node("AC_START_2", 22.0f, 0.0f, 0.0f)
                                        .bytes());
    // Last: slot 2 and slot 3, the latter ending exactly at the file's end.
    write_file(dir / "scenery.kn5",
               Kn5Builder().node("AC_START_2", 2.0f, 0.0f, 0.0f).node("AC_START_3", 3.0f, 0.0f, 0.0f).bytes());

    // Slot 0 comes from start. Slot 1 is NaN there, so physics gives 11. Slot 2 is unusable in
    // both, and the good second marker in physics does not count, so scenery gives 2. Slot 3 in
    // start ends in 11 bytes where three floats need 12, so scenery gives 3.
    const auto grid = whitelist::_get_starting_grid_positions(dir.path(), "", 8);
    ASSERT_EQ(keys(grid), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(grid.positions.at(0).x, 1.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(0).z, 3.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(1).x, 11.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(2).x, 2.0f);
    EXPECT_FLOAT_EQ(grid.positions.at(3).x, 3.0f);
    // Covers the y and z values that the checks above leave out.
    for (const auto& [slot, pos] : grid.positions) {
        EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) << slot;
    }
}

TEST(StartingGrid, AMarkerEndingOneByteShortOfItsPositionIsNotTaken) {
    // Zero bytes missing is the control: it shows that the marker is good and that the one lost
    // byte alone makes the difference.
    for (std::size_t missing : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(missing);
        TempDir dir;
        std::string bytes = Kn5Builder().node("AC_START_0", 4.0f, 5.0f, 6.0f).bytes();
        bytes.resize(bytes.size() - missing);
        write_file(dir / "track.kn5", bytes);
        EXPECT_EQ(whitelist::_get_starting_grid_positions(dir.path(), "", 8).positions.size(), missing == 0 ? 1u : 0u);
    }
}

TEST(StartingGrid, SkipsFilesByTheirSizeUnlessTheirNameMarksThemAsLikelyGridHolders) {
    struct Case {
        const char* name;
        std::uintmax_t size;
        bool searched;
    };
    const std::uintmax_t mib = 1024 * 1024;
    // 20 MiB lies between the two limits, so there the name alone decides. Both limits are
    // inclusive: a file of exactly the limit is searched, one byte more is not.
    const std::vector<Case> cases = {
        {"scenery.kn5", 20 * mib, false},
        {"scenery.kn5", whitelist::kMaxOrdinaryModelBytes, true},
        {"scenery.kn5", whitelist::kMaxOrdinaryModelBytes + 1, false},
        {"track.kn5", 20 * mib, true},
        {"track.kn5", whitelist::kMaxPriorityModelBytes, true},
        {"track.kn5", whitelist::kMaxPriorityModelBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        TempDir dir;
        const fs::path path = dir / c.name;
        // The marker lies at the front and survives the growth below, so a slot that is not found
        // means the file was skipped.
        write_file(path, marker_file({0}));
        fs::resize_file(path, c.size);  // sparse: the tail reads as zeros without being written
        EXPECT_EQ(whitelist::_get_starting_grid_positions(dir.path(), "", 8).positions.contains(0), c.searched);
    }
    TempDir dir;
    // The empty file ranks first and cannot be mapped; the search has to go on to the next file
    // instead of ending there.
    write_file(dir / "start.kn5", "");
    write_file(dir / "zz.kn5", marker_file({0}));
    EXPECT_EQ(keys(whitelist::_get_starting_grid_positions(dir.path(), "", 8)), (std::vector<int>{0}));
}

TEST(StartingGrid, AModelEntryThatIsAFolderIsSkipped) {
    TempDir dir;
    // The folder has a name of the best rank and so comes first, ahead of the real model that
    // holds the marker.
    quelvar::testing::make_dir(dir / "start.kn5");
    write_file(dir / "models.ini", "FILE=start.kn5\nFILE=b.kn5\n");
    write_file(dir / "b.kn5", marker_file({0}));
    EXPECT_EQ(keys(whitelist::_get_starting_grid_positions(dir.path(), "", 8)), (std::vector<int>{0}));
}

TEST(MappedFile, MapsWholeFilesAndRefusesWhatCannotBeMapped) {
    TempDir dir;
    // The length is given because a string made from the literal alone would stop at the zero byte
    // after "ab".
    write_file(dir / "a.bin", std::string("ab\0cd", 5));
    write_file(dir / "empty.bin", "");
    const auto mapped = quelvar::platform::MappedFile::open(dir / "a.bin");
    ASSERT_TRUE(mapped.ok());
    EXPECT_EQ(mapped.bytes(), std::string_view("ab\0cd", 5));
    // An empty file, a missing one and a folder, by ".", are refused alike, each with a text that
    // says why.
    for (const char* name : {"empty.bin", "absent.bin", "."}) {
        const auto refused = quelvar::platform::MappedFile::open(dir / name);
        EXPECT_FALSE(refused.ok()) << name;
        EXPECT_FALSE(refused.error().empty()) << name;
    }
}

}  // namespace
