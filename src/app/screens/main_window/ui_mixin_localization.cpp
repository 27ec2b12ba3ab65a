// The window's texts: the look-up every caller uses and the pass that re-texts the window.
#include "app/hub/quelvar_app.h"
#include "app/shell/locale.h"

namespace quelvar::app {

std::string UIMixin::tr(std::string_view key, const std::map<std::string, std::string>& fields) const {
    const auto table = self().localization();
    return locale::translate(table ? *table : ordered_json::object(), self().current_locale(), key, fields);
}

void UIMixin::apply_localization() {
    // awaiting main_window: re-texts the status block and the medal tooltips, all there is
    self().refresh_update_status_block();
    self().render_profile_medal_strip();
}

}  // namespace quelvar::app
