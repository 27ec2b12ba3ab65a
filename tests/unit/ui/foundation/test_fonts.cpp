// The UI family: where its files come from, what is registered, and the font descriptions
// screens build from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace fs = std::filesystem;
namespace theme = quelvar::ui::theme;
namespace ui = quelvar::ui;
using quelvar::testing::TempDir;

namespace {

// Where Debian's fonts-inter package puts its files. The tests copy real faces from here, and one
// of them expects this very folder to be found as a source.
const fs::path kDebianInter = "/usr/share/fonts/opentype/inter";

fs::path inter_face(const std::string& name) { return kDebianInter / name; }

// Creates the target folder first because copy_file does not, which lets callers name a file in a
// subfolder that does not exist yet.
void copy_face(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Keeps the process environment and the theme's font state as the test found them.
class UiFonts : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        // Stops with a clear reason when the package is absent; otherwise the tests would fail
        // later in copying, with less helpful errors.
        ASSERT_TRUE(fs::exists(inter_face("Inter-Regular.otf"))) << "fonts-inter is a build dependency";
        // The value is copied into a string before the variable is removed, because the pointer
        // from getenv may not stay valid after the environment changes.
        if (const char* value = std::getenv("QUELVAR_FONT_FAMILY")) saved_family_env_ = value;
        ::unsetenv("QUELVAR_FONT_FAMILY");
        // Comes after the variable is removed: resetting reads the environment again, so the other
        // order would carry the user's own family into the tests.
        theme::reset_fonts();
        theme::reset_scale();
    }
    // Restores the variable before resetting the fonts, for the same reason as in SetUp: the theme
    // then takes its family from the restored environment.
    void TearDown() override {
        if (saved_family_env_)
            ::setenv("QUELVAR_FONT_FAMILY", saved_family_env_->c_str(), 1);
        else
            ::unsetenv("QUELVAR_FONT_FAMILY");
        theme::reset_fonts();
        theme::reset_scale();
    }
    // Holds no value when the variable was not set at all, so TearDown can tell that from a
    // variable that was set and remove it again instead of defining it.
    std::optional<std::string> saved_family_env_;
};

TEST_F(UiFonts, FamilyComesFromTheEnvironmentWhenSetAndNotEmpty) {
    EXPECT_EQ(theme::initial_font_family(std::nullopt), "Inter");
    EXPECT_EQ(theme::initial_font_family(std::string()), "Inter");
    EXPECT_EQ(theme::initial_font_family(std::string("Noto Sans")), "Noto Sans");

    ::setenv("QUELVAR_FONT_FAMILY", "Audit Sans", 1);
    // Changing the variable alone has no effect on the theme; this call makes it read the
    // environment again.
    theme::reset_fonts();
    EXPECT_EQ(theme::font_family(), "Audit Sans");
    ::setenv("QUELVAR_FONT_FAMILY", "", 1);
    theme::reset_fonts();
    EXPECT_EQ(theme::font_family(), "Inter");
    EXPECT_EQ(theme::bundled_font_dirname(), "Inter");
}

TEST_F(UiFonts, DescriptionsFollowTheirScaleFactors) {
    struct Case {
        const char* what;
        double ui, table;
        // A plain function and not a ready description, because the size is worked out when the
        // description is built. It must be called after the case has set its scale.
        theme::FontDescription (*make)();
        theme::FontDescription expected;
    };
    // Positive sizes are points and negative ones pixels. font(10) at 1.25 gives 12.5, which
    // rounds to the even 12. A table size is multiplied by 5/3: 12 gives 20 pixels, 13 gives 21.67
    // and so 22, 9 gives 15. The table factor then applies: 20 x 1.5 = 30. With a general factor
    // of 2.0 and a table factor of 1.0 the table font stays at 20.
    const std::vector<Case> cases = {
        {"font 10 at 1.25 rounds half to even", 1.25, 1.25, [] { return theme::font(10); }, {"Inter", 12, false}},
        {"font 14 bold at 1.0", 1.0, 1.0, [] { return theme::font(14, true); }, {"Inter", 14, true}},
        {"table 12", 1.0, 1.0, [] { return theme::table_font(12); }, {"Inter", -20, false}},
        {"table 13 (21.67)", 1.0, 1.0, [] { return theme::table_font(13); }, {"Inter", -22, false}},
        {"table 9 bold", 1.0, 1.0, [] { return theme::table_font(9, true); }, {"Inter", -15, true}},
        {"table 12 at table factor 1.5", 1.0, 1.5, [] { return theme::table_font(12); }, {"Inter", -30, false}},
        {"table follows its own factor", 2.0, 1.0, [] { return theme::table_font(12); }, {"Inter", -20, false}},
        {"widget lg bold", 1.0, 1.0, [] { return theme::font_lg(true); }, {"Inter", -20, true}},
        {"widget lg at 1.6", 1.6, 1.6, [] { return theme::font_lg(); }, {"Inter", -32, false}},
        {"widget xs", 1.0, 1.0, [] { return theme::font_xs(); }, {"Inter", -12, false}},
        {"widget subhead at 1.25", 1.25, 1.25, [] { return theme::font_subhead(); }, {"Inter", -19, false}},
        {"widget 2xl", 1.0, 1.0, [] { return theme::font_2xl(); }, {"Inter", -30, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument is the table's own factor, passed for each case so that a value left
        // by the previous one cannot leak in.
        theme::set_scale(c.ui, std::nullopt, c.table);
        EXPECT_EQ(c.make(), c.expected);
    }
}

TEST_F(UiFonts, ADescriptionReadsTheFamilyWhenItIsBuilt) {
    // Built before the family changes. A description keeps the family it was built with, so
    // screens have to build a new one to follow a change.
    const auto before = theme::font_sm();
    theme::set_font_family("DejaVu Sans");
    EXPECT_EQ(before.family, "Inter");
    EXPECT_EQ(theme::font_sm(), (theme::FontDescription{"DejaVu Sans", -13, false}));
}

TEST_F(UiFonts, BoldFileFallsBackToTheRegularOne) {
    // SetUp has reset the fonts, so no file is known yet and the path is empty.
    EXPECT_TRUE(theme::font_ttf_path().empty());
    // Sets the regular file alone. Asking for the bold one then returns the regular path, so
    // callers get a usable file even for a family without a bold face.
    theme::set_font_ttf_paths("/f/A-Regular.ttf");
    EXPECT_EQ(theme::font_ttf_path(true), fs::path("/f/A-Regular.ttf"));
    theme::set_font_ttf_paths("/f/A-Regular.ttf", "/f/A-Bold.ttf");
    EXPECT_EQ(theme::font_ttf_path(false), fs::path("/f/A-Regular.ttf"));
    EXPECT_EQ(theme::font_ttf_path(true), fs::path("/f/A-Bold.ttf"));
}

TEST_F(UiFonts, QFontsTakePointsOrPixelsByTheSign) {
    // A positive size becomes a point size, so 11 is read back through pointSize(). The negative
    // size below becomes a pixel size with the sign dropped: -18 gives 18 pixels.
    const QFont points = ui::to_qfont({"DejaVu Sans", 11, false});
    EXPECT_EQ(points.pointSize(), 11);
    EXPECT_EQ(points.family(), "DejaVu Sans");
    EXPECT_EQ(points.weight(), QFont::Normal);
    const QFont pixels = ui::to_qfont({"DejaVu Sans", -18, true});
    EXPECT_EQ(pixels.pixelSize(), 18);
    EXPECT_EQ(pixels.weight(), QFont::Bold);
    EXPECT_EQ(ui::to_qfont({"", -14, false}).family(), QApplication::font().family());
}

TEST_F(UiFonts, FolderRegistersStaticRegularAndBoldFacesOnly) {
    TempDir dir;
    copy_face(inter_face("Inter-Regular.otf"), dir / "Inter-Regular.otf");
    // Lies one level down, which shows that the search goes into subfolders and that the two faces
    // may come from different ones.
    copy_face(inter_face("Inter-Bold.otf"), dir / "static" / "Inter-Bold.otf");
    // This file and the next hold a valid regular face under the name of a variable font. They
    // must be skipped all the same, so it is the file name that decides.
    copy_face(inter_face("Inter-Regular.otf"), dir / "Inter-VariableFont_opsz,wght.ttf");
    copy_face(inter_face("Inter-Regular.otf"), dir / "Inter[wght].ttf");
    // A proper font file, but of a weight that is neither Regular nor Bold, so it is not
    // registered.
    copy_face(inter_face("Inter-Medium.otf"), dir / "Inter-Medium.otf");
    // Has "-Regular" in its name but no font extension, so the weight in the name is not enough by
    // itself.
    quelvar::testing::write_file(dir / "README-Regular.txt", "not a font");

    const auto reg = ui::register_font_folder(dir.path());
    EXPECT_EQ(reg.registered, 2);
    EXPECT_EQ(reg.regular_path, dir / "Inter-Regular.otf");
    EXPECT_EQ(reg.bold_path, dir / "static" / "Inter-Bold.otf");
    EXPECT_EQ(reg.regular_family, "Inter");
}

TEST_F(UiFonts, FolderRegistrationEdgeCases) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // source face -> name in the folder
        std::string prefix;
        int registered;
        std::string regular, bold;
    };
    // "InterDisplay-Regular.otf" begins with "Inter" too, so the prefix has to match the whole
    // family part of the name and not just its first letters. Without a prefix both files are
    // registered, but one regular path is kept, and InterDisplay's replaces the first.
    const std::vector<Case> cases = {
        {"lower-case suffix is no face", {{"Inter-Regular.otf", "Inter-regular.otf"}}, "", 0, "", ""},
        {"prefix keeps another family out",
         {{"Inter-Regular.otf", "Inter-Regular.otf"}, {"InterDisplay-Regular.otf", "InterDisplay-Regular.otf"}},
         "Inter",
         1,
         "Inter-Regular.otf",
         ""},
        {"without a prefix the later file wins",
         {{"Inter-Regular.otf", "Inter-Regular.otf"}, {"InterDisplay-Regular.otf", "InterDisplay-Regular.otf"}},
         "",
         2,
         "InterDisplay-Regular.otf",
         ""},
        {"extension case does not matter", {{"Inter-Bold.otf", "Inter-Bold.OTF"}}, "", 1, "", "Inter-Bold.OTF"},
        {"a broken file is refused", {{"", "Inter-Regular.ttf"}}, "", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [source, name] : c.files) {
            if (source.empty())
                quelvar::testing::write_file(dir / name, "this is not a font file");
            else
                copy_face(inter_face(source), dir / name);
        }
        const auto reg = ui::register_font_folder(dir.path(), c.prefix);
        EXPECT_EQ(reg.registered, c.registered);
        // A case that names no file expects an empty path. Joining the folder with an empty name
        // would give the folder itself, so the two are told apart here.
        EXPECT_EQ(reg.regular_path, c.regular.empty() ? fs::path() : dir / c.regular);
        EXPECT_EQ(reg.bold_path, c.bold.empty() ? fs::path() : dir / c.bold);
    }
    // A folder that does not exist counts as having no fonts: the result is 0 and no exception
    // reaches the caller.
    EXPECT_EQ(ui::register_font_folder("/nonexistent/quelvar-fonts").registered, 0);
}

TEST_F(UiFonts, StartUpPicksOverrideThenBundledThenFallback) {
    TempDir root;
    const fs::path good = root / "good";
    copy_face(inter_face("Inter-Regular.otf"), good / "Inter-Regular.otf");
    copy_face(inter_face("Inter-Bold.otf"), good / "Inter-Bold.otf");
    const fs::path other = root / "other";  // an override with another family in it
    copy_face(inter_face("InterDisplay-Regular.otf"), other / "InterDisplay-Regular.otf");
    const fs::path empty = quelvar::testing::make_dir(root / "empty");
    const fs::path broken = root / "broken";
    quelvar::testing::write_file(broken / "Inter-Regular.ttf", "garbage");
    const fs::path missing = root / "missing";
    const std::string fallback = ui::fallback_font_family();
    ASSERT_FALSE(fallback.empty());
    // If the fallback were Inter as well, the family alone could not show whether a case had used
    // the bundled fonts or fallen back.
    ASSERT_NE(fallback, "Inter");

    struct Case {
        const char* what;
        std::optional<std::string> dir_env, family_env;
        std::vector<fs::path> bundled;
        ui::FontSource source;
        fs::path folder;
        std::string family;
        fs::path regular_file;
    };
    // The folders in each bundled list are tried in order, so {missing, good} ends at good. A
    // bundled folder must also hold the bundled family: the one with Inter Display is accepted as
    // an override but refused as a bundled folder. A forced family stays in force whichever source
    // is picked.
    const std::vector<Case> cases = {
        {"bundled folder", {}, {}, {missing, good}, ui::FontSource::Bundled, good, "Inter", good / "Inter-Regular.otf"},
        {"override wins",
         good.string(),
         {},
         {missing},
         ui::FontSource::Override,
         good,
         "Inter",
         good / "Inter-Regular.otf"},
        {"override takes its own family",
         other.string(),
         {},
         {good},
         ui::FontSource::Override,
         other,
         "Inter Display",
         other / "InterDisplay-Regular.otf"},
        {"forced family stays with an override",
         other.string(),
         "Forced Sans",
         {good},
         ui::FontSource::Override,
         other,
         "Forced Sans",
         other / "InterDisplay-Regular.otf"},
        {"empty override falls to bundled",
         empty.string(),
         {},
         {good},
         ui::FontSource::Bundled,
         good,
         "Inter",
         good / "Inter-Regular.otf"},
        {"empty override text counts as unset",
         "",
         {},
         {good},
         ui::FontSource::Bundled,
         good,
         "Inter",
         good / "Inter-Regular.otf"},
        {"bundled family only from the bundled folder", {}, {}, {other}, ui::FontSource::Fallback, {}, fallback, {}},
        {"nothing usable", {}, {}, {missing, empty, broken}, ui::FontSource::Fallback, {}, fallback, {}},
        {"forced family survives the fallback",
         {},
         "Forced Sans",
         {missing},
         ui::FontSource::Fallback,
         {},
         "Forced Sans",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the family and the file paths left by the previous case; a fallback case would
        // otherwise still see an earlier regular file.
        theme::reset_fonts();
        if (c.family_env) theme::set_font_family(*c.family_env);  // what the theme read at start
        const auto result = ui::register_app_fonts({c.dir_env, c.family_env, c.bundled});
        EXPECT_EQ(result.source, c.source);
        EXPECT_EQ(result.folder, c.folder);
        // Registration reports its result and also updates the theme, so family and path are read
        // back from the theme, where the font descriptions take them from.
        EXPECT_EQ(theme::font_family(), c.family);
        EXPECT_EQ(theme::font_ttf_path(), c.regular_file);
    }
}

TEST_F(UiFonts, DebianPackageFolderServesWhenAssetsHaveNoFonts) {
    // Left empty on purpose, so the first folder in the list has no fonts and the search must go
    // on to a later one.
    TempDir assets;
    const auto folders = ui::bundled_font_folders(assets.path());
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders.front(), assets / "fonts" / "Inter");
    const auto result = ui::register_app_fonts({std::nullopt, std::nullopt, folders});
    EXPECT_EQ(result.source, ui::FontSource::Bundled);
    EXPECT_EQ(result.folder, kDebianInter);
    EXPECT_EQ(theme::font_ttf_path(false), kDebianInter / "Inter-Regular.otf");
    EXPECT_EQ(theme::font_ttf_path(true), kDebianInter / "Inter-Bold.otf");
    // QFontInfo tells which font was really matched, while QFont would just repeat the requested
    // name. This proves that the registered files are usable.
    EXPECT_EQ(QFontInfo(ui::to_qfont(theme::font_md())).family(), "Inter");
}

TEST_F(UiFonts, DefaultApplicationFontIsTheUiFamilyAtTheSmallSize) {
    // The application font belongs to the whole process and TearDown restores just the theme, so
    // the test keeps the old font and puts it back itself.
    const QFont saved = QApplication::font();
    theme::set_font_family("DejaVu Sans");
    // Family and scale are set before the call because the font is built from their values at that
    // moment.
    theme::set_scale(1.6);
    ui::apply_default_application_font();
    EXPECT_EQ(QApplication::font().family(), "DejaVu Sans");
    EXPECT_EQ(QApplication::font().pixelSize(), 21);  // 13 x 1.6 = 20.8
    QApplication::setFont(saved);
}

}  // namespace
