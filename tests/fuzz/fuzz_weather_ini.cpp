// A weather's weather.ini as a mod ships it: UTF-8 or code page 1251, any line ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/content/weather.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder game;
    static const quelvar::content::ordered_json no_virtual = quelvar::content::ordered_json::object();
    static const quelvar::content::ordered_json stock_types = {{"3_clear", "15"}};
    game.write("content/weather/fuzzed/weather.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    const auto [name, type] = quelvar::content::read_weather_metadata("fuzzed", game.root(), no_virtual, stock_types);
    if (type.empty()) __builtin_trap();
    return 0;
}
