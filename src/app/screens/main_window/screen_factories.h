#pragma once
// How the main window gets each mode's screen: one factory per screen id, built into the
// program (the screens' own work adds theirs to builtin_screen_factories), each chosen by
// setup_ui and run once, guarded, when its screen is first needed, so that a screen that cannot
// be built leaves its mode with the placeholder page and one log line that says why. Main
// thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

class QWidget;

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::main_window {

// What a screen gives the main window: its frame (a child of `parent`) and its redraws.
struct ModeScreenParts {
    QWidget* frame = nullptr;
    std::function<void()> refresh_all;
    std::function<void(const nlohmann::ordered_json& context)> refresh_with_context;  // the academy's
    // The competition's: one named section, true when the scope names one.
    std::function<bool(std::string_view scope)> refresh_section;
};

struct ScreenFactory {
    // Whether the toolkit offers what the screen needs; empty: it does.
    std::function<bool()> is_available;
    std::function<ModeScreenParts(QWidget* parent, QuelvarApp& app)> build;
};

using ScreenFactories = std::map<std::string, ScreenFactory, std::less<>>;

// The screens this program is built with, by screen id ("tournament", "competition",
// "achievements", "academy", "high_stakes", "knockout", "check_overlay").
ScreenFactories builtin_screen_factories();

// The factories a window built now uses: the built-in ones, with any a test put in their place.
ScreenFactories current_screen_factories();

// While it lives, windows built use `factory` for `screen_id` (tests).
class ScopedScreenFactory {
public:
    ScopedScreenFactory(std::string screen_id, ScreenFactory factory);
    ~ScopedScreenFactory();
    ScopedScreenFactory(const ScopedScreenFactory&) = delete;
    ScopedScreenFactory& operator=(const ScopedScreenFactory&) = delete;

private:
    std::string screen_id_;
};

// A mode screen's name in log lines ("Tournament", "High Stakes").
std::string screen_title(std::string_view screen_id);
// The start of each screen's log lines ("Tournament screen implementation").
std::string screen_log_subject(std::string_view screen_id);

}  // namespace quelvar::app::main_window
