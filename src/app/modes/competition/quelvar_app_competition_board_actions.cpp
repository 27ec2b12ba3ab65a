// What the leaderboard table offers on the hub: its redraw and status line, what a row shows of
// its channel, the watch link, and the moderation texts (the report itself is in _report.cpp).
#include <exception>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "platform/url_opener.h"
#include "services/competition/channel_profiles.h"
#include "services/competition/moderation_texts.h"

namespace quelvar::app {
namespace quelvar_app_competition_board_actions {

// The returned callable keeps a reference to the hub, not a copy, so it must not outlive it. The
// callers here build one for a single call and pass it as a temporary.
competition::Translate translator(const QuelvarApp& app) {
    return [&app](std::string_view key, const std::map<std::string, std::string>& fields) { return app.tr(key, fields); };
}

}  // namespace quelvar_app_competition_board_actions

namespace board_actions = quelvar_app_competition_board_actions;

// ---------------------------------------------------------------- the table and its status line

void CompetitionModeMixin::update_competition_leaderboard_table() {
    QuelvarApp& app = self();
    // Emptied before the redraw, so no action kept for the previous rows is left when the refresh
    // hook runs.
    app.competition.competition_row_actions.clear();
    update_competition_leaderboard_status_for_current_view();
    // The hook may be unset. The row actions are then still cleared and the status line still
    // updated, and only the redraw is skipped.
    const auto& refresh = app.mode_screens.refresh_custom_tk_competition_frame;
    if (refresh) refresh("leaderboard", false);
}

void CompetitionModeMixin::update_competition_leaderboard_status_for_current_view() {
    state::Competition& c = self().competition;
    // The line is chosen from three inputs: how many records are visible, the last error key and
    // the current view.
    const competition::LeaderboardViewStatus status = competition::leaderboard_status_for_view(
        get_visible_competition_records().size(), c.competition_leaderboard_last_error_key,
        c.competition_leaderboard_view);
    // The status was worked out above from the old error key, so clearing the key here does not
    // change the line shown next.
    if (status.clear_last_error) clear_competition_leaderboard_last_error();
    update_competition_leaderboard_status(status.key, status.fields);
}

// ---------------------------------------------------------------- what a row shows of its channel

ordered_json CompetitionModeMixin::normalize_competition_channel_profile_rows(const ordered_json& rows) const {
    return competition::normalize_competition_channel_profile_rows(rows);
}

// Both arguments are read-only and the merged records come back as a new value, so a caller has to
// store the result.
ordered_json CompetitionModeMixin::merge_competition_channel_profiles_into_records(
    const ordered_json& records, const ordered_json& profiles_by_channel) const {
    return competition::merge_competition_channel_profiles_into_records(records, profiles_by_channel);
}

std::string CompetitionModeMixin::get_competition_record_display_name(const ordered_json& record) const {
    return competition::get_record_display_name(record);
}

std::string CompetitionModeMixin::get_competition_record_avatar_id(const ordered_json& record) const {
    const QuelvarApp& app = self();
    // Held in a named local because the avatar reference below may point into it. The profile is
    // normalized afresh on each call.
    const ordered_json profile = app.normalize_local_profile();
    const ordered_json& avatar = values::member(profile, "avatar_id");
    // The type is tested first because get<std::string>() throws on a value that is not a string.
    // An avatar_id of "a1" is passed on as it is, while null or the number 7 becomes an empty
    // string.
    return competition::get_competition_record_avatar_id(record, app.get_profile_avatar_ids(),
                                                         avatar.is_string() ? avatar.get<std::string>() : "");
}

// ---------------------------------------------------------------- row actions

void CompetitionModeMixin::open_competition_watch_url(const ordered_json& video_url) {
    QuelvarApp& app = self();
    // A row without an address, such as null or an empty string, ends here without a log line.
    if (!values::is_truthy(video_url)) return;
    // A row's address is the backend's text: only the video site's own watch page is opened.
    const std::optional<std::string> address = competition::competition_watch_address(video_url);
    // The log gets the value as it came, turned to text because the JSON need not be a string.
    if (!address) {
        app.log_event("Failed to open competition video URL: not a video address: " + values::to_text(video_url));
        return;
    }
    // Opening can fail in two ways, a false return or an exception. Both end as a log line, so a
    // standard exception does not reach the caller.
    try {
        if (!platform::open_url(*address)) app.log_event("Failed to open competition video URL: the desktop refused " + *address);
    } catch (const std::exception& error) {
        app.log_event(std::string("Failed to open competition video URL: ") + error.what());
    }
}

// ---------------------------------------------------------------- moderation texts

std::string CompetitionModeMixin::get_competition_reason_display(const ordered_json& reason) const {
    return competition::get_competition_reason_display(board_actions::translator(self()), reason);
}

// The pairs hold their own strings, so a list already handed out does not follow a later change in
// what tr returns; call again for new texts.
std::vector<std::pair<std::string, std::string>> CompetitionModeMixin::get_competition_report_reason_options() const {
    return competition::get_competition_report_reason_options(board_actions::translator(self()));
}

std::vector<std::pair<std::string, std::string>> CompetitionModeMixin::get_competition_report_stage_options() const {
    return competition::get_competition_report_stage_options(board_actions::translator(self()));
}

}  // namespace quelvar::app
