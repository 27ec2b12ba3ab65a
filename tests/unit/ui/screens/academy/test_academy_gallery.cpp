// Pictures of the academy screen, one per state, from view records with the shipped English texts
// and the shipped pictures the presenter finds for each lesson.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "core/build_paths.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/theme.h"
#include "ui/screens/academy/academy_screen.h"
#include "unit/ui/screens/academy/academy_views.h"

namespace test_academy_gallery {

namespace as = quelvar::ui::academy_screen;
namespace theme = quelvar::ui::theme;
using quelvar::testing::academy_views::empty_view;
using quelvar::testing::academy_views::lesson_view;

// The academy screen fills the main window's content column.
constexpr int SCREEN_WIDTH = 1210;
// Both sizes are for scale 1.0; make_screen multiplies them by its factor and drops the fraction.
constexpr int SCREEN_HEIGHT = 900;

// Each test builds a view record, adds picture paths to it, gives it to a screen from make_screen
// and calls shoot under a gallery name. The theme scale is shared by the whole process, so it is
// reset on both sides of each test.
class AcademyGallery : public ::testing::Test {
protected:
    // The application object must exist before any widget or font is made, so it comes first.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    // Undoes set_scale even when a test stops at a failed ASSERT, so that a later test does not
    // start enlarged.
    void TearDown() override { theme::reset_scale(); }

    // The screen has no parent, so the returned pointer is its only owner. `factor` only sizes the
    // window: a test that wants a scaled theme must call set_scale itself, before this.
    std::unique_ptr<as::AcademyScreen> make_screen(bool dev_tools = false, double factor = 1.0) {
        auto screen = std::make_unique<as::AcademyScreen>(nullptr, dev_tools);
        screen->resize(static_cast<int>(SCREEN_WIDTH * factor), static_cast<int>(SCREEN_HEIGHT * factor));
        screen->show();
        return screen;
    }
    // Lays the screen out, lets its redraws run, and pictures it.
    void shoot(as::AcademyScreen& screen, const char* name) {
        // The illustration redraws later than set_view, so a picture taken at once could show the
        // state before it. The events still queued after the last redraw are then run as well.
        quelvar::testing::pump_until([&] { return !screen.illustration()->redraw_pending(); }, 3000);
        QCoreApplication::processEvents();
        const auto path = quelvar::testing::save_to_gallery(screen, name);
        // An empty path marks the picture as failed but lets the test go on to its remaining
        // states.
        EXPECT_FALSE(path.empty()) << name;
        std::cout << "gallery: " << path.string() << "\n";
    }
    // The shipped lesson picture `picture` and the mortarboard at the track's end, as the
    // presenter hands them over.
    static as::AcademyView with_shipped_pictures(as::AcademyView view, const std::string& picture = {}) {
        // The paths start at the source tree, so they do not depend on the directory the tests run
        // in. An empty `picture` leaves image_path as the view had it, while the mortarboard is
        // set in either case.
        const auto images = std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "academy_images";
        if (!picture.empty()) view.illustration.image_path = (images / picture).string();
        view.illustration.mortarboard_path = (images / "mortarboard.png").string();
        return view;
    }
    // Starts from lesson 1 without stars and overwrites what differs for the diploma; the avatar,
    // the goal heading's text and the star heading's visibility stay as lesson_view set them.
    // `committed` is the number of stars already held, 0 to 3.
    static as::AcademyView diploma_view(int committed, const std::string& start_key, bool show_start) {
        const auto tr = quelvar::testing::shipped_english();
        as::AcademyView view = lesson_view(1, 0);
        view.lesson_id = "lesson_diploma";
        view.title = tr("academy_lesson_diploma_title");
        view.description =
            tr(committed >= 3 ? "academy_lesson_diploma_completed_description" : "academy_lesson_diploma_description");
        view.goal_heading_visible = false;
        view.goal_text = tr("academy_lesson_diploma_goal_text");
        view.star_heading = tr("academy_star_goals_title_diploma") + ":";
        // lesson_view has already added three rows; without this the diploma would show six.
        view.goal_rows.clear();
        for (int k = 1; k <= 3; ++k) {
            const std::string condition = tr("academy_lesson_diploma_star_condition_" + std::to_string(k));
            // Rows not yet earned carry the bare condition here, without the row of stars that
            // lesson_view puts before it.
            if (k <= committed)
                view.goal_rows.push_back({"\u2713 " + condition, std::string(theme::SUBTLE_TEXT)});
            else
                view.goal_rows.push_back({condition, std::string(theme::TEXT)});
        }
        // The colour follows the text key and not the star count: only the improve button is blue,
        // and claim stays green at any count.
        const bool improve = start_key == "academy_btn_improve_diploma";
        view.start = {tr(start_key), true, std::string(improve ? theme::BTN_BLUE : theme::GREEN),
                      std::string(improve ? theme::BTN_BLUE_HOVER : theme::GREEN_HOVER), "white"};
        view.start_visible = show_start;
        // lesson_view switched this button off because it was asked for lesson 1, but the diploma
        // has lessons before it.
        view.prev.enabled = true;
        view.next.enabled = false;
        view.star_count = committed;
        view.illustration.is_finalize = true;
        view.illustration.lesson_number = "10";
        view.illustration.placeholder_color = "#8a7a43";
        // Overrides the 0.0 that lesson 1 gave, which puts the avatar at the end of the track.
        view.illustration.completed_ratio = 1.0;
        return view;
    }
};

// One screen goes through every state in turn, so each picture also depends on set_view replacing
// what the state before it left behind.
TEST_F(AcademyGallery, TheStatesOfTheScreen) {
    auto screen = make_screen();
    screen->set_view(with_shipped_pictures(empty_view()));
    shoot(*screen, "academy_empty");

    as::AcademyView locked = lesson_view(3, 0);
    // The new button is built in full from the old text and hover colour before it is assigned, so
    // reading locked.start on the right is sound.
    locked.start = {locked.start.text, false, std::string(theme::BTN_DISABLED), locked.start.hover, "white"};
    locked.illustration.placeholder_color = "#6b4f7d";
    screen->set_view(with_shipped_pictures(locked, "academy_03.png"));
    shoot(*screen, "academy_lesson_locked");

    screen->set_view(with_shipped_pictures(lesson_view(1, 0), "academy_01.png"));
    shoot(*screen, "academy_lesson_start");

    // Three stars make lesson_view choose the blue repeat button and tick all the rows.
    as::AcademyView repeat = lesson_view(2, 3);
    repeat.illustration.placeholder_color = "#7c5c46";
    screen->set_view(with_shipped_pictures(repeat, "academy_02.png"));
    shoot(*screen, "academy_lesson_repeat");

    as::AcademyView bridge = lesson_view(9, 1);
    bridge.illustration.placeholder_color = "#4f7d62";
    // Puts bold, bullet and accent markup and a line break around the shipped description, so that
    // one picture shows each of these styles.
    bridge.description = "<b>Bridge lesson.</b> " + bridge.description +
                         "\n<bullet/>Play the <accent>tournament</accent> mode on any difficulty.";
    screen->set_view(with_shipped_pictures(bridge, "academy_09.png"));
    shoot(*screen, "academy_bridge");

    // Before any star the diploma lesson shows its own picture, then the diploma of its stars.
    screen->set_view(with_shipped_pictures(diploma_view(0, "academy_btn_claim_diploma", true), "academy_11.png"));
    shoot(*screen, "academy_diploma_claim");
    // Two stars keep the ordinary description and offer the improve button; the third, in the next
    // state, switches to the completed description and hides the button.
    screen->set_view(with_shipped_pictures(diploma_view(2, "academy_btn_improve_diploma", true), "diploma_2.png"));
    shoot(*screen, "academy_diploma_improve");
    screen->set_view(with_shipped_pictures(diploma_view(3, "academy_btn_claim_diploma", false), "diploma_3.png"));
    shoot(*screen, "academy_diploma_complete");
}

TEST_F(AcademyGallery, AStarCollectHalfWay) {
    auto screen = make_screen();
    as::AcademyView view = lesson_view(4, 1);
    // One star would have enabled this button; it is held off here while the stars are still being
    // collected.
    view.next.enabled = false;
    // From one star to three. star_collect_frames gives twelve frames a star, so the third frame
    // stands at 1 + 3/12 = 1.25 stars.
    view.collect = as::StarCollect{1, 3};
    screen->set_view(with_shipped_pictures(view, "academy_04.png"));
    // A quarter into the second star: its gold star grows over the grey base.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return screen->stars()->frames_shown() >= 3; }, 5000));
    // shoot runs the event loop again, and an animation still going would move past the wanted
    // frame meanwhile.
    screen->stars()->cancel_collect();
    shoot(*screen, "academy_star_animation");
}

// A new QImage holds undefined pixels, so the opaque gradient has to cover the whole rectangle.
// The caption is a sixth of the height, 170 pixels for a height of 1024, and an empty caption
// draws nothing.
QImage gradient_picture(QSize size, QColor from, QColor to, const QString& caption) {
    QImage image(size, QImage::Format_RGBA8888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(size.height() / 6);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    return image;
}

TEST_F(AcademyGallery, GeneratedPicturesAndAMarkerPhoto) {
    // The folder is declared before the screen and so outlives it, which keeps the picture files
    // there for as long as the screen may read them.
    quelvar::testing::TempDir assets;
    const auto images = assets / "academy_images";
    // Saving an image does not create missing folders, so this has to come before the first save.
    std::filesystem::create_directories(images);
    ASSERT_TRUE(gradient_picture({1536, 1024}, QColor("#1f639f"), QColor("#3d9140"), "Lesson 5")
                    .save(QString::fromStdString((images / "academy_05.png").string())));
    QImage hat(160, 150, QImage::Format_RGBA8888);
    // Clears the undefined pixels of the new image; otherwise they would show around the hat.
    hat.fill(Qt::transparent);
    {
        // The block ends the painter, and with it the drawing, before the image is saved.
        QPainter p(&hat);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#222222"));
        p.setPen(QPen(QColor("#eeeeee"), 4));
        p.drawPolygon(QPolygonF({QPointF(5, 50), QPointF(80, 15), QPointF(155, 50), QPointF(80, 85)}));
        p.drawRect(QRectF(45, 70, 70, 35));
        p.setPen(QPen(QColor("#F5A623"), 6));
        p.drawLine(QPointF(120, 55), QPointF(140, 130));
    }
    ASSERT_TRUE(hat.save(QString::fromStdString((images / "mortarboard.png").string())));
    QImage avatar = gradient_picture({400, 300}, QColor("#F5A623"), QColor("#8a2d2d"), "");
    {
        QPainter p(&avatar);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#eeeeee"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(200, 120), 60, 60);
        // Reaches from y = 220 to y = 440 in a picture 300 high, so the lower edge cuts it off
        // like a pair of shoulders.
        p.drawEllipse(QPointF(200, 330), 120, 110);
    }

    auto screen = make_screen();
    as::AcademyView view = lesson_view(5, 2);
    view.illustration.image_path = (images / "academy_05.png").string();
    view.illustration.mortarboard_path = (images / "mortarboard.png").string();
    // The avatar is passed as an image in memory, while the other two pictures go by path.
    view.illustration.avatar = avatar;
    view.illustration.avatar_id = "photo";
    screen->set_view(view);
    // No events run between set_view and these checks, so all three pictures must count as shown
    // as soon as set_view returns.
    EXPECT_TRUE(screen->illustration()->shows_lesson_picture());
    EXPECT_TRUE(screen->illustration()->shows_mortarboard_picture());
    EXPECT_TRUE(screen->illustration()->shows_avatar_photo());
    shoot(*screen, "academy_pictures");
}

TEST_F(AcademyGallery, TheDeveloperButtons) {
    // The only screen in these tests made with the developer tools on.
    auto screen = make_screen(true);
    screen->set_view(with_shipped_pictures(lesson_view(6, 2), "academy_06.png"));
    shoot(*screen, "academy_buttons_dev");
}

TEST_F(AcademyGallery, AtAssetScale1_875) {
    // The scale is set before the screen is built, so that its parts are made at this scale. The
    // window grows by the same factor, to 2268 by 1687 pixels.
    theme::set_scale(1.875, 1.875);
    auto screen = make_screen(false, 1.875);
    screen->set_view(with_shipped_pictures(lesson_view(7, 1), "academy_07.png"));
    shoot(*screen, "academy_scale_1_875");
}

}  // namespace test_academy_gallery
