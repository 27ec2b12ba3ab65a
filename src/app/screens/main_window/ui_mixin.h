#pragma once
// The main window's behaviour base of the hub: it holds no data; its methods live beside it,
// one file per concern (ui_mixin_<concern>.cpp).
#include <map>
#include <string>
#include <string_view>

#include "app/hub/hub_access.h"

class QWidget;

namespace quelvar::app {

// The main window: widgets, localization pass, start-up cover, main-menu refreshes.
class UIMixin : public HubAccess<UIMixin> {
public:
    // The text of `key` in the current locale, else the default locale, else English, else the
    // key; "{name}" placeholders filled from `fields`. Reads published tables only, so any
    // thread may call it.
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) const;

    // Builds the main window's widgets.
    void setup_ui();
    // Re-texts the visible window in the current locale.
    void apply_localization();
    // A frame in the background colour over the whole window with a centred loading text;
    // lifts the existing one instead when there is one.
    QWidget* show_startup_cover();
    // Safe to call any number of times.
    void hide_startup_cover();
    void _show_initial_mode_under_startup_cover();
    // The root window has been shown: the first time, the initial mode is shown.
    void on_root_map();
    // Nickname normalisation while typing.
    void on_name_change();
    // Batched during start-up, like the other screen refreshes.
    void update_main_content_mode();
    void update_main_menu_buttons();
};

}  // namespace quelvar::app
