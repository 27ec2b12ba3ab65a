// What the knockout reveal and the exclusions ask of the knockout and high-stakes modes, standing
// in until those modes are built: the layer records, the knockout's layer and spin charges, the
// end of a knockout spin, the repair of a race package after an exclusion, and the
// high-stakes layer records; the race package itself is the modes' shared module.
#include <cstdint>
#include <string>
#include <utility>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/race_package.h"

namespace quelvar::app {

namespace {

std::string normalized_layer_id(std::string_view layer_id) {
    return values::trim_lower(layer_id) == "gold" ? "gold" : "silver";
}

// The stored record of a layer, made a record when it is not one, so a change to it is kept.
ordered_json& stored_layer(ordered_json& all_progress, const std::string& layer_id) {
    if (!all_progress.is_object()) all_progress = ordered_json::object();
    ordered_json& layer = all_progress[layer_id];
    if (!layer.is_object()) layer = ordered_json::object();
    return layer;
}

std::pair<ordered_json, std::string> layer_copy(const ordered_json& all_progress, std::string_view layer_id) {
    const std::string id = normalized_layer_id(layer_id);
    if (all_progress.is_object()) {
        const auto found = all_progress.find(id);
        if (found != all_progress.end() && found->is_object()) return {*found, id};
    }
    return {ordered_json::object(), id};
}

ordered_json empty_race_package() { return modes::get_default_high_stakes_race_package(); }

}  // namespace

// ---------------------------------------------------------------- knockout

std::pair<ordered_json, std::string> KnockoutModeMixin::get_knockout_progress_for_layer(
    std::string_view layer_id) const {
    // awaiting modes/knockout: the given layer's record, else silver's; there is no layer choice yet
    return layer_copy(self().progress.knockout_progress, layer_id);
}

std::string KnockoutModeMixin::get_current_knockout_layer_id() const {
    // awaiting modes/knockout: "silver"; there is no layer choice yet
    return "silver";
}

bool KnockoutModeMixin::get_knockout_gold_enabled() const {
    // awaiting modes/knockout: true; the gold layer cannot be entered yet
    return true;
}

std::int64_t KnockoutModeMixin::get_knockout_spin_charges(std::string_view) const {
    // awaiting modes/knockout: one spin a stage; the layers' charges are not read yet
    return 1;
}

void KnockoutModeMixin::finish_knockout_spin(const ordered_json& selection) {
    // awaiting modes/knockout: package stored as the layer's race, flag cleared, saved; no spin spent or lock paid
    QuelvarApp& app = self();
    const std::string layer_id = get_knockout_progress_for_layer().second;
    stored_layer(app.progress.knockout_progress, layer_id)["race_package"] = selection;
    app.knockout.knockout_spin_animation_active = false;
    app.save_tournament();
}

void KnockoutModeMixin::reset_knockout_selection_after_whitelist_exclusion() {
    // awaiting modes/knockout: the layer's race package is emptied; nothing is unlocked or refunded
    QuelvarApp& app = self();
    const std::string layer_id = get_knockout_progress_for_layer().second;
    stored_layer(app.progress.knockout_progress, layer_id)["race_package"] = empty_race_package();
}

}  // namespace quelvar::app
