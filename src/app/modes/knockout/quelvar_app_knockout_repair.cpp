// The knockout draw repaired after content left the content list: the rules decide over the
// reloaded pool, the hub logs their lines and stores the layer; the callers save and redraw.
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/knockout/knockout_hub_support.h"
#include "services/modes/knockout/selection_repair.h"

namespace quelvar::app {

void KnockoutModeMixin::reset_knockout_selection_after_whitelist_exclusion(std::string_view layer_id) {
    QuelvarApp& app = self();
    const auto [layer, id] = get_knockout_progress_for_layer(layer_id);
    modes::knockout::KnockoutSelectionRepair repair = modes::knockout::repair_knockout_selection_after_whitelist_exclusion(
        layer, knockout_hub::layer_of(id), app.tournament.pool.json(), knockout_record_context());
    for (const std::string& line : repair.log_lines) app.log_event(line);
    set_knockout_progress_for_layer(repair.layer, id);
}

}  // namespace quelvar::app
