/*
 * Declares a QDialog that is fed through plain structs and answers through std::function members.
 * Sections goes to the constructor; texts, sound, language, scale, weather and content values go
 * in through the setters. Picks come back through Callbacks, and report() drops a pick whose
 * callback is empty. Scale presets are known by name throughout: the same kind of string is listed
 * in Sections, keys the captions and is what the scale callback carries. The build_ methods divide
 * the window by section, and the widget pointers they share are fields that start out null.
 */
#pragma once
// The settings window: sound, language, display scale, weather, content list and backup
// sections over an Apply / Cancel row. It shows what it is given and reports every pick of the
// player through its callbacks; values set by code report nothing. Which optional sections
// exist is fixed when it is built. Closing it (title bar, Escape, Cancel) is only reported: the
// application decides and destroys it. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

// Forward declarations are enough for the pointers held here. Code that calls into one of these
// widgets, or passes it on as a QWidget, has to include the full Qt header itself.
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace quelvar::ui {
class Dropdown;
class Panel;
class Tooltip;
}  // namespace quelvar::ui

namespace quelvar::ui::settings_dialog {

class SettingsSwitch;

inline constexpr int MIN_WIDTH = 580;
inline constexpr const char* DIALOG_NAME = "settings_dialog";
inline constexpr const char* MUTE_BUTTON = "settings_sound_volume_btn";
inline constexpr const char* VOLUME_SLIDER = "settings_sound_volume_slider";
inline constexpr const char* SPIN_SWITCH = "settings_spin_sounds_switch";
inline constexpr const char* LANGUAGE_MENU = "settings_language_menu";
inline constexpr const char* GLOBE_ICON = "settings_globe_icon";
inline constexpr const char* RESTART_BUTTON = "settings_restart_app_button";
inline constexpr const char* WEATHER_MODE_MENU = "settings_weather_mode_menu";
inline constexpr const char* PPFILTER_MENU = "settings_ppfilter_menu";
inline constexpr const char* WHITELIST_MODE_MENU = "settings_whitelist_mode_menu";
inline constexpr const char* INFO_BUTTON = "settings_custom_whitelist_info";
inline constexpr const char* OPEN_FOLDER_BUTTON = "settings_open_folder";
inline constexpr const char* CREATE_UPDATE_BUTTON = "settings_create_update_whitelist";
inline constexpr const char* TRACK_LIMITS_SWITCH = "settings_track_limits_switch";
inline constexpr const char* AI_COURTESY_SWITCH = "settings_ai_courtesy_switch";
inline constexpr const char* ISOLATE_SWITCH = "settings_isolate_ai_mods_switch";
inline constexpr const char* EXPORT_BUTTON = "settings_export_button";
inline constexpr const char* IMPORT_BUTTON = "settings_import_button";
inline constexpr const char* RESET_BUTTON = "settings_reset_button";
inline constexpr const char* CANCEL_BUTTON = "settings_cancel_button";
inline constexpr const char* APPLY_BUTTON = "settings_apply_button";
// A scale button is "settings_scale_" followed by its preset name.
QString scale_button_name(const std::string& preset);

struct Sections {
    // A name here also ends up in an object name and has to match its key in
    // Texts::scale_captions: a preset "large" belongs to the button "settings_scale_large".
    std::vector<std::string> scale_presets;  // the section exists with more than one
    bool weather = false;
    bool content = false;
};

struct Texts {
    QString title, language, display, restart, weather, content, track_limits, ai_courtesy, isolate, sounds, spin,
        backup, export_progress, import_progress, reset_career, cancel, apply;
    std::map<std::string, QString> scale_captions;  // by preset name
};

// Level and mute are separate values, so a view of volume 40 with muted set still carries the 40.
struct SoundView {
    int volume = 100;
    bool muted = false;
    bool switch_enabled = true;
    bool switch_checked = true;
    QString switch_text_colour;  // empty: the disabled look
};

// Checked and enabled are independent. A default view is a switch that is on but cannot be
// operated, so a caller that wants it usable has to set enabled.
struct RuleSwitchView {
    bool checked = true;
    bool enabled = false;
    QString on_colour;
    QString tooltip;
};

struct ContentView {
    QStringList modes;
    QString mode;
    bool create_update_shown = false;
    QString create_update_text;
    bool open_folder_shown = false;
    RuleSwitchView track_limits;
    RuleSwitchView ai_courtesy;
    // Unlike the two rules above, this switch gets no enabled flag and no colour through the view,
    // only its state and tooltip.
    bool isolate_checked = true;
    QString isolate_tooltip;
};

// Any member may stay empty, since report() tests it before the call. Members without an argument
// are bare requests; the others carry the new value.
struct Callbacks {
    std::function<void()> mute;
    std::function<void(int)> volume;
    std::function<void(bool)> spin_sounds;
    std::function<void(const QString&)> language;
    std::function<void(const std::string&)> scale;
    std::function<void()> restart;
    std::function<void(const QString&)> weather_mode;
    std::function<void(const QString&)> ppfilter;
    std::function<void(const QString&)> whitelist_mode;
    std::function<void()> whitelist_info;
    std::function<void()> open_folder;
    std::function<void()> create_update;
    std::function<void(bool)> track_limits;
    std::function<void(bool)> ai_courtesy;
    std::function<void(bool)> isolate_ai_mods;
    std::function<void()> export_progress;
    std::function<void()> import_progress;
    std::function<void()> reset_career;
    std::function<void()> apply;
    std::function<void()> close;
};

// Set the callbacks and values before place_and_show(): the window is sized to what it holds at
// that moment, and a pick made while the callbacks are still empty is lost without an error.
class SettingsDialog : public QDialog {
public:
    SettingsDialog(QWidget* parent, const Sections& sections);
    ~SettingsDialog() override;

    // Replaces the whole set, not single members: a callback left out of the new struct is empty
    // afterwards, even if the old set had it.
    void set_callbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void set_texts(const Texts& texts);
    void set_sound(const SoundView& view);
    void set_language_options(const QStringList& names, const QString& current);
    // `selected` is a preset name as in Sections::scale_presets, not a caption, which changes with
    // the texts.
    void set_scale(const std::string& selected, bool restart_shown);
    // Each list comes together with its current pick, while the player's changes to the two menus
    // are reported apart, through weather_mode and ppfilter.
    void set_weather(const QStringList& modes, const QString& mode, const QStringList& filters, const QString& filter,
                     bool enabled);
    void set_content(const ContentView& view);
    // The three progress buttons follow the main window's navigation lock.
    void set_navigation_locked(bool locked);
    // Sizes the window to its content (at least MIN_WIDTH), centres it over `root`, shows it
    // modal and gives the language menu the focus.
    void place_and_show(QWidget* root);

    // Read from the buttons themselves, so there is no separate flag to keep in step with them.
    bool scale_block_shown() const { return !scale_buttons_.empty(); }
    // The widget getters hand out the bare field, which is null for a section that was not built;
    // test the result before using it.
    QWidget* weather_frame() const { return weather_frame_; }
    QWidget* content_frame() const { return content_frame_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPushButton* reset_button() const { return reset_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QPushButton* apply_button() const { return apply_button_; }
    Dropdown* ppfilter_menu() const { return ppfilter_menu_; }
    QPushButton* scale_button(const std::string& preset) const;
    Tooltip* rule_tooltip(const char* switch_name) const;

protected:
    // Both overrides are needed: the title bar's close arrives as a close event, while QDialog
    // turns Escape into a call of reject().
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Gives back two things: the panel as the result, and the title label through the reference,
    // so the caller's own field is filled.
    Panel* add_section(QLabel*& title);
    void build_sound();
    void build_language();
    void build_display(const std::vector<std::string>& presets);
    void build_weather();
    void build_content();
    void build_backup();
    void build_actions();
    void refit();
    // The tooltip comes as a reference to its QPointer, so the field itself can be pointed at
    // another tooltip. Switch and tooltip must belong to the same rule.
    void set_rule_switch(SettingsSwitch* sw, QPointer<Tooltip>& tooltip, const RuleSwitchView& view);
    template <typename F, typename... Args>
    void report(const F& callback, Args&&... args) const {
        // Calling an empty std::function throws std::bad_function_call, hence the test. The
        // callback runs at once, before report() returns, and is used by reference without a copy.
        if (callback) callback(std::forward<Args>(args)...);
    }

    Callbacks callbacks_;
    QVBoxLayout* container_ = nullptr;
    QLabel* sound_title_ = nullptr;
    QPushButton* mute_button_ = nullptr;
    QSlider* slider_ = nullptr;
    SettingsSwitch* spin_switch_ = nullptr;
    QLabel* language_title_ = nullptr;
    Dropdown* language_menu_ = nullptr;
    QLabel* display_title_ = nullptr;
    // A vector of pairs keeps the buttons in the order they were added, where a map would sort
    // them by name; finding one means walking the list.
    std::vector<std::pair<std::string, QPushButton*>> scale_buttons_;
    QPushButton* restart_button_ = nullptr;
    std::string selected_preset_;
    QWidget* weather_frame_ = nullptr;
    QLabel* weather_title_ = nullptr;
    Dropdown* weather_mode_menu_ = nullptr;
    Dropdown* ppfilter_menu_ = nullptr;
    QWidget* content_frame_ = nullptr;
    QLabel* content_title_ = nullptr;
    Dropdown* whitelist_mode_menu_ = nullptr;
    QPushButton* open_folder_button_ = nullptr;
    QPushButton* create_update_button_ = nullptr;
    SettingsSwitch* track_limits_switch_ = nullptr;
    SettingsSwitch* ai_courtesy_switch_ = nullptr;
    SettingsSwitch* isolate_switch_ = nullptr;
    // QPointer turns null by itself when its tooltip is deleted, so these can be tested even after
    // the tooltip has gone, which the plain pointers around them do not allow.
    QPointer<Tooltip> track_limits_tooltip_;
    QPointer<Tooltip> ai_courtesy_tooltip_;
    QPointer<Tooltip> isolate_tooltip_;
    QLabel* backup_title_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* apply_button_ = nullptr;
};

}  // namespace quelvar::ui::settings_dialog
