// The menu column's decisions: captions, the mode buttons' looks under the spin lock and the
// overlay gate, and the global difficulty list with its locks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/main_window/menu_rules.h"
#include "app/screens/main_window/state_rules.h"
#include "translators.h"
#include "ui/foundation/theme.h"

namespace quelvar::testing::menu_rules_test {

namespace mw = ::quelvar::app::main_window;
namespace theme = ::quelvar::ui::theme;
using ::quelvar::testing::main_window_texts::key_as_text;
using ::quelvar::testing::main_window_texts::table_text;

// Feeds small state structs to the menu's decision functions and compares the returned captions,
// colours, locks and list rows, with no window involved. Texts come through a translator argument:
// table_text answers from the entries a case gives it, while key_as_text answers with the key,
// which makes the key a button asks for visible in the result. The looks tests cover one highlight
// and two separate locks. The difficulty tests chain their calls: a list's preset ids go into
// difficulty_change, and the change that comes back decides which preset the list is built from
// next.
TEST(MainMenuCaptions, ModeCaptionsAndTheAchievementsProgress) {
    struct Case {
        const char* name;
        std::string mode_id;
        std::string translation;
        std::string progress;
        std::string expected;
    };
    // A plain mode caption keeps its outer blanks. For achievements the translation and the
    // progress are trimmed: " Achievements " without progress gives "Achievements", and " (3/42) "
    // is joined on with a single blank. Progress made only of blanks must not leave a trailing
    // blank behind.
    const std::vector<Case> cases = {
        {"a mode caption is the translation as it stands", "tournament", " Tournament ", "", " Tournament "},
        {"only the achievements button carries progress", "tournament", "Tournament", "(3/42)", "Tournament"},
        {"no progress: the translation trimmed", "achievements", " Achievements ", "", "Achievements"},
        {"blank progress counts as none", "achievements", "Achievements", "   ", "Achievements"},
        {"progress after one blank", "achievements", "Achievements", " (3/42) ", "Achievements (3/42)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caption's key is main_menu_ plus the mode id, so the table holds only the entry this
        // button may ask for.
        const auto tr = table_text({{"main_menu_" + c.mode_id, c.translation}});
        EXPECT_EQ(mw::main_menu_button_text(c.mode_id, tr, c.progress), c.expected);
    }
}

// One menu state with the results expected for it. The two enabled flags are kept apart because
// the gate locks the mode buttons alone, while a running spin locks the settings group as well.
struct LookCase {
    const char* name;
    std::string main_menu_mode;
    mw::SpinAnimations spins;
    mw::OverlayGateState gate;
    std::string lit;  // the one highlighted button, empty for none
    bool modes_enabled;
    bool settings_enabled;  // settings, sync, export, import, reset and the profile's hand cursor
};

// The highlight follows the mode and ignores the locks, so a locked menu still marks the current
// mode. The competition has no button of its own among the five, which is why its case expects the
// tournament lit. With both gate and spin in force the result is the spin's: both groups locked.
TEST(MainMenuLooks, HighlightAndLocksByModeSpinAndGate) {
    const mw::SpinAnimations none;
    // A default gate is open: its overlay flag is off and its set-up counts as completed. {true,
    // true} closes it through the flag alone and {false, false} through the set-up alone.
    const mw::OverlayGateState open;
    const std::vector<LookCase> cases = {
        {"academy lights only itself", "academy", none, open, "academy", true, true},
        {"tournament", "tournament", none, open, "tournament", true, true},
        {"the competition lights the tournament", "competition", none, open, "tournament", true, true},
        {"achievements", "achievements", none, open, "achievements", true, true},
        {"an unknown mode lights nothing", "", none, open, "", true, true},
        {"tournament spin", "knockout", {true, false, false}, open, "knockout", false, false},
        {"high-stakes spin", "high_stakes", {false, true, false}, open, "high_stakes", false, false},
        {"knockout spin", "knockout", {false, false, true}, open, "knockout", false, false},
        {"gate flag: only the mode buttons", "academy", none, {true, true}, "academy", false, true},
        {"set-up not completed: only the mode buttons", "academy", none, {false, false}, "academy", false, true},
        {"gate and spin", "academy", {true, false, false}, {true, false}, "academy", false, false},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        mw::MainMenuState state;
        state.main_menu_mode = c.main_menu_mode;
        state.spins = c.spins;
        state.gate = c.gate;
        const mw::MainMenuLooks looks = mw::main_menu_looks(state, key_as_text());
        // This must stop the test on failure, because the loop pairs the buttons with
        // MENU_MODE_IDS by index and a longer list could read past its end.
        ASSERT_EQ(looks.mode_buttons.size(), 5u);
        for (std::size_t i = 0; i < looks.mode_buttons.size(); ++i) {
            const mw::MenuButtonLook& look = looks.mode_buttons[i];
            // Nested inside the case's trace, so a failure names both the case and the button.
            SCOPED_TRACE(look.mode_id);
            EXPECT_EQ(look.mode_id, mw::MENU_MODE_IDS[i]);
            // An empty lit matches no mode id, so the unknown mode expects the five buttons in
            // their plain colours.
            const bool lit = look.mode_id == c.lit;
            EXPECT_EQ(look.fg_color, lit ? theme::NAV_ACTIVE : theme::BTN_GRAY);
            // The lit button has the same colour at rest and under the pointer, and its text keeps
            // its colour when disabled. Only the other buttons react to the pointer or grey out.
            EXPECT_EQ(look.hover_color, lit ? theme::NAV_ACTIVE : theme::BTN_GRAY_HOVER);
            EXPECT_EQ(look.text_color, lit ? theme::NAV_ACTIVE_TEXT : theme::NAV_TEXT);
            EXPECT_EQ(look.disabled_text_color, lit ? theme::NAV_ACTIVE_TEXT : theme::DISABLED_TEXT);
            EXPECT_EQ(look.enabled, c.modes_enabled);
        }
        EXPECT_EQ(looks.settings_enabled, c.settings_enabled);
        EXPECT_EQ(looks.progress_buttons_enabled, c.settings_enabled);
        EXPECT_EQ(looks.profile_hand_cursor, c.settings_enabled);
        // The navigation lock goes with the mode buttons and not with the settings, so the gate
        // alone sets it.
        EXPECT_EQ(looks.navigation_locked, !c.modes_enabled);
    }
}

// Since each text is its own key, this one list checks the order of the buttons, the key behind
// each caption and that the progress lands on the achievements button alone.
TEST(MainMenuLooks, ButtonsCarryTheirCaptionsInMenuOrder) {
    mw::MainMenuState state;
    state.main_menu_mode = "academy";
    state.achievements_menu_progress_text = "(3/42)";
    std::vector<std::string> texts;
    for (const auto& look : mw::main_menu_looks(state, key_as_text()).mode_buttons) texts.push_back(look.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"main_menu_academy", "main_menu_tournament", "main_menu_high_stakes",
                                               "main_menu_knockout", "main_menu_achievements (3/42)"}));
}

// ---------------------------------------------------------------- the difficulty list

TEST(DifficultyList, LabelsInPresetOrderShownRowAndLocks) {
    const auto tr = table_text({{"label_difficulty", "Difficulty"},
                                {"preset_beginner", "Débutant"},
                                {"preset_amateur", "Amateur"},
                                {"preset_pro", "Pro"}});
    struct Case {
        const char* name;
        mw::DifficultyListState state;
        int shown_index;
        bool enabled;
    };
    // The flags around the preset id are the competition and the navigation lock. Either one
    // disables the list, but the row is still filled in: beginner under a lock shows row 0. An id
    // without a row, such as "legend", gives -1 and leaves the list usable.
    const std::vector<Case> cases = {
        {"free: the selected preset's row", {false, "amateur", false}, 1, true},
        {"the competition shows pro, locked", {true, "pro", false}, 2, false},
        {"a spin or the gate locks it", {false, "beginner", true}, 0, false},
        {"a preset the list lacks leaves the row alone", {false, "legend", false}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mw::DifficultyList list = mw::difficulty_list(c.state, tr);
        EXPECT_EQ(list.caption, "Difficulty");
        EXPECT_EQ(list.labels, (std::vector<std::string>{"Débutant", "Amateur", "Pro"}));
        // labels and preset_ids run in parallel, so one row number is valid for both. Code that
        // reads a pick by its row depends on this.
        EXPECT_EQ(list.preset_ids, (std::vector<std::string>{"beginner", "amateur", "pro"}));
        EXPECT_EQ(list.shown_index, c.shown_index);
        EXPECT_EQ(list.enabled, c.enabled);
    }
}

// One spin flag or one gate condition is enough to lock. Empty braces stand for the defaults, no
// spin running and an open gate, so each locked case differs from the first one in a single
// respect.
TEST(DifficultyList, NavigationLockFollowsSpinsAndGate) {
    struct Case {
        mw::SpinAnimations spins;
        mw::OverlayGateState gate;
        bool locked;
    };
    const std::vector<Case> cases = {
        {{}, {}, false},
        {{true, false, false}, {}, true},
        {{false, true, false}, {}, true},
        {{false, false, true}, {}, true},
        {{}, {true, true}, true},
        {{}, {false, false}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // These cases have no names, so the index identifies them: 1 to 3 are the spins, 4 and 5
        // the gate.
        SCOPED_TRACE(i);
        EXPECT_EQ(mw::global_difficulty_nav_locked(cases[i].spins, cases[i].gate), cases[i].locked);
    }
}

TEST(DifficultyList, PicksAreReadByRowNotByLabel) {
    const std::vector<std::string> rows = {"beginner", "amateur", "pro"};
    struct Case {
        const char* name;
        mw::DifficultyPick pick;
        mw::DifficultyChange expected;
    };
    // A pick holds the row, the ids behind the rows, the competition flag and the preset in force.
    // Row 2 over "beginner" reads rows[2] and gives {true, "pro"}. A default DifficultyChange
    // means no switch. Rows -1 and 3 are the nearest ones outside the three ids and have to be
    // turned away before the ids are indexed.
    const std::vector<Case> cases = {
        {"another preset switches", {2, rows, false, "beginner"}, {true, "pro"}},
        {"the selected preset only refreshes", {1, rows, false, "amateur"}, {}},
        {"the competition refuses", {0, rows, true, "pro"}, {}},
        {"no row", {-1, rows, false, "pro"}, {}},
        {"a row past the list", {3, rows, false, "pro"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::difficulty_change(c.pick), c.expected);
    }
}

// Two presets sharing one translation stay two rows: the shown row and the pick both keep them
// apart.
TEST(DifficultyList, EqualLabelsKeepTheirOwnPresets) {
    // There is no entry for preset_beginner, and the first label expected below is therefore the
    // key itself.
    const auto tr = table_text({{"preset_amateur", "Pro"}, {"preset_pro", "Pro"}});
    const mw::DifficultyList list = mw::difficulty_list({false, "pro", false}, tr);
    EXPECT_EQ(list.labels, (std::vector<std::string>{"preset_beginner", "Pro", "Pro"}));
    EXPECT_EQ(list.shown_index, 2);
    // Rows 1 and 2 both read "Pro". With pro in force, row 1 must switch to amateur and row 2 must
    // do nothing; a search by label could not tell the two apart.
    EXPECT_EQ(mw::difficulty_change({1, list.preset_ids, false, "pro"}), (mw::DifficultyChange{true, "amateur"}));
    EXPECT_EQ(mw::difficulty_change({2, list.preset_ids, false, "pro"}), mw::DifficultyChange{});
}

// The list is rebuilt from the preset in force, so a pick that goes nowhere shows that one again.
TEST(DifficultyList, ARefusedChangeShowsTheCurrentPresetAgain) {
    const mw::DifficultyList before = mw::difficulty_list({false, "beginner", false}, key_as_text());
    struct Case {
        const char* name;
        mw::DifficultyPick pick;
        bool awaiting_race_result;
    };
    // The same pick of row 2 is stopped at different points: in the first case difficulty_change
    // asks for no switch, in the second it asks for pro and select_preset_refused holds it back.
    const std::vector<Case> cases = {
        {"refused by the list (competition)", {2, before.preset_ids, true, "beginner"}, false},
        {"refused by the switch (result pending)", {2, before.preset_ids, false, "beginner"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mw::DifficultyChange change = mw::difficulty_change(c.pick);
        // Plays the caller's part: the preset moves only when a switch is asked for and not
        // refused. Both cases keep "beginner" and so show row 0, where an accepted pick would show
        // pro in row 2.
        std::string selected = "beginner";
        if (change.switch_preset && !mw::select_preset_refused(c.awaiting_race_result, false))
            selected = change.preset_id;
        EXPECT_EQ(mw::difficulty_list({false, selected, false}, key_as_text()).shown_index, 0);
    }
}

// Four modes name a screen of their own to redraw. Achievements, the competition and an empty mode
// map to none, so a preset switch made there asks for no redraw.
TEST(DifficultyList, APresetSwitchRedrawsTheActiveModesScreen) {
    struct Case {
        std::string mode;
        mw::DifficultyRedraw redraw;
    };
    const std::vector<Case> cases = {
        {"high_stakes", mw::DifficultyRedraw::high_stakes}, {"knockout", mw::DifficultyRedraw::knockout},
        {"tournament", mw::DifficultyRedraw::tournament},   {"academy", mw::DifficultyRedraw::academy},
        {"achievements", mw::DifficultyRedraw::none},       {"competition", mw::DifficultyRedraw::none},
        {"", mw::DifficultyRedraw::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(mw::difficulty_redraw_target(c.mode), c.redraw);
    }
}

}  // namespace quelvar::testing::menu_rules_test
