// The tournament spin on a real application object over a fixture game folder and list: what a
// spin keeps, reveals, spends, pays and saves; the gates that refuse it without a word; and a
// reveal whose screen fails part-way, after which the player can still spin. The knockout
// screen's reveal: what it shows, when it stops showing, and the package the knockout mode gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screens/main_window/screen_factories.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/game_folder.h"
#include "fixtures/pe_file.h"
#include "services/modes/race_package.h"
#include "ui/foundation/sound.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace values = quelvar::values;
namespace fs = std::filesystem;
namespace ui = quelvar::ui;
using quelvar::testing::GameFolder;
using Strings = std::vector<std::string>;

// The stock rows of the fixture install, every layout with room for the whole grid.
ordered_json stock_pool(const std::vector<quelvar::testing::ListRow>& rows) {
    // All three lists exist from the start, so a type without stock rows is still an empty array
    // when a test looks into it, not a missing key.
    ordered_json pool = {
        {"car", ordered_json::array()}, {"track", ordered_json::array()}, {"weather", ordered_json::array()}};
    for (const auto& r : rows) {
        // The author is what marks a stock row; rows by anyone else are left out of the pool.
        if (r.author != "Kunos") continue;
        // Every value is a string, the exclusion flag included: "FALSE" is text here, not a JSON
        // boolean.
        ordered_json row = {{"Type", r.type},        {"ID", r.id},         {"Name", r.name},
                            {"ID_layout", r.layout}, {"Author", r.author}, {"Weather_Type", r.weather_type},
                            {"Exclude", "FALSE"}};
        // The number of pits is text as well, and is set for tracks alone.
        if (r.type == "track") row["pitboxes"] = "40";
        pool[r.type].push_back(row);
    }
    return pool;
}

// Returns a reference into the pool, good only while the pool lives and its lists stay unchanged.
// The type must be a key of the pool, since a const lookup does not add a missing one; an unknown
// ID throws, which ends the test instead of letting it run on with an empty row.
const ordered_json& row_of(const ordered_json& pool, const char* type, std::string_view id) {
    for (const ordered_json& row : pool[type]) {
        if (row["ID"] == id) return row;
    }
    throw std::runtime_error("no such row");
}

// Fixture for the spin tests: a hub with a joker tournament under way, a screen that writes its
// calls to screen_calls and a sound backend that writes its own to recorder->calls. A test changes
// the state, spins, lets the event loop run until the reveal is over, then compares both records
// and the tournament's counters.
class SpinHub : public HubTest {
protected:
    // The reveal draws on the recording screen below, which stands in for the tournament
    // screen; the window builds none of its own, so nothing of the window hides the stand-in.
    quelvar::app::main_window::ScopedScreenFactory no_tournament_screen{"tournament", {}};
    // The hub comes last: the game path, the install on disk and the sound object are all in place
    // before the application object is built.
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        quelvar::testing::write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));

        const fs::path sounds = sandbox.box.root / "sounds";
        fs::create_directories(sounds);
        for (auto file : {ui::SLOT_ROLLING_SOUND, ui::SLOT_RESULT_SOUND})
            quelvar::testing::write_file(sounds / file, "sound");
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        // Taken before the move below, after which backend is empty. The sound object owns the
        // backend, so this pointer may be used only until TearDown takes that object away.
        recorder = backend.get();
        ui::install_app_sound(
            std::make_unique<ui::AppSound>(std::move(backend), sounds, sandbox.box.root / "none.json"));

        start_hub();
    }
    // The hub goes first. It holds callbacks that capture this fixture, and the fixture's own
    // members are destroyed before sandbox, which belongs to a base class; it must also be gone
    // before the sound object is.
    void TearDown() override {
        sandbox.hub.reset();
        ui::install_app_sound(nullptr);
    }

    // Builds a new hub and then overwrites the state the spin depends on. A test may call it again
    // to begin a case afresh; a test of what was loaded from disk must call sandbox.start_hub()
    // instead, or these values would cover the loaded ones.
    void start_hub() {
        sandbox.start_hub();
        auto& a = app();
        a.tournament.pool = stock_pool(install.rows);
        // A fixed seed makes the draws the same from run to run, and the same again after another
        // start_hub().
        a.selection.rng = values::Mt19937::from_text_key("spin hub");
        // Short reveals keep the tests quick. The spinner test gets eight steps out of 600, so a
        // step takes 75 and a slot at 150 spins for two.
        a.settings.app_settings["slot_animation_durations"] = {
            {"Time", 150}, {"Weather", 150}, {"Track", 150}, {"Car", 150}};
        a.tournament.main_menu_mode = "tournament";
        a.tournament.tournament_started = true;
        a.tournament.spin_mode = "joker";
        // The tests count down from these threes: one spin leaves two, and two newly paid locks
        // leave one joker.
        a.tournament.remaining_spins = 3;
        a.tournament.joker_remaining = 3;
        // Needs the pool set above, because base_selection() looks its rows up there and throws if
        // one is missing.
        a.tournament.current_selection = base_selection();
        a.spin.tournament_ctk_frame = recording_screen();
        a.spin.custom_tk_tournament_visible = true;
    }

    // The selection before a spin. The rows are copied out of the pool, so later changes to either
    // side do not reach the other. A locked slot is expected to keep its value from here.
    ordered_json base_selection() {
        const ordered_json& pool = app().tournament.pool;
        return {{"car", row_of(pool, "car", "abarth500")},
                {"track", row_of(pool, "track", "spa")},
                {"weather", row_of(pool, "weather", "3_clear")},
                {"sun", "10:00"},
                {"date", "2026-06-22"},
                {"season_date_profile", "default"}};
    }

    // Records entries such as "spin Time" while a slot turns and "result Track Spa" when it stops.
    // The image and title callbacks are left empty; tests that care about them set their own. The
    // callbacks capture the fixture, so they must not outlive it.
    quelvar::app::state::PreviewSlotOperations recording_screen() {
        quelvar::app::state::PreviewSlotOperations ops;
        ops.set_preview_slot_text = [this](const std::string& slot, const std::string&) {
            screen_calls.push_back("spin " + slot);
        };
        ops.set_preview_slot_result = [this](const std::string& slot, const ordered_json&, const std::string& text) {
            screen_calls.push_back("result " + slot + " " + text);
        };
        return ops;
    }

    // Presses the roll button and waits for the reveal to end.
    void spin_to_the_end() {
        // The call starts the reveal, which then advances while the event loop is pumped. A
        // refused spin never sets the flag, so the wait ends at once: callers have to check the
        // outcome themselves. A failed assertion here leaves this helper only, not the test that
        // called it.
        app().spin_gacha();
        ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 10000));
    }

    // The slots that got a result, in the order they were shown, without the text beside them.
    Strings revealed() const {
        Strings out;
        for (const auto& call : screen_calls) {
            // The slot name starts at 7, after "result ". In "result Time 18:30" the next space is
            // at 11, so four characters are taken: "Time". An entry with no text, such as "result
            // Time", has no further space; the count is then huge and substr stops at the end of
            // the string.
            if (call.starts_with("result ")) out.push_back(call.substr(7, call.find(' ', 7) - 7));
        }
        return out;
    }
    // Counts calls of one kind that match by alias or by file name, so the same helper serves the
    // rolling sound, looked up by alias, and the result sound, looked up by file. A call that
    // matches both ways counts once.
    int sound_calls(ui::RecordingSoundBackend::Kind kind, std::string_view file_or_alias) const {
        int n = 0;
        for (const auto& call : recorder->calls) {
            if (call.kind == kind && (call.alias == file_or_alias || call.file.filename() == file_or_alias)) ++n;
        }
        return n;
    }

    GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    ui::RecordingSoundBackend* recorder = nullptr;
    Strings screen_calls;
    LogCapture log;
};

using Kind = ui::RecordingSoundBackend::Kind;

// A lock is paid for when it is first committed. Two new locks take the jokers from 3 to 1; three
// locks of which "sun" is already committed cost two, so again 3 to 1. The revealed slots are
// those without a lock, in the order Time, Weather, Track, Car.
TEST_F(SpinHub, LocksKeepTheirSlotsTheOthersAreRevealedInOrderAndTheLocksArePaidOnce) {
    struct Case {
        const char* mode;
        ordered_json locked;
        ordered_json committed;
        Strings revealed;
        int joker_remaining_after;
        ordered_json committed_after;
    };
    const ordered_json none = ordered_json::array();
    const std::vector<Case> cases = {
        {"joker", none, none, {"Time", "Weather", "Track", "Car"}, 3, none},
        {"joker", {"sun", "car"}, none, {"Weather", "Track"}, 1, {"sun", "car"}},
        {"joker", {"sun", "weather", "track"}, {"sun"}, {"Car"}, 1, {"sun", "weather", "track"}},
        // Outside the joker mode stored locks are ignored and nothing is paid.
        {"triple", {"sun", "car"}, none, {"Time", "Weather", "Track", "Car"}, 3, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.locked.dump());
        // The hub is shared by all cases, so everything a spin changes is set back by hand before
        // the next one.
        auto& t = app().tournament;
        t.spin_mode = c.mode;
        t.remaining_spins = 3;
        t.joker_remaining = 3;
        t.joker_locked_slots = c.locked;
        t.joker_committed_slots = c.committed;
        // Set to true so that finding it false afterwards shows that the spin closed the panel.
        t.joker_panel_active = true;
        t.current_selection = base_selection();
        screen_calls.clear();
        recorder->calls.clear();

        spin_to_the_end();

        EXPECT_TRUE(sandbox.boxes.empty());
        EXPECT_EQ(revealed(), c.revealed);
        // One spin is spent whatever the number of locks.
        EXPECT_EQ(t.remaining_spins, 2);
        EXPECT_EQ(t.joker_remaining, c.joker_remaining_after);
        EXPECT_EQ(t.joker_committed_slots, c.committed_after);
        EXPECT_EQ(t.joker_locked_slots, c.locked);  // locks stay for the stage's next spins
        EXPECT_FALSE(t.joker_panel_active);
        const ordered_json base = base_selection();
        // With all four slots revealed no lock was honoured. In the triple row the stored "sun"
        // and "car" are free to change, so comparing them with the base would be wrong.
        if (c.revealed.size() < 4) {
            for (const auto& key : c.locked)
                EXPECT_EQ(t.current_selection[key.get<std::string>()], base[key.get<std::string>()]);
        }
        // Date and season profile have no slot of their own, yet a finished spin must leave both
        // filled.
        EXPECT_FALSE(t.current_selection["date"].get<std::string>().empty());
        EXPECT_FALSE(t.current_selection["season_date_profile"].get<std::string>().empty());
        // The rolling sound starts once for the whole chain, and each revealed slot adds one
        // result sound. Extra stops are accepted, but a stop has to be the last call, or the
        // rolling would go on after the reveal.
        EXPECT_EQ(sound_calls(Kind::Aliased, ui::sound_alias::SLOT_ROLLING), 1);
        EXPECT_EQ(sound_calls(Kind::OneShot, ui::SLOT_RESULT_SOUND), static_cast<int>(c.revealed.size()));
        EXPECT_GE(sound_calls(Kind::Stop, ui::sound_alias::SLOT_ROLLING), 1);
        EXPECT_EQ(recorder->calls.back().kind, Kind::Stop);
    }
}

TEST_F(SpinHub, TheEndOfASpinIsSavedAndARestartedHubReadsItBack) {
    auto& t = app().tournament;
    t.joker_locked_slots = {"sun", "car"};
    spin_to_the_end();
    // A copy, because the restart below replaces the application object and leaves t referring to
    // the old one.
    const ordered_json drawn = t.current_selection;
    ASSERT_EQ(t.remaining_spins, 2);
    ASSERT_EQ(t.joker_remaining, 1);

    // The sandbox's own start, not the fixture's: start_hub() would put the base selection and
    // three spins over what was read from disk.
    sandbox.start_hub();
    const auto& loaded = app().tournament;
    EXPECT_EQ(loaded.spin_mode, "joker");
    EXPECT_EQ(loaded.remaining_spins, 2);
    EXPECT_EQ(loaded.joker_remaining, 1);
    EXPECT_EQ(loaded.joker_locked_slots, (ordered_json{"sun", "car"}));
    EXPECT_EQ(loaded.joker_committed_slots, (ordered_json{"sun", "car"}));
    // Sun and car were locked, so they come back with their base values; track, weather and date
    // must match what was drawn.
    EXPECT_EQ(loaded.current_selection["sun"], "10:00");
    EXPECT_EQ(loaded.current_selection["car"]["ID"], "abarth500");
    EXPECT_EQ(loaded.current_selection["track"]["ID"], drawn["track"]["ID"]);
    EXPECT_EQ(loaded.current_selection["weather"]["ID"], drawn["weather"]["ID"]);
    EXPECT_EQ(loaded.current_selection["date"], drawn["date"]);
}

// Each case spoils one condition on a fresh hub. The spin must then leave no box, sound, screen
// call, state change or progress file behind.
TEST_F(SpinHub, AStateThatRefusesASpinRefusesItSilently) {
    struct Case {
        const char* label;
        void (*change)(quelvar::app::QuelvarApp&);
        bool content_scanned;  // the required-content gate was reached
    };
    const std::vector<Case> cases = {
        {"not started", [](quelvar::app::QuelvarApp& a) { a.tournament.tournament_started = false; }, false},
        {"no cars", [](quelvar::app::QuelvarApp& a) { a.tournament.pool.edit()["car"] = ordered_json::array(); },
         false},
        {"result awaited", [](quelvar::app::QuelvarApp& a) { a.tournament.awaiting_race_result = true; }, false},
        {"no spin mode", [](quelvar::app::QuelvarApp& a) { a.tournament.spin_mode.clear(); }, false},
        {"reveal running", [](quelvar::app::QuelvarApp& a) { a.tournament.spin_animation_active = true; }, false},
        {"no spins left", [](quelvar::app::QuelvarApp& a) { a.tournament.remaining_spins = 0; }, false},
        {"four locks",
         [](quelvar::app::QuelvarApp& a) {
             // With every slot locked there is nothing to draw. This is the one refusal in the
             // table that comes after the content scan; the others come before it.
             a.tournament.joker_locked_slots = {"sun", "weather", "track", "car"};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new hub per case, so that one case's change cannot be the reason the next is refused.
        start_hub();
        c.change(app());
        // Taken after the change, so the comparison below shows the effect of the spin alone.
        const ordered_json before = app().capture_current_preset_progress();
        // True only in the "reveal running" case, where the flag was set by hand and no chain
        // exists to clear it.
        const bool was_running = app().tournament.spin_animation_active;
        screen_calls.clear();
        recorder->calls.clear();
        // The log runs on across the cases, so a scan is recognised by the count growing, not by
        // the line being there.
        const std::size_t scans_before = log.count("trigger=spin");

        app().spin_gacha();
        // Gives a reveal that was wrongly started time to draw or sound before the checks.
        pump_events(400);

        EXPECT_TRUE(sandbox.boxes.empty());
        EXPECT_TRUE(recorder->calls.empty());
        EXPECT_TRUE(screen_calls.empty());
        EXPECT_EQ(app().capture_current_preset_progress(), before);
        EXPECT_EQ(app().tournament.spin_animation_active, was_running);
        EXPECT_EQ(log.count("trigger=spin") > scans_before, c.content_scanned);
        EXPECT_FALSE(fs::exists(sandbox.cfg.get_progress_file_path()));
    }
}

TEST_F(SpinHub, ARefusedDrawSpendsNothing) {
    app().weather.weather_mode = "pure";  // the list holds stock weathers only
    app().tournament.joker_locked_slots = {"car"};
    const ordered_json before = app().capture_current_preset_progress();
    app().spin_gacha();
    // Unlike the silent refusals, a draw that finds no weather tells the player, with exactly one
    // box.
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_EQ(sandbox.boxes.messages()[0], app().tr("msgbox_no_compatible_weather"));
    EXPECT_FALSE(app().tournament.spin_animation_active);
    // The rolling sound must not start before the draw has succeeded.
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(app().capture_current_preset_progress(), before);
}

TEST_F(SpinHub, AHiddenScreenDrawsNothingButTheSpinEndsAllTheSame) {
    app().spin.custom_tk_tournament_visible = false;
    spin_to_the_end();
    EXPECT_TRUE(screen_calls.empty());
    EXPECT_EQ(app().tournament.remaining_spins, 2);
    // The tournament chain still runs through all four slots with the screen hidden, sounds
    // included; the knockout reveal ends early instead.
    EXPECT_EQ(sound_calls(Kind::OneShot, ui::SLOT_RESULT_SOUND), 4);
    EXPECT_TRUE(fs::exists(sandbox.cfg.get_progress_file_path()));
}

TEST_F(SpinHub, ASpinningSlotCyclesTheSpinnerAndFlickersThroughTheListsNames) {
    struct Case {
        const char* label;
        bool named_weathers;
        Strings titles_from;  // empty: the title is never set while spinning
        std::string result;
    };
    const std::vector<Case> cases = {
        {"named rows", true, {"Clear", "Heavy Clouds"}, ""},
        {"rows without a name", false, {}, "Weather"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        start_hub();
        auto& a = app();
        if (!c.named_weathers) {
            for (auto& row : a.tournament.pool.edit()["weather"]) row.erase("Name");
        }
        // Seven spinner frames told apart by their width; only the weather spins, for eight steps.
        a.spin._spinner_frames_cache = std::vector<QPixmap>{};
        // The frame of width n is the nth, so the recorded widths give the order in which frames
        // were shown.
        for (int width = 1; width <= 7; ++width) a.spin._spinner_frames_cache->emplace_back(width, 1);
        // 600 at 75 a step makes eight steps: frames 1 to 7, then 1 again, which shows the cycle
        // wrapping round.
        a.settings.app_settings["slot_animation_durations"]["Weather"] = 600;
        // The three locks use up the three jokers and leave Weather as the one slot to reveal.
        a.tournament.joker_locked_slots = {"sun", "track", "car"};
        std::vector<int> widths;
        Strings titles;
        Strings results;
        // These callbacks hold references to this pass's vectors. No spin may run on this hub
        // after the pass; the next pass begins with a new hub.
        a.spin.tournament_ctk_frame->set_preview_slot_image = [&](const std::string&, const QPixmap& image) {
            widths.push_back(image.width());
        };
        a.spin.tournament_ctk_frame->set_preview_slot_title = [&](const std::string&, const std::string& text) {
            titles.push_back(text);
        };
        // Replaces the recording callback, so results no longer reach screen_calls and an entry
        // there could come only from the text spinner.
        a.spin.tournament_ctk_frame->set_preview_slot_result =
            [&](const std::string&, const ordered_json&, const std::string& text) { results.push_back(text); };

        spin_to_the_end();

        EXPECT_EQ(widths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1}));
        EXPECT_TRUE(screen_calls.empty());  // frames there are, so no text spinner
        if (c.titles_from.empty()) {
            EXPECT_TRUE(titles.empty());
        } else {
            EXPECT_EQ(titles.size(), 8u);
            for (const auto& title : titles) EXPECT_TRUE(std::count(c.titles_from.begin(), c.titles_from.end(), title));
        }
        ASSERT_EQ(results.size(), 1u);
        // An empty expectation means the drawn row's own name. Without names the slot shows its
        // caption, "Weather", instead.
        EXPECT_EQ(results[0],
                  c.result.empty() ? a.tournament.current_selection["weather"]["Name"].get<std::string>() : c.result);
    }
}

// Each history leaves one of the two tracks named here, and that one must come up in all three
// spins. A draw that ignored the history could hit it once by luck, but hardly every time.
TEST_F(SpinHub, TheTracksAlreadyRacedAreAvoided) {
    struct Case {
        const char* label;
        ordered_json coop_progress;  // null: solo
        ordered_json stage_results;
        const char* track;
    };
    // Solo runs and the participant go by stage_results, the organizer by stage_tracks: there
    // "ks_nordschleife" is held back and "spa" is drawn, although stage_results names "spa". The
    // "junk" entry checks that a history item that is not an object is passed over.
    const std::vector<Case> cases = {
        {"solo", nullptr, ordered_json::array({{{"track_id", "spa"}, {"car_id", ""}}, "junk"}), "ks_nordschleife"},
        {"solo, the other one", nullptr, ordered_json::array({{{"track_id", "ks_nordschleife"}}}), "spa"},
        {"organizer",
         {{"role", "organizer"}, {"stage_tracks", {"ks_nordschleife"}}, {"stage_cars", {}}},
         ordered_json::array({{{"track_id", "spa"}}}),
         "spa"},
        {"participant",
         {{"role", "participant"}, {"stage_tracks", {"ks_nordschleife"}}},
         ordered_json::array({{{"track_id", "spa"}}}),
         "ks_nordschleife"},
    };
    // One frame per slot: only the outcome of each spin matters here.
    app().settings.app_settings["slot_animation_durations"] = {
        {"Time", 75}, {"Weather", 75}, {"Track", 75}, {"Car", 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& a = app();
        a.coop.coop_mode_active = !c.coop_progress.is_null();
        a.progress.coop_progress = c.coop_progress;
        a.progress.stage_results = c.stage_results;
        // Filled up again per case, so the three spins below bring it to exactly zero.
        a.tournament.remaining_spins = 3;
        for (int spin = 0; spin < 3; ++spin) {
            // No previous track, so that only the run's own history holds a track back.
            a.tournament.current_selection["track"] = nullptr;
            spin_to_the_end();
            EXPECT_EQ(a.tournament.current_selection["track"]["ID"], c.track);
        }
        EXPECT_EQ(a.tournament.remaining_spins, 0);
    }
}

TEST_F(SpinHub, AScreenStepThatFailsEndsTheRevealAndTheNextSpinWorks) {
    // The first spinning title fails; later ones work.
    int failures_left = 1;
    app().spin.tournament_ctk_frame->set_preview_slot_title = [&](const std::string& slot, const std::string&) {
        // The counter is 1 at the first call, which throws, and zero or less at every later one,
        // so the same callback works for the second spin.
        if (failures_left-- > 0) throw std::runtime_error("slot " + slot + " has no title label");
    };
    app().spin_gacha();
    ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 5000));
    // The text spinner was drawn before the title failed, and no other slot was started.
    EXPECT_EQ(screen_calls, (Strings{"spin Time"}));
    EXPECT_TRUE(log.contains("Slot reveal of Time stopped: slot Time has no title label"));
    EXPECT_EQ(recorder->calls.back().kind, Kind::Stop);
    EXPECT_EQ(recorder->calls.back().alias, ui::sound_alias::SLOT_ROLLING);
    EXPECT_EQ(app().tournament.remaining_spins, 3);  // the failed reveal spent nothing
    pump_events(400);
    EXPECT_TRUE(revealed().empty());  // and its chain does not go on behind the player's back

    // Runs on the same hub, so it also shows that the failed reveal cleared its running flag; a
    // flag left set would refuse this spin.
    spin_to_the_end();
    EXPECT_EQ(revealed(), (Strings{"Time", "Weather", "Track", "Car"}));
    EXPECT_EQ(app().tournament.remaining_spins, 2);
    EXPECT_TRUE(sandbox.boxes.empty());
}

// ---------------------------------------------------------------- the knockout reveal

class KnockoutRevealHub : public SpinHub {
protected:
    // The base SetUp has to run first, as there is no application object to change before it. The
    // knockout gets a recording screen of its own that writes to the same screen_calls; the
    // refresh hook counts forced refreshes only.
    void SetUp() override {
        SpinHub::SetUp();
        app().tournament.main_menu_mode = "knockout";
        app().spin.knockout_ctk_frame = recording_screen();
        app().spin.custom_tk_knockout_visible = true;
        app().mode_screens.refresh_custom_tk_knockout_frame = [this](bool force) {
            if (force) ++knockout_refreshes;
        };
    }

    // What the knockout spin does around its reveal: the flag and the rolling sound first, then
    // the chain from the first slot to reveal; waits until the knockout mode has taken over.
    void knockout_reveal(const ordered_json& drawn, Strings order) {
        auto& a = app();
        // Set before the chain starts, because the wait below ends as soon as the flag is false.
        a.knockout.knockout_spin_animation_active = true;
        ui::play_app_sound(ui::SLOT_ROLLING_SOUND, ui::sound_alias::SLOT_ROLLING);
        // A copy, since erasing the front moves the other names down. For Time, Weather, Track,
        // Car the chain gets "Time" first and the other three as the rest. The order must name at
        // least one slot.
        const std::string first = order.front();
        order.erase(order.begin());
        a.animate_knockout_slot(first, drawn, order);
        ASSERT_TRUE(pump_until([&a] { return !a.knockout.knockout_spin_animation_active; }, 10000));
    }

    ordered_json stored_package() { return app().progress.knockout_progress["silver"]["race_package"]; }
    // The draw as the knockout keeps it: a race package, the content rows without their list flags.
    static ordered_json as_package(const ordered_json& drawn) {
        return quelvar::modes::get_normalized_high_stakes_race_package(drawn);
    }

    // Keeps slot and text together, "Track Spa" for instance, where revealed() returns the slot
    // alone.
    Strings results() const {
        Strings out;
        for (const auto& call : screen_calls) {
            if (call.starts_with("result ")) out.push_back(call.substr(7));
        }
        return out;
    }

    int knockout_refreshes = 0;
};

TEST_F(KnockoutRevealHub, TheDrawnSlotsAreShownInOrderAndTheWholePackageIsHandedOver) {
    ordered_json drawn = base_selection();
    // Differs from the "10:00" of the tournament's selection, so a knockout draw written there by
    // mistake would show.
    drawn["sun"] = "18:30";
    drawn["car"].erase("Name");  // a nameless row shows the slot's caption
    struct Case {
        const char* label;
        Strings order;
        Strings shown;
    };
    // Locked slots are missing from the order and so are not shown, but the package must still
    // carry all of the draw.
    const std::vector<Case> cases = {
        {"no locks", {"Time", "Weather", "Track", "Car"}, {"Time 18:30", "Weather Clear", "Track Spa", "Car Car"}},
        {"time and weather locked", {"Track", "Car"}, {"Track Spa", "Car Car"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& a = app();
        // Emptied per case, so a package found afterwards was stored by this reveal and not by the
        // one before.
        a.progress.knockout_progress = ordered_json::object();
        const ordered_json tournament_draw = a.tournament.current_selection;
        screen_calls.clear();
        recorder->calls.clear();

        knockout_reveal(drawn, c.order);

        EXPECT_EQ(results(), c.shown);
        EXPECT_EQ(stored_package(), as_package(drawn));
        EXPECT_EQ(a.tournament.current_selection, tournament_draw);  // the knockout writes no tournament draw
        EXPECT_EQ(sound_calls(Kind::OneShot, ui::SLOT_RESULT_SOUND), static_cast<int>(c.order.size()));
        EXPECT_EQ(recorder->calls.back().kind, Kind::Stop);
        EXPECT_EQ(recorder->calls.back().alias, ui::sound_alias::SLOT_ROLLING);
        EXPECT_TRUE(sandbox.boxes.empty());
    }
}

TEST_F(KnockoutRevealHub, AHiddenScreenEndsTheRevealAtOnceWithTheWholePackage) {
    const ordered_json drawn = base_selection();
    struct Case {
        const char* label;
        bool visible_at_start;
        Strings shown;
    };
    const std::vector<Case> cases = {
        {"hidden after the first reveal", true, {"Time"}},
        {"hidden from the start", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& a = app();
        a.progress.knockout_progress = ordered_json::object();
        // Set per case, because the callback below hides the screen during the first one.
        a.spin.custom_tk_knockout_visible = c.visible_at_start;
        a.spin.knockout_ctk_frame->set_preview_slot_result = [this](const std::string& slot, const ordered_json&,
                                                                    const std::string&) {
            // Records the slot without its text and then hides the screen, so the chain finds it
            // hidden before the next slot.
            screen_calls.push_back("result " + slot);
            app().spin.custom_tk_knockout_visible = false;
        };
        screen_calls.clear();
        recorder->calls.clear();

        knockout_reveal(drawn, {"Time", "Weather", "Track", "Car"});

        EXPECT_EQ(revealed(), c.shown);
        EXPECT_EQ(stored_package(), as_package(drawn));
        // One result sound in the first case and none in the second: slots skipped because of the
        // hidden screen stay silent, though their values are in the package.
        EXPECT_EQ(sound_calls(Kind::OneShot, ui::SLOT_RESULT_SOUND), static_cast<int>(c.shown.size()));
        EXPECT_EQ(recorder->calls.back().kind, Kind::Stop);
        pump_events(300);
        EXPECT_EQ(revealed(), c.shown);  // nothing goes on behind the hidden screen
    }
}

TEST_F(KnockoutRevealHub, AScreenStepThatFailsEndsTheRevealAndTheNextOneWorks) {
    int failures_left = 1;
    app().spin.knockout_ctk_frame->set_preview_slot_title = [&](const std::string& slot, const std::string&) {
        if (failures_left-- > 0) throw std::runtime_error("slot " + slot + " has no title label");
    };
    const ordered_json drawn = base_selection();

    knockout_reveal(drawn, {"Time", "Weather", "Track", "Car"});

    EXPECT_TRUE(log.contains("Slot reveal of Time stopped: slot Time has no title label"));
    EXPECT_EQ(recorder->calls.back().kind, Kind::Stop);
    EXPECT_EQ(recorder->calls.back().alias, ui::sound_alias::SLOT_ROLLING);
    // The failure forces exactly one refresh of the knockout screen.
    EXPECT_EQ(knockout_refreshes, 1);
    // The failed reveal handed nothing over.
    EXPECT_EQ(stored_package(), quelvar::modes::get_default_high_stakes_race_package());
    // Time enough for a chain that was not really stopped to reveal another slot.
    pump_events(400);
    EXPECT_TRUE(revealed().empty());

    // The same screen is used again: a failed reveal must not keep the next one from showing every
    // slot and handing its package over.
    knockout_reveal(drawn, {"Time", "Weather", "Track", "Car"});
    EXPECT_EQ(revealed(), (Strings{"Time", "Weather", "Track", "Car"}));
    EXPECT_EQ(stored_package(), as_package(drawn));
}

}  // namespace
