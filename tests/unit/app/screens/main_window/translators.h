#pragma once
// Translators for the main window's rule tables: the key itself, a small table, and the shipped
// English table (what a player of the default language reads).
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/screens/main_window/main_window_rules.h"
#include "core/build_paths.h"

namespace quelvar::testing::main_window_texts {

using ::quelvar::app::main_window::Translate;

inline Translate key_as_text() {
    return [](std::string_view key) { return std::string(key); };
}

// The table's text, else the key (as the hub's tr falls back).
inline Translate table_text(std::map<std::string, std::string, std::less<>> table) {
    return [table = std::move(table)](std::string_view key) {
        const auto found = table.find(key);
        return found == table.end() ? std::string(key) : found->second;
    };
}

inline const nlohmann::ordered_json& shipped_english() {
    static const nlohmann::ordered_json table = [] {
        std::ifstream in(std::filesystem::path(::quelvar::build_paths::source_dir()) / "assets" / "localization.json",
                         std::ios::binary);
        return nlohmann::ordered_json::parse(in).at("en");
    }();
    return table;
}

// The key itself, remembering every key asked for.
inline Translate recording(std::set<std::string>& asked) {
    return [&asked](std::string_view key) {
        asked.emplace(key);
        return std::string(key);
    };
}

}  // namespace quelvar::testing::main_window_texts
