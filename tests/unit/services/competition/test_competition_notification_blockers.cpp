// What keeps a competition notification box waiting: the ten conditions under the competition
// queue's own labels, in their order, and the log line's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/competition/notification_blockers.h"

namespace test_competition_notification_blockers {

using quelvar::modes::achievements::BlockerState;
using Labels = std::vector<std::string>;

TEST(CompetitionNotificationBlockers, EachConditionHasItsLabelInTheFixedOrder) {
    // The "all ten" case fills BlockerState by position, so it depends on the number of its
    // members: one added at the end would stay at its default there. The other cases name the
    // members they set.
    const struct {
        const char* what;
        BlockerState state;
        // The labels differ from the member names in one place: popup_active becomes
        // "achievement_popup_active", and competition_popup_active becomes plain "popup_active".
        // Swapping the two would make the log blame the wrong popup.
        Labels labels;
        // An empty list is written as "unknown", so the log line is not left blank.
        const char* text;
    } cases[] = {
        {"nothing holds", {}, {}, "unknown"},
        {"the achievement popup and this queue's own box are told apart",
         {.popup_active = true, .competition_popup_active = true},
         {"achievement_popup_active", "popup_active"}, "achievement_popup_active, popup_active"},
        {"a running game behind an open box", {.dialog_active = true, .ac_running = true},
         {"dialog_active", "ac_running"}, "dialog_active, ac_running"},
        {"all ten",
         {true, true, true, true, true, true, true, true, true, true},
         {"dialog_active", "result_dialog_pending", "achievement_popup_active", "popup_active", "startup_steam_check",
          "prelaunch_steam_check", "pending_stage_start", "awaiting_race_result", "ac_running", "submit_dialog_open"},
         "dialog_active, result_dialog_pending, achievement_popup_active, popup_active, startup_steam_check, "
         "prelaunch_steam_check, pending_stage_start, awaiting_race_result, ac_running, submit_dialog_open"},
        {"the submit dialog alone", {.submit_dialog_open = true}, {"submit_dialog_open"}, "submit_dialog_open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is made from the labels just returned, so both steps are checked as a chain.
        const Labels labels = quelvar::competition::competition_notification_blockers(c.state);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(quelvar::competition::competition_blockers_text(labels), c.text);
    }
}

}  // namespace test_competition_notification_blockers
