/*
 * Builds complete screen views by layering: a silver base without a run is copied and changed into
 * a drawn stage 3, and that one in turn into the gold state and the claim of the last prize. The
 * overlay state adds one field to the gold one. Each function returns its own view by value, so a
 * test can alter what it gets without touching another test, but a change to a lower layer reaches
 * the states built on it. Texts come from the shipped catalogue through tr() or are written out,
 * and colours come from the theme's tokens. Amounts shown as text are separate from the numbers
 * that drive the balance bar, so the two have to be changed together.
 */
#pragma once
// Knockout screen views as the presenter will build them for the states a player meets, with
// the shipped English texts and realistic names and numbers, for the widget's tests and its
// gallery pictures.
#include <filesystem>
#include <string>

#include <QPixmap>

#include "core/build_paths.h"
#include "fixtures/shipped_texts.h"
#include "ui/foundation/theme.h"
#include "ui/screens/knockout/knockout_view.h"
#include "ui/widgets/preview_image.h"

namespace knockout_views {

namespace ko = quelvar::ui::knockout;
namespace theme = quelvar::ui::theme;
using quelvar::ui::ButtonLook;

// The catalogue is loaded on the first call and kept for the rest of the process. The function is
// inline, so source files that include this header share that one copy.
inline std::string tr(const std::string& key) {
    static const auto english = quelvar::testing::shipped_english();
    return english(key);
}
// The view's colour fields hold std::string, and a string_view does not turn into one by itself,
// hence the explicit copy.
inline std::string tok(std::string_view token) { return std::string(token); }

// Starts from the source directory known to the build, so the picture is found whatever directory
// the tests are run from.
inline QPixmap asset_picture(const char* relative, const QString& text = {}) {
    const std::filesystem::path path = std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / relative;
    return quelvar::ui::make_preview_image(path, text);
}
inline QPixmap tile(const QString& text) { return quelvar::ui::make_preview_image(std::nullopt, text); }

inline ko::StandingsRowView stage_row(int stage, const char* prize, int grid, const char* finish, const std::string& status,
                                      const char* track, const char* car, bool active = false) {
    // The cells are positional and must keep the order of the table's headers: stage, prize, grid,
    // finish, status, track, car. Swapping two of them would compile and put values under the
    // wrong heading.
    return {{std::to_string(stage), prize, std::to_string(grid), finish, status, track, car}, active};
}

// A silver layer with a balance of 37,500 cr and no run open.
inline ko::KnockoutScreenView silver_base() {
    ko::KnockoutScreenView v;
    // The texts are what a player reads, the numbers are what the bar uses: 37500 of 200000 fills
    // 0.1875 of it.
    v.progress = {"Balance", "37,500 cr", tok(theme::GREEN_HOVER), "Goal", "200,000", 37500, 200000, false, false};
    // Fill and hover colour are the same gray, so the locked button does not light up under the
    // mouse.
    v.transfer.gold_button = {tr("high_stakes_gold_club_locked_icon") + " " + tr("knockout_gold_club"), false,
                              tok(theme::BTN_GRAY), tok(theme::BTN_GRAY), tok(theme::TEXT)};
    v.transfer.required_hint = "Reach 200,000 cr on silver to open it";
    v.gacha.title = tr("knockout_gacha_title");
    v.gacha.start_tour = {tr("btn_start_tour"), true, tok(theme::BTN_BLUE), tok(theme::BTN_BLUE_HOVER), "white"};
    const char* slot_keys[] = {"high_stakes_slot_time", "high_stakes_slot_weather", "high_stakes_slot_track",
                               "high_stakes_slot_car"};
    // With no package drawn, each card shows its own slot name as a plain tile. The keys stand in
    // the card order Time, Weather, Track, Car, which later indexes rely on.
    for (std::size_t i = 0; i < 4; ++i) v.gacha.slot_views[i].picture = tile(QString::fromStdString(tr(slot_keys[i])));
    // This list decides which buttons are shown. The edit buttons get their looks below all the
    // same, so a test can switch to edit mode by replacing just this list.
    v.actions.packed = {ko::ActionButton::spin, ko::ActionButton::start_race};
    v.actions.spin = {tr("high_stakes_spin"), false, tok(theme::BTN_DISABLED), tok(theme::BTN_BLUE_HOVER), "white"};
    v.actions.start_race = {tr("high_stakes_start"), false, tok(theme::BTN_DISABLED), tok(theme::BTN_DISABLED), "white"};
    v.actions.edit_save = {tr("custom_whitelist_edit_save"), true, tok(theme::GREEN), tok(theme::GREEN_HOVER), "white"};
    v.actions.edit_cancel = {tr("btn_cancel"), true, tok(theme::BTN_GRAY), tok(theme::BTN_GRAY_HOVER), tok(theme::TEXT)};
    v.cashout.caption = tr("knockout_winnings_label");
    v.cashout.winnings_text = "0 cr";
    v.cashout.button = {tr("knockout_cashout_button"), false, tok(theme::BTN_DISABLED), tok(theme::BTN_DISABLED),
                        tok(theme::MUTED_TEXT)};
    v.standings.title = tr("knockout_standings_title");
    const char* keys[] = {"stage", "prize", "grid", "finish", "status", "track", "car"};
    // Each header's text key is put together from the prefix and the column, for example
    // "knockout_table_stage". The order has to match the cells of stage_row.
    for (std::size_t i = 0; i < 7; ++i) v.standings.headers[i] = tr(std::string("knockout_table_") + keys[i]);
    v.history.title = tr("knockout_history_title");
    v.history.empty_text = tr("high_stakes_no_results");
    // The screen test for the history takes card 1 as the last card, so adding or removing an
    // entry here changes what it measures.
    v.history.rows = {
        {"Cashed out", tok(theme::BTN_BLUE), "Stage 3 | +2,000 cr"},
        {"Defeat", tok(theme::BTN_RED), "Stage 2"},
    };
    return v;
}

// A drawn package at Spa: the day picture, clear skies, the track and the car by name.
inline void draw_spa(ko::GachaView& g) {
    const QString titles[] = {"14:30", "Clear", "Spa-Francorchamps", "Porsche 911 GT3 R"};
    // Time and weather have pictures in the assets; track and car are tiles with their names, so
    // the view does not depend on installed game content.
    g.slot_views[0].picture = asset_picture("time_day.png");
    g.slot_views[1].picture = asset_picture("weather_preview/01_clear.jpg");
    g.slot_views[2].picture = tile(titles[2]);
    g.slot_views[3].picture = tile(titles[3]);
    for (std::size_t i = 0; i < 4; ++i) g.slot_views[i].title = titles[i];
    g.comment = "Spa in the dry: a long lap, and the GT3 R loves Eau Rouge flat out.";
}

// Stages up to cleared are won, active_stage is being played, and the rest are open. With (3, 2),
// rows 1 and 2 show success with P2 and P3, row 3 is in progress at Spa, and rows 4 to 7 read TBD.
inline std::vector<ko::StandingsRowView> silver_stages(int active_stage, int cleared) {
    const char* prizes[] = {"1,000", "2,000", "4,000", "8,000", "16,000", "32,000", "64,000"};
    // Names are filled in for the first three stages. An argument above 3 would count a later
    // stage as known and show blank cells instead of TBD.
    const char* tracks[] = {"Monza", "Imola", "Spa-Francorchamps", "", "", "", ""};
    const char* cars[] = {"Abarth 500 EsseEsse", "BMW M3 E30", "Porsche 911 GT3 R", "", "", "", ""};
    const char* finishes[] = {"P2", "P3", "Top 3", "Top 3", "Top 3", "Top 3", "Top 3"};
    std::vector<ko::StandingsRowView> rows;
    for (int i = 0; i < 7; ++i) {
        const int stage = i + 1;
        std::string status;
        if (stage <= cleared) status = tr("knockout_status_success");
        // Comes after the check for cleared stages, so a stage that is both cleared and active
        // reads as in progress.
        if (stage == active_stage) status = tr("knockout_status_in_progress");
        const bool known = stage <= std::max(active_stage, cleared);
        // The grid grows by two cars per stage, from 8 in the first to 20 in the seventh. The
        // finish column holds the result for a cleared stage and the target "Top 3" for the
        // others.
        rows.push_back(stage_row(stage, prizes[i], 8 + 2 * i, stage <= cleared ? finishes[i] : "Top 3", status,
                                 known ? tracks[i] : "TBD", known ? cars[i] : "TBD", stage == active_stage));
    }
    return rows;
}

// Stage 3 of a silver run, drawn once: spin 2/3, start enabled, 2,000 cr at stake.
inline ko::KnockoutScreenView silver_stage3_drawn() {
    ko::KnockoutScreenView v = silver_base();
    // A run is open, so the tour cannot be started again. The flag and the fill are changed
    // together, since the view carries the colour separately from the enabled state.
    v.gacha.start_tour.enabled = false;
    v.gacha.start_tour.fill = tok(theme::BTN_DISABLED);
    draw_spa(v.gacha);
    v.actions.spin = {tr("high_stakes_spin") + " 2/3", true, tok(theme::BTN_BLUE), tok(theme::BTN_BLUE_HOVER), "white"};
    v.actions.start_race = {tr("high_stakes_start"), true, tok(theme::GREEN), tok(theme::GREEN_HOVER), "white"};
    // The winnings equal the prize of stage 2, the last one cleared in silver_stages(3, 2).
    v.cashout.winnings_text = "2,000 cr";
    v.standings.rows = silver_stages(3, 2);
    return v;
}

// The gold layer, stage 2, joker panel open: Track locked for the next spin, Car paid for by the
// last one, one joker left for Time or Weather.
inline ko::KnockoutScreenView gold_joker_marks() {
    ko::KnockoutScreenView v = silver_stage3_drawn();
    v.gold_accent = true;
    // 640000 of 2000000 fills 0.32 of the bar.
    v.progress = {"Balance", "640,000 cr", tok(theme::ACCENT), "Goal", "2,000,000", 640000, 2000000, true, false};
    v.transfer.gold_button = {tr("high_stakes_return_to_silver"), true, tok(theme::BTN_GRAY_HOVER),
                              tok(theme::BORDER_LIGHT), tok(theme::TEXT)};
    v.transfer.required_hint.clear();
    v.actions.packed = {ko::ActionButton::joker, ko::ActionButton::spin, ko::ActionButton::start_race};
    v.actions.joker = {tr("btn_joker") + " 1/3", true, tok(theme::ACCENT), tok(theme::ACCENT_HOVER),
                       tok(theme::TEXT_ON_ACCENT)};
    v.actions.spin.text = tr("high_stakes_spin") + " 1/3";
    // Three looks for a card's save button: free to be saved, locked by the player for the next
    // spin, and already committed. Their widths and heights differ as well, so the gallery shows
    // how the card copes with each.
    quelvar::ui::SaveButtonView can_save{true, false, true, tok(theme::BTN_BLUE), tok(theme::BTN_BLUE_HOVER), "white",
                                         QString::fromStdString(tr("btn_save")), 58, 30, "transparent"};
    quelvar::ui::SaveButtonView locked{true, true, true, "transparent", tok(theme::BTN_BLUE), "white",
                                       QString::fromStdString(tr("btn_locked")), std::nullopt, 30, tok(theme::BTN_BLUE)};
    quelvar::ui::SaveButtonView committed{true, true, false, "transparent", tok(theme::SLOT_BG), "white",
                                          QString::fromStdString(tr("btn_locked")), std::nullopt, std::nullopt,
                                          "transparent"};
    // Cards 0 and 1 are Time and Weather, the two that the remaining joker could still be used on.
    for (std::size_t i = 0; i < 2; ++i) {
        v.gacha.slot_views[i].save = can_save;
        v.gacha.slot_views[i].clickable = true;
    }
    v.gacha.slot_views[2].save = locked;
    v.gacha.slot_views[2].clickable = true;
    v.gacha.slot_views[2].border_shown = true;
    // Car gets the border and the committed look, but clickable is not set for it, unlike for the
    // other three cards.
    v.gacha.slot_views[3].save = committed;
    v.gacha.slot_views[3].border_shown = true;
    v.gacha.comment = "Gold stage 2: the GT3 R stays, Spa is kept for one more spin.";
    v.cashout.winnings_text = "40,000 cr";
    const char* prizes[] = {"20,000", "40,000", "80,000", "160,000", "320,000"};
    // The seven silver rows came along with the copied view. Without this they would stay above
    // the five gold ones.
    v.standings.rows.clear();
    for (int i = 0; i < 5; ++i) {
        const int stage = i + 1;
        const std::string status = stage == 1 ? tr("knockout_status_success")
                                   : stage == 2 ? tr("knockout_status_in_progress")
                                                : std::string();
        v.standings.rows.push_back(stage_row(stage, prizes[i], 16 + 4 * i, stage == 1 ? "P1" : "Top 3", status,
                                             stage == 1 ? "Nordschleife" : stage == 2 ? "Spa-Francorchamps" : "TBD",
                                             stage <= 2 ? "Porsche 911 GT3 R" : "TBD", stage == 2));
    }
    v.standings.gold = true;
    // Assigns a new list, so the two silver entries are replaced and not added to.
    v.history.rows = {{"Victory", tok(theme::GREEN), "Stage 7 | +64,000 cr"}};
    return v;
}

// The gold layer switched off by the balance values: the overlay over everything below the top.
inline ko::KnockoutScreenView gold_locked_overlay() {
    ko::KnockoutScreenView v = gold_joker_marks();
    // The view beneath stays the full gold one, so the picture shows what the overlay covers and
    // what stays readable above it.
    v.overlay = {true, tr("knockout_gold_shell_message")};
    return v;
}

// Every stage of a silver run cleared: the final prize waits to be claimed.
inline ko::KnockoutScreenView last_stage_claim() {
    ko::KnockoutScreenView v = silver_stage3_drawn();
    // The balance is still short of the goal, 152500 of 200000 or 0.7625 of the bar, because the
    // prize has yet to be claimed.
    v.progress = {"Balance", "152,500 cr", tok(theme::GREEN_HOVER), "Goal", "200,000", 152500, 200000, false, false};
    v.actions.spin = {tr("high_stakes_spin"), false, tok(theme::BTN_DISABLED), tok(theme::BTN_BLUE_HOVER), "white"};
    v.actions.start_race = {tr("high_stakes_start"), false, tok(theme::BTN_DISABLED), tok(theme::BTN_DISABLED), "white"};
    v.cashout.winnings_text = "64,000 cr";
    // The cash-out button doubles as the claim button, with its own caption and now enabled; the
    // base view has it disabled.
    v.cashout.button = {tr("knockout_claim_reward_button"), true, tok(theme::GREEN), tok(theme::GREEN_HOVER), "white"};
    const char* tracks[] = {"Monza", "Imola", "Spa-Francorchamps", "Brands Hatch", "Mugello", "Zandvoort", "Silverstone"};
    const char* cars[] = {"Abarth 500 EsseEsse", "BMW M3 E30", "Porsche 911 GT3 R", "Lotus Exige S",
                          "Ferrari 458 Italia", "McLaren MP4-12C GT3", "Porsche 919 Hybrid"};
    const char* finishes[] = {"P2", "P3", "P1", "P3", "P2", "P1", "P2"};
    const char* prizes[] = {"1,000", "2,000", "4,000", "8,000", "16,000", "32,000", "64,000"};
    v.standings.rows.clear();
    // The last argument of stage_row is left out, so no row is marked as active once every stage
    // is cleared.
    for (int i = 0; i < 7; ++i)
        v.standings.rows.push_back(
            stage_row(i + 1, prizes[i], 8 + 2 * i, finishes[i], tr("knockout_status_success"), tracks[i], cars[i]));
    // The copied view still shows the Spa package, so pictures, titles and comment are all
    // replaced to match the seventh stage.
    const QString titles[] = {"17:45", "Few clouds", "Silverstone", "Porsche 919 Hybrid"};
    v.gacha.slot_views[0].picture = asset_picture("time_evening.png");
    v.gacha.slot_views[1].picture = asset_picture("weather_preview/02_few_clouds.jpg");
    v.gacha.slot_views[2].picture = tile(titles[2]);
    v.gacha.slot_views[3].picture = tile(titles[3]);
    for (std::size_t i = 0; i < 4; ++i) v.gacha.slot_views[i].title = titles[i];
    v.gacha.comment = "Silverstone in the evening light: the 919 takes the last stage home.";
    return v;
}

}  // namespace knockout_views
