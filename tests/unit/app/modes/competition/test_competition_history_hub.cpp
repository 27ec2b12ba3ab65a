// The history window on the hub against the stand-in backend: without a channel a box and
// nothing sent; one window at a time; what the moderators decided reaches the rows, the tracked
// submission (recorded as told, so no box follows) and the career file; a result hidden since the
// last look reads hidden and can be asked back; accepted results past the board's limit are
// looked up instead of hidden; a load that fails or throws still fills the window; a window
// closed during its load changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/screens/competition/competition_history_presenter.h"
#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_history/history_rows.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/theme.h"
#include "unit/app/screens/competition/history_window_driver.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_history_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::StandInBackend;
namespace ch = quelvar::ui::competition_history;
namespace cs = quelvar::app::competition_screen;
namespace comp = quelvar::competition;

// Every request ends with this instead of an answer.
class ThrowingTransport final : public comp::HttpTransport {
public:
    // The parameters stay unnamed because nothing of the request is read. The text thrown here is
    // the one ALoadThatThrowsStillFillsTheWindowWithWhatIsKnown looks for in the log, so the two
    // must change together.
    comp::HttpExchange send(const comp::HttpRequest&, double, std::size_t) override {
        throw std::runtime_error("rows that are not records");
    }
};

// The real transport, except that a look-up of rows by id answers a server error.
class FailingLookupTransport final : public comp::HttpTransport {
public:
    comp::HttpExchange send(const comp::HttpRequest& request, double timeout, std::size_t max_body) override {
        // A look-up is told by its "id=in." filter in the address. Other requests go on with the
        // caller's timeout and size limit unchanged.
        if (request.url.find("id=in.") == std::string::npos)
            return comp::curl_transport().send(request, timeout, max_body);
        comp::HttpExchange failed;
        failed.status = 500;
        failed.body = "lookup_failed";
        return failed;
    }
};

class CompetitionHistoryHub : public HubTest {
protected:
    void SetUp() override {
        // A skip leaves SetUp at this point, yet gtest still runs TearDown, which therefore has to
        // cope with a presenter and a hub that were never made.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json", "achievements.json"});
        // Switched on once the program runs, so that only the test starts checks.
        sandbox.start_hub();
        quelvar::config::override_competition_enabled_for_test(true);
        // The hub shares the rig's client, so a test that swaps the transport through the hub
        // changes it for submit() as well.
        app().competition.competition_backend_client = rig.client;
        // This must be the same id as the fixture's `channel`, under which submit() files its
        // results; a test that changes one has to change the other.
        app().competition.primary_competition_channel_id = channel;
    }
    void TearDown() override {
        // The window goes first, while the hub it works on is still there, and the events pumped
        // next let its closing finish before the hub is reset.
        if (presenter) presenter->close();
        pump_events(10);
        sandbox.hub.reset();
        // The override outlives the fixture's own objects, so it is taken back here or it would
        // carry over into the next test.
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }
    std::string tr(const std::string& key) { return app().tr(key); }
    // Builds the title as a row shows it, from translated parts: "joker", 40 and "accepted" give
    // the texts of spin_mode_joker and competition_submission_status_accepted with "40 pts"
    // between them, parted by " | ".
    std::string title_line(const std::string& mode, int score, const std::string& status) {
        return tr("spin_mode_" + mode) + " | " + std::to_string(score) + " pts | " +
               tr("competition_submission_status_" + status);
    }

    // A joker result of the channel sent to the stand-in, in the history and, with `track`, as
    // the tracked submission of its mode.
    std::string submit(bool track, int score = 40) {
        // The counter gives each result a video of its own (vid1, vid2 and so on), so two results
        // of one test do not share a video.
        const auto sent = submit_result_to_server(rig.client, {{"video_id", "vid" + std::to_string(++videos)},
                                                               {"youtube_channel_id", channel},
                                                               {"preset_id", "pro"},
                                                               {"mode_id", "joker"},
                                                               {"score", score}});
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(sent.success) << sent.error;
        const std::string id = sent.data.value("submission_id", "");
        if (track) {
            // The tracked submission starts as pending and public, the state from which the tests
            // measure what a load changed. Its id goes under "id", while the history entry below
            // keeps it under "submission_id".
            app()._update_tracked_submission_for_preset(
                "pro", "joker",
                {{"id", id},
                 {"result", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", score}}},
                 {"youtube_channel_id", channel},
                 {"status", "pending"},
                 {"leaderboard_visibility", "public"}});
        }
        app().append_competition_submission_history(channel, {{"submission_id", id},
                                                              {"preset_id", "pro"},
                                                              {"mode_id", "joker"},
                                                              {"score", score},
                                                              {"status", "pending"}});
        // Saved before a window opens, so the career file already holds the pending state, and a
        // later difference in it comes from what the test does next.
        app().save_tournament();
        return id;
    }

    // The window opened through the hub and left to fill.
    ch::CompetitionHistoryDialog& open_history() {
        app().open_competition_history_dialog();
        // The window is looked for by name among the root's direct children, and the presenter is
        // then reached from the window.
        presenter = cs::history_presenter_of(
            app().threads.root->findChild<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME, Qt::FindDirectChildrenOnly));
        EXPECT_TRUE(presenter);
        // A reference has to be returned, so ASSERT cannot be used; the exception ends the test's
        // body and gtest reports it as a failure.
        if (!presenter) throw std::runtime_error("no history window");
        EXPECT_TRUE(presenter->dialog()->isVisible());
        // The presenter is tested first on each turn because the window may vanish during the
        // wait; the wait then runs to its 30 seconds and fails instead of reading a destroyed
        // object.
        EXPECT_TRUE(pump_until([this] { return presenter && !presenter->dialog()->is_loading(); }, 30000))
            << "the window stays on its loading line";
        // The reference holds until the window is closed; after close_history() a test has to take
        // the new one from open_history().
        return *presenter->dialog();
    }
    void close_history() {
        ASSERT_TRUE(presenter);
        QTest::mouseClick(presenter->dialog()->close_button(), Qt::LeftButton);
        pump_events(20);
        // The QPointer empties itself when the presenter is destroyed, so null shows that it is
        // really gone and not just hidden. An ASSERT here leaves only this helper, hence the
        // ASSERT_NO_FATAL_FAILURE around its calls.
        ASSERT_TRUE(presenter.isNull()) << "the close button takes the window";
    }
    // The lines the history list reads, top to bottom.
    std::vector<std::string> list_lines(ch::CompetitionHistoryDialog& dialog) {
        return quelvar::testing::history_window::list_lines(dialog);
    }
    // Reads the hub's memory, while saved_history() below reads the career file; a decision has to
    // reach both.
    ordered_json tracked() { return app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"]; }
    ordered_json saved_history() { return sandbox.saved_career()["competition_submission_history"][channel]; }
    // One notification check, to its finish, and the boxes it brought settled.
    void check() {
        app().check_competition_notifications_for_all_presets();
        // Two waits in this order: the check may queue boxes until it finishes, so an empty queue
        // means something only after the flag has dropped.
        ASSERT_TRUE(
            pump_until([this] { return !app().competition.competition_notification_check_in_progress; }, 30000));
        ASSERT_TRUE(pump_until([this] { return app().competition.pending_competition_notifications.empty(); }, 10000));
        pump_events(50);
    }

    // Members are made from top to bottom and destroyed in reverse. The backend stands above the
    // rig because the rig needs its address, and it also outlives the rig.
    StandInBackend backend;
    ClientRig rig{backend.url()};
    // Not constant: the test with many strikes moves on to a second channel, and submit(),
    // title_line's callers and saved_history() work with whatever stands here at the time.
    std::string channel = "UCme";
    int videos = 0;
    LogCapture log;
    QPointer<cs::CompetitionHistoryPresenter> presenter;
    // Last, so that the loads still running end before the rest goes.
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionHistoryHub, WithoutAChannelABoxSaysThereIsNothingAndNothingIsSent) {
    app().competition.primary_competition_channel_id = "";
    // The player reads the box and closes it with its button.
    sandbox.boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
        quelvar::testing::save_to_gallery(box, "competition_history_no_channel");
        // Inside the lambda an ASSERT returns from the lambda alone; the test's body goes on to
        // the wait below, which then fails for want of a box closed by hand.
        ASSERT_TRUE(box.primary_button());
        QTest::mouseClick(box.primary_button(), Qt::LeftButton);
    };
    app().open_competition_history_dialog();
    // The emptiness test comes first so that seen[0] is not read before a box exists.
    ASSERT_TRUE(pump_until([this] { return !boxes().empty() && sandbox.boxes.seen[0].closed_by_hand; }));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{tr("competition_history_title") + " | " + tr("competition_history_empty")});
    EXPECT_EQ(app().threads.root->findChild<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME), nullptr);
    // The list covers the whole test and not just this click, so a request from the hub's start
    // would show here too.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CompetitionHistoryHub, OneWindowAtATimeEachOpeningLoadsAgain) {
    ch::CompetitionHistoryDialog& first = open_history();
    const std::size_t asked = backend.requests_to("/rest/v1/competition_leaderboard_view").size();
    // One read of the view is the cost of one opening; the later counts are built on this number.
    EXPECT_EQ(asked, 1u);
    app().open_competition_history_dialog();
    pump_events(50);
    EXPECT_EQ(app().threads.root->findChildren<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME).size(), 1);
    // The same presenter still serves the first window, so the second call neither replaced the
    // window nor rebuilt what stands behind it.
    EXPECT_EQ(cs::history_presenter_of(&first), presenter.data());
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_leaderboard_view").size(), asked)
        << "the open one only comes forward";
    ASSERT_NO_FATAL_FAILURE(close_history());
    open_history();
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_leaderboard_view").size(), asked + 1);
    for (const char* list :
         {"/rest/v1/rpc/fetch_channel_rejected_submissions", "/rest/v1/rpc/fetch_channel_restorable_submissions",
          "/rest/v1/rpc/fetch_channel_strikes"}) {
        // Two openings that load, two requests to each list; the call made while the window was
        // open adds none.
        EXPECT_EQ(backend.requests_to(list).size(), 2u) << list;
    }
}

TEST_F(CompetitionHistoryHub, TheModeratorsDecisionsReachTheRowsTheTrackedSubmissionAndTheCareer) {
    // The order matters to the rows: the result sent second, with 31, is expected first in the
    // list and at index 0 of the saved history, the one with 40 after it.
    const std::string tracked_id = submit(true, 40);
    const std::string rejected_id = submit(false, 31);
    backend.accept_submission(tracked_id);
    backend.reject_submission(rejected_id, "cutting_corner");
    ch::CompetitionHistoryDialog& dialog = open_history();
    const std::string reason = app().get_competition_reason_display("cutting_corner");
    // Three lines for two results, because the rejected one carries its reason on a line of its
    // own.
    EXPECT_EQ(list_lines(dialog),
              (std::vector<std::string>{title_line("joker", 31, "rejected"),
                                        app().tr("competition_submission_reason", {{"reason", reason}}),
                                        title_line("joker", 40, "accepted")}));
    EXPECT_EQ(tracked()["status"], "accepted");
    EXPECT_EQ(tracked()["leaderboard_visibility"], "public");
    ordered_json career = sandbox.saved_career();
    EXPECT_EQ(career["competition_submission_history"][channel][0]["status"], "rejected");
    EXPECT_EQ(career["competition_submission_history"][channel][0]["reason_code"], "cutting_corner");
    EXPECT_EQ(career["competition_submission_history"][channel][1]["status"], "accepted");
    EXPECT_EQ(career["competition_notified_submissions"][tracked_id]["status"], "accepted")
        << "what the window showed counts as told";
    EXPECT_EQ(career["preset_progress"]["pro"]["last_competition_submissions_by_mode"]["joker"]["status"], "accepted");
    // The board on show is asked afresh, and a check then finds nothing to tell.
    ASSERT_TRUE(quelvar::testing::wait_for_workers());
    std::size_t board_reads = 0;
    for (const auto& request : backend.requests_to("/rest/v1/competition_leaderboard_view")) {
        // The window's own load and the board read the same path. A filter on one mode marks the
        // board's request, and each match adds one to the count.
        board_reads += request.query.find("mode_id=eq.") != std::string::npos;
    }
    // A lower bound, as the test does not fix how many times the board is read again.
    EXPECT_GE(board_reads, 1u);
    ASSERT_NO_FATAL_FAILURE(check());
    // Both results were decided on the backend, so a check would have news to tell if the window
    // had not recorded it as told.
    EXPECT_TRUE(boxes().empty()) << sandbox.boxes.text();
}

TEST_F(CompetitionHistoryHub, AResultHiddenSinceTheLastLookReadsHiddenAndCanBeAskedBack) {
    const std::string id = submit(true, 40);
    backend.accept_submission(id);
    open_history();
    // The first look settles the result as accepted, so that the hiding below is a change from a
    // known state and not part of the first news.
    ASSERT_EQ(list_lines(*presenter->dialog()), std::vector<std::string>{title_line("joker", 40, "accepted")});
    ASSERT_NO_FATAL_FAILURE(close_history());

    backend.hide_submission(id, "dead_video");
    ch::CompetitionHistoryDialog& dialog = open_history();
    // A hidden row shows the reason's text bare, unlike a rejected one, which wraps it in
    // competition_submission_reason.
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{title_line("joker", 40, "hidden"),
                                                            app().get_competition_reason_display("dead_video")}));
    EXPECT_EQ(saved_history()[0]["status"], "hidden");
    EXPECT_EQ(saved_history()[0]["hidden_reason"], "dead_video");
    // The two records tell hiding differently: the history entry's status becomes "hidden", while
    // the tracked submission stays "accepted" and just its visibility changes.
    EXPECT_EQ(tracked()["status"], "accepted");
    EXPECT_EQ(tracked()["leaderboard_visibility"], "hidden");
    EXPECT_EQ(sandbox.saved_career()["competition_notified_submissions"][id]["status"], "hidden");
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_TRUE(boxes().empty()) << "the window told it already: " << sandbox.boxes.text();

    const auto shown = [&dialog, &id] {
        return dialog.restore_controls(id).value_or(ch::RestoreControlsView{"?", "?", false});
    };
    ASSERT_TRUE(dialog.restore_controls(id));
    EXPECT_TRUE(shown().button_enabled);
    EXPECT_EQ(shown().button_text.toStdString(), tr("competition_restore_request"));
    ASSERT_TRUE(quelvar::testing::history_window::click_restore(dialog, id));
    // Read straight after the click, before the wait for the box, so a second press cannot send
    // the request twice.
    EXPECT_FALSE(shown().button_enabled) << "disabled while the request is on its way";
    ASSERT_TRUE(pump_until([this] { return boxes().size() == 1; }, 30000));
    EXPECT_EQ(boxes()[0], tr("competition_history_title") + " | " + tr("competition_restore_request_sent"));
    EXPECT_FALSE(shown().button_enabled);
    EXPECT_EQ(shown().button_text.toStdString(), tr("competition_restore_requested"));
    EXPECT_EQ(shown().status_text.toStdString(), tr("competition_restore_requested"));
    EXPECT_EQ(backend.requests_to("/functions/v1/submit-competition-restore-request").size(), 1u);
    quelvar::testing::save_to_gallery(dialog, "competition_history_restore_requested");

    // Looked at again, the backend's open request keeps the button off.
    ASSERT_NO_FATAL_FAILURE(close_history());
    // A new window has no memory of the click; the disabled button comes from what the load
    // brought.
    ch::CompetitionHistoryDialog& again = open_history();
    ASSERT_TRUE(again.restore_controls(id));
    EXPECT_FALSE(again.restore_controls(id)->button_enabled);
    EXPECT_EQ(again.restore_controls(id)->status_text.toStdString(), tr("competition_restore_requested"));
}

// A channel with many strikes, Latin or Japanese and Chinese (codes without a translation, shown
// as they are), under a full list of results: the strikes past the window's bound scroll, each
// row whole, and the window ends below its close button.
TEST_F(CompetitionHistoryHub, ManyStrikesScrollUnderAFullListEachWhole) {
    const struct Channel {
        const char* id;
        const char* picture;
        std::vector<std::string> reasons;
    } channels[] = {
        {"UCstruck", "competition_history_%d_strikes", {"cutting_corner", "implausible_physics", "abuse_ai_bug"}},
        {"UCstruck-cjk",
         "competition_history_%d_strikes_cjk",
         {"\u30b3\u30fc\u30ca\u30fc\u30ab\u30c3\u30c8", "\u8fdd\u89c4\u5207\u5f2f\u83b7\u5229"}},
    };
    for (const Channel& struck : channels) {
        channel = struck.id;
        app().competition.primary_competition_channel_id = channel;
        // Eight results, scored 30 to 37, fill the submissions' list to its greatest height, which
        // leaves the strikes the least room.
        for (int i = 0; i < 8; ++i) submit(false, 30 + i);
        int given = 0;
        for (const int strikes : {6, 30}) {
            // `given` carries over between the two rounds: six strikes first, then 24 more to make
            // 30 on the same channel.
            for (; given < strikes; ++given)
                backend.add_strike(channel, struck.reasons[static_cast<std::size_t>(given) % struck.reasons.size()]);
            ch::CompetitionHistoryDialog& dialog = open_history();
            const std::string what = std::string(struck.id) + " with " + std::to_string(strikes) + " strikes";
            ASSERT_EQ(dialog.strike_rows().size(), static_cast<std::size_t>(strikes)) << what;
            EXPECT_EQ(dialog.history_list()->height(), quelvar::ui::theme::scale(ch::LIST_MAX_HEIGHT)) << what;
            EXPECT_TRUE(dialog.strikes_list()->verticalScrollBar()->isVisible()) << what;
            EXPECT_EQ(dialog.height(), quelvar::ui::theme::scale(ch::MAX_HEIGHT)) << what;
            const QRect close(dialog.close_button()->mapTo(&dialog, QPoint(0, 0)), dialog.close_button()->size());
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the 1. A button from 500 with a height of 32 has its bottom at 531, and with
            // the margin of 16 the window must be 548 high at a scale of one.
            EXPECT_EQ(close.bottom() + 1 + quelvar::ui::theme::scale(16), dialog.height()) << what;
            for (std::size_t i = 0; i < dialog.strike_rows().size(); ++i) {
                const ch::StrikeRow* row = dialog.strike_rows()[i];
                // A row squeezed by the layout would be lower than its own size hint, so equality
                // shows that none is cut.
                EXPECT_EQ(row->height(), row->sizeHint().height()) << what << " strike " << i;
                // Reasons were handed out in turn, so with three of them strike 4 has reason 4 % 3
                // = 1, "implausible_physics". This holds only while rows keep the order in which
                // the strikes were given.
                EXPECT_EQ(row->lines().front().toStdString(),
                          app().get_competition_reason_display(struck.reasons[i % struck.reasons.size()]))
                    << what << " strike " << i;
            }
            char picture[64];
            // The picture's name is itself the format, with one %d for the number of strikes, so a
            // new entry in the table needs exactly one. The longest name here has 34 characters
            // and fits the buffer.
            std::snprintf(picture, sizeof picture, struck.picture, strikes);
            quelvar::testing::save_to_gallery(dialog, picture);
            ASSERT_NO_FATAL_FAILURE(close_history());
        }
    }
}

TEST_F(CompetitionHistoryHub, ALongStrikeReasonWrapsInItsRowAndTheWindowKeepsItsWidth) {
    for (int i = 0; i < 3; ++i) submit(false, 30 + i);
    backend.add_strike(channel, "cutting_corner");
    // A reason code with no text of its own, as long as the one that once took a window past the
    // screen: it shows as it is sent.
    std::string reason = "repeated_track_limits_abuse_reported_by_several_drivers";
    while (reason.size() < 392) reason += " on_the_second_stage_of_the_run";
    // The code starts with 55 characters and grows by 31 at a time until it reaches 392, which
    // takes eleven rounds and ends at 396.
    backend.add_strike(channel, reason);
    backend.add_strike(channel, "implausible_physics");
    ch::CompetitionHistoryDialog& dialog = open_history();
    // The list's width plus a margin of 16 on either side: a reason that did not wrap would push
    // the window past this sum.
    EXPECT_EQ(dialog.width(), dialog.history_list()->width() + 2 * quelvar::ui::theme::scale(16))
        << "the window as wide as the submissions' list";
    ASSERT_EQ(dialog.strike_rows().size(), 3u);
    // The long reason lies between two short ones, so index 1 also shows that the rows kept their
    // order.
    const ch::StrikeRow& row = *dialog.strike_rows()[1];
    EXPECT_EQ(row.shown_reason().toStdString(), reason);
    // The row's meta text serves as the measure of a line; more than twice its height means that
    // the reason really wrapped.
    EXPECT_GT(row.reason_rect().height(), 2 * row.meta_rect().height()) << "the reason on lines of its own";
    const QRect close(dialog.close_button()->mapTo(&dialog, QPoint(0, 0)), dialog.close_button()->size());
    EXPECT_TRUE(dialog.rect().contains(close));
    quelvar::testing::save_to_gallery(dialog, "competition_history_long_strike_reason");
}

TEST_F(CompetitionHistoryHub, AcceptedResultsPastTheBoardsLimitAreLookedUpNotHidden) {
    // 205 accepted results of the channel: the board's answer holds the best 200.
    ordered_json history = ordered_json::array();
    for (int i = 0; i < 205; ++i) {
        // Scores run from 10 to 214, so the best 200 are those from 15 up, and the five from 10 to
        // 14 fall outside the board's answer.
        const std::string id = backend.add_accepted_row(
            {{"youtube_channel_id", channel}, {"preset_id", "pro"}, {"mode_id", "triple"}, {"score", 10 + i}});
        history.push_back({{"submission_id", id},
                           {"preset_id", "pro"},
                           {"mode_id", "triple"},
                           {"score", 10 + i},
                           {"status", "accepted"}});
    }
    // Written straight into the hub's memory in place of 205 calls of submit(); the ids are those
    // the backend gave, so a look-up can find them.
    app().competition.competition_submission_history[channel] = history;
    const struct {
        const char* what;
        comp::HttpTransport* transport;
        std::size_t lookups_answered;
    } cases[] = {
        {"looked up", &comp::curl_transport(), 1},
        {"the look-up fails", nullptr, 0},
    };
    // Declared outside the loop because the client keeps a bare pointer to it from one round to
    // the next.
    FailingLookupTransport failing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts start afresh for each case, or the second would include the first one's look-up.
        backend.clear_requests();
        // A null transport in the table stands for the failing one, which is a local object of
        // this test.
        app().competition.competition_backend_client->transport = c.transport ? c.transport : &failing;
        ch::CompetitionHistoryDialog& dialog = open_history();
        std::size_t hidden = 0;
        for (const ordered_json& entry : app().get_competition_submission_history(channel)) {
            hidden += entry["status"] != "accepted";
        }
        // Holds in both cases: a result missing from the board's answer must not be taken for
        // hidden, even when the look-up that would settle it fails.
        EXPECT_EQ(hidden, 0u);
        EXPECT_EQ(dialog.view().rows.size(), 205u);
        const auto views = backend.requests_to("/rest/v1/competition_leaderboard_view");
        std::size_t lookups = 0;
        for (const auto& request : views) lookups += request.query.find("id=in.") != std::string::npos;
        // The failing transport answers before the backend is reached, so its case counts no
        // look-up.
        EXPECT_EQ(lookups, c.lookups_answered) << "the five past the limit, in one request";
        ASSERT_NO_FATAL_FAILURE(close_history());
    }
}

TEST_F(CompetitionHistoryHub, ALoadThatThrowsStillFillsTheWindowWithWhatIsKnown) {
    submit(false, 40);
    ThrowingTransport throwing;
    // Swapped after submit(), which sends through the same client and needs the real transport.
    app().competition.competition_backend_client->transport = &throwing;
    ch::CompetitionHistoryDialog& dialog = open_history();
    pump_events(20);
    EXPECT_EQ(dialog.findChild<QLabel*>(ch::LOADING_LABEL), nullptr) << "no loading line left behind";
    // The row comes from the history the hub keeps itself, so it still reads "pending" with no
    // answer from the backend.
    EXPECT_EQ(list_lines(dialog), std::vector<std::string>{title_line("joker", 40, "pending")});
    ASSERT_TRUE(dialog.findChild<QLabel*>(ch::STRIKES_EMPTY_LABEL));
    // isVisibleTo() asks whether the label would show with its window, so the result does not hang
    // on the window's own state on the screen.
    EXPECT_TRUE(dialog.findChild<QLabel*>(ch::STRIKES_EMPTY_LABEL)->isVisibleTo(&dialog));
    EXPECT_TRUE(log.contains("Competition history load failed | error=rows that are not records")) << log.text();
    EXPECT_TRUE(dialog.close_button()->isVisible());
}

TEST_F(CompetitionHistoryHub, AWindowClosedDuringItsLoadChangesNothing) {
    const std::string id = submit(true, 40);
    // The backend's decision is already there to be fetched; the "pending" checks at the end would
    // prove nothing if there were no news to apply.
    backend.accept_submission(id);
    backend.script("POST", "/rest/v1/rpc/fetch_channel_strikes", {200, "[]", "application/json", 400});
    // Taken after submit() has saved, so the comparison at the end covers the window's doings
    // alone.
    const std::string before = sandbox.career_bytes();
    app().open_competition_history_dialog();
    presenter = cs::history_presenter_of(app().threads.root->findChild<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME));
    ASSERT_TRUE(presenter);
    // The test means something only if the close falls within the load; a load already over would
    // stop it here.
    ASSERT_TRUE(presenter->dialog()->is_loading());
    presenter->dialog()->close();  // the window's own close control
    pump_events(20);
    ASSERT_TRUE(presenter.isNull());
    // The order counts: the workers finish first, then the events pumped below deliver whatever
    // they left for the main thread, and only then are the records compared.
    ASSERT_TRUE(quelvar::testing::wait_for_workers());
    pump_events(50);
    EXPECT_EQ(backend.requests_to("/rest/v1/rpc/fetch_channel_strikes").size(), 1u) << "the load ran to its end";
    EXPECT_EQ(tracked()["status"], "pending");
    EXPECT_EQ(app().get_competition_submission_history(channel)[0]["status"], "pending");
    EXPECT_EQ(sandbox.career_bytes(), before);
}

}  // namespace test_competition_history_hub
