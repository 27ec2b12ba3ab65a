// What the mode tab bar shows, decided from the application's values: the active tab for each
// mode and variant, the locks of a race, a spin, the content list and the preset, the nickname
// locks of the solo and co-op variants, the competition zone only where it is built in, and
// what a click on each tab asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/mode_tab_bar_rules.h"

namespace {

namespace ui = quelvar::ui;

// The brackets mark a text that went through the lookup: "[label_nickname]" can be neither a bare
// key nor a text written into the rules.
std::string bracketed(const std::string& key) { return "[" + key + "]"; }

// Runs the rules without a widget or a QApplication, so these tests check pure values.
ui::ModeTabBarView decide(const ui::ModeTabBarState& state) { return ui::decide_mode_tab_bar_view(state, bracketed); }

// Finds a tab by its id, so that checks do not depend on the order. The reference points into the
// view, which has to outlive it.
const ui::ModeTabView& tab(const ui::ModeTabBarView& view, std::string_view id) {
    for (const auto& entry : view.tabs) {
        if (entry.id == id) return entry;
    }
    // An unknown id gives this entry instead of a crash. It is inactive and disabled, so a check
    // expecting false would pass on it; the lock test therefore asserts the number of tabs first.
    static const ui::ModeTabView none{"missing", "", false, false, ""};
    return none;
}

TEST(ModeTabBarRules, ActiveTabFollowsTheModeAndTheCoopVariant) {
    struct Case {
        const char* mode;
        bool coop;
        const char* active;
        bool nickname_shown;
        bool competition_shown;
    };
    // The co-op flag picks between the two tournament tabs and has no effect in the other modes.
    // Modes are compared exactly: "Tournament" with a capital counts as unknown, like the empty
    // one.
    const Case cases[] = {
        {"tournament", false, "solo", true, false},
        {"tournament", true, "coop", true, false},
        {"competition", false, "competition", false, true},
        {"competition", true, "competition", false, true},
        {"academy", false, "", false, false},
        {"knockout", true, "", false, false},
        {"", false, "", false, false},
        {"Tournament", false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.coop ? " co-op" : " solo"));
        ui::ModeTabBarState state;
        state.main_menu_mode = c.mode;
        state.coop_mode_active = c.coop;
        state.competition_built = true;
        const auto view = decide(state);
        EXPECT_EQ(view.active_tab, c.active);
        // Checks each tab and not just the chosen id, so two highlighted tabs would fail; with an
        // empty expected id no tab may be active.
        for (const auto& entry : view.tabs) EXPECT_EQ(entry.active, entry.id == c.active) << entry.id;
        EXPECT_EQ(view.nickname.shown, c.nickname_shown);
        // Being built in and being shown are separate: the competition part exists in every mode
        // here, and its own flag says whether it is visible.
        ASSERT_TRUE(view.competition.has_value());
        EXPECT_EQ(view.competition->shown, c.competition_shown);
    }
}

TEST(ModeTabBarRules, LocksOfRacesSpinsTheContentListAndThePreset) {
    struct Case {
        const char* what;
        bool awaiting;
        bool spinning;
        bool coop_eligible;
        bool pro;
        bool solo_enabled, coop_enabled, competition_enabled;
        const char* coop_tooltip;
        const char* competition_tooltip;
    };
    // A race or a spin disables the three tabs together, while the content list reaches Co-op
    // alone and the preset the competition alone. In the last row the reasons stay although the
    // race would lock the tabs anyway.
    const Case cases[] = {
        {"nothing locks", false, false, true, true, true, true, true, "", ""},
        {"a race awaits its result", true, false, true, true, false, false, false, "", ""},
        {"the reels turn", false, true, true, true, false, false, false, "", ""},
        {"custom list", false, false, false, true, true, false, true, "[coop_custom_mode_disabled_tooltip]", ""},
        {"not pro", false, false, true, false, true, true, false, "", "[competition_pro_only_tooltip]"},
        {"everything", true, true, false, false, false, false, false, "[coop_custom_mode_disabled_tooltip]",
         "[competition_pro_only_tooltip]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ModeTabBarState state;
        state.main_menu_mode = "tournament";
        state.awaiting_race_result = c.awaiting;
        state.spin_animation_active = c.spinning;
        state.coop_whitelist_eligible = c.coop_eligible;
        state.competition_preset_eligible = c.pro;
        state.competition_built = true;
        const auto view = decide(state);
        // Needed before the lookups by id, which would otherwise answer for a tab that is not
        // there.
        ASSERT_EQ(view.tabs.size(), 3u);
        EXPECT_EQ(tab(view, "solo").enabled, c.solo_enabled);
        EXPECT_EQ(tab(view, "coop").enabled, c.coop_enabled);
        EXPECT_EQ(tab(view, "competition").enabled, c.competition_enabled);
        // A race or a spin locks without a reason on hover; the list and the preset tell theirs.
        EXPECT_EQ(tab(view, "solo").lock_tooltip, "");
        EXPECT_EQ(tab(view, "coop").lock_tooltip, c.coop_tooltip);
        EXPECT_EQ(tab(view, "competition").lock_tooltip, c.competition_tooltip);
    }
}

TEST(ModeTabBarRules, TheCoopTabCanBeActiveAndLockedAtOnce) {
    ui::ModeTabBarState state;
    state.main_menu_mode = "tournament";
    state.coop_mode_active = true;
    // Losing the eligibility does not move the player to another tab: the mode and the variant
    // alone choose the active one, and the lock is decided apart from that.
    state.coop_whitelist_eligible = false;
    const auto view = decide(state);
    EXPECT_TRUE(tab(view, "coop").active);
    EXPECT_FALSE(tab(view, "coop").enabled);
}

TEST(ModeTabBarRules, NicknameLocksOfTheSoloAndCoopVariants) {
    struct Case {
        bool coop;
        bool started;
        bool awaiting;
        bool coop_locked;
        bool editable;
    };
    // Solo is editable while no tournament has started and no result is awaited; Co-op looks at
    // its own lock alone. So {true, true, true, false} stays editable although both solo locks are
    // set.
    const Case cases[] = {
        {false, false, false, false, true},  {false, true, false, false, false}, {false, false, true, false, false},
        {false, false, false, true, true},   // the co-op lock does not reach the solo variant
        {true, false, false, false, true},   {true, true, true, false, true},    // nor the solo locks the co-op one
        {true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "coop=" << c.coop << " started=" << c.started
                                          << " awaiting=" << c.awaiting << " coop_locked=" << c.coop_locked);
        ui::ModeTabBarState state;
        state.main_menu_mode = "tournament";
        state.coop_mode_active = c.coop;
        state.tournament_started = c.started;
        state.awaiting_race_result = c.awaiting;
        state.coop_nickname_locked = c.coop_locked;
        // Cyrillic and an emoji beyond the 16-bit range show that the name passes through the
        // rules byte for byte.
        state.nickname = "Ана 🏁";
        const auto view = decide(state);
        EXPECT_EQ(view.nickname.editable, c.editable);
        EXPECT_EQ(view.nickname.text, "Ана 🏁");
        EXPECT_EQ(view.nickname.label, "[label_nickname]");
    }
}

TEST(ModeTabBarRules, TheCompetitionIsLeftOutUnlessBuiltIn) {
    ui::ModeTabBarState state;
    // Has to be read before the flag is overwritten below; the other tests that set it do so to be
    // independent of the build.
    EXPECT_EQ(state.competition_built, quelvar::config::COMPETITION_MODE_ENABLED) << "the build flag by default";
    state.main_menu_mode = "competition";
    state.competition_built = false;
    auto view = decide(state);
    // Guards the indexing that follows. Positions are used here on purpose, because the order of
    // the tabs is part of what is checked.
    ASSERT_EQ(view.tabs.size(), 2u);
    EXPECT_EQ(view.tabs[0].id, "solo");
    EXPECT_EQ(view.tabs[1].id, "coop");
    EXPECT_EQ(view.tabs[0].label, "[coop_mode_solo]");
    EXPECT_EQ(view.tabs[1].label, "[coop_mode_coop]");
    EXPECT_FALSE(view.competition.has_value());
    // "competition" then highlights nothing and shows no nickname.
    EXPECT_FALSE(view.tabs[0].active || view.tabs[1].active);
    EXPECT_FALSE(view.nickname.shown);

    // The same state with the flag turned on: the third tab is appended after the first two.
    state.competition_built = true;
    state.competition_user_display = "Linked: Ana Drives";
    view = decide(state);
    ASSERT_EQ(view.tabs.size(), 3u);
    EXPECT_EQ(view.tabs[2].id, "competition");
    EXPECT_EQ(view.tabs[2].label, "[main_menu_competition]");
    ASSERT_TRUE(view.competition.has_value());
    // The player's name comes through as given, without brackets, while the button texts beside it
    // are looked up.
    EXPECT_EQ(view.competition->user_display, "Linked: Ana Drives");
    EXPECT_EQ(view.competition->reset_text, "[competition_reset_channel]");
    EXPECT_EQ(view.competition->history_text, "[competition_history]");
    EXPECT_FALSE(view.competition->channel_linked);
    // Any id will do for the rules, which ask just whether there is one; the view decided above
    // keeps its old answer, so a new one is made.
    state.primary_channel_id = "UC123";
    EXPECT_TRUE(decide(state).competition->channel_linked);
}

TEST(ModeTabBarRules, WhatAClickOnEachTabAsksFor) {
    using A = ui::TabClickAction;
    struct Case {
        const char* tab;
        bool pro;
        bool coop_eligible;
        A action;
    };
    // Each tab consults its own condition: Solo opens with both flags false, Co-op ignores the
    // preset and the competition ignores the content list. An unknown tab asks for nothing even
    // with both flags true.
    const Case cases[] = {
        {"solo", false, false, A::select_tournament_tab},   {"coop", false, true, A::select_tournament_tab},
        {"coop", true, false, A::none},                     {"competition", true, false, A::select_competition},
        {"competition", false, true, A::none},              {"other", true, true, A::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tab << " pro=" << c.pro << " coop_eligible=" << c.coop_eligible);
        // Neither a race nor a spin is passed in: those locks act through the disabled tab, which
        // delivers no click that could get this far.
        EXPECT_EQ(ui::tab_click_action(c.tab, c.pro, c.coop_eligible), c.action);
    }
}

}  // namespace
