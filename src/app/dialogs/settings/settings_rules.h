#pragma once
// What the settings dialog edits and decides, as plain values: the edited state filled from the
// settings file and the application, the scale presets, the sound row, the list-mode change and
// the record that Apply stores. No widgets and no hub here; the presenter applies the answers.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::app::settings_dialog {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::array<std::string_view, 3> WEATHER_MODES = {"default", "pure", "pure_lcs"};
inline constexpr std::array<std::string_view, 3> WHITELIST_MODES = {"default", "default_plus", "custom"};

// The presets that fit a monitor whose largest fitting scale is `max_fit` (0.01 of tolerance),
// in preset order; the smallest preset alone when none fits.
std::vector<std::string> available_scale_presets(double max_fit);
// The factor of a preset name; none for a name that is no preset.
std::optional<double> scale_preset_factor(std::string_view name);
// The translation key of a preset's caption.
std::string scale_preset_key(std::string_view name);

// The filter menu's values: the installed filters, then the saved ones no longer installed.
std::vector<std::string> ppfilter_values(const std::vector<std::string>& installed, const ordered_json& saved_filters);

struct PerMode {
    std::string default_mode, pure, pure_lcs;
    std::string& operator[](std::string_view mode);
    const std::string& operator[](std::string_view mode) const;
};

struct EditedState {
    PerMode ppfilter_by_weather_mode;
    std::vector<std::string> ppfilter_values;
    std::vector<std::string> available_presets;
    std::string initial_scale_preset = "Normal";
    std::string scale_preset = "Normal";
    int sound_volume = 100;
    int last_non_zero_volume = 100;
    bool user_spin_preference = true;
    bool spin_sounds_shown = true;  // what the switch shows: off while muted
    std::string selected_whitelist_mode = "default";
    bool custom_track_limits_pref = true;
    bool custom_ai_courtesy_pref = true;
    bool track_limits = true;
    bool ai_courtesy = true;
    bool isolate_ai_mods = true;

    bool scale_block_shown() const { return available_presets.size() > 1; }
    bool restart_shown() const { return scale_preset != initial_scale_preset; }
};

struct EditedStateInputs {
    ordered_json settings = ordered_json::object();  // the settings file, read anew and normalised
    std::string whitelist_mode = "default";           // the application's list mode in force
    std::vector<std::string> installed_filters;
    double max_fit_scale = 3.0;
};
EditedState edited_state(const EditedStateInputs& inputs);

// A weather mode the dialog knows, else "default".
std::string known_weather_mode(std::string_view mode);

// The custom-list rules follow their switches only while the custom list is selected; a new
// list mode forces both on outside the custom list and brings the kept choices back inside it.
void set_track_limits(EditedState& state, bool on);
void set_ai_courtesy(EditedState& state, bool on);
void select_whitelist_mode(EditedState& state, std::string_view mode);

// The sound row. Volume 0 is all sounds off; the player's spin choice survives it.
void toggle_mute(EditedState& state);
void set_volume_from_slider(EditedState& state, double value);
void toggle_spin_sounds(EditedState& state, bool on);
struct SoundLook {
    bool muted = false;
    bool switch_enabled = true;
    bool switch_checked = true;
    std::string switch_text_colour;  // a theme token; empty while muted (the disabled look)
    bool operator==(const SoundLook&) const = default;
};
SoundLook sound_look(const EditedState& state);

// Apply: the record to store from the edited state over the base record (the settings file
// normalised anew), or the refusal when the custom list is selected but missing.
struct ApplyContext {
    std::string locale;          // normalised, in force
    std::string weather_mode;    // in force
    std::string ppfilter_shown;  // the filter menu's value
    bool custom_list_exists = false;
};
struct ApplyRecord {
    std::optional<ordered_json> record;  // none: refused, nothing stored
};
ApplyRecord apply_settings_record(EditedState& state, const ordered_json& base, const ApplyContext& context);

// A list-mode pick in the content section.
enum class ListModeStep {
    nothing,         // the mode already selected
    pending_custom,  // the custom list does not exist yet: selected in the dialog only
    store,           // stored at once, after the question when `ask`
};
struct ListModeDecision {
    ListModeStep step = ListModeStep::nothing;
    bool warn_missing = false;  // the custom list was made once and is gone
    bool ask = false;           // runs would be abandoned: the player confirms first
    bool operator==(const ListModeDecision&) const = default;
};
struct ListModeInputs {
    std::string mode;           // picked
    std::string selected;       // the dialog's
    std::string app_mode;       // the application's, stored
    bool custom_exists = false;
    bool created_once = false;
    bool has_runs = false;
};
ListModeDecision decide_list_mode(const ListModeInputs& inputs);

// Create or update of the custom list.
enum class SyncStep { blocked_coop, ask, run };
SyncStep decide_sync(bool coop_session_active, bool has_runs);

// The runs named in the abandon question, one "• " line each.
std::string run_list_text(const std::vector<std::string>& labels);

// The content section as it shows.
struct RuleSwitchLook {
    bool checked = true;
    bool enabled = false;
    std::string on_colour;
    std::string tooltip_key;
    bool operator==(const RuleSwitchLook&) const = default;
};
struct ContentLook {
    bool create_update_shown = false;
    std::string create_update_key;
    bool open_folder_shown = false;
    RuleSwitchLook track_limits;
    RuleSwitchLook ai_courtesy;
    bool operator==(const ContentLook&) const = default;
};
ContentLook content_look(const EditedState& state, bool custom_exists);

}  // namespace quelvar::app::settings_dialog
