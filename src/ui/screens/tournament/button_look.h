#pragma once
// How the tournament screen draws its buttons: their height and the shared flat look with this
// screen's corner radius and its padding either side. A disabled button keeps the fill and text
// it is given, so a screen that wants a greyed button says so with its fill; the chosen spin
// mode keeps its accent while the modes are locked. Main thread only.
#include "ui/foundation/button_look.h"

class QAbstractButton;
class QString;

namespace quelvar::ui::tournament {

// Unscaled logical pixels, as the screen's buttons are drawn.
inline constexpr int TOURNAMENT_BUTTON_HEIGHT = 28;
inline constexpr int TOURNAMENT_BUTTON_RADIUS = 6;

// The style sheet of a look on this screen (scaled radius, no border); a look without a hover
// colour keeps its fill under the pointer.
QString tournament_button_sheet(const ButtonLook& look);
// Brings the button shown in `before` to `look` (caption, enabled, colours), touching only what
// differs; whether it wrote anything.
bool apply_tournament_button_look(QAbstractButton* button, const ButtonLook& look, const ButtonLook& before);

}  // namespace quelvar::ui::tournament
