// Pictures of the whole tournament screen in the running main window, one per state a player
// meets, with the hub's state set through its operations where it has them and its records
// set otherwise (one record per co-op role and phase).
#include <functional>
#include <string>
#include <vector>

#include "app/screens/tournament/preview_slots_presenter.h"
#include "app/screens/tournament/tournament_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include "fixtures/game_folder.h"
#include "fixtures/qt_app.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/action_row.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace tournament_screen_gallery_test {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::app::QuelvarApp;
namespace mw_names = quelvar::ui::main_window::names;

// The ID and Name values here are also used by custom_list_in_use, which writes them into the
// player's list, so a change to a record carries over to that list by itself. The list row for the
// track repeats the layout "gp" and the one for the weather the type "15" as literals, and those
// two have to be changed by hand.
const ordered_json kCar = {{"Type", "car"}, {"ID", "ks_porsche_911_gt3_cup_2017"}, {"Name", "Porsche 911 GT3 Cup 2017"}};
const ordered_json kTrack = {{"Type", "track"}, {"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa-Francorchamps"}};
const ordered_json kWeather = {{"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Weather_Type", "15"}};
// Copies the three records above. Objects at namespace scope in one file are initialised in the
// order they are written, so this one has to stay below them.
const ordered_json kDraw = {{"sun", "14:30"}, {"weather", kWeather}, {"track", kTrack}, {"car", kCar}};

// A row of the solo standings. Unlike result() it carries the track and car names, because
// progress.stage_results holds one flat list for one player.
ordered_json stage_entry(int stage, int position, double time, int restarts, const char* track, const char* car) {
    return {{"stage", stage},       {"position", position}, {"time", time},
            {"restarts", restarts}, {"track_name", track},  {"car_name", car}};
}

// A row of a co-op stage without names: the player is given by the key it is stored under or by
// the record it sits in.
ordered_json result(int stage, int position, double time, int restarts) {
    return {{"stage", stage}, {"position", position}, {"time", time}, {"restarts", restarts}};
}

// A session in the middle of stage 2 of 4: all three participants have a stage 1 result, and only
// Ada has one for the current stage. Results are keyed by nickname, so a nickname here must match
// its entry in participants. Shots that need another moment overwrite fields in their own copy.
ordered_json organizer_record(const char* phase) {
    ordered_json s = {{"role", "organizer"},
                      {"session_id", "S-4F2A"},
                      {"player_count", 3},
                      {"current_stage", 2},
                      {"stage_count", 4},
                      {"participants",
                       {{{"nickname", "Ada"}, {"internal_id", "a"}},
                        {{"nickname", "Bruno Senna Fan"}, {"internal_id", "b"}},
                        {{"nickname", "Cyril"}, {"internal_id", "c"}}}},
                      {"all_stage_results",
                       {{"Ada", {result(1, 1, 142.5, 0)}},
                        {"Bruno Senna Fan", {result(1, 2, 143.9, 1)}},
                        {"Cyril", {result(1, 4, 150.2, 2)}}}},
                      {"current_stage_results", {{"Ada", result(2, 2, 139.25, 1)}}}};
    s["phase"] = phase;
    return s;
}

// The same kind of session seen by one participant. Ada's single entry in stage_results agrees
// with her row in last_standings (150.2 seconds, 2 restarts). She is fourth here but first in
// organizer_record, so the two records are separate examples even though they share a session_id.
ordered_json participant_record(const char* phase) {
    ordered_json s = {{"role", "participant"},
                      {"session_id", "S-4F2A"},
                      {"player_count", 3},
                      {"current_stage", 2},
                      {"stage_count", 4},
                      {"participant_name", "Ada"},
                      {"stage_results", {result(1, 4, 150.2, 2)}},
                      {"last_standings",
                       {{{"p", "Cyril"}, {"pts", 15}, {"t", 142.5}, {"r", 0}, {"done", true}},
                        {{"p", "Bruno Senna Fan"}, {"pts", 12}, {"t", 143.9}, {"r", 1}, {"done", true}},
                        {{"p", "Ada"}, {"pts", 7}, {"t", 150.2}, {"r", 2}, {"done", true}}}}};
    s["phase"] = phase;
    return s;
}

// The common base of most solo shots. It sets every field it touches without looking at the old
// value, so a shot that wants something else, such as another spin_mode, must call it first and
// override afterwards.
void stage_drawn(QuelvarApp& a) {
    a.tournament.tournament_started = true;
    a.tournament.spin_mode = "triple";
    a.tournament.remaining_spins = 2;
    a.tournament.current_selection = kDraw;
}

// Switches co-op on and replaces the progress record as a whole. It leaves the drawn race alone,
// so a shot that should show one sets current_selection itself. Nothing is redrawn until the test
// calls refresh_all.
void coop(QuelvarApp& a, const ordered_json& record) {
    a.coop.coop_mode_active = true;
    a.progress.coop_progress = record;
}

// One picture. The name serves both as the trace text of a failure and as the name handed to the
// gallery, so it should be unique. A shot written with two initialisers has an empty act, which
// the loop skips.
struct Shot {
    const char* name;
    // Runs before refresh_all, so it may change the hub's state but cannot count on controls that
    // only appear in that state.
    std::function<void(QuelvarApp&)> set;
    // What the player does on the screen once it shows the state, before the picture.
    std::function<void()> act = {};
};

class TournamentScreenGallery : public MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        sandbox.use_shipped_slot_pictures();
    }
    // The player's own content list holding the drawn race, in use: the slots offer their
    // exclusion toggles.
    void custom_list_in_use(QuelvarApp& a) {
        using quelvar::testing::ListRow;
        // The three rows are the very race of kDraw. The records are const, so reading a key with
        // operator[] cannot add a missing one: ID and Name must exist in each of them.
        quelvar::testing::write_file(sandbox.cfg.get_custom_whitelist_file_path(),
                   quelvar::testing::list_csv({ListRow("car", kCar["ID"], kCar["Name"], "", "Kunos", ""),
                                               ListRow("track", kTrack["ID"], kTrack["Name"], "gp", "Kunos", ""),
                                               ListRow("weather", kWeather["ID"], kWeather["Name"], "", "Kunos", "15")}));
        a.settings.app_settings["whitelist_mode"] = "custom";
    }
};

// One test takes all the pictures on one sandbox, so files written by a shot are still there for
// the later ones and the order of the table matters. The app's state in memory is set up again by
// start() for each shot.
TEST_F(TournamentScreenGallery, EveryStateOfTheWholeScreen) {
    const std::vector<Shot> shots = {
        {"tournament_before_start", [](QuelvarApp&) {}},
        {"tournament_stage1_drawn", stage_drawn},
        {"tournament_revealing",
         [](QuelvarApp& a) {
             // Starts from the full draw and then blanks two slots, which leaves the time and the
             // weather revealed while the track and the car are still to come. Only the hub's copy
             // is changed; kDraw stays complete for the shots that follow.
             stage_drawn(a);
             a.tournament.spin_animation_active = true;
             a.tournament.current_selection["car"] = nullptr;
             a.tournament.current_selection["track"] = nullptr;
         }},
        {"tournament_joker_locks",
         [](QuelvarApp& a) {
             stage_drawn(a);
             // Replaces the "triple" that stage_drawn has just set. With car and track locked, the
             // time and the weather are the slots left free.
             a.tournament.spin_mode = "joker";
             a.tournament.joker_panel_active = true;
             a.tournament.joker_locked_slots = {"car", "track"};
         }},
        {"tournament_edit_mode",
         [this](QuelvarApp& a) {
             stage_drawn(a);
             // The custom list has to be in use before the refresh, or the toggle that the act
             // below clicks would not be offered.
             custom_list_in_use(a);
         },
         [this] {
             // Done in act and not in set, because the toggle must already be on the screen to be
             // clicked.
             click_control("slot_exclusion_Car_Exclude");
             // The loop's own pointer is out of reach here, so the screen is looked up again. The
             // loop has asserted that it exists before any act runs.
             const auto* screen = quelvar::app::tournament::find_tournament_screen(&root());
             EXPECT_TRUE(screen->presenter->view().edit.edit_mode_active);
             using quelvar::ui::tournament::ActionRowButton;
             // Compares the whole list, so an extra button, a missing one or save and cancel in
             // the other order would fail.
             EXPECT_EQ(screen->actions->shown_buttons(),
                       (std::vector<ActionRowButton>{ActionRowButton::edit_save, ActionRowButton::edit_cancel}));
         }},
        {"tournament_waiting_for_race",
         [](QuelvarApp& a) {
             stage_drawn(a);
             a.tournament.awaiting_race_result = true;
             // The waiting flag was set directly, so the hub's visibility update is called by
             // hand, after the flag and not before it.
             a.update_interstitial_visibility();
         }},
        {"tournament_standings_full",
         [](QuelvarApp& a) {
             stage_drawn(a);
             a.progress.stage_results = {stage_entry(1, 1, 142.5, 0, "Monza", "Abarth 500 EsseEsse"),
                                         stage_entry(2, 3, 151.75, 1, "Spa-Francorchamps", "Ferrari 458 Italia GT2"),
                                         stage_entry(3, 2, 98.0, 0, "Imola", "BMW M3 E30 Group A"),
                                         stage_entry(4, 6, 402.125, 2, "Nürburgring Nordschleife", "Lotus Exos 125")};
             // Four stages are booked, so the player stands at the fifth.
             a.vars.stage.set(5);
             // The totals the four booked stages add up to, as the result step keeps them.
             a.vars.points.set(41);
             // The sum of the four times above: 142.5 + 151.75 + 98.0 + 402.125 = 794.375. The
             // restarts add up the same way, 0 + 1 + 0 + 2 = 3. Nothing computes these here, so
             // they must be changed together with the entries.
             a.vars.total_time.set(794.375);
             a.vars.total_restarts.set(3);
         }},
        {"tournament_score_table",
         [](QuelvarApp& a) {
             stage_drawn(a);
             a.tournament.tournament_side_panel_mode = "score_table";
         }},
        {"tournament_content_warning",
         [](QuelvarApp& a) {
             stage_drawn(a);
             // The loop has already marked the start scan as completed, so this is a scan that
             // ended with a bad result and not one still running.
             a.content.content_scan_ok = false;
         }},
        // The records written here stay in the sandbox for the shots after it: the solo
        // leaderboard is not seen again.
        {"tournament_leaderboard_25",
         [](QuelvarApp& a) {
             const char* names[] = {"Ada", "Bruno", "Cyril", "Dmitri Volkov", "Elena", "Farid", "Greta", "Hiro"};
             // Writes 27 records, two more than the number in the shot's name. The scores fall
             // from 72 to 20 while the times rise, so the records are made in ranking order.
             for (int i = 0; i < 27; ++i) {
                 // Eight names serve 27 rows: from the ninth on a number is added, so i = 8 gives
                 // "Ada 2" and i = 26 gives "Cyril 4", and no name occurs twice.
                 const ordered_json record = {{"name", std::string(names[i % 8]) + (i >= 8 ? " " + std::to_string(i / 8 + 1) : "")},
                                              {"score", 72 - 2 * i},
                                              {"restarts", i % 3},
                                              {"time", 1180.0 + i * 13.37},
                                              {"date", "2026-12-01"}};
                 // Files the record under the preset and spin mode the hub holds at this moment.
                 // stage_drawn is not called in this shot, so the mode is not forced to "triple".
                 std::ignore = a.append_leaderboard_record(a.get_active_tournament_preset(), a.tournament.spin_mode, record);
             }
             a.tournament.tournament_side_panel_mode = "leaderboard";
         }},
        {"tournament_coop_organizer_setup",
         [](QuelvarApp& a) {
             // Takes the mid-session record back to the moment before anyone has joined. The
             // emptied fields keep their kind, list or object, while player_count and stage_count
             // stay as they were.
             ordered_json r = organizer_record("setup");
             r["session_id"] = "";
             r["current_stage"] = 1;
             r["participants"] = ordered_json::array();
             r["all_stage_results"] = ordered_json::object();
             r["current_stage_results"] = ordered_json::object();
             coop(a, r);
         }},
        {"tournament_coop_organizer_tournament",
         [](QuelvarApp& a) {
             coop(a, organizer_record("tournament"));
             a.tournament.current_selection = kDraw;
         }},
        {"tournament_coop_complete",
         [](QuelvarApp& a) {
             ordered_json r = organizer_record("complete");
             // The last stage equals stage_count, every player has four results and none is
             // pending for the current stage. Positions need not be consecutive: nobody here holds
             // third place in stage 1.
             r["current_stage"] = 4;
             r["current_stage_results"] = ordered_json::object();
             r["all_stage_results"] = {
                 {"Ada", {result(1, 1, 142.5, 0), result(2, 2, 139.25, 1), result(3, 1, 98.4, 0), result(4, 1, 121.0, 0)}},
                 {"Bruno Senna Fan",
                  {result(1, 2, 143.9, 1), result(2, 1, 138.9, 0), result(3, 3, 101.2, 1), result(4, 2, 122.6, 0)}},
                 {"Cyril", {result(1, 4, 150.2, 2), result(2, 3, 141.0, 0), result(3, 2, 99.7, 0), result(4, 3, 125.3, 1)}}};
             coop(a, r);
         }},
        {"tournament_coop_participant_racing",
         [](QuelvarApp& a) {
             coop(a, participant_record("racing"));
             a.tournament.current_selection = kDraw;
         }},
        {"tournament_coop_stage_table",
         [](QuelvarApp& a) {
             coop(a, organizer_record("tournament"));
             a.coop.coop_side_panel_mode = "session";
         }},
        {"tournament_coop_all_time",
         [](QuelvarApp& a) {
             // The personal bests of two finished co-op tournaments, the local player's among them.
             for (const double offset : {0.0, 4.5}) {
                 // Each pass records a full table with the same points and later times: Ada has
                 // 298.0 in the first and 302.5 in the second, so the better times are those of
                 // the first pass.
                 std::ignore = a.record_coop_tournament_standings(
                     a.get_active_tournament_preset(),
                     ordered_json::array({{{"p", "Bruno Senna Fan"}, {"pts", 42}, {"t", 301.2 + offset}, {"r", 1}},
                                          {{"p", "Ada"}, {"pts", 39}, {"t", 298.0 + offset}, {"r", 0}},
                                          {{"p", "Cyril"}, {"pts", 20}, {"t", 310.5 + offset}, {"r", 3}}}));
             }
             coop(a, organizer_record("tournament"));
             a.coop.coop_side_panel_mode = "all_time";
         }},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        start();
        // Set before the tournament screen is opened, so that the screen starts from a finished
        // scan.
        app().content.startup_content_scan_completed = true;
        click_control(mw_names::MODE_BUTTON_TOURNAMENT);
        wait_uncovered();
        const auto* screen = quelvar::app::tournament::find_tournament_screen(&root());
        // An assertion here ends the whole test, not just this shot, since everything below uses
        // the pointer.
        ASSERT_NE(screen, nullptr);
        shot.set(app());
        // The shot wrote into the hub's state directly, so the screen is told to read it again.
        // The events pumped afterwards let the widgets settle before an act clicks on them or the
        // picture is taken.
        screen->presenter->refresh_all();
        pump_events(20);
        if (shot.act) {
            shot.act();
            pump_events(20);
        }
        // An empty result means no picture was saved. It is only an expectation, so the remaining
        // shots are still taken.
        EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), shot.name).empty());
    }
}

}  // namespace tournament_screen_gallery_test
