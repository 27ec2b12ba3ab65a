#pragma once
// The program's language: which locale codes a stored value stands for, the names shown for
// them, text look-up in the loaded translations, and telling the overlay app in the game
// which language to speak (the LANGUAGE line of its settings file).
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The KEY=VALUE entries of a settings text in file order, read as the overlay settings reader
// reads them (race_config::parse_key_value_lines). Lines end at LF, CR LF or a lone CR;
// a line without "=" is skipped, any other is split at its first "=" with key and value trimmed;
// a key that comes again takes the later value and keeps its first place. A leading byte-order
// mark (an editor's, never ours) is dropped, so the first key keeps its name. Nothing when the
// bytes are not UTF-8.
using KeyValueEntries = std::vector<std::pair<std::string, std::string>>;
std::optional<KeyValueEntries> read_key_value_entries(std::string_view bytes);

// The overlay settings file rewritten with LANGUAGE set to `locale` and SOUND_ENABLED kept ("1"
// when absent): the keys the overlay knows first, in its fixed order, then the others in the
// order read; written as race_config::format_key_value_settings writes (CR LF between lines and
// none after the last, control characters in values made spaces). Nothing when `text` is not UTF-8.
std::optional<std::string> set_overlay_language(std::string_view text, std::string_view locale);

enum class [[nodiscard]] OverlayWrite{written, folder_missing, unreadable, write_failed};

// Rewrites the file at `path` as above, atomically. A missing file is created when its folder
// exists; a file that exists but cannot be read, or is not UTF-8, is left alone, since rewriting
// it from nothing would throw away the player's overlay set-up. Failures are logged as "Failed to
// save overlay language setting: ...".
OverlayWrite write_overlay_language(const std::filesystem::path& path, std::string_view locale);

}  // namespace quelvar::app::locale
