/*
 * Builds the knockout screen's whole view from the hub's current answers and sends the player's
 * clicks back to the hub. The constructor wires the clicks; from then on each refresh runs through
 * refresh_state, which drops an outdated exclusion edit, lets build_view gather the layer, the
 * locks and the drawn race, and hands the result to the screen. Refreshes do nothing until built_
 * is set. Between refreshes the presenter keeps the pending edit, the race the warning button
 * checks and the slot pictures; the rest is read anew.
 */
#include "app/screens/knockout/knockout_presenter.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include <QString>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/credits.h"
#include "services/modes/knockout/record_reading.h"
#include "services/modes/race_package.h"
#include "services/selection/preview_lookup.h"
#include "ui/screens/knockout/knockout_geometry.h"
#include "ui/screens/knockout/knockout_screen.h"

namespace quelvar::app::knockout {

namespace knockout_presenter_detail {

using ordered_json = nlohmann::ordered_json;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Gives an empty text for a name that is not in the table; the card click relies on this to treat
// an unknown slot as holding no value.
std::string slot_key(std::string_view slot_name) {
    for (const auto& [name, key] : config::PREVIEW_SLOT_KEYS) {
        if (name == slot_name) return std::string(key);
    }
    return {};
}

// A record that is no object, a missing key and a value that is no number all read as 0. Fractions
// are cut towards zero: 12.9 gives 12. The contains test must come before the lookup, because
// operator[] on a const record must not be given a missing key.
std::int64_t read_int(const ordered_json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return 0;
    const ordered_json& value = record[key];
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    return 0;
}

// Only a JSON true counts: 1, "true" and null read as false.
bool read_flag(const ordered_json& record, const char* key) {
    return record.is_object() && record.contains(key) && record[key].is_boolean() && record[key].get<bool>();
}

bool list_holds(const ordered_json& record, const char* key, std::string_view item) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_array()) return false;
    // The type test comes first, since get<std::string>() throws on an entry that is not a string.
    return std::any_of(record[key].begin(), record[key].end(),
                       [&](const ordered_json& entry) { return entry.is_string() && entry.get<std::string>() == item; });
}
}  // namespace knockout_presenter_detail

using namespace knockout_presenter_detail;
using ui::knockout::KnockoutClick;

// The handlers capture `this`, so the presenter must stay alive, at the same address, for as long
// as the screen can call them.
KnockoutPresenter::KnockoutPresenter(QuelvarApp& app, ui::knockout::KnockoutScreen& screen)
    : app_(app), screen_(screen), pictures_(app) {
    screen_.set_on_click(KnockoutClick::gold_club, [this] { app_.open_knockout_gold_club(); });
    screen_.set_on_click(KnockoutClick::start_tour, [this] { app_.start_knockout_tournament(); });
    screen_.set_on_click(KnockoutClick::joker, [this] { app_.activate_knockout_joker(); });
    screen_.set_on_click(KnockoutClick::spin, [this] { app_.spin_knockout_stage_package(); });
    screen_.set_on_click(KnockoutClick::start_race, [this] { app_.start_knockout_race(); });
    // The warning stands for the draw it was shown with: the click checks that package, not
    // whatever the record holds by the time the player reaches the button.
    screen_.set_on_click(KnockoutClick::missing_content,
                         [this] { std::ignore = app_.ensure_selection_required_content(warn_package_, true, "warn_button"); });
    screen_.set_on_click(KnockoutClick::edit_save, [this] { _on_edit_save(); });
    screen_.set_on_click(KnockoutClick::edit_cancel, [this] { _on_edit_cancel(); });
    screen_.set_on_click(KnockoutClick::cash_out, [this] { app_.cash_out_knockout_tournament(); });
    screen_.set_on_click(KnockoutClick::rules, [this] { app_.open_knockout_info_dialog(); });
    screen_.set_on_click(KnockoutClick::next_stage_cheat, [this] { app_.apply_knockout_next_stage_cheat(); });
    screen_.set_on_credits_cheat([this](std::int64_t amount) { app_.apply_knockout_credits_cheat(ordered_json(amount)); });
    screen_.set_on_slot_click([this](const std::string& slot) { _on_slot_card_click(slot); });
    screen_.set_on_exclusion_toggle([this](const std::string& slot, const std::string& flag, bool selected) {
        _on_exclusion_toggle(slot, flag, selected);
    });
}

KnockoutBusy KnockoutPresenter::busy() const {
    // The result is filled by position, so these four flags must stand in the order in which
    // KnockoutBusy declares its fields.
    const modes::knockout::KnockoutBusyFlags flags = app_.knockout_busy_flags();
    return {flags.knockout_spin_animation_active, flags.awaiting_race_result, flags.pending_stage_start,
            flags.prelaunch_steam_check_in_progress};
}

bool KnockoutPresenter::is_gold() const { return app_.get_current_knockout_layer_id() == "gold"; }

// Joins the layer id and the normalized race into one text, for example "gold|{...}", so that a
// change in either gives a different context. The exclusion edit is tied to this text: the toggle
// passes it along with the pick, and refresh_state compares against it.
std::string KnockoutPresenter::edit_context() const {
    const auto [layer, layer_id] = app_.get_knockout_progress_for_layer();
    const ordered_json package = modes::get_normalized_high_stakes_race_package(layer.value("race_package", ordered_json()));
    return layer_id + "|" + package.dump();
}

void KnockoutPresenter::refresh_all() {
    if (!built_) return;
    // The time measured covers the captions and the state together; a call before the screen is
    // built logs nothing.
    const auto started = std::chrono::steady_clock::now();
    screen_.refresh_exclusion_localization();
    refresh_state();
    refresh_timing_.write(started);
}

void KnockoutPresenter::refresh_state() {
    if (!built_) return;
    // A pending edit was made against the shown layer's draw; saving it against another would
    // exclude content the player never marked.
    if (edit_.active() && edit_.end_if_outdated(edit_context())) screen_.clear_exclusion_selection();
    // The view is built after the check above because build_view reads edit_.active() for the club
    // button and the button row. The other way round, the screen would go on showing an edit that
    // has just ended.
    const ui::knockout::KnockoutScreenView view = build_view();
    screen_.set_view(view);
    // Outside a running transition each refresh takes the cover down, so a cover left behind goes
    // with the next refresh. During a transition it is left to the hub, which shows and hides it
    // through screen_operations.
    if (!app_.knockout._custom_tk_knockout_layer_transition_active) screen_.hide_layer_transition_cover();
    if (!view.gold_accent) screen_.hide_gold_overlay();
}

// There is no partial refresh: the whole view is rebuilt, with the check for an outdated edit
// before it.
void KnockoutPresenter::refresh_controls() { refresh_state(); }

// The values that several sections share are read once at the top, so the sections agree with each
// other. This is more than a read: it also replaces warn_package_ and asks the picture cache for
// the slot pictures, so a call has effects beyond the view it returns.
ui::knockout::KnockoutScreenView KnockoutPresenter::build_view() {
    ui::knockout::KnockoutScreenView view;
    const bool gold = is_gold();
    const KnockoutBusy locks = busy();
    const auto [layer, layer_id] = app_.get_knockout_progress_for_layer();
    const ordered_json gold_layer = app_.get_knockout_progress_for_layer("gold").first;
    const std::string preset = app_.get_active_knockout_preset();
    const bool gold_unlocked = app_.is_gold_unlocked_for_preset("knockout", preset);
    // Both flags are needed: a finished tournament whose active flag is still set does not count
    // as running.
    const bool run_active = read_flag(layer, "tournament_active") && !read_flag(layer, "tournament_finished");
    // A stored -2 shows as 0 spins left, and a maximum of 0 is raised to 1.
    const std::int64_t remaining = std::max<std::int64_t>(0, read_int(layer, "remaining_spins"));
    const std::int64_t max_spins = std::max<std::int64_t>(1, app_.get_knockout_spin_charges());
    const ordered_json package = modes::get_normalized_high_stakes_race_package(layer.value("race_package", ordered_json()));
    // On silver the joker panel reads as closed and the joker count as 0, whatever the gold record
    // holds, and the hub is not asked for the count.
    const bool joker_panel = gold && read_flag(gold_layer, "joker_panel_active");
    const std::int64_t jokers = gold ? app_.get_knockout_joker_available_count("gold") : 0;
    view.gold_accent = gold;

    // The balance block.
    const std::int64_t balance = std::max<std::int64_t>(0, read_int(layer, "balance"));
    const std::int64_t goal = std::max<std::int64_t>(1, app_.get_knockout_victory_goal_for_layer());
    const bool reached = goal_reached(balance, goal, gold, gold_unlocked);
    view.progress.balance_caption = strip_label_colon(app_.tr("high_stakes_balance_label"));
    view.progress.balance_text = modes::format_credits(balance);
    view.progress.balance_colour = balance_colour(balance, gold);
    // Caption and amount go blank together once the goal counts as reached, so neither is left
    // standing alone.
    view.progress.goal_caption = reached ? std::string() : strip_label_colon(app_.tr("high_stakes_goal_label"));
    view.progress.goal_text = reached ? std::string() : modes::group_thousands(goal);
    view.progress.balance = balance;
    view.progress.goal = goal;
    view.progress.gold = gold;
    view.progress.goal_unlocked = reached;
    view.cheats = cheat_row_view(locks, app_.can_apply_knockout_next_stage_cheat());

    // The gold club.
    GoldClubInput club;
    club.gold = gold;
    club.gold_unlocked = gold_unlocked;
    club.gold_enabled = app_.get_knockout_gold_enabled();
    club.edit_mode_active = edit_.active();
    club.busy = locks;
    club.gold_club_text = app_.tr("knockout_gold_club");
    club.locked_icon = app_.tr("high_stakes_gold_club_locked_icon");
    club.return_to_silver_text = app_.tr("high_stakes_return_to_silver");
    // The amount is asked for silver by name, unlike `goal` above, so the hint does not depend on
    // the layer shown.
    club.required_hint = app_.tr("gold_club_required_hint",
                                 {{"amount", modes::group_thousands(app_.get_knockout_victory_goal_for_layer("silver"))}});
    view.transfer = gold_club_view(club);

    // The stage buttons.
    ActionRowInput actions;
    actions.gold = gold;
    actions.edit_mode_active = edit_.active();
    actions.busy = locks;
    actions.run_active = run_active;
    actions.can_spin = app_.can_spin_knockout();
    actions.can_start_race = app_.can_start_knockout_race();
    actions.remaining_spins = remaining;
    actions.max_spins = max_spins;
    actions.race_package_ready = modes::is_high_stakes_race_package_ready(package);
    actions.available_jokers = jokers;
    actions.joker_panel_active = joker_panel;
    // The hub keeps the answer per drawn content: a refresh does not scan the game folder again.
    actions.package_has_issues = !package.empty() && !app_.get_selection_content_issues(package).empty();
    // Replaced on every build, also by an empty race or one without issues, so the warning button
    // checks the race that the latest view was built from.
    warn_package_ = package;
    actions.joker_text = gold ? app_.get_knockout_joker_button_text("gold") : std::string();
    actions.spin_text = app_.get_knockout_spin_button_text();
    actions.start_text = app_.tr("high_stakes_start");
    actions.edit_save_text = app_.tr("custom_whitelist_edit_save");
    actions.edit_cancel_text = app_.tr("btn_cancel");
    view.actions = action_row_view(actions);

    // The gacha panel.
    view.gacha.title = app_.tr("knockout_gacha_title");
    view.gacha.start_tour = start_tour_look(run_active, locks, app_.tr("btn_start_tour"));
    ExclusionInput exclusion;
    exclusion.custom_content_list = config::is_custom_whitelist(app_.get_whitelist_mode());
    // A single empty slot makes this false, and it is false for every card, since all cards share
    // this one record.
    exclusion.slots_populated = std::all_of(config::PREVIEW_SLOT_ORDER.begin(), config::PREVIEW_SLOT_ORDER.end(),
                                            [&](std::string_view name) { return selection::preview_slot_has_value(package, name); });
    exclusion.busy = locks;
    exclusion.joker_panel_active = joker_panel;
    // Weather, track and car are drawn as content rows: their names are what the cards show.
    const ordered_json shown_values =
        modes::build_high_stakes_preview_display_values(package, [this](std::string_view key) { return app_.tr(key); });
    // Cards are filled by index, so slot_views follows the order of PREVIEW_SLOT_ORDER. The
    // layer's joker lists are searched by key instead, which is why both the name and the key are
    // needed.
    for (std::size_t index = 0; index < config::PREVIEW_SLOT_ORDER.size(); ++index) {
        const std::string name(config::PREVIEW_SLOT_ORDER[index]);
        const std::string key = slot_key(name);
        const bool has_value = selection::preview_slot_has_value(package, name);
        SlotCardInput card;
        card.gold = gold;
        card.busy = locks;
        card.joker_panel_active = joker_panel;
        card.remaining_spins = remaining;
        card.available_jokers = jokers;
        card.has_value = has_value;
        // On silver both flags stay false, even if the record has entries in these lists.
        card.is_committed = gold && list_holds(layer, "joker_committed_slots", key);
        card.is_locked = gold && list_holds(layer, "joker_locked_slots", key);
        // The save button's look and whether the card can be clicked come from the same inputs, so
        // the two cannot be decided on different states.
        const SlotSaveInputs inputs = slot_save_inputs(card);
        const SaveButtonStyle style = save_button_style(slot_save_button_look(inputs));
        ui::PreviewSlotView& slot = view.gacha.slot_views[index];
        std::string display = shown_values.value(name, std::string());
        // A slot without a display value falls back to its translated slot name: a slot called
        // "Track" would ask for "high_stakes_slot_track". The title is used only when the slot
        // holds a value, but the picture gets the fallback in either case.
        if (display.empty()) display = app_.tr("high_stakes_slot_" + values::to_lower(name));
        slot.title = has_value ? qtext(display) : QString();
        // Left unset while the spin animation runs, so a refresh in the middle of it brings no
        // picture of its own. Pictures can still be set directly through slot_operations.
        if (!locks.spin_animation_active) slot.picture = pictures_.picture(name, package, display);
        slot.clickable = slot_save_card_clickable(inputs);
        // Filled by position, so the order must follow the declaration of the save record. A style
        // without a text key gets an empty caption instead of a lookup of an empty key.
        slot.save = {style.shown, style.fills_row, style.enabled, style.fill, style.hover, style.text_colour,
                     style.text_key.empty() ? QString() : qtext(app_.tr(style.text_key)), style.width, style.height,
                     style.action_row_fill};
        slot.border_shown = slot_save_border_shown(gold, card.is_committed, card.is_locked);
        slot.exclusions_shown = exclusion_toggles_shown(exclusion, card.is_committed);
    }
    // The comment is held back while the slots are still spinning and returns with the first
    // refresh after that.
    view.gacha.comment = locks.spin_animation_active ? std::string() : app_.get_knockout_comment_display_text();

    // The cash-out row.
    CashoutInput cashout;
    cashout.can_cash_out = app_.can_cash_out_knockout();
    // Asked only when a cash-out is possible, so won_all_stages cannot be true without
    // can_cash_out.
    cashout.won_all_stages = cashout.can_cash_out && app_.did_win_all_knockout_stages();
    cashout.caption = app_.tr("knockout_winnings_label");
    // Negative winnings are shown as 0.
    cashout.winnings_text = modes::format_credits(std::max<std::int64_t>(0, read_int(layer, "tournament_winnings")));
    cashout.cashout_text = app_.tr("knockout_cashout_button");
    cashout.claim_text = app_.tr("knockout_claim_reward_button");
    view.cashout = cashout_view(cashout);

    // The tables.
    view.standings.title = app_.tr("knockout_standings_title");
    view.standings.gold = gold;
    for (std::size_t column = 0; column < ui::knockout::KNOCKOUT_STANDINGS_KEYS.size(); ++column) {
        view.standings.headers[column] = app_.tr("knockout_table_" + std::string(ui::knockout::KNOCKOUT_STANDINGS_KEYS[column]));
    }
    for (const auto& row : app_.get_current_knockout_standings_display_rows()) {
        ui::knockout::StandingsRowView shown;
        // The cells must stand in the order of KNOCKOUT_STANDINGS_KEYS, because the headers above
        // are filled from it by index. Reordering those keys means reordering this list as well.
        shown.cells = {row.stage, row.prize, row.grid, row.finish, row.status, row.track, row.car};
        shown.active = row.active;
        view.standings.rows.push_back(std::move(shown));
    }
    view.history.title = app_.tr("knockout_history_title");
    view.history.empty_text = app_.tr("high_stakes_no_results");
    for (const auto& row : app_.get_current_knockout_history_display_rows()) {
        // The colour is chosen from the row's result and not from its tag text, so a translated
        // tag does not affect it.
        view.history.rows.push_back({row.tag_text, history_tag_colour(row.result), row.detail_text});
    }
    // The playable flag and the message come straight from the hub's knockout state, not from the
    // layer record read above.
    view.overlay.shown = gold_overlay_shown(gold, app_.knockout.knockout_gold_shell_playable);
    view.overlay.message = app_.knockout.knockout_gold_overlay_message;
    return view;
}

void KnockoutPresenter::_on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected) {
    // The current context goes in with each toggle, so that a later refresh can tell whether the
    // picks still belong to the shown draw. The view is rebuilt only when the edit reports true;
    // otherwise a toggle costs no refresh.
    if (edit_.toggle(slot_name, flag, selected, edit_context())) refresh_controls();
}

void KnockoutPresenter::_on_edit_save() {
    // A save that is turned down leaves the edit and its picks in place, so the player can try
    // again or cancel. A successful one is cleaned up exactly as a cancel is.
    if (app_.save_whitelist_edit_changes(edit_.picks())) _on_edit_cancel();
}

void KnockoutPresenter::_on_edit_cancel() {
    // The picks live in the edit and the marks in the screen, so both have to be cleared. The
    // refresh comes last: build_view reads edit_.active(), and an earlier refresh would show Save
    // and Cancel once more.
    edit_.clear();
    screen_.clear_exclusion_selection();
    refresh_controls();
}

// Decides on the state at the moment of the click and not on the view last shown, which may be
// older. The record is always the gold layer's, while card.gold says whether gold is the layer on
// screen.
void KnockoutPresenter::_on_slot_card_click(const std::string& slot_name) {
    const ordered_json layer = app_.get_knockout_progress_for_layer("gold").first;
    const std::string key = slot_key(slot_name);
    const ordered_json package = modes::get_normalized_high_stakes_race_package(layer.value("race_package", ordered_json()));
    SlotCardInput card;
    card.gold = is_gold();
    card.busy = busy();
    card.joker_panel_active = read_flag(layer, "joker_panel_active");
    card.remaining_spins = read_int(layer, "remaining_spins");
    // A name without a key counts as an empty slot, so it is not looked up in the race.
    card.has_value = !key.empty() && selection::preview_slot_has_value(package, slot_name);
    card.is_committed = list_holds(layer, "joker_committed_slots", key);
    card.is_locked = list_holds(layer, "joker_locked_slots", key);
    // Asked last: it is the costly check, and only a new lock needs it.
    card.available_jokers = card.is_locked ? 0 : app_.get_knockout_joker_available_count("gold");
    // A click that is not allowed ends here without a message, and the hub is not told of it.
    if (!slot_card_click_allowed(card)) return;
    app_.toggle_knockout_save_slot(slot_name);
}

// These callbacks write to the screen directly, without going through build_view. They capture
// `this`, so whoever keeps them must drop them before the presenter goes.
state::PreviewSlotOperations KnockoutPresenter::slot_operations() {
    return preview_slot_operations(
        app_, {[this](const std::string& slot, const QPixmap& picture) { screen_.set_slot_picture(slot, picture); },
               [this](const std::string& slot, const QString& title) { screen_.set_slot_title(slot, title); }});
}

state::KnockoutScreenOperations KnockoutPresenter::screen_operations() {
    state::KnockoutScreenOperations operations;
    operations.show_layer_transition_cover = [this] { screen_.show_layer_transition_cover(); };
    // The cover is fetched at the time of the call and may be null, in which case nothing is
    // raised. A pointer fetched once and kept in the callback could be out of date by then.
    operations.raise_layer_transition_cover = [this] {
        if (QWidget* cover = screen_.layer_transition_cover()) cover->raise();
    };
    operations.hide_layer_transition_cover = [this] { screen_.hide_layer_transition_cover(); };
    operations.hide_gold_overlay = [this] { screen_.hide_gold_overlay(); };
    return operations;
}

}  // namespace quelvar::app::knockout
