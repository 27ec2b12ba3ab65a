// The achievements screen's presenter over a running hub with the shipped definitions: the view
// it builds from the stored stars and the selection, the timing line at most once a quarter
// second, nothing before the screen is built, and the screen without any definition.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <QLabel>
#include <QPushButton>

#include "app/hub/quelvar_app.h"
#include "app/screens/achievements/achievements_presenter.h"
#include "app/screens/achievements/achievements_screen_factory.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/achievements/achievements_screen.h"
#include "ui/screens/achievements/object_names.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_achievements_presenter {

using nlohmann::ordered_json;
using quelvar::testing::LogCapture;
using quelvar::testing::save_to_gallery;
using quelvar::testing::app::pump_events;
namespace as = quelvar::ui::achievements_screen;
namespace aps = quelvar::app::achievements_screen;
namespace theme = quelvar::ui::theme;

// Checks the whole way from the hub's stored record to the tiles, detail texts and buttons on the
// screen. A test may first change the definitions, then calls open() to start the hub and have the
// screen built, stores stars and a selection in the hub, and calls refresh_all, since the view
// follows the hub only on a refresh. view() shows what the presenter decided, while the widgets in
// parts show what reached the screen. One test makes its own screen and presenter to see them
// before they are marked as built.
class AchievementsPresenterHub : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        sandbox.use_shipped_assets({"achievements.json", "academy_lessons.json"});
    }
    // Kept out of SetUp so that a test can replace achievements.json before the hub starts.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE because a failed ASSERT in a helper returns from
    // the helper only, and the test would go on with a null presenter.
    void open() {
        start();
        // Makes sure the screen's frame exists; the lookup on the next line depends on it.
        app().ensure_custom_tk_frame("achievements");
        parts = aps::find_achievements_screen(&root());
        ASSERT_NE(parts.presenter, nullptr);
    }
    // Stars stored for these achievements, the rest none.
    void store_stars(const ordered_json& stars) {
        // Works on a copy of the whole record, replaces the entries named and writes it all back,
        // so the other entries keep what they held.
        ordered_json record = app().get_current_achievements_progress();
        for (const auto& [id, count] : stars.items()) record["achievements"][id] = {{"stars", count}};
        app().set_current_achievements_progress(record);
    }
    const as::AchievementsView& view() { return parts.presenter->view(); }

    aps::AchievementsScreenParts parts;
};

TEST_F(AchievementsPresenterHub, TheViewFollowsTheStoredStarsAndTheSelection) {
    ASSERT_NO_FATAL_FAILURE(open());
    const auto ids = app().get_authored_achievement_ids();
    // Must be fatal, as the loop after it indexes the tiles by the ids.
    ASSERT_EQ(parts.screen->tiles().size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(parts.screen->tiles()[i]->achievement_id(), ids[i]);
    // The champion achievement is not among the authored ids, so it gets no tile here.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "champion"), ids.end());

    store_stars({{"rain_master", 2}, {"lucky_dog", 3}});
    app().set_current_achievements_selected_id("rain_master");
    parts.presenter->refresh_all();
    // An id that is not in the list would give ids.size(), one past the last tile, so use it only
    // with ids known to be authored.
    const auto index = [&](const std::string& id) {
        return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };
    EXPECT_EQ(view().tiles[index("rain_master")].fill, theme::ROW_SUBSCRIBER);
    EXPECT_EQ(view().tiles[index("rain_master")].stars, 2);
    // The fill depends on both stars and selection: three stars give ROW_GOLD while another
    // achievement is selected and ROW_GOLD_ACTIVE once this one is, as checked further down. No
    // stars and no selection give ROW_NORMAL.
    EXPECT_EQ(view().tiles[index("lucky_dog")].fill, theme::ROW_GOLD);
    EXPECT_EQ(view().tiles[index("gentleman")].fill, theme::ROW_NORMAL);
    EXPECT_EQ(view().title, app().get_achievement_title(ordered_json("rain_master")));
    const auto tiers = app().get_achievement_tier_texts(ordered_json("rain_master"));
    for (std::size_t tier = 0; tier < 3; ++tier) EXPECT_EQ(view().tiers[tier].text, tiers[tier]);
    // Tiers count from zero, so two stars tick tiers 0 and 1 and leave tier 2 blank; these two
    // checks sit on either side of that border.
    EXPECT_EQ(view().tiers[1].check, "\u2713");
    EXPECT_EQ(view().tiers[2].check, "");
    EXPECT_EQ(view().progress, app().get_achievement_current_progress_text(ordered_json("rain_master")));
    EXPECT_TRUE(view().progress_visible);
    EXPECT_TRUE(view().go_to_visible);
    EXPECT_EQ(view().description_heading, app().tr("achievements_description_heading"));
    EXPECT_EQ(parts.screen->go_to_button()->text().toStdString(), app().tr("achievements_go_to_button"));

    // A complete achievement: no progress line and nowhere to go.
    app().set_current_achievements_selected_id("lucky_dog");
    parts.presenter->refresh_all();
    EXPECT_EQ(view().tiles[index("lucky_dog")].fill, theme::ROW_GOLD_ACTIVE);
    EXPECT_FALSE(view().progress_visible);
    EXPECT_FALSE(view().go_to_visible);
    // isVisibleTo asks whether the button itself is hidden within the screen, so the answer does
    // not depend on the screen being on show.
    EXPECT_FALSE(parts.screen->go_to_button()->isVisibleTo(parts.screen));
}

TEST_F(AchievementsPresenterHub, OneTimingLinePerQuarterSecondOfRefreshes) {
    ASSERT_NO_FATAL_FAILURE(open());
    using namespace std::chrono_literals;
    // Starts ten seconds ahead of the real clock, so that a timing line written while the screen
    // opened cannot hold back the first one here.
    auto now = std::chrono::steady_clock::now() + 10s;
    // The lambda refers to now, so each addition below moves the presenter's clock without any
    // waiting.
    parts.presenter->set_clock([&now] { return now; });
    LogCapture log;
    parts.presenter->refresh_all();
    now += 100ms;
    parts.presenter->refresh_all();
    EXPECT_EQ(log.count("timing Qt Achievements refresh: elapsed="), 1u);
    // This is 300 ms after the line logged but only 200 ms after the last refresh. A new line
    // therefore shows that the quarter second runs from the last line written, and that silent
    // refreshes do not push it back.
    now += 200ms;
    parts.presenter->refresh_all();
    EXPECT_EQ(log.count("timing Qt Achievements refresh: elapsed="), 2u);
}

TEST_F(AchievementsPresenterHub, BeforeItIsBuiltARefreshTouchesNothing) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The pair from open() already refreshes, so a second one is made by hand over the same hub,
    // with a single tile.
    as::AchievementsScreen screen(nullptr, {"rain_master"}, false);
    aps::AchievementsPresenter presenter(app(), screen, {"rain_master"});
    LogCapture log;
    presenter.refresh_all();
    EXPECT_TRUE(screen.title_label()->text().isEmpty());
    EXPECT_TRUE(presenter.view().tiles.empty());
    EXPECT_EQ(log.count("timing Qt Achievements refresh"), 0u);
    // The only thing that changes between the two refreshes, so the title that appears afterwards
    // is due to it.
    presenter.mark_built();
    presenter.refresh_all();
    EXPECT_EQ(screen.tiles()[0]->title_label()->text().toStdString(),
              app().get_achievement_title(ordered_json("rain_master")));
}

TEST_F(AchievementsPresenterHub, WithoutDefinitionsThereAreNoTilesAndAnEmptyDetail) {
    // Has to come before open(), which starts the hub; SetUp has put the shipped file there and
    // this one replaces it.
    quelvar::testing::write_file(sandbox.cfg.APP_ASSETS_DIR / "achievements.json", R"({"achievements": []})");
    ASSERT_NO_FATAL_FAILURE(open());
    namespace mwn = quelvar::ui::main_window::names;
    click(mwn::MODE_BUTTON_ACHIEVEMENTS);
    wait_uncovered();
    EXPECT_TRUE(parts.screen->tiles().empty());
    EXPECT_TRUE(view().title.empty());
    EXPECT_TRUE(view().description.empty());
    // The three tier entries remain without a selection; their texts and checks are blank instead
    // of being left out.
    for (const auto& tier : view().tiers) {
        EXPECT_TRUE(tier.text.empty());
        EXPECT_TRUE(tier.check.empty());
    }
    EXPECT_FALSE(view().progress_visible);
    EXPECT_FALSE(view().go_to_visible);
    EXPECT_FALSE(parts.screen->has_developer_buttons()) << "a player's screen has no developer buttons";
    // The menu button still shows its counter, as zero of zero.
    EXPECT_EQ(find(mwn::MODE_BUTTON_ACHIEVEMENTS)->text().toStdString(), app().tr("main_menu_achievements") + " (0/0)");
    save_to_gallery(root(), "achievements_no_definitions");
}

}  // namespace test_achievements_presenter
