/*
 * Collects the environment, home, working folder and install folder into ConfigInputs, derives a
 * Config from them and publishes one such object for the whole process. Config::build works in a
 * strict order, from the install folder to the game folder, the overlay folder, the per-user
 * folders and then the documents, because later steps read fields that earlier ones filled.
 * Problems with the data folder name are gathered as warnings on the object, since no log is open
 * yet. After install has succeeded once, current hands out a plain reference that relies on the
 * object never being replaced.
 */
#include "config/config.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "core/build_paths.h"
#include "core/values.h"
#include "platform/game_fs.h"

extern char** environ;

namespace quelvar::config {
namespace {

// An empty HOME counts as unset. The user database is asked next, and the root folder stands in
// when that has no entry.
fs::path home_from_env(const std::map<std::string, std::string, std::less<>>& env) {
    if (auto it = env.find("HOME"); it != env.end() && !it->second.empty()) return it->second;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// The link names the running binary, so the result does not depend on the working folder or on how
// the program was started. The working folder is used only when the link cannot be read.
fs::path executable_dir() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// An XDG base folder: the variable when it holds an absolute path, else the home default.
fs::path xdg_dir(const ConfigInputs& in, std::string_view variable, const fs::path& home_default) {
    // The XDG rules say a relative value is to be ignored; an empty one is not absolute either and
    // gives the default as well.
    if (auto value = in.get(variable); value && fs::path(*value).is_absolute()) return *value;
    return home_default;
}

// The override wins only when it looks like the game folder; otherwise the search goes on without
// a message. Next come the install folder and its parents, so an install in
// /g/assettocorsa/apps/lua/Quelvar finds /g/assettocorsa three steps up. The default is returned
// unchecked, so a caller cannot assume that the folder exists.
fs::path detect_ac_path(const ConfigInputs& in, const fs::path& app_source_dir, const fs::path& default_ac_path) {
    const std::string env_path = values::trim(in.get("QUELVAR_AC_PATH").value_or(""));
    if (!env_path.empty()) {
        const fs::path candidate = absolute_form(env_path, in.cwd);
        if (is_assetto_corsa_dir(candidate)) return candidate;
    }
    fs::path current = absolute_form(app_source_dir, in.cwd);
    while (!current.empty()) {
        if (is_assetto_corsa_dir(current)) return current;
        const fs::path parent = current.parent_path();
        // The parent of "/" is "/" again, so without this test the climb would not end.
        if (parent == current) break;
        current = parent;
    }
    return default_ac_path;
}

// An install folder that is itself the overlay goes before the one inside the game. When neither
// is found, the install folder is returned unchecked.
fs::path detect_mod_dir(const fs::path& app_install_dir, const fs::path& ac_path) {
    if (is_lua_app_dir(app_install_dir)) return app_install_dir;
    const fs::path default_mod_dir = ac_path / "apps" / "lua" / "Quelvar";
    if (platform::is_directory(default_mod_dir)) return default_mod_dir;
    return app_install_dir;
}

// Needs APP_INSTALL_DIR and APP_ASSETS_DIR to be set already. A file that is missing, unreadable
// or without a usable appdata_name passes the turn to the next candidate. The first non-blank name
// ends the search even when checked_appdata_name refuses it: the result is then "Quelvar", not the
// name from a later file.
std::string load_appdata_name(const Config& cfg, const std::optional<fs::path>& override_path,
                              std::vector<std::string>& warnings) {
    std::vector<fs::path> candidates;
    if (override_path && !override_path->empty()) candidates.push_back(*override_path);
    candidates.push_back(cfg.APP_INSTALL_DIR / PUBLIC_BUILD_CONFIG_FILE);
    candidates.push_back(cfg.APP_ASSETS_DIR / PUBLIC_BUILD_CONFIG_FILE);
    for (const auto& candidate : candidates) {
        if (!platform::path_exists(candidate)) continue;
        auto document = values::read_json_file(candidate, values::Bom::Allow);
        if (!document) continue;
        ordered_json build = ordered_json::object();
        if (document->is_object()) {
            auto it = document->find("build");
            if (it != document->end()) build = *it;
        }
        if (!build.is_object()) continue;
        auto it = build.find("appdata_name");
        if (it == build.end() || !values::is_truthy(*it)) continue;
        const std::string name = values::trim(values::to_text(*it));
        if (!name.empty()) return checked_appdata_name(name, warnings);
    }
    return "Quelvar";
}

// Comparable form of a folder for telling a redirected folder from the default one.
fs::path comparable(const fs::path& path) { return normalized(path); }

// When only the local folder was redirected, the roaming one follows it, so a run with
// LOCALAPPDATA=/tmp/t and no APPDATA uses /tmp/t/Roaming and stays out of the real configuration
// folder. An APPDATA that differs from the default is kept, and QUELVAR_ROAMING_APPDATA goes
// before both.
fs::path detect_roaming_appdata_dir(const ConfigInputs& in, const fs::path& local_appdata_dir,
                                    const fs::path& default_local, const fs::path& default_roaming) {
    const std::string explicit_dir = values::trim(in.get("QUELVAR_ROAMING_APPDATA").value_or(""));
    if (!explicit_dir.empty()) return explicit_dir;
    const fs::path env_roaming = in.get("APPDATA") ? fs::path(*in.get("APPDATA")) : default_roaming;
    const bool is_sandboxed_local = comparable(local_appdata_dir) != comparable(default_local);
    const bool is_sandboxed_roaming = comparable(env_roaming) != comparable(default_roaming);
    if (is_sandboxed_local && !is_sandboxed_roaming) return local_appdata_dir / "Roaming";
    return env_roaming;
}

// A missing key or a value that is not a list gives an empty set, so incomplete rules leave a
// vocabulary empty instead of stopping the start-up.
std::set<std::string> type_set(const ordered_json& groups, const char* key) {
    std::set<std::string> result;
    if (!groups.is_object()) return result;
    auto it = groups.find(key);
    if (it == groups.end() || !it->is_array()) return result;
    for (const auto& member : *it) result.insert(values::to_text(member));
    return result;
}

// Whatever is not an object becomes an empty one, so later lookups need no check of their own.
ordered_json object_member(const ordered_json& document, const char* key) {
    if (!document.is_object()) return ordered_json::object();
    auto it = document.find(key);
    if (it == document.end() || !it->is_object()) return ordered_json::object();
    return *it;
}

// Null until install succeeds; being atomic, it shows a reading thread either null or the finished
// object.
std::atomic<std::shared_ptr<const Config>> g_current;

}  // namespace

std::optional<std::string> ConfigInputs::get(std::string_view name) const {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
}

ConfigInputs ConfigInputs::from_process() {
    ConfigInputs in;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view pair(*entry);
        // Only the first "=" separates, so A=b=c gives the name A and the value b=c.
        const auto eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        in.env.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    }
    in.home = home_from_env(in.env);
    std::error_code ec;
    // With the error_code, a working folder that has been deleted gives an empty path instead of
    // an exception.
    in.cwd = fs::current_path(ec);
    in.is_frozen_build = QUELVAR_PACKAGED;
    // Comes after cwd is filled, because a relative source folder is resolved against it.
    in.app_base_dir = in.is_frozen_build ? executable_dir() : absolute_form(build_paths::source_dir(), in.cwd);
    return in;
}

// Folding can leave a trailing separator, as /a/b/../c/ becomes /a/c/, so it is cut off; the size
// test spares "/" itself. The work is purely on text: symbolic links are not followed.
fs::path normalized(const fs::path& path) {
    if (path.empty()) return path;
    fs::path result = path.lexically_normal();
    std::string text = result.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path absolute_form(const fs::path& path, const fs::path& cwd) {
    if (path.empty()) return normalized(cwd);
    return normalized(path.is_absolute() ? path : cwd / path);
}

// The right name is enough without a look inside; under any other name both markers are needed.
// Normalising first matters because the filename of /g/assettocorsa/ would be empty.
bool is_assetto_corsa_dir(const fs::path& path) {
    if (!platform::is_directory(path)) return false;
    if (values::to_lower(normalized(path).filename().string()) == "assettocorsa") return true;
    if (!platform::find_child(path, "acs.exe")) return false;
    const auto content = platform::find_child(path, "content");
    return content && platform::is_directory(*content);
}

bool is_lua_app_dir(const fs::path& path) {
    if (!platform::is_directory(path)) return false;
    for (const char* marker : {"Quelvar.lua", "manifest.ini", "settings.ini"}) {
        if (platform::path_exists(path / marker)) return true;
    }
    return false;
}

// The result becomes a single folder below the local and roaming folders, so a text that is not a
// plain component must not get through. The limit counts code points, not bytes, and the name
// quoted in the warning is cut to the same length.
std::string checked_appdata_name(const std::string& candidate, std::vector<std::string>& warnings) {
    constexpr std::size_t kMaxLength = 64;
    bool ok = platform::is_plain_component(candidate) && values::code_point_length(candidate) <= kMaxLength;
    // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would count as below
    // 0x20, and every accented name would be refused.
    for (const unsigned char c : candidate) {
        if (c < 0x20 || c == 0x7f) ok = false;
    }
    if (ok) return candidate;
    warnings.push_back("The user data folder name \"" + values::truncate_code_points(candidate, kMaxLength) +
                       "\" of the public build configuration is not a plain folder name; using \"Quelvar\"");
    return "Quelvar";
}

bool is_custom_whitelist(std::string_view mode) { return values::trim_lower(mode) == "custom"; }

// The mode default_plus passes both this test and is_default_plus_whitelist, while custom passes
// neither.
bool is_curated_whitelist(std::string_view mode) {
    const std::string value = values::trim_lower(mode);
    return value == "default" || value == "default_plus";
}

bool is_default_plus_whitelist(std::string_view mode) { return values::trim_lower(mode) == "default_plus"; }

std::optional<fs::path> first_existing_path(std::initializer_list<fs::path> candidates) {
    for (const auto& candidate : candidates) {
        if (platform::path_exists(candidate)) return candidate;
    }
    return std::nullopt;
}

Config Config::build(const ConfigInputs& in) {
    Config cfg;
    cfg.home_ = in.home;

    // Fixed values and the one flag read from the environment.
    const auto feature = in.get("ENABLE_CUSTOM_WHITELIST_FEATURE");
    // The null pointer keeps an unset variable apart from one set to an empty text.
    cfg.ENABLE_CUSTOM_WHITELIST_FEATURE = custom_whitelist_feature_enabled(feature ? feature->c_str() : nullptr);
    const fs::path data_home = xdg_dir(in, "XDG_DATA_HOME", in.home / ".local" / "share");
    const fs::path config_home = xdg_dir(in, "XDG_CONFIG_HOME", in.home / ".config");
    // Steam's own library on Linux takes the place of the usual Windows library folder.
    cfg.DEFAULT_AC_PATH = data_home / "Steam" / "steamapps" / "common" / "assettocorsa";

    // Build, install folder, game and overlay.
    cfg.IS_FROZEN_BUILD = in.is_frozen_build;
    // A player on Linux builds from source, so an unpackaged build is no sign of a developer: the
    // developer controls are on only where the build asked for them.
    cfg.DEV_TOOLS_ENABLED = QUELVAR_DEV_TOOLS_ENABLED;
    cfg.APP_SOURCE_DIR = in.app_base_dir;
    cfg.APP_INSTALL_DIR = cfg.APP_SOURCE_DIR;
    cfg.APP_ASSETS_DIR = cfg.APP_INSTALL_DIR / "assets";
    cfg.APP_SOUNDS_DIR = cfg.APP_INSTALL_DIR / "sounds";
    // The order of these lines counts: the overlay is looked for below AC_PATH, and its two files
    // are named below MOD_DIR.
    cfg.AC_PATH = detect_ac_path(in, cfg.APP_SOURCE_DIR, cfg.DEFAULT_AC_PATH);
    cfg.MOD_DIR = detect_mod_dir(cfg.APP_INSTALL_DIR, cfg.AC_PATH);
    cfg.MOD_SETTINGS = cfg.MOD_DIR / "settings.ini";
    cfg.RESULTS_FILE = cfg.MOD_DIR / "results.txt";

    // Has to be settled before APPDATA_NAME, whose search starts with this file. A relative
    // override is joined to the source folder, not the working folder, so it means the same
    // wherever the program is started.
    const std::string override_text = values::trim(in.get("QUELVAR_PUBLIC_BUILD_CONFIG").value_or(""));
    if (!override_text.empty()) {
        const fs::path override_path(override_text);
        cfg.public_build_config_override_ =
            override_path.is_absolute() ? override_path : cfg.APP_SOURCE_DIR / override_path;
    }

    // Per-user folders: the XDG folders stand for the local and roaming application data.
    const fs::path default_local = data_home;
    const fs::path default_roaming = config_home;
    cfg.LOCAL_APPDATA_DIR = in.get("LOCALAPPDATA") ? fs::path(*in.get("LOCALAPPDATA")) : default_local;
    cfg.APPDATA_NAME = load_appdata_name(cfg, cfg.public_build_config_override_, cfg.startup_warnings);
    // With HOME=/home/u, the default name and no other variables set, this is
    // /home/u/.local/share/Quelvar and ROAMING_DATA_DIR is /home/u/.config/Quelvar.
    cfg.APPDATA_DIR = cfg.LOCAL_APPDATA_DIR / cfg.APPDATA_NAME;
    cfg.ROAMING_APPDATA_DIR = detect_roaming_appdata_dir(in, cfg.LOCAL_APPDATA_DIR, default_local, default_roaming);
    cfg.ROAMING_DATA_DIR = cfg.ROAMING_APPDATA_DIR / cfg.APPDATA_NAME;
    cfg.USER_DATA_DIR = cfg.APPDATA_DIR / "user";
    cfg.USER_CONTENT_DIR = cfg.APPDATA_DIR / "user_content";
    cfg.MANAGED_DATA_DIR = cfg.APPDATA_DIR / "managed";
    cfg.CACHE_DIR = cfg.APPDATA_DIR / "cache";
    cfg.LOGS_DIR = cfg.APPDATA_DIR / "logs";

    // Documents.
    cfg.CONTENT_RULES = cfg.load_content_rules();
    cfg.PUBLIC_BUILD_CONFIG = load_public_build_config(cfg.get_public_build_config_path(), cfg.APPDATA_NAME);

    // Weather vocabularies.
    cfg.KUNOS_WEATHER_TYPES = object_member(cfg.CONTENT_RULES, "kunos_weather_types");
    cfg.VIRTUAL_BASE_WEATHER = object_member(cfg.CONTENT_RULES, "virtual_base_weather");
    const ordered_json groups = object_member(cfg.CONTENT_RULES, "weather_groups");
    cfg.SUMMER_RAIN_WEATHER_TYPES = type_set(groups, "summer_rain_weather_types");
    cfg.AUTUMN_RAIN_WEATHER_TYPES = type_set(groups, "autumn_rain_weather_types");
    cfg.AUTUMN_DRY_WEATHER_TYPES = type_set(groups, "autumn_dry_weather_types");
    // Rain is the union of the summer and autumn sets and an optional rain_weather_types list. The
    // built-in rules have no such list, so they give 8 + 5 = 13 types.
    cfg.RAIN_WEATHER_TYPES = cfg.SUMMER_RAIN_WEATHER_TYPES;
    cfg.RAIN_WEATHER_TYPES.insert(cfg.AUTUMN_RAIN_WEATHER_TYPES.begin(), cfg.AUTUMN_RAIN_WEATHER_TYPES.end());
    const auto extra_rain = type_set(groups, "rain_weather_types");
    cfg.RAIN_WEATHER_TYPES.insert(extra_rain.begin(), extra_rain.end());
    cfg.SNOW_WEATHER_TYPES = type_set(groups, "snow_weather_types");
    return cfg;
}

// Creates missing parents too and leaves an existing folder alone, so a folder deleted during the
// run comes back with the next call.
fs::path Config::ensure_dir(const fs::path& path) {
    fs::create_directories(path);
    return path;
}

fs::path Config::get_user_data_path(std::string_view filename) const { return ensure_dir(USER_DATA_DIR) / filename; }

fs::path Config::get_user_content_path(std::string_view filename) const {
    ensure_dir(USER_CONTENT_DIR);
    // Joining an empty name would add a trailing separator, so the folder itself is returned.
    return filename.empty() ? USER_CONTENT_DIR : USER_CONTENT_DIR / filename;
}

fs::path Config::get_managed_data_path(std::string_view filename) const {
    return ensure_dir(MANAGED_DATA_DIR) / filename;
}

// Only the cache folder is created; subfolders named in the parts are left to the caller. An
// absolute part would replace everything before it, as path joining does.
fs::path Config::get_cache_path(std::initializer_list<std::string_view> parts) const {
    fs::path result = ensure_dir(CACHE_DIR);
    for (const auto part : parts) result /= part;
    return result;
}

fs::path Config::get_logs_path(std::string_view filename) const { return ensure_dir(LOGS_DIR) / filename; }

fs::path Config::get_default_user_file_dialog_dir() const {
    for (const auto& candidate : {home_ / "Downloads", home_ / "Documents", home_}) {
        if (platform::is_directory(candidate)) return candidate;
    }
    // Returned as it stands, without being created here.
    return USER_DATA_DIR;
}

std::optional<fs::path> Config::get_public_build_config_override_path() const { return public_build_config_override_; }

void install(std::shared_ptr<const Config> config) {
    std::shared_ptr<const Config> expected;
    // The exchange succeeds only while the slot is null, so of two competing calls one wins and
    // the other throws, leaving the first configuration in place. A null argument is refused
    // before the slot is touched.
    if (!config || !g_current.compare_exchange_strong(expected, std::move(config))) {
        throw std::logic_error("the configuration is installed once, at start-up");
    }
}

// Throws when nothing is installed yet, so code that runs too early fails at once instead of
// working with default values.
const Config& current() {
    auto config = g_current.load();
    if (!config) throw std::logic_error("the configuration is read before start-up installed it");
    // Installed once and never replaced: the object lives for the rest of the process.
    return *config;
}

bool is_installed() { return static_cast<bool>(g_current.load()); }

}  // namespace quelvar::config
