// The content lists on the hub: loading the active list and the shipped one into the pools,
// settling the weather mode that follows from the game's weather extension, and the gate that
// refuses a list-dependent mode while its list is missing or the shipped lists were changed.
#include <filesystem>

#include <QMainWindow>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "config/compiled_data.h"
#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/content/pool.h"
#include "services/content/targets.h"
#include "services/content/weather.h"
#include "services/whitelist/integrity.h"
#include "services/whitelist/rows.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCustomMissingFallback =
    "Content List not found or broken. Create it in Settings or switch back to Default Content.";

// A list that exists but cannot be read is treated as empty: start-up goes on, and a broken
// custom list then fails the pool check so that the gate reports it.
content::WhitelistPool pool_or_empty(content::PoolLoad load) {
    if (load.ok()) return std::move(*load.pool);
    content::_write_error("content list unreadable: " + load.error);
    return {};
}

}  // namespace

std::string QuelvarApp::get_whitelist_mode() const { return career::whitelist_mode(settings.app_settings); }

bool QuelvarApp::is_coop_whitelist_eligible(std::string_view mode) const {
    return whitelist::is_coop_eligible_whitelist(mode.empty() ? get_whitelist_mode() : std::string(mode));
}

std::optional<ordered_json> QuelvarApp::get_whitelist_row(std::string_view row_type, std::string_view row_id,
                                                          std::string_view layout_id, const ordered_json* pool) const {
    return whitelist::get_whitelist_row(pool ? *pool : tournament.pool.json(), row_type, row_id, layout_id);
}

void QuelvarApp::load_whitelist_data(const std::optional<std::string>& draws_weather_mode) {
    const content::WhitelistPool shipped = pool_or_empty(content::load_whitelist_pool(cfg().get_whitelist_file_path()));
    content.default_pool = whitelist::pool_to_json(shipped);

    const std::string mode = get_whitelist_mode();
    const fs::path active_path = cfg().resolve_whitelist_file_path(mode);
    if (config::is_custom_whitelist(mode)) {
        tournament.pool = whitelist::pool_to_json(pool_or_empty(content::load_whitelist_pool(active_path)));
    } else if (config::is_default_plus_whitelist(mode)) {
        tournament.pool = whitelist::pool_to_json(
            pool_or_empty(content::load_whitelist_pool_merged(shipped, cfg().get_whitelist_plus_file_path())));
    } else {
        tournament.pool = content.default_pool;
    }
    // A selection checked against the old list proves nothing about the new one.
    clear_selection_content_cache();

    // A draw made in another mode may hold a weather the game cannot show in the one settled
    // here, whichever way the mode went (a Pure mode falling back to "default", a detection
    // choosing Pure): the stored draws move to the mode in use.
    const std::string draws_mode = draws_weather_mode.value_or(weather.weather_mode);
    const auto follow_mode_change = [&] {
        if (weather.weather_mode != draws_mode) try_migrate_current_weather();
    };

    std::error_code ec;
    if (!fs::exists(active_path, ec)) {
        weather.has_mod_weather = false;
        weather.weather_mode = "default";
        update_weather_mode_buttons();
        follow_mode_change();
        return;
    }

    weather.has_mod_weather = content::has_installed_pure_weather(cfg().AC_PATH);
    if (weather.has_mod_weather) {
        if (!weather.weather_mode_loaded_from_save) {
            weather.weather_mode = detect_initial_weather_mode();
            save_tournament();
        }
    } else {
        weather.weather_mode = "default";
    }
    update_weather_mode_buttons();
    follow_mode_change();
    refresh_high_stakes_shell_state();
}

bool QuelvarApp::is_whitelist_dependent_mode(std::string_view mode_id) const {
    return whitelist::is_whitelist_dependent_mode(values::trim(mode_id), tournament.main_menu_mode);
}

bool QuelvarApp::is_custom_whitelist_pool_valid(const ordered_json* pool) const {
    if (pool) return whitelist::is_custom_whitelist_pool_valid(*pool);
    std::error_code ec;
    if (!fs::exists(cfg().get_custom_whitelist_file_path(), ec)) return false;
    return whitelist::is_custom_whitelist_pool_valid(tournament.pool);
}

std::string QuelvarApp::calculate_whitelist_hash() const {
    return whitelist::calculate_whitelist_hash(cfg().resolve_whitelist_file_paths(get_whitelist_mode()));
}

bool QuelvarApp::refresh_whitelist_integrity_state() {
    whitelist::IntegrityInputs inputs;
    inputs.packaged = cfg().IS_FROZEN_BUILD;
    inputs.whitelist_reference = config::get_whitelist_integrity();
    inputs.whitelist_plus_reference = config::get_whitelist_plus_integrity();
    inputs.whitelist_path = cfg().get_whitelist_file_path();
    inputs.whitelist_plus_path = cfg().get_whitelist_plus_file_path();
    inputs.active_paths = cfg().resolve_whitelist_file_paths(get_whitelist_mode());
    const whitelist::IntegrityState state = whitelist::refresh_whitelist_integrity(inputs);
    content.actual_whitelist_hash = state.actual_whitelist_hash;
    content.whitelist_integrity_ok = state.whitelist_integrity_ok;
    content.whitelist_plus_integrity_ok = state.whitelist_plus_integrity_ok;
    return content.whitelist_integrity_ok;
}

bool QuelvarApp::ensure_whitelist_integrity_for_mode(std::string_view mode_id, bool show_popup) {
    refresh_whitelist_integrity_state();
    if (!is_whitelist_dependent_mode(mode_id)) return true;

    const std::string active_mode =
        whitelist::normalize_main_menu_mode(values::trim(mode_id).empty() ? tournament.main_menu_mode : mode_id);
    const std::string list_mode = get_whitelist_mode();
    whitelist::IntegrityState state;
    state.whitelist_integrity_ok = content.whitelist_integrity_ok;
    state.whitelist_plus_integrity_ok = content.whitelist_plus_integrity_ok.value_or(true);
    const bool custom_active = config::is_custom_whitelist(list_mode) && active_mode != "academy";
    const whitelist::ListGate gate =
        whitelist::decide_list_gate(active_mode, list_mode, custom_active && is_custom_whitelist_pool_valid(), state);

    switch (gate) {
        case whitelist::ListGate::Pass:
            if (!custom_active) {
                if (const auto reference = config::get_whitelist_integrity())
                    logging::logger()->info("WHITELIST integrity check passed: mode=" + active_mode +
                                            " | expected=" + *reference);
            }
            return true;
        case whitelist::ListGate::RefuseCustomMissing:
            if (show_popup) {
                std::string text = tr("custom_whitelist_missing");
                if (text.empty() || text == "custom_whitelist_missing") text = std::string(kCustomMissingFallback);
                ui::showwarning(tr("msgbox_error_title"), text, threads.root.data());
            }
            return false;
        case whitelist::ListGate::RefuseIntegrity:
            if (show_popup)
                ui::showwarning(tr("msgbox_error_title"), tr("whitelist_integrity_reinstall"), threads.root.data());
            return false;
    }
    return false;
}

}  // namespace quelvar::app
