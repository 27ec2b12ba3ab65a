// The hub's side of the profile panel and its editor: what the panel shows (avatar, nickname,
// channel, medal strip), and the editor's opening, choices, saving and closing. The widgets are
// ui/profile's; the decisions and the records are here.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/shell/crash_guard.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/profile/insignia.h"
#include "services/profile/local_profile.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/profile/profile_block.h"
#include "ui/profile/profile_edit_dialog.h"

namespace quelvar::app {
namespace {

namespace uip = ui::profile;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Reads a field as text, with the fallback standing in for a record that is no object and for a
// key that is absent, null or empty. So an "avatar_id" of "" with DEFAULT_AVATAR_ID as fallback
// yields the default id, while a text of spaces is not empty and comes back as it is; callers that
// care trim it themselves.
std::string text_at(const ordered_json& record, std::string_view key, std::string_view fallback = {}) {
    if (!record.is_object()) return std::string(fallback);
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::string(fallback);
    // A value that is not a string is turned into text instead of being refused, so a nickname
    // stored as a number still shows.
    std::string text = it->is_string() ? it->get<std::string>() : values::to_text(*it);
    return text.empty() ? std::string(fallback) : text;
}

using profile::MEDAL_ICONS;
using profile::MedalIcons;

// Builds one entry of the medal specs. render_profile_medal_strip reads these same three keys, and
// the tier text becomes the end of a translation key, so renaming any of them means changing both
// places.
ordered_json medal_entry(const MedalIcons& icons, bool gold) {
    ordered_json medal = ordered_json::object();
    medal["slot"] = std::string(icons.slot);
    medal["tier"] = gold ? "gold" : "silver";
    medal["icon_id"] = std::string(gold ? icons.gold : icons.silver);
    return medal;
}

std::string or_dash(const std::string& text) { return text.empty() ? std::string("-") : text; }

// A themed image at the UI scale for the main window's display.
QPixmap shown(const uip::ThemedImage& image) {
    // There may be no main window yet; the ratio is then 1.0 and the UI scale alone decides the
    // pixel size.
    const QWidget* window = ui::root_window();
    return image.pixmap(ui::theme::scale_state().ui_scale, window ? window->devicePixelRatioF() : 1.0);
}

}  // namespace

// ---------------------------------------------------------------- the panel

uip::ProfileBlock* QuelvarApp::build_profile_block(QWidget* parent) {
    auto* block = new uip::ProfileBlock(parent);
    block->set_on_open_editor([this] { run_guarded([this] { open_profile_edit_dialog(); }); });
    // The other panel methods find the block through this field and do nothing while it is null,
    // so a block not registered here would never be filled.
    profile.profile_block_frame = block;
    return block;
}

// Redraws the whole panel from the current record: picture, names, medals, then the views that
// share the picture. Saving, a channel sync and a finished icon decode all come through here, so
// it must stand being called repeatedly.
void QuelvarApp::update_profile_block() {
    if (defer_startup_refresh("update_profile_block")) return;
    uip::ProfileBlock* block = profile.profile_block_frame.data();
    if (!block) return;

    // The normalised record replaces the one in memory but is not written to the file here. The
    // reference below points at the live record, not at a copy, so a later step that replaced
    // data.local_profile would change what the rest of this method reads.
    data.local_profile = normalize_local_profile(data.local_profile);
    const ordered_json& current = data.local_profile;
    const std::string avatar_id = text_at(current, "avatar_id", config::DEFAULT_AVATAR_ID);
    // Three cases follow from these two values: no record means the shipped avatar, a record
    // without a file means the icon has yet to be downloaded, and a record with a file means it
    // can be decoded.
    const std::optional<ordered_json> icon_record = get_profile_youtube_avatar_record(current);
    const std::optional<std::string> icon_file =
        icon_record ? get_competition_record_youtube_avatar_path_if_cached(*icon_record) : std::nullopt;

    // This is the size before scaling. The icon is decoded for the scaled one: at UI scale 1.25
    // and a device ratio of 2, its side is 2.5 times AVATAR_SIZE, rounded to whole pixels and at
    // least 1.
    const QSize avatar_size(uip::AVATAR_SIZE, uip::AVATAR_SIZE);
    // The cached icon shows once it is decoded; until then the avatar does, and the decoding's end
    // redraws the panel.
    const std::optional<ShownChannelIcon> icon =
        icon_file ? get_shown_channel_icon(*icon_file, profile_avatar_side_pixels()) : std::nullopt;
    // finish_channel_icon_decode compares the decoded paths with this one and redraws the panel on
    // a match. It is emptied once the icon shows or none is expected, so icons decoded for other
    // views cause no redraw here. A failed decode is not announced as arrived, and the avatar
    // stays.
    profile.channel_icon_awaited = icon_file && !icon ? *icon_file : std::string();
    if (icon) {
        profile.profile_avatar_ctk_image = shown({_round_ctk_source(icon->image, avatar_size, 6), avatar_size});
    } else {
        // Same size and corner radius as the icon above, so the panel keeps its shape when the
        // icon takes over.
        profile.profile_avatar_ctk_image = shown(load_avatar_ctk_image(avatar_id, avatar_size, 6));
        // The finished download redraws the panel with the icon.
        if (icon_record && !icon_file) queue_youtube_avatar_downloads_for_records(ordered_json::array({*icon_record}));
    }
    // The academy's track shows what the panel shows. An absent record or file here means none,
    // not "look it up again".
    const ordered_json record_or_none = icon_record.value_or(ordered_json::object());
    // The file is named only when its decoded picture is really shown. While decoding is pending
    // the text is empty, which makes the photo and the cache id below both fall back to the
    // shipped avatar.
    const std::string shown_file = icon ? *icon_file : std::string();
    academy.academy_progress_avatar_photo = icon ? QPixmap::fromImage(icon->image)
                                                 : load_profile_avatar_photo(current, record_or_none, shown_file, 1);
    // The id must describe the very picture stored above. It reads "youtube_icon:channel:key" with
    // a shown file and "local_avatar:id" without one, so it changes when the icon replaces the
    // avatar.
    academy.academy_progress_avatar_id = get_profile_avatar_cache_id(current, record_or_none, shown_file);

    block->set_avatar(profile.profile_avatar_ctk_image);
    block->set_nickname(q(text_at(current, "local_nickname", config::DEFAULT_PLAYER_NAME)));
    block->set_channel_title(q(text_at(current, "youtube_channel_title")));
    render_profile_medal_strip();

    // Both hooks may be unset. They run last because the academy photo and its id must already be
    // the new ones when its canvas is redrawn.
    if (profile.refresh_visible_academy_progress_canvas) profile.refresh_visible_academy_progress_canvas();
    if (profile.refresh_visible_competition_leaderboard) profile.refresh_visible_competition_leaderboard();
}

// Lists the medals held, at most one per slot and gold before silver. A slot with neither gets no
// entry, and the strip draws it as locked. For example, academy tier 2 without academy gold gives
// a silver entry, tier 1 gives none.
ordered_json QuelvarApp::get_profile_medal_specs() {
    const std::int64_t academy_tier = get_profile_academy_graduation_tier();
    const bool academy_gold = has_profile_academy_gold();
    const bool high_stakes_gold = get_profile_high_stakes_gold_unlocked();
    const ordered_json achievements = get_current_achievements_progress();
    // The key is checked first because indexing a const JSON object with a missing key is
    // undefined behaviour. Without rewards, the normalising call below receives null.
    const ordered_json rewards =
        achievements.is_object() && achievements.contains("rewards") ? achievements["rewards"] : ordered_json(nullptr);
    const bool achievements_gold =
        values::is_truthy(get_normalized_achievements_rewards_progress(rewards).value("gold_insignia_unlocked", false));
    const bool knockout_gold = get_profile_knockout_gold_unlocked();

    // A slot's silver is asked for only when its gold does not hold.
    const std::array<std::pair<bool, std::function<bool()>>, 4> rules = {{
        {academy_gold, [academy_tier] { return academy_tier >= 2; }},
        {high_stakes_gold, [this] { return get_profile_high_stakes_silver_unlocked(); }},
        {knockout_gold, [this] { return get_profile_knockout_silver_unlocked(); }},
        {achievements_gold, [this] { return get_profile_achievements_silver_unlocked(); }},
    }};
    ordered_json specs = ordered_json::array();
    // Rules and icons are paired by position alone, so MEDAL_ICONS must keep the order academy,
    // high stakes, knockout, achievements and must not outgrow the four rules.
    for (std::size_t i = 0; i < MEDAL_ICONS.size(); ++i) {
        if (rules[i].first) {
            specs.push_back(medal_entry(MEDAL_ICONS[i], true));
        } else if (rules[i].second()) {
            specs.push_back(medal_entry(MEDAL_ICONS[i], false));
        }
    }
    return specs;
}

// Walks over the slots of MEDAL_ICONS rather than the medals held, so each slot is set anew and a
// medal no longer held goes back to its empty picture.
void QuelvarApp::render_profile_medal_strip() {
    uip::ProfileBlock* block = profile.profile_block_frame.data();
    if (!block) return;
    std::map<std::string, ordered_json> by_slot;
    // Keys are trimmed and lower-cased here, but the search below uses the slot as the table
    // spells it. A slot written with capitals in MEDAL_ICONS would therefore always appear locked.
    for (const ordered_json& medal : get_profile_medal_specs())
        by_slot[values::trim_lower(text_at(medal, "slot"))] = medal;

    ++profile.medal_strip_renders;
    profile.profile_medal_images.clear();
    for (const MedalIcons& icons : MEDAL_ICONS) {
        const std::string slot(icons.slot);
        std::string icon_id(icons.empty);
        std::string tier = "locked";
        if (const auto found = by_slot.find(slot); found != by_slot.end()) {
            icon_id = values::trim_lower(text_at(found->second, "icon_id"));
            tier = values::trim_lower(text_at(found->second, "tier", "locked"));
        }
        const QPixmap image = shown(load_insignia_ctk_image(icon_id, QSize(uip::MEDAL_SIZE, uip::MEDAL_SIZE)));
        // Null pictures are left out, so a position in this list does not reliably tell the slot.
        if (!image.isNull()) profile.profile_medal_images.push_back(image);
        // The key is made of slot and tier, ending in "_gold", "_silver" or "_locked"; a new slot
        // needs a translation for each of the three.
        block->set_medal(slot, image, q(tr("insignia_tooltip_" + slot + "_" + tier)));
    }
}

// ---------------------------------------------------------------- the editor

void QuelvarApp::open_profile_edit_dialog() {
    // While any of the three spins is running the click is dropped, without even its sound.
    if (tournament.spin_animation_active || high_stakes.high_stakes_spin_animation_active ||
        knockout.knockout_spin_animation_active)
        return;
    ui::play_app_sound(ui::BUTTON_CLICK_SOUND, ui::sound_alias::BTN_CLICK);
    // There is one editor at a time: a second request brings the open one forward and leaves its
    // unsaved entries alone.
    if (QWidget* open = profile.profile_edit_dialog.data()) {
        open->raise();
        open->activateWindow();
        open->setFocus(Qt::OtherFocusReason);
        return;
    }

    // A normalised copy fills the editor, so opening and cancelling leave the profile as it was.
    const ordered_json opened = normalize_local_profile(data.local_profile);
    const uip::ProfileEditTexts texts{q(tr("profile_edit_title")), q(tr("profile_local_nickname")),
                                      q(tr("profile_avatar_label")), q(tr("profile_edit_save")), q(tr("btn_cancel"))};
    auto* dialog = new uip::ProfileEditDialog(threads.root.data(), texts,
                                              q(text_at(opened, "local_nickname", config::DEFAULT_PLAYER_NAME)));
    profile.profile_edit_dialog = dialog;

    // Two separate questions: a stored channel id decides whether the icon option is offered, and
    // availability decides whether it can be chosen. An option that is offered but not yet
    // available answers a click with the pending message.
    const bool has_competition_user = !values::trim(text_at(opened, "youtube_channel_id")).empty();
    const bool youtube_icon_usable = is_youtube_icon_avatar_available();
    const std::string current_source = values::trim_lower(text_at(opened, "leaderboard_avatar_source", "local_avatar"));
    const std::string opened_avatar = text_at(opened, "avatar_id", config::DEFAULT_AVATAR_ID);
    const std::string initial = current_source == "youtube_icon" && youtube_icon_usable
                                    ? std::string(uip::YOUTUBE_ICON_OPTION_ID)
                                    : opened_avatar;
    // Holds the choice until it is saved; clicking through avatars changes this value and not the
    // profile.
    profile.profile_edit_avatar_var = std::make_shared<Observable<std::string>>(initial);
    profile.profile_avatar_option_images.clear();
    profile.profile_avatar_option_buttons.clear();

    const QSize option_size(uip::OPTION_IMAGE_SIZE, uip::OPTION_IMAGE_SIZE);
    const std::string slot_id(config::YOUTUBE_ICON_SLOT_ID);
    std::optional<std::string> icon_file;
    if (youtube_icon_usable) {
        // The record is asked for as if the icon were already selected, so the option can show it
        // to a player who currently uses a shipped avatar. The change is made on a copy.
        ordered_json as_icon = opened;
        as_icon["leaderboard_avatar_source"] = "youtube_icon";
        if (const auto record = get_profile_youtube_avatar_record(as_icon))
            icon_file = get_competition_record_youtube_avatar_path_if_cached(*record);
    }
    // Loaded whether or not the option is offered; the panel's decoding of the icon serves when it
    // is at hand.
    const std::optional<ShownChannelIcon> decoded_icon =
        icon_file ? get_shown_channel_icon(*icon_file, profile_avatar_side_pixels()) : std::nullopt;
    const QPixmap icon_image = shown(decoded_icon ? uip::ThemedImage{decoded_icon->image, option_size}
                                     : icon_file  ? load_ctk_image_file(*icon_file, slot_id, option_size)
                                                  : load_avatar_ctk_image(slot_id, option_size));

    const auto add_option = [this, dialog](const std::string& id, const QPixmap& image) {
        profile.profile_avatar_option_images[id] = image;
        profile.profile_avatar_option_buttons[id] = dialog->add_option(id, image);
    };
    if (has_competition_user) add_option(std::string(uip::YOUTUBE_ICON_OPTION_ID), icon_image);
    for (const std::string& id : get_profile_avatar_ids())
        add_option(id, shown(load_avatar_ctk_image(id, option_size)));
    // Comes after the options are added, so that the initial choice has a button to mark.
    dialog->highlight(initial);

    dialog->set_on_option([this](const std::string& id) { run_guarded([this, id] { select_profile_avatar(id); }); });
    // The avatar is captured as it was at opening. Someone who opens with avatar A, clicks B and
    // then the channel icon saves A behind the icon, not B.
    dialog->set_on_save(
        [this, opened_avatar] { run_guarded([this, opened_avatar] { save_profile_changes(opened_avatar); }); });
    dialog->set_on_close([this] { run_guarded([this] { close_profile_edit_dialog(); }); });
    dialog->schedule_placement(threads.root.data());
}

void QuelvarApp::select_profile_avatar(const std::string& slot_key) {
    auto* dialog = dynamic_cast<uip::ProfileEditDialog*>(profile.profile_edit_dialog.data());
    if (!dialog || !profile.profile_edit_avatar_var) return;
    // Asked again at each click, since a download may finish while the editor is open. On refusal
    // the earlier choice and its highlight both stay.
    if (slot_key == uip::YOUTUBE_ICON_OPTION_ID && !is_youtube_icon_avatar_available()) {
        ui::showinfo(tr("profile_edit_title"), tr("competition_avatar_youtube_pending"), dialog);
        return;
    }
    profile.profile_edit_avatar_var->set(slot_key);
    dialog->highlight(slot_key);
}

void QuelvarApp::save_profile_changes(const std::string& opened_avatar_id) {
    auto* dialog = dynamic_cast<uip::ProfileEditDialog*>(profile.profile_edit_dialog.data());
    if (!dialog) return;
    const std::optional<std::string> new_nickname =
        profile::validate_nickname_entry(dialog->nickname_text().toStdString());
    // Checked before anything is changed: a refused nickname leaves the profile untouched and the
    // editor open for another try.
    if (!new_nickname) {
        ui::showwarning(tr("msgbox_nickname_title"), tr("msgbox_enter_nickname"), dialog);
        return;
    }

    // The old names must be read before the record is overwritten; the nickname sync needs them to
    // recognise which stored names were the profile's own.
    const ordered_json previous = normalize_local_profile(data.local_profile);
    const std::string previous_nickname = text_at(previous, "local_nickname", config::DEFAULT_PLAYER_NAME);
    const std::string previous_channel_title = text_at(previous, "youtube_channel_title");

    // Keyed assignment below throws on JSON that is neither an object nor null, so anything but an
    // object is first replaced by the normalised record.
    if (!data.local_profile.is_object()) data.local_profile = previous;
    data.local_profile["local_nickname"] = *new_nickname;
    const std::string selected = profile.profile_edit_avatar_var ? profile.profile_edit_avatar_var->get() : "";
    if (selected == uip::YOUTUBE_ICON_OPTION_ID) {
        // The shipped avatar stays stored behind the channel icon.
        data.local_profile["avatar_id"] =
            opened_avatar_id.empty() ? std::string(config::DEFAULT_AVATAR_ID) : opened_avatar_id;
        data.local_profile["leaderboard_avatar_source"] = "youtube_icon";
    } else {
        data.local_profile["avatar_id"] = selected.empty() ? std::string(config::DEFAULT_AVATAR_ID) : selected;
        data.local_profile["leaderboard_avatar_source"] = "local_avatar";
    }
    log_event(
        "Profile save: public avatar selection previous_channel=" + or_dash(text_at(previous, "youtube_channel_id")) +
        " previous_avatar=" + or_dash(text_at(previous, "avatar_id")) +
        " previous_source=" + or_dash(text_at(previous, "leaderboard_avatar_source")) +
        " next_avatar=" + or_dash(text_at(data.local_profile, "avatar_id")) +
        " next_source=" + or_dash(text_at(data.local_profile, "leaderboard_avatar_source")));

    save_local_profile();
    // Needs the new nickname already in data.local_profile, because it reads it from there. It
    // changes tournament data in memory without writing it, which is why save_tournament has to
    // come later.
    sync_local_nickname_to_presets(previous_nickname, previous_channel_title);
    update_profile_block();
    save_tournament();
    close_profile_edit_dialog();
}

// Ends the editor for both saving and cancelling. With no dialog open it just clears the leftover
// state.
void QuelvarApp::close_profile_edit_dialog() {
    if (QWidget* dialog = profile.profile_edit_dialog.data()) {
        dialog->hide();
        // This can run inside one of the dialog's own callbacks. Deleting it at once would destroy
        // the object, and the captured values in use, while that callback is still on the stack.
        dialog->deleteLater();
    }
    // The hidden dialog exists until the event loop deletes it. Clearing the pointer now makes the
    // next opening build a new editor instead of raising the hidden one.
    profile.profile_edit_dialog = nullptr;
    profile.profile_edit_avatar_var.reset();
    profile.profile_avatar_option_images.clear();
    profile.profile_avatar_option_buttons.clear();
}

}  // namespace quelvar::app
