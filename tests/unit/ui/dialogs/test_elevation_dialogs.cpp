// The two elevation dialogs on real widgets: what their message boxes render, where their texts
// come from, every button and key, and the Steam dialog's restart followed through its states
// with a fake restart on a real worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/dialogs/elevation/cm_uac_dialog.h"
#include "ui/dialogs/elevation/elevation_frame.h"
#include "ui/dialogs/elevation/steam_uac_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace {

namespace ui = quelvar::ui;
namespace el = quelvar::ui::elevation;
namespace theme = quelvar::ui::theme;
using quelvar::testing::pump_until;
using quelvar::testing::save_to_gallery;

using quelvar::testing::colour;
// What the box shows, one piece per formatted fragment, line breaks as "\n" pieces.
struct Shown {
    QString text;
    // True for bold weight or heavier, so a weight above QFont::Bold counts as well.
    bool bold = false;
    bool italic = false;
    // True when the fragment's text colour equals the theme's accent colour exactly. Tests use it
    // to recognise bullets and accent text.
    bool accent = false;
    // std::find, std::count and EXPECT_EQ on whole pieces need this. A piece matches only when its
    // text and all three flags agree.
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this overload by its name and argument type, so a failed comparison prints
// readable text and flags instead of raw bytes.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << '"' << (s.bold ? " bold" : "") << (s.italic ? " italic" : "")
        << (s.accent ? " accent" : "");
}

// Reads the formatting back from the laid-out document, block by block and fragment by fragment.
// Qt starts a new fragment where the character format changes, so "<b>How</b> to fix" would come
// back as a bold piece "How" and a plain piece " to fix".
std::vector<Shown> shown(const QTextEdit& box) {
    std::vector<Shown> out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // The break goes in front of each block but the first, so three blocks give two "\n"
        // pieces and none at either end.
        if (block != box.document()->begin()) out.push_back({QStringLiteral("\n")});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            out.push_back({f.text(), fmt.fontWeight() >= QFont::Bold, fmt.fontItalic(),
                           fmt.foreground().color() == colour(theme::ACCENT)});
        }
    }
    return out;
}

using quelvar::testing::press_escape;
// Delivers the event a window gets when the user closes it from its title bar. sendEvent runs the
// handler before it returns and leaves ownership here, so the event may live on the stack;
// postEvent would need a heap object.
void title_bar_close(QWidget& widget) {
    QCloseEvent event;
    QApplication::sendEvent(&widget, &event);
}

// The "de" table holds a single key, so another key looked up in that locale has to come from
// "en". There is no btn_cancel and no Content Manager text here, so tests that expect those words
// check a source other than this file. In the raw string "\n" stays two characters until the JSON
// parser turns it into a line feed.
const char* kLocalization = R"({
  "en": {
    "steam_uac_dialog_title": "Steam Permission Conflict",
    "steam_uac_dialog_header": "Steam is running as administrator",
    "steam_uac_dialog_message": "Steam runs with administrator rights, so the game cannot start from Quelvar.\n\n<bullet/><b>Restart Steam</b> restarts it with normal rights.\n<bullet/><b>Restart as Admin</b> restarts Quelvar as administrator.",
    "steam_uac_manual_title": "Please close Steam manually",
    "steam_uac_manual_message": "Steam could not be restarted automatically.\n\n<bullet/>Close Steam from its tray icon.\n<bullet/>Press <accent_bold>Retry</accent_bold>.",
    "steam_uac_btn_restart_steam": "Restart Steam",
    "steam_uac_btn_restart_admin": "Restart as Admin",
    "steam_uac_btn_retry": "Retry",
    "steam_uac_status_closing": "Closing Steam...",
    "steam_uac_status_starting": "Starting Steam...",
    "steam_uac_status_ready": "Steam is ready",
    "only_en": "English only"
  },
  "de": {
    "steam_uac_btn_retry": "Erneut versuchen"
  }
})";

// Gives each test its own temporary folder, a recording sound backend and a localization file, and
// clears the process-wide scale, sound and fallback texts before and after. GoogleTest builds a
// new fixture object per test, so a change to texts stays within that test.
class UiElevationDialogs : public ::testing::Test {
protected:
    // The application object has to exist before a test builds its first widget, so it comes
    // first. Scale and fallback texts are reset here too, so that nothing depends on which test
    // ran before.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
        el::forget_fallback_localization();
        for (const char* file : {"app_notification.wav", "app_reward.wav"})
            quelvar::testing::write_file(dir / "sounds" / file, "RIFF");
        // The raw pointer must be taken before the move, because backend is null afterwards.
        // AppSound then owns the object and sounds only looks at it.
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        sounds = backend.get();
        ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), dir / "sounds", dir / "none.json"));
        quelvar::testing::write_file(dir / "base" / "localization.json", kLocalization);
        // Only the folder is set. app_tr stays empty, so texts are looked up without an
        // application translator unless a test installs one.
        texts.base_dir = dir / "base";
    }
    // The backend belongs to the installed AppSound, so sounds must not be used once that has been
    // replaced by null.
    void TearDown() override {
        ui::install_app_sound(nullptr);
        theme::reset_scale();
        el::forget_fallback_localization();
        // A closed dialog waits for a deferred delete event. Sending those events here destroys it
        // within the test that made it, not during a later one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Keeps the order of the calls but only the file names, since the folder is a temporary one
    // and cannot be compared with a fixed path.
    std::vector<std::string> sounds_played() const {
        std::vector<std::string> out;
        for (const auto& call : sounds->calls) out.push_back(call.file.filename().string());
        return out;
    }

    // Tells whether the dialog has been destroyed, not merely hidden. No event loop runs between
    // the steps of a test, so the pending deferred deletes are sent by hand first; the QPointer
    // then turns null by itself. After a true result, raw pointers to the same dialog must not be
    // used.
    static bool gone(const QPointer<QDialog>& dialog) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    quelvar::testing::TempDir dir;
    // Not owned; valid from SetUp until TearDown replaces the installed sound.
    ui::RecordingSoundBackend* sounds = nullptr;
    el::ElevationTexts texts;
};

// Feeds one string per row to the parser and compares the complete list of runs, so a split or
// merged run fails as well as a wrong style.
TEST_F(UiElevationDialogs, MarkupOfEachDialect) {
    using el::MarkupDialect;
    using el::RunStyle;
    struct Case {
        const char* label;
        MarkupDialect dialect;
        const char* text;
        std::vector<el::MarkupRun> runs;
    };
    const auto cm = MarkupDialect::content_manager;
    const auto steam = MarkupDialect::steam;
    // Text that is not a complete, known element of the dialect stays as it was typed. Plain
    // neighbours are joined: "a<br>b<br/>c<br />d" is one run "a\nb\nc\nd", not seven. An
    // element's content is not parsed again, so "<b><accent>x</accent></b>" gives one bold run
    // that still shows the inner tags.
    const std::vector<Case> cases = {
        {"bold then plain", cm, "<b>How</b> to fix", {{"How", RunStyle::bold}, {" to fix", RunStyle::plain}}},
        {"three spellings of a line break", cm, "a<br>b<br/>c<br />d", {{"a\nb\nc\nd", RunStyle::plain}}},
        {"capital line break stays", cm, "a<BR>b", {{"a<BR>b", RunStyle::plain}}},
        {"italic and bullet are not the cm dialect", cm, "<i>x</i><bullet/>", {{"<i>x</i><bullet/>", RunStyle::plain}}},
        {"opening tag without its end", cm, "<b>open", {{"<b>open", RunStyle::plain}}},
        {"a tag inside an element shows", cm, "<b><accent>x</accent></b>", {{"<accent>x</accent>", RunStyle::bold}}},
        {"accent over a line feed", cm, "<accent>a\nb</accent>", {{"a\nb", RunStyle::accent}}},
        {"steam bullet in both spellings",
         steam,
         "<bullet/>x<bullet>",
         {{"• ", RunStyle::bullet}, {"x", RunStyle::plain}, {"• ", RunStyle::bullet}}},
        {"steam leaves a line break tag", steam, "a<br>b", {{"a<br>b", RunStyle::plain}}},
        {"steam italic and accent bold",
         steam,
         "<i>i</i><accent_bold>a</accent_bold>",
         {{"i", RunStyle::italic}, {"a", RunStyle::accent_bold}}},
        {"no dialect renders a title", steam, "<title>T</title>", {{"<title>T</title>", RunStyle::plain}}},
        {"an unknown tag between elements",
         steam,
         "<b>a</b><u>b</u><accent>c</accent>",
         {{"a", RunStyle::bold}, {"<u>b</u>", RunStyle::plain}, {"c", RunStyle::accent}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(el::parse_elevation_markup(QString::fromUtf8(c.text), c.dialect), c.runs) << c.label;
    }
}

// The lookup goes through the application's translator, the file in the wanted locale, the file in
// English and at last the key itself.
TEST_F(UiElevationDialogs, TextsComeFromTheApplicationThenTheFileThenTheKey) {
    struct Case {
        const char* label;
        // An empty function stands for running without an application translator.
        std::function<std::string(const std::string&)> app_tr;
        std::string locale;
        std::string key;
        std::string expected;
    };
    // Returning the key unchanged counts as having no text. For "only_en" in "de", echo gives
    // "only_en" back, the German table lacks it, and the English table supplies "English only".
    const auto echo = [](const std::string& key) { return key; };
    const std::vector<Case> cases = {
        {"the application's text wins", [](const std::string&) { return std::string("App text"); }, "en",
         "steam_uac_btn_retry", "App text"},
        {"the application has none: the file in its locale", echo, "de", "steam_uac_btn_retry", "Erneut versuchen"},
        {"the locale lacks the key: English", echo, "de", "only_en", "English only"},
        {"a failing translator falls back", [](const std::string&) -> std::string { throw std::runtime_error("x"); },
         "en", "steam_uac_btn_retry", "Retry"},
        {"no application: English from the file", {}, "de", "steam_uac_btn_retry", "Erneut versuchen"},
        {"nobody has it: the key", echo, "en", "no_such_key", "no_such_key"},
    };
    for (const Case& c : cases) {
        el::ElevationTexts t{c.app_tr, c.locale, texts.base_dir};
        EXPECT_EQ(el::translate(t, c.key), c.expected) << c.label;
    }

    // A missing file gives keys, and the file is looked for again at the next lookup.
    el::ElevationTexts late{{}, "en", dir / "late"};
    // This lookup has to come before the file is written. If its failure were remembered, the
    // second lookup would return the key again instead of "Again".
    EXPECT_EQ(el::translate(late, "steam_uac_btn_retry"), "steam_uac_btn_retry");
    // The content starts with the three bytes of a UTF-8 byte order mark, so the lookup also shows
    // that such a file is still read as JSON.
    quelvar::testing::write_file(dir / "late" / "localization.json",
                                 "\xEF\xBB\xBF{\"en\": {\"steam_uac_btn_retry\": \"Again\"}}");
    EXPECT_EQ(el::translate(late, "steam_uac_btn_retry"), "Again");
}

// Checks the rounding and the lower limit of the pixel size.
TEST_F(UiElevationDialogs, MessageFontIsInPixelsOfTheAssetAndOsScale) {
    struct Case {
        double asset;
        double os;
        int size;
        int expected;
    };
    // An asset scale of 1.25 turns 14 into 17.5, which rounds up to 18, and 0.01 gives 0.14, which
    // is raised to 1. The OS scale is not a plain factor: 1.25 leaves 14 unchanged and 1.5 gives
    // 17, not 21.
    const std::vector<Case> cases = {
        {1.0, 1.0, 14, 14}, {1.0, 1.5, 14, 17}, {1.25, 1.0, 14, 18}, {1.0, 1.25, 14, 14}, {0.01, 1.0, 14, 1}};
    for (const Case& c : cases) {
        // The scale is process-wide, so each row overwrites the one before and the fixture resets
        // it at the end.
        theme::set_scale(1.0, c.asset, {}, c.os);
        EXPECT_EQ(el::text_font_pixels(c.size), c.expected) << c.asset << " " << c.os;
    }
}

TEST_F(UiElevationDialogs, ContentManagerDialogInEnglishWithItsMarkup) {
    QWidget root;
    root.resize(1200, 800);
    root.show();
    // The constructor shows the dialog and returns at once; the test calls neither show nor exec.
    auto* dialog = new el::CmUacDialog(&root, texts, {});
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Content Manager Permission Conflict");
    EXPECT_EQ(dialog->header_label()->text(), "Content Manager Permission Conflict");
    // A lower bound only, as the dialog may be wider than the scaled constant.
    EXPECT_GE(dialog->width(), theme::scale(el::DIALOG_WIDTH));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the user cannot resize it";
    // The title fits on one line in the header: the row uses the dialog's width.
    EXPECT_GE(dialog->header_label()->width(),
              dialog->header_label()->fontMetrics().horizontalAdvance(dialog->header_label()->text()));
    // Left to right: Restart as Admin (blue, bold), Retry, Cancel.
    EXPECT_EQ(dialog->restart_admin_button()->text(), "Restart as Admin");
    EXPECT_EQ(dialog->retry_button()->text(), "Retry");
    EXPECT_EQ(dialog->cancel_button()->text(), "Cancel");
    EXPECT_LT(dialog->restart_admin_button()->x(), dialog->retry_button()->x());
    EXPECT_LT(dialog->retry_button()->x(), dialog->cancel_button()->x());
    EXPECT_TRUE(dialog->restart_admin_button()->font().bold());
    EXPECT_FALSE(dialog->retry_button()->font().bold());
    EXPECT_TRUE(dialog->restart_admin_button()->styleSheet().contains(QString::fromUtf8(theme::BTN_BLUE.data())));
    // Exactly one sound, played when the dialog opens.
    EXPECT_EQ(sounds_played(), std::vector<std::string>{"app_notification.wav"});

    const std::vector<Shown> body = shown(*dialog->message_text());
    const QString plain = dialog->message_text()->toPlainText();
    // A "<" left in the visible text would mean that a tag of the message had not been consumed by
    // the markup parser.
    EXPECT_FALSE(plain.contains('<')) << plain.toStdString();
    EXPECT_TRUE(plain.startsWith("Content Manager is running with administrator privileges"));
    // The match is on a whole fragment, so "How to fix:" must be bold on its own, with nothing
    // bold directly attached to it.
    EXPECT_NE(std::find(body.begin(), body.end(), Shown{"How to fix:", true, false, false}), body.end());
    EXPECT_NE(std::find(body.begin(), body.end(), Shown{QString::fromUtf8("\u2023 "), false, false, true}), body.end());
    // The whole text is visible: the box is as tall as its wrapped lines.
    EXPECT_GE(dialog->message_text()->height(), static_cast<int>(dialog->message_text()->document()->size().height()));
    // Counts the lines after wrapping, so it depends on the text box's width as well as on the
    // message.
    EXPECT_GE(dialog->message_text()->document()->lineCount(), 5);
    save_to_gallery(*dialog, "elevation_cm_dialog");
    dialog->cancel_button()->click();
}

// Runs markup from the application's translator through the dialog itself, down to the text that
// is shown.
TEST_F(UiElevationDialogs, ContentManagerDialogLineBreaksAndUnknownTags) {
    // Only the message gets its own text. Other keys come back unchanged, which the lookup treats
    // as having no translation.
    texts.app_tr = [](const std::string& key) -> std::string {
        if (key == "cm_uac_dialog_message")
            return "<b>One</b><br>Two<br />Three <i>lit</i> <bullet/> <accent>hi</accent>";
        return key;
    };
    auto* dialog = new el::CmUacDialog(nullptr, texts, {});
    // The line break tags turn into line feeds and the accent tags disappear, while <i> and
    // <bullet/> are not part of this dialect and stay visible.
    EXPECT_EQ(dialog->message_text()->toPlainText(), QStringLiteral("One\nTwo\nThree <i>lit</i> <bullet/> hi"));
    const std::vector<Shown> body = shown(*dialog->message_text());
    // Only the first and last pieces are compared, so the test does not depend on how the text
    // between them is split into blocks and fragments.
    EXPECT_EQ(body.front(), (Shown{"One", true, false, false}));
    EXPECT_EQ(body.back(), (Shown{"hi", false, false, true}));
    save_to_gallery(*dialog, "elevation_cm_dialog_markup");
    dialog->cancel_button()->click();
}

// Each row performs one action on a new dialog, then checks whether it closed and which callback
// ran. Closing by Cancel, Escape or the title bar counts as a cancel; closing by Retry counts as a
// success.
TEST_F(UiElevationDialogs, ContentManagerDialogButtonsAndKeys) {
    enum class Act { retry_resolved, retry_still, cancel, escape, close_box, restart_admin };
    struct Case {
        const char* label;
        Act act;
        bool closes;
        int successes;
        int cancels;
    };
    const std::vector<Case> cases = {
        {"Retry after Content Manager was closed", Act::retry_resolved, true, 1, 0},
        {"Retry while it still runs elevated", Act::retry_still, false, 0, 0},
        {"Cancel", Act::cancel, true, 0, 1},
        {"Escape", Act::escape, true, 0, 1},
        {"the title bar's close button", Act::close_box, true, 0, 1},
        {"Restart as Admin that cannot be done", Act::restart_admin, false, 0, 0},
    };
    for (const Case& c : cases) {
        int successes = 0, cancels = 0, checks = 0;
        std::vector<bool> relaunches;
        el::ElevationServices services;
        // True means that the conflict remains. Only the row that retries in vain gets it, so in
        // the row with the resolved conflict one click closes the dialog.
        services.check_cm_uac_mismatch = [&] {
            ++checks;
            return c.act == Act::retry_still;
        };
        // False reports that the relaunch did not happen; the dialog then has to stay usable.
        services.relaunch_quelvar_as_admin = [&](bool exit_on_success) {
            relaunches.push_back(exit_on_success);
            return false;
        };
        QPointer<QDialog> dialog = new el::CmUacDialog(
            nullptr, texts, services, [&] { ++successes; },
            [&] {
                // Counts before it throws, so the row still sees the call. The exception must not
                // come out of the click or key handler, or it would end the test.
                ++cancels;
                throw std::runtime_error("a failing follow-up is dropped");
            });
        // A raw pointer for the accessors of the concrete class. It is valid only as long as the
        // QPointer is not null.
        auto* cm = static_cast<el::CmUacDialog*>(dialog.data());
        const QString before = cm->message_text()->toPlainText();
        switch (c.act) {
            case Act::retry_resolved: cm->retry_button()->click(); break;
            case Act::retry_still:
                // Two clicks show that a vain Retry leaves the button working and that each click
                // asks the service again, hence two checks below.
                cm->retry_button()->click();
                cm->retry_button()->click();
                break;
            case Act::cancel: cm->cancel_button()->click(); break;
            case Act::escape: press_escape(*cm); break;
            case Act::close_box: title_bar_close(*cm); break;
            case Act::restart_admin: cm->restart_admin_button()->click(); break;
        }
        // Sends the deferred deletes, so from here on cm may be used only in the rows where the
        // dialog stays open.
        EXPECT_EQ(gone(dialog), c.closes) << c.label;
        EXPECT_EQ(successes, c.successes) << c.label;
        EXPECT_EQ(cancels, c.cancels) << c.label;
        if (c.act == Act::retry_still) {
            EXPECT_EQ(checks, 2);
            EXPECT_EQ(cm->hint_label()->text(), "Content Manager is still running.");
            EXPECT_TRUE(cm->hint_label()->styleSheet().contains(QString::fromUtf8(theme::ACCENT.data())));
            save_to_gallery(*cm, "elevation_cm_dialog_still_running");
        }
        if (c.act == Act::restart_admin) {
            // One request, made with exit_on_success set to true.
            EXPECT_EQ(relaunches, std::vector<bool>{true});
            EXPECT_TRUE(cm->isVisible());
            EXPECT_EQ(cm->message_text()->toPlainText(), before);
            EXPECT_TRUE(cm->retry_button()->isEnabled());
        }
        // Dialogs that stayed open are closed here, after the counters were checked, because this
        // click runs the cancel callback once more.
        if (!dialog.isNull()) cm->cancel_button()->click();
        // Called for its effect, not its result: the dialog is destroyed while the counters its
        // callbacks refer to still exist.
        gone(dialog);
    }
}

// Both windows are modal, so the test can follow the active modal window from the first dialog to
// the second and back.
TEST_F(UiElevationDialogs, ClosingHandsInputBackToTheModalWindowBefore) {
    QDialog earlier;
    earlier.setWindowModality(Qt::ApplicationModal);
    earlier.show();
    // Without this starting point the last check would prove nothing, so the test stops here if it
    // fails.
    ASSERT_EQ(QApplication::activeModalWidget(), &earlier);
    QPointer<QDialog> dialog = new el::CmUacDialog(&earlier, texts, {});
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    static_cast<el::CmUacDialog*>(dialog.data())->cancel_button()->click();
    EXPECT_TRUE(gone(dialog));
    EXPECT_EQ(QApplication::activeModalWidget(), &earlier);
}

// A restart that reports its stages when the test lets it and answers what it was told.
struct FakeRestart {
    std::atomic<int> calls{0};
    std::atomic<int> step{0};           // the test raises it to let the worker go on
    std::atomic<bool> free_run{false};  // no pauses at all
    // Read after the last pause, so a test may still change it while the worker is held.
    std::atomic<bool> answer{true};
    std::atomic<int> reached{0};   // how far the worker got
    std::atomic<int> finished{0};  // restarts that have returned; the fake is not touched after

    el::ElevationServices services() {
        el::ElevationServices s;
        // Called on the worker thread. The two EXPECT lines check the timeout and interval that
        // the dialog passes on.
        s.restart_steam_cleanly = [this](double timeout, double interval,
                                         const el::ElevationServices::StatusCallback& status) {
            EXPECT_DOUBLE_EQ(timeout, 7.0);
            EXPECT_DOUBLE_EQ(interval, 0.25);
            // Steps count from the value at the start of this call, so a step raised for an
            // earlier restart does not release this one. With base 0 the worker passes its first
            // pause at step 1 and its second at step 2.
            const int base = step.load();
            ++calls;
            auto wait_for = [&](int n) {
                // The limit of ten seconds ends the wait even when a failed assertion keeps the
                // test from raising the step.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!free_run.load() && step.load() < base + n && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            status("closing");
            // Set after the status call has returned, so a test that sees 1 knows the "closing"
            // stage has been reported.
            reached = 1;
            wait_for(1);
            status("launching");
            reached = 2;
            wait_for(2);
            reached = 3;
            const bool result = answer.load();
            // The last access to the fake. The answer was copied before it, so the test may
            // destroy the object as soon as it sees the new count.
            ++finished;
            return result;
        };
        return s;
    }
};

// Opens the dialog directly in each state through the constructor's argument, with no services and
// no restart, and checks which parts are visible.
TEST_F(UiElevationDialogs, SteamDialogStatesAsTheyLook) {
    struct Case {
        const char* state;
        QString title;
        QString icon;
        // The panel and the progress area exclude each other, and at most one row of buttons is
        // visible; success shows none.
        bool panel, progress, initial_row, progress_row, timeout_row;
    };
    const std::vector<Case> cases = {
        {el::STATE_INITIAL, "Steam Permission Conflict", QString::fromUtf8("\u26A0"), true, false, true, false, false},
        {el::STATE_IN_PROGRESS, "Steam Permission Conflict", QString::fromUtf8("\u26A0"), false, true, false, true,
         false},
        {el::STATE_SUCCESS, "Steam Permission Conflict", QString::fromUtf8("\u2714"), false, true, false, false, false},
        {el::STATE_TIMEOUT, "Please close Steam manually", QString::fromUtf8("\u26A0"), true, false, false, false,
         true},
    };
    for (const Case& c : cases) {
        // The recorded list runs on through the loop, so it is cleared to leave only this dialog's
        // sounds.
        sounds->calls.clear();
        auto* dialog = new el::SteamUacDialog(nullptr, texts, {}, {}, {}, c.state);
        EXPECT_EQ(dialog->state(), c.state);
        EXPECT_EQ(dialog->windowTitle(), c.title) << c.state;
        EXPECT_EQ(dialog->header_icon()->text(), c.icon) << c.state;
        EXPECT_EQ(dialog->panel()->isVisible(), c.panel) << c.state;
        EXPECT_EQ(dialog->progress_frame()->isVisible(), c.progress) << c.state;
        EXPECT_EQ(dialog->initial_buttons()->isVisible(), c.initial_row) << c.state;
        EXPECT_EQ(dialog->progress_buttons()->isVisible(), c.progress_row) << c.state;
        EXPECT_EQ(dialog->timeout_buttons()->isVisible(), c.timeout_row) << c.state;
        EXPECT_GE(dialog->width(), theme::scale(el::DIALOG_WIDTH));
        EXPECT_FALSE(dialog->message_text()->toPlainText().contains('<'));
        save_to_gallery(*dialog, std::string("elevation_steam_dialog_") + c.state);
        // Only the initial state greets with a sound; success plays its own.
        const std::string state = c.state;
        // Stays empty for the states in progress and timeout, which therefore must be silent.
        std::vector<std::string> expected_sounds;
        if (state == el::STATE_INITIAL) expected_sounds = {"app_notification.wav"};
        if (state == el::STATE_SUCCESS) expected_sounds = {"app_reward.wav"};
        EXPECT_EQ(sounds_played(), expected_sounds) << c.state;
        // Closes the dialog before the next row opens its own; Escape is used since the success
        // state has no button to click.
        press_escape(*dialog);
    }
}

TEST_F(UiElevationDialogs, SteamDialogInitialTextsButtonsAndBullets) {
    auto* dialog = new el::SteamUacDialog(nullptr, texts, {});
    EXPECT_EQ(dialog->header_label()->text(), "Steam is running as administrator");
    EXPECT_EQ(dialog->restart_steam_button()->text(), "Restart Steam");
    EXPECT_EQ(dialog->restart_admin_button()->text(), "Restart as Admin");
    EXPECT_EQ(dialog->cancel_initial_button()->text(), "Cancel") << "no text for btn_cancel anywhere";
    EXPECT_LT(dialog->restart_steam_button()->x(), dialog->restart_admin_button()->x());
    EXPECT_LT(dialog->restart_admin_button()->x(), dialog->cancel_initial_button()->x());
    // The bold button here is Restart Steam, whereas in the Content Manager dialog it is Restart
    // as Admin.
    EXPECT_TRUE(dialog->restart_steam_button()->font().bold());
    EXPECT_FALSE(dialog->restart_admin_button()->font().bold());
    const std::vector<Shown> body = shown(*dialog->message_text());
    // The message holds two <bullet/> tags, and each must become an accent piece of its own.
    EXPECT_EQ(std::count(body.begin(), body.end(), Shown{QString::fromUtf8("• "), false, false, true}), 2);
    EXPECT_NE(std::find(body.begin(), body.end(), Shown{"Restart Steam", true, false, false}), body.end());
    dialog->cancel_initial_button()->click();
}

// Follows one restart from the click to the dialog closing itself, holding the fake at each stage
// so that the text of that stage can be checked.
TEST_F(UiElevationDialogs, SteamRestartShowsItsStagesAndClosesItselfAfterSuccess) {
    FakeRestart fake;
    el::ElevationServices services = fake.services();
    std::vector<std::string> worker_names;
    // Replaces the way the dialog starts its worker, so the test can count the starts. The thread
    // is detached because the click has to return while the restart is still running.
    services.spawn_worker = [&](const std::string& name, std::function<void()> fn) {
        worker_names.push_back(name);
        std::thread(std::move(fn)).detach();
    };
    int successes = 0, cancels = 0;
    QPointer<QDialog> dialog = new el::SteamUacDialog(
        nullptr, texts, services, [&] { ++successes; }, [&] { ++cancels; });
    auto* steam = static_cast<el::SteamUacDialog*>(dialog.data());

    steam->restart_steam_button()->click();
    EXPECT_EQ(steam->state(), el::STATE_IN_PROGRESS);
    EXPECT_EQ(worker_names.size(), 1u);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator without a
    // percentage.
    EXPECT_EQ(steam->progress_bar()->maximum(), 0) << "the bar moves while Steam restarts";
    ASSERT_TRUE(pump_until([&] { return fake.reached.load() >= 1; }));
    // The worker has reported the stage, but the label belongs to the GUI thread; this lets an
    // update still waiting in the queue arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(steam->status_label()->text(), "Closing Steam...");
    save_to_gallery(*steam, "elevation_steam_dialog_closing");

    fake.step = 1;  // any stage but "closing" reads as starting
    ASSERT_TRUE(pump_until([&] { return steam->status_label()->text() == "Starting Steam..."; }));
    save_to_gallery(*steam, "elevation_steam_dialog_starting");

    // Taken before Steam reports ready, so the wait measured below never starts later than the
    // dialog's own, however late a busy machine notices the change.
    const auto success_at = std::chrono::steady_clock::now();
    // Ends the second pause; the fake then answers true and the dialog may enter its success
    // state.
    fake.step = 2;
    ASSERT_TRUE(pump_until([&] { return steam->state() == el::STATE_SUCCESS; }));
    EXPECT_EQ(steam->status_label()->text(), "Steam is ready");
    EXPECT_TRUE(steam->status_label()->styleSheet().contains(QString::fromUtf8(theme::SUCCESS_TEXT.data())));
    EXPECT_FALSE(steam->progress_bar()->isVisible());
    EXPECT_TRUE(steam->auto_close_pending());
    save_to_gallery(*steam, "elevation_steam_dialog_ready");
    EXPECT_EQ(sounds_played(), (std::vector<std::string>{"app_notification.wav", "app_reward.wav"}));

    // The predicate also sends the deferred deletes, so the dialog is destroyed inside this wait
    // and steam must not be used after it.
    ASSERT_TRUE(pump_until([&] { return gone(dialog); }, 5000));
    const auto waited = std::chrono::steady_clock::now() - success_at;
    // Only a lower bound, because a busy machine may take longer; the upper limit is the 5000 ms
    // of the wait above.
    EXPECT_GE(waited, std::chrono::milliseconds(1100));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(cancels, 0);
}

// Lets the first restart fail, which leads to the timeout state, and then presses Retry with two
// different answers about the remaining conflict.
TEST_F(UiElevationDialogs, SteamRestartFailureAndRetry) {
    struct Case {
        const char* label;
        // What the conflict check answers on Retry: "none" closes the dialog as a success, "steam"
        // starts a second restart.
        std::string mismatch_on_retry;
        bool closes;
        int restarts;
    };
    const std::vector<Case> cases = {
        {"Steam was closed by hand: success at once, no success state", "none", true, 1},
        {"Steam is still elevated: the restart runs again", "steam", false, 2},
    };
    for (const Case& c : cases) {
        sounds->calls.clear();
        FakeRestart fake;
        fake.answer = false;
        // The first restart runs without pauses and fails, so the timeout state comes quickly.
        fake.free_run = true;
        el::ElevationServices services = fake.services();
        services.get_uac_mismatch_type = [&] { return c.mismatch_on_retry; };
        int successes = 0;
        // Opened with the conflict type "unknown", so finding "steam" later shows that Retry
        // stored the type it was given.
        QPointer<QDialog> dialog = new el::SteamUacDialog(
            nullptr, texts, services, [&] { ++successes; }, {}, el::STATE_INITIAL, "unknown");
        auto* steam = static_cast<el::SteamUacDialog*>(dialog.data());
        steam->restart_steam_button()->click();
        ASSERT_TRUE(pump_until([&] { return steam->state() == el::STATE_TIMEOUT; })) << c.label;
        EXPECT_EQ(steam->retry_button()->text(), "Retry");
        EXPECT_EQ(steam->cancel_timeout_button()->text(), "Cancel");
        EXPECT_TRUE(steam->message_text()->toPlainText().startsWith("Steam could not be restarted"));
        // Both values must be set before the click, as the new worker reads them as soon as it
        // starts. With step at 0 it stops at its first pause and the label keeps its closing text.
        fake.free_run = false;  // hold the second restart at its first stage
        fake.step = 0;
        steam->retry_button()->click();
        EXPECT_EQ(gone(dialog), c.closes) << c.label;
        EXPECT_EQ(successes, c.closes ? 1 : 0) << c.label;
        if (!c.closes) {
            EXPECT_EQ(steam->state(), el::STATE_IN_PROGRESS);
            EXPECT_EQ(steam->conflict_type(), "steam");
            EXPECT_EQ(steam->status_label()->text(), "Closing Steam...");
            // The worker counts its call on its own thread, so without this wait the comparison of
            // the restart count below could run too early.
            ASSERT_TRUE(pump_until([&] { return fake.calls.load() == 2; }));
            steam->cancel_progress_button()->click();
            // Releases the worker that is still held at its pause, so that it can finish before
            // the fake goes out of scope.
            fake.free_run = true;
        }
        EXPECT_EQ(fake.calls.load(), c.restarts) << c.label;
        // Neither way plays the success sound.
        for (const auto& call : sounds->calls) EXPECT_NE(call.file.filename(), "app_reward.wav") << c.label;
        // Waits until each started restart has returned; the next step of the loop destroys the
        // fake that the worker uses.
        ASSERT_TRUE(pump_until([&] { return fake.finished.load() == fake.calls.load(); }));
    }
}

TEST_F(UiElevationDialogs, SteamCancelWhileRestartingOrDuringSuccess) {
    {
        // Cancel while the worker runs: its later stage and its answer change nothing.
        FakeRestart fake;
        int successes = 0, cancels = 0;
        QPointer<QDialog> dialog = new el::SteamUacDialog(
            nullptr, texts, fake.services(), [&] { ++successes; }, [&] { ++cancels; });
        auto* steam = static_cast<el::SteamUacDialog*>(dialog.data());
        steam->restart_steam_button()->click();
        // Makes sure the worker is inside the restart, so the cancel really comes in the middle of
        // it.
        ASSERT_TRUE(pump_until([&] { return fake.reached.load() >= 1; }));
        steam->cancel_progress_button()->click();
        EXPECT_TRUE(gone(dialog));
        EXPECT_EQ(cancels, 1);
        // Releases both pauses at once, so the worker reports its later stage and its answer to a
        // dialog that no longer exists.
        fake.step = 2;
        ASSERT_TRUE(pump_until([&] { return fake.finished.load() == 1; }));
        // The predicate is never true, so this simply runs the event loop for 100 ms and gives
        // late notifications a chance to arrive before the counters are checked again.
        pump_until([] { return false; }, 100);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(cancels, 1);
    }
    {
        // Escape during the success pause: the auto-close never fires, on_cancel runs instead.
        FakeRestart fake;
        fake.free_run = true;
        int successes = 0, cancels = 0;
        QPointer<QDialog> dialog = new el::SteamUacDialog(
            nullptr, texts, fake.services(), [&] { ++successes; }, [&] { ++cancels; });
        auto* steam = static_cast<el::SteamUacDialog*>(dialog.data());
        steam->restart_steam_button()->click();
        ASSERT_TRUE(pump_until([&] { return steam->state() == el::STATE_SUCCESS; }));
        press_escape(*steam);
        EXPECT_TRUE(gone(dialog));
        // Runs longer than the pause before the auto-close, so a timer that survived the dialog
        // would have fired and raised successes.
        pump_until([] { return false; }, 1500);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(cancels, 1);
    }
}

// A refused relaunch must leave the dialog as it was: open, in its initial state and still able to
// be cancelled.
TEST_F(UiElevationDialogs, SteamRestartAsAdminThatCannotBeDoneStaysInitial) {
    std::vector<bool> relaunches;
    el::ElevationServices services;
    services.relaunch_quelvar_as_admin = [&](bool exit_on_success) {
        relaunches.push_back(exit_on_success);
        return false;
    };
    int cancels = 0;
    QPointer<QDialog> dialog = new el::SteamUacDialog(nullptr, texts, services, {}, [&] { ++cancels; });
    auto* steam = static_cast<el::SteamUacDialog*>(dialog.data());
    steam->restart_admin_button()->click();
    EXPECT_EQ(relaunches, std::vector<bool>{true});
    // gone sends pending deferred deletes first, so this also fails if the dialog had only been
    // scheduled for deletion.
    EXPECT_FALSE(gone(dialog));
    EXPECT_EQ(steam->state(), el::STATE_INITIAL);
    EXPECT_TRUE(steam->initial_buttons()->isVisible());
    // The count of 1 below comes from this close alone, so the refused relaunch did not run the
    // cancel callback.
    title_bar_close(*steam);
    EXPECT_TRUE(gone(dialog));
    EXPECT_EQ(cancels, 1);
}

}  // namespace
