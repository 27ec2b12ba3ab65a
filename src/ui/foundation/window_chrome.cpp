#include "ui/foundation/window_chrome.h"

#include <optional>
#include <system_error>

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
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

// The application icon as the desktop asks for it: its sizes are rendered from the file when a
// size is first wanted, the whole set at once, exactly as load_app_icon renders it. A platform
// that shows window icons asks as the window is made; one that takes its icon from the desktop
// entry, or shows none, never does, and the start is spared the decoding and the scaling.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(fs::path path) : path_(std::move(path)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // At a ratio of 1 the icon hands the request to its engine as it stands.
        return built().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return built().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("quelvar.deferred_app_icon"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    DeferredIconEngine(const DeferredIconEngine&) = default;

    const QIcon& built() {
        if (!built_) built_ = load_app_icon(path_);
        return *built_;
    }

    fs::path path_;
    std::optional<QIcon> built_;
};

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

QIcon deferred_app_icon(const fs::path& icon_path) {
    std::error_code ec;
    if (!fs::is_regular_file(icon_path, ec)) return {};
    // Only the header: whether there is a picture to render the sizes from.
    QImageReader reader(QString::fromStdString(icon_path.string()), "png");
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead() || !reader.size().isValid()) return {};
    return QIcon(new DeferredIconEngine(icon_path));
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
    const QIcon icon = deferred_app_icon(icon_path);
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
