#pragma once
// The main window's own state: its presenter (which holds the widgets), the mode screens'
// flags, the start-up cover's first-display flag, and the status block's widgets the shell
// reads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include <nlohmann/json_fwd.hpp>

class QFrame;
class QLabel;
class QWidget;

namespace quelvar::app::main_window {
class MainWindowPresenter;
}

namespace quelvar::app::state {

// One mode's screen in the content column (or the overlay set-up screen). The dirty flags live
// with the screens' other state (tournament_screen, mode_screens, and below for the two that
// have no such home).
struct ModeScreenSlot {
    bool enabled = false;  // available: built, or to be built when first needed
    bool visible = false;  // on top since its last show
    // Null until the screen is first needed (UIMixin::ensure_custom_tk_frame), then stacked.
    QPointer<QWidget> frame;
    // Builds and stacks the screen into this slot; set while it is still to be built.
    std::function<void()> build;
    // "qt", "unavailable", or for the competition "disabled"; empty for the set-up screen.
    std::string ui_impl;
    // Redraws the screen from hub state; the academy's takes its context record.
    std::function<void()> refresh_all;
    std::function<void(const nlohmann::ordered_json& context)> refresh_with_context;
    // The competition's: redraws the named section and answers true, or false for a scope that
    // names none.
    std::function<bool(std::string_view scope)> refresh_section;
};

struct MainWindow {
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Built by setup_ui; null before.
    std::unique_ptr<main_window::MainWindowPresenter> presenter;
    bool _root_initial_map_handled = false;
    // "tournament", "competition", "achievements", "academy", "high_stakes", "knockout",
    // "check_overlay"; filled by the screen initializers.
    std::map<std::string, ModeScreenSlot, std::less<>> screens;
    bool custom_tk_competition_dirty = true;
    // While a preset switch swaps the live progress, a tournament refresh only marks it dirty.
    bool _tournament_refresh_suspended = false;
};

struct MainWindowWidgets {
    QPointer<QFrame> app_status_frame;
    QPointer<QLabel> lbl_app_version_current;
    QPointer<QLabel> lbl_app_version_latest;
};

}  // namespace quelvar::app::state
