#include "ui/screens/tournament/button_look.h"

#include <QColor>
#include <QPushButton>
#include <QString>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

namespace button_look_detail {

QString colour_name(const std::string& token) { return QColor::fromString(qs(token)).name(); }

}  // namespace button_look_detail

QString button_look_sheet(const ButtonLook& look) {
    using button_look_detail::colour_name;
    const QString fill = colour_name(look.fg);
    const QString text = colour_name(look.text);
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: %4; padding: 0 %5; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { background-color: %1; color: %3; }")
        .arg(fill, colour_name(look.hover.empty() ? look.fg : look.hover), text,
             px(theme::scale(TOURNAMENT_BUTTON_RADIUS)), px(theme::scale(theme::PAD_SM)));
}

bool apply_button_look(QPushButton* button, const ButtonLook& look) {
    if (!button) return false;
    const bool styled = set_style_sheet_if_changed(button, button_look_sheet(look));
    const bool enabled = set_enabled_if_changed(button, look.enabled);
    return styled || enabled;
}

}  // namespace quelvar::ui::tournament
