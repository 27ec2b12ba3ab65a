#pragma once
// The object names of the tournament screen's preview panel, for the panel that sets them and
// the click suites that find them. A per-slot name is its prefix followed by the slot name
// ("tournament_slot_card_Track").
#include <string>
#include <string_view>

namespace quelvar::ui::tournament::names {

inline constexpr std::string_view PREVIEW_PANEL = "tournament_preview_panel";
inline constexpr std::string_view PREVIEW_TITLE = "tournament_preview_title";
inline constexpr std::string_view PREVIEW_BODY = "tournament_preview_body";
inline constexpr std::string_view PREVIEW_ROW = "tournament_preview_row";
inline constexpr std::string_view PREVIEW_COMMENT = "tournament_preview_comment";
inline constexpr std::string_view ACTION_ROW_CELL = "tournament_action_row_cell";

inline constexpr std::string_view SLOT_CARD_PREFIX = "tournament_slot_card_";
inline constexpr std::string_view SLOT_TITLE_PREFIX = "tournament_slot_title_";
inline constexpr std::string_view SLOT_PICTURE_PREFIX = "tournament_slot_picture_";
inline constexpr std::string_view SLOT_ACTIONS_PREFIX = "tournament_slot_actions_";
inline constexpr std::string_view SAVE_BUTTON_PREFIX = "tournament_save_button_";
inline constexpr std::string_view SAVE_BORDER_PREFIX = "tournament_save_border_";

inline std::string slot_name(std::string_view prefix, std::string_view slot) {
    std::string name(prefix);
    name += slot;
    return name;
}

}  // namespace quelvar::ui::tournament::names
