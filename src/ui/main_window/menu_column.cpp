/*
 * Builds the menu column from top to bottom and keeps its widgets in step with the records passed
 * to the setters. Clicks go the other way: each connected signal runs a stored callback, looked up
 * at the moment of the click, so callbacks may be set or replaced after construction and an unset
 * one does nothing. The mode buttons are compared with the last look stored in looks_, the other
 * controls with what their widgets hold.
 */
#include "ui/main_window/menu_column.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/foundation/dropdown.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/option_menu_look.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/text_colour.h"
#include "ui/main_window/flat_button.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"
#include "ui/main_window/status_block.h"
#include "ui/profile/profile_block.h"

namespace quelvar::ui::main_window {
namespace {

constexpr int TITLE_FONT_SIZE = 18;

int s(int value) { return theme::scale(value); }


QWidget* bare_frame(QWidget* parent, std::string_view name = {}) {
    auto* frame = new QFrame(parent);
    if (!name.empty()) frame->setObjectName(qs(name));
    return frame;
}

FlatButton* flat_button(QWidget* parent, std::string_view name, std::string_view fill, std::string_view hover,
                        std::string_view text) {
    auto* button = new FlatButton(flat_look(fill, hover, text), s(theme::PAD_SM), parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setMinimumSize(s(MENU_BUTTON_WIDTH), s(MENU_BUTTON_HEIGHT));
    button->setCursor(Qt::PointingHandCursor);
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Text and state, each only when it differs; whether either changed.
bool show_action(QPushButton& button, const ActionButtonView& view) {
    // Both setters run before the results are joined; calling them inside the || would skip the
    // second whenever the first had changed something.
    const bool text = set_text_if_changed(&button, qs(view.text));
    const bool state = set_enabled_if_changed(&button, view.enabled);
    return text || state;
}

}  // namespace

MenuColumn::MenuColumn(bool with_sync_button, QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::MENU_PANEL));
    fill_background(*this, theme::MENU_BG);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, the gaps between the sections are just the addSpacing() calls
    // below.
    column->setSpacing(0);

    title_ = new QLabel(qs(APP_TITLE_TEXT), this);
    title_->setObjectName(qs(names::APP_TITLE));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(pixel_font(TITLE_FONT_SIZE, true));
    set_text_colour(*title_, token_colour(theme::TEXT));
    column->addSpacing(s(15));
    column->addWidget(title_);
    column->addSpacing(s(4));

    status_ = new StatusBlock(this);
    auto* status_row = new QHBoxLayout();
    status_row->setContentsMargins(s(theme::PAD_LG), 0, s(theme::PAD_LG), 0);
    status_row->addWidget(status_);
    column->addLayout(status_row);
    column->addSpacing(s(20));

    // This layout stays empty until set_profile_block() fills it, which holds the panel's place
    // between the version block and the buttons.
    profile_slot_ = new QVBoxLayout();
    profile_slot_->setContentsMargins(s(theme::PAD_LG), 0, s(theme::PAD_LG), 0);
    column->addLayout(profile_slot_);
    column->addSpacing(s(theme::PAD_LG));

    // The difficulty row goes into the layout that build_buttons() returns, so it lands under the
    // settings button in the same frame.
    QVBoxLayout* buttons = build_buttons(*column);
    build_difficulty_row(*buttons);

    // The stretch takes the height left over and pushes the bottom frame to the lower edge. That
    // frame is made even without a sync button; sync_ then stays null.
    column->addStretch(1);
    QWidget* bottom = bare_frame(this, names::MENU_BOTTOM);
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->setContentsMargins(s(theme::PAD_LG), 0, s(theme::PAD_LG), s(20));
    bottom_layout->setSpacing(0);
    if (with_sync_button) {
        sync_ = flat_button(bottom, names::SYNC_BUTTON, theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::TEXT);
        connect(sync_, &QPushButton::clicked, this, [this] {
            if (on_sync_) on_sync_();
        });
        bottom_layout->addWidget(sync_, 0, Qt::AlignHCenter);
        bottom_layout->addSpacing(s(theme::PAD_SM));
    }
    column->addWidget(bottom);
}

QVBoxLayout* MenuColumn::build_buttons(QVBoxLayout& column) {
    QWidget* frame = bare_frame(this, names::MENU_BUTTONS_FRAME);
    auto* buttons = new QVBoxLayout(frame);
    // Each button has 4 above and below it, as the layouts space them.
    buttons->setContentsMargins(s(theme::PAD_LG), s(10) + s(theme::PAD_XS), s(theme::PAD_LG), 0);
    // One gap covers the 4 below a button and the 4 above the next.
    buttons->setSpacing(s(theme::PAD_SM));
    const MenuButtonLook initial;
    // The index pairs each mode id with its object name, so MENU_MODE_IDS and names::MODE_BUTTONS
    // must keep the same order, and the names must be at least as many as the ids.
    for (std::size_t index = 0; index < MENU_MODE_IDS.size(); ++index) {
        const std::string mode(MENU_MODE_IDS[index]);
        FlatButton* button =
            flat_button(frame, names::MODE_BUTTONS[index], initial.fg_token, initial.hover_token, initial.text_token);
        // The mode id is captured by value because the local string ends with this pass of the
        // loop, long before a click.
        connect(button, &QPushButton::clicked, this, [this, mode] {
            if (on_mode_) on_mode_(mode);
        });
        buttons->addWidget(button);
        // Both maps get the same keys here and nowhere else; set_mode_button() relies on that.
        mode_buttons_.emplace(mode, button);
        looks_.emplace(mode, initial);
    }
    settings_ = flat_button(frame, names::SETTINGS_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, theme::TEXT);
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (on_settings_) on_settings_();
    });
    buttons->addWidget(settings_);
    column.addWidget(frame);
    return buttons;
}

void MenuColumn::build_difficulty_row(QVBoxLayout& buttons) {
    QWidget* block = bare_frame(buttons.parentWidget(), names::DIFFICULTY_FRAME);
    // Unscaled, the top margin below is 10 + 4 - 8 = 6, which with the spacing of 8 leaves 14
    // between the settings button and the caption.
    auto* layout = new QVBoxLayout(block);
    // 10 above the block beside the settings button's own 4 below, of which the buttons'
    // spacing already gives 8.
    layout->setContentsMargins(0, s(10) + s(theme::PAD_XS) - s(theme::PAD_SM), 0, s(theme::PAD_XS));
    layout->setSpacing(s(2));
    difficulty_caption_ = new QLabel(block);
    difficulty_caption_->setObjectName(qs(names::DIFFICULTY_CAPTION));
    difficulty_caption_->setFont(to_qfont(theme::font_sm()));
    set_text_colour(*difficulty_caption_, token_colour(theme::MUTED_TEXT));
    difficulty_caption_->setTextFormat(Qt::PlainText);
    layout->addWidget(difficulty_caption_);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(6));
    difficulty_menu_ = new Dropdown(block);
    difficulty_menu_->setObjectName(qs(names::DIFFICULTY_MENU));
    // The font and the look are set before the height is fixed, since the size hint read there
    // depends on them.
    difficulty_menu_->setFont(to_qfont(theme::font_sm()));
    apply_option_menu_look(*difficulty_menu_);
    // At a small scale the rounded row height can fall below what the text itself needs.
    difficulty_menu_->setFixedHeight(std::max(s(MENU_BUTTON_HEIGHT), difficulty_menu_->sizeHint().height()));
    // QComboBox emits activated for the user's choice, even of the row already shown, but not for
    // setCurrentIndex(), so set_difficulty() does not call back into on_difficulty_.
    connect(difficulty_menu_, &QComboBox::activated, this, [this](int index) {
        if (on_difficulty_) on_difficulty_(index);
    });
    row->addWidget(difficulty_menu_, 1);

    info_ = new FlatButton(flat_look(theme::PANEL_ALT, theme::BTN_GRAY_HOVER, theme::MUTED_TEXT), 0, block);
    info_->setText(qs(DIFFICULTY_INFO_TEXT));
    info_->setObjectName(qs(names::DIFFICULTY_INFO_BUTTON));
    info_->setFont(to_qfont(theme::font_sm(true)));
    info_->setFixedSize(s(INFO_BUTTON_SIDE), s(INFO_BUTTON_SIDE));
    info_->setCursor(Qt::PointingHandCursor);
    info_->setFocusPolicy(Qt::NoFocus);
    connect(info_, &QPushButton::clicked, this, [this] {
        if (on_info_) on_info_();
    });
    row->addWidget(info_);
    layout->addLayout(row);
    buttons.addWidget(block);
}

void MenuColumn::set_profile_block(profile::ProfileBlock* block) {
    // Ignoring the block already in place keeps a repeated call from adding it to the slot twice.
    if (!block || block == profile_block_) return;
    profile_block_ = block;
    profile_slot_->addWidget(block);
}

bool MenuColumn::set_mode_button(std::string_view mode, const MenuButtonLook& look) {
    const auto found = looks_.find(mode);
    if (found == looks_.end() || found->second == look) return false;
    // The result needs no check: a mode found in looks_ has its button too.
    FlatButton* button = mode_buttons_.find(mode)->second;
    set_text_if_changed(button, qs(look.text));
    button->set_look(flat_look(look.fg_token, look.hover_token, look.text_token, look.disabled_text_token));
    set_enabled_if_changed(button, look.enabled);
    // Later calls compare with this stored look, not with the button, so a change of look has to
    // go through this method to be noticed.
    found->second = look;
    return true;
}

bool MenuColumn::set_settings_button(const ActionButtonView& view) { return show_action(*settings_, view); }

// The null test comes first, so a column without the sync button returns false.
bool MenuColumn::set_sync_button(const ActionButtonView& view) { return sync_ && show_action(*sync_, view); }

bool MenuColumn::set_difficulty(const DifficultyView& view) {
    bool changed = set_text_if_changed(difficulty_caption_, qs(view.caption));
    QStringList labels;
    for (const std::string& label : view.labels) labels.push_back(qs(label));
    // The labels go in before the row is chosen, because the index is checked against the new
    // count. Each setter stands left of the || so that it runs even when changed is already true.
    changed = set_items_if_changed(difficulty_menu_, labels) || changed;
    // With three labels, 2 is kept, while 3 or -5 becomes -1, no row.
    const int index = view.current_index >= 0 && view.current_index < difficulty_menu_->count() ? view.current_index : -1;
    changed = set_current_index_if_changed(difficulty_menu_, index) || changed;
    changed = set_enabled_if_changed(difficulty_menu_, view.enabled) || changed;
    return changed;
}

MenuButtonLook MenuColumn::mode_button_look(std::string_view mode) const {
    const auto found = looks_.find(mode);
    // An unknown mode gets a default look here, but a null pointer from mode_button().
    return found == looks_.end() ? MenuButtonLook{} : found->second;
}

DifficultyView MenuColumn::difficulty() const {
    DifficultyView view;
    view.caption = difficulty_caption_->text().toStdString();
    for (const QString& label : difficulty_menu_->values()) view.labels.push_back(label.toStdString());
    // Read from the widget, so an out-of-range index given to set_difficulty() comes back as -1.
    view.current_index = difficulty_menu_->currentIndex();
    view.enabled = difficulty_menu_->isEnabled();
    return view;
}

QPushButton* MenuColumn::mode_button(std::string_view mode) const {
    const auto found = mode_buttons_.find(mode);
    return found == mode_buttons_.end() ? nullptr : found->second;
}

}  // namespace quelvar::ui::main_window
