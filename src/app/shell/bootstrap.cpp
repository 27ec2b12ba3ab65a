#include "app/shell/bootstrap.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QColor>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyleFactory>
#include <QThreadPool>

#include "app/hub/quelvar_app.h"
#include "app/shell/app_settings.h"
#include "app/shell/crash_guard.h"
#include "app/shell/qt_work_gate.h"
#include "app/shell/startup_probe.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/system_locale.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/window_chrome.h"
#include "ui/profile/kept_pictures.h"

namespace quelvar::app {
namespace {

namespace theme = ui::theme;

constexpr double kFitMargin = 0.95;
// Qt's raster drawing spreads large scales, fills and conversions over the global thread pool,
// whose threads otherwise idle on for 30 s after the start's pictures are drawn.
constexpr int kDrawingHelperIdleMs = 2000;
constexpr double kPresetTolerance = 0.01;

// Qt has no hook for failures in its callbacks: this is it. Every event handler (timers,
// signals delivered as events, paint and input) runs inside notify.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            log_unhandled_exception(std::current_exception());
            return false;
        }
    }
};

QColor colour(std::string_view token) {
    return QColor(QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())));
}

std::string three_decimals(double value) { return values::fixed_decimals(value, 3); }

}  // namespace

// ---------------------------------------------------------------- the UI scale

double user_ui_scale(const nlohmann::ordered_json& stored_settings) {
    double factor = 1.0;
    if (const auto* value = values::find_member(stored_settings, "ui_scale")) {
        // Only numbers and numeric texts: a boolean is no scale.
        if (!value->is_boolean()) factor = values::to_real(*value).value_or(1.0);
    }
    return std::clamp(factor, UI_SCALE_MIN, UI_SCALE_MAX);
}

UiScaleFit fit_ui_scale(double user_factor, double os_dpi, double work_width_px, double work_height_px) {
    UiScaleFit fit;
    fit.user_factor = std::clamp(user_factor, UI_SCALE_MIN, UI_SCALE_MAX);
    fit.factor = fit.user_factor;
    if (work_width_px > 0 && work_height_px > 0 && os_dpi > 0) {
        fit.max_fit = std::min(work_width_px * kFitMargin / (WINDOW_BASE_WIDTH * os_dpi),
                               work_height_px * kFitMargin / (WINDOW_BASE_HEIGHT * os_dpi));
        const double ceiling = std::min(fit.user_factor, fit.max_fit);
        double best = 0.0;
        for (const auto& [name, preset] : config::UI_SCALE_PRESETS) {
            if (preset <= ceiling + kPresetTolerance) best = std::max(best, preset);
        }
        fit.factor = best > 0.0 ? best : std::max(UI_SCALE_MIN, ceiling);
    }
    return fit;
}

UiScaleFit apply_ui_scale(const nlohmann::ordered_json& stored_settings, QScreen* screen) {
    const double user_factor = user_ui_scale(stored_settings);
    // Qt reports the desktop in logical pixels; the device pixels are those times the ratio.
    double os_dpi = 1.0;
    double work_w = 0;
    double work_h = 0;
    if (screen) {
        os_dpi = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        const QRect area = screen->availableGeometry();
        work_w = area.width() * os_dpi;
        work_h = area.height() * os_dpi;
    }
    const UiScaleFit fit = fit_ui_scale(user_factor, os_dpi, work_w, work_h);
    const theme::ScaleState args = theme::scale_arguments(fit.factor, os_dpi, work_w, work_h);
    theme::set_scale(fit.factor, args.asset_scale, args.table_scale, os_dpi, fit.max_fit);
    logging::logger()->info("ui_scale: user_factor=" + three_decimals(fit.user_factor) +
                            " os_dpi=" + three_decimals(os_dpi) +
                            " work_area=" + std::to_string(static_cast<long long>(work_w)) + "x" +
                            std::to_string(static_cast<long long>(work_h)) + " max_fit=" + three_decimals(fit.max_fit) +
                            " applied_factor=" + three_decimals(fit.factor));
    return fit;
}

// ---------------------------------------------------------------- appearance

void apply_dark_appearance() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, colour(theme::BG));
    palette.setColor(QPalette::WindowText, colour(theme::TEXT));
    // Lists and drop-downs blend with the dark panels.
    palette.setColor(QPalette::Base, colour(theme::PANEL));
    palette.setColor(QPalette::AlternateBase, colour(theme::PANEL_ALT));
    palette.setColor(QPalette::Text, colour(theme::TEXT));
    palette.setColor(QPalette::Button, colour(theme::BTN_GRAY));
    palette.setColor(QPalette::ButtonText, colour(theme::TEXT));
    palette.setColor(QPalette::Highlight, colour(theme::PANEL_ALT));
    palette.setColor(QPalette::HighlightedText, colour(theme::TEXT));
    palette.setColor(QPalette::ToolTipBase, colour(theme::PANEL));
    palette.setColor(QPalette::ToolTipText, colour(theme::TEXT));
    palette.setColor(QPalette::PlaceholderText, colour(theme::SUBTLE_TEXT));
    palette.setColor(QPalette::Link, colour(theme::LINK_TEXT));
    palette.setColor(QPalette::Disabled, QPalette::Text, colour(theme::DISABLED_TEXT));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour(theme::DISABLED_TEXT));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour(theme::DISABLED_TEXT));
    QApplication::setPalette(palette);
}

// ---------------------------------------------------------------- the main window

MainWindow build_main_window(const config::Config& cfg, const std::vector<std::string>& args) {
    apply_dark_appearance();
    ui::FontSetupInputs fonts;
    fonts.font_dir_env = platform::process_env(ui::FONT_DIR_ENV);
    fonts.font_family_env = platform::process_env(theme::FONT_FAMILY_ENV);
    fonts.bundled_folders = ui::bundled_font_folders(cfg.APP_ASSETS_DIR);
    ui::register_app_fonts(fonts);
    ui::apply_default_application_font();
    ui::install_window_chrome(cfg.get_assets_path(ui::APP_ICON_FILE));
    if (!ui::app_sound()) ui::install_app_sound(ui::make_app_sound(cfg));
    // Read once for the whole start: the scale here, everything else in the application object.
    nlohmann::ordered_json stored_settings =
        settings::load_app_settings(cfg.get_user_data_path(config::APP_SETTINGS_FILE));
    apply_ui_scale(stored_settings, QGuiApplication::primaryScreen());
    ui::profile::set_kept_picture_folder(cfg.get_cache_path({"kept_pictures"}));

    MainWindow window;
    window.root = new QMainWindow();
    window.root->setAttribute(Qt::WA_DeleteOnClose, false);
    ui::set_root_window(window.root);
    try {
        window.app = std::make_unique<QuelvarApp>(window.root, cfg, args, std::move(stored_settings));
    } catch (...) {
        delete window.root;
        throw;
    }
    return window;
}

int run_main(const std::vector<std::string>& args) {
    // Qt answers no screen or font question before its application object exists.
    static int argc = 1;
    static std::string program = args.empty() ? std::string("quelvar") : args.front();
    static char* argv[] = {program.data(), nullptr};
    std::unique_ptr<QApplication> owned;
    if (!QApplication::instance()) owned = std::make_unique<GuardedApplication>(argc, argv);
    // The window's destruction ends the loop, not the closing of the last window: closing
    // goes through the shutdown steps first.
    QApplication::setQuitOnLastWindowClosed(false);
    QThreadPool::globalInstance()->setExpiryTimeout(kDrawingHelperIdleMs);

    install_crash_hooks();
    install_startup_probe(startup_probe_settings_from_environment());
    const config::Config& cfg = config::current();
    MainWindow window = build_main_window(cfg, args);
    QObject::connect(window.root, &QObject::destroyed, qApp, [] { QCoreApplication::quit(); });
    QuelvarApp* app = window.app.get();
    ui::set_translator([app](const std::string& key) { return app->tr(key); });

    const QPointer<QMainWindow> root = window.root;
    arm_startup_probe(window.root);
    const int status = QApplication::exec();
    ui::set_translator({});
    window.app.reset();
    delete root.data();
    // Qt's application object goes when this function returns: a worker's work with Qt waits
    // for nothing after it.
    qt_work_gate().close();
    return status;
}

}  // namespace quelvar::app
