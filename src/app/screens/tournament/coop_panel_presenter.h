#pragma once
// The co-op settings panel's presenter: it fills the panel from the hub's co-op state through
// the panel rules, wires the panel's picks and clicks to the hub's co-op operations, and keeps
// the hint line (with the copied flash's timer). While it lives, the hub's hint calls reach
// this panel's line. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/screens/main_window/scheduler.h"
#include "app/screens/tournament/coop_panel_rules.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::app {
class QuelvarApp;
}
namespace quelvar::ui::tournament {
class CoopSettingsPanel;
}

namespace quelvar::app::tournament {

class CoopPanelPresenter {
public:
    // `scheduler` null: Qt's timers on the panel.
    CoopPanelPresenter(QuelvarApp& app, ui::tournament::CoopSettingsPanel& panel, TournamentViewState& view,
                       std::unique_ptr<main_window::Scheduler> scheduler = nullptr);
    ~CoopPanelPresenter();
    CoopPanelPresenter(const CoopPanelPresenter&) = delete;
    CoopPanelPresenter& operator=(const CoopPanelPresenter&) = delete;

    // The state rules (the screen's co-op settings step); outside the co-op mode it leaves the
    // panel as it is.
    void refresh();
    // The panel's own texts, then the menus' values and the hint line in the language of now.
    void refresh_localization();
    // Only the panel's fixed texts (the screen runs the menus and the hint as steps of its own).
    void localize_panel();
    void _refresh_coop_role_menu_values();
    void _update_coop_apply_button();

    // ---------------------------------------------------------------- the hint line
    // Draws the hint (a pending flash is cancelled) and remembers it in the record, saved,
    // unless it is the copied flash.
    void show_coop_hint(std::string_view key, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    void clear_coop_hint();
    // The flash while it is pending, else what a restore shows.
    void _refresh_coop_hint();
    void _restore_coop_last_hint_or_blank();
    bool copied_flash_pending() const { return flash_timer_ != 0; }

    // ---------------------------------------------------------------- the handlers
    void _on_coop_role_change(const std::string& label);
    void _on_coop_player_count_change(const std::string& label);
    void _on_coop_apply_code();
    void _on_coop_sync_code();
    // What the copy shows once a code went to the clipboard: the invite-sent hint after the
    // organizer's first invite, else the copied flash for 2500 ms.
    void show_hint_after_copy(bool first_invite);

private:
    CoopPanelLook current_look() const;
    void _render_coop_hint(std::string_view key, const nlohmann::ordered_json& kwargs);
    void cancel_flash();
    std::string tr(std::string_view key) const;
    std::function<std::string(std::string_view, const std::map<std::string, std::string>&)> translator() const;

    QuelvarApp& app_;
    ui::tournament::CoopSettingsPanel& panel_;
    TournamentViewState& view_;
    std::unique_ptr<main_window::Scheduler> scheduler_;
    main_window::Scheduler::Id flash_timer_ = 0;
};

}  // namespace quelvar::app::tournament
