// The competition screen as the player reads it, on the running hub and main window against
// the stand-in backend: the summary names the spin mode on show when it has no result, a count
// of one is no plural, "sent, it waits for review" goes once the moderators decided (also when
// the history window is the first to learn it), and a ban stays in view after its box has closed
// and goes with the channel it was told for; Submit, held back by a maintenance, comes back as
// soon as the board loads again; channel icons downloaded from the stand-in show in their rows
// as they arrive, without another load of the board.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/competition/competition_screen_factory.h"
#include "config/competition_gate.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"
#include "unit/app/screens/competition/board_rows.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_screen_faults {

namespace names = quelvar::ui::competition_screen::names;
namespace csui = quelvar::ui::competition_submit;
using nlohmann::ordered_json;
using namespace quelvar::testing::main_window_hub;
using quelvar::testing::ClientRig;
using quelvar::testing::LogCapture;
using quelvar::testing::StandInBackend;

ordered_json finished(const std::string& mode) {
    return {{"preset_id", "pro"}, {"mode_id", mode},           {"score", 66},
            {"time_seconds", 2800.0}, {"restarts", 1},        {"finished_at", "2026-03-01T18:00:00"},
            {"whitelist_mode", "default"}};
}

class CompetitionScreenFault : public MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        quelvar::config::override_competition_enabled_for_test(true);
        MainWindowHub::SetUp();
        // Seen before: the first visit's information window would sit over every click.
        quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
        // The player reads each box and closes it with its own button.
        sandbox.boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        start();
        app().competition.competition_backend_client = rig.client;
        app().select_main_menu_mode("competition");
        wait_uncovered();
        settle();
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

    std::string text_of(std::string_view name) { return find<QLabel>(name)->text().toStdString(); }
    bool shown(std::string_view name) { return find<QLabel>(name)->isVisible(); }
    // The board loads and checks under way finished, the boxes they raised closed.
    void settle() {
        ASSERT_TRUE(pump_until([this] {
            const auto& c = app().competition;
            return !c.competition_refresh_in_progress && !c.competition_notification_check_in_progress &&
                   c.pending_competition_notifications.empty() && !c.competition_notification_popup_active;
        }, 30000));
        pump_events(20);
    }
    void check() {
        app().check_competition_notifications_for_all_presets();
        settle();
    }
    // A result of the competition's mode sent through the stand-in and taken in by the hub as its
    // answer arrives; its submission id.
    std::string send(const std::string& video) {
        const std::string mode = app().competition.competition_spin_mode;
        const ordered_json payload = {{"result", finished(mode)},
                                      {"youtube",
                                       {{"youtube_channel_id", "UCme"}, {"youtube_channel_title", "Me"}, {"video_id", video},
                                        {"video_url", "https://youtu.be/" + video}}}};
        app().set_completed_tournament_for_preset("pro", finished(mode));
        const quelvar::competition::BackendAnswer sent = submit_result_to_server(rig.client, payload);
        EXPECT_TRUE(sent.success) << sent.error;
        app().finish_competition_submission(payload, true, sent.data);
        settle();
        return sent.data.value("submission_id", "");
    }
    std::string status_line() { return shown(names::STATUS_LABEL) ? text_of(names::STATUS_LABEL) : "<none>"; }

    StandInBackend backend;
    ClientRig rig{backend.url()};
    LogCapture log;
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionScreenFault, WithoutAResultInTheModeOnShowTheSummaryNamesThatMode) {
    app().set_completed_tournament_for_preset("pro", finished("triple"));
    app().select_competition_leaderboard_mode("joker");
    settle();
    EXPECT_EQ(text_of(names::SUMMARY_LABEL), "No finished Pro tournament in Joker mode yet.");
    click(names::mode_button("triple"));
    settle();
    EXPECT_EQ(text_of(names::SUMMARY_LABEL), "Your result: 66 pts · 46:40.000 · restarts: 1 · Triple");
}

TEST_F(CompetitionScreenFault, IconsDownloadedFromTheBackendShowInTheirRowsAsTheyArrive) {
    QByteArray served;
    {
        QImage icon(64, 64, QImage::Format_RGB32);
        icon.fill(QColor("#27ae60"));
        QBuffer buffer(&served);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(icon.save(&buffer, "PNG"));
    }
    backend.script("GET", "/functions/v1/youtube-channel-avatar", {200, served.toStdString(), "image/png"});
    const std::string mode = app().competition.competition_spin_mode;
    for (const char* channel : {"UCi1", "UCplain", "UCi2"}) {
        ordered_json row = {{"preset_id", "pro"}, {"mode_id", mode}, {"score", 50}, {"restarts", 0},
                            {"time_seconds", 600.0}, {"youtube_channel_id", channel}, {"youtube_channel_title", channel}};
        if (std::string(channel) != "UCplain") {
            row["public_avatar_source"] = "youtube_icon";
            row["youtube_channel_thumbnail_url"] = std::string("https://yt3.example/") + channel + ".jpg";
        }
        backend.add_accepted_row(row);
    }
    rig.clock.advance(120);
    app().refresh_competition_leaderboard(true);
    settle();
    quelvar::ui::competition_screen::CompetitionScreen* screen =
        quelvar::app::competition_screen::find_competition_screen(&root()).screen;
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->shown_rows(), 3);
    const std::size_t loads = backend.requests_to("/rest/v1/competition_leaderboard_view").size();
    const auto icons_shown = [&] {
        int shown = 0;
        for (const auto& row : screen->view().table.rows) shown += row.avatar_key.starts_with("icon:") ? 1 : 0;
        return shown;
    };
    ASSERT_TRUE(pump_until([&] { return icons_shown() == 2; }, 30000)) << icons_shown() << " icons shown";
    EXPECT_EQ(backend.requests_to("/functions/v1/youtube-channel-avatar").size(), 2u);
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_leaderboard_view").size(), loads) << "the board is not loaded again";
    for (int row = 0; row < 3; ++row) {
        const bool icon = screen->view().table.rows[static_cast<std::size_t>(row)].avatar_key.starts_with("icon:");
        EXPECT_EQ(icon, row != 1) << "row " << row;
        const QColor drawn =
            quelvar::testing::competition_board::drawn_colour(*screen, row, quelvar::ui::competition_screen::RowPart::picture);
        EXPECT_EQ(drawn.name() == QColor("#27ae60").name(), icon) << "row " << row << ": " << drawn.name().toStdString();
    }
}

TEST_F(CompetitionScreenFault, TheBoardsCountReadsRightForOneAndMore) {
    const struct {
        const char* channel;
        const char* shown;
    } cases[] = {{"UCa", "Results on the leaderboard: 1."}, {"UCb", "Results on the leaderboard: 2."}};
    for (const auto& c : cases) {
        backend.add_accepted_row({{"preset_id", "pro"}, {"mode_id", app().competition.competition_spin_mode},
                                  {"score", 50}, {"restarts", 0}, {"time_seconds", 600.0},
                                  {"youtube_channel_id", c.channel}, {"youtube_channel_title", c.channel}});
        rig.clock.advance(120);  // past the cache's minute and the forced load's hold
        app().refresh_competition_leaderboard(true);
        settle();
        EXPECT_EQ(text_of(names::LEADERBOARD_STATUS_LABEL), c.shown);
    }
}

TEST_F(CompetitionScreenFault, TheSentLineGoesOnceTheModeratorsDecide) {
    const struct {
        const char* video;
        bool accept;
        const char* submission;
    } cases[] = {{"aaaaaaaaaaa", true, "Submission: Accepted"}, {"bbbbbbbbbbb", false, "Submission: Rejected"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.submission);
        const std::string id = send(c.video);
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(shown(names::STATUS_LABEL));
        ASSERT_TRUE(text_of(names::STATUS_LABEL).starts_with("Result sent; it waits for review.")) << text_of(names::STATUS_LABEL);

        ASSERT_TRUE(c.accept ? backend.accept_submission(id) : backend.reject_submission(id, "cutting_corner"));
        rig.clock.advance(120);
        check();
        EXPECT_EQ(text_of(names::SUBMISSION_LABEL), c.submission);
        EXPECT_FALSE(shown(names::STATUS_LABEL)) << text_of(names::STATUS_LABEL);
    }
}

TEST_F(CompetitionScreenFault, ABanStaysInViewAfterItsBoxHasClosed) {
    app().competition.primary_competition_channel_id = "UCme";
    app().competition.primary_competition_channel_title = "Me";
    app().update_competition_user_display();
    settle();
    EXPECT_FALSE(shown(names::BAN_LABEL));
    backend.ban_channel("UCme");
    check();
    ASSERT_EQ(sandbox.boxes.size(), 1u) << sandbox.boxes.text();
    EXPECT_TRUE(shown(names::BAN_LABEL));
    EXPECT_EQ(text_of(names::BAN_LABEL), "This channel is banned from the competition. Reason: Decision of the moderators.");
    quelvar::testing::save_to_gallery(root(), "competition_screen_banned");
}

}  // namespace test_competition_screen_faults

namespace test_competition_screen_faults {

TEST_F(CompetitionScreenFault, AResultTheHistoryFindsHiddenReadsHiddenOnTheScreenToo) {
    app().set_primary_competition_channel("UCme", "Me");
    const std::string id = send("ccccccccccc");
    // Accepted and hidden again before the program looked: to the check it is still pending.
    ASSERT_TRUE(backend.accept_submission(id));
    ASSERT_TRUE(backend.hide_submission(id, "dead_video"));
    check();
    ASSERT_EQ(text_of(names::SUBMISSION_LABEL), "Submission: Pending review");
    ASSERT_TRUE(status_line().starts_with("Result sent; it waits for review.")) << status_line();

    click(names::HISTORY_BUTTON);
    auto* history = root().findChild<quelvar::ui::competition_history::CompetitionHistoryDialog*>(
        quelvar::ui::competition_history::DIALOG_NAME);
    ASSERT_TRUE(history) << "no history window opened";
    ASSERT_TRUE(pump_until([history] { return !history->is_loading(); }, 30000)) << "the history window never filled";
    // The screen behind the window reads what the window reads, at once.
    EXPECT_EQ(text_of(names::SUBMISSION_LABEL), "Submission: Hidden");
    EXPECT_EQ(status_line(), "<none>");
    QTest::mouseClick(history->close_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(text_of(names::SUBMISSION_LABEL), "Submission: Hidden");
    EXPECT_EQ(status_line(), "<none>");
    EXPECT_EQ(app().get_competition_submission_record_for_mode()["leaderboard_visibility"], "hidden");
    quelvar::testing::save_to_gallery(root(), "competition_screen_hidden");
}

TEST_F(CompetitionScreenFault, UnlinkingABannedChannelTakesItsBanLineAway) {
    app().set_primary_competition_channel("UCme", "Me");
    settle();
    backend.ban_channel("UCme");
    check();
    ASSERT_TRUE(shown(names::BAN_LABEL));
    sandbox.boxes.clear();
    click(names::RESET_CHANNEL_BUTTON);
    settle();
    ASSERT_EQ(sandbox.boxes.size(), 2u) << sandbox.boxes.text();
    EXPECT_EQ(sandbox.boxes.seen[1].message, app().tr("competition_reset_channel_done"));
    EXPECT_EQ(text_of(names::USER_LABEL), "No channel linked");
    EXPECT_FALSE(shown(names::BAN_LABEL)) << text_of(names::BAN_LABEL);
    EXPECT_FALSE(shown_in(root(), names::RESET_CHANNEL_BUTTON)) << "nothing is left to unlink";
    quelvar::testing::save_to_gallery(root(), "competition_screen_unlinked_after_ban");
}


TEST_F(CompetitionScreenFault, SubmitComesBackWhenTheBoardLoadsAfterAMaintenance) {
    using quelvar::testing::ScriptedAnswer;
    const std::string mode = app().competition.competition_spin_mode;
    const std::string other = mode == "joker" ? "triple" : "joker";
    app().set_completed_tournament_for_preset("pro", finished(mode));
    const auto submit = [this] { return find<QPushButton>(names::SUBMIT_BUTTON); };
    // The player looks at another mode's board and back: the screen reads the result anew.
    const auto away_and_back = [&] {
        click(names::mode_button(other));
        settle();
        click(names::mode_button(mode));
        settle();
    };
    away_and_back();
    ASSERT_TRUE(submit()->isEnabled()) << "an eligible result not sent yet";

    backend.script("GET", quelvar::testing::backend_paths::kView, ScriptedAnswer{503, "{\"message\": \"down\"}"});
    rig.clock.advance(120);
    click(names::REFRESH_BUTTON);
    settle();
    away_and_back();
    const std::string maintenance = app().tr("competition_status_maintenance");
    ASSERT_EQ(text_of(names::LEADERBOARD_STATUS_LABEL), maintenance);
    ASSERT_FALSE(submit()->isEnabled()) << "Submit during the maintenance";
    quelvar::testing::save_to_gallery(root(), "competition_screen_maintenance");

    // The maintenance is over; the next load of the board says so, and nothing else happens.
    backend.clear_scripts();
    rig.clock.advance(120);
    click(names::REFRESH_BUTTON);
    settle();
    EXPECT_NE(text_of(names::LEADERBOARD_STATUS_LABEL), maintenance);
    EXPECT_TRUE(app().competition.competition_leaderboard_last_error_key.empty());
    EXPECT_TRUE(submit()->isEnabled()) << "Submit stayed grey after the maintenance";
    quelvar::testing::save_to_gallery(root(), "competition_screen_after_maintenance");
}

}  // namespace test_competition_screen_faults

namespace test_competition_screen_faults {

// The colour a button's caption is drawn in: of the pixels inside its rounded corners, the one
// farthest from its fill.
QColor ink(QWidget& button, std::string_view fill_token) {
    const QColor fill(quelvar::ui::qs(fill_token));
    const QImage pixels = button.grab().toImage();
    const int inset = pixels.height() / 2;
    QColor best = fill;
    int far = -1;
    for (int y = pixels.height() / 4; y < pixels.height() * 3 / 4; ++y) {
        for (int x = inset; x < pixels.width() - inset; ++x) {
            const QColor seen = pixels.pixelColor(x, y);
            const int distance = std::abs(seen.red() - fill.red()) + std::abs(seen.green() - fill.green()) +
                                 std::abs(seen.blue() - fill.blue());
            if (distance > far) {
                far = distance;
                best = seen;
            }
        }
    }
    return best;
}

// The submit dialog while the backend is in maintenance, with a result not sent yet.
class SubmitDuringMaintenance : public CompetitionScreenFault {
protected:
    // The result on show: the player looked at another mode's board and back, so the screen read
    // it anew; its Submit is lit.
    void show_unsent_result() {
        const std::string mode = app().competition.competition_spin_mode;
        app().set_primary_competition_channel("UCme", "Me");
        app().set_completed_tournament_for_preset("pro", finished(mode));
        click(names::mode_button(mode == "joker" ? "triple" : "joker"));
        settle();
        click(names::mode_button(mode));
        settle();
        ASSERT_TRUE(find<QPushButton>(names::SUBMIT_BUTTON)->isEnabled()) << "an eligible result not sent yet";
    }
    // Submit on the screen, then a well-formed address typed into the dialog it opens.
    void open_dialog() {
        click(names::SUBMIT_BUTTON);
        dialog = root().findChild<csui::CompetitionSubmitDialog*>(csui::DIALOG_NAME);
        ASSERT_TRUE(dialog && dialog->isVisible()) << "no submit dialog opened";
        QTest::keyClicks(dialog->video_entry(), "https://youtu.be/abcdefghijk");
        settle_dialog();
    }
    // The board's load and the dialog's access check under way finished.
    void settle_dialog() {
        settle();
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_submit_server_access_check_in_progress; },
                               30000));
        pump_events(10);
    }
    // A load of the board the program starts itself (after a check, a submission, a mode switch)
    // while the dialog is open, once the backend's state has changed.
    void board_loads() {
        rig.clock.advance(120);  // past the cache's minute and the forced load's hold
        app().refresh_competition_leaderboard(true);
        settle_dialog();
    }
    std::string status() { return dialog->status_label()->text().toStdString(); }
    bool can_send() { return dialog->submit_button()->isEnabled(); }
    void TearDown() override {
        if (dialog) QTest::mouseClick(dialog->close_button(), Qt::LeftButton);
        settle();
        CompetitionScreenFault::TearDown();
    }

    std::string maintenance() { return app().tr("competition_status_maintenance"); }
    QPointer<csui::CompetitionSubmitDialog> dialog;
};

// The board's Refresh learns of the maintenance (twice over); Submit on the screen still opens
// the dialog, which says so and cannot send: its own Submit is grey with a well-formed address
// typed, and looks it.
TEST_F(SubmitDuringMaintenance, AfterRefreshTheDialogSaysSoAndCannotSend) {
    ASSERT_NO_FATAL_FAILURE(show_unsent_result());
    backend.set_maintenance(true);
    for (int press = 0; press < 2; ++press) {
        rig.clock.advance(120);  // past the cache's minute and the forced load's hold
        click(names::REFRESH_BUTTON);
        settle();
    }
    ASSERT_EQ(text_of(names::LEADERBOARD_STATUS_LABEL), maintenance());
    ASSERT_TRUE(find<QPushButton>(names::SUBMIT_BUTTON)->isEnabled())
        << "Submit on the screen stays lit until a status is written";

    ASSERT_NO_FATAL_FAILURE(open_dialog());
    EXPECT_EQ(status(), maintenance());
    EXPECT_FALSE(can_send()) << "the dialog's Submit during the maintenance";
    // A caption as white as a lit button's reads as one that can be pressed.
    EXPECT_EQ(ink(*dialog->submit_button(), quelvar::ui::theme::BTN_DISABLED).name().toStdString(),
              QColor(quelvar::ui::qs(quelvar::ui::theme::DISABLED_TEXT)).name().toStdString())
        << "the caption of the dialog's Submit during the maintenance";
    quelvar::testing::save_to_gallery(*dialog, "competition_submit_maintenance");
}

// The dialog was ready to send when a load of the board learnt of the maintenance: it says so
// and its Submit greys at once; once a load finds the backend back, it is ready again.
TEST_F(SubmitDuringMaintenance, ALoadThatLearnsOfItWhileTheDialogIsOpenGreysSubmit) {
    ASSERT_NO_FATAL_FAILURE(show_unsent_result());
    ASSERT_NO_FATAL_FAILURE(open_dialog());
    const std::string ready = app().tr("competition_status_ready");
    ASSERT_EQ(status(), ready);
    ASSERT_TRUE(can_send());

    backend.set_maintenance(true);
    ASSERT_NO_FATAL_FAILURE(board_loads());
    ASSERT_EQ(app().competition.competition_leaderboard_last_error_key, "competition_status_maintenance");
    EXPECT_EQ(status(), maintenance());
    EXPECT_FALSE(can_send()) << "the dialog's Submit once the maintenance is known";

    backend.set_maintenance(false);
    ASSERT_NO_FATAL_FAILURE(board_loads());
    ASSERT_TRUE(app().competition.competition_leaderboard_last_error_key.empty());
    EXPECT_EQ(status(), ready);
    EXPECT_TRUE(can_send()) << "the dialog's Submit after the maintenance";
}

}  // namespace test_competition_screen_faults
