#pragma once
// The main window with the hub running: shipped texts, a profile whose overlay set-up is done,
// and the window's controls found by their object names, as a click suite finds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/screen_factories.h"
#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/temp_dir.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"

namespace quelvar::testing::main_window_hub {

using quelvar::testing::app::AppSandbox;
using quelvar::testing::app::HubHarness;
using quelvar::testing::app::pump_events;
using quelvar::testing::app::pump_until;

inline QString qname(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// The control of that object name inside the window, the one on show when several screens
// carry it (the shared exclusion toggles); a missing one fails the test.
template <class T = QPushButton>
T* find_in(QWidget& root, std::string_view name) {
    const QList<T*> all = root.findChildren<T*>(qname(name));
    EXPECT_FALSE(all.isEmpty()) << name;
    for (T* each : all) {
        if (each->isVisible()) return each;
    }
    return all.isEmpty() ? nullptr : all.front();
}

// Whether the control of that name is on show (and, for the second, can be pressed).
inline bool shown_in(QWidget& root, std::string_view name) {
    QWidget* widget = find_in<QWidget>(root, name);
    return widget && widget->isVisible();
}
inline bool enabled_in(QWidget& root, std::string_view name) {
    QWidget* widget = find_in<QWidget>(root, name);
    return widget && widget->isVisible() && widget->isEnabled();
}

// A click as the window system delivers it, at the control's middle, whatever lies on top of it
// there (a test of a cover clicks through this). An open modal box fails the test: the window
// then takes no input at all, and the click would vanish without a word.
inline void click_in(QMainWindow& root, std::string_view name) {
    QWidget* widget = find_in<QWidget>(root, name);
    if (!widget) return;
    const QPoint at = widget->mapTo(&root, widget->rect().center());
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &root) {
        ADD_FAILURE() << "the click on " << name << " goes nowhere: the modal box \""
                      << modal->windowTitle().toStdString() << "\" (" << modal->objectName().toStdString()
                      << ") is open";
        return;
    }
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    pump_events(10);
}

// The same click on a control the player can reach: one that a cover or another widget hides
// there fails the test, naming what took the click.
inline void click_control_in(QMainWindow& root, std::string_view name) {
    QWidget* widget = find_in<QWidget>(root, name);
    if (!widget) return;
    const QPoint at = widget->mapTo(&root, widget->rect().center());
    QWidget* hit = root.childAt(at);
    if (hit != widget && !widget->isAncestorOf(hit)) {
        ADD_FAILURE() << "the click on " << name << " lands on "
                      << (hit ? hit->objectName().toStdString() : std::string("nothing")) << " at (" << at.x() << ", "
                      << at.y() << ")";
        return;
    }
    click_in(root, name);
}

// A stand-in screen: a plain frame that counts its builds and redraws.
struct CountingScreen {
    int builds = 0;
    int redraws = 0;
    QPointer<QWidget> frame;
    quelvar::app::main_window::ScreenFactory factory() {
        return {{}, [this](QWidget* parent, quelvar::app::QuelvarApp&) {
                    ++builds;
                    auto* widget = new QWidget(parent);
                    widget->setObjectName(QStringLiteral("stand_in_screen"));
                    frame = widget;
                    return quelvar::app::main_window::ModeScreenParts{widget, [this] { ++redraws; }, {}, {}};
                }};
    }
};

class MainWindowHub : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"localization.json", "balance_settings.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        set_overlay_setup_done(true);
    }

    void set_overlay_setup_done(bool done) {
        write_file(sandbox.cfg.get_local_profile_path(),
                   std::string(R"({"local_nickname": "Ada", "overlay_setup_completed": )") + (done ? "true" : "false") +
                       "}");
    }

    // The competition built in for this test (the fixture's TearDown does not undo it), its first
    // visit's information window seen before: it would open over the clicks once the visit is
    // some hundreds of milliseconds old, which a busy machine reaches mid-case.
    void switch_competition_on() {
        quelvar::config::override_competition_enabled_for_test(true);
        write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
    }

    // The program started (again), its start-up cover gone.
    quelvar::app::QuelvarApp& start() {
        sandbox.start_hub();
        EXPECT_TRUE(pump_until([this] { return !presenter().startup_cover(); }, 5000));
        pump_events(20);
        return app();
    }

    quelvar::app::QuelvarApp& app() { return sandbox.app(); }
    // Every screen's widgets built now, as those of the screens a player has been to are.
    void build_every_screen() {
        for (const auto& [id, slot] : app().main_window.screens) app().ensure_custom_tk_frame(id);
    }
    QMainWindow& root() { return *sandbox.hub->root(); }
    quelvar::app::main_window::MainWindowPresenter& presenter() { return *app().main_window.presenter; }
    quelvar::ui::main_window::ContentColumn& content() { return *presenter().content(); }

    template <class T = QPushButton>
    T* find(std::string_view name) {
        return find_in<T>(root(), name);
    }
    void click(std::string_view name) { click_in(root(), name); }
    void click_control(std::string_view name) { click_control_in(root(), name); }
    // The mode switch's cover gone, when one is up.
    void wait_uncovered() { EXPECT_TRUE(pump_until([this] { return !content().cover_shown(); }, 5000)); }

    AppSandbox sandbox;
};

}  // namespace quelvar::testing::main_window_hub
