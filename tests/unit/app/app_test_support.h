#pragma once
// What the application object's tests share: a configuration over a temporary folder with
// its own translations and overlay folder, the log caught in memory, environment variables
// set for one test, and the application object built around a real (offscreen) window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <spdlog/sinks/ostream_sink.h>

#include "app/quelvar_app.h"
#include "config/config.h"
#include "fixtures/config_fixture.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "services/logger.h"
#include "ui/theme.h"

namespace quelvar::testing::app {

namespace fs = std::filesystem;

// Every line the "quelvar" logger writes while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
        sink_->set_pattern("[%l] %v");
        logging::logger()->sinks().push_back(sink_);
        previous_level_ = logging::logger()->level();
        logging::logger()->set_level(spdlog::level::debug);
    }
    ~LogCapture() {
        auto& sinks = logging::logger()->sinks();
        std::erase(sinks, sink_);
        logging::logger()->set_level(previous_level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return out_.str(); }
    std::size_t count(const std::string& needle) const {
        const std::string all = text();
        std::size_t n = 0;
        for (auto pos = all.find(needle); pos != std::string::npos; pos = all.find(needle, pos + needle.size())) ++n;
        return n;
    }
    bool contains(const std::string& needle) const { return count(needle) > 0; }

private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
    spdlog::level::level_enum previous_level_ = spdlog::level::info;
};

// Sets (or, with nothing, removes) environment variables for one test and puts back what was
// there before.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The locale variables cleared, so that the desktop of whoever runs the tests does not leak in.
inline void clear_locale_env(ScopedEnv& env) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.set(name, std::nullopt);
}

// A configuration whose assets, user data and overlay folder all live in a temporary folder.
struct AppSandbox {
    ConfigSandbox box;
    fs::path assets = make_dir(box.root / "assets");
    fs::path overlay = make_dir(box.root / "game" / "apps" / "lua" / "quelvar");
    config::Config cfg = make_config();

    config::Config make_config() {
        config::Config c = box.build();
        c.APP_ASSETS_DIR = assets;
        c.MOD_DIR = overlay;
        c.MOD_SETTINGS = overlay / "settings.ini";
        c.PUBLIC_BUILD_CONFIG.updates_enabled = false;
        c.PUBLIC_BUILD_CONFIG.update_manifest_url.clear();
        c.PUBLIC_BUILD_CONFIG.release_page_url.clear();
        return c;
    }

    fs::path settings_file() const { return cfg.USER_DATA_DIR / "app_settings.json"; }
    void write_localization(const std::string& json) const { write_file(assets / "localization.json", json); }
};

// Runs the event loop for `ms` milliseconds (timers fire, deferred deletions happen).
inline void pump_events(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < ms);
}

// Runs the event loop until `done` holds or `ms` have passed; returns whether it holds.
template <class Predicate>
bool pump_until(Predicate done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The application object around an offscreen main window. The scale is left at 1.0.
class HubHarness {
public:
    explicit HubHarness(const config::Config& cfg, std::vector<std::string> args = {}) {
        ensure_qapplication();
        ui::theme::reset_scale();
        root_ = new QMainWindow();
        app_ = std::make_unique<quelvar::app::QuelvarApp>(root_.data(), cfg, std::move(args));
    }
    ~HubHarness() {
        app_.reset();
        delete root_.data();
    }
    HubHarness(const HubHarness&) = delete;
    HubHarness& operator=(const HubHarness&) = delete;

    quelvar::app::QuelvarApp& app() { return *app_; }
    QMainWindow* root() { return root_.data(); }

private:
    QPointer<QMainWindow> root_;
    std::unique_ptr<quelvar::app::QuelvarApp> app_;
};

}  // namespace quelvar::testing::app
