/*
 * Reads the whole file into memory, checks its encoding once, and only then splits it into lines
 * for the map, so a bad byte anywhere yields no settings at all.
 */
#include "services/race_config/mod_settings.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/values.h"

namespace quelvar::race_config {

std::map<std::string, std::string> read_existing_mod_settings(const std::filesystem::path& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !values::is_valid_utf8(bytes)) return out;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        const std::string stripped = values::trim(line);
        const auto equals = stripped.find('=');
        if (equals == std::string::npos) continue;
        // "gap = 1=2" gives the key "gap " and the value " 1=2", inner blanks kept.
        out[stripped.substr(0, equals)] = stripped.substr(equals + 1);
    }
    return out;
}

}  // namespace quelvar::race_config
