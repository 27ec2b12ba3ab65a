// The public leaderboard on a real hub against the stand-in backend, with the competition
// switched on: a load fills the cache and the rows, the minute the cache is shown and the eight
// seconds a forced load is held back, what each kind of failure shows, a worker that throws,
// a board that changed while it loaded, the channel icons (four at a time, their files), the
// trusted channels' file, the academy's look-up on its own thread, and the row actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "config/competition_gate.h"
#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/thread_nice.h"
#include "fixtures/write_failures.h"
#include "platform/thread_priority.h"
#include "platform/url_opener.h"
#include "services/competition/channel_avatar_files.h"
#include "ui/dialogs/competition_report/competition_report_dialog.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_board_hub {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::CountingTransport;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

// Builds one accepted row for the "pro" preset, the preset cached() looks under. Restarts and time
// are the same in each row unless `extra` changes them, so rows built here normally rank by score
// alone.
ordered_json board_row(const std::string& channel, int score, const std::string& mode = "joker",
                       const ordered_json& extra = ordered_json::object()) {
    ordered_json row = {{"preset_id", "pro"},
                        {"mode_id", mode},
                        {"score", score},
                        {"restarts", 0},
                        {"time_seconds", 600.0},
                        {"youtube_channel_id", channel},
                        {"youtube_channel_title", channel + " title"},
                        {"video_url", "https://youtu.be/abcdefghijk"},
                        {"public_avatar_source", "local_avatar"}};
    // Keys in `extra` replace the defaults of the same name and new ones are added. A row given
    // public_avatar_source "youtube_icon" therefore loses "local_avatar" and takes part in the
    // icon downloads.
    row.update(extra);
    return row;
}

// A small channel icon as a channel serves it.
std::string png_icon() {
    QByteArray picture;
    // The buffer writes straight into `picture` through its address, so `picture` has to be
    // declared first and outlive it.
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    QImage pixels(8, 8, QImage::Format_RGBA8888);
    pixels.fill(QColor(10, 120, 200));
    pixels.save(&buffer, "PNG");
    // The copy goes by length, not up to a first zero byte, so the binary PNG data comes through
    // whole.
    return picture.toStdString();
}

// Hands every request to the real transport, noting the nice value of the thread that sends it.
class NiceNotingTransport final : public quelvar::competition::HttpTransport {
public:
    // Runs on several download threads at once. The lock covers only the note in `senders` and is
    // released before the real send, so the downloads are not forced to run one after another.
    quelvar::competition::HttpExchange send(const quelvar::competition::HttpRequest& request, double timeout,
                                            std::size_t max_body_bytes) override {
        {
            const std::lock_guard lock(mutex);
            // -100 lies outside the range of nice values (-20 to 19), so a thread whose value
            // can't be read makes the later comparison fail instead of passing by chance.
            senders.push_back(quelvar::testing::own_thread_nice().value_or(-100));
        }
        return quelvar::competition::curl_transport().send(request, timeout, max_body_bytes);
    }
    // Public so that a test can take the same lock while it reads `senders`.
    std::mutex mutex;
    std::vector<int> senders;
};

// A transport whose every request fails in a way the client never reports as a value.
class ThrowingTransport final : public quelvar::competition::HttpTransport {
public:
    // The exception leaves send() on the worker's thread, so the load's own worker has to catch
    // it. Its text, "wire cut", is looked for in the log.
    quelvar::competition::HttpExchange send(const quelvar::competition::HttpRequest&, double, std::size_t) override {
        throw std::runtime_error("wire cut");
    }
};

// Each test gets its own backend, client rig and hub. The hub's loads finish on the event loop, so
// a test starts work and then pumps events until the state it needs is there.
class CompetitionBoardHub : public HubTest {
protected:
    // The order matters: the competition is switched on before the hub starts, and the client is
    // set only once there is a hub to set it on. The mode "joker" is the default of board_row()
    // and cached(), so a plain load shows rows made without a mode.
    void SetUp() override {
        quelvar::config::override_competition_enabled_for_test(true);
        sandbox.use_shipped_assets({"balance_settings.json"});
        sandbox.start_hub();
        aim(rig.client);
        app().competition.competition_spin_mode = "joker";
    }
    // The override is process-wide, so it is taken away here and one test's setting, on or off,
    // does not reach the next.
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    // Every backend call of the hub, the academy's look-up included, goes to `client`.
    void aim(const quelvar::competition::BackendClient& client) {
        app().competition.competition_backend_client = client;
        app().install_competition_bridge_record_source();
    }
    // Starts a load of the board on show and waits for its finish.
    void load(bool force = false) {
        // A load answered from the cache, or refused, leaves the flag false and the wait ends at
        // once. A failed ASSERT in this helper marks the test as failed but returns only from the
        // helper, so the calling test carries on.
        app().refresh_competition_leaderboard(force);
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_refresh_in_progress; }));
    }
    // A running total for the whole test, which clear_scripts() does not reset. Expected counts
    // therefore add up from step to step.
    std::size_t board_requests() const { return backend.requests_to(kView).size(); }
    ordered_json cached(const std::string& mode = "joker") {
        // Answers something other than an object when the board has no entry, so tests check
        // is_object() before they read fields.
        return app().get_competition_leaderboard_cache_entry(quelvar::competition::LeaderboardKey{"pro", mode});
    }
    std::string status() const { return sandbox.hub->app().competition.competition_leaderboard_status.get(); }
    // Keeps the order of the rows on show, so comparing the result checks the ranking as well as
    // which channels are there.
    std::vector<std::string> channels_shown() {
        std::vector<std::string> shown;
        for (const auto& row : app().competition.competition_public_records) shown.push_back(row["youtube_channel_id"]);
        return shown;
    }

    StandInBackend backend;
    // Built from the backend's address, so it must stay declared after `backend`. Members are made
    // in the order of declaration and destroyed in reverse.
    ClientRig rig{backend.url()};
    LogCapture log;
    // Last, so that the board's detached loads and downloads end before the rest goes.
    quelvar::testing::WorkersSettled workers_settled;
};

// ---------------------------------------------------------------- loading and the cache

TEST_F(CompetitionBoardHub, ALoadFillsTheCacheWithEachChannelsBestRowAndShowsThem) {
    // UCa has two joker rows, 30 and 40, and only the 40 may count. With UCb at 50 the board reads
    // UCb, UCa. UCc has the highest score but plays "triple", so it must not appear.
    backend.add_accepted_row(board_row("UCa", 30));
    backend.add_accepted_row(board_row("UCb", 50));
    backend.add_accepted_row(board_row("UCa", 40));
    backend.add_accepted_row(board_row("UCc", 90, "triple"));
    load();

    EXPECT_EQ(channels_shown(), (std::vector<std::string>{"UCb", "UCa"}));
    EXPECT_EQ(app().competition.competition_public_records[1]["score"], 40);
    const ordered_json entry = cached();
    ASSERT_TRUE(entry.is_object());
    EXPECT_EQ(entry["records"], app().competition.competition_public_records);
    // The entry is stamped with the rig's clock and not the system's, which lets other tests age
    // it by advancing that clock.
    EXPECT_EQ(entry["fetched_at"], rig.clock.now->load());
    EXPECT_EQ(status(), app().tr("competition_leaderboard_loaded", {{"count", "2"}}));
    EXPECT_TRUE(app().competition.competition_leaderboard_last_error_key.empty());
    ASSERT_EQ(board_requests(), 1u);
    // The mode is part of the query itself, so other modes' rows are left out by the backend and
    // not merely dropped on arrival.
    EXPECT_NE(backend.requests_to(kView)[0].query.find("mode_id=eq.joker"), std::string::npos);
    EXPECT_FALSE(log.contains("Supabase stale-cache usage"));
}

// Takes back the switch that SetUp turned on, after the hub has started, so the setting has to be
// looked at on each call and not just at start-up.
TEST_F(CompetitionBoardHub, WithTheCompetitionSwitchedOffTheBoardIsNeverAskedFor) {
    quelvar::config::override_competition_enabled_for_test(false);
    for (const bool force : {false, true}) app().refresh_competition_state(force);
    app().load_competition_leaderboard_for_selected_view(true);
    EXPECT_FALSE(app().competition.competition_refresh_in_progress);
    // A request sent from a worker would reach the backend a little later, so events are pumped
    // for a while before the count is trusted to be zero.
    pump_events(100);
    EXPECT_EQ(board_requests(), 0u);
}

TEST_F(CompetitionBoardHub, TheViewShowsTheCacheForAMinuteThenAsksAgain) {
    backend.add_accepted_row(board_row("UCa", 30));
    load();
    // Added after the first load, so UCb can appear on the board only if the backend is really
    // asked again.
    backend.add_accepted_row(board_row("UCb", 50));
    struct Step {
        double advance;
        std::size_t requests_after;
        std::vector<std::string> shown;
    };
    // The advances add up: the first step looks at an age of 59.9 seconds, the second at 59.9 +
    // 0.1 = 60. The limit itself already counts as too old.
    const Step steps[] = {
        {59.9, 1, {"UCa"}},        // still fresh: shown from the cache
        {0.1, 2, {"UCb", "UCa"}},  // exactly sixty seconds old: asked again
    };
    for (const Step& step : steps) {
        rig.clock.advance(step.advance);
        app().load_competition_leaderboard_for_selected_view();
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_refresh_in_progress; }));
        EXPECT_EQ(board_requests(), step.requests_after) << step.advance;
        EXPECT_EQ(channels_shown(), step.shown) << step.advance;
    }
    // The logged age drops the fraction: 59.9 seconds reads as 59s, not 60s.
    EXPECT_TRUE(
        log.contains("Supabase stale-cache usage surface=competition_leaderboard key=('pro', 'joker') "
                     "reason=fresh age=59s records=1"))
        << log.text();
}

// The backend holds no rows here, so an empty board must count as a cached one too. Otherwise the
// held-back load would send a second request.
TEST_F(CompetitionBoardHub, AForcedLoadWithinEightSecondsOfTheLastActsAsAnOrdinaryOne) {
    load(true);
    const double first = rig.clock.now->load();
    struct Step {
        double advance;
        std::size_t requests_after;
        double forced_at;
    };
    const Step steps[] = {
        {3.0, 1, first},        // held back: the fresh cache is shown, the time stays
        {5.0, 2, first + 8.0},  // eight seconds on: fetched, the new time stored
    };
    for (const Step& step : steps) {
        rig.clock.advance(step.advance);
        load(true);
        EXPECT_EQ(board_requests(), step.requests_after) << step.advance;
        // The held-back load must not move the stored time. Had it stored first + 3, the load at
        // first + 8 would be only five seconds later and would be held back as well.
        EXPECT_EQ(app().competition.competition_force_refresh_at["('pro', 'joker')"], step.forced_at);
    }
    // Another board is not held back by this one's time.
    app().competition.competition_spin_mode = "triple";
    // No time has passed since the last forced load of "joker", so this request goes out only
    // because the time is kept for each preset and mode separately.
    load(true);
    EXPECT_EQ(board_requests(), 3u);
}

TEST_F(CompetitionBoardHub, EachKindOfFailureSetsItsErrorKey) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string error_key;
        bool rows_kept;
    };
    // Maintenance is the one case here that clears the rows already on show. The server error and
    // the missing backend leave the old row standing.
    const std::vector<Case> cases = {
        {"maintenance", [this] { backend.set_maintenance(true); }, "competition_status_maintenance", false},
        {"server error",
         [this] {
             backend.script("GET", kView, {500, "boom", "text/plain"});
         },
         "competition_status_server_unavailable", true},
        {"no backend",
         [this] {
             quelvar::competition::BackendClient unconfigured = rig.client;
             // The address is emptied on a copy, so rig.client still works and the loop can aim
             // the hub back at it.
             unconfigured.config.url.clear();
             aim(unconfigured);
         },
         "competition_leaderboard_supabase_missing", true},
    };
    for (const Case& c : cases) {
        // Each case leaves its failure in place, so maintenance, scripts, client and error key are
        // all put back before the next one is arranged.
        backend.set_maintenance(false);
        backend.clear_scripts();
        aim(rig.client);
        app().competition.competition_leaderboard_last_error_key.clear();
        // One old row is put on show first, so afterwards a size of 1 means the rows were kept and
        // 0 means they were cleared.
        app().competition.competition_public_records = ordered_json::array({board_row("UCold", 1)});
        c.arrange();
        load();
        EXPECT_EQ(app().competition.competition_leaderboard_last_error_key, c.error_key) << c.name;
        EXPECT_EQ(status(), app().tr(c.error_key)) << c.name;
        EXPECT_EQ(app().competition.competition_public_records.size(), c.rows_kept ? 1u : 0u) << c.name;
        // A failed load stores nothing. This also keeps the cases apart, since a fresh entry would
        // let the next load answer from the cache without meeting its failure.
        EXPECT_FALSE(cached().is_object()) << c.name;
    }
    // "boom" is the body of the scripted 500 answer, so the backend's own words reach the log.
    EXPECT_TRUE(log.contains("Competition leaderboard load failed: boom"));
}

TEST_F(CompetitionBoardHub, AWorkerThatThrowsStillEndsTheLoad) {
    ThrowingTransport throwing;
    quelvar::competition::BackendClient client = rig.client;
    // Only the address is stored, so `throwing` has to live for as long as a load may still use
    // it. load() waits for the finish, and the hub is aimed back at the rig's client further down.
    client.transport = &throwing;
    aim(client);
    load();
    EXPECT_EQ(app().competition.competition_leaderboard_last_error_key, "competition_status_server_unavailable");
    EXPECT_TRUE(log.contains("Competition leaderboard load failed: unexpected error: wire cut")) << log.text();

    // The next request is not dropped as if the first still ran.
    aim(rig.client);
    // If the exception had left competition_refresh_in_progress set, this second load would be
    // dropped and the row would never show.
    backend.add_accepted_row(board_row("UCa", 30));
    load();
    EXPECT_EQ(channels_shown(), std::vector<std::string>{"UCa"});
}

TEST_F(CompetitionBoardHub, ABoardChangedWhileLoadingIsLoadedWhenTheOtherFinishes) {
    backend.add_accepted_row(board_row("UCj", 30, "joker"));
    backend.add_accepted_row(board_row("UCt", 40, "triple"));
    backend.script("GET", kView, {200, "[]", "application/json", 400});
    // Called directly because load() would wait for the finish, and the test needs this load to be
    // still running when the board changes.
    app().refresh_competition_leaderboard();
    // The script may be cleared only once the first request has reached the backend. Cleared
    // earlier, that request would get the stored rows; cleared later, the follow-up load could get
    // the empty answer.
    ASSERT_TRUE(pump_until([this] { return board_requests() == 1; }));
    backend.clear_scripts();
    // The player moves to another board: its load is dropped while the first one runs.
    app().competition.competition_spin_mode = "triple";
    // A load is already running, so this call sends nothing itself and the count stays at 1. The
    // board on show has to be fetched once the running load ends.
    app().load_competition_leaderboard_for_selected_view();
    EXPECT_EQ(board_requests(), 1u);

    // Waits for the rows instead of the in-progress flag, because two loads follow each other here
    // and only the second brings UCt. The test makes no further call to start it.
    ASSERT_TRUE(pump_until([this] { return channels_shown() == std::vector<std::string>{"UCt"}; })) << board_requests();
    EXPECT_TRUE(cached("joker").is_object());
    // The backend does hold UCj, so the empty list can only be the scripted first answer. It was
    // stored under "joker", the board it was asked for, although "triple" was on show by then.
    EXPECT_EQ(cached("joker")["records"], ordered_json::array());
}

TEST_F(CompetitionBoardHub, APendingSubmissionFoundOnTheBoardIsSettled) {
    // The id is stored below with spaces around it and the status as " Pending", so the submission
    // is matched only if the padding and the capital letter are ignored.
    const std::string id = backend.add_accepted_row(board_row("UCme", 30));
    const ordered_json tracked = {{"id", "  " + id + " "},
                                  {"status", " Pending"},
                                  {"youtube_channel_id", "UCme"},
                                  {"result", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 30}}}};
    // The submission is recorded in two places, as the current record and under its preset and
    // mode. The check at the end reads it by mode and preset.
    app().set_competition_submission_record(tracked);
    app()._update_tracked_submission_for_preset("pro", "joker", tracked);
    load();
    EXPECT_EQ(app().get_competition_submission_record_for_mode("joker", "pro")["status"], "accepted");
    // The last request to the view filters by id, so the submission's state is asked for by its id
    // and not only picked out of the rows on show.
    EXPECT_NE(backend.requests_to(kView).back().query.find("id=in."), std::string::npos);
}

// ---------------------------------------------------------------- channel icons

TEST_F(CompetitionBoardHub, FiveIconsDownloadFourAtATimeIntoTheirFiles) {
    const ordered_json icon = {{"public_avatar_source", "youtube_icon"},
                               {"youtube_channel_thumbnail_url", "https://img.example/x.jpg"}};
    ordered_json rows = ordered_json::array();
    // Scores run from 99 down to 95, so the rows stand in rank order and UC5 is the one left
    // waiting when four downloads have started.
    for (int i = 1; i <= 5; ++i) rows.push_back(board_row("UC" + std::to_string(i), 100 - i, "joker", icon));
    // An icon of an older cache version, and a write cut short, of the first channel.
    const fs::path folder = sandbox.cfg.get_cache_path({"youtube_channel_avatars"});
    fs::create_directories(folder);
    const std::string hash = quelvar::competition::youtube_channel_hash("UC1");
    quelvar::testing::write_file(folder / (hash + "_oldkey.img"), "old");
    quelvar::testing::write_file(folder / (hash + "_oldkey.img.tmp"), "cut");
    // A real picture: only an icon that decodes is cached.
    const std::string icon_bytes = png_icon();
    backend.script("GET", kAvatar, {200, icon_bytes, "image/png", 300});

    // The first four downloads start within this call and the fifth row waits in the queue. The
    // sizes are checked before any events are pumped, so no finish has been handled yet.
    app().queue_youtube_avatar_downloads_for_records(rows);
    EXPECT_EQ(app().competition.youtube_avatar_downloads_in_progress.size(), 4u);
    ASSERT_EQ(app().competition.youtube_avatar_download_queue.size(), 1u);
    EXPECT_EQ(app().competition.youtube_avatar_download_queue.front().channel_id, "UC5");
    // Asked again while they wait and run: nothing more.
    app().queue_youtube_avatar_downloads_for_records(rows);
    EXPECT_EQ(app().competition.youtube_avatar_download_queue.size(), 1u);

    // Nothing in the test starts UC5. Its download has to be begun when one of the first four
    // ends, or the backend would see only four requests.
    ASSERT_TRUE(pump_until([this] { return app().competition.youtube_avatar_downloads_in_progress.empty(); }, 10000));
    EXPECT_EQ(backend.requests_to(kAvatar).size(), 5u);
    for (const auto& row : rows) {
        const auto path = app().get_competition_record_youtube_avatar_path_if_cached(row);
        ASSERT_TRUE(path) << row["youtube_channel_id"];
        EXPECT_EQ(quelvar::testing::read_file(*path), icon_bytes);
        EXPECT_EQ(fs::path(*path).extension(), ".img");
    }
    // Storing UC1's new icon removes the one kept under its older key, so a channel does not
    // gather outdated files. The cut-short .img.tmp file is left where it is.
    EXPECT_FALSE(fs::exists(folder / (hash + "_oldkey.img")));
    EXPECT_TRUE(fs::exists(folder / (hash + "_oldkey.img.tmp")));
    EXPECT_EQ(log.count("YouTube avatar cached channel="), 5u);
}

// A board's worth of icons arriving must not hold the window back: each download runs below the
// window's thread, which keeps its own priority, and the icons still arrive.
TEST_F(CompetitionBoardHub, IconsAreFetchedBelowTheWindowsPriority) {
    // Read on the test's own thread, which is also the window's thread, and compared again at the
    // end: lowering a worker must not lower this one.
    const std::optional<int> window = quelvar::testing::own_thread_nice();
    ASSERT_TRUE(window);
    // 19 is the lowest priority there is. With the window already there, a download could not run
    // below it and the test would prove nothing.
    if (*window >= 19) GTEST_SKIP() << "the tests already run at the lowest priority";
    NiceNotingTransport noting;
    quelvar::competition::BackendClient client = rig.client;
    client.transport = &noting;
    aim(client);
    backend.script("GET", kAvatar, {200, png_icon(), "image/png"});
    ordered_json rows = ordered_json::array();
    for (const char* channel : {"UCa", "UCb", "UCc"}) {
        rows.push_back(board_row(channel, 50, "joker",
                                 {{"public_avatar_source", "youtube_icon"},
                                  {"youtube_channel_thumbnail_url", "https://img.example/x.jpg"}}));
    }
    app().queue_youtube_avatar_downloads_for_records(rows);
    ASSERT_TRUE(pump_until(
        [this] {
            // Both have to be empty: a moment with nothing running does not mean that nothing is
            // still waiting.
            const auto& c = app().competition;
            return c.youtube_avatar_downloads_in_progress.empty() && c.youtube_avatar_download_queue.empty();
        },
        10000));
    for (const auto& row : rows) EXPECT_TRUE(app().get_competition_record_youtube_avatar_path_if_cached(row));
    const std::lock_guard lock(noting.mutex);
    ASSERT_EQ(noting.senders.size(), 3u);
    // The expected value stops at 19, the system's limit. With the window at 18, a lowering by one
    // step or by ten gives 19 either way.
    for (const int nice : noting.senders)
        EXPECT_EQ(nice, std::min(19, *window + quelvar::platform::BACKGROUND_NICE_STEPS))
            << "the window's is " << *window;
    EXPECT_EQ(quelvar::testing::own_thread_nice(), window);
}

TEST_F(CompetitionBoardHub, ABodyTheClientRefusesIsNotWritten) {
    const ordered_json row =
        board_row("UCx", 10, "joker", {{"public_avatar_source", "youtube_icon"}, {"youtube_avatar_cache_key", "k1"}});
    // The status and the content type both look right, so only the body, which does not decode as
    // a picture, can be the reason for the refusal.
    backend.script("GET", kAvatar, {200, "<html>not a picture</html>", "image/png"});
    app().queue_youtube_avatar_downloads_for_records(ordered_json::array({row}));
    ASSERT_TRUE(pump_until([this] { return app().competition.youtube_avatar_downloads_in_progress.empty(); }));
    EXPECT_FALSE(app().get_competition_record_youtube_avatar_path_if_cached(row));
    EXPECT_TRUE(log.contains("YouTube avatar download failed channel=UCx error=")) << log.text();
    // Not even a temporary file may remain, so the body has to be refused before anything is
    // written.
    EXPECT_TRUE(quelvar::testing::folder_files(sandbox.cfg.get_cache_path({"youtube_channel_avatars"})).empty());
}

// ---------------------------------------------------------------- trusted channels

TEST_F(CompetitionBoardHub, TheTrustedFileHoldsTheChannelsInTheOrderTheyWereTrusted) {
    const fs::path file = sandbox.cfg.get_trusted_channels_file_path();
    app().set_competition_channel_trusted("UCb", "Bé", true);
    app().set_competition_channel_trusted("UCa", "", true);
    app().set_competition_channel_trusted("UCb", "", true);  // keeps its title and place
    // A reference into the running hub's state. It is good only until start_hub() below replaces
    // that hub, so it is not used after that.
    const ordered_json& map = app().competition.competition_trusted_channels;
    // The whole file is compared, so indentation, key order and the unescaped "é" are fixed too.
    // UCb stands before UCa because it was trusted first, not by alphabet. The times come from
    // memory as they differ from run to run.
    const std::string expected =
        "{\n  \"version\": 1,\n  \"channels\": {\n"
        "    \"UCb\": {\n      \"title\": \"Bé\",\n      \"trusted\": true,\n      \"added_at\": \"" +
        map["UCb"]["added_at"].get<std::string>() +
        "\"\n    },\n"
        "    \"UCa\": {\n      \"title\": \"\",\n      \"trusted\": true,\n      \"added_at\": \"" +
        map["UCa"]["added_at"].get<std::string>() + "\"\n    }\n  }\n}";
    EXPECT_EQ(quelvar::testing::read_file(file), expected);
    EXPECT_EQ(map["UCa"]["added_at"].get<std::string>().size(), 19u);

    // A restart reads them back; untrusting one rewrites the file.
    sandbox.start_hub();
    EXPECT_TRUE(app().is_competition_channel_trusted("UCa"));
    // Channel ids are compared as they stand: the leading space makes this a different, untrusted
    // channel.
    EXPECT_FALSE(app().is_competition_channel_trusted(" UCa"));
    app().set_competition_channel_trusted("UCa", nullptr, false);
    EXPECT_EQ(quelvar::testing::read_file(file).find("UCa"), std::string::npos);
}

TEST_F(CompetitionBoardHub, AnUnreadableTrustedFileIsSetAsideAndAFailedWriteLeavesTheOldOne) {
    const fs::path file = sandbox.cfg.get_trusted_channels_file_path();
    quelvar::testing::write_file(file, "{\"channels\": {\"UCa\": ");
    sandbox.start_hub();
    EXPECT_TRUE(app().competition.competition_trusted_channels.empty());
    EXPECT_TRUE(log.contains("Failed to load trusted channels: ")) << log.text();
    // The damaged text is kept unchanged beside the file. The save that follows writes the trusted
    // file anew, so without this copy the old content would be lost.
    EXPECT_EQ(quelvar::testing::read_file(file.string() + ".invalid"), "{\"channels\": {\"UCa\": ");

    app().set_competition_channel_trusted("UCa", "A", true);
    const std::string good = quelvar::testing::read_file(file);
    // Makes the save fail at one point after another. Whatever the point, the file must still hold
    // its earlier content in full, never a part of the new one.
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        quelvar::files::testing::ScopedWriteFailure failing(point.plan);
        app().set_competition_channel_trusted("UCb", "B", true);
        EXPECT_EQ(quelvar::testing::read_file(file), good) << point.where;
        // Takes the newest log line, so it has to be read before the next call to the hub can log
        // something of its own.
        const std::string line = log.texts().back();
        EXPECT_TRUE(line.starts_with("Failed to save trusted channels: ")) << line;
        EXPECT_NE(line.find(point.words), std::string::npos) << point.where << ": " << line;
        // Takes UCb out again, so memory matches what `good` holds and the next failure point
        // starts from the same state.
        app().set_competition_channel_trusted("UCb", nullptr, false);
    }
}

// ---------------------------------------------------------------- the academy's look-up

TEST_F(CompetitionBoardHub, TheAcademysLookupOnItsThreadSharesTheCacheWithTheBoard) {
    backend.add_accepted_row(board_row("UCme", 30));
    backend.add_accepted_row(board_row("UCme", 45));
    ordered_json found;
    // The channel is padded and the preset is in capitals, yet the row is found, so both are
    // tidied before the look-up. The two trailing flags are the ones the forced look-up below uses
    // as well.
    std::thread academy([&] {
        found = app()
                    .academy.academy_bridge_record_source
                    ->get_public_accepted_competition_record(" UCme ", " PRO ", "joker", true, true)
                    .record;
    });
    // join() blocks the window's thread without pumping events, so the look-up must finish without
    // any help from the event loop or the test would hang. It also makes reading `found`
    // afterwards safe without a lock.
    academy.join();
    ASSERT_TRUE(found.is_object());
    EXPECT_EQ(found["score"], 45);
    EXPECT_EQ(board_requests(), 1u);
    // The entry it stored serves the board on show without a request.
    app().load_competition_leaderboard_for_selected_view();
    EXPECT_EQ(channels_shown(), std::vector<std::string>{"UCme"});
    EXPECT_EQ(board_requests(), 1u);

    // The backend away: a forced look-up answers from the cache, marks the failure, asks a retry.
    backend.script("GET", kView, {500, "down", "text/plain"});
    // The clock has not moved, so the entry is 0 seconds old and an ordinary look-up could use it.
    // The forced one asks the backend all the same, gets the 500, and falls back to the stored 45.
    EXPECT_EQ(app().get_public_accepted_competition_record("UCme", "pro", "joker", true, true)["score"], 45);
    EXPECT_TRUE(app().academy.academy_last_bridge_server_lookup_failed);
    EXPECT_TRUE(app().academy.academy_bridge_server_retry_scheduled);
    EXPECT_TRUE(log.contains("reason=fetch_failed age=0s records=1 response=down")) << log.text();
    // Another mode's board is not cached: a cache-only look-up answers nothing, sends nothing.
    EXPECT_TRUE(app().get_public_accepted_competition_record("UCme", "pro", "triple", false, false).is_null());
    // The failure mark speaks of the latest look-up only: this one asked no server, so it clears
    // what the failed one had set.
    EXPECT_FALSE(app().academy.academy_last_bridge_server_lookup_failed);
    // The total is the thread's fetch and the failed forced one. Neither the board on show nor the
    // cache-only look-up added to it.
    EXPECT_EQ(board_requests(), 2u);
}

TEST_F(CompetitionBoardHub, WithoutABackendTheLookupAnswersNothingAndSendsNothing) {
    CountingTransport counting;
    quelvar::competition::BackendClient unconfigured = rig.client;
    unconfigured.config.url.clear();
    unconfigured.transport = &counting;
    aim(unconfigured);
    EXPECT_TRUE(app().get_public_accepted_competition_record("UCme", "pro", "joker", true, true).is_null());
    EXPECT_EQ(counting.calls, 0);
}

// ---------------------------------------------------------------- row actions

TEST_F(CompetitionBoardHub, TheWatchLinkOpensOnlyTheRebuiltWatchPage) {
    std::vector<std::string> opened;
    // The opener is shared by the whole process and this one writes to a local vector, so the
    // previous one must be put back before the test returns.
    const auto previous = quelvar::platform::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Only the first address passes. Its "?t=5" is gone from what is opened, because the page is
    // rebuilt from the video id alone. Plain http is refused even for the same video.
    for (const char* address : {"https://youtu.be/abcdefghijk?t=5", "http://youtu.be/abcdefghijk",
                                "https://evil.example/", "", "file:///etc/passwd"}) {
        app().open_competition_watch_url(address);
    }
    app().open_competition_watch_url(nullptr);
    quelvar::platform::set_url_opener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.youtube.com/watch?v=abcdefghijk"});
}

TEST_F(CompetitionBoardHub, AReportStartsOnlyForAnotherPlayersRowOfAKnownChannel) {
    struct Case {
        std::optional<std::string> own_channel;
        ordered_json actions;
        std::string box;  // empty: the report window is asked for
    };
    // The first case lacks a submission id as well as an own channel, and the box speaks of the
    // channel, so that is checked first. An empty target channel does not match the player's own,
    // so such a row can still be reported.
    const std::vector<Case> cases = {
        {std::nullopt, {{"target_channel_id", "UCx"}}, "competition_title | competition_report_need_channel"},
        {"UCme", {{"target_channel_id", "UCx"}}, "msgbox_error_title | competition_report_failed"},
        {"UCme",
         {{"submission_id", "sub-1"}, {"target_channel_id", "UCme"}},
         "competition_title | competition_report_self_blocked"},
        {"UCme", {{"submission_id", "sub-1"}, {"target_channel_id", ""}}, ""},
        {"UCme", {{"submission_id", "sub-2"}, {"target_channel_id", "UCx"}}, ""},
    };
    for (const Case& c : cases) {
        sandbox.boxes.clear();
        app().competition.primary_competition_channel_id = c.own_channel;
        app().start_competition_report(c.actions);
        const auto shown = boxes();
        // Looks the window up by its object name and gives null when there is none, which is what
        // the cases that expect a box rely on.
        auto* window = sandbox.hub->root()->findChild<quelvar::ui::competition_report::CompetitionReportDialog*>(
            quelvar::ui::competition_report::DIALOG_NAME);
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty()) << c.actions.dump();
            ASSERT_TRUE(window && window->isVisible()) << c.actions.dump();
            // The window is closed and events are pumped so that the next case does not find this
            // one still open.
            QTest::mouseClick(window->cancel_button(), Qt::LeftButton);
            pump_events(20);
        } else {
            EXPECT_EQ(shown, std::vector<std::string>{c.box}) << c.actions.dump();
            EXPECT_FALSE(window) << c.actions.dump();
        }
    }
}

TEST_F(CompetitionBoardHub, ATableUpdateForgetsTheRowActionsAndCountsTheTrustedView) {
    app().competition.competition_row_actions = {{"s", "UCa"}};
    // UCb is trusted, UCme is the player and UCa is neither. The "all" view counts 3, and the
    // "trusted" view counts 2: UCb and the player's own row.
    app().competition.competition_public_records =
        ordered_json::array({board_row("UCa", 50), board_row("UCb", 40), board_row("UCme", 30)});
    app().competition.primary_competition_channel_id = "UCme";
    app().set_competition_channel_trusted("UCb", "B", true);
    std::vector<std::string> sections;
    // Stands in for the redraw and notes which section was asked for. The name is copied into a
    // string because a view is only sure to be valid during the call.
    app().mode_screens.refresh_custom_tk_competition_frame = [&](std::string_view scope, bool) {
        sections.emplace_back(scope);
    };
    struct Case {
        std::string view;
        std::string count;
    };
    for (const Case& c : {Case{"all", "3"}, Case{"trusted", "2"}}) {
        app().competition.competition_leaderboard_view = c.view;
        app().update_competition_leaderboard_table();
        EXPECT_TRUE(app().competition.competition_row_actions.empty());
        EXPECT_EQ(status(), app().tr("competition_leaderboard_loaded", {{"count", c.count}})) << c.view;
    }
    // Each update asks for the status and then the leaderboard, once each, so two updates give the
    // pair twice.
    EXPECT_EQ(sections, (std::vector<std::string>{"status", "leaderboard", "status", "leaderboard"}));
    // The marks are a ticked box for a trusted channel and an empty box for one that could be
    // trusted. The player's own row gets no mark.
    EXPECT_EQ(app().get_competition_trusted_mark(board_row("UCb", 1)), "\u2611");
    EXPECT_EQ(app().get_competition_trusted_mark(board_row("UCa", 1)), "\u2610");
    EXPECT_EQ(app().get_competition_trusted_mark(board_row("UCme", 1)), "");
}

}  // namespace test_competition_board_hub

namespace test_competition_board_hub {

// The tracked submissions the board reads at each refresh (the player's own channel comes from
// them) are read from the stored preset record without normalising all of it: each reads as the
// normalised record holds it, whatever was stored.
TEST_F(CompetitionBoardHub, TheTrackedSubmissionsReadAsTheNormalisedRecordHoldsThem) {
    const ordered_json submission = {{"id", "s1"}, {"status", "pending"}, {"youtube_channel_id", "UCme"}};
    // The forms run from no record at all, through a value that is no object and an empty record,
    // to a sound one and to records whose fields have the wrong type.
    const ordered_json stored_forms[] = {
        nullptr,
        "not a record",
        ordered_json::object(),
        {{"last_competition_submission", submission},
         {"last_competition_submissions_by_mode", {{"joker", submission}}},
         {"last_competition_notified_state", {{"status", "pending"}}}},
        {{"last_competition_submission", "s1"},
         {"last_competition_submissions_by_mode", ordered_json::array()},
         {"last_competition_notified_state", 7}},
        {{"last_competition_submission", nullptr}, {"tournament_started", "yes"}, {"spin_mode", "nonsense"}},
    };
    for (const ordered_json& stored : stored_forms) {
        SCOPED_TRACE(stored.dump());
        app().progress.preset_progress = ordered_json::object();
        // For the null form the preset is left out altogether, so the getters are also tried with
        // no "pro" entry to read.
        if (!stored.is_null()) app().progress.preset_progress["pro"] = stored;
        // Not const on purpose: reading a missing key with [] gives null on a changeable object,
        // but is not allowed on a const one.
        ordered_json normalised = app().get_normalized_preset_progress(stored);
        // A submission or notified state that is not an object counts as absent. The stored "s1"
        // and 7 must both read as null.
        const auto object_or_null = [](const ordered_json& value) {
            return value.is_object() ? value : ordered_json();
        };
        EXPECT_EQ(app().get_last_competition_submission_for_preset("pro"),
                  object_or_null(normalised["last_competition_submission"]));
        EXPECT_EQ(app().get_last_competition_notified_state_for_preset("pro"),
                  object_or_null(normalised["last_competition_notified_state"]));
        const ordered_json by_mode = normalised["last_competition_submissions_by_mode"];
        // The fallback here is an empty object, not null, so a caller can go through the modes
        // without a check. A stored empty array has to read as {}.
        EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("pro"),
                  by_mode.is_object() ? by_mode : ordered_json::object());
    }
}

}  // namespace test_competition_board_hub
