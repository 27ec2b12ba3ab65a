/*
 * Picks a display text by reading the locale from the settings file, then trying that locale's
 * table, the default locale's table and last the caller's own words. The lookup helpers report a
 * miss as a null pointer, so every fallback is a single test. The outer functions add the file
 * reading and turn an exception from it into the caller's text.
 */
#include "app/shell/entry_texts.h"

#include "config/config.h"
#include "core/values.h"

namespace quelvar::app {

using nlohmann::ordered_json;

std::string settings_locale(const std::filesystem::path& settings_file) {
    const std::string fallback(config::DEFAULT_LOCALE);
    std::error_code ec;
    // The error_code form keeps a failed check from throwing; such a failure reads as a missing
    // file.
    if (!std::filesystem::exists(settings_file, ec)) return fallback;
    const auto settings = values::read_json_file(settings_file, values::Bom::Allow);
    if (!settings || !settings->is_object()) return fallback;
    const auto it = settings->find("locale");
    if (it == settings->end() || !values::is_truthy(*it)) return fallback;
    std::string locale = values::trim(values::to_text(*it));
    // Trimming can leave nothing, as with a value of only spaces, so emptiness is tested after it.
    return locale.empty() ? fallback : locale;
}

namespace {

const ordered_json* table_of(const ordered_json& localization, std::string_view locale) {
    if (!localization.is_object()) return nullptr;
    const auto it = localization.find(std::string(locale));
    if (it == localization.end() || !it->is_object() || it->empty()) return nullptr;
    return &*it;
}

// The result points into the table, so it is usable only while the document lives.
const std::string* text_in(const ordered_json* table, std::string_view key) {
    if (!table) return nullptr;
    const auto it = table->find(std::string(key));
    if (it == table->end() || !it->is_string()) return nullptr;
    const auto& text = it->get_ref<const std::string&>();
    return text.empty() ? nullptr : &text;
}

}  // namespace

std::string lookup_text(const ordered_json& localization, std::string_view locale, std::string_view key,
                        std::string_view default_text) {
    const ordered_json* english = table_of(localization, config::DEFAULT_LOCALE);
    const ordered_json* chosen = table_of(localization, locale);
    // When `locale` has no table, the default one serves as both, and the second try below just
    // repeats the first.
    if (!chosen) chosen = english;
    if (const auto* text = text_in(chosen, key)) return *text;
    if (const auto* text = text_in(english, key)) return *text;
    return std::string(default_text);
}

std::string localized_text(const config::Config* cfg, std::string_view key, std::string_view default_text) {
    if (!cfg) return std::string(default_text);
    try {
        const std::string locale = settings_locale(cfg->USER_DATA_DIR / config::APP_SETTINGS_FILE);
        return lookup_text(cfg->load_localization_data(), locale, key, default_text);
    } catch (...) {
        return std::string(default_text);
    }
}

std::string localized_text(std::string_view key, std::string_view default_text) {
    try {
        return localized_text(config::is_installed() ? &config::current() : nullptr, key, default_text);
    } catch (...) {
        return std::string(default_text);
    }
}

}  // namespace quelvar::app
