// The boxes' cases of the outside-texts benchmark: a message box opened on a text, the submit
// dialog's status line given one while the dialog is open, and the list-sync popup's result.
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QPointer>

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

// The open dialog takes the text, grows when the event loop is idle and paints; then its line
// is emptied again for the next round.
std::function<void()> submit_status(const QString& text) {
    auto dialog = std::make_shared<ui::competition_submit::CompetitionSubmitDialog>(nullptr);
    dialog->set_texts({QStringLiteral("Submit result"), QStringLiteral("YouTube video link"),
                       QStringLiteral("Submit result"), QStringLiteral("Close")});
    dialog->place_and_show(nullptr);
    return [dialog, text] {
        dialog->set_status(text);
        QCoreApplication::sendPostedEvents();
        dialog->repaint();
        dialog->set_status(QString());
        QCoreApplication::sendPostedEvents();
    };
}

// The shown popup's result in place of its bar, placed again and painted.
std::function<void()> sync_result(const QString& text) {
    auto popup = std::make_shared<ui::SyncPopup>(nullptr, ui::SyncPopupTexts{"Building", "Scanning", "OK"},
                                                 std::function<void()>{});
    popup->place();
    popup->show();
    const std::string result = "Error creating whitelist: " + text.toStdString();
    return [popup, result] {
        popup->show_result(result);
        popup->repaint();
        popup->show_result(std::string());
    };
}

}  // namespace

OUTSIDE_TEXT_CASES {
    return {
        OutsideTextCase{"message box", &message_box, kShort, {300000}, kShapes},
        OutsideTextCase{"submit dialog status", &submit_status, kShort, {300000}, kShapes},
        OutsideTextCase{"sync popup", &sync_result, kShort, {300000}, kShapes},
    };
}
