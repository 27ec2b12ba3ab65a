// The submit dialog with the hub and the main window running, driven by keys and clicks: what
// opens it, its status line and Submit button as the state moves, the address kept across
// openings, a paste under another keyboard layout, and a submission under way that neither the
// close nor a reopened dialog can send twice. The pictures of its states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/competition/competition_submit_presenter.h"
#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_competition_submit_presenter {

namespace cs = quelvar::app::competition_submit;
namespace csui = quelvar::ui::competition_submit;
using nlohmann::ordered_json;
using namespace quelvar::testing::main_window_hub;

// An address in the form the submit rules accept; tests type or paste it wherever the link must
// not be what holds Submit back.
constexpr const char* GOOD_URL = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";

// Runs the real presenter and dialog in a started main window, while the rest of the competition
// is played by the plain members at the end of the class. A test moves the state by assigning a
// member and then refreshing, and reads the two counters to see what the dialog asked for.
class SubmitDialogHub : public MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        start();
    }
    // The dialog is closed while the application is still there to be passed in, events then run
    // so that the close can finish, and the hub is released last. The hooks hold this fixture's
    // address, so no dialog should outlive it.
    void TearDown() override {
        cs::close_competition_submit_dialog(app());
        pump_events(10);
        sandbox.hub.reset();
    }

    // What the rest of the competition answers, as the test sets it.
    cs::SubmitHooks hooks() {
        // The lambdas read the members when they are called, not when the dialog opens. That is
        // why changing `blocker` or `eligible` later affects a dialog that is already open.
        cs::SubmitHooks on;
        on.completed_tournament = [this] {
            return tournament ? std::optional<ordered_json>(ordered_json{{"score", 12}, {"whitelist_mode", "default"}})
                              : std::nullopt;
        };
        on.active_result = [this] {
            return eligible ? std::optional<ordered_json>(ordered_json{{"mode_id", "joker"}, {"preset_id", "pro"}})
                            : std::nullopt;
        };
        on.already_submitted = [this] { return submitted; };
        // With no earlier record for a mode, and every result counted as better, the comparison
        // with a previous submission never stops a press in these tests. The rule tables cover
        // that step.
        on.record_for_mode = [](const std::string&, const std::string&) { return std::optional<ordered_json>(); };
        on.is_result_better = [](const ordered_json&, const ordered_json&) { return true; };
        // The ban reason travels in the blocker's state, so it must be set before the refresh that
        // is to show it.
        on.blocker = [this] { return cs::Blocker{blocker, ordered_json{{"reason", ban_reason}}}; };
        // Asking moves the blocker from "missing_check" to "checking". Without that step, each
        // later refresh would find the check still missing and ask again.
        on.request_access_check = [this] {
            ++checks;
            blocker = "checking";
            cs::update_competition_status(app(), "competition_status_checking_server");
        };
        // This raises the flag that marks a submission under way and does not lower it; a test
        // plays the end of the submission by clearing the flag itself.
        on.start_submission = [this] {
            ++sends;
            app().competition.competition_submit_in_progress = true;
            cs::update_competition_status(app(), "competition_status_validating_video");
        };
        return on;
    }
    // The access check's answer arriving.
    void check_answers(const std::string& kind) {
        // The new kind has to be in place before the refresh, which reads it through the blocker
        // hook.
        blocker = kind;
        cs::refresh_competition_submit_status_context(app());
    }
    // Returns null when the presenter refuses to open, and the window already shown when there is
    // one.
    csui::CompetitionSubmitDialog* open() {
        cs::open_competition_submit_dialog(app(), hooks());
        pump_events(10);
        return dialog();
    }
    // Null once the dialog has closed. The helpers below use the result unchecked, so they may be
    // called only while a dialog is open.
    csui::CompetitionSubmitDialog* dialog() {
        return dynamic_cast<csui::CompetitionSubmitDialog*>(app().competition.competition_submit_dialog.data());
    }
    std::string status() { return dialog()->status_label()->text().toStdString(); }
    std::string tr(std::string_view key, const cs::Fields& fields = {}) { return app().tr(key, fields); }
    bool submit_enabled() { return dialog()->submit_button()->isEnabled(); }
    // The text goes in as real key presses, so the entry's own handling runs for each character.
    // Selecting and deleting first makes it replace what was there.
    void type(const QString& text) {
        csui::VideoLinkEntry* entry = dialog()->video_entry();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, text);
        pump_events(5);
    }
    // This is a real mouse click, so a disabled button ignores it, as it would for the player.
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        pump_events(10);
    }
    // The window may be destroyed only when the event loop gets to it, so this waits until the
    // main window has no such child left.
    void closed() {
        EXPECT_TRUE(pump_until([this] { return root().findChildren<csui::CompetitionSubmitDialog*>().isEmpty(); }));
    }

    // The starting values describe a finished, eligible result that has not been sent.
    bool tournament = true;
    bool eligible = true;
    bool submitted = false;
    // No answer from the server yet, so the first opening asks for the check. An empty string
    // means nothing blocks.
    std::string blocker = "missing_check";
    std::string ban_reason;
    int checks = 0;
    int sends = 0;
};

// Each case is refused for a different reason. The first two also clear the main screen's status
// line, while a result already submitted leaves that line as it was.
TEST_F(SubmitDialogHub, NothingToSubmitOpensNothing) {
    struct Case {
        const char* what;
        bool tournament, eligible, submitted;
        std::string main_line;
    };
    const Case cases[] = {
        {"no finished tournament", false, false, false, ""},
        {"a score too low", true, false, false, ""},
        {"already submitted", true, true, true, "kept"},
    };
    for (const Case& c : cases) {
        tournament = c.tournament;
        eligible = c.eligible;
        submitted = c.submitted;
        // A known text is put there first, so that a cleared line can be told from an untouched
        // one.
        app().competition.competition_status_main.set("kept");
        EXPECT_EQ(open(), nullptr) << c.what;
        EXPECT_TRUE(root().findChildren<csui::CompetitionSubmitDialog*>().isEmpty()) << c.what;
        EXPECT_EQ(app().competition.competition_status_main.get(), c.main_line) << c.what;
        // A refused opening must not cost a request to the server.
        EXPECT_EQ(checks, 0);
    }
}

// One dialog is taken through the states in turn: checking, no address, wrong address, ready, then
// maintenance. Each step starts from what the one before it left.
TEST_F(SubmitDialogHub, TheStatusLineAndSubmitFollowTheCheckAndTheAddress) {
    csui::CompetitionSubmitDialog* shown = open();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle().toStdString(), tr("competition_submit"));
    EXPECT_EQ(checks, 1) << "the first opening asks the server";
    EXPECT_EQ(status(), tr("competition_status_checking_server"));
    EXPECT_FALSE(submit_enabled());
    EXPECT_TRUE(dialog()->video_entry()->hasFocus() || QApplication::focusWidget() == dialog()->video_entry());
    quelvar::testing::save_to_gallery(*shown, "competition_submit_checking");

    // An empty kind means the server allows the submission, so the empty address is the next thing
    // in the way.
    check_answers("");
    EXPECT_EQ(status(), tr("competition_status_missing_video"));
    type(QStringLiteral("https://vimeo.com/12345"));
    // Typing writes through to the application's own variable, which is what later outlives the
    // dialog.
    EXPECT_EQ(app().competition.competition_video_url.get(), "https://vimeo.com/12345");
    EXPECT_EQ(status(), tr("competition_status_invalid_video_url"));
    EXPECT_FALSE(submit_enabled());
    quelvar::testing::save_to_gallery(*shown, "competition_submit_invalid_url");

    type(QString::fromUtf8(GOOD_URL));
    EXPECT_EQ(status(), tr("competition_status_ready"));
    EXPECT_TRUE(submit_enabled());
    EXPECT_EQ(app().competition.competition_status_main.get(), "") << "the screen line stays empty meanwhile";
    quelvar::testing::save_to_gallery(*shown, "competition_submit_ready");

    // The address is still good here; a blocker outranks it and darkens Submit again.
    check_answers("maintenance");
    EXPECT_EQ(status(), tr("competition_status_maintenance"));
    EXPECT_FALSE(submit_enabled());
    EXPECT_EQ(cs::open_presenter(app())->dialog(), shown);
    EXPECT_EQ(open(), shown) << "a second opening brings the same window forward";
    EXPECT_EQ(root().findChildren<csui::CompetitionSubmitDialog*>().size(), 1);
}

// The physical V key gives a Cyrillic letter under this layout, so the key code is not Key_V and
// Qt's usual paste shortcut does not match it.
TEST_F(SubmitDialogHub, ControlVUnderARussianLayoutPastesTheLinkOnce) {
    open();
    check_answers("");
    type(QStringLiteral("x"));
    // The "x" is selected so that the paste replaces it. A leftover character or a second paste
    // would make the address differ from the link.
    dialog()->video_entry()->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8(GOOD_URL));
    // After the modifiers come the native scan code, native virtual key and native modifiers, then
    // the text. The key is the capital letter and the text its small form.
    QKeyEvent press(QEvent::KeyPress, 0x41c, Qt::ControlModifier, 55, 0x6cd, 0, QStringLiteral("\u043c"));
    QApplication::sendEvent(dialog()->video_entry(), &press);
    pump_events(5);
    EXPECT_EQ(app().competition.competition_video_url.get(), GOOD_URL);
    EXPECT_EQ(status(), tr("competition_status_ready"));
    EXPECT_TRUE(submit_enabled());
}

TEST_F(SubmitDialogHub, ClosingKeepsTheAddressAndEndsTheCheckOfThisOpening) {
    open();
    type(QString::fromUtf8(GOOD_URL));
    // Kept for comparison, since closing is expected to move this number on.
    const int request = app().competition.competition_submit_server_access_request_id;
    // These two lines set up a check in progress with an answer stored, so that the close has
    // something to undo.
    app().competition.competition_submit_server_access_check_in_progress = true;
    app().competition.competition_submit_server_access_state = {{"server_ok", true}};
    press(dialog()->close_button());
    closed();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(app().competition.competition_submit_status_label.data(), nullptr);
    EXPECT_EQ(app().competition.competition_submit_button.data(), nullptr);
    // The id goes up by exactly one, so an answer that carries the old id no longer matches the
    // current one.
    EXPECT_EQ(app().competition.competition_submit_server_access_request_id, request + 1);
    EXPECT_FALSE(app().competition.competition_submit_server_access_check_in_progress);
    EXPECT_TRUE(app().competition.competition_submit_server_access_state.is_null());
    EXPECT_EQ(app().competition.competition_status_submit.get(), "");
    // The address is the one thing kept; the dialog's status line, the check and its answer are
    // all dropped.
    EXPECT_EQ(app().competition.competition_video_url.get(), GOOD_URL);

    // A write after the close reaches no window; the next opening shows the address kept.
    app().competition.competition_video_url.set("https://youtu.be/abcdefghijk");
    // With nothing blocking, the status after reopening depends on the kept address alone.
    blocker = "";
    open();
    EXPECT_EQ(dialog()->video_entry()->text().toStdString(), "https://youtu.be/abcdefghijk");
    EXPECT_EQ(status(), tr("competition_status_ready"));
    // The title bar's close box closes it too.
    dialog()->close();
    closed();
}

// The flag belongs to the application and not to the window, so it survives the close and keeps
// Submit dark in the next dialog.
TEST_F(SubmitDialogHub, ASubmissionUnderWayIsNotSentAgainEvenAfterReopening) {
    open();
    check_answers("");
    type(QString::fromUtf8(GOOD_URL));
    press(dialog()->submit_button());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(status(), tr("competition_status_validating_video"));
    EXPECT_FALSE(submit_enabled()) << "greyed while the submission runs";

    press(dialog()->close_button());
    closed();
    EXPECT_TRUE(app().competition.competition_submit_in_progress) << "only the submission's end clears it";
    // The blocker is cleared and the address is still good, which leaves the running submission as
    // the only reason for a dark button.
    blocker = "";
    open();
    EXPECT_FALSE(submit_enabled());
    // This call goes round the disabled button, so the submit step itself has to refuse.
    cs::submit_competition_result_from_dialog(app());  // a press that reaches it anyway
    EXPECT_EQ(sends, 1);

    // The submission ends with a refusal: the player may try again.
    app().competition.competition_submit_in_progress = false;
    // The flag is cleared before this status is written, and the button is expected to be lit
    // right after it. The two channel names fill the text's fields.
    cs::update_competition_status(app(), "competition_status_channel_locked", std::nullopt,
                                  {{"current_channel", "Ada Racing"}, {"incoming_channel", "Someone Else"}});
    EXPECT_EQ(status(), tr("competition_status_channel_locked",
                           {{"current_channel", "Ada Racing"}, {"incoming_channel", "Someone Else"}}));
    EXPECT_TRUE(submit_enabled());
    pump_events(20);  // the longer text has its room once the event loop is idle
    quelvar::testing::save_to_gallery(*dialog(), "competition_submit_channel_locked");
    press(dialog()->submit_button());
    // The count goes from 1 to 2, so the press after the refusal starts a new submission.
    EXPECT_EQ(sends, 2);
}

// Only the height may change: the width and the top left corner stay, so the window does not jump
// under the player.
TEST_F(SubmitDialogHub, AStatusThatWrapsMakesTheWindowTaller) {
    csui::CompetitionSubmitDialog* shown = open();
    check_answers("");
    pump_events(10);
    // Taken after the events have run, so that the comparison starts from a settled layout.
    const QRect before = shown->geometry();
    ban_reason =
        "repeated reports of edited videos, a second channel used to submit the same result, and "
        "results that the replay did not show";
    check_answers("channel_banned");
    // The growth comes through the event loop and not within the refresh, hence the wait.
    EXPECT_TRUE(pump_until([&] { return shown->height() > before.height(); }));
    EXPECT_EQ(shown->width(), before.width());
    EXPECT_EQ(shown->geometry().topLeft(), before.topLeft());
    // The state holds no note, so a dash stands in its place.
    EXPECT_EQ(status(), tr("competition_status_channel_banned", {{"reason", ban_reason}, {"note", "-"}}));
    quelvar::testing::save_to_gallery(*shown, "competition_submit_grown");
    check_answers("");
    pump_events(20);
    // The short text is back by now, yet the height stays above the first one.
    EXPECT_GT(shown->height(), before.height()) << "it does not shrink while it stays open";
}

}  // namespace test_competition_submit_presenter
