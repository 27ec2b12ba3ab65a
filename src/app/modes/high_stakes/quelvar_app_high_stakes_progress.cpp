// The high-stakes progress on the hub: its tuning, the one record held for every preset, the
// layers read and written back with the wallet kept in step, the active layer, the saved form and
// the search for the open round on either layer.
#include <stdexcept>
#include <string>

#include <QDateTime>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/race_package.h"

namespace quelvar::app {

namespace hs = modes::high_stakes;

// ---------------------------------------------------------------- tuning

hs::HighStakesTuningRead HighStakesModeMixin::read_high_stakes_tuning() const {
    // Without a table an empty object is read instead, so the caller gets the ordinary missing-key
    // error and no empty value is dereferenced.
    const auto table = self()._read_balance_settings_cached();
    return hs::read_high_stakes_tuning(table ? *table : ordered_json::object());
}

hs::HighStakesTuning HighStakesModeMixin::get_high_stakes_tuning() const {
    hs::HighStakesTuningRead read = read_high_stakes_tuning();
    // Methods that use this getter throw when the table lacks a key. Those that must still answer
    // then, such as the lock and the shell refresh, call read_high_stakes_tuning and test the
    // result.
    if (!read.tuning) throw std::runtime_error(read.error);
    return *read.tuning;
}

bool HighStakesModeMixin::get_high_stakes_silver_enabled() const { return get_high_stakes_tuning().silver_enabled; }

bool HighStakesModeMixin::get_high_stakes_gold_enabled() const { return get_high_stakes_tuning().gold_enabled; }

std::string HighStakesModeMixin::get_active_high_stakes_preset() const {
    const std::string& selected = self().progress.selected_preset;
    // Only ids from the fixed list pass. An empty or unknown selection falls through to "pro", so
    // callers get a known preset id.
    for (const auto preset : config::PRESET_IDS)
        if (preset == selected) return selected;
    return "pro";
}

hs::HighStakesReadContext HighStakesModeMixin::high_stakes_read_context(const hs::HighStakesTuning& tuning) const {
    const QuelvarApp& app = self();
    // The context keeps a reference to `tuning`, so callers hold it in a named local; a temporary
    // would be gone before the rules read it. The translation callback likewise refers to the hub.
    // The clock is read once here, so one context stands for one moment.
    return hs::HighStakesReadContext{
        tuning, QDateTime::currentDateTime(), app.progress.selected_preset,
        [&app](std::string_view key, const std::map<std::string, std::string>& fields) { return app.tr(key, fields); },
        career::season_date_lookup(app)};
}

void HighStakesModeMixin::high_stakes_after(int delay_ms, std::function<void()> callback) {
    QuelvarApp& app = self();
    // The callback runs after the caller has returned. It must not capture the caller's locals by
    // reference; what it does capture, such as the hub, has to outlive the delay.
    if (app.main_window.presenter) {
        app.main_window.presenter->after(delay_ms, std::move(callback));
    } else {
        app.after(delay_ms, std::move(callback));
    }
}

// ---------------------------------------------------------------- the record

ordered_json HighStakesModeMixin::get_default_high_stakes_all_progress() const {
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    // Without the mode's values there is no start balance to give: the record stays empty and the
    // mode's operations refuse until the table holds them.
    if (!read.tuning) return ordered_json::object();
    return hs::get_default_high_stakes_progress(*read.tuning);
}

ordered_json HighStakesModeMixin::get_normalized_high_stakes_all_progress(const ordered_json& raw_all) const {
    const hs::HighStakesTuning tuning = get_high_stakes_tuning();
    return hs::get_normalized_high_stakes_progress(raw_all, high_stakes_read_context(tuning));
}

ordered_json HighStakesModeMixin::get_sanitized_high_stakes_progress_for_save(
    const std::optional<ordered_json>& raw_all) const {
    // Missing tuning throws here, so a save cannot receive an empty record in place of real
    // progress.
    const hs::HighStakesTuning tuning = get_high_stakes_tuning();
    return hs::get_sanitized_high_stakes_progress_for_save(raw_all ? *raw_all : self().progress.high_stakes_progress,
                                                           high_stakes_read_context(tuning));
}

ordered_json HighStakesModeMixin::get_current_high_stakes_progress() const {
    // The result is a separate normalised copy. Edits to it take effect only through
    // set_current_high_stakes_progress, and missing tuning throws.
    return get_normalized_high_stakes_all_progress(self().progress.high_stakes_progress);
}

void HighStakesModeMixin::set_current_high_stakes_progress(const ordered_json& progress) {
    QuelvarApp& app = self();
    // Normalising finishes before the assignment, so if it throws, the held record stays as it
    // was. The assignment in turn has to precede the refresh, which reads the held record.
    app.progress.high_stakes_progress = get_normalized_high_stakes_all_progress(progress);
    refresh_high_stakes_shell_state();
    app.update_profile_block();
}

std::pair<ordered_json, std::string> HighStakesModeMixin::get_high_stakes_progress_for_layer(
    std::string_view layer_id) const {
    // An id of blanks only, such as "  ", counts as empty and selects the active layer. The other
    // methods taking a layer id get the same rule by resolving it through this one.
    const hs::LayerId layer = layer_id.empty() || values::trim(layer_id).empty()
                                  ? hs::layer_from_text(get_current_high_stakes_layer_id())
                                  : hs::layer_from_text(layer_id);
    const std::string id(hs::layer_name(layer));
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    const ordered_json& held = self().progress.high_stakes_progress;
    // Without tuning the held record is used as it stands, so this read still answers where
    // get_current_high_stakes_progress would throw.
    const ordered_json progress =
        read.tuning ? hs::get_normalized_high_stakes_progress(held, high_stakes_read_context(*read.tuning)) : held;
    const ordered_json& record = values::member(progress, id);
    // Callers get an object in each case, an empty one when the layer is missing or malformed. It
    // is a copy, so changing it leaves the held progress alone.
    return {record.is_object() ? record : ordered_json::object(), id};
}

void HighStakesModeMixin::set_high_stakes_progress_for_layer(const ordered_json& layer_progress,
                                                            std::string_view layer_id) {
    // Only the id is taken from the getter, so a read and a write with the same argument reach the
    // same layer.
    const hs::LayerId layer = hs::layer_from_text(get_high_stakes_progress_for_layer(layer_id).second);
    const hs::HighStakesTuning tuning = get_high_stakes_tuning();
    const hs::HighStakesReadContext ctx = high_stakes_read_context(tuning);
    // The full normalised record is the base of the write, because the wallet is shared: the rule
    // has to update the other layer along with the one given.
    const ordered_json current = hs::get_normalized_high_stakes_progress(self().progress.high_stakes_progress, ctx);
    set_current_high_stakes_progress(hs::write_high_stakes_layer(current, layer_progress, layer, ctx));
}

std::int64_t HighStakesModeMixin::get_high_stakes_max_bet_for_layer(std::string_view layer_id) const {
    // An empty id while gold is active gives gold's maximum, since the id is resolved before the
    // limit is looked up.
    const hs::LayerId layer = hs::layer_from_text(get_high_stakes_progress_for_layer(layer_id).second);
    return hs::get_high_stakes_max_bet_for_layer(get_high_stakes_tuning(), layer);
}

hs::HighStakesBetSteps HighStakesModeMixin::get_high_stakes_bet_step_values_for_layer(std::string_view layer_id) const {
    const hs::LayerId layer = hs::layer_from_text(get_high_stakes_progress_for_layer(layer_id).second);
    return hs::get_high_stakes_bet_step_values_for_layer(get_high_stakes_tuning(), layer);
}

// ---------------------------------------------------------------- layers

std::string HighStakesModeMixin::get_current_high_stakes_layer_id() const {
    // Reads the held record without normalising it, so the active layer is known even when the
    // tuning is missing.
    return std::string(hs::layer_name(hs::get_current_high_stakes_layer_id(self().progress.high_stakes_progress)));
}

void HighStakesModeMixin::set_high_stakes_active_layer(std::string_view layer_id) {
    // Reduced to the canonical name first, so the comparison and the stored value use one
    // spelling; a text such as "bronze" becomes "silver".
    const std::string wanted(hs::layer_name(hs::layer_from_text(layer_id)));
    ordered_json progress = get_current_high_stakes_progress();
    // Choosing the layer already shown costs no refresh and no save.
    if (get_current_high_stakes_layer_id() == wanted) return;
    progress["active_layer"] = wanted;
    // The refresh inside this call already reads the new layer, so the screen has switched by the
    // time the save runs.
    set_current_high_stakes_progress(progress);
    self().save_tournament();
}

// ---------------------------------------------------------------- the open round

std::optional<std::pair<ordered_json, std::string>> HighStakesModeMixin::get_high_stakes_active_round_context(
    std::string_view preferred_layer_id) const {
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    // Missing tuning is reported as no open round, not as an error, so callers cannot tell the two
    // apart.
    if (!read.tuning) return std::nullopt;
    const hs::HighStakesReadContext ctx = high_stakes_read_context(*read.tuning);
    std::optional<hs::LayerId> preferred;
    // Case and surrounding blanks do not matter: " Gold " starts the search at gold.
    const std::string wanted = values::trim_lower(preferred_layer_id);
    if (wanted == "gold") preferred = hs::LayerId::gold;
    if (wanted == "silver") preferred = hs::LayerId::silver;
    // Any other id searches silver, then gold; an empty one starts at the active layer.
    if (wanted.empty()) preferred = hs::layer_from_text(get_current_high_stakes_layer_id());
    if (!wanted.empty() && !preferred) preferred = hs::LayerId::silver;
    const std::optional<hs::HighStakesRoundContext> found = hs::get_high_stakes_active_round_context(
        hs::get_normalized_high_stakes_progress(self().progress.high_stakes_progress, ctx), preferred, ctx);
    if (!found) return std::nullopt;
    // The layer returned is the one holding the round, which may differ from the preferred one.
    // Whoever changes the round has to write it back to this layer.
    return std::pair{found->round, std::string(hs::layer_name(found->layer))};
}

ordered_json HighStakesModeMixin::get_current_high_stakes_active_round(std::optional<std::string_view> layer_id) const {
    // No argument and an empty text differ. With a round open on silver while gold is active, no
    // argument finds it by searching both layers, whereas an empty text looks at gold alone and
    // gives null.
    if (!layer_id) {
        const auto context = get_high_stakes_active_round_context();
        return context ? context->first : ordered_json();
    }
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    if (!read.tuning) return nullptr;
    const auto [record, id] = get_high_stakes_progress_for_layer(*layer_id);
    // The stored round is normalised for the resolved layer before it is returned, so callers do
    // not handle its raw form.
    return hs::get_normalized_high_stakes_active_round(values::member(record, "active_round"), hs::layer_from_text(id),
                                                       high_stakes_read_context(*read.tuning));
}

bool HighStakesModeMixin::is_high_stakes_round_active(std::optional<std::string_view> layer_id) const {
    return values::is_truthy(get_current_high_stakes_active_round(layer_id));
}

// ---------------------------------------------------------------- the race package

ordered_json HighStakesModeMixin::get_normalized_high_stakes_race_package(const ordered_json& race_package) const {
    // The season's date lookup is handed in because a package may lack a date and the rule itself
    // has no access to the hub.
    return modes::get_normalized_high_stakes_race_package(race_package, career::season_date_lookup(self()));
}

ordered_json HighStakesModeMixin::build_high_stakes_preview_display_values(const ordered_json& selection) const {
    // The translation goes in as a callback, so the slot texts follow the hub's current language.
    // It captures this object and is meant for use during the call.
    return modes::build_high_stakes_preview_display_values(
        selection, [this](std::string_view key) { return self().tr(key); });
}

}  // namespace quelvar::app
