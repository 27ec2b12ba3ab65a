#pragma once
// The tournament screen's frame: two columns that keep 1080 : 430 of the width whatever their
// content asks for (the main column and the side column), and the cells the sections go into.
// The main column leaves the mode tab bar's height free at its top and holds, top to bottom,
// the settings cell (the spin settings card and the co-op settings card stacked, one raised),
// the preview cell and the status cell, which takes the spare height; the side column holds
// the side cell. A section put into a cell becomes its child and fills it. Over it all, the
// layer cover hides the screen while the co-op switch swaps its content. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include <QFrame>

#include "ui/main_window/covers.h"

class QGridLayout;
class QStackedWidget;
class QVBoxLayout;

namespace quelvar::ui::tournament {

class SpinSettingsPanel;

// Column weights of the two columns.
inline constexpr int MAIN_COLUMN_WEIGHT = 1080;
inline constexpr int SIDE_COLUMN_WEIGHT = 430;
// The factor by which the preview section's height is enlarged as the rows' minimum (so at
// 1.0 the minimums are the sections' own heights).
inline constexpr double RACE_PACKAGE_HEIGHT_SCALE = 1.0;
// Unscaled logical pixels: below a card, and round the two columns.
inline constexpr int SECTION_GAP = 8;
inline constexpr int COLUMN_OUTER_PAD = 8;
inline constexpr int COLUMN_INNER_PAD = 4;

// The rows of the main column.
inline constexpr int SETTINGS_ROW = 1;
inline constexpr int PREVIEW_ROW = 2;
inline constexpr int STATUS_ROW = 3;

// The minimum heights of the settings and preview rows for the sections' requested heights;
// none when either is not known yet (0 or less). Rounded halves to even.
struct SectionRowMinimums {
    int settings = 0;
    int preview = 0;
};
bool section_row_minimums(int spin_height, int preview_height, SectionRowMinimums& out,
                          double height_scale = RACE_PACKAGE_HEIGHT_SCALE);
// A section's requested height: its natural height, or the minimum it insists on when larger;
// 0 for none.
int requested_height(const QWidget* section);

class TournamentFrame : public QFrame {
public:
    explicit TournamentFrame(QWidget* parent = nullptr);
    ~TournamentFrame() override;

    // Keeps `owner` (the screen's presenters) alive as long as the frame, and lets it go before
    // the frame's widgets do, so nothing it holds ever points at a destroyed widget.
    void own(std::shared_ptr<void> owner) { owned_.push_back(std::move(owner)); }
    // Lets go of what it owns now (what it reaches is going away before the frame does).
    void release_owned();

    QWidget* main_panel() const { return main_panel_; }
    QWidget* side_panel() const { return side_panel_; }
    QStackedWidget* settings_stack() const { return stack_; }
    SpinSettingsPanel* spin_panel() const { return spin_panel_; }

    // Put a section into its cell (replacing nothing: a second call for a filled cell is
    // ignored). A null widget is ignored.
    void set_coop_panel(QWidget* panel);
    void set_preview_panel(QWidget* panel);
    void set_status_panel(QWidget* panel);
    void set_side_panel(QWidget* panel);
    QWidget* coop_panel() const { return coop_panel_; }
    QWidget* preview_panel() const { return preview_panel_; }
    QWidget* status_panel() const { return status_panel_; }
    QWidget* side_content() const { return side_content_; }
    QWidget* coop_cell() const { return coop_cell_; }
    QWidget* preview_cell() const { return preview_cell_; }
    QWidget* status_cell() const { return status_cell_; }
    QWidget* side_cell() const { return side_cell_; }

    // Raises the co-op card (true) or the spin card (false); whether it changed.
    bool show_coop_panel(bool coop);
    bool coop_panel_raised() const;

    // The cover over the whole screen, on top of everything: made on first use (or again when
    // it was destroyed), painted `colour` (a theme token or colour name; empty: the window
    // colour). A show while it is up only repaints and lifts it.
    QWidget* show_layer_transition_cover(std::string_view colour = {});
    // Takes it away, kept for the next show; nothing when there is none.
    void hide_layer_transition_cover();
    QWidget* layer_transition_cover() const;

    // The rows' minimum heights from the spin card's and the preview section's requested
    // heights; nothing while either is unknown. queue_section_heights runs it when the event
    // loop is next idle (after the texts of a refresh are measured); queued runs are harmless.
    void _configure_section_heights();
    void queue_section_heights();
    QGridLayout* main_grid() const { return main_grid_; }

private:
    QWidget* make_cell(QWidget* parent, std::string_view name, int bottom_gap, QVBoxLayout*& layout);
    static void fill_cell(QVBoxLayout* layout, QWidget* section, QWidget*& slot);

    QWidget* main_panel_ = nullptr;
    QWidget* side_panel_ = nullptr;
    QGridLayout* main_grid_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    SpinSettingsPanel* spin_panel_ = nullptr;
    QWidget* spin_cell_ = nullptr;
    QWidget* coop_cell_ = nullptr;
    QWidget* preview_cell_ = nullptr;
    QWidget* status_cell_ = nullptr;
    QWidget* side_cell_ = nullptr;
    QVBoxLayout* coop_layout_ = nullptr;
    QVBoxLayout* preview_layout_ = nullptr;
    QVBoxLayout* status_layout_ = nullptr;
    QVBoxLayout* side_layout_ = nullptr;
    QWidget* coop_panel_ = nullptr;
    QWidget* preview_panel_ = nullptr;
    QWidget* status_panel_ = nullptr;
    QWidget* side_content_ = nullptr;
    main_window::LayerCover layer_cover_;
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace quelvar::ui::tournament
