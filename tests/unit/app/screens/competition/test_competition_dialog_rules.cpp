// What the history and report windows show, decided without widgets: history rows, strike rows,
// and the report's picks with the whole-run rule and the ready state of Send.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/screens/competition/competition_history_rules.h"
#include "unit/app/screens/competition/fake_translation.h"
#include "app/screens/competition/competition_report_rules.h"
#include "services/competition/moderation_requests.h"

namespace test_competition_dialog_rules {

namespace cs = quelvar::app::competition_screen;
namespace comp = quelvar::competition;
using ordered_json = nlohmann::ordered_json;

// A translation table that answers the key itself for what it lacks and fills "{field}".
std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    // Keys left out matter as much as those present, since they come back raw. The queued status
    // is present with an empty text, which is a different case: the row then has to show the
    // status word itself. Reason texts sit under two key families, so "cutting_corner" reads
    // "Cutting" from the report keys and "low_quality" reads "Low quality" from the submission
    // keys.
    static const quelvar::testing::competition_windows::TextTable texts = {
        {"spin_mode_single", "Single"},
        {"spin_mode_joker", "Joker"},
        {"competition_submission_status_pending", "Pending"},
        {"competition_submission_status_accepted", "Accepted"},
        {"competition_submission_status_rejected", "Rejected"},
        {"competition_submission_status_hidden", "Hidden"},
        {"competition_submission_status_queued", ""},
        {"competition_submission_reason", "Reason: {reason}"},
        {"competition_report_reason_cutting_corner", "Cutting"},
        {"competition_submission_reason_low_quality", "Low quality"},
        {"competition_restore_request", "Request restore"},
        {"competition_restore_requested", "Restore requested"},
        {"competition_report_reason_dead_video", "Dead video"},
        {"competition_report_stage_2", "Stage 2"},
        {"competition_report_stage_all", "Whole run"},
    };
    return quelvar::testing::competition_windows::translate(texts, key, fields);
}

// Stands in where a case checks whether restore controls exist but not what they say, so the id is
// ignored and the state is built from a null request.
comp::RestoreRequestUiState no_request(const std::string&) {
    return comp::get_competition_restore_request_ui_state(tr, ordered_json());
}

// An empty expected reason means the row shows none; restore_controls says whether the optional
// restore part is set.
struct RowCase {
    const char* name;
    ordered_json entry;
    ordered_json restore_map;
    std::string title;
    std::string rejection;
    std::string hidden_reason;
    bool restore_controls;
};

TEST(CompetitionHistoryRows, EachEntryShowsItsOutcomeReasonsAndControls) {
    // Being listed here under its submission id is what makes an entry restorable. A null status
    // means no request has been made, and "bare" also lacks a reason, so its row has controls but
    // no reason text.
    const ordered_json restorable = {{"abc", {{"status", nullptr}, {"hidden_reason", "cutting_corner"}}},
                                     {"bare", {{"status", nullptr}, {"hidden_reason", nullptr}}}};
    // The ids and statuses carry stray spaces and capitals on purpose: " Rejected " must read as
    // rejected and " abc " must find the map's "abc". That entry also says accepted with reason
    // low_quality, yet its row reads Hidden with "Cutting", because the restore map outranks the
    // entry. The last case puts an empty id in the map to show that an entry without an id still
    // gets no controls.
    const RowCase cases[] = {
        {"no mode and no score", {{"submission_id", "1"}, {"status", "pending"}}, restorable,
         "Single | 0 pts | Pending", "", "", false},
        {"a mode that is no spin mode", {{"submission_id", "1"}, {"mode_id", "sprint"}, {"score", 7}},
         restorable, "Single | 7 pts | Pending", "", "", false},
        {"rejected with its reason", {{"submission_id", "2"}, {"mode_id", "joker"}, {"score", 12},
          {"status", " Rejected "}, {"reason_code", "low_quality"}}, restorable,
         "Joker | 12 pts | Rejected", "Reason: Low quality", "", false},
        {"hidden, not restorable, own reason", {{"submission_id", "3"}, {"status", "hidden"},
          {"hidden_reason", "cutting_corner"}}, restorable, "Single | 0 pts | Hidden", "", "Cutting", false},
        {"restorable, the map's reason first", {{"submission_id", " abc "}, {"status", "accepted"},
          {"hidden_reason", "low_quality"}}, restorable, "Single | 0 pts | Hidden", "", "Cutting", true},
        {"restorable without any reason", {{"submission_id", "bare"}, {"status", "hidden"}}, restorable,
         "Single | 0 pts | Hidden", "", "", true},
        {"an empty status text shows the word", {{"submission_id", "4"}, {"status", "queued"}}, restorable,
         "Single | 0 pts | queued", "", "", false},
        {"no id is never restorable", {{"status", "accepted"}}, ordered_json{{"", {{"status", nullptr}}}},
         "Single | 0 pts | Accepted", "", "", false},
    };
    for (const RowCase& c : cases) {
        const auto row = cs::history_row_view(tr, c.entry, c.restore_map, no_request);
        EXPECT_EQ(row.title.toStdString(), c.title) << c.name;
        EXPECT_EQ(row.rejection_reason.toStdString(), c.rejection) << c.name;
        EXPECT_EQ(row.hidden_reason.toStdString(), c.hidden_reason) << c.name;
        EXPECT_EQ(row.restore.has_value(), c.restore_controls) << c.name;
    }
}

TEST(CompetitionHistoryRows, RestoreControlsFollowTheStoredRequest) {
    const ordered_json entry = {{"submission_id", "abc"}, {"status", "hidden"}};
    const ordered_json restore_map = {{"abc", {{"status", "pending"}}}};
    // The wording of the controls comes from this callback, not from the map, so it answers with a
    // pending request and checks which id it was asked about.
    const auto state_of = [](const std::string& id) {
        EXPECT_EQ(id, "abc");
        return comp::get_competition_restore_request_ui_state(tr, ordered_json{{"status", "pending"}});
    };
    const auto row = cs::history_row_view(tr, entry, restore_map, state_of);
    // Has to stop the test on failure, as the lines below dereference the optional.
    ASSERT_TRUE(row.restore);
    EXPECT_EQ(row.restore->button_text.toStdString(), "Restore requested");
    EXPECT_FALSE(row.restore->button_enabled);
    EXPECT_EQ(row.restore->status_text.toStdString(), "Restore requested");
}

TEST(CompetitionHistoryRows, StrikesShowReasonStateAndDates) {
    struct Case {
        ordered_json strike;
        std::string reason;
        std::string meta;
        // The status is matched exactly: a missing one counts as active, while " active" and
        // "Active" do not and are shown as written. Dates are cut to their day, so
        // "2026-01-02T10:00:00Z" gives "2026-01-02" and the short "2026" stays whole. Absent parts
        // leave no separator behind, and "spam", having no text, shows as its code.
        bool active;
    } cases[] = {
        {{{"reason", "cutting_corner"}}, "Cutting", "active", true},
        {{{"reason", "spam"}, {"status", "expired"}, {"created_at", "2026-01-02T10:00:00Z"},
          {"expires_at", "2026-02-02T10:00:00Z"}},
         "spam", "expired | 2026-01-02 | expires 2026-02-02", false},
        {{{"status", " active"}, {"expires_at", "2026-03-01"}}, "", " active | expires 2026-03-01", false},
        {{{"status", "Active"}, {"created_at", "2026"}}, "", "Active | 2026", false},
    };
    for (const Case& c : cases) {
        const auto row = cs::strike_row_view(tr, c.strike);
        // These cases have no name, so the dumped strike tells which one failed.
        EXPECT_EQ(row.reason.toStdString(), c.reason) << c.strike.dump();
        EXPECT_EQ(row.meta.toStdString(), c.meta) << c.strike.dump();
        EXPECT_EQ(row.active, c.active) << c.strike.dump();
    }
}

TEST(CompetitionHistoryRows, TheViewKeepsHistoryAndStrikeOrder) {
    // The ids run "b" before "a", so a view that sorted its rows would fail here.
    const ordered_json history = {{{"submission_id", "b"}}, {{"submission_id", "a"}, {"status", "accepted"}}};
    const ordered_json strikes = {{{"reason", "x"}}, {{"reason", "y"}}};
    const auto view = cs::build_competition_history_view(tr, history, ordered_json::object(), strikes, no_request);
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0].submission_id, "b");
    EXPECT_EQ(view.rows[1].submission_id, "a");
    ASSERT_EQ(view.strikes.size(), 2u);
    EXPECT_EQ(view.strikes[1].reason.toStdString(), "y");
    // A string and a number stand where lists belong; the view must come out empty rather than
    // throw.
    const auto malformed = cs::build_competition_history_view(tr, ordered_json("rows"), {}, ordered_json(3), no_request);
    EXPECT_TRUE(malformed.rows.empty());
    EXPECT_TRUE(malformed.strikes.empty());
}

TEST(CompetitionReportPicks, TheWholeRunRuleAndWhatSendAsksFor) {
    const comp::OptionList reasons = comp::get_competition_report_reason_options(tr);
    const comp::OptionList stages = comp::get_competition_report_stage_options(tr);
    // What a Send with the shown picks answers: the box it shows, or nothing when it sends.
    const auto send_problem = [&](const cs::ReportSelection& selection) {
        // A label that is not among the options yields no usable code, so "not offered" ends in
        // the same answer as no reason at all.
        const auto problem = comp::report_selection_problem(cs::option_code(reasons, selection.reason_label),
                                                            cs::option_code(stages, selection.stage_label));
        return problem ? std::string(*problem) : std::string();
    };
    // The steps share one selection, so their order counts. "Dead video" forces the stage to
    // "Whole run" and locks it; going back to "Cutting" unlocks the menu but does not bring "Stage
    // 2" back.
    struct Step {
        const char* pick;  // "reason:<label>" or "stage:<label>"
        std::string stage_label;
        bool stage_enabled;
        std::string problem;
    } steps[] = {
        {"stage:Stage 2", "Stage 2", true, "competition_report_reason_required"},
        {"reason:Cutting", "Stage 2", true, ""},
        {"reason:Dead video", "Whole run", false, ""},
        {"reason:Cutting", "Whole run", true, ""},
        {"reason:not offered", "Whole run", true, "competition_report_reason_required"},
    };
    cs::ReportSelection selection;
    // With both picks missing the reason is asked for first; the stage is asked for once a reason
    // stands.
    EXPECT_EQ(send_problem(selection), "competition_report_reason_required");
    selection.reason_label = "Cutting";
    EXPECT_EQ(send_problem(selection), "competition_report_stage_required");
    // Without this reset "Cutting" would still be picked, and the first step would report no
    // problem instead of a missing reason.
    selection = {};
    for (const Step& step : steps) {
        const std::string pick = step.pick;
        // For "stage:Stage 2" the colon is at index 5, so the label starts at 6 and reads "Stage
        // 2".
        const std::string label = pick.substr(pick.find(':') + 1);
        // A reason goes through the rule because it can change the stage as well; a stage pick
        // changes nothing else and is written straight in.
        if (pick.starts_with("reason:")) {
            selection = cs::pick_report_reason(selection, reasons, stages, label);
        } else {
            selection.stage_label = label;
        }
        EXPECT_EQ(selection.stage_label, step.stage_label) << step.pick;
        EXPECT_EQ(selection.stage_enabled, step.stage_enabled) << step.pick;
        EXPECT_EQ(send_problem(selection), step.problem) << step.pick;
        // The view has to pass the lock on, or the menu would stay open for a whole-run reason.
        EXPECT_EQ(cs::build_competition_report_view(tr, reasons, stages, selection).stage_enabled, step.stage_enabled);
    }
    EXPECT_EQ(cs::option_code(stages, "Whole run"), "all");
    const auto view = cs::build_competition_report_view(tr, reasons, stages, {});
    // The table has texts for fewer options than this; the rest still count, labelled by their
    // keys.
    EXPECT_EQ(view.reason_labels.size(), 5);
    EXPECT_EQ(view.stage_labels.size(), 6);
    // Tooltips are looked up by the shown label, not by the code. The table lacks this text, so
    // the key itself is the expected value.
    EXPECT_EQ(view.reason_tooltips.at("Dead video").toStdString(), "competition_report_reason_dead_video_tooltip");
}

}  // namespace test_competition_dialog_rules
