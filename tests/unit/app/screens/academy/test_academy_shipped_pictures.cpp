// The academy's shipped pictures, as the screen over a running hub finds them: every picture
// the presenter asks for in the shipped lesson catalogue is a shipped file that decodes at the
// lesson box's full size with clear rounded corners, the diploma shows the diploma of its star
// count, and the track's end shows the mortarboard picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include "app/hub/quelvar_app.h"
#include "app/screens/academy/academy_presenter.h"
#include "app/screens/academy/academy_screen_factory.h"
#include "core/build_paths.h"
#include "fixtures/qt_app.h"
#include "services/modes/academy/queries.h"
#include "ui/screens/academy/academy_screen.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_academy_shipped_pictures {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::save_to_gallery;
namespace as = quelvar::ui::academy_screen;
namespace aps = quelvar::app::academy_screen;
namespace academy = quelvar::academy;

// The widest lesson box: 1100 pixels at three sevenths of that high, to the nearest pixel.
const QSize kLessonBox(1100, 471);

fs::path shipped_assets() { return fs::path(quelvar::build_paths::source_dir()) / "assets"; }

// The distinct colours on a grid over the picture: a flat box with its number has a handful.
std::size_t colours_over(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 5; y < image.height(); y += 10)
        for (int x = 5; x < image.width(); x += 10) colours.insert(image.pixel(x, y));
    return colours.size();
}

QByteArray digest_of(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class AcademyShippedPictures : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        sandbox.use_shipped_assets({"academy_lessons.json"});
        // The player's own avatar and medals beside the academy's pictures, as shipped.
        for (const char* folder : {"academy_images", "avatars", "insignia"})
            fs::copy(shipped_assets() / folder, sandbox.cfg.APP_ASSETS_DIR / folder, fs::copy_options::recursive);
        start();
        parts = aps::find_academy_screen(&root());
        ASSERT_NE(parts.presenter, nullptr);
        ASSERT_TRUE(app().main_window.screens["academy"].visible);
    }
    // The picture the screen settles on for the lesson at `index` (choosing the lesson already
    // shown refreshes nothing by itself).
    const as::IllustrationView& shown(std::int64_t index) {
        app().set_current_academy_lesson_index(index);
        app().refresh_academy_state();
        quelvar::testing::pump_until([&] { return !parts.screen->illustration()->redraw_pending(); }, 3000);
        return parts.presenter->view().illustration;
    }
    // The shipped picture `path` names, checked as the lesson box shows it.
    void expect_lesson_picture(const std::string& path, const std::string& file_name) {
        SCOPED_TRACE(file_name);
        ASSERT_FALSE(path.empty()) << "no picture found";
        EXPECT_EQ(fs::path(path).filename(), file_name);
        EXPECT_EQ(fs::path(path).parent_path(), sandbox.cfg.APP_ASSETS_DIR / "academy_images");
        const QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull()) << "does not decode";
        EXPECT_EQ(image.size(), kLessonBox);
        // The corners are as clear as the screen rounds them; the scene itself is opaque.
        const int right = image.width() - 1, bottom = image.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        EXPECT_EQ(qAlpha(image.pixel(10, image.height() / 2)), 255);
        EXPECT_GT(colours_over(image), 100u);
        EXPECT_TRUE(parts.screen->illustration()->shows_lesson_picture());
    }
    // Every lesson the diploma counts, done with `stars` stars.
    void finish_the_course_with(int stars) {
        for (const ordered_json& lesson : app().get_academy_lessons_list()) {
            if (academy::is_academy_finalize_lesson(lesson)) continue;
            app().mark_academy_lesson_completed(lesson.value("lesson_id", ""), stars);
        }
    }
    std::int64_t diploma_index() {
        const ordered_json& lessons = app().get_academy_lessons_list();
        for (std::size_t i = 0; i < lessons.size(); ++i)
            if (academy::is_academy_finalize_lesson(lessons[i])) return static_cast<std::int64_t>(i);
        ADD_FAILURE() << "the catalogue has no diploma lesson";
        return 0;
    }

    aps::AcademyScreenParts parts;
};

TEST_F(AcademyShippedPictures, EveryLessonShowsItsOwnShippedPictureAtTheBoxSize) {
    const ordered_json& lessons = app().get_academy_lessons_list();
    ASSERT_EQ(lessons.size(), 10u);
    std::set<QByteArray> digests;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const ordered_json& lesson = lessons[i];
        const std::string id = lesson.value("lesson_id", "");
        SCOPED_TRACE(id);
        // The shipped lessons name no file of their own: the placeholder id names the picture.
        const ordered_json& own_file = lesson.contains("image_file") ? lesson["image_file"] : ordered_json();
        ASSERT_TRUE(own_file.is_null() || own_file == "") << own_file.dump();
        const std::string expected = lesson.value("image_placeholder_id", "") + ".png";
        const as::IllustrationView& view = shown(static_cast<std::int64_t>(i));
        expect_lesson_picture(view.image_path, expected);
        digests.insert(digest_of(view.image_path));
        save_to_gallery(root(), "academy_shipped_" + id);
    }
    EXPECT_EQ(digests.size(), lessons.size()) << "two lessons share one picture";
}

TEST_F(AcademyShippedPictures, TheDiplomaShowsTheDiplomaOfItsStarsAndTheTrackEndsInTheMortarboard) {
    const std::int64_t diploma = diploma_index();
    std::set<QByteArray> digests;
    for (const int stars : {1, 2, 3}) {
        SCOPED_TRACE(stars);
        finish_the_course_with(stars);
        const as::IllustrationView& view = shown(diploma);
        expect_lesson_picture(view.image_path, "diploma_" + std::to_string(stars) + ".png");
        digests.insert(digest_of(view.image_path));
        save_to_gallery(root(), "academy_shipped_diploma_" + std::to_string(stars));
    }
    EXPECT_EQ(digests.size(), 3u) << "the diplomas of different stars look alike";

    const std::string hat = parts.presenter->view().illustration.mortarboard_path;
    EXPECT_EQ(fs::path(hat), sandbox.cfg.APP_ASSETS_DIR / "academy_images" / "mortarboard.png");
    const QImage image(QString::fromStdString(hat));
    ASSERT_FALSE(image.isNull()) << hat;
    EXPECT_EQ(image.width(), image.height());
    EXPECT_GE(image.width(), 160) << "sharp at the track's largest box";
    // A hat, not a tile: clear round it, solid in its middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    EXPECT_TRUE(parts.screen->illustration()->shows_mortarboard_picture());
}

}  // namespace test_academy_shipped_pictures
