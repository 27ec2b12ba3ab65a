// The competition screen on the running hub with the competition switched on: the screen is
// built only then, each of its controls reaches its operation by a click (Submit, Refresh,
// History, the test result, a row's trusted toggle, watch and report, the view and mode
// switches), a section refresh writes only that section and only once, the pictures, and a
// full board of channel icons decoded once each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "config/competition_gate.h"
#include "fixtures/qt_app.h"
#include "services/rules/generated.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_competition_screen_clicks {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace cs = quelvar::app::competition_screen;
namespace names = quelvar::ui::competition_screen::names;

// Three rows of the board on show: a trusted channel's, another's, and one with a cached icon.
ordered_json board_rows() {
    return ordered_json::parse(R"([
        {"id": "s1", "youtube_channel_id": "UC1", "youtube_channel_title": "Fast Lane", "score": 71, "restarts": 0,
         "time_seconds": 2710.25, "video_url": "https://youtu.be/aaaaaaaaaaa", "public_avatar_id": "avatar_02"},
        {"id": "s2", "youtube_channel_id": "UC2", "youtube_channel_title": "Night Rider", "score": 64, "restarts": 1,
         "time_seconds": 2890.5, "video_url": "https://youtu.be/bbbbbbbbbbb"},
        {"id": "s3", "youtube_channel_id": "UC3", "youtube_channel_title": "Icon Channel", "score": 52, "restarts": 2,
         "time_seconds": 3001.0, "video_url": "", "public_avatar_source": "youtube_icon",
         "youtube_avatar_cache_key": "k3", "youtube_channel_thumbnail_url": "https://yt3.example/k3.jpg"}
    ])");
}

class CompetitionScreenClicks : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    // The program started with the competition on and its screen on show.
    void open_competition() {
        quelvar::config::override_competition_enabled_for_test(true);
        // Seen before: the first visit's information window would sit over every click.
        quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
        start();
        app().select_main_menu_mode("competition");
        wait_uncovered();
        parts = cs::find_competition_screen(&root());
        ASSERT_NE(parts.screen, nullptr);
        ASSERT_NE(parts.presenter, nullptr);
        ASSERT_TRUE(parts.screen->isVisible());
        record_hooks();
    }
    // Every operation the screen reaches through its hooks, recorded in call order.
    void record_hooks() {
        cs::ScreenHooks& hooks = parts.presenter->hooks();
        hooks.open_competition_submit_dialog = [this] { calls.push_back("submit"); };
        hooks.refresh_competition_leaderboard = [this](bool force) {
            calls.push_back(std::string("refresh force=") + (force ? "true" : "false"));
        };
        hooks.open_competition_history_dialog = [this] { calls.push_back("history"); };
        hooks.open_competition_watch_url = [this](const ordered_json& url) { calls.push_back("watch " + url.dump()); };
        hooks.start_competition_report = [this](const ordered_json& actions) {
            calls.push_back("report " + actions.dump());
        };
        hooks.set_competition_channel_trusted = [this](const ordered_json& id, const ordered_json& title,
                                                       bool trusted) {
            calls.push_back("trust " + id.dump() + " " + title.dump() + (trusted ? " true" : " false"));
        };
        hooks.get_visible_competition_records = [this] { return rows; };
        hooks.get_competition_trusted_mark = [this](const ordered_json& record) -> std::string {
            const std::string channel = record.value("youtube_channel_id", "");
            if (channel == "UCme") return "";
            return channel == "UC1" ? "\u2611" : "\u2610";
        };
    }
    // The board's rows handed to the screen as a full redraw would.
    void show_rows(ordered_json shown) {
        rows = std::move(shown);
        app().refresh_custom_tk_competition_frame("leaderboard");
        pump_events(20);
    }
    // A file for the icon row's cache key where the hub looks for cached icons, put in place as a
    // download puts it (a new file renamed over the old one).
    void cache_icon(const ordered_json& record, const QColor& colour = QColor("#c0392b"), int side = 48) {
        const std::string key = app().get_competition_record_youtube_avatar_cache_key(record);
        ASSERT_FALSE(key.empty());
        QImage icon(side, side, QImage::Format_ARGB32);
        icon.fill(colour);
        const std::optional<std::string> where = app().get_competition_record_youtube_avatar_cache_path(record);
        ASSERT_TRUE(where);
        const std::filesystem::path path(*where);
        const QString written = QString::fromStdString(path.string() + ".new");
        ASSERT_TRUE(icon.save(written, "PNG"));
        std::filesystem::rename(written.toStdString(), path);
        ASSERT_TRUE(app().get_competition_record_youtube_avatar_path_if_cached(record));
    }
    QLabel* label(std::string_view name) { return find<QLabel>(name); }
    std::string text_of(std::string_view name) { return label(name)->text().toStdString(); }

    cs::CompetitionScreenParts parts;
    std::vector<std::string> calls;
    ordered_json rows = ordered_json::array();
};

TEST_F(CompetitionScreenClicks, WithTheCompetitionOffNoScreenIsBuilt) {
    start();
    EXPECT_EQ(app().main_window.screens.at("competition").ui_impl, "disabled");
    EXPECT_FALSE(app().is_custom_tk_competition_active());
    EXPECT_EQ(cs::find_competition_screen(&root()).screen, nullptr);
    EXPECT_EQ(root().findChild<QWidget*>(QString::fromUtf8(names::SUBMIT_BUTTON.data())), nullptr);
}

TEST_F(CompetitionScreenClicks, WithoutALinkedChannelThereIsNothingToUnlinkOrList) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    EXPECT_FALSE(find(names::RESET_CHANNEL_BUTTON)->isVisible());
    EXPECT_FALSE(find(names::HISTORY_BUTTON)->isVisible());
    EXPECT_TRUE(find(names::SUBMIT_BUTTON)->isVisible());
    EXPECT_TRUE(find(names::REFRESH_BUTTON)->isVisible());
}

TEST_F(CompetitionScreenClicks, EachControlReachesItsOperation) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    // A linked channel: the history has something to list.
    app().competition.primary_competition_channel_id = "UCme";
    app().competition.primary_competition_channel_title = "Me";
    app().update_competition_user_display();
    // An eligible result not yet sent: the hub lets Submit be pressed.
    app().set_completed_tournament_for_preset("pro", {{"preset_id", "pro"},
                                                      {"mode_id", app().competition.competition_spin_mode},
                                                      {"score", 60},
                                                      {"time_seconds", 901.5},
                                                      {"restarts", 0},
                                                      {"finished_at", "2025-03-01T18:00:00"},
                                                      {"whitelist_mode", "default"}});
    app().update_competition_submission_status();
    app().update_competition_status("competition_status_checking_server");
    show_rows(board_rows());
    ASSERT_EQ(parts.screen->shown_rows(), 3);
    ASSERT_TRUE(find(names::SUBMIT_BUTTON)->isEnabled());
    // Row 0 is trusted (untrust on click), row 1 is not; the icon row has no video to watch.
    const struct {
        std::string control;
        std::string call;
    } cases[] = {
        {std::string(names::SUBMIT_BUTTON), "submit"},
        {std::string(names::REFRESH_BUTTON), "refresh force=true"},
        {std::string(names::HISTORY_BUTTON), "history"},
        {names::row_watch(1), R"(watch "https://youtu.be/bbbbbbbbbbb")"},
        {names::row_report(1), R"(report {"submission_id":"s2","target_channel_id":"UC2"})"},
        {names::row_report(2), R"(report {"submission_id":"s3","target_channel_id":"UC3"})"},
        {names::row_trust(0), R"(trust "UC1" "Fast Lane" false)"},
        {names::row_trust(1), R"(trust "UC2" "Night Rider" true)"},
    };
    for (const auto& c : cases) {
        calls.clear();
        click_control(c.control);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.control;
    }
    EXPECT_FALSE(find(names::row_watch(2))->isVisible()) << "a row without a video offers no watch";
    EXPECT_TRUE(find(names::RESET_CHANNEL_BUTTON)->isVisible()) << "a linked channel can be unlinked";
    // The row actions the report reads are the shown rows', refilled by the table's refresh.
    EXPECT_EQ(app().competition.competition_row_actions.size(), 3u);
    show_rows(ordered_json::array({board_rows()[1]}));
    EXPECT_EQ(app().competition.competition_row_actions,
              ordered_json::parse(R"({"0": {"submission_id": "s2", "target_channel_id": "UC2"}})"));
    EXPECT_EQ(parts.screen->shown_rows(), 1);
}

TEST_F(CompetitionScreenClicks, TheSwitchesChooseTheViewAndTheBoard) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    const struct {
        std::string control;
        std::string view;
        std::string mode;
    } steps[] = {
        {names::view_button("trusted"), "trusted", "joker"},
        {names::mode_button("single"), "trusted", "single"},
        {names::view_button("all"), "all", "single"},
        {names::mode_button("triple"), "all", "triple"},
    };
    for (const auto& step : steps) {
        click_control(step.control);
        EXPECT_EQ(app().competition.competition_leaderboard_view, step.view) << step.control;
        EXPECT_EQ(app().competition.competition_spin_mode, step.mode) << step.control;
        EXPECT_EQ(parts.screen->view().switches.view, step.view) << "the chosen button is lit";
        EXPECT_EQ(parts.screen->view().switches.mode, step.mode);
    }
}

TEST_F(CompetitionScreenClicks, TheOwnPendingRowIsMarkedAndOffersNoReport) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    ordered_json shown = board_rows();
    shown.insert(shown.begin() + 1, ordered_json::parse(R"({"id": "mine", "youtube_channel_id": "UCme",
        "youtube_channel_title": "Me", "score": 66, "restarts": 0, "time_seconds": 2800.0,
        "video_url": "https://youtu.be/ccccccccccc", "is_local_pending": true})"));
    show_rows(shown);
    ASSERT_EQ(parts.screen->shown_rows(), 4);
    const auto& pending = parts.screen->view().table.rows[1];
    EXPECT_NE(pending.tag.find(app().tr("competition_row_pending")), std::string::npos);
    EXPECT_NE(pending.fill, parts.screen->view().table.rows[0].fill);
    EXPECT_FALSE(find(names::row_report(1))->isVisible());
    EXPECT_FALSE(find(names::row_trust(1))->isVisible()) << "the player's own row has no toggle";
    EXPECT_TRUE(find(names::row_report(2))->isVisible());
    EXPECT_EQ(text_of(names::row_name(1)), "Me");
}

TEST_F(CompetitionScreenClicks, ASectionRefreshWritesOnlyWhatChangedAndKeepsTheDirtyFlag) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    auto& competition = app().competition;
    const auto refresh = [this](std::string_view scope) {
        app().mode_screens.refresh_custom_tk_competition_frame(scope, false);
    };
    competition.competition_status_main.set("Checking the server");
    competition.competition_leaderboard_status.set("12 records");
    app().main_window.custom_tk_competition_dirty = false;
    refresh("status");
    EXPECT_EQ(text_of(names::STATUS_LABEL), "Checking the server");
    EXPECT_EQ(text_of(names::LEADERBOARD_STATUS_LABEL), "12 records");
    EXPECT_FALSE(app().main_window.custom_tk_competition_dirty) << "a section leaves the flag";
    for (const std::string_view scope : {"status", "user", "submission", "summary", "buttons", "leaderboard", "all"}) {
        quelvar::ui::WidgetSetTally tally;
        refresh(scope);
        EXPECT_EQ(tally.sets(), 0u) << scope << " with nothing changed writes nothing";
    }
    // A hidden screen is only marked dirty and redrawn at its next show.
    app().select_main_menu_mode("tournament");
    wait_uncovered();
    competition.competition_status_main.set("Ready to submit.");
    refresh("status");
    EXPECT_EQ(text_of(names::STATUS_LABEL), "Checking the server");
    EXPECT_TRUE(app().main_window.custom_tk_competition_dirty);
    app().select_main_menu_mode("competition");
    wait_uncovered();
    // The show's own access refresh writes the line anew; the redraw shows what the hub holds.
    EXPECT_NE(text_of(names::STATUS_LABEL), "Checking the server");
    EXPECT_EQ(text_of(names::STATUS_LABEL), competition.competition_status_main.get());
    EXPECT_FALSE(app().main_window.custom_tk_competition_dirty);
}

#if QUELVAR_DEV_TOOLS_BUILT
TEST_F(CompetitionScreenClicks, TheTestResultButtonMakesAProResultThatReachesTheMinimum) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    ASSERT_NO_FATAL_FAILURE(open_competition());
    ASSERT_TRUE(app().get_current_competition_completed_tournament().is_null());
    click_control(names::GENERATE_TEST_BUTTON);
    const ordered_json result = app().get_current_competition_completed_tournament();
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(result.value("preset_id", ""), "pro");
    EXPECT_EQ(result.value("mode_id", ""), app().competition.competition_spin_mode);
    EXPECT_GE(result.value("score", 0), app().get_competition_min_score());
    EXPECT_EQ(text_of(names::STATUS_LABEL), "Test result generated. Paste a YouTube video URL and submit it.");
    EXPECT_NE(text_of(names::SUMMARY_LABEL).find(std::to_string(result.value("score", 0))), std::string::npos)
        << text_of(names::SUMMARY_LABEL);
    // During a tournament the button only says why it does nothing.
    app().tournament.tournament_started = true;
    click_control(names::GENERATE_TEST_BUTTON);
    EXPECT_EQ(text_of(names::STATUS_LABEL), "Finish or reset the current tournament before generating a test result.");
    EXPECT_EQ(app().get_current_competition_completed_tournament(), result);
}
#endif

TEST_F(CompetitionScreenClicks, ThePictures) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    app().refresh_custom_tk_competition_frame("all", true);
    pump_events(20);
    quelvar::testing::save_to_gallery(root(), "competition_screen_empty");

    app().competition.primary_competition_channel_id = "UCme";
    app().competition.primary_competition_channel_title = "Me";
    app().update_competition_user_display();
    ordered_json shown = board_rows();
    cache_icon(shown[2]);
    shown.insert(shown.begin() + 1, ordered_json::parse(R"({"id": "mine", "youtube_channel_id": "UCme",
        "youtube_channel_title": "Me", "score": 66, "restarts": 0, "time_seconds": 2800.0,
        "video_url": "https://youtu.be/ccccccccccc", "is_local_pending": true})"));
    show_rows(shown);
    app().competition.competition_leaderboard_status.set("4 records");
    app().refresh_custom_tk_competition_frame("all", true);
    // The icon shows once it is decoded, in its row, without another refresh.
    ASSERT_TRUE(pump_until([this] { return parts.screen->view().table.rows[3].avatar_key.starts_with("icon:"); }, 30000));
    EXPECT_TRUE(parts.screen->view().table.rows[0].avatar_key.starts_with("avatar:"));
    quelvar::testing::save_to_gallery(root(), "competition_screen_rows");

    const std::string mode = app().competition.competition_spin_mode;
    const ordered_json result = {
        {"preset_id", "pro"},         {"mode_id", mode}, {"score", 66},
        {"time_seconds", 2800.0},     {"restarts", 0},   {"finished_at", "2025-03-01T18:00:00"},
        {"whitelist_mode", "default"}};
    app().set_completed_tournament_for_preset("pro", result);
    app().set_last_competition_submissions_by_mode_for_preset(
        "pro", {{mode, {{"id", "mine"}, {"status", "accepted"}, {"youtube_channel_id", "UCme"}, {"result", result}}}});
    // Accepted: the player's own row is on the board like any other, without the pending mark.
    shown[1].erase("is_local_pending");
    rows = shown;
    app().refresh_custom_tk_competition_frame("all", true);
    pump_events(20);
    EXPECT_EQ(text_of(names::SUBMISSION_LABEL), "Submission: " + app().tr("competition_submission_status_accepted"));
    quelvar::testing::save_to_gallery(root(), "competition_screen_submitted");
}

// A full board of cached channel icons: each icon file is decoded once, off the window's thread,
// whatever the number of refreshes; its row shows the avatar until then and the icon once it is
// decoded, in place; a new file for a channel is decoded again.
class CompetitionBoardFault : public CompetitionScreenClicks {
protected:
    static QColor colour_of(int row) { return QColor::fromHsv((row * 37) % 360, 200, 200); }
    // The centre of the picture row `row` shows.
    QColor shown_colour(int row) {
        const QPixmap picture = label(names::row_avatar(row))->pixmap();
        if (picture.isNull()) return {};
        const QImage image = picture.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool near(const QColor& a, const QColor& b) {
        return a.isValid() && std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    }
    bool every_row_shows_its_icon() {
        const auto& shown = parts.screen->view().table.rows;
        if (shown.size() != kRows) return false;
        for (const auto& row : shown)
            if (!row.avatar_key.starts_with("icon:")) return false;
        return true;
    }
    static constexpr std::size_t kRows = 200;
};

TEST_F(CompetitionBoardFault, EachCachedIconIsDecodedOnceAndAgainWhenItsFileChanges) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    ordered_json shown = ordered_json::array();
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        shown.push_back({{"id", "s" + n},
                         {"youtube_channel_id", "UCboard" + n},
                         {"youtube_channel_title", "Channel " + n},
                         {"score", 400 - static_cast<int>(i)},
                         {"restarts", 0},
                         {"time_seconds", 2700.0 + static_cast<double>(i)},
                         {"video_url", ""},
                         {"public_avatar_source", "youtube_icon"},
                         {"youtube_channel_thumbnail_url", "https://yt3.example/" + n + ".jpg"}});
        ASSERT_NO_FATAL_FAILURE(cache_icon(shown.back(), colour_of(static_cast<int>(i)), 96));
    }
    const quelvar::app::ChannelIconPictures& icons = app().profile.channel_icons;
    const int before = icons.decodes_requested();
    show_rows(shown);
    ASSERT_TRUE(pump_until([this] { return every_row_shows_its_icon(); }, 60000))
        << parts.screen->view().table.rows.size() << " rows";
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows));
    for (const int row : {0, 7, 199}) {
        EXPECT_TRUE(near(shown_colour(row), colour_of(row))) << "row " << row << ": " << shown_colour(row).name().toStdString();
        // Kept at the size it is drawn at, not at the file's.
        EXPECT_EQ(label(names::row_avatar(row))->pixmap().size(), QSize(parts.screen->avatar_pixels(), parts.screen->avatar_pixels()));
    }

    for (int refresh = 0; refresh < 2; ++refresh) show_rows(shown);
    EXPECT_TRUE(every_row_shows_its_icon());
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows)) << "a refresh decoded icons again";

    // Channel 7 has a new icon: its download puts a new file in place of the old one.
    const QColor renewed("#f1c40f");
    ASSERT_NO_FATAL_FAILURE(cache_icon(shown[7], renewed, 96));
    show_rows(shown);
    ASSERT_TRUE(pump_until([&] { return near(shown_colour(7), renewed); }, 60000)) << shown_colour(7).name().toStdString();
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows) + 1);
    EXPECT_TRUE(near(shown_colour(8), colour_of(8)));
}

}  // namespace test_competition_screen_clicks
