// The hub's window: its title, size, place and colour, and the close request.
#include <algorithm>
#include <array>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/window_paint.h"
#include "app/shell/bootstrap.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/window_chrome.h"

namespace quelvar::app {
namespace {

namespace theme = ui::theme;

// The root window's events the hub answers: the close request and the first display.
class RootWindowEvents : public QObject {
public:
    RootWindowEvents(QuelvarApp& app, QObject* root, QObject* parent) : QObject(parent), app_(app), root_(root) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Held as a plain QObject: the window still sends events while it is being destroyed, when
        // it is no longer a QMainWindow and must not be looked at as one.
        if (watched != root_.data()) return false;
        if (event->type() == QEvent::Close) {
            // The hub decides how the window ends; Qt must not close it on its own.
            event->ignore();
            run_guarded([this] { app_.on_app_close(); });
            return true;
        }
        switch (event->type()) {
            case QEvent::Show:
                run_guarded([this] { app_.on_root_map(); });
                break;
            case QEvent::Hide:
            case QEvent::WindowStateChange:
                run_guarded([this, type = event->type()] { app_.on_root_window_event(type); });
                break;
            case QEvent::Move:
            case QEvent::Resize: {
                const auto* widget = static_cast<QWidget*>(root_.data());
                const std::array<int, 4> geometry = {widget->width(), widget->height(), widget->x(), widget->y()};
                run_guarded([this, type = event->type(), geometry] { app_.on_root_window_event(type, geometry); });
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    QuelvarApp& app_;
    QPointer<QObject> root_;
};

}  // namespace

// ---------------------------------------------------------------- the window (steps 9 to 11)

void QuelvarApp::construct_window() {
    QMainWindow* root = threads.root.data();
    root->setWindowTitle(QString::fromUtf8(WINDOW_TITLE.data(), static_cast<qsizetype>(WINDOW_TITLE.size())));
    // Not resizable: the layouts are drawn for this one size.
    ui::fix_window_size(*root, {theme::scale(WINDOW_BASE_WIDTH), theme::scale(WINDOW_BASE_HEIGHT)});
    root->installEventFilter(new RootWindowEvents(*this, root, timer_context_.data()));
    center_window();
    main_window::paint_background(*root, theme::BG);

    main_window.presenter = std::make_unique<main_window::MainWindowPresenter>(*this);
    show_startup_cover();
    root->show();
    // One pass so that the window is on screen with its cover before the slow steps begin.
    QCoreApplication::processEvents();
}

WindowPlacement centred_window_placement(int scaled_width, int scaled_height, double os_dpi, int screen_width_px,
                                         int screen_height_px) {
    const double dpi = os_dpi > 0 ? os_dpi : 1.0;
    WindowPlacement placement;
    placement.width_px = static_cast<int>(values::round_half_even(scaled_width * dpi));
    placement.height_px = static_cast<int>(values::round_half_even(scaled_height * dpi));
    const auto half_rounded_down = [](int free) { return free >= 0 ? free / 2 : -((-free + 1) / 2); };
    placement.x_px = std::max(0, half_rounded_down(screen_width_px - placement.width_px));
    placement.y_px = std::max(0, half_rounded_down(screen_height_px - placement.height_px));
    return placement;
}

void QuelvarApp::center_window() {
    QMainWindow* root = threads.root.data();
    QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const double dpi = theme::os_dpi_scale() > 0 ? theme::os_dpi_scale() : 1.0;
    const QRect area = screen->geometry();
    const WindowPlacement placement =
        centred_window_placement(theme::scale(WINDOW_BASE_WIDTH), theme::scale(WINDOW_BASE_HEIGHT), dpi,
                                 static_cast<int>(values::round_half_even(area.width() * dpi)),
                                 static_cast<int>(values::round_half_even(area.height() * dpi)));
    // Qt places windows in logical pixels: the device-pixel position maps back through the DPI.
    root->move(area.topLeft() + QPoint(static_cast<int>(placement.x_px / dpi), static_cast<int>(placement.y_px / dpi)));
}

}  // namespace quelvar::app
