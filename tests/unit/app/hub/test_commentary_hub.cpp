// The draw commentary on a real application object: the line after a spin in every spin state,
// cleared when there is nothing to say, re-rendered in a new language without a new pick, and
// brought back with saved progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "services/selection/commentary.h"
#include "core/build_paths.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace fs = std::filesystem;
namespace selection = quelvar::selection;

// One line per bucket and grade, named after them; the "multi_final:best" twin of the single
// normal line carries its German text.
ordered_json comments_document() {
    ordered_json doc = ordered_json::object();
    for (const auto bucket : selection::GACHA_COMMENT_BUCKETS) {
        for (const auto grade : selection::GACHA_COMMENT_GRADES) {
            // Indexing by an absent bucket inserts a null, and indexing that null by a grade turns
            // it into an object, so no bucket needs creating first. The text names its own place,
            // such as "multi_final/normal", so a pick from the wrong cell fails the comparison and
            // says where it came from.
            doc[std::string(bucket)][std::string(grade)] =
                ordered_json::array({{{"en", std::string(bucket) + "/" + std::string(grade)}}});
        }
    }
    // This makes multi_final/best a cell of two lines, where a pick could give either one; the
    // tests below therefore ask for other cells.
    doc["multi_final"]["best"].push_back({{"en", "single/normal"}, {"de", "einzeln/normal"}});
    return doc;
}

// A complete draw of normal verdicts at noon: score 10, "normal".
ordered_json normal_draw() {
    return {{"car", {{"ID", "abarth500"}, {"verdict", "normal"}}},
            {"track", {{"ID", "spa"}, {"verdict", "normal"}}},
            {"weather", {{"ID", "3_clear"}, {"Weather_Type", "15"}, {"Author", "Kunos"}, {"verdict", "normal"}}},
            {"sun", "12:00"},
            {"date", "2026-07-22"}};
}

class CommentaryHub : public HubTest {
protected:
    // The localization and the comment lines are written before start_hub, so whatever the hub
    // reads while it starts is already in place.
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json"});
        // English and German on offer.
        ordered_json texts = *quelvar::values::read_json_file(
            fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json", quelvar::values::Bom::Allow);
        // German gets a single text of its own, which is enough to add a second language beside
        // the shipped ones.
        texts["de"] = {{"msgbox_error_title", "Fehler"}};
        sandbox.write_localization(texts.dump());
        quelvar::testing::write_file(sandbox.assets / "gacha_comments.json", comments_document().dump());
        sandbox.start_hub();
        // A fixed key gives the same picks on each run. It can be set only after start_hub,
        // because the generator belongs to the started application object.
        app().selection.rng = quelvar::values::Mt19937::from_text_key("commentary hub");
    }

    // A line from an earlier draw, so that clearing shows.
    void show_stale_line() {
        // The stored entry and the displayed text are separate state. Both are planted, so an
        // update that cleared just one of them would be caught.
        app().tournament.current_gacha_comment_entry = {{"en", "stale"}};
        app().tournament.gacha_comment_display.set("stale");
    }
};

TEST_F(CommentaryHub, TheLineAfterASpinFollowsTheSpinState) {
    struct Case {
        const char* label;
        bool started;
        const char* mode;
        int remaining;
        // Bucket handed to update_gacha_comment; the empty string leaves the choice to the spin
        // state.
        const char* force;
        ordered_json draw;
        const char* line;
    };
    ordered_json no_sun = normal_draw();
    // The two incomplete draws differ in form: here the sun is present but blank, below the
    // weather is null. Either one leaves no line to show.
    no_sun["sun"] = "";
    ordered_json no_weather = normal_draw();
    no_weather["weather"] = nullptr;
    // A triple starts with 3 spins: 3 left gives no line, 2 left picks from multi_progress and 0
    // left from multi_final, while a single with 0 left has its own bucket. A forced bucket yields
    // a line even with all 3 spins left. The complete draws are all graded normal, so only the
    // bucket half of the expected text varies.
    const std::vector<Case> cases = {
        {"not started", false, "triple", 2, "", normal_draw(), ""},
        {"unknown spin mode", true, "double", 2, "", normal_draw(), ""},
        {"no spin used yet", true, "triple", 3, "", normal_draw(), ""},
        {"no spin used yet, bucket forced", true, "triple", 3, "single", normal_draw(), "single/normal"},
        {"spins left", true, "triple", 2, "", normal_draw(), "multi_progress/normal"},
        {"joker spins left", true, "joker", 1, "", normal_draw(), "multi_progress/normal"},
        {"last spin", true, "triple", 0, "", normal_draw(), "multi_final/normal"},
        {"the only spin", true, "single", 0, "", normal_draw(), "single/normal"},
        {"no start time", true, "triple", 2, "", no_sun, ""},
        {"no weather", true, "triple", 2, "", no_weather, ""},
    };
    for (const auto& c : cases) {
        // Planted again in each pass. Otherwise a row that expects no line could pass merely
        // because the row before it had left the display empty.
        show_stale_line();
        // Lowered before the call, so the check at the end proves that this update raised it, also
        // in the rows where the line is cleared.
        app().tournament_screen.custom_tk_tournament_dirty = false;
        app().tournament.tournament_started = c.started;
        app().tournament.spin_mode = c.mode;
        app().tournament.remaining_spins = c.remaining;
        app().tournament.current_selection = c.draw;
        app().update_gacha_comment(c.force);
        EXPECT_EQ(app().tournament.gacha_comment_display.get(), c.line) << c.label;
        const ordered_json& entry = app().tournament.current_gacha_comment_entry;
        // The entry must be null exactly when the text is empty, so display and stored entry
        // cannot drift apart.
        EXPECT_EQ(entry.is_null(), std::string(c.line).empty()) << c.label;
        EXPECT_TRUE(app().tournament_screen.custom_tk_tournament_dirty) << c.label;
    }
}

TEST_F(CommentaryHub, ALanguageChangeReRendersTheShownLineWithoutANewPick) {
    app().tournament.tournament_started = true;
    app().tournament.spin_mode = "single";
    app().tournament.remaining_spins = 0;
    app().tournament.current_selection = normal_draw();
    int told = 0;
    // Watching starts before the first update, so a count of 1 means that one pick notifies once.
    app().tournament.gacha_comment_display.add_watcher([&told] { ++told; });
    app().update_gacha_comment();
    EXPECT_EQ(app().tournament.gacha_comment_display.get(), "single/normal");
    EXPECT_EQ(told, 1);
    // Taken by value: a reference would follow later changes, and the comparison at the end would
    // compare the history with itself.
    const ordered_json history = app().tournament.last_gacha_comment_keys;
    // The history maps "bucket:grade" to the text shown, here "single:normal" to "single/normal".
    EXPECT_EQ(history, (ordered_json{{"single:normal", "single/normal"}}));

    // The picked entry holds English only. The refresh after the locale change works from that
    // entry, and the German text comes from the second line under multi_final/best.
    app().apply_locale("de");
    app().refresh_gacha_comment_display();
    // The file's twin with the same English text lends its German line, and the entry keeps it.
    EXPECT_EQ(app().tournament.gacha_comment_display.get(), "einzeln/normal");
    EXPECT_EQ(app().tournament.current_gacha_comment_entry,
              (ordered_json{{"en", "single/normal"}, {"de", "einzeln/normal"}}));
    EXPECT_EQ(app().tournament.last_gacha_comment_keys, history);
}

TEST_F(CommentaryHub, SavedProgressBringsTheLineBackAndANewStageClearsIt) {
    // The progress is stored under the preset by hand and then applied, so the line has to come
    // out of the saved entry. Its text occurs nowhere in comments_document.
    app().progress.selected_preset = "pro";
    app().progress.preset_progress["pro"] = {{"tournament_started", true},
                                             {"spin_mode", "triple"},
                                             {"remaining_spins", 1},
                                             {"current_selection", normal_draw()},
                                             {"gacha_comment_entry", {{"en", "  Saved line "}}}};
    app().apply_preset_progress("pro");
    // The saved text has two blanks in front and one behind; the display shows it trimmed.
    EXPECT_EQ(app().tournament.gacha_comment_display.get(), "Saved line");

    app().reset_stage_spins();
    EXPECT_EQ(app().tournament.gacha_comment_display.get(), "");
    EXPECT_TRUE(app().tournament.current_gacha_comment_entry.is_null());
}

TEST_F(CommentaryHub, OtherModesGradeTheirOwnDraw) {
    // Two of the three verdicts are raised and the start moves to 02:00, while the tournament's
    // own draw stays normal. The answer "very_bad" can thus come only from the draw passed in.
    ordered_json hard = normal_draw();
    hard["car"]["verdict"] = "very_hard";
    hard["weather"]["verdict"] = "very_hard";
    hard["sun"] = "02:00";
    app().tournament.current_selection = normal_draw();
    EXPECT_EQ(app().get_gacha_comment_grade(hard), "very_bad");
    // Empty means the tournament's own draw.
    EXPECT_EQ(app().get_gacha_comment_grade(ordered_json::object()), "normal");
    EXPECT_EQ(app().get_gacha_comment_grade(), "normal");
    // With no draw passed and none in the tournament there is nothing to grade, and the result is
    // empty rather than a default grade.
    app().tournament.current_selection = nullptr;
    EXPECT_FALSE(app().get_gacha_comment_grade());

    // Selecting an entry and turning it into text are separate steps, so another mode can get a
    // line by bucket and grade. A grade without lines gives an empty result, as the last check
    // shows.
    ordered_json layer_entry = app().select_gacha_comment_entry("multi_final", "very_bad").value();
    EXPECT_EQ(app().get_gacha_comment_text(layer_entry), "multi_final/very_bad");
    EXPECT_FALSE(app().select_gacha_comment_entry("multi_final", "awful"));
}

}  // namespace
