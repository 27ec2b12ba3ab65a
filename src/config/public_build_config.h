#pragma once
// The public build configuration: what tells one build from another without recompiling
// (update channel, user-data folder name, backend address, video-proxy functions, updates).
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::config {

struct PublicBuildConfig {
    std::string build_channel = "paid";
    std::string build_variant = "desktop";
    std::string appdata_name;
    std::string supabase_url;
    std::string supabase_publishable_key;
    bool youtube_proxy_enabled = false;
    std::string youtube_validate_video_function = "youtube-validate-video";
    std::string youtube_video_availability_function = "youtube-video-availability";
    std::string youtube_channel_avatar_function = "youtube-channel-avatar";
    bool updates_enabled = true;
    std::string update_manifest_url;
    std::string release_page_url;

    bool operator==(const PublicBuildConfig&) const = default;
};

// The record used when there is no usable file.
PublicBuildConfig fallback_public_build_config(const std::string& appdata_name);
// The record a parsed document gives; never fails (a non-object gives the fallback).
PublicBuildConfig parse_public_build_config(const nlohmann::ordered_json& document, const std::string& appdata_name);
// Reads the file at `path` (a byte-order mark allowed); the fallback when it is missing or unusable.
PublicBuildConfig load_public_build_config(const std::filesystem::path& path, const std::string& appdata_name);

}  // namespace quelvar::config
