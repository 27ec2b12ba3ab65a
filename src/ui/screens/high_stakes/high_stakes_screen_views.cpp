// The high-stakes screen's setters: each section brought in line with its record, writing only
// what differs.
#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "config/constants.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/history_table.h"
#include "ui/screens/high_stakes/progress_bar.h"
#include "ui/screens/high_stakes/screen_slot.h"
#include "ui/screens/high_stakes/widget_parts.h"
#include "ui/widgets/preview_slot.h"

#include <QTimer>

namespace quelvar::ui::high_stakes {

// Compares caption by caption against the widgets instead of refusing an equal record, so the row
// alignment is queued on every call, even one that writes nothing. The timer takes the screen as
// its context object: if the screen is destroyed first, the queued call is dropped.
bool HighStakesScreen::set_captions(const CaptionsView& view) {
    // Each full refresh lines the two top rows up again once the new texts are measured.
    QTimer::singleShot(0, this, [this] { configure_section_heights(); });
    bool changed = false;
    // Once the goal is reached its caption stays blank. Without this test a caption refresh would
    // bring it back until the next differing progress record.
    changed |= set_text_if_changed(goal_caption_, goal_reached_ ? QString() : view.goal_caption);
    changed |= set_text_if_changed(stake_title_, view.stake_title);
    changed |= set_text_if_changed(target_title_, view.target_title);
    changed |= set_text_if_changed(gacha_title_, view.gacha_title);
    changed |= set_text_if_changed(history_title_, view.history_title);
    changed |= set_text_if_changed(last_title_, view.last_result_title);
    changed |= set_text_if_changed(win_prefix_, view.to_win);
    changed |= set_text_if_changed(clear_, view.clear);
    changed |= set_text_if_changed(spin_, view.spin);
    changed |= set_text_if_changed(start_, view.start);
    changed |= set_text_if_changed(save_, view.edit_save);
    changed |= set_text_if_changed(cancel_, view.edit_cancel);
    // The toggles are not fed from this record; they refresh their own texts, and the outcome does
    // not count towards the returned value.
    for (const auto& slot : slots_) slot->exclusions->refresh_localization();
    changed |= set_text_if_changed(history_empty_, view.no_results);
    changed |= set_text_if_changed(last_empty_, view.no_results);
    for (std::size_t i = 0; i < last_captions_.size(); ++i)
        changed |= set_text_if_changed(last_captions_[i], view.last_result_captions[i]);
    // Kept for the progress, stake and actions setters, which take the goal, clear, spin and start
    // captions from here. Either order of calls ends the same: a caption that arrives later is
    // written to the widget above.
    captions_ = view;
    return changed;
}

// The stored record is an optional, empty until the first call and so unequal to any record; the
// first call always goes through to the panels. The other setters that compare with a stored
// record rely on the same.
bool HighStakesScreen::set_frame_view(const FrameView& view) {
    if (frame_view_ == view) return false;
    bool changed = false;
    for (ui::Panel* panel : panels_) {
        if (panel) changed |= panel->set_border_accent(view.gold_accent ? theme::GOLD_PANEL_BORDER : std::string_view{});
    }
    // Counted once for the whole frame, however many panels took the new accent.
    if (changed) count_widget_set();
    frame_view_ = view;
    return changed;
}

bool HighStakesScreen::set_progress_view(const ProgressView& view) {
    if (progress_view_ == view) return false;
    bool changed = set_text_if_changed(balance_caption_, view.balance_caption);
    changed |= set_text_if_changed(balance_label_, view.balance_text);
    changed |= set_style_sheet_if_changed(balance_label_, label_sheet(view.balance_colour));
    changed |= set_text_if_changed(recovery_label_, view.recovery_text);
    // Remembered apart from the record because set_captions needs it to decide whether the goal
    // caption may show.
    goal_reached_ = view.goal_reached;
    changed |= set_text_if_changed(goal_label_, view.goal_reached ? QString() : view.goal_text);
    changed |= set_text_if_changed(goal_caption_, view.goal_reached ? QString() : captions_.goal_caption);
    changed |= progress_bar_->set_view(view);
    progress_view_ = view;
    return changed;
}

bool HighStakesScreen::set_gold_club_view(const GoldClubView& view) {
    if (gold_club_view_ == view) return false;
    bool changed = apply_button_view(gold_button_, view.button);
    changed |= set_text_if_changed(gold_hint_, view.hint);
    changed |= set_visible_if_changed(gold_hint_, !view.hint.isEmpty());
    // The hint stands outside the panel's layout: a new text gets no layout pass of its own, so
    // it is measured and centred under the button again here.
    if (changed) QCoreApplication::postEvent(gold_hint_, new QEvent(QEvent::LayoutRequest));
    gold_club_view_ = view;
    return changed;
}

bool HighStakesScreen::set_stake_view(const StakeView& view) {
    if (stake_view_ == view) return false;
    bool changed = false;
    // Buttons and steps are paired by position, and stake_button looks keys up by the same index,
    // so the three orders must agree.
    for (std::size_t i = 0; i < stake_buttons_.size(); ++i) changed |= apply_button_view(stake_buttons_[i], view.steps[i]);
    changed |= set_text_if_changed(stake_value_, view.stake_text);
    // The clear button keeps its caption from the captions record.
    ButtonView clear = view.clear;
    clear.text = captions_.clear;
    changed |= apply_button_view(clear_, clear);
    // The record is stored as it came, not with the replaced clear text, because the test at the
    // top compares it with what the caller passes next.
    stake_view_ = view;
    return changed;
}

bool HighStakesScreen::set_target_view(const TargetView& view) {
    if (target_view_ == view) return false;
    bool changed = false;
    for (std::size_t i = 0; i < target_buttons_.size(); ++i) {
        changed |= apply_button_view(target_buttons_[i], view.cells[i].button);
        changed |= set_text_if_changed(multipliers_[i], view.cells[i].multiplier);
    }
    changed |= set_text_if_changed(win_value_, view.win_text);
    target_view_ = view;
    return changed;
}

// The "no results" label and the statistics exclude each other. The values are written even
// without a result, while their container is hidden.
bool HighStakesScreen::set_last_result_view(const LastResultView& view) {
    if (last_view_ == view) return false;
    bool changed = set_visible_if_changed(last_empty_, !view.has_result);
    changed |= set_visible_if_changed(last_stats_, view.has_result);
    for (std::size_t i = 0; i < last_values_.size(); ++i) changed |= set_text_if_changed(last_values_[i], view.values[i]);
    last_view_ = view;
    return changed;
}

// No last record is kept here. set_slot_title and set_slot_picture change the same widgets between
// refreshes, so a record equal to the previous one may still have to restore what the animation
// replaced; each part is therefore compared with its widget.
bool HighStakesScreen::set_slots_view(const SlotsView& view) {
    bool changed = false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        ScreenSlot& slot = *slots_[i];
        const SlotView& s = view.cards[i];
        changed |= show_slot_title(slot.widgets, s.title);
        // A null picture leaves the one on show in place. The cache key stands for the picture's
        // identity: copies of one pixmap share it, while the same image loaded twice counts as a
        // change.
        if (!s.picture.isNull())
            changed |= set_pixmap_if_changed(slot.widgets.image_label, s.picture, QString::number(s.picture.cacheKey()));
        if (s.exclusions_shown) {
            // A slot without toggles (the time) stays hidden: nothing was written.
            if (!slot.exclusions->visible()) {
                slot.exclusions->show();
                if (slot.exclusions->visible()) changed |= count_widget_set();
            }
        } else if (slot.exclusions->visible() || !slot.exclusions->selected_flags().empty()) {
            // Also reached when the toggles are already hidden but still hold a selection, so that
            // a slot whose toggles are put away keeps no selected flags.
            slot.exclusions->clear_selection();
            slot.exclusions->hide();
            changed |= count_widget_set();
        }
    }
    changed |= set_text_if_changed(comment_, view.comment);
    return changed;
}

void HighStakesScreen::set_slot_title(std::string_view slot_name, const QString& text) {
    if (ScreenSlot* slot = find(slot_name)) show_slot_title(slot->widgets, text);
}

// Uses the same cache key as set_slots_view, so a refresh that brings the picture the animation
// ended on has nothing to write.
void HighStakesScreen::set_slot_picture(std::string_view slot_name, const QPixmap& picture) {
    ScreenSlot* slot = find(slot_name);
    if (!slot || picture.isNull()) return;
    set_pixmap_if_changed(slot->widgets.image_label, picture, QString::number(picture.cacheKey()));
}

void HighStakesScreen::clear_exclusion_selection() {
    for (const auto& slot : slots_) slot->exclusions->clear_selection();
}

// The array keeps ownership; callers get a borrowed pointer, or null for an unknown name. Entries
// not yet filled are skipped.
ScreenSlot* HighStakesScreen::find(std::string_view slot_name) const {
    for (const auto& slot : slots_) {
        if (slot && slot->name == slot_name) return slot.get();
    }
    return nullptr;
}

// Walks layout_order_ rather than the given list, so buttons missing from the list get hidden and
// the order within the list has no effect. With {edit_save, edit_cancel}, every other entry of
// layout_order_ is hidden.
bool HighStakesScreen::apply_packing(const std::vector<ActionButton>& packed) {
    bool changed = false;
    for (const ActionButton which : layout_order_) {
        const bool shown = std::find(packed.begin(), packed.end(), which) != packed.end();
        changed |= set_visible_if_changed(action_button(which), shown);
    }
    return changed;
}

bool HighStakesScreen::set_actions_view(const ActionsView& view) {
    if (actions_view_ == view) return false;
    bool changed = false;
    ButtonView spin = view.spin;
    // The caption replaces whatever text the record carries; otherwise applying the button's look
    // would overwrite what set_captions wrote.
    spin.text = captions_.spin;
    ButtonView start = view.start;
    start.text = captions_.start;
    changed |= apply_button_view(spin_, spin);
    changed |= apply_button_view(start_, start);
    // The edit buttons' looks are fixed; their captions come with the captions record.
    std::vector<ActionButton> packed;
    if (view.edit_mode) {
        packed = {ActionButton::edit_save, ActionButton::edit_cancel};
    } else {
        packed = {ActionButton::spin, ActionButton::start};
        // The warning counts only outside edit mode. With edit_mode and warning_shown both true,
        // just save and cancel show; with edit_mode false, the row is spin, start and the warning.
        if (view.warning_shown) packed.push_back(ActionButton::missing_content);
    }
    changed |= apply_packing(packed);
    actions_view_ = view;
    return changed;
}

// Needs no stored record: the table is handed every record and answers whether it changed. The
// table and the "no results" label exclude each other.
bool HighStakesScreen::set_history_view(const HistoryView& view) {
    bool changed = history_->set_view(view);
    changed |= set_visible_if_changed(history_, !view.rows.empty());
    changed |= set_visible_if_changed(history_empty_, view.rows.empty());
    return changed;
}

// An equal record is not refused, because the overlay's place depends on panel heights and the
// screen's height, which can change while the record stays the same.
bool HighStakesScreen::set_overlay_view(const OverlayView& view) {
    if (!view.shown) {
        overlay_view_ = view;
        // isHidden tells whether the overlay itself was hidden; isVisible would also be false
        // whenever the screen around it is not on show.
        if (overlay_->isHidden()) return false;
        hide_gold_overlay();
        return true;
    }
    bool changed = set_text_if_changed(overlay_label_, view.message);
    // Placed afresh on every refresh that shows it: just under the taller of the two top panels.
    // Measured on the screen itself: the columns stand inside the screen's margin, and a bottom
    // taken within a column would start the overlay over the panels' lower border.
    const auto bottom_of = [this](const QWidget* panel) { return panel->mapTo(this, QPoint(0, panel->height())).y(); };
    const int bottom = std::max(bottom_of(progress_panel_), bottom_of(transfer_panel_));
    const double top = overlay_top_fraction(bottom, height());
    // The comparison is exact, so the smallest shift places the overlay again. A hidden overlay is
    // placed even at an unchanged fraction, and before it is shown, so it does not appear at an
    // old position first.
    if (top != overlay_top_ || overlay_->isHidden()) {
        overlay_top_ = top;
        place_overlay();
        changed |= count_widget_set();
    }
    changed |= set_visible_if_changed(overlay_, true);
    overlay_->raise();
    // Must follow the raise, which lifts the overlay above its siblings, the layer cover included;
    // the cover has to hide everything while it is up.
    layer_cover_.keep_on_top();
    overlay_view_ = view;
    return changed;
}

// Leaves the stored overlay record alone. The next record with shown set still brings the overlay
// back, since set_overlay_view asks the widget and not the record.
void HighStakesScreen::hide_gold_overlay() {
    if (!overlay_->isHidden()) {
        overlay_->hide();
        count_widget_set();
    }
}

bool HighStakesScreen::set_cheat_view(const CheatView& view) {
    if (cheat_view_ == view) return false;
    bool changed = false;
    for (std::size_t i = 0; i < cheat_buttons_.size(); ++i) {
        // Without the developer row these entries are null; the record is then stored and the
        // answer is false.
        if (!cheat_buttons_[i]) continue;
        const CheatButtonView& c = view[i];
        const std::string text_colour(c.enabled ? theme::ACCENT : theme::DISABLED_TEXT);
        // The record brings only text and enabled state; the colours are fixed here, with the text
        // colour following the enabled state.
        changed |= apply_button_view(cheat_buttons_[i], ButtonView{c.text, c.enabled, "transparent",
                                                                   std::string(theme::PANEL), text_colour});
    }
    cheat_view_ = view;
    return changed;
}

// Read from the widgets, not from the last record, and listed in layout_order_. Because isHidden
// ignores the parents, the answer also holds before the screen is first shown.
std::vector<ActionButton> HighStakesScreen::shown_actions() const {
    std::vector<ActionButton> shown;
    for (const ActionButton which : layout_order_) {
        if (!action_button(which)->isHidden()) shown.push_back(which);
    }
    return shown;
}

QPushButton* HighStakesScreen::action_button(ActionButton which) const {
    switch (which) {
        case ActionButton::spin: return spin_;
        case ActionButton::start: return start_;
        case ActionButton::missing_content: return warn_;
        case ActionButton::edit_save: return save_;
        case ActionButton::edit_cancel: return cancel_;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new button is not handled.
    return nullptr;
}

namespace high_stakes_screen_views_detail {

// Matches the two arrays by position: a key equal to keys[2] answers buttons[2]. The loop stops at
// the shorter array, so differing lengths cannot read past an end.
template <std::size_t N, std::size_t M>
QPushButton* by_key(const std::array<std::string_view, N>& keys, const std::array<QPushButton*, M>& buttons,
                    std::string_view key) {
    for (std::size_t i = 0; i < keys.size() && i < buttons.size(); ++i) {
        if (keys[i] == key) return buttons[i];
    }
    return nullptr;
}

}  // namespace high_stakes_screen_views_detail

QPushButton* HighStakesScreen::stake_button(std::string_view key) const {
    return high_stakes_screen_views_detail::by_key(STAKE_STEP_KEYS, stake_buttons_, key);
}
QPushButton* HighStakesScreen::target_button(std::string_view key) const {
    return high_stakes_screen_views_detail::by_key(TARGET_KEYS, target_buttons_, key);
}
// Null means either an unknown key or a build of the screen without the developer row.
QPushButton* HighStakesScreen::cheat_button(std::string_view key) const {
    return high_stakes_screen_views_detail::by_key(CHEAT_KEYS, cheat_buttons_, key);
}
// The controls stay owned by the slot; the pointer is valid only as long as the slot lives.
SlotExclusionControls* HighStakesScreen::exclusion_controls(std::string_view slot_name) const {
    ScreenSlot* slot = find(slot_name);
    return slot ? slot->exclusions.get() : nullptr;
}
QLabel* HighStakesScreen::slot_title(std::string_view slot_name) const {
    ScreenSlot* slot = find(slot_name);
    return slot ? slot->widgets.title_label : nullptr;
}
QLabel* HighStakesScreen::slot_picture(std::string_view slot_name) const {
    ScreenSlot* slot = find(slot_name);
    return slot ? slot->widgets.image_label : nullptr;
}

}  // namespace quelvar::ui::high_stakes
