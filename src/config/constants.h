#pragma once
// Process-wide constants and the vocabularies every mode shares: presets, spin modes,
// preview slots, content-list modes, locales, content packs, limits and file names.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::config {

inline constexpr std::string_view VERSION = "v0.9.5";
inline constexpr std::string_view APP_USER_MODEL_ID = "Quelvar.CareerCompanion.Desktop";
inline constexpr bool COMPETITION_MODE_ENABLED = QUELVAR_COMPETITION_MODE_ENABLED;
inline constexpr std::string_view ASSETTO_CORSA_STEAM_APP_ID = "244210";

inline constexpr std::array<std::string_view, 3> PRESET_IDS = {"beginner", "amateur", "pro"};
inline constexpr std::string_view DEFAULT_SEASON_ID = "default";

struct SpinMode {
    std::string_view key;
    int max_spins;
    std::string_view text_key;
};
inline constexpr std::array<SpinMode, 3> SPIN_MODES = {{
    {"single", 1, "spin_mode_single"},
    {"triple", 3, "spin_mode_triple"},
    {"joker", 3, "spin_mode_joker"},
}};
// The spin mode of that key, or nullptr when the key is not a spin mode.
const SpinMode* find_spin_mode(std::string_view key);
inline constexpr std::string_view DEFAULT_SPIN_MODE = "triple";

inline constexpr std::array<std::string_view, 4> PREVIEW_SLOT_ORDER = {"Time", "Weather", "Track", "Car"};
// The main menu's mode buttons, top to bottom. The competition has no button: the tab bar leads
// to it.
inline constexpr std::array<std::string_view, 5> MAIN_MENU_MODE_IDS = {"academy", "tournament", "high_stakes",
                                                                       "knockout", "achievements"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PREVIEW_SLOT_KEYS = {{
    {"Time", "sun"},
    {"Weather", "weather"},
    {"Track", "track"},
    {"Car", "car"},
}};
inline constexpr std::array<std::string_view, 3> WHITELIST_MODES = {"default", "default_plus", "custom"};
inline constexpr int LEADERBOARD_LIMIT = 25;
inline constexpr int HISTORY_ROWS_LIMIT = 16;

inline constexpr std::string_view DEFAULT_PLAYER_NAME = "Player 1";
inline constexpr std::string_view DEFAULT_AVATAR_ID = "avatar_01";
inline constexpr std::string_view YOUTUBE_ICON_SLOT_ID = "youtube_icon_slot";
inline constexpr int MAX_NICKNAME_LENGTH = 30;
inline constexpr std::string_view DEFAULT_LOCALE = "en";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> SUPPORTED_LOCALES = {{
    {"en", "English"},
    {"cs", "Čeština"},
    {"de", "Deutsch"},
    {"es", "Español"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"hu", "Magyar"},
    {"pl", "Polski"},
    {"pt", "Português"},
    {"ru", "Русский"},
    {"tr", "Türkçe"},
    {"uk", "Українська"},
}};
inline constexpr std::array<std::pair<std::string_view, double>, 3> UI_SCALE_PRESETS = {{
    {"Normal", 1.0},
    {"Large", 1.25},
    {"XL", 1.6},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> DLC_LABELS = {{
    {"DLC1", "DREAM PACK 1"},
    {"DLC2", "DREAM PACK 2"},
    {"DLC3", "DREAM PACK 3"},
    {"DLC4", "JAPANESE PACK"},
    {"DLC5", "RED PACK"},
    {"DLC6", "TRIPL3 PACK"},
    {"DLC7", "PORSCHE PACK 1"},
    {"DLC8", "PORSCHE PACK 2"},
    {"DLC9", "PORSCHE PACK 3"},
    {"DLC10", "READY TO RACE PACK"},
    {"DLC11", "FERRARI 70TH ANNIVERSARY PACK"},
}};

inline constexpr std::string_view WHITELIST_FILE = "whitelist.csv";
inline constexpr std::string_view WHITELIST_PLUS_FILE = "whitelist_plus.csv";
inline constexpr std::string_view CUSTOM_WHITELIST_FILE = "user_content/custom_whitelist.csv";
inline constexpr std::string_view BALANCE_SETTINGS_FILE = "balance_settings.json";
inline constexpr std::string_view CONTENT_RULES_FILE = "content_rules.json";
inline constexpr std::string_view TRACK_LIMITS_OVERRIDES_FILE = "track_limits_overrides.json";
inline constexpr std::string_view PUBLIC_BUILD_CONFIG_FILE = "public_build_config.json";
inline constexpr std::string_view LOCALIZATION_FILE = "localization.json";
inline constexpr std::string_view GACHA_COMMENTS_FILE = "gacha_comments.json";
inline constexpr std::string_view PROGRESS_FILE = "tournament_progress.qvsave";
inline constexpr std::string_view LOCAL_PROFILE_FILE = "local_profile.json";
// A profile is a few hundred bytes; anything past this is not one and is not read into memory.
// Every writer of the file keeps within it.
inline constexpr std::uintmax_t MAX_LOCAL_PROFILE_BYTES = 4ull * 1024 * 1024;
inline constexpr std::string_view LOCAL_GRANTS_FILE = "local_grants.qvsave";
inline constexpr std::string_view LEADERBOARD_FILE = "leaderboard.json";
inline constexpr std::string_view TRUSTED_CHANNELS_FILE = "trusted_channels.json";
inline constexpr std::string_view COMPETITION_DRAFT_FILE = "competition_submission_draft.json";
inline constexpr std::string_view PIPELINE_STATE_FILE = "pipeline_state.dat";
inline constexpr std::string_view APP_SETTINGS_FILE = "app_settings.json";
inline constexpr std::string_view LOG_FILE = "quelvar.log";

// The custom content list is available only when this environment flag allows it
// (unset means allowed; "1", "true" or "yes" in any case, blanks around it allowed).
bool custom_whitelist_feature_enabled(const char* env_value);

// A new, empty local leaderboard document; no two calls share a list or map.
nlohmann::ordered_json get_default_leaderboard_data();

}  // namespace quelvar::config
