#pragma once
// How the start-up is measured from outside, honoured only in a build with QUELVAR_TEST_HOOKS.
// "QUELVAR_STARTUP_MARKS" names a file that gets one line per mark as it is reached,
// "<mark> <monotonic ns> <process CPU ns>": "shown" (the first paint of the main window),
// "first_idle" (the event loop, the window painted, first has nothing to do and is about to wait) and
// "cover_gone_idle" (the first such wait once the start-up cover is hidden). "QUELVAR_EXIT_WHEN_IDLE" ends the run at "first_idle"
// ("1") or at "cover_gone_idle" ("cover"), with 0 when the main window is up by then and 1 when
// not. The benchmark's bare window uses the same probe, so both are measured alike.
#include <string>
#include <string_view>

class QMainWindow;

namespace quelvar::app {

inline constexpr std::string_view EXIT_WHEN_IDLE_ENV = "QUELVAR_EXIT_WHEN_IDLE";
inline constexpr std::string_view STARTUP_MARKS_ENV = "QUELVAR_STARTUP_MARKS";

enum class StartupExit { never, first_idle, cover_gone };

struct StartupProbeSettings {
    std::string marks_file;  // empty: no marks
    StartupExit exit = StartupExit::never;
    bool active() const { return !marks_file.empty() || exit != StartupExit::never; }
};

// From the two variables' values; nothing in a build without the test switches.
StartupProbeSettings startup_probe_settings(std::string_view marks_file, std::string_view exit_when_idle);
// From the process's environment.
StartupProbeSettings startup_probe_settings_from_environment();

// Installs the probe on the application object, before the main window is built (its first
// paint happens inside the build); nothing when `settings` ask for nothing.
void install_startup_probe(const StartupProbeSettings& settings);
// Right before the event loop starts.
void arm_startup_probe(QMainWindow* window);

}  // namespace quelvar::app
