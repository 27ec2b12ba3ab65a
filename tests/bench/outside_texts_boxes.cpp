// The boxes' cases of the outside-texts benchmark: a message box, the submit dialog and the
// list-sync popup, each opened on a text, as the player meets it: built, given the text, shown,
// painted and closed, so that a line compares opening the same window on a long text and on a
// short one.
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QPointer>

#include "app/screens/competition/competition_submit_rules.h"
#include "outside_texts.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"
#include "ui/dialogs/sync_popup/sync_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/messagebox_markup.h"

namespace {

namespace ui = quelvar::ui;
using quelvar::bench::OutsideTextCase;

const std::vector<std::string> kShapes = {"word", "words", "cjk", "lines"};
const QString kShort = QStringLiteral("Cutting corners at the chicane");

// Built, shown, painted and closed: what a box costs from the request to the first picture.
std::function<void()> message_box(const QString& text) {
    const QString message = ui::markup::escape_markup(text);
    return [message] {
        const std::vector<ui::BoxButton> ok = {{QStringLiteral("OK"), ui::BoxResult::ok, ui::ButtonStyle::primary}};
        QPointer<ui::MessageDialog> box = new ui::MessageDialog(nullptr, ui::BoxKind::info, QStringLiteral("Note"),
                                                                message, ok, ui::BoxResult::ok, ui::BoxResult::ok);
        box->show_box();
        box->repaint();
        box->close_box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
}

// The status line of a ban whose reason is the text, as the program builds it (the server's text
// cut where the line is made), set before the dialog is placed and shown, then grown at the next
// idle moment, painted and closed.
std::function<void()> submit_status(const QString& reason) {
    const std::string shown =
        quelvar::app::competition_submit::shown_status_fields({{"reason", reason.toStdString()}}).at("reason");
    const QString text =
        QStringLiteral("This channel is banned from the competition. Reason: %1.").arg(QString::fromStdString(shown));
    return [text] {
        auto* dialog = new ui::competition_submit::CompetitionSubmitDialog(nullptr);
        dialog->set_texts({QStringLiteral("Submit result"), QStringLiteral("YouTube video link"),
                           QStringLiteral("Submit result"), QStringLiteral("Close")});
        dialog->set_status(text);
        dialog->place_and_show(nullptr);
        QCoreApplication::sendPostedEvents();
        dialog->repaint();
        // Closing is only reported to the owner, who hides and destroys it.
        dialog->hide();
        delete dialog;
    };
}

// The popup given its result, placed, shown, painted and closed.
std::function<void()> sync_result(const QString& text) {
    const std::string result = "Error creating whitelist: " + text.toStdString();
    return [result] {
        auto* popup =
            new ui::SyncPopup(nullptr, ui::SyncPopupTexts{"Building", "Scanning", "OK"}, std::function<void()>{});
        popup->show_result(result);
        popup->show();
        popup->repaint();
        popup->hide();
        delete popup;
    };
}

}  // namespace

OUTSIDE_TEXT_CASES {
    return {
        OutsideTextCase{"message box", &message_box, kShort, {300000}, kShapes},
        OutsideTextCase{"submit dialog", &submit_status, kShort, {300000}, kShapes},
        OutsideTextCase{"sync popup", &sync_result, kShort, {300000}, kShapes},
    };
}
