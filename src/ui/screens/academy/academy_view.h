#pragma once
// What the academy screen shows: one record, built by the presenter from the academy's state.
// Texts are ready to show; colours are theme tokens or colour names. The screen compares each
// part with what it shows and writes only what differs.
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "ui/foundation/button_look.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::academy_screen {

// One star condition as it is shown: its text and colour.
struct GoalRow {
    std::string text;
    std::string colour = std::string(theme::TEXT);
    bool operator==(const GoalRow&) const = default;
};

// The inputs of the illustration: the progress track with the avatar marker and the lesson
// picture (or its numbered placeholder).
struct IllustrationView {
    std::string image_path;  // empty: the placeholder
    std::string placeholder_color = std::string(theme::ACADEMY_PLACEHOLDER_DEFAULT);
    std::string lesson_number = "?";
    bool is_finalize = false;
    double completed_ratio = 0.0;
    // The avatar picture (1x1 or null: none, the initials show) and the id it was loaded for: a
    // new id redraws the marker.
    QImage avatar;
    std::string avatar_id;
    std::string initials = "QV";
    std::string mortarboard_path;  // empty or missing: the drawn mortarboard
};

// A gain of stars to play once: from `from` to `to` stars.
struct StarCollect {
    int from = 0;
    int to = 0;
    bool operator==(const StarCollect&) const = default;
};

struct AcademyView {
    // False: the empty screen; the star strip shows none and any collect is cancelled.
    bool has_lessons = false;
    std::string title;
    std::string description;  // with its inline markup
    std::string goal_heading;
    bool goal_heading_visible = true;
    std::string goal_text;
    bool goal_text_visible = false;
    std::string star_heading;
    bool star_heading_visible = false;
    // At most the first three show, one per column.
    std::vector<GoalRow> goal_rows;

    ButtonLook prev{{}, false, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER), "white"};
    ButtonLook start{{}, false, std::string(theme::BTN_DISABLED), std::string(theme::GREEN_HOVER), "white"};
    ButtonLook next{{}, false, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER), "white"};
    bool start_visible = true;

    IllustrationView illustration;

    // The star strip: the lesson it belongs to and its stars. With `collect`, the gain plays
    // after a short delay instead; a strip already collecting for this lesson is left to it,
    // and one collecting for another lesson is cancelled.
    std::string lesson_id;
    int star_count = 0;
    std::optional<StarCollect> collect;
};

}  // namespace quelvar::ui::academy_screen
