// A track's models.ini and model file as a mod ships them: the input's first line is the models
// list, the rest the model file it names, searched for the starting-grid markers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/whitelist/track_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder track;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto line_end = bytes.find('\n');
    const std::string_view list = line_end == std::string_view::npos ? bytes : bytes.substr(0, line_end + 1);
    const std::string_view model = line_end == std::string_view::npos ? std::string_view() : bytes.substr(line_end + 1);
    track.write("models.ini", list);
    track.write("track.kn5", model);
    const auto grid = quelvar::whitelist::_get_starting_grid_positions(track.root(), "", 8);
    for (const auto& [slot, position] : grid.positions) {
        if (slot < 0 || slot >= 8) __builtin_trap();
    }
    return 0;
}
