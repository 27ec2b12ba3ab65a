// The submit dialog's decisions as tables: which line a status reaches, what a blocker says, why
// a result is not eligible, what the status line shows, when Submit can be pressed and what a
// press does, in the order the checks run.
#include <gtest/gtest.h>

#include <QString>

#include "app/screens/competition/competition_submit_rules.h"
#include "ui/foundation/theme.h"

namespace test_competition_submit_rules {

namespace cs = quelvar::app::competition_submit;
using nlohmann::ordered_json;

// A link that passes the address check, so that rows using it are decided by their other values.
constexpr const char* GOOD_URL = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";

// With the dialog open, every key in the table goes to the dialog and the screen line is empty.
// With it closed, the text goes to the screen, except for four keys that leave both lines empty.
TEST(CompetitionSubmitRules, StatusLinesFollowTheDialogAndTheKeysKeptOffTheScreen) {
    struct Case {
        const char* key;
        bool dialog_open;
        // The screen's line comes first and the dialog's second.
        cs::StatusLines expected;
    };
    const Case cases[] = {
        {"competition_status_score_too_low", false, {"", ""}},
        {"competition_no_completed_tournament", false, {"", ""}},
        {"competition_status_custom_mode", false, {"", ""}},
        {"competition_status_custom_result", false, {"", ""}},
        {"competition_status_checking_server", false, {"T", ""}},
        {"", false, {"T", ""}},  // an explicit text without a key reaches the screen
        {"competition_status_score_too_low", true, {"", "T"}},
        {"competition_status_checking_server", true, {"", "T"}},
    };
    for (const Case& c : cases) {
        // "T" is only a marker: where it turns up shows which line the text was sent to.
        EXPECT_EQ(cs::route_status(c.key, "T", c.dialog_open), c.expected) << c.key << " open=" << c.dialog_open;
    }
}

// An empty kind gives no status at all. A ban fills in its reason, and a dash replaces a reason
// that is empty or absent, even when the whole state is null.
TEST(CompetitionSubmitRules, EachBlockerHasItsStatusText) {
    struct Case {
        const char* kind;
        ordered_json state;
        // The bool at the end is true for "missing_check" alone, the kind that leads to a
        // request_check step in the status table further down. "checking" has the same text but
        // false, since its request is already out.
        std::optional<cs::BlockerStatus> expected;
    };
    const Case cases[] = {
        {"", ordered_json::object(), std::nullopt},
        {"checking", nullptr, cs::BlockerStatus{{"competition_status_checking_server", {}}, false}},
        {"missing_check", nullptr, cs::BlockerStatus{{"competition_status_checking_server", {}}, true}},
        {"maintenance", {{"reason", "maintenance"}}, cs::BlockerStatus{{"competition_status_maintenance", {}}, false}},
        {"server_unavailable",
         {{"reason", "x"}},
         cs::BlockerStatus{{"competition_status_server_unavailable", {}}, false}},
        {"channel_banned",
         {{"reason", "spam"}},
         cs::BlockerStatus{{"competition_status_channel_banned", {{"reason", "spam"}, {"note", "-"}}}, false}},
        {"channel_banned",
         {{"reason", ""}},
         cs::BlockerStatus{{"competition_status_channel_banned", {{"reason", "-"}, {"note", "-"}}}, false}},
        {"channel_banned", nullptr,
         cs::BlockerStatus{{"competition_status_channel_banned", {{"reason", "-"}, {"note", "-"}}}, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cs::blocker_status({c.kind, c.state}), c.expected) << c.kind << " " << c.state.dump();
    }
}

// The program's own mode is looked at first, then the mode stored with the result, then the score.
// The first row has 90 points against a minimum of 40 and is still turned down for its mode.
TEST(CompetitionSubmitRules, IneligibilityNamesTheFirstReasonThatHolds) {
    struct Case {
        const char* app_mode;
        ordered_json tournament;
        cs::StatusText expected;
    };
    // An empty whitelist_mode does not count as custom, so that row falls through to the score. An
    // empty or null tournament is read as a score of 0.
    const Case cases[] = {
        {"custom", {{"whitelist_mode", "default"}, {"score", 90}}, {"competition_status_custom_mode", {}}},
        {"default", {{"whitelist_mode", "plus"}, {"score", 90}}, {"competition_status_custom_result", {}}},
        {"default",
         {{"whitelist_mode", ""}, {"score", 12}},
         {"competition_status_score_too_low", {{"min_score", "40"}, {"score", "12"}}}},
        {"default",
         ordered_json::object(),
         {"competition_status_score_too_low", {{"min_score", "40"}, {"score", "0"}}}},
        {"default", nullptr, {"competition_status_score_too_low", {{"min_score", "40"}, {"score", "0"}}}},
    };
    for (const Case& c : cases) {
        // The last argument is the minimum score, which returns as the text "40" in the min_score
        // field.
        EXPECT_EQ(cs::ineligible_status(c.app_mode, c.tournament, 40), c.expected) << c.tournament.dump();
    }
}

// A missing tournament comes before a missing result, then the blocker, then the address. The
// first two rows carry a maintenance blocker to show that it does not win over them.
TEST(CompetitionSubmitRules, TheStatusLineTakesTheFirstRowThatMatches) {
    struct Case {
        bool tournament;
        bool result;
        const char* blocker;
        const char* url;
        cs::ContextStep step;
        // Empty for the ineligible step, where this function names no key; ineligible_status,
        // tested above, picks among those texts.
        const char* key;
    };
    // An address of spaces counts as missing, while spaces around a good link do no harm.
    const Case cases[] = {
        {false, false, "maintenance", "", cs::ContextStep::status, "competition_no_completed_tournament"},
        {true, false, "maintenance", "", cs::ContextStep::ineligible, ""},
        {true, true, "checking", GOOD_URL, cs::ContextStep::status, "competition_status_checking_server"},
        {true, true, "maintenance", GOOD_URL, cs::ContextStep::status, "competition_status_maintenance"},
        {true, true, "server_unavailable", "", cs::ContextStep::status, "competition_status_server_unavailable"},
        {true, true, "missing_check", GOOD_URL, cs::ContextStep::request_check, "competition_status_checking_server"},
        {true, true, "", "   ", cs::ContextStep::status, "competition_status_missing_video"},
        {true, true, "", "https://example.com/watch", cs::ContextStep::status, "competition_status_invalid_video_url"},
        {true, true, "", "  https://youtu.be/dQw4w9WgXcQ  ", cs::ContextStep::status, "competition_status_ready"},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The blocker is passed as a function and not as a value, so the test can count how often
        // it is asked. It must be once for an eligible result and zero times otherwise.
        cs::ContextInputs inputs{c.tournament, c.result,
                                 [&] {
                                     ++asked;
                                     return cs::Blocker{c.blocker, nullptr};
                                 },
                                 c.url, ""};
        const cs::ContextAction action = cs::submit_status_context(inputs);
        EXPECT_EQ(action.step, c.step) << c.key << " " << c.url;
        EXPECT_EQ(action.text.key, c.key);
        // The blocker is asked only once a result is eligible.
        EXPECT_EQ(asked, c.tournament && c.result ? 1 : 0) << c.key;
    }
}

// All conditions must hold together, and the button's look follows from that one answer.
TEST(CompetitionSubmitRules, SubmitIsEnabledOnlyWhenEverythingHolds) {
    struct Case {
        cs::ReadyInputs inputs;
        bool ready;
    };
    // The first row is the ready state and each later row changes a single value in it, so a
    // failure points at one condition. Even a check still running or not yet asked for keeps the
    // button dark.
    const Case cases[] = {
        {{false, true, true, GOOD_URL, ""}, true},
        {{true, true, true, GOOD_URL, ""}, false},  // a submission under way
        {{false, false, true, GOOD_URL, ""}, false},
        {{false, true, false, GOOD_URL, ""}, false},
        {{false, true, true, "", ""}, false},
        {{false, true, true, "https://vimeo.com/123", ""}, false},
        {{false, true, true, GOOD_URL, "checking"}, false},
        {{false, true, true, GOOD_URL, "missing_check"}, false},
        {{false, true, true, GOOD_URL, "channel_banned"}, false},
    };
    for (const Case& c : cases) {
        const bool ready = cs::is_submit_dialog_ready(c.inputs);
        EXPECT_EQ(ready, c.ready) << c.inputs.video_url << " " << c.inputs.blocker_kind
                                  << " running=" << c.inputs.pipeline_running;
        // The look is built from the computed answer, not from the expected one, so both functions
        // are tested as a chain.
        const cs::SubmitButtonLook look = cs::submit_button_look(ready);
        EXPECT_EQ(look.enabled, c.ready);
        EXPECT_EQ(look.fill, c.ready ? quelvar::ui::theme::BTN_BLUE : quelvar::ui::theme::BTN_DISABLED);
    }
}

// Each row gets past the checks before its own and stops at the next. The order is: running,
// tournament, eligibility, comparison with the earlier record, missing address, wrong address,
// missing check, other blocker, send.
TEST(CompetitionSubmitRules, PressingSubmitRunsTheChecksInOrder) {
    const ordered_json result = {{"mode_id", "joker"}, {"preset_id", "pro"}, {"score", 80}};
    struct Case {
        const char* what;
        bool running;
        bool tournament;
        std::optional<ordered_json> active;
        std::optional<ordered_json> record;
        // What is_result_better will answer. The rejected row sets it to false and still reaches
        // the address check, so a rejected record does not hold a new try back.
        bool better;
        const char* url;
        const char* blocker;
        cs::SubmitStep expected;
    };
    // The capital and the spaces are deliberate: the status must still be read as pending.
    const ordered_json pending = {{"status", " Pending "}, {"result", {{"score", 80}}}};
    // Having no result, this record leaves the comparison with an empty object to go by.
    const ordered_json accepted = {{"status", "accepted"}};
    // Its 99 points beat the new result's 80, which would stop the press if rejected records were
    // compared like pending ones.
    const ordered_json rejected = {{"status", "rejected"}, {"result", {{"score", 99}}}};
    const Case cases[] = {
        {"under way", true, true, result, std::nullopt, true, GOOD_URL, "", cs::SubmitStep::pipeline_running},
        {"no tournament", false, false, std::nullopt, std::nullopt, true, "", "", cs::SubmitStep::no_tournament},
        {"not eligible", false, true, std::nullopt, std::nullopt, true, "", "", cs::SubmitStep::ineligible},
        {"pending, not better", false, true, result, pending, false, "", "", cs::SubmitStep::not_better},
        {"accepted, no result kept", false, true, result, accepted, false, GOOD_URL, "", cs::SubmitStep::not_better},
        {"pending, better", false, true, result, pending, true, "", "", cs::SubmitStep::missing_video},
        {"rejected", false, true, result, rejected, false, " ", "", cs::SubmitStep::missing_video},
        {"wrong address", false, true, result, std::nullopt, false, "youtube.com/@me", "",
         cs::SubmitStep::invalid_video_url},
        {"no check yet", false, true, result, std::nullopt, false, GOOD_URL, "missing_check",
         cs::SubmitStep::request_check},
        {"blocked", false, true, result, std::nullopt, false, GOOD_URL, "maintenance", cs::SubmitStep::refresh_context},
        {"sends", false, true, result, std::nullopt, false, GOOD_URL, "", cs::SubmitStep::submit},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked_for;
        // It starts as null, which differs from an empty object, so the check below also fails if
        // the comparison was never made.
        ordered_json compared_with;
        cs::SubmitInputs inputs;
        inputs.pipeline_running = c.running;
        inputs.has_tournament = c.tournament;
        inputs.active_result = c.active;
        // Notes the arguments in the order they came, mode first and preset second.
        inputs.record_for_mode = [&](const std::string& mode, const std::string& preset) {
            asked_for = {mode, preset};
            return c.record;
        };
        // The second argument is the earlier result, and it is the one worth keeping for the
        // checks below.
        inputs.is_result_better = [&](const ordered_json&, const ordered_json& reference) {
            compared_with = reference;
            return c.better;
        };
        inputs.video_url = c.url;
        inputs.blocker = [&] { return cs::Blocker{c.blocker, nullptr}; };
        EXPECT_EQ(cs::dialog_submit_step(inputs), c.expected) << c.what;
        // A running submission ends the function before the lookup, and without an active result
        // there is no mode to look up, so those rows are left out.
        if (c.active && !c.running) {
            EXPECT_EQ(asked_for, (std::vector<std::string>{"joker", "pro"})) << c.what;
        }
        if (c.record == accepted) {
            EXPECT_EQ(compared_with, ordered_json::object()) << "a record without a result";
        }
        // The comparison receives the result inside the record and not the record itself, whether
        // or not the new one is better.
        if (c.record == pending) {
            EXPECT_EQ(compared_with, (ordered_json{{"score", 80}}));
        }
    }
}

// The server's texts in a status are cut where its lines are built, whatever their length; a path
// and a short title reach the line whole.
TEST(CompetitionSubmitRules, StatusFieldsCutTheServersTextsToALinesLength) {
    // Far above the limit, as is the next text, so both must be cut.
    const std::string title(300000, 'W');
    std::string cjk;
    // Each of these characters takes three bytes in UTF-8, so a cut counted in bytes would come at
    // another place, or even inside a character.
    for (int i = 0; i < 100000; ++i) cjk += "违";
    // With its slash the path has 4096 characters, well over the length at which the other texts
    // are cut, and it must still come back whole.
    const std::string path = "/" + std::string(4095, 'p');
    const cs::Fields shown = cs::shown_status_fields(
        {{"current_channel", "Ada's laps"}, {"incoming_channel", title}, {"reason", cjk}, {"path", path}});
    EXPECT_EQ(shown.at("current_channel"), "Ada's laps");
    // 999 characters and the ellipsis make 1000 in all, so the mark is counted within the limit.
    EXPECT_EQ(QString::fromStdString(shown.at("incoming_channel")), QString(999, QLatin1Char('W')) + QChar(0x2026));
    // The same count holds for the three-byte characters, which shows that characters are counted
    // and not bytes.
    EXPECT_EQ(QString::fromStdString(shown.at("reason")), QString(999, QChar(0x8FDD)) + QChar(0x2026));
    EXPECT_EQ(shown.at("path"), path);
}

}  // namespace test_competition_submit_rules
