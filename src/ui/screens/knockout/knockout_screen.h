#pragma once
// The knockout screen: the balance and goal with their bar, the gold club button, the gacha panel
// (the run's start, the four slot cards, the commentary and the stage buttons), the stage table
// with the cash-out row, the history of finished runs, the gold overlay over everything below
// the top row while the gold layer cannot be played, and the cover laid over the whole screen
// during a layer switch. It shows the view records it is given and reports every click through
// callbacks; it cannot see the mode. Every setter writes only what differs from what is shown.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QFrame>

#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/covers.h"
#include "ui/screens/knockout/knockout_view.h"
#include "ui/widgets/slot_exclusion_controls.h"

class QLabel;
class QPushButton;

namespace quelvar::ui {
class MissingContentWarnButton;
class Panel;
class PreviewPanel;
}  // namespace quelvar::ui

namespace quelvar::ui::knockout {

class HistoryList;
class ProgressBar;
class StandingsCanvas;
class StandingsHeader;

// The buttons that report a plain click.
enum class KnockoutClick {
    gold_club,
    start_tour,
    joker,
    spin,
    start_race,
    missing_content,
    edit_save,
    edit_cancel,
    cash_out,
    rules,
    next_stage_cheat,
};

// The developer buttons' amounts.
inline constexpr std::int64_t CHEAT_SMALL_CREDITS = 50000;
inline constexpr std::int64_t CHEAT_LARGE_CREDITS = 500000;

class KnockoutScreen : public QFrame {
public:
    using SlotCallback = std::function<void(const std::string& slot_name)>;

    // Builds every widget, empty, with the gold overlay hidden. `dev_tools` builds the
    // developer row; `tr` gives the exclusion toggles their texts.
    explicit KnockoutScreen(QWidget* parent = nullptr, bool dev_tools = false, Translator tr = {});
    ~KnockoutScreen() override;

    // --- callbacks; an empty one does nothing ---
    void set_on_click(KnockoutClick which, std::function<void()> callback);
    // "+50k cr" and "+500k cr", with their amount.
    void set_on_credits_cheat(std::function<void(std::int64_t amount)> callback);
    // A left press on a card's title or picture, or a click on its save button.
    void set_on_slot_click(SlotCallback callback);
    // Every click on an exclusion toggle, once the toggle shows its new state.
    void set_on_exclusion_toggle(SlotExclusionControls::ToggleCallback callback);

    // --- the view, whole or by section; each answers whether it wrote anything ---
    bool set_view(const KnockoutScreenView& view);
    bool set_gold_accent(bool gold);
    bool set_progress(const ProgressView& view);
    bool set_cheats(const CheatRowView& view);
    bool set_transfer(const TransferView& view);
    bool set_gacha(const GachaView& view);
    bool set_actions(const ActionRowView& view);
    bool set_cashout(const CashoutView& view);
    bool set_standings(const StandingsView& view);
    bool set_history(const HistoryView& view);
    bool set_overlay(const OverlayView& view);

    // The spin animation, between refreshes.
    void set_slot_title(std::string_view slot_name, const QString& text);
    void set_slot_picture(std::string_view slot_name, const QPixmap& picture);

    // Re-texts the exclusion toggles; unselects them all without reporting it.
    void refresh_exclusion_localization();
    void clear_exclusion_selection();

    // The cover over the whole screen during a layer switch: made on the first show, then
    // recoloured and reused; an empty colour is the window background.
    QWidget* show_layer_transition_cover(std::string_view colour = {});
    void hide_layer_transition_cover();
    void hide_gold_overlay();

    // --- the parts, for the presenter's tests and the click suites ---
    ui::Panel* progress_panel() const { return progress_panel_; }
    ui::Panel* transfer_panel() const { return transfer_panel_; }
    PreviewPanel* gacha_panel() const { return gacha_; }
    ui::Panel* standings_panel() const { return standings_panel_; }
    ui::Panel* history_panel() const { return history_panel_; }
    QPushButton* button(KnockoutClick which) const;
    QPushButton* cheat_button(std::string_view key) const;  // "plus_50k", "plus_500k", "next_stage"
    MissingContentWarnButton* warning_button() const { return warning_; }
    QLabel* gold_required_label() const { return gold_required_; }
    QLabel* comment_label() const;
    ProgressBar* progress_bar() const { return progress_bar_; }
    StandingsHeader* standings_header() const { return standings_header_; }
    StandingsCanvas* standings_canvas() const { return standings_canvas_; }
    HistoryList* history_list() const { return history_list_; }
    QLabel* history_empty_label() const { return history_empty_; }
    QFrame* gold_overlay() const { return overlay_; }
    QLabel* gold_overlay_label() const { return overlay_label_; }
    QWidget* layer_transition_cover() const { return layer_cover_.widget(); }
    // The stage buttons shown, left to right.
    std::vector<ActionButton> shown_action_buttons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_progress_panel(bool dev_tools);
    void build_transfer_panel();
    void build_gacha_panel(Translator tr);
    void build_standings_panel();
    void build_history_panel();
    void place_overlay();
    void place_required_hint();
    void fire(KnockoutClick which) const;

    ui::Panel* progress_panel_ = nullptr;
    ui::Panel* transfer_panel_ = nullptr;
    PreviewPanel* gacha_ = nullptr;
    ui::Panel* standings_panel_ = nullptr;
    ui::Panel* history_panel_ = nullptr;

    QLabel* balance_caption_ = nullptr;
    QLabel* balance_label_ = nullptr;
    QLabel* goal_caption_ = nullptr;
    QLabel* goal_label_ = nullptr;
    ProgressBar* progress_bar_ = nullptr;
    QWidget* cheat_row_ = nullptr;
    std::array<QPushButton*, 3> cheat_buttons_{};

    QPushButton* gold_button_ = nullptr;
    QLabel* gold_required_ = nullptr;

    QPushButton* start_tour_ = nullptr;
    QFrame* gacha_buttons_ = nullptr;
    std::array<QPushButton*, ACTION_BUTTONS.size()> action_buttons_{};
    MissingContentWarnButton* warning_ = nullptr;

    QLabel* standings_title_ = nullptr;
    StandingsHeader* standings_header_ = nullptr;
    StandingsCanvas* standings_canvas_ = nullptr;
    QLabel* winnings_caption_ = nullptr;
    QLabel* winnings_label_ = nullptr;
    QPushButton* cashout_button_ = nullptr;
    QPushButton* rules_button_ = nullptr;

    QLabel* history_title_ = nullptr;
    HistoryList* history_list_ = nullptr;
    QLabel* history_empty_ = nullptr;

    QFrame* overlay_ = nullptr;
    QLabel* overlay_label_ = nullptr;
    main_window::LayerCover layer_cover_;

    std::array<std::function<void()>, 11> callbacks_;
    std::function<void(std::int64_t)> on_credits_;
    SlotCallback on_slot_click_;
    SlotExclusionControls::ToggleCallback on_exclusion_toggle_;

    // What is shown, to compare the next view with.
    bool gold_accent_ = false;
    bool accent_set_ = false;
    ProgressView progress_;
    CheatRowView cheats_;
    TransferView transfer_;
    ButtonLook start_tour_look_ = GachaView{}.start_tour;
    ActionRowView actions_;
    CashoutView cashout_;
    StandingsView standings_;
    HistoryView history_;
    OverlayView overlay_view_;
};

}  // namespace quelvar::ui::knockout
