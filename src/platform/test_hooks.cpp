#include "platform/test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "core/regular_file.h"
#include "core/values.h"
#include "platform/system_locale.h"

namespace quelvar::platform {

namespace {

constexpr std::string_view TIME_SCALE_ENV = "QUELVAR_TEST_TIME_SCALE";
constexpr std::string_view EXIT_STATUS_DIR_ENV = "QUELVAR_TEST_EXIT_STATUS_DIR";
constexpr std::string_view PROCESS_ROOT_ENV = "QUELVAR_TEST_PROCESS_ROOT";

// The file's text, or nothing when it does not exist (yet) or cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    const files::OpenedFile opened = files::open_regular_file(path);
    if (!opened) return std::nullopt;
    const int fd = opened.fd.get();
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

}  // namespace

double test_time_scale() {
    if (!QUELVAR_TEST_HOOKS) return 1.0;
    const auto text = process_env(TIME_SCALE_ENV);
    if (!text) return 1.0;
    const auto scale = values::parse_real(*text);
    // A factor above 1 would only slow the tests down; zero or less would turn every wait into
    // a busy spin.
    if (!scale || !(*scale > 0.0) || *scale > 1.0) return 1.0;
    return *scale;
}

std::chrono::milliseconds scaled_wait(std::chrono::milliseconds wait) {
    if (wait.count() <= 0) return wait;
    const std::chrono::duration<double, std::milli> scaled = wait * test_time_scale();
    return std::max(std::chrono::round<std::chrono::milliseconds>(scaled), std::chrono::milliseconds(1));
}

std::filesystem::path exit_status_dir() {
    if (!QUELVAR_TEST_HOOKS) return {};
    const auto dir = process_env(EXIT_STATUS_DIR_ENV);
    return dir ? std::filesystem::path(*dir) : std::filesystem::path();
}

std::filesystem::path test_process_root() {
    if (!QUELVAR_TEST_HOOKS) return {};
    const auto dir = process_env(PROCESS_ROOT_ENV);
    if (!dir || dir->empty()) return {};
    // The kernel names programs and working folders by their resolved paths.
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(*dir, ec);
    return ec ? std::filesystem::path(*dir) : canonical;
}

std::optional<std::int64_t> read_exit_status_stand_in(std::int64_t pid, std::chrono::milliseconds patience) {
    const auto dir = exit_status_dir();
    if (dir.empty()) return std::nullopt;
    const auto path = dir / std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // A file its writer has created but not yet filled reads as no whole number: look again
        // until the time is up.
        if (const auto text = read_small_file(path)) {
            if (const auto code = values::parse_int(*text)) return code;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace quelvar::platform
