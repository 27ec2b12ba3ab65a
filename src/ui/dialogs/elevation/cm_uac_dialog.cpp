#include "ui/dialogs/elevation/cm_uac_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/dialogs/elevation/elevation_widgets.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::elevation {

namespace {

constexpr const char* ENGLISH_MESSAGE =
    "Content Manager is running with administrator privileges, preventing Quelvar from closing it automatically.\n"
    "\n"
    "<b>How to fix:</b>\n"
    "<accent>\u2023 </accent><b>Restart as Admin</b> \u2014 restarts Quelvar with administrator privileges.\n"
    "<accent>\u2023 </accent><b>Close Content Manager</b> \u2014 close Content Manager manually and click \"Retry\".";

}  // namespace

CmUacDialog::CmUacDialog(QWidget* parent, ElevationTexts texts, ElevationServices services,
                         std::function<void()> on_success, std::function<void()> on_cancel)
    : ElevationDialogBase(parent, std::move(texts), MarkupDialect::content_manager),
      services_(std::move(services)),
      on_success_(std::move(on_success)),
      on_cancel_(std::move(on_cancel)) {
    build_ui();
    open_centred();
    play_app_sound("app_notification.wav", sound_alias::CM_UAC_POPUP);
}

void CmUacDialog::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::scale(24), theme::scale(20), theme::scale(24), theme::scale(20));
    outer->setSpacing(0);

    const QString title = tr_or("cm_uac_dialog_title", "Content Manager Permission Conflict");
    setWindowTitle(title);
    HeaderRow header = make_header_row(this);
    header_icon_ = header.icon;
    header_label_ = header.label;
    header_label_->setText(title);
    outer->addWidget(header.frame);
    outer->addSpacing(theme::scale(10) + theme::scale(4));

    auto* panel = new Panel(this);
    panel->setObjectName(QStringLiteral("panel"));
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(16, 14, 16, 14);
    panel_layout->addWidget(make_message_box(panel));
    outer->addWidget(panel);
    outer->addSpacing(theme::scale(10));
    set_rich_text(tr_or("cm_uac_dialog_message", ENGLISH_MESSAGE));

    hint_label_ = new QLabel(this);
    hint_label_->setObjectName(QStringLiteral("hint_label"));
    hint_label_->setFont(theme_font(12, true));
    hint_label_->setStyleSheet(colour_style(theme::ACCENT));
    // The hint row keeps its height while empty, so a failed Retry does not move the buttons.
    hint_label_->setMinimumHeight(theme::scale(28));
    outer->addWidget(hint_label_);
    outer->addSpacing(theme::scale(10));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(theme::scale(10));
    buttons->addStretch(1);
    btn_restart_admin_ = make_dialog_button(this, tr_or("steam_uac_btn_restart_admin", "Restart as Admin"), true, 140);
    btn_retry_ = make_dialog_button(this, tr_or("steam_uac_btn_retry", "Retry"), false, 140);
    btn_cancel_ = make_dialog_button(this, tr_or("btn_cancel", "Cancel"), false, 90);
    btn_restart_admin_->setObjectName(QStringLiteral("btn_restart_admin"));
    btn_retry_->setObjectName(QStringLiteral("btn_retry"));
    btn_cancel_->setObjectName(QStringLiteral("btn_cancel"));
    buttons->addWidget(btn_restart_admin_);
    buttons->addWidget(btn_retry_);
    buttons->addWidget(btn_cancel_);
    outer->addLayout(buttons);

    connect(btn_restart_admin_, &QPushButton::clicked, this, [this] { on_restart_admin(); });
    connect(btn_retry_, &QPushButton::clicked, this, [this] { on_retry(); });
    connect(btn_cancel_, &QPushButton::clicked, this, [this] { cancel(); });
}

void CmUacDialog::on_restart_admin() {
    // A refused or unsupported relaunch leaves the dialog as it is; the service logs why.
    if (services_.relaunch_quelvar_as_admin) services_.relaunch_quelvar_as_admin(true);
}

void CmUacDialog::on_retry() {
    const bool still = services_.check_cm_uac_mismatch ? services_.check_cm_uac_mismatch() : true;
    if (!still) {
        on_success_complete();
        return;
    }
    hint_label_->setText(tr_or("cm_uac_retry_still_running", "Content Manager is still running."));
}

void CmUacDialog::on_success_complete() {
    if (closed()) return;
    std::function<void()> callback = on_success_;
    close_dialog();
    run_callback(callback);
}

void CmUacDialog::cancel() {
    if (closed()) return;
    std::function<void()> callback = on_cancel_;
    close_dialog();
    run_callback(callback);
}

}  // namespace quelvar::ui::elevation
