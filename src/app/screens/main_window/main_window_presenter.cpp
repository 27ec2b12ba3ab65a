/*
 * Builds the main window's widgets, wires their clicks to hub operations, and copies hub state
 * into them when asked. build() makes the two columns first, then has the hub initialize the mode
 * screens, and adds the waiting overlay last. Widgets belong to their Qt parents; the presenter
 * holds them through QPointers, which turn null when a widget is destroyed, so the show, refresh
 * and retext methods test the pointer before using it. One scheduler, picked in the constructor,
 * serves both after() and the transition cover.
 */
#include "app/screens/main_window/main_window_presenter.h"

#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QString>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/screen_factories.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "config/constants.h"
#include "ui/dialogs/competition_info/competition_info_dialog.h"
#include "ui/dialogs/difficulty_info/difficulty_info_dialog.h"
#include "ui/dialogs/rules_info/rules_info_dialog.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/host_layout.h"
#include "ui/main_window/menu_column.h"
#include "ui/main_window/status_block.h"
#include "ui/main_window/waiting_overlay.h"
#include "ui/profile/profile_block.h"
#include "ui/widgets/mode_tab_bar.h"
#include "ui/widgets/mode_tab_bar_rules.h"

namespace quelvar::app::main_window {
namespace {

namespace mwui = ui::main_window;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Every click of the window goes through the crash guard: an error reaches the crash dialog,
// never the event loop.
template <class F>
auto guarded(F f) {
    // The wrapper's call operator is const, so the handler must be callable as const: a mutable
    // lambda would not compile here. Arguments are passed on as lvalues and a result is dropped.
    return [f = std::move(f)](auto&&... args) { run_guarded([&] { f(args...); }); };
}

// A null scheduler and an empty clock mean that nothing is injected. The scheduler is borrowed,
// never deleted through this record.
struct WindowTiming {
    Scheduler* scheduler = nullptr;
    DiagnosticThrottle::Clock clock;
};
// One record for the whole process, shared by ScopedWindowTiming and the presenter's constructor.
// It has no lock, so both must stay on the main thread.
WindowTiming& injected_timing() {
    static WindowTiming timing;
    return timing;
}

// The caller's clock wins, then the injected one, then the steady clock. The injected clock is
// returned as a copy, so a presenter keeps it after the scope that injected it has ended.
DiagnosticThrottle::Clock clock_or_injected(DiagnosticThrottle::Clock clock) {
    if (clock) return clock;
    if (injected_timing().clock) return injected_timing().clock;
    return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace

// The log callback holds the hub by reference, so the hub must outlive the presenter.
MainWindowPresenter::MainWindowPresenter(QuelvarApp& app, std::unique_ptr<Scheduler> scheduler,
                                         DiagnosticThrottle::Clock clock)
    : app_(app),
      owned_scheduler_(std::move(scheduler)),
      diagnostics_(clock_or_injected(std::move(clock)), [&app](const std::string& line) { app.log_event(line); }) {
    // Qt's timers are made only when no scheduler was passed in and none is injected.
    if (!owned_scheduler_ && !injected_timing().scheduler) {
        QMainWindow* root = app.threads.root.data();
        owned_scheduler_ = std::make_unique<QtScheduler>(root, root);
    }
    // A scheduler passed in wins over an injected one. The injected one is not owned and must
    // outlive this presenter.
    scheduler_ = owned_scheduler_ ? owned_scheduler_.get() : injected_timing().scheduler;
    // The cover takes the scheduler by dereference, so scheduler_ has to be set before this line.
    // The content column does not exist yet; the callbacks therefore look content_ up each time
    // they run and do nothing while it is null.
    transition_ = std::make_unique<ModeTransitionCover>(
        *scheduler_, CoverWidget{[this] {
                                     if (content_) content_->show_cover();
                                 },
                                 [this] {
                                     if (content_) content_->hide_cover();
                                 }});
}

// Deletes no widget, since a QPointer does not own its target. Members go in reverse order of
// declaration, so the transition cover is gone before the owned scheduler it was given.
MainWindowPresenter::~MainWindowPresenter() = default;

// Timer callbacks get the same crash guard as clicks. Whatever the callback captures must still be
// alive when the delay runs out.
void MainWindowPresenter::after(int delay_ms, std::function<void()> callback) {
    scheduler_->after(delay_ms, [callback = std::move(callback)] { run_guarded(callback); });
}

// Replaces an earlier injection rather than stacking on it, and reaches only presenters
// constructed from now on.
ScopedWindowTiming::ScopedWindowTiming(Scheduler& scheduler, DiagnosticThrottle::Clock clock) {
    injected_timing() = {&scheduler, std::move(clock)};
}

// Clears the record instead of restoring a previous one: after a nested scope ends, the outer
// scope injects nothing any more.
ScopedWindowTiming::~ScopedWindowTiming() { injected_timing() = {}; }

// ---------------------------------------------------------------- the window build

void MainWindowPresenter::build() {
    // A second call must stop here, or it would make a second host and replace the central widget
    // under the first one's columns.
    if (built_) return;
    QMainWindow* root = app_.threads.root.data();
    host_ = new mwui::HostLayout(root);
    root->setCentralWidget(host_);
    // The cover goes up before the columns are made, so they are put together underneath it.
    show_startup_cover();
    build_menu();
    build_content();
    // The host's columns: the menu 240 wide, the content 845 at the least; no sash.
    host_->add(menu_, mwui::MENU_COLUMN_WIDTH);
    host_->add(content_, mwui::CONTENT_COLUMN_WIDTH);
    host_->paneconfigure(content_, mwui::CONTENT_COLUMN_WIDTH);
    // Set before the hub initializes the screens: code they call sees built() as true, and a
    // nested build() returns at once. The content column must exist by now too, because
    // stack_screen drops a frame while content_ is null.
    built_ = true;
    for (const std::string_view id : {"achievements", "high_stakes", "knockout", "academy", "check_overlay",
                                      "competition", "tournament"})
        app_.initialize_custom_tk_frame(id);
    build_waiting_overlay();
}

void MainWindowPresenter::build_menu() {
    menu_ = new mwui::MenuColumn(app_.cfg().DEV_TOOLS_ENABLED, host_);
    menu_->set_profile_block(app_.build_profile_block(menu_));
    mwui::StatusBlock* status = menu_->status_block();
    // The hub gets its own pointers to the status block and its two labels, the same widgets the
    // menu shows.
    app_.widgets.app_status_frame = status;
    app_.widgets.lbl_app_version_current = status->current_label();
    app_.widgets.lbl_app_version_latest = status->update_label();
    // Capturing this reference by reference binds the hub itself, not the local name, so the
    // handlers stay valid after build_menu returns.
    QuelvarApp& app = app_;
    status->set_on_update_line(guarded([&app] { app.open_update_release_page(); }));
    menu_->set_on_mode_selected(guarded([&app](const std::string& mode) { app.select_main_menu_mode(mode); }));
    menu_->set_on_settings(guarded([&app] { app.open_settings_dialog(); }));
    menu_->set_on_sync(guarded([&app] { app.sync_whitelist(); }));
    menu_->set_on_difficulty_info(guarded([&app] { app.open_difficulty_info_dialog(); }));
    // The index is a row of the list last shown; difficulty_preset_ids() holds the preset of each
    // row.
    menu_->set_on_difficulty_chosen(guarded([&app](int index) { app._on_global_difficulty_change(index); }));
}

void MainWindowPresenter::build_content() {
    content_ = new mwui::ContentColumn(host_);
    tab_bar_ = new ui::ModeTabBar(content_);
    content_->set_top_bar(tab_bar_);
    QuelvarApp& app = app_;
    tab_bar_->set_on_tab_clicked(guarded([&app](const std::string& tab) {
        // Eligibility is asked at the click, not at the wiring, so a change since the last
        // refresh_tab_bar already counts.
        switch (ui::tab_click_action(tab, app.is_competition_preset_eligible(), app.is_coop_whitelist_eligible())) {
            case ui::TabClickAction::select_tournament_tab:
                app.select_tournament_tab(tab);
                break;
            case ui::TabClickAction::select_competition:
                app.select_main_menu_mode("competition");
                break;
            case ui::TabClickAction::none:
                break;
        }
    }));
    // The nickname as typed; on_name_change keeps it on one line of 30.
    tab_bar_->set_on_nickname_edited(guarded([&app](const QString& text) { app.vars.name.set(text.toStdString()); }));
    tab_bar_->set_on_open_info(guarded([&app] { app.open_competition_info_dialog(); }));
    tab_bar_->set_on_reset_channel(guarded([&app] { app.reset_primary_competition_channel(); }));
    tab_bar_->set_on_open_history(guarded([&app] { app.open_competition_history_dialog(); }));
}

// Collects the hub's state into one record, lets the tab bar rules decide the view and applies it
// whole. Does nothing before build_content has made the bar.
void MainWindowPresenter::refresh_tab_bar() {
    if (!tab_bar_) return;
    ui::ModeTabBarState state;
    state.main_menu_mode = app_.tournament.main_menu_mode;
    state.coop_mode_active = app_.coop.coop_mode_active;
    state.awaiting_race_result = app_.tournament.awaiting_race_result;
    state.spin_animation_active = app_.tournament.spin_animation_active;
    state.tournament_started = app_.tournament.tournament_started;
    state.competition_preset_eligible = app_.is_competition_preset_eligible();
    state.coop_whitelist_eligible = app_.is_coop_whitelist_eligible();
    state.coop_nickname_locked = app_.is_coop_nickname_locked();
    state.nickname = app_.vars.name.get();
    state.competition_user_display = app_.competition.competition_user_display.get();
    state.primary_channel_id = app_.get_primary_competition_channel().first;
    // Read back from the bar itself, unlike the other fields, which come from the hub.
    state.competition_built = tab_bar_->competition_built();
    tab_bar_->set_view(ui::decide_mode_tab_bar_view(state, [this](const std::string& key) { return app_.tr(key); }));
}

void MainWindowPresenter::refresh_tab_bar_nickname() {
    if (tab_bar_) tab_bar_->set_nickname_text(QString::fromStdString(app_.vars.name.get()));
}

void MainWindowPresenter::build_waiting_overlay() {
    // Over the whole window, above the host; the start-up cover is lifted above it again. The
    // launch's visibility updater shows and hides this one.
    waiting_ = new mwui::WaitingOverlay(app_.threads.root.data());
    // The launch state refers to the same overlay as waiting_, so a show or hide from either side
    // acts on one widget.
    app_.launch.interstitial_overlay = waiting_.data();
}

// ---------------------------------------------------------------- the start-up cover

QWidget* MainWindowPresenter::show_startup_cover() {
    QMainWindow* root = app_.threads.root.data();
    if (!root) return nullptr;
    // A cover that is still held is lifted again with the text it was made with; after
    // hide_startup_cover the next call makes a new one.
    if (!startup_cover_) {
        // The loading text only once the texts are loaded; a blank cover stays blank.
        const auto table = app_.localization();
        const bool texts = table && table->is_object() && !table->empty();
        startup_cover_ = new mwui::StartupCover(root, texts ? app_.tr("achievements_loading") : std::string());
    }
    startup_cover_->cover_up();
    return startup_cover_;
}

// The member is emptied before the cover is taken down, so code that runs during take_down()
// already finds no start-up cover, and a second call does nothing.
void MainWindowPresenter::hide_startup_cover() {
    QPointer<mwui::StartupCover> cover = std::exchange(startup_cover_, nullptr);
    if (cover) cover->take_down();
}

bool MainWindowPresenter::startup_cover_shown() const { return startup_cover_ && startup_cover_->covering(); }

void MainWindowPresenter::raise_startup_cover() {
    if (startup_cover_) startup_cover_->raise();
}

void MainWindowPresenter::redraw_window() {
    // Layout requests and paints only: a click queued now must not run in the middle of this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // repaint() paints before it returns, where update() would only queue a paint. It follows the
    // layout pass so that it draws the new geometry.
    if (QMainWindow* root = app_.threads.root.data()) root->repaint();
}

// ---------------------------------------------------------------- the menu column

void MainWindowPresenter::show_menu_looks(const MainMenuLooks& looks) {
    if (!menu_) return;
    for (const MenuButtonLook& look : looks.mode_buttons) {
        mwui::MenuButtonLook shown;
        shown.text = look.text;
        shown.fg_token = std::string(look.fg_color);
        shown.hover_token = std::string(look.hover_color);
        shown.text_token = std::string(look.text_color);
        shown.disabled_text_token = std::string(look.disabled_text_color);
        shown.enabled = look.enabled;
        menu_->set_mode_button(look.mode_id, shown);
    }
    // Settings and sync share one flag, which main_menu_looks drops only during a spin: the
    // overlay gate alone locks the mode buttons but leaves these two usable.
    menu_->set_settings_button({app_.tr("main_menu_settings"), looks.settings_enabled});
    menu_->set_sync_button({std::string(SYNC_BUTTON_TEXT), looks.settings_enabled});
    if (ui::profile::ProfileBlock* block = menu_->profile_block()) block->set_editor_cursor(looks.profile_hand_cursor);
}

void MainWindowPresenter::show_difficulty_list(const DifficultyList& list) {
    // Stored before the menu is tested, so difficulty_preset_ids() matches the latest list even
    // when there is no menu to show it.
    difficulty_preset_ids_ = list.preset_ids;
    if (!menu_) return;
    mwui::DifficultyView view;
    view.caption = list.caption;
    view.labels = list.labels;
    // A negative index means no row is to be chosen, so the row on show stays: with row 2 showing,
    // -1 keeps 2 and 0 moves to the first row.
    view.current_index = list.shown_index >= 0 ? list.shown_index : menu_->difficulty().current_index;
    view.enabled = list.enabled;
    menu_->set_difficulty(view);
}

void MainWindowPresenter::retext_window() {
    QMainWindow* root = app_.threads.root.data();
    // The title names the program only: the version is on the status block under it.
    if (root) root->setWindowTitle(qtext(app_.tr("app_title")));
    if (!content_) return;
    content_->placeholder()->set_text(app_.tr("placeholder_under_development"));
}

void MainWindowPresenter::retext_mode_buttons() {
    if (!menu_) return;
    for (const std::string_view mode : MENU_MODE_IDS) {
        // The present look is read back and only its text replaced, so a language change leaves
        // colours and locks as show_menu_looks set them.
        mwui::MenuButtonLook look = menu_->mode_button_look(mode);
        look.text = app_.get_main_menu_button_text(mode);
        menu_->set_mode_button(mode, look);
    }
    // The setter takes text and enabled state together, so the button's present state is handed
    // back unchanged.
    menu_->set_settings_button({app_.tr("main_menu_settings"), menu_->settings_button()->isEnabled()});
    if (QPushButton* sync = menu_->sync_button()) menu_->set_sync_button({std::string(SYNC_BUTTON_TEXT), sync->isEnabled()});
}

void MainWindowPresenter::retext_information_dialogs() {
    // A dialog that was destroyed reads as null here and is passed over.
    if (knockout_info_dialog) knockout_info_dialog->refresh_localization();
    if (custom_whitelist_info_dialog) custom_whitelist_info_dialog->refresh_localization();
    if (competition_info_dialog) competition_info_dialog->refresh_localization();
}

void MainWindowPresenter::retext_waiting_overlay() {
    if (!waiting_) return;
    const std::string& key = app_.launch.interstitial_message_key;
    // An empty key stands for the in-game text. The view points into the hub's own key, which
    // outlives this call.
    waiting_->label()->setText(qtext(app_.tr(key.empty() ? std::string_view("overlay_in_game") : key)));
}

// ---------------------------------------------------------------- the content column

QWidget* MainWindowPresenter::content_panel() const { return content_.data(); }

void MainWindowPresenter::stack_screen(const std::string& screen_id, QWidget* frame) {
    if (content_) content_->add_screen(screen_id, frame);
}

void MainWindowPresenter::raise_screen(std::string_view screen_id) {
    if (content_) content_->raise(screen_id);
}

void MainWindowPresenter::lower_screen(std::string_view screen_id) {
    if (content_) content_->lower(screen_id);
}

void MainWindowPresenter::show_placeholder() {
    if (content_) content_->show_placeholder();
}

void MainWindowPresenter::hide_placeholder() {
    if (content_) content_->hide_placeholder();
}

void MainWindowPresenter::show_tab_bar() {
    if (content_) content_->show_top_bar();
}

void MainWindowPresenter::hide_tab_bar() {
    if (content_) content_->hide_top_bar();
}

QWidget* MainWindowPresenter::cover_widget() const { return content_ ? content_->cover() : nullptr; }

void MainWindowPresenter::raise_cover() {
    if (content_) content_->raise_cover();
}

bool MainWindowPresenter::cover_shown() const { return content_ && content_->cover_shown(); }

void MainWindowPresenter::redraw_under_cover(std::string_view screen_id) {
    if (content_) content_->redraw_under_cover(screen_id);
}

void MainWindowPresenter::settle_content_column() {
    if (host_ && content_) host_->paneconfigure(content_, mwui::CONTENT_COLUMN_WIDTH, mwui::CONTENT_COLUMN_WIDTH);
}

// These accessors return null before the build and after the widget is destroyed, so callers
// should ask again rather than keep the pointer.
mwui::HostLayout* MainWindowPresenter::host() const { return host_.data(); }
mwui::MenuColumn* MainWindowPresenter::menu() const { return menu_.data(); }
mwui::ContentColumn* MainWindowPresenter::content() const { return content_.data(); }
mwui::WaitingOverlay* MainWindowPresenter::waiting_overlay() const { return waiting_.data(); }
ui::ModeTabBar* MainWindowPresenter::mode_tab_bar() const { return tab_bar_.data(); }
mwui::StartupCover* MainWindowPresenter::startup_cover() const { return startup_cover_.data(); }

// ---------------------------------------------------------------- the waiting overlay

void MainWindowPresenter::show_waiting_overlay(const std::string& text) {
    // The text is not recorded: a later retext_waiting_overlay replaces it with the text of the
    // launch's message key.
    if (waiting_) waiting_->show_text(text);
}

void MainWindowPresenter::hide_waiting_overlay() {
    if (waiting_) waiting_->hide();
}

}  // namespace quelvar::app::main_window

namespace quelvar::app::state {

// Here, where the presenter is a complete type.
MainWindow::MainWindow() = default;
MainWindow::~MainWindow() = default;

}  // namespace quelvar::app::state
