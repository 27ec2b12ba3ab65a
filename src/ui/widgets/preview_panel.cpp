/*
 * Builds a titled panel of slot cards with a comment line beneath them, and brings those widgets
 * in step with the views handed to it. A view enters through set_slot_view, which finds the Slot
 * record by name, passes title and picture to the single-part setters and the button to
 * apply_save_button, then sets the border and the exclusion toggles. Clicks travel the other way:
 * the save button, a press filter on title and picture, and the toggles each call a callback
 * stored in the panel, looked up at the moment of the click. The Slot records also remember the
 * save button's layout state between views.
 */
#include "ui/widgets/preview_panel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "config/constants.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel_title.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/preview_slot.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

namespace {

// Layout pixels, passed through theme::scale where they are used. Width and height are only the
// button's starting size, since a view may replace either.
inline constexpr int SAVE_BUTTON_WIDTH = 58;
inline constexpr int SAVE_BUTTON_HEIGHT = 30;
inline constexpr int SAVE_BORDER_WIDTH = 2;
inline constexpr int COMMENT_WRAP_WIDTH = 780;

QString colour_css(std::string_view token) {
    return token == "transparent" ? QStringLiteral("transparent") : qs(token);
}

std::string slot_name(std::string_view prefix, std::string_view slot) {
    std::string name(prefix);
    name += slot;
    return name;
}

// The radius is in layout pixels and is scaled here, so callers pass it unscaled. The disabled
// rule repeats %1 and %3, which the single arg() call fills in both places.
QString save_button_sheet(const SaveButtonView& view, int radius) {
    // A disabled button keeps the colours it is given: the grey "no joker" look and the
    // transparent "locked" look are both disabled.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: %4; padding: 0; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { background-color: %1; color: %3; }")
        .arg(colour_css(view.fill), colour_css(view.hover), colour_css(view.text_colour),
             px(theme::scale(radius)));
}

// The "#name" selector keeps the background on the row itself, so the buttons inside do not take
// it on. The name must be the row's current object name or the rule matches nothing.
QString action_row_sheet(const QString& name, std::string_view fill) {
    return QStringLiteral("QFrame#%1 { background: %2; border: none; }").arg(name, colour_css(fill));
}

// Gives a widget styled by its object name a new name, its look kept.
void rename_styled(QWidget& widget, const QString& name) {
    // The sheet selects the widget by "#old name", so the old name has to be read before it is
    // overwritten; it is the text to search for.
    const QString old_name = widget.objectName();
    QString sheet = widget.styleSheet();
    sheet.replace(QLatin1Char('#') + old_name, QLatin1Char('#') + name);
    widget.setObjectName(name);
    // Set after the new object name, so the rewritten selector already matches when Qt applies the
    // sheet.
    widget.setStyleSheet(sheet);
}

// The blue frame of a saved slot, drawn over the whole card. Clicks go through it to the card's
// title, picture and buttons underneath.
class SaveBorder : public QWidget {
public:
    // The border is a child of the card but not in its layout, so nothing sizes it automatically:
    // it takes the card's rectangle here and follows later resizes through the event filter. It
    // starts hidden explicitly, which keeps it from appearing together with the card.
    explicit SaveBorder(QWidget* card) : QWidget(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(card->rect());
        card->installEventFilter(this);
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The card already has its new size when the resize event is delivered, so its rect() can
        // be copied directly. The event is then passed on, and the card still handles it.
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // At least one pixel, so that a small scale cannot round the frame away.
        const int thickness = std::max(1, theme::scale(SAVE_BORDER_WIDTH));
        const QColor blue(qs(theme::BTN_BLUE));
        const QRect r = rect();
        painter.fillRect(QRect(0, 0, r.width(), thickness), blue);
        painter.fillRect(QRect(0, r.height() - thickness, r.width(), thickness), blue);
        painter.fillRect(QRect(0, 0, thickness, r.height()), blue);
        painter.fillRect(QRect(r.width() - thickness, 0, thickness, r.height()), blue);
    }
};

// The commentary line: it spans the body, and its lines wrap at the wrap width, centred, however
// wide the body is.
class CommentLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int pad = theme::scale(8);
        // Half of the width beyond the wrap width goes to each side, but never less than the
        // padding. At scale 1 a label 1000 wide gets (1000 - 780) / 2 = 110 per side, leaving 780
        // for text; one 790 wide would get 5, so the padding of 8 applies.
        const int side = std::max(pad, (width() - theme::scale(COMMENT_WRAP_WIDTH)) / 2);
        // Comparing the left margin is enough, as the right one equals it and the padding does not
        // depend on the width.
        if (contentsMargins().left() != side) setContentsMargins(side, pad, side, pad);
        QLabel::resizeEvent(event);
    }
};

// Reports a left press on the widgets it watches.
class PressFilter : public QObject {
public:
    PressFilter(QObject* parent, std::function<void()> on_press) : QObject(parent), on_press_(std::move(on_press)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type test comes first because the cast to QMouseEvent is valid only for mouse
        // events.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && on_press_) {
            on_press_();
        }
        // The press is observed, not consumed: the base class returns false, so the watched label
        // still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> on_press_;
};

}  // namespace

// The raw pointers are borrowed from Qt's parent-child tree, which deletes those widgets; only the
// exclusion controls object is owned by this record.
struct PreviewPanel::Slot {
    std::string name;
    PreviewSlotWidgets widgets;
    ThemedButton* save = nullptr;
    QWidget* border = nullptr;
    std::unique_ptr<SlotExclusionControls> exclusions;
    // What the layout holds for the save button, which the widget cannot be asked.
    bool save_fills_row = false;
    // Layout pixels, before scaling. Kept while the button fills its row, so that it can return to
    // this width when a later view names none.
    int save_width = SAVE_BUTTON_WIDTH;
};

// `names` holds string views, so the top cell's name is copied into the panel: that cell may be
// made long after the constructor returns. The other names are used up in here.
PreviewPanel::PreviewPanel(QWidget* parent, const PreviewPanelNames& names, Translator tr, PreviewPanelStyle style)
    : Panel(parent), top_cell_name_(names.top_cell), style_(style) {
    setObjectName(qs(names.panel));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);

    title_ = make_panel_title(this, names.title);
    grid->addWidget(title_, 0, 0);

    auto* body = new QWidget(this);
    body->setObjectName(qs(names.body));
    auto* body_grid = new QGridLayout(body);
    // 10 at the sides, not 12: the four pictures, snapped to even device pixels, and their gaps
    // need the two pixels at 1.5 times, where 12 would squeeze the cards under their pictures.
    body_grid->setContentsMargins(theme::scale(10), theme::scale(4), theme::scale(10), theme::scale(12));
    body_grid->setSpacing(0);
    body_grid->setColumnStretch(0, 1);
    grid->addWidget(body, 1, 0);

    auto* row = new QWidget(body);
    row->setObjectName(qs(names.row));
    // Row 0 of the body stays free for top_cell(). The centre alignment keeps the cards at their
    // own width and leaves spare room on both sides.
    body_grid->addWidget(row, 1, 0, Qt::AlignHCenter);

    // slots_ has four entries, so the slot order must not hold more names than that.
    for (std::size_t i = 0; i < config::PREVIEW_SLOT_ORDER.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->name = std::string(config::PREVIEW_SLOT_ORDER[i]);
        // A copy of its own, which the lambdas below capture by value; they outlive this pass of
        // the loop.
        const std::string name = slot->name;
        slot->widgets = build_slot_widgets(row, static_cast<int>(i));
        rename_styled(*slot->widgets.slot, qs(slot_name(names.slot_card_prefix, name)));
        rename_styled(*slot->widgets.action_row, qs(slot_name(names.slot_actions_prefix, name)));
        slot->widgets.title_label->setObjectName(qs(slot_name(names.slot_title_prefix, name)));
        slot->widgets.image_label->setObjectName(qs(slot_name(names.slot_picture_prefix, name)));

        auto* save = new ThemedButton(slot->widgets.action_row);
        save->setObjectName(qs(slot_name(names.save_button_prefix, name)));
        save->setFont(to_qfont(style.save_button_small_bold_font ? theme::font_xs(true) : theme::font_sm()));
        save->setFixedSize(theme::scale(SAVE_BUTTON_WIDTH), theme::scale(SAVE_BUTTON_HEIGHT));
        SaveButtonView first_look;
        first_look.fill = theme::ACCENT;
        first_look.hover = theme::ACCENT_HOVER;
        first_look.text_colour = "black";
        save->setStyleSheet(save_button_sheet(first_look, style.save_button_radius));
        // The cast is unchecked: build_slot_widgets must give the action row a QGridLayout, and
        // apply_save_button relies on the same.
        auto* actions_grid = static_cast<QGridLayout*>(slot->widgets.action_row->layout());
        actions_grid->addWidget(save, 0, 0, Qt::AlignHCenter);
        // Shown by the first view that gives it a look.
        save->hide();
        // The callback is tested at click time, so it can be set or replaced after construction.
        // Passing `this` as context ends the connection with the panel.
        QObject::connect(save, &QPushButton::clicked, this, [this, name] {
            if (on_save_click_) on_save_click_(name);
        });
        slot->save = save;

        // One filter serves both labels of the slot, and the panel owns it as its parent.
        auto* press = new PressFilter(this, [this, name] {
            if (on_slot_click_) on_slot_click_(name);
        });
        slot->widgets.title_label->installEventFilter(press);
        slot->widgets.image_label->installEventFilter(press);

        slot->border = new SaveBorder(slot->widgets.slot);
        slot->border->setObjectName(qs(slot_name(names.save_border_prefix, name)));

        slot->exclusions = std::make_unique<SlotExclusionControls>(
            slot->widgets.action_row, name,
            [this](const std::string& slot_name, const std::string& flag, bool selected) {
                if (on_exclusion_toggle_) on_exclusion_toggle_(slot_name, flag, selected);
            },
            tr);
        slots_[i] = std::move(slot);
    }

    comment_ = new CommentLabel(body);
    comment_->setObjectName(qs(names.comment));
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    comment_->setTextFormat(Qt::PlainText);
    comment_->setWordWrap(true);
    comment_->setAlignment(Qt::AlignCenter);
    comment_->setFont(to_qfont(theme::font_sm()));
    comment_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::TEXT)));
    // Starting margins; CommentLabel works out the side margins again from the real width at each
    // resize.
    comment_->setContentsMargins(theme::scale(8), theme::scale(8), theme::scale(8), theme::scale(8));
    body_grid->addWidget(comment_, 2, 0);

    action_row_cell_ = new QWidget(body);
    action_row_cell_->setObjectName(qs(names.action_row_cell));
    body_grid->addWidget(action_row_cell_, 3, 0);
}

// Defined here, where Slot is complete, because destroying the unique_ptrs needs its full
// definition. The slots, with their exclusion controls, go before the QWidget base deletes the
// child widgets.
PreviewPanel::~PreviewPanel() = default;

PreviewPanel::Slot* PreviewPanel::find(std::string_view slot_name) const {
    for (const auto& slot : slots_) {
        // Names must match exactly, including case. The null returned after the loop is what lets
        // the setters ignore an unknown name.
        if (slot && slot->name == slot_name) return slot.get();
    }
    return nullptr;
}

void PreviewPanel::set_title(const QString& text) { set_text_if_changed(title_, text); }

void PreviewPanel::set_comment(const QString& text) { set_text_if_changed(comment_, text); }

void PreviewPanel::set_slot_title(std::string_view slot_name, const QString& text) {
    if (Slot* slot = find(slot_name)) show_slot_title(slot->widgets, text);
}

void PreviewPanel::set_slot_picture(std::string_view slot_name, const QPixmap& picture) {
    Slot* slot = find(slot_name);
    if (!slot) return;
    // A pixmap's cache key names its pixels: the same cached picture set again writes nothing.
    set_pixmap_if_changed(slot->widgets.image_label, picture, QString::number(picture.cacheKey()));
}

void PreviewPanel::set_slot_view(std::string_view slot_name, const PreviewSlotView& view) {
    Slot* slot = find(slot_name);
    if (!slot) return;
    set_slot_title(slot_name, view.title);
    if (!view.picture.isNull()) set_slot_picture(slot_name, view.picture);
    const std::optional<Qt::CursorShape> cursor =
        view.clickable ? std::optional<Qt::CursorShape>(Qt::PointingHandCursor) : std::nullopt;
    set_cursor_if_changed(slot->widgets.title_label, cursor);
    set_cursor_if_changed(slot->widgets.image_label, cursor);
    apply_save_button(*slot, view.save);
    // Raised as it appears, so that no sibling inside the card covers the frame.
    if (set_visible_if_changed(slot->border, view.border_shown) && view.border_shown) slot->border->raise();
    if (view.exclusions_shown) {
        slot->exclusions->show();
    } else {
        slot->exclusions->clear_selection();
        slot->exclusions->hide();
    }
}

void PreviewPanel::apply_save_button(Slot& slot, const SaveButtonView& view) {
    QFrame* row = slot.widgets.action_row;
    // Done before the `shown` test, so the row takes its background even when the button is
    // hidden.
    set_style_sheet_if_changed(row, action_row_sheet(row->objectName(), view.action_row_fill));
    ThemedButton* button = slot.save;
    if (!view.shown) {
        // The rest of the view is not read for a hidden button: its look, size and remembered
        // width stay as they were.
        set_visible_if_changed(button, false);
        return;
    }
    set_style_sheet_if_changed(button, save_button_sheet(view, style_.save_button_radius));
    set_enabled_if_changed(button, view.enabled);
    set_text_if_changed(button, view.text);
    // Remembered even if this view fills the row. After a filling view with width 80, a view with
    // no width that does not fill the row fixes the button at theme::scale(80).
    if (view.width) slot.save_width = *view.width;
    if (view.height && button->height() != theme::scale(*view.height)) button->setFixedHeight(theme::scale(*view.height));
    auto* grid = static_cast<QGridLayout*>(row->layout());
    if (view.fills_row) {
        // The button was given a fixed width, so both limits must be lifted before it can grow.
        // Clearing the alignment then lets the grid stretch it over the whole cell; a centred item
        // would keep its preferred width.
        if (!slot.save_fills_row || button->maximumWidth() != QWIDGETSIZE_MAX) {
            button->setMinimumWidth(0);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->setAlignment(button, Qt::Alignment());
        }
    } else {
        const int width = theme::scale(slot.save_width);
        // Either limit being off, or a change from filling the row, means the width and the
        // centring must be set again.
        if (slot.save_fills_row || button->minimumWidth() != width || button->maximumWidth() != width) {
            button->setFixedWidth(width);
            grid->setAlignment(button, Qt::AlignHCenter);
        }
    }
    // Updated only after the branches above have compared against the previous state.
    slot.save_fills_row = view.fills_row;
    // Shown last, so the button appears with its look and size already in place.
    set_visible_if_changed(button, true);
}

void PreviewPanel::refresh_localization() {
    for (const auto& slot : slots_) slot->exclusions->refresh_localization();
}

void PreviewPanel::clear_exclusion_selection() {
    for (const auto& slot : slots_) slot->exclusions->clear_selection();
}

QWidget* PreviewPanel::action_row_cell() const { return action_row_cell_; }

QWidget* PreviewPanel::top_cell() {
    // Later calls return the same widget. The body is not stored in a member, so it is reached as
    // the parent of the action row cell, which the constructor always creates.
    if (!top_cell_) {
        QWidget* body = action_row_cell_->parentWidget();
        top_cell_ = new QWidget(body);
        top_cell_->setObjectName(qs(top_cell_name_));
        static_cast<QGridLayout*>(body->layout())->addWidget(top_cell_, 0, 0);
    }
    return top_cell_;
}

// This and the accessors below lend out objects that belong to the panel: callers must not delete
// them or keep them beyond its lifetime.
SlotExclusionControls* PreviewPanel::exclusion_controls(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->exclusions.get() : nullptr;
}
QFrame* PreviewPanel::slot_card(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->widgets.slot : nullptr;
}
QLabel* PreviewPanel::slot_title(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->widgets.title_label : nullptr;
}
QLabel* PreviewPanel::slot_picture(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->widgets.image_label : nullptr;
}
QFrame* PreviewPanel::slot_action_row(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->widgets.action_row : nullptr;
}
QPushButton* PreviewPanel::save_button(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->save : nullptr;
}
QWidget* PreviewPanel::save_border(std::string_view slot_name) const {
    Slot* slot = find(slot_name);
    return slot ? slot->border : nullptr;
}
QLabel* PreviewPanel::title_label() const { return title_; }
QLabel* PreviewPanel::comment_label() const { return comment_; }

}  // namespace quelvar::ui
