// Channel icons on the hub: the cache file a record's icon lives in, the download queue served
// by at most four workers, each writing its file through the atomic writer, and the redraw once
// an icon has arrived.
#include <exception>
#include <filesystem>
#include <system_error>

#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/app_log.h"
#include "app/shell/crash_guard.h"
#include "app/shell/qt_work_gate.h"
#include "config/config.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "platform/freed_heap.h"
#include "services/competition/channel_avatar_files.h"
#include "services/competition/video_proxy.h"
#include "services/profile/channel_icon.h"
#include "ui/profile/profile_images.h"

namespace quelvar::app {
namespace quelvar_app_competition_board_avatars {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// Removes the older icons of the channel whose file was just written; a failure stops there.
void cleanup_stale_youtube_avatar_cache_files(const fs::path& written) {
    if (written.empty() || written.parent_path().empty()) return;
    try {
        std::vector<std::string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(written.parent_path())) {
            entries.push_back(entry.path().filename().string());
        }
        for (const std::string& name :
             competition::stale_youtube_avatar_file_names(written.filename().string(), entries)) {
            fs::remove(written.parent_path() / name);
        }
    } catch (const std::exception& error) {
        log_event(std::string("Failed to clean stale YouTube avatar cache files: ") + error.what());
    }
}

// Every icon is a download, which the decoder takes whole.
static_assert(competition::MAX_AVATAR_BYTES <= static_cast<std::size_t>(ui::profile::MAX_ICON_FILE_BYTES));

// One download thread: touches only its own item's files, and always hands its finish back.
void download_youtube_avatar(HubHandBack back, competition::BackendClient client, state::AvatarDownloadItem item) {
    bool success = false;
    std::string error;
    try {
        const competition::AvatarAnswer answer = competition::fetch_channel_avatar_bytes(
            client, values::trim(item.channel_id), values::trim(item.cache_key));
        if (!answer.success) {
            error = answer.data;
        } else if (answer.data.empty()) {
            error = "empty_avatar_response";
        } else if (const QtWorkGate::Pass pass = qt_work_gate().enter(); !pass) {
            // The program is ending: Qt's objects the decoder needs are going.
            error = "the program is closing";
        } else if (const ui::profile::DecodedImage decoded = ui::profile::decode_rgba_bytes(
                       QByteArray::fromStdString(answer.data), ui::profile::PictureUse::icon);
                   !decoded.image) {
            // Decoded here, off the window's thread: only an icon that decodes within an icon's
            // bounds is cached for the window to show.
            error = "the channel avatar is refused: " + decoded.error;
        } else {
            const fs::path path = values::trim(item.cache_path);
            fs::create_directories(path.parent_path());
            const files::WriteOutcome written = files::write_file_atomic(path, answer.data);
            if (!written) {
                error = written.error;
            } else {
                cleanup_stale_youtube_avatar_cache_files(path);
                success = true;
            }
        }
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "unexpected error";
    }
    back.post([item = std::move(item), success, error = std::move(error)](QuelvarApp& hub) {
        hub.finish_youtube_avatar_download(item, success, error);
    });
}

}  // namespace quelvar_app_competition_board_avatars

namespace board_avatars = quelvar_app_competition_board_avatars;

std::string CompetitionModeMixin::get_competition_record_youtube_avatar_cache_key(const ordered_json& record) const {
    return profile::youtube_avatar_cache_key(record);
}

std::optional<std::string> CompetitionModeMixin::get_competition_record_youtube_avatar_cache_path(
    const ordered_json& record) const {
    if (!competition::youtube_avatar_cache_file_name(record)) return std::nullopt;
    return youtube_avatar_cache_path_in(look_at_youtube_avatar_cache(), record);
}

YoutubeAvatarCacheLook CompetitionModeMixin::look_at_youtube_avatar_cache() const {
    const QuelvarApp& app = self();
    ++app.competition.youtube_avatar_file_looks;
    const std::filesystem::path folder = app.cfg().get_cache_path({competition::YOUTUBE_AVATAR_CACHE_FOLDER});
    YoutubeAvatarCacheLook cache;
    cache.stamp = folder_stamp(folder.string());
    if (!cache.stamp) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return cache;
        cache.stamp = folder_stamp(folder.string());
    }
    if (cache.stamp) cache.folder = folder;
    return cache;
}

std::optional<std::string> CompetitionModeMixin::youtube_avatar_cache_path_in(const YoutubeAvatarCacheLook& cache,
                                                                              const ordered_json& record) const {
    if (cache.folder.empty()) return std::nullopt;
    const std::optional<std::filesystem::path> path = competition::youtube_avatar_cache_path(cache.folder, record);
    if (!path) return std::nullopt;
    return path->string();
}

std::optional<std::string> CompetitionModeMixin::get_competition_record_youtube_avatar_path_if_cached(
    const ordered_json& record) const {
    const std::optional<std::string> path = get_competition_record_youtube_avatar_cache_path(record);
    std::error_code error;
    if (!path) return std::nullopt;
    ++self().competition.youtube_avatar_file_looks;
    if (!std::filesystem::exists(*path, error)) return std::nullopt;
    return path;
}

bool CompetitionModeMixin::should_use_competition_record_youtube_avatar(const ordered_json& record) const {
    return profile::should_use_competition_record_youtube_avatar(record);
}

void CompetitionModeMixin::queue_youtube_avatar_downloads_for_records(const ordered_json& records) {
    if (!records.is_array()) return;
    state::Competition& c = self().competition;
    bool queued = false;
    // The folder made once for all the records, not once for each.
    std::optional<YoutubeAvatarCacheLook> cache;
    for (const ordered_json& record : records) {
        if (!should_use_competition_record_youtube_avatar(record)) continue;
        if (!cache) cache = look_at_youtube_avatar_cache();
        const std::optional<std::string> path = youtube_avatar_cache_path_in(*cache, record);
        std::error_code error;
        if (!path) continue;
        ++c.youtube_avatar_file_looks;
        if (std::filesystem::exists(*path, error)) continue;
        state::AvatarDownloadItem item;
        item.channel_id = profile::record_text(record, "youtube_channel_id");
        item.cache_key = get_competition_record_youtube_avatar_cache_key(record);
        item.download_key = {item.channel_id, item.cache_key};
        item.cache_path = *path;
        if (c.youtube_avatar_downloads_in_progress.contains(item.download_key) ||
            c.youtube_avatar_download_queue.contains(item.download_key))
            continue;
        c.youtube_avatar_download_queue.push_back(std::move(item));
        queued = true;
    }
    if (queued) pump_youtube_avatar_download_queue();
}

void CompetitionModeMixin::pump_youtube_avatar_download_queue() {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    const auto limit = static_cast<std::size_t>(
        competition::youtube_avatar_download_limit(ordered_json(c.youtube_avatar_max_parallel_downloads)));
    while (c.youtube_avatar_downloads_in_progress.size() < limit && !c.youtube_avatar_download_queue.empty()) {
        state::AvatarDownloadItem item = c.youtube_avatar_download_queue.take_front();
        const bool no_key = item.download_key.first.empty() && item.download_key.second.empty();
        if (no_key || c.youtube_avatar_downloads_in_progress.contains(item.download_key)) continue;
        c.youtube_avatar_downloads_in_progress.insert(item.download_key);
        // A board's worth of icons arriving must not hold the window back.
        spawn_worker(
            "YouTubeAvatarDownload",
            [back = HubHandBack(app, app.lifetime_context()), client = get_competition_backend_client(),
             item = std::move(item)] { board_avatars::download_youtube_avatar(back, client, item); },
            WorkerPriority::background);
    }
}

void CompetitionModeMixin::finish_youtube_avatar_download(const state::AvatarDownloadItem& item, bool success,
                                                          const std::string& error) {
    QuelvarApp& app = self();
    app.competition.youtube_avatar_downloads_in_progress.erase(item.download_key);
    const std::string channel = item.channel_id.empty() ? std::string("-") : item.channel_id;
    if (success) {
        app.log_event("YouTube avatar cached channel=" + channel);
        // Told once for all the icons cached in one go, and only the rows waiting for an icon
        // look again: a full redraw of the board for each of its two hundred icons kept the
        // window busy for as long as they kept coming.
        if (!app.competition.youtube_avatar_arrival_scheduled) {
            app.competition.youtube_avatar_arrival_scheduled = true;
            QTimer::singleShot(0, app.lifetime_context(), [&app] {
                run_guarded([&app] {
                    app.competition.youtube_avatar_arrival_scheduled = false;
                    const auto& refresh = app.mode_screens.refresh_custom_tk_competition_frame;
                    if (refresh) refresh("avatars", false);
                    app.update_profile_block();
                });
            });
        }
    } else if (!error.empty()) {
        app.log_event("YouTube avatar download failed channel=" + channel + " error=" + error);
    }
    pump_youtube_avatar_download_queue();
    // The last of a run of downloads: what their bodies and decodes left free goes back.
    if (app.competition.youtube_avatar_downloads_in_progress.empty() &&
        app.competition.youtube_avatar_download_queue.empty())
        platform::release_freed_heap();
}

}  // namespace quelvar::app
