// A submission's second half with the hub, the main window and the stand-in backend running:
// Submit pressed in the dialog goes through the video check, the channel's access check and the
// send, and leaves the tracked record in both slots, the history, what counts as told, one save,
// only the current board cached and its forced reload asked, the dialog closed and the address
// emptied; the stand-in's acceptance then reaches the record through its leaderboard row. Also
// each access answer, the send's refusals, and a pipeline whose access check answers after the
// dialog was closed and opened again. And the dialog as the player reads it: a refusal names the
// draft's place instead of a placeholder, a ban reads in words and keeps Submit off, a dialog
// reopened during a submission says how far it is, and a language change re-texts it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "app/screens/competition/competition_submit_presenter.h"
#include "config/competition_gate.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "services/competition/leaderboard_cache.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_sending_hub {

namespace cs = quelvar::app::competition_submit;
namespace csui = quelvar::ui::competition_submit;
namespace qc = quelvar::competition;
namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::main_window_hub;
using quelvar::testing::ClientRig;
using quelvar::testing::LogCapture;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

// The id in the address and VIDEO_ID must agree, since the backend knows the video by its id.
// CURRENT_BOARD is spelled the way the board keys are written as text and is compared with them
// character by character.
constexpr const char* VIDEO_ID = "dQw4w9WgXcQ";
constexpr const char* VIDEO_URL = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
constexpr const char* CURRENT_BOARD = "('pro', 'joker')";

// The real transport, noting for each request its path and what the draft file held as it went
// out; a request to the held path waits until the test lets it go.
class WatchingTransport final : public qc::HttpTransport {
public:
    // Runs on whichever thread sends the request. Each call is noted first, then possibly held,
    // and passed on to the network with the mutex released.
    qc::HttpExchange send(const qc::HttpRequest& request, double timeout, std::size_t max_body_bytes) override {
        const std::string path = request.url.substr(request.url.find('/', request.url.find("//") + 2));
        {
            std::unique_lock lock(mutex_);
            // The query is cut off for the note, so draft_at() is asked with the bare path. The
            // draft is read at this moment, which shows what was on disk before the request left.
            seen_.push_back({path.substr(0, path.find('?')), quelvar::testing::read_file(draft)});
            if (path == held_) {
                // A hold serves one request. A second one to the same path passes, which the
                // reopening tests need because the new dialog may ask for the channel's access
                // while the pipeline's own check is still held.
                held_.clear();
                waiting_ = true;
                changed_.notify_all();
                // The wait gives up the mutex, so other requests, holding() and release() go on
                // meanwhile.
                changed_.wait(lock, [this] { return !waiting_; });
            }
        }
        return qc::curl_transport().send(request, timeout, max_body_bytes);
    }
    // The next request to `path` waits for release().
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_ = path;
    }
    bool holding() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    // Lets go of a request that is waiting now. A hold that no request has reached yet stays set
    // and will catch the next one to its path.
    void release() {
        std::lock_guard lock(mutex_);
        waiting_ = false;
        changed_.notify_all();
    }
    // What the draft held as the first request to `path` went out.
    std::optional<std::string> draft_at(const std::string& path) {
        // The first match wins, and nullopt means that no request went to the path at all.
        std::lock_guard lock(mutex_);
        for (const auto& [sent, bytes] : seen_) {
            if (sent == path) return bytes;
        }
        return std::nullopt;
    }
    ~WatchingTransport() override { release(); }

    // Not guarded by the mutex, so it is set before the transport is given to a client and left
    // alone from then on.
    fs::path draft;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, std::string>> seen_;
    std::string held_;
    bool waiting_ = false;
};

// A complete answer that lets the channel submit. The refusal cases take it and change single
// fields, so that the changed field is what decides.
ordered_json allowed_answer(const std::string& channel) {
    return {{"channel_id", channel},          {"server_ok", true},
            {"channel_banned", false},        {"has_accepted_submission", true},
            {"has_any_submission", true},     {"competition_submit_allowed", true},
            {"reason", ""}};
}

class CompetitionSendingHub : public MainWindowHub {
protected:
    void SetUp() override {
        quelvar::config::override_competition_enabled_for_test(true);
        MainWindowHub::SetUp();
        // The step for a derived fixture: the sandbox is there but the hub has not started, so
        // files that it should start with can still be written.
        before_start();
        start();
        backend.add_video(VIDEO_ID, {"UCme", "Me", "https://img.example/me.jpg", true, ""});
        // The draft's path comes before the transport goes to the client, and the transport before
        // the client goes to the hub, so no request can find either one unset.
        transport.draft = sandbox.cfg.get_competition_draft_file_path();
        rig.client.transport = &transport;
        app().competition.competition_backend_client = rig.client;
        app().set_completed_tournament_for_preset(
            "pro", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 60}, {"time_seconds", 901.5},
                    {"restarts", 0}, {"finished_at", "2026-03-01T18:00:00"}, {"whitelist_mode", "default"}});
    }
    void TearDown() override {
        // First of all, because a worker still held in the transport could not finish while the
        // hub is being taken down.
        transport.release();
        cs::close_competition_submit_dialog(app());
        pump_events(10);
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

    virtual void before_start() {}

    quelvar::app::state::Competition& competition() { return app().competition; }
    // Boards of the competition preset in the leaderboard cache, by spin mode, and what it holds.
    void cache_boards(const std::vector<std::string>& modes) {
        // Boards without records are enough here, as the test looks only at which keys are left in
        // the cache.
        for (const std::string& mode : modes) {
            competition().competition_leaderboard_cache->put(qc::LeaderboardKey{"pro", mode},
                                                             {{"records", ordered_json::array()}, {"fetched_at", 1.0}});
        }
    }
    std::vector<std::string> cached_boards() {
        std::vector<std::string> keys;
        for (const qc::LeaderboardKey& key : competition().competition_leaderboard_cache->keys())
            keys.push_back(qc::leaderboard_key_text(key.preset_id, key.spin_mode));
        return keys;
    }
    // Null when no dialog is open, and the tests wait for that to learn that a sent submission has
    // closed it.
    csui::CompetitionSubmitDialog* dialog() {
        return dynamic_cast<csui::CompetitionSubmitDialog*>(competition().competition_submit_dialog.data());
    }
    // The dialog open on the hub's own hooks, its own access check answered.
    csui::CompetitionSubmitDialog* open() {
        cs::open_competition_submit_dialog(app(), cs::hub_submit_hooks(app()));
        EXPECT_TRUE(pump_until([this] { return !competition().competition_submit_server_access_check_in_progress; }));
        return dialog();
    }
    // The entry is emptied and typed key by key, so its own handlers see real edits even when the
    // same address was there before.
    void type_address() {
        csui::VideoLinkEntry* entry = dialog()->video_entry();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, VIDEO_URL);
        pump_events(5);
    }
    void press_submit() {
        QPushButton* button = dialog()->submit_button();
        // A failed assertion leaves this helper alone, not the test that called it. The message
        // shows the status line, which says why Submit was off.
        ASSERT_TRUE(button->isEnabled()) << dialog()->status_label()->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        pump_events(5);
    }
    // Gives a text even without a dialog, so that a comparison fails with a readable value instead
    // of following a null pointer.
    std::string dialog_status() { return dialog() ? dialog()->status_label()->text().toStdString() : "<closed>"; }
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) {
        return app().tr(key, fields);
    }
    std::string draft_path() { return sandbox.cfg.get_competition_draft_file_path().string(); }
    bool ended() {
        return pump_until([this] { return !competition().competition_submit_in_progress; });
    }
    // The validated payload the access check starts from, as the video check leaves it.
    ordered_json validated_payload(const ordered_json& channel_id) {
        // The address is set first because the hub builds the payload from its own fields. A null
        // channel leaves the key out, while blanks are kept as they are: two different ways for an
        // answer to name no channel.
        competition().competition_video_url.set(VIDEO_URL);
        ordered_json payload = app().get_competition_payload();
        payload["youtube"] = {{"ok", true}, {"video_id", VIDEO_ID}, {"video_url", VIDEO_URL}};
        if (!channel_id.is_null()) payload["youtube"]["youtube_channel_id"] = channel_id;
        return payload;
    }
    // The access check as the validation's worker runs it, with the flag set as it leaves it.
    void run_access_check(const ordered_json& payload) {
        // The flag is raised by hand, since this path skips the entry point that would do it.
        // ended() then waits for the pipeline to clear it.
        competition().competition_submit_in_progress = true;
        // The step runs on a thread of its own with copies of the payload, the client and the
        // dispatcher. join() blocks the UI thread, so the step may hand work to the dispatcher but
        // not wait for it. That work runs once the caller pumps events.
        std::thread worker([this, payload, client = rig.client, dispatcher = app().threads.ui_dispatch] {
            app()._check_competition_access_and_submit_competition_result_async(payload, client, dispatcher);
        });
        worker.join();
    }

    StandInBackend backend;
    ClientRig rig{backend.url()};
    WatchingTransport transport;
    LogCapture log;
    // Last, so that a sent submission's board reload ends before the transport and the rig go.
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionSendingHub, SubmitInTheDialogIsTrackedToldSavedAndTheBoardReloaded) {
    // Three boards go in, and only the one for the current mode, joker, may be left after the
    // submission.
    cache_boards({"single", "joker", "triple"});
    ASSERT_TRUE(open());
    type_address();
    // Read after the typing, so that the single save expected below belongs to the submission.
    const auto saves = app().progress.save_seq;
    // Set before the press, or the send might already be gone by the time the hold is in place.
    transport.hold(kSubmit);
    press_submit();

    // While the result is on its way the dialog says so and offers no second Submit.
    ASSERT_TRUE(pump_until([this] { return transport.holding(); }));
    pump_events(20);
    EXPECT_EQ(dialog_status(), tr("competition_status_sending"));
    EXPECT_FALSE(dialog()->submit_button()->isEnabled());
    quelvar::testing::save_to_gallery(*dialog(), "competition_submit_sending");
    transport.release();
    ASSERT_TRUE(pump_until([this] { return dialog() == nullptr; })) << dialog_status();
    EXPECT_FALSE(competition().competition_submit_in_progress);

    // Two drafts: the payload as built before the video check, the validated one before the
    // channel's check.
    const auto first = transport.draft_at(kValidate);
    // The draft as it stood when the send left: it already has to hold the validated payload, with
    // the channel in it.
    const auto second = transport.draft_at(kSubmit);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(ordered_json::parse(*first).contains("youtube"));
    EXPECT_EQ(ordered_json::parse(*second)["youtube"]["youtube_channel_id"], "UCme");
    ASSERT_EQ(backend.requests_to(kSubmit).size(), 1u);
    ASSERT_EQ(backend.submissions().size(), 1u);
    // The id is given by the backend, so finding it in the record, the history, the told state and
    // the saved file shows that they all come from this one answer.
    const std::string id = backend.submissions()[0]["id"];

    const ordered_json last = app().get_last_competition_submission_for_preset("pro");
    EXPECT_EQ(last["id"], id);
    EXPECT_EQ(last["status"], "pending");
    EXPECT_EQ(last["youtube_channel_id"], "UCme");
    EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"], last);
    const ordered_json history = app().get_competition_submission_history("UCme");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["submission_id"], id);
    // The objects are compared whole: the three reason fields have to be there as null, not left
    // out.
    const ordered_json told = {{"status", "pending"}, {"reason", nullptr}, {"reason_note", nullptr},
                               {"hidden_reason", nullptr}};
    EXPECT_EQ(competition().competition_notified_submissions[id], told);
    EXPECT_EQ(app().get_last_competition_notified_state_for_preset("pro"), told);
    EXPECT_EQ(app().get_primary_competition_channel().first, "UCme");
    EXPECT_EQ(app().progress.save_seq, saves + 1);
    EXPECT_EQ(sandbox.saved_career()["preset_progress"]["pro"]["last_competition_submission"]["id"], id);
    EXPECT_TRUE(competition().pending_competition_notifications.empty()) << "a pending result is no news";

    EXPECT_EQ(cached_boards(), std::vector<std::string>{CURRENT_BOARD});
    EXPECT_TRUE(competition().competition_force_refresh_at.contains(CURRENT_BOARD));
    EXPECT_EQ(competition().competition_video_url.get(), "");
    EXPECT_EQ(competition().competition_status_main.get(), tr("competition_status_sent", {{"path", draft_path()}}));

    // The moderators accept it; its row on the board makes the tracked record accepted.
    ASSERT_TRUE(backend.accept_submission(id));
    // The test asks for the row itself and hands it to the hub below, so the result does not hang
    // on when the board's own reload comes back.
    const qc::BackendAnswer rows = qc::fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({id}));
    ASSERT_TRUE(rows.success) << rows.error;
    ASSERT_EQ(rows.data.size(), 1u);
    // One row has to change both places, the preset's last submission and the joker slot.
    app().update_last_submission_status_from_record(rows.data[0]);
    EXPECT_EQ(app().get_last_competition_submission_for_preset("pro")["status"], "accepted");
    EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"]["status"], "accepted");
}

TEST_F(CompetitionSendingHub, EachAccessAnswerSendsOrEndsTheSubmission) {
    struct Case {
        const char* name;
        ordered_json channel_id;
        std::function<void(StandInBackend&)> server;
        std::string status_key;
        std::map<std::string, std::string> fields;
        std::string logged;
        bool sent;
    };
    // The one case that sends stands last, because it leaves a tracked submission behind. Both
    // ways of naming no channel end with the validation text, not with one about the server.
    const Case cases[] = {
        {"no channel in the video's answer", nullptr, [](StandInBackend&) {}, "competition_status_validation_failed",
         {{"path", "<draft>"}}, "", false},
        {"a channel of blanks", "  ", [](StandInBackend&) {}, "competition_status_validation_failed",
         {{"path", "<draft>"}}, "", false},
        {"banned", "UCbanned", [](StandInBackend& b) { b.ban_channel("UCbanned"); }, "competition_status_channel_banned",
         {{"reason", tr("competition_submission_reason_channel_banned")}}, "", false},
        {"the check fails", "UCme",
         [](StandInBackend& b) { b.script("POST", kAccess, ScriptedAnswer{500, "boom", "text/plain"}); },
         "competition_status_server_unavailable", {}, "Competition user access check failed: boom", false},
        {"in maintenance", "UCme",
         [](StandInBackend& b) { b.script("POST", kAccess, ScriptedAnswer{503, "", "text/plain"}); },
         "competition_status_maintenance", {}, "Competition user access check failed: ", false},
        {"refused for a reason of its own", "UCme",
         [](StandInBackend& b) {
             // An otherwise good answer that says no for a reason with no text of its own. The
             // player reads that the server is unavailable, and the reason itself goes to the log.
             ordered_json refused = allowed_answer("UCme");
             refused["competition_submit_allowed"] = false;
             refused["reason"] = "strike_limit";
             b.set_access_answer("UCme", refused);
         },
         "competition_status_server_unavailable", {},
         "Competition user access rejected: channel_id=UCme | reason=strike_limit", false},
        {"allowed", "UCme", [](StandInBackend& b) { b.set_access_answer("UCme", allowed_answer("UCme")); },
         "competition_status_sent", {{"path", "<draft>"}}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts from the previous case go first, as a leftover 500 for the access check would
        // decide this one as well. The case then sets up its own answer.
        backend.clear_scripts();
        backend.clear_requests();
        c.server(backend);
        // Past any pause the breaker took after the previous case's failure.
        rig.clock.advance(120);
        ASSERT_TRUE(open());
        const auto saves = app().progress.save_seq;
        const std::size_t sent_before = backend.submissions().size();
        // The log grows over the cases, so its lines are counted before and after; the same holds
        // for the submissions.
        const std::size_t logged_before = c.logged.empty() ? 0 : log.count(c.logged);
        const std::size_t access_lines_before = log.count("Competition user access");
        run_access_check(validated_payload(c.channel_id));
        ASSERT_TRUE(ended());
        pump_events(20);

        std::map<std::string, std::string> fields = c.fields;
        if (fields.count("path")) fields["path"] = draft_path();
        if (c.sent) {
            EXPECT_EQ(dialog(), nullptr) << dialog_status() << "\n" << log.text();
            EXPECT_EQ(competition().competition_status_main.get(), tr(c.status_key, fields));
            EXPECT_EQ(app().progress.save_seq, saves + 1);
        } else {
            // The dialog stays with the address typed; nothing is sent or saved.
            ASSERT_NE(dialog(), nullptr);
            EXPECT_EQ(dialog_status(), tr(c.status_key, fields));
            EXPECT_EQ(competition().competition_video_url.get(), VIDEO_URL);
            EXPECT_EQ(app().progress.save_seq, saves);
        }
        // The difference is checked in the refused cases too: there the backend may not have
        // received anything.
        EXPECT_EQ(backend.submissions().size(), sent_before + (c.sent ? 1 : 0));
        if (!c.logged.empty()) {
            EXPECT_EQ(log.count(c.logged), logged_before + 1) << log.text();
        }
        if (c.name == std::string("banned")) {
            EXPECT_EQ(log.count("Competition user access"), access_lines_before) << "a ban is told, not logged";
            quelvar::testing::save_to_gallery(*dialog(), "competition_submit_channel_banned");
        }
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
}

TEST_F(CompetitionSendingHub, ARefusedSendStoresNothingAndShowsItsText) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string key;
        std::map<std::string, std::string> fields;
    };
    // The second case has two codes in one body, and the ban must win over the rate limit. The
    // path and the lowest score are filled in at run time, since they come from the sandbox and
    // the hub.
    const Case cases[] = {
        {"the video is known already", 409, "COMPETITION_VIDEO_EXISTS", "competition_status_video_exists", {}},
        {"a ban outranks a rate limit", 403, "channel_banned youtube_rate_limited",
         "competition_status_channel_banned", {{"reason", tr("competition_ban_reason_unstated")}}},
        {"too low a score", 422, "competition_score_too_low", "competition_status_score_too_low",
         {{"min_score", "<min>"}, {"score", "60"}}},
        {"maintenance", 503, "", "competition_status_maintenance", {}},
        {"anything else", 500, "internal error", "competition_status_send_failed", {{"path", "<draft>"}}},
    };
    // The access check lets the channel through in all these cases, so each one gets as far as the
    // send.
    backend.set_access_answer("UCme", allowed_answer("UCme"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", kSubmit, ScriptedAnswer{c.status, c.body, "text/plain"});
        rig.clock.advance(120);
        ASSERT_TRUE(open());
        const auto saves = app().progress.save_seq;
        const std::size_t failures = log.count("Competition submission failed: ");
        run_access_check(validated_payload("UCme"));
        // Waiting for a new failure line proves that the send itself was refused. A pipeline that
        // stopped earlier would not write one.
        ASSERT_TRUE(pump_until([&] { return log.count("Competition submission failed: ") > failures; }));
        ASSERT_TRUE(ended());
        pump_events(10);

        std::map<std::string, std::string> fields = c.fields;
        if (fields.count("path")) fields["path"] = draft_path();
        if (fields.count("min_score")) fields["min_score"] = std::to_string(app().get_competition_min_score());
        EXPECT_EQ(dialog_status(), tr(c.key, fields));
        EXPECT_EQ(competition().competition_video_url.get(), VIDEO_URL);
        // A refused send leaves no trace: no tracked record, no history, nothing noted as told and
        // no save. The typed address stays, so the player can try again.
        EXPECT_TRUE(app().get_last_competition_submission_for_preset("pro").is_null());
        EXPECT_TRUE(app().get_competition_submission_history("UCme").empty());
        EXPECT_TRUE(competition().competition_notified_submissions.empty());
        EXPECT_EQ(app().progress.save_seq, saves);
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
}

TEST_F(CompetitionSendingHub, AnAccessAnswerAfterTheDialogWasReopenedStillEndsTheSubmission) {
    backend.set_access_answer("UCme", allowed_answer("UCme"));
    ASSERT_TRUE(open());
    // Set after the dialog's own opening check has been answered, so the request that gets caught
    // is the pipeline's.
    transport.hold(kAccess);
    competition().competition_submit_in_progress = true;
    // Not joined at once as in run_access_check(): the worker stays held while this thread goes on
    // closing and opening the dialog.
    std::thread worker([this, payload = validated_payload("UCme"), client = rig.client,
                        dispatcher = app().threads.ui_dispatch] {
        app()._check_competition_access_and_submit_competition_result_async(payload, client, dispatcher);
    });
    ASSERT_TRUE(pump_until([this] { return transport.holding(); }));

    // Closed and opened again while the check is out: the new opening asks on its own and,
    // the submission still running, offers no Submit.
    cs::close_competition_submit_dialog(app());
    pump_events(10);
    // The hold was used up by the pipeline's request, so a check made by this opening gets its
    // answer although the first is still waiting.
    ASSERT_TRUE(open());
    EXPECT_TRUE(competition().competition_submit_in_progress);
    EXPECT_FALSE(dialog()->submit_button()->isEnabled());

    // Has to come before the join, which would otherwise wait for a worker that nobody lets go.
    transport.release();
    worker.join();
    ASSERT_TRUE(pump_until([this] { return dialog() == nullptr; })) << dialog_status();
    EXPECT_FALSE(competition().competition_submit_in_progress);
    // Two dialogs were open in the course of one submission, and still the result goes out once.
    EXPECT_EQ(backend.requests_to(kSubmit).size(), 1u);
    EXPECT_EQ(app().get_last_competition_submission_for_preset("pro")["status"], "pending");
    EXPECT_EQ(competition().competition_status_main.get(), tr("competition_status_sent", {{"path", draft_path()}}));
}


// The dialog as the player reads it: the same rig, with a second language on offer.
class CompetitionFault : public CompetitionSendingHub {
protected:
    // Adds a short German set to the shipped texts and leaves the other languages as they are. It
    // is written before the hub starts, so the language is on offer from the beginning.
    void before_start() override {
        ordered_json texts = *quelvar::values::read_json_file(
            fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json", quelvar::values::Bom::Allow);
        texts["de"] = {{"competition_submit", "Einreichen"},
                       {"competition_video_url", "Video-Link"},
                       {"btn_close", "Schließen"},
                       {"competition_status_missing_video", "Füge den Link des Videos ein."}};
        sandbox.write_localization(texts.dump());
    }
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        pump_events(5);
    }
};

TEST_F(CompetitionFault, AVideoWithoutAChannelNamesWhereTheDataWasSaved) {
    // The validation answer named no channel, or only blanks.
    for (const ordered_json& channel : {ordered_json(), ordered_json("   ")}) {
        SCOPED_TRACE(channel.dump());
        ASSERT_TRUE(open());
        run_access_check(validated_payload(channel));
        ASSERT_TRUE(ended());
        pump_events(20);
        // Spelled out instead of asked from tr(): with tr() on both sides, a placeholder left
        // unfilled would look the same in each and go unnoticed.
        EXPECT_EQ(dialog_status(), "The video could not be checked. Your submission data is saved in " + draft_path() + ".");
        EXPECT_EQ(dialog_status().find('{'), std::string::npos);
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
}

TEST_F(CompetitionFault, ABanReadsInWordsAndKeepsSubmitOff) {
    struct Case {
        const char* name;
        const char* channel;
        std::function<void(StandInBackend&)> server;
        std::string shown;
    };
    // Starts from an answer that allows the submission and sets only the ban and its reason. The
    // lambda lives as long as the table, whose cases refer to it.
    const auto banned_for = [](const std::string& channel, const ordered_json& reason) {
        ordered_json banned = allowed_answer(channel);
        banned["channel_banned"] = true;
        banned["reason"] = reason;
        return banned;
    };
    // Each case has a channel of its own, so that a ban set on the backend for one does not decide
    // the next. The full sentences are written out to show that no raw reason code reaches the
    // player.
    const Case cases[] = {
        {"the access answer names the ban itself", "UCban1", [](StandInBackend& b) { b.ban_channel("UCban1"); },
         "This channel is banned from the competition. Reason: Decision of the moderators."},
        {"a moderation reason", "UCban2",
         [&](StandInBackend& b) { b.set_access_answer("UCban2", banned_for("UCban2", "cutting_corner")); },
         "This channel is banned from the competition. Reason: Cutting corners."},
        {"no reason at all", "UCban3", [&](StandInBackend& b) { b.set_access_answer("UCban3", banned_for("UCban3", "")); },
         "This channel is banned from the competition. Reason: not given."},
        {"the send is refused for a ban the check did not know of", "UCban4",
         [](StandInBackend& b) {
             // The check lets the channel pass and the send then refuses it, so the dialog can
             // learn of the ban from the send's answer alone.
             b.set_access_answer("UCban4", allowed_answer("UCban4"));
             b.script("POST", kSubmit, ScriptedAnswer{403, "channel_banned", "text/plain"});
         },
         "This channel is banned from the competition. Reason: not given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clear_scripts();
        c.server(backend);
        rig.clock.advance(120);
        ASSERT_TRUE(open());
        competition().competition_video_url.set(VIDEO_URL);
        pump_events(5);
        // Submit has to be on before the check; only then does finding it off afterwards say
        // something about the ban.
        ASSERT_TRUE(dialog()->submit_button()->isEnabled()) << dialog_status();
        run_access_check(validated_payload(c.channel));
        ASSERT_TRUE(ended());
        pump_events(20);
        EXPECT_EQ(dialog_status(), c.shown);
        EXPECT_FALSE(dialog()->submit_button()->isEnabled()) << "the channel is still banned";
        // Typing the address again is no way round it.
        type_address();
        EXPECT_FALSE(dialog()->submit_button()->isEnabled());
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
}

TEST_F(CompetitionFault, ADialogReopenedDuringASubmissionSaysHowFarItIs) {
    // The three requests in the order in which a submission makes them, each with the text that
    // belongs to the wait for it.
    const struct {
        const char* held;
        const char* shown;
    } cases[] = {
        {kValidate, "competition_status_validating_video"},
        {kAccess, "competition_status_checking_server"},
        {kSubmit, "competition_status_sending"},
    };
    backend.set_access_answer("UCme", allowed_answer("UCme"));
    // Each send fails once it is let go, so that the next case still has a result to submit.
    backend.script("POST", kSubmit, ScriptedAnswer{500, "boom", "text/plain"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        rig.clock.advance(120);  // past any pause the breaker took after the last failure
        ASSERT_TRUE(open());
        type_address();
        // Set after the dialog is open and its own check answered, so in the access case the
        // pipeline's request is the one that is held.
        transport.hold(c.held);
        ASSERT_TRUE(dialog()->submit_button()->isEnabled()) << dialog_status();
        press(dialog()->submit_button());
        ASSERT_TRUE(pump_until([this] { return transport.holding(); }));
        press(dialog()->close_button());
        ASSERT_TRUE(pump_until([this] { return dialog() == nullptr; }));

        // The new dialog has seen none of the earlier steps, so it must take both its text and the
        // disabled button from the submission that is still running.
        ASSERT_TRUE(open());
        pump_events(20);
        EXPECT_EQ(dialog_status(), app().tr(c.shown));
        EXPECT_FALSE(dialog()->submit_button()->isEnabled());
        if (std::string(c.held) == kSubmit) quelvar::testing::save_to_gallery(*dialog(), "competition_submit_reopened_sending");
        transport.release();
        // The send fails here by its script, and in the first two cases the pipeline runs on to
        // that same failure after the release. No case leaves a sent result behind.
        ASSERT_TRUE(ended());
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
}

TEST_F(CompetitionFault, ALanguageChangeReTextsTheOpenDialog) {
    ASSERT_TRUE(open());
    // No address has been typed, so the dialog asks for one. That gives the status line a text
    // with a German counterpart to change to.
    ASSERT_EQ(dialog_status(), app().tr("competition_status_missing_video"));
    app().apply_locale("de");
    pump_events(20);
    // The window title and the Submit button are both expected to carry the text stored under
    // competition_submit.
    EXPECT_EQ(dialog()->windowTitle().toStdString(), "Einreichen");
    EXPECT_EQ(dialog()->submit_button()->text().toStdString(), "Einreichen");
    EXPECT_EQ(dialog()->close_button()->text().toStdString(), "Schließen");
    const QLabel* caption = dialog()->findChild<QLabel*>(csui::VIDEO_CAPTION);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text().toStdString(), "Video-Link");
    // The status line has to follow the language too, without a new status being set: it must be
    // translated again and not just kept as the text it showed.
    EXPECT_EQ(dialog_status(), "Füge den Link des Videos ein.");
}

}  // namespace test_competition_sending_hub
