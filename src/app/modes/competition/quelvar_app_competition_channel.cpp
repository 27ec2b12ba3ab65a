// The player's primary competition channel: kept, shown as the competition user, and forgotten
// together with everything tracked for it.
#include <QLabel>
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/notified_state.h"
#include "services/competition/submit_access.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {
namespace quelvar_app_competition_channel {

void refresh_section(QuelvarApp& app, std::string_view scope) {
    // Nothing while no competition screen exists.
    if (app.mode_screens.refresh_custom_tk_competition_frame) app.mode_screens.refresh_custom_tk_competition_frame(scope, false);
}

// Prefers the title and falls back to the id. The reset asks for the name only after it has found
// an id, so its question does not end up with an empty name.
std::string channel_name(const std::pair<std::string, std::string>& channel) {
    return channel.second.empty() ? channel.first : channel.second;
}

}  // namespace quelvar_app_competition_channel

namespace channel_here = quelvar_app_competition_channel;

// Stores the new channel, tells the academy about the change and refreshes what shows the user.
// Two empty texts forget the channel, which is how the reset uses it. Id and title are emptied
// independently of each other.
void CompetitionModeMixin::set_primary_competition_channel(const std::string& channel_id,
                                                           const std::string& channel_title) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    // The old values are copied before the fields are overwritten, because the academy handler
    // takes the old and the new pair. Moving these lines below the assignments would make both
    // pairs equal.
    const ordered_json previous_id = c.primary_competition_channel_id ? ordered_json(*c.primary_competition_channel_id) : nullptr;
    const ordered_json previous_title =
        c.primary_competition_channel_title ? ordered_json(*c.primary_competition_channel_title) : nullptr;
    c.primary_competition_channel_id =
        channel_id.empty() ? std::nullopt : std::optional<std::string>(channel_id);
    c.primary_competition_channel_title =
        channel_title.empty() ? std::nullopt : std::optional<std::string>(channel_title);
    const ordered_json next_id = channel_id.empty() ? ordered_json(nullptr) : ordered_json(channel_id);
    const ordered_json next_title = channel_title.empty() ? ordered_json(nullptr) : ordered_json(channel_title);
    // Called once the state already holds the new channel, with null standing for an absent id or
    // title on either side.
    app.handle_academy_competition_channel_change(previous_id, previous_title, next_id, next_title);
    update_competition_user_display();
    // Skipped when the channel is being forgotten, as there is then no channel whose accepted
    // results could count.
    if (!channel_id.empty()) app.update_achievement_competition_accepted_results();
}

// The id decides whether there is a channel: a stored title without an id reads as none. Callers
// therefore get either two empty texts or an id whose title may still be empty, and testing the
// first is enough.
std::pair<std::string, std::string> CompetitionModeMixin::get_primary_competition_channel() const {
    const state::Competition& c = self().competition;
    const std::string id = c.primary_competition_channel_id.value_or("");
    if (id.empty()) return {};
    return {id, c.primary_competition_channel_title.value_or("")};
}

void CompetitionModeMixin::update_competition_user_display() {
    QuelvarApp& app = self();
    const auto [id, title] = get_primary_competition_channel();
    const competition::CompetitionUserText line = competition::competition_user_text(id, title);
    const std::string text = app.tr(line.key, {{"channel", line.channel}});
    // Set before the refreshes below, since the tab bar shows this line and would otherwise be
    // redrawn with the previous one.
    app.competition.competition_user_display.set(text);
    app.sync_local_profile_channel(id, title);
    // The tab bar's competition zone shows the line and offers the reset only with a channel.
    app.refresh_mode_tab_bar();
    channel_here::refresh_section(app, "user");
}

void CompetitionModeMixin::update_competition_submission_status() {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    // "Sent; it waits for review" holds only while it waits: once the moderators have decided,
    // the line goes and the submission's own status says what became of it.
    if (c.competition_status_last.key == "competition_status_sent" && !c.competition_status_main.get().empty()) {
        const ordered_json status = competition::get_effective_submission_status(get_competition_submission_record_for_mode());
        // The status is compared trimmed and in lower case, so " Pending " still counts as
        // waiting. A status that is not text becomes empty, which differs from "pending", and so
        // the line is cleared then too.
        if (values::trim_lower(status.is_string() ? status.get<std::string>() : std::string()) != "pending") {
            update_competition_status();
            return;  // the write refreshed the section
        }
    }
    channel_here::refresh_section(app, "submission");
}

// Works in a fixed order: confirm, clear the tracked submissions, drop the channel, clear the
// competition state, then refresh the screens and save. Without a channel, or when the question is
// declined, it returns before anything has changed.
void CompetitionModeMixin::reset_primary_competition_channel() {
    QuelvarApp& app = self();
    QWidget* parent = app.threads.root.data();
    const std::pair<std::string, std::string> channel = get_primary_competition_channel();
    if (channel.first.empty()) {
        ui::showinfo(app.tr("competition_title"), app.tr("competition_reset_channel_none"), parent);
        return;
    }
    // The title is the video site's: it must not open a run of the box's markup.
    const std::string question = app.tr("competition_reset_channel_confirm",
                                        {{"channel", ui::markup::escape_markup(channel_here::channel_name(channel))}});
    if (!ui::askyesno(app.tr("competition_title"), question, parent)) return;

    // Goes over the known presets rather than the stored ones, so a preset with nothing stored
    // also ends up with a normalised record.
    for (const std::string_view preset : config::PRESET_IDS) {
        const std::string key(preset);
        // The contains test matters because operator[] on a mutable JSON object inserts a null for
        // a missing key. The value is copied, so the record can be rebuilt and assigned back
        // below.
        const ordered_json stored = app.progress.preset_progress.is_object() && app.progress.preset_progress.contains(key)
                                        ? app.progress.preset_progress[key]
                                        : ordered_json::object();
        ordered_json record = app.get_normalized_preset_progress(stored);
        // Only the competition fields are emptied; the rest of the normalised preset record is
        // kept.
        record["last_competition_submission"] = nullptr;
        record["last_competition_notified_state"] = nullptr;
        record["last_competition_submissions_by_mode"] = ordered_json::object();
        app.progress.preset_progress[key] = std::move(record);
    }
    app.progress.last_competition_submission = nullptr;
    // Comes after the tracked submissions are cleared, so the handlers and displays it triggers no
    // longer find them in the preset records.
    set_primary_competition_channel({}, {});
    app.refresh_high_stakes_shell_state();

    state::Competition& c = app.competition;
    // Each field gets the empty value of its own kind: objects for maps, arrays for lists, null
    // for the ban state. The history is emptied for every channel stored in it, not just the one
    // being reset.
    c.competition_notified_submissions = ordered_json::object();
    c.competition_notified_strike_ids = ordered_json::array();
    c.competition_notified_ban_state = nullptr;
    c.competition_hidden_submissions = ordered_json::array();
    c.competition_restore_requests_by_submission = ordered_json::object();
    c.competition_submission_history = ordered_json::object();
    c.competition_leaderboard_cache->clear();

    // These refreshes and the save follow all the clearing, so they work from the emptied state;
    // running them earlier would show or store what is about to be forgotten.
    update_competition_submission_status();
    update_competition_history_button();
    app.update_profile_block();
    app.save_tournament();
    ui::showinfo(app.tr("competition_title"), app.tr("competition_reset_channel_done"), parent);
}

}  // namespace quelvar::app
