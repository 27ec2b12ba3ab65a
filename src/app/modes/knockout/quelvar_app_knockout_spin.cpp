// A knockout run's start and its stage spin: the draw through the shared draw, the slot reveal on
// the knockout screen, and the reveal's end, which stores the draw, spends the spin and pays the
// joker marks on the layer the spin began on.
#include <algorithm>
#include <string>
#include <vector>

#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/knockout/jokers.h"
#include "services/modes/knockout/record_reading.h"
#include "services/modes/race_package.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace ko = modes::knockout;
using knockout_hub::layer_of;
using knockout_hub::stage_number;

namespace {

// The IDs of the `slot` rows of the packages raced on the stages before `current_stage`.
std::vector<std::string> completed_ids(const ordered_json& layer, std::int64_t current_stage, const char* slot) {
    // Rows are read from the layer's own stage list. With current_stage 3, the rows of stages 1
    // and 2 count and those of 3 and later are left out, so a respin of the same stage does not
    // bar its own earlier draw through this list.
    std::vector<std::string> ids;
    const ordered_json rows = ko::read_list(layer, "stages");
    for (const ordered_json& row : rows) {
        if (!row.is_object()) continue;
        if (ko::read_whole(values::member(row, "stage"), 0) >= current_stage) continue;
        const ordered_json& package = values::member(row, "race_package");
        const ordered_json& item = values::member(package, slot);
        const ordered_json& id = values::member(item, "ID");
        // A stage whose package has no object in this slot, or an empty ID, adds nothing. IDs go
        // through text because the draw compares them as strings.
        if (item.is_object() && values::is_truthy(id)) ids.push_back(values::to_text(id));
    }
    return ids;
}

// Entries that are not strings are dropped, so a damaged lock list shortens instead of throwing in
// get.
std::vector<std::string> text_list(const ordered_json& list) {
    std::vector<std::string> texts;
    for (const ordered_json& entry : list)
        if (entry.is_string()) texts.push_back(entry.get<std::string>());
    return texts;
}

}  // namespace

void KnockoutModeMixin::start_knockout_tournament() {
    QuelvarApp& app = self();
    // A run under way is never wiped by a new start: its winnings are unbanked until cashed.
    if (knockout_busy_flags().any()) return;
    const auto [layer, id] = get_knockout_progress_for_layer();
    if (ko::is_knockout_run_open(layer)) return;
    const ko::KnockoutTuning tuning = get_knockout_tuning();
    if (!tuning.of(layer_of(id)).enabled) return;
    if (!app.ensure_whitelist_integrity_for_mode("knockout", true)) return;

    // The edits go into a copy that is stored in one call at the end; fields not set below carry
    // over from the earlier record.
    ordered_json record = layer;
    // Held by reference, which is why the tuning is a named local that outlives every use of it.
    const ko::KnockoutLayerTuning& own = tuning.of(layer_of(id));
    record["tournament_active"] = true;
    record["tournament_finished"] = false;
    record["tournament_result"] = nullptr;
    record["current_stage_index"] = 1;
    record["remaining_spins"] = own.spin_charges;
    record["joker_remaining"] = own.joker_charges;
    record["joker_locked_slots"] = ordered_json::array();
    record["joker_committed_slots"] = ordered_json::array();
    record["joker_panel_active"] = false;
    record["tournament_winnings"] = 0;
    record["race_package"] = modes::get_default_high_stakes_race_package();
    record["gacha_comment_entry"] = nullptr;
    record["active_round"] = nullptr;
    record["stages"] = ko::get_default_knockout_stage_rows(layer_of(id), tuning);
    set_knockout_progress_for_layer(record, id);
    app.save_tournament();
}

// Every refusal returns before the animation flag is raised, so a refused spin leaves no flag
// behind and no charge spent. The charge is taken in finish_knockout_spin, not here.
void KnockoutModeMixin::spin_knockout_stage_package() {
    QuelvarApp& app = self();
    if (!can_spin_knockout()) return;
    if (!app.ensure_whitelist_integrity_for_mode("knockout", true)) return;
    const ordered_json& pool = app.tournament.pool.json();
    // One empty list is enough to refuse the spin, since a package needs a car, a track and a
    // weather.
    for (const char* kind : {"car", "track", "weather"}) {
        const ordered_json& list = values::member(pool, kind);
        if (!list.is_array() || list.empty()) return;
    }
    if (!app.ensure_required_local_content(true, "knockout_spin")) return;

    const auto [layer, id] = get_knockout_progress_for_layer();
    const bool gold = layer_of(id) == ko::LayerId::gold;
    const std::int64_t stage = stage_number(layer, "current_stage_index");
    // Locks count on the gold layer only; on other layers leftover entries in the record are
    // ignored and every slot is drawn afresh.
    const std::vector<std::string> locked = gold ? text_list(ko::read_list(layer, "joker_locked_slots"))
                                                 : std::vector<std::string>{};
    // Four locked slots leave nothing worth drawing, so the spin ends here without a charge.
    if (locked.size() >= 4) return;
    const auto season_date = knockout_record_context().season_date;
    const ordered_json previous =
        modes::get_normalized_high_stakes_race_package(values::member(layer, "race_package"), season_date);

    QuelvarApp::GachaDrawArgs args;
    args.locked_slots = locked;
    // With locks the previous package is the base, so the locked slots have values to keep.
    // Without them the base is all null, and the previous package serves only as the exclusion
    // below.
    args.base_selection = locked.empty() ? ordered_json{{"car", nullptr},
                                                        {"track", nullptr},
                                                        {"weather", nullptr},
                                                        {"sun", nullptr},
                                                        {"date", nullptr}}
                                         : previous;
    args.required_pitboxes = ko::get_knockout_stage_grid_size(stage, get_knockout_tuning().of(layer_of(id)));
    args.exclude_previous = previous;
    args.exclude_track_ids = completed_ids(layer, stage, "track");
    args.exclude_car_ids = completed_ids(layer, stage, "car");
    const std::optional<ordered_json> drawn = app.prepare_gacha_selection(args);
    if (!drawn || !values::is_truthy(*drawn)) return;

    // Raised before the screen update so that the update sees the spin as running. The layer is
    // remembered because another one may be shown by the time the reveal ends.
    app.knockout.knockout_spin_animation_active = true;
    app.knockout.knockout_spin_layer = id;
    app.update_knockout_test_shell();

    std::vector<std::string> pending;
    for (const std::string_view slot : config::PREVIEW_SLOT_ORDER) {
        // Locks are stored under the knockout keys while the preview order uses its own slot
        // names, so the name is converted for the comparison but the preview name is what gets
        // queued.
        const std::string key(ko::knockout_slot_key(slot));
        if (std::find(locked.begin(), locked.end(), key) == locked.end()) pending.emplace_back(slot);
    }
    // The reveal needs at least one slot: front() on an empty list would be undefined.
    if (pending.empty()) pending.emplace_back(config::PREVIEW_SLOT_ORDER.front());
    // Copied before the erase, which would otherwise shift another slot into its place. The rest
    // travel with the animation as its queue.
    const std::string first = pending.front();
    pending.erase(pending.begin());
    ui::play_app_sound(ui::SLOT_ROLLING_SOUND, ui::sound_alias::SLOT_ROLLING);
    app.animate_knockout_slot(first, *drawn, std::move(pending));
}

void KnockoutModeMixin::finish_knockout_spin(const ordered_json& selection) {
    QuelvarApp& app = self();
    // The layer the spin began on, whatever is shown now.
    const std::string spin_layer = app.knockout.knockout_spin_layer.value_or(get_current_knockout_layer_id());
    const auto [layer, id] = get_knockout_progress_for_layer(spin_layer);
    const ko::KnockoutRecordContext context = knockout_record_context();
    const ko::LayerId layer_id = layer_of(id);
    const std::int64_t stage = stage_number(layer, "current_stage_index");

    ordered_json record = layer;
    // One normalised package goes into the record, the stage row and the comment grade, so the
    // three cannot disagree.
    const ordered_json package = modes::get_normalized_high_stakes_race_package(selection, context.season_date);
    record["race_package"] = package;
    // Held at zero: 3 becomes 2, while 0 stays 0 instead of going negative.
    const std::int64_t remaining =
        std::max<std::int64_t>(0, ko::read_whole(values::member(record, "remaining_spins"), 0) - 1);
    record["remaining_spins"] = remaining;
    if (layer_id == ko::LayerId::gold) {
        // Runs once the new package is in the record, and before the stage rows are read back from
        // it.
        record = ko::commit_knockout_joker_selection(std::move(record));
        record["joker_panel_active"] = false;
    }
    // The rows are normalised first, then the package is written over the row of the current
    // stage. If no row has that number, the normalised rows are stored without it.
    ordered_json rows = ko::get_normalized_knockout_stage_rows(values::member(record, "stages"), stage, layer_id, context);
    for (ordered_json& row : rows) {
        if (ko::read_whole(values::member(row, "stage"), 0) == stage) {
            row["race_package"] = package;
            break;
        }
    }
    record["stages"] = rows;

    const std::optional<selection::GachaCommentGrade> grade = app.get_gacha_comment_grade(package);
    const std::int64_t charges = context.tuning.of(layer_id).spin_charges;
    // Uses the count after this spin. With 3 charges, 2 or 1 left gives multi_progress and 0 gives
    // multi_final; a layer with one charge is always single.
    const std::string bucket = charges <= 1 ? "single" : remaining > 0 ? "multi_progress" : "multi_final";
    std::optional<ordered_json> entry;
    if (grade) entry = app.select_gacha_comment_entry(bucket, *grade);
    // Without a grade or an entry this stores null, which also clears the comment of the previous
    // spin.
    record["gacha_comment_entry"] = entry ? *entry : ordered_json();

    // Both fields are cleared before the record is stored and saved; the layer was copied at the
    // top, so the reset does not affect where the result goes.
    app.knockout.knockout_spin_animation_active = false;
    app.knockout.knockout_spin_layer.reset();
    set_knockout_progress_for_layer(record, id);
    app.save_tournament();
}

}  // namespace quelvar::app
