/*
 * Gathers the hub's achievement data into plain inputs, lets achievements_view turn them into one
 * view value, and hands that to the screen. The screen's three callbacks go the other way and
 * become hub calls. The click handlers never write view_ themselves; only refresh_all does,
 * through refresh_state, and it does nothing until mark_built was called.
 */
#include "app/screens/achievements/achievements_presenter.h"

#include "app/hub/quelvar_app.h"
#include "app/screens/achievements/achievements_screen_rules.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "ui/foundation/sound.h"
#include "ui/screens/achievements/achievements_screen.h"

namespace quelvar::app::achievements_screen {

namespace as = ui::achievements_screen;
using nlohmann::ordered_json;

AchievementsPresenter::AchievementsPresenter(QuelvarApp& app, as::AchievementsScreen& screen,
                                             std::vector<std::string> tile_ids)
    : app_(app), screen_(screen), tile_ids_(std::move(tile_ids)) {
    // The callbacks hold a bare `this`, so the presenter has to live as long as the screen can
    // still call them.
    screen_.set_on_tile_click([this](const std::string& id) { _on_tile_click(id); });
    screen_.set_on_go_to([this] { _on_go_to_clicked(); });
    screen_.set_on_developer([this](const std::string& id) { _on_developer_clicked(id); });
}

void AchievementsPresenter::refresh_all() {
    if (!built_) return;
    const auto started = std::chrono::steady_clock::now();
    refresh_state();
    screen_.set_view(view_);
    _log_refresh_timing(started);
}

void AchievementsPresenter::refresh_state() {
    // Map, counts and selection are read once at the top, so the tiles and the detail pane of one
    // refresh are built from the same readings.
    const ordered_json map = app_.get_authored_achievement_map();
    const ordered_json counts = app_.get_current_achievement_star_counts();
    const std::string selected = app_.get_current_achievements_selected_id();
    // The copy of an id's definition; an empty record for an id that is not authored.
    const auto record_of = [&map](const std::string& id) {
        // The pointer leads into `map`, while the lambda returns a copy, so a record stays valid
        // by itself. A definition that is not an object counts as missing.
        const ordered_json* found = id.empty() ? nullptr : values::find_member(map, id);
        return found && found->is_object() ? *found : ordered_json::object();
    };

    std::vector<TileInputs> tiles;
    tiles.reserve(tile_ids_.size());
    for (const std::string& id : tile_ids_) {
        const ordered_json record = record_of(id);
        // An id without a record still gets its tile, with an empty title, so the tiles of the
        // view stay in step with tile_ids_ position by position.
        tiles.push_back({id, record.empty() ? std::string() : app_.get_achievement_title(record),
                         id.empty() ? 0 : star_count_of(counts, id)});
    }

    DetailInputs detail;
    detail.selected_id = selected;
    detail.description_heading = app_.tr("achievements_description_heading");
    detail.go_to_text = app_.tr("achievements_go_to_button");
    // With nothing selected, or an id no longer authored, the record is empty and title,
    // description and tier texts stay empty.
    const ordered_json record = record_of(selected);
    if (!record.empty()) {
        detail.title = app_.get_achievement_title(record);
        detail.description = app_.get_achievement_description(record);
        const auto texts = app_.get_achievement_tier_texts(record);
        detail.tier_texts.assign(texts.begin(), texts.end());
    }
    detail.stars = selected.empty() ? 0 : star_count_of(counts, selected);
    detail.progress_text = app_.get_achievement_current_progress_text(selected);
    detail.target_mode = app_.get_achievement_target_mode(selected);
    view_ = achievements_view(tiles, detail);
}

void AchievementsPresenter::_on_tile_click(const std::string& achievement_id) {
    // Clicking the selected tile again ends here, before the sound and before the hub is asked to
    // store anything.
    if (app_.get_current_achievements_selected_id() == achievement_id) return;
    ui::play_app_sound(ui::BUTTON_CLICK_SOUND, ui::sound_alias::BTN_CLICK);
    // The hub stores and saves the selection and redraws this screen while it is on show.
    app_.set_current_achievements_selected_id(achievement_id);
}

void AchievementsPresenter::_on_go_to_clicked() { app_.go_to_achievement_target(); }

void AchievementsPresenter::_on_developer_clicked(const std::string& achievement_id) {
    // The ids are compared exactly, in lower case; one without a branch here does nothing.
    if (achievement_id == "greased_lightning") app_.apply_greased_lightning_victory_cheat();
    else if (achievement_id == "top_step") app_.apply_top_step_first_place_cheat();
    else if (achievement_id == "coop_party") app_.apply_coop_party_points_cheat();
    else if (achievement_id == "wild_card") app_.apply_tournament_mode_points_cheat("joker");
    else if (achievement_id == "old_school") app_.apply_tournament_mode_points_cheat("triple");
    else if (achievement_id == "lucky_dog") app_.apply_tournament_mode_points_cheat("single");
    else if (achievement_id == "rain_master") app_.apply_rain_points_cheat();
    else if (achievement_id == "night_shift") app_.apply_night_points_cheat();
    else if (achievement_id == "gentleman") app_.apply_clean_tournament_cheat();
    else if (achievement_id == "first_try") app_.apply_no_restart_tournament_cheat();
}

void AchievementsPresenter::_log_refresh_timing(std::chrono::steady_clock::time_point started) {
    // The duration is measured on the real steady clock, as `started` was; the replaceable clock_
    // only decides whether a line is due.
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const auto now = clock_();
    if (!refresh_timing_due(last_refresh_log_at_, now)) return;
    // Only a written line moves the mark. With refreshes at 0, 100, 200 and 300 ms, lines are
    // written at 0 and 300.
    last_refresh_log_at_ = now;
    logging::logger()->debug(refresh_timing_line(elapsed));
}

}  // namespace quelvar::app::achievements_screen
