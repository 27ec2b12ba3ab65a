#pragma once
// The application side of the competition screen: each section refresh the main window asks for
// ("user", "status", "summary", "submission", "buttons", "leaderboard") reads only that
// section's state from the hub and hands it to the screen, which writes what changed; the
// leaderboard refresh refills competition_row_actions with one record per shown row. Clicks go
// reach the hub's operations through ScreenHooks, which a test may point elsewhere.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/channel_icon_pictures.h"
#include "ui/screens/competition/competition_view.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::ui::competition_screen {
class CompetitionScreen;
}

namespace quelvar::app::competition_screen {

using ordered_json = nlohmann::ordered_json;

struct ScreenHooks {
    std::function<void()> open_competition_submit_dialog;
    std::function<void(bool force)> refresh_competition_leaderboard;
    // The rows of the view on show, in the order shown.
    std::function<ordered_json()> get_visible_competition_records;
    // The trusted marks of one refresh's rows (asked once per refresh: what they depend on in the
    // career is read when it is made).
    std::function<std::function<std::string(const ordered_json& record)>()> get_competition_trusted_marker;
    std::function<void(const ordered_json& channel_id, const ordered_json& channel_title, bool trusted)>
        set_competition_channel_trusted;
    std::function<void(const ordered_json& video_url)> open_competition_watch_url;
    std::function<void(const ordered_json& actions)> start_competition_report;
    std::function<void()> open_competition_history_dialog;
};

// The hooks as the hub answers them.
ScreenHooks hub_screen_hooks(QuelvarApp& app);

// The section names a refresh may ask for.
bool is_competition_screen_section(std::string_view scope);

class CompetitionScreenPresenter {
public:
    CompetitionScreenPresenter(QuelvarApp& app, ui::competition_screen::CompetitionScreen& screen, ScreenHooks hooks);

    // Nothing happens before the screen is marked built.
    void mark_built() { built_ = true; }
    ScreenHooks& hooks() { return hooks_; }

    void refresh_all();
    // One named section ("leaderboard" also refreshes the status lines); false for a name that
    // is no section, which the caller answers with refresh_all.
    bool refresh_section(std::string_view scope);
    void refresh_user_display();
    void refresh_status();
    void refresh_summary();
    void refresh_submission_status();
    void refresh_buttons();
    void refresh_leaderboard();
    // The rows whose channel icons were not downloaded or not decoded at the last leaderboard
    // refresh and are now: their pictures change in place, nothing else is read again.
    void refresh_avatars();

    // The shown rows' records, in the order shown.
    const ordered_json& shown_records() const { return shown_; }

    void _on_trust_clicked(int row);
    void _on_watch_clicked(int row);
    void _on_report_clicked(int row);

private:
    const ordered_json& shown_record(int row) const;
    // One refresh's look at the icon cache, and the picture it gives a row: its channel's icon
    // when it is shown, else the file the row waits for (empty: the row shows no icon).
    struct IconPass {
        YoutubeAvatarCacheLook cache;
        int side = 0;
    };
    struct RowIcon {
        bool shown = false;
        std::string awaited;
    };
    IconPass begin_icon_pass(int side);
    RowIcon choose_icon(ui::competition_screen::RowView& row, const ordered_json& record, const IconPass& pass);
    void keep_shown_icon(const std::string& channel, const ui::competition_screen::RowView& row);
    static void show_icon(ui::competition_screen::RowView& row, const ShownChannelIcon& icon);
    // A shipped avatar at the side the rows draw it at, decoded the first time it is asked for.
    const QPixmap& avatar_picture(const std::string& avatar_id, int side);

    QuelvarApp& app_;
    ui::competition_screen::CompetitionScreen& screen_;
    ScreenHooks hooks_;
    bool built_ = false;
    ordered_json shown_ = ordered_json::array();
    // The table last handed to the screen, and for each of its rows the icon file it waits for
    // (to be downloaded or decoded).
    ui::competition_screen::TableView table_;
    std::vector<std::string> awaited_icons_;
    // The channel icons shown, by channel, with the side they were made for and the cache
    // folder's stamp when they were looked up: while the folder is unchanged, a later refresh
    // shows them again without looking at their files.
    struct ShownIcon {
        std::string key;
        QPixmap picture;
        std::uint64_t pass = 0;  // the last refresh that showed it
    };
    std::unordered_map<std::string, ShownIcon> shown_icons_;
    std::uint64_t icon_passes_ = 0;
    int shown_icons_side_ = 0;
    std::filesystem::path shown_icons_folder_;
    std::optional<FolderStamp> shown_icons_stamp_;
    // The shipped avatars the rows have shown, by id and side: every row of one avatar shares
    // one small picture, and a refresh decodes none of them again.
    std::map<std::pair<std::string, int>, QPixmap> avatar_pictures_;
};

}  // namespace quelvar::app::competition_screen
