// The overlay settings file on the hub: the session key of a launch, the values gathered for the
// file, the write before a launch, and the switch back to inactive when the session is over.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <QMainWindow>
#include <QRandomGenerator>
#include <QScreen>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/content/weather.h"
#include "services/race_config/overlay_launch.h"
#include "services/race_config/race_length.h"
#include "services/race_config/track_limits.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace {

// The balance record, or null when it cannot be read: the overlay then works from its defaults.
ordered_json balance_or_null(const QuelvarApp& app) {
    // Two failures end the same way: a reader that returns no record and a reader that throws both
    // give a null value. Callers can therefore pass the result on without a try block of their
    // own.
    try {
        const auto balance = app._read_balance_settings_cached();
        return balance ? *balance : ordered_json();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A given limit as a real number; one that is no number stops the launch with its name.
double as_real(const ordered_json& value, std::string_view name) {
    // A failed conversion throws with the name in front, so a bad early win gap gives a message
    // that starts "early_win_gap is not a number". build_lua_settings_content catches it and turns
    // it into a failed build.
    const auto converted = values::to_real(value);
    if (!converted) {
        throw std::invalid_argument(std::string(name) +
                                    " is not a number: " + values::quote_text(values::to_text(value), '\''));
    }
    return *converted;
}

}  // namespace

// The generator is handed over as a function, so session_key_from decides how many 64-bit values
// it draws for one key.
std::string QuelvarApp::generate_session_key() const {
    // The system source: the key is what makes a result line count, so it must not be guessable.
    return race_config::session_key_from([] { return QRandomGenerator::system()->generate64(); });
}

// Works in three steps: settle the overtake window, mode and balance, build the text, then write
// it. A failure in the build or the write returns at once with its error, and
// tournament.current_session_key keeps the key it had before.
files::WriteOutcome QuelvarApp::write_lua_settings(std::string_view session_key, const OverlaySettingsArgs& args) {
    // Only a null duration falls back to the hub's own setting. Any other value goes to
    // base_overtake_window as given.
    const std::int64_t base = race_config::base_overtake_window(
        args.overtake_duration.is_null() ? ordered_json(vars.overtake_var.get()) : args.overtake_duration);
    const ordered_json mode = values::is_truthy(args.session_mode) ? args.session_mode : ordered_json("tournament");
    const ordered_json balance = balance_or_null(*this);
    const ordered_json& selection = values::is_truthy(args.selection) ? args.selection : tournament.current_selection;
    // The window depends on the selection, the mode and the balance as well as the base. With a
    // base of 60 and a result of 90 the extension is logged; with a result of 60 nothing is.
    const std::int64_t resolved = race_config::resolve_overtake_duration(selection, base, mode, balance);
    if (resolved > base)
        log_event(race_config::overtake_extension_line(selection, base, resolved, values::to_text(mode)));

    // The settled values go into a copy of the arguments, so the builder finds them filled in and
    // uses them instead of its own fallbacks. A balance that is still null is the exception: the
    // builder then tries to read it once more.
    OverlaySettingsArgs launch = args;
    launch.overtake_duration = resolved;
    launch.session_mode = mode;
    launch.balance_settings = balance;
    const race_config::LuaSettingsBuild built = build_lua_settings_content(session_key, launch);
    // A build without text stops here, before the settings file is opened for writing, so the
    // previous file stays as it was.
    if (!built.text) return {false, built.error};
    files::WriteOutcome written = race_config::write_lua_settings_content(cfg_->MOD_SETTINGS, *built.text);
    if (!written) return written;
    // Recorded only after the write has succeeded, so the hub's current key is one that was put
    // into the settings file.
    tournament.current_session_key = std::string(session_key);
    log_event("Lua settings saved.");
    return written;
}

// Collects the builder's input from the arguments and fills gaps from the hub's state. Null means
// "use the hub's value" for the stage, durations, gap, damage limit, time multiplier and balance,
// while fields such as session_mode and academy_lesson_id pass through as given.
race_config::LuaSettingsBuild QuelvarApp::build_lua_settings_content(std::string_view session_key,
                                                                     const OverlaySettingsArgs& args) {
    race_config::LuaSettingsArgs out;
    out.session_key = std::string(session_key);
    out.selection = values::is_truthy(args.selection) ? args.selection : tournament.current_selection;
    out.player_name = vars.name.get();
    out.current_stage_value = args.current_stage.is_null() ? ordered_json(vars.stage.get()) : args.current_stage;

    // These sizes stay in force when there is no root window, when the window has no screen, or
    // when the computed size is not positive in both directions.
    int width = 1920;
    int height = 1080;
    if (const QScreen* screen = threads.root ? threads.root->screen() : nullptr) {
        // The overlay lays itself out in the game's pixels, not in the desktop's logical ones.
        const QSize size = screen->size() * screen->devicePixelRatio();
        // A logical size of 1536 by 864 at a pixel ratio of 1.25 becomes 1920 by 1080. Width and
        // height are taken together or not at all, so the two defaults never mix with a measured
        // side.
        if (size.width() > 0 && size.height() > 0) {
            width = size.width();
            height = size.height();
        }
    }
    out.screen_width = width;
    out.screen_height = height;
    // Read from disk for every build, so the builder works from what the file holds now and not
    // from a remembered copy.
    out.existing_settings = read_existing_mod_settings();

    // From here to the end of the block a standard exception becomes a result without text that
    // carries the message. write_lua_settings hands that message to its caller as a failed write.
    try {
        out.selected_preset = values::is_truthy(args.assists_data) ? args.assists_data : get_selected_preset_assists();

        // The lookup by key throws on JSON that is not an object, so the type is tested first and
        // anything else counts as having no weather.
        const ordered_json weather_row =
            out.selection.is_object() ? out.selection.value("weather", ordered_json()) : ordered_json();
        if (values::is_truthy(weather_row)) {
            // Has its own handler because the outer one would turn a weather failure into a failed
            // build.
            try {
                out.weather_type = content::resolve_weather_type(weather_row, cfg_->AC_PATH, cfg_->VIRTUAL_BASE_WEATHER,
                                                                 cfg_->KUNOS_WEATHER_TYPES);
            } catch (const std::exception&) {
                out.weather_type = nullptr;  // the overlay goes without the type rather than the race
            }
        }

        const bool custom_list = config::is_custom_whitelist(get_whitelist_mode());
        ordered_json app_settings;
        // The settings are needed only when one of these two arguments tests false; otherwise
        // app_settings stays null. The record in memory is preferred, and the file is loaded and
        // normalized only when that record counts as empty.
        if (!args.track_limits_enabled || !args.ai_courtesy_enabled) {
            app_settings = values::is_truthy(settings.app_settings) ? settings.app_settings
                                                                    : normalize_app_settings(load_app_settings());
        }
        const race_config::OverlaySwitches switches =
            race_config::overlay_switches(custom_list, coop.coop_mode_active, args.session_mode,
                                          args.track_limits_enabled, args.ai_courtesy_enabled, app_settings);

        out.locale = normalize_locale(current_locale());
        out.overtake_duration =
            args.overtake_duration.is_null() ? ordered_json(vars.overtake_var.get()) : args.overtake_duration;
        out.session_duration =
            args.session_duration.is_null() ? ordered_json(vars.session_var.get()) : args.session_duration;
        // The test is for null and not for zero, so a given gap of 0 is kept as a real 0 and does
        // not fall back to the hub's value. The damage limit below follows the same rule.
        out.early_win_gap = args.early_win_gap.is_null() ? ordered_json(get_early_win_gap())
                                                         : ordered_json(as_real(args.early_win_gap, "early_win_gap"));
        out.max_damage_percent = args.max_damage_percent.is_null()
                                     ? ordered_json(get_max_damage_percent())
                                     : ordered_json(as_real(args.max_damage_percent, "max_damage_percent"));
        out.session_mode = args.session_mode;
        out.high_stakes_target = args.high_stakes_target;
        out.academy_lesson_id = args.academy_lesson_id;
        out.academy_fail_on_damage_percent = args.academy_fail_on_damage_percent;
        out.reset_session_timer_on_restart = args.reset_session_timer_on_restart;
        out.overlay_setup_saved = args.overlay_setup_saved;
        out.time_mult = args.time_mult.is_null() ? ordered_json(get_time_mult()) : args.time_mult;
        out.side_damage_tolerance_mult = get_side_damage_tolerance_mult();
        out.enable_whitelist_edit = switches.enable_whitelist_edit;
        out.track_limits_enabled = switches.track_limits_enabled;
        out.ai_courtesy_enabled = switches.ai_courtesy_enabled;
        out.balance_settings = args.balance_settings.is_null() ? balance_or_null(*this) : args.balance_settings;
        out.is_custom_whitelist = config::is_custom_whitelist(get_whitelist_mode());
        out.track_limits_sources = race_config::default_track_limits_sources(*cfg_);
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
    return race_config::build_lua_settings_content(out);
}

race_config::SettingsMap QuelvarApp::read_existing_mod_settings() const {
    return race_config::read_key_value_settings(cfg_->MOD_SETTINGS);
}

// Logs its own failure, so a caller may ignore the result without losing the reason.
bool QuelvarApp::write_existing_mod_settings(const race_config::SettingsMap& settings) const {
    const files::WriteOutcome written = race_config::write_key_value_settings(cfg_->MOD_SETTINGS, settings);
    if (!written) log_event("Failed to write Lua settings: " + written.error);
    return written.ok;
}

bool QuelvarApp::deactivate_lua_runtime_session(std::string_view session_mode) {
    // Works on the settings as they stand on disk. When the service returns nothing there is no
    // session to switch off, and the method leaves without writing or logging.
    const auto inactive = race_config::deactivate_lua_runtime_session(read_existing_mod_settings(), session_mode);
    if (!inactive) return false;
    // A failed rewrite has been logged by the writer; the callers only ask whether there was a
    // session to switch off.
    write_existing_mod_settings(*inactive);
    // The mode is taken from the map prepared for the rewrite, not from the argument. If the key
    // is absent the log line simply ends after "mode=".
    const auto mode = inactive->find("SESSION_MODE");
    log_event("Lua runtime session deactivated: mode=" + (mode == inactive->end() ? std::string() : mode->second));
    return true;
}

bool QuelvarApp::verify_written_config_file(const std::filesystem::path& path, std::string_view label) const {
    const race_config::WrittenFileStatus status = race_config::get_written_file_status(path);
    // Logged before the verdict, so the path, the presence and the size are on record for good
    // files as well as bad ones.
    log_event(std::string(label) + " saved check: path=" + path.string() +
              " exists=" + (status.exists ? "True" : "False") + " size=" + std::to_string(status.size));
    // Presence alone is not enough: a file of 0 bytes fails in the same way as an absent one. Only
    // size is tested here, not content.
    if (status.exists && status.size > 0) return true;
    ui::showerror(
        tr("msgbox_error_title"),
        tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(
                                                  std::string(label) + " was not written: " + path.string()))}}));
    return false;
}

}  // namespace quelvar::app
