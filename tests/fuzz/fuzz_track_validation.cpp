// A layout's ui_track.json as a mod ships it, through the validation of its tags, name and folder
// words; the layout has no AI line, so validation ends right after those.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/whitelist/track_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder track;
    quelvar::whitelist::TrackValidationInput input;
    input.track_ui_path =
        track.write("mod_track/ui/gp/ui_track.json", std::string_view(reinterpret_cast<const char*>(data), size));
    input.fast_lane_path = track.root() / "mod_track/gp/ai/fast_lane.ai";
    input.pitboxes = "24";
    input.length_m_str = "5000";
    input.track_dir = track.root() / "mod_track";
    input.layout_id = "gp";
    const auto verdict = quelvar::whitelist::validate_track(input);
    if (verdict.exclude != "TRUE" || verdict.reason.empty()) __builtin_trap();
    return 0;
}
