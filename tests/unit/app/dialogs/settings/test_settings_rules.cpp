// The settings dialog's decisions without widgets: the edited state from the stored settings,
// the presets that fit, the sound row, the record Apply stores, the list-mode change and the
// filter menu's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/settings/settings_rules.h"
#include "app/shell/app_settings.h"
#include "fixtures/temp_dir.h"
#include "services/race_config/weather_overrides.h"

namespace test_settings_rules {

using nlohmann::ordered_json;
using namespace quelvar::app::settings_dialog;
namespace settings = quelvar::app::settings;

// The state a dialog opens with over this stored file (already parsed), as the hub fills it.
EditedState opened(const ordered_json& raw, std::string whitelist_mode = "default", double max_fit = 3.0,
                   std::vector<std::string> installed = {}) {
    // The raw map goes through the normaliser first, as a stored file would, so a test can name
    // only the keys it cares about and the rest arrive filled with defaults.
    settings::NormalizeInputs normalize;
    // A fixed locale whatever the raw map holds, so no expectation depends on the language of the
    // machine running the test.
    normalize.normalize_locale = [](const ordered_json&) { return std::string("en"); };
    EditedStateInputs inputs;
    inputs.settings = settings::normalize_app_settings(raw, normalize);
    inputs.whitelist_mode = std::move(whitelist_mode);
    inputs.installed_filters = std::move(installed);
    // The default of 3.0 leaves room for all three scale presets; tests pass a smaller value to
    // make presets drop out.
    inputs.max_fit_scale = max_fit;
    return edited_state(inputs);
}

TEST(SettingsEditedState, NoFileGivesTheDefaults) {
    const EditedState state = opened(ordered_json::object(), "default", 3.0, {"bloom", "natural"});
    EXPECT_EQ(state.ppfilter_by_weather_mode["default"], "");
    EXPECT_EQ(state.ppfilter_by_weather_mode["pure_lcs"], "");
    EXPECT_EQ(state.ppfilter_values, (std::vector<std::string>{"bloom", "natural"}));
    EXPECT_EQ(state.sound_volume, 100);
    EXPECT_EQ(state.last_non_zero_volume, 100);
    EXPECT_TRUE(state.spin_sounds_shown);
    EXPECT_TRUE(state.custom_track_limits_pref);
    EXPECT_TRUE(state.custom_ai_courtesy_pref);
    EXPECT_TRUE(state.isolate_ai_mods);
    EXPECT_EQ(state.scale_preset, "Normal");
    EXPECT_FALSE(state.restart_shown());
}

TEST(SettingsEditedState, SavedFiltersSeedTheEmptyModesAndStayOfferedWhenNotInstalled) {
    // Neither "default" nor "pure" is installed here. They follow the installed "bloom" in the
    // list, so a saved choice can still be shown and picked although its file is gone.
    const EditedState saved = opened({{"weather_mode_ppfilters", {{"default", "default"}, {"pure", "pure"}}}}, "default",
                                     3.0, {"bloom"});
    EXPECT_EQ(saved.ppfilter_values, (std::vector<std::string>{"bloom", "default", "pure"}));

    // Only "pure" names a filter in the raw map; the normaliser fills the others with their
    // defaults, so the seeding shows on a map that reaches the dialog unnormalised.
    EditedStateInputs inputs;
    // A filter of blanks counts as none, and names are trimmed: " cinematic " becomes "cinematic",
    // then fills both the blank "default" and the absent "pure_lcs".
    inputs.settings = {{"weather_mode_ppfilters", {{"default", " "}, {"pure", " cinematic "}}}};
    const EditedState seeded = edited_state(inputs);
    EXPECT_EQ(seeded.ppfilter_by_weather_mode["default"], "cinematic");
    EXPECT_EQ(seeded.ppfilter_by_weather_mode["pure"], "cinematic");
    EXPECT_EQ(seeded.ppfilter_by_weather_mode["pure_lcs"], "cinematic");
}

TEST(SettingsEditedState, SavedScalePicksItsPreset) {
    struct Case {
        ordered_json ui_scale;
        double max_fit;
        const char* preset;
    };
    // A saved scale must lie close to a preset's value: 1.255 is 0.005 away from 1.25 and still
    // counts as Large, while 1.26 and 1.24, both 0.01 away, fall back to Normal rather than to the
    // nearest preset. A 1.6 that does not fit a limit of 1.3 drops to Large, the biggest preset
    // that does. Text and null give Normal.
    const std::vector<Case> cases = {
        {1.255, 3.0, "Large"}, {1.26, 3.0, "Normal"}, {1.24, 3.0, "Normal"}, {"abc", 3.0, "Normal"},
        {1.6, 1.3, "Large"},   {1.6, 3.0, "XL"},      {nullptr, 3.0, "Normal"},
    };
    for (const Case& c : cases) {
        const EditedState state = opened({{"ui_scale", c.ui_scale}}, "default", c.max_fit);
        EXPECT_EQ(state.scale_preset, c.preset) << c.ui_scale.dump() << " at " << c.max_fit;
        // The opening preset is the one picked after fitting, not the raw stored number, so a 1.6
        // reduced to Large by the monitor does not by itself count as a change that asks for a
        // restart.
        EXPECT_EQ(state.initial_scale_preset, c.preset);
    }
}

TEST(SettingsEditedState, SavedVolumeAndSounds) {
    struct Case {
        ordered_json raw;
        int volume;
        int last_non_zero;
        bool switch_shown;
        bool preference;
    };
    // Volumes are clamped to 0 to 100, so 250 opens at 100 and -5 at 0. A volume of 0 still leaves
    // 100 as the last non-zero one, which gives unmuting a level to return to. At 0 the spin
    // switch shows off, while the stored preference is kept apart and stays as it was.
    const std::vector<Case> cases = {
        {{{"sound_volume", 250}}, 100, 100, true, true},
        {{{"sound_volume", -5}}, 0, 100, false, true},
        {{{"sound_volume", 0}, {"spin_sounds_enabled", true}}, 0, 100, false, true},
        {{{"sound_volume", 0}, {"spin_sounds_enabled", false}}, 0, 100, false, false},
        {{{"all_sounds_enabled", false}}, 0, 100, false, true},
        // Only the volume decides: all sounds off with a volume of 50 opens at 50, sounding.
        {{{"all_sounds_enabled", false}, {"sound_volume", 50}}, 50, 50, true, true},
    };
    for (const Case& c : cases) {
        const EditedState state = opened(c.raw);
        EXPECT_EQ(state.sound_volume, c.volume) << c.raw.dump();
        EXPECT_EQ(state.last_non_zero_volume, c.last_non_zero) << c.raw.dump();
        EXPECT_EQ(state.spin_sounds_shown, c.switch_shown) << c.raw.dump();
        EXPECT_EQ(state.user_spin_preference, c.preference) << c.raw.dump();
    }
}

TEST(SettingsEditedState, RuleSwitchesFollowOnlyWhileTheCustomListIsSelected) {
    // Two values are held for each rule: the switch as shown, which is on under a standard list,
    // and the custom list's own choice, which keeps the stored false in the background.
    EditedState state = opened({{"custom_track_limits", false}}, "default");
    EXPECT_TRUE(state.track_limits);
    EXPECT_FALSE(state.custom_track_limits_pref);
    set_track_limits(state, true);
    EXPECT_FALSE(state.custom_track_limits_pref) << "a write outside the custom list changed the choice";

    // The mode name is accepted with surrounding blanks and in any letter case, so " Custom "
    // selects the custom list.
    select_whitelist_mode(state, " Custom ");
    EXPECT_FALSE(state.track_limits) << "the kept choice comes back with the custom list";
    set_track_limits(state, true);
    EXPECT_TRUE(state.custom_track_limits_pref);
    set_track_limits(state, false);
    EXPECT_FALSE(state.custom_track_limits_pref);
    // This has to come before the mode changes: only while the custom list is selected does a
    // switch also record the choice. Leaving the list then turns both switches back on, and the
    // recorded false stays for the next return.
    set_ai_courtesy(state, false);
    select_whitelist_mode(state, "default_plus");
    EXPECT_TRUE(state.track_limits);
    EXPECT_TRUE(state.ai_courtesy);
    EXPECT_FALSE(state.custom_ai_courtesy_pref);
}

TEST(SettingsScale, PresetsThatFitTheMonitor) {
    using Names = std::vector<std::string>;
    // A preset is offered when the limit reaches its scale less a margin of about 0.01: 1.59 is
    // enough for XL at 1.6, and 1.24 for Large at 1.25, but 1.239 is not. Normal remains even at
    // 0.8, so the menu has an entry on a small monitor too.
    EXPECT_EQ(available_scale_presets(3.0), (Names{"Normal", "Large", "XL"}));
    EXPECT_EQ(available_scale_presets(1.59), (Names{"Normal", "Large", "XL"}));
    EXPECT_EQ(available_scale_presets(1.24), (Names{"Normal", "Large"}));
    EXPECT_EQ(available_scale_presets(1.239), (Names{"Normal"}));
    EXPECT_EQ(available_scale_presets(0.8), (Names{"Normal"}));
}

TEST(SettingsScale, RestartIsOfferedWhileThePickDiffersFromTheOpeningPreset) {
    EditedState state = opened({{"ui_scale", 1.25}});
    EXPECT_TRUE(state.scale_block_shown());
    state.scale_preset = "XL";
    EXPECT_TRUE(state.restart_shown());
    // Going back to the preset the dialog opened with withdraws the restart offer; the comparison
    // is with the opening preset, not with the previous pick.
    state.scale_preset = "Large";
    EXPECT_FALSE(state.restart_shown());
    // At 1.239 only Normal fits, and a choice of one is not shown.
    EXPECT_FALSE(opened({}, "default", 1.239).scale_block_shown());
}

TEST(SettingsSound, MuteSliderAndSpinSwitch) {
    EditedState state = opened({{"sound_volume", 70}, {"spin_sounds_enabled", false}});
    // Muting sets the volume to 0 but keeps 70 as the last non-zero volume, which the second
    // toggle puts back.
    toggle_mute(state);
    EXPECT_EQ(state.sound_volume, 0);
    EXPECT_EQ(sound_look(state), (SoundLook{true, false, false, ""}));
    toggle_mute(state);
    EXPECT_EQ(state.sound_volume, 70);
    EXPECT_EQ(sound_look(state), (SoundLook{false, true, false, "#666666"})) << "the spin choice survived muting";

    struct Slide {
        double value;
        int volume;
        bool muted;
    };
    // Halves round to the even neighbour, so 42.5 gives 42 and 43.5 gives 44; rounding halves up
    // would give 43 for the first. A slider at 0.4 rounds to 0 and therefore counts as muted,
    // since muted follows the rounded volume.
    for (const Slide s : std::vector<Slide>{{42.5, 42, false}, {43.5, 44, false}, {0.4, 0, true}, {100.0, 100, false}}) {
        set_volume_from_slider(state, s.value);
        EXPECT_EQ(state.sound_volume, s.volume) << s.value;
        EXPECT_EQ(sound_look(state).muted, s.muted) << s.value;
    }

    // Dragged down to 0: the mute button brings the last position above 0 back.
    for (const double value : {70.0, 30.0, 5.0, 0.0}) set_volume_from_slider(state, value);
    // Each step above 0 replaced the remembered volume, 70 then 30 then 5, and the final 0 did
    // not, so 5 comes back and not the 70 the drag began at.
    toggle_mute(state);
    EXPECT_EQ(state.sound_volume, 5);

    // At volume 50 the switch turned on; muted it does not record anything.
    set_volume_from_slider(state, 50);
    toggle_spin_sounds(state, true);
    EXPECT_TRUE(state.user_spin_preference);
    set_volume_from_slider(state, 0);
    // At volume 0 the call changes neither value: the preference stays true from the earlier
    // toggle, and the switch stays off because nothing sounds.
    toggle_spin_sounds(state, false);
    EXPECT_TRUE(state.user_spin_preference);
    EXPECT_FALSE(state.spin_sounds_shown);
}

TEST(SettingsApply, TheRecordToStore) {
    const ordered_json base = {{"locale", "en"}, {"ui_scale", 1.25}, {"slot_animation_durations", {{"Time", 900}}},
                               {"custom_whitelist_created_once", true}, {"weather_mode_ppfilters",
                                                                         {{"default", "a"}, {"pure", "b"}, {"pure_lcs", "c"}}}};
    // In order: the locale to store, the weather mode in force, the filter text as shown, and
    // whether the custom list exists.
    ApplyContext context{"de", "pure", "  soft  ", true};

    // Volume 0 with the spin choice on.
    EditedState muted = opened(base);
    toggle_mute(muted);
    // The result holds an optional record, empty when Apply is refused. Here volume 0 makes
    // all_sounds_enabled false, while spin_sounds_enabled takes the user's preference and not the
    // switch, which shows off when muted; otherwise a muted Apply would lose the choice.
    const ordered_json stored = *apply_settings_record(muted, base, context).record;
    EXPECT_EQ(stored["sound_volume"], 0);
    EXPECT_EQ(stored["all_sounds_enabled"], false);
    EXPECT_EQ(stored["spin_sounds_enabled"], true);
    EXPECT_EQ(stored["locale"], "de");
    // The filter shown is stored trimmed for the mode in force only.
    EXPECT_EQ(stored["weather_mode_ppfilters"],
              (ordered_json{{"default", "a"}, {"pure", "soft"}, {"pure_lcs", "c"}}));
    // Keys the dialog does not edit are carried over from the base record, so Apply does not wipe
    // what other parts of the settings hold.
    EXPECT_EQ(stored["slot_animation_durations"], base["slot_animation_durations"]);
    EXPECT_EQ(stored["custom_whitelist_created_once"], true);

    // The scale block hidden: the stored scale stays whatever the pick says.
    EditedState one_preset = opened(base, "default", 1.0);
    one_preset.scale_preset = "XL";
    EXPECT_EQ(apply_settings_record(one_preset, base, context).record->at("ui_scale"), 1.25);
    // Shown with a name that is no preset: 1.0.
    EditedState odd = opened(base);
    odd.scale_preset = "Huge";
    EXPECT_EQ(apply_settings_record(odd, base, context).record->at("ui_scale"), 1.0);

    // Outside the custom list the kept preferences are stored, not the switches.
    EditedState standard = opened({{"custom_track_limits", false}, {"custom_ai_courtesy", false}}, "default");
    // The base has neither custom key, so both false values can only come from the state's kept
    // preferences; the switches themselves show on under the default list.
    const ordered_json plain = *apply_settings_record(standard, base, context).record;
    EXPECT_EQ(plain["custom_track_limits"], false);
    EXPECT_EQ(plain["custom_ai_courtesy"], false);
    EXPECT_EQ(plain["whitelist_mode"], "default");

    // The custom list selected but missing: refused.
    EditedState pending = opened(base, "default");
    select_whitelist_mode(pending, "custom");
    EXPECT_FALSE(apply_settings_record(pending, base, {"en", "default", "", false}).record.has_value());
    // Works as a recorded choice because the custom list is already selected in this state; before
    // the selection the same call would leave the preference alone.
    set_track_limits(pending, false);
    const ordered_json custom = *apply_settings_record(pending, base, {"en", "default", "", true}).record;
    EXPECT_EQ(custom["whitelist_mode"], "custom");
    EXPECT_EQ(custom["custom_track_limits"], false);
}

TEST(SettingsListMode, Decisions) {
    struct Case {
        const char* what;
        ListModeInputs in;
        ListModeDecision out;
    };
    // The three modes are the one picked, the one selected until now and the stored one; the flags
    // say whether the custom list exists, whether it was ever made and whether runs are affected.
    // A missing custom list stays pending and stores nothing. The last output is set only for a
    // real change with runs: going back to the stored "default" leaves it false although the runs
    // flag is true.
    const std::vector<Case> cases = {
        {"the same mode", {"default", "default", "default", true, true, true}, {ListModeStep::nothing, false, false}},
        {"custom pending, never made", {"custom", "default", "default", false, false, true},
         {ListModeStep::pending_custom, false, false}},
        {"custom pending, made once", {"custom", "default", "default", false, true, true},
         {ListModeStep::pending_custom, true, false}},
        {"custom with runs", {"custom", "default", "default", true, true, true}, {ListModeStep::store, false, true}},
        {"no runs", {"default_plus", "default", "default", false, false, false}, {ListModeStep::store, false, false}},
        {"back to the stored mode", {"default", "custom", "default", false, false, true},
         {ListModeStep::store, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(decide_list_mode(c.in), c.out) << c.what;

    // The first flag decides before the second: with both set the sync is blocked, not asked
    // about.
    EXPECT_EQ(decide_sync(true, true), SyncStep::blocked_coop);
    EXPECT_EQ(decide_sync(false, true), SyncStep::ask);
    EXPECT_EQ(decide_sync(false, false), SyncStep::run);
    // Line breaks stand only between entries, so there is none after the last one and an empty
    // list gives empty text.
    EXPECT_EQ(run_list_text({"Tournament (Pro)", "Knockout"}), "\u2022 Tournament (Pro)\n\u2022 Knockout");
    EXPECT_EQ(run_list_text({}), "");
}

TEST(SettingsContent, TheSectionLook) {
    EditedState state = opened({{"custom_track_limits", false}}, "default");
    ContentLook standard = content_look(state, true);
    EXPECT_FALSE(standard.create_update_shown);
    EXPECT_FALSE(standard.open_folder_shown);
    // Under a standard list the rule switch shows on but cannot be used, although the kept choice
    // is false; the custom list below makes it usable and shows that false.
    EXPECT_EQ(standard.track_limits, (RuleSwitchLook{true, false, "#1f639f", "settings_custom_track_limits_disabled_tooltip"}));
    select_whitelist_mode(state, "custom");
    const ContentLook pending = content_look(state, false);
    EXPECT_EQ(pending.create_update_key, "btn_create_whitelist");
    EXPECT_FALSE(pending.open_folder_shown);
    EXPECT_EQ(pending.track_limits, (RuleSwitchLook{false, true, "#2196F3", "settings_custom_track_limits_tooltip"}));
    // Only the second argument differs from the pending look: once the list exists, the button
    // changes from create to update and the folder can be opened.
    const ContentLook ready = content_look(state, true);
    EXPECT_EQ(ready.create_update_key, "btn_update_whitelist");
    EXPECT_TRUE(ready.open_folder_shown);
}

TEST(SettingsFilters, InstalledAnyCaseSortedWithoutCaseThenSavedOnes) {
    quelvar::testing::TempDir dir;
    const auto folder = dir.path() / "ppfilters";
    for (const char* name : {"Natural.INI", "bloom.ini", "cinema.Ini", "notes.txt", "zeta.ini"})
        quelvar::testing::write_file(folder / name, "[X]\n");
    const auto listing = quelvar::race_config::list_ppfilters(folder);
    // The extension matches in any case and is cut off, while the name keeps its own case;
    // notes.txt is left out. Plain byte order would put "Natural" first, ahead of the lower-case
    // names.
    EXPECT_EQ(listing.names, (std::vector<std::string>{"bloom", "cinema", "Natural", "zeta"}));
    // Saved names are added after the installed ones only when missing: "gone" is appended,
    // "bloom" is not repeated and the empty name is skipped.
    EXPECT_EQ(ppfilter_values(listing.names, {{"default", "gone"}, {"pure", "bloom"}, {"pure_lcs", ""}}),
              (std::vector<std::string>{"bloom", "cinema", "Natural", "zeta", "gone"}));
}

}  // namespace test_settings_rules
