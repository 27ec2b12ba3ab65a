#pragma once
// The interface's font files: the process-private registration of the UI family, the fallback
// to the system UI family, and turning the theme's font descriptions into QFonts.
//
// Where the files come from, first that works: the folder named by QUELVAR_FONT_DIR (audit
// and development), the assets folder "fonts/Inter" when a build ships the files, then the
// folders of Debian's fonts-inter package. Only static -Regular/-Bold faces are taken.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "ui/foundation/theme.h"

namespace quelvar::ui {

inline constexpr std::string_view FONT_DIR_ENV = "QUELVAR_FONT_DIR";

struct FontFolderRegistration {
    int registered = 0;                  // files Qt accepted
    std::filesystem::path regular_path;  // empty when no regular face was registered
    std::filesystem::path bold_path;     // empty when no bold face was registered
    std::string regular_family;          // the family the regular face reports
};

// Registers for this process the static faces in `dir` and below whose file stem ends in
// "-Regular" or "-Bold" (exact case; .ttf or .otf). Variable faces are skipped. With a
// `stem_prefix`, only "<prefix>-Regular" and "<prefix>-Bold" count. Files are taken in
// path order, a later match replacing an earlier one. A missing folder registers nothing.
// Needs a QGuiApplication.
FontFolderRegistration register_font_folder(const std::filesystem::path& dir, std::string_view stem_prefix = {});

// Where the shipped family is looked for, in order: `assets_dir`/fonts/<family>, then the
// folders Debian's fonts-inter installs into.
std::vector<std::filesystem::path> bundled_font_folders(const std::filesystem::path& assets_dir);

struct FontSetupInputs {
    std::optional<std::string> font_dir_env;     // QUELVAR_FONT_DIR
    std::optional<std::string> font_family_env;  // QUELVAR_FONT_FAMILY
    std::vector<std::filesystem::path> bundled_folders;
};

enum class FontSource { Override, Bundled, Fallback };

struct FontSetupResult {
    FontSource source = FontSource::Fallback;
    std::filesystem::path folder;  // where the faces came from; empty for the fallback
};

// Reads the system's font configuration (its files and the font caches they name) on a thread of
// its own, once per process: the first font look-up reads it otherwise, on the way to the first
// paint. The fonts' registration below waits for it; nothing else changes.
void begin_reading_font_configuration();

// Registers the UI family and tells the theme its files and, when nothing usable was found,
// the system UI family (unless QUELVAR_FONT_FAMILY names one). Never fails; logs what it did.
FontSetupResult register_app_fonts(const FontSetupInputs& inputs);
// The same from the process environment and the installed configuration's assets folder.
FontSetupResult register_app_fonts();

// The platform's UI family, used when the shipped family cannot be registered.
std::string fallback_font_family();

QFont to_qfont(const theme::FontDescription& description);

// The family that draws the symbols the UI family lacks (the exclusion captions' ⊘ 🌧 ❄ ⏾,
// the ✕ of tables): Debian's fonts-symbola, found through fontconfig. Named as the first
// fallback, it draws all of them in one style instead of whichever font fontconfig ranks first
// for each glyph; without it fontconfig's own fallback still applies.
inline constexpr std::string_view SYMBOL_FONT_FAMILY = "Symbola";
// The font of `description`, with the symbol family behind the UI family.
QFont to_symbol_qfont(const theme::FontDescription& description);
// Makes the UI family at the small widget size the application's default font, so widgets
// built without a font of their own match the rest.
void apply_default_application_font();

}  // namespace quelvar::ui
