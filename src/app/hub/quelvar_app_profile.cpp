// The player's profile as the hub holds it: the record and its file, the grants, the save
// sequence, and the two synchronisations that keep the tournament records and the profile's
// channel in line with it. The rules live in services/profile; this file gathers the hub's
// fields for them, applies the answer and saves.
#include <tuple>

#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/competition/leaderboard_cache.h"
#include "services/profile/local_grants.h"
#include "services/profile/local_profile.h"
#include "services/progress/career.h"
#include "services/race_config/race_ini.h"

namespace quelvar::app {

// ---------------------------------------------------------------- the record and its file

std::vector<std::string> QuelvarApp::get_profile_avatar_ids() const {
    // Before the cache is filled (the first load at start-up) the avatars folder is scanned.
    if (!data.available_avatar_ids.empty()) return data.available_avatar_ids;
    return cfg().get_available_avatar_ids();
}

ordered_json QuelvarApp::get_default_local_profile() const { return profile::get_default_local_profile(); }

std::string QuelvarApp::normalize_leaderboard_avatar_source(const ordered_json& value) {
    return profile::normalize_leaderboard_avatar_source(value);
}

ordered_json QuelvarApp::normalize_local_profile(const ordered_json& stored) const {
    return profile::normalize_local_profile(stored, get_profile_avatar_ids());
}

ordered_json QuelvarApp::get_public_leaderboard_avatar_metadata(const ordered_json& profile_record) const {
    return profile::get_public_leaderboard_avatar_metadata(profile_record, data.local_profile,
                                                           get_profile_avatar_ids());
}

ordered_json QuelvarApp::load_local_profile() const {
    const auto first_launch_driver_name = [this] {
        return race_config::read_player_profile_from_race_ini(std::nullopt, cfg().AC_PATH).driver_name;
    };
    return profile::load_local_profile(cfg().get_local_profile_path(), first_launch_driver_name,
                                       get_profile_avatar_ids(), [this](const std::string& line) { log_event(line); });
}

void QuelvarApp::save_local_profile() {
    std::ignore =
        profile::save_local_profile(cfg().get_local_profile_path(), data.local_profile, get_profile_avatar_ids(),
                                    [this](const std::string& line) { log_event(line); });
}

std::string QuelvarApp::get_local_nickname() const {
    return profile::get_local_nickname(normalize_local_profile(data.local_profile));
}

std::string QuelvarApp::get_local_profile_channel_title() const {
    return profile::get_local_profile_channel_title(normalize_local_profile(data.local_profile));
}

void QuelvarApp::set_overlay_setup_completed(bool completed) {
    data.local_profile = normalize_local_profile(data.local_profile);
    data.local_profile["overlay_setup_completed"] = completed;
    save_local_profile();
}

// ---------------------------------------------------------------- grants and the save sequence

ordered_json QuelvarApp::load_local_grants() const {
    return profile::load_local_grants(cfg().get_local_grants_file_path(),
                                      [this](const std::string& line) { log_event(line); });
}

void QuelvarApp::bump_save_seq() { progress.save_seq = progress::bump_save_seq(progress.save_seq); }

// ---------------------------------------------------------------- nickname and channel

void QuelvarApp::sync_local_nickname_to_presets(const std::string& previous_nickname,
                                                const ordered_json& previous_channel_title) {
    const std::string new_nickname = get_local_nickname();
    profile.replaceable_names = profile::ReplaceableNames(previous_nickname, previous_channel_title);

    // The live tournament takes part like a stored record.
    store_current_preset_progress();
    profile::sync_nickname_in_preset_records(
        progress.preset_progress, *profile.replaceable_names, new_nickname,
        [this](const ordered_json& record) { return get_normalized_preset_progress(record); });

    if (should_replace_name(vars.name.get()) && !is_coop_nickname_locked()) vars.name.set(new_nickname);
    progress.last_finished_status =
        profile::renamed_finished_status(progress.last_finished_status, *profile.replaceable_names, new_nickname);
}

bool QuelvarApp::should_replace_name(const ordered_json& name) const {
    // Outside a synchronisation only an empty name counts as the profile's own.
    if (!profile.replaceable_names) return profile::normalize_name_for_comparison(name).empty();
    return profile.replaceable_names->should_replace_name(name);
}

void QuelvarApp::sync_local_profile_channel(const ordered_json& channel_id, const ordered_json& channel_title) {
    if (auto updated =
            profile::profile_with_channel(data.local_profile, channel_id, channel_title, get_profile_avatar_ids())) {
        data.local_profile = std::move(*updated);
        save_local_profile();
    }
    update_profile_block();
}

void QuelvarApp::refresh_competition_state(bool force) {
    refresh_competition_leaderboard(force);
    refresh_competition_status_context();
}

}  // namespace quelvar::app
