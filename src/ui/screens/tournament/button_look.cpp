#include "ui/screens/tournament/button_look.h"

#include <QPushButton>
#include <QString>

#include "ui/foundation/button_look.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

// The colours go through the shared sheet, so every screen's flat buttons are drawn alike;
// only the padding either side is this screen's own.
QString button_look_sheet(const ButtonLook& look) {
    const ui::ButtonLook shared{{}, look.enabled, look.fg, look.hover.empty() ? look.fg : look.hover, look.text};
    return ui::button_look_sheet(shared, theme::scale(TOURNAMENT_BUTTON_RADIUS), 0,
                                 QStringLiteral("padding: 0 %1; ").arg(px(theme::scale(theme::PAD_SM))));
}

bool apply_button_look(QPushButton* button, const ButtonLook& look) {
    if (!button) return false;
    const bool styled = set_style_sheet_if_changed(button, button_look_sheet(look));
    const bool enabled = set_enabled_if_changed(button, look.enabled);
    return styled || enabled;
}

}  // namespace quelvar::ui::tournament
