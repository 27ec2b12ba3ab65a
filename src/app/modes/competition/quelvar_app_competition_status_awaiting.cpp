// The competition's status line writer and the dialog's status, in their least form until the
// status texts are built.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void CompetitionModeMixin::update_competition_status(std::string_view key,
                                                     const std::map<std::string, std::string>& fields) {
    // awaiting competition: the key's text on the dialog's line while it is open, else on the screen's; the submit button follows
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    const std::string text = key.empty() ? std::string() : app.tr(key, fields);
    if (c.competition_submit_dialog) {
        c.competition_status_submit.set(text);
        c.competition_status_main.set(std::string());
    } else {
        c.competition_status_main.set(text);
        c.competition_status_submit.set(std::string());
    }
    update_competition_submit_dialog_button_state();
}

void CompetitionModeMixin::refresh_competition_submit_status_context() {
    // awaiting competition: nothing; the dialog's line keeps its last text
}

}  // namespace quelvar::app
