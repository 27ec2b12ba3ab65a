/*
 * Builds a row of toggle buttons from a per-slot table and keeps the set of flags switched on. A
 * click runs through on_click, which flips the flag in that set, recolours by comparing each
 * button's last applied look with the wanted one, and then tells the owner. The frame is a child
 * of the action row from construction on, but sits in the row's layout only between show() and
 * hide(). Widgets are held through QPointer, so the methods here check for null in case Qt
 * destroyed the row first.
 */
#include "ui/widgets/slot_exclusion_controls.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

namespace {

using theme::scale;

constexpr int EXCLUSION_BUTTON_RADIUS = 3;
// Added on both sides of each button, so neighbours stand 4 apart and three buttons take 3 x (2 +
// 40 + 2) = 132 unscaled pixels.
constexpr int EXCLUSION_BUTTON_GAP = 2;
// With the 24-pixel button this makes the frame 26 unscaled pixels high.
constexpr int EXCLUSION_FRAME_TOP_GAP = 2;
constexpr double EXCLUSION_TOOLTIP_DELAY_S = 0.2;

// Where the row's layout takes the frame: first place, centred, whatever kind of layout the
// owner gave the row; a row without one gets a grid.
void place_first_in_row(QWidget& row, QFrame& frame) {
    QLayout* layout = row.layout();
    if (!layout) {
        auto* grid = new QGridLayout(&row);
        grid->setContentsMargins(0, 0, 0, 0);
        layout = grid;
    }
    // QGridLayout is not a QBoxLayout, so each needs its own cast: a grid takes a cell, while a
    // box needs insertWidget at index 0 to put the frame ahead of items already there.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->addWidget(&frame, 0, 0, Qt::AlignCenter);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        box->insertWidget(0, &frame, 0, Qt::AlignCenter);
    } else {
        layout->addWidget(&frame);
    }
}

}  // namespace

// The spans view constexpr arrays of static storage, so a pointer to an entry stays valid for the
// whole run. Names match exactly, case included; an empty span leaves the controls without
// buttons, and show() then does nothing.
std::span<const ExclusionToggle> exclusion_toggles(std::string_view slot_name) {
    if (slot_name == "Track") return TRACK_EXCLUSION_TOGGLES;
    if (slot_name == "Car") return CAR_EXCLUSION_TOGGLES;
    if (slot_name == "Weather") return WEATHER_EXCLUSION_TOGGLES;
    return {};
}

SlotExclusionControls::SlotExclusionControls(QWidget* action_row, std::string slot_name, ToggleCallback on_toggle,
                                             Translator tr)
    : action_row_(action_row),
      slot_name_(std::move(slot_name)),
      on_toggle_(std::move(on_toggle)),
      tr_(tr ? std::move(tr) : Translator([](const std::string& key) { return key; })) {
    frame_ = new QFrame(action_row);
    frame_->setObjectName(QStringLiteral("slot_exclusion_frame_") + QString::fromStdString(slot_name_));
    // The selector names this one frame, so the rule does not cascade to the buttons inside it.
    frame_->setStyleSheet(QStringLiteral("QFrame#%1 { background: transparent; border: none; }")
                              .arg(frame_->objectName()));
    frame_->setContentsMargins(0, scale(EXCLUSION_FRAME_TOP_GAP), 0, 0);
    auto* row = new QHBoxLayout(frame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // An explicit hide keeps Qt from showing the frame together with its parent row.
    frame_->hide();

    const QFont font = to_symbol_qfont(theme::font_subhead());
    for (const ExclusionToggle& config : exclusion_toggles(slot_name_)) {
        auto* button = new ThemedButton(qs(tr_(std::string(config.caption_key))), frame_);
        button->setObjectName(qs(config.object_name));
        button->setFixedSize(scale(EXCLUSION_BUTTON_WIDTH), scale(EXCLUSION_BUTTON_HEIGHT));
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        row->addSpacing(scale(EXCLUSION_BUTTON_GAP));
        row->addWidget(button);
        row->addSpacing(scale(EXCLUSION_BUTTON_GAP));
        Toggle& toggle = toggles_[std::string(config.flag)];
        toggle.config = &config;
        toggle.button = button;
        // The recorded look and the style sheet must start out equal, because update_visuals skips
        // a button whose recorded look already matches.
        toggle.look = {theme::PANEL, theme::PANEL_ALT, theme::TEXT};
        apply_look(*button, toggle.look);
        const std::string flag(config.flag);
        // The flag is captured by value since the loop's string ends with each pass; the button as
        // context ends the connection when it is destroyed.
        QObject::connect(button, &QPushButton::clicked, button, [this, flag] { on_click(flag); });
        attach_tooltip(toggle, tr_(std::string(config.tooltip_key)));
    }
}

// The buttons call back into this object, so they go with it.
SlotExclusionControls::~SlotExclusionControls() { delete frame_.data(); }

void SlotExclusionControls::show() {
    if (visible_ || toggles_.empty() || !frame_ || !action_row_) return;
    place_first_in_row(*action_row_, *frame_);
    frame_->show();
    visible_ = true;
}

void SlotExclusionControls::hide() {
    if (!visible_) return;
    // Cleared before the frame check, so the state is right even when the frame is already gone.
    visible_ = false;
    if (!frame_) return;
    frame_->hide();
    // removeWidget drops just the layout item; the frame remains a child of the row, ready for the
    // next show().
    if (action_row_ && action_row_->layout()) action_row_->layout()->removeWidget(frame_);
}

void SlotExclusionControls::clear_selection() {
    if (selected_flags_.empty()) return;
    selected_flags_.clear();
    update_visuals();
}

void SlotExclusionControls::update_visuals() {
    for (auto& [flag, toggle] : toggles_) {
        const Look target = selected_flags_.contains(flag) ? Look{theme::BTN_BLUE, theme::BTN_BLUE_HOVER, "#ffffff"}
                                                           : Look{theme::PANEL, theme::PANEL_ALT, theme::TEXT};
        if (target == toggle.look || !toggle.button) continue;
        toggle.look = target;
        apply_look(*toggle.button, target);
    }
}

void SlotExclusionControls::refresh_localization() {
    for (const ExclusionToggle& config : exclusion_toggles(slot_name_)) {
        // The constructor filled the map from the same table, so this lookup finds an existing
        // entry and creates none without a config.
        Toggle& toggle = toggles_[std::string(config.flag)];
        if (toggle.button) {
            const QString caption = qs(tr_(std::string(config.caption_key)));
            if (toggle.button->text() != caption) toggle.button->setText(caption);
        }
        attach_tooltip(toggle, tr_(std::string(config.tooltip_key)));
    }
}

QPushButton* SlotExclusionControls::button(std::string_view flag) const {
    const auto found = toggles_.find(flag);
    return found == toggles_.end() ? nullptr : found->second.button.data();
}

Tooltip* SlotExclusionControls::tooltip(std::string_view flag) const {
    const auto found = toggles_.find(flag);
    return found == toggles_.end() ? nullptr : found->second.tooltip.data();
}

void SlotExclusionControls::on_click(const std::string& flag) {
    // A first click on "no_rain" finds it absent, inserts it and reports true; a second click
    // erases it and reports false.
    const bool selected = !selected_flags_.contains(flag);
    if (selected) {
        selected_flags_.insert(flag);
    } else {
        selected_flags_.erase(flag);
    }
    update_visuals();
    if (on_toggle_) on_toggle_(slot_name_, flag, selected);
}

void SlotExclusionControls::attach_tooltip(Toggle& toggle, const std::string& text) {
    // A text equal to its key has no translation: better no tooltip than a raw key. A tooltip
    // once made keeps its last real text.
    if (text.empty() || text == toggle.config->tooltip_key) return;
    // The existing tooltip is updated in place; if Qt has destroyed it, the pointer is null and a
    // new one is made below.
    if (toggle.tooltip) {
        if (toggle.tooltip->get() != qs(text)) toggle.tooltip->configure(qs(text));
        return;
    }
    if (!toggle.button) return;
    TooltipOptions options;
    options.delay = EXCLUSION_TOOLTIP_DELAY_S;
    toggle.tooltip = new Tooltip(toggle.button, qs(text), options);
}

// Despite its name, look.fg fills the background; the caption's colour is look.text.
void SlotExclusionControls::apply_look(QPushButton& button, const Look& look) {
    button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %3; border: none;"
                                        " border-radius: %4; padding: 0px; }"
                                        " QPushButton:hover { background-color: %2; }")
                             .arg(qs(look.fg), qs(look.hover), qs(look.text), px(scale(EXCLUSION_BUTTON_RADIUS))));
}

}  // namespace quelvar::ui
