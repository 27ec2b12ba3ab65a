#pragma once
// The program's language: which locale codes a stored value stands for, the names shown for
// them, text look-up in the loaded translations, and telling the overlay app in the game
// which language to speak (the LANGUAGE line of its settings file).
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::app::locale {

using ordered_json = nlohmann::ordered_json;

// The text form of a stored value, trimmed; empty for null, false, 0 and empty values.
std::string loose_text(const ordered_json& value);

// The code itself when it is one of `offered` (exact, case-sensitive, after trimming), else
// the default locale. No reduction of tags: "pt-BR" and "RU" give "en".
std::string normalize_locale_code(const ordered_json& value, const std::set<std::string>& offered);

// The native name of a supported locale ("ru" -> "Русский"); another code comes back as it
// is, an empty value as the default locale's code.
std::string language_display_name(const ordered_json& value);

// A start without a usable stored locale: the record is not an object, or its locale is
// missing or blank. A stored code that is simply not offered does not count.
bool is_first_start(const ordered_json& raw_settings);

// The text of `key` in `locale`'s table, else the default locale's, else English's, else the
// key itself; "{name}" placeholders are filled from `fields` (unknown ones stay as typed).
std::string translate(const ordered_json& localization, std::string_view locale, std::string_view key,
                      const std::map<std::string, std::string>& fields = {});

// The overlay settings file with its LANGUAGE lines set to `locale` and a SOUND_ENABLED line
// added when there is none ("1"). Every other line stays byte for byte, line endings
// included; missing keys are appended with the file's own line ending (CR LF for a new file).
std::string set_overlay_language(std::string_view text, std::string_view locale);

enum class OverlayWrite { written, folder_missing, unreadable, write_failed };

// Edits the file at `path` as above, atomically. A missing file is created when its folder
// exists; a file that exists but cannot be read is left alone, since rewriting it from
// nothing would throw away the player's overlay set-up. Failures are logged as "Failed to
// save overlay language setting: ...".
OverlayWrite write_overlay_language(const std::filesystem::path& path, std::string_view locale);

}  // namespace quelvar::app::locale
