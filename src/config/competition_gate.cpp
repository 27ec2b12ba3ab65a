/*
 * Answers from the build constant, unless a test build holds an override in a process-wide atomic,
 * where the negative -1 lets the constant through and 0 or 1 replaces it.
 */
#include "config/competition_gate.h"

#include <atomic>

#include "config/constants.h"

namespace quelvar::config {
namespace competition_gate {

// -1: no override; 0 or 1: the overriding answer.
std::atomic<int> override_value{-1};

}  // namespace competition_gate

bool competition_enabled() {
#if QUELVAR_TEST_HOOKS
    if (const int value = competition_gate::override_value.load(); value >= 0) return value == 1;
#endif
    return COMPETITION_MODE_ENABLED;
}

void override_competition_enabled_for_test(std::optional<bool> enabled) {
    competition_gate::override_value.store(enabled ? (*enabled ? 1 : 0) : -1);
}

}  // namespace quelvar::config
