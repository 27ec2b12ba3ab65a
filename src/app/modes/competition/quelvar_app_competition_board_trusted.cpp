// The player's trusted channels on the hub (the "trusted_channels.json" file, written through the
// atomic writer) and the rows each leaderboard view shows, with the trusted mark of a row.
#include <memory>

#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/competition/leaderboard_rows.h"
#include "services/competition/state_normalizers.h"
#include "services/profile/channel_icon.h"
#include "services/progress/career.h"
#include "services/progress/storage.h"

namespace quelvar::app {

// Each path assigns competition_trusted_channels, so a reload replaces whatever was in memory. A
// missing file is an ordinary state and gives an empty object without a log line; an unreadable
// one is logged, set aside and then also gives an empty object; a readable one passes through the
// normaliser first.
void CompetitionModeMixin::load_trusted_channels() {
    QuelvarApp& app = self();
    const std::filesystem::path path = app.cfg().get_trusted_channels_file_path();
    std::error_code missing;
    // The overload with an error code does not throw, and a path that cannot be examined is
    // treated like a missing file.
    if (!std::filesystem::exists(path, missing)) {
        app.competition.competition_trusted_channels = ordered_json::object();
        return;
    }
    const progress::JsonFileRead read = progress::read_json_file(path);
    if (!read.ok()) {
        app.log_event("Failed to load trusted channels: " + read.error.value_or(""));
        // Set aside, so that the next toggle cannot write over what the player may still recover.
        progress::quarantine_progress_file(path, [&app](const std::string& line) { app.log_event(line); });
        app.competition.competition_trusted_channels = ordered_json::object();
        return;
    }
    // A read that succeeded without data hands a null to the normaliser instead of dereferencing
    // an empty optional.
    app.competition.competition_trusted_channels =
        get_normalized_competition_trusted_channels(read.data.value_or(ordered_json()));
}

ordered_json CompetitionModeMixin::get_normalized_competition_trusted_channels(const ordered_json& data) const {
    return competition::get_normalized_trusted_channels(data);
}

// Writes the map as it stands in memory and answers whether the write succeeded. A failure is
// logged here and leaves the memory untouched, so callers need not report it again.
bool CompetitionModeMixin::save_trusted_channels() {
    QuelvarApp& app = self();
    const std::filesystem::path path = app.cfg().get_trusted_channels_file_path();
    std::error_code folder_error;
    // The error code keeps a failed creation from throwing; only the write below decides the
    // result.
    std::filesystem::create_directories(path.parent_path(), folder_error);
    const files::WriteOutcome written = progress::write_json_file(
        path, competition::trusted_channels_document(app.competition.competition_trusted_channels), 2);
    if (!written) app.log_event("Failed to save trusted channels: " + written.error);
    return written.ok;
}

bool CompetitionModeMixin::is_competition_channel_trusted(const ordered_json& channel_id) const {
    // This test has to come first, because get_ref to a string throws on a JSON value of another
    // type.
    if (!channel_id.is_string()) return false;
    return competition::is_competition_channel_trusted(self().competition.competition_trusted_channels,
                                                       channel_id.get_ref<const std::string&>());
}

// Changes the map in memory, then saves the whole of it. Nothing is written when the id is null or
// turns into empty text.
void CompetitionModeMixin::set_competition_channel_trusted(const ordered_json& channel_id,
                                                           const ordered_json& channel_title, bool trusted) {
    QuelvarApp& app = self();
    const std::string id = channel_id.is_null() ? std::string() : values::to_text(channel_id);
    if (id.empty()) return;
    const std::string title = channel_title.is_null() ? std::string() : values::to_text(channel_title);
    // Local time to the second, with no zone offset in the text.
    const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    app.competition.competition_trusted_channels = competition::set_competition_channel_trusted(
        app.competition.competition_trusted_channels, id, title, trusted, now);
    // The result is dropped because the save logs its own failure, and the toggle holds in memory
    // either way.
    std::ignore = save_trusted_channels();
}

// Gathers the inputs for the row selection. Only the "trusted" view needs the player's own
// channel, tracked submission and avatar, so the other views skip those lookups and leave the
// fields at their defaults.
ordered_json CompetitionModeMixin::get_visible_competition_records() const {
    const QuelvarApp& app = self();
    const state::Competition& c = app.competition;
    competition::VisibleRecordsInput in;
    in.view = c.competition_leaderboard_view;
    in.public_records = c.competition_public_records;
    in.trusted_channels = c.competition_trusted_channels;
    if (in.view == "trusted") {
        std::tie(in.own_channel_id, in.own_channel_title) = get_known_competition_channel();
        in.preset_id = QuelvarApp::get_competition_preset_id();
        in.spin_mode = c.competition_spin_mode;
        // Uses the mode and preset filled in just above, so those two assignments must stay before
        // it.
        in.tracked_submission = get_competition_submission_record_for_mode(in.spin_mode, in.preset_id);
        in.public_avatar = app.get_public_leaderboard_avatar_metadata();
    }
    return competition::get_visible_competition_records(in);
}

// Builds a whole marker for one record. Code that goes over many rows should take
// get_competition_trusted_marker once and call that for each row.
std::string CompetitionModeMixin::get_competition_trusted_mark(const ordered_json& record) const {
    return get_competition_trusted_marker()(record);
}

// The returned callable keeps its own channel id and shares the gathered ids through a shared_ptr,
// so copying it does not gather them again. The own channel is fixed when the marker is made:
// after a channel change a new marker is needed.
TrustedMarker CompetitionModeMixin::get_competition_trusted_marker() const {
    // The own channel comes from the tracked submission, which is read through the whole preset
    // record normalised, and the trusted channels are gathered: once per pass, not once per row
    // of a board.
    return [own = get_known_competition_channel().first,
            trusted = std::make_shared<const competition::TrustedChannelIds>(
                self().competition.competition_trusted_channels)](const ordered_json& record) {
        return competition::get_competition_trusted_mark(record, own, *trusted);
    };
}

}  // namespace quelvar::app
