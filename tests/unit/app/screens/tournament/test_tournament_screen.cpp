// The whole tournament screen as the player gets it: built by the window's own factory inside
// the running main window over the hub sandbox, clicked through the window, refreshed, and
// re-texted in another language.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/screens/tournament/tournament_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include "fixtures/app_sandbox.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_side.h"
#include "ui/screens/tournament/tournament_frame.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace tournament_screen_test {

using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;
namespace tn = quelvar::ui::tournament::names;
namespace mw_names = quelvar::ui::main_window::names;
using quelvar::app::tournament::TournamentScreen;

// Unlike a frame built on its own, this screen lives in the window, so clicks, covers and
// refreshes take the same path as in the running program.
class TournamentScreenWhole : public MainWindowHub {
protected:
    // The program started and the tournament mode on show, by a click on its menu button.
    const TournamentScreen& open_tournament() {
        start();
        // The game folder here holds no content: the first entry's scan would open the
        // missing-content box, modal, and the window would take no click.
        app().content.startup_content_scan_completed = true;
        click_control(mw_names::MODE_BUTTON_TOURNAMENT);
        wait_uncovered();
        // Found through the window's root, so the tests work on the screen the window built. The
        // returned reference is to that screen and not to a copy.
        const TournamentScreen* screen = quelvar::app::tournament::find_tournament_screen(&root());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Counts all widgets below the root at any depth, so one added or removed deep inside a
    // section changes the number.
    int widget_count() { return static_cast<int>(root().findChildren<QWidget*>().size()); }
};

TEST_F(TournamentScreenWhole, TheFactoryBuildsEverySectionIntoItsCell) {
    const TournamentScreen& screen = open_tournament();
    ASSERT_NE(screen.frame, nullptr);
    EXPECT_TRUE(screen.frame->isVisible());
    EXPECT_EQ(screen.frame->coop_panel(), static_cast<QWidget*>(reinterpret_cast<QWidget*>(screen.coop)));
    for (const std::string_view name : {tn::SIDE_TOGGLE, tn::SIDE_CANVAS}) {
        auto* widget = find<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(widget->isVisible()) << name;
    }
    // The optional is filled when the screen is built; without it the spin animation would have no
    // slots to draw on.
    EXPECT_TRUE(app().spin.tournament_ctk_frame.has_value()) << "the spin animation reaches the slots";
    EXPECT_TRUE(static_cast<bool>(app().tournament_screen.show_coop_hint));
    EXPECT_TRUE(static_cast<bool>(app().tournament_screen.show_layer_transition_cover));
}

TEST_F(TournamentScreenWhole, AClickOnTheSideToggleThroughTheWindowArrives) {
    open_tournament();
    auto* toggle = find<QPushButton>(tn::SIDE_TOGGLE);
    ASSERT_NE(toggle, nullptr);
    // The button's middle is converted to window coordinates. An x above 1000 shows that the
    // layout has really put it on the right before the window is clicked there.
    ASSERT_GT(toggle->mapTo(&root(), toggle->rect().center()).x(), 1000) << "the toggle sits in the right column";
    const std::string before = app().tournament.tournament_side_panel_mode;
    const QString text_before = toggle->text();
    click_control(tn::SIDE_TOGGLE);
    EXPECT_NE(app().tournament.tournament_side_panel_mode, before);
    EXPECT_NE(toggle->text(), text_before) << "the switch names the other table now";
    // A second click must lead back to the first table, so the switch has just two positions.
    click_control(tn::SIDE_TOGGLE);
    EXPECT_EQ(app().tournament.tournament_side_panel_mode, before);
}

TEST_F(TournamentScreenWhole, ARefreshWithNothingChangedSetsNoWidget) {
    const TournamentScreen& screen = open_tournament();
    // This refresh settles whatever the opening left to do; the tally made after it counts only
    // the repeated calls.
    screen.presenter->refresh_all();
    const quelvar::ui::WidgetSetTally tally;
    screen.presenter->refresh_all();
    screen.presenter->refresh_state();
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(TournamentScreenWhole, TheColumnsKeep1080To430) {
    const TournamentScreen& screen = open_tournament();
    const int main_width = screen.frame->main_panel()->width();
    const int side_width = screen.frame->side_panel()->width();
    // Guards the division below against a side column without width.
    ASSERT_GT(side_width, 0);
    const double ratio = static_cast<double>(main_width) / static_cast<double>(side_width);
    // 1080 / 430 is about 2.512, so a ratio from about 2.492 to 2.532 passes. The margin allows
    // for widths being whole pixels.
    EXPECT_NEAR(ratio, 1080.0 / 430.0, 0.02) << main_width << " : " << side_width;
}

TEST_F(TournamentScreenWhole, TheEightStepsRunInOrder) {
    const TournamentScreen& screen = open_tournament();
    std::vector<std::string> order;
    auto& steps = screen.presenter->steps();
    const auto wrap = [&order](std::function<void()>& step, std::string name) {
        // The present hook is copied into the new one before being replaced, so the real section
        // still refreshes after its name is recorded. Each wrapped hook must already be set, as
        // calling an empty std::function throws.
        step = [inner = step, name = std::move(name), &order] {
            order.push_back(name);
            inner();
        };
    };
    wrap(steps.refresh_coop_settings, "coop_settings");
    wrap(steps.refresh_preview_slots, "preview_slots");
    wrap(steps.refresh_actions, "actions");
    wrap(steps.refresh_status, "status");
    wrap(steps.draw_side_content, "side_content");
    screen.presenter->refresh_state();
    // Only the five steps that have a section hook are named here. The others run inside the
    // presenter and leave no entry.
    EXPECT_EQ(order, (std::vector<std::string>{"coop_settings", "preview_slots", "actions", "status", "side_content"}));
    EXPECT_FALSE(screen.frame->coop_panel_raised()) << "solo: the spin card is raised";
}

TEST_F(TournamentScreenWhole, ALanguageChangeReTextsEverySectionAndMakesNoWidget) {
    // Every shipped text, and a second language where each reads "DE " before its English.
    const auto shipped = nlohmann::ordered_json::parse(
        quelvar::testing::read_file(std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json"));
    nlohmann::ordered_json document = shipped;
    nlohmann::ordered_json german = nlohmann::ordered_json::object();
    // "Start" would become "DE Start", for example. Entries that are not strings are copied
    // unchanged, since there is no single text to put the prefix on.
    for (const auto& [key, text] : shipped["en"].items()) german[key] = text.is_string() ? nlohmann::ordered_json("DE " + text.get<std::string>()) : text;
    document["de"] = german;
    // Written before the program starts, so that the second language is there when the texts are
    // loaded.
    sandbox.write_localization(document.dump());
    const TournamentScreen& screen = open_tournament();
    screen.presenter->refresh_all();
    const int widgets = widget_count();
    std::vector<std::pair<QString, QString>> texts;  // object name, text
    for (QLabel* label : screen.frame->findChildren<QLabel*>()) {
        // Only texts the player can see now are collected, each with its object name, by which the
        // widget is found again after the change.
        if (!label->text().isEmpty() && label->isVisible()) texts.emplace_back(label->objectName(), label->text());
    }
    for (QPushButton* button : screen.frame->findChildren<QPushButton*>()) {
        if (!button->text().isEmpty() && button->isVisible()) texts.emplace_back(button->objectName(), button->text());
    }
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_GT(texts.size(), 10u);

    app().apply_locale("de");
    pump_events(10);
    // The language change has to set new texts on the existing widgets; a section that rebuilt
    // itself with more or fewer widgets would fail here.
    EXPECT_EQ(widget_count(), widgets) << "nothing was made or destroyed";
    for (const auto& [name, before] : texts) {
        // Several widgets may share an object name, so all those found under it are checked.
        const auto matches = screen.frame->findChildren<QWidget*>(name);
        for (QWidget* widget : matches) {
            QString now;
            if (auto* label = qobject_cast<QLabel*>(widget)) now = label->text();
            else if (auto* button = qobject_cast<QPushButton*>(widget)) now = button->text();
            else continue;
            if (now.isEmpty() || name.isEmpty() || now == QStringLiteral("Cheat result")) continue;  // never translated
            // The prefix may stand anywhere in the text, so a translated part joined with other
            // words or numbers still counts.
            EXPECT_TRUE(now.contains(QStringLiteral("DE "))) << name.toStdString() << ": " << now.toStdString();
        }
    }
}

}  // namespace tournament_screen_test
