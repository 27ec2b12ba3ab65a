// A high-stakes round's draw: the spin's refusals, the draw through the shared draw, the slot
// reveal on the high-stakes screen (the hub's reveal chain), and the reveal's end, which stores
// the package and its commentary on the layer the spin began on; the slot texts and the
// commentary line the screen shows.
#include <string>
#include <vector>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace hs = modes::high_stakes;

namespace {

bool pool_kind_filled(const ordered_json& pool, const char* kind) {
    const ordered_json& rows = values::member(pool, kind);
    return rows.is_array() && !rows.empty();
}

}  // namespace

void HighStakesModeMixin::spin_high_stakes_race_package() {
    QuelvarApp& app = self();
    if (app.high_stakes.high_stakes_spin_animation_active) return;
    // A package is never drawn again under an open round, on either layer.
    if (is_high_stakes_round_active()) return;
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    if (!read.tuning) return;
    const hs::LayerId layer = hs::layer_from_text(get_current_high_stakes_layer_id());
    if (!hs::is_high_stakes_layer_enabled(*read.tuning, layer)) return;
    const auto [record, layer_id] = get_high_stakes_progress_for_layer(std::string(hs::layer_name(layer)));
    if (!app.ensure_whitelist_integrity_for_mode("high_stakes", true)) return;
    const ordered_json& pool = app.tournament.pool.json();
    if (!pool_kind_filled(pool, "car") || !pool_kind_filled(pool, "track") || !pool_kind_filled(pool, "weather"))
        return;
    if (!app.ensure_required_local_content(true, "high_stakes_spin")) return;

    QuelvarApp::GachaDrawArgs args;
    args.base_selection = {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    args.exclude_previous = get_normalized_high_stakes_race_package(values::member(record, "race_package"));
    // Room for every opponent and the player; both layers race with silver's field.
    args.required_pitboxes = read.tuning->silver_opponent_count + 1;
    const std::optional<ordered_json> drawn = app.prepare_gacha_selection(args);
    if (!drawn || !values::is_truthy(*drawn)) return;

    app.high_stakes.high_stakes_spin_animation_active = true;
    app.high_stakes.high_stakes_spin_enabled = false;
    app.update_high_stakes_shell();
    std::vector<std::string> pending(config::PREVIEW_SLOT_ORDER.begin(), config::PREVIEW_SLOT_ORDER.end());
    const std::string first = pending.front();
    pending.erase(pending.begin());
    ui::play_app_sound(ui::SLOT_ROLLING_SOUND, ui::sound_alias::SLOT_ROLLING);
    animate_high_stakes_slot(first, *drawn, std::move(pending), layer_id);
}

void HighStakesModeMixin::animate_high_stakes_slot(const std::string& slot_name, const ordered_json& selection,
                                                   std::vector<std::string> pending_slots, const std::string& layer_id,
                                                   int frame_index, std::optional<int> duration_ms, int step_ms,
                                                   std::optional<std::vector<std::string>> names_pool) {
    QuelvarApp& app = self();
    app.high_stakes.high_stakes_spin_layer = layer_id;
    app.animate_reveal_slot(QuelvarApp::RevealTarget::high_stakes, slot_name, selection, std::move(pending_slots),
                            frame_index, duration_ms, step_ms, std::move(names_pool));
}

void HighStakesModeMixin::finish_high_stakes_spin(const ordered_json& selection, std::string_view layer_id) {
    QuelvarApp& app = self();
    ui::stop_app_sound(ui::sound_alias::SLOT_ROLLING);
    app.high_stakes.high_stakes_spin_animation_active = false;
    app.high_stakes.high_stakes_spin_layer.reset();
    // The layer that was spun, even when the shown layer has changed meanwhile.
    auto [record, id] = get_high_stakes_progress_for_layer(layer_id);
    const ordered_json package = get_normalized_high_stakes_race_package(selection);
    record["race_package"] = package;
    const std::optional<selection::GachaCommentGrade> grade = app.get_gacha_comment_grade(package);
    ordered_json comment;
    if (grade) {
        // One spin a round: always the single-spin lines.
        if (std::optional<ordered_json> entry = app.select_gacha_comment_entry("single", *grade)) comment = *entry;
    }
    record["gacha_comment_entry"] = comment;
    set_high_stakes_progress_for_layer(record, id);
    app.high_stakes.high_stakes_preview_display_values = build_high_stakes_preview_display_values(selection);
    app.refresh_custom_tk_high_stakes_frame(true);
    app.save_tournament();
}

void HighStakesModeMixin::update_high_stakes_previews(const std::optional<ordered_json>& race_package) {
    QuelvarApp& app = self();
    const ordered_json package =
        race_package ? *race_package : values::member(get_high_stakes_progress_for_layer().first, "race_package");
    app.high_stakes.high_stakes_preview_display_values = build_high_stakes_preview_display_values(package);
    app.refresh_custom_tk_high_stakes_frame(true);
}

std::string HighStakesModeMixin::get_high_stakes_comment_display_text() {
    ordered_json entry = values::member(get_high_stakes_progress_for_layer().first, "gacha_comment_entry");
    if (!entry.is_object()) return {};
    return self().get_gacha_comment_text(entry);
}

}  // namespace quelvar::app
