/*
 * Builds the screen's skeleton in the constructor: two weighted columns and the cells in them,
 * with the spin card made here and the other sections put in later by the set methods. Each cell's
 * layout is kept so that fill_cell can add its section, and the slot pointer records that the cell
 * is taken. Row minimums are worked out separately, from a zero-delay timer, because they need
 * both the spin card and the preview section. The frame also holds shared owners, which it
 * releases before its child widgets are destroyed.
 */
#include "ui/screens/tournament/tournament_frame.h"

#include <algorithm>

#include <QGridLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/values.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/spin_settings_panel.h"
#include "ui/widgets/mode_tab_bar.h"

namespace quelvar::ui::tournament {

namespace tournament_frame_detail {

// A column's width comes from its weight alone: what its content asks for is ignored, so a
// long name in the side table cannot push the main column narrower.
void take_width_from_weight(QWidget& column) {
    // The zero stretch leaves the sharing of the width to the weights set on the grid.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    column.setSizePolicy(policy);
}

QWidget* make_column(QWidget* parent, std::string_view name) {
    auto* column = new QWidget(parent);
    column->setObjectName(qs(name));
    take_width_from_weight(*column);
    return column;
}

}  // namespace tournament_frame_detail

// The destructor body runs before the members and the QWidget base are destroyed, and the base is
// what deletes the child widgets, so the owners go while the widgets still exist.
TournamentFrame::~TournamentFrame() { release_owned(); }

// Releases the owners one by one, last added first, an order that clearing the vector would not
// promise. The list is empty afterwards, so the destructor may call this again after an early
// release.
void TournamentFrame::release_owned() {
    while (!owned_.empty()) owned_.pop_back();
}

bool section_row_minimums(int spin_height, int preview_height, SectionRowMinimums& out, double height_scale) {
    if (spin_height <= 0 || preview_height <= 0) return false;
    // The extra height comes from the preview alone but is added to both rows. Spin 200, preview
    // 101 and scale 1.5 give 50.5, rounded to the even 50, so the rows get 250 and 151; at scale
    // 1.0 the extra is 0.
    const int extra = static_cast<int>(values::round_half_even(preview_height * (height_scale - 1.0)));
    out = {spin_height + extra, preview_height + extra};
    return true;
}

TournamentFrame::TournamentFrame(QWidget* parent)
    : QFrame(parent), layer_cover_(*this, names::LAYER_TRANSITION_COVER) {
    using namespace tournament_frame_detail;
    setObjectName(qs(names::FRAME));
    setFrameShape(QFrame::NoFrame);
    main_window::fill_background(*this, theme::BG);

    auto* columns = new QGridLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->setColumnStretch(0, MAIN_COLUMN_WEIGHT);
    columns->setColumnStretch(1, SIDE_COLUMN_WEIGHT);
    columns->setRowStretch(0, 1);

    // The panels start below the mode tab bar, which lies across the top of the screen.
    const int top = theme::scale(BAR_H + SECTION_GAP);
    const int bottom = theme::scale(COLUMN_OUTER_PAD);
    const int outer = theme::scale(COLUMN_OUTER_PAD);
    const int inner = theme::scale(COLUMN_INNER_PAD);

    main_panel_ = make_column(this, names::MAIN_COLUMN);
    main_grid_ = new QGridLayout(main_panel_);
    main_grid_->setContentsMargins(outer, top, inner, bottom);
    main_grid_->setSpacing(0);
    main_grid_->setColumnStretch(0, 1);
    // The only row with stretch, so height beyond what the other rows need goes to the status
    // cell.
    main_grid_->setRowStretch(STATUS_ROW, 1);
    columns->addWidget(main_panel_, 0, 0);

    side_panel_ = make_column(this, names::SIDE_COLUMN);
    auto* side_grid = new QVBoxLayout(side_panel_);
    side_grid->setContentsMargins(inner, top, outer, bottom);
    side_grid->setSpacing(0);
    columns->addWidget(side_panel_, 0, 1);

    // The settings cell: both cards stay in it; the stack shows the raised one.
    stack_ = new QStackedWidget(main_panel_);
    stack_->setObjectName(qs(names::SETTINGS_STACK));
    // Filled in by make_cell. A local is enough, since the spin card goes in right here; the other
    // cells' layouts are members because their sections come later.
    QVBoxLayout* spin_layout = nullptr;
    spin_cell_ = make_cell(stack_, "tournament_spin_cell", SECTION_GAP, spin_layout);
    spin_panel_ = new SpinSettingsPanel(spin_cell_);
    spin_layout->addWidget(spin_panel_);
    coop_cell_ = make_cell(stack_, names::COOP_CELL, SECTION_GAP, coop_layout_);
    stack_->addWidget(spin_cell_);
    stack_->addWidget(coop_cell_);
    stack_->setCurrentWidget(spin_cell_);
    main_grid_->addWidget(stack_, SETTINGS_ROW, 0);

    preview_cell_ = make_cell(main_panel_, names::PREVIEW_CELL, SECTION_GAP, preview_layout_);
    main_grid_->addWidget(preview_cell_, PREVIEW_ROW, 0);
    // The status card has no gap below it: the column's own bottom padding follows.
    status_cell_ = make_cell(main_panel_, names::STATUS_CELL, 0, status_layout_);
    main_grid_->addWidget(status_cell_, STATUS_ROW, 0);

    side_cell_ = make_cell(side_panel_, names::SIDE_CELL, 0, side_layout_);
    side_grid->addWidget(side_cell_, 1);

    // No preview section exists yet, so a direct call would set nothing; the queued run sees one
    // put in before the event loop gets to it. set_preview_panel queues nothing itself, so a later
    // preview counts only after another queue_section_heights.
    queue_section_heights();
}

QWidget* TournamentFrame::make_cell(QWidget* parent, std::string_view name, int bottom_gap, QVBoxLayout*& layout) {
    auto* cell = new QWidget(parent);
    cell->setObjectName(qs(name));
    layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, bottom_gap > 0 ? theme::scale(bottom_gap) : 0);
    layout->setSpacing(0);
    return cell;
}

// The slot is a reference to the frame's member: setting it at the end makes the next call for
// this cell return early.
void TournamentFrame::fill_cell(QVBoxLayout* layout, QWidget* section, QWidget*& slot) {
    if (!section || slot) return;
    QWidget* cell = layout->parentWidget();
    if (section->parentWidget() != cell) section->setParent(cell);
    layout->addWidget(section);
    // Changing a widget's parent hides it, so it has to be shown again.
    section->show();
    slot = section;
}

void TournamentFrame::set_coop_panel(QWidget* panel) { fill_cell(coop_layout_, panel, coop_panel_); }
void TournamentFrame::set_preview_panel(QWidget* panel) { fill_cell(preview_layout_, panel, preview_panel_); }
void TournamentFrame::set_status_panel(QWidget* panel) { fill_cell(status_layout_, panel, status_panel_); }

// The check after filling is for a refused call: a second widget does not match side_content_, so
// its size policy is left alone.
void TournamentFrame::set_side_panel(QWidget* panel) {
    fill_cell(side_layout_, panel, side_content_);
    // Whatever width the side section asks for, its column keeps its share.
    if (side_content_ == panel && panel) tournament_frame_detail::take_width_from_weight(*panel);
}

bool TournamentFrame::show_coop_panel(bool coop) {
    QWidget* wanted = coop ? coop_cell_ : spin_cell_;
    if (stack_->currentWidget() == wanted) return false;
    stack_->setCurrentWidget(wanted);
    return true;
}

bool TournamentFrame::coop_panel_raised() const { return stack_->currentWidget() == coop_cell_; }

QWidget* TournamentFrame::show_layer_transition_cover(std::string_view colour) { return layer_cover_.show(colour); }
void TournamentFrame::hide_layer_transition_cover() { layer_cover_.hide(); }
QWidget* TournamentFrame::layer_transition_cover() const { return layer_cover_.widget(); }

// What the section asks for: its natural height, never below the minimum it insists on.
int requested_height(const QWidget* section) {
    // A zero makes section_row_minimums refuse, so an absent section leaves the rows as they are.
    if (!section) return 0;
    return std::max(section->sizeHint().height(), section->minimumHeight());
}

void TournamentFrame::_configure_section_heights() {
    const int spin = requested_height(spin_panel_);
    const int preview = requested_height(preview_panel_);
    SectionRowMinimums rows;
    // On refusal the grid keeps the minimums from the last successful run.
    if (!section_row_minimums(spin, preview, rows)) return;
    main_grid_->setRowMinimumHeight(SETTINGS_ROW, rows.settings);
    main_grid_->setRowMinimumHeight(PREVIEW_ROW, rows.preview);
}

void TournamentFrame::queue_section_heights() {
    // With the frame as the timer's context, Qt drops a pending call when the frame is destroyed,
    // so the captured pointer is not used after that.
    QTimer::singleShot(0, this, [this] { _configure_section_heights(); });
}

}  // namespace quelvar::ui::tournament
