/*
 * Builds the panel's widgets once in the constructor and afterwards only changes their texts,
 * states and visible page. Values come in through the setters, which hand them to compare-first
 * helpers or to the canvas and pass back whether something changed. Clicks and menu choices go out
 * through stored callbacks, which are looked up when the signal arrives, so they can be set or
 * replaced after construction. The card setters and the label getters share the maps filled while
 * the cards are built, and the header strip takes its columns from the same configured list and
 * boundary function as the geometry code.
 */
#include "ui/screens/tournament/status_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "config/tournament_standings.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/option_menu_look.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/screens/tournament/standings_geometry.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::tournament {

namespace {

// Unscaled logical pixels.
constexpr int CARD_COLUMN_PAD = 5;
constexpr int CARD_VALUE_WRAP = 118;
constexpr int HEADER_HEIGHT = 28;
constexpr int HEADER_LABEL_PAD = 4;
constexpr int PLAYER_MENU_WIDTH = 140;
constexpr int RESET_BUTTON_WIDTH = 120;
constexpr int DEV_BUTTON_WIDTH = 150;
constexpr int BUTTON_HEIGHT = 28;

int s(int value) { return theme::scale(value); }
QString name_with(std::string_view prefix, std::string_view key) { return qs(prefix) + qs(key); }
QString colour_sheet(std::string_view token) {
    return QStringLiteral("color: %1; background: transparent;").arg(theme_color(token).name());
}
// The UI family at `size` logical pixels, scaled.
QFont pixel_font(int size, bool bold) { return to_qfont({theme::font_family(), -s(size), bold}); }

// Plain text format makes Qt show a text holding markup characters literally instead of reading it
// as rich text.
QLabel* plain_label(QWidget* parent, const QString& name, const QFont& font, std::string_view colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(colour_sheet(colour));
    return label;
}

// A transparent button whose text takes `colour`, muted while it is disabled.
QPushButton* text_button(QWidget* parent, std::string_view name, std::string_view colour, int width) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setFixedSize(s(width), s(BUTTON_HEIGHT));
    button->setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: %4; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { background: transparent; color: %3; }")
            .arg(theme_color(colour).name(), theme_color(theme::PANEL_ALT).name(),
                 theme_color(theme::MUTED_TEXT).name(), px(s(theme::PANEL_RADIUS))));
    return button;
}

// Each helper call stands left of the "or", so it runs even when an earlier text has changed; the
// other way round, the first change would stop the rest from being written. The lookups throw for
// an absent key, so both maps must hold all four card keys, which build_cards sees to.
bool set_card_texts(const std::map<std::string, QLabel*, std::less<>>& labels, const ResultCardTexts& texts) {
    bool changed = set_text_if_changed(labels.at("stage"), qs(texts.stage));
    changed = set_text_if_changed(labels.at("score"), qs(texts.score)) || changed;
    changed = set_text_if_changed(labels.at("time"), qs(texts.time)) || changed;
    changed = set_text_if_changed(labels.at("restarts"), qs(texts.restarts)) || changed;
    return changed;
}

// The maps compare with std::less<>, so a string_view is looked up directly, without building a
// std::string for it.
template <class Map>
QLabel* find_label(const Map& labels, std::string_view key) {
    const auto it = labels.find(key);
    return it == labels.end() ? nullptr : it->second;
}

}  // namespace

// ---------------------------------------------------------------- the header strip

StandingsHeader::StandingsHeader(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::STANDINGS_HEADER));
    setFixedHeight(s(HEADER_HEIGHT));
    // The width hint is ignored, so the strip takes the width its layout gives it and never asks
    // for more on account of its titles.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (const config::StandingsColumn& column : config::TOURNAMENT_STANDINGS_VISIBLE) {
        QLabel* label = plain_label(this, name_with(names::STANDINGS_HEADER_PREFIX, column.key), pixel_font(11, true),
                                    theme::TEXT);
        label->setAlignment(Qt::AlignVCenter | (column.left_aligned ? Qt::AlignLeft : Qt::AlignHCenter));
        labels_.emplace(std::string(column.key), label);
    }
    // Gives the labels a first position at the width the widget has now; later widths arrive
    // through resizeEvent.
    place_labels();
}

QLabel* StandingsHeader::label(std::string_view key) const { return find_label(labels_, key); }

void StandingsHeader::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    place_labels();
}

// The labels are in no layout, so this is the only place that positions them. There is one
// boundary more than there are columns, which is why reading bounds[i + 1] is valid for the last
// column too.
void StandingsHeader::place_labels() {
    const std::vector<int> bounds = standings_column_boundaries(width());
    const int pad = s(HEADER_LABEL_PAD);
    const auto& columns = config::TOURNAMENT_STANDINGS_VISIBLE;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        QLabel* label = labels_.at(std::string(columns[i].key));
        // With a pad of 4, a column from 100 to 160 gets a label at 104 that is 52 wide. A column
        // narrower than its two pads would come out at zero or less, so the width is held at 1.
        label->setGeometry(bounds[i] + pad, 0, std::max(1, bounds[i + 1] - bounds[i] - 2 * pad), height());
    }
}

void StandingsHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, 0, width(), height(), s(theme::RADIUS_SM), theme_color(theme::PANEL_ALT), Qt::NoPen);
}

// ---------------------------------------------------------------- the panel

StatusPanel::StatusPanel(bool with_dev_button, QWidget* parent) : Panel(parent, PanelRole::Panel) {
    setObjectName(qs(names::STATUS_PANEL));
    // Must exist before the build steps: build_title_row and build_buttons fetch it through
    // layout() and cast it to QVBoxLayout. The order of the steps is also the order from top to
    // bottom: title row, stack, buttons.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    build_title_row();
    // Created before build_cards and build_standings, which use it as the parent of their pages
    // and add the pages to it.
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(qs(names::STATUS_STACK));
    column->addWidget(stack_, 1);
    build_cards();
    build_standings();
    // A stacked widget makes the first page added to it current, which here is the cards page, so
    // the standings have to be raised explicitly.
    stack_->setCurrentWidget(standings_);
    build_buttons(with_dev_button);
}

void StatusPanel::build_title_row() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(s(12), s(9), s(12), s(2));
    layout->setSpacing(s(theme::PAD_SM));
    title_ = plain_label(row, qs(names::RESULT_TITLE), to_qfont(theme::font_xs(true)), theme::MUTED_TEXT);
    layout->addWidget(title_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    player_menu_ = new Dropdown(row);
    player_menu_->setObjectName(qs(names::COOP_PLAYER_MENU));
    player_menu_->setFont(to_qfont(theme::font_sm()));
    apply_option_menu_look(*player_menu_);
    // The size hint is read after the font and the look are applied, so a menu that needs more
    // than the common button height gets it.
    player_menu_->setFixedSize(s(PLAYER_MENU_WIDTH), std::max(s(BUTTON_HEIGHT), player_menu_->sizeHint().height()));
    player_menu_->hide();
    // textActivated fires only when the user picks an entry, not when code changes the index, so
    // set_player_menu cannot call back into the owner. With no callback set, the choice is
    // dropped.
    connect(player_menu_, &QComboBox::textActivated, this, [this](const QString& text) {
        if (on_player_) on_player_(text.toStdString());
    });
    layout->addWidget(player_menu_, 0, Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(row);
}

void StatusPanel::build_cards() {
    cards_page_ = new QWidget(stack_);
    auto* page = new QVBoxLayout(cards_page_);
    page->setContentsMargins(0, s(12), 0, 0);
    page->setSpacing(0);
    cards_ = new QWidget(cards_page_);
    cards_->setObjectName(qs(names::RESULT_CARDS));
    cards_->setFixedSize(s(config::TOURNAMENT_RESULT_CARDS_WIDTH), s(config::TOURNAMENT_RESULT_CARD_HEIGHT));
    auto* row = new QHBoxLayout(cards_);
    row->setContentsMargins(s(CARD_COLUMN_PAD), 0, s(CARD_COLUMN_PAD), 0);
    // Two pads between neighbouring cards and one at each outer edge, as if each card had a pad of
    // its own on both sides: unscaled, 10 between and 5 outside.
    row->setSpacing(2 * s(CARD_COLUMN_PAD));
    struct CardLook {
        int size;
        std::string_view colour;
    };
    // Needs an entry for each key in RESULT_CARD_KEYS, since at() below throws for one that is
    // absent. A new card therefore needs a look here as well as a line in set_card_texts.
    const std::map<std::string_view, CardLook> looks = {
        {"stage", {16, theme::TEXT}}, {"score", {40, theme::ACCENT}}, {"time", {20, theme::TEXT}},
        {"restarts", {20, theme::TEXT}}};
    for (const std::string_view key : RESULT_CARD_KEYS) {
        auto* card = new Panel(cards_, PanelRole::Card);
        card->setObjectName(name_with(names::RESULT_CARD_PREFIX, key));
        // Size hints are ignored and the cards are added with equal stretch, so they share the row
        // evenly and a long value cannot widen its card at the others' cost.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, s(12), 0, s(10));
        inside->setSpacing(s(6));
        QLabel* caption =
            plain_label(card, name_with(names::RESULT_CAPTION_PREFIX, key), pixel_font(11, true), theme::MUTED_TEXT);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        inside->addWidget(caption, 0, Qt::AlignHCenter);
        const CardLook& look = looks.at(key);
        QLabel* value =
            plain_label(card, name_with(names::RESULT_VALUE_PREFIX, key), pixel_font(look.size, true), look.colour);
        value->setAlignment(Qt::AlignCenter);
        // A value too long for one line wraps within the maximum width set below instead of
        // running on.
        value->setWordWrap(true);
        value->setMaximumWidth(s(CARD_VALUE_WRAP));
        inside->addWidget(value, 1, Qt::AlignHCenter);
        // The maps only refer to the labels; the cards own them as Qt children.
        captions_.emplace(std::string(key), caption);
        values_.emplace(std::string(key), value);
        row->addWidget(card, 1);
    }
    page->addWidget(cards_, 0, Qt::AlignHCenter | Qt::AlignTop);
    page->addStretch(1);
    stack_->addWidget(cards_page_);
}

void StatusPanel::build_standings() {
    standings_ = new QWidget(stack_);
    standings_->setObjectName(qs(names::STANDINGS_TABLE));
    auto* table = new QVBoxLayout(standings_);
    table->setContentsMargins(s(12), s(8), s(12), 0);
    table->setSpacing(0);
    header_ = new StandingsHeader(standings_);
    table->addWidget(header_);
    table->addSpacing(s(4));
    canvas_ = new StandingsCanvas(standings_);
    canvas_->setObjectName(qs(names::STANDINGS_CANVAS));
    table->addWidget(canvas_);
    // Takes the spare height, so the canvas stays directly under the header however few rows it
    // has.
    table->addStretch(1);
    stack_->addWidget(standings_);
}

void StatusPanel::build_buttons(bool with_dev_button) {
    auto* row = new QWidget(this);
    row->setObjectName(qs(names::STATUS_BUTTONS));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(s(12), s(8), s(12), s(12));
    grid->setSpacing(0);
    // Three columns of equal stretch keep the reset button in the middle one whether or not the
    // developer button occupies the left one.
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    reset_ = text_button(row, names::RESET_BUTTON, theme::DANGER_TEXT, RESET_BUTTON_WIDTH);
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (on_reset_) on_reset_();
    });
    grid->addWidget(reset_, 0, 1, Qt::AlignCenter);
    // Without the button dev_ stays null, which is what set_dev_button tests and dev_button
    // returns.
    if (with_dev_button) {
        dev_ = text_button(row, names::FAKE_RESULT_BUTTON, theme::LINK_TEXT, DEV_BUTTON_WIDTH);
        connect(dev_, &QPushButton::clicked, this, [this] {
            if (on_dev_result_) on_dev_result_();
        });
        grid->addWidget(dev_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
}

bool StatusPanel::set_title(const std::string& text) { return set_text_if_changed(title_, qs(text)); }

bool StatusPanel::set_card_captions(const ResultCardTexts& captions) { return set_card_texts(captions_, captions); }

bool StatusPanel::set_card_values(const ResultCardTexts& values) { return set_card_texts(values_, values); }

// Stops at the shorter of the two lists: surplus titles are ignored, and columns without a title
// keep the text they had. The label lookup cannot give null here, because the header made a label
// for each of these same columns.
bool StatusPanel::set_standings_headers(const std::vector<std::string>& titles) {
    bool changed = false;
    const auto& columns = config::TOURNAMENT_STANDINGS_VISIBLE;
    for (std::size_t i = 0; i < columns.size() && i < titles.size(); ++i) {
        changed = set_text_if_changed(header_->label(columns[i].key), qs(titles[i])) || changed;
    }
    return changed;
}

bool StatusPanel::set_standings(const StandingsView& view) { return canvas_->set_view(view); }

// Read from the stack itself rather than from a separate flag, so the answer cannot drift from the
// page shown.
StatusContent StatusPanel::content() const {
    return stack_->currentWidget() == cards_page_ ? StatusContent::cards : StatusContent::standings;
}

bool StatusPanel::set_content(StatusContent content) {
    // The parameter hides the method of the same name, hence the call through this.
    if (content == this->content()) return false;
    stack_->setCurrentWidget(content == StatusContent::cards ? cards_page_ : standings_);
    return count_widget_set();
}

// Both setters run before their results are joined; joined in one expression, a changed text would
// skip the enabled state. set_dev_button does the same.
bool StatusPanel::set_reset_button(const ResetButtonView& view) {
    const bool text = set_text_if_changed(reset_, qs(view.text));
    const bool state = set_enabled_if_changed(reset_, view.enabled);
    return text || state;
}

bool StatusPanel::set_dev_button(const std::string& text, bool visible) {
    if (!dev_) return false;
    const bool texted = set_text_if_changed(dev_, qs(text));
    const bool shown = set_visible_if_changed(dev_, visible);
    return texted || shown;
}

// The names go in before the index, because the index refers to a row of the new list; visibility
// comes last, so the menu appears with its entries already in place.
bool StatusPanel::set_player_menu(const PlayerMenuView& view) {
    QStringList names;
    for (const std::string& name : view.names) names << qs(name);
    bool changed = set_items_if_changed(player_menu_, names);
    changed = set_current_index_if_changed(player_menu_, view.current) || changed;
    changed = set_visible_if_changed(player_menu_, view.visible) || changed;
    return changed;
}

PlayerMenuView StatusPanel::player_menu_view() const {
    PlayerMenuView view;
    // isHidden reports the menu's own state. isVisible would also be false while the panel or a
    // window above it is not shown, and the view read back would differ from the one set.
    view.visible = !player_menu_->isHidden();
    for (const QString& name : player_menu_->values()) view.names.push_back(name.toStdString());
    view.current = player_menu_->currentIndex();
    return view;
}

QLabel* StatusPanel::card_caption(std::string_view key) const { return find_label(captions_, key); }
QLabel* StatusPanel::card_value(std::string_view key) const { return find_label(values_, key); }
QLabel* StatusPanel::standings_header_label(std::string_view key) const { return header_->label(key); }

}  // namespace quelvar::ui::tournament
