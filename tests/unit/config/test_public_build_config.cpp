// The public build configuration: defaults, normalisation and where the file is found.
#include <gtest/gtest.h>

#include "config/config.h"
#include "config/public_build_config.h"
#include "fixtures/config_fixture.h"

using quelvar::config::Config;
using quelvar::config::parse_public_build_config;
using quelvar::config::PublicBuildConfig;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::write_file;

namespace {

// A row lists only the fields its document should change. An empty expect therefore makes a claim
// of its own: the document must give exactly the fallback record.
struct DocumentCase {
    std::string name;
    std::string document;
    std::function<void(PublicBuildConfig&)> expect;  // changes from the fallback record
};

// Whole records are compared, so a document that also disturbs a field its row does not mention
// still fails.
TEST(PublicBuildConfig, DocumentsAreNormalisedFieldByField) {
    const std::vector<DocumentCase> cases = {
        {"not an object", "[1, 2]", [](PublicBuildConfig&) {}},
        {"no known section", R"({"other": {"x": 1}})", [](PublicBuildConfig&) {}},
        {"blank channel takes the default", R"({"build": {"channel": "   "}})", [](PublicBuildConfig&) {}},
        {"build as a list is an empty section", R"({"build": ["beta"]})", [](PublicBuildConfig&) {}},
        {"values trimmed", R"({"build": {"channel": " beta ", "variant": " steam "}})",
         [](PublicBuildConfig& r) {
             r.build_channel = "beta";
             r.build_variant = "steam";
         }},
        {"trailing slashes of the backend address removed",
         R"({"supabase": {"url": " https://x.example.co// ", "publishable_key": " k "}})",
         [](PublicBuildConfig& r) {
             // The address ends in two slashes and then a blank, so dropping slashes alone would
             // not reach them: the blank has to go as well, and both slashes, not just one.
             r.supabase_url = "https://x.example.co";
             r.supabase_publishable_key = "k";
         }},
        {"empty proxy section keeps the proxy off", R"({"youtube_proxy": {}})", [](PublicBuildConfig&) {}},
        {"one proxy key turns the proxy on", R"({"youtube_proxy": {"validate_video_function": "check-video"}})",
         [](PublicBuildConfig& r) {
             // No "enabled" key is given here; naming one function is enough, while the empty
             // section above leaves the proxy off. In the next row an explicit false keeps it off.
             r.youtube_proxy_enabled = true;
             r.youtube_validate_video_function = "check-video";
         }},
        {"proxy switched off", R"({"youtube_proxy": {"enabled": false, "channel_avatar_function": ""}})",
         [](PublicBuildConfig&) {}},
        {"updates enabled by the text false", R"({"updates": {"enabled": "false"}})", [](PublicBuildConfig&) {}},
        {"updates disabled by JSON false", R"({"updates": {"enabled": false}})",
         [](PublicBuildConfig& r) { r.updates_enabled = false; }},
        {"updates disabled by zero", R"({"updates": {"enabled": 0, "manifest_url": " https://u.example/m.json "}})",
         [](PublicBuildConfig& r) {
             // Zero switches updates off as JSON false does, yet the text "false" two rows up
             // leaves them on, because a non-empty text counts as true. The manifest address is
             // still read and trimmed while updates are off.
             r.updates_enabled = false;
             r.update_manifest_url = "https://u.example/m.json";
         }},
        {"release page kept", R"({"updates": {"release_page_url": "https://r.example"}})",
         [](PublicBuildConfig& r) { r.release_page_url = "https://r.example"; }},
        {"appdata name from the file", R"({"build": {"appdata_name": " Other "}})",
         [](PublicBuildConfig& r) { r.appdata_name = "Other"; }},
        {"number in a text field", R"({"build": {"channel": 7}})", [](PublicBuildConfig& r) { r.build_channel = "7"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so one row's changes cannot leak into the next.
        PublicBuildConfig expected = quelvar::config::fallback_public_build_config("Quelvar");
        c.expect(expected);
        EXPECT_EQ(parse_public_build_config(nlohmann::ordered_json::parse(c.document), "Quelvar"), expected);
    }
}

// The defaults are spelled out here because the table test takes the fallback as its starting
// point: a wrong default would stand on both sides there and pass.
TEST(PublicBuildConfig, FallbackRecordWhenNoFileOrBrokenFile) {
    const PublicBuildConfig fallback = quelvar::config::fallback_public_build_config("Quelvar");
    EXPECT_EQ(fallback.build_channel, "paid");
    EXPECT_EQ(fallback.build_variant, "desktop");
    EXPECT_FALSE(fallback.youtube_proxy_enabled);
    EXPECT_TRUE(fallback.updates_enabled);
    EXPECT_EQ(fallback.youtube_video_availability_function, "youtube-video-availability");

    ConfigSandbox box;
    EXPECT_EQ(box.build().PUBLIC_BUILD_CONFIG, fallback);
    // Cut off after the colon, so parsing fails; building the Config must still succeed and give
    // the same record as having no file.
    write_file(box.install / "assets/public_build_config.json", "{\"build\": ");
    EXPECT_EQ(box.build().PUBLIC_BUILD_CONFIG, fallback);
}

// The files pile up in one sandbox, from the lowest priority to the highest. Each step leaves the
// earlier files in place, so a new answer shows precedence and not mere presence.
TEST(PublicBuildConfig, FileIsFoundThroughOverrideThenAssetsThenInstall) {
    ConfigSandbox box;
    write_file(box.install / "public_build_config.json", R"({"build": {"channel": "install"}})");
    EXPECT_EQ(box.build().BUILD_CHANNEL(), "install");

    // The leading byte-order mark must not stop this file from being read, or the channel would
    // not be "assets".
    write_file(box.install / "assets/public_build_config.json",
               "\xEF\xBB\xBF{\"build\": {\"channel\": \"assets\"}, \"updates\": {\"manifest_url\": \"https://m\"}}");
    Config cfg = box.build();
    EXPECT_EQ(cfg.BUILD_CHANNEL(), "assets");
    EXPECT_EQ(cfg.UPDATE_MANIFEST_URL(), "https://m");
    EXPECT_EQ(cfg.get_public_build_config_path(), box.install / "assets/public_build_config.json");

    write_file(box.install / "variants/beta.json", R"({"build": {"channel": "override"}})");
    auto in = box.inputs();
    // A relative override is resolved against the install folder; the absolute form below must
    // reach the same file.
    in.env["QUELVAR_PUBLIC_BUILD_CONFIG"] = "variants/beta.json";
    EXPECT_EQ(Config::build(in).BUILD_CHANNEL(), "override");
    in.env["QUELVAR_PUBLIC_BUILD_CONFIG"] = (box.install / "variants/beta.json").string();
    EXPECT_EQ(Config::build(in).BUILD_CHANNEL(), "override");
    // An override naming no file is passed over: the search goes on to the assets copy and does
    // not drop to the fallback's "paid".
    in.env["QUELVAR_PUBLIC_BUILD_CONFIG"] = "variants/missing.json";
    EXPECT_EQ(Config::build(in).BUILD_CHANNEL(), "assets");
}

// A path comes back even when nothing exists there, so callers cannot take it as proof of a file.
TEST(PublicBuildConfig, MissingEverywhereGivesTheInstallPath) {
    ConfigSandbox box;
    EXPECT_EQ(box.build().get_public_build_config_path(), box.install / "public_build_config.json");
}

}  // namespace
