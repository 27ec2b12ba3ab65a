// Exclusions from a draw and weather migration on a real application object over a custom list
// file on disk: the edit written into the file, the pools reloaded, the tournament draw repaired
// with its refunds and saved, the knockout and high-stakes packages repaired by their modes, a
// partly failed edit still repairing what it wrote, and a fallback of the weather mode moving
// every stored draw the same way each time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/list_pool.h"
#include "fixtures/weather_classes_list.h"
#include "services/whitelist/update.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
using quelvar::testing::list_file_row;
namespace seam = quelvar::files::testing;

// The shared list plus one more car, so excluding mod_gt3 still leaves abarth500 to draw from.
// Tests write these bytes back to start afresh and compare against them to prove that nothing was
// written.
const std::string kCustom = quelvar::testing::weather_classes_list("car,mod_gt3,GT3,,Someone,,,,,,\r\n");

class ExclusionsHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        // The settings and the list have to be on disk before start_hub: custom mode makes the hub
        // take its pools from the file at custom().
        write_file(sandbox.settings_file(), R"({"locale": "en", "whitelist_mode": "custom"})");
        write_file(custom(), kCustom);
        sandbox.start_hub();
    }
    fs::path custom() const { return sandbox.cfg.get_custom_whitelist_file_path(); }
    // Looks an item up in the loaded pools, so it works only while the item is not excluded. A
    // miss fails the test but returns null, and the test runs on.
    ordered_json row(const char* type, const char* id, const char* layout = "") {
        const auto found = app().get_whitelist_row(type, id, layout);
        EXPECT_TRUE(found) << type << " " << id;
        return found.value_or(ordered_json());
    }

    // A joker tournament whose car and weather are locked, the car already paid for.
    void draw_a_joker_stage() {
        // The numbers leave room for a refund: one spin and one joker remain. The car is both
        // locked and committed, the weather only locked, so taking out the car gives a joker back,
        // while track and sun are free to be emptied.
        auto& t = app().tournament;
        t.main_menu_mode = "tournament";
        t.tournament_started = true;
        t.spin_mode = "joker";
        t.remaining_spins = 1;
        t.joker_remaining = 1;
        t.joker_locked_slots = {"car", "weather"};
        t.joker_committed_slots = {"car"};
        t.current_selection = {{"car", row("car", "mod_gt3")},       {"track", row("track", "spa", "gp")},
                               {"weather", row("weather", "3_clear")}, {"sun", "10:00"},
                               {"date", "2026-06-22"},                {"season_date_profile", "default"}};
        app().progress.stage_results = ordered_json::array({{{"track_id", "spa"}}});
        app().vars.stage.set(2);
    }
};

TEST_F(ExclusionsHub, ExcludingTheDrawnCarWritesTheFileRepairsTheDrawAndRefunds) {
    draw_a_joker_stage();
    // Read before the edit, so that seq + 1 later means exactly one save for the whole repair.
    const auto seq = app().progress.save_seq;
    LogCapture log;

    EXPECT_TRUE(app().save_whitelist_edit_changes({{"Car", {"Exclude", "no_night"}}}));

    EXPECT_TRUE(boxes().empty());
    const std::string text = read_file(custom());
    // Exclude and no_night fill two neighbouring columns and the rest of the row stays as it was.
    // The trailing \r shows that the line keeps its CRLF ending.
    EXPECT_EQ(list_file_row(text, "car", "mod_gt3"), "car,mod_gt3,GT3,,Someone,,,TRUE,TRUE,,\r");
    EXPECT_EQ(list_file_row(text, "car", "abarth500"), "car,abarth500,Abarth,,Kunos,,,,,,\r");
    EXPECT_FALSE(app().get_whitelist_row("car", "mod_gt3"));  // the pools were reloaded
    const auto& t = app().tournament;
    EXPECT_TRUE(t.current_selection["car"].is_null());
    EXPECT_TRUE(t.current_selection["track"].is_null());  // not locked
    // The weather is still locked, so it survives together with the date. The sun, like the track,
    // has no lock and is emptied.
    EXPECT_EQ(t.current_selection["weather"]["ID"], "3_clear");
    EXPECT_EQ(t.current_selection["date"], "2026-06-22");
    EXPECT_TRUE(t.current_selection["sun"].is_null());
    // Only the excluded car loses its lock. Because it was also committed, its charge returns and
    // joker_remaining goes from 1 to 2; the spin count goes from 1 to 2 as well, still below the
    // maximum of 3.
    EXPECT_EQ(t.joker_locked_slots, ordered_json({"weather"}));
    EXPECT_EQ(t.joker_committed_slots, ordered_json::array());
    EXPECT_EQ(t.joker_remaining, 2);
    EXPECT_EQ(t.remaining_spins, 2);
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_EQ(app().progress.save_seq, seq + 1);
    // Each line must appear exactly once, so a refund given twice would show here as well as in
    // the counters.
    for (const char* line : {"Locked slot 'car' item 'mod_gt3' was excluded. Unlocking slot.",
                             "Refunded 1 joker charge for excluded locked slot 'car'. New joker_remaining=2",
                             "Spin refund check (UI): main_menu_mode=tournament, spin_mode=joker, remaining_spins=1, "
                             "max_spins=3",
                             "Refunded 1 spin (UI). New remaining_spins=2"})
        EXPECT_EQ(log.count(line), 1u) << line << "\n" << log.text();

    // What was saved is what a restarted program finds.
    sandbox.hub.reset();
    // The first hub is destroyed before this one starts on the same configuration, so the second
    // can know the draw and the refunds only from what was saved.
    HubHarness restarted(sandbox.cfg);
    const ordered_json saved = restarted.app().capture_current_preset_progress();
    EXPECT_EQ(saved["remaining_spins"], 2);
    EXPECT_EQ(saved["joker_remaining"], 2);
    EXPECT_TRUE(saved["current_selection"]["car"].is_null());
}

class CommentaryFault : public ExclusionsHub {};

// The line under the slots comments on the draw; a draw an exclusion emptied has nothing left
// to comment on, now or after a restart. A draw the exclusion left whole keeps its line.
TEST_F(CommentaryFault, TheLineGoesWithTheDrawAnExclusionClears) {
    struct Case {
        const char* what;
        const char* spin_mode;
        ordered_json locked;
        ordered_json edit;
        // Whether the line is still shown after the edit. The same answer is expected again after
        // a restart.
        bool line_stays;
    };
    // With no locks, a triple loses its draw along with the car. With all four slots locked, the
    // missing car alone is enough to drop the line. The no_night flag does not touch a draw at
    // 10:00, so there the line stays.
    const std::vector<Case> cases = {
        {"triple: the drawn car taken out", "triple", ordered_json::array(), {{"Car", {"Exclude"}}}, false},
        {"joker: a locked car taken out", "joker", {"sun", "weather", "track", "car"}, {{"Car", {"Exclude"}}},
         false},
        {"joker: every slot locked, the car kept off night races", "joker", {"sun", "weather", "track", "car"},
         {{"Car", {"no_night"}}}, true},
    };
    const ordered_json line = {{"en", "Hmm, a bit of a headache for this one."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(custom(), kCustom);
        // Each pass ends with the hub destroyed, so the next one needs a new hub, started after
        // the list has been put back.
        sandbox.start_hub();
        draw_a_joker_stage();
        // Bound only after start_hub, since the tournament state lives inside the hub. It must not
        // be used once the hub is reset further down.
        auto& t = app().tournament;
        t.spin_mode = c.spin_mode;
        t.joker_locked_slots = c.locked;
        t.joker_committed_slots = c.locked;
        t.current_gacha_comment_entry = line;
        app().refresh_gacha_comment_display();
        // Makes sure that a line is showing before the edit; otherwise its absence afterwards
        // would prove nothing.
        ASSERT_EQ(t.gacha_comment_display.get(), line["en"].get<std::string>());

        ASSERT_TRUE(app().save_whitelist_edit_changes(c.edit));
        // A copy of the expected text, which can still be compared after the first hub and its
        // state are gone.
        const std::string shown = c.line_stays ? line["en"].get<std::string>() : std::string();
        EXPECT_EQ(t.gacha_comment_display.get(), shown);

        sandbox.hub.reset();
        HubHarness restarted(sandbox.cfg);
        EXPECT_EQ(restarted.app().tournament.gacha_comment_display.get(), shown);
        // The saved entry has to be null as well, not just the display blank, or a later load
        // could bring the line back.
        EXPECT_EQ(restarted.app().capture_current_preset_progress()["gacha_comment_entry"].is_null(), !c.line_stays);
    }
}

TEST_F(ExclusionsHub, NothingToWriteOrNoListChangesNothing) {
    draw_a_joker_stage();
    // Copies of the draw and of the save number, held for the whole table: none of the cases may
    // change either one.
    const ordered_json draw = app().tournament.current_selection;
    const auto seq = app().progress.save_seq;
    struct Case {
        const char* what;
        ordered_json edit;
        bool list_present;
        bool answer;
        std::string box;
    };
    // The row that deletes the list stands last, because nothing in the loop puts the file back.
    // Its expected message is built with tr, so it follows the active language.
    const std::vector<Case> cases = {
        {"empty edit", ordered_json::object(), true, true, ""},
        {"only empty flags", {{"Car", ordered_json::array()}, {"Track", ordered_json::array()}}, true, true, ""},
        {"the list is gone", {{"Car", {"Exclude"}}}, false, false,
         app().tr("app_title") + " | " + app().tr("custom_whitelist_missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.boxes.clear();
        if (!c.list_present) fs::remove(custom());
        // An edit with no flags to write counts as done and answers true without a box. A missing
        // list answers false and shows one.
        EXPECT_EQ(app().save_whitelist_edit_changes(c.edit), c.answer);
        EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(app().tournament.current_selection, draw);
        EXPECT_EQ(app().tournament.remaining_spins, 1);
        EXPECT_EQ(app().progress.save_seq, seq);
        if (c.list_present) {
            EXPECT_EQ(read_file(custom()), kCustom);
        }
    }
    // If tr merely handed the key back, the expected box could match without a real title in it;
    // this rules that out.
    EXPECT_NE(app().tr("app_title"), "app_title");
}

TEST_F(ExclusionsHub, APartlyFailedEditStillRepairsWhatItWroteAndReportsTheRest) {
    // The write of the car's row fits the disk; the weather's, one more "TRUE" long, does not.
    const fs::path scratch = sandbox.box.root / "scratch.csv";
    write_file(scratch, kCustom);
    // Rehearses the car's write on a copy to measure the size of the file after it, instead of
    // counting bytes by hand. It must succeed, or the measured limit would be meaningless.
    ASSERT_TRUE(quelvar::whitelist::update_custom_whitelist_row(scratch, "car", "mod_gt3", {{"Exclude", "TRUE"}})
                    .success);
    const auto first_write = fs::file_size(scratch);

    struct Case {
        const char* what;
        ordered_json edit;
        // Puts the write limit in place for this case. The row that names a missing track fails
        // without it.
        bool disk_full;
        std::string failure;  // in the box and the log line
        bool repaired;
    };
    // The car comes first in the two mixed edits, so its row is written before the other one
    // fails. In the last case nothing is written, so there is nothing to repair or refund.
    const std::vector<Case> cases = {
        {"second write hits a full disk", {{"Car", {"Exclude"}}, {"Weather", {"Exclude"}}}, true,
         "No space left on device", true},
        {"second row is not in the list", {{"Car", {"Exclude"}}, {"Track", {"no_rain"}}}, false,
         "Target row not found (track:spa)", true},
        {"the only write fails", {{"Weather", {"Exclude"}}}, true, "No space left on device", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: an earlier pass has excluded mod_gt3, so the file is restored and the
        // pools reloaded before draw_a_joker_stage looks the car up again.
        write_file(custom(), kCustom);
        app().load_whitelist_data();
        draw_a_joker_stage();
        if (std::string(c.what) == "second row is not in the list")
            app().tournament.current_selection["track"]["ID_layout"] = "national";  // the file has "gp" only
        // Copied after the layout change above, so it is the exact draw that must survive when
        // nothing is written.
        const ordered_json draw = app().tournament.current_selection;
        const auto seq = app().progress.save_seq;
        sandbox.boxes.clear();
        LogCapture log;
        bool answer = true;
        {
            // The optional leaves the disk alone in the case that does not need a failure, and the
            // inner block lifts the limit as soon as the edit returns.
            std::optional<seam::ScopedWriteFailure> full;
            if (c.disk_full) {
                // With room for first_write bytes the car's row fits exactly and the weather's
                // "TRUE" goes over. With room for kCustom.size() even the first added "TRUE" is
                // too much.
                const std::size_t room = std::string(c.what) == "the only write fails" ? kCustom.size() : first_write;
                // Limited to the list file, so that saving the progress after the repair is not
                // hit by the full disk too.
                full.emplace(seam::FailurePlan::disk_full_after(room).only_for(custom()));
            }
            answer = app().save_whitelist_edit_changes(c.edit);
        }
        EXPECT_FALSE(answer);  // the screen keeps the pending edit
        ASSERT_EQ(boxes().size(), 1u);
        // rfind from position 0 tests for a prefix: the box has to begin with the title and this
        // heading, and the cause may follow anywhere after it.
        EXPECT_EQ(boxes()[0].rfind(app().tr("app_title") + " | Failed to update custom whitelist:\n", 0), 0u)
            << boxes()[0];
        EXPECT_NE(boxes()[0].find(c.failure), std::string::npos) << boxes()[0];
        EXPECT_EQ(log.count("save_whitelist_edit_changes errors: ['"), 1u) << log.text();
        EXPECT_NE(log.text().find(c.failure), std::string::npos);
        const std::string text = read_file(custom());
        // The weather row stays as it was in all three cases, since its write either fails or is
        // not asked for.
        EXPECT_EQ(list_file_row(text, "weather", "3_clear"), "weather,3_clear,Clear,,Kunos,15,,,,,\r");
        // One successful write is enough for the full repair: pools reloaded, car emptied, spin
        // and joker raised from 1 to 2, one save. Without a successful write the file, the draw,
        // the spins and the save number all stay the same.
        if (c.repaired) {
            EXPECT_EQ(list_file_row(text, "car", "mod_gt3"), "car,mod_gt3,GT3,,Someone,,,TRUE,,,\r");
            EXPECT_FALSE(app().get_whitelist_row("car", "mod_gt3"));
            EXPECT_TRUE(app().tournament.current_selection["car"].is_null());
            EXPECT_EQ(app().tournament.joker_remaining, 2);
            EXPECT_EQ(app().tournament.remaining_spins, 2);
            EXPECT_EQ(app().progress.save_seq, seq + 1);
        } else {
            EXPECT_EQ(text, kCustom);
            EXPECT_EQ(app().tournament.current_selection, draw);
            EXPECT_EQ(app().tournament.remaining_spins, 1);
            EXPECT_EQ(app().progress.save_seq, seq);
        }
    }
}

TEST_F(ExclusionsHub, TheKnockoutAndHighStakesDrawsAreReadFromTheirPackageAndRepairedByTheirMode) {
    draw_a_joker_stage();
    // Built once while both items are still in the pools. It holds the rows as values, so it stays
    // usable after the first pass has excluded the car.
    const ordered_json package = {{"sun", "10:00"},
                                  {"weather", row("weather", "3_clear")},
                                  {"track", row("track", "spa", "gp")},
                                  {"car", row("car", "mod_gt3")},
                                  {"date", "2026-06-22"}};
    using Progress = quelvar::app::state::Progress;
    struct Case {
        const char* mode;
        // A pointer to member lets one test body work on either mode's records;
        // a.progress.*c.records reaches those of the mode under test.
        ordered_json Progress::*records;  // the active mode's
        ordered_json Progress::*other;    // the other mode's, never touched
    };
    const std::vector<Case> cases = {
        {"knockout", &Progress::knockout_progress, &Progress::high_stakes_progress},
        {"high_stakes", &Progress::high_stakes_progress, &Progress::knockout_progress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        write_file(custom(), kCustom);
        auto& a = app();
        a.load_whitelist_data();
        a.tournament.main_menu_mode = c.mode;
        // Both modes get the same package under the same layer, so a repair applied to the wrong
        // mode would find something to change and be noticed. High stakes also gets a running
        // round with a stake.
        a.progress.knockout_progress = {{"silver", {{"race_package", package}}}};
        a.progress.high_stakes_progress = {
            {"silver", {{"race_package", package}, {"active_round", {{"stake", 5000}}}}}};
        const ordered_json untouched = a.progress.*c.other;
        const ordered_json tournament_draw = a.tournament.current_selection;
        int knockout_refreshes = 0;
        int high_stakes_refreshes = 0;
        // The counting hooks below capture this pass's counters: the hub gets its own hooks back
        // before the counters go, or the next pass's reload and the teardown would call into them.
        struct RestoreHooks {
            // Has to stay the first member: the two functions below are initialized by copying
            // from it, and members are initialized in the order of their declaration.
            quelvar::app::state::ModeScreens& screens;
            std::function<void(bool)> knockout = screens.refresh_custom_tk_knockout_frame;
            std::function<void(bool)> high_stakes = screens.refresh_custom_tk_high_stakes_frame;
            // Runs at the end of each pass, also when a fatal check leaves the test early. The
            // guard is declared after the counters and is therefore destroyed before them.
            ~RestoreHooks() {
                screens.refresh_custom_tk_knockout_frame = std::move(knockout);
                screens.refresh_custom_tk_high_stakes_frame = std::move(high_stakes);
            }
        } restore_hooks{a.mode_screens};
        // Adding the bool counts forced refreshes only; a call with false adds 0.
        a.mode_screens.refresh_custom_tk_knockout_frame = [&](bool force) { knockout_refreshes += force; };
        a.mode_screens.refresh_custom_tk_high_stakes_frame = [&](bool force) { high_stakes_refreshes += force; };
        const auto seq = a.progress.save_seq;

        // The tournament draw holds the same car: only the mode's own package says which track.
        a.tournament.current_selection["track"] = nullptr;
        EXPECT_TRUE(a.save_whitelist_edit_changes({{"Car", {"Exclude"}}, {"Track", {"no_rain"}}}));

        EXPECT_TRUE(boxes().empty());
        const std::string text = read_file(custom());
        EXPECT_EQ(list_file_row(text, "car", "mod_gt3"), "car,mod_gt3,GT3,,Someone,,,TRUE,,,\r");
        // The track gets no_rain in its own column and stays in the list, its Exclude column
        // blank. The package loses it all the same, as the check on the race package below shows.
        EXPECT_EQ(list_file_row(text, "track", "spa"), "track,spa,Spa,gp,Kunos,,20,,,TRUE,\r");
        const ordered_json& layer = (a.progress.*c.records)["silver"];
        EXPECT_TRUE(layer["race_package"]["car"].is_null());
        EXPECT_TRUE(layer["race_package"]["track"].is_null());
        // The round was staked on a draw that no longer exists, so it goes together with the car
        // and the track.
        if (std::string(c.mode) == "high_stakes") {
            EXPECT_TRUE(layer["active_round"].is_null());
        }
        EXPECT_EQ(a.progress.*c.other, untouched);
        // The knockout's repair stores its layer, which redraws the screen, and the save redraws
        // it once more.
        EXPECT_EQ(knockout_refreshes, std::string(c.mode) == "knockout" ? 2 : 0);
        // The high-stakes screen follows every reload of the list too, whichever mode is shown.
        if (std::string(c.mode) == "high_stakes") {
            EXPECT_GE(high_stakes_refreshes, 1);
        }
        // The tournament keeps its draw and its spins: its refund belongs to its own exclusions.
        ordered_json expected_tournament = tournament_draw;
        // Repeats the change the test itself made before the edit. Beyond that the tournament draw
        // must be as it was, still holding the car that has just been excluded.
        expected_tournament["track"] = nullptr;
        EXPECT_EQ(a.tournament.current_selection, expected_tournament);
        EXPECT_EQ(a.tournament.remaining_spins, 1);
        EXPECT_EQ(a.tournament.joker_remaining, 1);
        EXPECT_EQ(a.progress.save_seq, seq + 1);
    }
}

TEST_F(ExclusionsHub, AFallbackOfTheWeatherModeMovesEveryStoredDrawTheSameWayEachTime) {
    auto& a = app();
    const ordered_json sol_clear = row("weather", "sol_01_clear");
    const ordered_json sol_clouds = row("weather", "sol_12_heavy_clouds");
    // Builds a full draw around the given weather. The date and the season key are values the
    // default mode does not give, so a migration that left them alone would show.
    const auto draw = [&](const ordered_json& weather) {
        return ordered_json{{"car", row("car", "abarth500")},
                            {"track", row("track", "spa", "gp")},
                            {"weather", weather},
                            {"sun", "18:40"},
                            {"date", "1999-01-01"},
                            {"season_date_profile", "x"}};
    };
    a.tournament.main_menu_mode = "tournament";
    a.progress.selected_preset = "pro";
    // Four draws in four places: the live one, a preset that is not selected, a knockout layer and
    // a running high-stakes round. The selected preset "pro" has no draw of its own yet.
    a.tournament.current_selection = draw(sol_clouds);
    a.progress.preset_progress["amateur"]["current_selection"] = draw(sol_clear);
    a.progress.knockout_progress = {
        {"silver", {{"current_stage_index", 2}, {"race_package", draw(sol_clouds)},
                    {"stages", {{{"stage", 1}}, {{"stage", 2}}}}}}};
    a.progress.high_stakes_progress = {{"gold", {{"active_round", {{"race_package", draw(sol_clear)}}}}}};
    // The four starting states are copied, because the migration changes them in place and the
    // second run must begin from the same values as the first.
    const ordered_json selection = a.tournament.current_selection;
    const ordered_json presets = a.progress.preset_progress;
    const ordered_json knockout = a.progress.knockout_progress;
    const ordered_json high_stakes = a.progress.high_stakes_progress;
    int knockout_refreshes = 0;
    a.mode_screens.refresh_custom_tk_knockout_frame = [&](bool) { ++knockout_refreshes; };

    std::vector<ordered_json> outcomes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        a.tournament.current_selection = selection;
        a.progress.preset_progress = presets;
        a.progress.knockout_progress = knockout;
        a.progress.high_stakes_progress = high_stakes;
        a.mode_screens.custom_tk_knockout_dirty = false;
        a.mode_screens.custom_tk_high_stakes_dirty = false;
        // The saved mode was Pure, but the game has no Pure extension: the load falls back.
        a.weather.weather_mode = "pure";
        // Set anew in each run together with the mode, since the load leaves the mode at
        // "default".
        a.weather.weather_mode_loaded_from_save = true;
        const auto seq = a.progress.save_seq;
        LogCapture log;
        a.load_whitelist_data();
        EXPECT_EQ(a.weather.weather_mode, "default");
        EXPECT_EQ(a.progress.save_seq, seq + 1);  // one save for all of them
        // One line for each of the four planted draws. The copies that end up under "pro" and in
        // the knockout's stage add none.
        EXPECT_EQ(log.count("due to weather mode change"), 4u) << log.text();
        EXPECT_TRUE(a.mode_screens.custom_tk_knockout_dirty);
        EXPECT_TRUE(a.mode_screens.custom_tk_high_stakes_dirty);
        outcomes.push_back({{"live", a.tournament.current_selection},
                            {"presets", a.progress.preset_progress},
                            {"knockout", a.progress.knockout_progress},
                            {"high_stakes", a.progress.high_stakes_progress}});
    }
    // Comparing the dumps also compares the order of the keys, which the ordered type keeps, so
    // both runs must produce the same text.
    EXPECT_EQ(outcomes[0].dump(), outcomes[1].dump());
    EXPECT_EQ(knockout_refreshes, 0);  // not the active screen

    const ordered_json& got = outcomes[0];
    // Each weather moves to its counterpart in the default class: sol_12_heavy_clouds becomes
    // 7_heavy_clouds, and sol_01_clear becomes 3_clear in the checks below.
    EXPECT_EQ(got["live"]["weather"]["ID"], "7_heavy_clouds");
    EXPECT_EQ(got["live"]["sun"], "18:40");
    // Date and season key follow the new weather (this sandbox has the built-in seasons only).
    EXPECT_EQ(got["live"]["date"], "2026-06-22");
    EXPECT_EQ(got["live"]["season_date_profile"], "default");
    // The save put the live draw under the active preset.
    EXPECT_EQ(got["presets"]["pro"]["current_selection"]["weather"]["ID"], "7_heavy_clouds");
    EXPECT_EQ(got["presets"]["pro"]["current_selection"]["date"], "2026-06-22");
    EXPECT_EQ(got["presets"]["amateur"]["current_selection"]["weather"]["ID"], "3_clear");
    EXPECT_EQ(got["knockout"]["silver"]["race_package"]["weather"]["ID"], "7_heavy_clouds");
    // current_stage_index counts from 1, so index 2 means the second element. That stage receives
    // the migrated package, while the first stage stays without one.
    EXPECT_EQ(got["knockout"]["silver"]["stages"][1]["race_package"], got["knockout"]["silver"]["race_package"]);
    EXPECT_FALSE(got["knockout"]["silver"]["stages"][0].contains("race_package"));
    EXPECT_EQ(got["high_stakes"]["gold"]["active_round"]["race_package"]["weather"]["ID"], "3_clear");

    // Already in the mode's class: nothing is moved or saved, the active screen still refreshes.
    a.tournament.main_menu_mode = "knockout";
    a.weather.weather_mode = "pure";
    const auto seq = a.progress.save_seq;
    a.load_whitelist_data();
    EXPECT_EQ(a.progress.save_seq, seq);
    EXPECT_EQ(knockout_refreshes, 1);
}

TEST_F(ExclusionsHub, APresetsDrawFromAnotherWeatherModeIsMovedWhenItBecomesLive) {
    auto& a = app();
    a.weather.weather_mode = "default";
    const ordered_json saved = {{"car", row("car", "abarth500")},
                                {"track", row("track", "spa", "gp")},
                                {"weather", row("weather", "sol_12_heavy_clouds")},
                                {"sun", "09:15"},
                                {"date", "1999-01-01"}};
    // Two presets side by side: "amateur" holds a weather from the other class, "beginner" one
    // that already fits the default mode.
    a.progress.preset_progress["amateur"]["current_selection"] = saved;
    a.progress.preset_progress["beginner"]["current_selection"] = {{"car", row("car", "abarth500")},
                                                                   {"track", row("track", "spa", "gp")},
                                                                   {"weather", row("weather", "3_clear")},
                                                                   {"sun", "09:15"},
                                                                   {"date", "2026-06-22"}};
    LogCapture log;
    a.apply_preset_progress("amateur");
    // Only the weather is exchanged for its match; the 09:15 start stays.
    EXPECT_EQ(a.tournament.current_selection["weather"]["ID"], "7_heavy_clouds");
    EXPECT_EQ(a.tournament.current_selection["sun"], "09:15");
    // The move happens on the live draw. The preset's stored record still has the old weather
    // after it has been applied.
    EXPECT_EQ(a.progress.preset_progress["amateur"]["current_selection"]["weather"]["ID"], "sol_12_heavy_clouds");
    EXPECT_EQ(log.count("Migrated weather to 7_heavy_clouds (exact_match) due to weather mode change"), 1u)
        << log.text();

    // A draw that fits the mode is taken as it is.
    a.apply_preset_progress("beginner");
    EXPECT_EQ(a.tournament.current_selection["weather"]["ID"], "3_clear");
    // The count is still the 1 from "amateur", so applying "beginner" migrated nothing.
    EXPECT_EQ(log.count("due to weather mode change"), 1u);
}

}  // namespace
