/*
 * Stacks two centred labels, the running version above the update line, and turns a left-button
 * release on the lower one into a callback. QLabel has no click signal, so the block installs
 * itself as an event filter on that label.
 */
#include "ui/main_window/status_block.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"

namespace quelvar::ui::main_window {
namespace {

QLabel* status_label(QWidget* parent, std::string_view name, std::string_view text_colour, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(qs(name));
    label->setFont(to_qfont(theme::font_xs(bold)));
    set_text_colour(*label, token_colour(text_colour));
    label->setAlignment(Qt::AlignHCenter);
    // Plain text keeps Qt from reading markup in the strings it is given.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StatusBlock::StatusBlock(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::STATUS_FRAME));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::scale(theme::PAD_XS));
    current_ = status_label(this, names::VERSION_CURRENT, theme::SUBTLE_TEXT, false);
    latest_ = status_label(this, names::VERSION_LATEST, theme::UPDATE_LINK_TEXT, true);
    latest_->setCursor(Qt::PointingHandCursor);
    latest_->installEventFilter(this);
    layout->addWidget(current_);
    layout->addWidget(latest_);
}

void StatusBlock::set_current_version(const std::string& text) { current_->setText(QString::fromStdString(text)); }

void StatusBlock::set_update_line(const std::string& text) { latest_->setText(QString::fromStdString(text)); }

bool StatusBlock::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only then is the event known to be a QMouseEvent.
    if (watched == latest_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (on_update_line_) on_update_line_();
        // The release is consumed even when no callback is set. Other events go on to the base
        // class, so the label still paints and resizes as usual.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace quelvar::ui::main_window
