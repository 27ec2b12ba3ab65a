#pragma once
// The window bootstrap: everything that must be in place before the first widget exists
// (the Qt application, the crash hooks for Qt callbacks, the dark appearance, the fonts, the
// window chrome, the sounds, the UI scale fitted to the monitor), then the main window, the
// application object around it and the event loop.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class QMainWindow;
class QScreen;

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

class QuelvarApp;

// The window bootstrap and the event loop; returns the process's exit status (0 once the
// window is closed). The caller has set up the configuration, the log and the single
// instance; failures of construction propagate to the caller's crash hook.
int run_main(const std::vector<std::string>& args);

// --- the UI scale -------------------------------------------------------------------------

inline constexpr double UI_SCALE_MIN = 0.5;
inline constexpr double UI_SCALE_MAX = 3.0;

// The user's factor from the settings file's record ("ui_scale"): 1.0 when the record or the
// value is missing or unusable; clamped to 0.5 .. 3.0.
double user_ui_scale(const nlohmann::ordered_json& stored_settings);

struct UiScaleFit {
    double user_factor = 1.0;
    double factor = 1.0;   // the applied factor
    double max_fit = 3.0;  // the largest factor at which the window fits 95 % of the work area
};
// The applied factor: the user's, lowered so that the 1450 x 900 window (times the DPI factor)
// fits 95 % of the work area, then snapped down to the largest preset at or below that
// ceiling (0.01 tolerance); below every preset the ceiling itself, at least 0.5. Without a
// work area or DPI factor the user's factor applies unsnapped.
UiScaleFit fit_ui_scale(double user_factor, double os_dpi, double work_width_px, double work_height_px);

// Measures the primary screen (its DPI factor and work area in device pixels), fits the
// factor, hands every factor to the theme and logs the line "ui_scale: ...".
UiScaleFit apply_ui_scale(const nlohmann::ordered_json& stored_settings, QScreen* screen);

// --- the main window --------------------------------------------------------------------

struct WindowPlacement {
    int width_px = 0;
    int height_px = 0;
    int x_px = 0;
    int y_px = 0;
    bool operator==(const WindowPlacement&) const = default;
};
// Where the scaled window goes on a screen, all in device pixels: its size is the scaled size
// times the DPI factor, rounded half to even; it is centred (halves rounded down) and never
// placed left of or above the screen's corner, even when it does not fit.
WindowPlacement centred_window_placement(int scaled_width, int scaled_height, double os_dpi, int screen_width_px,
                                         int screen_height_px);

// The steps of run_main between the Qt application and the event loop, against a given
// configuration: appearance, fonts, chrome, sounds, scale, the main window and the
// application object. The window is owned by the caller (it deletes itself on close).
struct MainWindow {
    QMainWindow* root = nullptr;
    std::unique_ptr<QuelvarApp> app;
};
MainWindow build_main_window(const config::Config& cfg, const std::vector<std::string>& args);

// Fusion with the dark palette drawn from the theme's colours; there is no light mode.
void apply_dark_appearance();

}  // namespace quelvar::app
