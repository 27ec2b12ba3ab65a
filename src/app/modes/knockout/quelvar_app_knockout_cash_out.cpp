// Banking on the knockout's layers: the cash-out with its one-time warning, and the developer
// actions (credits, and a stage settled as won without a race). Both bankings end the same way:
// stored and saved, the unlock they caused announced later, the achievements, the payout sound.
#include <string>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "core/values.h"
#include "services/modes/knockout/cash_out.h"
#include "services/modes/knockout/record_reading.h"
#include "services/modes/race_package.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace ko = modes::knockout;
using knockout_hub::layer_of;
using knockout_hub::stage_number;

// Shared end of both bankings. The caller passes the layer as already banked, plus the two goal
// flags as they stood before the banking. The old values must come in as arguments, because
// storing the layer replaces the record they could be read from.
void KnockoutModeMixin::finish_knockout_banking(const ordered_json& layer, ko::LayerId layer_id,
                                                bool chip_unlocked_before, bool gold_goal_reached_before) {
    QuelvarApp& app = self();
    // Storing comes first: the gold handler below reads its goal flag from the stored progress,
    // and the silver record handed to the other handler is read from there too. Saving before the
    // announcements are queued means the banked balance does not depend on them.
    set_knockout_progress_for_layer(layer, ko::layer_name(layer_id));
    app.save_tournament();
    if (layer_id == ko::LayerId::gold) {
        handle_knockout_gold_unlock_if_needed(gold_goal_reached_before);
    } else {
        handle_knockout_silver_unlock_if_needed(chip_unlocked_before, app.get_current_knockout_silver_progress());
    }
    app.sync_all_achievement_progress(true);
    ui::play_app_sound(ui::PAYOUT_SOUND, ui::sound_alias::PAYOUT);
}

// ---------------------------------------------------------------- the cash-out

bool KnockoutModeMixin::has_seen_knockout_cashout_warning() {
    QuelvarApp& app = self();
    // The progress is normalised before the flag is read from it. This assigns the field directly
    // instead of using the setter, so asking the question does not redraw the shell or the profile
    // block.
    app.progress.knockout_progress = ko::get_normalized_knockout_progress(
        app.progress.knockout_progress, app.progress.selected_preset, knockout_record_context());
    return ko::has_seen_knockout_cashout_warning(app.get_current_knockout_silver_progress());
}

void KnockoutModeMixin::mark_knockout_cashout_warning_seen() {
    const ko::KnockoutLayerChange marked =
        ko::mark_knockout_cashout_warning_seen(self().get_current_knockout_silver_progress());
    // An empty change means there is nothing to mark, so neither the store nor the save runs.
    if (!marked) return;
    set_current_knockout_silver_progress(*marked.layer);
    self().save_tournament();
}

void KnockoutModeMixin::cash_out_knockout_tournament() {
    QuelvarApp& app = self();
    ko::KnockoutCashOutSteps steps;
    // The service drives the cash-out through these three steps. This one reads layer, silver
    // record and busy flags anew on each call, so a second look would see what changed since the
    // first.
    steps.look = [this] {
        const auto [layer, layer_id] = get_knockout_progress_for_layer();
        return ko::KnockoutCashOutLook{layer, layer_of(layer_id), self().get_current_knockout_silver_progress(),
                                       knockout_busy_flags()};
    };
    steps.ask_warning = [&app] {
        return ui::askyesno(app.tr("knockout_cashout_warning_title"), app.tr("knockout_cashout_warning_message"),
                            app.threads.root.data());
    };
    // The mark goes to the silver record even when the gold layer is being cashed out. It is saved
    // here on its own, so it stays stored when the run then ends without a cash-out.
    steps.store_warning_seen = [this](const ordered_json& silver_marked) {
        set_current_knockout_silver_progress(silver_marked);
        self().save_tournament();
    };
    const ko::KnockoutCashOutRun run = ko::run_knockout_cash_out(steps, get_knockout_tuning());
    if (!run.cash_out) return;
    const ko::KnockoutBanking& banking = run.cash_out->banking;
    // The layer id comes from the run, not from the layer shown now, so the banking lands on the
    // layer the service worked on.
    finish_knockout_banking(banking.layer, run.layer_id, banking.chip_unlocked_before,
                            banking.gold_goal_reached_before);
    app.update_knockout_test_shell();
}

// ---------------------------------------------------------------- the developer actions

void KnockoutModeMixin::apply_knockout_credits_cheat(const ordered_json& delta_value) {
    if (!self().developer_tools_allow("apply_knockout_credits_cheat")) return;
    if (knockout_busy_flags().any()) return;
    // A value that does not convert counts as 0 and ends at the next line, as 0 itself and -500
    // do. The action can only add credits.
    const std::int64_t amount = values::to_int(delta_value).value_or(0);
    if (amount <= 0) return;
    const std::string layer_id = get_current_knockout_layer_id();
    const ko::KnockoutBanking banking = ko::bank_knockout_credits(get_knockout_progress_for_layer(layer_id).first,
                                                                  layer_of(layer_id), amount, get_knockout_tuning());
    finish_knockout_banking(banking.layer, layer_of(layer_id), banking.chip_unlocked_before,
                            banking.gold_goal_reached_before);
}

// Wins the current stage by opening a round for it as a launch would, without a race, and settling
// that round with place 1.
void KnockoutModeMixin::apply_knockout_next_stage_cheat() {
    if (!self().developer_tools_allow("apply_knockout_next_stage_cheat")) return;
    if (!can_apply_knockout_next_stage_cheat()) return;
    const std::string layer_id = get_current_knockout_layer_id();
    ordered_json record = get_knockout_progress_for_layer(layer_id).first;
    const ko::KnockoutRecordContext context = knockout_record_context();
    const std::int64_t stage = stage_number(record, "current_stage_index");
    const ordered_json package =
        modes::get_normalized_high_stakes_race_package(values::member(record, "race_package"), context.season_date);
    // The round has no session key because no race is started for it. It must be stored before the
    // settlement, which takes no record and looks the open round up in the progress.
    record["active_round"] = {{"stage_index", stage}, {"race_package", package}, {"session_key", nullptr}};
    ordered_json rows =
        ko::get_normalized_knockout_stage_rows(values::member(record, "stages"), stage, layer_of(layer_id), context);
    for (ordered_json& row : rows) {
        if (ko::read_whole(values::member(row, "stage"), 0) == stage) {
            row["race_package"] = package;
            break;
        }
    }
    record["stages"] = rows;
    set_knockout_progress_for_layer(record, layer_id);
    // The settlement saves the tournament itself, so no save follows here.
    std::ignore = settle_knockout_round(1);
}

}  // namespace quelvar::app
