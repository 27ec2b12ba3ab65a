// The main window's widgets: built once, after the data they show is loaded.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/window_paint.h"
#include "app/shell/crash_guard.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/profile/profile_block.h"

namespace quelvar::app {
namespace {

namespace theme = ui::theme;

// The update line answers a left click.
class UpdateLineClicks : public QObject {
public:
    UpdateLineClicks(QuelvarApp& app, QObject* parent) : QObject(parent), app_(app) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            run_guarded([this] { app_.open_update_release_page(); });
            return true;
        }
        return false;
    }

private:
    QuelvarApp& app_;
};

QLabel* status_label(QWidget* parent, std::string_view text_colour, bool bold) {
    auto* label = new QLabel(parent);
    label->setFont(ui::to_qfont(theme::font_xs(bold)));
    label->setStyleSheet(QStringLiteral("color: %1;")
                             .arg(QString::fromLatin1(text_colour.data(), static_cast<qsizetype>(text_colour.size()))));
    return label;
}

}  // namespace

void UIMixin::setup_ui() {
    // awaiting main_window: builds the profile panel and the status block only (version and update line)
    QuelvarApp& app = self();
    QMainWindow* root = app.threads.root.data();
    auto* central = new QWidget(root);
    main_window::paint_background(*central, theme::BG);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(theme::scale(theme::PAD_LG), theme::scale(theme::PAD_LG), theme::scale(theme::PAD_LG),
                               theme::scale(theme::PAD_LG));
    auto* profile_row = new QHBoxLayout();
    profile_row->addWidget(app.build_profile_block(central));
    profile_row->addStretch(1);
    layout->addLayout(profile_row);
    layout->addStretch(1);

    auto* frame = new QFrame(central);
    frame->setObjectName(QStringLiteral("app_status_frame"));
    auto* status = new QVBoxLayout(frame);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(theme::scale(theme::PAD_XS));
    app.widgets.lbl_app_version_current = status_label(frame, theme::SUBTLE_TEXT, false);
    app.widgets.lbl_app_version_latest = status_label(frame, theme::UPDATE_LINK_TEXT, true);
    app.widgets.lbl_app_version_latest->setCursor(Qt::PointingHandCursor);
    app.widgets.lbl_app_version_latest->installEventFilter(
        new UpdateLineClicks(app, app.widgets.lbl_app_version_latest));
    status->addWidget(app.widgets.lbl_app_version_current);
    status->addWidget(app.widgets.lbl_app_version_latest);
    app.widgets.app_status_frame = frame;

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(frame);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    root->setCentralWidget(central);
    apply_localization();
}

}  // namespace quelvar::app
