// The profile's pictures: shipped avatars, image files, the cached channel icon and insignia,
// as photos and as themed images; and the channel icon as the profile's avatar.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <filesystem>
#include <system_error>
#include <tuple>

#include <sys/stat.h>

#include <QColor>
#include <QTimer>
#include <QString>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "platform/freed_heap.h"
#include "services/profile/channel_icon.h"
#include "services/profile/local_profile.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/theme.h"
#include "ui/profile/kept_pictures.h"
#include "ui/profile/profile_block.h"

namespace quelvar::app {

namespace fs = std::filesystem;
namespace images = ui::profile;

namespace {

QString qt_path(const fs::path& path) { return QString::fromStdString(path.string()); }

bool path_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

std::string fallback_or_default(std::string_view fallback_avatar_id) {
    return fallback_avatar_id.empty() ? std::string(config::DEFAULT_AVATAR_ID) : std::string(fallback_avatar_id);
}

bool is_empty_record(const ordered_json& value) { return value.is_null() || (value.is_object() && value.empty()); }

// Tk's subsample keeps every n-th pixel, so the last partial step still counts.
QImage plain_subsample(const QImage& image, int subsample) {
    if (subsample <= 1 || image.isNull()) return image;
    const int width = std::max(1, (image.width() + subsample - 1) / subsample);
    const int height = std::max(1, (image.height() + subsample - 1) / subsample);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QPixmap blank_photo() {
    QPixmap blank(1, 1);
    blank.fill(Qt::transparent);
    return blank;
}

QColor theme_colour(std::string_view token) { return QColor(QString::fromUtf8(token.data(), token.size())); }

}  // namespace

// ---------------------------------------------------------------- the profile as these pictures read it

namespace {

// The profile a picture operation reads: the given one, or the current one when it is absent or
// empty, always normalised.
ordered_json picture_profile(const QuelvarApp& app, const ordered_json& profile) {
    const ordered_json& source = is_empty_record(profile) ? app.data.local_profile : profile;
    return profile::normalize_local_profile(source, app.data.available_avatar_ids);
}

std::string fallback_avatar_id_of(const ordered_json& normalized_profile) {
    const std::string id = profile::record_text(normalized_profile, "avatar_id");
    return id.empty() ? std::string(config::DEFAULT_AVATAR_ID) : id;
}

// The file of a shipped avatar, the default avatar's when the id has none.
fs::path avatar_file(const config::Config& cfg, std::string_view avatar_id) {
    const fs::path path = cfg.get_avatar_asset_path(avatar_id);
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    return cfg.get_avatar_asset_path(config::DEFAULT_AVATAR_ID);
}

// A shipped picture as kept decoded by an earlier run, else decoded now (and kept); the
// decoder's error when it fails.
images::DecodedImage kept_or_decoded(const std::string& slot, const QString& path) {
    images::DecodedImage decoded;
    decoded.image = images::kept_or_made(slot, path, "decoded v1", [&] {
        decoded = images::decode_rgba(path);
        return decoded.image;
    });
    return decoded;
}

// A shipped avatar decoded, or the last decoding again when it was of this very file unchanged
// (the same path, size, modification time and inode): a profile refresh shows the one avatar in
// the panel and on the academy's track. Failures are not kept: each caller logs its own.
images::DecodedImage decode_avatar(const state::ProfileView& view, const QString& path) {
    state::ProfileView::DecodedAvatar& last = view.last_decoded_avatar;
    struct stat info {};
    const std::string name = path.toStdString();
    const bool known = ::stat(name.c_str(), &info) == 0;
    const std::int64_t modified = known ? std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec : -1;
    if (known && !last.image.isNull() && last.path == name && last.bytes == std::int64_t(info.st_size) &&
        last.modified_ns == modified && last.inode == std::uint64_t(info.st_ino))
        return {last.image, {}};
    ++view.avatar_decodes;
    // Each avatar file keeps its own: the editor shows them all, one after the other.
    images::DecodedImage decoded = kept_or_decoded("avatar_" + values::to_lower(fs::path(name).stem().string()), path);
    if (decoded.image && known) {
        last = {name, std::int64_t(info.st_size), modified, std::uint64_t(info.st_ino), *decoded.image};
    } else {
        last = {};
    }
    return decoded;
}

}  // namespace

// ---------------------------------------------------------------- photos

QPixmap QuelvarApp::load_avatar_photo(std::string_view avatar_id, int subsample) const {
    const QString path = qt_path(avatar_file(cfg(), avatar_id));
    images::DecodedImage decoded = decode_avatar(profile, path);
    if (decoded.image) return QPixmap::fromImage(images::shrink_by_subsample(*decoded.image, subsample));
    // The plain loader reads a few files the careful one refuses (a wrong name ending, a
    // truncated tail); its shrinking is the plain one.
    QImage plain;
    std::error_code ec;
    if (fs::is_regular_file(avatar_file(cfg(), avatar_id), ec) && plain.load(path))
        return QPixmap::fromImage(plain_subsample(plain, subsample));
    log_event("Failed to load avatar image " + std::string(avatar_id) + ": " + decoded.error);
    return blank_photo();
}

QPixmap QuelvarApp::load_photo_image_file(std::string_view path, std::string_view fallback_avatar_id,
                                          int subsample) const {
    const std::string trimmed = values::trim(path);
    const std::string fallback = fallback_or_default(fallback_avatar_id);
    if (!path_exists(trimmed)) return load_avatar_photo(fallback, subsample);
    images::DecodedImage decoded = images::decode_rgba(QString::fromStdString(trimmed), images::PictureUse::icon);
    if (!decoded.image) {
        log_event("Failed to load avatar image file " + trimmed + ": " + decoded.error);
        return load_avatar_photo(fallback, subsample);
    }
    return QPixmap::fromImage(images::shrink_by_subsample(*decoded.image, subsample));
}

QPixmap QuelvarApp::load_profile_avatar_photo(const ordered_json& profile,
                                              const std::optional<ordered_json>& youtube_avatar_record,
                                              const std::optional<std::string>& youtube_avatar_path, int subsample) {
    const ordered_json normalized = picture_profile(*this, profile);
    const std::string fallback = fallback_avatar_id_of(normalized);
    std::optional<ordered_json> record = youtube_avatar_record;
    if (!youtube_avatar_record) record = get_profile_youtube_avatar_record(normalized);
    std::optional<std::string> path = youtube_avatar_path;
    if (!youtube_avatar_path && record) path = get_competition_record_youtube_avatar_path_if_cached(*record);

    if (path && !path->empty()) return load_photo_image_file(*path, fallback, subsample);
    if (record && !is_empty_record(*record)) {
        // Once the icon is downloaded the profile block is rebuilt and finds the cached file.
        queue_youtube_avatar_downloads_for_records(ordered_json::array({*record}));
    }
    return load_avatar_photo(fallback, subsample);
}

std::string QuelvarApp::get_profile_avatar_cache_id(const ordered_json& profile,
                                                    const std::optional<ordered_json>& youtube_avatar_record,
                                                    const std::optional<std::string>& youtube_avatar_path) const {
    const ordered_json normalized = picture_profile(*this, profile);
    if (youtube_avatar_record && !is_empty_record(*youtube_avatar_record) && youtube_avatar_path &&
        !youtube_avatar_path->empty()) {
        const std::string channel = profile::record_text(*youtube_avatar_record, "youtube_channel_id");
        const std::string key = get_competition_record_youtube_avatar_cache_key(*youtube_avatar_record);
        if (!channel.empty() && !key.empty()) return "youtube_icon:" + channel + ":" + key;
    }
    return "local_avatar:" + fallback_avatar_id_of(normalized);
}

// ---------------------------------------------------------------- themed images

ui::profile::ThemedImage QuelvarApp::load_avatar_ctk_image(std::string_view avatar_id, QSize size,
                                                           double corner_radius) const {
    const fs::path file = avatar_file(cfg(), avatar_id);
    const QString path = qt_path(file);
    // Rounded for each size it is shown at: the panel's, and the editor's options.
    const std::string slot = "avatar_round_" + values::to_lower(file.stem().string()) + "_" +
                             std::to_string(size.width()) + "x" + std::to_string(size.height());
    std::string error;
    const std::optional<QImage> rounded = images::kept_or_made(
        slot, path, "corners " + std::to_string(corner_radius) + " v1", [&]() -> std::optional<QImage> {
            images::DecodedImage decoded = decode_avatar(profile, path);
            if (!decoded.image) {
                error = decoded.error;
                return std::nullopt;
            }
            return _round_ctk_source(*decoded.image, size, corner_radius);
        });
    if (rounded) return {*rounded, size};
    log_event("Failed to load CTk avatar image " + std::string(avatar_id) + ": " + error);
    return {_round_ctk_source(images::transparent_image(size), size, corner_radius), size};
}

ui::profile::ThemedImage QuelvarApp::load_ctk_image_file(std::string_view path, std::string_view fallback_avatar_id,
                                                         QSize size, double corner_radius) const {
    const std::string trimmed = values::trim(path);
    const std::string fallback = fallback_or_default(fallback_avatar_id);
    if (!path_exists(trimmed)) return load_avatar_ctk_image(fallback, size, corner_radius);
    images::DecodedImage decoded = images::decode_rgba(QString::fromStdString(trimmed), images::PictureUse::icon);
    if (!decoded.image) {
        log_event("Failed to load CTk image file " + trimmed + ": " + decoded.error);
        return load_avatar_ctk_image(fallback, size, corner_radius);
    }
    return {_round_ctk_source(*decoded.image, size, corner_radius), size};
}

QImage QuelvarApp::_round_ctk_source(const QImage& source, QSize size, double corner_radius) {
    return images::round_corners(source, size, corner_radius);
}

ui::profile::ThemedImage QuelvarApp::load_insignia_ctk_image(std::string_view insignia_id, QSize size) const {
    const std::string key = values::trim_lower(insignia_id);
    const fs::path path = cfg().get_insignia_asset_path(key);
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) {
        if (size.width() <= 0 || size.height() <= 0) {
            log_event("Failed to load CTk insignia image " + key + ": the badge size is empty");
            return {images::transparent_image(size), size};
        }
        return {images::placeholder_badge(size, theme_colour(ui::theme::BADGE_PLACEHOLDER),
                                          theme_colour(ui::theme::BADGE_OUTLINE)),
                size};
    }
    images::DecodedImage decoded = kept_or_decoded("insignia_" + key, qt_path(path));
    if (!decoded.image) {
        log_event("Failed to load CTk insignia image " + key + ": " + decoded.error);
        return {images::transparent_image(size), size};
    }
    return {*decoded.image, size};
}

// ---------------------------------------------------------------- the channel icon as the avatar

std::optional<ordered_json> QuelvarApp::get_profile_youtube_avatar_record(const ordered_json& profile) const {
    const ordered_json normalized = picture_profile(*this, profile);
    const ordered_json submission = get_competition_submission_record().value_or(ordered_json::object());
    return profile::profile_youtube_avatar_record(
        normalized, competition.competition_public_records, submission, [this](const ordered_json& record) {
            return get_competition_record_youtube_avatar_path_if_cached(record).has_value();
        });
}

bool QuelvarApp::is_youtube_icon_avatar_available() const {
    const ordered_json normalized = picture_profile(*this, nullptr);
    const ordered_json submission = get_competition_submission_record().value_or(ordered_json::object());
    return profile::youtube_icon_avatar_available(
        normalized, competition.competition_public_records, submission, [this](const ordered_json& record) {
            return get_competition_record_youtube_avatar_path_if_cached(record).has_value();
        });
}

bool QuelvarApp::maybe_auto_select_youtube_icon_from_records(ordered_json& records) {
    ordered_json normalized = picture_profile(*this, nullptr);
    const std::optional<std::size_t> match = profile::auto_select_youtube_icon_record(normalized, records);
    if (!match) return false;

    normalized["leaderboard_avatar_source"] = "youtube_icon";
    normalized["youtube_icon_auto_selected_once"] = true;
    // The caller's own record: its leaderboard row and icon download now treat it as the icon.
    ordered_json& matched = records[*match];
    if (!matched.is_object()) matched = ordered_json::object();
    matched["public_avatar_source"] = "youtube_icon";

    data.local_profile = normalized;
    save_local_profile();
    const std::string channel = profile::record_text(normalized, "youtube_channel_id");
    const std::string avatar_id = profile::record_text(normalized, "avatar_id");
    log_event("YouTube icon avatar auto-selected channel=" + channel +
              " fallback_avatar=" + (avatar_id.empty() ? std::string("-") : avatar_id));
    return true;
}

}  // namespace quelvar::app

// ---------------------------------------------------------------- channel icons as the views show them

namespace quelvar::app {

namespace {

// One worker at a time decodes every icon asked for, in turn: one full-size picture in memory.
void run_channel_icon_decodes(const HubHandBack& back, const std::shared_ptr<IconDecodeQueue>& queue) {
    while (std::optional<IconDecodeJob> job = queue->take()) {
        IconDecodeResult result{*job, std::nullopt, {}};
        try {
            result = decode_channel_icon(*job);
        } catch (const std::exception& error) {
            result.error = error.what();
        }
        back.post([result = std::move(result)](QuelvarApp& hub) mutable {
            hub.finish_channel_icon_decode(std::move(result));
        });
    }
    // The queue is drained: what the decodes left free goes back, off the window's thread.
    platform::release_freed_heap();
}

}  // namespace

std::optional<ShownChannelIcon> QuelvarApp::get_shown_channel_icon(const std::string& path, int side) {
    ChannelIconPictures& icons = profile.channel_icons;
    if (!icons.has_start_worker()) {
        icons.set_start_worker([back = HubHandBack(*this, lifetime_context())](std::shared_ptr<IconDecodeQueue> queue) {
            // Below the window: a board of icons decoded must not hold its clicks back.
            return spawn_joinable_worker(
                "ChannelIconDecode", [back, queue = std::move(queue)] { run_channel_icon_decodes(back, queue); },
                WorkerPriority::background);
        });
    }
    return icons.lookup(path, side);
}

void QuelvarApp::finish_channel_icon_decode(IconDecodeResult result) {
    const std::string path = result.job.path;
    const std::string error = result.image ? std::string() : result.error;
    ChannelIconPictures& icons = profile.channel_icons;
    if (!icons.take_result(std::move(result))) return;
    if (!error.empty()) {
        // Once per version of the file: the views show their fallback for it from now on.
        log_event("Failed to load avatar image file " + path + ": " + error);
        return;
    }
    icons.arrived.insert(path);
    if (icons.notify_scheduled) return;
    icons.notify_scheduled = true;
    // Told once for all the icons that came back in one go, not once for each of them.
    QTimer::singleShot(0, lifetime_context(), [this] {
        run_guarded([this] {
            ChannelIconPictures& pictures = profile.channel_icons;
            pictures.notify_scheduled = false;
            const std::set<std::string> arrived = std::exchange(pictures.arrived, {});
            if (!profile.channel_icon_awaited.empty() && arrived.contains(profile.channel_icon_awaited))
                update_profile_block();
            if (mode_screens.refresh_custom_tk_competition_frame)
                mode_screens.refresh_custom_tk_competition_frame("avatars", false);
        });
    });
}

int QuelvarApp::profile_avatar_side_pixels() const {
    const QWidget* window = ui::root_window();
    const double ratio = window ? window->devicePixelRatioF() : 1.0;
    return std::max(1, static_cast<int>(std::lround(ui::profile::AVATAR_SIZE * ui::theme::scale_state().ui_scale * ratio)));
}

}  // namespace quelvar::app
