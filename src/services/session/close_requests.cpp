/*
 * Asks running programs to end with SIGTERM and follows the process list until they have gone.
 * close_external_content_manager finds the processes by name, gives up at once if they run
 * elevated, sends the request once and then polls until none is left, the caller aborts or the
 * deadline passes. _wait_for_process_exit stands apart from that path and waits on one process
 * without a time limit.
 */
#include "services/session/close_requests.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "core/log/logger.h"
#include "core/values.h"
#include "platform/child_process.h"
#include "platform/test_hooks.h"
#include "services/environment/steam.h"

namespace quelvar::session {

namespace {

using Clock = std::chrono::steady_clock;
// The same 50 ms in two forms, one for sleeping and one for the event pump; change them together.
constexpr std::chrono::milliseconds kClosePollSlice{50};
constexpr double kClosePollSeconds = 0.05;
constexpr std::chrono::milliseconds kExitPollInterval{100};

std::string id_list(const std::vector<std::int64_t>& pids) {
    std::string out = "[";
    for (std::size_t i = 0; i < pids.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(pids[i]);
    }
    return out + "]";
}

bool contains(const std::vector<std::int64_t>& pids, std::int64_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

}  // namespace

// For {7, 7, 9} two requests go out; one that fails is not counted.
int _post_wm_close_to_pids(const std::vector<std::int64_t>& pids) {
    // A program's windows close when it is told to; here that is SIGTERM to the process.
    const std::set<std::int64_t> distinct(pids.begin(), pids.end());
    int asked = 0;
    for (const std::int64_t pid : distinct) {
        if (platform::request_process_close(pid)) ++asked;
    }
    return asked;
}

std::int64_t _wait_for_process_exit(std::int64_t pid, const platform::ProcessFinder& finder) {
    if (const auto code = platform::wait_for_process_exit_code(pid)) return *code;
    // Gone already or out of our reach: all that can be learnt is when it leaves the list.
    while (contains(platform::find_pids(finder, ACS_EXE_NAME), pid)) std::this_thread::sleep_for(kExitPollInterval);
    // This 0 says only that the process has left the list, not that it ended well; a pid that was
    // never listed as acs.exe gets it at once.
    return 0;
}

bool close_external_content_manager(double timeout, const PumpEvents& pump_events,
                                    const platform::ProcessFinder& finder) {
    const auto log = logging::logger();
    const std::vector<std::int64_t> pids = platform::find_pids(finder, CM_EXE_NAME);
    if (pids.empty()) return true;

    // An elevated Content Manager does not take orders from us; waiting would only waste the
    // time-out.
    if (environment::check_cm_uac_mismatch(pids)) {
        log->warn("[DIRECT LAUNCHER] Content Manager is elevated (UIPI blocks WM_CLOSE). Fail-fast abort.");
        return false;
    }

    log->info("[DIRECT LAUNCHER] Content Manager detected (PIDs: " + id_list(pids) + "). Sending graceful WM_CLOSE...");
    std::ignore = _post_wm_close_to_pids(pids);

    // A time-out of 2.5 becomes 2500 ms before scaling, and a negative one counts as 0.
    const auto wait =
        platform::scaled_wait(std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.0, timeout) * 1000.0)));
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
        if (platform::find_pids(finder, CM_EXE_NAME).empty()) {
            log->info("[DIRECT LAUNCHER] Content Manager closed cleanly.");
            return true;
        }
        if (pump_events) {
            if (!pump_events(kClosePollSeconds)) {
                log->warn("[DIRECT LAUNCHER] pump_events requested abort during CM close.");
                return false;
            }
        } else {
            std::this_thread::sleep_for(kClosePollSlice);
        }
    }
    // The last pass may have waited past the deadline, so a process that closed in that time is
    // still noticed here.
    if (platform::find_pids(finder, CM_EXE_NAME).empty()) return true;
    log->warn("[DIRECT LAUNCHER] Content Manager did not terminate within " + values::real_to_text(timeout) + "s.");
    return false;
}

}  // namespace quelvar::session
