/*
 * Records when start-up reaches certain moments and can end the program at one of them. An event
 * filter on the application notes the first main-window paint and the cover's hiding, and arming
 * ties the probe to the event dispatcher so that idleness is noticed. Flags keep the marks in
 * order: the first idle counts only after the paint, and the last mark needs a later idle with the
 * cover gone. Installing must come before arming, which otherwise does nothing.
 */
#include "app/shell/startup_probe.h"

#include <time.h>

#include <fstream>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include "platform/system_locale.h"
#include "ui/main_window/object_names.h"

namespace quelvar::app {
namespace {

long long clock_ns(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    // The seconds are widened first; in a 32-bit type the product would overflow after about two
    // seconds.
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Watches every event of the application until its last mark: the first paint of a widget of
// the main window, and the start-up cover's hiding. Owned by the application object.
class StartupProbe : public QObject {
public:
    StartupProbe(StartupProbeSettings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {}

    void arm(QMainWindow* window) {
        window_ = window;
        // The loop is idle when its dispatcher is about to wait: nothing is left to handle.
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StartupProbe::on_idle);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !shown_) {
            // The first paint may reach a child widget, so its top-level window is checked; paints
            // in other kinds of window do not count.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && qobject_cast<QMainWindow*>(widget->window())) {
                shown_ = true;
                // An event filter runs before the receiver, so this marks the moment the paint is
                // delivered, not its end.
                mark("shown");
            }
        } else if (event->type() == QEvent::Hide && !cover_gone_ && watched->isWidgetType() &&
                   watched->objectName() == QLatin1String(ui::main_window::names::STARTUP_COVER.data(), static_cast<qsizetype>(ui::main_window::names::STARTUP_COVER.size()))) {
            // The hiding is only remembered here; its mark waits until the loop is idle again.
            cover_gone_ = true;
        }
        // Returning false lets the event travel on to its receiver.
        return false;
    }

private:
    void on_idle() {
        if (!shown_) return;  // not idle while the window still waits for its first paint
        // One call handles at most one of the two marks: if the cover is already gone at the first
        // idle, the last mark waits for the next.
        if (!first_idle_) {
            first_idle_ = true;
            reach("first_idle", StartupExit::first_idle);
        } else if (cover_gone_) {
            reach("cover_gone_idle", StartupExit::cover_gone);
            // After the last mark both hooks come off. The probe object stays until its parent
            // goes, so installing again still finds it.
            qApp->removeEventFilter(this);
            if (auto* dispatcher = QAbstractEventDispatcher::instance()) disconnect(dispatcher, nullptr, this, nullptr);
        }
    }

    void mark(const char* name) {
        // Without a file no marks are written, but the exit in reach still works.
        if (settings_.marks_file.empty()) return;
        // Read before the file is opened: the mark is the moment, not the write.
        const long long wall = clock_ns(CLOCK_MONOTONIC);
        const long long cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
        // Each mark opens the file to append and closes it at once, so earlier lines survive. A
        // line such as "shown 5000000 3000000" gives the monotonic time and the process's CPU time
        // in nanoseconds.
        std::ofstream(settings_.marks_file, std::ios::app) << name << ' ' << wall << ' ' << cpu << '\n';
    }

    void reach(const char* name, StartupExit exit_here) {
        mark(name);
        // A window that is hidden or already destroyed turns the status into 1, so the caller can
        // tell it from a start that showed one.
        if (settings_.exit == exit_here) QCoreApplication::exit(window_ && window_->isVisible() ? 0 : 1);
    }

    StartupProbeSettings settings_;
    QPointer<QMainWindow> window_;
    bool shown_ = false;
    bool first_idle_ = false;
    bool cover_gone_ = false;
};

// The QPointer clears itself when the application object deletes the probe, so a later application
// object can get a new one.
QPointer<StartupProbe>& installed_probe() {
    static QPointer<StartupProbe> probe;
    return probe;
}

}  // namespace

StartupProbeSettings startup_probe_settings(std::string_view marks_file, std::string_view exit_when_idle) {
    StartupProbeSettings settings;
    // Without the test hooks both values are ignored and the defaults are returned.
    if (!QUELVAR_TEST_HOOKS) return settings;
    settings.marks_file = std::string(marks_file);
    if (exit_when_idle == "1") settings.exit = StartupExit::first_idle;
    if (exit_when_idle == "cover") settings.exit = StartupExit::cover_gone;
    return settings;
}

StartupProbeSettings startup_probe_settings_from_environment() {
    return startup_probe_settings(platform::process_env(STARTUP_MARKS_ENV).value_or(std::string()),
                                  platform::process_env(EXIT_WHEN_IDLE_ENV).value_or(std::string()));
}

void install_startup_probe(const StartupProbeSettings& settings) {
    // While a probe exists, another call changes nothing, even with different settings.
    if (!settings.active() || !qApp || installed_probe()) return;
    auto* probe = new StartupProbe(settings, qApp);
    qApp->installEventFilter(probe);
    installed_probe() = probe;
}

void arm_startup_probe(QMainWindow* window) {
    if (StartupProbe* probe = installed_probe().data()) probe->arm(window);
}

}  // namespace quelvar::app
