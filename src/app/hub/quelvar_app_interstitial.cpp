// The main window's face during a launch: the full-window cover with its waiting text, and the
// cancellable one-shot timers the launch road arms.
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/caption_rules.h"
#include "app/shell/crash_guard.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace quelvar::app {

namespace {

QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Covers its parent whole and follows its size, so that nothing under it can be clicked while
// the game starts or runs.
class InterstitialCover : public QWidget {
public:
    explicit InterstitialCover(QWidget* parent) : QWidget(parent) {
        setObjectName("interstitial_overlay");
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QString("#interstitial_overlay { background: %1; }").arg(qt_text(ui::theme::BG)));
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(this);
        label_->setObjectName("interstitial_label");
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        label_->setStyleSheet(QString("color: %1;").arg(qt_text(ui::theme::TEXT)));
        label_->setFont(ui::to_qfont(ui::theme::font_xl(true)));
        layout->addWidget(label_);
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    QLabel* label_ = nullptr;
};

}  // namespace

void QuelvarApp::update_interstitial_visibility() {
    main_window::InterstitialState state;
    state.awaiting_race_result = tournament.awaiting_race_result;
    state.pending_stage_start = launch.pending_stage_start;
    state.prelaunch_steam_check_in_progress = launch.prelaunch_steam_check_in_progress;
    state.academy_launch_active = academy.academy_launch_active;
    state.check_overlay_launch_active = overlay.check_overlay_launch_active;
    state.result_dialog_exit_pending = launch.result_dialog_exit_pending;
    state.interstitial_message_key = launch.interstitial_message_key;
    const main_window::InterstitialLook look = main_window::interstitial_look(state);
    QMainWindow* root = threads.root;
    if (!look.shown) {
        if (launch.interstitial_overlay) launch.interstitial_overlay->hide();
        return;
    }
    if (!root) return;
    auto* cover = dynamic_cast<InterstitialCover*>(launch.interstitial_overlay.data());
    if (!cover) {
        cover = new InterstitialCover(root);
        launch.interstitial_overlay = cover;
    }
    cover->label()->setText(QString::fromStdString(tr(look.message_key)));
    cover->setGeometry(root->rect());
    cover->show();
    cover->raise();
    cover->setFocus(Qt::OtherFocusReason);
}

void QuelvarApp::set_all_spin_buttons_state(bool /*enabled*/) {
    // The screen derives its buttons from the launch state; the value only asks for a redraw.
    refresh_custom_tk_tournament_frame(true);
}

QPointer<QTimer> QuelvarApp::after_cancellable(int delay_ms, std::function<void()> callback) {
    if (!timer_context_) return nullptr;
    auto* timer = new QTimer(timer_context_.data());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
        timer->deleteLater();
        run_guarded(callback);
    });
    timer->start(std::max(0, delay_ms));
    return timer;
}

void QuelvarApp::after_cancel(QPointer<QTimer>& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

}  // namespace quelvar::app
