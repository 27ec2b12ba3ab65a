#pragma once
// The high-stakes screen: two columns that keep 1080 : 430 of the width. The main column
// stacks the progress section (balance, goal, the bar, the developer row in a build with the
// developer tools), the slots section (four slot cards, the comment, the button row), the bet
// row (stake panel and target panel) and the last-result panel, which takes the spare height;
// the side column holds the gold-club panel above the round history. Over them: the gold
// overlay over the lower sections, and the cover that hides the screen while the layer
// changes.
//
// It shows the records it is given (views.h) and reports every click through callbacks; it
// cannot see the mode. Every setter writes only what differs from what the widgets show, so an
// unchanged record sets no widget. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFrame>
#include <QPixmap>

#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/covers.h"
#include "ui/screens/high_stakes/views.h"
#include "ui/widgets/slot_exclusion_controls.h"

class QGridLayout;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace quelvar::ui {
class Panel;
class MissingContentWarnButton;
}  // namespace quelvar::ui

namespace quelvar::ui::high_stakes {

class HistoryTable;
class ProgressBar;
struct ScreenSlot;

// Column weights, and the design sizes of the screen's own buttons.
inline constexpr int MAIN_COLUMN_WEIGHT = 1080;
inline constexpr int SIDE_COLUMN_WEIGHT = 430;
inline constexpr int GOLD_BUTTON_HEIGHT = 50;
inline constexpr int BET_BUTTON_HEIGHT = 32;
inline constexpr int CLEAR_BUTTON_WIDTH = 74;
inline constexpr int CLEAR_BUTTON_HEIGHT = 28;
inline constexpr int ACTION_BUTTON_WIDTH = 170;
inline constexpr int EDIT_BUTTON_WIDTH = 120;
inline constexpr int ACTION_BUTTON_HEIGHT = 28;
inline constexpr int CHEAT_BUTTON_WIDTH = 54;
inline constexpr int CHEAT_BUTTON_HEIGHT = 24;
inline constexpr int LAST_CARD_WIDTH = 130;
inline constexpr int LAST_CARD_HEIGHT = 108;
inline constexpr int LAST_VALUE_WRAP = 110;
inline constexpr int COMMENT_WRAP = 780;
inline constexpr int OVERLAY_WRAP = 690;

// The buttons of the row under the slots, as shown_actions names them.
enum class ActionButton { spin, start, missing_content, edit_save, edit_cancel };

class HighStakesScreen : public QFrame {
public:
    using Callback = std::function<void()>;
    using KeyCallback = std::function<void(const std::string& key)>;

    // Builds every widget, empty; the developer row only `with_dev_tools`. `tr` gives the
    // exclusion toggles their texts.
    explicit HighStakesScreen(QWidget* parent = nullptr, Translator tr = {}, bool with_dev_tools = false);
    ~HighStakesScreen() override;

    // Clicks. An unset callback makes its button do nothing.
    void set_on_gold_club(Callback callback) { on_gold_club_ = std::move(callback); }
    void set_on_spin(Callback callback) { on_spin_ = std::move(callback); }
    void set_on_start(Callback callback) { on_start_ = std::move(callback); }
    void set_on_missing_content(Callback callback) { on_missing_content_ = std::move(callback); }
    void set_on_edit_save(Callback callback) { on_edit_save_ = std::move(callback); }
    void set_on_edit_cancel(Callback callback) { on_edit_cancel_ = std::move(callback); }
    void set_on_clear_stake(Callback callback) { on_clear_stake_ = std::move(callback); }
    // The step key: "10", "100", "1000" or "max".
    void set_on_stake_step(KeyCallback callback) { on_stake_step_ = std::move(callback); }
    // The target key: "top10", "top5", "top3" or "first".
    void set_on_target(KeyCallback callback) { on_target_ = std::move(callback); }
    // The developer key ("reset", "plus_small" ...).
    void set_on_cheat(KeyCallback callback) { on_cheat_ = std::move(callback); }
    // Every click on an exclusion toggle, after the toggle shows its new state.
    void set_on_exclusion_toggle(SlotExclusionControls::ToggleCallback callback) {
        on_exclusion_toggle_ = std::move(callback);
    }

    // One setter per section; each answers whether it changed anything.
    bool set_captions(const CaptionsView& view);
    bool set_frame_view(const FrameView& view);
    bool set_progress_view(const ProgressView& view);
    bool set_gold_club_view(const GoldClubView& view);
    bool set_stake_view(const StakeView& view);
    bool set_target_view(const TargetView& view);
    bool set_last_result_view(const LastResultView& view);
    bool set_slots_view(const SlotsView& view);
    bool set_actions_view(const ActionsView& view);
    bool set_history_view(const HistoryView& view);
    bool set_overlay_view(const OverlayView& view);
    bool set_cheat_view(const CheatView& view);

    // One part of a slot, as the spin animation draws it between refreshes; nothing for a name
    // that is not a slot.
    void set_slot_title(std::string_view slot_name, const QString& text);
    void set_slot_picture(std::string_view slot_name, const QPixmap& picture);
    // Unselects every slot's toggles without reporting it (a cancelled or saved edit).
    void clear_exclusion_selection();

    // The cover over the whole screen, on top of everything: made on first use (again when it
    // was destroyed), painted `colour` (a theme token; empty: the screen colour). A show while
    // it is up only repaints and lifts it; both answer the same cover.
    QWidget* show_layer_transition_cover(std::string_view colour = {});
    // Takes it away, kept for the next show; nothing when there is none.
    void hide_layer_transition_cover();
    QWidget* layer_transition_cover() const;
    void hide_gold_overlay();

    // Gives the top row of both columns the taller of the progress and gold-club panels'
    // heights; queued for when the event loop is next idle by the build and set_captions.
    void configure_section_heights();

    // For the presenter's tests and the click suites.
    std::vector<ActionButton> shown_actions() const;
    QPushButton* action_button(ActionButton which) const;
    MissingContentWarnButton* warning_button() const { return warn_; }
    QPushButton* gold_button() const { return gold_button_; }
    QPushButton* stake_button(std::string_view key) const;
    QPushButton* target_button(std::string_view key) const;
    QPushButton* clear_button() const { return clear_; }
    QPushButton* cheat_button(std::string_view key) const;
    SlotExclusionControls* exclusion_controls(std::string_view slot_name) const;
    QLabel* slot_title(std::string_view slot_name) const;
    QLabel* slot_picture(std::string_view slot_name) const;
    HistoryTable* history_table() const { return history_; }
    ProgressBar* progress_bar() const { return progress_bar_; }
    QWidget* gold_overlay() const { return overlay_; }
    double overlay_top() const { return overlay_top_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_progress(QWidget* column, bool with_dev_tools);
    void build_transfer(QWidget* column);
    void build_slots(QWidget* column, const Translator& tr);
    void build_bet_row(QWidget* column);
    void build_last_result(QWidget* column);
    void build_history(QWidget* column);
    void build_overlay();
    ScreenSlot* find(std::string_view slot_name) const;
    bool apply_packing(const std::vector<ActionButton>& packed);
    void place_overlay();
    // The bet row's buttons and pads, and the slot row's side margins, at the share of their
    // design sizes the screen's width leaves room for.
    void fit_to_width();

    std::array<ui::Panel*, 7> panels_{};
    QWidget* main_panel_ = nullptr;
    QWidget* side_panel_ = nullptr;
    // Progress section.
    ui::Panel* progress_panel_ = nullptr;
    QLabel* balance_caption_ = nullptr;
    QLabel* balance_label_ = nullptr;
    QLabel* recovery_label_ = nullptr;
    QLabel* goal_caption_ = nullptr;
    QLabel* goal_label_ = nullptr;
    ProgressBar* progress_bar_ = nullptr;
    std::array<QPushButton*, 5> cheat_buttons_{};
    // Gold club.
    ui::Panel* transfer_panel_ = nullptr;
    QPushButton* gold_button_ = nullptr;
    QLabel* gold_hint_ = nullptr;
    // Slots.
    QLabel* gacha_title_ = nullptr;
    std::array<std::unique_ptr<ScreenSlot>, 4> slots_;
    QLabel* comment_ = nullptr;
    QWidget* gacha_buttons_ = nullptr;
    QPushButton* spin_ = nullptr;
    QPushButton* start_ = nullptr;
    MissingContentWarnButton* warn_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Bet row.
    QLabel* stake_title_ = nullptr;
    std::array<QPushButton*, 4> stake_buttons_{};
    QLabel* stake_value_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* target_title_ = nullptr;
    std::array<QPushButton*, 4> target_buttons_{};
    std::array<QLabel*, 4> multipliers_{};
    QLabel* win_prefix_ = nullptr;
    QLabel* win_value_ = nullptr;
    // Last result and history.
    QLabel* last_title_ = nullptr;
    QLabel* last_empty_ = nullptr;
    QWidget* last_stats_ = nullptr;
    std::array<QLabel*, 3> last_captions_{};
    std::array<QLabel*, 3> last_values_{};
    // What fit_to_width resizes.
    QLayout* slot_body_ = nullptr;
    QGridLayout* step_grid_ = nullptr;
    QGridLayout* cell_grid_ = nullptr;
    QLayout* stake_strip_line_ = nullptr;
    QLayout* target_strip_line_ = nullptr;
    double fit_ = 1.0;
    QLabel* history_title_ = nullptr;
    HistoryTable* history_ = nullptr;
    QLabel* history_empty_ = nullptr;
    // Over the screen.
    QFrame* overlay_ = nullptr;
    QLabel* overlay_label_ = nullptr;
    double overlay_top_ = 0.95;
    main_window::LayerCover layer_cover_;

    // What was last given, so an equal record is refused before any widget is asked.
    CaptionsView captions_;
    std::optional<FrameView> frame_view_;
    std::optional<ProgressView> progress_view_;
    bool goal_reached_ = false;
    std::optional<GoldClubView> gold_club_view_;
    std::optional<StakeView> stake_view_;
    std::optional<TargetView> target_view_;
    std::optional<LastResultView> last_view_;
    std::optional<ActionsView> actions_view_;
    std::optional<OverlayView> overlay_view_;
    std::optional<CheatView> cheat_view_;
    std::vector<ActionButton> layout_order_;

    Callback on_gold_club_, on_spin_, on_start_, on_missing_content_, on_edit_save_, on_edit_cancel_, on_clear_stake_;
    KeyCallback on_stake_step_, on_target_, on_cheat_;
    SlotExclusionControls::ToggleCallback on_exclusion_toggle_;
};

}  // namespace quelvar::ui::high_stakes
