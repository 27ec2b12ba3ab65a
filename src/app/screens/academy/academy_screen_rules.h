#pragma once
// The decisions of the academy screen's refresh, over plain values the presenter gathers from
// the academy: the buttons' states and colours by their text keys, the star condition rows
// (met ones checked and shown subdued), which pending star gain plays, and where a lesson's
// picture is looked for. Texts come in already translated.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/screens/academy/academy_view.h"

namespace quelvar::app::academy_screen {

using ui::ButtonLook;
using ui::academy_screen::GoalRow;
using ui::academy_screen::StarCollect;

struct ButtonColours {
    std::string fill;
    std::string hover;
    bool operator==(const ButtonColours&) const = default;
};
// The colours of an enabled Start or Next button by its caption's text key.
ButtonColours start_button_colours(std::string_view text_key);
ButtonColours next_button_colours(std::string_view text_key);

// Previous: enabled past the first lesson; it keeps the grey it was built with.
ButtonLook prev_button_look(std::string caption, int current_index);
// Start: its key's colours when it can start; otherwise the disabled grey, keeping the hover
// colour it had (`previous_hover`).
ButtonLook start_button_look(std::string caption, std::string_view text_key, bool can_start,
                             std::string previous_hover);
// Next: the context's say (or, without one, whether a lesson follows), held off while a star
// collect owns the screen.
bool next_button_enabled(std::optional<bool> context_enabled, int current_index, int lessons_count,
                         bool star_animation_active);
ButtonLook next_button_look(std::string caption, std::string_view text_key, bool enabled);

// A condition text without its leading stars and colon ("★★ : Win" gives "Win").
std::string strip_star_prefix(const std::string& text);
// One row per condition: a met one is "✓ " and its text without the star prefix in the subtle
// colour, an unmet one its text as it stands. On the diploma lesson the first
// `diploma_committed_stars` conditions are met; elsewhere the status of the same position (a
// condition without one is unmet).
std::vector<GoalRow> goal_rows(const std::vector<std::string>& conditions, const std::vector<bool>& statuses,
                               bool is_finalize, int diploma_committed_stars);

// Whether a collect that waits or plays (`collecting`, for `collecting_lesson`) goes on through a
// refresh: a refresh for another lesson, or the screen without lessons, cancels it. The refresh
// clears the academy's flag before it decides Next, so Next comes back in that same refresh.
bool star_collect_goes_on(bool collecting, std::string_view collecting_lesson, bool has_lessons,
                          std::string_view lesson_id);

// The gain a pending record asks for, when it is for `lesson_id` and gains stars.
std::optional<StarCollect> pending_star_collect(const nlohmann::ordered_json& pending, std::string_view lesson_id);

// A lesson's number as the placeholder shows it: its order, or "?" when missing, empty or 0.
std::string lesson_number_text(const nlohmann::ordered_json& order);
// The diploma picture's star count: whole stars, 0 to 3.
int diploma_picture_stars(const nlohmann::ordered_json& star_count);

// The file names a lesson's picture is looked for under, in order: the diploma picture for its
// stars (diploma lesson, at least one star), the lesson's own file, its placeholder picture, and
// the picture of its number.
std::vector<std::string> lesson_picture_candidates(bool is_finalize, int diploma_stars, std::string_view image_file,
                                                   std::string_view image_placeholder_id,
                                                   std::string_view lesson_number);
// A candidate as it is tried on disk: as named, then with ".png", ".jpg" and ".jpeg" in place of
// its own extension (skipping the one it has, in any case).
std::vector<std::string> candidate_file_names(const std::string& candidate);
// The first candidate that is a regular file in `images_dir`.
std::optional<std::filesystem::path> resolve_lesson_picture(const std::filesystem::path& images_dir,
                                                            const std::vector<std::string>& candidates);

}  // namespace quelvar::app::academy_screen
