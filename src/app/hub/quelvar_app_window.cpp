// The hub's window: its title, size, place and colour, the close request, and the start-up
// cover with the status block the shell owns until the main window's own work item builds
// the rest.
#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>

#include "app/hub/quelvar_app.h"
#include "app/shell/bootstrap.h"
#include "app/shell/crash_guard.h"
#include "app/shell/locale.h"
#include "core/values.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/status_block.h"
#include "ui/profile/profile_block.h"

namespace quelvar::app {
namespace {

namespace theme = ui::theme;

QColor colour(std::string_view token) {
    return QColor(QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())));
}

void paint_background(QWidget& widget, std::string_view token) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour(token));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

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
        if (event->type() == QEvent::Show) run_guarded([this] { app_.on_root_map(); });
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
    root->setFixedSize(theme::scale(WINDOW_BASE_WIDTH), theme::scale(WINDOW_BASE_HEIGHT));
    root->installEventFilter(new RootWindowEvents(*this, root, timer_context_.data()));
    center_window();
    paint_background(*root, theme::BG);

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

// ---------------------------------------------------------------- the main window's shell part

std::string UIMixin::tr(std::string_view key, const std::map<std::string, std::string>& fields) const {
    const auto table = self().localization();
    return locale::translate(table ? *table : ordered_json::object(), self().current_locale(), key, fields);
}

void UIMixin::setup_ui() {
    // awaiting main_window: builds the profile panel and the status block only (version and update line)
    QuelvarApp& app = self();
    QMainWindow* root = app.threads.root.data();
    auto* central = new QWidget(root);
    paint_background(*central, theme::BG);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(theme::scale(theme::PAD_LG), theme::scale(theme::PAD_LG), theme::scale(theme::PAD_LG),
                               theme::scale(theme::PAD_LG));
    auto* profile_row = new QHBoxLayout();
    profile_row->addWidget(app.build_profile_block(central));
    profile_row->addStretch(1);
    layout->addLayout(profile_row);
    layout->addStretch(1);

    auto* status = new ui::main_window::StatusBlock(central);
    status->set_on_update_line([&app] { run_guarded([&app] { app.open_update_release_page(); }); });
    app.widgets.lbl_app_version_current = status->current_label();
    app.widgets.lbl_app_version_latest = status->update_label();
    app.widgets.app_status_frame = status;

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(status);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    root->setCentralWidget(central);
    apply_localization();
}

void UIMixin::apply_localization() {
    // awaiting main_window: re-texts the status block and the medal tooltips, all there is
    self().refresh_update_status_block();
    self().render_profile_medal_strip();
}

QWidget* UIMixin::show_startup_cover() {
    QuelvarApp& app = self();
    QMainWindow* root = app.threads.root.data();
    if (!root) return nullptr;
    auto* cover = dynamic_cast<ui::main_window::StartupCover*>(app.startup.startup_cover.data());
    if (!cover) {
        // The loading text only once the translations are there; a cover made earlier stays blank.
        const auto table = app.localization();
        const bool loaded = table && table->is_object() && !table->empty();
        cover = new ui::main_window::StartupCover(root, loaded ? tr("achievements_loading") : std::string());
        app.startup.startup_cover = cover;
    }
    cover->cover_up();
    return cover;
}

void UIMixin::hide_startup_cover() {
    QuelvarApp& app = self();
    QPointer<QWidget> cover = app.startup.startup_cover;
    app.startup.startup_cover = nullptr;
    if (auto* startup = dynamic_cast<ui::main_window::StartupCover*>(cover.data())) startup->take_down();
}

void UIMixin::_show_initial_mode_under_startup_cover() {
    QuelvarApp& app = self();
    update_main_content_mode();
    // awaiting competition: the competition leaderboard view is not loaded 120 ms after the cover; there is no view
    if (QWidget* cover = app.startup.startup_cover.data()) {
        cover->raise();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        app.after(STARTUP_COVER_HIDE_DELAY_MS, [&app] { app.hide_startup_cover(); });
    }
}

void UIMixin::on_root_map() {
    QuelvarApp& app = self();
    if (app.startup._root_initial_map_handled) return;
    app.startup._root_initial_map_handled = true;
    app.after(0, [&app] { app._show_initial_mode_under_startup_cover(); });
}

void UIMixin::on_name_change() {
    // awaiting main_window: nothing; there is no nickname field
}

void UIMixin::update_main_content_mode() {
    if (self().defer_startup_refresh("update_main_content_mode")) return;
    // awaiting main_window: nothing after the start-up batching; there is no mode screen
}

void UIMixin::update_main_menu_buttons() {
    if (self().defer_startup_refresh("update_main_menu_buttons")) return;
    // awaiting main_window: nothing after the start-up batching; there are no main-menu buttons
}

}  // namespace quelvar::app
