// The hub's language: the offered locales, the choice at the first start, switching while the
// program runs, and the overlay's LANGUAGE line.
#include "app/hub/quelvar_app.h"
#include "app/shell/locale.h"
#include "config/config.h"
#include "config/constants.h"
#include "config/localization.h"
#include "platform/system_locale.h"

namespace quelvar::app {

std::shared_ptr<const ordered_json> QuelvarApp::localization() const { return i18n.localization.load(); }

void QuelvarApp::publish_texts_for(std::string_view code) {
    // The languages tr reads: the chosen one, then the fallback.
    const std::string_view read[] = {code, config::DEFAULT_LOCALE};
    i18n.localization.store(std::make_shared<const ordered_json>(i18n.localization_file.languages(read)));
}

std::string QuelvarApp::current_locale() const {
    const auto code = i18n.locale.load();
    return code ? *code : std::string(config::DEFAULT_LOCALE);
}

const std::vector<std::pair<std::string, std::string>>& QuelvarApp::get_available_locales() {
    if (i18n._available_locales_cache.empty()) {
        i18n._available_locales_cache = config::get_available_locales(i18n.localization_file.whole());
        i18n._available_locale_codes_cache.clear();
        for (const auto& [code, name] : i18n._available_locales_cache) i18n._available_locale_codes_cache.insert(code);
    }
    return i18n._available_locales_cache;
}

std::string QuelvarApp::normalize_locale(const ordered_json& locale_code) {
    if (!i18n._available_locales_cache.empty()) {
        return locale::normalize_locale_code(locale_code, i18n._available_locale_codes_cache);
    }
    // The one language asked about, rather than all of them for the list.
    const std::string code = locale::loose_text(locale_code);
    return i18n.localization_file.offers(code) ? code : std::string(config::DEFAULT_LOCALE);
}

bool QuelvarApp::init_startup_locale(ordered_json raw_settings) {
    const bool first = locale::is_first_start(raw_settings);
    if (first) {
        // Each preferred language asked about alone: the whole list would build every language.
        const std::string detected = platform::detect_system_locale(
            [this](const std::string& code) { return i18n.localization_file.offers(code); }, config::DEFAULT_LOCALE);
        if (!raw_settings.is_object()) raw_settings = ordered_json::object();
        raw_settings["locale"] = detected;
    }
    settings.app_settings = normalize_app_settings(raw_settings);
    if (first) save_app_settings(settings.app_settings);
    const auto stored = settings.app_settings.find("locale");
    const std::string code = stored != settings.app_settings.end() && stored->is_string()
                                 ? stored->get<std::string>()
                                 : std::string(config::DEFAULT_LOCALE);
    publish_texts_for(code);
    i18n.locale.store(std::make_shared<const std::string>(code));
    if (first) {
        try {
            write_current_locale_to_mod_settings();
        } catch (const std::exception& error) {
            log_event(std::string("Failed to sync initial locale to mod settings: ") + error.what());
        }
    }
    return first;
}

std::string QuelvarApp::get_language_display_name(const ordered_json& locale_code) const {
    return locale::language_display_name(locale_code);
}

void QuelvarApp::apply_locale(const ordered_json& locale_code) {
    const std::string code = normalize_locale(locale_code);
    if (code == current_locale()) return;
    publish_texts_for(code);
    i18n.locale.store(std::make_shared<const std::string>(code));
    apply_localization();
}

bool QuelvarApp::write_current_locale_to_mod_settings() {
    // Without the overlay in the game the configuration falls back to our install folder; a
    // settings file written there would only make that folder pass for the overlay's later.
    if (cfg_->MOD_DIR == cfg_->APP_INSTALL_DIR && !config::is_lua_app_dir(cfg_->MOD_DIR)) {
        log_event("Failed to save overlay language setting: no overlay app folder was found (" +
                  cfg_->MOD_DIR.string() + ")");
        return false;
    }
    const std::string code = normalize_locale(current_locale());
    return locale::write_overlay_language(cfg_->MOD_SETTINGS, code) == locale::OverlayWrite::written;
}

}  // namespace quelvar::app
