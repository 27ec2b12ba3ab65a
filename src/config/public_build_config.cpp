/*
 * Turns a JSON document into a flat record of settings and fills the gaps with defaults, so that a
 * missing or unreadable file still gives the caller a usable record. The loader hands a document
 * it could read to the parser, which picks out four sections and reads their members through two
 * small helpers, one for texts and one for flags. A section that is absent becomes an empty object
 * first, so the helpers can search it without checking.
 */
#include "config/public_build_config.h"

#include <system_error>

#include "core/values.h"

namespace quelvar::config {
namespace {

using nlohmann::ordered_json;

// The answer refers into `document` or to one static empty object, so it must not be used after
// the document is gone. A section of another type, such as "build": [], counts as absent.
const ordered_json& section(const ordered_json& document, const char* name) {
    static const ordered_json empty = ordered_json::object();
    if (!document.is_object()) return empty;
    auto it = document.find(name);
    if (it == document.end() || !it->is_object()) return empty;
    return *it;
}

std::string text_field(const ordered_json& sec, const char* key, const std::string& fallback,
                       bool empty_means_default) {
    auto it = sec.find(key);
    // A missing key takes the fallback, while a blank text takes it only under
    // `empty_means_default`: "channel": "  " gives "paid", but a blank "url" stays empty.
    std::string value = values::trim(it == sec.end() ? fallback : values::to_text(*it));
    if (value.empty() && empty_means_default) return fallback;
    return value;
}

bool flag_field(const ordered_json& sec, const char* key) {
    auto it = sec.find(key);
    return it == sec.end() || values::is_truthy(*it);
}

}  // namespace

PublicBuildConfig fallback_public_build_config(const std::string& appdata_name) {
    PublicBuildConfig record;
    record.appdata_name = appdata_name;
    return record;
}

PublicBuildConfig parse_public_build_config(const ordered_json& document, const std::string& appdata_name) {
    const PublicBuildConfig defaults = fallback_public_build_config(appdata_name);
    const auto& build = section(document, "build");
    const auto& supabase = section(document, "supabase");
    const auto& proxy = section(document, "youtube_proxy");
    const auto& updates = section(document, "updates");

    PublicBuildConfig record;
    record.build_channel = text_field(build, "channel", defaults.build_channel, true);
    record.build_variant = text_field(build, "variant", defaults.build_variant, true);
    record.appdata_name = text_field(build, "appdata_name", defaults.appdata_name, true);
    record.supabase_url = text_field(supabase, "url", "", false);
    while (!record.supabase_url.empty() && record.supabase_url.back() == '/') record.supabase_url.pop_back();
    record.supabase_publishable_key = text_field(supabase, "publishable_key", "", false);
    // A missing "enabled" reads as true, so without this test an absent or empty section would
    // switch the proxy on. A section holding just a function name does switch it on.
    const bool proxy_configured = !proxy.empty();
    record.youtube_proxy_enabled = proxy_configured && flag_field(proxy, "enabled");
    record.youtube_validate_video_function =
        text_field(proxy, "validate_video_function", defaults.youtube_validate_video_function, true);
    record.youtube_video_availability_function =
        text_field(proxy, "video_availability_function", defaults.youtube_video_availability_function, true);
    record.youtube_channel_avatar_function =
        text_field(proxy, "channel_avatar_function", defaults.youtube_channel_avatar_function, true);
    // No such test here: without an "updates" section updates stay on, as in the fallback record.
    record.updates_enabled = flag_field(updates, "enabled");
    record.update_manifest_url = text_field(updates, "manifest_url", "", false);
    record.release_page_url = text_field(updates, "release_page_url", "", false);
    return record;
}

PublicBuildConfig load_public_build_config(const std::filesystem::path& path, const std::string& appdata_name) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return fallback_public_build_config(appdata_name);
    auto document = values::read_json_file(path, values::Bom::Allow);
    if (!document) return fallback_public_build_config(appdata_name);
    return parse_public_build_config(*document, appdata_name);
}

}  // namespace quelvar::config
