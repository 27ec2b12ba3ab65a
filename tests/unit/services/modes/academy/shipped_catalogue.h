#pragma once
// The shipped lesson catalogue as the program loads it, read once per test binary.
#include <filesystem>

#include "core/build_paths.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::testing {

inline const nlohmann::ordered_json& shipped_academy_catalogue() {
    static const nlohmann::ordered_json document =
        academy::load_academy_lessons(nullptr, std::filesystem::path(build_paths::source_dir()) / "assets" /
                                                   "academy_lessons.json")
            .document;
    return document;
}

}  // namespace quelvar::testing
