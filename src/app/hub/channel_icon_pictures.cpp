#include "app/hub/channel_icon_pictures.h"

#include <algorithm>

#include <sys/stat.h>

#include <QString>

#include "ui/profile/profile_images.h"

namespace quelvar::app {

namespace channel_icon_pictures {

// Icons kept at once: two full boards (the default board limit is two hundred rows), so that
// switching between a board's views keeps both.
constexpr std::size_t MAX_KEPT_ICONS = 400;

// `image` shrunk to fit a square of `side`, its aspect kept and each side at least a pixel; a
// picture that already fits is kept as it is.
QImage fitted(const QImage& image, int side) {
    if (side <= 0 || (image.width() <= side && image.height() <= side)) return image;
    const QSize size = image.size().scaled(QSize(side, side), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::string shown_id(const std::string& path, const IconFileIdentity& identity) {
    return path + "#" + std::to_string(identity.inode) + ":" + std::to_string(identity.modified_ns) + ":" +
           std::to_string(identity.bytes);
}

}  // namespace channel_icon_pictures

namespace cip = channel_icon_pictures;

std::optional<IconFileIdentity> icon_file_identity(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return IconFileIdentity{std::int64_t(info.st_size),
                            std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                            std::uint64_t(info.st_ino)};
}

std::optional<FolderStamp> folder_stamp(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderStamp{std::uint64_t(info.st_ino),
                       std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

IconDecodeResult decode_channel_icon(const IconDecodeJob& job) {
    IconDecodeResult result{job, std::nullopt, {}};
    ui::profile::DecodedImage decoded =
        ui::profile::decode_rgba(QString::fromStdString(job.path), ui::profile::PictureUse::icon);
    if (!decoded.image) {
        result.error = std::move(decoded.error);
        return result;
    }
    // Premultiplied: what a pixmap is made from without another conversion on the window's thread.
    result.image = cip::fitted(*decoded.image, job.side).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

bool IconDecodeQueue::push(IconDecodeJob job) {
    const std::lock_guard lock(mutex_);
    if (closed_) return false;
    const auto waiting = std::find_if(jobs_.begin(), jobs_.end(), [&job](const IconDecodeJob& other) {
        return other.path == job.path && other.identity == job.identity;
    });
    if (waiting != jobs_.end()) {
        waiting->side = std::max(waiting->side, job.side);
    } else {
        jobs_.push_back(std::move(job));
    }
    return !std::exchange(worker_running_, true);
}

std::optional<IconDecodeJob> IconDecodeQueue::take() {
    const std::lock_guard lock(mutex_);
    if (closed_ || jobs_.empty()) {
        worker_running_ = false;
        return std::nullopt;
    }
    IconDecodeJob job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

void IconDecodeQueue::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    jobs_.clear();
}

std::optional<ShownChannelIcon> ChannelIconPictures::lookup(const std::string& path, int side) {
    side = std::max(side, 1);
    ++files_looked_at_;
    const std::optional<IconFileIdentity> identity = icon_file_identity(path);
    if (!identity) return std::nullopt;
    Entry& entry = entries_[path];
    entry.last_used = ++uses_;
    if (!(entry.identity == *identity)) {
        // Another file now: whatever was kept or asked for was of the one before (and its answer
        // will be dropped).
        if (entry.asked_side != 0) --pending_;
        entry = Entry{*identity, 0, 0, std::nullopt, false, {}, uses_};
    }
    if (entry.image && entry.side >= side) {
        if (entry.side == side) return ShownChannelIcon{*entry.image, cip::shown_id(path, entry.identity)};
        auto fitted = entry.fitted.find(side);
        if (fitted == entry.fitted.end()) fitted = entry.fitted.emplace(side, cip::fitted(*entry.image, side)).first;
        return ShownChannelIcon{fitted->second, cip::shown_id(path, entry.identity)};
    }
    if (!stopped_ && !entry.refused && entry.asked_side < side) {
        // A larger place than the one decoded for: decoded again for it.
        if (entry.asked_side == 0) ++pending_;
        entry.asked_side = side;
        ++decodes_requested_;
        if (queue_->push({path, *identity, side}) && start_worker_) {
            // The worker before has taken its last job and is ending.
            if (worker_.joinable()) worker_.join();
            worker_ = start_worker_(queue_);
        }
    }
    // A picture decoded for a smaller place is no answer: stretched, it shows blurred, and a view
    // answered with it would not wait for the sharp one. Only a file that could not be decoded
    // again leaves it the best there is.
    std::optional<ShownChannelIcon> answer;
    if (entry.image && entry.refused) answer = ShownChannelIcon{*entry.image, cip::shown_id(path, entry.identity)};
    if (entries_.size() > cip::MAX_KEPT_ICONS) forget_least_used();
    return answer;
}

bool ChannelIconPictures::take_result(IconDecodeResult result) {
    const auto found = entries_.find(result.job.path);
    if (found == entries_.end() || !(found->second.identity == result.job.identity)) return false;
    Entry& entry = found->second;
    // A smaller job answering while a larger one still waits keeps the entry pending.
    if (result.job.side < entry.asked_side && !result.image) return false;
    if (result.job.side >= entry.asked_side) {
        entry.asked_side = 0;
        --pending_;
    }
    if (!result.image) {
        entry.refused = true;
        return true;
    }
    if (result.job.side >= entry.side) {
        entry.image = std::move(result.image);
        entry.side = result.job.side;
        entry.fitted.clear();
    }
    return true;
}

void ChannelIconPictures::stop_worker() {
    stopped_ = true;
    queue_->close();
    if (worker_.joinable()) worker_.join();
    // No answer comes back any more.
    for (auto& [path, entry] : entries_) entry.asked_side = 0;
    pending_ = 0;
}

void ChannelIconPictures::forget_least_used() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.asked_side != 0) continue;
        if (oldest == entries_.end() || it->second.last_used < oldest->second.last_used) oldest = it;
    }
    if (oldest != entries_.end()) entries_.erase(oldest);
}

}  // namespace quelvar::app
