#pragma once
// The one answer to "is the online competition on": the build flag, which a test build lets a
// test override. Every gate (start-up timer, tab, zone and screen, information dialog) asks it.
#include <optional>

namespace quelvar::config {

bool competition_enabled();
// Honoured only in a build with QUELVAR_TEST_HOOKS; an empty value drops the override.
void override_competition_enabled_for_test(std::optional<bool> enabled);

}  // namespace quelvar::config
