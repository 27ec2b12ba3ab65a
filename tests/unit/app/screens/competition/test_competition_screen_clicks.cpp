// The competition screen on the running hub with the competition switched on: the screen is
// built only then, each of its controls reaches its operation by a click (Submit, Refresh,
// History, the test result, a row's trusted toggle, watch and report, the view and mode
// switches), a section refresh writes only that section and only once, the pictures, and a
// full board of channel icons decoded once each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "config/competition_gate.h"
#include "fixtures/competition_switch.h"
#include "fixtures/qt_app.h"
#include "services/rules/generated.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"
#include "unit/app/screens/competition/board_rows.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_competition_screen_clicks {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace cs = quelvar::app::competition_screen;
namespace names = quelvar::ui::competition_screen::names;
namespace board = quelvar::testing::competition_board;
using Part = quelvar::ui::competition_screen::RowPart;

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
        hooks.get_competition_trusted_marker = [] {
            return [](const ordered_json& record) -> std::string {
                const std::string channel = record.value("youtube_channel_id", "");
                if (channel == "UCme") return "";
                return channel == "UC1" ? "\u2611" : "\u2610";
            };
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
    void click_row(int row, Part part) { board::click_row_control(root(), *parts.screen, row, part); }
    bool offers(int row, Part part) { return !parts.screen->row_part_rect(row, part).isEmpty(); }

    cs::CompetitionScreenParts parts;
    std::vector<std::string> calls;
    ordered_json rows = ordered_json::array();
};

TEST_F(CompetitionScreenClicks, WithTheCompetitionOffNoScreenIsBuilt) {
    const quelvar::testing::ScopedCompetitionSwitch off(false);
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
    };
    for (const auto& c : cases) {
        calls.clear();
        click_control(c.control);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.control;
    }
    const struct {
        int row;
        Part part;
        std::string call;
    } row_cases[] = {
        {1, Part::watch, R"(watch "https://youtu.be/bbbbbbbbbbb")"},
        {1, Part::report, R"(report {"submission_id":"s2","target_channel_id":"UC2"})"},
        {2, Part::report, R"(report {"submission_id":"s3","target_channel_id":"UC3"})"},
        {0, Part::trust, R"(trust "UC1" "Fast Lane" false)"},
        {1, Part::trust, R"(trust "UC2" "Night Rider" true)"},
    };
    for (const auto& c : row_cases) {
        calls.clear();
        click_row(c.row, c.part);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << "row " << c.row << " part " << static_cast<int>(c.part);
    }
    EXPECT_FALSE(offers(2, Part::watch)) << "a row without a video offers no watch";
    EXPECT_TRUE(find(names::RESET_CHANNEL_BUTTON)->isVisible()) << "a linked channel can be unlinked";
    // The row actions the report reads are the shown rows', refilled by the table's refresh.
    EXPECT_EQ(app().competition.competition_row_actions.size(), 3u);
    show_rows(ordered_json::array({board_rows()[1]}));
    EXPECT_EQ(app().competition.competition_row_actions,
              (std::vector<quelvar::app::state::CompetitionRowActions>{{"s2", "UC2"}}));
    EXPECT_EQ(parts.screen->shown_rows(), 1);
}

// A backend may send thousands of rows: a click reaches the row it was made on wherever it is,
// after the board grew, shrank and grew again.
TEST_F(CompetitionScreenClicks, AClickOnABoardOfThousandsOfRowsReachesItsRow) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    const auto board_of = [](int count, const std::string& tag) {
        ordered_json many = ordered_json::array();
        for (int i = 0; i < count; ++i) {
            ordered_json row = board_rows()[1];
            row["id"] = tag + std::to_string(i);
            row["youtube_channel_id"] = "UC" + tag + std::to_string(i);
            many.push_back(std::move(row));
        }
        return many;
    };
    const struct {
        int rows;
        std::string tag;
        std::vector<int> clicked;
    } steps[] = {{3200, "a", {0, 1599, 3199}}, {5, "b", {0, 4}}, {3200, "c", {3199, 2}}};
    for (const auto& step : steps) {
        show_rows(board_of(step.rows, step.tag));
        ASSERT_EQ(parts.screen->shown_rows(), step.rows);
        for (const int row : step.clicked) {
            const std::string id = step.tag + std::to_string(row);
            calls.clear();
            click_row(row, Part::report);
            EXPECT_EQ(calls, std::vector<std::string>{R"(report {"submission_id":")" + id +
                                                      R"(","target_channel_id":"UC)" + id + R"("})"})
                << step.rows << " rows, row " << row;
            calls.clear();
            click_row(row, Part::trust);
            EXPECT_EQ(calls, std::vector<std::string>{R"(trust "UC)" + id + R"(" "Night Rider" true)"})
                << step.rows << " rows, row " << row;
        }
    }
    EXPECT_EQ(app().competition.competition_row_actions.size(), 3200u);
}

// The row controls were buttons a player could tab to: tabbing into the board puts the keyboard
// on the first control, the arrows move it over the controls the rows offer, Space or Enter
// presses it, and the control it is on is drawn as under the pointer.
TEST_F(CompetitionScreenClicks, TheRowControlsAreReachedByTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    show_rows(board_rows());
    ASSERT_EQ(parts.screen->shown_rows(), 3);
    QWidget* table = parts.screen->rows_table();
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return table->hasFocus(); }, 10000));
    // Row 0 and 1 offer trust, watch and report; row 2 has no video, so no watch.
    const struct {
        std::vector<Qt::Key> keys;
        std::string call;
    } cases[] = {
        {{Qt::Key_Space}, R"(trust "UC1" "Fast Lane" false)"},
        {{Qt::Key_Right, Qt::Key_Return}, R"(watch "https://youtu.be/aaaaaaaaaaa")"},
        // Down from a watch into a row without one: the nearest control it offers.
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, R"(trust "UC3" "Icon Channel" true)"},
        {{Qt::Key_Right, Qt::Key_Enter}, R"(report {"submission_id":"s3","target_channel_id":"UC3"})"},
        // Past the last control the keyboard stays on it.
        {{Qt::Key_Right, Qt::Key_Space}, R"(report {"submission_id":"s3","target_channel_id":"UC3"})"},
        {{Qt::Key_Up, Qt::Key_Space}, R"(report {"submission_id":"s2","target_channel_id":"UC2"})"},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Space},
         R"(report {"submission_id":"s1","target_channel_id":"UC1"})"},
    };
    for (const auto& c : cases) {
        calls.clear();
        for (const Qt::Key key : c.keys) QTest::keyClick(table, key);
        pump_events(5);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.call;
    }
    // The control the keyboard is on reads in the hovered colour, the others in the links'.
    const auto ink = [&](int row) {
        // The darkest or lightest pixel across the caption's middle line: the text's own colour.
        const QRect box = parts.screen->row_part_rect(row, Part::report);
        const QImage pixels = parts.screen->window()->grab().toImage();
        const qreal ratio = pixels.devicePixelRatio();
        QColor best;
        int far = -1;
        const QColor ground = parts.screen->rows_table()->rows().shown(row).fill;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint at =
                parts.screen->rows_table()->viewport()->mapTo(parts.screen->window(), QPoint(x, box.center().y()));
            const QColor seen =
                pixels.pixelColor(QPoint(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio)));
            const int distance = std::abs(seen.red() - ground.red()) + std::abs(seen.green() - ground.green()) +
                                 std::abs(seen.blue() - ground.blue());
            if (distance > far) {
                far = distance;
                best = seen;
            }
        }
        return best;
    };
    EXPECT_NE(ink(0).name(), ink(1).name()) << "the control the keyboard is on looks like the others";
    quelvar::testing::save_to_gallery(root(), "competition_screen_row_control_focused");
}

// The rows' trusted marks as the hub gives them: what they depend on in the career (the player's
// own channel, read from the tracked submissions) is read once per refresh, not once per row, and
// without normalising the career's records.
TEST_F(CompetitionScreenClicks, TheTrustedMarksReadTheCareerOncePerRefresh) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    int markers = 0;
    parts.presenter->hooks().get_competition_trusted_marker =
        [this, &markers, hub = cs::hub_screen_hooks(app()).get_competition_trusted_marker] {
            ++markers;
            return hub();
        };
    app().competition.primary_competition_channel_id = "UCme";
    app().competition.primary_competition_channel_title = "Me";
    app().set_competition_channel_trusted("UC5", "Five", true);
    ordered_json many = ordered_json::array();
    for (int i = 0; i < 200; ++i) {
        ordered_json row = board_rows()[1];
        row["id"] = "s" + std::to_string(i);
        row["youtube_channel_id"] = i == 3 ? std::string("UCme") : "UC" + std::to_string(i);
        many.push_back(std::move(row));
    }
    const auto reads_of = [&](const ordered_json& shown) {
        show_rows(ordered_json::array());
        const int normalized = app().progress.preset_normalizations;
        markers = 0;
        show_rows(shown);
        return std::make_pair(markers, app().progress.preset_normalizations - normalized);
    };
    const auto for_one = reads_of(ordered_json::array({many[0]}));
    const auto for_many = reads_of(many);
    EXPECT_EQ(for_many.first, 1) << "the marks' inputs read again for each row";
    EXPECT_EQ(for_many, for_one);
    EXPECT_EQ(for_many.second, 0) << "the career's records normalised to read the own channel";
    const auto& table = parts.screen->view().table.rows;
    ASSERT_EQ(table.size(), 200u);
    EXPECT_EQ(table[5].trusted_mark, "\u2611");
    EXPECT_EQ(table[5].fill, quelvar::ui::theme::ROW_SILVER);
    EXPECT_EQ(table[3].trusted_mark, "") << "the player's own row";
    EXPECT_FALSE(offers(3, Part::report));
    EXPECT_EQ(table[4].trusted_mark, "\u2610");
    // Its toggle reads the mark as it is now.
    calls.clear();
    click_row(5, Part::trust);
    EXPECT_EQ(calls, std::vector<std::string>{R"(trust "UC5" "Night Rider" false)"});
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
    EXPECT_FALSE(offers(1, Part::report));
    EXPECT_FALSE(offers(1, Part::trust)) << "the player's own row has no toggle";
    EXPECT_TRUE(offers(2, Part::report));
    EXPECT_EQ(board::row_text(*parts.screen, 1, Part::name), "Me");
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
    ASSERT_TRUE(
        pump_until([this] { return parts.screen->view().table.rows[3].avatar_key.starts_with("icon:"); }, 30000));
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
    QColor shown_colour(int row) { return board::drawn_colour(*parts.screen, row, Part::picture); }
    // The picture the table holds for the row.
    QPixmap held_picture(int row) {
        const QAbstractItemModel& model = parts.screen->rows_table()->rows();
        return model.data(model.index(row, static_cast<int>(Part::picture)), Qt::DecorationRole).value<QPixmap>();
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
    // kRows rows of the channels `prefix` 0, 1, ..., each with a cached icon of its own colour,
    // `side` pixels a side.
    void icon_board(ordered_json& shown, const std::string& prefix, int side) {
        shown = ordered_json::array();
        for (std::size_t i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            shown.push_back({{"id", "s" + n},
                             {"youtube_channel_id", prefix + n},
                             {"youtube_channel_title", "Channel " + n},
                             {"score", 400 - static_cast<int>(i)},
                             {"restarts", 0},
                             {"time_seconds", 2700.0 + static_cast<double>(i)},
                             {"video_url", ""},
                             {"public_avatar_source", "youtube_icon"},
                             {"youtube_channel_thumbnail_url", "https://yt3.example/" + n + ".jpg"}});
            ASSERT_NO_FATAL_FAILURE(cache_icon(shown.back(), colour_of(static_cast<int>(i)), side));
        }
    }
    static constexpr std::size_t kRows = 200;
};

TEST_F(CompetitionBoardFault, EachCachedIconIsDecodedOnceAndAgainWhenItsFileChanges) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    ordered_json shown;
    ASSERT_NO_FATAL_FAILURE(icon_board(shown, "UCboard", 96));
    const quelvar::app::ChannelIconPictures& icons = app().profile.channel_icons;
    const int before = icons.decodes_requested();
    show_rows(shown);
    ASSERT_TRUE(pump_until([this] { return every_row_shows_its_icon(); }, 60000))
        << parts.screen->view().table.rows.size() << " rows";
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows));
    for (const int row : {0, 7, 199}) {
        EXPECT_TRUE(near(shown_colour(row), colour_of(row)))
            << "row " << row << ": " << shown_colour(row).name().toStdString();
        // Kept at the size it is drawn at, not at the file's.
        EXPECT_EQ(held_picture(row).size(), QSize(parts.screen->avatar_pixels(), parts.screen->avatar_pixels()));
    }

    for (int refresh = 0; refresh < 2; ++refresh) show_rows(shown);
    EXPECT_TRUE(every_row_shows_its_icon());
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows)) << "a refresh decoded icons again";

    // Channel 7 has a new icon: its download puts a new file in place of the old one.
    const QColor renewed("#f1c40f");
    ASSERT_NO_FATAL_FAILURE(cache_icon(shown[7], renewed, 96));
    show_rows(shown);
    ASSERT_TRUE(pump_until([&] { return near(shown_colour(7), renewed); }, 60000))
        << shown_colour(7).name().toStdString();
    EXPECT_EQ(icons.decodes_requested() - before, static_cast<int>(kRows) + 1);
    EXPECT_TRUE(near(shown_colour(8), colour_of(8)));
}

// A later refresh of a board whose icons are shown, nothing changed: the icon rows look at no file
// (the cache folder once for all of them), and every row still shows its icon.
TEST_F(CompetitionBoardFault, ALaterRefreshOfShownIconsLooksAtNoFile) {
    ASSERT_NO_FATAL_FAILURE(open_competition());
    ordered_json shown;
    ASSERT_NO_FATAL_FAILURE(icon_board(shown, "UClook", 32));
    show_rows(shown);
    ASSERT_TRUE(pump_until([this] { return every_row_shows_its_icon(); }, 60000));
    const quelvar::app::ChannelIconPictures& icons = app().profile.channel_icons;
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE("refresh " + std::to_string(refresh));
        const int files_before = icons.files_looked_at();
        const int folder_before = app().competition.youtube_avatar_file_looks;
        show_rows(shown);
        EXPECT_EQ(icons.files_looked_at() - files_before, 0) << "an icon file looked at again";
        EXPECT_LE(app().competition.youtube_avatar_file_looks - folder_before, 1) << "the cache looked at per row";
        EXPECT_TRUE(every_row_shows_its_icon());
        EXPECT_TRUE(app().competition.youtube_avatar_download_queue.empty());
    }
    EXPECT_TRUE(near(shown_colour(150), colour_of(150)));
}

// The board grows to two hundred rows, shrinks to one and grows again: each time every sampled
// row shows its own texts, strip, picture and controls, nothing is drawn past the last row, and
// a click on each control of a sampled row reaches its operation with that row's record.
class CompetitionBoardRows : public CompetitionBoardFault {
protected:
    struct Row {
        ordered_json record;
        bool icon = false;
        bool own = false;
        QColor colour;  // the icon's
    };
    // `count` rows of one generation: every fourth has a cached icon of its own colour, every
    // second a video, every tenth is the player's own channel's; the others show the shipped
    // avatars in turn.
    std::vector<Row> board_of(int count, int generation) {
        std::vector<Row> made;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(generation) + "-" + std::to_string(i);
            Row row;
            row.own = i % 10 == 6;
            row.icon = i % 4 == 0;
            row.colour = QColor::fromHsv((i * 37 + generation * 90) % 360, 200, 200);
            row.record = {{"id", "s" + n},
                          {"youtube_channel_id", row.own ? std::string("UCme") : "UC" + n},
                          {"youtube_channel_title", "Channel " + n},
                          {"score", 900 - i},
                          {"restarts", i % 3},
                          {"time_seconds", 2700.0 + i},
                          {"video_url", i % 2 ? std::string() : "https://youtu.be/v" + n}};
            // The shipped avatars in turn: rows of one avatar share its picture.
            row.record["public_avatar_id"] = "avatar_0" + std::to_string(1 + i % 5);
            if (row.icon) {
                row.record["public_avatar_source"] = "youtube_icon";
                row.record["youtube_channel_thumbnail_url"] = "https://yt3.example/" + n + ".jpg";
                cache_icon(row.record, row.colour, 96);
            }
            made.push_back(std::move(row));
        }
        return made;
    }
    void show_board(const std::vector<Row>& board) {
        ordered_json records = ordered_json::array();
        for (const Row& row : board) records.push_back(row.record);
        show_rows(records);
        ASSERT_TRUE(pump_until(
            [&] {
                const auto& shown = parts.screen->view().table.rows;
                if (shown.size() != board.size()) return false;
                for (std::size_t i = 0; i < board.size(); ++i)
                    if (board[i].icon && !shown[i].avatar_key.starts_with("icon:")) return false;
                return true;
            },
            60000));
    }
    static std::vector<int> sample(int count) {
        std::vector<int> rows;
        for (const int row : {0, 1, 4, 5, 6, count / 2 + 1, count - 1})
            if (row < count && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
        return rows;
    }
    void expect_board(const std::vector<Row>& board) {
        const int count = static_cast<int>(board.size());
        ASSERT_EQ(parts.screen->shown_rows(), count);
        for (const int i : sample(count)) {
            SCOPED_TRACE("row " + std::to_string(i) + " of " + std::to_string(count));
            const Row& row = board[static_cast<std::size_t>(i)];
            EXPECT_EQ(board::row_text(*parts.screen, i, Part::rank), std::to_string(i + 1));
            EXPECT_EQ(board::row_text(*parts.screen, i, Part::name),
                      row.record["youtube_channel_title"].get<std::string>());
            EXPECT_EQ(board::row_text(*parts.screen, i, Part::points), std::to_string(900 - i));
            EXPECT_EQ(offers(i, Part::watch), i % 2 == 0);
            EXPECT_EQ(offers(i, Part::trust), !row.own);
            EXPECT_EQ(offers(i, Part::report), !row.own);
            // The strip, past the short restarts figure.
            const QRect cell = parts.screen->row_part_rect(i, Part::restarts);
            const QColor fill = QColor::fromString(parts.screen->view().table.rows[static_cast<std::size_t>(i)].fill);
            EXPECT_TRUE(near(board::drawn_colour(*parts.screen, i, Part::restarts, {cell.width() / 2 - 3, 0}), fill));
            const QPixmap held = held_picture(i);
            ASSERT_FALSE(held.isNull());
            EXPECT_EQ(held.size(), QSize(parts.screen->avatar_pixels(), parts.screen->avatar_pixels()));
            if (row.icon) {
                EXPECT_TRUE(near(shown_colour(i), row.colour)) << shown_colour(i).name().toStdString();
            } else {
                EXPECT_TRUE(
                    parts.screen->view().table.rows[static_cast<std::size_t>(i)].avatar_key.starts_with("avatar:"));
                const QImage image = held.toImage();
                // The pixel under the middle of the square it is drawn in.
                const QColor centre = image.pixelColor((image.width() - 1) / 2, (image.height() - 1) / 2);
                ASSERT_EQ(centre.alpha(), 255) << "a shipped avatar is opaque";
                EXPECT_TRUE(near(shown_colour(i), centre))
                    << "the row shows the avatar it holds: " << shown_colour(i).name().toStdString() << " for "
                    << centre.name().toStdString();
            }
        }
        // Past the last row only the board's ground shows.
        const QRect last = parts.screen->row_part_rect(count - 1, Part::restarts);
        const int pitch = parts.screen->rows_table()->rowHeight(count - 1);
        if (last.bottom() + pitch < parts.screen->rows_table()->viewport()->height()) {
            const QColor below =
                board::drawn_colour(*parts.screen, count - 1, Part::restarts, {last.width() / 2 - 3, pitch});
            for (const auto& shown : parts.screen->view().table.rows)
                EXPECT_FALSE(near(below, QColor::fromString(shown.fill))) << "a row is drawn past the last";
        }
    }
    void expect_clicks(const std::vector<Row>& board) {
        const int count = static_cast<int>(board.size());
        for (const int i : sample(count)) {
            const Row& row = board[static_cast<std::size_t>(i)];
            const ordered_json& r = row.record;
            std::vector<std::pair<Part, std::string>> expected;
            if (i % 2 == 0) expected.emplace_back(Part::watch, "watch " + r["video_url"].dump());
            if (!row.own) {
                expected.emplace_back(Part::trust, "trust " + r["youtube_channel_id"].dump() + " " +
                                                       r["youtube_channel_title"].dump() + " true");
                expected.emplace_back(Part::report,
                                      "report " + ordered_json({{"submission_id", r["id"]},
                                                                {"target_channel_id", r["youtube_channel_id"]}})
                                                      .dump());
            }
            for (const auto& [part, call] : expected) {
                calls.clear();
                click_row(i, part);
                EXPECT_EQ(calls, std::vector<std::string>{call}) << "row " << i << " part " << static_cast<int>(part);
            }
        }
    }
};

TEST_F(CompetitionBoardRows, TwoHundredRowsThenOneThenTwoHundredAgainShowTheirRowsAndTakeTheirClicks) {
    std::filesystem::copy(std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "avatars",
                          sandbox.assets / "avatars", std::filesystem::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(open_competition());
    const int decodes_before = app().profile.avatar_decodes;
    const std::vector<Row> first = board_of(200, 1);
    ASSERT_NO_FATAL_FAILURE(show_board(first));
    ASSERT_NO_FATAL_FAILURE(expect_board(first));
    ASSERT_NO_FATAL_FAILURE(expect_clicks(first));
    parts.screen->row_part_rect(100, Part::rank);
    quelvar::testing::save_to_gallery(root(), "competition_screen_full_board");
    parts.screen->row_part_rect(199, Part::rank);  // scrolled to the last row
    quelvar::testing::save_to_gallery(root(), "competition_screen_last_of_200_rows");

    const std::vector<Row> one = board_of(1, 2);
    ASSERT_NO_FATAL_FAILURE(show_board(one));
    ASSERT_NO_FATAL_FAILURE(expect_board(one));
    ASSERT_NO_FATAL_FAILURE(expect_clicks(one));

    const std::vector<Row> again = board_of(200, 3);
    ASSERT_NO_FATAL_FAILURE(show_board(again));
    ASSERT_NO_FATAL_FAILURE(expect_board(again));
    ASSERT_NO_FATAL_FAILURE(expect_clicks(again));
    // Five shipped avatars over four hundred rows and every refresh a click made: each decoded
    // once (the profile block may decode the player's own again), not once per row and refresh.
    EXPECT_LE(app().profile.avatar_decodes - decodes_before, 10);
}

}  // namespace test_competition_screen_clicks
