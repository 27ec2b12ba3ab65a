// Shipped assets, the named user files and their legacy places in the install folder.
#include <algorithm>
#include <system_error>

#include "config/config.h"
#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"

namespace quelvar::config {
namespace {

// Lower case with the dot, in order of preference: when an id has both a .png and a .jpg file, the
// search by extension returns the .png.
constexpr std::array<std::string_view, 3> kAvatarExtensions = {".png", ".jpg", ".jpeg"};

// The name without its extension; a leading dot does not start one.
std::string stem_of(const std::string& name) {
    // Only the last dot counts: "a.b.png" gives "a.b", while ".png" has its dot at position 0 and
    // comes back whole.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Keeps the dot so that the result compares directly with kAvatarExtensions. A name such as ".png"
// gives an empty extension, which keeps it out of the avatar list.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string{} : name.substr(dot);
}

}  // namespace

// The fallback is returned without a check that it exists, so a caller must still cope with a
// missing file.
fs::path Config::first_existing_or(std::initializer_list<fs::path> candidates, const fs::path& otherwise) const {
    auto found = first_existing_path(candidates);
    return found ? *found : otherwise;
}

fs::path Config::get_assets_path(std::string_view filename) const { return APP_ASSETS_DIR / filename; }

fs::path Config::get_sounds_path(std::string_view filename) const {
    // Joining an empty name would leave a trailing separator on the folder path.
    if (filename.empty()) return APP_SOUNDS_DIR;
    return APP_SOUNDS_DIR / filename;
}

// Tries the exact name, then its stem with each known extension, then the default avatar. With
// only avatar_07.png on disk, both "avatar_07" and "avatar_07.jpg" lead to that file.
fs::path Config::get_avatar_asset_path(std::string_view avatar_id) const {
    const fs::path avatars_dir = APP_ASSETS_DIR / "avatars";
    std::string avatar_name = values::trim(avatar_id);
    // An id that would lead out of the avatar folder is no avatar of ours.
    if (avatar_name.empty() || !platform::is_plain_component(avatar_name)) avatar_name = std::string(DEFAULT_AVATAR_ID);

    const fs::path direct_path = avatars_dir / avatar_name;
    if (platform::is_regular_file(direct_path)) return direct_path;
    const std::string target_root = stem_of(avatar_name);
    for (const auto ext : kAvatarExtensions) {
        const fs::path candidate = avatars_dir / (target_root + std::string(ext));
        if (platform::is_regular_file(candidate)) return candidate;
    }
    // When the stem already is the default id, the loop above has tried these same files.
    if (target_root != DEFAULT_AVATAR_ID) {
        for (const auto ext : kAvatarExtensions) {
            const fs::path candidate = avatars_dir / (std::string(DEFAULT_AVATAR_ID) + std::string(ext));
            if (platform::is_regular_file(candidate)) return candidate;
        }
    }
    // Nothing matched on disk, so this path names a file that was not found.
    return avatars_dir / (avatar_name + ".png");
}

fs::path Config::get_insignia_asset_path(std::string_view icon_id) const {
    const std::string name = values::trim_lower(icon_id);
    // Refused ids give no path at all; the image loader then shows its placeholder.
    if (!platform::is_plain_component(name)) return {};
    return APP_ASSETS_DIR / "insignia" / (name + ".png");
}

// Lists the ids that get_avatar_asset_path can turn back into files: names without extension,
// sorted, each once, and at least the default id even when no picture was found.
std::vector<std::string> Config::get_available_avatar_ids() const {
    const fs::path avatars_dir = APP_ASSETS_DIR / "avatars";
    std::error_code ec;
    if (!fs::is_directory(avatars_dir, ec)) return {std::string(DEFAULT_AVATAR_ID)};
    // A folder that cannot be listed (or stops part way) gives the avatars read so far; a getter
    // must not throw for what it finds on disk.
    std::vector<std::string> entries;
    // The error_code overloads keep the listing from throwing file system errors; a failed
    // increment sets ec, which ends the loop with the earlier entries kept.
    fs::directory_iterator it(avatars_dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path().filename().string());
    if (ec) logging::logger()->warn("The avatars folder {} cannot be read: {}", avatars_dir.string(), ec.message());
    // Directory order is unspecified; sorting keeps the list the same from one call to the next.
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> ids;
    for (const auto& entry : entries) {
        // Lower-cased for the comparison only, so "Photo.PNG" is accepted and its id stays
        // "Photo".
        const std::string ext = values::to_lower(extension_of(entry));
        if (std::find(kAvatarExtensions.begin(), kAvatarExtensions.end(), ext) == kAvatarExtensions.end()) continue;
        const std::string id = stem_of(entry);
        // A picture under this reserved id may lie in the folder but is not offered as an avatar.
        if (id == YOUTUBE_ICON_SLOT_ID) continue;
        // Equal stems need not be neighbours after sorting: "a.jpg", "a.k.png", "a.png" give "a",
        // "a.k", "a". Comparing with the last id alone would let the second "a" through.
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
    }
    if (ids.empty()) ids.emplace_back(DEFAULT_AVATAR_ID);
    return ids;
}

fs::path Config::get_legacy_app_path(std::string_view filename) const { return APP_SOURCE_DIR / filename; }

fs::path Config::get_progress_file_path() const { return get_user_data_path(PROGRESS_FILE); }
fs::path Config::get_local_profile_path() const { return get_user_data_path(LOCAL_PROFILE_FILE); }
fs::path Config::get_competition_draft_file_path() const { return get_user_data_path(COMPETITION_DRAFT_FILE); }
fs::path Config::get_leaderboard_file_path() const { return get_user_data_path(LEADERBOARD_FILE); }
fs::path Config::get_trusted_channels_file_path() const { return get_user_data_path(TRUSTED_CHANNELS_FILE); }
fs::path Config::get_local_grants_file_path() const { return get_user_data_path(LOCAL_GRANTS_FILE); }

// Built on ROAMING_DATA_DIR and passed through ensure_dir on each call, unlike the getters above,
// which go through get_user_data_path.
fs::path Config::get_pipeline_state_file_path() const { return ensure_dir(ROAMING_DATA_DIR) / PIPELINE_STATE_FILE; }

fs::path Config::get_custom_whitelist_file_path() const {
    // Only the file name is handed on: "user_content/custom_whitelist.csv" becomes
    // "custom_whitelist.csv", and get_user_content_path supplies the folder.
    return get_user_content_path(fs::path(CUSTOM_WHITELIST_FILE).filename().string());
}

// Lets a file left in the install folder still be found while the user data folder has none. With
// neither present, the answer is the current place, the same path get_progress_file_path gives.
fs::path Config::resolve_progress_file_path() const {
    const fs::path current = get_progress_file_path();
    return first_existing_or({current, get_legacy_app_path(PROGRESS_FILE)}, current);
}

fs::path Config::resolve_competition_draft_file_path() const {
    const fs::path current = get_competition_draft_file_path();
    return first_existing_or({current, get_legacy_app_path(COMPETITION_DRAFT_FILE)}, current);
}

fs::path Config::resolve_leaderboard_file_path() const {
    const fs::path current = get_leaderboard_file_path();
    return first_existing_or({current, get_legacy_app_path(LEADERBOARD_FILE)}, current);
}

fs::path Config::get_whitelist_file_path() const {
    const fs::path assets = get_assets_path(WHITELIST_FILE);
    return first_existing_or({assets, get_legacy_app_path(WHITELIST_FILE)}, assets);
}

fs::path Config::get_whitelist_plus_file_path() const {
    const fs::path assets = get_assets_path(WHITELIST_PLUS_FILE);
    return first_existing_or({assets, get_legacy_app_path(WHITELIST_PLUS_FILE)}, assets);
}

// Gives one file only: for "default_plus" that is the base list without its addition. Code that
// needs the full content of a mode must use resolve_whitelist_file_paths.
fs::path Config::resolve_whitelist_file_path(std::string_view mode) const {
    return is_custom_whitelist(mode) ? get_custom_whitelist_file_path() : get_whitelist_file_path();
}

// The base list comes before the plus list. A mode that is neither custom nor default plus, an
// unknown one included, gets the base list alone. Existence is not checked here.
std::vector<fs::path> Config::resolve_whitelist_file_paths(std::string_view mode) const {
    if (is_custom_whitelist(mode)) return {get_custom_whitelist_file_path()};
    if (is_default_plus_whitelist(mode)) return {get_whitelist_file_path(), get_whitelist_plus_file_path()};
    return {get_whitelist_file_path()};
}

// Unlike the resolver above, this returns only files that exist, so the result can be empty. The
// custom list, when asked for, comes first; an empty custom_path stands for the user's own file.
std::vector<fs::path> Config::get_custom_whitelist_donor_paths(const fs::path& custom_path, bool include_custom) const {
    std::vector<fs::path> paths;
    if (include_custom) {
        const fs::path custom = custom_path.empty() ? get_custom_whitelist_file_path() : custom_path;
        if (platform::path_exists(custom)) paths.push_back(custom);
    }
    for (const fs::path& shipped : {get_whitelist_file_path(), get_whitelist_plus_file_path()}) {
        if (platform::path_exists(shipped)) paths.push_back(shipped);
    }
    return paths;
}

fs::path Config::get_balance_settings_path() const { return get_assets_path(BALANCE_SETTINGS_FILE); }

// With neither file present the legacy path is the answer here, whereas the whitelist getters fall
// back on the assets path. The localization and commentary getters below do the same as this one.
fs::path Config::get_content_rules_path() const {
    const fs::path legacy = get_legacy_app_path(CONTENT_RULES_FILE);
    return first_existing_or({get_assets_path(CONTENT_RULES_FILE), legacy}, legacy);
}

fs::path Config::get_localization_path() const {
    const fs::path legacy = get_legacy_app_path(LOCALIZATION_FILE);
    return first_existing_or({get_assets_path(LOCALIZATION_FILE), legacy}, legacy);
}

fs::path Config::get_gacha_comments_path() const {
    const fs::path legacy = get_legacy_app_path(GACHA_COMMENTS_FILE);
    return first_existing_or({get_assets_path(GACHA_COMMENTS_FILE), legacy}, legacy);
}

fs::path Config::get_public_build_config_path() const {
    // An override counts only while its file exists; otherwise the usual places are searched.
    if (public_build_config_override_ && platform::path_exists(*public_build_config_override_))
        return *public_build_config_override_;
    const fs::path legacy = get_legacy_app_path(PUBLIC_BUILD_CONFIG_FILE);
    return first_existing_or({get_assets_path(PUBLIC_BUILD_CONFIG_FILE), legacy}, legacy);
}

// Adds top-level members only. A target {"a": {"x": 1}} with defaults {"a": {"x": 2, "y": 3}, "b":
// 4} gains "b", while "a" stays as it is, without "y". The target path is returned whatever
// happens, and a target that does not exist is not created.
fs::path merge_missing_json_defaults(const fs::path& target_path, const fs::path& defaults_path) {
    if (!platform::path_exists(target_path) || !platform::path_exists(defaults_path)) return target_path;
    const auto defaults = values::read_json_file(defaults_path, values::Bom::Reject);
    if (!defaults) return target_path;
    auto target = values::read_json_file(target_path, values::Bom::Reject);
    // A target that cannot be parsed or is no object is left untouched, since writing defaults
    // over it would destroy what the user has there.
    if (!target || !defaults->is_object() || !target->is_object()) return target_path;
    bool added = false;
    for (const auto& [key, value] : defaults->items()) {
        // A member set to null counts as present and keeps its null.
        if (target->contains(key)) continue;
        (*target)[key] = value;
        added = true;
    }
    // A target that lacks nothing is not rewritten, so its layout and modification time stay as
    // they were.
    if (added) {
        // The write is atomic: a failed one leaves the user's file whole, the members it lacks are
        // added at the next start, and until then their readers use their own defaults.
        if (const auto written = files::write_json_atomic(target_path, *target, 4, values::MAX_JSON_FILE_BYTES);
            !written) {
            logging::logger()->warn("The missing settings could not be added to {}: {}", target_path.string(),
                                    written.error);
        }
    }
    return target_path;
}

}  // namespace quelvar::config
