// The hub's application settings: the record in force, its file and the settings dialog's
// entry point.
#include <chrono>
#include <cstdio>

#include <QMainWindow>

#include "app/dialogs/settings/settings_presenter.h"
#include "app/hub/quelvar_app.h"
#include "app/shell/app_settings.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

std::filesystem::path QuelvarApp::get_app_settings_path() const {
    return cfg_->get_user_data_path(config::APP_SETTINGS_FILE);
}

// Gives the record last read or saved without touching the file. It is a reference to the live
// member, so a later save changes what the caller sees through it.
const ordered_json& QuelvarApp::load_app_settings() const { return settings.stored_app_settings; }

// The two text views are copied into the inputs, and the locale callback goes back to the hub's
// own normalize_locale.
ordered_json QuelvarApp::normalize_app_settings(const ordered_json& raw_settings, std::string_view fallback_ppfilter,
                                                std::string_view active_weather_mode) {
    settings::NormalizeInputs inputs;
    inputs.custom_whitelist_enabled = cfg_->ENABLE_CUSTOM_WHITELIST_FEATURE;
    inputs.normalize_locale = [this](const ordered_json& value) { return normalize_locale(value); };
    inputs.fallback_ppfilter = std::string(fallback_ppfilter);
    inputs.active_weather_mode = std::string(active_weather_mode);
    return settings::normalize_app_settings(raw_settings, inputs);
}

// Keeps two records: stored_app_settings mirrors the file, app_settings is what the program runs
// on. A failed write returns false before either is changed.
bool QuelvarApp::save_app_settings(const ordered_json& new_settings) {
    try {
        const std::filesystem::path path = get_app_settings_path();
        // Normalizing comes before the comparison, so two inputs that differ only in what
        // normalizing evens out count as the same record.
        ordered_json normalized = normalize_app_settings(new_settings);
        // The file holds what was read or saved last: the same record is not written again, and a
        // changed one is written without reading the file to compare.
        if (normalized != settings.stored_app_settings) {
            const auto outcome = settings::write_app_settings(path, normalized, files::SameBytes::rewrite);
            if (!outcome) {
                log_event("Failed to save app settings: " + outcome.error);
                return false;
            }
            // Updated only after the write succeeded. Were it set earlier, a retry after a failure
            // would find the records equal and skip the write.
            settings.stored_app_settings = normalized;
        }
        // Done even when the write was skipped, since the record in force may differ from the
        // stored one. The move comes last because the lines above still need the value.
        settings.app_settings = std::move(normalized);
        return true;
    } catch (const std::exception& error) {
        log_event(std::string("Failed to save app settings: ") + error.what());
        return false;
    }
}

// Reads the record in force, not the stored one.
int QuelvarApp::get_slot_animation_duration(std::string_view slot) const {
    return settings::slot_animation_duration(settings.app_settings, slot);
}

void QuelvarApp::open_settings_dialog() {
    // At most one dialog is open: a second request brings the existing one to the front.
    if (QWidget* open = settings.settings_dialog.data()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // A steady clock, so a change of the system time cannot distort the measured duration.
    const auto started = std::chrono::steady_clock::now();
    try {
        settings_dialog::SettingsPresenter::open(*this);
        char elapsed[32];
        // One decimal is kept: 84.26 ms is logged as 84.3.
        std::snprintf(elapsed, sizeof elapsed, "%.1f",
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        log_event(std::string("timing Qt Widgets Settings dialog open: elapsed=") + elapsed + "ms");
    } catch (const std::exception& error) {
        // Deletion waits for the event loop, so the pointer is cleared at once; otherwise the next
        // request could raise the dialog that is about to go instead of building a new one.
        if (QWidget* half_built = settings.settings_dialog.data()) half_built->deleteLater();
        settings.settings_dialog = nullptr;
        log_event(std::string("Settings dialog implementation failed: ") + error.what());
        ui::showerror(tr("msgbox_error_title"), tr("settings_apply_failed"), threads.root.data());
    }
}

}  // namespace quelvar::app
