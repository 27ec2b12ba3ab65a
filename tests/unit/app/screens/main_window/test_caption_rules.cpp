// Button captions with counters, the knockout and high-stakes captions, the knockout gold
// overlay and the waiting overlay's six conditions; and every key these rules ask for ships.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/screens/main_window/caption_rules.h"
#include "app/screens/main_window/menu_rules.h"
#include "services/selection/spin_rules.h"
#include "translators.h"

namespace quelvar::testing::caption_rules_test {

namespace mw = ::quelvar::app::main_window;
using nlohmann::ordered_json;
using ::quelvar::testing::main_window_texts::recording;
using ::quelvar::testing::main_window_texts::shipped_english;
using ::quelvar::testing::main_window_texts::table_text;

// The table is fixed here, so the expected captions do not depend on the shipped wording. The roll
// button and the high-stakes spin have different words, "Spin" and "Draw", so a rule that asks for
// the other one's key fails its comparison.
const mw::Translate kTr = table_text({{"btn_roll", "Spin"},
                                      {"btn_joker", "Joker"},
                                      {"high_stakes_spin", "Draw"},
                                      {"high_stakes_gold_club", "Gold club"},
                                      {"high_stakes_gold_club_locked_icon", "🔒"},
                                      {"high_stakes_return_to_silver", "Back to silver"}});

TEST(SpinCaptions, RollButtonCountsOnlyWhereASpinIsOneOfSeveral) {
    struct Case {
        const char* name;
        mw::RollCaptionState state;
        std::string expected;
    };
    // The state is filled by position: the co-op flag, the total, the spin mode and what is left.
    // The counter prints the last over the second, so {true, 5, "", 0} gives "Spin 0/5": nothing
    // left still shows a counter, and co-op shows it even where the mode alone would not.
    const std::vector<Case> cases = {
        {"single: no counter, even with a spin left", {false, 3, "single", 1}, "Spin"},
        {"triple", {false, 3, "triple", 2}, "Spin 2/3"},
        {"joker", {false, 3, "joker", 2}, "Spin 2/3"},
        {"co-op counts its charges whatever the mode", {true, 3, "single", 1}, "Spin 1/3"},
        {"co-op with other charges", {true, 5, "", 0}, "Spin 0/5"},
        {"no spin mode", {false, 3, "", 2}, "Spin"},
        {"an unknown spin mode", {false, 3, "quad", 2}, "Spin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::roll_button_text(c.state, kTr), c.expected);
    }
}

// Runs the two selection rules and the caption in a chain, so a change in how pending locks are
// counted shows up here as a wrong caption.
TEST(SpinCaptions, JokerButtonShowsTheFreeChargesNeverBelowNone) {
    struct Case {
        const char* name;
        int joker_remaining;
        ordered_json locked;
        ordered_json committed;
        std::string expected;
    };
    // First case: track and car are locked and track is already committed, so one lock is pending
    // and 3 - 1 leaves 2. Second case: two pending locks against one charge would give -1, which
    // must read 0. Null lists count as no locks, so 2 stays 2.
    const std::vector<Case> cases = {
        {"a paid lock costs nothing more", 3, {"track", "car"}, {"track"}, "Joker 2/3"},
        {"more locks than charges", 1, {"track", "car"}, ordered_json::array(), "Joker 0/3"},
        {"no lists at all", 2, nullptr, nullptr, "Joker 2/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto available =
            ::quelvar::selection::joker_available_count(c.joker_remaining, ::quelvar::selection::pending_joker_lock_count(c.locked, c.committed));
        EXPECT_EQ(mw::joker_button_text(available, 3, kTr), c.expected);
    }
}

// The counter needs a run that has started and not ended, and more than one charge. Outside that
// the caption is the bare word, whatever count is stored.
TEST(KnockoutCaptions, SpinButtonCountsTheRunningRunsSpins) {
    struct Case {
        const char* name;
        mw::KnockoutSpinCaptionState state;
        std::string expected;
    };
    // The first two flags are started and ended, then come the stored count and the charges. The
    // count may be a number, text or null: it is read as a number, with 0 where that fails, and
    // then held between 0 and the charges. So 5 of 3 shows 3/3, -2 shows 0/3 and the text "2"
    // shows 2/3.
    const std::vector<Case> cases = {
        {"one charge: no counter", {true, false, 1, 1}, "Draw"},
        {"more stored than charges", {true, false, 5, 3}, "Draw 3/3"},
        {"a negative count", {true, false, -2, 3}, "Draw 0/3"},
        {"a count stored as text", {true, false, "2", 3}, "Draw 2/3"},
        {"a count that is no number", {true, false, "two", 3}, "Draw 0/3"},
        {"no count", {true, false, nullptr, 3}, "Draw 0/3"},
        {"before the run", {false, false, 2, 3}, "Draw"},
        {"after the run", {true, true, 2, 3}, "Draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::knockout_spin_button_text(c.state, kTr), c.expected);
    }
}

TEST(HighStakesCaptions, GoldClubButtonByLayerAndLock) {
    struct Case {
        const char* name;
        mw::GoldClubCaptionState state;
        std::string expected;
    };
    // The optional third field replaces the table's wording on either layer. The lock flag adds
    // the icon on silver alone: gold with the flag set still reads plain "Back to silver". Blanks
    // and letter case around the layer name are ignored, so " GOLD " is gold.
    const std::vector<Case> cases = {
        {"silver, locked: the icon first", {"silver", true, std::nullopt}, "🔒 Gold club"},
        {"silver, open: no leading blank", {"silver", false, std::nullopt}, "Gold club"},
        {"silver with the mode's own label", {"silver", true, "Gold club (2/3)"}, "🔒 Gold club (2/3)"},
        {"an empty layer is silver", {"", false, std::nullopt}, "Gold club"},
        {"gold: back to silver", {"gold", true, std::nullopt}, "Back to silver"},
        {"gold with the mode's own label", {"gold", true, "Leave"}, "Leave"},
        {"the layer is read loosely", {" GOLD ", false, std::nullopt}, "Back to silver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::high_stakes_gold_club_button_text(c.state, kTr), c.expected);
    }
    // Locked, but with an empty icon text: the separating blank must depend on the icon's text and
    // not on the lock flag, or the caption would start with a blank.
    const auto no_icon = table_text({{"high_stakes_gold_club", "Gold club"}, {"high_stakes_gold_club_locked_icon", ""}});
    EXPECT_EQ(mw::high_stakes_gold_club_button_text({"silver", true, std::nullopt}, no_icon), "Gold club");
}

TEST(KnockoutGoldOverlay, PlayableUnlessOnAClosedGoldLayer) {
    struct Case {
        const char* name;
        mw::KnockoutGoldOverlayState state;
        mw::KnockoutGoldOverlay expected;
    };
    const mw::KnockoutGoldOverlay playable{};
    const mw::KnockoutGoldOverlay closed{false, "knockout_gold_shell_message"};
    // The fields are an optional "on gold" answer, the current layer and whether gold is switched
    // on. An answer that is given wins over the layer: {false, "gold", false} is playable although
    // the layer says gold. With nullopt the layer decides, so the same "gold" with gold off is
    // closed.
    const std::vector<Case> cases = {
        {"silver, whatever the gold setting", {false, "gold", false}, playable},
        {"gold, switched off", {true, "silver", false}, closed},
        {"gold, on", {true, "silver", true}, playable},
        {"the current layer decides when not told", {std::nullopt, "gold", false}, closed},
        {"the current silver layer", {std::nullopt, "silver", false}, playable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::knockout_gold_overlay(c.state), c.expected);
    }
}

TEST(WaitingOverlay, AnyOfTheSixConditionsShowsIt) {
    using Flag = bool mw::InterstitialState::*;
    // Pointers to members let one loop set each flag by itself. A condition added to the state is
    // not tested until it is listed here too.
    const std::vector<std::pair<const char*, Flag>> flags = {
        {"a race awaited", &mw::InterstitialState::awaiting_race_result},
        {"a stage start", &mw::InterstitialState::pending_stage_start},
        {"the Steam check", &mw::InterstitialState::prelaunch_steam_check_in_progress},
        {"an academy launch", &mw::InterstitialState::academy_launch_active},
        {"a set-up launch", &mw::InterstitialState::check_overlay_launch_active},
        {"a result box waiting for the exit", &mw::InterstitialState::result_dialog_exit_pending},
    };
    EXPECT_EQ(mw::interstitial_look({}), mw::InterstitialLook{});
    for (const auto& [name, flag] : flags) {
        SCOPED_TRACE(name);
        // A fresh state in each pass keeps a single flag set. Reusing one would leave earlier
        // flags on and hide a condition that no longer works.
        mw::InterstitialState state;
        state.*flag = true;
        EXPECT_EQ(mw::interstitial_look(state), (mw::InterstitialLook{true, "overlay_in_game"}));
        // With no message key set the look falls back to "overlay_in_game"; a key set by the flow
        // replaces it.
        state.interstitial_message_key = "overlay_waiting_steam";
        EXPECT_EQ(mw::interstitial_look(state), (mw::InterstitialLook{true, "overlay_waiting_steam"}));
    }
}

// A player never reads a raw key: every key the rules ask for, or answer with, has English text.
TEST(MainWindowTexts, EveryKeyTheRulesUseShipsInEnglish) {
    // Keys arrive in two ways: the recording translator adds what the rules ask it for, and rules
    // that answer with a key have it inserted by hand below.
    std::set<std::string> keys;
    const mw::Translate tr = recording(keys);
    mw::MainMenuState menu;
    std::ignore = mw::main_menu_looks(menu, tr);
    std::ignore = mw::difficulty_list({}, tr);
    std::ignore = mw::roll_button_text({}, tr);
    std::ignore = mw::joker_button_text(0, 3, tr);
    std::ignore = mw::knockout_spin_button_text({}, tr);
    // Both layers are run, because silver asks for the club label and lock icon and gold for the
    // way back.
    std::ignore = mw::high_stakes_gold_club_button_text({"silver", true, std::nullopt}, tr);
    std::ignore = mw::high_stakes_gold_club_button_text({"gold", true, std::nullopt}, tr);
    keys.insert(mw::knockout_gold_overlay({true, "gold", false}).message_key);
    mw::InterstitialState waiting;
    waiting.awaiting_race_result = true;
    keys.insert(mw::interstitial_look(waiting).message_key);
    for (const char* flow_key : {"overlay_waiting_steam", "overlay_loading", "high_stakes_loading"}) keys.insert(flow_key);

    // Guards the loop below, which would pass without checking anything if the recorder stopped
    // collecting.
    EXPECT_GE(keys.size(), 20u);
    const ordered_json& english = shipped_english();
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const auto text = english.find(key);
        // Must be an ASSERT: the next line dereferences the iterator, which is not allowed at
        // end().
        ASSERT_NE(text, english.end());
        EXPECT_FALSE(text->get<std::string>().empty());
    }
}

}  // namespace quelvar::testing::caption_rules_test
