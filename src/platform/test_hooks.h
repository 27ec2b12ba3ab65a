#pragma once
// Switches that only a test build honours (QUELVAR_TEST_HOOKS); a release build answers the
// production value from every function here, whatever the environment says.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace quelvar::platform {

// "QUELVAR_TEST_TIME_SCALE": a factor (0 < f <= 1) applied to the long fixed waits of the game
// session (the Content Manager close, the relaunch windows, the close before a forced end), so
// that tests of those paths take a fraction of the time. 1.0 when unset, invalid or not a test
// build.
double test_time_scale();
// `wait` multiplied by test_time_scale(), never below 1 ms when `wait` was positive.
std::chrono::milliseconds scaled_wait(std::chrono::milliseconds wait);

// "QUELVAR_TEST_EXIT_STATUS_DIR": a folder where the stand-in Steam writes "<pid>" holding the
// exit code of a game process it collected. Empty when unset or not a test build.
std::filesystem::path exit_status_dir();
// The code written for `pid` there, waiting up to `patience` for the file to appear (the
// writer collects the process only after its end is visible to us). Nothing when no file
// comes, the text is no whole number, or this is not a test build.
std::optional<std::int64_t> read_exit_status_stand_in(std::int64_t pid, std::chrono::milliseconds patience);

// "QUELVAR_TEST_PROCESS_ROOT": a folder; the enumeration of the running processes then counts
// only those whose program or working folder lies inside it, so that a whole program under test
// sees its own sandbox's game and Steam and not those of tests running beside it. Empty when
// unset or not a test build.
std::filesystem::path test_process_root();

}  // namespace quelvar::platform
