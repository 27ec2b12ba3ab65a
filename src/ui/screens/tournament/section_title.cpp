/*
 * Builds the muted, plain-text title label of a card from the theme's font, colour and scaled
 * paddings, leaving its text and object name to the caller.
 */
#include "ui/screens/tournament/section_title.h"

#include <QColor>
#include <QLabel>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

QLabel* make_panel_title(QWidget* parent) {
    auto* title = new QLabel(parent);
    // Without this, Qt would guess the format and could read markup in a title as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setFont(to_qfont(theme::font_xs(true)));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromString(qs(theme::MUTED_TEXT)).name()));
    title->setContentsMargins(theme::scale(SECTION_TITLE_PAD_X), theme::scale(SECTION_TITLE_PAD_TOP),
                              theme::scale(SECTION_TITLE_PAD_X), theme::scale(SECTION_TITLE_PAD_BOTTOM));
    return title;
}

}  // namespace quelvar::ui::tournament
