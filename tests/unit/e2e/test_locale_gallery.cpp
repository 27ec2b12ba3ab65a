// The whole program in every language a player can pick, pictured as that player sees it: the
// language chosen through the stored setting, the shipped assets, and from the start on only
// clicks: the academy the window opens on, the tournament before and after a spin with the solo
// reset's question, the co-op tab with its own, the knockout, high stakes and achievements
// screens, the settings and profile dialogs, and the boxes the program shows (a notice, a
// warning, an error, a question, the one that would end the runs under way, a stage's result, an
// achievement). Every picture runs the layout check, so a translation too long for its control
// fails here. One case per language, each in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "config/tournament_standings.h"
#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/demo_install.h"
#include "fixtures/game_folder.h"
#include "fixtures/pe_file.h"
#include "fixtures/qt_app.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/object_names.h"
#include "ui/profile/profile_block.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_side.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/screens/tournament/side_panel.h"
#include "ui/screens/tournament/standings_canvas.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/dialogs/settings/settings_dialog_clicks.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_locale_gallery {

namespace fs = std::filesystem;
namespace mw = quelvar::ui::main_window::names;
namespace tn = quelvar::ui::tournament::names;
namespace sd = quelvar::ui::settings_dialog;
using nlohmann::json;
using namespace quelvar::testing::app;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;

std::vector<std::string> locale_codes() {
    std::vector<std::string> codes;
    for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) codes.emplace_back(code);
    return codes;
}

// The painted header line of a side table, each text as the canvas paints it: from its left edge
// to its right, in canvas pixels, left to right, with the width of two blanks in its font.
struct PaintedText {
    std::string text;
    double left = 0, right = 0, two_blanks = 0;
};

std::vector<PaintedText> header_line(const quelvar::ui::tournament::CanvasDrawing& drawing) {
    using quelvar::ui::tournament::CanvasItem;
    using quelvar::ui::tournament::TextAnchor;
    std::vector<PaintedText> line;
    const CanvasItem* first = nullptr;
    for (const CanvasItem& item : drawing.items) {
        if (item.kind != CanvasItem::Kind::text) continue;
        if (first == nullptr) first = &item;
        if (item.text.y != first->text.y) continue;
        const QFontMetricsF metrics(quelvar::ui::to_symbol_qfont(item.text.font));
        const double width = metrics.horizontalAdvance(item.text.text);
        const double left = item.text.anchor == TextAnchor::west ? item.text.x : item.text.x - width / 2;
        line.push_back(
            {item.text.text.toStdString(), left, left + width, metrics.horizontalAdvance(QStringLiteral("  "))});
    }
    std::sort(line.begin(), line.end(), [](const PaintedText& a, const PaintedText& b) { return a.left < b.left; });
    return line;
}

class LocaleGallery : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Everything the program ships, pictures and lessons included, as an install holds it.
        fs::copy(fs::path(quelvar::build_paths::source_dir()) / "assets", sandbox.assets,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // A game holding everything the shipped content list can draw (co-op asks for that list),
        // and the shader patch a launch asks for.
        sandbox.cfg.AC_PATH = game.root();
        quelvar::testing::install_shipped_list_content(game.root(), sandbox.assets);
        write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));
        // The player's choice of language, as the settings dialog stores it.
        write_file(sandbox.settings_file(),
                   json({{"locale", GetParam()},
                         {"whitelist_mode", "default"},
                         {"slot_animation_durations", {{"Time", 150}, {"Weather", 150}, {"Track", 150}, {"Car", 150}}}})
                       .dump());
        write_file(sandbox.cfg.get_local_profile_path(),
                   R"({"local_nickname": "Ada", "overlay_setup_completed": true})");
        // Each box is pictured as it opens, then answered by a click: a notice by its one button,
        // a question by its last one (No, Cancel: nothing is reset).
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            if (!next_box.empty()) picture(box, next_box);
            next_box.clear();
            const auto buttons = box.button_widgets();
            ASSERT_FALSE(buttons.empty()) << box.windowTitle().toStdString();
            box_buttons.clear();
            for (const QPushButton* button : buttons) box_buttons.push_back(button->text().toStdString());
            QTest::mouseClick(buttons.size() == 1 ? box.primary_button() : buttons.back(), Qt::LeftButton);
        };
    }
    void TearDown() override {
        quelvar::ui::set_translator({});
        sandbox.hub.reset();
    }

    void picture(QWidget& widget, const std::string& screen) {
        save_to_gallery(widget, "locale_" + GetParam() + "/" + screen);
        ++pictures;
    }
    std::string tr(const std::string& key) { return app().tr(key); }
    quelvar::app::QuelvarApp& app() { return sandbox.app(); }
    QMainWindow& window() { return *sandbox.hub->root(); }
    void click(std::string_view name) { quelvar::testing::main_window_hub::click_control_in(window(), name); }
    bool enabled(std::string_view name) { return quelvar::testing::main_window_hub::enabled_in(window(), name); }
    void wait_uncovered() {
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 10000));
        pump_events(50);
    }
    // The tournament's switch between its solo and co-op layers covers the screen while it
    // redraws; the player waits for the cover to go.
    void wait_layer_uncovered() {
        ASSERT_TRUE(pump_until(
            [&] {
                QWidget* cover = window().findChild<QWidget*>(QString::fromUtf8(tn::LAYER_TRANSITION_COVER.data(),
                                                                                tn::LAYER_TRANSITION_COVER.size()));
                return cover == nullptr || !cover->isVisible();
            },
            5000));
        pump_events(20);
    }
    // The menu's button of a mode, and the window on that mode's screen.
    void open_mode(std::string_view button, const std::string& screen) {
        ASSERT_TRUE(pump_until([&] { return enabled(button); }, 10000)) << sandbox.boxes.text();
        click(button);
        ASSERT_NO_FATAL_FAILURE(wait_uncovered());
        picture(window(), screen);
    }
    // A box the program opens, pictured under `screen` when it shows.
    template <class Open>
    void box(const std::string& screen, Open open) {
        const std::size_t before = sandbox.boxes.size();
        next_box = screen;
        open();
        EXPECT_TRUE(pump_until([&] { return sandbox.boxes.size() > before && next_box.empty(); }, 10000))
            << "no box for " << screen << "; boxes:\n" << sandbox.boxes.text();
        pump_events(20);
    }

    AppSandbox sandbox;
    quelvar::testing::GameFolder game{sandbox.box.root / "game"};
    std::string next_box;
    std::vector<std::string> box_buttons;  // the last box's, in order
    int pictures = 0;
};

TEST_P(LocaleGallery, EveryScreenDialogAndBoxFitsItsTexts) {
    sandbox.start_hub();
    // As the program's start does: the boxes' own buttons speak the player's language.
    quelvar::ui::set_translator([this](const std::string& key) { return app().tr(key); });
    sandbox.hub->root()->show();
    ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 10000));
    ASSERT_EQ(app().current_locale(), GetParam()) << "the stored language was not taken up";
    ASSERT_NO_FATAL_FAILURE(wait_uncovered());
    // The window opens on the academy, in the player's language.
    EXPECT_EQ(quelvar::testing::main_window_hub::find_in(window(), mw::MODE_BUTTON_TOURNAMENT)->text().toStdString(),
              tr("main_menu_tournament"));
    picture(window(), "academy");

    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_TOURNAMENT, "tournament"));
    ASSERT_FALSE(app().content.missing_content_dialog) << "the game lacks what the tournament needs";
    // The leaderboard is painted, so the layout check does not read it: its column headers read
    // as words of their own, each whole inside the panel, none running into the next.
    auto* side =
        quelvar::testing::main_window_hub::find_in<quelvar::ui::tournament::SideTableCanvas>(window(), tn::SIDE_CANVAS);
    ASSERT_NE(side, nullptr);
    const std::vector<PaintedText> headers = header_line(side->drawing());
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_GE(headers.front().left, 0);
    EXPECT_LE(headers.back().right, side->width()) << headers.back().text;
    for (std::size_t k = 1; k < headers.size(); ++k) {
        EXPECT_GE(headers[k].left - headers[k - 1].right, headers[k].two_blanks)
            << "\"" << headers[k - 1].text << "\" runs into \"" << headers[k].text << "\"";
    }
    click(quelvar::ui::MODE_TAB_COOP_NAME);
    ASSERT_NO_FATAL_FAILURE(wait_layer_uncovered());
    EXPECT_TRUE(app().coop.coop_mode_active);
    picture(window(), "coop");
    // The reset's question as co-op asks it, answered No.
    box("box_question_coop_reset", [&] { click(tn::RESET_BUTTON); });
    click(quelvar::ui::MODE_TAB_SOLO_NAME);
    ASSERT_NO_FATAL_FAILURE(wait_layer_uncovered());
    click(tn::spin_mode_button("triple"));
    click(tn::START_TOUR_BUTTON);
    ASSERT_TRUE(app().tournament.tournament_started) << sandbox.boxes.text();
    ASSERT_TRUE(pump_until([&] { return enabled(tn::ROLL_BUTTON); }, 10000));
    click(tn::ROLL_BUTTON);
    ASSERT_TRUE(pump_until([&] { return !app().tournament.spin_animation_active; }, 20000)) << sandbox.boxes.text();
    pump_events(100);
    EXPECT_TRUE(enabled(tn::START_RACE_BUTTON)) << sandbox.boxes.text();
    picture(window(), "tournament_spun");
    // The standings are painted, not laid out: the layout check does not read them. The
    // program's own words in the stage's row show whole; only the game's names of the track
    // and the car may be cut, as in English.
    auto* standings = dynamic_cast<quelvar::ui::tournament::StandingsCanvas*>(
        quelvar::testing::main_window_hub::find_in<QWidget>(window(), tn::STANDINGS_CANVAS));
    ASSERT_NE(standings, nullptr);
    ASSERT_FALSE(standings->view().rows.empty());
    const auto& columns = quelvar::config::TOURNAMENT_STANDINGS_VISIBLE;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].key == "track" || columns[c].key == "car") continue;
        EXPECT_EQ(standings->shown_cell(0, c).toStdString(), standings->view().rows[0].cells.at(c))
            << "the stage's " << columns[c].key << " is cut";
    }
    // The reset's question as Solo asks it, with a tournament under way, answered No.
    box("box_question_reset", [&] { click(tn::RESET_BUTTON); });
    // (The box's plain text gives a no-break space as a blank.)
    EXPECT_EQ(
        sandbox.boxes.messages().back(),
        QString::fromStdString(tr("msgbox_delete_progress")).replace(QChar::Nbsp, QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(app().tournament.tournament_started) << "the tournament was reset by No";

    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_KNOCKOUT, "knockout"));
    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_HIGH_STAKES, "high_stakes"));
    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_ACHIEVEMENTS, "achievements"));

    // The settings dialog, and the question its reset asks.
    click(mw::SETTINGS_BUTTON);
    auto* settings = qobject_cast<QDialog*>(app().settings.settings_dialog.data());
    ASSERT_TRUE(settings && pump_until([&] { return settings->isVisible(); }));
    EXPECT_EQ(settings->windowTitle().toStdString(), tr("settings_title"));
    picture(*settings, "settings");
    box("box_question", [&] { QTest::mouseClick(settings->findChild<QPushButton*>(sd::RESET_BUTTON), Qt::LeftButton); });
    // Its answers are the language's own words, not the English the program falls back on.
    const json shipped = json::parse(quelvar::testing::read_file(sandbox.assets / "localization.json")).at(GetParam());
    EXPECT_EQ(box_buttons, (std::vector<std::string>{shipped.value("btn_yes", "<none>"), shipped.value("btn_no", "<none>")}));
    // Another content list while the tournament runs: the box that would end it, left by Cancel.
    box("box_abandon_runs", [&] {
        quelvar::testing::settings_dialog_clicks::pick(settings, sd::WHITELIST_MODE_MENU,
                                                       QString::fromStdString(tr("whitelist_mode_default_plus")));
    });
    EXPECT_EQ(box_buttons, (std::vector<std::string>{shipped.value("custom_whitelist_confirm_abandon_btn", "<none>"),
                                                     shipped.value("btn_cancel", "<none>")}));
    EXPECT_TRUE(app().tournament.tournament_started) << "the tournament was abandoned by Cancel";
    QTest::mouseClick(settings->findChild<QPushButton*>(sd::CANCEL_BUTTON), Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return !app().settings.settings_dialog; }));

    // The profile editor, and the warning a blank nickname brings.
    quelvar::testing::left_press(app().profile.profile_block_frame->nickname_label());
    auto* profile = dynamic_cast<quelvar::ui::profile::ProfileEditDialog*>(app().profile.profile_edit_dialog.data());
    ASSERT_TRUE(profile && pump_until([&] { return profile->isVisible(); }));
    picture(*profile, "profile");
    profile->nickname_entry()->clear();
    box("box_warning", [&] { QTest::mouseClick(profile->save_button(), Qt::LeftButton); });
    QTest::mouseClick(profile->cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return !app().profile.profile_edit_dialog; }));

    // Boxes of the program's with their longest texts: a notice, an error, a stage's result, an
    // achievement unlocked.
    box("box_info", [&] {
        quelvar::ui::showinfo(tr("msgbox_info_title"), tr("msgbox_no_compatible_tracks_opponents"), &window());
    });
    box("box_error", [&] {
        quelvar::ui::showerror(tr("msgbox_error_title"),
                               app().tr("progress_export_failed",
                                        {{"error", "Permission denied: /home/ada/Documents/Quelvar/career_export.json"}}),
                               &window());
    });
    box("box_question_launch", [&] {
        std::ignore = quelvar::ui::askokcancel(
            tr("msgbox_ai_isolation_failed_title"),
            app().tr("msgbox_ai_isolation_failed_message",
                     {{"conflicts", tr("msgbox_ai_isolation_mods_label") + "\n\u2022 smart_ai\n\u2022 ai_tweaks"},
                      {"error", "Permission denied"}}),
            &window());
    });
    box("box_stage_result", [&] {
        app().show_result_message_after_ac_exit(tr("msgbox_finish_stage_title"),
                                                app().tr("msgbox_stage_result_dnf", {{"status", tr("tournament_status_dsq")},
                                                                                      {"restarts", "2"},
                                                                                      {"time", "12:34.567"},
                                                                                      {"penalty", "30"}}));
    });
    box("box_achievement", [&] {
        app().queue_achievement_notifications({{{"achievement_id", "academy_graduate"},
                                                {"title", "Academy Graduate"},
                                                {"stars", 2}}});
    });
    EXPECT_EQ(pictures, 19);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LocaleGallery, ::testing::ValuesIn(locale_codes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace test_locale_gallery
