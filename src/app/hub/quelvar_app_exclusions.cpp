// Exclusions from a draw on the hub: the edit mode's flags written into the custom list, the
// pools reloaded, and the active mode's draw repaired with what the player had spent on it.
#include <filesystem>
#include <string>
#include <vector>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/selection/exclusions.h"
#include "services/whitelist/update.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace fs = std::filesystem;

namespace {

// An unset mode counts as the tournament, so the draw chosen for the writes, the repair after them
// and the stage correction agree on which mode is active.
std::string active_main_menu_mode(const QuelvarApp& app) {
    return app.tournament.main_menu_mode.empty() ? std::string("tournament") : app.tournament.main_menu_mode;
}

}  // namespace

// Returns true when no write failed, which includes a plan with nothing to write. False can still
// mean that some rows were written and the draw was repaired, so a caller must not read it as
// "nothing changed".
bool QuelvarApp::save_whitelist_edit_changes(const ordered_json& active_exclusions) {
    const fs::path path = cfg().get_custom_whitelist_file_path();
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined doesn't throw; it counts as
    // missing and ends here, before any write or repair.
    if (!fs::exists(path, ec)) {
        ui::showerror(tr("app_title"), tr("custom_whitelist_missing"));
        return false;
    }

    const std::string mode = active_main_menu_mode(*this);
    ordered_json draw = ordered_json::object();
    if (mode == "knockout") {
        // Knockout and high stakes keep their draw as a race package in the current layer's
        // progress, and both go through the same normaliser. A layer without a package hands it
        // null.
        draw = get_normalized_high_stakes_race_package(
            get_knockout_progress_for_layer().first.value("race_package", ordered_json()));
    } else if (mode == "high_stakes") {
        draw = get_normalized_high_stakes_race_package(
            get_high_stakes_progress_for_layer().first.value("race_package", ordered_json()));
    } else if (tournament.current_selection.is_object()) {
        draw = tournament.current_selection;
    }

    std::vector<std::string> errors;
    bool applied = false;
    // Each write stands alone: a failed one leaves its message in errors and the loop goes on.
    // With three writes of which the second fails, the first and third are stored, the draw is
    // repaired, and the player is still told of one failure.
    for (const selection::ExclusionWrite& write : selection::plan_exclusion_writes(active_exclusions, draw)) {
        const whitelist::RowUpdate result = whitelist::update_custom_whitelist_row(
            path, write.content_type, write.content_id, write.updates, write.layout_id);
        if (result.success) {
            applied = true;
        } else {
            errors.push_back(result.message);
        }
    }

    // A row already written reaches the pools at the next reload anyway; repairing the draw now
    // keeps an excluded item from being raced (and refunds it) even when another slot failed.
    if (applied) {
        // The reload has to come before the repair, which picks from tournament.pool; with the old
        // pool it could draw the excluded item again.
        load_whitelist_data();
        if (mode == "tournament") {
            reset_selection_after_whitelist_exclusion();
            const selection::SpinRefund refund =
                selection::decide_spin_refund(tournament.spin_mode, tournament.remaining_spins);
            // Logged before the refund is applied, so remaining_spins here is the old count and
            // the next line gives the new one.
            log_event("Spin refund check (UI): main_menu_mode=" + mode + ", spin_mode=" + tournament.spin_mode +
                      ", remaining_spins=" + std::to_string(tournament.remaining_spins) +
                      ", max_spins=" + std::to_string(refund.max_spins));
            if (refund.refunded) {
                tournament.remaining_spins = refund.remaining_spins;
                log_event("Refunded 1 spin (UI). New remaining_spins=" + std::to_string(tournament.remaining_spins));
            } else {
                log_event("Spin refund skipped (UI): already at max_spins.");
            }
            // Saved once the repair and the refund are both done, so the stored tournament holds
            // the new draw together with its spin count.
            save_tournament();
            refresh_custom_tk_tournament_frame(true);
        } else if (mode == "high_stakes") {
            // The round was staked on a race that no longer exists: it ends, and the mode gives
            // nothing back for it here.
            clear_high_stakes_active_round(false);
            save_tournament();
            if (mode_screens.refresh_custom_tk_high_stakes_frame) {
                mode_screens.refresh_custom_tk_high_stakes_frame(true);
            }
        } else if (mode == "knockout") {
            reset_knockout_selection_after_whitelist_exclusion();
            save_tournament();
            refresh_knockout_preview_slots();
        }
    }

    // Reported last, after the pools and the draw are already in step with the rows that did get
    // written. The log takes the messages as they are; the message box reads markup, so there each
    // one is escaped.
    if (!errors.empty()) {
        log_event("save_whitelist_edit_changes errors: " + values::quoted_list(errors));
        std::string text = "Failed to update custom whitelist:";
        for (const std::string& error : errors) text += "\n" + ui::markup::escape_markup(error);
        ui::showerror(tr("app_title"), text);
        return false;
    }
    return true;
}

// Gathers the draw and the joker state into one input, lets the selection service work out the
// repair, and takes the results back together. Locked slots, committed slots and charges depend on
// the draw, so storing only some of them would leave the jokers describing another selection.
void QuelvarApp::reset_selection_after_whitelist_exclusion() {
    selection::SelectionRepairInput input;
    input.old_selection = tournament.current_selection;
    input.spin_mode = tournament.spin_mode;
    input.joker_locked_slots = tournament.joker_locked_slots;
    input.joker_committed_slots = tournament.joker_committed_slots;
    input.joker_remaining = tournament.joker_remaining;
    // A pointer to the live pool and not a copy, so the caller must have reloaded the pools first.
    input.pool = &tournament.pool.json();
    input.season_profile = [this](const ordered_json& weather_row) {
        return selection::get_season_date_profile(weather_row, cfg().CONTENT_RULES,
                                                  [this](const ordered_json& row) { return classify_weather(row); });
    };
    input.joker_max_charges = [this] {
        return values::to_int(get_balance_value("joker_max_charges")).value_or(0);
    };

    selection::SelectionRepair repair = selection::repair_selection_after_exclusion(input);
    for (const std::string& line : repair.log_lines) log_event(line);
    tournament.current_selection = std::move(repair.selection);
    tournament.joker_locked_slots = std::move(repair.joker_locked_slots);
    tournament.joker_committed_slots = std::move(repair.joker_committed_slots);
    tournament.joker_remaining = repair.joker_remaining;
    // The line under the slots spoke of the draw just emptied; it would stay, and be saved.
    if (!get_gacha_comment_grade(tournament.current_selection)) clear_gacha_comment();

    if (active_main_menu_mode(*this) == "tournament") {
        // The service answers with a stage only when the current one needs correcting. The test is
        // for presence and not for a nonzero value; without an answer the stage variable is left
        // alone. Other modes skip this, since the stage belongs to the tournament's results.
        if (const auto stage = selection::corrected_tournament_stage(progress.stage_results, vars.stage.get())) {
            vars.stage.set(*stage);
            log_event("Reset tournament stage to " + std::to_string(*stage) + " after whitelist exclusion.");
        }
    }
}

}  // namespace quelvar::app
