// The spin settings card's decisions, by tables: the mode buttons' state and colours in solo
// and co-op, the start button, the co-op participant's racing test and the spin-result test.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/screens/tournament/spin_controls_rules.h"
#include "ui/foundation/theme.h"

namespace spin_controls_rules_test {

namespace tt = quelvar::app::tournament;
namespace theme = quelvar::ui::theme;

// Held as std::string so the rows below can store the colours by value and the comparisons go by
// content.
const std::string kAccent(theme::ACCENT);
const std::string kBlue(theme::BTN_BLUE);
const std::string kBlueHover(theme::BTN_BLUE_HOVER);
const std::string kDisabled(theme::BTN_DISABLED);

// Fields not set here keep the defaults of SpinControlsInput, so a case differs from the plain
// solo state just by what it changes. An empty preset stands for nothing chosen.
tt::SpinControlsInput solo(std::string mode, std::string preset = "pro") {
    tt::SpinControlsInput input;
    input.spin_mode = std::move(mode);
    input.selected_preset = std::move(preset);
    return input;
}

// One row's expectation: per button (single, triple, joker) enabled, fill, hover, text.
struct ButtonRow {
    bool enabled;
    std::string fg;
    // nullopt means the button has no hover colour at all, which is not the same as an empty
    // string.
    std::optional<std::string> hover;
    std::string text;
};

// The buttons must be exactly three, in the order single, triple, joker, because the test indexes
// them 0 to 2.
struct ControlsCase {
    std::string name;
    tt::SpinControlsInput input;
    std::vector<ButtonRow> buttons;
    tt::StartTourButtonState start;
};

std::vector<ControlsCase> controls_cases() {
    const ButtonRow blue{true, kBlue, kBlueHover, "white"};
    const ButtonRow lit{true, kAccent, kAccent, "black"};
    // A button locked in solo keeps its hover colour, while one locked in co-op has none. That is
    // what separates this row from coop_other.
    const ButtonRow locked{false, kDisabled, kBlueHover, "white"};
    // The chosen mode stays accented while locked, so the player still sees the choice.
    const ButtonRow lit_locked{false, kAccent, kAccent, "black"};
    const ButtonRow coop_other{false, kDisabled, std::nullopt, "white"};
    const ButtonRow coop_lit{false, kAccent, std::nullopt, "black"};
    // The first flag is false just in the co-op rows. The second is also false in the solo rows
    // where a tournament runs or the preset or mode is empty.
    const tt::StartTourButtonState can_start{true, true, kBlue};
    const tt::StartTourButtonState cannot_start{true, false, kDisabled};

    std::vector<ControlsCase> cases;
    cases.push_back({"solo, preset, nothing running", solo("triple"), {blue, lit, blue}, can_start});
    auto started = solo("triple");
    started.tournament_started = true;
    cases.push_back({"solo, tournament running", started, {locked, lit_locked, locked}, cannot_start});
    // A turning spin locks the mode buttons but leaves the start button as it was, unlike a
    // running tournament, which locks both.
    auto animating = solo("single");
    animating.spin_animation_active = true;
    cases.push_back({"solo, spin turning, no tournament", animating, {lit_locked, locked, locked}, can_start});
    auto awaiting = solo("joker");
    awaiting.awaiting_race_result = true;
    cases.push_back({"solo, race awaited", awaiting, {locked, locked, lit_locked}, can_start});
    // Without a preset the modes are locked, yet triple stays lit because the mode is still set.
    cases.push_back({"no preset", solo("triple", ""), {locked, lit_locked, locked}, cannot_start});
    // No mode lights no button and blocks the start, but the three buttons stay open so that one
    // can be picked.
    cases.push_back({"no spin mode", solo(""), {blue, blue, blue}, cannot_start});
    // An unknown mode also lights nothing, but it is not empty, so the start stays possible.
    cases.push_back({"unknown spin mode", solo("quad"), {blue, blue, blue}, can_start});
    auto coop = solo("joker");
    coop.coop_mode_active = true;
    cases.push_back({"co-op, joker", coop, {coop_other, coop_other, coop_lit}, {false, false, ""}});
    auto coop_idle = solo("single", "");
    coop_idle.coop_mode_active = true;
    cases.push_back({"co-op without a preset", coop_idle, {coop_lit, coop_other, coop_other}, {false, false, ""}});
    return cases;
}

TEST(SpinControlsRules, ModeButtonsAndStartFollowTheTable) {
    const std::vector<std::string> modes = {"single", "triple", "joker"};
    for (const ControlsCase& c : controls_cases()) {
        const tt::SpinControlsState state = tt::spin_controls_state(c.input);
        // Has to be fatal, since the loop reads three entries.
        ASSERT_EQ(state.buttons.size(), 3u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            const tt::SpinModeButtonState& got = state.buttons[i];
            EXPECT_EQ(got.mode, modes[i]) << c.name;
            EXPECT_EQ(got.enabled, c.buttons[i].enabled) << c.name << " " << modes[i];
            EXPECT_EQ(got.fg, c.buttons[i].fg) << c.name << " " << modes[i];
            EXPECT_EQ(got.hover, c.buttons[i].hover) << c.name << " " << modes[i];
            EXPECT_EQ(got.text, c.buttons[i].text) << c.name << " " << modes[i];
        }
        EXPECT_EQ(state.start, c.start) << c.name;
    }
}

TEST(SpinControlsRules, OnlyARacingParticipantCountsAsRacing) {
    struct Row {
        bool coop;
        std::string role, phase;
        bool racing;
    };
    // True needs all three together: co-op on, the participant role, and a phase of racing or
    // awaiting_next. An empty role does not count as participant.
    const std::vector<Row> rows = {
        {true, "participant", "racing", true},       {true, "participant", "awaiting_next", true},
        {true, "participant", "awaiting_stage", false}, {true, "participant", "setup", false},
        {true, "participant", "complete", false},    {true, "organizer", "racing", false},
        {true, "", "racing", false},                 {false, "participant", "racing", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tt::is_coop_participant_racing(row.coop, row.role, row.phase), row.racing)
            << row.coop << " " << row.role << " " << row.phase;
}

TEST(SpinControlsRules, ASpinResultShowsOnceASpinOfTheStageWasUsed) {
    struct Row {
        std::string name;
        tt::SpinResultInput input;
        bool shows;
    };
    const auto running = [](std::string mode, int left, bool animating) {
        tt::SpinResultInput input;
        input.tournament_started = true;
        input.spin_mode = std::move(mode);
        input.remaining_spins = left;
        input.spin_animation_active = animating;
        return input;
    };
    // Two spins left of three and a turning wheel would each show a result. The missing tournament
    // overrules both.
    tt::SpinResultInput before_start = running("triple", 2, true);
    before_start.tournament_started = false;
    // Nothing but the racing flag can make this one true: the mode is unknown, no tournament runs
    // and nothing turns.
    tt::SpinResultInput racing = running("quad", 3, false);
    racing.tournament_started = false;
    racing.coop_participant_racing = true;
    // A result shows once fewer spins are left than the mode starts with: triple hides at 3 and
    // shows at 2, single hides at 1 and shows at 0. A turning spin counts as used, so triple shows
    // at 3 while turning. An unknown mode shows nothing, even at 0 and turning.
    const std::vector<Row> rows = {
        {"triple, 3 left", running("triple", 3, false), false},
        {"triple, 2 left", running("triple", 2, false), true},
        {"triple, 3 left, turning", running("triple", 3, true), true},
        {"single, 1 left", running("single", 1, false), false},
        {"single, 0 left", running("single", 0, false), true},
        {"joker, 0 left", running("joker", 0, false), true},
        {"unknown mode, 0 left", running("quad", 0, true), false},
        {"no tournament, even turning", before_start, false},
        {"co-op participant racing", racing, true},
    };
    for (const Row& row : rows) EXPECT_EQ(tt::has_spin_result(row.input), row.shows) << row.name;
}

}  // namespace spin_controls_rules_test
