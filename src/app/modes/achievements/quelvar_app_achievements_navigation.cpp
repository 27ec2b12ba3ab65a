// An achievement's rule on the hub, where its Go-to takes the player (prepared before the mode
// switch, applied after it only when the switch took place), and the current-progress line.
#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/navigation.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/texts.h"
#include "services/modes/achievements/thresholds.h"

namespace quelvar::app {

namespace ach = modes::achievements;

ordered_json AchievementsModeMixin::get_achievement_rule(const ordered_json& achievement_id) const {
    return ach::achievement_rule(get_authored_achievement_map(), achievement_id);
}

// A non-empty rule object from the caller is used as it is, and `achievement_id` is then not
// looked at. Null, an empty object or another type leads to the authored rule.
std::vector<std::string> AchievementsModeMixin::get_achievement_rule_lesson_ids(const ordered_json& achievement_id,
                                                                                const ordered_json& rule) const {
    return ach::rule_lesson_ids(rule.is_object() && !rule.empty() ? rule : get_achievement_rule(achievement_id));
}

std::string AchievementsModeMixin::get_achievement_target_mode(const ordered_json& achievement_id) const {
    return ach::achievement_target_mode(get_achievement_rule(achievement_id));
}

// Works out the target without changing the hub's mode or layer, which lets the prepare and the
// apply step each call it afresh. The callbacks capture `this`, so `in` must stay within this
// call.
ordered_json AchievementsModeMixin::get_achievement_target_navigation(const ordered_json& achievement_id) const {
    ach::NavigationInputs in;
    const std::string preset = values::trim_lower(self().progress.selected_preset);
    in.layer_for_mode = [this, preset](const std::string& mode) { return resolve_achievement_gold_layer_target(mode, preset); };
    // The diploma lookup answers null JSON for "nowhere to go", while the service expects an empty
    // optional; a null passed on as a value would look like a real target.
    in.diploma_navigation = [this]() -> std::optional<ordered_json> {
        ordered_json nav = resolve_academy_diploma_navigation();
        if (nav.is_null()) return std::nullopt;
        return nav;
    };
    return ach::achievement_target_navigation(get_achievement_rule(achievement_id), in);
}

// Two modes have gold layers here, and whatever is not "knockout" is treated as high stakes: "
// Knockout " gives knockout, "academy" gives high_stakes.
std::string AchievementsModeMixin::resolve_achievement_gold_layer_target(std::string_view mode_id,
                                                                         std::string_view preset_id) const {
    const QuelvarApp& app = self();
    const std::string mode = values::trim_lower(mode_id) == "knockout" ? "knockout" : "high_stakes";
    const bool enabled = mode == "knockout" ? app.get_knockout_gold_enabled() : app.get_high_stakes_gold_enabled();
    const std::string preset(preset_id);
    // The unlock test is handed over as a callback beside the enabled flag, so `gold_layer_target`
    // decides whether to run it. Mode and preset are captured by value.
    return ach::gold_layer_target(enabled, [&app, mode, preset] { return app.is_gold_unlocked_for_preset(mode, preset); });
}

// Gives null when there is no diploma lesson or it has no id. Otherwise the target is the lesson
// the walk back from the diploma ends on, which need not be the diploma itself.
ordered_json AchievementsModeMixin::resolve_academy_diploma_navigation() const {
    const QuelvarApp& app = self();
    const ordered_json& lessons = app.get_academy_lessons_list();
    const std::optional<ordered_json> diploma = app.get_academy_diploma_lesson();
    const std::string diploma_id = diploma ? ach::loose_text(values::member(*diploma, "lesson_id")) : std::string();
    if (diploma_id.empty()) return nullptr;
    const std::string target = resolve_academy_diploma_walk_back_lesson_id(diploma_id, lessons);
    const std::optional<std::int64_t> index = get_academy_lesson_list_index(target, lessons);
    // A target that is not in the list keeps its `lesson_id` but gets a null `lesson_index`; the
    // apply step tests for that null and then leaves the current lesson alone.
    return {{"mode", "academy"}, {"lesson_index", index ? ordered_json(*index) : ordered_json(nullptr)}, {"lesson_id", target}};
}

// A `lessons` argument that is not an array stands for the hub's own list. The service does the
// walking, and the hub supplies the test of whether a lesson is unlocked.
std::string AchievementsModeMixin::resolve_academy_diploma_walk_back_lesson_id(const std::string& diploma_id,
                                                                               const ordered_json& lessons) const {
    const QuelvarApp& app = self();
    return ach::diploma_walk_back_lesson_id(diploma_id, lessons.is_array() ? lessons : app.get_academy_lessons_list(),
                                            [&app](const ordered_json& lesson) { return app.is_academy_lesson_unlocked(lesson); });
}

std::optional<std::int64_t> AchievementsModeMixin::get_academy_lesson_list_index(const ordered_json& lesson_id,
                                                                                 const ordered_json& lessons) const {
    return ach::academy_lesson_list_index(lesson_id, lessons.is_array() ? lessons : self().get_academy_lessons_list());
}

// The part that must come before the mode switch: it sets the layer and marks that mode's screen
// dirty. Targets other than high stakes and knockout need nothing at this point.
void AchievementsModeMixin::prepare_achievement_target_navigation(const ordered_json& achievement_id) {
    QuelvarApp& app = self();
    const ordered_json nav = get_achievement_target_navigation(achievement_id);
    if (nav.is_null()) return;
    // `nav` is const, and a const `[]` needs the key to exist: a navigation that is not null must
    // carry "mode". The optional "layer" is therefore read through `values::member`.
    const std::string mode = ach::loose_key(nav["mode"]);
    std::string layer = ach::loose_text(values::member(nav, "layer"));
    // A target without a layer means silver, so a gold layer left active from earlier does not
    // stay on.
    if (layer.empty()) layer = "silver";
    if (mode == "high_stakes") {
        app.set_high_stakes_active_layer(layer);
        app.mode_screens.custom_tk_high_stakes_dirty = true;
    } else if (mode == "knockout") {
        std::ignore = app.set_knockout_active_layer(layer);
        app.mode_screens.custom_tk_knockout_dirty = true;
    }
}

// The part that follows a switch that took place. The navigation is worked out again instead of
// being kept from the prepare step, so it reflects the hub as it is after the switch.
void AchievementsModeMixin::apply_achievement_target_navigation(const ordered_json& achievement_id) {
    QuelvarApp& app = self();
    const ordered_json nav = get_achievement_target_navigation(achievement_id);
    if (nav.is_null()) return;
    const std::string mode = ach::loose_key(nav["mode"]);
    if (mode == "academy") {
        const ordered_json& index = values::member(nav, "lesson_index");
        // A null index means the target lesson was not found in the list; the current lesson then
        // stays selected.
        if (!index.is_null()) app.set_current_academy_lesson_index(ach::whole_or(index));
    } else if (mode == "tournament" && values::is_truthy(values::member(nav, "coop"))) {
        app.select_coop_mode(true);
    }
}

// The order matters: find the target, prepare its layer, switch, check that the switch happened,
// then apply the lesson or coop choice. The id is read once at the top, so both steps work on the
// same achievement.
void AchievementsModeMixin::go_to_achievement_target() {
    QuelvarApp& app = self();
    const std::string id = get_current_achievements_selected_id();
    const std::string target = get_achievement_target_mode(id);
    if (target.empty()) return;
    prepare_achievement_target_navigation(id);
    app.select_main_menu_mode(target);
    // A refused switch (the overlay gate, a spin) leaves the player here: nothing else moves.
    if (app.tournament.main_menu_mode != target) return;
    apply_achievement_target_navigation(id);
}

// No value means the id is not authored, which differs from a progress of 0. A caller that already
// has the rule can pass it and spare the second lookup.
std::optional<std::int64_t> AchievementsModeMixin::get_achievement_current_progress_value(
    const ordered_json& achievement_id, const ordered_json& rule) const {
    const std::string id = ach::loose_key(achievement_id);
    if (!get_authored_achievement_map().contains(id)) return std::nullopt;
    const ordered_json used = rule.is_object() && !rule.empty() ? rule : get_achievement_rule(id);
    return ach::achievement_current_progress_value(used, achievement_progress_view());
}

// Gives an empty text where a progress line has no use: no id, three stars reached, no rule type,
// a type without a unit, or no value.
std::string AchievementsModeMixin::get_achievement_current_progress_text(const ordered_json& achievement_id) const {
    const std::string id = ach::loose_key(achievement_id);
    if (id.empty() || get_achievement_star_count(id) >= 3) return {};
    const ordered_json rule = get_achievement_rule(id);
    const std::string type = ach::rule_type_of(rule);
    if (type.empty() || ach::achievement_progress_unit_meta(type).unit_key.empty()) return {};
    const std::optional<std::int64_t> value = get_achievement_current_progress_value(id, rule);
    if (!value) return {};
    // A reading below zero is shown as 0, so -40 becomes 0 before the thousands are grouped.
    return self().tr("achievements_current_progress", {{"value", ach::group_thousands(std::max<std::int64_t>(0, *value))}});
}

}  // namespace quelvar::app
