// The knockout progress on the hub: its tuning from the balance table, the one setter through
// which every change is normalised and shown, the active layer and its predicates, the guards
// the screen enables its buttons by, and the rows it draws.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/knockout/cash_out.h"
#include "services/modes/knockout/jokers.h"

namespace quelvar::app {

namespace ko = modes::knockout;
using knockout_hub::layer_of;
using knockout_hub::layer_text;

namespace {

// Returns a reference into `progress`, which must outlive its use. The empty record is static so
// that the fallback can be returned by reference as well.
const ordered_json& layer_record(const ordered_json& progress, ko::LayerId layer) {
    const ordered_json& record = values::member(progress, ko::layer_name(layer));
    static const ordered_json empty = ordered_json::object();
    return record.is_object() ? record : empty;
}

// The stored balance of a layer record given to a setter, as the shared balance: a value that
// reads false is 0; at least 0. A value that does not convert fails before anything is stored.
std::optional<std::int64_t> given_balance(const ordered_json& layer_progress) {
    // Nothing returned means that the shared balance stays as it is, which differs from 0. A
    // record without `balance` leaves it alone, -50 sets it to 0 and 1200 sets it to 1200.
    if (!layer_progress.is_object() || !layer_progress.contains("balance")) return std::nullopt;
    const ordered_json& value = layer_progress["balance"];
    if (!values::is_truthy(value)) return 0;
    const auto number = values::to_int(value);
    if (!number) throw std::runtime_error("knockout balance is not a number: " + value.dump());
    return std::max<std::int64_t>(0, *number);
}

// Hands `read` the layer record (and its resolved id) in place: a screen refresh asks a dozen
// questions of the same layer, and copying twenty stages with their draws for each of them costs
// more than the whole refresh otherwise does.
template <class Read>
auto read_knockout_layer(const KnockoutModeMixin& mode, const QuelvarApp& app, std::string_view layer_id, Read&& read) {
    // An empty `layer_id` stands for the active layer. The record is only valid during the call of
    // `read`; the `auto` return type copies a returned reference, so no result can point into the
    // progress.
    const auto pick = [&](const ordered_json& progress) {
        const ko::LayerId layer =
            layer_id.empty() ? ko::resolve_layer_id(values::member(progress, "active_layer")) : layer_of(layer_id);
        return read(layer_record(progress, layer), layer_text(layer));
    };
    // Stored progress is read in place. Otherwise one is built for this call, and the temporary
    // lives until `pick` has returned.
    if (app.progress.knockout_progress.is_object()) return pick(app.progress.knockout_progress);
    return pick(mode.get_current_knockout_progress());
}

std::string resolved_layer_id(const KnockoutModeMixin& mode, const QuelvarApp& app, std::string_view layer_id) {
    return read_knockout_layer(mode, app, layer_id, [](const ordered_json&, std::string id) { return id; });
}

}  // namespace

// The returned function holds `this`, so it must not be kept longer than the app object.
ko::TranslateFields KnockoutModeMixin::translate_fields() const {
    return [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return self().tr(key, fields);
    };
}

// ---------------------------------------------------------------- tuning and layers

ko::BalanceReadOutcome<ko::KnockoutTuning> KnockoutModeMixin::read_knockout_tuning() const {
    // Does not throw for a missing table or key: the outcome carries the error, and the caller
    // chooses between a fallback and a refusal.
    const auto table = self()._read_balance_settings_cached();
    return ko::read_knockout_tuning(table ? *table : ordered_json::object());
}

ko::KnockoutTuning KnockoutModeMixin::get_knockout_tuning() const {
    ko::BalanceReadOutcome<ko::KnockoutTuning> read = read_knockout_tuning();
    // The throwing form, for operations that make no sense without tuning. Questions the main
    // window asks of any table use `read_knockout_tuning` and a fallback.
    if (!read) throw std::runtime_error(read.error);
    return *read.value;
}

ko::KnockoutRecordContext KnockoutModeMixin::knockout_record_context() const {
    // Building the context needs the tuning, so each normalisation that takes it throws when the
    // table cannot be read.
    return {get_knockout_tuning(), career::season_date_lookup(self())};
}

std::string KnockoutModeMixin::get_current_knockout_layer_id() const {
    const ordered_json& progress = self().progress.knockout_progress;
    return layer_text(ko::resolve_layer_id(values::member(progress, "active_layer")));
}

// The main window asks these of every table; one without the knockout's keys (from before the
// mode) leaves its shell as it was, and the mode's own operations refuse with the missing key.
bool KnockoutModeMixin::get_knockout_gold_enabled() const {
    const auto read = read_knockout_tuning();
    return read ? read.value->gold.enabled : true;
}
// Throws when the tuning cannot be read, unlike the gold question above, which then answers true.
bool KnockoutModeMixin::get_knockout_silver_enabled() const { return get_knockout_tuning().silver.enabled; }

std::int64_t KnockoutModeMixin::get_knockout_spin_charges(std::string_view layer_id) const {
    const auto read = read_knockout_tuning();
    // Without tuning one charge is reported, so the caller still gets a usable number.
    if (!read) return 1;
    return read.value->of(layer_of(resolved_layer_id(*this, self(), layer_id))).spin_charges;
}

std::int64_t KnockoutModeMixin::get_knockout_victory_goal_for_layer(std::string_view layer_id) const {
    // Has no fallback: a victory goal cannot be given without the tuning, so the read error is
    // thrown.
    return get_knockout_tuning().of(layer_of(resolved_layer_id(*this, self(), layer_id))).victory_goal;
}

ko::KnockoutBusyFlags KnockoutModeMixin::knockout_busy_flags() const {
    const QuelvarApp& app = self();
    // The values are matched to the fields by position, so this order must follow the one in
    // `KnockoutBusyFlags`. The last three belong to the app as a whole, so a race or launch of
    // another mode blocks the knockout too.
    return {app.knockout.knockout_spin_animation_active, app.tournament.awaiting_race_result,
            app.launch.pending_stage_start, app.launch.prelaunch_steam_check_in_progress};
}

std::string KnockoutModeMixin::get_active_knockout_preset() const {
    const std::string& selected = self().progress.selected_preset;
    const auto& ids = config::PRESET_IDS;
    // A selected preset that is not among the known ids counts as "pro", so callers get an id they
    // can look up.
    return std::find(ids.begin(), ids.end(), selected) != ids.end() ? selected : std::string("pro");
}

// ---------------------------------------------------------------- progress access

ordered_json KnockoutModeMixin::get_default_knockout_all_progress() const {
    const auto read = read_knockout_tuning();
    // Without tuning an empty object is returned instead of an error; the stage rows below do the
    // same with an empty array.
    return read ? ko::get_default_knockout_progress(*read.value) : ordered_json::object();
}

ordered_json KnockoutModeMixin::get_default_knockout_stage_rows(std::string_view layer_id) const {
    const auto read = read_knockout_tuning();
    return read ? ko::get_default_knockout_stage_rows(layer_of(layer_id), *read.value) : ordered_json::array();
}

ordered_json KnockoutModeMixin::get_current_knockout_progress() const {
    const QuelvarApp& app = self();
    // This is a copy. Edits reach the app only through `set_current_knockout_progress`.
    if (app.progress.knockout_progress.is_object()) return app.progress.knockout_progress;
    if (!read_knockout_tuning()) return ordered_json::object();
    // Nothing stored yet: the new progress as a load would leave it (balance 0).
    return ko::get_normalized_knockout_progress(nullptr, app.progress.selected_preset, knockout_record_context());
}

void KnockoutModeMixin::set_current_knockout_progress(const ordered_json& progress) {
    QuelvarApp& app = self();
    // Normalising comes first and may throw, in which case the old progress stays. The two
    // refreshes read the stored progress, so they must follow the assignment. Nothing is saved
    // here; callers do that once their change is complete.
    app.progress.knockout_progress =
        ko::get_normalized_knockout_progress(progress, app.progress.selected_preset, knockout_record_context());
    app.update_knockout_test_shell();
    app.update_profile_block();
}

void KnockoutModeMixin::set_current_knockout_silver_progress(const ordered_json& layer_progress) {
    ordered_json progress = get_current_knockout_progress();
    // Read before the record is put in place, so a balance that is not a number throws with the
    // progress unchanged.
    const std::optional<std::int64_t> balance = given_balance(layer_progress);
    progress["silver"] = layer_progress.is_object() ? layer_progress : ordered_json::object();
    if (balance) progress["balance"] = *balance;
    set_current_knockout_progress(progress);
}

std::pair<ordered_json, std::string> KnockoutModeMixin::get_knockout_progress_for_layer(
    std::string_view layer_id) const {
    // Returns copies, so the caller may edit the record and hand it back whole to
    // `set_knockout_progress_for_layer`.
    return read_knockout_layer(*this, self(), layer_id, [](const ordered_json& layer, std::string id) {
        return std::pair<ordered_json, std::string>{layer, std::move(id)};
    });
}

void KnockoutModeMixin::set_knockout_progress_for_layer(const ordered_json& layer_progress,
                                                        std::string_view layer_id) {
    // An empty id is resolved to the active layer before anything changes.
    const std::string layer = resolved_layer_id(*this, self(), layer_id);
    ordered_json progress = get_current_knockout_progress();
    const std::optional<std::int64_t> balance = given_balance(layer_progress);
    // Replaces the whole layer: a field missing from `layer_progress` is not carried over from the
    // old record. Callers read the full record, change it and pass all of it back.
    progress[layer] = layer_progress.is_object() ? layer_progress : ordered_json::object();
    // The balance is shared, so it is written to the top level and to both layers. If silver is
    // stored with 500 while gold still says 200, all three hold 500 afterwards and no stale figure
    // is left for the normalisation to meet.
    if (balance) {
        progress["balance"] = *balance;
        for (const char* each : {"silver", "gold"})
            if (progress[each].is_object()) progress[each]["balance"] = *balance;
    }
    set_current_knockout_progress(progress);
}

bool KnockoutModeMixin::set_knockout_active_layer(std::string_view layer_id) {
    // A spin, a launch or a race keeps the layer it began on until it has ended.
    if (knockout_busy_flags().any()) return false;
    ordered_json progress = get_current_knockout_progress();
    // The id goes through `layer_of` and back to text, so the stored value is a resolved layer
    // name and not the caller's spelling.
    progress["active_layer"] = layer_text(layer_of(layer_id));
    set_current_knockout_progress(progress);
    return true;
}

bool KnockoutModeMixin::is_knockout_tournament_active() const {
    return read_knockout_layer(*this, self(), {},
                               [](const ordered_json& layer, const std::string&) { return ko::is_knockout_run_open(layer); });
}

std::optional<std::pair<ordered_json, std::string>> KnockoutModeMixin::find_knockout_open_round() const {
    const std::string active = get_current_knockout_layer_id();
    const std::string other = active == "gold" ? "silver" : "gold";
    // The active layer is searched first, then the other, so a round is found even when its layer
    // is not shown. With gold active the order is gold, silver; if both held a round, the active
    // one would be returned.
    for (const std::string& layer : {active, other}) {
        const ordered_json round = read_knockout_layer(*this, self(), layer, [](const ordered_json& record, const std::string&) {
            return ko::get_normalized_knockout_active_round(values::member(record, "active_round"));
        });
        // A null from the normalisation means that the layer has no open round.
        if (!round.is_null()) return std::pair{round, layer};
    }
    return std::nullopt;
}

bool KnockoutModeMixin::is_knockout_round_active() const { return find_knockout_open_round().has_value(); }

ordered_json KnockoutModeMixin::get_current_knockout_active_round() const {
    const auto open = find_knockout_open_round();
    // Null when no round is open. The layer is left out here; callers that need it use
    // `find_knockout_open_round`.
    return open ? open->first : ordered_json();
}

// ---------------------------------------------------------------- guards

bool KnockoutModeMixin::can_spin_knockout() const {
    // The record is read in place and the busy flags at the moment of asking, so the answer holds
    // only until one of them changes. No tuning is needed for it.
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string& id) {
        return ko::can_spin_knockout(layer, layer_of(id), knockout_busy_flags());
    });
}

bool KnockoutModeMixin::can_start_knockout_race() const {
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string& id) {
        // Needs the layer's tuning and therefore throws when the table cannot be read; the
        // cash-out guard below does the same.
        return ko::can_start_knockout_race(layer, get_knockout_tuning().of(layer_of(id)), knockout_busy_flags());
    });
}

bool KnockoutModeMixin::can_apply_knockout_next_stage_cheat() const {
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string&) {
        // Judged from the record and the busy flags alone. The developer permission is tested
        // separately, by the action itself.
        return ko::can_apply_knockout_next_stage_cheat(layer, knockout_busy_flags());
    });
}

bool KnockoutModeMixin::can_cash_out_knockout() const {
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string& id) {
        return ko::can_cash_out_knockout(layer, get_knockout_tuning().of(layer_of(id)), knockout_busy_flags());
    });
}

bool KnockoutModeMixin::did_win_all_knockout_stages() const {
    return read_knockout_layer(*this, self(), {}, [](const ordered_json& layer, const std::string&) {
        return ko::did_win_all_knockout_stages(layer);
    });
}

// ---------------------------------------------------------------- jokers

void KnockoutModeMixin::activate_knockout_joker() {
    const auto [layer, id] = get_knockout_progress_for_layer();
    const ko::KnockoutLayerChange change = ko::activate_knockout_joker(layer, layer_of(id), knockout_busy_flags());
    // A refused change ends here, before the store and the save, so a click that is not allowed
    // leaves no trace.
    if (!change) return;
    // Stored under the id that came with the record, so the layer read and the layer written are
    // the same.
    set_knockout_progress_for_layer(*change.layer, id);
    self().save_tournament();
}

void KnockoutModeMixin::toggle_knockout_save_slot(std::string_view slot_name) {
    const auto [layer, id] = get_knockout_progress_for_layer();
    const ko::KnockoutLayerChange change =
        ko::toggle_knockout_save_slot(layer, layer_of(id), knockout_busy_flags(), slot_name);
    // The slot name is judged by the service; when it gives no change, nothing is stored or saved.
    if (!change) return;
    set_knockout_progress_for_layer(*change.layer, id);
    self().save_tournament();
}

std::int64_t KnockoutModeMixin::get_knockout_joker_available_count(std::string_view layer_id) const {
    return read_knockout_layer(*this, self(), layer_id, [](const ordered_json& layer, const std::string&) {
        return ko::get_knockout_joker_available_count(layer);
    });
}

std::string KnockoutModeMixin::get_knockout_joker_button_text(std::string_view layer_id) const {
    return read_knockout_layer(*this, self(), layer_id, [this](const ordered_json& layer, const std::string& id) {
        // The tuning is fetched only for this text, so unlike the count above it fails without a
        // readable table.
        return ko::get_knockout_joker_button_text(layer, get_knockout_tuning().of(layer_of(id)),
                                                  [this](std::string_view key) { return self().tr(key); });
    });
}

// ---------------------------------------------------------------- what the screen shows

std::vector<ko::KnockoutStandingsDisplayRow> KnockoutModeMixin::get_current_knockout_standings_display_rows() const {
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string& id) {
        // The context brings in the tuning, so these rows throw without it. The history rows below
        // need only the record and the translations.
        return ko::get_knockout_standings_display_rows(layer, layer_of(id), knockout_record_context(),
                                                       translate_fields());
    });
}

std::vector<ko::KnockoutHistoryDisplayRow> KnockoutModeMixin::get_current_knockout_history_display_rows() const {
    return read_knockout_layer(*this, self(), {}, [this](const ordered_json& layer, const std::string&) {
        return ko::get_knockout_history_display_rows(layer, translate_fields());
    });
}

std::string KnockoutModeMixin::get_knockout_comment_display_text() {
    // The callback may write to the entry it is given, but the layer is a temporary copy, so such
    // changes do not reach the stored progress.
    return ko::get_knockout_comment_display_text(get_knockout_progress_for_layer().first,
                                                 [this](ordered_json& entry) { return self().get_gacha_comment_text(entry); });
}

}  // namespace quelvar::app
