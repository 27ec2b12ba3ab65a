// The hand-written ui_car.json / ui_track.json of mods, through every reader of them.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string_view>

#include "fuzz_temp.h"
#include "services/content/metadata.h"

namespace content = quelvar::content;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one folder serves every input; each write truncates, so no bytes of a longer
    // earlier input remain.
    static const quelvar::fuzz::ScratchFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The same bytes go into both files, so each input reaches the car readers and the track
    // readers alike.
    const auto car_file = folder.write("car/ui/ui_car.json", bytes);
    const auto track_file = folder.write("track/ui_track.json", bytes);

    // This reader takes the folder, here car/ui, while the track reader below takes the file's own
    // path.
    const content::CarUiMetadata car = content::read_car_ui_metadata(car_file.parent_path());
    const content::TrackUiMetadata track = content::read_track_ui_metadata(track_file);
    // Results are dropped from here on: only a crash or an escaping exception fails the run.
    std::ignore = content::get_track_pitboxes(track_file);
    std::ignore = content::get_track_length(track_file);
    std::ignore = content::get_real_name(track_file.parent_path(), "ui_track.json", "fallback");
    std::ignore = content::get_ui_json_value(car_file.parent_path(), "ui_car.json", "brand");
    std::ignore = content::get_ui_author(car_file.parent_path(), "ui_car.json");
    std::ignore = content::get_ui_version(car_file.parent_path(), "ui_car.json");
    // The readers hand their documents on to the list build, which dumps them.
    std::ignore = car.raw.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default strict handler would
    // throw.
    std::ignore = track.raw.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return 0;
}
