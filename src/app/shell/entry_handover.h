#pragma once
// The restart hand-over between two instances of the program: the old one starts the new one
// with "--wait-for-pid <its own id>" at the end of the arguments and ends; the new one takes
// the pair out of its arguments and waits for the old one to be gone before it competes for
// the single-instance lock. The elevated relaunch writes the same pair.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::app {

inline constexpr std::string_view WAIT_FOR_PID_FLAG = "--wait-for-pid";
// The longest wait for the old instance, and the pause after it (the old one may still be
// letting go of its files when its process ends).
inline constexpr std::chrono::milliseconds HANDOVER_WAIT_TIMEOUT{5000};
inline constexpr std::chrono::milliseconds HANDOVER_SETTLE_PAUSE{200};
// A whole number of milliseconds here shortens the longest wait: for the tests that start the
// real program, which cannot sit through five seconds each time. Honoured only in a build with
// QUELVAR_TEST_HOOKS.
inline constexpr std::string_view HANDOVER_WAIT_ENV = "QUELVAR_HANDOVER_WAIT_MS";

// The longest wait for the value of HANDOVER_WAIT_ENV: a whole number of milliseconds (blanks
// around it allowed) up to HANDOVER_WAIT_TIMEOUT; HANDOVER_WAIT_TIMEOUT for anything else.
std::chrono::milliseconds handover_wait_timeout(const std::optional<std::string>& env_value);

// The reader's side. Takes the first "--wait-for-pid" and the argument after it out of `args`
// when that argument is a decimal whole number (blanks around it and a sign allowed) and
// returns the number. Otherwise `args` stays as it is and there is nothing to wait for.
std::optional<std::int64_t> consume_wait_for_pid(std::vector<std::string>& args);

// Waits up to `timeout` for the process to end, then pauses `settle` (also when the process
// cannot be watched, having already ended). A pid of 0 or below returns at once.
void wait_for_process_exit(std::int64_t pid, std::chrono::milliseconds timeout = HANDOVER_WAIT_TIMEOUT,
                           std::chrono::milliseconds settle = HANDOVER_SETTLE_PAUSE);

// The writer's side. The arguments from the first on with every "--wait-for-pid" and the one
// argument after it (whatever it is) left out.
std::vector<std::string> carry_over_arguments(const std::vector<std::string>& args);

struct RelaunchInputs {
    std::vector<std::string> arguments;        // this process's arguments, argument 0 included
    std::filesystem::path running_executable;  // the file we run from, as the system names it
    std::filesystem::path install_dir;         // where the new instance starts; may be empty
    std::filesystem::path working_dir;         // our working folder, used when install_dir is empty
    std::int64_t pid = 0;                      // our process id
};

struct RelaunchCommand {
    std::filesystem::path program;
    std::vector<std::string> argv;  // argv[0] is the program
    std::filesystem::path working_dir;
};

// The command that starts our successor: our executable when it still names a file, else our
// argument 0 (made absolute against our working folder, since the new process starts
// elsewhere); then the carried-over arguments after the first; then "--wait-for-pid" and our
// process id in decimal.
RelaunchCommand build_relaunch_command(const RelaunchInputs& inputs);

}  // namespace quelvar::app
