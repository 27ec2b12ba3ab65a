#pragma once
// A code record with some of its keys replaced, and those given as null taken out: one table row
// per way a pasted code can differ from a good one.
#include <nlohmann/json.hpp>

namespace coop_test {

inline nlohmann::ordered_json with_changes(nlohmann::ordered_json code, const nlohmann::ordered_json& changes) {
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null()) {
            code.erase(key);
        } else {
            code[key] = value;
        }
    }
    return code;
}

}  // namespace coop_test
