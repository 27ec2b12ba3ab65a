// What the settings dialog's Apply changes in the next launch, on the main road over the fake
// world: the Pure weather's filter in the game's video settings and the custom list's two rules in
// the overlay settings, read from disk while the game runs; then the road's proof.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "fixtures/main_road_clicks.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/dialogs/settings/settings_switch.h"
#include "unit/app/dialogs/settings/settings_dialog_clicks.h"

namespace test_settings_next_launch {

namespace sd = quelvar::ui::settings_dialog;
namespace ui = quelvar::ui;
using nlohmann::json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::testing::pump_until;

// `key`'s value in `section` of an ini text; empty when it is not there.
std::string ini_value(const std::string& text, const std::string& section, const std::string& key) {
    const auto start = text.find("[" + section + "]");
    if (start == std::string::npos) return {};
    const auto end = text.find("\n[", start + 1);
    const auto at = text.find("\n" + key + "=", start);
    if (at == std::string::npos || at > end) return {};
    const auto from = at + key.size() + 2;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

class SettingsNextLaunch : public quelvar::testing::app::MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        road_pictures = false;
        answer_boxes_by_their_buttons();
        open_road(true);
        write_file(world().game().root() / "system" / "cfg" / "ppfilters" / "Natural.ini", "[X]\n");
        take_down_the_players_files();
    }
    void TearDown() override { sandbox.hub.reset(); }

    sd::SettingsDialog* dialog() { return dynamic_cast<sd::SettingsDialog*>(app().settings.settings_dialog.data()); }
    template <class T = QWidget>
    T* part(const char* name) {
        return quelvar::testing::settings_dialog_clicks::part<T>(dialog(), name);
    }
    void press(const char* name) { quelvar::testing::settings_dialog_clicks::press(dialog(), name); }
    void pick(const char* menu_name, const QString& text) {
        quelvar::testing::settings_dialog_clicks::pick(dialog(), menu_name, text);
    }
    std::string video_filter() { return ini_value(read_file(site.cfg_dir / "video.ini"), "POST_PROCESS", "FILTER"); }
};

TEST_F(SettingsNextLaunch, ThePureFilterAndBothListRulesReachTheFilesTheLaunchWrites) {
    ASSERT_NO_FATAL_FAILURE(start());
    click(quelvar::ui::main_window::names::SETTINGS_BUTTON);
    ASSERT_TRUE(pump_until([this] { return dialog() && dialog()->isVisible(); }, 5000));
    pick(sd::WEATHER_MODE_MENU, QString::fromStdString(app().tr("weather_mode_pure")));
    pick(sd::PPFILTER_MENU, QStringLiteral("Natural"));
    for (const char* rule : {sd::TRACK_LIMITS_SWITCH, sd::AI_COURTESY_SWITCH}) {
        auto* rule_switch = part<sd::SettingsSwitch>(rule);
        ASSERT_TRUE(rule_switch && rule_switch->isEnabled() && rule_switch->isChecked()) << rule;
        press(rule);
    }
    press(sd::APPLY_BUTTON);
    ASSERT_TRUE(pump_until([this] { return !dialog(); }, 5000));
    ASSERT_NE(video_filter(), "Natural") << "the player's own filter already is the one the launch sets";

    ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    world().write_scenario({{"steam", {{"login_delay_ms", 0}}},
                            {"game", {{"runs", json::array({quelvar::testing::app::road_race(
        {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}})})}}}});
    ASSERT_NO_FATAL_FAILURE(click_start_race());
    // Read while the game runs: its exit gives the player's files back.
    EXPECT_EQ(video_filter(), "Natural") << read_file(site.cfg_dir / "video.ini");
    EXPECT_EQ(overlay_setting("TRACK_LIMITS_ENABLED"), "0");
    EXPECT_EQ(overlay_setting("AI_COURTESY_ENABLED"), "0");
    EXPECT_EQ(overlay_setting("SESSION_MODE"), "tournament") << "the file read is not this launch's";

    ASSERT_NO_FATAL_FAILURE(answer_the_result_box());
    expect_the_road_left_nothing_behind();
}

}  // namespace test_settings_next_launch
