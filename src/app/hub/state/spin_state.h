#pragma once
// The slot reveals of the tournament, the knockout and high stakes: the preview-slot drawing each screen
// registers, whether it is shown, and the spinner frames decoded once per run.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPixmap>

#include <nlohmann/json.hpp>

namespace quelvar::app::state {

// What a screen offers to draw one preview slot; an operation left empty is skipped.
struct PreviewSlotOperations {
    std::function<void(const std::string& slot_name, const QPixmap& image)> set_preview_slot_image;
    std::function<void(const std::string& slot_name, const std::string& text)> set_preview_slot_text;
    std::function<void(const std::string& slot_name, const std::string& text)> set_preview_slot_title;
    std::function<void(const std::string& slot_name, const nlohmann::ordered_json& selection, const std::string& text)>
        set_preview_slot_result;
};

struct Spin {
    // The tournament screen's slot drawing; none until a tournament screen is built.
    std::optional<PreviewSlotOperations> tournament_ctk_frame;
    bool custom_tk_tournament_visible = false;
    // The knockout screen's slot drawing; none until a knockout screen is built.
    std::optional<PreviewSlotOperations> knockout_ctk_frame;
    bool custom_tk_knockout_visible = false;
    // The high-stakes screen's slot drawing; none until a high-stakes screen is built.
    std::optional<PreviewSlotOperations> high_stakes_ctk_frame;
    bool custom_tk_high_stakes_visible = false;
    // None until first asked for; an empty list is kept too, so a missing image is tried once.
    std::optional<std::vector<QPixmap>> _spinner_frames_cache;
};

}  // namespace quelvar::app::state
