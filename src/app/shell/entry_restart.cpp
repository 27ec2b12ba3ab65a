#include "app/shell/entry_restart.h"

#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "app/shell/app_log.h"
#include "app/shell/entry.h"
#include "config/config.h"

namespace quelvar::app {
namespace {

std::mutex g_hook_mutex;
std::vector<std::pair<const QWidget*, std::function<void()>>> g_before_restart;

std::function<void()> before_restart(const QWidget* window) {
    std::lock_guard lock(g_hook_mutex);
    for (const auto& [owner, hook] : g_before_restart) {
        if (owner == window) return hook;
    }
    return {};
}

}  // namespace

void set_before_restart(const QWidget* window, std::function<void()> hook) {
    std::lock_guard lock(g_hook_mutex);
    std::erase_if(g_before_restart, [window](const auto& entry) { return entry.first == window; });
    if (hook) g_before_restart.emplace_back(window, std::move(hook));
}

RestartEnvironment restart_environment() {
    RestartEnvironment environment;
    environment.inputs.arguments = process_arguments();
    environment.inputs.running_executable = platform::running_executable();
    if (config::is_installed()) environment.inputs.install_dir = config::current().APP_SOURCE_DIR;
    std::error_code ec;
    environment.inputs.working_dir = std::filesystem::current_path(ec);
    environment.inputs.pid = platform::current_pid();
    environment.spawn = [](const RelaunchCommand& command) {
        return platform::spawn_detached(command.program, command.argv, command.working_dir);
    };
    // Every event loop, nested ones (a modal dialog) included, ends; the bootstrap then returns
    // status 0 and the process ends, releasing the lock the successor waits for.
    environment.quit = [] { QCoreApplication::exit(0); };
    return environment;
}

void restart_application(QWidget* root, const RestartEnvironment& environment) {
    log_event("Restarting application...");
    if (const auto hook = before_restart(root)) hook();
    const auto command = build_relaunch_command(environment.inputs);
    const auto started =
        environment.spawn ? environment.spawn(command) : platform::SpawnResult{-1, "no way to start a process"};
    if (!started) throw std::runtime_error("The application cannot be restarted: " + started.error);
    if (root) root->hide();
    if (environment.quit) environment.quit();
}

void restart_application(QWidget* root) { restart_application(root, restart_environment()); }

}  // namespace quelvar::app
