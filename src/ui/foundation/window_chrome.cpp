#include "ui/foundation/window_chrome.h"

#include <system_error>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include "config/config.h"
#include "core/log/logger.h"

namespace quelvar::ui {
namespace fs = std::filesystem;

namespace {

// Title bars, task switchers and docks ask for these; each is scaled once from the source so
// none is left to a blurry on-the-fly resample.
constexpr int ICON_SIZES[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

bool g_chrome_installed = false;

}  // namespace

fs::path default_app_icon_path() { return config::current().get_assets_path(APP_ICON_FILE); }

QIcon load_app_icon(const fs::path& icon_path) {
    std::error_code ec;
    if (!fs::is_regular_file(icon_path, ec)) return {};
    // Read as the PNG it is: guessing the format from the content would load every image plugin
    // installed, on the way to the first window.
    QImageReader reader(QString::fromStdString(icon_path.string()), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage source = reader.read();
    if (source.isNull()) return {};
    QIcon icon;
    for (int side : ICON_SIZES) {
        icon.addPixmap(QPixmap::fromImage(source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return icon;
}

bool apply_window_icon(QWidget& window, const fs::path& icon_path) {
    std::error_code ec;
    auto log = logging::get_logger("ui");
    if (!fs::is_regular_file(icon_path, ec)) {
        log->warn("Window icon file does not exist: {}", icon_path.string());
        return false;
    }
    const QIcon icon = load_app_icon(icon_path);
    if (icon.isNull()) {
        log->warn("Window icon file cannot be read: {}", icon_path.string());
        return false;
    }
    window.setWindowIcon(icon);
    return true;
}

bool install_window_chrome(const fs::path& icon_path) {
    if (g_chrome_installed || !qApp) return false;
    g_chrome_installed = true;  // set first: a failed installation is not retried
    std::error_code ec;
    if (!fs::is_regular_file(icon_path, ec)) {
        logging::get_logger("ui")->warn("Window icon file does not exist: {}", icon_path.string());
        return true;
    }
    const QIcon icon = load_app_icon(icon_path);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
    return true;
}

void fix_window_size(QWidget& window, QSize size) {
    window.setFixedSize(size);
    window.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void safe_focus(const QPointer<QWidget>& widget) {
    if (widget) widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace quelvar::ui
