// The check behind every gallery picture that it shows what a player sees: no developer control
// and no configuration with the developer tools on, unless the picture is named for the
// developer's configuration, and never a text key of the shipped localization in place of its
// text. Checked on small windows built to pass or fail it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include "config/config.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "ui/main_window/menu_column.h"
#include "ui/screens/academy/academy_screen.h"
#include "ui/screens/achievements/achievements_screen.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/overlay_setup/overlay_setup_screen.h"
#include "ui/screens/tournament/status_panel.h"

namespace player_view_check_test {

using quelvar::testing::player_view_faults;

// Adds a button to the window's layout, which must be set beforehand. The window owns the button
// through the parent link; the pointer is returned so that a case can hide it. The object name
// matters, since the check reports a developer control by it.
QPushButton* button(QWidget& window, const char* text, const char* object_name = "") {
    auto* made = new QPushButton(QString::fromUtf8(text), &window);
    made->setObjectName(QString::fromUtf8(object_name));
    window.layout()->addWidget(made);
    return made;
}

// As button(), but without an object name: labels serve only the cases about shown text.
QLabel* label(QWidget& window, const char* text) {
    auto* made = new QLabel(QString::fromUtf8(text), &window);
    window.layout()->addWidget(made);
    return made;
}

// Puts each fault on a line of its own for failure messages. No faults give an empty text, in
// which a search finds nothing.
std::string listing(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& fault : faults) out += "\n  " + fault;
    return out;
}

// Each case builds a small window and compares the faults found with the expected ones. The two
// rules differ on hidden widgets: a hidden developer control is still a fault, a hidden text key
// is not. They differ on the picture's name too: "_dev" at its end permits the controls but never
// the keys.
TEST(GalleryFault, APictureShowsNoDeveloperControlAndNoTextKey) {
    quelvar::testing::ensure_qapplication();
    struct Case {
        const char* label;
        // Decides what is allowed: the same cheat button is a fault in "knockout_silver" and none
        // in "knockout_silver_dev".
        const char* picture;
        std::function<void(QWidget&)> build;
        std::vector<std::string> expected;  // a part of each fault, in order
    };
    const Case cases[] = {
        {"a player's window", "knockout_silver",
         [](QWidget& w) {
             button(w, "Spin", "knockout_spin");
             label(w, "Nordschleife Tourist");
             label(w, "ks_nordschleife");  // a content id is no text key
         },
         {}},
        {"a cheat button", "knockout_silver",
         [](QWidget& w) { button(w, "+50k cr", "knockout_cheat_plus_50k"); },
         {"a developer control: QPushButton #knockout_cheat_plus_50k"}},
        {"a cheat button in a picture of the developer's configuration", "knockout_silver_dev",
         [](QWidget& w) { button(w, "+50k cr", "knockout_cheat_plus_50k"); },
         {}},
        {"a developer button of a family, hidden until its tile is chosen", "achievements_fresh",
         [](QWidget& w) { button(w, "+1", "btn_achievements_dev_top_step")->hide(); },
         {"a developer control: QPushButton #btn_achievements_dev_top_step (hidden)"}},
        {"the menu's sync button", "main_window_menu",
         [](QWidget& w) { button(w, "Sync content", "btn_sync"); },
         {"a developer control: QPushButton #btn_sync"}},
        {"a key in place of its text", "settings",
         [](QWidget& w) { button(w, "btn_cancel"); },
         {"the text key \"btn_cancel\" instead of its text, in QPushButton \"btn_cancel\""}},
        {"keys inside a composed text, in any picture", "knockout_silver_dev",
         [](QWidget& w) { label(w, "high_stakes_gold_club_locked_icon knockout_gold_club"); },
         {"\"high_stakes_gold_club_locked_icon\"", "\"knockout_gold_club\""}},
        {"a key nobody sees", "settings",
         [](QWidget& w) { label(w, "btn_cancel")->hide(); },
         {}},
        {"a key as an empty field's placeholder", "profile_edit",
         [](QWidget& w) {
             auto* edit = new QLineEdit(&w);
             // The field has no text, so the placeholder is what it displays, and the check has to
             // read that as well.
             edit->setPlaceholderText(QStringLiteral("btn_cancel"));
             w.layout()->addWidget(edit);
         },
         {"the text key \"btn_cancel\""}},
        {"a key in a table's cell", "leaderboard",
         [](QWidget& w) {
             // The window owns the model, because a view does not take ownership of the model it
             // is given. The model in turn owns the items set in it.
             auto* model = new QStandardItemModel(2, 2, &w);
             model->setItem(0, 0, new QStandardItem(QStringLiteral("Anna")));
             // Cells are no child widgets, so the key is found only by reading the model. Two of
             // the four cells have no item at all, which the check has to bear.
             model->setItem(1, 1, new QStandardItem(QStringLiteral("btn_cancel")));
             auto* table = new QTableView(&w);
             table->setModel(model);
             w.layout()->addWidget(table);
         },
         {"the text key \"btn_cancel\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget window;
        // The layout installs itself on the window it is given, and button() and label() need it
        // there before build runs.
        new QVBoxLayout(&window);
        c.build(window);
        // At least 420 by 160, and more in either direction where the content asks for it.
        window.resize(window.sizeHint().expandedTo(QSize(420, 160)));
        // Needed for the key cases: a key counts only when its widget can be seen.
        window.show();
        const std::vector<std::string> faults = player_view_faults(window, c.picture);
        // This has to stop the test, because the loop below uses the index of a fault for the
        // expected list too.
        ASSERT_EQ(faults.size(), c.expected.size()) << listing(faults);
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.expected[i]), std::string::npos) << listing(faults);
    }
}

// Every screen that has developer controls, built as the developer's configuration builds it,
// is no player's picture; built as the player's, it is (so far as its controls go).
TEST(GalleryFault, EveryScreensDeveloperControlsKeepItFromBeingAPlayersPicture) {
    quelvar::testing::ensure_qapplication();
    namespace ui = quelvar::ui;
    struct Screen {
        const char* label;
        // The caller owns the widget returned; the test holds it in a unique_ptr, as the screens
        // have no parent.
        std::function<QWidget*(bool developer)> make;
        const char* control;  // the object name of one developer control it then holds
    };
    const Screen screens[] = {
        {"the menu column", [](bool d) -> QWidget* { return new ui::main_window::MenuColumn(d); }, "btn_sync"},
        {"knockout", [](bool d) -> QWidget* { return new ui::knockout::KnockoutScreen(nullptr, d); },
         "knockout_cheat_next_stage"},
        {"high stakes",
         [](bool d) -> QWidget* {
             return new ui::high_stakes::HighStakesScreen(nullptr, quelvar::testing::shipped_english(), d);
         },
         "high_stakes_cheat_reset"},
        {"achievements",
         [](bool d) -> QWidget* {
             // The screen makes a developer button per achievement; the one looked for below is
             // named after the first id.
             return new ui::achievements_screen::AchievementsScreen(nullptr, {"gentleman", "top_step"}, d);
         },
         "btn_achievements_dev_gentleman"},
        {"academy", [](bool d) -> QWidget* { return new ui::academy_screen::AcademyScreen(nullptr, d); },
         "btn_academy_skip"},
        {"the tournament's status panel", [](bool d) -> QWidget* { return new ui::tournament::StatusPanel(d); },
         "tournament_fake_result_button"},
        {"the overlay set-up", [](bool d) -> QWidget* { return new ui::overlay_setup::OverlaySetupScreen(nullptr, d); },
         "overlay_setup_skip_button"},
        {"competition",
         [](bool d) -> QWidget* { return new ui::competition_screen::CompetitionScreen(nullptr, d); },
         "btn_competition_generate_test"},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.label);
        // The screens are never shown. That is enough here, since developer controls are reported
        // even when hidden.
        const std::unique_ptr<QWidget> developers(screen.make(true));
        // Makes sure the control is really there, so that a renamed or dropped one fails here
        // under its own name.
        ASSERT_NE(developers->findChild<QWidget*>(QString::fromUtf8(screen.control)), nullptr) << screen.control;
        const std::string found = listing(player_view_faults(*developers, "screen"));
        // The " #" in front is how a fault writes an object name, so the match begins at the start
        // of the name.
        EXPECT_NE(found.find(std::string(" #") + screen.control), std::string::npos) << found;
        // Built for a player, a screen has no developer control under either name, so a "_dev"
        // picture does not require one.
        for (const char* picture : {"screen", "screen_dev"}) {
            const std::unique_ptr<QWidget> players(screen.make(false));
            // Looks only for the words of the control fault. Other faults, such as a text key in a
            // screen that has no texts yet, do not count here.
            EXPECT_EQ(listing(player_view_faults(*players, picture)).find("a developer control"), std::string::npos)
                << picture;
        }
        // The same developer's screen passes on the picture's name alone.
        EXPECT_EQ(listing(player_view_faults(*developers, "screen_dev")).find("a developer control"),
                  std::string::npos);
    }
}

// A widget knows nothing of the configuration it was built for: while the application object's
// configuration has the developer tools on, no player's picture is taken.
TEST(GalleryFault, NoPlayersPictureIsTakenInTheDevelopersConfiguration) {
    quelvar::testing::ensure_qapplication();
    QWidget window;
    new QVBoxLayout(&window);
    button(window, "Spin");
    window.show();
    quelvar::config::Config cfg;
    {
        // Puts cfg in view of the check until the end of this block. It follows the object itself
        // and not a copy, so the change made below is seen; cfg is declared first and outlives it.
        const quelvar::testing::PicturedConfiguration pictured(cfg);
        EXPECT_TRUE(player_view_faults(window, "tournament").empty()) << "a player's configuration";
        cfg.DEV_TOOLS_ENABLED = true;
        // Exactly this one fault: the window has no developer control and no key, so the
        // configuration alone rules the picture out.
        EXPECT_EQ(player_view_faults(window, "tournament"),
                  std::vector<std::string>{"taken while the developer tools are on"});
        EXPECT_TRUE(player_view_faults(window, "tournament_dev").empty());
    }
    // cfg still has the developer tools on, but it left the check's view with the block.
    EXPECT_TRUE(player_view_faults(window, "tournament").empty()) << "a configuration no longer in view";
}

// save_to_gallery runs the check itself. A fault makes the running test fail, yet the file is
// written and its path returned, so there is a picture to look at.
TEST(GalleryFault, APictureThatIsNoPlayersFailsItsTestAndIsStillWritten) {
    quelvar::testing::ensure_qapplication();
    QWidget window;
    new QVBoxLayout(&window);
    button(window, "btn_cancel");
    window.resize(300, 80);
    window.show();
    ::testing::TestPartResultArray failures;
    std::filesystem::path file;
    {
        // Collects the failures raised on this thread instead of letting them fail this test. The
        // block ends before the assertions below, which would otherwise be collected too and go
        // unnoticed.
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        file = quelvar::testing::save_to_gallery(window, "player_view_check_faulty");
    }
    // One failure for the picture, with the faults listed in its message.
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("the picture \"player_view_check_faulty\" is not what a player sees:"), std::string::npos)
        << message;
    EXPECT_NE(message.find("\"btn_cancel\""), std::string::npos) << message;
    // Written for a person to look at, then taken away: it is no picture of the program.
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

}  // namespace player_view_check_test
