#pragma once
// Where everything lives and what this build is: install, game and overlay folders, the
// per-user folders, the public build configuration and the content rules with the weather
// vocabularies taken from them. Built once at start-up from the process's environment;
// tests build as many as they like from their own inputs.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "config/public_build_config.h"

namespace quelvar::config {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Everything the configuration reads from outside the program.
struct ConfigInputs {
    std::map<std::string, std::string, std::less<>> env;  // the process environment
    fs::path home;                                        // the user's home folder
    fs::path cwd;                                         // the current working folder
    bool is_frozen_build = false;
    fs::path app_base_dir;  // the install folder (the executable's folder when packaged)

    // The running process's environment, home, working folder and build.
    static ConfigInputs from_process();
    // The value of an environment variable, nothing when unset.
    std::optional<std::string> get(std::string_view name) const;
};

// Lexical normal form: "." and ".." folded, repeated separators joined, no trailing separator.
fs::path normalized(const fs::path& path);
// `path` made absolute against `cwd`, then normalised.
fs::path absolute_form(const fs::path& path, const fs::path& cwd);

// Does the folder look like the game's root: named "assettocorsa" in any case, or holding
// "acs.exe" and a "content" folder (found without regard to case)?
bool is_assetto_corsa_dir(const fs::path& path);
// Does the folder look like the overlay app's folder?
bool is_lua_app_dir(const fs::path& path);

// The folder name for the user's data from a candidate text: a single plain name, else
// "Quelvar" with a warning added to `warnings`.
std::string checked_appdata_name(const std::string& candidate, std::vector<std::string>& warnings);

// The three tests of a content-list mode (trimmed, any case).
bool is_custom_whitelist(std::string_view mode);
bool is_curated_whitelist(std::string_view mode);
bool is_default_plus_whitelist(std::string_view mode);

// The first candidate that is non-empty and names something on disk.
std::optional<fs::path> first_existing_path(std::initializer_list<fs::path> candidates);

class Config {
public:
    static Config build(const ConfigInputs& inputs);

    // Constants that come from the environment or the machine.
    bool ENABLE_CUSTOM_WHITELIST_FEATURE = true;
    fs::path DEFAULT_AC_PATH;

    // Build and install, game and overlay folders.
    bool IS_FROZEN_BUILD = false;
    bool DEV_TOOLS_ENABLED = false;
    fs::path APP_SOURCE_DIR;
    fs::path APP_INSTALL_DIR;
    fs::path APP_ASSETS_DIR;
    fs::path APP_SOUNDS_DIR;
    fs::path AC_PATH;
    fs::path MOD_DIR;
    fs::path MOD_SETTINGS;
    fs::path RESULTS_FILE;

    // Per-user folders.
    fs::path LOCAL_APPDATA_DIR;
    std::string APPDATA_NAME;
    fs::path APPDATA_DIR;
    fs::path ROAMING_APPDATA_DIR;
    fs::path ROAMING_DATA_DIR;
    fs::path USER_DATA_DIR;
    fs::path USER_CONTENT_DIR;
    fs::path MANAGED_DATA_DIR;
    fs::path CACHE_DIR;
    fs::path LOGS_DIR;

    // Loaded documents and what is derived from them.
    ordered_json CONTENT_RULES;
    PublicBuildConfig PUBLIC_BUILD_CONFIG;
    ordered_json KUNOS_WEATHER_TYPES;   // stock weather id -> type number text
    ordered_json VIRTUAL_BASE_WEATHER;  // virtual weather id -> {Name, Weather_Type, Race_Weather_Name}
    std::set<std::string> SUMMER_RAIN_WEATHER_TYPES;
    std::set<std::string> AUTUMN_RAIN_WEATHER_TYPES;
    std::set<std::string> AUTUMN_DRY_WEATHER_TYPES;
    std::set<std::string> RAIN_WEATHER_TYPES;
    std::set<std::string> SNOW_WEATHER_TYPES;

    const std::string& SUPABASE_URL() const { return PUBLIC_BUILD_CONFIG.supabase_url; }
    const std::string& SUPABASE_PUBLISHABLE_KEY() const { return PUBLIC_BUILD_CONFIG.supabase_publishable_key; }
    const std::string& BUILD_CHANNEL() const { return PUBLIC_BUILD_CONFIG.build_channel; }
    const std::string& BUILD_VARIANT() const { return PUBLIC_BUILD_CONFIG.build_variant; }
    bool YOUTUBE_PROXY_ENABLED() const { return PUBLIC_BUILD_CONFIG.youtube_proxy_enabled; }
    const std::string& YOUTUBE_VALIDATE_VIDEO_FUNCTION() const {
        return PUBLIC_BUILD_CONFIG.youtube_validate_video_function;
    }
    const std::string& YOUTUBE_VIDEO_AVAILABILITY_FUNCTION() const {
        return PUBLIC_BUILD_CONFIG.youtube_video_availability_function;
    }
    const std::string& YOUTUBE_CHANNEL_AVATAR_FUNCTION() const {
        return PUBLIC_BUILD_CONFIG.youtube_channel_avatar_function;
    }
    bool UPDATES_ENABLED() const { return PUBLIC_BUILD_CONFIG.updates_enabled; }
    const std::string& UPDATE_MANIFEST_URL() const { return PUBLIC_BUILD_CONFIG.update_manifest_url; }
    const std::string& RELEASE_PAGE_URL() const { return PUBLIC_BUILD_CONFIG.release_page_url; }

    // Warnings found while building (an unusable folder name); logged once the log exists.
    std::vector<std::string> startup_warnings;

    // --- folders and user files (the folder is created on every call; errors are thrown) ---
    static fs::path ensure_dir(const fs::path& path);
    fs::path get_user_data_path(std::string_view filename) const;
    fs::path get_user_content_path(std::string_view filename = {}) const;
    fs::path get_managed_data_path(std::string_view filename) const;
    fs::path get_cache_path(std::initializer_list<std::string_view> parts = {}) const;
    fs::path get_logs_path(std::string_view filename = LOG_FILE) const;
    fs::path get_default_user_file_dialog_dir() const;
    std::optional<fs::path> get_public_build_config_override_path() const;

    // --- shipped assets ---
    fs::path get_assets_path(std::string_view filename) const;
    fs::path get_sounds_path(std::string_view filename = {}) const;
    fs::path get_avatar_asset_path(std::string_view avatar_id) const;
    fs::path get_insignia_asset_path(std::string_view icon_id) const;
    fs::path get_competition_insignia_asset_path(std::string_view icon_id) const {
        return get_insignia_asset_path(icon_id);
    }
    std::vector<std::string> get_available_avatar_ids() const;

    // --- named files and their legacy places ---
    fs::path get_legacy_app_path(std::string_view filename) const;
    fs::path get_progress_file_path() const;
    fs::path get_local_profile_path() const;
    fs::path get_competition_draft_file_path() const;
    fs::path get_leaderboard_file_path() const;
    fs::path get_trusted_channels_file_path() const;
    fs::path get_local_grants_file_path() const;
    fs::path get_pipeline_state_file_path() const;
    fs::path get_custom_whitelist_file_path() const;
    fs::path resolve_progress_file_path() const;
    fs::path resolve_competition_draft_file_path() const;
    fs::path resolve_leaderboard_file_path() const;
    fs::path get_whitelist_file_path() const;
    fs::path get_whitelist_plus_file_path() const;
    fs::path resolve_whitelist_file_path(std::string_view mode = "default") const;
    std::vector<fs::path> resolve_whitelist_file_paths(std::string_view mode = "default") const;
    std::vector<fs::path> get_custom_whitelist_donor_paths(const fs::path& custom_path = {},
                                                           bool include_custom = true) const;
    fs::path get_balance_settings_path() const;
    fs::path get_content_rules_path() const;
    fs::path get_localization_path() const;
    fs::path get_gacha_comments_path() const;
    fs::path get_public_build_config_path() const;

    // --- compiled tables (only a packaged build hands them out) ---
    const ordered_json* get_compiled_balance() const;
    const ordered_json* get_compiled_content_rules() const;
    const ordered_json* get_compiled_achievements() const;
    const ordered_json* get_compiled_academy_lessons() const;
    const ordered_json* get_compiled_track_limits_overrides() const;
    // Compiled content rules, else the shipped file, else the built-in fallback.
    ordered_json load_content_rules() const;

    // --- shipped documents; a missing or unreadable file gives an empty object ---
    ordered_json load_localization_data() const;
    ordered_json load_gacha_comments_data() const;

private:
    fs::path home_;
    std::optional<fs::path> public_build_config_override_;
    fs::path first_existing_or(std::initializer_list<fs::path> candidates, const fs::path& otherwise) const;
};

// Adds to the JSON object at `target_path` the top-level members of `defaults_path` it lacks.
fs::path merge_missing_json_defaults(const fs::path& target_path, const fs::path& defaults_path);

// The process-wide configuration: installed once at start-up, read by everyone afterwards.
void install(std::shared_ptr<const Config> config);
const Config& current();
bool is_installed();

}  // namespace quelvar::config
