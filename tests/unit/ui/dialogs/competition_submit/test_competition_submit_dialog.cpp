// The submit window on its own: the paste keys paste once under any keyboard layout and over the
// selection, a clipboard without text changes nothing, values set by code report nothing, and a
// longer status line makes the shown window taller, never wider and never shorter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"

namespace test_competition_submit_dialog {

namespace csui = quelvar::ui::competition_submit;

// Each test gets a new dialog whose three callbacks append to one list, edits: the field's text
// for an edit, the plain words "submit" and "close" for the buttons. Comparing that list with an
// expected one therefore checks what was reported, how many times and in which order.
class SubmitDialogWidget : public ::testing::Test {
public:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        dialog = std::make_unique<csui::CompetitionSubmitDialog>(nullptr);
        dialog->set_texts({"Submit result", "YouTube video link", "Submit result", "Close"});
        csui::Callbacks on;
        on.video_edited = [this](const QString& text) { edits.push_back(text.toStdString()); };
        on.submit = [this] { edits.push_back("submit"); };
        on.close = [this] { edits.push_back("close"); };
        dialog->set_callbacks(std::move(on));
        dialog->place_and_show(nullptr);
        // The clipboard is shared by the whole process and one test puts a picture on it, so the
        // link is set again before each test.
        QApplication::clipboard()->setText(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    }
    // The callbacks write into edits, which is declared after dialog and so is destroyed before
    // it. Deleting the dialog here, while edits still exists, keeps a late callback from reaching
    // a dead list.
    void TearDown() override { dialog.reset(); }

    csui::VideoLinkEntry& entry() { return *dialog->video_entry(); }
    // Real key events go through the field, so typing is reported like a player's. The list is
    // emptied afterwards, so a test sees just the reports of what it does next.
    void type(const QString& text) {
        entry().setFocus();
        QTest::keyClicks(&entry(), text);
        edits.clear();
    }
    // The event is built by hand because QTest::keyClick takes no native scan code. Its key code,
    // 0x41c, is not Qt::Key_V, so a plain comparison with that key fails; the place of the key is
    // carried by the fourth argument, 55. sendEvent delivers at once, so a paste is done when this
    // returns.
    void press_control_v_russian() {
        // A Russian layout puts the letter "м" on the V key: the key is known by its place.
        QKeyEvent press(QEvent::KeyPress, 0x41c, Qt::ControlModifier, 55, 0x6cd, 0, QStringLiteral("\u043c"));
        QApplication::sendEvent(&entry(), &press);
        // The release follows the press as on a real keyboard. Work done on both would show up as
        // two edits.
        QKeyEvent release(QEvent::KeyRelease, 0x41c, Qt::ControlModifier, 55, 0x6cd, 0, QStringLiteral("\u043c"));
        QApplication::sendEvent(&entry(), &release);
    }
    // Runs the event loop for 30 ms, long enough for posted events and short timers to be handled,
    // which plain calls from a test would leave waiting.
    void wait_for_idle() { QTest::qWait(30); }

    std::unique_ptr<csui::CompetitionSubmitDialog> dialog;
    std::vector<std::string> edits;
};

TEST_F(SubmitDialogWidget, EveryPasteKeyPastesOnceAtTheCursor) {
    struct Case {
        const char* what;
        // The case gets the fixture as an argument, so the lambdas capture nothing. The fixture's
        // members have to be public for this: a test class derived from it may not use protected
        // members through a SubmitDialogWidget reference.
        std::function<void(SubmitDialogWidget&)> press;
    };
    const Case cases[] = {
        {"Control+V, Latin layout",
         [](SubmitDialogWidget& t) { QTest::keyClick(&t.entry(), Qt::Key_V, Qt::ControlModifier); }},
        {"Control+V, Russian layout", [](SubmitDialogWidget& t) { t.press_control_v_russian(); }},
        {"Shift+Insert", [](SubmitDialogWidget& t) { QTest::keyClick(&t.entry(), Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the platform's paste", [](SubmitDialogWidget& t) { QTest::keySequence(&t.entry(), QKeySequence::Paste); }},
    };
    for (const Case& c : cases) {
        // The cases share one dialog. Clearing comes before type(), which empties the list of
        // reports last, so nothing of the case before is left in the field or in the list.
        entry().clear();
        type(QStringLiteral("[]"));
        // With the cursor between the brackets, the expected text tells an insertion at the cursor
        // from one at the end, which would give "[]" followed by the link.
        entry().setCursorPosition(1);
        c.press(*this);
        EXPECT_EQ(entry().text(), QStringLiteral("[https://youtu.be/dQw4w9WgXcQ]")) << c.what;
        EXPECT_EQ(edits, (std::vector<std::string>{"[https://youtu.be/dQw4w9WgXcQ]"}))
            << c.what << ": one edit reported";
    }
}

TEST_F(SubmitDialogWidget, APasteReplacesTheSelection) {
    type(QStringLiteral("https://youtu.be/oldoldoldol?t=5"));
    entry().setSelection(8, 24);  // "youtu.be/oldoldoldol" and more
    press_control_v_russian();
    EXPECT_EQ(entry().text(), QStringLiteral("https://https://youtu.be/dQw4w9WgXcQ"));
    EXPECT_FALSE(entry().hasSelectedText());
}

TEST_F(SubmitDialogWidget, AClipboardWithoutTextChangesNothing) {
    type(QStringLiteral("keep me"));
    entry().selectAll();
    // The clipboard takes ownership of this object in setMimeData, so it is created with new and
    // not deleted here.
    auto* picture = new QMimeData();
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(picture);
    // Everything is selected while the three keys are pressed. Pasting an empty string would
    // delete the selection, so the unchanged text shows that no paste took place at all.
    QTest::keyClick(&entry(), Qt::Key_V, Qt::ControlModifier);
    press_control_v_russian();
    QTest::keyClick(&entry(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(entry().text(), QStringLiteral("keep me"));
    EXPECT_EQ(entry().selectedText(), QStringLiteral("keep me")) << "the selection stays too";
    EXPECT_TRUE(edits.empty());
}

TEST_F(SubmitDialogWidget, OtherControlKeysKeepTheirWork) {
    type(QStringLiteral("abc"));
    QTest::keySequence(&entry(), QKeySequence::SelectAll);
    EXPECT_EQ(entry().selectedText(), QStringLiteral("abc"));
    // End drops the selection and puts the cursor after "abc"; without it the typed v would
    // replace the selected text and leave just "v".
    QTest::keyClick(&entry(), Qt::Key_End);
    QTest::keyClicks(&entry(), QStringLiteral("v"));
    EXPECT_EQ(entry().text(), QStringLiteral("abcv")) << "a plain v is typed, not pasted";
}

TEST_F(SubmitDialogWidget, ValuesSetByCodeReportNothingAndClicksDo) {
    dialog->set_video_url(QStringLiteral("https://youtu.be/abcdefghijk"));
    dialog->set_status(QStringLiteral("Ready to submit."));
    dialog->set_submit_ready(true);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(entry().text(), QStringLiteral("https://youtu.be/abcdefghijk"));
    QTest::mouseClick(dialog->submit_button(), Qt::LeftButton);
    // The second click falls on a disabled button and must add nothing, so the final list holds
    // "submit" once although the button was clicked twice.
    dialog->set_submit_ready(false);
    QTest::mouseClick(dialog->submit_button(), Qt::LeftButton);
    EXPECT_FALSE(dialog->submit_button()->isEnabled());
    // Three ways of closing follow one another on the same window. That works because none of them
    // hides it: each adds one "close" to the list.
    QTest::mouseClick(dialog->close_button(), Qt::LeftButton);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    EXPECT_EQ(edits, (std::vector<std::string>{"submit", "close", "close", "close"}));
    EXPECT_TRUE(dialog->isVisible()) << "closing is only reported";
}

TEST_F(SubmitDialogWidget, ALongerStatusGrowsTheWindowDownwardsOnly) {
    dialog->set_status(QStringLiteral("Ready to submit."));
    // Any growth still pending from the first status has to finish before the geometry is taken,
    // or it would be counted as growth caused by the long text.
    wait_for_idle();
    const QRect before = dialog->geometry();
    const QString long_text =
        QStringLiteral("The competition server is under maintenance. Please try again later. ").repeated(6);
    dialog->set_status(long_text);
    EXPECT_EQ(dialog->geometry(), before) << "the window grows once the event loop is idle";
    wait_for_idle();
    const QRect grown = dialog->geometry();
    // The window must gain more than the height of one text line, so a change of a few pixels does
    // not pass as room for the wrapped text.
    EXPECT_GT(grown.height(), before.height() + dialog->status_label()->fontMetrics().height());
    EXPECT_EQ(grown.width(), before.width());
    EXPECT_EQ(grown.topLeft(), before.topLeft());
    // heightForWidth gives the height the wrapped text needs at the label's present width; a label
    // lower than that would cut off its last lines.
    EXPECT_GE(dialog->status_label()->height(), dialog->status_label()->heightForWidth(dialog->status_label()->width()))
        << "the whole text is on show";

    dialog->set_status(QStringLiteral("Ready."));
    wait_for_idle();
    EXPECT_EQ(dialog->geometry(), grown) << "a shorter text does not shrink it";
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the player cannot resize it";
}

}  // namespace test_competition_submit_dialog
