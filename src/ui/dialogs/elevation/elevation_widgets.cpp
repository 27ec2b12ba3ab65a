#include "ui/dialogs/elevation/elevation_widgets.h"

#include <QGridLayout>
#include <QLabel>

#include "ui/dialogs/elevation/elevation_frame.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::elevation {

QFont theme_font(int size, bool bold) {
    QFont font(qs(theme::font_family()));
    font.setPixelSize(theme::scale(size));
    font.setBold(bold);
    return font;
}

QString colour_style(std::string_view colour) { return QStringLiteral("color: %1;").arg(qs(std::string(colour))); }

HeaderRow make_header_row(QWidget* parent) {
    HeaderRow row;
    row.frame = new QWidget(parent);
    row.frame->setObjectName(QStringLiteral("header_frame"));
    auto* grid = new QGridLayout(row.frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(theme::scale(12));
    grid->setColumnStretch(1, 1);
    row.icon = new QLabel(QStringLiteral("\u26A0"), row.frame);
    row.icon->setObjectName(QStringLiteral("header_icon"));
    row.icon->setFont(theme_font(24, true));
    row.icon->setStyleSheet(colour_style(theme::ACCENT));
    row.icon->setMinimumWidth(theme::scale(32));
    row.label = new QLabel(row.frame);
    row.label->setObjectName(QStringLiteral("header_label"));
    row.label->setTextFormat(Qt::PlainText);
    row.label->setFont(theme_font(15, true));
    row.label->setStyleSheet(colour_style(theme::TEXT));
    row.label->setWordWrap(true);
    row.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.label->setMaximumWidth(theme::scale(440));
    grid->addWidget(row.icon, 0, 0, Qt::AlignLeft);
    grid->addWidget(row.label, 0, 1);
    return row;
}

}  // namespace quelvar::ui::elevation
