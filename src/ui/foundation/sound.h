#pragma once
// Every sound the program makes goes through play_app_sound / stop_app_sound: they apply the
// user's mute switches and volume at every request, pick the one-shot or the aliased road,
// and never report a failure. Playback itself sits behind SoundBackend: Qt Multimedia in the
// program, a recorder in tests. Main thread only, like the widgets that ask for sounds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::config {
class Config;
}

namespace quelvar::ui {

// Names a sound is requested under: they select the mute and payout rules, and on the
// aliased road they name the playback that a later request restarts or stops.
namespace sound_alias {
inline constexpr std::string_view APP_SOUND = "qv_app_sound";
inline constexpr std::string_view BTN_CLICK = "qv_btn_click";
inline constexpr std::string_view POPUP = "qv_popup_sound";
inline constexpr std::string_view PAYOUT = "qv_payout_sound";
inline constexpr std::string_view SLOT_ROLLING = "qv_slot_rolling";
inline constexpr std::string_view SLOT_RESULT = "qv_slot_result";
inline constexpr std::string_view ENGINE = "qv_engine_sound";
inline constexpr std::string_view STAR = "qv_star_sound";
inline constexpr std::string_view CHECK_OVERLAY_SUCCESS = "qv_check_overlay_success";
inline constexpr std::string_view CM_UAC_POPUP = "qv_cm_uac_popup";
inline constexpr std::string_view STEAM_UAC_POPUP = "qv_steam_uac_popup";
inline constexpr std::string_view STEAM_UAC_SUCCESS = "qv_steam_uac_success";
}  // namespace sound_alias

inline constexpr std::string_view BUTTON_CLICK_SOUND = "app_button.wav";
inline constexpr std::string_view PAYOUT_SOUND = "app_payout.wav";
inline constexpr std::string_view SLOT_ROLLING_SOUND = "app_slot_rolling_sound.mp3";
inline constexpr std::string_view SLOT_RESULT_SOUND = "app_slot_result.wav";
inline constexpr int BUTTON_CLICK_DEBOUNCE_MS = 150;
inline constexpr int PAYOUT_SOUND_DURATION_MS = 1300;

// How sounds reach the speakers. `volume` is 0.0 to 1.0.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // A short wave sound; a new one cuts the one-shot sound still playing.
    virtual void play_one_shot(const std::filesystem::path& file, double volume) = 0;
    // Plays under `alias`, restarting from the beginning whatever plays under it; `loop`
    // repeats until stopped. Different aliases mix.
    virtual void play_aliased(const std::string& alias, const std::filesystem::path& file, bool loop,
                              double volume) = 0;
    // Stops and releases what plays under `alias`; one-shot sounds are not touched.
    virtual void stop_aliased(const std::string& alias) = 0;
};

// Remembers every request instead of playing it (tests).
class RecordingSoundBackend : public SoundBackend {
public:
    enum class Kind { OneShot, Aliased, Stop };
    struct Call {
        Kind kind;
        std::string alias;  // empty for one-shot sounds
        std::filesystem::path file;
        bool loop = false;
        double volume = 0.0;
    };
    void play_one_shot(const std::filesystem::path& file, double volume) override;
    void play_aliased(const std::string& alias, const std::filesystem::path& file, bool loop, double volume) override;
    void stop_aliased(const std::string& alias) override;

    std::vector<Call> calls;
};

// Qt Multimedia playback. A machine without an audio output plays nothing and says so once in
// the log; it never fails.
std::unique_ptr<SoundBackend> make_qt_sound_backend();

// Debian's Qt Multimedia tries GStreamer first, which decodes no MP3 without a plug-in package
// of its own: the slots' rolling sound stayed silent. The FFmpeg backend ships in the same
// package as Qt Multimedia and decodes it. To be called before the first multimedia object of
// the process, since Qt reads the choice once; a QT_MEDIA_BACKEND the user set is kept.
inline constexpr const char* MEDIA_BACKEND_ENV = "QT_MEDIA_BACKEND";
void choose_media_backend();

// The user's settings as far as sounds care, read from an app_settings record.
bool settings_mute(const nlohmann::ordered_json& settings, std::string_view sound_filename, std::string_view alias);
// sound_volume (absent or not a number: 100) as 0.0 to 1.0.
double settings_volume(const nlohmann::ordered_json& settings);

class AppSound {
public:
    // Monotonic milliseconds: debounce and payout intervals must not jump with the wall clock.
    using Clock = std::function<std::int64_t()>;
    // The application's live settings record; nothing until the application has one.
    using SettingsSource = std::function<std::optional<nlohmann::ordered_json>()>;

    static std::int64_t steady_now_ms();

    // `settings_file` is read (afresh, at every request) for the mute rules only while no
    // live settings are known; sounds then play at full volume.
    AppSound(std::unique_ptr<SoundBackend> backend, std::filesystem::path sounds_dir,
             std::filesystem::path settings_file, Clock clock = &AppSound::steady_now_ms);

    // Each application object hands its live settings in under its own address and takes them
    // away (an empty source) when it goes: two objects may share a process (the tests run two
    // machines in one), and the one that goes first must not leave the other's sounds without
    // its settings. Requests follow the newest one still registered.
    void set_live_settings(const void* owner, SettingsSource source);

    bool is_muted(std::string_view sound_filename, std::string_view alias) const;
    void play(std::string_view sound_filename, std::string_view alias = sound_alias::APP_SOUND, bool loop = false);
    void stop(std::string_view alias = sound_alias::APP_SOUND);

    // A themed button or switch was activated with the mouse. Buttons and switches share one
    // debounce stamp; it moves whenever a click sound is asked for, muted or not.
    void button_clicked(bool suppressed = false);
    void set_click_sound(std::string sound_filename, int debounce_ms);

    // Milliseconds until `target_ms` have passed since the payout sound last started; 0 when
    // they have or it never played.
    int payout_remaining_delay_ms(int target_ms = PAYOUT_SOUND_DURATION_MS) const;

    SoundBackend& backend() { return *backend_; }

private:
    std::optional<nlohmann::ordered_json> live_settings() const;
    std::optional<nlohmann::ordered_json> current_settings() const;

    std::unique_ptr<SoundBackend> backend_;
    std::filesystem::path sounds_dir_;
    std::filesystem::path settings_file_;
    Clock clock_;
    std::vector<std::pair<const void*, SettingsSource>> live_sources_;  // the newest last
    std::string click_sound_ = std::string(BUTTON_CLICK_SOUND);
    int click_debounce_ms_ = BUTTON_CLICK_DEBOUNCE_MS;
    std::optional<std::int64_t> last_click_ms_;
    std::optional<std::int64_t> last_payout_ms_;
};

// The process-wide player. Until one is installed every request is silently dropped.
void install_app_sound(std::unique_ptr<AppSound> sound);
AppSound* app_sound();
// The program's player: Qt playback, the configuration's sounds folder and settings file.
std::unique_ptr<AppSound> make_app_sound(const config::Config& cfg);

void play_app_sound(std::string_view sound_filename, std::string_view alias = sound_alias::APP_SOUND,
                    bool loop = false);
void stop_app_sound(std::string_view alias = sound_alias::APP_SOUND);
void play_button_click_sound(bool suppressed = false);
int get_payout_sound_remaining_delay_ms(int target_ms = PAYOUT_SOUND_DURATION_MS);

}  // namespace quelvar::ui
