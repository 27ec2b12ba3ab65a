#include "app/hub/mode_launch.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

void launch_mode_race(QuelvarApp& app, const ModeRaceLaunch& race) {
    // From the overlay settings on, a failure must not leave the overlay armed for a race that
    // never comes, nor a round open that no game will settle.
    bool round_stored = false;
    try {
        const files::WriteOutcome written = app.write_lua_settings(race.session_key, race.overlay);
        if (!written) throw std::runtime_error(written.error);

        const race_config::RaceContextBuild built = app.get_current_race_context(race.race_context);
        if (!built) throw std::runtime_error(built.error);
        app.race_configuration.pending_race_context = *built.context;
        race.announce(*built.context);

        race.open_round();
        round_stored = true;
        // The open round is on disk before the game is launched.
        app.save_tournament();
        app.begin_prelaunch_steam_check(race.mode);
    } catch (const std::exception& error) {
        app.log_event(std::string("Critical launch error: ") + error.what());
        app.tournament.current_session_key.reset();
        app.race_configuration.pending_race_context = ordered_json::object();
        app.deactivate_lua_runtime_session();
        if (round_stored && race.round_open()) {
            race.close_round();
            app.save_tournament();
        }
        // The text names files, whose paths may hold characters the box would read as markup.
        ui::showerror(
            app.tr("msgbox_error_title"),
            app.tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}));
    }
}

}  // namespace quelvar::app
