// The competition's result and the record sent for it, from the hub's own state.
#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "services/competition/submission_payload.h"

namespace quelvar::app {

// Reads the whitelist mode, the completed tournament and the minimum score from the hub on each
// call and stores nothing, so the result and the record built from it follow the hub's present
// state.
ordered_json CompetitionModeMixin::get_active_competition_result() const {
    const QuelvarApp& app = self();
    return competition::get_active_competition_result(app.get_whitelist_mode(),
                                                      app.get_current_competition_completed_tournament(),
                                                      app.get_competition_min_score());
}

ordered_json CompetitionModeMixin::get_competition_payload() const {
    const QuelvarApp& app = self();
    const ordered_json result = get_active_competition_result();
    // Having no result makes the payload null as well; submit_competition_result tests the result
    // first, so a null payload left there is shown as a missing video.
    if (result.is_null()) return nullptr;
    const std::string generated_at =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    return competition::build_competition_payload(result, app.competition.competition_video_url.get(),
                                                  app.get_public_leaderboard_avatar_metadata(), generated_at);
}

}  // namespace quelvar::app
