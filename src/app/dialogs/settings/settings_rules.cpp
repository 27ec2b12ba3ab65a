/*
 * Holds the decisions behind the settings dialog as plain functions on values, with no widget,
 * file or hub call. edited_state turns the settings JSON into an EditedState, the setters change
 * it, the look functions derive what to display, and apply_settings_record turns it back into
 * JSON. Preferences are kept apart from the switch values shown, so muting or leaving the custom
 * list hides a preference without losing it. Facts such as whether the list file exists come in as
 * arguments, and the caller carries out the decisions returned.
 */
#include "app/dialogs/settings/settings_rules.h"

#include <algorithm>
#include <cmath>

#include "app/shell/app_settings.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::settings_dialog {

namespace settings_rules {

// Serves two purposes: slack when testing whether a preset fits, and the distance within which a
// saved factor is taken for a preset. A saved 1.004 therefore still matches a factor of 1.0.
constexpr double SCALE_TOLERANCE = 0.01;

// A missing key counts as on, so a settings file that never held the switch starts with it
// enabled. A key that is present is judged by its value.
bool flag(const ordered_json& settings, std::string_view key) {
    const auto found = settings.find(std::string(key));
    return found == settings.end() ? true : values::is_truthy(*found);
}

std::string trimmed_text(const ordered_json& value) {
    // Null is caught first, so that it reads as no filter and not as some text form of null.
    if (value.is_null()) return {};
    return values::trim(values::to_text(value));
}

// Outside the custom list both rules show as on, whatever the user prefers. With a preference of
// off, the default mode shows on, and selecting the custom list brings back off.
void sync_rule_switches(EditedState& state) {
    const bool custom = config::is_custom_whitelist(state.selected_whitelist_mode);
    state.track_limits = custom ? state.custom_track_limits_pref : true;
    state.ai_courtesy = custom ? state.custom_ai_courtesy_pref : true;
}

void refresh_spin_switch(EditedState& state) {
    state.spin_sounds_shown = state.sound_volume > 0 && state.user_spin_preference;
}

RuleSwitchLook rule_look(bool custom, bool checked, std::string_view custom_key, std::string_view disabled_key) {
    RuleSwitchLook look;
    look.checked = checked;
    look.enabled = custom;
    look.on_colour = std::string(custom ? ui::theme::INFO : ui::theme::BTN_BLUE);
    look.tooltip_key = std::string(custom ? custom_key : disabled_key);
    return look;
}

}  // namespace settings_rules

// A name other than the two tested lands on default_mode, so the lookup cannot fail, but a write
// under an unknown name replaces the default mode's entry.
std::string& PerMode::operator[](std::string_view mode) {
    if (mode == "pure") return pure;
    if (mode == "pure_lcs") return pure_lcs;
    return default_mode;
}
const std::string& PerMode::operator[](std::string_view mode) const {
    // The other overload only picks a member and writes nothing, so dropping const for the call
    // modifies nothing, and the result is const again.
    return const_cast<PerMode&>(*this)[mode];
}

// The result is never empty, and edited_state relies on that when it takes the last element.
std::vector<std::string> available_scale_presets(double max_fit) {
    std::vector<std::string> names;
    for (const auto& [name, factor] : config::UI_SCALE_PRESETS) {
        // With max_fit 1.245 the limit is 1.255, so a preset of factor 1.25 is still offered.
        if (factor <= max_fit + settings_rules::SCALE_TOLERANCE) names.emplace_back(name);
    }
    // On a screen too small for every preset the one with the lowest factor is offered anyway.
    if (names.empty()) {
        const auto smallest = std::min_element(config::UI_SCALE_PRESETS.begin(), config::UI_SCALE_PRESETS.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
        names.emplace_back(smallest->first);
    }
    return names;
}

std::optional<double> scale_preset_factor(std::string_view name) {
    for (const auto& [preset, factor] : config::UI_SCALE_PRESETS) {
        if (preset == name) return factor;
    }
    return std::nullopt;
}

std::string scale_preset_key(std::string_view name) {
    if (name == "Large") return "settings_ui_scale_large";
    if (name == "XL") return "settings_ui_scale_xl";
    return "settings_ui_scale_normal";
}

// Installed filters come first in their own order, then saved names not among them, so a saved
// choice stays selectable. Installed A and B with saved " C " and "A" give A, B, C.
std::vector<std::string> ppfilter_values(const std::vector<std::string>& installed, const ordered_json& saved_filters) {
    std::vector<std::string> out = installed;
    if (!saved_filters.is_object()) return out;
    for (const auto& [mode, value] : saved_filters.items()) {
        const std::string name = settings_rules::trimmed_text(value);
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

std::string known_weather_mode(std::string_view mode) {
    for (const std::string_view known : WEATHER_MODES) {
        if (known == mode) return std::string(known);
    }
    return "default";
}

// Reads defensively: a value that is missing or of the wrong type falls back to a default instead
// of failing the dialog.
EditedState edited_state(const EditedStateInputs& inputs) {
    const ordered_json& settings = inputs.settings;
    EditedState state;

    // The key is tested before it is read, because indexing a const JSON object with a missing key
    // is not allowed.
    const ordered_json saved_filters = settings.contains("weather_mode_ppfilters") &&
                                               settings["weather_mode_ppfilters"].is_object()
                                           ? settings["weather_mode_ppfilters"]
                                           : ordered_json::object();
    state.ppfilter_values = ppfilter_values(inputs.installed_filters, saved_filters);
    // A mode without a filter of its own takes the first one saved for any mode.
    std::string seed;
    // Stops at the first name that is not blank. With "" saved for default and "X" for pure, the
    // seed is "X", and default and pure_lcs both receive it.
    for (const auto& [mode, value] : saved_filters.items()) {
        seed = settings_rules::trimmed_text(value);
        if (!seed.empty()) break;
    }
    for (const std::string_view mode : WEATHER_MODES) {
        const std::string own = saved_filters.contains(std::string(mode))
                                    ? settings_rules::trimmed_text(saved_filters[std::string(mode)])
                                    : std::string();
        state.ppfilter_by_weather_mode[mode] = own.empty() ? seed : own;
    }

    const double saved_scale =
        settings.contains("ui_scale") ? values::to_finite_real(settings["ui_scale"]).value_or(1.0) : 1.0;
    state.available_presets = available_scale_presets(inputs.max_fit_scale);
    std::string initial = "Normal";
    // Without a close match the choice stays "Normal".
    for (const auto& [name, factor] : config::UI_SCALE_PRESETS) {
        if (std::abs(factor - saved_scale) < settings_rules::SCALE_TOLERANCE) {
            initial = std::string(name);
            break;
        }
    }
    // The saved preset may no longer fit this screen; the last one that does, in table order,
    // replaces it.
    if (std::find(state.available_presets.begin(), state.available_presets.end(), initial) ==
        state.available_presets.end())
        initial = state.available_presets.back();
    state.initial_scale_preset = state.scale_preset = initial;

    const bool all_enabled = settings_rules::flag(settings, "all_sounds_enabled");
    // The on/off flag only supplies a starting value. A readable sound_volume overrides it: flag
    // off with a volume of "35" gives 35, while a boolean or null volume leaves 0.
    std::int64_t volume = all_enabled ? 100 : 0;
    if (settings.contains("sound_volume")) {
        const ordered_json& raw = settings["sound_volume"];
        const std::optional<std::int64_t> read = raw.is_string() ? values::parse_int(raw.get<std::string>())
                                                                  : (raw.is_number() ? values::to_int(raw)
                                                                                     : std::nullopt);
        if (read) volume = *read;
    }
    // Clamped while still 64 bits wide, so a huge number becomes 100 instead of wrapping when
    // narrowed to int.
    state.sound_volume = static_cast<int>(std::clamp<std::int64_t>(volume, 0, 100));
    // Starting muted leaves no earlier volume to return to, so unmuting goes to 100.
    state.last_non_zero_volume = state.sound_volume > 0 ? state.sound_volume : 100;
    state.user_spin_preference = settings_rules::flag(settings, "spin_sounds_enabled");
    settings_rules::refresh_spin_switch(state);

    state.selected_whitelist_mode = inputs.whitelist_mode;
    state.custom_track_limits_pref = settings_rules::flag(settings, "custom_track_limits");
    state.custom_ai_courtesy_pref = settings_rules::flag(settings, "custom_ai_courtesy");
    // Needs the mode and both preferences set above, since it derives the shown switches from
    // them.
    settings_rules::sync_rule_switches(state);
    state.isolate_ai_mods = settings_rules::flag(settings, "isolate_conflicting_ai_mods");
    return state;
}

// The preference follows only while the custom list is selected; otherwise just the shown value
// changes, and the next mode selection recomputes it.
void set_track_limits(EditedState& state, bool on) {
    state.track_limits = on;
    if (config::is_custom_whitelist(state.selected_whitelist_mode)) state.custom_track_limits_pref = on;
}

void set_ai_courtesy(EditedState& state, bool on) {
    state.ai_courtesy = on;
    if (config::is_custom_whitelist(state.selected_whitelist_mode)) state.custom_ai_courtesy_pref = on;
}

// Changing the mode field directly would leave the two rule switches showing values of the old
// mode.
void select_whitelist_mode(EditedState& state, std::string_view mode) {
    state.selected_whitelist_mode = std::string(mode);
    settings_rules::sync_rule_switches(state);
}

// From 35 the first call stores 35 and sets 0, and the second one returns to 35. The spin
// preference is untouched, so its switch comes back as well.
void toggle_mute(EditedState& state) {
    if (state.sound_volume > 0) {
        state.last_non_zero_volume = state.sound_volume;
        state.sound_volume = 0;
    } else {
        state.sound_volume = state.last_non_zero_volume > 0 ? state.last_non_zero_volume : 100;
    }
    settings_rules::refresh_spin_switch(state);
}

void set_volume_from_slider(EditedState& state, double value) {
    // Halves go to the even neighbour: 42.5 becomes 42 and 43.5 becomes 44. Infinity and NaN
    // become 0, and the clamp comes before the cast because converting an out-of-range double to
    // int is undefined.
    const double rounded = std::isfinite(value) ? values::round_half_even(value) : 0.0;
    state.sound_volume = static_cast<int>(std::clamp(rounded, 0.0, 100.0));
    // Dragging to 0 does not overwrite the remembered volume, so unmuting can restore it.
    if (state.sound_volume > 0) state.last_non_zero_volume = state.sound_volume;
    settings_rules::refresh_spin_switch(state);
}

void toggle_spin_sounds(EditedState& state, bool on) {
    // A muted row's switch is disabled: nothing it reports counts.
    if (state.sound_volume > 0) state.user_spin_preference = on;
    settings_rules::refresh_spin_switch(state);
}

SoundLook sound_look(const EditedState& state) {
    SoundLook look;
    look.muted = state.sound_volume <= 0;
    look.switch_enabled = !look.muted;
    look.switch_checked = !look.muted && state.user_spin_preference;
    if (!look.muted)
        look.switch_text_colour = std::string(look.switch_checked ? ui::theme::TEXT : ui::theme::DISABLED_TEXT);
    return look;
}

// Starts from a copy of the base, so keys the dialog knows nothing about are kept. The state is
// updated as well, even when no record comes out.
ApplyRecord apply_settings_record(EditedState& state, const ordered_json& base, const ApplyContext& context) {
    ApplyRecord out;
    ordered_json record = base.is_object() ? base : ordered_json::object();
    record["locale"] = context.locale;

    state.ppfilter_by_weather_mode[known_weather_mode(context.weather_mode)] = values::trim(context.ppfilter_shown);
    ordered_json filters = ordered_json::object();
    for (const std::string_view mode : WEATHER_MODES)
        filters[std::string(mode)] = state.ppfilter_by_weather_mode[mode];
    record["weather_mode_ppfilters"] = settings::normalize_weather_mode_ppfilters(filters, "", "");

    // When the scale choice was not on show, a saved factor stays as it is.
    if (state.scale_block_shown()) record["ui_scale"] = scale_preset_factor(state.scale_preset).value_or(1.0);

    // The flag is derived from the volume, so the two cannot contradict each other. The spin
    // preference is saved rather than the shown switch: muted with the preference on stores 0,
    // false and true.
    record["sound_volume"] = state.sound_volume;
    record["all_sounds_enabled"] = state.sound_volume > 0;
    record["spin_sounds_enabled"] = state.user_spin_preference;

    const bool custom = config::is_custom_whitelist(state.selected_whitelist_mode);
    // Leaves the record empty, which tells the caller to save nothing at all, not even the other
    // edits.
    if (custom && !context.custom_list_exists) return out;
    record["whitelist_mode"] = state.selected_whitelist_mode;
    // Outside the custom list the shown values are forced on, so the preferences are written
    // instead; otherwise an off setting would be lost.
    record["custom_track_limits"] = custom ? state.track_limits : state.custom_track_limits_pref;
    record["custom_ai_courtesy"] = custom ? state.ai_courtesy : state.custom_ai_courtesy_pref;
    record["isolate_conflicting_ai_mods"] = state.isolate_ai_mods;
    out.record = std::move(record);
    return out;
}

ListModeDecision decide_list_mode(const ListModeInputs& in) {
    ListModeDecision decision;
    if (in.mode == in.selected) return decision;
    if (config::is_custom_whitelist(in.mode) && !in.custom_exists) {
        decision.step = ListModeStep::pending_custom;
        // Warns only if a list was built before and has disappeared. Someone who never made one
        // just gets the create button.
        decision.warn_missing = in.created_once;
        return decision;
    }
    decision.step = ListModeStep::store;
    // Compares with the application's mode, not the dialog's. Going back from a pending "custom"
    // to a "default" still in force asks nothing, even with runs active.
    decision.ask = in.mode != in.app_mode && in.has_runs;
    return decision;
}

SyncStep decide_sync(bool coop_session_active, bool has_runs) {
    // The co-op block outranks the question about runs.
    if (coop_session_active) return SyncStep::blocked_coop;
    return has_runs ? SyncStep::ask : SyncStep::run;
}

std::string run_list_text(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels) {
        // The break goes between entries only, so the text has no trailing newline, and an empty
        // list gives an empty text.
        if (!text.empty()) text += '\n';
        text += "\u2022 " + label;
    }
    return text;
}

ContentLook content_look(const EditedState& state, bool custom_exists) {
    const bool custom = config::is_custom_whitelist(state.selected_whitelist_mode);
    ContentLook look;
    look.create_update_shown = custom;
    // Chosen even while the button is hidden; opening the folder needs both the custom mode and an
    // existing file.
    look.create_update_key = custom_exists ? "btn_update_whitelist" : "btn_create_whitelist";
    look.open_folder_shown = custom && custom_exists;
    look.track_limits = settings_rules::rule_look(custom, state.track_limits, "settings_custom_track_limits_tooltip",
                                                  "settings_custom_track_limits_disabled_tooltip");
    look.ai_courtesy = settings_rules::rule_look(custom, state.ai_courtesy, "settings_custom_ai_courtesy_tooltip",
                                                 "settings_custom_ai_courtesy_disabled_tooltip");
    return look;
}

}  // namespace quelvar::app::settings_dialog
