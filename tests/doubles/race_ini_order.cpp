// The program side of the opponent-order check (tests/oracle/race_ini_oracle.py): for each seed
// key on stdin, one a line, the order in which a generated race.ini fields the opponent pool,
// as pool numbers counted from 1. It goes through the whole generation, so the check covers the
// way a key reaches the shuffle, not the shuffle alone.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "services/race_config/race_ini.h"

namespace race_config = quelvar::race_config;

int main() {
    std::map<std::string, std::size_t, std::less<>> pool_number;
    for (std::size_t i = 0; i < race_config::OPPONENT_DRIVER_POOL.size(); ++i) {
        pool_number.emplace(race_config::OPPONENT_DRIVER_POOL[i].name, i + 1);
    }
    // A folder that does not exist: the player's identity stays the default one and no
    // configuration folder is looked for.
    const auto no_cfg = std::filesystem::temp_directory_path() / "quelvar-race-ini-order-no-cfg";

    std::string key;
    while (std::getline(std::cin, key)) {
        nlohmann::ordered_json context = {{"seed", key},
                                          {"opponent_count", race_config::OPPONENT_DRIVER_POOL.size()},
                                          {"cfg_dir", no_cfg.string()}};
        const auto outcome = race_config::generate_race_ini(context, 1);
        if (!outcome) {
            std::cerr << "race.ini for key '" << key << "' failed: " << outcome.error << "\n";
            return 1;
        }
        std::string line;
        std::string order;
        std::size_t at = 0;
        const std::string& text = *outcome.text;
        bool in_opponent = false;
        while (at < text.size()) {
            const auto end = text.find('\n', at);
            line = text.substr(at, end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            if (line.starts_with("[CAR_")) in_opponent = line != "[CAR_0]";
            if (!in_opponent || !line.starts_with("DRIVER_NAME=")) continue;
            const auto found = pool_number.find(line.substr(12));
            if (found == pool_number.end()) {
                std::cerr << "unknown opponent " << line << "\n";
                return 1;
            }
            order += (order.empty() ? "" : " ") + std::to_string(found->second);
        }
        std::cout << order << "\n";
    }
    return 0;
}
