#pragma once
// The random source every draw of the process takes its picks from.
#include "core/values.h"

namespace quelvar::app::state {

struct Selection {
    // Securely seeded once; tests put a generator seeded from a key in its place.
    values::Mt19937 rng;
};

}  // namespace quelvar::app::state
