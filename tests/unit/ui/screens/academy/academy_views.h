/*
 * Fills AcademyView records by value for tests to change and hand to a screen. lesson_view works
 * out texts, rows, buttons and track position from a lesson number and a star count, while
 * empty_view sets little beyond its texts. Both look texts up through shipped_english(), so the
 * wording comes from the catalogue except for a few literals.
 */
#pragma once
// Academy screen views for the widget tests and pictures: a lesson as the shipped catalogue and
// English texts give it, with its buttons, and the screen without lessons.
#include <cstdio>
#include <string>

#include "fixtures/shipped_texts.h"
#include "ui/foundation/theme.h"
#include "ui/screens/academy/academy_view.h"

namespace quelvar::testing::academy_views {

namespace as = quelvar::ui::academy_screen;
namespace theme = quelvar::ui::theme;

// Lesson `number` (1 to 9) with `stars` earned and the statuses that go with them.
inline as::AcademyView lesson_view(int number, int stars) {
    const auto tr = shipped_english();
    char id[16];
    // The two-digit padding is part of the text keys: number 3 gives "lesson_03" and then
    // "academy_lesson_03_title".
    std::snprintf(id, sizeof id, "lesson_%02d", number);
    const std::string key = std::string("academy_") + id;
    as::AcademyView view;
    view.has_lessons = true;
    view.lesson_id = id;
    view.title = tr(key + "_title");
    view.description = tr(key + "_description");
    view.goal_heading = tr("academy_goal_title");
    view.goal_text = tr(key + "_goal_text");
    view.goal_text_visible = !view.goal_text.empty();
    view.star_heading = tr("academy_star_goals_title") + ":";
    view.star_heading_visible = true;
    for (int k = 1; k <= 3; ++k) {
        const std::string condition = tr(key + "_star_condition_" + std::to_string(k));
        // With one star earned, row 1 gets a tick and the quiet colour, while rows 2 and 3 get two
        // and three stars before their conditions.
        if (k <= stars) {
            view.goal_rows.push_back({"\u2713 " + condition, std::string(theme::SUBTLE_TEXT)});
        } else {
            std::string prefix;
            for (int i = 0; i < k; ++i) prefix += "\u2605";
            view.goal_rows.push_back({prefix + ": " + condition, std::string(theme::TEXT)});
        }
    }
    view.prev = {tr("academy_btn_prev"), number > 1, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                 "white"};
    const bool repeat = stars >= 3;
    view.start = {tr(repeat ? "academy_btn_repeat" : "academy_btn_start"), true,
                  std::string(repeat ? theme::BTN_BLUE : theme::GREEN),
                  std::string(repeat ? theme::BTN_BLUE_HOVER : theme::GREEN_HOVER), "white"};
    // The first star opens the next lesson; all three are needed only to turn start into repeat.
    view.next = {tr("academy_btn_next"), stars > 0, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                 "white"};
    view.star_count = stars;
    view.illustration.lesson_number = std::to_string(number);
    // Lesson 1 stands at 0.0 and lesson 9 at 0.8, so no ordinary lesson reaches the track's end.
    view.illustration.completed_ratio = (number - 1) / 10.0;
    view.illustration.avatar_id = "default";
    view.illustration.initials = "QV";
    return view;
}

// Only the button texts are set here, so their colours and enabled flags keep the defaults of
// AcademyView.
inline as::AcademyView empty_view() {
    const auto tr = shipped_english();
    as::AcademyView view;
    view.has_lessons = false;
    view.title = "Academy";
    view.description = "No Academy lessons found.";
    view.goal_heading = tr("academy_goal_title");
    view.goal_heading_visible = true;
    view.prev.text = tr("academy_btn_prev");
    view.start.text = tr("academy_btn_start");
    view.next.text = tr("academy_btn_next");
    return view;
}

}  // namespace quelvar::testing::academy_views
