/*
 * Builds the high-stakes screen as two weighted columns of panels and keeps it fitted to its size.
 * The constructor runs the build methods, which add their sections to a column and store the
 * widgets needed later in members. Clicks go out through the on_... callbacks, which are read at
 * the moment of the click and skipped while empty. On a resize a shown gold overlay is placed
 * again, and the bet row and the slot margins are worked out anew from the screen's width. The
 * overlay stands outside the column grid, so its geometry is set by hand.
 */
#include "ui/screens/high_stakes/high_stakes_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "config/constants.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/screens/high_stakes/history_table.h"
#include "ui/screens/high_stakes/object_names.h"
#include "ui/screens/high_stakes/progress_bar.h"
#include "ui/screens/high_stakes/screen_slot.h"
#include "ui/screens/high_stakes/widget_parts.h"
#include "ui/foundation/panel_title.h"
#include "ui/widgets/preview_slot.h"

namespace quelvar::ui::high_stakes {

namespace high_stakes_screen_detail {

// The same gap under every section, and round the two columns.
constexpr int SECTION_GAP = 8;
// The outer pad goes round the grid on all four sides. The inner pad counts once for each column,
// so the gap between the columns is 2 * 4 = 8 design pixels, as wide as the outer pad and the
// section gap.
constexpr int COLUMN_OUTER_PAD = 8;
constexpr int COLUMN_INNER_PAD = 4;

// The layout made here has to stay a QVBoxLayout: make_panel and build_bet_row fetch it with
// column->layout() and a static_cast, which does not check the type.
QWidget* make_column(QWidget* parent, std::string_view name) {
    auto* column = new QWidget(parent);
    column->setObjectName(qs(name));
    // The stretch alone shares the width, whatever the sections ask for.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::scale(SECTION_GAP));
    return column;
}

// A stretch of 0 leaves a panel at about the height it asks for; the panels given 1 (last result
// and history) take the height left over in their column. The panel is appended, so it stands
// below what the column already holds.
Panel* make_panel(QWidget* column, std::string_view name, int stretch) {
    auto* panel = new ui::Panel(column);
    panel->setObjectName(qs(name));
    static_cast<QVBoxLayout*>(column->layout())->addWidget(panel, stretch);
    return panel;
}

// Margins come in design pixels and are scaled here. The spacing is 0 in place of the style's
// default, so a gap between children has to be put in by the caller, through margins, addSpacing
// or setSpacing. The new layout installs itself on the widget, so a widget may be passed to vbox
// or hbox only once.
QVBoxLayout* vbox(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(theme::scale(left), theme::scale(top), theme::scale(right), theme::scale(bottom));
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* hbox(QWidget* widget, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(theme::scale(left), theme::scale(top), theme::scale(right), theme::scale(bottom));
    layout->setSpacing(0);
    return layout;
}

QLabel* titled(QWidget* panel, std::string_view name) {
    QLabel* title = make_panel_title(panel);
    title->setObjectName(qs(name));
    return title;
}

// The selector uses the strip's object name, so the background and the rounding reach the frame
// and not the labels and the button inside it; name and sheet have to change together. Both strips
// of the bet row share the name, so a search by name does not tell them apart.
QFrame* display_strip(QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("high_stakes_display_strip"));
    strip->setStyleSheet(QStringLiteral("QFrame#high_stakes_display_strip { background: %1; border-radius: %2; }")
                             .arg(QColor::fromString(qs(theme::DISPLAY_BG)).name(), px(theme::scale(6))));
    return strip;
}

// Keeps the hint under the gold-club button: its top centre 2 pixels below the middle of the
// button's lower edge, outside the panel's layout, so the button stays centred in its panel.
class HintUnderButton : public QObject {
public:
    // The button becomes the QObject parent, so this filter is deleted with it and the caller need
    // not keep a pointer.
    HintUnderButton(QWidget* button, QLabel* hint) : QObject(button), button_(button), hint_(hint) {
        button->installEventFilter(this);
        hint->installEventFilter(this);
    }
    // geometry() and move() both work in the parent's coordinates, so button and hint must have
    // the same parent. adjustSize comes first because no layout sizes the hint, and its width is
    // needed to centre it.
    void place() {
        hint_->adjustSize();
        const QRect b = button_->geometry();
        // QRect's center() and bottom() count whole pixels inside the rectangle, hence each + 1. A
        // button at x 20, y 50, 400 by 30, has center().x() 219 and bottom() 79, which gives a
        // middle of 220 and a lower edge of 80; a hint 100 wide then goes to x 170.
        hint_->move(b.center().x() + 1 - hint_->width() / 2, b.bottom() + 1 + theme::scale(2));
        hint_->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Moves and resizes of the hint itself are left out on purpose of the condition: place()
        // causes them, and answering them would call it again from within itself.
        if ((watched == button_ && (type == QEvent::Move || type == QEvent::Resize)) ||
            (watched == hint_ && type == QEvent::LayoutRequest))
            place();
        // The base class returns false, so the watched widget still receives its event; returning
        // true would keep the button from handling its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* button_;
    QLabel* hint_;
};

}  // namespace high_stakes_screen_detail

using namespace high_stakes_screen_detail;

HighStakesScreen::HighStakesScreen(QWidget* parent, Translator tr, bool with_dev_tools)
    : QFrame(parent), layer_cover_(*this, names::LAYER_TRANSITION_COVER) {
    setObjectName(qs(names::SCREEN));
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }")
                      .arg(qs(names::SCREEN), QColor::fromString(qs(theme::BG)).name()));
    auto* columns = new QGridLayout(this);
    columns->setContentsMargins(theme::scale(COLUMN_OUTER_PAD), theme::scale(COLUMN_OUTER_PAD),
                                theme::scale(COLUMN_OUTER_PAD), theme::scale(COLUMN_OUTER_PAD));
    columns->setHorizontalSpacing(2 * theme::scale(COLUMN_INNER_PAD));
    columns->setColumnStretch(0, MAIN_COLUMN_WEIGHT);
    columns->setColumnStretch(1, SIDE_COLUMN_WEIGHT);
    columns->setRowStretch(0, 1);
    main_panel_ = make_column(this, names::MAIN_PANEL);
    side_panel_ = make_column(this, names::SIDE_PANEL);
    columns->addWidget(main_panel_, 0, 0);
    columns->addWidget(side_panel_, 0, 1);

    // The order of these calls is the order from top to bottom: progress, slots, bet row and last
    // result in the main column, gold club and history in the side column. build_overlay comes
    // after them so that the overlay is stacked above both columns.
    build_progress(main_panel_, with_dev_tools);
    build_transfer(side_panel_);
    build_slots(main_panel_, tr);
    build_bet_row(main_panel_);
    build_last_result(main_panel_);
    build_history(side_panel_);
    build_overlay();
    // findChild returns null when no panel of that type and name exists, so this list has to be
    // filled after the build methods, and a panel's name must match the one it was built with.
    panels_ = {progress_panel_,
               transfer_panel_,
               findChild<ui::Panel*>(qs(names::STAKE_PANEL)),
               findChild<ui::Panel*>(qs(names::TARGET_PANEL)),
               findChild<ui::Panel*>(qs(names::GACHA_PANEL)),
               findChild<ui::Panel*>(qs(names::HISTORY_PANEL)),
               findChild<ui::Panel*>(qs(names::LAST_PANEL))};
    // A zero timer fires once the event loop runs, so texts set before then count in the size
    // hints. With this as its context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { configure_section_heights(); });
}

HighStakesScreen::~HighStakesScreen() = default;

void HighStakesScreen::build_progress(QWidget* column, bool with_dev_tools) {
    progress_panel_ = make_panel(column, names::PROGRESS_PANEL, 0);
    QVBoxLayout* content = vbox(progress_panel_, 3, 10, 3, 14);
    auto* meta = new QWidget(progress_panel_);
    QHBoxLayout* meta_row = hbox(meta, 12 + 12, 0, 12 + 12, 0);
    content->addWidget(meta);

    auto* balance = new QWidget(meta);
    QVBoxLayout* balance_column = vbox(balance);
    balance_caption_ = make_label(balance, names::BALANCE_CAPTION, theme::TEXT, theme::font_sm(), Qt::AlignLeft);
    balance_column->addWidget(balance_caption_);
    auto* balance_row = new QWidget(balance);
    QHBoxLayout* balance_line = hbox(balance_row);
    balance_label_ = make_label(balance_row, names::BALANCE_LABEL, theme::GREEN_HOVER, theme::font_2xl(true),
                                Qt::AlignLeft | Qt::AlignVCenter);
    recovery_label_ = make_label(balance_row, names::BALANCE_RECOVERY_LABEL, theme::MUTED_TEXT, theme::font_sm(),
                                 Qt::AlignLeft | Qt::AlignBottom);
    recovery_label_->setContentsMargins(theme::scale(8), 0, 0, theme::scale(7));
    balance_line->addWidget(balance_label_, 0, Qt::AlignBottom);
    balance_line->addWidget(recovery_label_, 0, Qt::AlignBottom);
    balance_line->addStretch(1);
    balance_column->addWidget(balance_row);
    meta_row->addWidget(balance);

    // Stretches on both sides hold the developer buttons between balance and goal. Without those
    // buttons this single stretch pushes the goal to the right edge.
    meta_row->addStretch(1);
    if (with_dev_tools) {
        auto* cheats = new QWidget(meta);
        cheats->setObjectName(qs(names::CHEAT_ROW));
        QHBoxLayout* cheat_line = hbox(cheats);
        // Runs only with developer tools on. Otherwise cheat_buttons_ is not filled here, and code
        // that walks it has to reckon with that.
        for (std::size_t i = 0; i < CHEAT_KEYS.size(); ++i) {
            const std::string key(CHEAT_KEYS[i]);
            // At least the design width, wider for a text that needs it ("reset HS").
            QPushButton* button = make_button(cheats, names::keyed(names::CHEAT_BUTTON_PREFIX, key), 0,
                                              CHEAT_BUTTON_HEIGHT, theme::font_sm(), QMargins(1, 0, 1, 0));
            button->setMinimumWidth(theme::scale(CHEAT_BUTTON_WIDTH + 2));
            // key is captured by copy because the loop's string is gone by the time of a click.
            // on_cheat_ is reached through this, so it can be set or replaced after the screen is
            // built. The stake and target buttons follow the same pattern.
            connect(button, &QPushButton::clicked, this, [this, key] {
                if (on_cheat_) on_cheat_(key);
            });
            cheat_line->addWidget(button);
            cheat_buttons_[i] = button;
        }
        meta_row->addWidget(cheats, 0, Qt::AlignCenter);
        meta_row->addStretch(1);
    }

    auto* goal = new QWidget(meta);
    QVBoxLayout* goal_column = vbox(goal);
    goal_caption_ = make_label(goal, names::GOAL_CAPTION, theme::TEXT, theme::font_sm(), Qt::AlignRight);
    goal_label_ = make_label(goal, names::GOAL_LABEL, theme::MUTED_TEXT, theme::font_2xl(true), Qt::AlignRight);
    goal_column->addWidget(goal_caption_);
    goal_column->addWidget(goal_label_);
    meta_row->addWidget(goal);

    progress_bar_ = new ProgressBar(progress_panel_);
    auto* bar_row = new QWidget(progress_panel_);
    QHBoxLayout* bar_line = hbox(bar_row);
    // The bar is drawn in its own pixels: its paddings are not scaled.
    bar_line->setContentsMargins(12, progress_scale(6), 12, 0);
    bar_line->addWidget(progress_bar_);
    content->addWidget(bar_row);
}

void HighStakesScreen::build_transfer(QWidget* column) {
    transfer_panel_ = make_panel(column, names::TRANSFER_PANEL, 0);
    QVBoxLayout* layout = vbox(transfer_panel_, 20, 0, 20, 0);
    gold_button_ = make_button(transfer_panel_, names::GOLD_BUTTON, 0, GOLD_BUTTON_HEIGHT, theme::font_sm(true));
    // The button fills the width between the panel's side margins of 20 but keeps its height, so
    // extra panel height goes to the stretches around it.
    gold_button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(gold_button_, &QPushButton::clicked, this, [this] {
        if (on_gold_club_) on_gold_club_();
    });
    // Equal stretches above and below keep the button in the middle of whatever height
    // configure_section_heights gives the panel.
    layout->addStretch(1);
    layout->addWidget(gold_button_);
    layout->addStretch(1);
    gold_hint_ = make_label(transfer_panel_, names::GOLD_REQUIRED_LABEL, theme::MUTED_TEXT,
                            theme::font(11), Qt::AlignHCenter | Qt::AlignTop);
    new HintUnderButton(gold_button_, gold_hint_);
}

void HighStakesScreen::build_slots(QWidget* column, const Translator& tr) {
    ui::Panel* panel = make_panel(column, names::GACHA_PANEL, 0);
    QVBoxLayout* layout = vbox(panel);
    gacha_title_ = titled(panel, names::GACHA_TITLE);
    layout->addWidget(gacha_title_);
    auto* body = new QWidget(panel);
    QVBoxLayout* body_column = vbox(body, 12, 4, 12, 12);
    // Kept because fit_to_width narrows this layout's side margins by the square of the fit: at
    // scale 1 and a fit of 0.8 the 12 becomes 12 * 0.64 = 7.68, so 8, where the plain fit would
    // give 10.
    slot_body_ = body_column;
    layout->addWidget(body);

    auto* row = new QWidget(body);
    // A slot's place in PREVIEW_SLOT_ORDER is also its index in slots_, so slots_ needs room for
    // every name in that order. The handler passes slot, flag and selection on unchanged.
    for (std::size_t i = 0; i < config::PREVIEW_SLOT_ORDER.size(); ++i) {
        const std::string name(config::PREVIEW_SLOT_ORDER[i]);
        slots_[i] = make_screen_slot(row, static_cast<int>(i), name, tr,
                                                            [this](const std::string& slot, const std::string& flag,
                                                                   bool selected) {
                                                                if (on_exclusion_toggle_)
                                                                    on_exclusion_toggle_(slot, flag, selected);
                                                            });
    }
    body_column->addWidget(row, 0, Qt::AlignHCenter);

    comment_ = make_label(body, names::COMMENT_LABEL, theme::TEXT, theme::font_sm(), Qt::AlignCenter);
    comment_->setWordWrap(true);
    comment_->setMaximumWidth(theme::scale(COMMENT_WRAP));
    comment_->setContentsMargins(0, theme::scale(6), 0, theme::scale(6));
    // Centred, and as wide as the wrap width allows, so its lines break at that width.
    auto* comment_row = new QWidget(body);
    QHBoxLayout* comment_line = hbox(comment_row, 8, 0, 8, 0);
    comment_line->addStretch(1);
    // At 1000 to 1 the label takes nearly all the width first. Once it has reached its maximum
    // width, the two equal stretches share the rest and so centre it.
    comment_line->addWidget(comment_, 1000);
    comment_line->addStretch(1);
    body_column->addWidget(comment_row);

    gacha_buttons_ = new QWidget(body);
    gacha_buttons_->setObjectName(qs(names::GACHA_BUTTONS));
    QHBoxLayout* buttons = hbox(gacha_buttons_);
    // Holds the row at exactly the size its layout asks for. Hidden buttons take no room in that
    // size, so the row shrinks with them and the visible buttons stay centred in the body.
    buttons->setSizeConstraint(QLayout::SetFixedSize);
    spin_ = make_button(gacha_buttons_, names::SPIN_BUTTON, ACTION_BUTTON_WIDTH, ACTION_BUTTON_HEIGHT, theme::font_sm(),
                        QMargins(0, 0, 12, 0));
    start_ = make_button(gacha_buttons_, names::START_BUTTON, ACTION_BUTTON_WIDTH, ACTION_BUTTON_HEIGHT,
                         theme::font_sm());
    warn_ = create_missing_content_warn_button(gacha_buttons_, [this] {
        if (on_missing_content_) on_missing_content_();
    });
    warn_->setObjectName(qs(names::MISSING_CONTENT_BUTTON));
    // The margin is taken out of the button's own box, so the line below widens the fixed size by
    // the same scaled 8: at scale 1 a button 36 wide becomes 44, and its visible part stays 36.
    // The rule is appended to the sheet the button came with instead of replacing it.
    warn_->setStyleSheet(warn_->styleSheet() + QStringLiteral("QPushButton { margin-left: %1; }").arg(px(theme::scale(8))));
    warn_->setFixedSize(warn_->width() + theme::scale(8), warn_->height());
    save_ = make_button(gacha_buttons_, names::EDIT_SAVE_BUTTON, EDIT_BUTTON_WIDTH, ACTION_BUTTON_HEIGHT,
                        theme::font_sm(), QMargins(0, 0, 12, 0));
    cancel_ = make_button(gacha_buttons_, names::EDIT_CANCEL_BUTTON, EDIT_BUTTON_WIDTH, ACTION_BUTTON_HEIGHT,
                          theme::font_sm());
    apply_button_view(save_, ButtonView{{}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), "white"});
    apply_button_view(cancel_, ButtonView{{}, true, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                                          std::string(theme::TEXT)});
    // Holds the addresses of the callback members, not copies, so a handler assigned after the
    // build is the one a click calls. The addresses are good for as long as the screen lives, and
    // this as the connection's context ties the connections to that same life.
    const std::array<std::pair<QPushButton*, Callback*>, 4> wired = {
        {{spin_, &on_spin_}, {start_, &on_start_}, {save_, &on_edit_save_}, {cancel_, &on_edit_cancel_}}};
    for (const auto& [button, target] : wired) {
        // A structured binding cannot be captured by every compiler we build with: name it.
        Callback* callback = target;
        connect(button, &QPushButton::clicked, this, [callback] {
            if (*callback) (*callback)();
        });
    }
    // layout_order_ lists the buttons in the order they are put into the row. All five go into the
    // layout here, while only spin and start begin visible. The loop has to come after the five
    // buttons are made.
    layout_order_ = {ActionButton::spin, ActionButton::start, ActionButton::missing_content, ActionButton::edit_save,
                     ActionButton::edit_cancel};
    for (const ActionButton which : layout_order_) {
        buttons->addWidget(action_button(which), 0, Qt::AlignVCenter);
        action_button(which)->setVisible(which == ActionButton::spin || which == ActionButton::start);
    }
    body_column->addSpacing(theme::scale(6));
    body_column->addWidget(gacha_buttons_, 0, Qt::AlignHCenter);
    body_column->addSpacing(theme::scale(12));
}

void HighStakesScreen::build_bet_row(QWidget* column) {
    auto* bet = new QWidget(column);
    QHBoxLayout* row = hbox(bet);
    row->setSpacing(theme::scale(SECTION_GAP));
    static_cast<QVBoxLayout*>(column->layout())->addWidget(bet);

    // Stake panel: title, two rows of step buttons hugging the centre line, the display strip.
    auto* stake = new ui::Panel(bet);
    stake->setObjectName(qs(names::STAKE_PANEL));
    row->addWidget(stake, 1);
    QVBoxLayout* stake_column = vbox(stake);
    stake_title_ = titled(stake, names::STAKE_TITLE);
    stake_column->addWidget(stake_title_);
    auto* steps = new QWidget(stake);
    auto* step_grid = new QGridLayout(steps);
    // Kept, like cell_grid_ and the two strip lines, so that fit_to_width can change spacing and
    // margins after the build.
    step_grid_ = step_grid;
    // The cells hug the centre line; what is left outside them is the outer margin.
    step_grid->setContentsMargins(0, theme::scale(5), 0, 0);
    step_grid->setColumnStretch(0, 1);
    step_grid->setColumnStretch(1, 1);
    // Two half pads make the middle gap, 2 * 28 = 56. In a panel 530 wide at scale 1 the buttons
    // then leave 530 - 360 - 56 = 114, so 57 on either side, within a pixel of the strip's side
    // margins of 56 below.
    step_grid->setHorizontalSpacing(2 * theme::scale(STAKE_PAD_HALF));
    step_grid->setVerticalSpacing(theme::scale(10));
    for (std::size_t i = 0; i < STAKE_STEP_KEYS.size(); ++i) {
        const std::string key(STAKE_STEP_KEYS[i]);
        QPushButton* button = make_button(steps, names::keyed(names::STAKE_BUTTON_PREFIX, key), STAKE_BUTTON_WIDTH,
                                          BET_BUTTON_HEIGHT, theme::font_sm());
        if (key == "max") apply_button_view(button, ButtonView{{}, true, std::string(theme::BTN_RED),
                                                               std::string(theme::BTN_RED_HOVER), "white"});
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (on_stake_step_) on_stake_step_(key);
        });
        // Keys fill the grid row by row: index 2, "1000", goes to row 1, column 0. The left column
        // is aligned right and the right column left, which pulls both towards the middle.
        const int col = static_cast<int>(i % 2);
        step_grid->addWidget(button, static_cast<int>(i / 2), col, col == 0 ? Qt::AlignRight : Qt::AlignLeft);
        stake_buttons_[i] = button;
    }
    stake_column->addWidget(steps);
    QFrame* stake_strip = display_strip(stake);
    QHBoxLayout* stake_line = hbox(stake_strip);
    stake_value_ = make_label(stake_strip, names::STAKE_VALUE, theme::TEXT, theme::font(20, true), Qt::AlignCenter);
    stake_value_->setContentsMargins(0, theme::scale(7), 0, theme::scale(7));
    clear_ = make_button(stake_strip, names::CLEAR_BUTTON, CLEAR_BUTTON_WIDTH, CLEAR_BUTTON_HEIGHT, theme::font_sm(),
                         QMargins(8, 0, 8, 0));
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (on_clear_stake_) on_clear_stake_();
    });
    // The value takes all the width the clear button leaves, so its text is centred in that part
    // and not in the whole strip.
    stake_line->addWidget(stake_value_, 1);
    stake_line->addWidget(clear_, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* stake_strip_row = new QWidget(stake);
    stake_strip_line_ = hbox(stake_strip_row, STAKE_PAD_FULL, 8, STAKE_PAD_FULL, 10);
    stake_strip_line_->addWidget(stake_strip);
    stake_column->addWidget(stake_strip_row);
    stake_column->addStretch(1);

    // Target panel: title, two rows of target cells (button and multiplier), the strip.
    auto* target = new ui::Panel(bet);
    target->setObjectName(qs(names::TARGET_PANEL));
    row->addWidget(target, 1);
    QVBoxLayout* target_column = vbox(target);
    target_title_ = titled(target, names::TARGET_TITLE);
    target_column->addWidget(target_title_);
    auto* cells = new QWidget(target);
    auto* cell_grid = new QGridLayout(cells);
    cell_grid_ = cell_grid;
    cell_grid->setContentsMargins(0, theme::scale(5), 0, 0);
    cell_grid->setColumnStretch(0, 1);
    cell_grid->setColumnStretch(1, 1);
    // Here the gap is 2 * 24 = 48. A cell is 150 + 6 + 38 = 194 wide, so a panel of 530 at scale 1
    // keeps 530 - 388 - 48 = 94, or 47 on either side, against strip margins of 48.
    cell_grid->setHorizontalSpacing(2 * theme::scale(TARGET_PAD_HALF));
    cell_grid->setVerticalSpacing(theme::scale(10));
    for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        const std::string key(TARGET_KEYS[i]);
        auto* cell = new QWidget(cells);
        QHBoxLayout* cell_line = hbox(cell);
        QPushButton* button = make_button(cell, names::keyed(names::TARGET_BUTTON_PREFIX, key), TARGET_BUTTON_WIDTH,
                                          BET_BUTTON_HEIGHT, theme::font_sm());
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (on_target_) on_target_(key);
        });
        QLabel* multiplier = make_label(cell, names::keyed(names::TARGET_MULTIPLIER_PREFIX, key), theme::MUTED_TEXT,
                                        theme::font(11, true), Qt::AlignCenter);
        // The fixed width keeps the buttons in line whatever the multiplier's text. fit_to_width
        // narrows the button alone; this label and the gap before it keep their scaled size.
        multiplier->setFixedWidth(theme::scale(TARGET_MULTIPLIER_WIDTH));
        cell_line->addWidget(button);
        cell_line->addSpacing(theme::scale(TARGET_MULTIPLIER_GAP));
        cell_line->addWidget(multiplier);
        const int col = static_cast<int>(i % 2);
        cell_grid->addWidget(cell, static_cast<int>(i / 2), col, col == 0 ? Qt::AlignRight : Qt::AlignLeft);
        target_buttons_[i] = button;
        multipliers_[i] = multiplier;
    }
    target_column->addWidget(cells);
    QFrame* target_strip = display_strip(target);
    QHBoxLayout* target_line = hbox(target_strip);
    win_prefix_ = make_label(target_strip, names::TARGET_WIN_PREFIX, theme::MUTED_TEXT, theme::font(12, true),
                             Qt::AlignLeft | Qt::AlignVCenter);
    win_prefix_->setContentsMargins(theme::scale(10), theme::scale(7), theme::scale(8), theme::scale(7));
    win_value_ = make_label(target_strip, names::TARGET_WIN_VALUE, theme::TEXT, theme::font(20, true),
                            Qt::AlignRight | Qt::AlignVCenter);
    win_value_->setContentsMargins(theme::scale(8), theme::scale(7), theme::scale(46), theme::scale(7));
    target_line->addWidget(win_prefix_);
    target_line->addWidget(win_value_, 1);
    auto* target_strip_row = new QWidget(target);
    target_strip_line_ = hbox(target_strip_row, TARGET_PAD_FULL, 8, TARGET_PAD_FULL, 10);
    target_strip_line_->addWidget(target_strip);
    target_column->addWidget(target_strip_row);
    target_column->addStretch(1);
}

void HighStakesScreen::build_last_result(QWidget* column) {
    ui::Panel* panel = make_panel(column, names::LAST_PANEL, 1);
    QVBoxLayout* layout = vbox(panel);
    last_title_ = titled(panel, names::LAST_TITLE);
    layout->addWidget(last_title_);
    auto* body = new QWidget(panel);
    auto* cell = new QGridLayout(body);
    cell->setContentsMargins(theme::scale(12), theme::scale(4), theme::scale(12), theme::scale(12));
    layout->addWidget(body, 1);
    last_empty_ = make_label(body, names::LAST_EMPTY, theme::SUBTLE_TEXT, theme::font_sm(), Qt::AlignCenter);
    // The empty text and the cards share grid cell 0, 0, so either can take the other's place
    // without moving anything. They would overlap if both were visible; the text is the one shown
    // at first.
    cell->addWidget(last_empty_, 0, 0, Qt::AlignCenter);
    last_stats_ = new QWidget(body);
    last_stats_->setObjectName(qs(names::LAST_STATS));
    QHBoxLayout* cards = hbox(last_stats_);
    cards->setSpacing(2 * theme::scale(4));
    for (std::size_t i = 0; i < LAST_RESULT_KEYS.size(); ++i) {
        const std::string key(LAST_RESULT_KEYS[i]);
        auto* card = new ui::Panel(last_stats_, PanelRole::Card);
        card->setFixedSize(theme::scale(LAST_CARD_WIDTH), theme::scale(LAST_CARD_HEIGHT));
        QVBoxLayout* card_column = vbox(card, 4, 14, 4, 12);
        last_captions_[i] = make_label(card, names::keyed(names::LAST_CAPTION_PREFIX, key), theme::MUTED_TEXT,
                                       theme::font(11, true), Qt::AlignCenter);
        last_values_[i] = make_label(card, names::keyed(names::LAST_VALUE_PREFIX, key), theme::TEXT,
                                     theme::font(key == "finished" ? 18 : 15, true), Qt::AlignCenter);
        // The height of a wrapping label depends on its width. The fixed width makes lines break
        // at the same place in each card, and the card's own fixed size does not grow with a
        // longer text.
        last_values_[i]->setWordWrap(true);
        last_values_[i]->setFixedWidth(theme::scale(LAST_VALUE_WRAP));
        card_column->addWidget(last_captions_[i]);
        card_column->addSpacing(theme::scale(8));
        card_column->addWidget(last_values_[i], 1, Qt::AlignHCenter);
        cards->addWidget(card);
    }
    cell->addWidget(last_stats_, 0, 0, Qt::AlignCenter);
    last_stats_->hide();
}

void HighStakesScreen::build_history(QWidget* column) {
    ui::Panel* panel = make_panel(column, names::HISTORY_PANEL, 1);
    QVBoxLayout* layout = vbox(panel);
    history_title_ = titled(panel, names::HISTORY_TITLE);
    layout->addWidget(history_title_);
    auto* body = new QWidget(panel);
    QVBoxLayout* body_column = vbox(body, 12, 2, 12, 12);
    layout->addWidget(body, 1);
    // The table starts hidden and so takes no room, which leaves the empty text at the top of the
    // body. The stretch after both takes spare height, so neither is pushed down to the middle.
    history_ = new HistoryTable(body);
    history_->hide();
    body_column->addWidget(history_);
    history_empty_ = make_label(body, names::HISTORY_EMPTY, theme::SUBTLE_TEXT, theme::font_sm(), Qt::AlignHCenter);
    body_column->addWidget(history_empty_);
    body_column->addStretch(1);
}

void HighStakesScreen::build_overlay() {
    // A child of the screen that is not added to its grid, so no layout gives it a place: its
    // geometry comes from place_overlay, and it starts hidden.
    overlay_ = new QFrame(this);
    overlay_->setObjectName(qs(names::GOLD_OVERLAY));
    // It paints its whole background: what lies under it is not seen.
    main_window::fill_background(*overlay_, theme::GOLD_OVERLAY_BG);
    QVBoxLayout* layout = vbox(overlay_);
    overlay_label_ = make_label(overlay_, names::GOLD_OVERLAY_LABEL, theme::GOLD_OVERLAY_TEXT, theme::font(16, true),
                                Qt::AlignCenter);
    overlay_label_->setWordWrap(true);
    overlay_label_->setMaximumWidth(theme::scale(OVERLAY_WRAP));
    layout->addWidget(overlay_label_, 0, Qt::AlignCenter);
    overlay_->hide();
}

// The hints depend on the texts in place at the time of the call. With hints of 120 and 90 both
// panels get a minimum of 120. If neither hint is above 0 there is nothing to go by, and the
// minimums stay as they are.
void HighStakesScreen::configure_section_heights() {
    // Both top rows as tall as the taller of the two panels: the progress section and the gold
    // club line up whatever their texts ask for.
    const int wanted = std::max(progress_panel_->sizeHint().height(), transfer_panel_->sizeHint().height());
    if (wanted <= 0) return;
    for (ui::Panel* panel : {progress_panel_, transfer_panel_}) {
        if (panel->minimumHeight() != wanted) panel->setMinimumHeight(wanted);
    }
}

QWidget* HighStakesScreen::show_layer_transition_cover(std::string_view colour) { return layer_cover_.show(colour); }
void HighStakesScreen::hide_layer_transition_cover() { layer_cover_.hide(); }
QWidget* HighStakesScreen::layer_transition_cover() const { return layer_cover_.widget(); }

// overlay_top_ is a fraction of the height, not a pixel position, so the overlay follows a resize:
// at 0.25 and a height of 800 it starts at 200 and is 600 tall. The cast rounds the top down, and
// a height of at least 1 holds even on a screen with no height yet.
void HighStakesScreen::place_overlay() {
    const int h = height();
    const int top = static_cast<int>(overlay_top_ * h);
    overlay_->setGeometry(0, top, width(), std::max(1, h - top));
}

// isHidden() asks for the overlay's own flag and not whether it is on the display, so an overlay
// that was switched on is placed again even while the screen itself is not shown; isVisible()
// would miss that case.
void HighStakesScreen::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The overlay keeps the share of the height it was placed with, as the cover keeps the
    // whole screen.
    if (!overlay_->isHidden()) place_overlay();
    fit_to_width();
}

void HighStakesScreen::fit_to_width() {
    // The column weights serve as design widths as well: their scaled sum is the screen width from
    // which everything keeps its full size.
    const double fit = bet_row_fit(width(), theme::scale(MAIN_COLUMN_WEIGHT + SIDE_COLUMN_WEIGHT));
    // Equality of doubles is enough here: the same width and scale give the same result, and every
    // screen that is wide enough gives exactly 1.0. A change of height alone therefore ends here
    // without touching the layouts.
    if (fit == fit_) return;
    fit_ = fit;
    // Lengths are taken from the design sizes on each call, not from the current widths, so
    // rounding does not add up over many resizes. At scale 1 and a fit of 0.75 a stake button goes
    // from 180 to 135 and its half pad from 28 to 21.
    const auto sized = [fit](int design) { return fitted(theme::scale(design), fit); };
    for (QPushButton* button : stake_buttons_) button->setFixedWidth(sized(STAKE_BUTTON_WIDTH));
    for (QPushButton* button : target_buttons_) button->setFixedWidth(sized(TARGET_BUTTON_WIDTH));
    step_grid_->setHorizontalSpacing(2 * sized(STAKE_PAD_HALF));
    cell_grid_->setHorizontalSpacing(2 * sized(TARGET_PAD_HALF));
    // Takes a side already in final pixels. Top and bottom are read back from the layout, so the
    // heights set during the build stay as they were.
    const auto sides = [](QLayout* layout, int side) {
        const QMargins now = layout->contentsMargins();
        layout->setContentsMargins(side, now.top(), side, now.bottom());
    };
    sides(stake_strip_line_, sized(STAKE_PAD_FULL));
    sides(target_strip_line_, sized(TARGET_PAD_FULL));
    // The four cards keep their size: the margins round them give way first.
    sides(slot_body_, fitted(theme::scale(12), fit * fit));
}

}  // namespace quelvar::ui::high_stakes
