#include "ui/dialogs/elevation/steam_uac_dialog.h"

#include <thread>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogs/elevation/elevation_widgets.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::elevation {

namespace {

QWidget* button_row(QWidget* parent, const char* name) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scale(8));
    row->addStretch(1);
    return frame;
}

// Hands `fn` to the UI thread; it runs only while the dialog is still open.
void post_to_dialog(const QPointer<SteamUacDialog>& dialog, std::function<void(SteamUacDialog&)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [dialog, fn = std::move(fn)] {
            if (dialog && !dialog->closed()) fn(*dialog);
        },
        Qt::QueuedConnection);
}

}  // namespace

SteamUacDialog::SteamUacDialog(QWidget* parent, ElevationTexts texts, ElevationServices services,
                               std::function<void()> on_success, std::function<void()> on_cancel,
                               const std::string& initial_state, std::string conflict_type)
    : ElevationDialogBase(parent, std::move(texts), MarkupDialect::steam),
      services_(std::move(services)),
      on_success_(std::move(on_success)),
      on_cancel_(std::move(on_cancel)),
      conflict_type_(std::move(conflict_type)),
      state_(initial_state) {
    build_ui();
    set_state(initial_state);
    open_centred();
    if (initial_state == STATE_INITIAL) play_app_sound("app_notification.wav", sound_alias::STEAM_UAC_POPUP);
}

void SteamUacDialog::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::scale(24), theme::scale(20), theme::scale(24), theme::scale(20));
    outer->setSpacing(0);

    HeaderRow header = make_header_row(this);
    header_icon_ = header.icon;
    header_label_ = header.label;
    outer->addWidget(header.frame);
    outer->addSpacing(theme::scale(10) + theme::scale(4));

    auto* panel = new Panel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel_ = panel;
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(16, 14, 16, 14);
    panel_layout->addWidget(make_message_box(panel));
    outer->addWidget(panel);

    progress_frame_ = new QWidget(this);
    progress_frame_->setObjectName(QStringLiteral("progress_frame"));
    auto* progress_layout = new QVBoxLayout(progress_frame_);
    progress_layout->setContentsMargins(0, theme::scale(4), 0, theme::scale(12));
    progress_layout->setSpacing(theme::scale(10));
    progress_bar_ = new QProgressBar(progress_frame_);
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedHeight(theme::scale(8));
    progress_bar_->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none;"
                                                " border-radius: %3px; }"
                                                "QProgressBar::chunk { background-color: %2; border-radius: %3px; }")
                                     .arg(qs(std::string(theme::PROGRESS_TRACK)), qs(std::string(theme::PROGRESS_FILL)))
                                     .arg(theme::scale(4)));
    status_label_ = new QLabel(progress_frame_);
    status_label_->setObjectName(QStringLiteral("status_label"));
    status_label_->setTextFormat(Qt::PlainText);
    status_label_->setAlignment(Qt::AlignCenter);
    status_label_->setFont(theme_font(13, true));
    status_label_->setStyleSheet(colour_style(theme::TEXT));
    progress_layout->addWidget(progress_bar_);
    progress_layout->addWidget(status_label_);
    outer->addSpacing(theme::scale(14));
    outer->addWidget(progress_frame_);

    btn_frame_initial_ = button_row(this, "btn_frame_initial");
    btn_restart_steam_ = make_dialog_button(btn_frame_initial_, {}, true, 140);
    btn_restart_admin_ = make_dialog_button(btn_frame_initial_, {}, false, 140);
    btn_cancel_initial_ = make_dialog_button(btn_frame_initial_, {}, false, 90);
    btn_frame_progress_ = button_row(this, "btn_frame_progress");
    btn_cancel_progress_ = make_dialog_button(btn_frame_progress_, {}, false, 100);
    btn_frame_progress_->layout()->addWidget(btn_cancel_progress_);
    btn_frame_timeout_ = button_row(this, "btn_frame_timeout");
    btn_retry_ = make_dialog_button(btn_frame_timeout_, {}, true, 120);
    btn_cancel_timeout_ = make_dialog_button(btn_frame_timeout_, {}, false, 90);
    btn_frame_timeout_->layout()->addWidget(btn_retry_);
    btn_frame_timeout_->layout()->addWidget(btn_cancel_timeout_);
    btn_restart_steam_->setObjectName(QStringLiteral("btn_restart_steam"));
    btn_restart_admin_->setObjectName(QStringLiteral("btn_restart_admin"));
    btn_cancel_initial_->setObjectName(QStringLiteral("btn_cancel_initial"));
    btn_cancel_progress_->setObjectName(QStringLiteral("btn_cancel_progress"));
    btn_retry_->setObjectName(QStringLiteral("btn_retry"));
    btn_cancel_timeout_->setObjectName(QStringLiteral("btn_cancel_timeout"));
    for (QWidget* row : {btn_frame_initial_, btn_frame_progress_, btn_frame_timeout_}) outer->addWidget(row);

    connect(btn_restart_steam_, &QPushButton::clicked, this, [this] { on_restart_steam(); });
    connect(btn_restart_admin_, &QPushButton::clicked, this, [this] { on_restart_admin(); });
    connect(btn_retry_, &QPushButton::clicked, this, [this] { on_retry(); });
    for (QPushButton* button : {btn_cancel_initial_, btn_cancel_progress_, btn_cancel_timeout_}) {
        connect(button, &QPushButton::clicked, this, [this] { cancel(); });
    }

    auto_close_timer_ = new QTimer(this);
    auto_close_timer_->setSingleShot(true);
    connect(auto_close_timer_, &QTimer::timeout, this, [this] { on_success_complete(); });
}

bool SteamUacDialog::auto_close_pending() const { return auto_close_timer_->isActive(); }

void SteamUacDialog::set_status(const std::string& key, std::string_view colour, int size) {
    status_label_->setText(qs(tr_key(key)));
    status_label_->setFont(theme_font(size, true));
    status_label_->setStyleSheet(colour_style(colour));
}

void SteamUacDialog::set_state(const std::string& state) {
    state_ = state;
    const bool initial = state == STATE_INITIAL;
    const bool progress = state == STATE_IN_PROGRESS;
    const bool success = state == STATE_SUCCESS;
    const bool timeout = state == STATE_TIMEOUT;
    if (!initial && !progress && !success && !timeout) return;

    std::string cancel_text = tr_key("btn_cancel");
    const QString cancel_label = cancel_text == "btn_cancel" ? QStringLiteral("Cancel") : qs(cancel_text);

    setWindowTitle(qs(tr_key(timeout ? "steam_uac_manual_title" : "steam_uac_dialog_title")));
    header_icon_->setText(success ? QStringLiteral("\u2714") : QStringLiteral("\u26A0"));
    header_icon_->setStyleSheet(colour_style(success ? theme::SUCCESS_TEXT : theme::ACCENT));
    header_label_->setText(qs(tr_key(initial || progress ? "steam_uac_dialog_header"
                                     : success           ? "steam_uac_dialog_title"
                                                         : "steam_uac_manual_title")));

    panel_->setVisible(initial || timeout);
    if (initial) set_rich_text(qs(tr_key("steam_uac_dialog_message")));
    if (timeout) set_rich_text(qs(tr_key("steam_uac_manual_message")));

    progress_frame_->setVisible(progress || success);
    // An indeterminate bar (range 0..0) moves by itself; an empty 0..1 range stands still.
    progress_bar_->setRange(0, progress ? 0 : 1);
    progress_bar_->setValue(0);
    progress_bar_->setVisible(!success);
    if (progress) set_status("steam_uac_status_closing", theme::TEXT, 13);
    if (success) set_status("steam_uac_status_ready", theme::SUCCESS_TEXT, 15);

    btn_frame_initial_->setVisible(initial);
    btn_frame_progress_->setVisible(progress);
    btn_frame_timeout_->setVisible(timeout);
    if (initial) {
        btn_restart_steam_->setText(qs(tr_key("steam_uac_btn_restart_steam")));
        btn_restart_admin_->setText(qs(tr_key("steam_uac_btn_restart_admin")));
        btn_cancel_initial_->setText(cancel_label);
        style_dialog_button(btn_restart_steam_, true);
        style_dialog_button(btn_restart_admin_, false);
        auto* row = static_cast<QHBoxLayout*>(btn_frame_initial_->layout());
        for (QPushButton* button : {btn_restart_steam_, btn_restart_admin_, btn_cancel_initial_}) {
            row->removeWidget(button);
            row->addWidget(button);
        }
    }
    if (progress) btn_cancel_progress_->setText(cancel_label);
    if (timeout) {
        btn_retry_->setText(qs(tr_key("steam_uac_btn_retry")));
        btn_cancel_timeout_->setText(cancel_label);
    }
    if (isVisible()) fit_size();
    if (success) {
        play_app_sound("app_reward.wav", sound_alias::STEAM_UAC_SUCCESS);
        auto_close_timer_->start(SUCCESS_AUTO_CLOSE_MS);
    }
}

void SteamUacDialog::on_restart_steam() {
    cancel_requested_->store(false);
    set_state(STATE_IN_PROGRESS);

    QPointer<SteamUacDialog> self(this);
    auto cancelled = cancel_requested_;
    auto restart = services_.restart_steam_cleanly;
    auto worker = [self, cancelled, restart] {
        const ElevationServices::StatusCallback on_status = [self, cancelled](const std::string& stage) {
            if (cancelled->load()) return;
            const std::string key = stage == "closing" ? "steam_uac_status_closing" : "steam_uac_status_starting";
            post_to_dialog(self, [key](SteamUacDialog& d) { d.update_in_progress_status(key); });
        };
        bool ok = false;
        try {
            ok = restart ? restart(STEAM_RESTART_TIMEOUT_S, STEAM_RESTART_CHECK_INTERVAL_S, on_status) : false;
        } catch (...) {
            ok = false;
        }
        if (cancelled->load()) return;
        post_to_dialog(self, [ok, cancelled](SteamUacDialog& d) {
            if (!cancelled->load()) d.set_state(ok ? STATE_SUCCESS : STATE_TIMEOUT);
        });
    };
    if (services_.spawn_worker) {
        services_.spawn_worker("SteamUacRestart", std::move(worker));
    } else {
        std::thread(std::move(worker)).detach();
    }
}

void SteamUacDialog::update_in_progress_status(const std::string& key) {
    if (state_ != STATE_IN_PROGRESS || cancel_requested_->load()) return;
    status_label_->setText(qs(tr_key(key)));
    status_label_->setStyleSheet(colour_style(theme::TEXT));
}

void SteamUacDialog::on_restart_admin() {
    const bool started = services_.relaunch_quelvar_as_admin ? services_.relaunch_quelvar_as_admin(true) : false;
    // A started copy closes this program through its regular path; nothing more to do here.
    if (!started) set_state(STATE_INITIAL);
}

void SteamUacDialog::on_retry() {
    const std::string mismatch = services_.get_uac_mismatch_type ? services_.get_uac_mismatch_type() : "steam";
    if (mismatch == "none") {
        on_success_complete();
        return;
    }
    conflict_type_ = mismatch;
    on_restart_steam();
}

void SteamUacDialog::on_success_complete() {
    if (closed()) return;
    auto_close_timer_->stop();
    std::function<void()> callback = on_success_;
    close_dialog();
    run_callback(callback);
}

void SteamUacDialog::cancel() {
    if (closed()) return;
    cancel_requested_->store(true);
    auto_close_timer_->stop();
    std::function<void()> callback = on_cancel_;
    close_dialog();
    run_callback(callback);
}

}  // namespace quelvar::ui::elevation
