// The overlay settings file as the overlay (or anything else in the game folder) may leave it:
// any bytes, any line ends. Read, then written back: no key may appear or vanish on the way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/race_config/overlay_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rc = quelvar::race_config;
    static const quelvar::fuzz::ScratchFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder.write("settings.ini", bytes);
    const rc::SettingsMap settings = rc::read_key_value_settings(file);

    std::size_t total = 0;
    for (const auto& [key, value] : settings) {
        if (key.find_first_of("\r\n=") != std::string_view::npos) __builtin_trap();
        if (value.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
        total += key.size() + value.size() + 1;
    }
    if (total > size) __builtin_trap();

    const auto written = rc::format_key_value_settings(settings);
    if (!written.text) __builtin_trap();
    const auto again = rc::parse_key_value_settings(*written.text);
    if (!again || again->size() != settings.size()) __builtin_trap();
    auto it = again->begin();
    for (const auto& entry : settings) {
        if (it->first != entry.first) __builtin_trap();
        ++it;
    }
    return 0;
}
