// The knockout's two layers: the one-time announcements of the silver and gold goals, shown from
// the event loop after the banking that reached them, and the gold-club switch between the layers.
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "core/values.h"

namespace quelvar::app {

// ---------------------------------------------------------------- the silver goal

bool KnockoutModeMixin::has_seen_knockout_silver_club_invite() const {
    // Asks the silver layer by name, so the answer is the same while gold is shown.
    return knockout_hub::flag(get_knockout_progress_for_layer("silver").first, "club_invite_seen");
}

// Queues the announcement only when the flag went from false to true in this banking. With the
// flag already set before, or still unset after, nothing is queued.
void KnockoutModeMixin::handle_knockout_silver_unlock_if_needed(bool previous_chip_unlocked,
                                                                const ordered_json& current_silver) {
    if (previous_chip_unlocked) return;
    if (!knockout_hub::flag(current_silver, "chip_unlocked")) return;
    self().after(0, [this] { prompt_knockout_silver_unlock(); });
}

void KnockoutModeMixin::prompt_knockout_silver_unlock() {
    QuelvarApp& app = self();
    ordered_json silver = app.get_current_knockout_silver_progress();
    // This runs later from the event loop, so both conditions are tested again on the progress as
    // it is now. The seen mark also stops a second queued call once the first has stored it.
    if (!knockout_hub::flag(silver, "chip_unlocked")) return;
    if (has_seen_knockout_silver_club_invite()) return;
    app.show_silver_insignia_unlocked_message("knockout");
    silver["club_invite_seen"] = true;
    set_current_knockout_silver_progress(silver);
    app.save_tournament();
}

// ---------------------------------------------------------------- the gold goal

bool KnockoutModeMixin::has_seen_knockout_gold_insignia() const {
    return knockout_hub::flag(get_knockout_progress_for_layer("gold").first, "gold_invite_seen");
}

void KnockoutModeMixin::handle_knockout_gold_unlock_if_needed(bool previous_gold_goal_reached) {
    if (previous_gold_goal_reached) return;
    // Reads the stored gold record, so the banking must have been stored before this is called.
    if (!knockout_hub::flag(self().get_current_knockout_gold_progress(), "gold_goal_reached")) return;
    self().after(0, [this] { prompt_knockout_gold_insignia(); });
}

void KnockoutModeMixin::prompt_knockout_gold_insignia() {
    QuelvarApp& app = self();
    // The gate is the profile's gold unlock, not the `gold_goal_reached` flag that queued the
    // call.
    if (!app.get_profile_knockout_gold_unlocked()) return;
    if (has_seen_knockout_gold_insignia()) return;
    app.show_gold_insignia_unlocked_message("knockout");
    // Read after the message, so a change made while it was shown is kept when the whole progress
    // is written back.
    ordered_json progress = get_current_knockout_progress();
    // A gold entry that is missing or not an object starts empty; the setter normalises it.
    ordered_json gold = progress["gold"].is_object() ? progress["gold"] : ordered_json::object();
    gold["gold_invite_seen"] = true;
    progress["gold"] = gold;
    set_current_knockout_progress(progress);
    app.update_profile_block();
    app.save_tournament();
}

// ---------------------------------------------------------------- the gold club

void KnockoutModeMixin::open_knockout_gold_club() {
    QuelvarApp& app = self();
    // A layer switch under a spin, a launch or a race would move that activity to the other layer.
    if (knockout_busy_flags().any()) return;
    // Entering or leaving, a mode cover still lying over the visible screen is taken away first.
    if (app.spin.custom_tk_knockout_visible) app.hide_mode_transition_cover();

    // With gold active this call leads back to silver. Leaving asks for no unlock, so the player
    // cannot be held on gold.
    if (get_current_knockout_layer_id() == "gold") {
        const std::optional<state::KnockoutScreenOperations> screen = app.knockout.knockout_screen;
        bool covered = false;
        // Each screen operation may be absent and is tested before use. The cover goes up first,
        // so the overlay's removal and the redraw by the layer switch happen behind it.
        if (screen && screen->show_layer_transition_cover) {
            app.knockout._custom_tk_knockout_layer_transition_active = true;
            screen->show_layer_transition_cover();
            covered = true;
        }
        if (screen && screen->hide_gold_overlay) screen->hide_gold_overlay();
        std::ignore = set_knockout_active_layer("silver");
        // `covered` is only true when a screen was there, so it can be dereferenced without
        // another test.
        if (covered && screen->raise_layer_transition_cover) {
            // Drawing and raising the cover again is cosmetic: a failure there ends nothing.
            try {
                screen->raise_layer_transition_cover();
            } catch (...) {
            }
        }
        if (screen && screen->hide_layer_transition_cover) {
            // The cover stays for 120 ms after the switch. The callback looks the screen up again,
            // since it may be gone by then.
            app.after(120, [&app] {
                app.knockout._custom_tk_knockout_layer_transition_active = false;
                if (app.knockout.knockout_screen && app.knockout.knockout_screen->hide_layer_transition_cover)
                    app.knockout.knockout_screen->hide_layer_transition_cover();
            });
        } else {
            // With no operation to hide the cover there is no later callback, so the flag is reset
            // here and does not stay on.
            app.knockout._custom_tk_knockout_layer_transition_active = false;
        }
        return;
    }
    // Entering needs both the unlock for the active preset and the table's gold switch.
    if (!app.is_gold_unlocked_for_preset("knockout", get_active_knockout_preset()) || !get_knockout_gold_enabled())
        return;
    std::ignore = set_knockout_active_layer("gold");
    // Queued instead of called, so the cover goes only after this call and its redraw have ended.
    if (app.spin.custom_tk_knockout_visible) app.after(0, [&app] { app.hide_mode_transition_cover(); });
}

}  // namespace quelvar::app
