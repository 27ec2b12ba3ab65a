#pragma once
// The look of the tournament screen's buttons: fill, hover and text colours (theme tokens or
// colour names) and whether the button can be pressed. A disabled button keeps the fill and
// text it is given, so a screen that wants a greyed button says so with its fill; the chosen
// spin mode keeps its accent while the modes are locked. Main thread only.
#include <string>

class QPushButton;
class QString;

namespace quelvar::ui::tournament {

// Unscaled logical pixels, as the screen's buttons are drawn.
inline constexpr int TOURNAMENT_BUTTON_HEIGHT = 28;
inline constexpr int TOURNAMENT_BUTTON_RADIUS = 6;

struct ButtonLook {
    std::string fg;
    std::string hover;
    std::string text;
    bool enabled = true;
    bool operator==(const ButtonLook&) const = default;
};

// The style sheet of a look (scaled radius, no border).
QString button_look_sheet(const ButtonLook& look);
// Brings the button to `look`, touching only what differs; whether it wrote anything.
bool apply_button_look(QPushButton* button, const ButtonLook& look);

}  // namespace quelvar::ui::tournament
