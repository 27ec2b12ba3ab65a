/*
 * Sits between the settings window and the hub. open() turns the saved settings and some live hub
 * values into an EditedState, builds the window from it and wires the window's callbacks to the
 * handlers here. A handler changes the state or calls the hub, then a show or refresh method
 * redraws from them, so the window's own widgets are not read back. Hub calls and message boxes
 * can outlast the window, so handlers hold a QPointer to the presenter and test it before going
 * on. Saving goes through a freshly loaded settings record, and what follows from a new whitelist
 * mode happens only once that save has succeeded.
 */
#include "app/dialogs/settings/settings_presenter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <QMainWindow>
#include <QUrl>
#include <QWidget>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "platform/url_opener.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::settings_dialog {

namespace sd = ui::settings_dialog;
namespace fs = std::filesystem;

namespace settings_presenter {

using Clock = std::chrono::steady_clock;

// One decimal and no unit: 12.34 milliseconds give "12.3". Converting to a double-based duration
// keeps the fraction that whole milliseconds would drop.
std::string ms(Clock::time_point from, Clock::time_point to) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::chrono::duration<double, std::milli>(to - from).count());
    return text;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// Asks the hub for the settings at each call instead of reusing the copy taken in open(), so a
// record built on the result keeps keys that other code changed while the dialog stood open.
ordered_json fresh_settings(QuelvarApp& app) { return app.normalize_app_settings(app.load_app_settings()); }

bool custom_list_exists(const QuelvarApp& app) {
    // The error_code overload does not throw: a path that cannot be examined counts as no list.
    std::error_code error;
    return fs::exists(app.cfg().get_custom_whitelist_file_path(), error);
}

// Looks up without adding an entry, as operator[] would. With "Deutsch" mapped to "de", the key
// "Deutsch" gives "de" and a name not in the map gives the fallback.
std::string found_or(const std::map<std::string, std::string>& map, const QString& key, std::string fallback) {
    const auto found = map.find(key.toStdString());
    return found == map.end() ? fallback : found->second;
}

// Used for the log lines only; nothing parses the result here.
std::string python_bool(bool value) { return value ? "True" : "False"; }

}  // namespace settings_presenter

namespace sp = settings_presenter;

// The class declares no Q_OBJECT of its own, so its type does not set it apart from other QObject
// children. The object name does, which means no other direct child of the window may carry that
// name.
SettingsPresenter* presenter_of(QWidget* dialog) {
    return dialog ? dialog->findChild<SettingsPresenter*>(PRESENTER_NAME, Qt::FindDirectChildrenOnly) : nullptr;
}

// Passing the dialog as the QObject parent gives the window ownership, so nobody else may delete
// the presenter. The name set below is what presenter_of searches for.
SettingsPresenter::SettingsPresenter(QuelvarApp& app, sd::SettingsDialog* dialog, EditedState state)
    : QObject(dialog), app_(app), dialog_(dialog), state_(std::move(state)) {
    setObjectName(PRESENTER_NAME);
}

// The state comes first because the window's sections depend on it, and the texts go in before the
// window is shown. The returned pointer does not own anything: it dangles once the window has been
// deleted.
SettingsPresenter* SettingsPresenter::open(QuelvarApp& app) {
    const auto t0 = sp::Clock::now();
    EditedStateInputs inputs;
    inputs.settings = sp::fresh_settings(app);
    inputs.whitelist_mode = app.get_whitelist_mode();
    inputs.installed_filters = app.get_available_ppfilters();
    inputs.max_fit_scale = ui::theme::max_fit_scale();
    EditedState state = edited_state(inputs);

    sd::Sections sections;
    sections.scale_presets = state.available_presets;
    sections.weather = app.weather.has_mod_weather;
    sections.content = app.cfg().ENABLE_CUSTOM_WHITELIST_FEATURE;
    auto* dialog = new sd::SettingsDialog(app.threads.root.data(), sections);
    app.settings.settings_dialog = dialog;
    auto* presenter = new SettingsPresenter(app, dialog, std::move(state));
    presenter->ppfilter_shown_ = presenter->state_.ppfilter_by_weather_mode[known_weather_mode(app.weather.weather_mode)];
    // Must exist before the language options are refreshed, since that method leaves the menu
    // alone while this variable is null.
    app.settings.settings_language_var = std::make_shared<Observable<std::string>>(
        app.get_language_display_name(app.current_locale()));
    presenter->refresh_language_options();
    const auto t1 = sp::Clock::now();

    presenter->wire();
    presenter->show_sound();
    presenter->show_scale();
    presenter->publish();
    const auto t2 = sp::Clock::now();

    presenter->refresh_localization();
    presenter->refresh_weather_mode_buttons();
    const auto t3 = sp::Clock::now();
    // The three parts add up to the total. Constructing the window falls under "vars", because t1
    // is taken after it; "build" covers the wiring, the first sound and scale display and the
    // publishing.
    app.log_event("timing SettingsDialog init detail: vars=" + sp::ms(t0, t1) + "ms build=" + sp::ms(t1, t2) +
                  "ms refresh=" + sp::ms(t2, t3) + "ms total=" + sp::ms(t0, t3) + "ms");
    dialog->place_and_show(app.threads.root.data());
    // The progress buttons start as the main window's navigation lock stands.
    app.update_main_menu_buttons();
    return presenter;
}

// The lambdas that need the presenter capture a bare this. They are handed to the window that owns
// it, so they must not be copied to anything that lives longer.
void SettingsPresenter::wire() {
    sd::Callbacks on;
    // State first, display second. The whole sound row is redrawn because the volume also governs
    // the spin switch: reaching 0 unchecks and disables it.
    on.mute = [this] {
        toggle_mute(state_);
        show_sound();
    };
    on.volume = [this](int value) {
        set_volume_from_slider(state_, value);
        show_sound();
    };
    on.spin_sounds = [this](bool checked) {
        toggle_spin_sounds(state_, checked);
        show_sound();
    };
    on.language = [this](const QString& name) { on_language_selected(name); };
    // Only notes the pick; the factor is written on Apply. The redraw is needed because the
    // restart control depends on the chosen preset too.
    on.scale = [this](const std::string& preset) {
        state_.scale_preset = preset;
        show_scale();
    };
    on.restart = [this] { on_restart_clicked(); };
    on.weather_mode = [this](const QString& name) { on_weather_mode_selected(name); };
    on.ppfilter = [this](const QString& name) { on_ppfilter_selected(name); };
    // The menu reports the translated caption, not the code, so the pick passes through the map
    // that refresh_content_section builds. A caption missing there is treated as "default".
    on.whitelist_mode = [this](const QString& name) {
        on_whitelist_mode_selected(sp::found_or(whitelist_display_to_code_, name, "default"));
    };
    QuelvarApp* app = &app_;
    on.whitelist_info = [app] { app->open_custom_whitelist_info_dialog(); };
    on.open_folder = [this] { on_open_folder_clicked(); };
    on.create_update = [this] { on_create_update_clicked(); };
    // No redraw follows here, as the switch already stands where the user put it.
    on.track_limits = [this](bool checked) { set_track_limits(state_, checked); };
    on.ai_courtesy = [this](bool checked) { set_ai_courtesy(state_, checked); };
    on.isolate_ai_mods = [this](bool checked) { state_.isolate_ai_mods = checked; };
    on.export_progress = [app] { app->export_progress_bundle(); };
    on.import_progress = [app] { app->import_progress_bundle(); };
    on.reset_career = [app] { app->reset_career_progress(); };
    // The result matters only to the restart button. When the record or the save is refused,
    // apply_settings has already shown a message and left the window open.
    on.apply = [this] { std::ignore = apply_settings(); };
    on.close = [this] { close(); };
    dialog_->set_callbacks(std::move(on));
}

// Whatever is put on the hub here has to be cleared again in close(), or the hub would go on
// referring to widgets of a window that is being deleted.
void SettingsPresenter::publish() {
    state::Settings& hub = app_.settings;
    hub.settings_weather_mode_frame = dialog_->weather_frame();
    hub.weather_mode_frame = dialog_->weather_frame();
    hub.weather_mode_buttons.clear();
    hub.settings_ppfilter_menu = dialog_->ppfilter_menu();
    hub.btn_export_progress = dialog_->export_button();
    hub.btn_import_progress = dialog_->import_button();
    hub.btn_reset_career = dialog_->reset_button();
    hub.settings_cancel_button = dialog_->cancel_button();
    hub.settings_apply_button = dialog_->apply_button();
    // The hub keeps this function and may call it after the window is gone without close() having
    // run. The QPointer is null by then and the call does nothing.
    QPointer<SettingsPresenter> self(this);
    hub.refresh_weather_mode_buttons = [self] {
        if (self) self->refresh_weather_mode_buttons();
    };
}

// Volume and look come from the same state in one call, so the slider, the mute mark and the spin
// switch cannot disagree.
void SettingsPresenter::show_sound() {
    if (!dialog_) return;
    const SoundLook look = sound_look(state_);
    dialog_->set_sound({state_.sound_volume, look.muted, look.switch_enabled, look.switch_checked,
                        ui::qs(look.switch_text_colour)});
}

void SettingsPresenter::show_scale() {
    if (dialog_) dialog_->set_scale(state_.scale_preset, state_.restart_shown());
}

// The menu names and the name-to-code map are filled in one pass, so a name offered in the menu
// can be resolved afterwards. If two locales shared a display name, the later one would win in the
// map.
void SettingsPresenter::refresh_language_options() {
    app_.settings.settings_language_display_to_code.clear();
    QStringList names;
    for (const auto& [code, name] : app_.get_available_locales()) {
        app_.settings.settings_language_display_to_code[name] = code;
        names << sp::q(name);
    }
    if (dialog_ && app_.settings.settings_language_var)
        dialog_->set_language_options(names, sp::q(app_.settings.settings_language_var->get()));
}

// Runs on opening and can run again when the language changes. Besides the captions it rebuilds
// everything keyed by or made from translated text.
void SettingsPresenter::refresh_localization() {
    if (!dialog_) return;
    const auto tr = [this](std::string_view key) { return sp::q(app_.tr(key)); };
    sd::Texts texts;
    texts.title = tr("settings_title");
    texts.language = tr("settings_language");
    texts.display = tr("settings_display");
    texts.restart = tr("btn_restart_app");
    // Only presets that fit the screen get a caption; the map is keyed by preset name, not by
    // translation.
    for (const std::string& preset : state_.available_presets) texts.scale_captions[preset] = tr(scale_preset_key(preset));
    texts.weather = tr("weather_mode");
    texts.content = tr("settings_content_title");
    texts.track_limits = tr("settings_custom_track_limits");
    texts.ai_courtesy = tr("settings_custom_ai_courtesy");
    texts.isolate = tr("settings_isolate_ai_mods");
    texts.sounds = tr("settings_sounds");
    texts.spin = tr("settings_sounds_spin");
    texts.backup = tr("backup_save");
    texts.export_progress = tr("btn_export_progress");
    texts.import_progress = tr("btn_import_progress");
    texts.reset_career = tr("btn_reset_career");
    texts.cancel = tr("btn_cancel");
    texts.apply = tr("settings_apply");
    dialog_->set_texts(texts);
    // The keys are translated names, so the map has to follow the language. With old keys left in
    // place a pick in the new language would miss and be read as "default".
    weather_display_to_code_.clear();
    for (const std::string_view mode : WEATHER_MODES)
        weather_display_to_code_[app_.tr("weather_mode_" + std::string(mode))] = std::string(mode);
    refresh_weather_mode_buttons();
    refresh_content_section();
    refresh_language_options();
}

// Draws the mode in force at the hub, not the last one picked, and takes the filter from the
// state, where edits not yet applied are kept.
void SettingsPresenter::refresh_weather_mode_buttons() {
    if (!dialog_) return;
    const std::string active = app_.weather.weather_mode.empty() ? "default" : app_.weather.weather_mode;
    // known_weather_mode hands back its argument only for a listed mode, so equality tests
    // membership: "pure" gives "pure" and is known, while an unlisted "storm" gives "default" and
    // is not.
    const bool known = known_weather_mode(active) == active;
    ppfilter_shown_ = known ? state_.ppfilter_by_weather_mode[active] : std::string();
    QStringList modes;
    for (const std::string_view mode : WEATHER_MODES) modes << sp::q(app_.tr("weather_mode_" + std::string(mode)));
    QStringList filters;
    for (const std::string& name : state_.ppfilter_values) filters << sp::q(name);
    // An unlisted mode appears under its raw code, as it has no caption to translate; its filter
    // is blank.
    const QString shown = known ? sp::q(app_.tr("weather_mode_" + active)) : sp::q(active);
    // The last argument is false while a spin animation runs, the time during which a weather pick
    // can be refused.
    dialog_->set_weather(modes, shown, filters, sp::q(ppfilter_shown_), !app_.tournament.spin_animation_active);
}

// Rebuilds the mode menu, its caption-to-code map and the list controls. The frame is tested as
// well as the window, because a window can be built without this section.
void SettingsPresenter::refresh_content_section() {
    if (!dialog_ || !dialog_->content_frame()) return;
    whitelist_display_to_code_.clear();
    sd::ContentView view;
    for (const std::string_view mode : WHITELIST_MODES) {
        const std::string name = app_.tr("whitelist_mode_" + std::string(mode));
        whitelist_display_to_code_[name] = std::string(mode);
        view.modes << sp::q(name);
    }
    // Whatever code counts as a custom list is shown under the one "custom" caption.
    const bool custom = config::is_custom_whitelist(state_.selected_whitelist_mode);
    const std::string mode_key = custom ? "custom" : state_.selected_whitelist_mode;
    view.mode = sp::q(app_.tr("whitelist_mode_" + mode_key));
    // A mode whose caption is not in the menu is displayed as the default one. Only the display
    // falls back: the selected mode in the state stays as it was.
    if (!view.modes.contains(view.mode)) view.mode = sp::q(app_.tr("whitelist_mode_default"));
    // The two rule switches are written on every refresh: outside the custom list they show on.
    select_whitelist_mode(state_, state_.selected_whitelist_mode);
    // The file is looked up at each refresh, so the button changes from create to update as soon
    // as a build has produced the list.
    const ContentLook look = content_look(state_, sp::custom_list_exists(app_));
    view.create_update_shown = look.create_update_shown;
    view.create_update_text = sp::q(app_.tr(look.create_update_key));
    view.open_folder_shown = look.open_folder_shown;
    const auto rule = [this](const RuleSwitchLook& rule_look) {
        return sd::RuleSwitchView{rule_look.checked, rule_look.enabled, ui::qs(rule_look.on_colour),
                                  sp::q(app_.tr(rule_look.tooltip_key))};
    };
    view.track_limits = rule(look.track_limits);
    view.ai_courtesy = rule(look.ai_courtesy);
    view.isolate_checked = state_.isolate_ai_mods;
    view.isolate_tooltip = sp::q(app_.tr("settings_isolate_ai_mods_tooltip"));
    dialog_->set_content(view);
}

// Changes the state only; it neither saves nor redraws. The caller stores the mode beforehand and
// refreshes the section afterwards.
void SettingsPresenter::adopt_custom_list() { select_whitelist_mode(state_, "custom"); }

void SettingsPresenter::set_navigation_locked(bool locked) {
    if (dialog_) dialog_->set_navigation_locked(locked);
}

// Takes effect at once rather than on Apply. The call into the hub may end with the window gone,
// hence the test before the menu is touched.
void SettingsPresenter::on_language_selected(const QString& name) {
    QPointer<SettingsPresenter> self(this);
    // A name missing from the map leads to the default locale here, whereas apply_settings keeps
    // the current one.
    const std::string code =
        sp::found_or(app_.settings.settings_language_display_to_code, name, std::string(config::DEFAULT_LOCALE));
    app_.apply_locale(code);
    if (!self) return;
    // The menu shows the language in force, whatever was picked.
    if (app_.settings.settings_language_var)
        app_.settings.settings_language_var->set(app_.get_language_display_name(app_.current_locale()));
    refresh_language_options();
}

void SettingsPresenter::on_restart_clicked() {
    // Copied to a local because a successful apply closes the window that owns this presenter; no
    // member is used after it.
    QuelvarApp& app = app_;
    // A refused or failed apply also cancels the restart, so the edits are not lost with the
    // process.
    if (!apply_settings()) return;
    // The dialog is gone now; the restart is the hub's.
    if (app.settings.restart_after_apply) {
        app.settings.restart_after_apply();
    } else {
        app.restart_application();
    }
}

// Filter edits survive a change of mode. With "A" set for default and "B" for pure, going to pure
// shows "B", and "A" stays in the state for the way back.
void SettingsPresenter::on_weather_mode_selected(const QString& name) {
    QPointer<SettingsPresenter> self(this);
    const std::string mode = sp::found_or(weather_display_to_code_, name, "default");
    app_.select_weather_mode(mode);
    if (!self) return;
    // A pick refused during a spin leaves the mode in force on show.
    refresh_weather_mode_buttons();
}

void SettingsPresenter::on_ppfilter_selected(const QString& name) {
    const std::string active = known_weather_mode(app_.weather.weather_mode);
    // Kept twice on purpose: this is the value Apply passes on as the filter shown, and the
    // per-mode entry brings it back when the mode is selected again. Neither reaches the file
    // before Apply.
    ppfilter_shown_ = values::trim(name.toStdString());
    state_.ppfilter_by_weather_mode[active] = ppfilter_shown_;
}

// Only asks; abandoning is left to the caller. The window can vanish while the question is open,
// so the caller has to test its QPointer before using the answer.
bool SettingsPresenter::ask_abandon_runs(const std::vector<std::string>& labels) {
    return ui::askconfirm(app_.tr("custom_whitelist_confirm_abandon_title"),
                          app_.tr("custom_whitelist_confirm_abandon_msg", {{"modes", run_list_text(labels)}}),
                          app_.tr("custom_whitelist_confirm_abandon_btn"), app_.tr("btn_cancel"), dialog_.data());
}

// decide_list_mode makes the choice from facts gathered here, and this method carries it out: ask
// if needed, save, abandon runs, then tell the application. Each early exit after the first
// redraws the section if the window still exists, so the menu returns to the mode actually
// selected.
void SettingsPresenter::on_whitelist_mode_selected(const std::string& mode) {
    // Picking the selected mode again must not log, ask or save.
    if (mode == state_.selected_whitelist_mode) return;
    QPointer<SettingsPresenter> self(this);
    app_.log_event("SettingsDialog: whitelist mode change requested from '" + state_.selected_whitelist_mode +
                   "' to '" + mode + "'");
    const ordered_json settings = sp::fresh_settings(app_);
    const std::string app_mode = app_.get_whitelist_mode();
    const auto [has_runs, labels] = app_.has_active_whitelist_run();
    const ListModeDecision decision =
        decide_list_mode({mode, state_.selected_whitelist_mode, app_mode, sp::custom_list_exists(app_),
                          values::is_truthy(settings.value("custom_whitelist_created_once", ordered_json(false))),
                          has_runs});
    // A custom list that does not exist can be selected but not stored. The choice lives in the
    // state alone, which brings up the create button, and Apply refuses it until the file is
    // there.
    if (decision.step == ListModeStep::pending_custom) {
        if (decision.warn_missing)
            ui::showwarning(app_.tr("msgbox_warning_title"), app_.tr("custom_whitelist_missing"), dialog_.data());
        if (!self) return;
        select_whitelist_mode(state_, "custom");
        refresh_content_section();
        return;
    }
    if (decision.ask) {
        const bool confirmed = ask_abandon_runs(labels);
        if (!self) return;
        if (!confirmed) {
            app_.log_event("SettingsDialog: mode change cancelled by user");
            refresh_content_section();
            return;
        }
        app_.log_event("SettingsDialog: mode change confirmed, abandoning active whitelist runs");
    }
    // Stored first: a mode the file does not hold must not abandon runs or reach the application.
    ordered_json stored = sp::fresh_settings(app_);
    // Only this key changes in the fresh record, so other edits made in the dialog remain unsaved
    // until Apply.
    stored["whitelist_mode"] = mode;
    if (!app_.save_app_settings(stored)) {
        ui::showerror(app_.tr("msgbox_error_title"), app_.tr("settings_apply_failed"), dialog_.data());
        if (self) refresh_content_section();
        return;
    }
    // Reached only after the save succeeded, and the user has agreed whenever the flag is set.
    if (decision.ask) app_.abandon_all_active_whitelist_runs();
    select_whitelist_mode(state_, mode);
    app_.refresh_after_whitelist_change();
    if (self) refresh_content_section();
}

// Opens the directory that holds the custom list, and does nothing when that directory is missing.
void SettingsPresenter::on_open_folder_clicked() {
    const fs::path folder = app_.cfg().get_custom_whitelist_file_path().parent_path();
    app_.log_event("SettingsDialog: _on_open_folder_clicked -> " + folder.string());
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    const std::string as_url = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString();
    bool opened = false;
    try {
        opened = platform::open_url(as_url);
    } catch (const std::exception&) {
        opened = false;
    }
    // The file manager refused: the browser shows a folder too.
    if (!opened) {
        // This attempt gets the plain path instead of the URL. A false result is ignored; only an
        // exception is logged.
        try {
            std::ignore = platform::open_url(folder.string());
        } catch (const std::exception& failure) {
            app_.log_event(std::string("SettingsDialog: opening the folder failed: ") + failure.what());
        }
    }
}

void SettingsPresenter::on_create_update_clicked() {
    // Checked before anything else, so no question about runs appears during a co-op session. It
    // is also why decide_sync receives false for its first argument below.
    if (app_.has_active_coop_session()) {
        ui::showwarning(app_.tr("msgbox_warning_title"), app_.tr("custom_whitelist_update_blocked_coop"),
                        dialog_.data());
        return;
    }
    QPointer<SettingsPresenter> self(this);
    const auto [has_runs, labels] = app_.has_active_whitelist_run();
    if (decide_sync(false, has_runs) == SyncStep::ask) {
        // Only consent is taken here. The runs are abandoned in finish_custom_list_sync once the
        // new mode has been stored, so a sync that fails leaves them going.
        const bool confirmed = ask_abandon_runs(labels);
        if (!self) return;
        if (!confirmed) {
            app_.log_event("SettingsDialog: whitelist sync cancelled by user (active runs present)");
            return;
        }
        app_.log_event("SettingsDialog: whitelist sync confirmed, proceeding with sync");
    }
    const fs::path custom_path = app_.cfg().get_custom_whitelist_file_path();
    std::error_code error;
    const bool file_exists = fs::exists(custom_path, error);
    // Whether the target already exists is passed along, as the choice of donors may depend on it.
    const std::vector<fs::path> donors = app_.cfg().get_custom_whitelist_donor_paths(custom_path, file_exists);
    std::string chain = "[";
    // Quotes each path and puts a comma before all but the first: two donors a and b give ['a',
    // 'b'], and none gives [].
    for (std::size_t i = 0; i < donors.size(); ++i) chain += (i ? ", '" : "'") + donors[i].string() + "'";
    chain += "]";
    app_.log_event("SettingsDialog: _on_create_update_whitelist_clicked (file_exists=" + sp::python_bool(file_exists) +
                   ", donor_chain=" + chain + ", target=" + custom_path.string() + ")");
    // The completion handler carries the hub and a guarded window pointer instead of this, since
    // the sync may end after the window has closed.
    QuelvarApp* app = &app_;
    QPointer<QWidget> dialog(dialog_.data());
    app_.run_whitelist_sync(donors, custom_path, "msgbox_sync_custom_title", dialog_.data(),
                            [app, dialog](bool success) { finish_custom_list_sync(*app, dialog, success); });
}

// A free function, because there may be no presenter left to call. It looks the presenter up again
// each time it needs it, and the stored settings change even if none is found.
void finish_custom_list_sync(QuelvarApp& app, const QPointer<QWidget>& dialog, bool success) {
    app.log_event("SettingsDialog: whitelist sync finished (success=" + sp::python_bool(success) + "), refreshing UI");
    if (success) {
        ordered_json stored = sp::fresh_settings(app);
        stored["custom_whitelist_created_once"] = true;
        stored["whitelist_mode"] = "custom";
        // The order matters: runs are dropped only when the new mode is on record, so a failed
        // save costs the user nothing but the message.
        if (app.save_app_settings(stored)) {
            // Runs are queried now rather than taken from the button click, since they may have
            // started or ended during the sync.
            if (app.has_active_whitelist_run().first) app.abandon_all_active_whitelist_runs();
            // Without this the open dialog would keep its earlier selection, and a later Apply
            // would write that mode back over "custom".
            if (SettingsPresenter* presenter = presenter_of(dialog.data())) presenter->adopt_custom_list();
            app.refresh_after_whitelist_change();
        } else {
            // The error box needs a parent even when the dialog is gone; the main window stands in
            // then.
            ui::showerror(app.tr("msgbox_error_title"), app.tr("settings_apply_failed"),
                          dialog ? dialog.data() : static_cast<QWidget*>(app.threads.root.data()));
        }
    }
    // The player may have closed the dialog meanwhile: its section is gone then.
    if (SettingsPresenter* presenter = presenter_of(dialog.data())) presenter->refresh_content_section();
}

// Language first, then one record for all edits, then a single save. Until that save succeeds the
// window stays open with the edits still in the state, so the user can try again.
bool SettingsPresenter::apply_settings() {
    QPointer<SettingsPresenter> self(this);
    const std::string picked = app_.settings.settings_language_var ? app_.settings.settings_language_var->get() : "";
    // With no language variable the name is empty, finds no entry and leaves the current locale in
    // force.
    const std::string code =
        sp::found_or(app_.settings.settings_language_display_to_code, sp::q(picked), app_.current_locale());
    app_.apply_locale(code);
    if (!self) return false;

    // Loaded after the locale change, so that whatever this change stored is part of the base and
    // is not overwritten by an older copy.
    const ordered_json base = sp::fresh_settings(app_);
    ApplyContext context;
    context.locale = app_.normalize_locale(app_.current_locale());
    context.weather_mode = app_.weather.weather_mode.empty() ? "default" : app_.weather.weather_mode;
    context.ppfilter_shown = ppfilter_shown_;
    context.custom_list_exists = sp::custom_list_exists(app_);
    // Must be read before the save. Afterwards the hub may already report the new mode, and the
    // comparison further down would miss the change.
    const std::string old_mode = app_.get_whitelist_mode();
    const ApplyRecord outcome = apply_settings_record(state_, base, context);
    // No record means that the custom mode is selected without a list file. The message names both
    // ways out: the create button and the default mode.
    if (!outcome.record) {
        const std::string message =
            app_.tr("custom_whitelist_apply_create_required",
                    {{"btn_create_whitelist", app_.tr("btn_create_whitelist")},
                     {"whitelist_mode_default", app_.tr("whitelist_mode_default")}});
        ui::showwarning(app_.tr("msgbox_warning_title"), message, dialog_.data());
        return false;
    }
    if (!app_.save_app_settings(*outcome.record)) {
        ui::showerror(app_.tr("msgbox_error_title"), app_.tr("settings_apply_failed"), dialog_.data());
        return false;
    }
    // The settings are already saved at this point, so the result of passing the locale to the mod
    // does not hold up closing.
    std::ignore = app_.write_current_locale_to_mod_settings();
    // Ordinary mode picks were stored when they were made, so both sides usually match. They
    // differ when a pending custom choice becomes valid before Apply.
    if (old_mode != state_.selected_whitelist_mode) app_.refresh_after_whitelist_change();
    close();
    return true;
}

// The hub's references are cleared ahead of the early return, so a repeated call still clears them
// but does not hide or delete the window twice.
void SettingsPresenter::close() {
    state::Settings& hub = app_.settings;
    if (!hub.settings_dialog || hub.settings_dialog.data() == dialog_.data()) hub.settings_dialog = nullptr;
    hub.btn_export_progress = nullptr;
    hub.btn_import_progress = nullptr;
    hub.btn_reset_career = nullptr;
    hub.settings_weather_mode_frame = nullptr;
    hub.weather_mode_frame = nullptr;
    hub.weather_mode_buttons = {};
    hub.settings_ppfilter_label = nullptr;
    hub.settings_ppfilter_menu = nullptr;
    hub.settings_cancel_button = nullptr;
    hub.settings_apply_button = nullptr;
    hub.refresh_weather_mode_buttons = {};
    if (closed_ || !dialog_) return;
    closed_ = true;
    // Takes the window off the screen right away, as the object itself lives on until the event
    // loop deletes it.
    dialog_->hide();
    // Deleted once the current click has returned: the presenter goes with it.
    dialog_->deleteLater();
}

}  // namespace quelvar::app::settings_dialog
