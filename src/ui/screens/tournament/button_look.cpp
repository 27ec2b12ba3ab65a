/*
 * Fills in a missing hover colour, then passes the look to the shared button functions with this
 * screen's scaled corner radius, no border and its own side padding.
 */
#include "ui/screens/tournament/button_look.h"

#include <QString>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

namespace button_look_detail {

// Works on a copy, so the caller's record keeps its empty hover.
ButtonLook hovering(ButtonLook look) {
    if (look.hover.empty()) look.hover = look.fill;
    return look;
}

// Only the padding either side is this screen's own.
QString padding_rule() { return QStringLiteral("padding: 0 %1; ").arg(px(theme::scale(theme::PAD_SM))); }

}  // namespace button_look_detail

QString tournament_button_sheet(const ButtonLook& look) {
    using namespace button_look_detail;
    return button_look_sheet(hovering(look), theme::scale(TOURNAMENT_BUTTON_RADIUS), 0, padding_rule());
}

bool apply_tournament_button_look(QAbstractButton* button, const ButtonLook& look, const ButtonLook& before) {
    using namespace button_look_detail;
    // Both looks are completed alike, so an empty hover and one equal to the fill become identical
    // records.
    return apply_button_look(button, hovering(look), hovering(before), theme::scale(TOURNAMENT_BUTTON_RADIUS), 0,
                             padding_rule());
}

}  // namespace quelvar::ui::tournament
