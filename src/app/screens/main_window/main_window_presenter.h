#pragma once
// The main window's presenter: it builds the window's widgets (src/ui/main_window/), fills
// their view records from hub state through the rules, and wires their clicks to hub
// operations. It holds the widgets; the hub holds it (main_window.presenter). The covers'
// timers and the diagnostics' clock are injected, so tests can drive them. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "app/screens/main_window/menu_rules.h"
#include "app/screens/main_window/mode_transition_cover.h"
#include "app/screens/main_window/scheduler.h"
#include "app/screens/main_window/ui_diagnostics.h"

class QWidget;

namespace quelvar::app::main_window {
// The developer sync button's text, the same in every language.
inline constexpr std::string_view SYNC_BUTTON_TEXT = "Sync content";
}  // namespace quelvar::app::main_window

namespace quelvar::ui {
class ModeTabBar;
}
namespace quelvar::ui::difficulty_info {
class DifficultyInfoDialog;
}
namespace quelvar::ui::rules_info {
class KnockoutInfoDialog;
class CustomWhitelistInfoDialog;
}  // namespace quelvar::ui::rules_info
namespace quelvar::ui::competition_info {
class CompetitionInfoDialog;
}  // namespace quelvar::ui::competition_info
namespace quelvar::ui::main_window {
class ContentColumn;
class HostLayout;
class MenuColumn;
class StartupCover;
class WaitingOverlay;
}  // namespace quelvar::ui::main_window

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::main_window {

class MainWindowPresenter {
public:
    // `scheduler` null: Qt's timers on the hub's window.
    explicit MainWindowPresenter(QuelvarApp& app, std::unique_ptr<Scheduler> scheduler = nullptr,
                                 DiagnosticThrottle::Clock clock = {});
    ~MainWindowPresenter();
    MainWindowPresenter(const MainWindowPresenter&) = delete;
    MainWindowPresenter& operator=(const MainWindowPresenter&) = delete;

    Scheduler& scheduler() { return *scheduler_; }
    // The window's own timers: the start-up cover's removals among them.
    void after(int delay_ms, std::function<void()> callback);
    ModeTransitionCover& transition_cover() { return *transition_; }
    UiDiagnosticLog& diagnostics() { return diagnostics_; }

    // ---------------------------------------------------------------- the window build
    // The host with its two columns, the menu (with the profile panel and the status block),
    // the content column with its placeholder page, the tab bar, the mode screens, the waiting
    // overlay; clicks wired. Once.
    void build();
    bool built() const { return built_; }

    // ---------------------------------------------------------------- the start-up cover
    QWidget* show_startup_cover();
    void hide_startup_cover();
    bool startup_cover_shown() const;
    void raise_startup_cover();
    ui::main_window::StartupCover* startup_cover() const;
    // Lays the whole window out and paints it now, handling nothing the player does.
    void redraw_window();

    // ---------------------------------------------------------------- the menu column
    // Each compares before it sets: nothing changed, nothing is set.
    void show_menu_looks(const MainMenuLooks& looks);
    void show_difficulty_list(const DifficultyList& list);
    // The preset of each row of the list last shown.
    const std::vector<std::string>& difficulty_preset_ids() const { return difficulty_preset_ids_; }
    // The texts apply_localization writes on the window itself.
    void retext_window();
    void retext_mode_buttons();
    void retext_information_dialogs();
    void retext_waiting_overlay();

    // ---------------------------------------------------------------- the content column
    QWidget* content_panel() const;
    void stack_screen(const std::string& screen_id, QWidget* frame);
    void raise_screen(std::string_view screen_id);
    void lower_screen(std::string_view screen_id);
    void show_placeholder();
    void hide_placeholder();
    void show_tab_bar();
    void hide_tab_bar();
    // The transition cover's widget: up, lifted, down.
    QWidget* cover_widget() const;
    void raise_cover();
    bool cover_shown() const;
    void redraw_under_cover(std::string_view screen_id);
    // The content column keeps its minimum width after every switch.
    void settle_content_column();
    // The tab bar's tabs, locks and nickname from hub state.
    void refresh_tab_bar();
    // The nickname field alone, from the name variable.
    void refresh_tab_bar_nickname();

    // ---------------------------------------------------------------- the waiting overlay
    // Up with `text`, swallowing clicks, keys and the wheel, application shortcuts off; or down.
    void show_waiting_overlay(const std::string& text);
    void hide_waiting_overlay();

    ui::main_window::HostLayout* host() const;
    ui::main_window::MenuColumn* menu() const;
    ui::main_window::ContentColumn* content() const;
    ui::main_window::WaitingOverlay* waiting_overlay() const;
    ui::ModeTabBar* mode_tab_bar() const;

    // The open information windows, one of each kind at most.
    QPointer<ui::difficulty_info::DifficultyInfoDialog> difficulty_info_dialog;
    QPointer<ui::rules_info::KnockoutInfoDialog> knockout_info_dialog;
    QPointer<ui::rules_info::CustomWhitelistInfoDialog> custom_whitelist_info_dialog;
    QPointer<ui::competition_info::CompetitionInfoDialog> competition_info_dialog;

private:
    void build_menu();
    void build_content();
    void build_waiting_overlay();

    QuelvarApp& app_;
    std::unique_ptr<Scheduler> owned_scheduler_;
    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<ModeTransitionCover> transition_;
    UiDiagnosticLog diagnostics_;
    bool built_ = false;
    std::vector<std::string> difficulty_preset_ids_;
    QPointer<ui::main_window::StartupCover> startup_cover_;
    QPointer<ui::main_window::HostLayout> host_;
    QPointer<ui::main_window::MenuColumn> menu_;
    QPointer<ui::main_window::ContentColumn> content_;
    QPointer<ui::main_window::WaitingOverlay> waiting_;
    QPointer<ui::ModeTabBar> tab_bar_;
};

// While it lives, presenters made take `scheduler` (not owned) and `clock` instead of Qt's
// timers and the steady clock (tests).
class ScopedWindowTiming {
public:
    explicit ScopedWindowTiming(Scheduler& scheduler, DiagnosticThrottle::Clock clock = {});
    ~ScopedWindowTiming();
    ScopedWindowTiming(const ScopedWindowTiming&) = delete;
    ScopedWindowTiming& operator=(const ScopedWindowTiming&) = delete;
};

}  // namespace quelvar::app::main_window
