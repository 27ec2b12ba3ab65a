#include "app/shell/entry_native_box.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace quelvar::app {
namespace {

std::mutex g_answerer_mutex;
NativeBoxAnswerer g_answerer;

NativeBoxAnswerer current_answerer() {
    std::lock_guard lock(g_answerer_mutex);
    return g_answerer;
}

bool auto_close_requested() {
    const char* value = std::getenv(std::string(AUTO_CLOSE_BOXES_ENV).c_str());
    return value && std::string_view(value) == "1";
}

void close_as_escape(QMessageBox& box) {
    std::string texts = box.windowTitle().toStdString() + ": " + box.text().toStdString();
    if (!box.informativeText().isEmpty()) texts += "\n" + box.informativeText().toStdString();
    std::fprintf(stderr, "%s\n", texts.c_str());
    std::fflush(stderr);
    if (auto* escape = box.escapeButton()) {
        escape->click();
    } else {
        box.done(0);
    }
}

// Without any of these Qt finds no screen and aborts the process instead of failing.
bool display_configured() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

void set_native_box_answerer(NativeBoxAnswerer answerer) {
    std::lock_guard lock(g_answerer_mutex);
    g_answerer = std::move(answerer);
}

bool with_widgets_application(const std::function<void()>& show) {
    if (auto* existing = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(existing)) return false;
        show();
        return true;
    }
    if (!display_configured()) return false;
    // No application object yet (the entry, or a failure before the window): one made for
    // the box alone, gone again when it closes.
    static int argc = 1;
    static char name[] = "quelvar";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    show();
    return true;
}

void exec_native_box(QMessageBox& box) {
    if (auto answerer = current_answerer()) {
        QTimer::singleShot(0, &box, [&box, answerer] { answerer(box); });
    } else if (auto_close_requested()) {
        QTimer::singleShot(0, &box, [&box] { close_as_escape(box); });
    }
    box.exec();
}

}  // namespace quelvar::app
