// The settings dialog with the hub and the main window running, driven by clicks: one dialog at a
// time, every key it writes set through its controls, stored, shown again and seen by the part
// that reads it; the immediate language, weather and list-mode picks; the custom list built
// over a fixture game folder behind the sync window; closing without applying; the pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/dialogs/settings/settings_presenter.h"
#include "app/shell/app_settings.h"
#include "app/shell/bootstrap.h"
#include "config/constants.h"
#include "core/build_paths.h"
#include "core/atomic_file_seam.h"
#include "fixtures/box_answerer.h"
#include "fixtures/game_folder.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "platform/url_opener.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/dialogs/settings/settings_switch.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/main_window/object_names.h"
#include "unit/app/dialogs/settings/settings_dialog_clicks.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_settings_dialog_hub {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
namespace sd = quelvar::ui::settings_dialog;
namespace sdp = quelvar::app::settings_dialog;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::main_window_hub;

// Runs the real hub over a sandboxed asset folder, a fixture game install, a recorded sound player
// and a recorded link opener. A test may write a settings file first, then calls open_app(),
// open_dialog(), works the controls with press() and pick(), waits in closed() and checks
// stored(). Assets and paths are laid down in SetUp, before the hub starts, so a test that wants
// other files must change them before open_app().
class SettingsDialogHub : public MainWindowHub {
protected:
    // The base SetUp runs first because the localization table read here already has to be in the
    // sandbox.
    void SetUp() override {
        MainWindowHub::SetUp();
        // A second language, so a pick re-texts the window.
        ordered_json table = ordered_json::parse(read_file(sandbox.assets / "localization.json"));
        // Only these six keys exist in German, so tests on this table can compare no other German
        // text.
        table["de"] = {{"settings_title", "Einstellungen"}, {"settings_sounds", "Klänge"},
                       {"settings_apply", "Übernehmen"}, {"btn_cancel", "Abbrechen"},
                       {"settings_language", "Sprache"}, {"main_menu_tournament", "Turnier"}};
        write_file(sandbox.assets / "localization.json", table.dump(2));
        // The default list holds just abarth500 and the extension just mod_gt3. Finding mod_gt3 in
        // the pool therefore shows that the extension was loaded.
        write_file(sandbox.assets / "whitelist.csv",
                   quelvar::testing::list_csv({{"car", "abarth500", "Abarth", "", "Kunos", "0", "1.0", "", "FALSE"}}));
        write_file(sandbox.assets / "whitelist_plus.csv",
                   quelvar::testing::list_csv({{"car", "mod_gt3", "GT3", "", "Someone", "0", "1.2", "", "FALSE"}}));
        // Four bytes are enough: playback ends in the recording backend, and the tests look at its
        // calls, not at decoded audio.
        write_file(sandbox.box.root / "sounds" / "app_notification.wav", "RIFF");
        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        // The mixed-case extension is deliberate input: the menu row is expected to read
        // "Natural", without the suffix.
        for (const char* name : {"Natural.INI", "bloom.ini"})
            write_file(game.root() / "system" / "cfg" / "ppfilters" / name, "[X]\n");
        // The raw pointer is taken before the move, since ownership passes to the AppSound.
        // recorder may be used only while that player is installed.
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        recorder = backend.get();
        ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), sandbox.box.root / "sounds",
                                                              sandbox.box.root / "none.json"));
        // The lambda captures this, so the earlier opener has to be put back before the fixture is
        // destroyed. Returning true reports each link as opened while nothing leaves the test.
        previous_opener = quelvar::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The hub goes first, while the sound player and the opener it may still use are in place.
    // Only then are those two globals put back.
    void TearDown() override {
        sandbox.hub.reset();
        ui::install_app_sound(nullptr);
        quelvar::platform::set_url_opener(previous_opener);
    }

    // Each call starts the app again over the same sandbox, which is how tests imitate a restart.
    // The hook is set anew on every start, so a restart request only raises the counter and the
    // test process keeps running.
    quelvar::app::QuelvarApp& open_app() {
        auto& a = start();
        a.settings.restart_after_apply = [this] { ++restarts; };
        return a;
    }
    // The settings button, as the player presses it.
    sd::SettingsDialog* open_dialog() {
        click_control(quelvar::ui::main_window::names::SETTINGS_BUTTON);
        pump_events(20);
        return dialog();
    }
    // Null when no dialog is open, because a dynamic_cast of a null pointer stays null. The
    // pointer is fetched afresh on each call, so helpers never hold on to a closed dialog.
    sd::SettingsDialog* dialog() {
        return dynamic_cast<sd::SettingsDialog*>(app().settings.settings_dialog.data());
    }
    // The lookup matches type as well as object name. Sliders, switches and menus must name their
    // class, as the default finds push buttons only.
    template <class T = QPushButton>
    T* part(const char* name) {
        return quelvar::testing::settings_dialog_clicks::part<T>(dialog(), name);
    }
    void press(const char* name) { quelvar::testing::settings_dialog_clicks::press(dialog(), name); }
    // A pick in one of the dialog's menus, by the row's text, through its drop-down.
    void pick(const char* menu_name, const QString& text) {
        quelvar::testing::settings_dialog_clicks::pick(dialog(), menu_name, text);
    }
    void closed() {
        // A window closed from the test's own code goes at the next turn of an event loop.
        QEventLoop turn;
        // The timer is the only thing that ends this loop; without it exec() would not return.
        QTimer::singleShot(20, &turn, &QEventLoop::quit);
        turn.exec();
        // Both conditions matter: the hub must have let go of its pointer, and no dialog may
        // remain as a child of the main window.
        EXPECT_TRUE(pump_until([this] { return !dialog() && root().findChildren<sd::SettingsDialog*>().isEmpty(); }));
    }
    // The file is read anew on each call, so a check sees what is on disk and not the hub's
    // memory. With exceptions off, malformed text does not throw while parsing. A missing key
    // reads as null in this temporary and simply fails the comparison.
    ordered_json stored() const { return ordered_json::parse(read_file(sandbox.settings_file()), nullptr, false); }
    // Stop calls are left out, so silencing a sound does not count as playing one.
    std::size_t played() const {
        return static_cast<std::size_t>(std::count_if(recorder->calls.begin(), recorder->calls.end(), [](const auto& call) {
            return call.kind != ui::RecordingSoundBackend::Kind::Stop;
        }));
    }
    // Gives the text in the language in force at the moment of the call. After a language pick the
    // same key yields another string.
    QString tr(std::string_view key) { return QString::fromStdString(app().tr(key)); }

    // The base class owns sandbox and is built before this member, so the path is ready for this
    // initializer.
    quelvar::testing::GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    ui::RecordingSoundBackend* recorder = nullptr;
    quelvar::platform::UrlOpener previous_opener;
    std::vector<std::string> opened;
    int restarts = 0;
};

TEST_F(SettingsDialogHub, OneDialogAtATimeCancelAndTheCloseButtonDiscardEdits) {
    // What the start reads is what the session sees.
    write_file(sandbox.settings_file(), R"({"locale": "en", "sound_volume": 60, "keep_me": [1, 2]})");
    auto& a = open_app();
    sd::SettingsDialog* first = open_dialog();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isModal());
    EXPECT_GE(first->width(), ui::theme::scale(sd::MIN_WIDTH));
    // The dialog is modal and covers the button, so the second request goes straight to the hub.
    // It must bring back the same window, not a second one.
    a.open_settings_dialog();
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(root().findChildren<sd::SettingsDialog*>().size(), 1);
    EXPECT_EQ(a.settings.settings_apply_button.data(), first->apply_button());
    EXPECT_EQ(part<QSlider>(sd::VOLUME_SLIDER)->value(), 60);

    // Taken after the start and the opening, so anything those wrote is part of the reference. The
    // later comparisons cover the whole text, including the keep_me key.
    const std::string before = read_file(sandbox.settings_file());
    press(sd::MUTE_BUTTON);
    press(sd::ISOLATE_SWITCH);
    press(sd::CANCEL_BUTTON);
    closed();
    EXPECT_EQ(read_file(sandbox.settings_file()), before);
    // The hub keeps pointers to buttons inside the dialog; they must read as null once it is gone,
    // or later updates would touch dead widgets.
    EXPECT_FALSE(a.settings.settings_apply_button);
    EXPECT_FALSE(a.settings.btn_export_progress);

    ASSERT_TRUE(open_dialog());
    EXPECT_EQ(part<QSlider>(sd::VOLUME_SLIDER)->value(), 60) << "the edit of the cancelled dialog survived";
    press(sd::MUTE_BUTTON);
    dialog()->close();  // the title bar's close button
    closed();
    EXPECT_EQ(read_file(sandbox.settings_file()), before);
    // Closing twice (an import closing an already closed dialog) is harmless.
    ASSERT_TRUE(open_dialog());
    // Both closes run with no event loop turn between them, so the second meets a dialog that is
    // closed but not yet cleaned up.
    sdp::SettingsPresenter* presenter = sdp::presenter_of(dialog());
    presenter->close();
    presenter->close();
    closed();
}

TEST_F(SettingsDialogHub, EveryKeyIsStoredKeptShownAgainAndHeard) {
    // What the start reads is what the session sees.
    write_file(sandbox.settings_file(), R"({"locale": "en", "ui_scale": 1.0, "keep_me": "yes"})");
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    // The row text is looked up through the translation, so the pick does not depend on the
    // English wording.
    const QString pure = tr("weather_mode_pure");
    pick(sd::WEATHER_MODE_MENU, pure);
    EXPECT_EQ(a.weather.weather_mode, "pure");
    pick(sd::PPFILTER_MENU, "Natural");
    QSlider* slider = part<QSlider>(sd::VOLUME_SLIDER);
    // Home brings the slider to its minimum whatever the stored volume was, and each Right adds
    // one step: 0 + 40 x 1 = 40. That is the value expected in the file below, and as 0.4 at the
    // sound backend.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    for (int i = 0; i < 40; ++i) QTest::keyClick(slider, Qt::Key_Right);
    press(sd::SPIN_SWITCH);  // off
    press(sd::ISOLATE_SWITCH);  // off
    // Unlike the volume and the switches, this pick does not wait for Apply, which is why the file
    // is checked straight away.
    pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_default_plus"));
    EXPECT_EQ(stored()["whitelist_mode"], "default_plus") << "the list mode is stored at once";
    // The temporary byte array lives until the end of the full statement, so the pointer is valid
    // throughout press(). Storing constData() in a variable first would leave it dangling.
    press(sd::scale_button_name("Large").toUtf8().constData());
    EXPECT_TRUE(part(sd::RESTART_BUTTON)->isVisible());
    press(sd::APPLY_BUTTON);
    closed();

    const ordered_json file = stored();
    // Nothing in the dialog edits this key. It shows that saving merges into the existing file and
    // does not rewrite it from known keys alone.
    EXPECT_EQ(file["keep_me"], "yes");
    EXPECT_EQ(file["locale"], "en");
    EXPECT_EQ(file["sound_volume"], 40);
    EXPECT_EQ(file["all_sounds_enabled"], true);
    EXPECT_EQ(file["spin_sounds_enabled"], false);
    EXPECT_EQ(file["isolate_conflicting_ai_mods"], false);
    EXPECT_EQ(file["whitelist_mode"], "default_plus");
    // The start value was 1.0. The "Large" button stands for 1.25, which a double holds exactly,
    // so plain equality works.
    EXPECT_EQ(file["ui_scale"], 1.25);
    EXPECT_EQ(file["weather_mode_ppfilters"]["pure"], "Natural");
    // The filter a launch in Pure weather puts into the game's video settings.
    EXPECT_EQ(a.get_weather_mode_ppfilter("pure"), "Natural");
    EXPECT_EQ(restarts, 0) << "Apply alone does not restart";

    // The sound player follows the stored volume and the spin switch.
    recorder->calls.clear();
    ui::app_sound()->play("app_notification.wav");
    ui::app_sound()->play(ui::SLOT_RESULT_SOUND, ui::sound_alias::SLOT_RESULT);
    // Two sounds were requested and one may pass: the notification plays, the spin result is held
    // back. ASSERT is needed because the next line indexes the first call.
    ASSERT_EQ(played(), 1u) << "the spin sound plays although its switch is off";
    EXPECT_DOUBLE_EQ(recorder->calls[0].volume, 0.4);
    // The active pool is the shipped list with its extension.
    EXPECT_EQ(a.tournament.pool.json().dump().find("mod_gt3") != std::string::npos, true);
    // LANGUAGE of the overlay.
    EXPECT_NE(read_file(sandbox.cfg.MOD_SETTINGS).find("LANGUAGE=en"), std::string::npos);

    // Shown again by the next dialog.
    ASSERT_TRUE(open_dialog());
    EXPECT_EQ(part<QSlider>(sd::VOLUME_SLIDER)->value(), 40);
    EXPECT_FALSE(part<sd::SettingsSwitch>(sd::SPIN_SWITCH)->isChecked());
    EXPECT_FALSE(part<sd::SettingsSwitch>(sd::ISOLATE_SWITCH)->isChecked());
    EXPECT_EQ(part<ui::Dropdown>(sd::WHITELIST_MODE_MENU)->currentText(), tr("whitelist_mode_default_plus"));
    EXPECT_EQ(part<ui::Dropdown>(sd::PPFILTER_MENU)->currentText(), "Natural");
    // The new scale is now the dialog's starting point. Without a fresh pick there is nothing to
    // restart for, even though no restart has happened yet.
    EXPECT_FALSE(part(sd::RESTART_BUTTON)->isVisible());
    EXPECT_EQ(dialog()->scale_button("Large")->property("selected").toBool(), true);

    // Muted and applied: nothing plays.
    press(sd::MUTE_BUTTON);
    // The spin switch depends on the master sound state, so muting greys it out at once, before
    // Apply.
    EXPECT_FALSE(part<sd::SettingsSwitch>(sd::SPIN_SWITCH)->isEnabled());
    quelvar::testing::save_to_gallery(*dialog(), "settings_muted");
    press(sd::APPLY_BUTTON);
    closed();
    // Muting is stored twice over, as volume 0 and as the master flag off. The earlier 40 is not
    // kept in the file.
    EXPECT_EQ(stored()["sound_volume"], 0);
    EXPECT_EQ(stored()["all_sounds_enabled"], false);
    // Calls made while the dialog was in use are dropped, so the count of zero concerns this one
    // request.
    recorder->calls.clear();
    ui::app_sound()->play("app_notification.wav");
    EXPECT_EQ(played(), 0u);
}

TEST_F(SettingsDialogHub, TheRestartAppliesFirstAndRecordsTheRestart) {
    open_app();
    ASSERT_TRUE(open_dialog());
    press(sd::scale_button_name("XL").toUtf8().constData());
    quelvar::testing::save_to_gallery(*dialog(), "settings_scale_restart");
    // Apply is not pressed in this test: the restart button alone must save the scale, close the
    // dialog and then ask for the restart.
    press(sd::RESTART_BUTTON);
    closed();
    EXPECT_EQ(stored()["ui_scale"], 1.6);
    EXPECT_EQ(restarts, 1);
    // The next start reads the new scale, and its dialog opens on it.
    EXPECT_DOUBLE_EQ(quelvar::app::user_ui_scale(quelvar::app::settings::load_app_settings(sandbox.settings_file())),
                     1.6);
    // A second start over the same settings file. References into the first app are not used past
    // this point.
    open_app();
    ASSERT_TRUE(open_dialog());
    EXPECT_TRUE(dialog()->scale_button("XL")->property("selected").toBool());
    EXPECT_FALSE(part(sd::RESTART_BUTTON)->isVisible());
}

TEST_F(SettingsDialogHub, ALanguagePickReTextsTheDialogAndTheWindowAtOnce) {
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    EXPECT_EQ(dialog()->windowTitle(), "Settings");
    // Rows carry each language's own name, so the pick is "Deutsch" even while the interface is in
    // English.
    pick(sd::LANGUAGE_MENU, QStringLiteral("Deutsch"));
    EXPECT_EQ(a.current_locale(), "de");
    EXPECT_EQ(dialog()->windowTitle(), "Einstellungen");
    EXPECT_EQ(dialog()->apply_button()->text(), "Übernehmen");
    EXPECT_EQ(part<ui::Dropdown>(sd::LANGUAGE_MENU)->currentText(), "Deutsch");
    EXPECT_TRUE(find(quelvar::ui::main_window::names::MODE_BUTTON_TOURNAMENT)->text().contains("Turnier"))
        << "the main window changed language too";
    quelvar::testing::save_to_gallery(*dialog(), "settings_second_language");
    // Not stored until applied; Cancel keeps it in force for this run only.
    EXPECT_EQ(stored()["locale"], "en");
    press(sd::CANCEL_BUTTON);
    closed();
    EXPECT_EQ(a.current_locale(), "de");
}

// The shipped document, not a fixture's: every language is offered by its own name, a pick
// re-texts the dialog and the window at once, and applied, the next start is in that language.
TEST_F(SettingsDialogHub, EveryShippedLanguageIsOfferedAndAnAppliedPickSurvivesARestart) {
    // This replaces the small table written in SetUp and must come before open_app(), so that the
    // start reads the full document.
    write_file(sandbox.assets / "localization.json",
               read_file(fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json"));
    const ordered_json russian =
        ordered_json::parse(read_file(sandbox.assets / "localization.json")).value("ru", ordered_json::object());
    // A missing key falls back to its own name, which makes a gap in the translations readable in
    // the failure output.
    const auto russian_text = [&](const char* key) { return QString::fromStdString(russian.value(key, std::string(key))); };
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    QStringList native;
    // The name is passed with its length, as a view need not end in a zero byte. The list
    // comparison below checks the order of the languages too.
    for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) native << QString::fromUtf8(name.data(), name.size());
    EXPECT_EQ(part<ui::Dropdown>(sd::LANGUAGE_MENU)->values(), native);
    pick(sd::LANGUAGE_MENU, QStringLiteral("Русский"));
    EXPECT_EQ(a.current_locale(), "ru");
    EXPECT_EQ(dialog()->windowTitle(), russian_text("settings_title"));
    EXPECT_EQ(dialog()->apply_button()->text(), russian_text("settings_apply"));
    EXPECT_EQ(find(quelvar::ui::main_window::names::MODE_BUTTON_TOURNAMENT)->text(), russian_text("main_menu_tournament"))
        << "the main window changed language too";
    press(sd::APPLY_BUTTON);
    closed();
    EXPECT_EQ(stored()["locale"], "ru");

    // A new start over the same user folder.
    open_app();
    // Goes through app() and not the reference a, which was taken from the first start.
    EXPECT_EQ(app().current_locale(), "ru");
    EXPECT_EQ(find(quelvar::ui::main_window::names::MODE_BUTTON_TOURNAMENT)->text(), russian_text("main_menu_tournament"));
    ASSERT_TRUE(open_dialog());
    EXPECT_EQ(part<ui::Dropdown>(sd::LANGUAGE_MENU)->currentText(), QStringLiteral("Русский"));
    EXPECT_EQ(dialog()->windowTitle(), russian_text("settings_title"));
}

TEST_F(SettingsDialogHub, WeatherMenusLockDuringASpinAndTheProgressButtonsFollowTheNavigationLock) {
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    EXPECT_TRUE(part<ui::Dropdown>(sd::WEATHER_MODE_MENU)->isEnabled());
    // No spin is really running. The flag is set by hand, and the update call carries it into the
    // open dialog.
    a.tournament.spin_animation_active = true;
    a.update_weather_mode_buttons();
    EXPECT_FALSE(part<ui::Dropdown>(sd::WEATHER_MODE_MENU)->isEnabled());
    EXPECT_FALSE(part<ui::Dropdown>(sd::PPFILTER_MENU)->isEnabled());
    // The navigation lock is separate from the spin lock: it covers export, import and reset,
    // while Apply and Cancel stay usable.
    sdp::presenter_of(dialog())->set_navigation_locked(true);
    for (const char* name : {sd::EXPORT_BUTTON, sd::IMPORT_BUTTON, sd::RESET_BUTTON})
        EXPECT_FALSE(part(name)->isEnabled()) << name;
    EXPECT_TRUE(part(sd::APPLY_BUTTON)->isEnabled());
    EXPECT_TRUE(part(sd::CANCEL_BUTTON)->isEnabled());
    quelvar::testing::save_to_gallery(*dialog(), "settings_locked");
    a.tournament.spin_animation_active = false;
    a.update_weather_mode_buttons();
    // The lock was set by hand on the presenter; this refresh recomputes it from the hub's state
    // and so releases the three buttons again.
    a.update_main_menu_buttons();
    EXPECT_TRUE(part<ui::Dropdown>(sd::WEATHER_MODE_MENU)->isEnabled());
    for (const char* name : {sd::EXPORT_BUTTON, sd::IMPORT_BUTTON, sd::RESET_BUTTON})
        EXPECT_TRUE(part(name)->isEnabled()) << name;
}

TEST_F(SettingsDialogHub, ACustomListIsBuiltBehindTheSyncWindowAndOffersTheUpdate) {
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    quelvar::testing::save_to_gallery(*dialog(), "settings_full");
    // No custom list file exists yet, so the pick is only pending: the dialog shows the custom
    // controls while the file keeps "default".
    pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_custom"));
    EXPECT_EQ(stored()["whitelist_mode"], "default") << "a pending custom list is not stored";
    EXPECT_EQ(part(sd::CREATE_UPDATE_BUTTON)->text(), tr("btn_create_whitelist"));
    EXPECT_FALSE(part(sd::OPEN_FOLDER_BUTTON)->isVisible());
    EXPECT_TRUE(part<sd::SettingsSwitch>(sd::TRACK_LIMITS_SWITCH)->isEnabled());
    quelvar::testing::save_to_gallery(*dialog(), "settings_custom_pending");
    // Apply refuses while the list is missing.
    press(sd::APPLY_BUTTON);
    EXPECT_TRUE(dialog());
    ASSERT_FALSE(sandbox.boxes.empty());
    EXPECT_EQ(sandbox.boxes.seen.back().title, a.tr("msgbox_warning_title"));

    press(sd::TRACK_LIMITS_SWITCH);  // off, kept for the custom list
    // The capture has to exist before the click, since the line it looks for is logged while the
    // build is being started.
    quelvar::testing::LogCapture log;
    press(sd::CREATE_UPDATE_BUTTON);
    // A new list is built from the shipped lists alone.
    EXPECT_NE(log.text().find("(file_exists=False, donor_chain=['" + (sandbox.assets / "whitelist.csv").string() +
                              "', '" + (sandbox.assets / "whitelist_plus.csv").string() + "'], target="),
              std::string::npos)
        << log.text();
    QWidget* popup = nullptr;
    // The predicate looks up the modal window on each pass and waits until its close button is
    // visible and enabled, which marks the end of the sync. On success popup is that window. The
    // limit is raised to 20000 because a whole folder is scanned.
    ASSERT_TRUE(pump_until([&] {
        popup = QApplication::activeModalWidget();
        auto* ok = popup ? popup->findChild<QPushButton*>("sync_close_btn") : nullptr;
        return ok && ok->isVisible() && ok->isEnabled();
    }, 20000));
    QTest::mouseClick(popup->findChild<QPushButton*>("sync_close_btn"), Qt::LeftButton);
    // The mode may be written some time after the click on the close button, so the file is polled
    // instead of being read once.
    ASSERT_TRUE(pump_until([&] { return stored()["whitelist_mode"] == "custom"; }));
    EXPECT_TRUE(fs::exists(sandbox.cfg.get_custom_whitelist_file_path()));
    EXPECT_EQ(stored()["custom_whitelist_created_once"], true);
    EXPECT_EQ(a.get_whitelist_mode(), "custom");
    EXPECT_EQ(part(sd::CREATE_UPDATE_BUTTON)->text(), tr("btn_update_whitelist"));
    EXPECT_TRUE(part(sd::OPEN_FOLDER_BUTTON)->isVisible());
    quelvar::testing::save_to_gallery(*dialog(), "settings_custom_ready");
    // The click lands in the recorded opener, so no file manager appears and the address can be
    // checked.
    press(sd::OPEN_FOLDER_BUTTON);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("file://"));
    press(sd::AI_COURTESY_SWITCH);
    press(sd::APPLY_BUTTON);
    closed();
    EXPECT_EQ(stored()["custom_track_limits"], false);
    EXPECT_EQ(stored()["custom_ai_courtesy"], false);
    // The overlay settings of the next launch carry both rules.
    const auto launch = a.build_lua_settings_content("settings_dialog", {});
    // The text is optional and dereferenced below, so the test must stop here if no content was
    // built.
    ASSERT_TRUE(launch.text) << launch.error;
    EXPECT_NE(launch.text->find("TRACK_LIMITS_ENABLED=0"), std::string::npos) << *launch.text;
    EXPECT_NE(launch.text->find("AI_COURTESY_ENABLED=0"), std::string::npos) << *launch.text;
    // Flipping the setting in memory must flip the output from 0 to 1. This proves that the zeros
    // above came from the settings and not from fixed text.
    a.settings.app_settings["custom_track_limits"] = true;
    const auto on = a.build_lua_settings_content("settings_dialog", {});
    EXPECT_NE(on.text.value_or("").find("TRACK_LIMITS_ENABLED=1"), std::string::npos) << "the check above saw nothing";
    // Neither of the two lists written in SetUp names ks_porsche, so its presence tells the custom
    // list apart from the shipped ones.
    EXPECT_NE(a.tournament.pool.json().dump().find("ks_porsche"), std::string::npos) << "the pool is the custom list";
}

TEST_F(SettingsDialogHub, ACoopSessionBlocksTheListBuild) {
    auto& a = open_app();
    a.progress.coop_progress = {{"phase", "racing"}, {"session_id", "s1"}};
    ASSERT_TRUE(a.has_active_coop_session());
    ASSERT_TRUE(open_dialog());
    pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_custom"));
    // The count is taken after the pick, so the single extra box can only come from the build
    // button.
    const std::size_t before = sandbox.boxes.size();
    press(sd::CREATE_UPDATE_BUTTON);
    // Gives a sync window time to appear, so that its absence below means something.
    pump_events(200);
    ASSERT_EQ(sandbox.boxes.size(), before + 1) << sandbox.boxes.text();
    EXPECT_EQ(sandbox.boxes.seen.back().message, a.tr("custom_whitelist_update_blocked_coop"));
    // The settings dialog is modal itself, so an active modal window proves nothing. Only the sync
    // window's close button tells the two apart.
    EXPECT_FALSE(QApplication::activeModalWidget() && QApplication::activeModalWidget()->findChild<QPushButton*>("sync_close_btn"))
        << "the sync window opened";
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_custom_whitelist_file_path()));
    EXPECT_EQ(stored()["whitelist_mode"], "default");
    EXPECT_EQ(a.get_whitelist_mode(), "default");
    // Without the session the same click builds the list: the block above is the session's.
    a.progress.coop_progress = ordered_json::object();
    press(sd::CREATE_UPDATE_BUTTON);
    QPushButton* ok = nullptr;
    ASSERT_TRUE(pump_until([&] {
        QWidget* popup = QApplication::activeModalWidget();
        ok = popup ? popup->findChild<QPushButton*>("sync_close_btn") : nullptr;
        return ok && ok->isVisible() && ok->isEnabled();
    }, 20000));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(pump_until([&] { return stored()["whitelist_mode"] == "custom"; }));
}

TEST_F(SettingsDialogHub, AListModeChangeAsksBeforeRunsAreAbandoned) {
    auto& a = open_app();
    a.progress.knockout_progress["silver"]["tournament_active"] = true;
    ASSERT_TRUE(a.has_active_whitelist_run().first);
    ASSERT_TRUE(open_dialog());
    // The handler captures this variable by reference. Changing it later changes which button the
    // next box gets, without a new handler.
    QString answer = tr("btn_cancel");
    sandbox.boxes.hand_to = [&](ui::MessageDialog& box) {
        for (QPushButton* button : box.button_widgets()) {
            if (button->text() == answer) QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_default_plus"));
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_TRUE(sandbox.boxes.seen[0].closed_by_hand);
    EXPECT_NE(sandbox.boxes.seen[0].message.find("\u2022 " + a.tr("main_menu_knockout")), std::string::npos)
        << sandbox.boxes.text();
    EXPECT_EQ(a.get_whitelist_mode(), "default");
    EXPECT_TRUE(a.has_active_whitelist_run().first);
    // After a refusal the menu must go back as well, or it would show a mode that is not in force.
    EXPECT_EQ(part<ui::Dropdown>(sd::WHITELIST_MODE_MENU)->currentText(), tr("whitelist_mode_default"));

    answer = tr("custom_whitelist_confirm_abandon_btn");
    pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_default_plus"));
    EXPECT_EQ(stored()["whitelist_mode"], "default_plus");
    EXPECT_EQ(a.get_whitelist_mode(), "default_plus");
    EXPECT_FALSE(a.has_active_whitelist_run().first);
    // The handler refers to local variables of this test and must be removed before they go out of
    // scope.
    sandbox.boxes.hand_to = {};
}

TEST_F(SettingsDialogHub, AFailedSaveKeepsTheListModeAndTheRuns) {
    auto& a = open_app();
    a.progress.knockout_progress["silver"]["tournament_active"] = true;
    sandbox.boxes.answers.push_back(ui::BoxResult::yes);  // the runs may go
    ASSERT_TRUE(open_dialog());
    {
        namespace seam = quelvar::files::testing;
        // The failure is limited to the settings file and to this block, so other writes succeed
        // and later saves work again.
        const seam::ScopedWriteFailure refused(seam::FailurePlan::rename_refused().only_for(sandbox.settings_file()));
        pick(sd::WHITELIST_MODE_MENU, tr("whitelist_mode_default_plus"));
    }
    EXPECT_EQ(a.get_whitelist_mode(), "default");
    // Consent to abandon was given, yet the runs must survive. This fixes the order: store the
    // mode first, drop the runs only after that succeeds.
    EXPECT_TRUE(a.has_active_whitelist_run().first) << "runs abandoned for a mode that was never stored";
    EXPECT_EQ(part<ui::Dropdown>(sd::WHITELIST_MODE_MENU)->currentText(), tr("whitelist_mode_default"));
    ASSERT_FALSE(sandbox.boxes.empty());
    EXPECT_EQ(sandbox.boxes.seen.back().message, a.tr("settings_apply_failed"));
}

TEST_F(SettingsDialogHub, ASyncFinishedAfterTheDialogClosedStillStoresTheList) {
    auto& a = open_app();
    ASSERT_TRUE(open_dialog());
    // The guarded pointer is taken while the dialog lives and turns null when it is destroyed. The
    // sync's end then has to work without a window.
    QPointer<QWidget> gone(dialog());
    sdp::presenter_of(dialog())->close();
    closed();
    // The list file is put in place by hand and the finishing step is called directly, so no scan
    // is needed.
    write_file(sandbox.cfg.get_custom_whitelist_file_path(), read_file(sandbox.assets / "whitelist.csv"));
    sdp::finish_custom_list_sync(a, gone, true);
    EXPECT_EQ(stored()["whitelist_mode"], "custom");
    EXPECT_EQ(a.get_whitelist_mode(), "custom");
}

TEST_F(SettingsDialogHub, ASyncWhoseSettingsCannotBeStoredKeepsTheModeAndTheRuns) {
    auto& a = open_app();
    a.progress.knockout_progress["silver"]["tournament_active"] = true;
    ASSERT_TRUE(open_dialog());
    write_file(sandbox.cfg.get_custom_whitelist_file_path(), read_file(sandbox.assets / "whitelist.csv"));
    {
        namespace seam = quelvar::files::testing;
        const seam::ScopedWriteFailure refused(seam::FailurePlan::rename_refused().only_for(sandbox.settings_file()));
        // Here the dialog is still open, so the failed save must also set its menu back to the
        // default mode.
        sdp::finish_custom_list_sync(a, QPointer<QWidget>(dialog()), true);
    }
    EXPECT_EQ(a.get_whitelist_mode(), "default");
    EXPECT_TRUE(a.has_active_whitelist_run().first);
    EXPECT_EQ(part<ui::Dropdown>(sd::WHITELIST_MODE_MENU)->currentText(), tr("whitelist_mode_default"));
    ASSERT_FALSE(sandbox.boxes.empty());
    EXPECT_EQ(sandbox.boxes.seen.back().message, a.tr("settings_apply_failed"));
}

TEST_F(SettingsDialogHub, AMinimalDialogHasOnlyTheSectionsThatApply) {
    // The feature flag and the game folder are changed before the start, since the hub reads its
    // configuration from then on.
    sandbox.cfg.ENABLE_CUSTOM_WHITELIST_FEATURE = false;
    fs::remove_all(game.root() / "extension" / "weather" / "pure");
    ui::theme::set_scale(1.0, std::nullopt, std::nullopt, std::nullopt, 1.1);
    auto& a = open_app();
    // Set again after the start so that these values hold when the dialog is built, whatever the
    // start did to them.
    ui::theme::set_scale(1.0, std::nullopt, std::nullopt, std::nullopt, 1.1);
    a.weather.has_mod_weather = false;
    ASSERT_TRUE(open_dialog());
    EXPECT_FALSE(dialog()->scale_block_shown());
    EXPECT_FALSE(dialog()->weather_frame());
    EXPECT_FALSE(dialog()->content_frame());
    quelvar::testing::save_to_gallery(*dialog(), "settings_minimal");
    press(sd::APPLY_BUTTON);
    closed();
    // With no scale block shown, Apply must not write a scale the player never chose.
    EXPECT_FALSE(stored().contains("ui_scale"));
}

}  // namespace test_settings_dialog_hub
