#pragma once
// Whether Steam or Content Manager runs with administrator rights while this program does not.
// A game we start runs with our rights; under an elevated Steam it cannot reach Steam, and an
// elevated Content Manager does not take our request to close. Nothing is cached: every call
// reads the process list and the rights anew, from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_list.h"

namespace quelvar::environment {

inline constexpr std::string_view STEAM_EXE_NAME = "steam.exe";
// The Steam client of a Linux machine, which runs the game through Proton; "steam.exe" is
// what the same client is called on Windows, and what the test worlds run.
inline constexpr std::string_view STEAM_CLIENT_NAME = "steam";
inline constexpr std::string_view CM_EXE_NAME = "Content Manager.exe";

// The integrity levels under the names the logs and users know them by. Here a process with
// administrator rights (effective user 0) reads as High and any other as Medium.
inline constexpr std::uint32_t SECURITY_MANDATORY_UNTRUSTED_RID = 0x0000;
inline constexpr std::uint32_t SECURITY_MANDATORY_LOW_RID = 0x1000;
inline constexpr std::uint32_t SECURITY_MANDATORY_MEDIUM_RID = 0x2000;
inline constexpr std::uint32_t SECURITY_MANDATORY_MEDIUM_PLUS_RID = 0x2100;
inline constexpr std::uint32_t SECURITY_MANDATORY_HIGH_RID = 0x3000;
inline constexpr std::uint32_t SECURITY_MANDATORY_SYSTEM_RID = 0x4000;
inline constexpr std::uint32_t SECURITY_MANDATORY_PROTECTED_PROCESS_RID = 0x5000;

// The kind of Steam conflict, kept as the plain text the dialogs compare.
using UacMismatchType = std::string;
inline constexpr std::string_view UAC_MISMATCH_NONE = "none";
inline constexpr std::string_view UAC_MISMATCH_STEAM = "steam";

// The level of process `pid` (none: this process). Nothing when another process's rights
// cannot be read (it is gone, or out of our reach).
std::optional<std::uint32_t> get_process_integrity_level(std::optional<std::int64_t> pid = std::nullopt);

// Ids of the running "steam.exe" processes, in the enumeration's order.
std::vector<std::int64_t> get_steam_pids(const platform::ProcessFinder& find_pids = {});

// True when at least one "steam.exe" process runs.
bool is_steam_running(const platform::ProcessFinder& find_pids = {});

// True at the first of `pids` that is elevated or unreadable, after a warning tagged with
// `process_name` ("Steam", "Content Manager"); `my_il` is our own level, for that warning.
bool is_any_pid_elevated(const std::vector<std::int64_t>& pids, std::string_view process_name, std::uint32_t my_il);

// True when a "steam.exe" process is elevated or unreadable while we are not.
bool check_steam_elevation(const platform::ProcessFinder& find_pids = {});

// "steam" for that conflict, else "none".
UacMismatchType get_uac_mismatch_type(const platform::ProcessFinder& find_pids = {});
bool check_steam_uac_mismatch(const platform::ProcessFinder& find_pids = {});

// True when one of `cm_pids` (absent: the running "Content Manager.exe" processes; a given
// list, an empty one too, is used as it is) is elevated or unreadable while we are not: we
// could not close it then. Always false while we are elevated ourselves.
bool check_cm_uac_mismatch(const std::optional<std::vector<std::int64_t>>& cm_pids = std::nullopt,
                           const platform::ProcessFinder& find_pids = {});

}  // namespace quelvar::environment
