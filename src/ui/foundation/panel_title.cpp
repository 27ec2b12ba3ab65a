/*
 * Creates the muted, bold title label of a card with its scaled margins and leaves its text empty
 * for the caller to set.
 */
#include "ui/foundation/panel_title.h"

#include <QColor>
#include <QLabel>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {

QLabel* make_panel_title(QWidget* parent, std::string_view object_name) {
    auto* title = new QLabel(parent);
    if (!object_name.empty()) title->setObjectName(qs(object_name));
    // Plain text keeps Qt from guessing at rich text, so a title containing tags shows them as
    // typed.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setFont(to_qfont(theme::font_xs(true)));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromString(qs(theme::MUTED_TEXT)).name()));
    title->setContentsMargins(theme::scale(PANEL_TITLE_PAD_X), theme::scale(PANEL_TITLE_PAD_TOP),
                              theme::scale(PANEL_TITLE_PAD_X), theme::scale(PANEL_TITLE_PAD_BOTTOM));
    return title;
}

}  // namespace quelvar::ui
