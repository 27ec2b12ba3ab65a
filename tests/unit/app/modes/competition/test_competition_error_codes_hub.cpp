// The backend's error codes as the player meets them, on the hub with the main window and the
// stand-in backend on loopback: a code on the third line of a pretty-printed error, or past the
// first 300 characters of a long one, still names its reason in the dialog, on the leaderboard's
// line and in the restore box, and so does a code within the part read of an error that runs past
// what is read of it; what the log keeps of such an error stays a line or two.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "app/screens/competition/competition_submit_presenter.h"
#include "config/competition_gate.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_transport.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_error_codes_hub {

namespace cs = quelvar::app::competition_submit;
namespace csui = quelvar::ui::competition_submit;
namespace qc = quelvar::competition;
using nlohmann::ordered_json;
using namespace quelvar::testing::main_window_hub;
using quelvar::testing::ClientRig;
using quelvar::testing::LogCapture;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

constexpr const char* VIDEO_ID = "dQw4w9WgXcQ";
constexpr const char* VIDEO_URL = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";

// Where the code stands in the error's body.
enum class Place { ThirdLine, PastTheCut };

// An error body as a backend writes one: pretty-printed JSON with the code on its third line, or
// one long line whose code comes after more than 300 characters of other text.
std::string error_body(const std::string& code, Place place) {
    if (place == Place::ThirdLine) return "{\n  \"message\": \"The request was refused.\",\n  \"code\": \"" + code + "\"\n}\n";
    std::string words;
    while (words.size() <= 2 * qc::MAX_ERROR_TEXT_CHARACTERS) words += "the request was refused by the function; ";
    return "{\"message\": \"" + words + "\", \"code\": \"" + code + "\"}";
}

const char* place_name(Place place) { return place == Place::ThirdLine ? "on the third line" : "past the cut"; }

// Where the player meets the answer: the dialog's own check of the channel, the dialog after
// Submit, the leaderboard's line, the box a restore request ends in.
enum class Reads { Dialog, AfterSubmit, Leaderboard, RestoreBox };

constexpr std::string_view kRefusalLogged = "Competition submission failed: ";

ordered_json allowed_answer(const std::string& channel) {
    return {{"channel_id", channel},      {"server_ok", true},          {"channel_banned", false},
            {"has_accepted_submission", true}, {"has_any_submission", true}, {"competition_submit_allowed", true},
            {"reason", ""}};
}

class CompetitionErrorFault : public MainWindowHub {
protected:
    void SetUp() override {
        quelvar::config::override_competition_enabled_for_test(true);
        MainWindowHub::SetUp();
        start();
        backend.add_video(VIDEO_ID, {"UCme", "Me", "https://img.example/me.jpg", true, ""});
        backend.set_access_answer("UCme", allowed_answer("UCme"));
        app().competition.competition_backend_client = rig.client;
        app().set_primary_competition_channel("UCme", "Me");
        app().set_completed_tournament_for_preset(
            "pro", {{"preset_id", "pro"}, {"mode_id", app().competition.competition_spin_mode}, {"score", 60},
                    {"time_seconds", 901.5}, {"restarts", 0}, {"finished_at", "2026-03-01T18:00:00"},
                    {"whitelist_mode", "default"}});
    }
    void TearDown() override {
        cs::close_competition_submit_dialog(app());
        pump_events(10);
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

    csui::CompetitionSubmitDialog* dialog() {
        return dynamic_cast<csui::CompetitionSubmitDialog*>(app().competition.competition_submit_dialog.data());
    }
    std::string dialog_status() { return dialog() ? dialog()->status_label()->text().toStdString() : "<closed>"; }
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) {
        return app().tr(key, fields);
    }
    std::string draft_path() { return sandbox.cfg.get_competition_draft_file_path().string(); }

    // The dialog opened on the hub's own hooks, its own check of the channel answered.
    void open() {
        cs::open_competition_submit_dialog(app(), cs::hub_submit_hooks(app()));
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_submit_server_access_check_in_progress; }))
            << "the dialog's check of the channel never answered";
        pump_events(5);
    }
    // The address typed and Submit pressed, then the submission's end.
    void submit() {
        ASSERT_NO_FATAL_FAILURE(open());
        csui::VideoLinkEntry* entry = dialog()->video_entry();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, VIDEO_URL);
        pump_events(5);
        QPushButton* button = dialog()->submit_button();
        ASSERT_TRUE(button->isEnabled()) << dialog_status();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_submit_in_progress; }))
            << "the submission never ended: " << dialog_status();
        pump_events(10);
    }
    // What the leaderboard's line says after a forced load.
    std::string leaderboard_line() {
        rig.clock.advance(120);  // past the cache's minute and the hold-back of a forced load
        app().refresh_competition_leaderboard(true);
        EXPECT_TRUE(pump_until([this] { return !app().competition.competition_refresh_in_progress; }))
            << "the leaderboard's load never ended";
        pump_events(5);
        return app().competition.competition_leaderboard_status.get();
    }
    // The box a restore request of a result ends in.
    std::string restore_box() {
        sandbox.boxes.clear();
        auto row = std::make_unique<QWidget>();
        auto* button = new QPushButton(row.get());
        app().request_competition_restore({{"id", "sub-1"}}, button, nullptr);
        EXPECT_TRUE(pump_until([this] { return sandbox.boxes.size() == 1; }, 30000)) << "no box after the request";
        return sandbox.boxes.empty() ? std::string("<no box>") : sandbox.boxes.seen[0].message;
    }

    // What the player reads where the answer is met.
    std::string shown_in(Reads reads) {
        switch (reads) {
            case Reads::Dialog: open(); return dialog_status();
            case Reads::AfterSubmit: submit(); return dialog_status();
            case Reads::Leaderboard: return leaderboard_line();
            case Reads::RestoreBox: return restore_box();
        }
        return {};
    }
    // The line the log gained for a refused send since it held `before` of them: a line or two,
    // as what is shown of the refusal is.
    std::string refusal_logged_since(std::size_t before) {
        EXPECT_EQ(log.count(std::string(kRefusalLogged)), before + 1);
        const auto texts = log.texts();
        const auto line = std::find_if(texts.rbegin(), texts.rend(),
                                       [](const std::string& text) { return text.starts_with(kRefusalLogged); });
        if (line == texts.rend()) {
            ADD_FAILURE() << "no refused send was logged";
            return {};
        }
        EXPECT_LE(std::count(line->begin(), line->end(), '\n'), 1) << *line;
        EXPECT_LE(line->size(), 400u) << *line;
        return *line;
    }

    StandInBackend backend;
    ClientRig rig{backend.url()};
    LogCapture log;
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionErrorFault, ACodeOnTheThirdLineOrPastTheCutStillNamesItsReason) {
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        int status;
        std::string code;
        Reads reads;
        std::string shown;
    };
    const std::string banned = tr("competition_status_channel_banned", {{"reason", tr("competition_ban_reason_unstated")}});
    const std::string too_low =
        tr("competition_status_score_too_low", {{"min_score", std::to_string(app().get_competition_min_score())},
                                                {"score", "60"}});
    const Case cases[] = {
        {"the video is known already", "POST", kSubmit, 409, "competition_video_exists", Reads::AfterSubmit,
         tr("competition_status_video_exists")},
        {"the channel is banned", "POST", kSubmit, 403, "channel_banned", Reads::AfterSubmit, banned},
        {"the video site's limit", "POST", kSubmit, 429, "youtube_rate_limited", Reads::AfterSubmit,
         tr("competition_status_youtube_rate_limited")},
        {"too low a score", "POST", kSubmit, 422, "competition_score_too_low", Reads::AfterSubmit, too_low},
        {"no better than before", "POST", kSubmit, 409, "competition_result_not_better", Reads::AfterSubmit,
         tr("competition_status_not_better")},
        {"the channel check behind a failing gateway", "POST", kAccess, 500, "upstream_503", Reads::Dialog,
         tr("competition_status_maintenance")},
        {"the video check in maintenance", "POST", kValidate, 500, "video_function_in_maintenance", Reads::AfterSubmit,
         tr("competition_status_maintenance")},
        {"the board behind a failing gateway", "GET", kView, 500, "upstream_503", Reads::Leaderboard,
         tr("competition_status_maintenance")},
        {"a restore of a result that is not hidden", "POST", kRestore, 409, "restore_request_submission_not_hidden",
         Reads::RestoreBox, tr("competition_restore_request_not_hidden")},
    };
    for (const Case& c : cases) {
        for (const Place place : {Place::ThirdLine, Place::PastTheCut}) {
            SCOPED_TRACE(std::string(c.name) + ", the code " + place_name(place));
            const std::string body = error_body(c.code, place);
            // The fixture holds the fault: the shown form of the body has lost the code.
            ASSERT_EQ(qc::cut_error_text(body).find(c.code), std::string::npos);
            backend.clear_scripts();
            backend.script(c.method, c.path, ScriptedAnswer{c.status, body});
            rig.clock.advance(120);
            const std::size_t logged_failures = log.count(std::string(kRefusalLogged));
            const std::string shown = shown_in(c.reads);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(shown, c.shown);
            if (std::string(c.path) == kSubmit) std::ignore = refusal_logged_since(logged_failures);
            cs::close_competition_submit_dialog(app());
            pump_events(10);
        }
    }
    // Nothing of a refused send was kept as sent.
    EXPECT_TRUE(backend.submissions().empty());
    EXPECT_TRUE(app().get_last_competition_submission_for_preset("pro").is_null());
}

// An error body of `size` bytes, padded as a long message is, with `code` starting at byte
// `code_at` (none when `code` is empty); `across_the_cap` puts a three-byte character over the
// cap's last byte (the body then needs 4 bytes past the cap). Past a megabyte the body is
// streamed in chunks, a code that is not in its first part at its very end.
ScriptedAnswer sized_error(int status, std::size_t size, const std::string& code, std::size_t code_at,
                           bool across_the_cap = false) {
    constexpr std::string_view words = "the request was refused by the function; ";
    const auto pad_to = [&](std::string& text, std::size_t end) {
        while (text.size() < end) text += words.substr(0, std::min(words.size(), end - text.size()));
    };
    const std::size_t cap = qc::MAX_ERROR_ANSWER_BYTES;
    constexpr std::size_t kStreamed = 1024 * 1024;
    const std::size_t head_end = size > kStreamed ? cap + 4096 : size - 2;
    std::string head = "{\"message\": \"";
    if (!code.empty() && code_at < head_end) {
        pad_to(head, code_at);
        head += code;
    }
    if (across_the_cap) {
        pad_to(head, cap - 1);
        head += "\xE2\x80\x94";  // an em dash, its first byte the cap's last
    }
    pad_to(head, head_end);
    if (size <= kStreamed) return ScriptedAnswer{status, head + "\"}"};
    // A long stream, its code (when it has one past the head) at the very end.
    ScriptedAnswer answer{status, head};
    answer.tail = (!code.empty() && code_at >= head_end ? code : std::string()) + "\"}";
    answer.filler = std::string(words);
    answer.repeat = (size - head.size() - answer.tail.size()) / answer.filler.size();
    answer.chunked = true;
    return answer;
}

TEST_F(CompetitionErrorFault, ACodeBeforeTheCapOfAnErrorThatRunsPastItStillNamesItsReason) {
    const std::size_t cap = qc::MAX_ERROR_ANSWER_BYTES;
    const std::size_t huge = 10 * 1024 * 1024;
    const std::size_t none = std::string::npos;
    const std::string code = "channel_banned";
    const std::string banned = tr("competition_status_channel_banned", {{"reason", tr("competition_ban_reason_unstated")}});
    const std::string send_failed = tr("competition_status_send_failed", {{"path", draft_path()}});
    const std::string maintenance = tr("competition_status_maintenance");
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        std::string code;
        std::size_t size;
        std::size_t code_at;
        bool across_the_cap;
        Reads reads;
        std::string shown;
    };
    const Case cases[] = {
        {"a byte short of the cap", "POST", kSubmit, code, cap - 1, 65'000, false, Reads::AfterSubmit, banned},
        {"as long as the cap", "POST", kSubmit, code, cap, 65'000, false, Reads::AfterSubmit, banned},
        {"a byte past the cap", "POST", kSubmit, code, cap + 1, 65'000, false, Reads::AfterSubmit, banned},
        {"the code ending at the cap", "POST", kSubmit, code, cap + 2, cap - code.size(), false, Reads::AfterSubmit,
         banned},
        {"a character cut by the cap", "POST", kSubmit, code, cap + 4, 65'000, true, Reads::AfterSubmit, banned},
        {"ten megabytes", "POST", kSubmit, code, huge, 65'000, false, Reads::AfterSubmit, banned},
        // What lies past the cap was never read: the refusal is the plain one.
        {"the code cut by the cap", "POST", kSubmit, code, cap + 3, cap - code.size() + 1, false, Reads::AfterSubmit,
         send_failed},
        {"the code past the cap", "POST", kSubmit, code, 70'000, 66'000, false, Reads::AfterSubmit, send_failed},
        {"ten megabytes, the code at the end", "POST", kSubmit, code, huge, huge, false, Reads::AfterSubmit,
         send_failed},
        {"no code at all, a byte past", "POST", kSubmit, "", cap + 1, none, false, Reads::AfterSubmit, send_failed},
        // Every reader of a code reads the part received.
        {"the dialog's channel check", "POST", kAccess, "upstream_503", cap + 1, 65'000, false, Reads::Dialog,
         maintenance},
        {"the video check", "POST", kValidate, "video_function_in_maintenance", cap + 1, 65'000, false,
         Reads::AfterSubmit, maintenance},
        {"the board", "GET", kView, "upstream_503", cap + 1, 65'000, false, Reads::Leaderboard, maintenance},
        {"a restore", "POST", kRestore, "restore_request_submission_not_hidden", cap + 1, 65'000, false,
         Reads::RestoreBox, tr("competition_restore_request_not_hidden")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.path);
        backend.clear_scripts();
        const int status = std::string(c.path) == kSubmit ? 403 : (std::string(c.path) == kRestore ? 409 : 500);
        ScriptedAnswer answer = sized_error(status, c.size, c.code, c.code_at, c.across_the_cap);
        // The fixture holds what the row says: the body's length, and its one code where the row puts it.
        std::string whole = answer.body;
        for (std::uint64_t i = 0; i < answer.repeat; ++i) whole += answer.filler;
        whole += answer.tail;
        ASSERT_TRUE(whole.size() <= c.size && whole.size() + answer.filler.size() >= c.size) << whole.size();
        if (!c.code.empty()) {
            const std::size_t at = whole.find(c.code);
            ASSERT_EQ(at, std::min(c.code_at, whole.size() - c.code.size() - 2));
            ASSERT_EQ(whole.find(c.code, at + 1), std::string::npos);
        }
        backend.script(c.method, c.path, std::move(answer));
        rig.clock.advance(120);
        const std::size_t logged_failures = log.count(std::string(kRefusalLogged));
        const std::string shown = shown_in(c.reads);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(shown, c.shown);
        if (std::string(c.path) == kSubmit) {
            // The log says when the answer ran past what was read.
            const std::string line = refusal_logged_since(logged_failures);
            EXPECT_EQ(line.find("(answer too large)") != std::string::npos, c.size > cap) << line;
        }
        cs::close_competition_submit_dialog(app());
        pump_events(10);
    }
    EXPECT_TRUE(backend.submissions().empty());
}

}  // namespace test_competition_error_codes_hub
