/*
 * Keeps the high stakes screen in step with the hub. A refresh reads the hub's state and stored
 * record, passes them through decision functions and hands the resulting views to the screen.
 * Player actions go the other way: most callbacks call straight into the hub, while exclusion
 * marks collect in edit_ until they are saved or cancelled. An edit is tied to the layer and draw
 * it was made on, and refresh_state drops it once either changes. Neither refresh_all nor
 * refresh_state does anything until built_ is set.
 */
#include "app/screens/high_stakes/high_stakes_presenter.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "app/hub/quelvar_app.h"
#include "app/screens/high_stakes/high_stakes_screen_rules.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/modes/high_stakes/cheats.h"
#include "services/modes/high_stakes/labels.h"
#include "services/modes/high_stakes/tuning.h"
#include "services/selection/preview_lookup.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"

namespace quelvar::app::high_stakes {

namespace high_stakes_presenter_detail {

using ordered_json = nlohmann::ordered_json;
namespace hs = modes::high_stakes;
namespace view = ui::high_stakes;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// A stored text read as shown: texts as they are, nothing for anything else.
std::string text_of(const ordered_json& record, std::string_view key) {
    const ordered_json& value = values::member(record, key);
    // Null gives an empty string, while a number or another value that is no string goes through
    // values::to_text.
    if (value.is_null()) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

view::ButtonView button(const ButtonLook& look, std::string_view text_colour = "white") {
    return {qtext(look.text), look.enabled, look.fill, look.hover, std::string(text_colour)};
}

}  // namespace high_stakes_presenter_detail

using namespace high_stakes_presenter_detail;

// The callbacks given to the screen capture this, so the presenter must stay alive for as long as
// the screen can call them.
HighStakesPresenter::HighStakesPresenter(QuelvarApp& app, ui::high_stakes::HighStakesScreen& screen)
    : app_(app), screen_(screen), pictures_(app) {
    screen_.set_on_gold_club([this] { app_.open_high_stakes_gold_club(); });
    screen_.set_on_spin([this] { app_.spin_high_stakes_race_package(); });
    screen_.set_on_start([this] { app_.start_high_stakes_race(); });
    // The race of the last refresh: what the player saw marked is what gets checked.
    screen_.set_on_missing_content(
        [this] { std::ignore = app_.ensure_selection_required_content(warning_package_, true, "warn_button"); });
    screen_.set_on_edit_save([this] { _on_edit_save(); });
    screen_.set_on_edit_cancel([this] { _on_edit_cancel(); });
    screen_.set_on_clear_stake([this] { app_.clear_high_stakes_stake(); });
    screen_.set_on_stake_step([this](const std::string& key) { app_.adjust_high_stakes_stake(key); });
    screen_.set_on_target([this](const std::string& key) { app_.select_high_stakes_target(key); });
    // The reset action carries no delta: applied as a step it would change nothing.
    screen_.set_on_cheat([this](const std::string& key) {
        if (key == "reset")
            app_.reset_high_stakes_progress();
        else
            app_.apply_high_stakes_cheat_action(key);
    });
    screen_.set_on_exclusion_toggle([this](const std::string& slot, const std::string& flag, bool selected) {
        _on_exclusion_toggle(slot, flag, selected);
    });
}

// Compared after trimming and lower-casing, so " Gold" counts as gold. An empty or unknown layer
// counts as not gold.
bool HighStakesPresenter::is_gold() const {
    return values::trim_lower(app_.high_stakes.high_stakes_active_layer) == "gold";
}

// Each call fetches the record and normalises its package again, so code that needs the package
// more than once should keep the result.
ordered_json HighStakesPresenter::current_race_package() const {
    return app_.get_normalized_high_stakes_race_package(
        values::member(app_.get_high_stakes_progress_for_layer().first, "race_package"));
}

// Identifies what an edit was made against: the layer id, a bar, then the package as JSON text,
// such as "gold|{...}". The text follows the order of the members, so two equal draws match only
// while normalisation writes their members in the same order.
std::string HighStakesPresenter::edit_context() const {
    return app_.get_current_high_stakes_layer_id() + "|" + current_race_package().dump();
}

void HighStakesPresenter::refresh_all() {
    if (!built_) return;
    // Taken after the early return, so only refreshes that really ran are timed, captions and
    // state together.
    const auto started = std::chrono::steady_clock::now();
    refresh_localization();
    refresh_state();
    refresh_timing_.write(started);
}

void HighStakesPresenter::refresh_localization() {
    view::CaptionsView captions;
    const auto t = [this](const char* key) { return qtext(app_.tr(key)); };
    captions.goal_caption = qtext(strip_label_colon(app_.tr("high_stakes_goal_label")));
    captions.stake_title = t("high_stakes_stake_title");
    captions.target_title = t("high_stakes_target_title");
    captions.gacha_title = t("high_stakes_gacha_title");
    captions.history_title = t("high_stakes_history_title");
    captions.last_result_title = t("high_stakes_last_result_title");
    captions.to_win = t("high_stakes_to_win");
    captions.clear = t("high_stakes_clear");
    captions.spin = t("high_stakes_spin");
    captions.start = t("high_stakes_start");
    captions.edit_save = t("custom_whitelist_edit_save");
    captions.edit_cancel = t("btn_cancel");
    captions.no_results = t("high_stakes_no_results");
    // The translation key is put together from the list entry, so a new entry in LAST_RESULT_KEYS
    // also needs a "high_stakes_last_result_" text and room in the captions.
    for (std::size_t i = 0; i < view::LAST_RESULT_KEYS.size(); ++i)
        captions.last_result_captions[i] =
            qtext(app_.tr("high_stakes_last_result_" + std::string(view::LAST_RESULT_KEYS[i])));
    screen_.set_captions(captions);
}

void HighStakesPresenter::refresh_state() {
    if (!built_) return;
    // A pending edit was made against the shown layer's draw; saving it against another would
    // exclude content the player never marked.
    if (edit_.active() && edit_.end_if_outdated(edit_context())) screen_.clear_exclusion_selection();
    // A reference to the hub's live state and not a snapshot: if a hub call further down changed a
    // value, later reads here would see the new one.
    const state::HighStakesView& v = app_.high_stakes;
    const bool gold = is_gold();
    const Translate tr = [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app_.tr(key, fields);
    };
    // Off the gold layer the overlay goes down before the other views are set; the overlay view at
    // the end of this method then settles its state and text.
    if (!gold) screen_.hide_gold_overlay();
    screen_.set_frame_view({gold});

    // The balance block and the bar.
    BalanceBlockInput balance;
    balance.gold = gold;
    if (!gold) {
        const std::string active = app_.get_active_high_stakes_preset();
        const std::optional<std::string> source = app_.gold_unlock_source_preset("high_stakes", active);
        // Only an unlock that came from a different preset is passed on. When the active preset is
        // its own source, the block is decided as if nothing was inherited.
        if (source && *source != active) balance.inherited_source = *source;
    }
    balance.balance_label_key = v.high_stakes_balance_label_key;
    balance.balance_display = v.high_stakes_balance_display.get();
    balance.recovery_display = v.high_stakes_recovery_display.get();
    balance.goal_display = v.high_stakes_goal_display.get();
    balance.progress_value = v.high_stakes_progress_value;
    balance.progress_goal = v.high_stakes_progress_goal;
    const BalanceBlock block = decide_balance_block(balance, tr);
    view::ProgressView progress;
    progress.balance_caption = qtext(block.caption);
    progress.balance_text = qtext(block.balance);
    progress.balance_colour = block.balance_colour;
    progress.recovery_text = qtext(block.recovery);
    progress.goal_reached = block.goal_reached;
    progress.goal_text = qtext(block.goal_text);
    progress.value = block.value;
    progress.goal = block.goal;
    progress.inherited_unlock = block.inherited;
    progress.gold = gold;
    screen_.set_progress_view(progress);

    // The gold club.
    GoldClubInput club;
    club.gold = gold;
    club.club_locked = v.high_stakes_gold_club_locked;
    // Passed as a function, so the hub is asked only if the decision needs the answer.
    club.gold_enabled = [this] { return app_.get_high_stakes_gold_enabled(); };
    // Taken from the decided balance block, not from the hub, so that block has to be decided
    // before the gold club button.
    club.goal = block.goal;
    club.edit_mode = edit_.active();
    const GoldClubButton gold_club = decide_gold_club_button(club, tr);
    screen_.set_gold_club_view({button(gold_club.button), qtext(gold_club.hint)});

    // The controls. The layer's record and the balance values are read once: each read
    // normalises the whole stored record or reads every value of the table again.
    const auto [record, layer_id] = app_.get_high_stakes_progress_for_layer();
    // The layer comes from the same read as the record, so the targets, bet steps and developer
    // actions below belong to the layer whose record is shown.
    const hs::LayerId layer = hs::layer_from_text(layer_id);
    const ordered_json package = app_.get_normalized_high_stakes_race_package(values::member(record, "race_package"));
    const hs::HighStakesTuningRead tuning = app_.read_high_stakes_tuning();
    ControlsInput controls;
    // As the shell refresh last found them; a spin begun since locks the bet at once.
    controls.locked = v.high_stakes_bet_controls_locked || v.high_stakes_spin_animation_active;
    controls.selected_target = text_of(record, "selected_target");
    const hs::TranslateFields tr_fields = tr;
    for (std::size_t i = 0; i < TARGET_KEYS.size(); ++i) {
        const std::string key(TARGET_KEYS[i]);
        controls.target_labels[i] = hs::get_high_stakes_target_label(key, tr_fields);
        std::optional<double> multiplier;
        if (tuning.tuning)
            multiplier = hs::target_multiplier(hs::get_high_stakes_target_definitions(*tuning.tuning, layer), key);
        // Without readable balance values the multiplier stays unset and the cell shows the text
        // for 1.0.
        controls.multiplier_texts[i] = hs::format_high_stakes_multiplier(multiplier.value_or(1.0));
    }
    // Without balance values the default step values are used, so the step buttons still get
    // labels.
    const hs::HighStakesBetSteps steps =
        tuning.tuning ? hs::get_high_stakes_bet_step_values_for_layer(*tuning.tuning, layer) : hs::HighStakesBetSteps{};
    // The order matters: the decided buttons are copied to the screen's step cells by index, with
    // the translated maximum last.
    controls.step_labels = {hs::format_high_stakes_step_button_label(steps.step_10),
                            hs::format_high_stakes_step_button_label(steps.step_100),
                            hs::format_high_stakes_step_button_label(steps.step_1000),
                            app_.tr("high_stakes_stake_step_max")};
    controls.can_increase = v.high_stakes_can_increase_stake;
    controls.spin_enabled = v.high_stakes_spin_enabled;
    controls.start_enabled = v.high_stakes_start_enabled;
    controls.custom_list_mode = config::is_custom_whitelist(app_.get_whitelist_mode());
    // Needs a value in each slot, whereas drawn below is content with one. A draw with a single
    // slot filled out of several therefore leaves slots_filled false but can still be checked for
    // content issues.
    controls.slots_filled =
        std::all_of(config::PREVIEW_SLOT_ORDER.begin(), config::PREVIEW_SLOT_ORDER.end(),
                    [&](std::string_view name) { return selection::preview_slot_has_value(package, name); });
    controls.spin_animating = v.high_stakes_spin_animation_active;
    controls.joker_panel_open = app_.tournament.joker_panel_active;
    controls.edit_mode = edit_.active();
    const bool drawn =
        std::any_of(config::PREVIEW_SLOT_ORDER.begin(), config::PREVIEW_SLOT_ORDER.end(),
                    [&](std::string_view name) { return selection::preview_slot_has_value(package, name); });
    // Asked only outside an edit: the row shows no warning then, and the check reads the content.
    controls.package_has_issues = !edit_.active() && drawn && !app_.get_selection_content_issues(package).empty();
    // Kept for the warning button's callback. A refresh that finds no issues, or runs during an
    // edit, leaves it alone, so it holds the last package that was found to have some.
    if (controls.package_has_issues) warning_package_ = package;
    // The developer row exists or not from the screen's making on.
    controls.dev_tools = screen_.cheat_button("reset") != nullptr;
    if (controls.dev_tools) {
        // Order and number both count: the developer view below reads the decided actions by
        // index, one for each of its cells.
        for (const hs::HighStakesCheatAction& action : hs::get_high_stakes_cheat_actions(layer))
            controls.cheat_actions.push_back({action.key, action.text});
    }
    // The input must be complete by this point. The stake, target, developer and action views, and
    // the exclusion marks on the slots, all read this one decision, which keeps them consistent
    // with each other.
    const ControlsDecision decided = decide_controls(controls);

    view::StakeView stake;
    for (std::size_t i = 0; i < stake.steps.size(); ++i) stake.steps[i] = button(decided.steps[i]);
    stake.stake_text = qtext(v.high_stakes_stake_value.get());
    stake.clear = button(decided.clear);
    screen_.set_stake_view(stake);

    view::TargetView target;
    // The index stands for a place in TARGET_KEYS, the order in which the labels and multipliers
    // were filled in above.
    for (std::size_t i = 0; i < target.cells.size(); ++i) {
        target.cells[i].button = button(decided.targets[i]);
        target.cells[i].multiplier = qtext(decided.multipliers[i]);
    }
    target.win_text = qtext(v.high_stakes_round_win_if.get());
    screen_.set_target_view(target);

    if (controls.dev_tools) {
        view::CheatView cheats;
        for (std::size_t i = 0; i < cheats.size(); ++i)
            cheats[i] = {qtext(decided.cheats[i].text), decided.cheats[i].enabled};
        screen_.set_cheat_view(cheats);
    }

    view::ActionsView actions;
    actions.edit_mode = decided.edit_row;
    actions.warning_shown = decided.warning_shown;
    actions.spin = button(decided.spin);
    actions.start = button(decided.start);
    screen_.set_actions_view(actions);

    // The preview slots.
    view::SlotsView cards;
    // These are the texts to show, which the hub keeps apart from the package. Whether a slot
    // counts as filled is still judged by the package.
    const ordered_json& shown = v.high_stakes_preview_display_values;
    for (std::size_t i = 0; i < config::PREVIEW_SLOT_ORDER.size(); ++i) {
        const std::string name(config::PREVIEW_SLOT_ORDER[i]);
        std::string display = text_of(shown, name);
        // A slot without a text of its own falls back to its translated name: a slot called X
        // would look up "high_stakes_slot_x".
        if (display.empty()) display = app_.tr("high_stakes_slot_" + values::to_lower(name));
        view::SlotView& card = cards.cards[i];
        // An unfilled slot gets an empty title, yet display still holds the fallback name, and the
        // picture lookup receives that.
        card.title = selection::preview_slot_has_value(package, name) ? qtext(display) : QString();
        // The reveal draws the spinning slots itself; a refresh meanwhile keeps its frames.
        if (!v.high_stakes_spin_animation_active) card.picture = pictures_.picture(name, package, display);
        card.exclusions_shown = decided.exclusions_shown;
    }
    // Blank for as long as the spin flag is up; the first refresh after it falls puts the comment
    // back.
    cards.comment =
        v.high_stakes_spin_animation_active ? QString() : qtext(app_.get_high_stakes_comment_display_text());
    screen_.set_slots_view(cards);

    // The last result, the history and the overlay.
    const std::array<std::string, 3> last = {v.high_stakes_last_finished.get(), v.high_stakes_last_target.get(),
                                             v.high_stakes_last_payout.get()};
    // The same three texts decide whether a last result is shown and fill its cells, so the two
    // cannot disagree.
    screen_.set_last_result_view({has_last_result(last), {qtext(last[0]), qtext(last[1]), qtext(last[2])}});
    view::HistoryView history;
    // Rows that are not an array give an empty history. The view is set all the same, so rows from
    // an earlier refresh do not stay on screen.
    if (v.high_stakes_history_rows.is_array()) {
        for (const ordered_json& row : v.high_stakes_history_rows) {
            history.rows.push_back({qtext(text_of(row, "finish")), qtext(text_of(row, "bet")),
                                    qtext(text_of(row, "delta")), values::is_truthy(values::member(row, "positive"))});
        }
    }
    screen_.set_history_view(history);
    screen_.set_overlay_view(
        {gold_overlay_shown(gold, v.high_stakes_gold_shell_playable), qtext(v.high_stakes_overlay_message)});
}

// The current context goes in with each mark, which lets the edit be matched against the layer and
// draw later. The refresh runs only when toggle returns true, and it is what brings the edit state
// into the controls through edit_.active().
void HighStakesPresenter::_on_exclusion_toggle(const std::string& slot_name, const std::string& flag, bool selected) {
    if (edit_.toggle(slot_name, flag, selected, edit_context())) refresh_state();
}

// Cancel doubles as the clean-up after a successful save. When the hub returns false the picks and
// marks stay, so the player can try again without marking everything anew.
void HighStakesPresenter::_on_edit_save() {
    if (app_.save_whitelist_edit_changes(edit_.picks())) _on_edit_cancel();
}

// The picks go first and the refresh comes last, because refresh_state reads edit_.active() to
// choose between the edit row and the normal one. The marks on the screen are separate from the
// picks and have to be cleared on their own.
void HighStakesPresenter::_on_edit_cancel() {
    edit_.clear();
    screen_.clear_exclusion_selection();
    refresh_state();
}

// These callbacks write the picture or title of one slot straight to the screen, without a full
// refresh. They capture this, so the returned operations must not be used after the presenter is
// gone.
state::PreviewSlotOperations HighStakesPresenter::slot_operations() {
    return preview_slot_operations(
        app_, {[this](const std::string& slot, const QPixmap& picture) { screen_.set_slot_picture(slot, picture); },
               [this](const std::string& slot, const QString& title) { screen_.set_slot_title(slot, title); }});
}

// Gives the hub's side a set of functions in place of the screen itself. As with the slot
// operations, each one captures this and is valid only while the presenter lives.
state::HighStakesScreenOperations HighStakesPresenter::screen_operations() {
    state::HighStakesScreenOperations operations;
    operations.show_layer_transition_cover = [this] { screen_.show_layer_transition_cover(); };
    operations.raise_layer_transition_cover = [this] {
        // The cover can be null, in which case raising it does nothing.
        if (QWidget* cover = screen_.layer_transition_cover()) cover->raise();
    };
    operations.hide_layer_transition_cover = [this] { screen_.hide_layer_transition_cover(); };
    operations.hide_gold_overlay = [this] { screen_.hide_gold_overlay(); };
    // repaint() paints at once, where update() would only queue a paint for the event loop, so the
    // screen is current before the caller goes on.
    operations.update_idletasks = [this] { screen_.repaint(); };
    return operations;
}

}  // namespace quelvar::app::high_stakes
