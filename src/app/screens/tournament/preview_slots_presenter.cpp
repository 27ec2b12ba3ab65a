/*
 * Turns the application's draw and joker state into one view per preview slot, and sends the
 * panel's clicks back to the application or into the pending exclusion edit. A refresh reads the
 * shared state once, derives each slot's card through the free functions of the rules, then
 * compares the draw with the one shown before to decide whether the pending edit survives. The
 * click handlers read the draw and joker state afresh instead of relying on the last refresh. The
 * pending edit lives in the shared view state, so the refresh and the toggle handler can both
 * change it.
 */
#include "app/screens/tournament/preview_slots_presenter.h"

#include <algorithm>

#include <QString>

#include "app/hub/quelvar_app.h"
#include "app/screens/shared/slot_pictures.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/selection/preview_lookup.h"
#include "services/selection/spin_rules.h"
#include "ui/screens/tournament/preview_panel.h"

namespace quelvar::app::tournament {

namespace preview_slots_presenter_detail {

using ordered_json = nlohmann::ordered_json;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Finds a slot's key in the draw from its display name; an unknown name gives an empty view, which
// the card click takes as a reason to do nothing.
std::string_view slot_key(std::string_view slot_name) {
    for (const auto& [name, key] : config::PREVIEW_SLOT_KEYS) {
        if (name == slot_name) return key;
    }
    return {};
}

// Anything but an object, such as null, becomes an empty object, so the lookups and the comparison
// with the last shown draw work on one form.
ordered_json shown_draw(const ordered_json& selection) {
    return selection.is_object() ? selection : ordered_json::object();
}

// Leaves available_jokers at 0: the refresh fills it in itself, and the card click passes a
// callback instead.
SlotJokerState joker_state(const QuelvarApp& app) {
    SlotJokerState state;
    state.spin_mode = app.tournament.spin_mode;
    state.awaiting_race_result = app.tournament.awaiting_race_result;
    state.spin_animation_active = app.tournament.spin_animation_active;
    state.joker_panel_active = app.tournament.joker_panel_active;
    state.remaining_spins = app.tournament.remaining_spins;
    return state;
}

// Committed and locked slots are two separate lists in the application's state, both searched by
// the slot's key and not by its display name.
SlotJokerFacts joker_facts(const QuelvarApp& app, const ordered_json& selection, std::string_view key) {
    return {slot_has_value(selection, key), selection::joker_list_holds(app.tournament.joker_committed_slots, key),
            selection::joker_list_holds(app.tournament.joker_locked_slots, key)};
}

}  // namespace preview_slots_presenter_detail

using namespace preview_slots_presenter_detail;

PreviewSlotsPresenter::PreviewSlotsPresenter(QuelvarApp& app, ui::tournament::PreviewPanel& panel,
                                             TournamentViewState& view)
    : app_(app), panel_(panel), view_(view), pictures_(app) {
    panel_.set_on_slot_click([this](const std::string& slot_name) { _on_slot_card_click(slot_name); });
    // The save button calls the application directly; the click on the card goes through a guard
    // first.
    panel_.set_on_save_click([this](const std::string& slot_name) { app_.toggle_save_slot(slot_name); });
    panel_.set_on_exclusion_toggle([this](const std::string& slot_name, const std::string& flag, bool selected) {
        _on_exclusion_toggle(slot_name, flag, selected);
    });
}

void PreviewSlotsPresenter::refresh() {
    const ordered_json selection = shown_draw(app_.tournament.current_selection);
    const ordered_json effective = effective_selection(selection);

    SlotJokerState joker = joker_state(app_);
    joker.available_jokers = app_.get_joker_available_count();

    ExclusionToggleState toggles;
    toggles.is_custom_mode = config::is_custom_whitelist(app_.get_whitelist_mode());
    toggles.slots_populated = exclusion_slots_populated(selection);
    toggles.coop_active = app_.coop.coop_mode_active;
    toggles.spin_animation_active = joker.spin_animation_active;
    toggles.awaiting_race_result = joker.awaiting_race_result;
    toggles.joker_panel_active = joker.joker_panel_active;

    // Filled slot by slot in the loop and read afterwards by edit_must_end, which looks slots up
    // by these same display names.
    std::map<std::string, bool> toggles_shown;
    for (const std::string_view name_view : config::PREVIEW_SLOT_ORDER) {
        const std::string name(name_view);
        const std::string_view key = slot_key(name);
        const std::string value = slot_value_text(selection, key);
        // An undrawn slot gets a translated placeholder keyed by its lower-cased name: a slot
        // called Abc would look up high_stakes_slot_abc. The placeholder goes to the picture only,
        // as the title stays empty.
        const std::string display = value.empty() ? app_.tr("high_stakes_slot_" + values::to_lower(name)) : value;
        const SlotJokerFacts facts = joker_facts(app_, selection, key);
        const SaveButtonStyle style = save_button_style(save_button_look(joker, facts));

        ui::tournament::PreviewSlotView slot;
        slot.title = value.empty() ? QString() : qtext(display);
        slot.picture = pictures_.picture(name, effective, display);
        slot.clickable = slot_card_clickable(joker, facts);
        // Filled by position, so the order must follow the members of the panel's save view. An
        // empty text key gives an empty label without a translation lookup.
        slot.save = {style.shown,
                     style.fills_row,
                     style.enabled,
                     style.fill,
                     style.hover,
                     style.text_colour,
                     style.text_key.empty() ? QString() : qtext(app_.tr(style.text_key)),
                     style.width,
                     style.height,
                     style.action_row_fill};
        slot.border_shown = slot_save_border_shown(facts);
        slot.exclusions_shown = exclusion_toggles_shown(toggles, facts.is_committed);
        toggles_shown[name] = slot.exclusions_shown;
        panel_.set_slot_view(name, slot);
    }

    // The stored commentary is left alone while the spin animation blanks the line, so it comes
    // back with the first refresh after the animation.
    const bool comment_visible = !joker.spin_animation_active;
    panel_.set_comment(comment_visible ? qtext(app_.tournament.gacha_comment_display.get()) : QString());

    // Marks made on a draw that is no longer shown, or on toggles no longer offered, would be
    // saved against content the player cannot see.
    const bool draw_changed = shown_selection_ && *shown_selection_ != selection;
    // Replaced after the comparison, on every refresh. Before the first one there is nothing to
    // compare with, so draw_changed is false then.
    shown_selection_ = selection;
    if (edit_must_end(view_.edit.edit_mode_active, view_.edit.active_edit_exclusions, toggles_shown, draw_changed)) {
        app_.log_event("Exclusion edit cancelled: its toggles are hidden or the draw changed");
        if (cancel_exclusion_edit(view_)) follow(view_.links.refresh_actions);
    }
}

// The placeholder and save button texts are looked up in refresh(), not here.
void PreviewSlotsPresenter::refresh_localization() {
    panel_.set_title(qtext(app_.tr("tournament_gacha_title")));
    panel_.refresh_localization();
}

// Both callbacks write to the panel without going through refresh(), so shown_selection_ stays as
// it was while the animation draws, and the next refresh sets titles and pictures again from the
// draw.
state::PreviewSlotOperations PreviewSlotsPresenter::slot_operations() {
    return preview_slot_operations(
        app_, {[this](const std::string& slot, const QPixmap& picture) { panel_.set_slot_picture(slot, picture); },
               [this](const std::string& slot, const QString& title) { panel_.set_slot_title(slot, title); }});
}

void PreviewSlotsPresenter::_on_slot_card_click(const std::string& slot_name) {
    const ordered_json selection = shown_draw(app_.tournament.current_selection);
    const std::string_view key = slot_key(slot_name);
    if (key.empty()) return;
    // With no joker left, a locked slot can still be clicked to release it, while an unlocked one
    // is refused.
    const bool allowed = slot_card_click_allowed(joker_state(app_), joker_facts(app_, selection, key),
                                                 [this] { return app_.get_joker_available_count(); });
    if (allowed) app_.toggle_save_slot(slot_name);
}

void PreviewSlotsPresenter::_on_exclusion_toggle(const std::string& slot_name, const std::string& flag,
                                                 bool selected) {
    if (apply_exclusion_toggle(view_.edit, slot_name, flag, selected)) follow(view_.links.refresh_actions);
}

void PreviewSlotsPresenter::clear_exclusion_selection() { panel_.clear_exclusion_selection(); }

}  // namespace quelvar::app::tournament
