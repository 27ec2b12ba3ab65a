/*
 * Builds the knockout screen's widgets once, in the constructor, and afterwards updates them from
 * view values. set_view hands each section's part to its own setter; most setters compare it with
 * the view kept from the last call, write the widgets that differ, keep the new view and report a
 * change. Clicks travel the other way, from the widgets to callbacks the owner has stored, looked
 * up at the moment of the click. The gold overlay and the hint under the gold button lie outside
 * the layouts and are placed by hand, so the resize handler and the event filter have to keep them
 * in step.
 */
#include "ui/screens/knockout/knockout_screen.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "config/constants.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel_title.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/knockout/knockout_canvases.h"
#include "ui/screens/knockout/knockout_geometry.h"
#include "ui/screens/knockout/object_names.h"
#include "ui/widgets/preview_panel.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::knockout {

namespace knockout_screen_detail {

// Unscaled logical pixels of the layouts.
constexpr int MAIN_COLUMN_WEIGHT = 1080;
// Used as stretch factors beside the main column's 1080, so only the ratio counts: of 1510 shared
// pixels this column gets 430.
constexpr int SIDE_COLUMN_WEIGHT = 430;
constexpr int SCREEN_PAD = 8;
constexpr int STAGE_BUTTON_WIDTH = 170;
constexpr int EDIT_BUTTON_WIDTH = 120;
constexpr int BUTTON_HEIGHT = 28;
constexpr int BUTTON_RADIUS = 6;
// Part of a button's fixed width, not layout spacing: right_gap adds it and a style sheet margin
// keeps it unpainted.
constexpr int STAGE_BUTTON_GAP = 12;
constexpr int WARNING_GAP = 8;
constexpr int START_TOUR_WIDTH = 190;
constexpr int GOLD_BUTTON_HEIGHT = 50;
constexpr int GOLD_BUTTON_PADX = 20;
constexpr int CASHOUT_WIDTH = 150;
constexpr int WINNINGS_WIDTH = 120;
constexpr int RULES_SIZE = 28;
constexpr int CHEAT_WIDTH = 82;
constexpr int CHEAT_HEIGHT = 24;
constexpr int OVERLAY_WRAP = 690;

// These three arrays are read with one index, which is also the index into cheat_buttons_. The
// first two entries add credits and the third moves the stage; set_cheats, button() and the click
// handlers rely on that order.
constexpr std::array<std::string_view, 3> CHEAT_KEYS = {"plus_50k", "plus_500k", "next_stage"};
constexpr std::array<std::string_view, 3> CHEAT_CAPTIONS = {"+50k cr", "+500k cr", "next stage"};
constexpr std::array<std::string_view, 3> CHEAT_NAMES = {names::CHEAT_PLUS_50K, names::CHEAT_PLUS_500K,
                                                         names::CHEAT_NEXT_STAGE};

// The names are matched to the fields of PreviewPanelNames by position, so a reordering there has
// to be repeated here.
constexpr PreviewPanelNames GACHA_NAMES{
    names::GACHA_PANEL,         names::GACHA_TITLE,         names::GACHA_BODY,         names::SLOTS_ROW,
    names::COMMENT_LABEL,       names::GACHA_BUTTONS_CELL,  names::START_TOUR_CELL,    names::SLOT_CARD_PREFIX,
    names::SLOT_TITLE_PREFIX,   names::SLOT_PICTURE_PREFIX, names::SLOT_ACTIONS_PREFIX, names::SAVE_BUTTON_PREFIX,
    names::SAVE_BORDER_PREFIX};

// The enum values serve as array indices: this one for callbacks_, the next for action_buttons_
// and the tables in build_gacha_panel. Renumbering an enumerator moves its entry.
std::size_t index_of(KnockoutClick which) { return static_cast<std::size_t>(which); }
std::size_t index_of(ActionButton which) { return static_cast<std::size_t>(which); }

// Gives a complete sheet, since setting one replaces the label's previous sheet: a caller that
// changes only the colour still gets the fill and radius written again. The radius comes in
// unscaled and is scaled here.
QString label_sheet(std::string_view colour, std::string_view fill = "transparent", int radius = 0) {
    return QStringLiteral("color: %1; background: %2; border-radius: %3;")
        .arg(look_colour_css(colour), look_colour_css(fill), px(theme::scale(radius)));
}

// Plain text format makes a label show markup characters in a translated string as they are. The
// parent owns the label, as with the other widgets built here.
QLabel* make_label(QWidget* parent, std::string_view name, const theme::FontDescription& font,
                   std::string_view colour, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(qs(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(to_qfont(font));
    label->setStyleSheet(label_sheet(colour));
    label->setAlignment(align);
    return label;
}


// Width and height come in already scaled. A width of 0 fixes the height alone and leaves the
// width to the layout, which the gold button uses. Without a focus policy a click takes no
// keyboard focus and Tab passes the button by.
ThemedButton* make_button(QWidget* parent, std::string_view name, int width, int height,
                          const theme::FontDescription& font) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(font));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    if (width > 0) {
        button->setFixedSize(width, height);
    } else {
        button->setFixedHeight(height);
    }
    return button;
}

Panel* make_panel(QWidget* parent, std::string_view name) {
    auto* panel = new Panel(parent);
    panel->setObjectName(qs(name));
    // The two columns share the width by their weights alone, whatever their contents ask for.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return panel;
}

// The stage buttons carry the gap after them as their own margin, so a hidden one leaves none.
int right_gap(ActionButton which) {
    // start_race has no gap of its own because the warning button, which can follow it, brings a
    // left margin instead; edit_cancel ends the row.
    return which == ActionButton::joker || which == ActionButton::spin || which == ActionButton::edit_save
               ? theme::scale(STAGE_BUTTON_GAP)
               : 0;
}

QString right_margin_rule(int gap) { return QStringLiteral("margin: 0 %1 0 0;").arg(px(gap)); }

// The null answer depends on the button alone, not on the view: missing_content draws itself and
// has no look. So once a caller has a look from one view, asking another view for the same button
// is sure to give one too.
const ButtonLook* look_of(const ActionRowView& view, ActionButton which) {
    switch (which) {
        case ActionButton::joker: return &view.joker;
        case ActionButton::spin: return &view.spin;
        case ActionButton::start_race: return &view.start_race;
        case ActionButton::edit_save: return &view.edit_save;
        case ActionButton::edit_cancel: return &view.edit_cancel;
        case ActionButton::missing_content: return nullptr;
    }
    return nullptr;
}

}  // namespace knockout_screen_detail

using namespace knockout_screen_detail;

// The panels are built before they are put into the layouts, and the overlay after them. The event
// filters on the two top panels go in last, because eventFilter reads overlay_ when one of those
// panels moves.
KnockoutScreen::KnockoutScreen(QWidget* parent, bool dev_tools, Translator tr)
    : QFrame(parent), layer_cover_(*this, names::LAYER_TRANSITION_COVER) {
    setObjectName(qs(names::SCREEN));
    // The selector names this frame, so the background does not spread to the child frames, as an
    // unqualified rule would.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(qs(names::SCREEN), qs(theme::BG)));
    // Two rows of two columns sharing the width 1080 to 430 whatever their contents ask for:
    // the top panels in one row, so the sections below them start level in both columns.
    auto* outer = new QVBoxLayout(this);
    const int pad = theme::scale(SCREEN_PAD);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(pad);
    auto* top = new QHBoxLayout();
    top->setSpacing(pad);
    auto* lower = new QHBoxLayout();
    lower->setSpacing(pad);
    auto* main_column = new QVBoxLayout();
    main_column->setSpacing(pad);
    outer->addLayout(top);
    // The lower row takes the height left over, while the top row keeps what its panels ask for.
    outer->addLayout(lower, 1);

    build_progress_panel(dev_tools);
    build_transfer_panel();
    build_gacha_panel(std::move(tr));
    build_standings_panel();
    build_history_panel();
    top->addWidget(progress_panel_, MAIN_COLUMN_WEIGHT);
    top->addWidget(transfer_panel_, SIDE_COLUMN_WEIGHT);
    main_column->addWidget(gacha_);
    main_column->addWidget(standings_panel_, 1);
    lower->addLayout(main_column, MAIN_COLUMN_WEIGHT);
    lower->addWidget(history_panel_, SIDE_COLUMN_WEIGHT);

    // A child of the screen that belongs to no layout: place_overlay alone gives it its rectangle.
    // Adding it to a layout would make the two fight over its geometry.
    overlay_ = new QFrame(this);
    overlay_->setObjectName(qs(names::GOLD_OVERLAY));
    auto* overlay_layout = new QVBoxLayout(overlay_);
    overlay_label_ = make_label(overlay_, names::GOLD_OVERLAY_LABEL, theme::font_md(true), theme::GOLD_OVERLAY_TEXT,
                                Qt::AlignCenter);
    overlay_label_->setWordWrap(true);
    // With word wrap on, the fixed width decides where the message breaks, so it does not reflow
    // as the screen gets wider or narrower.
    overlay_label_->setFixedWidth(theme::scale(OVERLAY_WRAP));
    overlay_layout->addWidget(overlay_label_, 0, Qt::AlignCenter);
    // An opaque sheet: what lies under it is neither seen nor reached.
    overlay_->setAutoFillBackground(true);
    QPalette overlay_palette = overlay_->palette();
    overlay_palette.setColor(QPalette::Window, QColor(qs(theme::GOLD_OVERLAY_BG)));
    overlay_->setPalette(overlay_palette);
    overlay_->hide();
    // The overlay starts under the top row wherever the layout puts it.
    progress_panel_->installEventFilter(this);
    transfer_panel_->installEventFilter(this);
}

KnockoutScreen::~KnockoutScreen() = default;

// Stacks the caption row over the bar, with equal stretches above and below to keep the pair
// centred vertically. In the caption row the stretches push the balance to the left and the goal
// to the right, and the cheat row, made only with dev_tools, sits between them.
void KnockoutScreen::build_progress_panel(bool dev_tools) {
    progress_panel_ = make_panel(this, names::PROGRESS_PANEL);
    auto* content = new QVBoxLayout(progress_panel_);
    content->setContentsMargins(theme::scale(15), theme::scale(10), theme::scale(15), theme::scale(14));
    content->setSpacing(0);
    content->addStretch(1);

    auto* meta = new QHBoxLayout();
    meta->setContentsMargins(theme::scale(12), 0, theme::scale(12), 0);
    meta->setSpacing(0);
    auto* current = new QVBoxLayout();
    current->setSpacing(0);
    balance_caption_ =
        make_label(progress_panel_, names::BALANCE_CAPTION, theme::font_sm(), theme::TEXT, Qt::AlignLeft | Qt::AlignVCenter);
    balance_label_ = make_label(progress_panel_, names::BALANCE_LABEL, theme::font_2xl(true), theme::GREEN_HOVER,
                                Qt::AlignLeft | Qt::AlignVCenter);
    current->addWidget(balance_caption_);
    current->addWidget(balance_label_);
    meta->addLayout(current);
    meta->addStretch(1);

    if (dev_tools) {
        cheat_row_ = new QWidget(progress_panel_);
        cheat_row_->setObjectName(qs(names::CHEAT_ROW));
        auto* row = new QHBoxLayout(cheat_row_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::scale(2));
        for (std::size_t i = 0; i < CHEAT_KEYS.size(); ++i) {
            ThemedButton* button = make_button(cheat_row_, CHEAT_NAMES[i], theme::scale(CHEAT_WIDTH),
                                               theme::scale(CHEAT_HEIGHT), theme::font_xs());
            button->setText(qs(CHEAT_CAPTIONS[i]));
            row->addWidget(button);
            cheat_buttons_[i] = button;
        }
        // The callback is tested at the click, not when connecting, so it may be set, replaced or
        // emptied long after the screen is built.
        connect(cheat_buttons_[0], &QPushButton::clicked, this, [this] {
            if (on_credits_) on_credits_(CHEAT_SMALL_CREDITS);
        });
        connect(cheat_buttons_[1], &QPushButton::clicked, this, [this] {
            if (on_credits_) on_credits_(CHEAT_LARGE_CREDITS);
        });
        connect(cheat_buttons_[2], &QPushButton::clicked, this, [this] { fire(KnockoutClick::next_stage_cheat); });
        cheats_.next_stage_enabled = true;  // forces the first set_cheats to write the looks
        // Has to follow the loop: set_cheats does nothing without cheat_row_, and it writes to all
        // three buttons.
        set_cheats(CheatRowView{});
        meta->addWidget(cheat_row_, 0, Qt::AlignCenter);
        meta->addStretch(1);
    }

    auto* goal = new QVBoxLayout();
    goal->setSpacing(0);
    goal_caption_ =
        make_label(progress_panel_, names::GOAL_CAPTION, theme::font_sm(), theme::TEXT, Qt::AlignRight | Qt::AlignVCenter);
    goal_label_ = make_label(progress_panel_, names::GOAL_LABEL, theme::font_2xl(true), theme::MUTED_TEXT,
                             Qt::AlignRight | Qt::AlignVCenter);
    goal->addWidget(goal_caption_);
    goal->addWidget(goal_label_);
    meta->addLayout(goal);
    content->addLayout(meta);

    content->addSpacing(theme::scale(6));
    progress_bar_ = new ProgressBar(progress_panel_);
    auto* bar_row = new QHBoxLayout();
    // The same side margins as the caption row, so the bar's widget spans exactly the width the
    // captions share.
    bar_row->setContentsMargins(theme::scale(12), 0, theme::scale(12), 0);
    bar_row->addWidget(progress_bar_);
    content->addLayout(bar_row);
    content->addStretch(1);
}

void KnockoutScreen::build_transfer_panel() {
    transfer_panel_ = make_panel(this, names::TRANSFER_PANEL);
    auto* layout = new QVBoxLayout(transfer_panel_);
    layout->setContentsMargins(theme::scale(GOLD_BUTTON_PADX), 0, theme::scale(GOLD_BUTTON_PADX), 0);
    layout->addStretch(1);
    gold_button_ = make_button(transfer_panel_, names::GOLD_BUTTON, 0, theme::scale(GOLD_BUTTON_HEIGHT),
                               theme::font_sm(true));
    // The width hint is ignored, so a longer caption cannot widen the button or the panel; the
    // button fills the space between the side margins.
    gold_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The button starts from the look held in transfer_, the one set_transfer later passes as the
    // previous look.
    apply_button_look(gold_button_, transfer_.gold_button, transfer_.gold_button, theme::scale(BUTTON_RADIUS));
    connect(gold_button_, &QPushButton::clicked, this, [this] { fire(KnockoutClick::gold_club); });
    layout->addWidget(gold_button_);
    layout->addStretch(1);
    // Placed under the button rather than laid out, so its text never moves the button.
    gold_required_ = make_label(transfer_panel_, names::GOLD_REQUIRED_LABEL,
                                theme::FontDescription{theme::font_family(), -theme::scale(11), false},
                                theme::MUTED_TEXT, Qt::AlignHCenter | Qt::AlignTop);
    // Installed only after gold_required_ exists, since the filter answers a move or resize of the
    // button by placing that label.
    gold_button_->installEventFilter(this);
}

void KnockoutScreen::build_gacha_panel(Translator tr) {
    gacha_ = new PreviewPanel(this, GACHA_NAMES, std::move(tr), PreviewPanelStyle{4, true});
    gacha_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    gacha_->set_on_slot_click([this](const std::string& slot) {
        if (on_slot_click_) on_slot_click_(slot);
    });
    // Saving a slot and clicking its card reach the owner through the same callback with the same
    // slot name, so the owner has to tell them apart by its own state.
    gacha_->set_on_save_click([this](const std::string& slot) {
        if (on_slot_click_) on_slot_click_(slot);
    });
    gacha_->set_on_exclusion_toggle([this](const std::string& slot, const std::string& flag, bool selected) {
        if (on_exclusion_toggle_) on_exclusion_toggle_(slot, flag, selected);
    });

    QWidget* top = gacha_->top_cell();
    auto* top_row = new QHBoxLayout(top);
    top_row->setContentsMargins(0, 0, 0, theme::scale(24));
    start_tour_ = make_button(top, names::START_TOUR_BUTTON, theme::scale(START_TOUR_WIDTH), theme::scale(BUTTON_HEIGHT),
                              theme::font_sm());
    apply_button_look(start_tour_, GachaView{}.start_tour, GachaView{}.start_tour, theme::scale(BUTTON_RADIUS));
    connect(start_tour_, &QPushButton::clicked, this, [this] { fire(KnockoutClick::start_tour); });
    top_row->addWidget(start_tour_, 0, Qt::AlignHCenter);

    QWidget* cell = gacha_->action_row_cell();
    auto* cell_row = new QHBoxLayout(cell);
    cell_row->setContentsMargins(0, theme::scale(6), 0, theme::scale(12));
    gacha_buttons_ = new QFrame(cell);
    gacha_buttons_->setObjectName(qs(names::GACHA_BUTTONS));
    auto* row = new QHBoxLayout(gacha_buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Holds the frame at the size its visible buttons need. A hidden button takes no room, so the
    // frame shrinks when one goes and the centre alignment in the cell keeps the remaining ones in
    // the middle.
    row->setSizeConstraint(QLayout::SetFixedSize);
    cell_row->addWidget(gacha_buttons_, 0, Qt::AlignHCenter);

    // Both tables are read with index_of(which), so their entries have to stand in the order of
    // the ActionButton values: joker, spin, start, missing content, save, cancel.
    const std::array<std::string_view, ACTION_BUTTONS.size()> object_names = {
        names::JOKER_BUTTON,           names::SPIN_BUTTON,      names::START_BUTTON,
        names::MISSING_CONTENT_BUTTON, names::EDIT_SAVE_BUTTON, names::EDIT_CANCEL_BUTTON};
    const std::array<KnockoutClick, ACTION_BUTTONS.size()> clicks = {
        KnockoutClick::joker,           KnockoutClick::spin,      KnockoutClick::start_race,
        KnockoutClick::missing_content, KnockoutClick::edit_save, KnockoutClick::edit_cancel};
    for (const ActionButton which : ACTION_BUTTONS) {
        const std::size_t i = index_of(which);
        // Copied so that each handler captures its own value; a reference to the loop's local
        // would dangle by the time of the click.
        const KnockoutClick click = clicks[i];
        QPushButton* button = nullptr;
        if (which == ActionButton::missing_content) {
            warning_ = create_missing_content_warn_button(gacha_buttons_, [this, click] { fire(click); });
            const int gap = theme::scale(WARNING_GAP);
            // The margin is appended to the button's own sheet, as replacing the sheet would lose
            // its look. The fixed width then grows by the same gap, so the painted part stays as
            // wide as it was.
            warning_->setStyleSheet(warning_->styleSheet() +
                                    QStringLiteral("QPushButton { margin-left: %1; }").arg(px(gap)));
            warning_->setFixedSize(warning_->width() + gap, warning_->height());
            button = warning_;
        } else {
            const int width = which == ActionButton::edit_save || which == ActionButton::edit_cancel ? EDIT_BUTTON_WIDTH
                                                                                                     : STAGE_BUTTON_WIDTH;
            // The gap is added to the width because the margin rule in the sheet takes it away
            // again. At a scale of one the joker button is 170 + 12 = 182 wide and paints 170 of
            // them.
            button = make_button(gacha_buttons_, object_names[i], theme::scale(width) + right_gap(which),
                                 theme::scale(BUTTON_HEIGHT), theme::font_sm());
            // Never null here: missing_content, the one button without a look, went through the
            // branch above.
            const ButtonLook& look = *look_of(actions_, which);
            apply_button_look(button, look, look, theme::scale(BUTTON_RADIUS), 0, right_margin_rule(right_gap(which)));
            connect(button, &QPushButton::clicked, this, [this, click] { fire(click); });
        }
        // make_button has already set this name on the others; the warning button comes from
        // elsewhere and gets it here.
        button->setObjectName(qs(object_names[i]));
        const bool packed = std::find(actions_.packed.begin(), actions_.packed.end(), which) != actions_.packed.end();
        // The first visibility comes from the default actions_, the view set_actions compares
        // with. A first view equal to that default returns early there, so the row must already
        // match it.
        button->setVisible(packed);
        row->addWidget(button, 0, Qt::AlignVCenter);
        action_buttons_[i] = button;
    }
}

void KnockoutScreen::build_standings_panel() {
    standings_panel_ = make_panel(this, names::STANDINGS_PANEL);
    auto* layout = new QVBoxLayout(standings_panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    standings_title_ = make_panel_title(standings_panel_, names::STANDINGS_TITLE);
    layout->addWidget(standings_title_);

    auto* table = new QVBoxLayout();
    // Header strip and canvas sit in one layout with the same margins and so get the same width.
    // Their column boundaries are worked out from that width, and different margins would put the
    // captions out of line with the cells.
    table->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(20));
    table->setSpacing(theme::scale(4));
    standings_header_ = new StandingsHeader(standings_panel_);
    standings_canvas_ = new StandingsCanvas(standings_panel_);
    table->addWidget(standings_header_);
    table->addWidget(standings_canvas_);
    layout->addLayout(table);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(12));
    bottom->setSpacing(0);
    // This stretch and the one at the end of the row centre the winnings, the cash-out button and
    // the rules button as one group.
    bottom->addStretch(1);
    winnings_caption_ = make_label(standings_panel_, names::WINNINGS_CAPTION, theme::font_sm(true), theme::TEXT,
                                   Qt::AlignRight | Qt::AlignVCenter);
    winnings_label_ = make_label(standings_panel_, names::WINNINGS_LABEL, theme::font_sm(true), theme::TEXT,
                                 Qt::AlignCenter);
    // Replaces the sheet make_label wrote, to give the amount a filled, rounded box. set_cashout
    // changes only the text, so the box stays.
    winnings_label_->setStyleSheet(label_sheet(theme::TEXT, theme::PANEL_ALT, 6));
    winnings_label_->setFixedSize(theme::scale(WINNINGS_WIDTH), theme::scale(28));
    cashout_button_ = make_button(standings_panel_, names::CASHOUT_BUTTON, theme::scale(CASHOUT_WIDTH),
                                  theme::scale(BUTTON_HEIGHT), theme::font_sm());
    apply_button_look(cashout_button_, cashout_.button, cashout_.button, theme::scale(BUTTON_RADIUS));
    connect(cashout_button_, &QPushButton::clicked, this, [this] { fire(KnockoutClick::cash_out); });
    rules_button_ = make_button(standings_panel_, names::RULES_BUTTON, theme::scale(RULES_SIZE), theme::scale(RULES_SIZE),
                                theme::FontDescription{theme::font_family(), -theme::scale(13), true});
    rules_button_->setText(QStringLiteral("i"));
    // This button has no look in any view: its caption and colours are written once here, and no
    // setter touches them again.
    rules_button_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; "
                       "padding: 0; } QPushButton:hover { background-color: %6; }")
            .arg(qs(theme::PANEL), qs(theme::MUTED_TEXT), px(theme::scale(1)), qs(theme::BORDER),
                 px(theme::scale(6)), qs(theme::PANEL_ALT)));
    connect(rules_button_, &QPushButton::clicked, this, [this] { fire(KnockoutClick::rules); });
    bottom->addWidget(winnings_caption_);
    bottom->addSpacing(theme::scale(8));
    bottom->addWidget(winnings_label_);
    bottom->addSpacing(theme::scale(12));
    bottom->addWidget(cashout_button_);
    bottom->addSpacing(theme::scale(11));
    bottom->addWidget(rules_button_);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    // Takes up the spare height of the panel, so the table and the row below it stay at the top
    // instead of being spread apart.
    layout->addStretch(1);
}

// The list and the empty text share the body, and one of them is shown at a time. The list starts
// hidden, which matches a history without rows until set_history says otherwise.
void KnockoutScreen::build_history_panel() {
    history_panel_ = make_panel(this, names::HISTORY_PANEL);
    auto* layout = new QVBoxLayout(history_panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    history_title_ = make_panel_title(history_panel_, names::HISTORY_TITLE);
    layout->addWidget(history_title_);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(theme::scale(12), theme::scale(2), theme::scale(12), theme::scale(12));
    body->setSpacing(0);
    history_list_ = new HistoryList(history_panel_);
    history_list_->hide();
    history_empty_ = make_label(history_panel_, names::HISTORY_EMPTY, theme::font_sm(), theme::SUBTLE_TEXT,
                                Qt::AlignCenter);
    // Expanding downwards, the label fills the body, so its centred text stands in the middle of
    // the panel; its width hint is ignored, so a long text does not widen the column.
    history_empty_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    body->addWidget(history_list_);
    body->addWidget(history_empty_, 1);
    body->addStretch(0);
    layout->addLayout(body, 1);
}

// --- callbacks ---

void KnockoutScreen::set_on_click(KnockoutClick which, std::function<void()> callback) {
    // Replaces whatever was stored for this click; an empty function switches it off, since fire
    // tests before it calls.
    callbacks_[index_of(which)] = std::move(callback);
}
void KnockoutScreen::set_on_credits_cheat(std::function<void(std::int64_t)> callback) {
    on_credits_ = std::move(callback);
}
void KnockoutScreen::set_on_slot_click(SlotCallback callback) { on_slot_click_ = std::move(callback); }
void KnockoutScreen::set_on_exclusion_toggle(SlotExclusionControls::ToggleCallback callback) {
    on_exclusion_toggle_ = std::move(callback);
}
// A click without a callback is dropped without a sign. Nearly all buttons come through here; the
// two credit cheats and the slot cards have callbacks of their own because they pass arguments.
void KnockoutScreen::fire(KnockoutClick which) const {
    if (callbacks_[index_of(which)]) callbacks_[index_of(which)]();
}

// --- view ---

bool KnockoutScreen::set_view(const KnockoutScreenView& view) {
    // The results are joined with |=, which always evaluates its right side. With a
    // short-circuiting || the setters after the first change would not run and their sections
    // would keep old contents.
    bool changed = set_gold_accent(view.gold_accent);
    changed |= set_progress(view.progress);
    changed |= set_cheats(view.cheats);
    changed |= set_transfer(view.transfer);
    changed |= set_gacha(view.gacha);
    changed |= set_actions(view.actions);
    changed |= set_cashout(view.cashout);
    changed |= set_standings(view.standings);
    changed |= set_history(view.history);
    changed |= set_overlay(view.overlay);
    return changed;
}

bool KnockoutScreen::set_gold_accent(bool gold) {
    // accent_set_ lets the very first call through whatever its value; without it, a first call
    // equal to the initial gold_accent_ would never reach the panels.
    if (accent_set_ && gold == gold_accent_) return false;
    accent_set_ = true;
    gold_accent_ = gold;
    // An empty accent is what the panels are given outside the gold layer.
    const std::string_view accent = gold ? theme::GOLD_PANEL_BORDER : std::string_view{};
    bool changed = false;
    // The cast makes all entries one pointer type, which a braced list in a range for needs in
    // order to be deduced.
    for (ui::Panel* panel : {progress_panel_, transfer_panel_, static_cast<ui::Panel*>(gacha_), standings_panel_, history_panel_})
        changed |= panel->set_border_accent(accent);
    // The whole pass counts as one write, however many of the five panels changed.
    if (changed) count_widget_set();
    return changed;
}

bool KnockoutScreen::set_progress(const ProgressView& view) {
    if (view == progress_) return false;
    bool changed = set_text_if_changed(balance_caption_, qs(view.balance_caption));
    changed |= set_text_if_changed(balance_label_, qs(view.balance_text));
    // progress_ still holds the previous view here. Assigning the new one before this test would
    // make the two colours always equal, and the label would keep its old colour.
    if (view.balance_colour != progress_.balance_colour)
        changed |= set_style_sheet_if_changed(balance_label_, label_sheet(view.balance_colour));
    changed |= set_text_if_changed(goal_caption_, qs(view.goal_caption));
    changed |= set_text_if_changed(goal_label_, qs(view.goal_text));
    changed |= progress_bar_->set_bar(view.balance, view.goal, view.gold, view.goal_unlocked);
    progress_ = view;
    return changed;
}

bool KnockoutScreen::set_cheats(const CheatRowView& view) {
    // Without dev_tools there is no cheat row, and the call ends here before touching buttons that
    // were not made.
    if (!cheat_row_ || view == cheats_) return false;
    bool changed = false;
    for (std::size_t i = 0; i < cheat_buttons_.size(); ++i) {
        // The stage cheat, index 2, has its own switch; the two credit cheats share one.
        const bool enabled = i == 2 ? view.next_stage_enabled : view.credits_enabled;
        const ButtonLook look{std::string(CHEAT_CAPTIONS[i]), enabled, "transparent", std::string(theme::PANEL),
                              std::string(enabled ? theme::ACCENT : theme::DISABLED_TEXT)};
        changed |= set_enabled_if_changed(cheat_buttons_[i], enabled);
        // The captions were written when the buttons were built, so only the enabled state and the
        // sheet are renewed. The text colour follows the enabled state, which is why both are
        // written together.
        changed |= set_style_sheet_if_changed(cheat_buttons_[i], button_look_sheet(look, theme::scale(BUTTON_RADIUS)));
    }
    cheats_ = view;
    return changed;
}

bool KnockoutScreen::set_transfer(const TransferView& view) {
    if (view == transfer_) return false;
    bool changed = apply_button_look(gold_button_, view.gold_button, transfer_.gold_button, theme::scale(BUTTON_RADIUS));
    // The hint's size follows its text and no layout watches it, so new text has to be followed by
    // a new placement. That call also hides the label once the text is empty.
    if (set_text_if_changed(gold_required_, qs(view.required_hint))) {
        changed = true;
        place_required_hint();
    }
    transfer_ = view;
    return changed;
}

bool KnockoutScreen::set_gacha(const GachaView& view) {
    // Unlike its neighbours this setter has no early return on an equal view; it passes everything
    // on and keeps only the start button's look for the next comparison.
    bool changed = set_text_if_changed(gacha_->title_label(), qs(view.title));
    changed |= apply_button_look(start_tour_, view.start_tour, start_tour_look_, theme::scale(BUTTON_RADIUS));
    start_tour_look_ = view.start_tour;
    // The slot calls give no result that is used here, so the tally tells whether any of them
    // wrote. It has to be created just before the loop, or earlier writes would be counted as the
    // slots' own.
    const WidgetSetTally tally;
    for (std::size_t i = 0; i < config::PREVIEW_SLOT_ORDER.size(); ++i)
        gacha_->set_slot_view(config::PREVIEW_SLOT_ORDER[i], view.slot_views[i]);
    changed |= tally.sets() > 0;
    changed |= set_text_if_changed(gacha_->comment_label(), qs(view.comment));
    return changed;
}

bool KnockoutScreen::set_actions(const ActionRowView& view) {
    if (view == actions_) return false;
    bool changed = false;
    // Looks are written before visibility, so a button that appears in this call already has its
    // new caption and colours.
    for (const ActionButton which : ACTION_BUTTONS) {
        const ButtonLook* look = look_of(view, which);
        if (!look) continue;
        // actions_ is the previous view until the end of the method, as the look comparison needs.
        // The margin rule goes along each time because the sheet is written as a whole; leaving it
        // out would paint over the gap.
        changed |= apply_button_look(action_buttons_[index_of(which)], *look, *look_of(actions_, which),
                                     theme::scale(BUTTON_RADIUS), 0, right_margin_rule(right_gap(which)));
    }
    // Every button keeps its place in the row; one that is not packed is only hidden.
    for (const ActionButton which : ACTION_BUTTONS) {
        const bool shown = std::find(view.packed.begin(), view.packed.end(), which) != view.packed.end();
        changed |= set_visible_if_changed(action_buttons_[index_of(which)], shown);
    }
    actions_ = view;
    return changed;
}

bool KnockoutScreen::set_cashout(const CashoutView& view) {
    if (view == cashout_) return false;
    bool changed = set_text_if_changed(winnings_caption_, qs(view.caption));
    changed |= set_text_if_changed(winnings_label_, qs(view.winnings_text));
    changed |= apply_button_look(cashout_button_, view.button, cashout_.button, theme::scale(BUTTON_RADIUS));
    cashout_ = view;
    return changed;
}

bool KnockoutScreen::set_standings(const StandingsView& view) {
    // Even an equal view is offered to the canvas, because its repaint key also holds the table
    // scale, which can change while the rows stay the same. For a different view the first test
    // fails and set_rows runs further down instead.
    if (view == standings_ && !standings_canvas_->set_rows(view.rows, view.gold)) return false;
    bool changed = set_text_if_changed(standings_title_, qs(view.title));
    changed |= standings_header_->set_headers(view.headers);
    changed |= standings_canvas_->set_rows(view.rows, view.gold);
    standings_ = view;
    return true;
}

bool KnockoutScreen::set_history(const HistoryView& view) {
    // The same pattern as in set_standings: with an equal view the list is still asked, and the
    // call ends only when it has nothing new either.
    if (view == history_ && !history_list_->set_rows(view.rows)) return false;
    bool changed = set_text_if_changed(history_title_, qs(view.title));
    changed |= set_text_if_changed(history_empty_, qs(view.empty_text));
    changed |= history_list_->set_rows(view.rows);
    // Both visibilities come from the same test with opposite signs, so the list and the empty
    // text are never shown together or both missing after this.
    changed |= set_visible_if_changed(history_list_, !view.rows.empty());
    changed |= set_visible_if_changed(history_empty_, view.rows.empty());
    history_ = view;
    return true;
}

bool KnockoutScreen::set_overlay(const OverlayView& view) {
    // isHidden reports the overlay's own flag, while isVisible would also be false when the whole
    // screen is off display and make an unchanged view look different each time.
    if (view == overlay_view_ && overlay_->isHidden() == !view.shown) return false;
    bool changed = set_text_if_changed(overlay_label_, qs(view.message));
    if (view.shown) {
        changed |= set_visible_if_changed(overlay_, true);
        // Placed on each pass with the overlay shown, because resizes and moves that came while it
        // was hidden were not followed.
        place_overlay();
        overlay_->raise();
        // raise() lifts the overlay above all its siblings, so the transition cover gets its turn
        // after it; the other order would leave the overlay on top of a cover in use.
        layer_cover_.keep_on_top();
    } else {
        changed |= set_visible_if_changed(overlay_, false);
    }
    overlay_view_ = view;
    return changed;
}

// Hides the overlay without waiting for a new view. The kept view is marked as not shown, so a
// later view that shows the same message again differs from it and is applied.
void KnockoutScreen::hide_gold_overlay() {
    set_visible_if_changed(overlay_, false);
    overlay_view_.shown = false;
}

void KnockoutScreen::set_slot_title(std::string_view slot_name, const QString& text) {
    gacha_->set_slot_title(slot_name, text);
}
void KnockoutScreen::set_slot_picture(std::string_view slot_name, const QPixmap& picture) {
    gacha_->set_slot_picture(slot_name, picture);
}
void KnockoutScreen::refresh_exclusion_localization() { gacha_->refresh_localization(); }
void KnockoutScreen::clear_exclusion_selection() { gacha_->clear_exclusion_selection(); }

QWidget* KnockoutScreen::show_layer_transition_cover(std::string_view colour) { return layer_cover_.show(colour); }
void KnockoutScreen::hide_layer_transition_cover() { layer_cover_.hide(); }

// --- parts ---

QPushButton* KnockoutScreen::button(KnockoutClick which) const {
    // Without a default label the compiler can warn when a new KnockoutClick has no case; the
    // return after the switch covers values outside the enum.
    switch (which) {
        case KnockoutClick::gold_club: return gold_button_;
        case KnockoutClick::start_tour: return start_tour_;
        case KnockoutClick::joker: return action_buttons_[index_of(ActionButton::joker)];
        case KnockoutClick::spin: return action_buttons_[index_of(ActionButton::spin)];
        case KnockoutClick::start_race: return action_buttons_[index_of(ActionButton::start_race)];
        case KnockoutClick::missing_content: return action_buttons_[index_of(ActionButton::missing_content)];
        case KnockoutClick::edit_save: return action_buttons_[index_of(ActionButton::edit_save)];
        case KnockoutClick::edit_cancel: return action_buttons_[index_of(ActionButton::edit_cancel)];
        case KnockoutClick::cash_out: return cashout_button_;
        case KnockoutClick::rules: return rules_button_;
        case KnockoutClick::next_stage_cheat: return cheat_buttons_[2];
    }
    return nullptr;
}

// An unknown key gives null, so callers have to test the result.
QPushButton* KnockoutScreen::cheat_button(std::string_view key) const {
    for (std::size_t i = 0; i < CHEAT_KEYS.size(); ++i) {
        if (CHEAT_KEYS[i] == key) return cheat_buttons_[i];
    }
    return nullptr;
}

QLabel* KnockoutScreen::comment_label() const { return gacha_->comment_label(); }

std::vector<ActionButton> KnockoutScreen::shown_action_buttons() const {
    std::vector<ActionButton> shown;
    for (const ActionButton which : ACTION_BUTTONS) {
        // isHidden looks at the button's own flag, so the answer is right even while the screen is
        // not on display. The order is that of ACTION_BUTTONS, not of the view's packed list.
        if (!action_buttons_[index_of(which)]->isHidden()) shown.push_back(which);
    }
    return shown;
}

// --- geometry ---

void KnockoutScreen::place_overlay() {
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
    // it. The lower of the two panels counts.
    const int lower_edge = std::max(progress_panel_->geometry().bottom() + 1, transfer_panel_->geometry().bottom() + 1);
    const double top = gold_overlay_top(lower_edge, height());
    // The fraction is turned back into pixels with the same floor on the height that
    // gold_overlay_top used. With an edge at 150 and a height of 1000 the fraction 0.156 gives y =
    // 156, and the overlay covers the remaining 844 rows.
    const int y = static_cast<int>(std::lround(top * std::max(1, height())));
    const QRect where(0, y, width(), std::max(1, height() - y));
    if (overlay_->geometry() != where) overlay_->setGeometry(where);
}

// Button and label are both children of transfer_panel_, so their rectangles share one coordinate
// system and need no mapping.
void KnockoutScreen::place_required_hint() {
    const QRect button = gold_button_->geometry();
    const QSize size = gold_required_->sizeHint();
    const int width = std::min(size.width(), transfer_panel_->width());
    // For an even width QRect::center() rounds down, and the added 1 makes up for it: a button
    // from 20 to 409 has centre 214, so a hint 100 wide starts at 165 and its middle falls on 215.
    // Vertically it starts two pixels below the button.
    const QRect where(button.center().x() - width / 2 + 1, button.bottom() + 1 + 2, width, size.height());
    if (gold_required_->geometry() != where) gold_required_->setGeometry(where);
    gold_required_->setVisible(!gold_required_->text().isEmpty());
}

void KnockoutScreen::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Makes the layout place the panels now rather than on a later event; otherwise place_overlay
    // would read the top row's rectangles from before the resize.
    if (layout()) layout()->activate();
    // A hidden overlay is skipped, as set_overlay places it when it is shown.
    if (overlay_->isVisible()) place_overlay();
}

bool KnockoutScreen::eventFilter(QObject* watched, QEvent* event) {
    // Qt updates a widget's geometry before it delivers these events, so the placing methods
    // already read the new rectangles.
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (moved && watched == gold_button_) place_required_hint();
    // The watched widget is compared before overlay_ is touched. That matters during construction:
    // the gold button's filter is installed before the overlay exists.
    if (moved && (watched == progress_panel_ || watched == transfer_panel_) && overlay_->isVisible()) place_overlay();
    // The event is only observed and goes on to the base class, so the watched widgets still
    // handle their own moves and resizes.
    return QFrame::eventFilter(watched, event);
}

}  // namespace quelvar::ui::knockout
