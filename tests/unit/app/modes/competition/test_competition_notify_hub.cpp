// The competition's notifications on the hub against the stand-in backend, with the competition
// switched on: a moderator's decision becomes one box that the player closes with its button,
// and what was told is in the career file; news is queued once; a blocker holds the box back
// with one retry; the competition boxes follow the achievement popups; a check whose gathering
// throws frees its guard; news lost with the program is told after a restart; a hiding and its
// lifting are told once each; and a restore request reaches the backend once, its button
// disabled until the answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "services/competition/moderation_texts.h"
#include "ui/foundation/messagebox_dialog.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_notify_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

// Every request ends with this instead of an answer.
class ThrowingTransport final : public quelvar::competition::HttpTransport {
public:
    // The message is repeated word for word in ACheckWhoseGatheringThrowsFreesItsGuard, which
    // looks for it in the log, so change the two together.
    quelvar::competition::HttpExchange send(const quelvar::competition::HttpRequest&, double, std::size_t) override {
        throw std::runtime_error("rows that are not records");
    }
};

class CompetitionNotifyHub : public HubTest {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so TearDown has to
        // cope with a hub that was never started.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json", "achievements.json"});
        // The player reads each box and closes it with its own button.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            // Runs before the click, while the box is still open, so a test can act inside the
            // box's own event loop. It is empty by default and stays set until the test replaces
            // it, so it runs for each later box too.
            if (while_open) while_open(box);
            QPushButton* button = box.primary_button();
            // A fatal assertion leaves only this lambda: the click is skipped and the test records
            // the failure.
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        start();
    }
    void TearDown() override {
        // The hub goes first, while the switch still has the value it ran with. The override is
        // held outside the fixture, so it must be taken back or it would reach the next test in
        // the process.
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }
    // The program (again), switched on once it runs, so that only the test starts checks.
    void start() {
        // On a second call the override is still true from the first. It is cleared before
        // start_hub() because a hub started with the competition on runs a check by itself, which
        // would upset the counts of checks and boxes.
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
        sandbox.start_hub();
        quelvar::config::override_competition_enabled_for_test(true);
        // Client and channel are fields of the running program, so a restart loses them and they
        // are set again for each new hub.
        app().competition.competition_backend_client = rig.client;
        app().competition.primary_competition_channel_id = channel;
    }
    std::string tr(const std::string& key, const std::map<std::string, std::string>& fields = {}) {
        return app().tr(key, fields);
    }
    // For texts with a "mode" field: the translated name of the joker mode is put in, as the boxes
    // for submissions show it.
    std::string joker_line(const std::string& key) { return tr(key, {{"mode", tr("spin_mode_joker")}}); }

    // A pending joker result of the channel, sent to the stand-in and tracked as the player's.
    std::string submit_and_track() {
        // The counter goes up before use, so the first submission is "vid1", the next "vid2", and
        // no two in a test share a video.
        const auto sent = submit_result_to_server(rig.client, {{"video_id", "vid" + std::to_string(++videos)},
                                                               {"youtube_channel_id", channel},
                                                               {"preset_id", "pro"},
                                                               {"mode_id", "joker"},
                                                               {"score", 40}});
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // submission is only recorded here and the function goes on, with an empty id if the
        // answer holds none.
        EXPECT_TRUE(sent.success) << sent.error;
        const std::string id = sent.data.value("submission_id", "");
        // The local record says "pending" and "public", as the backend's does before moderation. A
        // later moderation then differs from it, and that difference is the news a check has to
        // find.
        const ordered_json record = {{"id", id},
                                     {"result", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 40}}},
                                     {"youtube_channel_id", channel},
                                     {"status", "pending"},
                                     {"leaderboard_visibility", "public"}};
        app()._update_tracked_submission_for_preset("pro", "joker", record);
        app().append_competition_submission_history(channel, {{"submission_id", id}, {"status", "pending"}});
        // Written to the career file at once, because some tests start the program again and
        // expect the new hub to know this submission.
        app().save_tournament();
        return id;
    }
    // One check, to its finish.
    void check() {
        // Counts the checks started so far. One more "started" line after the call proves that
        // this call began a check and was not skipped for one already under way.
        const std::size_t finished = log.count("Competition notifications check: started");
        app().check_competition_notifications_for_all_presets();
        ASSERT_EQ(log.count("Competition notifications check: started"), finished + 1) << log.text();
        // The guard is lowered in the check's finish, which needs the event loop. A fatal failure
        // here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_notification_check_in_progress; }, 30000));
    }
    // The queue drained and no box open.
    bool settled() {
        return pump_until(
            [this] {
                // Both conditions are needed: news leaves the queue when its box opens, so an
                // empty queue alone would also be true while the last box is still on screen.
                return app().competition.pending_competition_notifications.empty() &&
                       !app().competition.competition_notification_popup_active;
            },
            10000);
    }
    ordered_json tracked() { return app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"]; }
    // The checks and board loads a finish started have ended, their own finishes run: a check
    // asked for now is not skipped for one still under way.
    void quiet() {
        // A worker's finish runs during the pumping and may start another worker or check. So each
        // pass waits, pumps, and then looks again; it returns only when nothing new was started,
        // and gives up after 50 passes.
        for (int pass = 0; pass < 50; ++pass) {
            ASSERT_TRUE(quelvar::testing::wait_for_workers());
            pump_events(120);
            if (quelvar::app::running_worker_count() == 0 &&
                !app().competition.competition_notification_check_in_progress) {
                return;
            }
        }
        FAIL() << "the checks never came to rest";
    }

    // Declared before the rig, which takes its address from it. Members are destroyed in reverse
    // order, so the server also outlives the client that talks to it.
    StandInBackend backend;
    ClientRig rig{backend.url()};
    // The channel that submissions are sent and recorded under. The program holds its own copy in
    // primary_competition_channel_id, so a test that changes one must change the other.
    std::string channel = "UCme";
    int videos = 0;
    LogCapture log;
    std::function<void(quelvar::ui::MessageDialog&)> while_open;
    // Last, so that the checks still running end before the rest goes.
    quelvar::testing::WorkersSettled workers_settled;
};

// Each row moderates a fresh submission and gives the expected box text and the expected entries
// in the saved career. The rows share one running program, so what earlier rows told is still
// recorded when later ones are checked.
TEST_F(CompetitionNotifyHub, EachModerationBecomesOneBoxClosedByItsButtonAndWhatWasToldIsSaved) {
    const auto display = [this](const char* code) {
        return quelvar::competition::get_competition_reason_display(
            [this](std::string_view key, const std::map<std::string, std::string>& fields) { return app().tr(key, fields); },
            code);
    };
    const std::string cutting = display("cutting_corner");
    const struct {
        const char* what;
        std::function<void(StandInBackend&, const std::string& id)> moderate;
        std::function<std::string()> message;
        std::function<void(const ordered_json& career, const std::string& id)> saved;
        const char* picture;
    } cases[] = {
        {"accepted", [](StandInBackend& b, const std::string& id) { b.accept_submission(id); },
         [&] { return joker_line("competition_notification_accepted"); },
         [](const ordered_json& career, const std::string& id) {
             // Three records have to agree after an acceptance: what was told for this id, the
             // last state told for the preset, and the tracked submission of the mode.
             EXPECT_EQ(career["competition_notified_submissions"][id]["status"], "accepted");
             EXPECT_EQ(career["preset_progress"]["pro"]["last_competition_notified_state"]["status"], "accepted");
             EXPECT_EQ(career["preset_progress"]["pro"]["last_competition_submissions_by_mode"]["joker"]["status"],
                       "accepted");
         },
         "competition_notification_accepted"},
        {"rejected with its reason", [](StandInBackend& b, const std::string& id) { b.reject_submission(id, "cutting_corner"); },
         [&] { return joker_line("competition_notification_rejected") + "\n" +
                      tr("competition_submission_reason", {{"reason", cutting}}); },
         [](const ordered_json& career, const std::string& id) {
             EXPECT_EQ(career["competition_notified_submissions"][id]["status"], "rejected");
             EXPECT_EQ(career["competition_notified_submissions"][id]["reason"], "cutting_corner");
         },
         "competition_notification_rejected"},
        {"a strike on the channel", [](StandInBackend& b, const std::string&) { b.add_strike("UCstrike", "cutting_corner"); },
         [&] { return tr("competition_notification_strike") + "\n" +
                      tr("competition_submission_reason", {{"reason", cutting}}); },
         [](const ordered_json& career, const std::string&) {
             ASSERT_EQ(career["competition_notified_strike_ids"].size(), 1u);
             // rfind with position 0 is a test for a prefix. The rest of the id is given by the
             // backend, so only its start is compared.
             EXPECT_EQ(career["competition_notified_strike_ids"][0].get<std::string>().rfind("strike-", 0), 0u);
         },
         "competition_notification_strike"},
        {"a ban of the channel", [](StandInBackend& b, const std::string&) { b.ban_channel("UCban"); },
         [&] { return tr("competition_notification_ban") + "\n" +
                      tr("competition_submission_reason", {{"reason", display("channel_banned")}}); },
         [](const ordered_json& career, const std::string&) {
             // The key starts with the channel and the reason code. The same code,
             // "channel_banned", gives the reason line of the expected message, though
             // ban_channel() was passed only the channel.
             EXPECT_EQ(career["competition_notified_ban_state"]["notification_key"], "UCban|channel_banned|None");
         },
         "competition_notification_ban"},
    };
    // Matched to the rows of cases by position. The strike and ban rows name their channel again
    // in their moderate step, so a row added, moved or renamed must be changed in both places.
    const std::string channels[] = {"UCaccept", "UCreject", "UCstrike", "UCban"};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        channel = channels[index++];
        app().competition.primary_competition_channel_id = channel;
        const std::string id = submit_and_track();
        c.moderate(backend, id);
        // Boxes are counted per row: after this, size 1 and seen[0] mean the box of this row
        // alone.
        sandbox.boxes.clear();
        while_open = [&](quelvar::ui::MessageDialog& box) {
            if (c.picture) quelvar::testing::save_to_gallery(box, c.picture);
        };
        ASSERT_NO_FATAL_FAILURE(check());
        ASSERT_TRUE(settled()) << log.text();
        ASSERT_EQ(sandbox.boxes.size(), 1u) << sandbox.boxes.text();
        EXPECT_TRUE(sandbox.boxes.seen[0].closed_by_hand);
        EXPECT_EQ(sandbox.boxes.seen[0].title, tr("competition_title"));
        EXPECT_EQ(sandbox.boxes.seen[0].message, c.message());
        // Read back from the career file, not from the program's memory, so this also proves that
        // the telling was saved once the box was closed.
        c.saved(sandbox.saved_career(), id);

        // Looked at again, nothing has moved: no second box.
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_TRUE(settled());
        // A little more pumping gives a late second box the chance to appear before the count is
        // taken.
        pump_events(50);
        EXPECT_EQ(sandbox.boxes.size(), 1u) << sandbox.boxes.text();
    }
    // Each row overwrote the one tracked pro/joker slot, so this reads the submission of the ban
    // row, which was never moderated itself.
    EXPECT_EQ(tracked()["status"], "pending") << "the last cases moderate the channel, not the submission";
}

TEST_F(CompetitionNotifyHub, AHidingAndItsLiftingAreEachToldOnce) {
    const std::string id = submit_and_track();
    // The steps build on one another and must keep this order. Hiding leaves the tracked status at
    // "accepted" and changes only the visibility, while the history entry shows "hidden" as its
    // status and goes back to "accepted" when the hiding is lifted.
    const struct {
        const char* what;
        std::function<void()> moderate;
        const char* message_key;
        const char* visibility;
        const char* history_status;
    } steps[] = {
        {"accepted", [&] { backend.accept_submission(id); }, "competition_notification_accepted", "public", "accepted"},
        // The board no longer lists it: that alone tells the check it was hidden.
        {"hidden", [&] { backend.hide_submission(id, "dead_video"); }, "competition_notification_hidden", "hidden",
         "hidden"},
        {"back on the board", [&] { backend.restore_submission(id); }, "competition_notification_restored", "public",
         "accepted"},
    };
    // Boxes are not cleared between steps, so the expected total grows: 1 after the acceptance, 2
    // after the hiding, 3 after the lifting.
    std::size_t told = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.moderate();
        // Work left from the step before may include a check of its own. If that still ran,
        // check() would be skipped by the guard and fail on its count.
        ASSERT_NO_FATAL_FAILURE(quiet());
        ASSERT_NO_FATAL_FAILURE(check());
        ASSERT_TRUE(settled()) << log.text();
        ASSERT_NO_FATAL_FAILURE(quiet());
        ASSERT_EQ(sandbox.boxes.size(), ++told) << sandbox.boxes.text();
        EXPECT_EQ(sandbox.boxes.seen.back().message, joker_line(step.message_key));
        EXPECT_EQ(tracked()["status"], "accepted");
        EXPECT_EQ(tracked()["leaderboard_visibility"], step.visibility);
        // Index 0 is the entry added by submit_and_track(); the check updates it in place of its
        // old status.
        EXPECT_EQ(sandbox.saved_career()["competition_submission_history"][channel][0]["status"], step.history_status);
        // Looked at again, nothing has moved: no second box.
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_TRUE(settled());
        ASSERT_NO_FATAL_FAILURE(quiet());
        EXPECT_EQ(sandbox.boxes.size(), told) << sandbox.boxes.text();
    }
}

TEST_F(CompetitionNotifyHub, NewsIsQueuedOnceWhileItWaitsAndNotAgainWhileItsBoxIsOpen) {
    // A blocker, so that nothing leaves the queue while the duplicates are counted.
    app().launch.pending_stage_start = true;
    const ordered_json accepted = {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 40}, {"status", "accepted"},
                                   {"submission_key", "s1"}};
    // Neither a different score nor a spelled-out event_type makes it new: an entry without a type
    // counts as "submission". Three entries go in, one is queued and two are logged as duplicates.
    ordered_json rescored = accepted;
    rescored["score"] = 41;
    ordered_json typed = accepted;
    typed["event_type"] = "submission";
    app().queue_competition_notifications(ordered_json::array({accepted, rescored}));
    app().queue_competition_notifications(ordered_json::array({typed}));
    EXPECT_EQ(app().competition.pending_competition_notifications.size(), 1u);
    EXPECT_EQ(log.count("Competition notifications queue: duplicate skipped event_type=submission | preset=pro | "
                        "mode=joker | status=accepted"),
              2u)
        << log.text();
    // Emptied by hand before the blocker is lifted. Otherwise the news of the first part would
    // open a box of its own and spoil the count of one at the end.
    app().competition.pending_competition_notifications = ordered_json::array();
    app().launch.pending_stage_start = false;

    // The check finds the accepted submission while its box is open: the box's news is not
    // queued a second time behind it.
    const std::string id = submit_and_track();
    backend.accept_submission(id);
    bool checked_while_open = false;
    while_open = [&](quelvar::ui::MessageDialog&) {
        // The hook runs for each box. Without this guard, a wrongly repeated box would start
        // another check from inside itself instead of simply being counted.
        if (checked_while_open) return;
        checked_while_open = true;
        app().check_competition_notifications_for_all_presets();
        EXPECT_TRUE(pump_until([this] { return !app().competition.competition_notification_check_in_progress; }, 30000));
        // The news being shown has already left the queue, so comparing with the queue alone could
        // not recognise it. It must be recognised as the news of the open box.
        EXPECT_TRUE(app().competition.pending_competition_notifications.empty())
            << app().competition.pending_competition_notifications.dump();
    };
    ASSERT_NO_FATAL_FAILURE(check());
    ASSERT_TRUE(settled());
    pump_events(50);
    EXPECT_TRUE(checked_while_open);
    EXPECT_EQ(sandbox.boxes.size(), 1u) << sandbox.boxes.text();
}

TEST_F(CompetitionNotifyHub, ABlockerHoldsTheBoxBackWithOneRetryAndTheOpenBoxHoldsTheNextOne) {
    app().launch.pending_stage_start = true;
    app().tournament.awaiting_race_result = true;
    // The blanks around the id are deliberate: it is stored as "st-1", as the checks at the end of
    // the test show.
    const ordered_json strike = {{"event_type", "strike"}, {"strike_id", " st-1 "}, {"reason", "abuse_ai_bug"}};
    // The moderator's note is shown as written, markup characters and all.
    const ordered_json ban = {{"event_type", "ban"}, {"notification_key", "UCme|x|None"}, {"reason", "x"},
                              {"reason_note", "<b>late</b> & twice"}};
    app().queue_competition_notifications(ordered_json::array({strike, ban}));
    for (int i = 0; i < 3; ++i) app().flush_competition_notifications_if_safe();
    // Three flushes give three lines, with both blockers named in this order. Neither entry has
    // left the queue, so its size stays 2.
    EXPECT_EQ(log.count("Competition notifications flush: postponed | blockers=pending_stage_start, "
                        "awaiting_race_result | queue_size=2"),
              3u)
        << log.text();
    EXPECT_TRUE(app().competition.competition_notification_retry_scheduled);
    // The next tick could come a second after the first at the earliest.
    ASSERT_TRUE(pump_until([this] { return log.contains("Competition notifications flush: retry tick"); }, 5000));
    EXPECT_EQ(log.count("Competition notifications flush: retry tick"), 1u) << "one timer, however often it was asked";
    EXPECT_TRUE(sandbox.boxes.empty());

    // Inside the first box's own loop, a flush finds the box service and the box itself.
    std::vector<std::string> seen_while_open;
    while_open = [&](quelvar::ui::MessageDialog&) {
        app().flush_competition_notifications_if_safe();
        // Read straight after the flush, since the last log line is taken to be the flush's own.
        seen_while_open.push_back(log.texts().back());
    };
    // No flush is asked for after the blockers are lifted, so the retry timer alone has to bring
    // the boxes on.
    app().launch.pending_stage_start = false;
    app().tournament.awaiting_race_result = false;
    ASSERT_TRUE(pump_until([this] { return sandbox.boxes.size() == 2; }, 5000)) << log.text();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(seen_while_open.empty());
    // The strike has left the queue for its box and only the ban waits, hence size 1. The open box
    // is itself the blocker now, under two names.
    EXPECT_EQ(seen_while_open[0],
              "Competition notifications flush: postponed | blockers=dialog_active, popup_active | queue_size=1");
    // "x" has no text of its own and is shown as it is. The box has three lines: the ban, the
    // reason and the note.
    EXPECT_EQ(sandbox.boxes.seen[1].message, tr("competition_notification_ban") + "\n" +
                                                 tr("competition_submission_reason", {{"reason", "x"}}) + "\n" +
                                                 tr("competition_submission_reason_note", {{"note", "<b>late</b> & twice"}}));
    EXPECT_EQ(app().competition.competition_notified_strike_ids, ordered_json({"st-1"}));
    EXPECT_EQ(app().competition.competition_notified_ban_state["notification_key"], "UCme|x|None");
    EXPECT_EQ(app().competition.competition_notified_ban_state["reason_note"], "<b>late</b> & twice");
    EXPECT_EQ(sandbox.saved_career()["competition_notified_strike_ids"], ordered_json({"st-1"}));
}

TEST_F(CompetitionNotifyHub, TheCompetitionBoxFollowsTheAchievementPopupsOnceTheirQueueIsDrained) {
    // Waiting without a flush of its own: only the achievements' hand-over can bring it on.
    app().competition.pending_competition_notifications = ordered_json::array(
        {{{"event_type", "strike"}, {"strike_id", "st-9"}, {"reason", "cutting_corner"}}});
    // The strike was waiting first, yet the achievement's box has to come first. With no blocker
    // set, the test only pumps and both boxes open in turn.
    app().queue_achievement_notifications({{{"achievement_id", "gambler"}, {"title", "Gambler"}, {"stars", 1}}});
    ASSERT_TRUE(pump_until([this] { return sandbox.boxes.size() == 2; }, 5000)) << sandbox.boxes.text();
    EXPECT_EQ(sandbox.boxes.seen[0].title, tr("achievement_received_title"));
    EXPECT_EQ(sandbox.boxes.seen[1].title, tr("competition_title"));
    EXPECT_TRUE(settled());
    EXPECT_EQ(app().competition.competition_notified_strike_ids, ordered_json({"st-9"}));
}

TEST_F(CompetitionNotifyHub, ACheckWhoseGatheringThrowsFreesItsGuard) {
    submit_and_track();
    ThrowingTransport throwing;
    app().competition.competition_backend_client->transport = &throwing;
    // check() waits for the guard to be lowered, so a guard left standing after the exception
    // would show here as a timeout.
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_TRUE(log.contains("Competition notifications check: gathering failed | error=rows that are not records"));
    app().competition.competition_backend_client = rig.client;
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(log.count("Competition notifications check: skipped because a check is already in progress"), 0u);
}

TEST_F(CompetitionNotifyHub, NewsLostWithTheProgramIsToldAfterTheRestart) {
    const std::string id = submit_and_track();
    backend.accept_submission(id);
    app().launch.pending_stage_start = true;  // the box waits, and the program closes
    // The change is found and saved and its news queued, but the blocker keeps the box shut, so
    // nothing is recorded as told.
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(tracked()["status"], "accepted");
    EXPECT_EQ(app().competition.pending_competition_notifications.size(), 1u);
    EXPECT_TRUE(sandbox.boxes.empty());

    // The new hub reads the saved career. The queue lived only in the old one, and so did the
    // blocker.
    start();
    EXPECT_EQ(tracked()["status"], "accepted") << "the change itself was saved";
    // The tracked status already equals the backend's, so no change is left to notice. The news
    // has to come from the missing record that this id was told, which is there once the box has
    // been closed.
    ASSERT_NO_FATAL_FAILURE(check());
    ASSERT_TRUE(settled());
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_EQ(sandbox.boxes.seen[0].message, joker_line("competition_notification_accepted"));
    EXPECT_EQ(sandbox.saved_career()["competition_notified_submissions"][id]["status"], "accepted");
}

TEST_F(CompetitionNotifyHub, ARestoreRequestReachesTheBackendOnceItsButtonDisabledUntilTheAnswer) {
    const std::string id = submit_and_track();
    backend.accept_submission(id);
    backend.hide_submission(id, "dead_video");
    QWidget row;
    auto* layout = new QVBoxLayout(&row);
    auto* button = new QPushButton(QString::fromStdString(tr("competition_restore_request")), &row);
    auto* status = new QLabel(&row);
    layout->addWidget(button);
    layout->addWidget(status);
    std::vector<bool> finishes;
    QObject::connect(button, &QPushButton::clicked, [&] {
        // The blanks around the id must be removed before it is used: the request below is kept
        // under the bare id.
        app().request_competition_restore({{"id", " " + id + " "}}, button, status,
                                          [&finishes](bool open) { finishes.push_back(open); });
    });
    row.show();
    QTest::mouseClick(button, Qt::LeftButton);
    // Already disabled when the click returns, before any events are pumped for the answer.
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);  // disabled: a second click sends nothing
    ASSERT_TRUE(pump_until([&] { return sandbox.boxes.size() == 1; }, 30000));
    EXPECT_EQ(backend.requests_to(kRestore).size(), 1u);
    EXPECT_EQ(sandbox.boxes.seen[0].line(), tr("competition_history_title") + " | " + tr("competition_restore_request_sent"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text().toStdString(), tr("competition_restore_requested"));
    EXPECT_EQ(status->text().toStdString(), tr("competition_restore_requested"));
    // The callback gets true when a request is open at the backend, and false when it was refused,
    // as the next test shows.
    EXPECT_EQ(finishes, std::vector<bool>{true});
    EXPECT_EQ(app().get_competition_restore_request(id), ordered_json({{"status", "pending"}}));

    // Asked again (another window): the backend's open request is kept, the button stays off.
    button->setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return sandbox.boxes.size() == 2; }, 30000));
    EXPECT_EQ(sandbox.boxes.seen[1].message, tr("competition_restore_request_duplicate"));
    EXPECT_FALSE(button->isEnabled());
    // A duplicate also counts as open, so the callback gets true a second time.
    EXPECT_EQ(finishes, (std::vector<bool>{true, true}));
    // The record kept after the first answer held only the status. After the duplicate it also
    // names the channel that asked.
    EXPECT_EQ(app().get_competition_restore_request(id)["requester_youtube_channel_id"], channel);
}

TEST_F(CompetitionNotifyHub, ARefusedRestoreRequestShowsItsReasonAndGivesTheButtonBack) {
    const std::string visible = submit_and_track();
    backend.accept_submission(visible);
    // The sent column separates the two kinds of refusal. The first three rows reach the backend,
    // which refuses them; a blank id or an empty channel is stopped in the program, and no request
    // goes out.
    const struct {
        const char* what;
        ordered_json record;
        std::string channel_id;
        const char* title_key;
        const char* message_key;
        bool sent;
    } cases[] = {
        {"not hidden", {{"id", visible}}, "UCme", "competition_history_title", "competition_restore_request_not_hidden",
         true},
        {"another channel's result", {{"id", visible}}, "UCother", "competition_history_title",
         "competition_restore_request_wrong_channel", true},
        {"gone from the server", {{"id", "sub-404"}}, "UCme", "competition_history_title",
         "competition_restore_request_submission_missing", true},
        {"no id", {{"id", "  "}}, "UCme", "msgbox_error_title", "competition_restore_request_failed", false},
        {"no channel linked", {{"id", visible}}, "", "competition_history_title", "competition_report_need_channel",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().competition.primary_competition_channel_id = c.channel_id;
        backend.clear_requests();
        sandbox.boxes.clear();
        auto row = std::make_unique<QWidget>();
        auto* button = new QPushButton(row.get());
        bool finished = false;
        // No status label is passed here: the label is optional.
        app().request_competition_restore(c.record, button, nullptr, [&finished](bool open) {
            EXPECT_FALSE(open);
            finished = true;
        });
        ASSERT_TRUE(pump_until([&] { return sandbox.boxes.size() == 1; }, 30000));
        // Not pumped for again: the callback has to have run by the time the box is seen.
        EXPECT_TRUE(finished);
        EXPECT_EQ(sandbox.boxes.seen[0].line(), tr(c.title_key) + " | " + tr(c.message_key));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(backend.requests_to(kRestore).size(), c.sent ? 1u : 0u);
        // A refused request must leave no record, or the submission would look as if a request for
        // it were open.
        EXPECT_TRUE(app().competition.competition_restore_requests_by_submission.empty());
    }
    // The window closed while its request was out: the answer still comes, and touches nothing.
    app().competition.primary_competition_channel_id = "UCme";
    auto row = std::make_unique<QWidget>();
    // QPointer becomes null by itself when the button is destroyed, so the last line can prove
    // that the button is gone without touching freed memory.
    QPointer<QPushButton> button = new QPushButton(row.get());
    sandbox.boxes.clear();
    app().request_competition_restore({{"id", visible}}, button, nullptr);
    // Destroys the button with its parent right after the call. No events are pumped in between,
    // so the answer is handled only once the button no longer exists.
    row.reset();
    ASSERT_TRUE(pump_until([&] { return sandbox.boxes.size() == 1; }, 30000));
    EXPECT_TRUE(button.isNull());
}

TEST_F(CompetitionNotifyHub, WithTheCompetitionOnTheStartUpRunsTheCheckByItself) {
    submit_and_track();
    // The reverse of start(): the switch is on before the hub starts, so the start-up itself plans
    // the check.
    quelvar::config::override_competition_enabled_for_test(true);
    sandbox.start_hub();
    // Set before any events are pumped, so the delayed check finds the client and the channel in
    // place.
    app().competition.competition_backend_client = rig.client;
    app().competition.primary_competition_channel_id = channel;
    // Five seconds after the start unless the competition was on show.
    EXPECT_TRUE(pump_until([this] { return log.contains("Competition notifications check: started"); }, 20000));
    EXPECT_TRUE(pump_until([this] { return !app().competition.competition_notification_check_in_progress; }, 30000));
    // Shows that the check went as far as asking the backend and did not merely log its start.
    EXPECT_FALSE(backend.requests_to(kView).empty());
}

}  // namespace test_competition_notify_hub
