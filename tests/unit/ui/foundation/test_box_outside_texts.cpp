// Boxes that quote a text from outside (a moderator's note, a ban reason, a channel title, an
// error about a mod's files, a path), at every length such a text reaches, on a full HD screen:
// each box stays on the screen with its buttons, and the end of its text can still be scrolled
// to. A text that fits shows whole and does not scroll.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "app/screens/competition/competition_submit_rules.h"
#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "ui/dialogs/sync_popup/sync_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/outside_text.h"

namespace {

namespace ui = quelvar::ui;
namespace csui = quelvar::ui::competition_submit;
using quelvar::testing::expect_on_screen;
using Text = quelvar::testing::OutsideText;

// Every outside text, and a path of the most a file system takes.
std::vector<Text> texts_and_a_path() {
    std::vector<Text> texts = quelvar::testing::outside_texts();
    const QString path = quelvar::testing::long_path();
    texts.push_back({"long path", path, static_cast<int>(path.size())});
    return texts;
}

bool fits(const Text& text) { return text.length <= 30; }

// Scrolled to its end, the last line of `body` lies inside what it shows.
void expect_end_reachable(QTextEdit& body, const std::string& what) {
    QScrollBar* bar = body.verticalScrollBar();
    bar->setValue(bar->maximum());
    QTextCursor end(body.document());
    end.movePosition(QTextCursor::End);
    const QRect last = body.cursorRect(end);
    EXPECT_GE(last.top(), 0) << what;
    EXPECT_LE(last.bottom(), body.viewport()->height()) << what << ": the last line lies below the body";
}

class BoxOutsideTexts : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_full_hd_screen(); }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(BoxOutsideTexts, AMessageBoxStaysOnTheScreenAndScrollsToTheEndOfItsText) {
    const std::vector<ui::BoxButton> ok = {{QStringLiteral("OK"), ui::BoxResult::ok, ui::ButtonStyle::primary}};
    for (const Text& text : texts_and_a_path()) {
        SCOPED_TRACE(text.name);
        QPointer<ui::MessageDialog> box =
            new ui::MessageDialog(nullptr, ui::BoxKind::info, QStringLiteral("Note from the moderators"),
                                  ui::markup::escape_markup(text.text), ok, ui::BoxResult::ok, ui::BoxResult::ok);
        box->show_box();
        expect_on_screen(*box, text.name);
        QTextEdit& body = *box->body();
        const QString shown = body.document()->toPlainText();
        if (text.text.size() <= ui::DISPLAY_TEXT_LIMIT)
            EXPECT_EQ(shown, text.text) << "shown whole";
        else
            EXPECT_TRUE(shown.startsWith(text.text.left(ui::DISPLAY_TEXT_LIMIT - 1))) << "its head is shown";
        EXPECT_LE(shown.size(), ui::DISPLAY_TEXT_LIMIT) << "no more is laid out than a box could show";
        EXPECT_EQ(body.verticalScrollBar()->value(), 0) << "it opens on the first line";
        if (fits(text)) {
            EXPECT_EQ(body.verticalScrollBar()->maximum(), 0) << "a text that fits does not scroll";
        }
        // The buttons stay below the body, whatever it holds.
        for (const QPushButton* button : box->button_widgets())
            EXPECT_GE(button->mapTo(box.data(), QPoint(0, 0)).y(),
                      body.mapTo(box.data(), QPoint(0, body.height())).y());
        expect_end_reachable(body, text.name);
        box->close_box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BoxOutsideTexts, TheSubmitDialogsStatusLineScrollsInsideTheScreen) {
    for (const bool before_showing : {true, false}) {
        for (const Text& text : texts_and_a_path()) {
            const std::string what = text.name + (before_showing ? ", set before showing" : ", set once shown");
            SCOPED_TRACE(what);
            csui::CompetitionSubmitDialog dialog(nullptr);
            dialog.set_texts({QStringLiteral("Submit result"), QStringLiteral("Video link"), QStringLiteral("Submit"),
                              QStringLiteral("Close")});
            if (before_showing) dialog.set_status(text.text);
            dialog.place_and_show(nullptr);
            if (!before_showing) dialog.set_status(text.text);
            // The growth runs once the event loop is idle.
            QCoreApplication::sendPostedEvents();
            expect_on_screen(dialog, what);

            QLabel& status = *dialog.status_label();
            if (text.text.size() <= ui::DISPLAY_TEXT_LIMIT) {
                EXPECT_EQ(status.text(), text.text) << "shown whole";
            }
            EXPECT_LE(status.text().size(), ui::DISPLAY_TEXT_LIMIT);
            auto* area = qobject_cast<QScrollArea*>(dialog.status_area());
            ASSERT_NE(area, nullptr);
            if (fits(text)) {
                EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "a text that fits does not scroll";
            }
            // Every wrapped line is inside the line's frame, and the last can be scrolled to.
            EXPECT_GE(status.height(), status.heightForWidth(status.width()));
            EXPECT_LE(status.width(), area->viewport()->width()) << "the text is not cut at the side";
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            EXPECT_LE(status.geometry().bottom(), area->viewport()->height()) << "the last line cannot be reached";
            // Close and Submit below the line, on the screen (expect_on_screen above).
            EXPECT_GE(dialog.close_button()->mapTo(&dialog, QPoint(0, 0)).y(),
                      area->mapTo(&dialog, QPoint(0, area->height())).y());
        }
    }
}

TEST_F(BoxOutsideTexts, TheSyncPopupsResultStaysOnTheScreen) {
    const ui::SyncPopupTexts texts{"Building your content list", "Scanning the installed content…", "OK"};
    for (const Text& text : texts_and_a_path()) {
        SCOPED_TRACE(text.name);
        ui::SyncPopup popup(nullptr, texts, {});
        popup.place();
        popup.show();
        const QString result = QStringLiteral("Error creating whitelist: ") + text.text;
        popup.show_result(result.toStdString());
        expect_on_screen(popup, text.name);
        EXPECT_TRUE(popup.ok_button()->isVisible());
        if (fits(text)) {
            EXPECT_TRUE(popup.label()->isVisible()) << "a text that fits shows as it always did";
            EXPECT_FALSE(popup.long_text()->isVisible());
            EXPECT_EQ(popup.label()->text(), result);
            continue;
        }
        if (!popup.long_text()->isVisible()) {
            // Small enough to stay in its line.
            EXPECT_LE(popup.label()->sizeHint().width(), popup.label()->width());
            continue;
        }
        // The panel lies wholly inside the popup, which is sized from it.
        const QRect panel(popup.long_text()->mapTo(&popup, QPoint(0, 0)), popup.long_text()->size());
        EXPECT_TRUE(popup.rect().contains(panel))
            << panel.width() << "x" << panel.height() << " in " << popup.width() << "x" << popup.height();
        const QString shown = popup.long_text()->document()->toPlainText();
        EXPECT_TRUE(shown.startsWith(result.left(ui::DISPLAY_TEXT_LIMIT - 1)));
        EXPECT_LE(shown.size(), ui::DISPLAY_TEXT_LIMIT);
        expect_end_reachable(*popup.long_text(), text.name);
    }
}

// Pictures, in the shipped English texts: a notice quoting the longest path a file system takes,
// and the submit dialog refusing a channel whose ban reason runs to 3,000 characters.
TEST_F(BoxOutsideTexts, PicturesOfABoxQuotingALongPathAndALongBanReason) {
    const auto english = quelvar::testing::shipped_english();
    const auto text = [&](const char* key) { return QString::fromStdString(english(key)); };

    const std::vector<ui::BoxButton> ok = {{text("btn_ok"), ui::BoxResult::ok, ui::ButtonStyle::primary}};
    QString exported = text("progress_export_success");
    exported.replace(QStringLiteral("{path}"), ui::markup::escape_markup(quelvar::testing::long_path()));
    QPointer<ui::MessageDialog> box = new ui::MessageDialog(nullptr, ui::BoxKind::info, text("progress_export_title"),
                                                            exported, ok, ui::BoxResult::ok, ui::BoxResult::ok);
    box->show_box();
    expect_on_screen(*box, "message_box_long_path");
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*box, "message_box_long_path").empty());
    box->close_box();

    csui::CompetitionSubmitDialog dialog(nullptr);
    dialog.set_texts(
        {text("competition_submit"), text("competition_video_url"), text("competition_submit"), text("btn_close")});
    dialog.place_and_show(nullptr);
    // The reason as the program hands it on: a server's text is cut where the status is built.
    const std::string reason = quelvar::app::competition_submit::shown_status_fields(
                                   {{"reason", quelvar::testing::outside_text("words", 3000).toStdString()}})
                                   .at("reason");
    QString banned = text("competition_status_channel_banned");
    banned.replace(QStringLiteral("{reason}"), QString::fromStdString(reason));
    dialog.set_status(banned);
    QCoreApplication::sendPostedEvents();
    expect_on_screen(dialog, "competition_submit_long_ban_reason");
    EXPECT_FALSE(quelvar::testing::save_to_gallery(dialog, "competition_submit_long_ban_reason").empty());
}

}  // namespace
