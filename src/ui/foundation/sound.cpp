/*
 * Turns a sound request into a mute check, a file check and at most one playback call on the
 * backend. AppSound reads the newest live settings record, or the settings file when there is
 * none, and keeps the time stamps behind the click debounce and the payout delay. The Qt backend
 * makes its effects and players on first use and runs every operation on the thread it was built
 * on. The free functions at the end forward to one installed AppSound and do nothing while there
 * is none.
 */
#include "ui/foundation/sound.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::ui {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

// --- recording ---

void RecordingSoundBackend::play_one_shot(const fs::path& file, double volume) {
    calls.push_back({Kind::OneShot, {}, file, false, volume});
}

void RecordingSoundBackend::play_aliased(const std::string& alias, const fs::path& file, bool loop, double volume) {
    calls.push_back({Kind::Aliased, alias, file, loop, volume});
}

void RecordingSoundBackend::stop_aliased(const std::string& alias) {
    calls.push_back({Kind::Stop, alias, {}, false, 0.0});
}

// --- Qt Multimedia ---

namespace {

class QtSoundBackend : public SoundBackend {
public:
    // No effect or player exists yet at this point, since they are made inside the play calls, so
    // the backend choice is in place before the first of them.
    QtSoundBackend() { choose_media_backend(); }

    void play_one_shot(const fs::path& file, double volume) override {
        // The path and volume are captured by value because the work may run after this call has
        // returned.
        on_owner_thread([this, file, volume] {
            if (!has_output()) return;
            // The first request for a path leaves an empty slot here and fills it below. Effects
            // are never removed, so a repeated sound reuses the one already loaded.
            auto& effect = effects_[file];
            if (!effect) {
                effect = std::make_unique<QSoundEffect>();
                effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
            }
            // Only a different effect is cut here; the same one is stopped and restarted a few
            // lines down.
            if (current_one_shot_ && current_one_shot_ != effect.get()) current_one_shot_->stop();
            current_one_shot_ = effect.get();
            effect->stop();
            effect->setLoopCount(1);
            effect->setVolume(static_cast<float>(volume));
            effect->play();  // plays once loaded when the file is still being read
        });
    }

    void play_aliased(const std::string& alias, const fs::path& file, bool loop, double volume) override {
        on_owner_thread([this, alias, file, loop, volume] {
            if (!has_output()) return;
            // One channel per alias. The output is tied to the device that is the default when the
            // channel is made, and the channel keeps it until stop_aliased erases it.
            auto& channel = channels_[alias];
            if (!channel.player) {
                channel.output = std::make_unique<QAudioOutput>(QMediaDevices::defaultAudioOutput());
                channel.player = std::make_unique<QMediaPlayer>();
                channel.player->setAudioOutput(channel.output.get());
            }
            // Stopping and going back to position 0 makes a repeated request start over even when
            // the source is the file already loaded.
            channel.player->stop();
            channel.player->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
            channel.player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
            channel.output->setVolume(static_cast<float>(volume));
            channel.player->setPosition(0);
            channel.player->play();
        });
    }

    void stop_aliased(const std::string& alias) override {
        on_owner_thread([this, alias] {
            // Looks the alias up with find, because operator[] would create an empty channel for
            // an alias that never played.
            auto it = channels_.find(alias);
            if (it == channels_.end()) return;
            if (it->second.player) it->second.player->stop();
            channels_.erase(it);
        });
    }

private:
    struct Channel {
        // The player refers to its output: destroy the player first.
        std::unique_ptr<QAudioOutput> output;
        std::unique_ptr<QMediaPlayer> player;
    };

    // Multimedia objects belong to the thread that made them; a stray request from another
    // thread is posted there instead of touching them.
    template <typename Fn>
    void on_owner_thread(Fn fn) {
        if (QThread::currentThread() == context_.thread()) {
            fn();
        } else {
            // The queued call needs an event loop on the owner thread. With context_ as the
            // receiver, calls still waiting when the backend is destroyed are dropped instead of
            // running on a dead object.
            QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
        }
    }

    bool has_output() {
        // Asked at every request, so a device plugged in later is used without a restart; the flag
        // only limits the log line to one per backend.
        if (!QMediaDevices::defaultAudioOutput().isNull()) return true;
        if (!reported_missing_output_) {
            reported_missing_output_ = true;
            logging::get_logger("sound")->info("No audio output device found; sounds stay silent");
        }
        return false;
    }

    QObject context_;
    std::map<fs::path, std::unique_ptr<QSoundEffect>> effects_;
    // Not owned: points into effects_, whose entries live as long as the backend.
    QSoundEffect* current_one_shot_ = nullptr;
    std::map<std::string, Channel> channels_;
    bool reported_missing_output_ = false;
};

// Either the file or the alias is enough, so the rolling sound requested under the general alias
// still obeys the spin switch.
bool is_spin_sound(std::string_view file, std::string_view alias) {
    return file == SLOT_ROLLING_SOUND || file == SLOT_RESULT_SOUND || alias == sound_alias::SLOT_ROLLING ||
           alias == sound_alias::SLOT_RESULT;
}

// A missing key counts as on; only a stored falsy value switches sounds off.
bool switch_on(const ordered_json& settings, const char* key) {
    auto it = settings.find(key);
    return it == settings.end() || values::is_truthy(*it);
}

// Not limited to 0..100 here: settings_mute tests for zero or less, and settings_volume does the
// clamping.
double volume_percent(const ordered_json& settings) {
    auto it = settings.find("sound_volume");
    if (it == settings.end()) return 100.0;
    return values::to_real(*it).value_or(100.0);
}

bool has_wave_extension(std::string_view file) {
    return values::to_lower(fs::path(file).extension().string()) == ".wav";
}

// A static inside a function is built on first use, so the order in which files are initialised
// does not matter.
std::unique_ptr<AppSound>& installed() {
    static std::unique_ptr<AppSound> sound;
    return sound;
}

}  // namespace

std::unique_ptr<SoundBackend> make_qt_sound_backend() { return std::make_unique<QtSoundBackend>(); }

void choose_media_backend() {
    if (!qEnvironmentVariableIsSet(MEDIA_BACKEND_ENV)) qputenv(MEDIA_BACKEND_ENV, "ffmpeg");
}

// --- rules ---

bool settings_mute(const ordered_json& settings, std::string_view sound_filename, std::string_view alias) {
    if (!settings.is_object()) return false;
    // The general switch and the volume come first, so a volume of 0 mutes spin sounds even with
    // their own switch on.
    if (!switch_on(settings, "all_sounds_enabled") || volume_percent(settings) <= 0) return true;
    if (is_spin_sound(sound_filename, alias)) return !switch_on(settings, "spin_sounds_enabled");
    return false;
}

double settings_volume(const ordered_json& settings) {
    if (!settings.is_object()) return 1.0;
    // 35 gives 0.35, 250 gives 1.0 and -5 gives 0.0.
    return std::clamp(volume_percent(settings), 0.0, 100.0) / 100.0;
}

// --- the player ---

std::int64_t AppSound::steady_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

AppSound::AppSound(std::unique_ptr<SoundBackend> backend, fs::path sounds_dir, fs::path settings_file, Clock clock)
    : backend_(std::move(backend)),
      sounds_dir_(std::move(sounds_dir)),
      settings_file_(std::move(settings_file)),
      clock_(std::move(clock)) {}

void AppSound::set_live_settings(const void* owner, SettingsSource source) {
    // The old entry goes first, so an owner that registers again moves to the end and becomes the
    // newest. The owner pointer is only compared, never followed.
    std::erase_if(live_sources_, [owner](const auto& entry) { return entry.first == owner; });
    if (source) live_sources_.emplace_back(owner, std::move(source));
}

std::optional<ordered_json> AppSound::live_settings() const {
    if (live_sources_.empty()) return std::nullopt;
    // Only the newest source is asked. When it has no record yet, the older ones are not tried and
    // the caller falls back to the file.
    auto settings = live_sources_.back().second();
    if (!settings || !settings->is_object()) return std::nullopt;
    return settings;
}

std::optional<ordered_json> AppSound::current_settings() const {
    if (auto live = live_settings()) return live;
    if (settings_file_.empty()) return std::nullopt;
    // Read afresh each time: the settings dialog may have changed it since the last sound.
    return values::read_json_file(settings_file_, values::Bom::Allow);
}

bool AppSound::is_muted(std::string_view sound_filename, std::string_view alias) const {
    const auto settings = current_settings();
    // With no settings at all nothing is muted.
    return settings && settings_mute(*settings, sound_filename, alias);
}

void AppSound::play(std::string_view sound_filename, std::string_view alias, bool loop) {
    if (sound_filename.empty() || is_muted(sound_filename, alias)) {
        // A refused request also silences what still plays under its alias.
        if (!alias.empty()) stop(alias);
        return;
    }
    // Stamped after the mute check, so a muted payout causes no waiting in
    // payout_remaining_delay_ms.
    if (sound_filename == PAYOUT_SOUND || alias == sound_alias::PAYOUT) last_payout_ms_ = clock_();

    const fs::path path = sounds_dir_ / fs::path(sound_filename);
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; a missing file just plays
    // nothing.
    if (!fs::is_regular_file(path, ec)) return;

    const auto live = live_settings();
    const double volume = live ? settings_volume(*live) : 1.0;
    // A looping wave takes the aliased road because a one-shot has no alias to stop it by. Other
    // formats take it too, since QSoundEffect plays uncompressed wave files only.
    if (!loop && has_wave_extension(sound_filename)) {
        backend_->play_one_shot(path, volume);
    } else {
        backend_->play_aliased(std::string(alias), path, loop, volume);
    }
}

void AppSound::stop(std::string_view alias) {
    if (alias.empty()) return;
    backend_->stop_aliased(std::string(alias));
}

void AppSound::button_clicked(bool suppressed) {
    if (suppressed) return;
    const std::int64_t now = clock_();
    // With 150 ms, after a click at 1000 one at 1149 is dropped and one at 1150 sounds. A dropped
    // click leaves the stamp alone, so steady fast clicking still sounds now and then.
    if (last_click_ms_ && now - *last_click_ms_ < click_debounce_ms_) return;
    last_click_ms_ = now;
    play(click_sound_, sound_alias::BTN_CLICK);
}

void AppSound::set_click_sound(std::string sound_filename, int debounce_ms) {
    click_sound_ = std::move(sound_filename);
    click_debounce_ms_ = debounce_ms;
}

int AppSound::payout_remaining_delay_ms(int target_ms) const {
    if (!last_payout_ms_) return 0;
    // With a target of 1300, a payout stamped 500 ms ago leaves 800; after 2000 ms the result is
    // negative and becomes 0.
    const std::int64_t remaining = target_ms - (clock_() - *last_payout_ms_);
    return static_cast<int>(std::max<std::int64_t>(0, remaining));
}

// --- process-wide ---

void install_app_sound(std::unique_ptr<AppSound> sound) {
    // Multimedia objects must go while the application still exists, not among the statics.
    static bool cleanup_registered = false;
    // Without an application object nothing is registered, and the next install tries again. The
    // routine resets whichever player is installed when it runs, so once is enough.
    if (!cleanup_registered && QCoreApplication::instance()) {
        qAddPostRoutine([] { installed().reset(); });
        cleanup_registered = true;
    }
    // Destroys the player installed before, so pointers taken from app_sound() must not be kept
    // across an install.
    installed() = std::move(sound);
}
AppSound* app_sound() { return installed().get(); }

std::unique_ptr<AppSound> make_app_sound(const config::Config& cfg) {
    return std::make_unique<AppSound>(make_qt_sound_backend(), cfg.APP_SOUNDS_DIR,
                                      cfg.USER_DATA_DIR / std::string(config::APP_SETTINGS_FILE));
}

void play_app_sound(std::string_view sound_filename, std::string_view alias, bool loop) {
    if (auto* sound = app_sound()) sound->play(sound_filename, alias, loop);
}

void stop_app_sound(std::string_view alias) {
    if (auto* sound = app_sound()) sound->stop(alias);
}

void play_button_click_sound(bool suppressed) {
    if (auto* sound = app_sound()) sound->button_clicked(suppressed);
}

int get_payout_sound_remaining_delay_ms(int target_ms) {
    const auto* sound = app_sound();
    return sound ? sound->payout_remaining_delay_ms(target_ms) : 0;
}

}  // namespace quelvar::ui
