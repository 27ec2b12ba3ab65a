// A submission's first half on the hub against the stand-in backend, the competition switched
// on: the refusals after the start (the validation's answers, the network, the channel lock, a
// repeat before and after the validation, maintenance), each with the flag cleared and the
// draft on disk; a submission through the dialog's clicks that no second Submit can start again
// while it runs, even after a reopen; a worker that fails and a second draft that cannot be
// written. Then the status lines with the competition screen's controls present.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screens/competition/competition_submit_presenter.h"
#include "config/competition_gate.h"
#include "core/atomic_file.h"
#include "core/atomic_file_seam.h"
#include "fixtures/holding_server.h"
#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_pipeline_hub {

namespace cs = quelvar::app::competition_submit;
namespace csui = quelvar::ui::competition_submit;
namespace qc = quelvar::competition;
using nlohmann::ordered_json;
using quelvar::testing::ClientRig;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using quelvar::testing::StandInVideo;
using namespace quelvar::testing::main_window_hub;
using namespace quelvar::testing::backend_paths;

// The address and the id must name the same video: the address goes into the hub's field, while
// the backend's video is registered under the id. Change both together.
constexpr const char* VIDEO = "https://youtu.be/abcdefghijk";
constexpr const char* VIDEO_ID = "abcdefghijk";

// The defaults describe a tagged video without a picture or an error. The refusal cases pass false
// for the tag or an error code, and the strings are taken by value and moved on.
StandInVideo video(std::string channel, std::string title, std::string thumbnail = {}, bool tagged = true,
                   std::string error = {}) {
    return StandInVideo{std::move(channel), std::move(title), std::move(thumbnail), tagged, std::move(error)};
}

// Sends every exchange through libcurl, but holds the video's validation until the test lets
// it go, or makes it throw.
class ValidationGate final : public qc::HttpTransport {
public:
    // A validation is counted before it can throw or wait, so a test that sees the count reach 1
    // knows that the worker has arrived here. Requests to other paths go straight through.
    qc::HttpExchange send(const qc::HttpRequest& request, double timeout, std::size_t max_body_bytes) override {
        if (request.url.find(kValidate) != std::string::npos) {
            ++validations;
            if (throw_on_validation) throw std::runtime_error("the validation's transport broke down");
            // The lock lives in this block alone and is gone before the request goes out, so
            // open() and close() need not wait for the network.
            std::unique_lock lock(mutex_);
            // The predicate lets a validation through at once when the gate is already open, and
            // sends the thread back to waiting after a spurious wake-up.
            opened_.wait(lock, [this] { return open_; });
        }
        return qc::curl_transport().send(request, timeout, max_body_bytes);
    }
    // The gate stays open after this: later validations pass as well until close() is called
    // again.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Holds back validations that arrive from now on. One that has already passed the wait is not
    // called back, so a test closes the gate before it submits.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    ~ValidationGate() override { open(); }

    // Both atomics are shared without the mutex: the worker counts and reads the switch while the
    // test's thread reads the count and sets the switch.
    std::atomic<int> validations = 0;
    std::atomic<bool> throw_on_validation = false;

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    // Open from the start, so the tests that do not care about timing run straight through.
    bool open_ = true;
};

class CompetitionPipelineHub : public MainWindowHub {
protected:
    void SetUp() override {
        // The override outlives a single hub, so it is set before the base fixture comes up and
        // taken back at the end of TearDown, or later tests would run with it.
        quelvar::config::override_competition_enabled_for_test(true);
        MainWindowHub::SetUp();
        start();
        // The transport is set before the client is handed to the hub, so that the hub's requests
        // pass through the gate.
        rig.client.transport = &gate;
        competition().competition_backend_client = rig.client;
        app().set_completed_tournament_for_preset("pro", tournament(60));
        // The linked channel matches the owner of the video registered next. With a different id
        // the submission would end in the channel_locked text, as the refusal cases show.
        app().set_primary_competition_channel("UCme", "Ada Racing");
        backend.add_video(VIDEO_ID, video("UCme", "Ada Racing", "https://yt3.example/ada.jpg"));
        backend.set_access_answer("UCme", {{"channel_id", "UCme"},
                                           {"server_ok", true},
                                           {"channel_banned", false},
                                           {"has_accepted_submission", false},
                                           {"has_any_submission", false},
                                           {"competition_submit_allowed", true},
                                           {"reason", ""}});
        competition().competition_video_url.set(VIDEO);
        // The status lines change faster than a test can look, so each non-empty text is kept for
        // saw(). Both lines are watched because a text may go to the dialog's line while the main
        // one stays empty. The pointer is captured by value, as the loop variable is gone when a
        // watcher runs.
        for (auto* line : {&competition().competition_status_main, &competition().competition_status_submit}) {
            line->add_watcher([this, line] {
                if (!line->get().empty()) shown.push_back(line->get());
            });
        }
    }
    // The order matters: the gate opens before the wait, since a validation still held would keep
    // the flag set until the wait runs out. The hub goes only after the pipeline has ended and
    // while the gate, the rig and the backend still exist.
    void TearDown() override {
        cs::close_competition_submit_dialog(app());
        gate.open();
        // A worker still on its way hands its answer to this hub: let it arrive first.
        EXPECT_TRUE(pump_until([this] { return !competition().competition_submit_in_progress; }, 10000));
        pump_events(10);
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

public:
    // The members from here on are public because a test body belongs to a derived class, and C++
    // does not let it reach protected members through a plain CompetitionPipelineHub&, which is
    // what the case lambdas receive. For the same reason hub() passes app() on.
    quelvar::app::QuelvarApp& hub() { return app(); }
    // The competition's spin mode changed to one without a finished tournament.
    void no_tournament() { competition().competition_spin_mode = "single"; }
    quelvar::app::state::Competition& competition() { return app().competition; }
    // The mode is read at the time of the call, so a change of spin mode has to come first. All
    // but the score is fixed for a mode: tournament(60) twice is the same result, and
    // tournament(20) is another one. The duplicate cases rest on that.
    ordered_json tournament(int score) {
        return {{"preset_id", "pro"},        {"mode_id", competition().competition_spin_mode},
                {"score", score},            {"time_seconds", 901.5},
                {"restarts", 0},             {"finished_at", "2025-03-01T18:00:00"},
                {"whitelist_mode", "default"}};
    }
    // Writes the record for the spin mode that is current now. A null record forgets the tracked
    // one, which is how the loops below start each case afresh.
    void track(const ordered_json& record) {
        app()._update_tracked_submission_for_preset("pro", competition().competition_spin_mode, record);
    }
    std::string tr(std::string_view key, const cs::Fields& fields = {}) { return app().tr(key, fields); }
    std::filesystem::path draft_path() { return app().cfg().get_competition_draft_file_path(); }
    // A missing or unreadable draft gives an empty string here. The parser in draft() throws on
    // that, so a test checks that the file is there before it asks for fields.
    std::string draft_bytes() { return quelvar::files::read_file(draft_path()).bytes.value_or(""); }
    ordered_json draft() { return ordered_json::parse(draft_bytes()); }
    // The event loop has to run while waiting, because the worker hands its answer to the hub
    // through it. The result is false when the time runs out, so callers assert on it.
    bool ended() { return pump_until([this] { return !competition().competition_submit_in_progress; }, 10000); }
    bool saw(const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); }

    // Null when no dialog is open, since a dynamic_cast of a null pointer stays null.
    csui::CompetitionSubmitDialog* dialog() {
        return dynamic_cast<csui::CompetitionSubmitDialog*>(competition().competition_submit_dialog.data());
    }
    // Returns once the channel check that the opening may start has finished, so that its answer
    // cannot change the status or the Submit button in the middle of a test.
    csui::CompetitionSubmitDialog* open_dialog() {
        cs::open_competition_submit_dialog(app(), cs::hub_submit_hooks(app()));
        EXPECT_TRUE(dialog());
        // The first opening asks the server about the channel.
        EXPECT_TRUE(pump_until([this] { return !competition().competition_submit_server_access_check_in_progress; }));
        pump_events(5);
        return dialog();
    }
    // A real click through Qt, which a disabled button ignores. A test can therefore press Submit
    // while it is off and expect nothing to happen.
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        pump_events(10);
    }

    // The order of declaration counts: the rig takes its address from the backend, so the backend
    // is built first and destroyed after the rig.
    StandInBackend backend;
    ClientRig rig{backend.url()};
    ValidationGate gate;
    std::vector<std::string> shown;
    // Last, so that a sent submission's board reload ends before the gate and the rig go.
    quelvar::testing::WorkersSettled workers_settled;
};

// All cases run on one hub, one after the other. Each starts from a submission that would pass,
// and its arrange step breaks one thing. What is compared is the final text, the number of
// validations that went out, and the draft left on disk.
TEST_F(CompetitionPipelineHub, ARefusalAfterTheStartEndsThePipelineWithItsText) {
    const std::string path = draft_path().string();
    struct Case {
        const char* what;
        std::function<void(CompetitionPipelineHub&)> arrange;
        std::string key;
        cs::Fields fields;
        int validations;  // -1: not counted
    };
    // A count of 0 means the refusal came before the video was validated, 1 that the verdict
    // caused it. The channel cases show that ids are compared with their capitals, "UCME" not
    // being "UCme", and that the id takes the place of a missing title in the text.
    const Case cases[] = {
        {"a video too short",
         [](CompetitionPipelineHub& t) {
             t.backend.add_video(VIDEO_ID, video("UCme", "Ada Racing", "", true, "youtube_video_too_short"));
         },
         "competition_status_video_too_short", {{"path", path}}, 1},
        {"a video without the tag",
         [](CompetitionPipelineHub& t) { t.backend.add_video(VIDEO_ID, video("UCme", "Ada Racing", "", false)); },
         "competition_status_required_tag_missing", {{"path", path}}, 1},
        {"an error the map does not know",
         [](CompetitionPipelineHub& t) {
             // The code in capitals is not taken for the lower-case one of the first case, so the
             // refusal falls back to the general validation text.
             t.backend.script("POST", kValidate, ScriptedAnswer{400, "YOUTUBE_VIDEO_TOO_SHORT", "text/plain"});
         },
         "competition_status_validation_failed", {{"path", path}}, 1},
        {"a video of another channel",
         [](CompetitionPipelineHub& t) { t.backend.add_video(VIDEO_ID, video("UCother", "Someone Else")); },
         "competition_status_channel_locked", {{"current_channel", "Ada Racing"}, {"incoming_channel", "Someone Else"}},
         1},
        {"the channel in other letters, without a title",
         [](CompetitionPipelineHub& t) { t.backend.add_video(VIDEO_ID, video("UCME", "")); },
         "competition_status_channel_locked", {{"current_channel", "Ada Racing"}, {"incoming_channel", "UCME"}}, 1},
        {"this video already sent",
         [](CompetitionPipelineHub& t) {
             // The same video with another result, 20 against 60: the video alone makes it a
             // repeat.
             t.track({{"id", "sub-1"}, {"status", "pending"}, {"video_id", VIDEO_ID}, {"result", t.tournament(20)}});
         },
         "competition_status_duplicate_submission", {}, 0},
        {"this result already sent with another video",
         [](CompetitionPipelineHub& t) {
             // The reverse: another video, but the same score of 60 and so the same result.
             t.track({{"id", "sub-1"}, {"status", "pending"}, {"video_id", "zzzzzzzzzzz"}, {"result", t.tournament(60)}});
         },
         "competition_status_duplicate_submission", {}, 0},
        {"a repeat only the verdict shows",
         [](CompetitionPipelineHub& t) {
             // Neither the video id nor the score matches at the start, so the first look finds no
             // repeat. The scripted answer then names the tracked video's id, and the look after
             // the validation catches it, hence one validation.
             t.track({{"id", "sub-1"}, {"status", "pending"}, {"video_id", "zzzzzzzzzzz"}, {"result", t.tournament(20)}});
             t.backend.script("POST", kValidate,
                              ScriptedAnswer{200, R"({"video_id": "zzzzzzzzzzz", "youtube_channel_id": "UCme"})"});
         },
         "competition_status_duplicate_submission", {}, 1},
        {"the server in maintenance", [](CompetitionPipelineHub& t) { t.backend.set_maintenance(true); },
         "competition_status_maintenance", {}, 0},
        // Last: the stand-in does not come back.
        {"the backend gone", [](CompetitionPipelineHub& t) { t.backend.stop(); }, "competition_status_server_unavailable",
         {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back whatever an earlier case may have changed, and arrange runs last so that its
        // change stands. The draft is removed so that the one found afterwards was written by this
        // case.
        backend.add_video(VIDEO_ID, video("UCme", "Ada Racing", "https://yt3.example/ada.jpg"));
        backend.clear_scripts();
        backend.set_maintenance(false);
        track(nullptr);
        gate.validations = 0;
        std::filesystem::remove(draft_path());
        c.arrange(*this);

        app().submit_competition_result();
        // Checked before any events are pumped: the flag and the first text have to be there when
        // the call returns, not when the worker answers.
        EXPECT_TRUE(competition().competition_submit_in_progress);
        EXPECT_EQ(competition().competition_status_main.get(), tr("competition_status_validating_video"));
        ASSERT_TRUE(ended());
        EXPECT_EQ(competition().competition_status_main.get(), tr(c.key, c.fields));
        if (c.validations >= 0) {
            EXPECT_EQ(gate.validations, c.validations);
        }
        // The draft keeps what the submission started with: the verdict never reached it.
        ASSERT_TRUE(std::filesystem::exists(draft_path()));
        EXPECT_EQ(draft()["video_url"], VIDEO);
        EXPECT_FALSE(draft().contains("youtube"));
    }
}

TEST_F(CompetitionPipelineHub, MaintenanceTheLeaderboardSawAsksTheBackendNothing) {
    competition().competition_leaderboard_last_error_key = "competition_status_maintenance";
    // Drops what earlier steps may have asked, so that an empty list at the end speaks for this
    // submission alone.
    backend.clear_requests();
    app().submit_competition_result();
    ASSERT_TRUE(ended());
    EXPECT_EQ(competition().competition_status_main.get(), tr("competition_status_maintenance"));
    EXPECT_TRUE(backend.requests().empty());
}

// These refusals are decided within the call itself: the flag is already down when it returns, and
// neither a draft nor a validation follows.
TEST_F(CompetitionPipelineHub, RefusedBeforeTheStartNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(CompetitionPipelineHub&)> arrange;
        std::string key;
    };
    const Case cases[] = {
        // The payload is built first but asked for last: the tournament's text wins.
        {"no tournament and no address",
         [](CompetitionPipelineHub& t) {
             t.no_tournament();
             t.competition().competition_video_url.set("");
         },
         "competition_no_completed_tournament"},
        {"no address", [](CompetitionPipelineHub& t) { t.competition().competition_video_url.set("  "); },
         "competition_status_missing_video"},
        {"an address without a video", [](CompetitionPipelineHub& t) { t.competition().competition_video_url.set("https://vimeo.com/1"); },
         "competition_status_missing_video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case's change, as the first one switches the spin mode and empties
        // the address.
        competition().competition_spin_mode = "joker";
        app().set_completed_tournament_for_preset("pro", tournament(60));
        competition().competition_video_url.set(VIDEO);
        c.arrange(*this);
        app().submit_competition_result();
        EXPECT_FALSE(competition().competition_submit_in_progress);
        pump_events(5);
        EXPECT_EQ(competition().competition_status_main.get(),
                  c.key == "competition_no_completed_tournament" ? "" : tr(c.key))
            << "the screen line keeps the missing tournament off it";
        // No turn removes the draft or resets the count, so a file or a validation from an earlier
        // case would show up here too.
        EXPECT_FALSE(std::filesystem::exists(draft_path()));
        EXPECT_EQ(gate.validations, 0);
    }
}

// The closed gate keeps the first submission running for as long as the test needs to press, close
// and reopen. The count of validations then tells whether a second one got started.
TEST_F(CompetitionPipelineHub, NoSecondSubmitWhileTheFirstRunsEvenAfterReopening) {
    csui::CompetitionSubmitDialog* shown_dialog = open_dialog();
    ASSERT_TRUE(shown_dialog);
    ASSERT_EQ(shown_dialog->status_label()->text().toStdString(), tr("competition_status_ready"));
    ASSERT_TRUE(shown_dialog->submit_button()->isEnabled());

    gate.close();
    press(shown_dialog->submit_button());
    ASSERT_TRUE(pump_until([this] { return gate.validations == 1; }));
    EXPECT_EQ(shown_dialog->status_label()->text().toStdString(), tr("competition_status_validating_video"));
    EXPECT_FALSE(shown_dialog->submit_button()->isEnabled());
    quelvar::testing::save_to_gallery(*shown_dialog, "competition_submit_validating");
    // Read while the validation is still held, so this can only be the draft written before the
    // verdict.
    const ordered_json first = draft();
    EXPECT_EQ(first["video_url"], VIDEO);
    EXPECT_FALSE(first.contains("youtube"));

    press(shown_dialog->close_button());
    // Waits until the old dialog is gone from the window's children, so that the one opened next
    // is surely a new one.
    ASSERT_TRUE(pump_until([this] { return root().findChildren<csui::CompetitionSubmitDialog*>().isEmpty(); }));
    EXPECT_TRUE(competition().competition_submit_in_progress) << "only the pipeline's own end clears it";
    csui::CompetitionSubmitDialog* reopened = open_dialog();
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->submit_button()->isEnabled());
    // Three ways to a second submission are tried: the disabled button, the dialog's own entry
    // point and the hub's. None may add to the count.
    press(reopened->submit_button());
    cs::submit_competition_result_from_dialog(app());  // a press that reaches it anyway
    app().submit_competition_result();
    pump_events(20);
    EXPECT_EQ(gate.validations, 1);

    gate.open();
    ASSERT_TRUE(ended());
    EXPECT_EQ(gate.validations, 1);
    // The gate counts what the worker tried to send and the backend what arrived; both must come
    // to one.
    EXPECT_EQ(backend.requests_to(kValidate).size(), 1u);
    EXPECT_TRUE(saw(tr("competition_status_checking_server"))) << "the video passed and the access check began";
    // The second draft: the verdict as the payload's video record, its picture in the avatar.
    const ordered_json second = draft();
    EXPECT_EQ(second["youtube"]["youtube_channel_id"], "UCme");
    EXPECT_EQ(second["youtube"]["video_id"], VIDEO_ID);
    EXPECT_EQ(second["public_avatar"]["youtube_channel_thumbnail_url"], "https://yt3.example/ada.jpg");
    // The second draft adds the verdict but keeps the result that the submission started with.
    EXPECT_EQ(second["result"], first["result"]);
}

TEST_F(CompetitionPipelineHub, ARefusedVideoIsToldInTheOpenDialogWithTheDraftsPlace) {
    // Registered under the same id, this takes the place of the video that SetUp added.
    backend.add_video(VIDEO_ID, video("UCme", "Ada Racing", "", true, "youtube_video_too_short"));
    csui::CompetitionSubmitDialog* shown_dialog = open_dialog();
    ASSERT_TRUE(shown_dialog);
    press(shown_dialog->submit_button());
    ASSERT_TRUE(ended());
    pump_events(20);  // the longer text has its room once the event loop is idle
    EXPECT_EQ(shown_dialog->status_label()->text().toStdString(),
              tr("competition_status_video_too_short", {{"path", draft_path().string()}}));
    // With the dialog open the refusal is told there, and the main line stays empty.
    EXPECT_EQ(competition().competition_status_main.get(), "");
    EXPECT_TRUE(shown_dialog->submit_button()->isEnabled()) << "the player may try again";
    EXPECT_EQ(dialog()->video_entry()->text().toStdString(), VIDEO);
    quelvar::testing::save_to_gallery(*shown_dialog, "competition_submit_video_too_short");
}

// An exception in the worker must not leave the flag set, or no further submission could start.
// The player gets the general validation text and, besides it, an error box.
TEST_F(CompetitionPipelineHub, AFailingWorkerEndsThePipelineAndIsReported) {
    gate.throw_on_validation = true;
    app().submit_competition_result();
    ASSERT_TRUE(ended());
    EXPECT_EQ(competition().competition_status_main.get(),
              tr("competition_status_validation_failed", {{"path", draft_path().string()}}));
    // Waited for separately, because the box may appear after the flag has been cleared.
    EXPECT_TRUE(pump_until([this] { return !sandbox.boxes.empty(); })) << "the background-error box";
    // The player may try again.
    gate.throw_on_validation = false;
    // The failed attempt was counted before it threw, so the count starts again for the second
    // try.
    gate.validations = 0;
    app().submit_competition_result();
    EXPECT_TRUE(competition().competition_submit_in_progress);
    ASSERT_TRUE(ended());
    EXPECT_EQ(gate.validations, 1);
}

TEST_F(CompetitionPipelineHub, ASecondDraftThatCannotBeWrittenEndsThePipeline) {
    // With the worker held, the first draft can be read and the write failure set up before the
    // second draft is due.
    gate.close();
    app().submit_competition_result();
    ASSERT_TRUE(pump_until([this] { return gate.validations == 1; }));
    const std::string first = draft_bytes();
    ASSERT_FALSE(first.empty());
    {
        // The failure applies to the draft's path alone and lasts until the end of this block. The
        // gate opens and the pipeline ends inside it, so the second draft is written while the
        // failure is in force.
        quelvar::files::testing::ScopedWriteFailure full(
            quelvar::files::testing::FailurePlan::disk_full_after(16).only_for(draft_path()));
        gate.open();
        ASSERT_TRUE(ended());
    }
    EXPECT_EQ(competition().competition_status_main.get(), tr("competition_status_send_failed"));
    EXPECT_FALSE(saw(tr("competition_status_checking_server"))) << "nothing was sent";
    // A failed write has to leave the earlier draft byte for byte as it was, not cut short.
    EXPECT_EQ(draft_bytes(), first);
}

// ---------------------------------------------------------------- the status lines

TEST_F(CompetitionPipelineHub, TheScreensControlsFollowEveryStatusWrite) {
    // Being a child of the root, the controls made below are found by a search from the root, and
    // Qt deletes them along with it.
    QWidget* screen = new QWidget(&root());
    // The competition screen's own controls when the window has built it, else stand-ins.
    auto control = [this, screen](const char* name) {
        if (auto* own = root().findChild<QPushButton*>(QString::fromLatin1(name))) return own;
        auto* button = new QPushButton(screen);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    QPushButton* submit = control("btn_competition_submit");
    QPushButton* generate = control("btn_competition_generate_test");
    QPushButton* refresh = control("btn_competition_refresh");
    QPushButton* reset = control("btn_competition_reset_channel");
    QLabel* board_label = root().findChild<QLabel*>(QStringLiteral("lbl_competition_leaderboard_status"));
    if (!board_label) {
        // The label starts with a text, so that a write which never reaches it would be noticed.
        board_label = new QLabel(QStringLiteral("old"), screen);
        board_label->setObjectName(QStringLiteral("lbl_competition_leaderboard_status"));
    }
    // All four start disabled, so a button found enabled later was enabled by a status write.
    for (QPushButton* b : {submit, generate, refresh, reset}) b->setEnabled(false);

    struct Case {
        const char* what;
        std::function<void(CompetitionPipelineHub&)> arrange;
        bool submit, generate;
    };
    // The two buttons follow separate conditions. Submit goes off for want of an eligible, unsent
    // result or during maintenance; generate goes off while a tournament or a race is running. No
    // case switches off both.
    const Case cases[] = {
        {"an eligible result not yet sent", [](CompetitionPipelineHub&) {}, true, true},
        {"no tournament", [](CompetitionPipelineHub& t) { t.no_tournament(); },
         false, true},
        {"a score too low", [](CompetitionPipelineHub& t) { t.hub().set_completed_tournament_for_preset("pro", t.tournament(1)); },
         false, true},
        {"this result already sent",
         [](CompetitionPipelineHub& t) { t.track({{"id", "sub-1"}, {"status", "pending"}, {"result", t.tournament(60)}}); },
         false, true},
        {"the leaderboard saw maintenance",
         [](CompetitionPipelineHub& t) {
             t.competition().competition_leaderboard_last_error_key = "competition_status_maintenance";
         },
         false, true},
        {"a tournament under way", [](CompetitionPipelineHub& t) { t.hub().tournament.tournament_started = true; }, true,
         false},
        {"a race on track", [](CompetitionPipelineHub& t) { t.hub().tournament.awaiting_race_result = true; }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what any case may have set, since the running tournament of one would otherwise
        // keep generate off in the next.
        competition().competition_spin_mode = "joker";
        app().set_completed_tournament_for_preset("pro", tournament(60));
        track(nullptr);
        competition().competition_leaderboard_last_error_key.clear();
        app().tournament.tournament_started = false;
        app().tournament.awaiting_race_result = false;
        c.arrange(*this);
        app().update_competition_status("competition_status_checking_server");
        EXPECT_EQ(submit->isEnabled(), c.submit);
        EXPECT_EQ(generate->isEnabled(), c.generate);
        // Turned to the opposite of what is expected, so the access refresh has to set it right by
        // itself and cannot pass on what the status write left.
        generate->setEnabled(!c.generate);
        app().update_competition_access_state();
        EXPECT_EQ(generate->isEnabled(), c.generate) << "the access refresh";
        EXPECT_TRUE(refresh->isEnabled());
        EXPECT_TRUE(reset->isEnabled());
    }

    // With the dialog closed the keys that say nothing about the screen leave its line empty;
    // an explicit text is still judged by its key.
    app().update_competition_status("competition_status_score_too_low", {{"min_score", "50"}, {"score", "1"}});
    EXPECT_EQ(competition().competition_status_main.get(), "");
    app().update_competition_status("competition_status_custom_mode", {}, std::string("typed"));
    EXPECT_EQ(competition().competition_status_main.get(), "");
    // For a key that the main line does show, the explicit text takes the place of the translated
    // one.
    app().update_competition_status("competition_status_checking_server", {}, std::string("typed"));
    EXPECT_EQ(competition().competition_status_main.get(), "typed");

    app().update_competition_leaderboard_status("competition_status_server_unavailable");
    EXPECT_EQ(board_label->text().toStdString(), tr("competition_status_server_unavailable"));
    // Called without a key, it empties both the label and the value behind it.
    app().update_competition_leaderboard_status();
    EXPECT_EQ(board_label->text().toStdString(), "");
    EXPECT_EQ(competition().competition_leaderboard_status.get(), "");
}

TEST_F(CompetitionPipelineHub, APrecheckWhoseValidationIsHeldEndsBeforeTheHubIsGone) {
    // The validation held unanswered on the wire, not at a gate before it.
    quelvar::testing::HoldingServer server(kValidate);
    ASSERT_TRUE(server.bound());
    ClientRig held(server.url());
    competition().competition_backend_client = held.client;
    // Lets earlier workers finish, so that the count of 1 below can only be the precheck.
    ASSERT_TRUE(quelvar::testing::wait_for_workers());
    app().submit_competition_result();
    ASSERT_TRUE(server.wait_until_held());
    ASSERT_EQ(quelvar::app::running_worker_count(), 1);
    // The hub goes while the request is still unanswered, and the server lets go only afterwards.
    // The worker must therefore end because the hub is closing and not because an answer came.
    sandbox.hub.reset();
    EXPECT_EQ(quelvar::app::running_worker_count(), 0) << "the precheck outlived the hub it hands its answer to";
    server.release();
    start();  // the hub the fixture's end closes
}

}  // namespace test_competition_pipeline_hub
