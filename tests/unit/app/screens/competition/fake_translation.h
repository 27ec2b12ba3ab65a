#pragma once
// A translation for the competition windows' tests: the texts of `table`, the key itself for what
// it lacks, and "{field}" filled from the fields given, as the main window's does.
#include <map>
#include <string>
#include <string_view>

namespace quelvar::testing::competition_windows {

using TextTable = std::map<std::string, std::string, std::less<>>;

inline std::string translate(const TextTable& table, std::string_view key,
                             const std::map<std::string, std::string>& fields) {
    const auto found = table.find(key);
    std::string text = found == table.end() ? std::string(key) : found->second;
    for (const auto& [name, value] : fields) {
        const std::string mark = "{" + name + "}";
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace quelvar::testing::competition_windows
