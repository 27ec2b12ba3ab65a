// The tournament spin on the hub: its gates, the draw with the joker locks, and the timer chain
// that reveals the drawn slots one after the other and then spends the spin and saves. The
// knockout screen's reveal runs the same chain and hands its package to the knockout mode.
#include <exception>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/selection/spin_rules.h"
#include "services/selection/time_of_day.h"
#include "ui/foundation/sound.h"
#include "ui/widgets/preview_image.h"

namespace quelvar::app {

namespace {

constexpr std::string_view TEXT_SPINNER[] = {"|", "/", "-", "\\"};

}  // namespace

// ---------------------------------------------------------------- jokers

std::int64_t QuelvarApp::get_pending_joker_lock_count() const {
    return selection::pending_joker_lock_count(tournament.joker_locked_slots, tournament.joker_committed_slots);
}

std::int64_t QuelvarApp::get_joker_available_count() const {
    return selection::joker_available_count(tournament.joker_remaining, get_pending_joker_lock_count());
}

void QuelvarApp::lock_committed_joker_slots() {
    tournament.joker_committed_slots =
        tournament.joker_locked_slots.is_array() ? tournament.joker_locked_slots : ordered_json::array();
}

void QuelvarApp::commit_joker_selection() {
    const selection::JokerPayment payment =
        selection::pay_joker_locks(tournament.spin_mode, tournament.joker_remaining, tournament.joker_locked_slots,
                                   tournament.joker_committed_slots);
    if (!payment.paid) return;
    tournament.joker_remaining = static_cast<int>(payment.joker_remaining);
    lock_committed_joker_slots();
}

// ---------------------------------------------------------------- the spin

void QuelvarApp::spin_gacha() {
    const bool list_dependent = is_whitelist_dependent_mode();
    if (list_dependent && !ensure_whitelist_integrity_for_mode({}, true)) return;

    selection::SpinGateState gate_state;
    gate_state.tournament_started = tournament.tournament_started;
    const auto cars = tournament.pool.json().is_object() ? tournament.pool.json().find("car") : tournament.pool.json().end();
    gate_state.car_list_empty =
        !tournament.pool.json().is_object() || cars == tournament.pool.json().end() || !cars->is_array() || cars->empty();
    gate_state.awaiting_race_result = tournament.awaiting_race_result;
    gate_state.spin_mode = tournament.spin_mode;
    gate_state.spin_animation_active = tournament.spin_animation_active;
    gate_state.remaining_spins = tournament.remaining_spins;
    if (selection::check_spin_gates(gate_state) != selection::SpinGate::open) return;

    if (list_dependent && !ensure_required_local_content(true, "spin")) return;

    const std::vector<std::string> locks = selection::spin_locks(tournament.spin_mode, tournament.joker_locked_slots);
    if (locks.size() >= selection::MAX_SPIN_LOCKS) return;

    const bool organizer = coop.coop_mode_active && get_coop_role() == "organizer";
    selection::SpinExclusions exclusions =
        selection::spin_exclusions(organizer, progress.coop_progress, progress.stage_results);

    GachaDrawArgs args;
    args.locked_slots = locks;
    args.exclude_previous = tournament.current_selection;
    args.required_pitboxes = get_opponent_count() + 1;
    args.exclude_track_ids = std::move(exclusions.track_ids);
    args.exclude_car_ids = std::move(exclusions.car_ids);
    const std::optional<ordered_json> drawn = prepare_gacha_selection(args);
    if (!drawn) return;

    tournament.spin_animation_active = true;
    update_main_menu_buttons();
    update_preset_buttons();
    update_weather_mode_buttons();

    std::vector<std::string> pending = selection::pending_reveal_slots(locks);
    update_spin_buttons();
    const std::string first = pending.front();
    pending.erase(pending.begin());
    ui::play_app_sound(ui::SLOT_ROLLING_SOUND, ui::sound_alias::SLOT_ROLLING);
    animate_gacha_slot(first, *drawn, std::move(pending));
}

// ---------------------------------------------------------------- the reveal

const std::vector<QPixmap>& QuelvarApp::_get_spinner_frames() {
    if (!spin._spinner_frames_cache)
        spin._spinner_frames_cache = ui::load_spinner_frames(cfg().get_assets_path("slot_spinner.gif"));
    return *spin._spinner_frames_cache;
}

std::vector<std::string> QuelvarApp::_get_slot_animation_names(std::string_view slot_name) const {
    return selection::slot_animation_names(slot_name, tournament.pool);
}

void QuelvarApp::animate_gacha_slot(const std::string& slot_name, const ordered_json& drawn,
                                    std::vector<std::string> pending_slots, int frame_index,
                                    std::optional<int> duration_ms, int step_ms,
                                    std::optional<std::vector<std::string>> names_pool) {
    animate_reveal_slot(RevealTarget::tournament, slot_name, drawn, std::move(pending_slots), frame_index,
                        duration_ms, step_ms, std::move(names_pool));
}

void QuelvarApp::animate_reveal_slot(RevealTarget target, const std::string& slot_name, const ordered_json& drawn,
                                     std::vector<std::string> pending_slots, int frame_index,
                                     std::optional<int> duration_ms, int step_ms,
                                     std::optional<std::vector<std::string>> names_pool) {
    const bool knockout_reveal = target == RevealTarget::knockout;
    const bool high_stakes_reveal = target == RevealTarget::high_stakes;
    // A mode's reveal hands its package to the mode at its end, or as soon as its screen is gone.
    const bool mode_reveal = knockout_reveal || high_stakes_reveal;
    const auto finish_mode_spin = [this, knockout_reveal](const ordered_json& package) {
        if (knockout_reveal) {
            finish_knockout_spin(package);
        } else {
            finish_high_stakes_spin(package, high_stakes.high_stakes_spin_layer.value_or(std::string()));
        }
    };
    // A screen operation that fails must not leave the spin flag set: that would refuse every
    // further spin until the program is restarted. The chain stops where it failed; nothing is
    // spent or saved.
    try {
        if (!duration_ms) duration_ms = get_slot_animation_duration(slot_name);
        if (!names_pool) names_pool = _get_slot_animation_names(slot_name);
        const std::vector<QPixmap>& frames = _get_spinner_frames();
        const std::optional<state::PreviewSlotOperations>& registered =
            knockout_reveal      ? spin.knockout_ctk_frame
            : high_stakes_reveal ? spin.high_stakes_ctk_frame
                                 : spin.tournament_ctk_frame;
        const bool visible = knockout_reveal      ? spin.custom_tk_knockout_visible
                             : high_stakes_reveal ? spin.custom_tk_high_stakes_visible
                                                  : spin.custom_tk_tournament_visible;
        const state::PreviewSlotOperations* screen = registered && visible ? &*registered : nullptr;

        // A mode shows its reveal only on its own screen: once that is gone the drawn package is
        // handed over at once and the slots not yet revealed are never shown.
        if (mode_reveal && !screen) {
            ui::stop_app_sound(ui::sound_alias::SLOT_ROLLING);
            finish_mode_spin(drawn);
            return;
        }

        if (selection::slot_still_spinning(frame_index, step_ms, *duration_ms)) {
            if (screen) {
                if (!frames.empty() && screen->set_preview_slot_image) {
                    screen->set_preview_slot_image(slot_name, frames[frame_index % frames.size()]);
                } else if (screen->set_preview_slot_text) {
                    screen->set_preview_slot_text(slot_name, std::string(TEXT_SPINNER[frame_index % 4]));
                }
                if (!names_pool->empty() && screen->set_preview_slot_title) {
                    screen->set_preview_slot_title(slot_name,
                                                   (*names_pool)[selection.rng.choice_index(names_pool->size())]);
                }
            }
            auto next_frame = [this, target, slot_name, drawn, pending = std::move(pending_slots), frame_index,
                               duration_ms, step_ms, names = std::move(names_pool)]() mutable {
                animate_reveal_slot(target, slot_name, drawn, std::move(pending), frame_index + 1, duration_ms,
                                    step_ms, std::move(names));
            };
            // High stakes runs its frames on the main window's timers.
            if (high_stakes_reveal) {
                high_stakes_after(step_ms, std::move(next_frame));
            } else {
                after(step_ms, std::move(next_frame));
            }
            return;
        }

        if (mode_reveal) {
            const ordered_json shown = build_high_stakes_preview_display_values(drawn);
            const auto entry = shown.is_object() ? shown.find(slot_name) : shown.end();
            const std::string text =
                entry != shown.end() && entry->is_string() ? entry->get<std::string>() : slot_name;
            if (screen->set_preview_slot_result) {
                screen->set_preview_slot_result(slot_name, drawn, text);
            } else if (screen->set_preview_slot_text) {
                screen->set_preview_slot_text(slot_name, text);
            }
        } else {
            const std::string key = selection::preview_slot_key(slot_name).value_or(slot_name);
            tournament.current_selection[key] = drawn.is_object() ? drawn.value(key, ordered_json()) : nullptr;
            update_preview_slot(slot_name);
            if (screen && screen->set_preview_slot_result) {
                screen->set_preview_slot_result(slot_name, drawn, selection::reveal_result_text(slot_name, drawn));
            }
        }
        ui::play_app_sound(ui::SLOT_RESULT_SOUND, ui::sound_alias::SLOT_RESULT);

        if (!pending_slots.empty()) {
            const std::string next = pending_slots.front();
            pending_slots.erase(pending_slots.begin());
            animate_reveal_slot(target, next, drawn, std::move(pending_slots), 0, std::nullopt,
                                SLOT_ANIMATION_STEP_MS, std::nullopt);
            return;
        }

        ui::stop_app_sound(ui::sound_alias::SLOT_ROLLING);
        if (mode_reveal) {
            // The last slot is painted before the mode takes the package over.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            if (high_stakes_reveal) {
                high_stakes_after(0, [drawn, finish_mode_spin] { finish_mode_spin(drawn); });
            } else {
                after(0, [drawn, finish_mode_spin] { finish_mode_spin(drawn); });
            }
            return;
        }
        end_gacha_reveal(drawn);
    } catch (const std::exception& error) {
        ui::stop_app_sound(ui::sound_alias::SLOT_ROLLING);
        if (high_stakes_reveal) {
            high_stakes.high_stakes_spin_animation_active = false;
            high_stakes.high_stakes_spin_layer.reset();
            refresh_high_stakes_shell_state();
        } else if (knockout_reveal) {
            knockout.knockout_spin_animation_active = false;
            knockout.knockout_spin_layer.reset();
            update_main_menu_buttons();
            refresh_knockout_preview_slots();
        } else {
            tournament.spin_animation_active = false;
            update_main_menu_buttons();
            update_spin_buttons();
        }
        logging::logger()->error("Slot reveal of {} stopped: {}", slot_name, error.what());
    }
}

// The tournament's spin ends with its last revealed slot: the dates completed, the spin spent,
// the locks paid, the comment chosen and the run saved.
void QuelvarApp::end_gacha_reveal(const ordered_json& drawn) {
    const ordered_json weather_row = drawn.value("weather", ordered_json());
    const auto season_profile = [&] {
        return selection::get_season_date_profile(
            weather_row, cfg().CONTENT_RULES, [this](const ordered_json& row) { return classify_weather(row); });
    };
    ordered_json date = drawn.value("date", ordered_json());
    if (!values::is_truthy(date)) date = season_profile().value("date", ordered_json());
    tournament.current_selection["date"] = date;
    ordered_json profile_key = drawn.value("season_date_profile", ordered_json());
    if (!values::is_truthy(profile_key)) profile_key = season_profile().value("key", ordered_json());
    tournament.current_selection["season_date_profile"] = profile_key;
    tournament.remaining_spins -= 1;
    commit_joker_selection();
    tournament.joker_panel_active = false;
    tournament.spin_animation_active = false;
    update_start_race_visibility();
    update_main_menu_buttons();
    update_preset_buttons();
    update_weather_mode_buttons();
    update_spin_buttons();
    update_gacha_comment();
    save_tournament();
    handle_coop_organizer_post_spin();
}

// ---------------------------------------------------------------- the knockout reveal

void QuelvarApp::animate_knockout_slot(const std::string& slot_name, const ordered_json& drawn,
                                       std::vector<std::string> pending_slots, int frame_index,
                                       std::optional<int> duration_ms, int step_ms,
                                       std::optional<std::vector<std::string>> names_pool) {
    animate_reveal_slot(RevealTarget::knockout, slot_name, drawn, std::move(pending_slots), frame_index,
                        duration_ms, step_ms, std::move(names_pool));
}

void QuelvarApp::refresh_knockout_preview_slots() {
    if (mode_screens.refresh_custom_tk_knockout_frame) mode_screens.refresh_custom_tk_knockout_frame(true);
}

void QuelvarApp::update_knockout_preview_slot(std::string_view, const ordered_json&) {
    refresh_knockout_preview_slots();
}

// ---------------------------------------------------------------- neighbours

void QuelvarApp::update_preset_buttons() { refresh_custom_tk_tournament_frame(true); }

void QuelvarApp::update_preview_slot(std::string_view) { refresh_custom_tk_tournament_frame(true); }

}  // namespace quelvar::app
