// Track validation on real track folders: each gate with its reason, in the order a layout meets
// them, from the stock bypass through the metadata words to the starting grid.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/fast_lane.h"
#include "fixtures/game_folder.h"
#include "fixtures/kn5_model.h"
#include "fixtures/temp_dir.h"
#include "services/whitelist/ai_line.h"
#include "services/whitelist/track_validation.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using quelvar::testing::FastLane;
using quelvar::testing::GameFolder;
using quelvar::testing::Kn5Builder;
using quelvar::testing::LayoutFixture;
using quelvar::testing::Surfaces;
using quelvar::testing::TempDir;
using quelvar::testing::TrackFixture;
using quelvar::testing::write_file;
using whitelist::TrackVerdict;

namespace quelvar::whitelist {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// TrackVerdict. In the unnamed namespace below it would not be found, and a failed EXPECT_EQ would
// lose these readable fields.
void PrintTo(const TrackVerdict& verdict, std::ostream* out) {
    *out << "{exclude=\"" << verdict.exclude << "\", reason=\"" << verdict.reason << "\", limits_mode=\""
         << verdict.limits_mode << "\"}";
}
}  // namespace quelvar::whitelist

namespace {

// A pass that carries no limits mode. A narrow layout passes too, but with "SURFACE" as its mode,
// so its test writes that verdict out instead of using this one.
const TrackVerdict kPass{"", "", ""};
const std::string kNoStart = "No AC_START_0 (Starting Grid) found in 3D models";
const std::string kNoStartTrackday = "No AC_START_0 (Starting Grid) found in 3D models for trackday layout";
const std::string kNoSurfaces = "Missing or empty surfaces.ini physics definition";
// The limit is 100 * 1024 bytes: a file of 102399 bytes gets this reason and one of 102400 does
// not.
const std::string kSmallLane = "AI fast_lane.ai missing or too small (< 100KB)";

// An exclusion has the text "TRUE" rather than a bool, and leaves the limits mode empty.
TrackVerdict fails(std::string reason) { return {"TRUE", std::move(reason), ""}; }

// One track on disk and the layout to validate, with the texts the list build would pass.
struct Scene {
    TrackFixture track{"mod_track"};
    std::string layout;  // empty: the track's root layout
    // Pit boxes and length reach the validator as these texts, not from the ui_track.json on disk.
    // Changing them here leaves the "24" and "5000" in the written metadata as they are, and the
    // verdict follows the texts.
    std::string pitboxes = "24";
    std::string length = "5000";
    bool skip_limits_heuristic = false;
    // Run by validate() after the folder is written and before the validator reads it. An empty
    // function is skipped. It serves states such as a folder in place of a file, or a rename.
    std::function<void(const fs::path&)> change;  // edits the written track folder
};

// tags_json is put in as JSON text, not as a tag name, so a case can pass a list, a quoted text,
// an object, 7 or null. The lane defaults to a raceable one, which leaves the tags as the only
// thing a case varies.
LayoutFixture layout_with_tags(std::string id, std::string name, std::string_view tags_json,
                               FastLane lane = quelvar::testing::raceable_lane()) {
    LayoutFixture layout(std::move(id),
                         quelvar::testing::ui_track_json(name, "1.0", "Track Maker", "24", "5000", tags_json));
    layout.fast_lane = std::move(lane);
    return layout;
}

// A mod track "mod_track" with the one layout given, which is the one validated.
Scene with_layout(LayoutFixture layout, std::string track_id = "mod_track") {
    Scene scene;
    scene.track = TrackFixture(std::move(track_id));
    // The id is copied before the layout is moved into the track on the next line; the other way
    // round it would be read from a moved-from object.
    scene.layout = layout.id;
    scene.track.layouts.push_back(std::move(layout));
    return scene;
}

Scene raceable(std::string track_id = "mod_track", std::string layout = "gp", std::string name = "Mod Circuit") {
    return with_layout(quelvar::testing::raceable_layout(std::move(layout), std::move(name)), std::move(track_id));
}

// Takes the scene by value and returns the edited copy, so a base scene shared by several rows
// keeps its state. The change runs at once, inside this call, which is why callers may capture
// their locals by reference in it.
template <typename Change>
Scene changed(Scene scene, Change change) {
    change(scene);
    return scene;
}

// Paths as the list build joins them, in lower case whatever the folders on disk are called.
whitelist::TrackValidationInput input_for(const fs::path& track_dir, const Scene& scene) {
    // The two files put the layout on different sides of the fixed folder name: for "gp" the
    // metadata is ui/gp/ui_track.json while the line is gp/ai/fast_lane.ai. For the root layout
    // both lose that part.
    const fs::path ui =
        scene.layout.empty() ? track_dir / "ui" / "ui_track.json" : track_dir / "ui" / scene.layout / "ui_track.json";
    const fs::path lane =
        scene.layout.empty() ? track_dir / "ai" / "fast_lane.ai" : track_dir / scene.layout / "ai" / "fast_lane.ai";
    // Filled by position: the pit-box text comes before the length text and the track folder
    // before the layout id. Since neighbouring fields hold similar values, a change of order in
    // the input struct has to be repeated here.
    return {ui, lane, scene.pitboxes, scene.length, track_dir, scene.layout, 15.0, scene.skip_limits_heuristic};
}

// Each call writes the scene into a new temporary folder, so rows cannot see each other's files.
// The verdict is computed before the folder object goes out of scope.
TrackVerdict validate(const Scene& scene) {
    TempDir dir;
    const GameFolder game(dir.path());
    const fs::path track_dir = game.add_track(scene.track);
    if (scene.change) scene.change(track_dir);
    return whitelist::validate_track(input_for(track_dir, scene));
}

// One table row. The name is used for the trace message alone and has no effect on the verdict.
struct Case {
    const char* name;
    Scene scene;
    TrackVerdict expected;
};

// EXPECT_EQ rather than ASSERT_EQ, so that one wrong row does not hide the rows after it; the
// trace names the row that failed.
void expect_verdicts(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validate(c.scene), c.expected);
    }
}

// A model file holding grid markers at the given positions.
std::string grid_model(const std::vector<std::pair<std::string, std::array<float, 3>>>& nodes) {
    Kn5Builder kn5;
    for (const auto& [name, at] : nodes) kn5.node(name, at[0], at[1], at[2]);
    // The filler comes after the last node, so the last marker does not end at the end of the
    // file. The case of a marker cut short by the file's end builds its bytes without it.
    return kn5.filler(64).bytes();
}

// The second slot is moved along one axis only, so the distance between the two equals the gap and
// can be read straight off the expected message: 2.0 gives "2.00m".
std::string two_slots(float gap) { return grid_model({{"AC_START_0", {0, 0, 0}}, {"AC_START_1", {gap, 0, 0}}}); }

// The track's model (searched for every layout without a models list of its own) set to `bytes`.
Scene with_track_model(Scene scene, std::string bytes) {
    scene.track.model_bytes = std::move(bytes);
    return scene;
}

}  // namespace

// The second row replaces the track of a default scene and leaves the layout id empty, which makes
// input_for take the root paths ui/ui_track.json and ai/fast_lane.ai.
TEST(TrackValidation, RaceableLayoutsPass) {
    expect_verdicts({
        {"named layout", raceable(), kPass},
        {"root layout",
         changed(Scene{}, [](Scene& s) { s.track = quelvar::testing::raceable_track("mod_loop", "Loop"); }), kPass},
    });
}

// The last folder name decides. In the row with backslashes a POSIX path sees a single component,
// so the validator has to split at them itself to find "spa". "KS_anything", "Spa" and "spa_2022"
// go on to the ordinary gates.
TEST(TrackValidation, StockTracksAreNotExaminedAndTheTestIsCaseSensitive) {
    struct StockCase {
        const char* name;
        fs::path track_dir;
        bool stock;
    };
    TempDir dir;
    const std::vector<StockCase> cases = {
        {"ks_ prefix", dir / "tracks/ks_anything", true},
        {"listed without the prefix", dir / "tracks/monza66", true},
        {"Windows separators", fs::path("C:\\Games\\content\\tracks\\spa"), true},
        {"prefix in capitals", dir / "tracks/KS_anything", false},
        {"listed id in capitals", dir / "tracks/Spa", false},
        {"listed id with more after it", dir / "tracks/spa_2022", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing exists on disk and the pit-box text alone would fail any other track.
        const whitelist::TrackValidationInput input{
            c.track_dir / "ui/ui_track.json", c.track_dir / "ai/fast_lane.ai", "0", "", c.track_dir, ""};
        // With "0" pit boxes the very first gate fails, so a pass here can come from nothing but
        // the stock bypass.
        EXPECT_EQ(whitelist::validate_track(input), c.stock ? kPass : fails("Pitboxes < 16 (found 0)"));
    }
}

TEST(TrackValidation, PitBoxAndLengthTexts) {
    auto texts = [](std::string pitboxes, std::string length) {
        return changed(raceable(), [&](Scene& s) {
            s.pitboxes = pitboxes;
            s.length = length;
        });
    };
    // An empty pit-box text counts as 0, while one of blanks is an invalid number. An empty length
    // has a reason of its own. The messages differ as well: pit boxes are shown as given, so " -3
    // " keeps its blanks, but the length is shown as parsed, so " 0999 " becomes 999. The limits
    // themselves pass: 16 boxes and 1000 m.
    expect_verdicts({
        {"no pit boxes", texts("", "5000"), fails("Pitboxes < 16 (found 0)")},
        {"15 pit boxes", texts("15", "5000"), fails("Pitboxes < 16 (found 15)")},
        {"text shown as given", texts(" -3 ", "5000"), fails("Pitboxes < 16 (found  -3 )")},
        {"16 pit boxes", texts("16", "5000"), kPass},
        {"sign and blanks", texts(" +16\t", "5000"), kPass},
        {"words", texts("sixteen", "5000"), fails("Invalid pitboxes value: sixteen")},
        {"a real", texts("16.0", "5000"), fails("Invalid pitboxes value: 16.0")},
        {"a unit", texts("16 boxes", "5000"), fails("Invalid pitboxes value: 16 boxes")},
        {"blanks only", texts("  ", "5000"), fails("Invalid pitboxes value:   ")},
        {"pit boxes before length", texts("15", ""), fails("Pitboxes < 16 (found 15)")},
        {"no length", texts("24", ""), fails("Track length not specified in ui_track.json")},
        {"999 m", texts("24", "999"), fails("Track length < 1000m (found 999m)")},
        {"length shown as read", texts("24", " 0999 "), fails("Track length < 1000m (found 999m)")},
        {"negative length", texts("24", "-5000"), fails("Track length < 1000m (found -5000m)")},
        {"1000 m", texts("24", "1000"), kPass},
        {"kilometres", texts("24", "5.8"), fails("Invalid track length value: 5.8")},
        {"a unit on the length", texts("24", "5000m"), fails("Invalid track length value: 5000m")},
    });
}

TEST(TrackValidation, CircuitTagIsRequired) {
    auto tags = [](std::string tags_json) { return with_layout(layout_with_tags("gp", "Mod Circuit", tags_json)); };
    // Replaces the whole metadata file, for the cases that the tags argument cannot express: no
    // tags key, a byte-order mark, broken bytes or text that is no JSON.
    auto ui_text = [](std::string bytes) {
        return changed(raceable(), [bytes](Scene& s) { s.track.layouts[0].ui_track_json = bytes; });
    };
    const std::string missing = "Missing 'circuit' tag in ui_track.json tags: ";
    // Tags are trimmed and lowered before the comparison, and entries that are not text are left
    // out: ["drift", 7] is reported as ['drift']. A plain text "circuit" is taken letter by
    // letter, so no entry equals the tag and the gate fails, while an object passes by its key
    // "Circuit". Metadata that cannot be read or walked skips this gate instead of failing it, and
    // the layout then passes on its other merits.
    expect_verdicts({
        {"circuit with blanks and capitals", tags(R"([" Circuit ", "GT"])"), kPass},
        {"drift and a number", tags(R"(["drift", 7])"), fails(missing + "['drift']")},
        {"empty list", tags("[]"), fails(missing + "[]")},
        {"no tags key", ui_text(R"({"name": "Mod Circuit"})"), fails(missing + "[]")},
        {"tags lowered in any script", tags(R"(["ÉCURIE", " Straße "])"), fails(missing + "['écurie', 'straße']")},
        {"a text is its characters", tags(R"("circuit")"), fails(missing + "['c', 'i', 'r', 'c', 'u', 'i', 't']")},
        {"an object is its keys", tags(R"({"Circuit": false, "gt": 1})"), kPass},
        {"quotes, backslashes and control characters escaped", tags(R"(["it's", "a\\b", "x\ny\rz", "\u0001\u007f"])"),
         fails(missing + R"(['it\'s', 'a\\b', 'x\ny\rz', '\x01\x7f'])")},
        {"a byte-order mark is skipped", ui_text("\xEF\xBB\xBF{\"tags\": [\"drift\"]}"), fails(missing + "['drift']")},
        {"undecodable bytes are dropped", ui_text("{\"tags\": [\"dr\xFF\xFEift\"]}"), fails(missing + "['drift']")},
        {"a number ends the metadata quietly", tags("7"), kPass},
        {"null ends the metadata quietly", tags("null"), kPass},
        {"not JSON", ui_text(R"({"tags": ["drift"],)"), kPass},
        {"not an object", ui_text(R"([{"tags": ["drift"]}])"), kPass},
        {"no file", changed(raceable(), [](Scene& s) { s.track.layouts[0].ui_track_json.reset(); }), kPass},
    });
}

TEST(TrackValidation, BlacklistedWordsAreWholeWordsOfAnyPart) {
    auto named = [](std::string name) { return raceable("mod_track", "gp", std::move(name)); };
    auto tagged = [](std::string tags_json) { return with_layout(layout_with_tags("gp", "Mod Circuit", tags_json)); };
    // The word is reported in lower case whatever its spelling on disk: "CITY KART" gives 'kart'.
    auto word = [](std::string w) {
        return fails("Blacklisted word '" + w + "' found in layout, name, folder, or tags");
    };
    // A word counts when no letter or digit of any script touches it. Underscores are turned into
    // blanks first, so "my_kart_track" holds the word "kart", while "dragon_valley" does not hold
    // "drag". With several hits the name comes before the folder: "Oval Park" in kart_land reports
    // 'oval'. In the last row the folder alone would give 'kart', but a name of 5 abandons the
    // search and the layout passes.
    expect_verdicts({
        {"folder with underscores", raceable("my_kart_track"), word("kart")},
        {"layout folder", raceable("mod_track", "hillclimb_top"), word("hillclimb")},
        {"name", named("Karting Arena"), word("karting")},
        {"name in capitals", named("CITY KART"), word("kart")},
        {"longest word reported whole", named("Nordschleife Touristenfahrten"), word("touristenfahrten")},
        {"leftmost word wins", named("Drag Oval"), word("drag")},
        {"name before folder", changed(named("Oval Park"), [](Scene& s) { s.track.id = "kart_land"; }), word("oval")},
        {"hyphen is a boundary", named("Kart-Bahn"), word("kart")},
        // Underscores become blanks before the search, so the list's one word with an underscore never matches.
        {"underscores in the name are blanks too", named("Mini rc_track"), kPass},
        {"tag", tagged(R"(["circuit", "Oval"])"), word("oval")},
        {"inside a folder word", raceable("dragon_valley"), kPass},
        {"inside a name word", named("Kartography Park"), kPass},
        {"digit after the word", named("Drag2 Park"), kPass},
        {"accented letter after the word", named("Kartéa Ring"), kPass},
        {"Cyrillic letter before the word", named("Дkart Ring"), kPass},
        {"Arabic-Indic digit after the word", named("Kart٣ Ring"), kPass},
        {"a name that is no text ends the search",
         changed(raceable("my_kart_track"),
                 [](Scene& s) { s.track.layouts[0].ui_track_json = R"({"name": 5, "tags": ["circuit"]})"; }),
         kPass},
    });
}

TEST(TrackValidation, TrackdayLayoutsNeedAStartingGrid) {
    // The usual raceable track has no AC_START_0 in its model, which is why the rows without this
    // helper fail for lack of a grid. These rows supply one.
    auto trackday_grid = [](std::string bytes) {
        return with_track_model(raceable("mod_track", "trackday_north"), bytes);
    };
    // The word may stand in the layout folder, the name or a tag, in any case, but must be whole:
    // "Trackdays" asks for no grid. The "a2b" tag asks for the same slot with a different message.
    // Having slot 0 is not enough, as slots 2 m apart still fail on spacing.
    expect_verdicts({
        {"layout folder", raceable("mod_track", "trackday_north"), fails(kNoStartTrackday)},
        {"name", raceable("mod_track", "gp", "Summer Trackday"), fails(kNoStartTrackday)},
        {"tag", with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit", "TrackDay"])")),
         fails(kNoStartTrackday)},
        {"a2b without the track-day word", with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit", "a2b"])")),
         fails(kNoStart)},
        {"longer word is no track day", raceable("mod_track", "gp", "Trackdays Ring"), kPass},
        {"grid with slot 0", trackday_grid(two_slots(8.0f)), kPass},
        {"grid checked for spacing", trackday_grid(two_slots(2.0f)),
         fails("Starting grid slots too close (min dist 2.00m < 4.3m)")},
        // The tags are taken before the name turns out unusable, so "a2b" still asks for a grid.
        {"tags kept when the name is no text",
         changed(raceable(),
                 [](Scene& s) { s.track.layouts[0].ui_track_json = R"({"name": 5, "tags": ["circuit", "a2b"]})"; }),
         fails(kNoStart)},
    });
}

TEST(TrackValidation, AiLineFileMustBeSubstantial) {
    // A raceable line of 1112 points takes 102324 bytes; whatever follows it is not read.
    auto padded_to = [](std::size_t size) {
        return changed(raceable(), [size](Scene& s) {
            // Keeps the fixture from writing its own line, so that the file made by the change
            // below is the one measured.
            s.track.layouts[0].fast_lane.reset();
            // The size is captured by value because this function is stored in the scene and runs
            // later in validate(), when padded_to has already returned.
            s.change = [size](const fs::path& track_dir) {
                std::string bytes =
                    quelvar::testing::fast_lane_bytes(quelvar::testing::closed_loop_lane(1112, 5000.0f, 6.0f, 40.0f));
                // Zero bytes fill the gap behind the last point: 75 of them for 102399 bytes and
                // 76 for 102400. The line itself is the same in both, so the verdict depends on
                // the size alone.
                bytes.resize(size, '\0');
                write_file(track_dir / "gp/ai/fast_lane.ai", bytes);
            };
        });
    };
    expect_verdicts({
        {"102399 bytes", padded_to(102399), fails(kSmallLane)},
        {"102400 bytes", padded_to(102400), kPass},
        {"no file", changed(raceable(), [](Scene& s) { s.track.layouts[0].fast_lane.reset(); }), fails(kSmallLane)},
        {"a folder in its place",
         changed(raceable(),
                 [](Scene& s) {
                     // A path that exists but is a folder has to give the same reason as a missing
                     // file.
                     s.track.layouts[0].fast_lane.reset();
                     s.change = [](const fs::path& track_dir) {
                         fs::create_directories(track_dir / "gp/ai/fast_lane.ai");
                     };
                 }),
         fails(kSmallLane)},
        {"broken line after the size test",
         changed(raceable(), [](Scene& s) { s.track.layouts[0].fast_lane->points_count = 1; }),
         fails("Invalid AI line: points_count < 2 (found 1)")},
    });
}

TEST(TrackValidation, SurfaceDefinitionInTheLayoutsOrTheTracksDataFolder) {
    auto surfaces = [](Surfaces where, std::function<void(const fs::path&)> change = {}) {
        return changed(raceable(), [&](Scene& s) {
            s.track.surfaces = where;
            s.change = change;
        });
    };
    // An empty file in the layout must not end the search: with another definition in the track's
    // data folder the layout passes, and without one it fails.
    auto empty_in_layout = [](const fs::path& track_dir) { write_file(track_dir / "gp/data/surfaces.ini", ""); };
    // Two places count, data/ of the layout and data/ of the track. A definition directly in
    // either folder or deeper down is as good as none.
    expect_verdicts({
        {"track data folder", surfaces(Surfaces::TrackData), kPass},
        {"layout data folder", surfaces(Surfaces::LayoutData), kPass},
        {"empty in the layout, none elsewhere", surfaces(Surfaces::None, empty_in_layout), fails(kNoSurfaces)},
        {"empty in the layout, one in the track", surfaces(Surfaces::TrackData, empty_in_layout), kPass},
        {"a folder in the layout, one in the track",
         surfaces(Surfaces::TrackData,
                  [](const fs::path& track_dir) { fs::create_directories(track_dir / "gp/data/surfaces.ini"); }),
         kPass},
        {"none", surfaces(Surfaces::None), fails(kNoSurfaces)},
        {"track folder itself", surfaces(Surfaces::TrackRoot), fails(kNoSurfaces)},
        {"layout folder itself", surfaces(Surfaces::LayoutRoot), fails(kNoSurfaces)},
        {"deep in a subfolder", surfaces(Surfaces::Deep), fails(kNoSurfaces)},
        {"root layout",
         changed(Scene{},
                 [](Scene& s) {
                     // The track is replaced first and its surfaces cleared afterwards; in the
                     // opposite order the assignment would bring the definition back.
                     s.track = quelvar::testing::raceable_track("mod_loop", "Loop");
                     s.track.surfaces = Surfaces::None;
                 }),
         fails(kNoSurfaces)},
    });
}

TEST(TrackValidation, FoldersNamedInAnyCaseAreFound) {
    // Mods made on Windows: "UI/GP", "AI/Fast_Lane.ai", "Data/Surfaces.ini"; the list build joins
    // the lower-case names.
    auto windows_names = [](LayoutFixture layout) {
        return changed(with_layout(std::move(layout)), [](Scene& s) {
            s.track.ui_folder = "UI";
            // The folder on disk becomes "GP" while the scene's layout id stays "gp", so input_for
            // joins a path that differs from the real one in case.
            s.track.layouts[0].ui_folder = "GP";
            s.track.data_folder = "Data";
            s.track.surfaces_name = "Surfaces.ini";
            s.change = [](const fs::path& track_dir) {
                // The file is renamed before its folder, because after the second rename the path
                // gp/ai no longer exists on a case-sensitive file system.
                fs::rename(track_dir / "gp/ai/fast_lane.ai", track_dir / "gp/ai/Fast_Lane.ai");
                fs::rename(track_dir / "gp/ai", track_dir / "gp/AI");
            };
        });
    };
    // The first row alone would not prove that the metadata was found, since a missing
    // ui_track.json also passes. The second row does: its reason quotes the tag read from the
    // file.
    expect_verdicts({
        {"everything found", windows_names(quelvar::testing::raceable_layout("gp", "Mod Circuit")), kPass},
        {"metadata read", windows_names(layout_with_tags("gp", "Mod Circuit", R"(["drift"])")),
         fails("Missing 'circuit' tag in ui_track.json tags: ['drift']")},
    });
}

namespace {

// A closed loop whose stored speeds average exactly 100.0 km/h (250/9 m/s: seven points in
// nine at 28 m/s, two at 27), or just under it.
FastLane loop_at_100_kmh(bool just_under) {
    // 1125 is 125 times nine, so the pattern of nine fits without a remainder: 875 points at 28
    // and 250 at 27 sum to 31250, and 31250 / 1125 * 3.6 is 100.
    FastLane lane = quelvar::testing::closed_loop_lane(1125, 5000.0f, 6.0f, 28.0f);
    for (std::size_t i = 0; i < lane.points.size(); ++i) {
        if (i % 9 < 2) lane.points[i].speed = 27.0f;
    }
    // Point 2 is the first one left at 28. Taking 0.01 m/s off it lowers the average by about
    // 0.00003 km/h, just enough to fall below the limit.
    if (just_under) lane.points[2].speed = 27.99f;
    return lane;
}

}  // namespace

// Guards the two slow rows of the spacing test below. If the average were off by a rounding error,
// the row for exactly 100 km/h would test the wrong side of the limit without anyone noticing.
TEST(TrackValidation, TheFixtureLaneAveragesExactly100KmH) {
    TempDir dir;
    for (const bool just_under : {false, true}) {
        quelvar::testing::write_fast_lane(dir / "fast_lane.ai", loop_at_100_kmh(just_under));
        const auto line = whitelist::analyze_ai_line({dir / "fast_lane.ai", 2000, 15.0, true, "t", ""});
        // Fatal on purpose: without a passed analysis the average compared below would mean
        // nothing.
        ASSERT_TRUE(line.passed()) << line.reason;
        if (just_under) {
            EXPECT_LT(line.avg_speed_kmh, 100.0);
        } else {
            // An exact comparison, not a near one, because the limit is strict and the last bit
            // decides.
            EXPECT_EQ(line.avg_speed_kmh, 100.0);
        }
    }
}

TEST(TrackValidation, StartingGridSpacingOfShortSlowPointToPointLayouts) {
    // At 1 m this grid fails whenever it is checked, so a pass in the rows below means that the
    // check did not run.
    const std::string close_grid = two_slots(1.0f);
    auto grid = [](Scene scene, std::string length, std::string bytes) {
        scene.length = std::move(length);
        return with_track_model(std::move(scene), std::move(bytes));
    };
    auto slow = [](bool just_under) {
        return with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit"])", loop_at_100_kmh(just_under)));
    };
    // Long and fast, so neither the length nor the speed asks for the spacing check; the tag alone
    // does.
    const Scene a2b = with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit", "a2b"])"));
    auto too_close = [](std::string text) {
        return fails("Starting grid slots too close (min dist " + text + "m < 4.3m)");
    };
    // Length below 2000 m, an average below 100 km/h or the "a2b" tag each start the check. It
    // compares the unrounded distance, so 4.299 fails although it is shown as 4.30. All pairs of
    // the first eight slots count: slots 0 and 2 are sqrt(12) = 3.46 m apart, while AC_START_8,
    // the ninth, is ignored at 1 m. One slot or none has no pair to measure, and a short circuit
    // without a grid passes.
    expect_verdicts({
        {"long and fast: not checked", grid(raceable(), "2000", close_grid), kPass},
        {"1999 m: checked", grid(raceable(), "1999", close_grid), too_close("1.00")},
        {"exactly 100 km/h: not checked", grid(slow(false), "2000", close_grid), kPass},
        {"under 100 km/h: checked", grid(slow(true), "2000", close_grid), too_close("1.00")},
        {"a2b: checked", grid(a2b, "5000", close_grid), too_close("1.00")},
        {"4.2 m", grid(a2b, "5000", two_slots(4.2f)), too_close("4.20")},
        {"4.299 m shown rounded", grid(a2b, "5000", two_slots(4.299f)), too_close("4.30")},
        {"4.3 m", grid(a2b, "5000", two_slots(4.3f)), kPass},
        {"closest pair not neighbours, in three dimensions",
         grid(a2b, "5000",
              grid_model({{"AC_START_0", {0, 0, 0}}, {"AC_START_1", {10, 0, 0}}, {"AC_START_2", {2, 2, 2}}})),
         too_close("3.46")},
        {"slots past the eighth not checked",
         grid(a2b, "5000",
              grid_model({{"AC_START_0", {0, 0, 0}}, {"AC_START_1", {10, 0, 0}}, {"AC_START_8", {0, 0, 1}}})),
         kPass},
        {"single slot", grid(a2b, "5000", grid_model({{"AC_START_0", {0, 0, 0}}})), kPass},
        {"no grid, short circuit", grid(raceable(), "1500", "no markers here"), kPass},
    });
}

TEST(TrackValidation, PointToPointLayoutsNeedTheFirstSlotInTheirModels) {
    const Scene a2b = with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit", "a2b"])"));
    auto models = [&](std::string bytes, std::function<void(const fs::path&)> change = {}) {
        // The shared scene is copied here, so one row's model and change do not carry over to the
        // next.
        Scene scene = with_track_model(a2b, std::move(bytes));
        scene.change = std::move(change);
        return scene;
    };
    // The first slot is searched for as bytes, not as a parsed node, so a name inside other text
    // or cut off by the file's end is enough. Spacing gives no reason in these rows, as the one
    // pair of slots is 8 m apart.
    expect_verdicts({
        {"slot 0 on the grid", models(grid_model({{"AC_START_0", {0, 0, 0}}})), kPass},
        {"no slot 0, only later slots", models(grid_model({{"AC_START_1", {0, 0, 0}}, {"AC_START_2", {0, 0, 8}}})),
         fails(kNoStart)},
        {"the name anywhere in the bytes", models("header AC_START_0 not a node"), kPass},
        {"a slot 0 cut short by the file's end", models(Kn5Builder().raw_name("AC_START_0").bytes()), kPass},
        {"the name in a second model file",
         models("no markers",
                [](const fs::path& track_dir) { write_file(track_dir / "scenery.kn5", "..AC_START_0.."); }),
         kPass},
        {"the name only in a file the models list leaves out",
         models("no markers",
                [](const fs::path& track_dir) {
                    // With this list the layout's models are track.kn5 alone, so the marker in
                    // scenery.kn5 does not count. In the row before, without a list, the same file
                    // is searched.
                    write_file(track_dir / "models_gp.ini", "[MODEL_0]\nFILE=track.kn5\n");
                    write_file(track_dir / "scenery.kn5", "..AC_START_0..");
                }),
         fails(kNoStart)},
        {"an empty model", models("", [](const fs::path& track_dir) { write_file(track_dir / "track.kn5", ""); }),
         fails(kNoStart)},
    });
}

TEST(TrackValidation, NarrowLayoutsPassWithTheSurfaceLimitsMode) {
    // The lane differs from the wide ones in its third argument, 3.25 instead of 6. The flag
    // stands for a limits mode that is already known, and then the pass carries none.
    auto narrow = [](bool skip) {
        return changed(with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit"])",
                                                    quelvar::testing::closed_loop_lane(1200, 5000.0f, 3.25f, 40.0f))),
                       [skip](Scene& s) { s.skip_limits_heuristic = skip; });
    };
    expect_verdicts({
        {"narrow", narrow(false), TrackVerdict{"", "", "SURFACE"}},
        {"narrow, limits mode already known", narrow(true), kPass},
        {"wide", raceable(), kPass},
    });
}

TEST(TrackValidation, TheFirstFailingGateGivesTheReason) {
    // These helpers take and return a scene, so that faults can be stacked:
    // no_surfaces(no_lane(raceable())) lacks both files.
    auto no_lane = [](Scene scene) {
        scene.track.layouts[0].fast_lane.reset();
        return scene;
    };
    auto no_surfaces = [](Scene scene) {
        scene.track.surfaces = Surfaces::None;
        return scene;
    };
    auto broken_lane = [](Scene scene) {
        scene.track.layouts[0].fast_lane->points_count = 1;
        return scene;
    };
    const Scene a2b = with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit", "a2b"])"));
    const std::string broken = "Invalid AI line: points_count < 2 (found 1)";
    // Each row has two faults, and the expected reason belongs to the earlier gate. Together they
    // fix the order: tag, blacklisted word, size of the line file, surfaces, AI line, spacing,
    // first slot. In the last row slots 1 and 2 are 1 m apart and slot 0 is missing, and the
    // spacing is what gets reported.
    expect_verdicts({
        {"tag before word", with_layout(layout_with_tags("gp", "Mod Circuit", R"(["drift"])"), "my_kart_track"),
         fails("Missing 'circuit' tag in ui_track.json tags: ['drift']")},
        {"word before AI line file", no_lane(raceable("my_kart_track")),
         fails("Blacklisted word 'kart' found in layout, name, folder, or tags")},
        {"AI line file before surfaces", no_surfaces(no_lane(raceable())), fails(kSmallLane)},
        {"surfaces before AI line", no_surfaces(broken_lane(raceable())), fails(kNoSurfaces)},
        {"AI line before grid", broken_lane(a2b), fails(broken)},
        {"spacing before the first slot",
         with_track_model(a2b, grid_model({{"AC_START_1", {0, 0, 0}}, {"AC_START_2", {1, 0, 0}}})),
         fails("Starting grid slots too close (min dist 1.00m < 4.3m)")},
    });
}

// A line whose speeds are not numbers once passed with an average that is not one either, and
// so skipped the grid test that a slow line gets: the layout is excluded as one with a broken line.
TEST(TrackValidationFault, ALineWithoutFiniteSpeedsExcludesTheLayout) {
    // The track is 5000 m long and has no "a2b" tag, so the speed alone decides whether the 1 m
    // grid is checked. 20 m/s is 72 km/h, below the limit of 100.
    auto with_speeds = [](float speed) {
        FastLane lane = quelvar::testing::raceable_lane();
        // Every point gets the speed, so the first bad one is point 0, the index the expected
        // reasons name.
        for (auto& point : lane.points) point.speed = speed;
        return with_track_model(with_layout(layout_with_tags("gp", "Mod Circuit", R"(["circuit"])", lane)),
                                two_slots(1.0f));
    };
    expect_verdicts({
        {"slow: the grid is tested", with_speeds(20.0f),
         fails("Starting grid slots too close (min dist 1.00m < 4.3m)")},
        {"not a number", with_speeds(std::numeric_limits<float>::quiet_NaN()),
         fails("Exception validating AI line: the speed at point 0 is not a finite number")},
        {"infinite", with_speeds(std::numeric_limits<float>::infinity()),
         fails("Exception validating AI line: the speed at point 0 is not a finite number")},
    });
}
