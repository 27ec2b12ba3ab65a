/*
 * Builds the panel once, in the constructor, as a column of labels, and afterwards only changes
 * what those labels hold. The block owns the labels through Qt's parent links, so the raw pointers
 * the setters use stay good while it lives. Medals are found by slot name in two maps: the labels'
 * map is filled at construction, the tooltips' map by set_medal as slots are first given
 * something. Presses on the upper labels come back to the block through the event filter it
 * installs on them, which runs the editor callback.
 */
#include "ui/profile/profile_block.h"

#include <initializer_list>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

#include "ui/foundation/elided_label.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"

namespace quelvar::ui::profile {
namespace {

// The view is passed with its length, since a string_view need not end in a null character.
QColor colour(std::string_view token) {
    return QColor(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
}

// Read only when a slot's tooltip is made; re-texting an existing one passes the text alone.
TooltipOptions medal_tooltip_options() {
    TooltipOptions options = framed_tooltip_options(0.2);
    options.follow = true;
    options.always_on_top = false;
    options.font = to_qfont(theme::font_xs());
    options.padding_x = 10;
    options.padding_y = 4;
    options.justify = Qt::AlignLeft;
    return options;
}

}  // namespace

ProfileBlock::ProfileBlock(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(PROFILE_BLOCK_NAME));
    // The panel's colour is also the block's window colour, as its sheet made it: shown on its own,
    // the block fills its corners with it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(theme::PANEL));
    // The palette edited above is a copy: the colour takes hold only once it is set back.
    setPalette(palette);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(theme::scale(theme::PAD_MD), theme::scale(theme::PAD_MD), theme::scale(theme::PAD_MD),
                                0);
    // Gaps are added one by one below instead, so a hidden channel line leaves no doubled gap
    // behind.
    layout_->setSpacing(0);

    avatar_ = new QLabel(this);
    avatar_->setObjectName(qs(PROFILE_AVATAR_NAME));
    avatar_->setFixedSize(theme::scale(AVATAR_SIZE), theme::scale(AVATAR_SIZE));
    avatar_->setAlignment(Qt::AlignCenter);
    layout_->addWidget(avatar_, 0, Qt::AlignHCenter);

    // The nickname and the channel title may come from the video service: past the panel's
    // room they are elided rather than widening the menu column.
    nickname_ = new ElidedLabel(this);
    nickname_->setObjectName(qs(PROFILE_NICKNAME_NAME));
    nickname_->setFont(to_qfont(theme::font_md(true)));
    set_text_colour(*nickname_, colour(theme::TEXT));
    nickname_->setAlignment(Qt::AlignCenter);
    layout_->addSpacing(theme::scale(theme::PAD_SM));
    layout_->addWidget(nickname_, 0, Qt::AlignHCenter);

    channel_ = new ElidedLabel(this);
    channel_->setObjectName(qs(PROFILE_CHANNEL_NAME));
    channel_->setFont(to_qfont(theme::font_xs()));
    set_text_colour(*channel_, colour(theme::SUBTLE_TEXT));
    channel_->setAlignment(Qt::AlignCenter);
    // The gap above the title is inside the label, so it goes when the label is hidden.
    channel_->setContentsMargins(0, theme::scale(2), 0, 0);
    // Kept in its place between the nickname and the medals; hidden while there is no title.
    layout_->addWidget(channel_, 0, Qt::AlignHCenter);
    channel_->hide();

    // The strip keeps its size whatever it holds, so the panel does not jump when medals change.
    medals_ = new QFrame(this);
    medals_->setObjectName(qs(PROFILE_MEDALS_NAME));
    medals_->setFixedSize(theme::scale(MEDAL_STRIP_WIDTH), theme::scale(MEDAL_CELL));
    auto* cells = new QHBoxLayout(medals_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    for (const std::string_view slot : MEDAL_SLOTS) {
        auto* label = new QLabel(medals_);
        label->setObjectName(QStringLiteral("profile_medal_") + QString::fromUtf8(slot.data(), slot.size()));
        label->setFixedSize(theme::scale(MEDAL_CELL), theme::scale(MEDAL_CELL));
        label->setAlignment(Qt::AlignCenter);
        cells->addWidget(label);
        medal_labels_.emplace(std::string(slot), label);
    }
    // Unscaled, four cells of 44 fill the 176 of the strip exactly; should scaling leave a
    // remainder, the stretch takes it and the cells stay together at the left.
    cells->addStretch(1);
    layout_->addSpacing(theme::scale(8));
    layout_->addWidget(medals_, 0, Qt::AlignHCenter);
    layout_->addSpacing(theme::scale(12));

    // The list's type is spelled out because the pointers are of two classes, from which none
    // could be deduced.
    for (QLabel* clickable : std::initializer_list<QLabel*>{avatar_, nickname_, channel_}) {
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }
}

// The constructor sets the hand, so a first call with true changes nothing and returns false.
bool ProfileBlock::set_editor_cursor(bool hand) {
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    bool changed = false;
    for (QLabel* clickable : std::initializer_list<QLabel*>{avatar_, nickname_, channel_}) {
        if (clickable->cursor().shape() == shape) continue;
        clickable->setCursor(shape);
        changed = true;
    }
    return changed;
}

// Defined here because the header only declares ElidedLabel, and the conversion to QLabel needs
// the whole class.
QLabel* ProfileBlock::nickname_label() const { return nickname_; }

QLabel* ProfileBlock::channel_label() const { return channel_; }

void ProfileBlock::set_avatar(const QPixmap& avatar) { avatar_->setPixmap(avatar); }

void ProfileBlock::set_nickname(const QString& nickname) { nickname_->set_full_text(nickname); }

void ProfileBlock::set_channel_title(const QString& title) {
    channel_->set_full_text(title);
    // Kept apart from the widget's own visibility, which is also false while a parent is hidden.
    channel_shown_ = !title.isEmpty();
    channel_->setVisible(channel_shown_);
}

// An unknown slot is ignored. A null image clears the picture only: the tooltip still gets its
// text.
void ProfileBlock::set_medal(std::string_view slot, const QPixmap& image, const QString& tooltip) {
    QLabel* label = medal_label(slot);
    if (!label) return;
    if (image.isNull()) {
        label->clear();
    } else {
        label->setPixmap(image);
    }
    const auto found = medal_tooltips_.find(slot);
    // The QPointer turns null when its tooltip is destroyed, though the entry stays; a new tooltip
    // then takes its place below.
    if (found != medal_tooltips_.end() && found->second) {
        found->second->configure(tooltip);
        return;
    }
    medal_tooltips_[std::string(slot)] = new Tooltip(label, tooltip, medal_tooltip_options());
}

QLabel* ProfileBlock::medal_label(std::string_view slot) const {
    const auto found = medal_labels_.find(slot);
    return found == medal_labels_.end() ? nullptr : found->second;
}

// Also null for a slot set_medal has not yet filled, or whose tooltip is gone.
Tooltip* ProfileBlock::medal_tooltip(std::string_view slot) const {
    const auto found = medal_tooltips_.find(slot);
    return found == medal_tooltips_.end() ? nullptr : found->second.data();
}

// The event's type is tested before the cast, which holds only for mouse events. A matching press
// is consumed even with no callback set, and the cursor shown makes no difference. The second
// press of a double click comes as another event type, so it does not run the callback again.
bool ProfileBlock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == avatar_ || watched == nickname_ || watched == channel_)) {
        if (on_open_editor_) on_open_editor_();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// QFrame's own painting is not called, so no frame style would show. Outside the rounded path
// nothing is drawn, which leaves the corners to whatever lies behind.
void ProfileBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme::scale(theme::PANEL_RADIUS);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(panel, colour(theme::PANEL));
}

}  // namespace quelvar::ui::profile
