#pragma once
// A `tr` for the competition's text rules: a small table whose texts show the fields they were
// filled with, and the key itself for every key the table lacks, as the real lookup answers.
#include <map>
#include <string>

#include "services/competition/moderation_texts.h"

namespace quelvar::testing {

inline competition::Translate competition_tr(std::map<std::string, std::string> table = {}) {
    return [table = std::move(table)](std::string_view key, const std::map<std::string, std::string>& fields) {
        const auto found = table.find(std::string(key));
        std::string text = found == table.end() ? std::string(key) : found->second;
        for (const auto& [name, value] : fields) {
            const std::string slot = "{" + name + "}";
            for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at + value.size())) {
                text.replace(at, slot.size(), value);
            }
        }
        return text;
    };
}

}  // namespace quelvar::testing
