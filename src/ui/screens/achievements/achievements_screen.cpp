/*
 * Lays out two equal halves, a column of tiles on the left and the details of one achievement on
 * the right, and fills them from view records. The constructor creates the widgets once; set_view
 * then changes texts, colours and visibility, writes only what differs and answers whether
 * anything did. Clicks go out through callbacks that are read at the moment of the click, so they
 * may be set after building, and an empty one is ignored. Building stores the tiles, tier rows and
 * developer buttons in members, where set_view finds them by position or id.
 */
#include "ui/screens/achievements/achievements_screen.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/foundation/button_look.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/achievements/object_names.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::achievements_screen {

namespace achievements_screen_detail {

// Design sizes: each goes through theme::scale where it is used, the two font sizes inside
// ui_font.
constexpr int BUTTON_RADIUS = 6;
constexpr int WIDE_WRAP = 420;
constexpr int TIER_WRAP = 320;
constexpr int TEXT_SIZE = 13;
constexpr int HEADING_SIZE = 14;

theme::FontDescription ui_font(int size, bool bold = false) {
    return {theme::font_family(), -theme::scale(size), bold};
}

// A template, so the label comes back with its own type: a WrapLabel can be created, styled and
// returned as a WrapLabel in one expression.
template <class Label>
Label* styled(Label* label, std::string_view name, const theme::FontDescription& font, std::string_view colour) {
    label->setObjectName(qs(name));
    label->setFont(to_qfont(font));
    label->setStyleSheet(label_sheet(colour));
    return label;
}

const ButtonLook GO_TO_LOOK{{}, true, std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER), "white"};
// Carries no caption: build_right copies it for each developer button and fills in the text.
const ButtonLook DEVELOPER_LOOK{{}, true, "transparent", std::string(theme::PANEL), std::string(theme::ACCENT)};

}  // namespace achievements_screen_detail
using namespace achievements_screen_detail;

AchievementsScreen::AchievementsScreen(QWidget* parent, std::vector<std::string> tile_ids, bool dev_tools)
    : QFrame(parent) {
    setObjectName(qs(names::SCREEN));
    setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(qs(names::SCREEN), look_colour_css(theme::BG)));
    // Two halves of one width whatever they hold: neither panel's content may widen its column.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(theme::scale(10), theme::scale(10), theme::scale(10), theme::scale(10));
    grid->setHorizontalSpacing(theme::scale(5));
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    left_ = new ui::Panel(this);
    left_->setObjectName(qs(names::LEFT_PANEL));
    right_ = new ui::Panel(this);
    right_->setObjectName(qs(names::RIGHT_PANEL));
    // Equal stretches alone would not keep the halves equal, since a layout also honours its
    // widgets' minimum sizes. The Ignored policy takes the panels' hints out of the calculation.
    for (ui::Panel* half : {left_, right_}) half->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(left_, 0, 0);
    grid->addWidget(right_, 0, 1);
    build_left(tile_ids);
    build_right(dev_tools);
}

void AchievementsScreen::build_left(const std::vector<std::string>& tile_ids) {
    auto* outer = new QVBoxLayout(left_);
    outer->setContentsMargins(theme::scale(10), theme::scale(10), theme::scale(10), theme::scale(10));
    auto* container = new QWidget(left_);
    container->setObjectName(qs(names::TILES));
    outer->addWidget(container);
    // The tiles share the column's height, each with its gap below.
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const std::string& id : tile_ids) {
        auto* tile = new AchievementTile(container, id);
        tile->set_on_click([this](const std::string& clicked) {
            if (on_tile_click_) on_tile_click_(clicked);
        });
        column->addWidget(tile, 1);
        column->addSpacing(theme::scale(8));
        // tiles_ keeps the order of tile_ids, and set_view pairs records with tiles by this index,
        // so a view must list its tiles in the same order.
        tiles_.push_back(tile);
    }
    if (tile_ids.empty()) column->addStretch(1);
}

void AchievementsScreen::build_right(bool dev_tools) {
    auto* column = new QVBoxLayout(right_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Puts a widget in a row of its own with side margins. The gap above is a separate item in the
    // column, so it would stay if the widget were hidden.
    const auto add_wide = [&](QWidget* widget, int gap_above) {
        column->addSpacing(gap_above);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(theme::scale(10), 0, theme::scale(10), 0);
        row->addWidget(widget);
        column->addLayout(row);
    };
    title_ = styled(new WrapLabel(right_, theme::scale(WIDE_WRAP), Qt::AlignHCenter), names::TITLE, theme::font_lg(true),
                    theme::ACCENT);
    add_wide(title_, theme::scale(14));
    heading_ = styled(new QLabel(right_), names::DESCRIPTION_HEADING, ui_font(HEADING_SIZE, true), theme::ACCENT);
    heading_->setAlignment(Qt::AlignCenter);
    add_wide(heading_, theme::scale(40));
    description_ = styled(new WrapLabel(right_, theme::scale(WIDE_WRAP), Qt::AlignHCenter), names::DESCRIPTION,
                          ui_font(TEXT_SIZE), theme::MUTED_TEXT);
    add_wide(description_, theme::scale(10));

    column->addSpacing(theme::scale(40));
    build_detail_rows(right_, column);

    progress_ = styled(new WrapLabel(right_, theme::scale(WIDE_WRAP), Qt::AlignHCenter), names::PROGRESS,
                       ui_font(TEXT_SIZE), theme::MUTED_TEXT);
    // Hidden, the line gives up its gap as well.
    auto* progress_cell = new QWidget(right_);
    auto* progress_column = new QVBoxLayout(progress_cell);
    progress_column->setContentsMargins(theme::scale(10), theme::scale(40), theme::scale(10), 0);
    // The label must be a direct child of the cell, because set_view reaches the cell through
    // progress_->parentWidget(). Another widget between them would leave the cell hidden.
    progress_->setParent(progress_cell);
    progress_column->addWidget(progress_);
    progress_->setVisible(false);
    progress_cell->setVisible(false);
    column->addWidget(progress_cell);

    go_to_ = new ThemedButton(right_);
    go_to_->setObjectName(qs(names::GO_TO_BUTTON));
    go_to_->setFont(to_qfont(theme::font_sm()));
    go_to_->setCursor(Qt::PointingHandCursor);
    go_to_->setFocusPolicy(Qt::NoFocus);
    go_to_->setFixedSize(theme::scale(170), theme::scale(32));
    apply_button_look(go_to_, GO_TO_LOOK, ButtonLook{}, theme::scale(BUTTON_RADIUS));
    QObject::connect(go_to_, &QPushButton::clicked, this, [this] {
        if (on_go_to_) on_go_to_();
    });
    // This gap belongs to the column and stays while the button is hidden, unlike the progress
    // line's, which is a margin inside its cell.
    column->addSpacing(theme::scale(40));
    column->addWidget(go_to_, 0, Qt::AlignHCenter);
    // Stays hidden until a view sets go_to_visible; its caption also arrives with the view.
    go_to_->setVisible(false);

    if (dev_tools) {
        // All ten share one cell at the right; only the selected achievement's ever shows.
        auto* cell = new QGridLayout;
        cell->setContentsMargins(0, theme::scale(8), theme::scale(22), 0);
        for (const DeveloperButton& entry : DEVELOPER_BUTTONS) {
            auto* button = new ThemedButton(right_);
            button->setObjectName(qs(names::developer_button(entry.achievement_id)));
            button->setFont(to_qfont(theme::font_sm()));
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(theme::scale(92), theme::scale(24));
            ButtonLook look = DEVELOPER_LOOK;
            look.text = std::string(entry.caption);
            apply_button_look(button, look, ButtonLook{}, theme::scale(BUTTON_RADIUS));
            // The click handler captures this copy by value, since the loop's locals are gone by
            // the time a click arrives.
            const std::string id(entry.achievement_id);
            QObject::connect(button, &QPushButton::clicked, this, [this, id] {
                if (on_developer_) on_developer_(id);
            });
            cell->addWidget(button, 0, 0, Qt::AlignRight);
            button->setVisible(false);
            // Stored under the achievement's id, which set_view compares with the view's
            // developer_button. Without developer tools the map stays empty and set_view's loop
            // does nothing.
            developer_.emplace(id, button);
        }
        column->addLayout(cell);
    }
    // Takes the height left over at the bottom, so the details stay packed at the top of the
    // panel.
    column->addStretch(1);
}

void AchievementsScreen::build_detail_rows(QWidget* parent, QBoxLayout* column) {
    auto* container = new QWidget(parent);
    container->setObjectName(qs(names::DETAIL_ROWS));
    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(theme::scale(80), 0, theme::scale(80), 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // The text column gets the width that the stars and the check mark leave, though its labels
    // still break their lines at TIER_WRAP.
    grid->setColumnStretch(2, 1);
    for (int row = 0; row < 3; ++row) {
        const std::size_t k = static_cast<std::size_t>(row);
        // Rows below the first keep a gap above.
        const int top = row == 0 ? 0 : theme::scale(12);
        // Tiers sit on odd grid rows with the gaps between them: rows 0, 1 and 2 land on 1, 3 and
        // 5, and the spacers on 2 and 4.
        const int grid_row = row * 2 + 1;
        if (row > 0) grid->addItem(new QSpacerItem(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed), grid_row - 1, 0);
        auto* stars = new StarsCanvas(container, TIER_STARS);
        // Object names count the tiers from 1 and the member arrays from 0, so the entry at index
        // 0 is named as tier 1 and shows one star.
        stars->setObjectName(qs(names::tier_stars(row + 1)));
        grid->addWidget(stars, grid_row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* check = styled(new QLabel(container), names::tier_check(row + 1), ui_font(TEXT_SIZE), theme::SUBTLE_TEXT);
        check->setAlignment(Qt::AlignCenter);
        check->setFixedWidth(theme::scale(24));
        auto* check_cell = new QHBoxLayout;
        check_cell->setContentsMargins(theme::scale(ACHIEVEMENTS_DETAIL_GAP), 0, theme::scale(5), 0);
        check_cell->addWidget(check);
        grid->addLayout(check_cell, grid_row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        auto* text = styled(new WrapLabel(container, theme::scale(TIER_WRAP), Qt::AlignLeft), names::tier_text(row + 1),
                            ui_font(TEXT_SIZE), theme::TEXT);
        grid->addWidget(text, grid_row, 2, Qt::AlignVCenter);
        tier_stars_[k] = stars;
        tier_checks_[k] = check;
        tier_texts_[k] = text;
        // Matches the colour styled has just put in the sheet. set_tier_row compares against it,
        // so the sheet is left alone until a view brings another colour.
        tier_colours_[k] = std::string(theme::TEXT);
        stars->show_stars(row + 1, theme::PANEL);
    }
    column->addWidget(container);
}

void AchievementsScreen::set_on_tile_click(std::function<void(const std::string&)> callback) {
    on_tile_click_ = std::move(callback);
}
void AchievementsScreen::set_on_go_to(std::function<void()> callback) { on_go_to_ = std::move(callback); }
void AchievementsScreen::set_on_developer(std::function<void(const std::string&)> callback) {
    on_developer_ = std::move(callback);
}

// Null for an id without a button, and for every id when the screen was built without developer
// tools, so callers must check the result.
QPushButton* AchievementsScreen::developer_button(std::string_view achievement_id) const {
    const auto found = developer_.find(achievement_id);
    return found == developer_.end() ? nullptr : found->second;
}

bool AchievementsScreen::set_view(const AchievementsView& view) {
    // The answers are joined with |= because || would skip the remaining setters after the first
    // change and leave the rest of the view unwritten.
    bool changed = false;
    const TileView blank;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // A tile without a record takes the default one, so nothing of the previous view stays on
        // it. With ten tiles and eight records the last two are reset; with twelve records the
        // last two are ignored.
        const TileView& tile = i < view.tiles.size() ? view.tiles[i] : blank;
        AchievementTile* widget = tiles_[i];
        changed |= widget->set_look(tile.fill, tile.title_colour, qs(tile.title));
        // The stars lie on the tile: a new fill redraws them on it.
        changed |= widget->stars()->show_stars(tile.stars, tile.fill);
    }
    changed |= set_text_if_changed(title_, qs(view.title));
    changed |= set_text_if_changed(heading_, qs(view.description_heading));
    changed |= set_text_if_changed(description_, qs(view.description));
    for (int row = 0; row < 3; ++row) changed |= set_tier_row(row, view.tiers[static_cast<std::size_t>(row)]);

    // A hidden progress line keeps its last text.
    if (view.progress_visible) changed |= set_text_if_changed(progress_, qs(view.progress));
    // The label and its cell were both hidden explicitly when built, so both must be switched:
    // showing the cell alone would leave the label hidden inside it.
    changed |= set_visible_if_changed(progress_, view.progress_visible);
    changed |= set_visible_if_changed(progress_->parentWidget(), view.progress_visible);

    // Written even while the button is hidden, unlike the progress text, and before the
    // visibility, so the button appears with the right caption.
    changed |= set_text_if_changed(go_to_, qs(view.go_to_text));
    changed |= set_visible_if_changed(go_to_, view.go_to_visible);
    // Runs over all the buttons, so the one shown before is hidden in the same pass. A value that
    // matches no id hides them all.
    for (const auto& [id, button] : developer_) changed |= set_visible_if_changed(button, id == view.developer_button);
    return changed;
}

bool AchievementsScreen::set_tier_row(int row, const TierRowView& view) {
    const std::size_t k = static_cast<std::size_t>(row);
    // These are the arguments build_detail_rows used, so with a picture already in place nothing
    // is drawn and the answer is false.
    bool changed = tier_stars_[k]->show_stars(row + 1, theme::PANEL);
    changed |= set_text_if_changed(tier_checks_[k], qs(view.check));
    changed |= set_text_if_changed(tier_texts_[k], qs(view.text));
    // Comparing the remembered colour first avoids building a sheet string on each refresh that
    // changes nothing.
    if (view.text_colour != tier_colours_[k]) {
        tier_colours_[k] = view.text_colour;
        changed |= set_style_sheet_if_changed(tier_texts_[k], label_sheet(view.text_colour));
    }
    return changed;
}

}  // namespace quelvar::ui::achievements_screen
