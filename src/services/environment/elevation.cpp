/*
 * Compares the rights of this process with those of running Steam or Content Manager processes,
 * and reports a conflict when one of them is elevated or unreadable while this process is not. The
 * platform layer answers yes, no or nothing for a process, and that answer becomes one of two
 * numeric levels or stays absent. Each conflict check reads our own level first and ends there
 * when it is High, without listing processes; otherwise it collects process ids and goes through
 * them up to the first conflict. No state is kept between calls, so the nested Steam checks read
 * our level again.
 */
#include "services/environment/elevation.h"

#include <algorithm>

#include <cstdio>

#include "core/log/logger.h"
#include "platform/elevation.h"

namespace quelvar::environment {

namespace {

// Upper-case hexadecimal, at least four digits: the way these levels have always been logged.
std::string level_text(std::uint32_t level) {
    // A 32-bit value has at most eight hexadecimal digits, so the text and its end mark fit;
    // 0x2000 gives "2000" and 0 gives "0000".
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(level));
    return text;
}

// Without a pid the lookup below always yields a level, so the Medium fallback only unwraps the
// optional.
std::uint32_t own_level() { return get_process_integrity_level().value_or(SECURITY_MANDATORY_MEDIUM_RID); }

}  // namespace

std::optional<std::uint32_t> get_process_integrity_level(std::optional<std::int64_t> pid) {
    if (!pid) {
        return platform::is_current_process_elevated() ? SECURITY_MANDATORY_HIGH_RID : SECURITY_MANDATORY_MEDIUM_RID;
    }
    const auto elevated = platform::is_process_elevated(*pid);
    // An unreadable process stays distinct from a standard one; is_any_pid_elevated depends on
    // that difference.
    if (!elevated) return std::nullopt;
    return *elevated ? SECURITY_MANDATORY_HIGH_RID : SECURITY_MANDATORY_MEDIUM_RID;
}

std::vector<std::int64_t> get_steam_pids(const platform::ProcessFinder& find_pids) {
    std::vector<std::int64_t> pids = platform::find_pids(find_pids, STEAM_EXE_NAME);
    for (const std::int64_t pid : platform::find_pids(find_pids, STEAM_CLIENT_NAME)) {
        // The two names are looked up separately, so a finder that matches a process under both
        // would list it twice. With {10, 20} for the first name and {20, 30} for the second, the
        // result is {10, 20, 30}.
        if (std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
    }
    return pids;
}

bool is_steam_running(const platform::ProcessFinder& find_pids) { return !get_steam_pids(find_pids).empty(); }

bool is_any_pid_elevated(const std::vector<std::int64_t>& pids, std::string_view process_name, std::uint32_t my_il) {
    auto log = logging::logger();
    const std::string name(process_name);
    for (const auto pid : pids) {
        const auto level = get_process_integrity_level(pid);
        // Unreadable counts as a conflict, because another process's rights are typically closed
        // to us when it has more of them. A process that ended after it was listed can also land
        // here.
        if (!level) {
            log->warn("[" + name + " UAC] Cannot read " + name + " token for PID " + std::to_string(pid) +
                      " (likely elevated). Mismatch detected.");
            return true;
        }
        if (*level >= SECURITY_MANDATORY_HIGH_RID) {
            log->warn("[" + name + " UAC] " + name + " (PID " + std::to_string(pid) + ") is elevated (IL=0x" +
                      level_text(*level) + ") while Quelvar is standard (IL=0x" + level_text(my_il) +
                      "). Mismatch detected.");
            return true;
        }
    }
    return false;
}

bool check_steam_elevation(const platform::ProcessFinder& find_pids) {
    auto log = logging::logger();
    const auto mine = own_level();
    if (mine >= SECURITY_MANDATORY_HIGH_RID) {
        log->debug("[STEAM UAC] Quelvar is elevated (IL=0x" + level_text(mine) + "), no mismatch");
        return false;
    }
    const auto pids = get_steam_pids(find_pids);
    if (!pids.empty() && is_any_pid_elevated(pids, "Steam", mine)) return true;
    log->debug("[STEAM UAC] Steam is running with standard privileges, no mismatch");
    return false;
}

UacMismatchType get_uac_mismatch_type(const platform::ProcessFinder& find_pids) {
    auto log = logging::logger();
    const auto mine = own_level();
    if (mine >= SECURITY_MANDATORY_HIGH_RID) {
        log->debug("[UAC MISMATCH] Quelvar is elevated (IL=0x" + level_text(mine) + "), no mismatch");
        // The constants are string views and the result is a std::string, a conversion C++ only
        // does when it is spelled out.
        return UacMismatchType(UAC_MISMATCH_NONE);
    }
    if (check_steam_elevation(find_pids)) {
        log->warn("[UAC MISMATCH] Steam is elevated while Quelvar is standard.");
        return UacMismatchType(UAC_MISMATCH_STEAM);
    }
    log->debug("[UAC MISMATCH] No elevation mismatch detected.");
    return UacMismatchType(UAC_MISMATCH_NONE);
}

bool check_steam_uac_mismatch(const platform::ProcessFinder& find_pids) {
    return get_uac_mismatch_type(find_pids) != UAC_MISMATCH_NONE;
}

bool check_cm_uac_mismatch(const std::optional<std::vector<std::int64_t>>& cm_pids,
                           const platform::ProcessFinder& find_pids) {
    const auto mine = own_level();
    if (mine >= SECURITY_MANDATORY_HIGH_RID) {
        logging::logger()->debug("[CM UAC] Quelvar is elevated (IL=0x" + level_text(mine) + "), no mismatch");
        return false;
    }
    const auto pids = cm_pids ? *cm_pids : platform::find_pids(find_pids, CM_EXE_NAME);
    if (pids.empty()) return false;
    return is_any_pid_elevated(pids, "Content Manager", mine);
}

}  // namespace quelvar::environment
