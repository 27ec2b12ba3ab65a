// The start-up cover: over the whole window until the initial mode is drawn under it.
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/window_paint.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"

namespace quelvar::app {

namespace theme = ui::theme;

QWidget* UIMixin::show_startup_cover() {
    QuelvarApp& app = self();
    QMainWindow* root = app.threads.root.data();
    if (!root) return nullptr;
    if (QWidget* cover = app.main_window.startup_cover.data()) {
        cover->setGeometry(root->rect());
        cover->raise();
        return cover;
    }
    auto* cover = new QFrame(root);
    cover->setObjectName(QStringLiteral("startup_cover"));
    main_window::paint_background(*cover, theme::BG);
    cover->setGeometry(root->rect());
    const auto table = app.localization();
    if (table && table->is_object() && !table->empty()) {
        auto* layout = new QVBoxLayout(cover);
        auto* text = new QLabel(QString::fromStdString(tr("achievements_loading")), cover);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(ui::to_qfont(theme::font_lg()));
        text->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(QString::fromLatin1(theme::MUTED_TEXT.data(), static_cast<qsizetype>(theme::MUTED_TEXT.size()))));
        layout->addWidget(text);
    }
    cover->show();
    cover->raise();
    app.main_window.startup_cover = cover;
    return cover;
}

void UIMixin::hide_startup_cover() {
    QuelvarApp& app = self();
    QPointer<QWidget> cover = app.main_window.startup_cover;
    app.main_window.startup_cover = nullptr;
    if (cover) {
        cover->hide();
        cover->deleteLater();
    }
}

void UIMixin::_show_initial_mode_under_startup_cover() {
    QuelvarApp& app = self();
    update_main_content_mode();
    // awaiting competition: the competition leaderboard view is not loaded 120 ms after the cover; there is no view
    if (QWidget* cover = app.main_window.startup_cover.data()) {
        cover->raise();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        app.after(STARTUP_COVER_HIDE_DELAY_MS, [&app] { app.hide_startup_cover(); });
    }
}

}  // namespace quelvar::app
