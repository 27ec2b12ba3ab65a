#include "ui/dialogs/info_dialog/info_dialog.h"

#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>

#include "core/log/logger.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::info {

InfoDialog::InfoDialog(QWidget* root, std::function<void()> on_closed)
    : QDialog(root), root_(root), on_closed_(std::move(on_closed)) {
    setStyleSheet(QStringLiteral("QDialog { background-color: %1; }").arg(qs(theme::BG)));
    // Modal from the moment it is shown; until then it takes nothing from the main window.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void InfoDialog::place() {
    if (QLayout* grid = layout()) grid->activate();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    setFixedSize(size);
    place_over_root(this, root_);
}

void InfoDialog::refit() {
    // A child that changed its size asked for a new layout by a posted event: take those first,
    // so the size measured here is the one the new content needs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* grid = layout()) grid->activate();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

QPushButton* InfoDialog::make_close_button() {
    QPushButton* button = make_dialog_button(this, {}, false, 112);
    button->setObjectName(QStringLiteral("close_button"));
    connect(button, &QPushButton::clicked, this, [this] { close_dialog(); });
    return button;
}

QString InfoDialog::translated(const Translate& tr, const std::string& key) const {
    const std::string text = tr ? tr(key) : std::string();
    return qs(text.empty() ? key : text);
}

void InfoDialog::close_dialog() {
    if (closed_) return;
    closed_ = true;
    // Hiding ends the modality at once; the window itself goes when control is back in the loop.
    hide();
    deleteLater();
    if (on_closed_) on_closed_();
}

void InfoDialog::reject() { close_dialog(); }

void InfoDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    close_dialog();
}

InfoDialog* open_info_dialog(InfoDialog* open_dialog, std::string_view what,
                             const std::function<std::unique_ptr<InfoDialog>()>& build, const OpenStepHook& hook) {
    if (open_dialog != nullptr && !open_dialog->closed()) {
        open_dialog->raise();
        open_dialog->activateWindow();
        open_dialog->setFocus(Qt::OtherFocusReason);
        return open_dialog;
    }
    const auto step = [&hook](std::string_view name) {
        if (hook) hook(name);
    };
    std::unique_ptr<InfoDialog> dialog;
    try {
        dialog = build();
        step("built");
        dialog->place();
        step("placed");
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        step("shown");
    } catch (...) {
        // Destroying the window hides it, which hands the input back to the main window.
        dialog.reset();
        logging::logger()->info("Failed to open {}: {}", what, logging::exception_text(std::current_exception()));
        return nullptr;
    }
    return dialog.release();
}

}  // namespace quelvar::ui::info
