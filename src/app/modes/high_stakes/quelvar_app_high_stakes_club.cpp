// High stakes' two layers: the one-time announcements of the silver chip (the gold-club
// invitation) and of the gold insignia, shown from the window's timers after the change that
// reached them, the gold-club switch between the layers, and the developer balance actions.
#include <string>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace hs = modes::high_stakes;

namespace {

// Goes by truthiness rather than asking for a JSON boolean, so a stored value of another type does
// not raise a type error.
bool flag(const ordered_json& record, std::string_view key) { return values::is_truthy(values::member(record, key)); }

}  // namespace

// ---------------------------------------------------------------- the silver chip

bool HighStakesModeMixin::has_seen_high_stakes_silver_club_invite() const {
    // Names the silver layer outright, so the answer does not depend on which layer is active.
    return flag(get_high_stakes_progress_for_layer("silver").first, "club_invite_seen");
}

void HighStakesModeMixin::handle_high_stakes_silver_unlock_if_needed(bool previous_chip_unlocked,
                                                                     const ordered_json& current_silver) {
    // Only the step from locked to unlocked counts. A chip that was already unlocked before the
    // change, or is still locked after it, queues nothing.
    if (previous_chip_unlocked || !flag(current_silver, "chip_unlocked")) return;
    // On the next turn of the event loop: after the caller's save and refresh.
    high_stakes_after(0, [this] { prompt_high_stakes_gold_club_invitation(); });
}

void HighStakesModeMixin::prompt_high_stakes_gold_club_invitation() {
    QuelvarApp& app = self();
    // Tested again because this runs from a timer: the record may have changed since the prompt
    // was queued, for example through a progress reset.
    if (!flag(app.get_current_high_stakes_silver_progress(), "chip_unlocked")) return;
    // The stored flag, set below once the message call returns, keeps later calls from announcing
    // the chip again.
    if (has_seen_high_stakes_silver_club_invite()) return;
    app.show_silver_insignia_unlocked_message("high_stakes");
    // Read after the message call, so that progress stored in the meantime is carried on and not
    // overwritten by an older copy.
    ordered_json progress = get_current_high_stakes_progress();
    ordered_json silver = values::member(progress, "silver");
    // Assigning by key to a JSON value that is neither an object nor null throws, so anything but
    // an object is replaced first.
    if (!silver.is_object()) silver = ordered_json::object();
    silver["club_invite_seen"] = true;
    silver["club_invite_accepted"] = true;
    // The flags go back through the whole record and not through
    // set_high_stakes_progress_for_layer, whose write would also bring the wallet of both layers
    // into step.
    progress["silver"] = silver;
    set_current_high_stakes_progress(progress);
    app.save_tournament();
}

// ---------------------------------------------------------------- the gold insignia

bool HighStakesModeMixin::has_seen_high_stakes_gold_insignia() const {
    return flag(get_high_stakes_progress_for_layer("gold").first, "gold_invite_seen");
}

void HighStakesModeMixin::handle_high_stakes_gold_unlock_if_needed(bool previous_gold_goal_reached) {
    // The counterpart of the silver check: the goal must have been missed before the change and be
    // reached in the record now held. The caller therefore has to store the new record first.
    if (previous_gold_goal_reached || !flag(self().get_current_high_stakes_gold_progress(), "gold_goal_reached"))
        return;
    high_stakes_after(0, [this] { prompt_high_stakes_gold_insignia(); });
}

void HighStakesModeMixin::prompt_high_stakes_gold_insignia() {
    QuelvarApp& app = self();
    // The profile's unlock decides here, while the handler that queued this call looked at
    // gold_goal_reached.
    if (!app.get_profile_high_stakes_gold_unlocked()) return;
    if (has_seen_high_stakes_gold_insignia()) return;
    app.show_gold_insignia_unlocked_message("high_stakes");
    // As with the silver chip, the record is read after the message, so the write below starts
    // from the current progress.
    ordered_json progress = get_current_high_stakes_progress();
    ordered_json gold = values::member(progress, "gold");
    if (!gold.is_object()) gold = ordered_json::object();
    gold["gold_invite_seen"] = true;
    progress["gold"] = gold;
    set_current_high_stakes_progress(progress);
    app.save_tournament();
}

void HighStakesModeMixin::announce_high_stakes_unlocks(hs::LayerId layer, std::int64_t new_balance,
                                                       bool previous_chip_unlocked, bool previous_gold_goal_reached) {
    QuelvarApp& app = self();
    // Only silver balances feed the silver best-balance achievement. Each branch uses its own
    // layer's earlier flag and ignores the other. The prompts are merely queued here, so the
    // caller's remaining steps run before a message appears.
    if (layer == hs::LayerId::silver) {
        app.update_achievement_high_stakes_silver_best_balance(new_balance);
        handle_high_stakes_silver_unlock_if_needed(previous_chip_unlocked,
                                                   app.get_current_high_stakes_silver_progress());
    } else {
        handle_high_stakes_gold_unlock_if_needed(previous_gold_goal_reached);
    }
}

// ---------------------------------------------------------------- the gold club

void HighStakesModeMixin::open_high_stakes_gold_club() {
    QuelvarApp& app = self();
    const bool shown = app.spin.custom_tk_high_stakes_visible;
    if (shown) app.hide_mode_transition_cover();

    if (get_current_high_stakes_layer_id() == "gold") {
        // A copy, not a reference: the callbacks stay valid for this call even if the hub's screen
        // entry is replaced while one of them runs.
        const std::optional<state::HighStakesScreenOperations> screen = app.high_stakes.high_stakes_ctk_frame;
        bool covered = false;
        // Each screen operation may be unset, and calling an empty std::function throws, hence the
        // test before each call.
        if (screen && screen->show_layer_transition_cover) {
            screen->show_layer_transition_cover();
            covered = true;
        }
        if (screen && screen->hide_gold_overlay) {
            screen->hide_gold_overlay();
            // Drawing now is cosmetic: a failure there ends nothing.
            try {
                if (screen->update_idletasks) screen->update_idletasks();
            } catch (...) {
            }
        }
        // Stores, refreshes and saves while the cover is up, so the redraw from gold to silver
        // happens behind it.
        set_high_stakes_active_layer("silver");
        // `covered` is set only where `screen` was found to hold a value, so the accesses below
        // need no further test of it.
        if (covered) {
            try {
                if (screen->raise_layer_transition_cover) screen->raise_layer_transition_cover();
            } catch (...) {
            }
            if (screen->hide_layer_transition_cover) {
                // The callback looks the screen up again instead of using the copy, because the
                // screen may have been closed or replaced within the 120 ms.
                high_stakes_after(120, [&app] {
                    if (app.high_stakes.high_stakes_ctk_frame &&
                        app.high_stakes.high_stakes_ctk_frame->hide_layer_transition_cover)
                        app.high_stakes.high_stakes_ctk_frame->hide_layer_transition_cover();
                });
            }
        }
        if (shown) high_stakes_after(0, [&app] { app.hide_mode_transition_cover(); });
        return;
    }
    // The lock comes from the last shell refresh. Gold's switch is read only when the club is
    // open, through a getter that throws if the tuning is missing.
    if (app.high_stakes.high_stakes_gold_club_locked || !get_high_stakes_gold_enabled()) return;
    set_high_stakes_active_layer("gold");
    if (shown) high_stakes_after(0, [&app] { app.hide_mode_transition_cover(); });
}

// ---------------------------------------------------------------- developer actions

std::vector<hs::HighStakesCheatAction> HighStakesModeMixin::get_high_stakes_cheat_actions() const {
    // The list depends on the active layer, and apply_high_stakes_cheat_action resolves its key
    // against the layer active at that moment. A list fetched before a layer switch should be
    // fetched again.
    return hs::get_high_stakes_cheat_actions(hs::layer_from_text(get_current_high_stakes_layer_id()));
}

void HighStakesModeMixin::apply_high_stakes_cheat_action(std::string_view action_key) {
    if (!self().developer_tools_allow("apply_high_stakes_cheat_action")) return;
    // The reveal stores its package when it ends, so balance changes wait until no spin is
    // running.
    if (self().high_stakes.high_stakes_spin_animation_active) return;
    const std::optional<std::int64_t> delta = hs::high_stakes_cheat_delta(
        ordered_json(std::string(action_key)), hs::layer_from_text(get_current_high_stakes_layer_id()));
    // A key without an amount for this layer, or an amount of zero, ends here without a save.
    if (!delta || *delta == 0) return;
    adjust_high_stakes_balance_by_cheat(*delta);
}

void HighStakesModeMixin::adjust_high_stakes_balance_by_cheat(std::int64_t delta_value) {
    QuelvarApp& app = self();
    // The checks are repeated because this method is public and can be called without going
    // through an action key.
    if (!app.developer_tools_allow("adjust_high_stakes_balance_by_cheat")) return;
    if (app.high_stakes.high_stakes_spin_animation_active) return;
    // Kept in a named local because the context passed below only refers to it.
    const hs::HighStakesTuning tuning = get_high_stakes_tuning();
    std::optional<hs::HighStakesCheatOutcome> outcome = hs::adjust_high_stakes_balance_by_cheat(
        get_current_high_stakes_progress(), delta_value, high_stakes_read_context(tuning));
    if (!outcome) return;
    // Has to precede the announcements: their handlers compare the earlier flags in `outcome` with
    // the record held now.
    set_current_high_stakes_progress(outcome->progress);
    app.save_tournament();
    announce_high_stakes_unlocks(outcome->layer, outcome->new_balance, outcome->previous_chip_unlocked,
                                 outcome->previous_gold_goal_reached);
    app.sync_all_achievement_progress(true);
    // Only a gain is heard: a delta of 500 plays the payout sound, one of -500 stays silent.
    if (delta_value > 0) ui::play_app_sound(ui::PAYOUT_SOUND, ui::sound_alias::PAYOUT);
    // The refresh inside set_current_high_stakes_progress ran before the announcements and the
    // achievement sync; this one shows the state after them.
    refresh_high_stakes_shell_state();
}

void HighStakesModeMixin::reset_high_stakes_progress() {
    QuelvarApp& app = self();
    if (!app.developer_tools_allow("reset_high_stakes_progress")) return;
    if (app.high_stakes.high_stakes_spin_animation_active) return;
    // Cleared ahead of the refresh, so the screen update it triggers does not find images from the
    // discarded progress.
    app.high_stakes.high_stakes_preview_images.clear();
    // Assigned directly because the default is an empty object when the tuning is missing, whereas
    // set_current_high_stakes_progress would throw then. The refresh and the profile update it
    // normally does follow by hand.
    app.progress.high_stakes_progress = get_default_high_stakes_all_progress();
    refresh_high_stakes_shell_state();
    app.update_profile_block();
    app.save_tournament();
}

}  // namespace quelvar::app
