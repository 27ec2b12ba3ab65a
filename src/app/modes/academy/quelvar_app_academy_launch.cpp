// The academy's Start button and its lesson race: what Start does for each kind of lesson, the
// race's preparation (content, selection, the launch's values, the overlay settings with the
// academy's keys, the pending session) up to the Steam check, and the game's start.
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/modes/academy/bridge_next_step.h"
#include "services/modes/academy/bridge_result.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/lesson_buttons.h"
#include "services/modes/academy/lesson_texts.h"
#include "services/modes/academy/queries.h"
#include "services/modes/academy/rules.h"
#include "services/modes/academy/session_result.h"
#include "services/results/result_line.h"
#include "services/selection/time_mult.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

using academy_hub::star_count_of;
using academy_hub::text_of;

namespace {

// A launch value of the race configuration as a number; `fallback` when it is missing (and, with
// `zero_is_missing`, when it is 0 or empty). A value that is there but is no number fails the launch.
double config_number(const ordered_json& race_config, const char* key, double fallback, bool zero_is_missing) {
    const ordered_json& value = values::member(race_config, key);
    // The two modes differ on zero. A default_overtake of 0 is read without zero_is_missing and
    // stays 0, whereas a default_session of 0 is read with it and gives way to the fallback. Null
    // and empty text give the fallback in both modes.
    const bool missing = zero_is_missing ? !values::is_truthy(value)
                                         : (value.is_null() || (value.is_string() && value.get<std::string>().empty()));
    if (missing) return fallback;
    const std::optional<double> number = values::to_finite_real(value);
    if (!number) {
        // Thrown rather than replaced by the fallback; launch_current_academy_race_or_report
        // catches it and shows the text, which names the key and the offending value.
        throw std::runtime_error("Academy race config value " + std::string(key) +
                                 " is not a number: " + values::quote_text(values::to_text(value), '\''));
    }
    return *number;
}

std::int64_t config_whole(const ordered_json& race_config, const char* key, std::int64_t fallback,
                          bool zero_is_missing) {
    // The cast drops any fraction toward zero, so 2.9 becomes 2. The fallback makes the same trip
    // through double.
    return static_cast<std::int64_t>(config_number(race_config, key, static_cast<double>(fallback), zero_is_missing));
}

}  // namespace

// ---------------------------------------------------------------- the Start button

void AcademyModeMixin::start_current_academy_lesson() {
    // Control passes through the gates in order: a lesson must be selected, it must be unlocked,
    // then an outside condition that is already met is credited, and only then does the action
    // type pick a branch. Each branch returns, so reaching the end means the action type is
    // unknown.
    QuelvarApp& app = self();
    const ordered_json lesson = get_current_academy_lesson();
    if (!lesson.is_object()) {
        log_academy_event("Start requested but no lesson is selected");
        return;
    }
    if (!can_start_current_academy_lesson()) {
        std::vector<std::string> requires_ids;
        // The required ids are gathered only for the log; a locked lesson produces no message box
        // here.
        for (const ordered_json& id : values::member(lesson, "unlock_requires")) requires_ids.push_back(text_of(id));
        log_academy_event("Start blocked for locked lesson " + text_of(values::member(lesson, "lesson_id")) +
                          " requires=" + values::quoted_list(requires_ids));
        return;
    }
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    const std::string action_type = academy::academy_start_action_type(lesson);
    const bool bridge = academy::is_academy_bridge_lesson(lesson);
    log_academy_event("Start pressed for lesson_id=" + lesson_id + ", action_type=" + action_type +
                      ", lesson_type=" + text_of(values::member(lesson, "lesson_type")));

    // A condition that is already met is credited before any action runs. An ordinary lesson is
    // finished by that and returns, while a bridge lesson continues to its action so that the
    // player still gets to the tournament.
    if (app.is_academy_lesson_completion_check_satisfied(lesson)) {
        // An ordinary lesson has no evaluation to read stars from, so a completed result with 3
        // stars is made up for it.
        const ordered_json result = bridge ? evaluate_academy_external_lesson_result(lesson)
                                           : ordered_json{{"goal_completed", true}, {"star_count", 3}};
        std::int64_t stars = star_count_of(result);
        if (stars == 0) stars = 3;
        // Only a bridge lesson has a real evaluation worth keeping, so only its result is stored
        // before the lesson is marked.
        if (bridge) set_academy_lesson_result(lesson_id, result);
        mark_academy_lesson_completed(lesson_id, stars);
        log_academy_event("Start converted to auto-complete because external condition is already satisfied: " +
                          lesson_id + " stars=" + std::to_string(stars));
        app.save_tournament();
        if (!bridge) {
            refresh_academy_state();
            return;
        }
    }

    if (action_type == "open_tournament") {
        // Uses the result the academy shows, which can hold more than a fresh evaluation, so the
        // next step is chosen from the stars the player sees.
        const ordered_json shown =
            get_academy_effective_lesson_result(lesson, get_academy_lesson_result(lesson_id).value_or(nullptr));
        const std::int64_t stars = star_count_of(shown);
        const ordered_json step = academy::get_academy_bridge_next_step(lesson, stars);
        std::string target = values::trim_lower(text_of(values::member(step, "preset_id")));
        // A next step that names no preset is treated as amateur.
        if (target.empty()) target = "amateur";
        // A target outside PRESET_IDS is never selected, because raising stays false for it. The
        // redirect to the tournament still takes place with the current preset.
        const bool known = std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(), target) !=
                           config::PRESET_IDS.end();
        // A preset is raised for the next star, never lowered.
        const bool raising = known && QuelvarApp::get_preset_rank(app.progress.selected_preset) <
                                          QuelvarApp::get_preset_rank(target);
        if (raising) {
            app.select_preset(target, true);
            log_academy_event("Bridge lesson has " + std::to_string(stars) + " star(s), raising preset to " + target +
                              " before redirect: " + lesson_id);
        }
        // Applied before the menu switch, so the tournament page opens with the lesson's mode
        // already set.
        const std::optional<std::string> mode = app.apply_academy_bridge_target_mode(lesson);
        log_academy_event("Redirecting to Tournament for lesson " + lesson_id + " mode=" + mode.value_or("-"));
        app.select_main_menu_mode("tournament");
        // Opening the tournament can leave another preset selected. If it did, the raise is
        // repeated, and the lesson's mode is applied again after it because selecting a preset
        // comes first on the earlier path too.
        if (raising && app.progress.selected_preset != target) {
            app.select_preset(target, true);
            std::ignore = app.apply_academy_bridge_target_mode(lesson);
        }
        return;
    }
    if (action_type == "academy_race") {
        launch_current_academy_race_or_report(lesson);
        return;
    }
    if (action_type == "academy_finalize") {
        // The diploma is graded from the lessons' progress, so the bridge results are brought up
        // to date before the evaluation below reads them.
        std::ignore = refresh_academy_finalize_bridge_progress_if_needed();
        const ordered_json evaluated = evaluate_academy_finalize_lesson_result(lesson);
        const std::int64_t fresh = star_count_of(evaluated);
        const bool claimed = is_academy_lesson_completed(lesson_id);
        // Has to be read before the fresh result is set further down; the celebrations compare the
        // old count with the new one.
        const std::int64_t stored = star_count_of(get_academy_lesson_result(lesson_id).value_or(nullptr));
        // Redirects only a diploma that is already claimed, not yet at 3 stars and not improved by
        // this press. With 2 stored and 2 fresh a lesson to improve is looked for; with 1 stored
        // and 2 fresh the press goes on to store the better diploma.
        if (claimed && (fresh == 1 || fresh == 2) && fresh <= stored) {
            const std::optional<ordered_json> target = academy::get_academy_diploma_improvement_target(
                app.data.academy_lessons, app.progress.academy_progress,
                [&app](const std::string& key) { return app.tr(key); }, fresh);
            // Without a lesson to improve, control falls through and the diploma is stored as on
            // an ordinary press.
            if (target) {
                log_academy_event("Academy diploma improvement redirect from=" + lesson_id +
                                  " diploma_stars=" + std::to_string(fresh) +
                                  " target=" + text_of(values::member(*target, "lesson_id")) +
                                  " target_stars=" + text_of(values::member(*target, "current_star_count")) +
                                  " required=" + text_of(values::member(*target, "required_star_count")));
                // This is a local copy, so the cleared flag takes effect only through the set call
                // below.
                ordered_json progress = get_current_academy_progress();
                if (values::is_truthy(values::member(progress, "diploma_page_reached"))) {
                    progress["diploma_page_reached"] = false;
                    set_current_academy_progress(progress);
                    log_academy_event("Claim-diploma funnel re-armed by improvement redirect");
                }
                // Moves the player to the lesson to improve and returns before the diploma's
                // result is set. A target without a readable index leads to the first lesson,
                // index 0.
                set_current_academy_lesson_index(
                    values::to_int(values::member(*target, "lesson_index")).value_or(0));
                return;
            }
        }
        // Stored even when the goal is not met, so the progress shows how far the diploma has
        // come; marking it completed is reserved for a met goal.
        set_academy_lesson_result(lesson_id, evaluated);
        if (values::is_truthy(values::member(evaluated, "goal_completed"))) {
            mark_academy_lesson_completed(lesson_id, fresh);
            log_academy_event("Academy diploma lesson completed: " + lesson_id + " stars=" + std::to_string(fresh));
            // At most one message is shown, for the level reached now and not held before. Going
            // from 0 straight to 2 shows only silver, and a repeat with 3 stored and 3 fresh shows
            // nothing.
            if (stored < 1 && fresh == 1) {
                ui::showcelebration(app.tr("academy_diploma_basic_unlocked_title"),
                                    app.tr("academy_diploma_basic_unlocked_message"), app.threads.root.data());
            } else if (stored < 2 && fresh == 2) {
                app.show_silver_insignia_unlocked_message("academy");
            } else if (stored < 3 && fresh >= 3) {
                ordered_json insignia = get_current_academy_insignia_progress();
                // Recorded in the insignia progress before the message opens, and written back
                // because this too is a copy.
                insignia["endpoint_sent"] = true;
                set_current_academy_insignia_progress(insignia);
                app.show_gold_insignia_unlocked_message("academy");
            }
        } else {
            log_academy_event("Academy diploma lesson is not ready yet: " + lesson_id);
        }
        // Runs for a finished and an unfinished diploma alike, since both have stored a result.
        // The profile block and the page are redrawn after the save.
        app.save_tournament();
        app.update_profile_block();
        refresh_academy_state();
        return;
    }
    // Stars come from a race, the tournament or the diploma; an action Start does not know earns
    // none, so a typo in the lesson file cannot hand out the diploma.
    logging::logger()->error("Academy: Start refused for lesson " + lesson_id + ": unknown start action " +
                             values::quote_text(action_type, '\''));
    // The message is rendered as markup, so the title and the action type, which come from lesson
    // data, are escaped.
    ui::showerror(app.tr("msgbox_error_title"),
                  app.tr("academy_start_action_unknown_message",
                         {{"title", ui::markup::escape_markup(academy::get_academy_lesson_title(
                                        [&app](const std::string& key) { return app.tr(key); }, lesson))},
                          {"action", ui::markup::escape_markup(action_type)}}),
                  app.threads.root.data());
}

// The launch below signals its failures by exception, and this is where they end. Early returns of
// the launch do not come through the handler and show no box from here.
void AcademyModeMixin::launch_current_academy_race_or_report(const ordered_json& lesson) {
    QuelvarApp& app = self();
    try {
        launch_current_academy_race(lesson);
    } catch (const std::exception& error) {
        // The pending id is dropped so that no lesson is left waiting for a race that did not
        // start.
        app.academy.pending_academy_lesson_id.reset();
        log_academy_event("Fixed lesson launch failed for " + academy::read_as_text(values::member(lesson, "lesson_id")) +
                          ": " + error.what());
        ui::showerror(app.tr("msgbox_error_title"),
                      app.tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}),
                      app.threads.root.data());
    }
}

// ---------------------------------------------------------------- the lesson race

void AcademyModeMixin::launch_current_academy_race(const ordered_json& lesson_in) {
    // Runs in three stages: resolve all values from the lesson and the hub, pass the gates that
    // can refuse the launch, then write the overlay settings and set the pending state. A refusal
    // returns quietly or with the called check's own notice; a failure throws to
    // launch_current_academy_race_or_report.
    QuelvarApp& app = self();
    const config::Config& cfg = app.cfg();
    // A lesson that is no object becomes an empty one, which then fails on the missing race
    // configuration just below.
    const ordered_json lesson = lesson_in.is_object() ? lesson_in : ordered_json::object();
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    const ordered_json& stored_config = values::member(values::member(lesson, "start_action"), "race_config");
    const ordered_json race_config = stored_config.is_object() ? stored_config : ordered_json::object();
    if (race_config.empty()) throw std::runtime_error("Academy race config is missing for lesson " + lesson_id);

    // Comes before the selection is built, because that needs the content to be there. The content
    // check opens its own dialog, so this path only logs and returns.
    if (!ensure_academy_lesson_required_content(lesson, true, "academy_" + lesson_id)) {
        log_academy_event("Lesson launch blocked by missing content: " + lesson_id);
        return;
    }
    // Throws if no selection can be made, so everything below can rely on having one.
    const ordered_json selection = build_academy_selection_from_race_config(race_config);

    const std::string& chosen = app.progress.selected_preset;
    // A selected preset that is not in PRESET_IDS is replaced by pro for this race only; the
    // player's setting is not changed.
    const std::string preset =
        std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(), chosen) != config::PRESET_IDS.end() ? chosen
                                                                                                          : "pro";
    const ordered_json assists = app.get_preset_assists(preset);
    // Overtake is the one value here for which 0 counts as given. For the session, the opponents,
    // the time multiplier and the win gap, 0 or a missing entry means the hub's current setting.
    const std::int64_t overtake = config_whole(race_config, "default_overtake", app.vars.overtake_var.get(), false);
    const std::int64_t session = config_whole(race_config, "default_session", app.vars.session_var.get(), true);
    const std::int64_t opponents = config_whole(race_config, "opponent", app.get_opponent_count(), true);
    const double time_mult = config_number(race_config, "time_mult", app.get_time_mult(), true);
    // The requested multiplier is adjusted to the selection and the session length. The overlay
    // and the race context both receive this adjusted value, so keep them on the same variable.
    const double effective_time_mult = selection::resolve_effective_time_mult(
        selection, static_cast<double>(session), time_mult, cfg.CONTENT_RULES,
        [&app](const ordered_json& row) { return app.classify_weather(row); });
    const double early_win_gap = config_number(race_config, "early_win_gap", app.get_early_win_gap(), true);
    const double max_damage = results::resolve_race_max_damage_percent(
        &race_config, &lesson, app.get_max_damage_percent(),
        [](const ordered_json& shown) { return academy::resolve_academy_goal_max_damage_percent(shown); });
    // An empty optional means the lesson has no such limit; it is written to the overlay settings
    // as null and to the log as a dash.
    const std::optional<double> fail_on_damage = resolve_academy_fail_on_damage_percent(lesson);
    const bool reset_timer = academy::resolve_academy_reset_session_timer_on_restart(race_config, lesson);

    if (!app.find_race_ini(true)) return;
    // Must stay ahead of the session key and the writes below. A second press during a pending
    // launch would otherwise replace the settings and the pending session that the first one is
    // waiting on.
    if (app.launch.prelaunch_steam_check_in_progress || app.launch.pending_stage_start) {
        log_academy_event("Fixed lesson launch blocked because another launch is already pending");
        return;
    }
    if (!app.ensure_non_steam_requirements(true)) {
        log_academy_event("Fixed lesson launch blocked by non-Steam requirements");
        return;
    }
    // Played once the gates are passed, so a refused launch makes no engine sound.
    ui::play_app_sound("app_engine.wav", ui::sound_alias::ENGINE);
    // The same key goes into the overlay settings and into the pending session, and that is what
    // ties a written result to this race.
    const std::string session_key = app.generate_session_key();

    QuelvarApp::OverlaySettingsArgs overlay;
    overlay.selection = selection;
    overlay.assists_data = assists;
    overlay.overtake_duration = overtake;
    overlay.session_duration = session;
    overlay.early_win_gap = early_win_gap;
    overlay.max_damage_percent = max_damage;
    overlay.session_mode = "academy";
    overlay.academy_lesson_id = lesson_id;
    // The field is JSON, so a missing limit has to be turned into an explicit null.
    overlay.academy_fail_on_damage_percent = fail_on_damage ? ordered_json(*fail_on_damage) : ordered_json(nullptr);
    overlay.reset_session_timer_on_restart = reset_timer;
    overlay.time_mult = effective_time_mult;
    // Without the file the overlay would write a line no session could match: the race is not run.
    const files::WriteOutcome written = app.write_lua_settings(session_key, overlay);
    if (!written) throw std::runtime_error(written.error);

    QuelvarApp::RaceContextArgs context_args;
    context_args.selection = selection;
    context_args.assists_data = assists;
    context_args.opponent_count = opponents;
    context_args.weather_mode = app.weather.weather_mode;
    context_args.time_mult = effective_time_mult;
    // Built from the same selection, assists and multiplier as the overlay settings, so both
    // describe one race. A failed build throws before any pending field is set.
    race_config::RaceContextBuild built = app.get_current_race_context(context_args);
    if (!built) throw std::runtime_error(built.error);
    ordered_json& context = *built.context;
    // Added through the reference before the context is copied to the pending field on the next
    // line; added later, it would be missing from that copy.
    context["lesson_id"] = lesson_id;
    app.race_configuration.pending_race_context = context;

    const auto row_text = [&selection](const char* slot, const char* column) {
        return text_of(values::member(values::member(selection, slot), column));
    };
    const std::string controller = text_of(values::member(context, "weather_controller"));
    log_academy_event(
        "Preparing fixed lesson launch lesson_id=" + lesson_id + " car=" + row_text("car", "ID") +
        " track=" + row_text("track", "ID") + " layout=" + row_text("track", "ID_layout") +
        " weather=" + row_text("weather", "ID") + " weather_type=" + text_of(values::member(context, "weather_type")) +
        " weather_mode=" + app.weather.weather_mode + " weather_controller=" + (controller.empty() ? "-" : controller) +
        " time=" + text_of(values::member(selection, "sun")) + " preset=" + preset +
        " opponent=" + std::to_string(opponents) + " overtake=" + std::to_string(overtake) +
        " session=" + std::to_string(session) + " time_mult=" + values::fixed_decimals(effective_time_mult, 3) +
        " early_win_gap=" + values::fixed_decimals(early_win_gap, 3) +
        " max_damage_percent=" + values::fixed_decimals(max_damage, 3) +
        " fail_on_damage_percent=" + (fail_on_damage ? values::real_to_text(*fail_on_damage) : std::string("-")));

    // Set only after the settings file and the context have succeeded, and before the Steam check
    // begins, so that whatever follows the check finds the lesson and its session key.
    app.academy.pending_academy_lesson_id = lesson_id;
    app.academy.pending_academy_session = {{"lesson_id", lesson_id}, {"session_key", session_key}};
    // The race is not started here; start_academy_process spawns the game separately.
    app.begin_prelaunch_steam_check("academy");
}

std::optional<double> AcademyModeMixin::resolve_academy_fail_on_damage_percent(const ordered_json& lesson) const {
    // The player's current damage limit is passed along with the lesson, so the answer can change
    // with that setting.
    return academy::resolve_academy_fail_on_damage_percent(lesson, self().get_max_damage_percent());
}

bool AcademyModeMixin::start_academy_process() {
    QuelvarApp& app = self();
    // A failed spawn returns before the flags below are touched, so the academy is not marked as
    // running.
    if (!app.spawn_ac_process("Academy")) return false;
    app.launch.ac_close_requested = false;
    // While this flag is set, launch_current_academy_race refuses to start another race, so it is
    // cleared once the game is up.
    app.launch.pending_stage_start = false;
    app.academy.academy_launch_active = true;
    log_academy_event("ACS started successfully for Academy launch");
    // Armed last, when the launch is already marked active.
    academy_hub::arm_academy_session_poll(app);
    return true;
}

}  // namespace quelvar::app
