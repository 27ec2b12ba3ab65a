// The yardstick of the start-up benchmarks: a bare Qt Widgets main window of the program's
// size, with a start-up cover over it that is hidden 200 ms after the window shows, measured by
// the program's own start-up probe (the same marks and the same exit switch).
#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/shell/startup_probe.h"
#include "ui/main_window/object_names.h"

int main(int argc, char** argv) {
    namespace app = quelvar::app;
    QApplication qt(argc, argv);
    app::install_startup_probe(app::startup_probe_settings_from_environment());

    QMainWindow window;
    window.setFixedSize(app::WINDOW_BASE_WIDTH, app::WINDOW_BASE_HEIGHT);
    auto* cover = new QFrame(&window);
    const auto name = quelvar::ui::main_window::names::STARTUP_COVER;
    cover->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    cover->setAutoFillBackground(true);
    cover->setGeometry(window.rect());
    window.show();
    cover->show();
    cover->raise();
    QTimer::singleShot(app::STARTUP_COVER_HIDE_DELAY_MS, cover, [cover] {
        cover->hide();
        cover->deleteLater();
    });
    app::arm_startup_probe(&window);
    return QApplication::exec();
}
