/*
 * Creates labels and buttons with their fonts and style sheets, and updates buttons from a view. A
 * button's outside margin is stored as a dynamic property, because each new sheet replaces the old
 * one and would otherwise lose it. make_button must therefore store the margin before it first
 * calls apply_button_view.
 */
#include "ui/screens/high_stakes/widget_parts.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/tournament/button_look.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::high_stakes {

namespace widget_parts_detail {

// The design margin a button was made with, kept on the button so its sheet can be rebuilt.
constexpr const char* MARGIN_PROPERTY = "high_stakes_margin";

QString margin_sheet(QPushButton* button) {
    const QMargins m = button->property(MARGIN_PROPERTY).value<QMargins>();
    // A button without the property yields a default QMargins, which is null, so it gets no margin
    // rule.
    if (m.isNull()) return {};
    return QStringLiteral("QPushButton { margin-left: %1; margin-right: %2; }")
        .arg(px(theme::scale(m.left())), px(theme::scale(m.right())));
}

}  // namespace widget_parts_detail

QString label_sheet(std::string_view colour) {
    // Colour names are turned into "#rrggbb" form, for example "white" into "#ffffff".
    return QStringLiteral("color: %1; background: transparent;").arg(QColor::fromString(qs(colour)).name());
}

QLabel* make_label(QWidget* parent, std::string_view object_name, std::string_view colour,
                   const theme::FontDescription& font, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    if (!object_name.empty()) label->setObjectName(qs(object_name));
    // Keeps Qt from reading markup in a text; it is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(to_qfont(font));
    label->setAlignment(alignment);
    label->setStyleSheet(label_sheet(colour));
    return label;
}

QPushButton* make_button(QWidget* parent, std::string_view object_name, int width, int height,
                         const theme::FontDescription& font, QMargins outside) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(object_name));
    button->setFont(to_qfont(font));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(widget_parts_detail::MARGIN_PROPERTY, QVariant::fromValue(outside));
    // The style sheet margin is taken out of the widget's width, so it is added here to keep the
    // face at its requested size. At scale 1, width 100 with margins 4 and 6 gives a widget 110
    // wide.
    const int extra = theme::scale(outside.left()) + theme::scale(outside.right());
    if (width > 0) {
        button->setFixedWidth(theme::scale(width) + extra);
    }
    button->setFixedHeight(theme::scale(height));
    apply_button_view(button, ButtonView{});
    return button;
}

bool apply_button_view(QPushButton* button, const ButtonView& view) {
    if (!button) return false;
    const ButtonLook look{{}, view.enabled, view.fill, view.hover, view.text_colour};
    bool changed = set_style_sheet_if_changed(
        button, tournament::tournament_button_sheet(look) + widget_parts_detail::margin_sheet(button));
    // The |= form runs every setter even when an earlier one already reported a change; || would
    // skip the rest.
    changed |= set_enabled_if_changed(button, view.enabled);
    changed |= set_text_if_changed(button, view.text);
    return changed;
}

}  // namespace quelvar::ui::high_stakes
