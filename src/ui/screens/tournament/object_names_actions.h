#pragma once
// The object names of the tournament screen's action row, for the row that sets them and the
// click suites that find them. A name here never changes lightly.
#include <string_view>

namespace quelvar::ui::tournament::names {

inline constexpr std::string_view ACTIONS_FRAME = "tournament_actions";
inline constexpr std::string_view JOKER_BUTTON = "tournament_joker_button";
inline constexpr std::string_view ROLL_BUTTON = "tournament_roll_button";
inline constexpr std::string_view START_RACE_BUTTON = "tournament_start_race_button";
inline constexpr std::string_view NEXT_STAGE_BUTTON = "tournament_next_stage_button";
inline constexpr std::string_view EDIT_SAVE_BUTTON = "tournament_edit_save_button";
inline constexpr std::string_view EDIT_CANCEL_BUTTON = "tournament_edit_cancel_button";
inline constexpr std::string_view MISSING_CONTENT_BUTTON = "tournament_missing_content_button";

}  // namespace quelvar::ui::tournament::names
