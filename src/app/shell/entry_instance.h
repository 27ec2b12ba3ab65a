#pragma once
// One instance of the program at a time. The lock lives in the user data folder; a second
// start tries for about a second (a restarted instance may still be waiting for its
// predecessor to let go), then tells the user in their language that the program already runs
// and ends quietly.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

inline constexpr std::string_view INSTANCE_LOCK_NAME = "Quelvar_App_Unique_Mutex_GUID";
inline constexpr int INSTANCE_LOCK_RETRIES = 10;
inline constexpr std::chrono::milliseconds INSTANCE_LOCK_RETRY_DELAY{100};
inline constexpr std::string_view DUPLICATE_INSTANCE_CAPTION = "Quelvar";
inline constexpr std::string_view DUPLICATE_INSTANCE_KEY = "msgbox_app_already_running";
inline constexpr std::string_view DUPLICATE_INSTANCE_FALLBACK = "App is already running.";

struct [[nodiscard]] InstanceGuard {
    platform::InstanceLock lock;            // held for the life of the process
    bool another_instance_running = false;  // every try found the lock taken
    int attempts = 0;
    std::string problem;  // why we run without a lock, when we do
};

// "<user data folder>/Quelvar_App_Unique_Mutex_GUID.lock"; makes the folder. Throws when the
// folder cannot be made.
std::filesystem::path instance_lock_path(const config::Config& cfg);

// Tries the lock 1 + `max_retries` times, `retry_delay` apart (no pause after the last try).
// A lock that cannot be taken at all for another reason than another holder lets the program
// run without one: being unable to guard must not keep the player out.
InstanceGuard ensure_single_instance(const std::filesystem::path& lock_file, int max_retries = INSTANCE_LOCK_RETRIES,
                                     std::chrono::milliseconds retry_delay = INSTANCE_LOCK_RETRY_DELAY);

// The guard for this configuration's lock file; no lock (and the problem noted) when the
// user data folder cannot be made.
InstanceGuard ensure_single_instance(const config::Config& cfg);

// The "already running" text in the language of the settings file, read from disk.
std::string duplicate_instance_message(const config::Config* cfg);

// The warning box with that text (caption "Quelvar", one OK button); returns once it is closed.
// Without a display the text goes to standard error instead.
void show_duplicate_instance_box(const std::string& text);

}  // namespace quelvar::app
