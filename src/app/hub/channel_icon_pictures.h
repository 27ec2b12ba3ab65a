#pragma once
// Channel icons as the views show them: each cached icon file is decoded once, on a worker, and
// kept at the size of the largest place it is shown; every refresh after that reuses it. A
// leaderboard holds an icon for each of its two hundred rows, and channels serve them at up to
// 1,024 pixels a side: decoded on the window's thread at each refresh, and kept at that size,
// they cost the window seconds and hundreds of megabytes for cells 24 pixels high.
//
// The main thread owns the pictures and asks for them; one worker at a time decodes what was
// asked for, so at most one full-size icon is ever in memory. What a view shows until its icon is
// ready is its own fallback; it is told when icons arrive. The worker ends with the pictures:
// what waits is dropped and the decode under way is waited for, since a decode that goes on
// after the program's objects (Qt's drawing helpers among them) are gone fails or crashes.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <QImage>

namespace quelvar::app {

// What tells one version of a cached file from another: a new download replaces the file, which
// changes its inode and its modification time.
struct IconFileIdentity {
    std::int64_t bytes = -1;
    std::int64_t modified_ns = -1;
    std::uint64_t inode = 0;
    bool operator==(const IconFileIdentity&) const = default;
};
// The identity of the regular file at `path`; none when there is none.
std::optional<IconFileIdentity> icon_file_identity(const std::string& path);

// What tells a folder's entries at one moment from another's: a file added to it, removed from it
// or renamed in it (as every cached icon is put in place) moves the folder's modification time.
// A file rewritten in place does not, nor a second change within the same tick of the file
// system's clock after a look; the icon cache is written only by renames, minutes apart.
struct FolderStamp {
    std::uint64_t inode = 0;
    std::int64_t modified_ns = -1;
    bool operator==(const FolderStamp&) const = default;
};
// The stamp of the folder at `path`; none when there is no folder there.
std::optional<FolderStamp> folder_stamp(const std::string& path);

// The channel-icon cache as one pass over many records finds it: its folder, made once, and the
// folder's stamp. An empty folder: there is no cache, and no record has a cache file.
struct YoutubeAvatarCacheLook {
    std::filesystem::path folder;
    std::optional<FolderStamp> stamp;
};

struct IconDecodeJob {
    std::string path;
    IconFileIdentity identity;
    int side = 0;  // device pixels: the picture comes back within side by side
};

struct IconDecodeResult {
    IconDecodeJob job;
    std::optional<QImage> image;
    std::string error;
};

// The icon of `job` decoded within an icon's bounds and scaled down, smoothly and with its aspect
// kept, to fit `job.side`; the decoder's error when it is refused. Any thread.
IconDecodeResult decode_channel_icon(const IconDecodeJob& job);

// The jobs waiting for the worker, shared by the main thread and the worker.
class IconDecodeQueue {
public:
    // Queues `job`, or widens the side of the same file's job still waiting. True when no worker
    // is running now, so the caller must start one.
    bool push(IconDecodeJob job);
    // The next job for the worker; none when the queue is empty or closed, and the worker then ends.
    std::optional<IconDecodeJob> take();
    // Drops the waiting jobs and takes no more: the worker ends after the decode it is in.
    void close();

private:
    std::mutex mutex_;
    std::deque<IconDecodeJob> jobs_;
    bool worker_running_ = false;
    bool closed_ = false;
};

// An icon ready for a view: its pixels within the side asked for, and a name that changes with
// the file it was decoded from.
struct ShownChannelIcon {
    QImage image;
    std::string id;
};

// The pictures, main thread only.
class ChannelIconPictures {
public:
    // `start_worker` starts a worker that decodes the queue's jobs until it is empty, and hands
    // over its thread to be joined.
    using StartWorker = std::function<std::thread(std::shared_ptr<IconDecodeQueue>)>;
    explicit ChannelIconPictures(StartWorker start_worker = {})
        : queue_(std::make_shared<IconDecodeQueue>()), start_worker_(std::move(start_worker)) {}
    ~ChannelIconPictures() { stop_worker(); }
    ChannelIconPictures(const ChannelIconPictures&) = delete;
    ChannelIconPictures& operator=(const ChannelIconPictures&) = delete;
    void set_start_worker(StartWorker start_worker) { start_worker_ = std::move(start_worker); }
    bool has_start_worker() const { return static_cast<bool>(start_worker_); }

    // The icon of `path` within `side` device pixels when a decoding of the file as it is now, for
    // at least that side, is at hand. Otherwise none, and the file's decoding for that side is
    // queued, unless it is under way or this very file was refused already (a refusal is answered
    // once, by take_result; a smaller picture kept from before is then the answer).
    std::optional<ShownChannelIcon> lookup(const std::string& path, int side);
    // A worker's answer; false when it is for a file that has changed since (it is dropped).
    bool take_result(IconDecodeResult result);
    // Drops every decode still waiting, waits for the one under way and starts none after: from
    // then on no worker of these pictures runs. Its owner calls it before what the worker's
    // answers go to is gone.
    void stop_worker();

    // Decodings asked for so far, and files looked at by lookup (the tests count them).
    int decodes_requested() const { return decodes_requested_; }
    int files_looked_at() const { return files_looked_at_; }
    // Decodings asked for whose answer has not come back.
    int decodes_pending() const { return pending_; }
    // The files whose icons came back since the views were last told, and whether telling them
    // is scheduled.
    std::set<std::string> arrived;
    bool notify_scheduled = false;

private:
    struct Entry {
        IconFileIdentity identity;
        int side = 0;        // what `image` was decoded for
        int asked_side = 0;  // what a waiting or running job decodes it for; 0: none
        std::optional<QImage> image;
        bool refused = false;
        std::map<int, QImage> fitted;  // `image` fitted to the smaller sides views asked for
        std::uint64_t last_used = 0;
    };
    void forget_least_used();

    std::shared_ptr<IconDecodeQueue> queue_;
    StartWorker start_worker_;
    std::thread worker_;
    bool stopped_ = false;
    std::map<std::string, Entry> entries_;
    std::uint64_t uses_ = 0;
    int decodes_requested_ = 0;
    int files_looked_at_ = 0;
    int pending_ = 0;
};

}  // namespace quelvar::app
