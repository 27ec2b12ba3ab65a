#include "app/shell/entry_handover.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <tuple>

#include "core/values.h"
#include "platform/process.h"

namespace quelvar::app {

std::optional<std::int64_t> consume_wait_for_pid(std::vector<std::string>& args) {
    const auto flag = std::find(args.begin(), args.end(), WAIT_FOR_PID_FLAG);
    if (flag == args.end() || flag + 1 == args.end()) return std::nullopt;
    const auto pid = values::parse_int(*(flag + 1));
    if (!pid) return std::nullopt;
    args.erase(flag, flag + 2);
    return pid;
}

std::chrono::milliseconds handover_wait_timeout(const std::optional<std::string>& env_value) {
    if (!env_value) return HANDOVER_WAIT_TIMEOUT;
    const auto ms = values::parse_int(*env_value);
    if (!ms || *ms < 0) return HANDOVER_WAIT_TIMEOUT;
    // Shorter only: the variable is no way to keep a restart waiting longer.
    return std::chrono::milliseconds(std::min<std::int64_t>(*ms, HANDOVER_WAIT_TIMEOUT.count()));
}

void wait_for_process_exit(std::int64_t pid, std::chrono::milliseconds timeout, std::chrono::milliseconds settle) {
    if (pid <= 0) return;
    // Dropped on purpose: whether it ended or the time ran out makes no difference, the lock
    // decides next.
    std::ignore = platform::wait_for_exit(pid, timeout);
    std::this_thread::sleep_for(settle);
}

std::vector<std::string> carry_over_arguments(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    kept.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == WAIT_FOR_PID_FLAG) {
            ++i;  // the value goes with its flag, whatever it is
            continue;
        }
        kept.push_back(args[i]);
    }
    return kept;
}

RelaunchCommand build_relaunch_command(const RelaunchInputs& inputs) {
    const auto carried = carry_over_arguments(inputs.arguments);
    RelaunchCommand command;
    std::error_code ec;
    if (!inputs.running_executable.empty() && std::filesystem::is_regular_file(inputs.running_executable, ec)) {
        command.program = inputs.running_executable;
    } else if (!carried.empty() && !carried.front().empty()) {
        // Our file was replaced or removed while we ran: start what we were started as.
        const std::filesystem::path first(carried.front());
        command.program = first.is_absolute() ? first : inputs.working_dir / first;
    }
    command.argv.push_back(command.program.string());
    for (std::size_t i = 1; i < carried.size(); ++i) command.argv.push_back(carried[i]);
    command.argv.emplace_back(WAIT_FOR_PID_FLAG);
    command.argv.push_back(std::to_string(inputs.pid));
    command.working_dir = inputs.install_dir.empty() ? inputs.working_dir : inputs.install_dir;
    return command;
}

}  // namespace quelvar::app
