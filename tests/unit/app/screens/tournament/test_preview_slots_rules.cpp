// The preview slots' decisions by tables: the seven save-button looks and what each sets, the
// slot-card click guard one condition at a time, which slots offer their exclusion toggles, the
// edit-mode bookkeeping of a toggle click, and the picture key.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/preview_slots_rules.h"
#include "ui/foundation/theme.h"

namespace preview_slots_rules_test {

using namespace quelvar::app::tournament;
using nlohmann::ordered_json;
namespace theme = quelvar::ui::theme;

// Plain calls with tables of inputs and expected answers exercise the slot rules here, with no
// widget or application object behind them. The save-look and click-guard tests start from the
// state this function builds, in which a drawn slot can be saved, and change one field per copy,
// so a wrong answer points at a single condition. The exclusion tests vary their own open state
// the same way, or carry one edit record through a run of clicks. Changing a value here shifts the
// meaning of nearly every row in the two joker tables.
SlotJokerState choosing_state() {
    SlotJokerState state;
    state.spin_mode = "joker";
    state.joker_panel_active = true;
    state.remaining_spins = 2;
    state.available_jokers = 1;
    return state;
}

// Look and cursor sit in one row because two separate functions answer from the same state and
// slot and must agree. Only the locked and can_save looks are expected to be clickable.
struct LookCase {
    const char* what;
    SlotJokerState state;
    SlotJokerFacts slot;
    SaveButtonLook look;
    bool clickable;
};

TEST(PreviewSlotsRules, EverySaveLookWithItsCursor) {
    const SlotJokerState open = choosing_state();
    SlotJokerState spinning = open;
    spinning.spin_animation_active = true;
    SlotJokerState no_jokers = open;
    no_jokers.available_jokers = 0;
    SlotJokerState closed = open;
    closed.joker_panel_active = false;
    SlotJokerState no_spins = open;
    no_spins.remaining_spins = 0;
    SlotJokerState triple = open;
    triple.spin_mode = "triple";
    SlotJokerState awaiting = open;
    awaiting.awaiting_race_result = true;

    // The three flags are positional: a value drawn, committed, locked. Reordering the members of
    // SlotJokerFacts would still compile and quietly change what each row tests. The committed
    // slot is also marked locked, to show that committed wins over locked.
    const SlotJokerFacts drawn{true, false, false};
    const SlotJokerFacts locked{true, false, true};
    const SlotJokerFacts committed{true, true, true};
    const SlotJokerFacts empty{false, false, false};
    // Rows that meet two conditions at once pin the precedence. A closed panel hides a drawn slot
    // but not a committed one, while another spin mode or an awaited race result hides even a
    // committed one. With available_jokers at 0 a locked slot still reads locked and clickable,
    // since giving a joker back needs none in stock; a drawn slot in the same state becomes
    // no_joker_left.
    const std::vector<LookCase> cases = {
        {"committed, also locked", open, committed, SaveButtonLook::committed, false},
        {"committed with the panel closed", closed, {true, true, false}, SaveButtonLook::committed, false},
        {"spinning, locked", spinning, locked, SaveButtonLook::spinning_locked, false},
        {"spinning, not locked", spinning, drawn, SaveButtonLook::spinning_not_locked, false},
        {"locked", open, locked, SaveButtonLook::locked, true},
        {"locked with no joker left stays clickable", no_jokers, locked, SaveButtonLook::locked, true},
        {"can save", open, drawn, SaveButtonLook::can_save, true},
        {"no joker left", no_jokers, drawn, SaveButtonLook::no_joker_left, false},
        {"nothing drawn", open, empty, SaveButtonLook::hidden, false},
        {"panel closed", closed, drawn, SaveButtonLook::hidden, false},
        {"no spins left", no_spins, locked, SaveButtonLook::hidden, false},
        {"another spin mode", triple, committed, SaveButtonLook::hidden, false},
        {"a race result awaited", awaiting, committed, SaveButtonLook::hidden, false},
    };
    for (const LookCase& c : cases) {
        EXPECT_EQ(save_button_look(c.state, c.slot), c.look) << c.what;
        EXPECT_EQ(slot_card_clickable(c.state, c.slot), c.clickable) << c.what;
    }
}

TEST(PreviewSlotsRules, WhatEachLookSets) {
    // The palette colours come from the theme, so changing their values there leaves the table
    // valid; "white" and "transparent" are expected literally.
    const std::string blue(theme::BTN_BLUE), grey(theme::BTN_DISABLED), muted(theme::MUTED_TEXT);
    struct Case {
        SaveButtonLook look;
        SaveButtonStyle style;
    };
    // The two blue looks are not interchangeable: spinning_locked turns the fourth member off and
    // gives 100 in the ninth, where locked has it on and leaves the ninth empty. By contrast,
    // spinning_not_locked and no_joker_left must match in every member.
    const std::vector<Case> cases = {
        {SaveButtonLook::committed,
         {true, "transparent", true, false, "transparent", std::string(theme::SLOT_BG), "white", "btn_locked", {}, {}}},
        {SaveButtonLook::spinning_locked, {true, blue, true, false, "transparent", blue, "white", "btn_locked", 100, 30}},
        {SaveButtonLook::spinning_not_locked, {true, "transparent", false, false, grey, grey, muted, "btn_save", 58, 30}},
        {SaveButtonLook::locked, {true, blue, true, true, "transparent", blue, "white", "btn_locked", {}, 30}},
        {SaveButtonLook::can_save,
         {true, "transparent", false, true, blue, std::string(theme::BTN_BLUE_HOVER), "white", "btn_save", 58, 30}},
        {SaveButtonLook::no_joker_left, {true, "transparent", false, false, grey, grey, muted, "btn_save", 58, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(save_button_style(c.look), c.style) << static_cast<int>(c.look);
    // Only two members are pinned for the hidden look. The row fill is one of them, so a button
    // that goes away must not leave a coloured row behind.
    const SaveButtonStyle hidden = save_button_style(SaveButtonLook::hidden);
    EXPECT_FALSE(hidden.shown);
    EXPECT_EQ(hidden.action_row_fill, "transparent");
}

TEST(PreviewSlotsRules, TheCardClickGuardRefusesOnEachConditionAndAsksForJokersOnlyWhenLocking) {
    const SlotJokerFacts drawn{true, false, false};
    // The jokers value is what the callback returns, apart from available_jokers, which stays 1 in
    // every row. The row "no joker: no new lock" therefore passes only if the guard believes the
    // callback's 0 over the state's 1.
    struct Case {
        const char* what;
        SlotJokerState state;
        SlotJokerFacts slot;
        int jokers;
        bool allowed;
        bool asked;
    };
    SlotJokerState triple = choosing_state();
    triple.spin_mode = "triple";
    SlotJokerState awaiting = choosing_state();
    awaiting.awaiting_race_result = true;
    SlotJokerState spinning = choosing_state();
    spinning.spin_animation_active = true;
    SlotJokerState closed = choosing_state();
    closed.joker_panel_active = false;
    SlotJokerState no_spins = choosing_state();
    no_spins.remaining_spins = 0;
    // Each refusal caused by the state or the slot expects asked to be false, so the guard has to
    // settle those conditions before it calls for the count. An unlock is allowed without the
    // call, even with 0 jokers.
    const std::vector<Case> cases = {
        {"a free joker locks", choosing_state(), drawn, 1, true, true},
        {"no joker: no new lock", choosing_state(), drawn, 0, false, true},
        {"no joker: an unlock", choosing_state(), {true, false, true}, 0, true, false},
        {"another spin mode", triple, drawn, 1, false, false},
        {"a race result awaited", awaiting, drawn, 1, false, false},
        {"the animation runs", spinning, drawn, 1, false, false},
        {"the panel closed", closed, drawn, 1, false, false},
        {"no spins left", no_spins, drawn, 1, false, false},
        {"nothing drawn", choosing_state(), {false, false, false}, 1, false, false},
        {"committed, even locked", choosing_state(), {true, true, true}, 1, false, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const bool allowed = slot_card_click_allowed(c.state, c.slot, [&] {
            asked = true;
            return c.jokers;
        });
        EXPECT_EQ(allowed, c.allowed) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST(PreviewSlotsRules, TheBorderFollowsTheJokerListsAlone) {
    // No panel or spin state is passed in, so neither can affect the border. Locked or committed
    // is enough by itself, even with no value drawn, and a drawn value alone is not.
    EXPECT_TRUE(slot_save_border_shown({false, false, true}));
    EXPECT_TRUE(slot_save_border_shown({false, true, false}));
    EXPECT_FALSE(slot_save_border_shown({true, false, false}));
}

TEST(PreviewSlotsRules, ExclusionTogglesOnlyOnAFullCustomDrawAtRest) {
    // Only the two required flags are set. The first expectation thus also relies on the four
    // blocking flags being false by default.
    ExclusionToggleState open;
    open.is_custom_mode = true;
    open.slots_populated = true;
    EXPECT_TRUE(exclusion_toggles_shown(open, false));
    EXPECT_FALSE(exclusion_toggles_shown(open, true)) << "a committed slot";
    // Pointers to members let one loop raise each blocker on a fresh copy of the open state. A
    // blocker added to the struct later is not covered until it is listed here.
    const std::vector<std::pair<const char*, bool ExclusionToggleState::*>> blockers = {
        {"coop", &ExclusionToggleState::coop_active},
        {"spinning", &ExclusionToggleState::spin_animation_active},
        {"awaiting", &ExclusionToggleState::awaiting_race_result},
        {"joker panel", &ExclusionToggleState::joker_panel_active}};
    for (const auto& [what, member] : blockers) {
        ExclusionToggleState state = open;
        state.*member = true;
        EXPECT_FALSE(exclusion_toggles_shown(state, false)) << what;
    }
    // The opposite direction: each required flag is dropped alone while the other stays set, so
    // neither can stand in for the other.
    for (const auto member : {&ExclusionToggleState::is_custom_mode, &ExclusionToggleState::slots_populated}) {
        ExclusionToggleState state = open;
        state.*member = false;
        EXPECT_FALSE(exclusion_toggles_shown(state, false));
    }
}

TEST(PreviewSlotsRules, AToggleClickChangesEditModeOnlyAtItsEdges) {
    // One record lives through all the steps, so the order of the rows matters and a row cannot be
    // moved or removed alone.
    ExclusionEdit edit;
    // The changed field is the expected return value, true only when the click flips edit mode;
    // mode is the flag expected after the click.
    struct Step {
        const char* slot;
        const char* flag;
        bool selected;
        bool changed;
        bool mode;
    };
    // After the third row Car holds two flags and Track one. Clearing Track leaves Car's two,
    // clearing Exclude leaves no_night, and only clearing that brings the total to zero and
    // returns true.
    const std::vector<Step> steps = {
        {"Car", "Exclude", true, true, true},       // the first mark starts the edit
        {"Car", "no_night", true, false, true},     // a second one changes nothing else
        {"Track", "no_rain", true, false, true},    // nor one on another slot
        {"Track", "no_rain", false, false, true},   // one slot cleared, the other still marked
        {"Track", "no_snow", false, false, true},   // clearing what is not set is no error
        {"Car", "Exclude", false, false, true},
        {"Car", "no_night", false, true, false},    // the last mark gone ends it
    };
    for (const Step& s : steps) {
        EXPECT_EQ(apply_exclusion_toggle(edit, s.slot, s.flag, s.selected), s.changed) << s.slot << " " << s.flag;
        EXPECT_EQ(edit.edit_mode_active, s.mode) << s.slot << " " << s.flag;
    }
    // The slots used stay, with no flags.
    EXPECT_EQ(edit.active_edit_exclusions.size(), 2u);
    // An ended edit still has entries in its map, so whether anything is marked must be read from
    // the sets and not from the map being empty. Using at() also makes the test fail if Car was
    // erased, where operator[] would insert it again.
    EXPECT_TRUE(edit.active_edit_exclusions.at("Car").empty());
}

TEST(PreviewSlotsRules, SlotValuesFromTheDraw) {
    // The draw mixes the shapes a slot can take: a plain string, a row with a name, a row without
    // one, and null. The date key is there to be left out of the selection.
    const ordered_json draw = {{"sun", "14:30"},
                               {"weather", {{"ID", "3_clear"}}},
                               {"track", {{"Name", "Spa"}}},
                               {"car", nullptr},
                               {"date", "x"}};
    EXPECT_EQ(slot_value_text(draw, "sun"), "14:30");
    EXPECT_EQ(slot_value_text(draw, "weather"), "") << "a row without a name";
    EXPECT_EQ(slot_value_text(draw, "track"), "Spa");
    EXPECT_EQ(slot_value_text(draw, "car"), "");
    EXPECT_EQ(slot_value_text(nullptr, "sun"), "");
    // The weather row gave an empty text above yet counts as a value, so an empty text must not be
    // taken for an empty slot.
    EXPECT_TRUE(slot_has_value(draw, "weather"));
    EXPECT_FALSE(slot_has_value(draw, "car"));
    EXPECT_FALSE(slot_has_value({{"track", ordered_json::object()}}, "track")) << "an empty row";
    EXPECT_FALSE(slot_has_value({{"sun", ""}}, "sun"));
    // The null car and the date are dropped, and the nameless weather row is kept whole.
    // ordered_json compares objects in key order too, so the slots must come out as sun, weather,
    // track.
    EXPECT_EQ(effective_selection(draw),
              (ordered_json{{"sun", "14:30"}, {"weather", {{"ID", "3_clear"}}}, {"track", {{"Name", "Spa"}}}}));
}

TEST(PreviewSlotsRules, PictureKeysDifferInEachMember) {
    // Each inequality below changes one member of this key. If the comparison skipped that member,
    // two different pictures would count as the same.
    const PreviewPictureKey base{{std::nullopt, "Spa"}, 1.0};
    EXPECT_EQ(base, (PreviewPictureKey{{std::nullopt, "Spa"}, 1.0}));
    EXPECT_NE(base, (PreviewPictureKey{{std::filesystem::path("/a.png"), "Spa"}, 1.0}));
    EXPECT_NE(base, (PreviewPictureKey{{std::nullopt, "Monza"}, 1.0}));
    EXPECT_NE(base, (PreviewPictureKey{{std::nullopt, "Spa"}, 1.5}));
}

TEST(PreviewSlotsRules, APendingEditEndsWhenWhatItExcludesIsNoLongerShown) {
    using Edit = std::map<std::string, std::set<std::string>>;
    using Shown = std::map<std::string, bool>;
    const Shown all = {{"Weather", true}, {"Track", true}, {"Car", true}, {"Time", true}};
    const Shown car_hidden = {{"Weather", true}, {"Track", true}, {"Car", false}, {"Time", true}};
    struct Case {
        const char* what;
        bool active;
        Edit edit;
        Shown shown;
        bool selection_changed;
        bool ends;
    };
    // An active edit ends when the selection changed or when a slot that holds flags is hidden.
    // With Car hidden, {"Car", {}} does not count, which matters because cleared toggles leave
    // such empty sets behind. The last row meets a changed selection and a hidden slot, but with
    // no active edit there is nothing to end.
    const std::vector<Case> cases = {
        {"still on show", true, {{"Car", {"Exclude"}}}, all, false, false},
        {"its slot hidden", true, {{"Car", {"Exclude"}}}, car_hidden, false, true},
        {"another slot hidden", true, {{"Track", {"no_rain"}}}, car_hidden, false, false},
        {"a hidden slot with nothing selected", true, {{"Car", {}}, {"Track", {"no_rain"}}}, car_hidden, false, false},
        {"the draw changed", true, {{"Car", {"Exclude"}}}, all, true, true},
        {"no edit", false, {}, car_hidden, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edit_must_end(c.active, c.edit, c.shown, c.selection_changed), c.ends);
    }
}

TEST(PreviewSlotsRules, TheSlotsCountAsDrawnOnlyWhenEachHoldsAValue) {
    // Weather is a plain string here and a row in the draw test above; both forms occur. Each
    // refusal below spoils one slot on its own copy, so the other three stay valid.
    const ordered_json full = {{"car", {{"ID", "ks_bmw"}, {"Name", "BMW"}}},
                               {"track", {{"ID", "monza"}, {"Name", "Monza"}}},
                               {"weather", "3_clear"},
                               {"sun", "13:00"}};
    EXPECT_TRUE(exclusion_slots_populated(full));
    auto blank_time = full;
    // Spaces alone count as no value, so a check for an empty string would not be enough.
    blank_time["sun"] = "  ";
    EXPECT_FALSE(exclusion_slots_populated(blank_time)) << "a blank time of day";
    auto nameless = full;
    nameless["track"] = {{"Name", ""}, {"ID", ""}};
    EXPECT_FALSE(exclusion_slots_populated(nameless)) << "a track row without name or id";
    // Missing keys refuse just as blank ones do, and without an exception.
    EXPECT_FALSE(exclusion_slots_populated(ordered_json::object()));
}

}  // namespace preview_slots_rules_test
