/*
 * Builds the co-op panel's widgets in the constructor and then updates them through setters that
 * compare before they write. Player input travels the other way: each control's signal is wired to
 * a callback member that is looked up when the signal fires, so callbacks can be set or replaced
 * at any time after construction. Each button has a record of the look last applied to it, which
 * the constructor fills and later refreshes compare colours against. The row gaps come from
 * explicit spacers, as the layouts themselves are built without spacing.
 */
#include "ui/screens/tournament/coop_settings_panel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/foundation/clipboard.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/option_menu_look.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/main_window/look.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::tournament {

namespace {

int coop_px(int value) { return theme::scale(value); }

QString coop_qtext(const std::string& text) { return QString::fromStdString(text); }

// The markers are filled in order: background, text, border width, border colour, corner radius,
// side padding. Tokens are resolved to colours here, so the sheet keeps the colours that held when
// it was built.
QString coop_entry_sheet() {
    return QStringLiteral(
               "QLineEdit { background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: 0 %6; }")
        .arg(main_window::token_colour(theme::PANEL_ALT).name(), main_window::token_colour(theme::TEXT).name(),
             px(coop_px(1)), main_window::token_colour(theme::BORDER_LIGHT).name(), px(coop_px(theme::PANEL_RADIUS)),
             px(coop_px(theme::PAD_XS)));
}

QString coop_colour_sheet(std::string_view token) {
    return QStringLiteral("color: %1;").arg(main_window::token_colour(token).name());
}

// A new box layout takes margins and spacing from the widget style; zeroing them leaves the
// addSpacing calls as the row's only gaps. The row has no parent yet, so the caller must pass it
// to addLayout, which takes ownership.
QHBoxLayout* coop_bare_row() {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

}  // namespace

CoopCodeEntry::CoopCodeEntry(QWidget* parent) : QLineEdit(parent) {}

void CoopCodeEntry::keyPressEvent(QKeyEvent* event) {
    if (!is_paste_key(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Consumed either way, so the line edit's own paste never inserts a second copy.
    event->accept();
    // With "AB12" in the field and "CD34" on the clipboard the result is "CD34", not "AB12CD34".
    // setText emits textChanged, so a paste that alters the text reaches on_code_ like typing
    // does.
    if (const std::optional<QString> text = clipboard_text()) setText(*text);
}

CoopSettingsPanel::CoopSettingsPanel(QWidget* parent) : Panel(parent) {
    setObjectName(qs(names::COOP_PANEL));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = new QLabel(this);
    title_->setObjectName(qs(names::COOP_TITLE));
    title_->setFont(to_qfont(theme::font_xs(true)));
    title_->setStyleSheet(coop_colour_sheet(theme::MUTED_TEXT));
    title_->setContentsMargins(coop_px(theme::PAD_MD), coop_px(9), coop_px(theme::PAD_MD), coop_px(2));
    column->addWidget(title_);

    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(coop_px(theme::PAD_MD), coop_px(4), coop_px(theme::PAD_MD), coop_px(theme::PAD_MD));
    rows->setSpacing(0);
    column->addWidget(body);

    auto* controls = coop_bare_row();
    role_menu_ = make_menu(body, names::COOP_ROLE_MENU, COOP_ROLE_MENU_WIDTH, &CoopSettingsPanel::on_role_);
    controls->addWidget(role_menu_);
    controls->addSpacing(coop_px(COOP_CONTROL_GAP));
    count_menu_ =
        make_menu(body, names::COOP_PLAYER_COUNT_MENU, COOP_PLAYER_COUNT_MENU_WIDTH, &CoopSettingsPanel::on_count_);
    controls->addWidget(count_menu_);
    controls->addSpacing(coop_px(COOP_CONTROL_GAP));
    // This stretch and the one in the button row push their right-hand controls to the same edge.
    // Before scaling the code field is 2 * 133 + 8 = 274 wide, exactly the copy button, gap and
    // apply button below it.
    controls->addStretch(1);
    code_label_ = new QLabel(body);
    code_label_->setObjectName(qs(names::COOP_CODE_LABEL));
    code_label_->setFont(to_qfont(theme::font_sm()));
    code_label_->setStyleSheet(coop_colour_sheet(theme::TEXT));
    // A minimum, not a fixed width: a longer caption widens the label and takes the room from the
    // stretch.
    code_label_->setMinimumWidth(coop_px(COOP_CODE_LABEL_WIDTH));
    code_label_->setAlignment(Qt::AlignCenter);
    controls->addWidget(code_label_);
    controls->addSpacing(coop_px(6));
    code_entry_ = new CoopCodeEntry(body);
    code_entry_->setObjectName(qs(names::COOP_CODE_ENTRY));
    code_entry_->setFont(to_qfont(theme::font_sm()));
    code_entry_->setStyleSheet(coop_entry_sheet());
    code_entry_->setFixedSize(coop_px(COOP_CODE_ENTRY_WIDTH), coop_px(COOP_CONTROL_HEIGHT));
    // textChanged rather than textEdited, because the latter stays silent for setText and clear,
    // and both must reach the callback.
    connect(code_entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (on_code_) on_code_(text.toStdString());
    });
    controls->addWidget(code_entry_);
    rows->addLayout(controls);
    rows->addSpacing(coop_px(6));

    auto* buttons = coop_bare_row();
    start_ = make_button(body, names::COOP_START_BUTTON, COOP_START_BUTTON_WIDTH, &CoopSettingsPanel::on_start_);
    buttons->addWidget(start_);
    buttons->addSpacing(coop_px(COOP_CONTROL_GAP));
    restart_ = make_button(body, names::COOP_RESTART_BUTTON, COOP_START_BUTTON_WIDTH, &CoopSettingsPanel::on_restart_);
    buttons->addWidget(restart_);
    buttons->addStretch(1);
    sync_ = make_button(body, names::COOP_SYNC_BUTTON, COOP_SYNC_APPLY_WIDTH, &CoopSettingsPanel::on_sync_);
    buttons->addWidget(sync_);
    buttons->addSpacing(coop_px(COOP_CONTROL_GAP));
    apply_ = make_button(body, names::COOP_APPLY_BUTTON, COOP_SYNC_APPLY_WIDTH, &CoopSettingsPanel::on_apply_);
    buttons->addWidget(apply_);
    rows->addLayout(buttons);
    rows->addSpacing(coop_px(6));

    message_ = new QLabel(body);
    message_->setObjectName(qs(names::COOP_MESSAGE_LABEL));
    // Without this, a label guesses the format, and a hint containing markup would be rendered
    // instead of shown as written.
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(to_qfont({theme::font_family(), -coop_px(COOP_HINT_FONT_SIZE), false}));
    message_->setStyleSheet(coop_colour_sheet(theme::MUTED_TEXT));
    message_->setAlignment(Qt::AlignCenter);
    // A hint longer than the panel is wide goes on to a second line rather than being cut.
    message_->setWordWrap(true);
    rows->addWidget(message_);

    // The looks of a panel not yet refreshed: the copy button orange with black text, the
    // apply button green and usable, the restart button away until a finished session.
    sync_look_ = {true,
                  {},
                  true,
                  std::string(theme::ACCENT),
                  std::string(theme::ACCENT_HOVER),
                  std::string(theme::NAV_ACTIVE_TEXT)};
    apply_look_ = {
        true, {}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), std::string(theme::NAV_TEXT)};
    // The members left out keep their defaults, so the hidden restart button starts with the same
    // blue colours as the start button.
    restart_look_ = {false, {}, true};
    // Applies the records to the widgets so that both agree before the first refresh; set_button
    // skips the style sheet when the colours match its record. Caption and enabled state need no
    // such step, since set_button hands them to their setters on every call.
    for (auto [button, look] : {std::pair{start_, &start_look_}, std::pair{restart_, &restart_look_},
                                std::pair{sync_, &sync_look_}, std::pair{apply_, &apply_look_}}) {
        button->setStyleSheet(main_window::flat_button_sheet(look->fill, look->hover, look->text_colour));
        button->setVisible(look->shown);
    }
}

// The callback is passed as a pointer to member because the function is still empty while the
// constructor runs; copying it here would leave the menu wired to nothing.
Dropdown* CoopSettingsPanel::make_menu(QWidget* parent, std::string_view name, int width,
                                       std::function<void(const std::string&)> CoopSettingsPanel::*callback) {
    auto* menu = new Dropdown(parent);
    menu->setObjectName(qs(name));
    menu->setFont(to_qfont(theme::font_sm()));
    apply_option_menu_look(*menu);
    // Measured after the font and look are set, since the size hint depends on them. If the scaled
    // height is 28 and the hint is 31, the menu becomes 31 high, so its text is not cut.
    menu->setFixedSize(coop_px(width), std::max(coop_px(COOP_CONTROL_HEIGHT), menu->sizeHint().height()));
    // activated comes from the player's pick only; rows set by code stay silent.
    connect(menu, &QComboBox::textActivated, this, [this, callback](const QString& label) {
        if (this->*callback) (this->*callback)(label.toStdString());
    });
    return menu;
}

QPushButton* CoopSettingsPanel::make_button(QWidget* parent, std::string_view name, int width,
                                            std::function<void()> CoopSettingsPanel::*callback) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setFixedSize(coop_px(width), coop_px(COOP_CONTROL_HEIGHT));
    button->setCursor(Qt::PointingHandCursor);
    // Clicking a button leaves the keyboard focus where it was, for example in the code field, and
    // Tab passes the buttons by.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, callback] {
        if (this->*callback) (this->*callback)();
    });
    return button;
}

bool CoopSettingsPanel::set_title(const std::string& text) { return set_text_if_changed(title_, coop_qtext(text)); }

bool CoopSettingsPanel::set_code_label(const std::string& text) {
    return set_text_if_changed(code_label_, coop_qtext(text));
}

bool CoopSettingsPanel::set_menu(Dropdown* menu, const CoopMenuView& view) {
    QStringList labels;
    for (const std::string& label : view.labels) labels.push_back(coop_qtext(label));
    // Labels go first because the index refers to the new rows. Both results are stored before
    // they are combined: calling the setters inside one || would skip the index whenever the
    // labels had changed.
    const bool items = set_items_if_changed(menu, labels);
    const bool index = set_current_index_if_changed(menu, view.current_index);
    return items || index;
}

bool CoopSettingsPanel::set_role_menu(const CoopMenuView& view) { return set_menu(role_menu_, view); }

bool CoopSettingsPanel::set_role_menu_enabled(bool enabled) { return set_enabled_if_changed(role_menu_, enabled); }

bool CoopSettingsPanel::set_player_count_menu(const CoopMenuView& view) { return set_menu(count_menu_, view); }

// Moves the selection without touching the labels, so the index counts from 0 in the list last
// given to set_player_count_menu.
bool CoopSettingsPanel::set_player_count_index(int index) { return set_current_index_if_changed(count_menu_, index); }

bool CoopSettingsPanel::set_player_count_enabled(bool enabled) { return set_enabled_if_changed(count_menu_, enabled); }

// `shown` must be the record that belongs to `button`; with another button's record a colour
// change could be missed. Each setter call stands to the left of ||, so it runs even when an
// earlier step has already changed something.
bool CoopSettingsPanel::set_button(QPushButton* button, CoopButtonView& shown, const CoopButtonView& view) {
    bool changed = set_text_if_changed(button, coop_qtext(view.text));
    changed = set_enabled_if_changed(button, view.enabled) || changed;
    // The sheet text is built only when one of the three colour tokens differs, so a refresh that
    // alters just the caption skips that work.
    if (view.fill != shown.fill || view.hover != shown.hover || view.text_colour != shown.text_colour) {
        changed = set_style_sheet_if_changed(button,
                                             main_window::flat_button_sheet(view.fill, view.hover, view.text_colour)) ||
                  changed;
    }
    // Visibility comes last, so a button that reappears already has its new caption, state and
    // colours.
    changed = set_visible_if_changed(button, view.shown) || changed;
    shown = view;
    return changed;
}

bool CoopSettingsPanel::set_start_button(const CoopButtonView& view) { return set_button(start_, start_look_, view); }

bool CoopSettingsPanel::set_restart_button(const CoopButtonView& view) {
    return set_button(restart_, restart_look_, view);
}

bool CoopSettingsPanel::set_sync_button(const CoopButtonView& view) { return set_button(sync_, sync_look_, view); }

bool CoopSettingsPanel::set_apply_button(const CoopButtonView& view) { return set_button(apply_, apply_look_, view); }

bool CoopSettingsPanel::set_hint(const std::string& text, std::optional<std::string_view> colour) {
    bool changed = set_text_if_changed(message_, coop_qtext(text));
    // No colour means text only. hint_colour_ starts as the muted token the constructor applied,
    // so a first hint in that colour leaves the style sheet alone.
    if (colour && *colour != hint_colour_) {
        // Stored as an owned string, because the view may point at text that does not outlive the
        // call.
        hint_colour_ = std::string(*colour);
        changed = set_style_sheet_if_changed(message_, coop_colour_sheet(hint_colour_)) || changed;
    }
    return changed;
}

// The text exactly as it stands in the field, with no trimming or change of case.
std::string CoopSettingsPanel::code_text() const { return code_entry_->text().toStdString(); }

// Clearing a filled field reports an empty string through on_code_; an already empty field has no
// text change to report.
void CoopSettingsPanel::clear_code() { code_entry_->clear(); }

std::string CoopSettingsPanel::hint_text() const { return message_->text().toStdString(); }

}  // namespace quelvar::ui::tournament
