/*
 * Builds the bar's widgets once and afterwards adjusts their text, style, enabled state and
 * visibility. set_view applies a new record: first the tabs, then the nickname zone, then the
 * competition zone. Clicks travel the other way, through lambdas that call the stored callbacks.
 * The bar does not switch tabs itself, so a clicked tab looks active only once a record saying so
 * arrives. Fixed sizes are scaled during construction and do not follow a later change of scale.
 */
#include "ui/widgets/mode_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/foundation/elided_label.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/nickname_entry.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

namespace {

using theme::scale;

constexpr int TAB_BAR_TAB_GAP = 4;
constexpr int TAB_BAR_ACTION_GAP = 6;
constexpr int TAB_BAR_RADIUS = 6;
constexpr int TAB_BAR_TEXT_PAD_X = 12;
constexpr int TAB_BAR_ENTRY_HEIGHT = 28;
constexpr int TAB_BAR_INFO_SIDE = 28;

QString token_name(std::string_view token) { return QColor(qs(token)).name(); }

// A row of widgets inside `parent`, added to `bar`; `gap` between its visible widgets.
QHBoxLayout* tab_bar_zone(QWidget* parent, QHBoxLayout& bar, int stretch, int gap) {
    // The caller gets the row, not the holder, and reaches the holder through the row's
    // parentWidget(): that is how a whole zone is hidden or shown and how new widgets get their
    // parent.
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    bar.addWidget(holder, stretch);
    return row;
}

// Active, a tab keeps its white text even while a race disables it; inactive, it is grey
// whether enabled or not: a lock reads from the tooltip, not from a greyed look.
std::string tab_style(std::string_view object_name, bool active) {
    // Only the fill and the text colour tell an active tab from an inactive one. Border and
    // padding are the same for both, so the tab's size does not shift when it changes.
    const QString fg = active ? token_name(theme::BTN_GRAY) : QStringLiteral("transparent");
    const QString hover = active ? token_name(theme::BTN_GRAY_HOVER) : token_name(theme::PANEL);
    const QString text = active ? QStringLiteral("#ffffff") : token_name(theme::SUBTLE_TEXT);
    // The #%1 selector ties the rules to an object name, so the button must carry the same name
    // that is passed in here.
    return QStringLiteral(
               "QPushButton#%1 { background-color: %2; color: %4; border: %5 solid %6; border-radius: %7;"
               " padding: 0 %8; }"
               " QPushButton#%1:hover { background-color: %3; }"
               " QPushButton#%1:disabled { background-color: %2; color: %4; }")
        .arg(qs(object_name), fg, hover, text, px(1), token_name(theme::BTN_GRAY), px(scale(TAB_BAR_RADIUS)),
             px(scale(TAB_BAR_TEXT_PAD_X)))
        .toStdString();
}

QPushButton* tab_bar_action_button(QWidget* parent, std::string_view object_name) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(object_name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void retext_if_changed(QLabel& label, const QString& text) {
    if (label.text() != text) label.setText(text);
}
void retext_if_changed(QPushButton& button, const QString& text) {
    if (button.text() != text) button.setText(text);
}

}  // namespace

ModeTabBar::ModeTabBar(QWidget* parent, bool competition_built)
    : QFrame(parent), competition_built_(competition_built) {
    setObjectName(qs(MODE_TAB_BAR_NAME));
    // The bar keeps its height whatever its children ask for; its width comes from its placement.
    setFixedHeight(scale(BAR_H));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(scale(TAB_BAR_EDGE), 0, scale(TAB_BAR_EDGE), 0);
    bar->setSpacing(0);
    // The zones must exist before add_tab or build_competition_zone runs, since both parent their
    // widgets to a zone's holder.
    left_ = tab_bar_zone(this, *bar, 0, scale(TAB_BAR_TAB_GAP));
    bar->addSpacing(scale(8));
    // Stretch 1 against 0 on both sides: the middle takes the width the sides leave over and keeps
    // them at the two edges, even while it shows nothing.
    center_ = tab_bar_zone(this, *bar, 1, 0);
    bar->addSpacing(scale(8));
    right_ = tab_bar_zone(this, *bar, 0, 0);

    add_tab(TAB_SOLO, MODE_TAB_SOLO_NAME);
    add_tab(TAB_COOP, MODE_TAB_COOP_NAME);
    if (competition_built_) add_tab(TAB_COMPETITION, MODE_TAB_COMPETITION_NAME);

    // The nickname pair and the competition actions take turns in the right zone; each sits in
    // a holder of its own so that the gaps between its widgets go with it.
    tournament_zone_ = tab_bar_zone(right_->parentWidget(), *right_, 0, scale(8));
    QWidget* holder = tournament_zone_->parentWidget();
    name_label_ = new QLabel(holder);
    name_label_->setObjectName(qs(MODE_TAB_NICKNAME_LABEL_NAME));
    name_label_->setFont(to_qfont(theme::font_sm()));
    set_text_colour(*name_label_, QColor(qs(theme::TEXT)));
    name_label_->setTextFormat(Qt::PlainText);
    tournament_zone_->addWidget(name_label_);
    name_entry_ = new NicknameEntry({}, holder);
    name_entry_->setObjectName(qs(MODE_TAB_NICKNAME_ENTRY_NAME));
    name_entry_->setFont(to_qfont(theme::font_sm()));
    name_entry_->setFixedSize(scale(NICKNAME_ENTRY_WIDTH), scale(TAB_BAR_ENTRY_HEIGHT));
    name_entry_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: %4 solid %3; border-radius: %5; padding: 0 %6; }"
                       " QLineEdit:disabled { color: %7; }")
            .arg(token_name(theme::PANEL), token_name(theme::TEXT), token_name(theme::BORDER), px(scale(2)),
                 px(scale(TAB_BAR_RADIUS)), px(scale(6)), token_name(theme::SUBTLE_TEXT)));
    tournament_zone_->addWidget(name_entry_, 0, Qt::AlignVCenter);
    holder->hide();

    if (competition_built_) build_competition_zone();
}

ModeTabBar::~ModeTabBar() = default;

void ModeTabBar::set_on_nickname_edited(std::function<void(const QString& text)> callback) {
    // Handed on to the entry, which reports the player's edits itself; the bar keeps no copy. Text
    // put in through set_nickname_text does not reach this callback.
    name_entry_->set_on_edited(std::move(callback));
}

void ModeTabBar::add_tab(std::string_view id, std::string_view object_name) {
    auto* button = new ThemedButton(left_->parentWidget());
    button->setObjectName(qs(object_name));
    button->setMinimumWidth(scale(TAB_BUTTON_MIN_WIDTH));
    button->setFixedHeight(scale(TAB_BUTTON_HEIGHT));
    button->setFont(to_qfont(theme::font_sm()));
    button->setFocusPolicy(Qt::NoFocus);
    left_->addWidget(button, 0, Qt::AlignVCenter);
    // The lambda needs its own copy of the id, because a string_view could point to characters
    // that are gone by the time of a click.
    const std::string tab_id(id);
    connect(button, &QPushButton::clicked, this, [this, tab_id] {
        // The callback is looked up at click time, so it can be set or replaced after
        // construction; with none set, the click does nothing.
        if (on_tab_clicked_) on_tab_clicked_(tab_id);
    });
    Tab& tab = tabs_[tab_id];
    tab.button = button;
    // Remembered together with the sheet set below, so the first apply_tab for an inactive tab
    // finds the same string and leaves the button alone.
    tab.style = tab_style(object_name, false);
    button->setStyleSheet(QString::fromStdString(tab.style));
}

// Called only when competition_built_ is true. Otherwise the comp_ pointers and competition_zone_
// stay null, so code using them has to check the flag or the pointer first.
void ModeTabBar::build_competition_zone() {
    // The channel's title comes from the video service: past the zone's room it is elided, so
    // the tabs and the actions keep their widths.
    comp_user_ = new ElidedLabel(center_->parentWidget());
    comp_user_->setObjectName(qs(MODE_TAB_COMPETITION_USER_NAME));
    comp_user_->setFont(to_qfont(theme::font_sm(true)));
    comp_user_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(token_name(theme::MUTED_TEXT)));
    comp_user_->setAlignment(Qt::AlignCenter);
    // This label sits in the centre zone, outside the holder of the action buttons, so it has to
    // be hidden and shown separately from them.
    comp_user_->hide();
    center_->addWidget(comp_user_, 1);

    competition_zone_ = tab_bar_zone(right_->parentWidget(), *right_, 0, scale(TAB_BAR_ACTION_GAP));
    QWidget* right_zone = competition_zone_->parentWidget();
    right_zone->hide();
    comp_reset_ = tab_bar_action_button(right_zone, MODE_TAB_COMPETITION_RESET_NAME);
    comp_reset_->setMinimumWidth(scale(TAB_BUTTON_MIN_WIDTH));
    comp_reset_->setFixedHeight(scale(TAB_BUTTON_HEIGHT));
    comp_reset_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: %2;"
                       " padding: 0 %3; } QPushButton:hover { background-color: %4; }")
            .arg(token_name(theme::DANGER_TEXT), px(scale(TAB_BAR_RADIUS)), px(scale(TAB_BAR_TEXT_PAD_X)),
                 token_name(theme::PANEL_ALT)));
    comp_history_ = tab_bar_action_button(right_zone, MODE_TAB_COMPETITION_HISTORY_NAME);
    comp_history_->setMinimumWidth(scale(TAB_BUTTON_MIN_WIDTH));
    comp_history_->setFixedHeight(scale(TAB_BUTTON_HEIGHT));
    // One template for two buttons: arg() returns a filled copy and leaves this string as it is.
    // The numbers follow the argument order, not the order in the text. The info button passes a
    // padding of 0, as its side is fixed.
    const QString framed = QStringLiteral(
        "QPushButton { background-color: %1; color: %5; border: %3 solid %4; border-radius: %6;"
        " padding: 0 %7; } QPushButton:hover { background-color: %2; }");
    comp_history_->setStyleSheet(framed.arg(token_name(theme::PANEL), token_name(theme::PANEL_ALT), px(1),
                                            token_name(theme::BORDER), token_name(theme::TEXT),
                                            px(scale(TAB_BAR_RADIUS)), px(scale(TAB_BAR_TEXT_PAD_X))));
    comp_info_ = tab_bar_action_button(right_zone, MODE_TAB_COMPETITION_INFO_NAME);
    comp_info_->setText(QStringLiteral("i"));
    comp_info_->setFont(to_qfont(theme::font_sm(true)));
    comp_info_->setFixedSize(scale(TAB_BAR_INFO_SIDE), scale(TAB_BAR_INFO_SIDE));
    comp_info_->setStyleSheet(framed.arg(token_name(theme::PANEL), token_name(theme::PANEL_ALT), px(1),
                                         token_name(theme::BORDER), token_name(theme::MUTED_TEXT),
                                         px(scale(TAB_BAR_RADIUS)), px(0)));
    competition_zone_->addWidget(comp_reset_, 0, Qt::AlignVCenter);
    competition_zone_->addWidget(comp_history_, 0, Qt::AlignVCenter);
    competition_zone_->addWidget(comp_info_, 0, Qt::AlignVCenter);

    connect(comp_reset_, &QPushButton::clicked, this, [this] {
        if (on_reset_channel_) on_reset_channel_();
    });
    connect(comp_history_, &QPushButton::clicked, this, [this] {
        if (on_open_history_) on_open_history_();
    });
    connect(comp_info_, &QPushButton::clicked, this, [this] {
        if (on_open_info_) on_open_info_();
    });
}

// A zone the record does not show is hidden, whatever was there before, but a tab missing from
// view.tabs keeps its former look. Applying the same record again costs little, since unchanged
// texts, styles and enabled states are skipped.
void ModeTabBar::set_view(const ModeTabBarView& view) {
    for (const ModeTabView& tab : view.tabs) apply_tab(tab);

    if (view.nickname.shown) {
        show_tournament_zone(view.nickname);
    } else {
        tournament_zone_->parentWidget()->hide();
    }
    // Without the competition, comp_user_ and competition_zone_ are null and the lines below would
    // dereference them.
    if (!competition_built_) return;
    if (view.competition && view.competition->shown) {
        show_competition_zone(*view.competition);
    } else {
        comp_user_->hide();
        competition_zone_->parentWidget()->hide();
    }
}

// Defined here and not in the header, where ElidedLabel is only forward-declared and cannot be
// converted to its QLabel base.
QLabel* ModeTabBar::competition_user() const { return comp_user_; }

QPushButton* ModeTabBar::tab_button(std::string_view tab) const {
    const auto found = tabs_.find(tab);
    return found == tabs_.end() ? nullptr : found->second.button;
}

Tooltip* ModeTabBar::lock_tooltip(std::string_view tab) const {
    const auto found = tabs_.find(tab);
    // The QPointer gives null both before the first lock and after the tooltip has been destroyed.
    return found == tabs_.end() ? nullptr : found->second.tooltip.data();
}

void ModeTabBar::apply_tab(const ModeTabView& view) {
    const auto found = tabs_.find(view.id);
    // An id without a button is passed over, for example a competition entry given to a bar built
    // without that tab.
    if (found == tabs_.end()) return;
    Tab& tab = found->second;
    retext_if_changed(*tab.button, qs(view.label));
    std::string style = tab_style(tab.button->objectName().toStdString(), view.active);
    // A new style sheet makes Qt work out the widget's style again, so it is set only when the
    // string differs, as when the active flag flips.
    if (style != tab.style) {
        tab.style = std::move(style);
        tab.button->setStyleSheet(QString::fromStdString(tab.style));
    }
    if (tab.button->isEnabled() != view.enabled) tab.button->setEnabled(view.enabled);
    // Depends on the message, not on view.enabled: a tab disabled only by a race comes with an
    // empty message and gets no tooltip.
    sync_lock_tooltip(tab, view.lock_tooltip);
}

void ModeTabBar::sync_lock_tooltip(Tab& tab, const std::string& message) {
    if (message.empty()) {
        // Kept for the next lock, so a tab that locks and unlocks never piles up tooltips.
        if (tab.tooltip && !tab.tooltip->is_disabled()) tab.tooltip->hide();
        return;
    }
    // Either the first lock or the earlier tooltip was destroyed. The new one already carries the
    // message, so the steps below are not needed.
    if (!tab.tooltip) {
        tab.tooltip = new Tooltip(tab.button, qs(message), framed_tooltip_options());
        return;
    }
    // Text before visibility: a tooltip that comes back for another reason must not appear with
    // the old one.
    if (tab.tooltip->get() != qs(message)) tab.tooltip->configure(qs(message));
    if (tab.tooltip->is_disabled()) tab.tooltip->show();
}

void ModeTabBar::set_nickname_text(const QString& text) {
    if (name_entry_->text() != text) name_entry_->setText(text);
}

void ModeTabBar::show_tournament_zone(const NicknameZoneView& view) {
    retext_if_changed(*name_label_, qs(view.label));
    set_nickname_text(qs(view.text));
    if (name_entry_->isEnabled() != view.editable) name_entry_->setEnabled(view.editable);
    tournament_zone_->parentWidget()->show();
}

void ModeTabBar::show_competition_zone(const CompetitionZoneView& view) {
    comp_user_->set_full_text(display_cut_utf8(view.user_display));
    retext_if_changed(*comp_reset_, qs(view.reset_text));
    retext_if_changed(*comp_history_, qs(view.history_text));
    comp_user_->show();
    // With no linked channel only the info button remains in the zone. A hidden button takes no
    // room in the row, so its gap goes with it.
    comp_reset_->setVisible(view.channel_linked);
    comp_history_->setVisible(view.channel_linked);
    comp_info_->show();
    // Comes last, once texts and buttons are settled: inside a hidden holder, the buttons marked
    // visible above appear only with this call.
    competition_zone_->parentWidget()->show();
}

}  // namespace quelvar::ui
