// The competition channel and the server access check on the hub: the check runs on a worker
// against the stand-in backend and the submit button follows its answer; an answer overtaken by
// a newer request is dropped; the channel reset asks first (answered by a click) and forgets
// everything tracked for the channel.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "fixtures/app_sandbox.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_access_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

// Typed into the dialog so that a missing address is not what holds the submit button back.
constexpr const char* VIDEO = "https://youtu.be/abcdefghijk";

// A backend answer in which just the permission, the accepted result and the reason vary. The
// channel is never banned here; the tests ban one through the backend instead.
ordered_json access_answer(bool allowed, bool accepted, const std::string& reason = "") {
    return {{"channel_id", "UCme"},      {"server_ok", true},
            {"channel_banned", false},   {"has_accepted_submission", accepted},
            {"has_any_submission", true}, {"competition_submit_allowed", allowed},
            {"reason", reason}};
}

// Holds each exchange until the test lets it go, then sends it for real.
class GatedTransport final : public quelvar::competition::HttpTransport {
public:
    // Runs on the worker that makes the request and blocks it there, while the test's thread goes
    // on pumping events.
    quelvar::competition::HttpExchange send(const quelvar::competition::HttpRequest& request, double timeout,
                                            std::size_t max_body_bytes) override {
        {
            std::unique_lock lock(mutex_);
            // The condition is checked before waiting and after each wake-up, so a request that
            // arrives after open() goes straight through. The lock is released before the real
            // exchange starts.
            opened_.wait(lock, [this] { return open_; });
        }
        quelvar::competition::HttpExchange exchange =
            quelvar::competition::curl_transport().send(request, timeout, max_body_bytes);
        // Set once the answer is here but before the hub gets it. A test that waits for finished()
        // therefore still has to pump events before it looks at the hub's state.
        finished_ = true;
        return exchange;
    }
    // Opens the gate for good; nothing closes it again.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool finished() const { return finished_; }
    // The wait ends when an exchange has finished, so a gate has to be given to a client whose
    // request really goes through it.
    ~GatedTransport() override {
        // A worker still waiting here must not outlive the gate.
        open();
        while (!finished_) pump_events(10);
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    // Atomic because the test's thread reads it without taking the mutex; open_ is read and
    // written under the mutex.
    std::atomic<bool> finished_ = false;
};

// Starts the hub with the shipped settings and texts and stands in for the submit dialog with a
// bare widget and button, so that the tests see what the access check does to them.
class CompetitionAccessHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }
    quelvar::app::state::Competition& competition() { return app().competition; }
    // To be called again whenever the rig's client has been given another transport, as the test
    // of the overtaken answer does between its two requests.
    void aim_at(const ClientRig& rig) { competition().competition_backend_client = rig.client; }
    // A finished pro tournament of the competition's spin mode that the competition takes, the
    // dialog open with its submit button, and a video address typed in.
    void open_dialog_ready_but_for_the_server() {
        app().set_completed_tournament_for_preset(
            "pro", {{"preset_id", "pro"}, {"mode_id", competition().competition_spin_mode}, {"score", 60},
                    {"time_seconds", 901.5}, {"restarts", 0}, {"finished_at", "2025-03-01T18:00:00"},
                    {"whitelist_mode", "default"}});
        // Without an active result the button would have another reason to stay disabled and would
        // tell nothing about the server. A failure here leaves this helper only, not the test that
        // called it.
        ASSERT_TRUE(app().get_active_competition_result().is_object());
        // On a second call this deletes the previous dialog and, as its child, the previous
        // button, so both pointers in the state are set anew right after.
        dialog = std::make_unique<QWidget>();
        button = new QPushButton("Submit", dialog.get());
        competition().competition_submit_dialog = dialog.get();
        competition().competition_submit_button = button;
        competition().competition_video_url.set(VIDEO);
    }
    // Pumps events until the check is no longer marked as running; false means that the time ran
    // out.
    bool finished_checking() {
        return pump_until([this] { return !competition().competition_submit_server_access_check_in_progress; });
    }

    std::unique_ptr<QWidget> dialog;
    // Owned by `dialog` through Qt's parent link, so it is not deleted separately.
    QPushButton* button = nullptr;
};

TEST_F(CompetitionAccessHub, TheButtonFollowsTheServersAnswer) {
    // `blocker` is the kind expected once the answer is in, empty when nothing blocks; `status` is
    // what the kept state says; `sent_channel` is the id the server must have received.
    struct Case {
        const char* name;
        std::string primary_channel;
        std::function<void(StandInBackend&)> server;
        std::string blocker;
        std::string status;
        std::string sent_channel;
    };
    // Status and blocker are not the same thing: a reason of the server's own, "strike_limit", is
    // kept as the status while the blocker is the general "server_unavailable". A 503 counts as
    // maintenance, a 500 as unavailable. " UCme " has to reach the server without its blanks.
    const Case cases[] = {
        {"allowed, with an accepted result", "UCme",
         [](StandInBackend& b) { b.set_access_answer("UCme", access_answer(true, true)); }, "", "valid", "UCme"},
        {"allowed, nothing accepted yet", " UCme ",
         [](StandInBackend& b) { b.set_access_answer("UCme", access_answer(true, false)); }, "",
         "no_accepted_submission", "UCme"},
        {"banned", "UCme", [](StandInBackend& b) { b.ban_channel("UCme"); }, "channel_banned", "channel_banned",
         "UCme"},
        {"refused for a reason of its own", "UCme",
         [](StandInBackend& b) { b.set_access_answer("UCme", access_answer(false, true, "strike_limit")); },
         "server_unavailable", "strike_limit", "UCme"},
        {"in maintenance", "UCme",
         [](StandInBackend& b) { b.script("POST", kAccess, ScriptedAnswer{503, "", "text/plain"}); },
         "maintenance", "maintenance", "UCme"},
        {"failing", "UCme",
         [](StandInBackend& b) { b.script("POST", kAccess, ScriptedAnswer{500, "boom", "text/plain"}); },
         "server_unavailable", "server_unavailable", "UCme"},
        {"no channel yet: the server still answers for none", "", [](StandInBackend&) {}, "",
         "no_local_competition_user", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A backend for each case, so the requests counted at the end are this case's own.
        StandInBackend backend;
        c.server(backend);
        ClientRig rig(backend.url());
        aim_at(rig);
        open_dialog_ready_but_for_the_server();
        // Clears the previous case's answer, which could otherwise pass for this one's.
        competition().competition_submit_server_access_state = nullptr;
        competition().primary_competition_channel_id =
            c.primary_channel.empty() ? std::nullopt : std::optional<std::string>(c.primary_channel);

        app().request_competition_submit_server_access_check();
        // No events have been pumped since the request, so this is the state the request itself
        // sets: the button is disabled before any answer can arrive.
        EXPECT_EQ(app().get_competition_submit_server_blocker().kind, "checking");
        EXPECT_FALSE(button->isEnabled());
        ASSERT_TRUE(finished_checking());

        EXPECT_EQ(app().get_competition_submit_server_blocker().kind, c.blocker);
        EXPECT_EQ(competition().competition_submit_server_access_state.value("status", ""), c.status);
        // The button is enabled exactly when no blocker is left. Having no accepted submission, or
        // no channel yet, does not block.
        EXPECT_EQ(button->isEnabled(), c.blocker.empty());
        const auto sent = backend.requests_to(kAccess);
        ASSERT_EQ(sent.size(), 1u);
        // The fallback "?" tells a body without the key from one that sends an empty id, which is
        // what the last case expects.
        EXPECT_EQ(ordered_json::parse(sent[0].body).value("p_youtube_channel_id", "?"), c.sent_channel);
    }
}

TEST_F(CompetitionAccessHub, AnAnswerOvertakenByANewerRequestChangesNothing) {
    struct Case {
        const char* name;
        bool older_answers_first;
    };
    // Both orders matter: an older answer may come while the newer check still runs, or after the
    // newer answer has been taken.
    for (const Case c : {Case{"the older answer comes first", true}, Case{"the older answer comes last", false}}) {
        SCOPED_TRACE(c.name);
        StandInBackend backend;
        // The two answers contradict each other, valid against banned, so the final state shows
        // which of them was taken.
        backend.set_access_answer("UColder", access_answer(true, true));
        backend.ban_channel("UCnewer");
        ClientRig rig(backend.url());
        // Declared after the backend and the rig, the gates are destroyed first. If the test stops
        // early, their destructors let the held requests finish while the backend is still there
        // to answer.
        GatedTransport older_gate;
        GatedTransport newer_gate;
        open_dialog_ready_but_for_the_server();

        // The transport is changed between the two requests so that each one waits at a gate of
        // its own and the test decides which answer comes first.
        rig.client.transport = &older_gate;
        aim_at(rig);
        app().request_competition_submit_server_access_check("UColder");
        rig.client.transport = &newer_gate;
        aim_at(rig);
        app().request_competition_submit_server_access_check("UCnewer");

        GatedTransport& first = c.older_answers_first ? older_gate : newer_gate;
        GatedTransport& second = c.older_answers_first ? newer_gate : older_gate;
        first.open();
        ASSERT_TRUE(pump_until([&first] { return first.finished(); }));
        // Gives the hub time to receive the finished answer and then take it or drop it.
        pump_events(200);
        // The older answer has arrived and must leave no trace: the check still counts as running,
        // no state is kept, and the button waits for the newer request.
        if (c.older_answers_first) {
            EXPECT_TRUE(competition().competition_submit_server_access_check_in_progress);
            EXPECT_TRUE(competition().competition_submit_server_access_state.is_null());
            EXPECT_EQ(app().get_competition_submit_server_blocker().kind, "checking");
        }
        second.open();
        ASSERT_TRUE(pump_until([&second] { return second.finished(); }));
        ASSERT_TRUE(finished_checking());
        pump_events(200);
        // The same end in both orders: the newer channel's ban stands, whether the older "valid"
        // came before it or after it.
        EXPECT_EQ(competition().competition_submit_server_access_state.value("channel_id", ""), "UCnewer");
        EXPECT_EQ(app().get_competition_submit_server_blocker().kind, "channel_banned");
        EXPECT_FALSE(button->isEnabled());
    }
}

TEST_F(CompetitionAccessHub, AnAnswerAfterTheDialogClosedIsKeptWithoutTouchingTheButton) {
    StandInBackend backend;
    backend.set_access_answer("UCme", access_answer(true, true));
    ClientRig rig(backend.url());
    aim_at(rig);
    open_dialog_ready_but_for_the_server();
    competition().primary_competition_channel_id = "UCme";
    app().request_competition_submit_server_access_check();
    // Just the hub's pointer is cleared. The widget itself lives on in the fixture, so the button
    // can still be looked at afterwards.
    competition().competition_submit_dialog = nullptr;  // closed while the check runs
    ASSERT_TRUE(finished_checking());
    EXPECT_EQ(competition().competition_submit_server_access_state.value("status", ""), "valid");
    // The request disabled the button, and the answer would allow submitting; it stays disabled
    // because the hub no longer has a dialog to update.
    EXPECT_FALSE(button->isEnabled());
}

// This check returns the state itself, so no events are pumped; the count of requests shows
// whether the server was asked at all.
TEST_F(CompetitionAccessHub, TheBlockingCheckAsksTheServerOnlyForAChannel) {
    StandInBackend backend;
    backend.set_access_answer("UCme", access_answer(true, true));
    ClientRig rig(backend.url());
    aim_at(rig);
    // An empty `given` means the primary channel. Three blanks count as a channel given and come
    // to nothing once trimmed, so they lead to no request, although a primary channel is set.
    const struct {
        const char* name;
        std::optional<std::string> primary;
        std::string given;
        std::string status;
        std::size_t requests;
    } cases[] = {
        {"no channel at all", std::nullopt, "", "no_local_competition_user", 0},
        {"blanks given do not fall back to the primary channel", "UCme", "   ", "no_local_competition_user", 0},
        {"the primary channel", " UCme ", "", "valid", 1},
        {"a given channel", std::nullopt, "UCme", "valid", 1},
    };
    for (const auto& c : cases) {
        // One backend serves all the cases, so earlier requests have to be cleared before
        // counting.
        backend.clear_requests();
        competition().primary_competition_channel_id = c.primary;
        const ordered_json state = app().check_competition_user_server_access(c.given);
        EXPECT_EQ(state.value("status", ""), c.status) << c.name;
        EXPECT_EQ(backend.requests_to(kAccess).size(), c.requests) << c.name;
    }
}

// Adds a tracked channel and a way to click the real boxes to the access fixture, for the three
// outcomes of a reset: no channel, No and Yes.
class CompetitionChannelReset : public CompetitionAccessHub {
protected:
    // Answers the boxes by a click on their button of that text.
    // The first box handed over is pictured as `picture` when one is named.
    void click_on_box(const QString& label, std::string picture = {}) {
        // The lambda holds its own copy of `picture` and is mutable so that it can clear it after
        // the first box. Later boxes are clicked without overwriting that picture.
        sandbox.boxes.hand_to = [label, picture](quelvar::ui::MessageDialog& box) mutable {
            if (!picture.empty()) {
                quelvar::testing::save_to_gallery(box, picture);
                picture.clear();
            }
            for (QPushButton* b : box.button_widgets()) {
                // Matches the text on the button, so a box without such a button is left
                // unanswered by this handler.
                if (b->text() == label) QTest::mouseClick(b, Qt::LeftButton);
            }
        };
    }
    // Fills what the reset has to clear, in the state and in the saved career, so that an empty
    // value afterwards is the reset's work. The final save gives the tests a career on disk to
    // compare with.
    void track_a_channel() {
        app().set_primary_competition_channel("UCme", "<b>My</b> Channel");
        const ordered_json record = {{"id", "s1"}, {"result", {{"mode_id", "joker"}}}, {"youtube_channel_id", "UCme"}};
        for (const char* preset : {"beginner", "pro"}) {
            app().set_last_competition_submission_for_preset(preset, record);
            app().set_last_competition_submissions_by_mode_for_preset(preset, {{"joker", record}});
            app().set_last_competition_notified_state_for_preset(preset, {{"status", "pending"}});
        }
        app().append_competition_submission_history("UCme", {{"submission_id", "s1"}});
        // A second channel's history, to show that the reset empties the whole history and not
        // just the part under UCme.
        app().append_competition_submission_history("UCother", {{"submission_id", "s9"}});
        competition().competition_notified_submissions = {{"s1", {{"status", "pending"}}}};
        competition().competition_notified_strike_ids = {"k1"};
        competition().competition_notified_ban_state = {{"notification_key", "b"}};
        competition().competition_hidden_submissions = {"s1"};
        competition().competition_restore_requests_by_submission = {{"s1", "pending"}};
        competition().competition_leaderboard_cache->put(quelvar::competition::LeaderboardKey{"pro", "joker"}, {{"fetched_at", 1.0}});
        // This queue is filled to show that it survives the reset.
        competition().pending_competition_notifications = {{{"preset_id", "pro"}}};
        app().save_tournament();
    }
};

TEST_F(CompetitionChannelReset, WithoutAChannelItOnlyTells) {
    // The save counter shows a save even when the file's content would come out the same.
    const std::int64_t saves = app().progress.save_seq;
    click_on_box("OK", "competition_reset_channel_none");
    app().reset_primary_competition_channel();
    sandbox.boxes.hand_to = {};
    EXPECT_EQ(boxes(), (std::vector<std::string>{app().tr("competition_title") + " | " +
                                                 app().tr("competition_reset_channel_none")}));
    EXPECT_EQ(app().progress.save_seq, saves);
}

TEST_F(CompetitionChannelReset, NoKeepsEverything) {
    track_a_channel();
    // Taken after track_a_channel() has saved, so the comparison at the end covers everything
    // tracked.
    const ordered_json before = sandbox.saved_career();
    const std::int64_t saves = app().progress.save_seq;
    click_on_box("No", "competition_reset_channel_confirm");
    app().reset_primary_competition_channel();
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    // The answer has to come from the click on the box's own button.
    EXPECT_TRUE(sandbox.boxes.seen[0].closed_by_hand);
    // The channel's own title shows as typed, markup-like characters included.
    EXPECT_NE(sandbox.boxes.seen[0].message.find("\u201c<b>My</b> Channel\u201d"), std::string::npos)
        << sandbox.boxes.seen[0].message;
    EXPECT_EQ(app().get_primary_competition_channel(),
              (std::pair<std::string, std::string>{"UCme", "<b>My</b> Channel"}));
    EXPECT_EQ(app().progress.save_seq, saves);
    EXPECT_EQ(sandbox.saved_career(), before);
}

TEST_F(CompetitionChannelReset, YesForgetsTheChannelAndEverythingTrackedThenSavesOnce) {
    track_a_channel();
    const std::int64_t saves = app().progress.save_seq;
    click_on_box("Yes");
    // The handler clicks "Yes", which the closing notice does not offer. The box on show is
    // already counted, so at a count of 2 the handler is exchanged for one that clicks "OK" and
    // takes the picture.
    sandbox.boxes.on_box = [this](const quelvar::testing::BoxAnswerer::Seen&) {
        // The closing notice comes second: picture it instead of the question.
        if (sandbox.boxes.size() == 2) click_on_box("OK", "competition_reset_channel_done");
    };
    app().reset_primary_competition_channel();
    sandbox.boxes.hand_to = {};
    sandbox.boxes.on_box = {};

    ASSERT_EQ(sandbox.boxes.size(), 2u);
    EXPECT_TRUE(sandbox.boxes.seen[0].closed_by_hand);
    EXPECT_TRUE(sandbox.boxes.seen[1].closed_by_hand);
    EXPECT_EQ(sandbox.boxes.seen[1].line(),
              app().tr("competition_title") + " | " + app().tr("competition_reset_channel_done"));
    // Many fields are cleared, but the career is written once, after the question was answered.
    EXPECT_EQ(app().progress.save_seq, saves + 1);
    EXPECT_EQ(app().get_primary_competition_channel(), (std::pair<std::string, std::string>{}));
    EXPECT_EQ(competition().competition_user_display.get(), app().tr("competition_user_none"));

    // Read back from the saved career, so these checks cover what a later start would find; the
    // checks on competition() cover the state in memory.
    const ordered_json career = sandbox.saved_career();
    // amateur was not tracked and must read the same as the two presets that were.
    for (const char* preset : {"beginner", "amateur", "pro"}) {
        SCOPED_TRACE(preset);
        const ordered_json& record = career["preset_progress"][preset];
        // The keys have to stay in the record with empty values: `record` is const, and operator[]
        // on a const json object requires the key to exist.
        EXPECT_TRUE(record["last_competition_submission"].is_null());
        EXPECT_TRUE(record["last_competition_notified_state"].is_null());
        EXPECT_EQ(record["last_competition_submissions_by_mode"], ordered_json::object());
    }
    EXPECT_TRUE(app().progress.last_competition_submission.is_null());
    EXPECT_EQ(career["competition_submission_history"], ordered_json::object());
    EXPECT_EQ(career["competition_notified_submissions"], ordered_json::object());
    EXPECT_EQ(career["competition_notified_strike_ids"], ordered_json::array());
    EXPECT_TRUE(career["competition_notified_ban_state"].is_null());
    EXPECT_TRUE(career["primary_competition_channel_id"].is_null());
    EXPECT_EQ(competition().competition_hidden_submissions, ordered_json::array());
    EXPECT_EQ(competition().competition_restore_requests_by_submission, ordered_json::object());
    // Cached leaderboards are dropped as well; track_a_channel() had put in the one for pro and
    // joker.
    EXPECT_TRUE(competition().competition_leaderboard_cache->keys().empty());
    // Not the channel's: the queue of notices still to show.
    EXPECT_EQ(competition().pending_competition_notifications.size(), 1u);
}

TEST_F(CompetitionAccessHub, TheUserLineNamesTheChannelAndTheProfileMirrorsIt) {
    // The second case has no title, so the line shows the id in its place.
    const struct {
        std::string id;
        std::string title;
        std::string shown_channel;
    } cases[] = {{"UCme", "My Channel", "My Channel"}, {"UCme", "", "UCme"}};
    for (const auto& c : cases) {
        app().set_primary_competition_channel(c.id, c.title);
        EXPECT_EQ(competition().competition_user_display.get(),
                  app().tr("competition_user_value", {{"channel", c.shown_channel}}));
        EXPECT_EQ(app().get_primary_competition_channel(), (std::pair<std::string, std::string>{c.id, c.title}));
        const ordered_json profile = app().normalize_local_profile(app().data.local_profile);
        EXPECT_EQ(profile.value("youtube_channel_id", "?"), c.id);
        // The profile gets the title as it was set: empty stays empty here, and the id that stands
        // in for it on the user line is not copied into it.
        EXPECT_EQ(profile.value("youtube_channel_title", "?"), c.title);
    }
    // A title kept without an id reads as no channel.
    competition().primary_competition_channel_id.reset();
    // The id decides: without one the title is not handed out either, and both halves of the pair
    // come back empty.
    competition().primary_competition_channel_title = "Left over";
    EXPECT_EQ(app().get_primary_competition_channel(), (std::pair<std::string, std::string>{}));
}

}  // namespace test_competition_access_hub
