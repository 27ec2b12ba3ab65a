// What the exclusions ask of the high-stakes mode, standing in until that mode is built: its
// layer records and the closing of its round; the race package itself is the modes' shared module.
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

// ---------------------------------------------------------------- high stakes

std::pair<ordered_json, std::string> HighStakesModeMixin::get_high_stakes_progress_for_layer(
    std::string_view layer_id) const {
    // awaiting modes/high_stakes: the given layer's record, else silver's; there is no layer choice yet
    return layer_copy(self().progress.high_stakes_progress, layer_id);
}

ordered_json HighStakesModeMixin::get_normalized_high_stakes_race_package(const ordered_json& race_package) const {
    return modes::get_normalized_high_stakes_race_package(race_package, career::season_date_lookup(self()));
}

void HighStakesModeMixin::clear_high_stakes_active_round(bool keep_race_package) {
    // awaiting modes/high_stakes: the open round dropped, the package emptied unless kept; no stake restored
    QuelvarApp& app = self();
    const std::string layer_id = get_high_stakes_progress_for_layer().second;
    ordered_json& layer = stored_layer(app.progress.high_stakes_progress, layer_id);
    layer["active_round"] = nullptr;
    if (!keep_race_package) layer["race_package"] = empty_race_package();
}

ordered_json HighStakesModeMixin::build_high_stakes_preview_display_values(const ordered_json& selection) const {
    return modes::build_high_stakes_preview_display_values(
        selection, [this](std::string_view key) { return self().tr(key); });
}

}  // namespace quelvar::app
