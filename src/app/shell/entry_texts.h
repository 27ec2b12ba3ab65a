#pragma once
// Texts shown while no application object exists to translate them: the entry's "already
// running" box before start-up, and the crash dialog and background-error box, which must work
// however broken the program's state is. They read the user's locale and the translation
// document from disk on every call and keep nothing.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

// The locale named by the settings file: its "locale" value as text, trimmed. "en" when the
// file is missing or unreadable, holds no record, or the value is absent, false or blank. A
// byte-order mark at the start of the file is accepted: editors on Windows write one.
std::string settings_locale(const std::filesystem::path& settings_file);

// The text of `key` in the table of `locale` (the "en" table when that one is missing or
// empty), else in the "en" table, else `default_text`. Only non-empty texts count.
std::string lookup_text(const nlohmann::ordered_json& localization, std::string_view locale, std::string_view key,
                        std::string_view default_text);

// lookup_text over the files of `cfg` (the settings file in its user data folder, the shipped
// translation document). Without a configuration, or on any failure, `default_text`.
std::string localized_text(const config::Config* cfg, std::string_view key, std::string_view default_text);

// The same through the installed configuration, when there is one.
std::string localized_text(std::string_view key, std::string_view default_text);

}  // namespace quelvar::app
