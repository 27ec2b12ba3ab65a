#pragma once
// What the knockout rule tests share: the shipped tuning and a small season lookup.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/compiled_data.h"
#include "services/modes/knockout/records.h"
#include "services/modes/knockout/tuning.h"

namespace knockout_fixture {

using nlohmann::ordered_json;
namespace ko = quelvar::modes::knockout;

inline const ordered_json& shipped_balance() {
    static const ordered_json table = [] {
        const ordered_json* compiled = quelvar::config::compiled_table(quelvar::config::CompiledTable::Balance);
        return compiled != nullptr ? *compiled : ordered_json::object();
    }();
    return table;
}

inline ko::KnockoutTuning shipped_tuning() {
    const auto read = ko::read_knockout_tuning(shipped_balance());
    return read.value.value_or(ko::KnockoutTuning{});
}

// Every weather is a summer one.
inline std::string summer(const ordered_json&) { return "2026-07-22"; }

inline ko::KnockoutRecordContext shipped_context() { return {shipped_tuning(), summer}; }

// "<key>" or "<key stage=4>": enough to see which text went where.
inline std::string marker(std::string_view key, const std::map<std::string, std::string>& fields = {}) {
    std::string text = "<" + std::string(key);
    for (const auto& [name, value] : fields) text += " " + name + "=" + value;
    return text + ">";
}

inline ordered_json parse(const char* text) { return ordered_json::parse(text); }

// A fully drawn package.
inline ordered_json drawn_package() {
    return parse(R"({"sun": "14:00", "date": "2026-07-22", "weather": {"ID": "clear", "Name": "Clear"},
                     "track": {"ID": "monza", "ID_layout": "gp", "Name": "Monza"},
                     "car": {"ID": "miata", "Name": "Miata"}})");
}

}  // namespace knockout_fixture
