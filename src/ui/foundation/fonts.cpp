/*
 * Finds font files on disk, registers them with Qt and hands the resulting family and file paths
 * to the theme. The set-up tries the override folder, then the bundled folders in order, and stops
 * at the first usable one; otherwise the theme gets the system's family. A separate thread may
 * load fontconfig's configuration beforehand, and registration joins it before touching Qt's font
 * database. The conversions from theme descriptions to QFont at the end keep no state of their
 * own.
 */
#include "ui/foundation/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::ui {
namespace fs = std::filesystem;

namespace {

// Keeps an unset variable (no value) apart from an empty one; is_set() then treats both as not
// given. The name is copied because a string_view need not end in a null character, which getenv()
// requires.
std::optional<std::string> env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

bool is_set(const std::optional<std::string>& value) { return value && !value->empty(); }

bool is_font_file(const fs::path& path) {
    const std::string ext = values::to_lower(path.extension().string());
    return ext == ".ttf" || ext == ".otf";
}

// Variable faces carry every weight in one file; Qt would pick an arbitrary instance, so
// only static faces are used ("Foo-VariableFont_wght.ttf", "FooVariable.ttf", "Foo[wght].ttf").
bool is_variable_face(const fs::path& path) {
    const std::string name = values::to_lower(path.filename().string());
    return name.find("variable") != std::string::npos || name.find('[') != std::string::npos;
}

enum class Face { None, Regular, Bold };

// With a prefix the stem must match exactly: for "Inter", "Inter-Bold" counts and
// "InterDisplay-Bold" does not. Without one the ending decides, hyphen included, so "Foo-SemiBold"
// and "Foo-BoldItalic" are both None.
Face face_of(const std::string& stem, std::string_view prefix) {
    auto matches = [&](std::string_view suffix) {
        if (!prefix.empty()) return stem == std::string(prefix) + std::string(suffix);
        return stem.size() >= suffix.size() && stem.ends_with(suffix);
    };
    if (matches("-Regular")) return Face::Regular;
    if (matches("-Bold")) return Face::Bold;
    return Face::None;
}

std::vector<fs::path> font_files_below(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    // The error_code overloads keep file system errors from throwing. A failed step ends the walk
    // with the files found so far; a file whose type can't be read is merely skipped, since
    // increment() sets `ec` anew.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && is_font_file(it->path()) && !is_variable_face(it->path())) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified, and register_font_folder() lets a later match win. Sorting
    // makes the winner predictable: "b/Foo-Regular.ttf" replaces "a/Foo-Regular.ttf".
    std::sort(files.begin(), files.end());
    return files;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Joined before the fonts are registered, or when the process ends without registering them.
struct ConfigurationReader {
    std::thread thread;
    void await() {
        // False for a thread never started or already joined, so await() may be called at any time
        // and repeatedly.
        if (thread.joinable()) thread.join();
    }
    // Destroying a std::thread that is still joinable would terminate the process.
    ~ConfigurationReader() { await(); }
};

ConfigurationReader& configuration_reader() {
    static ConfigurationReader reader;
    return reader;
}

}  // namespace

void begin_reading_font_configuration() {
    static bool begun = false;
    // Assigning a new thread over one not yet joined would terminate the process, so a second call
    // must stop here. The flag is a plain bool: call this from one thread only.
    if (begun) return;
    begun = true;
    // fontconfig builds its current configuration once, atomically: the font database's own
    // initialisation finds it made.
    configuration_reader().thread = std::thread([] { FcInit(); });
}

FontFolderRegistration register_font_folder(const fs::path& dir, std::string_view stem_prefix) {
    FontFolderRegistration result;
    for (const auto& file : font_files_below(dir)) {
        const Face face = face_of(file.stem().string(), stem_prefix);
        if (face == Face::None) continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
        if (id < 0) continue;
        // Counts each accepted file, replaced ones included, so it can be above zero while
        // regular_path is empty, as in a folder with only a bold face.
        ++result.registered;
        if (face == Face::Regular) {
            result.regular_path = file;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            result.regular_family = families.isEmpty() ? std::string() : families.first().toStdString();
        } else {
            result.bold_path = file;
        }
    }
    return result;
}

// The assets folder must stay first: register_app_fonts() drops the first entry when there is no
// assets folder. The system folders use the lower-case name, so "Inter" is looked for in
// ".../opentype/inter".
std::vector<fs::path> bundled_font_folders(const fs::path& assets_dir) {
    const std::string dirname = theme::bundled_font_dirname();
    const std::string debian_dir = values::to_lower(dirname);
    return {
        assets_dir / "fonts" / dirname,
        fs::path("/usr/share/fonts/opentype") / debian_dir,
        fs::path("/usr/share/fonts/truetype") / debian_dir,
    };
}

FontSetupResult register_app_fonts(const FontSetupInputs& inputs) {
    configuration_reader().await();
    auto log = logging::logger();
    const bool family_forced = is_set(inputs.font_family_env);

    // The family the faces report is the one Qt matches them by; a forced family stays.
    auto adopt = [&](const FontFolderRegistration& reg) {
        // The paths go to the theme even when the family is forced; without a regular face neither
        // paths nor family change.
        if (!reg.regular_path.empty()) theme::set_font_ttf_paths(reg.regular_path, reg.bold_path);
        if (!family_forced && !reg.regular_family.empty()) theme::set_font_family(reg.regular_family);
    };

    if (is_set(inputs.font_dir_env)) {
        const fs::path dir(*inputs.font_dir_env);
        const auto reg = register_font_folder(dir);
        // One accepted face is enough for the override, even a bold one alone. A bundled folder
        // below must also supply a regular face, or the search goes on.
        if (reg.registered > 0) {
            adopt(reg);
            log->info("fonts: audit override - registered {} font file(s) from {}, family='{}', regular={}",
                      reg.registered, quoted(dir), theme::font_family(),
                      reg.regular_path.empty() ? std::string("None") : quoted(reg.regular_path));
            return {FontSource::Override, dir};
        }
        log->warn("fonts: ERROR - no font registered from {}={}; using bundled font", FONT_DIR_ENV, quoted(dir));
    }

    std::string tried;
    for (const auto& folder : inputs.bundled_folders) {
        const auto reg = register_font_folder(folder, theme::bundled_font_dirname());
        if (reg.registered > 0 && !reg.regular_path.empty()) {
            adopt(reg);
            log->info("fonts: registered bundled {} ({} font file(s) from {})", theme::BUNDLED_FONT_FAMILY,
                      reg.registered, quoted(folder));
            return {FontSource::Bundled, folder};
        }
        if (!tried.empty()) tried += ", ";
        tried += quoted(folder) + " (registered=" + std::to_string(reg.registered) + ")";
    }

    const std::string fallback = fallback_font_family();
    log->warn("fonts: ERROR - bundled font registration failed (no usable regular face in {}); falling back to '{}'",
              tried.empty() ? std::string("no folder") : tried, fallback);
    if (!family_forced) theme::set_font_family(fallback);
    return {FontSource::Fallback, {}};
}

FontSetupResult register_app_fonts() {
    FontSetupInputs inputs;
    inputs.font_dir_env = env(FONT_DIR_ENV);
    inputs.font_family_env = env(theme::FONT_FAMILY_ENV);
    const fs::path assets = config::is_installed() ? config::current().APP_ASSETS_DIR : fs::path();
    inputs.bundled_folders = bundled_font_folders(assets);
    // An empty assets path would leave the relative folder "fonts/<family>", which would be looked
    // up in whatever the working directory happens to be.
    if (assets.empty()) inputs.bundled_folders.erase(inputs.bundled_folders.begin());
    return register_app_fonts(inputs);
}

std::string fallback_font_family() {
    QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (family.isEmpty()) family = QGuiApplication::font().family();
    return family.toStdString();
}

QFont to_qfont(const theme::FontDescription& description) {
    QFont font;  // the application font, so an empty family means the default one
    if (!description.family.empty()) font.setFamily(QString::fromStdString(description.family));
    // Positive sizes are points and negative ones pixels: 12 gives 12 pt, -14 gives 14 px. Zero
    // keeps the application font's size.
    if (description.size > 0) font.setPointSize(description.size);
    if (description.size < 0) font.setPixelSize(-description.size);
    font.setWeight(description.bold ? QFont::Bold : QFont::Normal);
    return font;
}

QFont to_symbol_qfont(const theme::FontDescription& description) {
    QFont font = to_qfont(description);
    // setFamilies() replaces the whole list, so the main family has to be named again, and first.
    font.setFamilies({font.family(), QString::fromUtf8(SYMBOL_FONT_FAMILY.data(), SYMBOL_FONT_FAMILY.size())});
    return font;
}

// Uses the theme's values at the moment of the call; a later change of the theme needs another
// call.
void apply_default_application_font() { QGuiApplication::setFont(to_qfont(theme::font_sm())); }

}  // namespace quelvar::ui
