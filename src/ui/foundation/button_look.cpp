/*
 * Turns a look into style sheet text and puts it on buttons. Colours pass through look_colour_css
 * into button_look_sheet, which both other functions use: apply_button_look to refresh an existing
 * button, make_dialog_button to build a new one with its own disabled colours. No state is kept
 * here, so the caller has to hand in the look it applied last.
 */
#include "ui/foundation/button_look.h"

#include <QAbstractButton>
#include <QColor>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

QString look_colour_css(std::string_view colour) {
    // Answered before parsing: QColor reads this word as black with alpha 0, and name() drops the
    // alpha, so the button would turn solid #000000.
    if (colour == "transparent") return QStringLiteral("transparent");
    const QColor parsed(qs(colour));
    return parsed.isValid() ? parsed.name() : qs(colour);
}

QString button_look_sheet(const ButtonLook& look, int radius_px, int margin_x_px, const QString& extra) {
    const QString fill = look_colour_css(look.fill);
    const QString text = look_colour_css(look.text_color);
    // One arg call fills all six places, so a percent sign inside the extra text is not taken for
    // a placeholder. The extra text lands inside the first rule's braces and must therefore be
    // declarations, not a whole rule.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: %4; margin: 0 %5; "
               "padding: 0; %6}"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { background-color: %1; color: %3; }")
        .arg(fill, look_colour_css(look.hover), text, px(radius_px), px(margin_x_px), extra);
}

bool apply_button_look(QAbstractButton* button, const ButtonLook& look, const ButtonLook& before, int radius_px,
                       int margin_x_px, const QString& extra) {
    if (!button) return false;
    bool changed = set_text_if_changed(button, qs(look.text));
    changed |= set_enabled_if_changed(button, look.enabled);
    // An empty sheet marks a button not styled yet, which needs one even when both looks agree.
    // Radius, margin and extra are not compared, so a change in those alone does not rebuild the
    // sheet.
    if (button->styleSheet().isEmpty() || before.fill != look.fill || before.hover != look.hover ||
        before.text_color != look.text_color) {
        changed |= set_style_sheet_if_changed(button, button_look_sheet(look, radius_px, margin_x_px, extra));
    }
    return changed;
}

QPushButton* make_dialog_button(QWidget* parent, const char* name, std::string_view fill, std::string_view hover,
                                int min_width) {
    auto* button = new ThemedButton(parent);
    if (name) button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(to_qfont(theme::font_sm()));
    button->setMinimumWidth(theme::scale(min_width));
    button->setFixedHeight(theme::scale(28));
    const ButtonLook look{"", true, std::string(fill), std::string(hover), std::string(theme::TEXT)};
    // A button that waits (for a choice, for an answer) must look unavailable, not merely refuse.
    button->setStyleSheet(button_look_sheet(look, theme::scale(6), 0, {}) +
                          QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                              .arg(qs(theme::BTN_DISABLED), qs(theme::DISABLED_TEXT)));
    return button;
}

}  // namespace quelvar::ui
