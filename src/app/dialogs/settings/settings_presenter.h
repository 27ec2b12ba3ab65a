#pragma once
// The application side of the settings dialog: it fills the edited state from the settings file
// and the hub, builds the window with the sections that apply, shows the state in it, and turns
// the player's picks into the hub's operations (the language, the weather mode and the list mode
// at once; the rest on Apply). It lives as the window's child and goes with it. Main thread only.
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/dialogs/settings/settings_rules.h"
#include "ui/dialogs/settings/settings_dialog.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::settings_dialog {

inline constexpr const char* PRESENTER_NAME = "settings_presenter";

class SettingsPresenter : public QObject {
public:
    // Builds the dialog over the main window, fills it, publishes its widgets on the hub and
    // shows it modal. The hub's `settings_dialog` holds the window from the start.
    static SettingsPresenter* open(QuelvarApp& app);

    ui::settings_dialog::SettingsDialog* dialog() const { return dialog_; }
    const EditedState& state() const { return state_; }

    void refresh_localization();
    void refresh_weather_mode_buttons();
    void refresh_content_section();
    void set_navigation_locked(bool locked);
    // The custom list was built and stored: the dialog selects it.
    void adopt_custom_list();
    // Stores the edits and closes; false (the dialog stays open) when nothing was stored.
    bool apply_settings();
    // Tears the window down and clears every reference the hub holds to it; safe to repeat.
    void close();

private:
    SettingsPresenter(QuelvarApp& app, ui::settings_dialog::SettingsDialog* dialog, EditedState state);
    void wire();
    void publish();
    void show_sound();
    void show_scale();
    void refresh_language_options();

    void on_language_selected(const QString& name);
    void on_restart_clicked();
    void on_weather_mode_selected(const QString& name);
    void on_ppfilter_selected(const QString& name);
    void on_whitelist_mode_selected(const std::string& mode);
    void on_open_folder_clicked();
    void on_create_update_clicked();
    bool ask_abandon_runs(const std::vector<std::string>& labels);

    QuelvarApp& app_;
    QPointer<ui::settings_dialog::SettingsDialog> dialog_;
    EditedState state_;
    std::string ppfilter_shown_;
    std::map<std::string, std::string> weather_display_to_code_;
    std::map<std::string, std::string> whitelist_display_to_code_;
    bool closed_ = false;
};

// The presenter of an open settings window; null for any other widget.
SettingsPresenter* presenter_of(QWidget* dialog);

// What a finished custom-list build does: the application side always, the section only while
// the dialog is still open.
void finish_custom_list_sync(QuelvarApp& app, const QPointer<QWidget>& dialog, bool success);

}  // namespace quelvar::app::settings_dialog
