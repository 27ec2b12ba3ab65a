// The academy screen's presenter over a running hub with the shipped lessons: the context it
// builds for itself, the empty screen, the hand-over of a pending star gain (once, only for the
// lesson shown and only for a gain), Next held off while the gain owns the screen and given back
// by the refresh that cancels it, and the track redrawn by the profile after an avatar change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPushButton>

#include "app/hub/quelvar_app.h"
#include "app/screens/academy/academy_presenter.h"
#include "app/screens/academy/academy_screen_factory.h"
#include "fixtures/qt_app.h"
#include "ui/screens/academy/academy_screen.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_academy_presenter {

using nlohmann::ordered_json;
using quelvar::testing::app::pump_events;
using quelvar::testing::save_to_gallery;
namespace as = quelvar::ui::academy_screen;
namespace aps = quelvar::app::academy_screen;

// Runs the presenter against real hub state and checks that the places a star gain touches agree:
// the hub's pending record and active flag, the star widget and the Next button. A test puts a
// record into the hub, refreshes, then reads those places back. SetUp leaves lesson_01 completed
// with one star, which the tests build on. Refreshes come either from a direct call, with or
// without a context, or from the hub itself when the lesson or the profile changes.
class AcademyPresenterHub : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        // The catalogue and the avatars must be in the sandbox before start(), so that the hub
        // comes up with them already there.
        sandbox.use_shipped_assets({"academy_lessons.json"});
        // Two avatars to choose between, tiny pictures of two colours.
        std::filesystem::create_directories(sandbox.cfg.APP_ASSETS_DIR / "avatars");
        // Both pairs deduce to const char* and Qt::GlobalColor, which gives the braced list one
        // element type; a colour of another type would stop the loop from compiling.
        for (const auto& [name, colour] : {std::pair{"avatar_01.png", Qt::red}, std::pair{"avatar_02.png", Qt::blue}}) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(QString::fromStdString((sandbox.cfg.APP_ASSETS_DIR / "avatars" / name).string())));
        }
        start();
        parts = aps::find_academy_screen(&root());
        // The helpers below dereference parts without a check. A fatal failure here makes
        // GoogleTest skip the test body, so they are not reached with a null presenter.
        ASSERT_NE(parts.presenter, nullptr);
        // The completion and the stored result carry the same star count, and the refresh comes
        // after both, so the screen starts from one consistent state.
        app().mark_academy_lesson_completed("lesson_01", 1);
        app().set_academy_lesson_result("lesson_01", {{"star_count", 1}, {"goal_completed", true}});
        app().refresh_academy_state();
    }
    as::AcademyScreen& screen() { return *parts.screen; }
    bool next_enabled() { return screen().button(as::AcademyClick::next)->isEnabled(); }
    // With no argument the presenter builds its own context; the tests that pass a pointer choose
    // the context themselves.
    void refresh_with_own_context() { parts.presenter->refresh_all(); }

    aps::AcademyScreenParts parts;
};

TEST_F(AcademyPresenterHub, WithoutAContextItBuildsTheAcademysOwnWithoutTheBridgeFlag) {
    const ordered_json own = parts.presenter->_build_context();
    EXPECT_TRUE(own.value("has_lessons", false));
    EXPECT_FALSE(own.contains("bridge_server_unavailable"));
    // The exact size pins the set of keys: adding or dropping one in _build_context fails here
    // even if no other check reads it.
    EXPECT_EQ(own.size(), 16u);
    // An empty object counts as no context at all: the refresh still shows lesson_01 with its
    // star, unlike a context that says has_lessons is false.
    const ordered_json empty = ordered_json::object();
    parts.presenter->refresh_all(&empty);
    EXPECT_EQ(parts.presenter->view().title, app().tr("academy_lesson_01_title"));
    EXPECT_EQ(parts.presenter->view().star_count, 1);
    EXPECT_TRUE(next_enabled());
}

TEST_F(AcademyPresenterHub, TheEmptyScreenLeavesAPendingGainPendingAndDisablesTheButtons) {
    // This record would play on the normal screen, being a gain from 0 to 1 for the current
    // lesson, so only the empty screen can be what holds it back.
    app().academy.academy_pending_star_animation = {{"lesson_id", "lesson_01"}, {"from_stars", 0}, {"to_stars", 1}};
    const ordered_json none = {{"has_lessons", false}};
    parts.presenter->refresh_all(&none);
    EXPECT_EQ(app().academy.academy_pending_star_animation.value("to_stars", 0), 1);
    EXPECT_FALSE(app().academy.academy_star_animation_active);
    const as::AcademyView& view = parts.presenter->view();
    EXPECT_EQ(view.title, "Academy");
    EXPECT_EQ(view.description, "No Academy lessons found.");
    EXPECT_FALSE(view.star_heading_visible);
    EXPECT_TRUE(view.goal_rows.empty());
    for (const as::AcademyClick which : {as::AcademyClick::previous, as::AcademyClick::start, as::AcademyClick::next})
        EXPECT_FALSE(screen().button(which)->isEnabled());
    EXPECT_EQ(screen().button(as::AcademyClick::start)->text().toStdString(), app().tr("academy_btn_start"));
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 0.0);
}

TEST_F(AcademyPresenterHub, APendingRecordIsTakenOnceAndPlaysOnlyAGainOfTheLessonShown) {
    struct Case {
        const char* name;
        ordered_json pending;
        bool plays;
    };
    // In the last row the blanks round the id are ignored, an empty from_stars still leaves room
    // for a gain, and the text "1" is read as a number. The first two rows fail on the lesson and
    // on 1 to 1.
    const std::vector<Case> cases = {
        {"another lesson", {{"lesson_id", "lesson_02"}, {"from_stars", 0}, {"to_stars", 2}}, false},
        {"no gain", {{"lesson_id", "lesson_01"}, {"from_stars", 1}, {"to_stars", 1}}, false},
        {"padded id, texts", {{"lesson_id", " lesson_01 "}, {"from_stars", ""}, {"to_stars", "1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops whatever an earlier case left playing, so that collecting() below speaks for this
        // case alone.
        screen().stars()->cancel_collect();
        app().academy.academy_pending_star_animation = c.pending;
        refresh_with_own_context();
        // The record is cleared even when nothing plays. One for lesson_02 is dropped here, not
        // kept until that lesson is shown.
        EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null());
        EXPECT_EQ(app().academy.academy_star_animation_active, c.plays);
        EXPECT_EQ(screen().stars()->collecting(), c.plays);
        EXPECT_EQ(next_enabled(), !c.plays) << "the context enables Next";
        // A playing gain holds back Next alone; Start stays usable.
        EXPECT_TRUE(screen().button(as::AcademyClick::start)->isEnabled());
        // A second refresh finds nothing pending and leaves a playing gain to itself.
        refresh_with_own_context();
        EXPECT_EQ(screen().stars()->collecting(), c.plays);
        EXPECT_EQ(next_enabled(), !c.plays);
    }
}

TEST_F(AcademyPresenterHub, AnotherLessonCancelsTheGainAndGivesNextBackInThatRefresh) {
    app().academy.academy_pending_star_animation = {{"lesson_id", "lesson_01"}, {"from_stars", 0}, {"to_stars", 1}};
    refresh_with_own_context();
    // Without a gain really running, the checks for its cancelling would pass while proving
    // nothing.
    ASSERT_TRUE(app().academy.academy_star_animation_active);
    // Indexes count from zero, so 1 is lesson_02. No refresh is called by hand: the change of
    // index has to bring it, and the cancel has to be done when the call returns.
    app().set_current_academy_lesson_index(1);
    EXPECT_FALSE(screen().stars()->collecting());
    EXPECT_FALSE(app().academy.academy_star_animation_active);
    EXPECT_EQ(parts.presenter->view().lesson_id, "lesson_02");
    EXPECT_TRUE(screen().button(as::AcademyClick::previous)->isEnabled());
}

TEST_F(AcademyPresenterHub, TheFinishedGainAsksTheAcademyForTheSettledScreen) {
    app().academy.academy_pending_star_animation = {{"lesson_id", "lesson_01"}, {"from_stars", 0}, {"to_stars", 1}};
    refresh_with_own_context();
    ASSERT_FALSE(next_enabled());
    // Only events are pumped here, with no refresh by the test, so Next can come back only through
    // what the finished animation sets off itself.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !screen().stars()->collecting(); }, 5000));
    EXPECT_FALSE(app().academy.academy_star_animation_active);
    EXPECT_TRUE(next_enabled());
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 1.0);
}

TEST_F(AcademyPresenterHub, AnAvatarChangeRedrawsTheTrackOnceWhileTheScreenIsShown) {
    ASSERT_TRUE(app().main_window.screens["academy"].visible);
    const as::AcademyIllustration& track = *screen().illustration();
    // Lets drawings still under way from the start settle first; a late one would be counted
    // against the profile updates below.
    pump_events(200);
    const int before = track.drawings_made();
    app().update_profile_block();
    EXPECT_EQ(track.drawings_made(), before) << "nothing the track shows changed";

    const auto avatars = app().cfg().get_available_avatar_ids();
    ASSERT_GE(avatars.size(), 2u);
    // Written straight into the profile data, so the redraw counted below is due to
    // update_profile_block.
    app().data.local_profile["avatar_id"] = avatars[1];
    app().update_profile_block();
    // No events are pumped in between: the redraw must be finished when update_profile_block
    // returns, and must happen once.
    EXPECT_EQ(track.drawings_made(), before + 1);
    EXPECT_EQ(track.inputs().avatar_id, app().academy.academy_progress_avatar_id.value_or(""));
    EXPECT_TRUE(track.shows_avatar_photo());
    // The point (8, 8) lies inside the 16 by 16 picture. Blue proves that avatar_02.png was
    // loaded, where red would mean the other file.
    EXPECT_EQ(track.inputs().avatar.pixelColor(8, 8), QColor(Qt::blue));
    save_to_gallery(root(), "academy_window_avatar_photo");
}

}  // namespace test_academy_presenter
