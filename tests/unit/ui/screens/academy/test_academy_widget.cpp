// The academy screen's widget on its own: the star collect, the illustration's redraws and the
// parts the view shows and hides.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "ui/profile/kept_pictures.h"
#include "ui/profile/profile_images.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/screens/academy/academy_geometry.h"
#include "ui/screens/academy/academy_pictures.h"
#include "ui/screens/academy/academy_screen.h"
#include "unit/ui/screens/academy/academy_views.h"

namespace test_academy_widget {

namespace as = quelvar::ui::academy_screen;
namespace ui = quelvar::ui;
namespace fs = std::filesystem;
using Event = as::StarStrip::CollectEvent;
using quelvar::testing::academy_views::lesson_view;

// Feeds hand-made views to a real academy screen and checks what it plays, draws, measures and
// hides. The fixture gives each test a new screen, a sound backend that only records, and a vector
// of the collect events. A test sets a view, pumps the event loop until a timer-driven condition
// holds, then compares events, sounds and drawing counters. The picture tests that do without the
// fixture call the loaders directly and compare pixels with a plain Qt scale or with markers drawn
// beforehand. Two of them switch the process-wide folder of kept pictures and put it back at the
// end.
class AcademyWidget : public ::testing::Test {
protected:
    // The application must exist before any widget is made, and the recording sound is installed
    // before the screen, so that whatever the screen plays lands in the recorder.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ui::theme::reset_scale();
        // One file for each gain of 1 to 3 stars. The tests compare only file names and the kind
        // of call, so four bytes of content are enough.
        for (int n = 1; n <= 3; ++n)
            quelvar::testing::write_file(dir / ("sounds/app_collect_" + std::to_string(n) + "star.wav"), "RIFF");
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        // The raw pointer is taken before the backend moves into AppSound, which owns it from then
        // on. It is good only while that AppSound is installed.
        sounds = backend.get();
        ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), dir / "sounds", dir / "none.json"));
        screen_ = std::make_unique<as::AcademyScreen>();
        screen_->resize(1100, 900);
        screen_->set_on_star_collect([this](Event e) { events.push_back(e); });
    }
    void TearDown() override {
        // The screen goes first, while the sound and the events vector it reports to are both
        // still there. Left to the member order, events would be destroyed before the screen,
        // since it is declared after it.
        screen_.reset();
        ui::install_app_sound(nullptr);
    }

    // Only the file names are returned, because the folder in front of them is a temporary one.
    std::vector<std::string> sounds_played() const {
        std::vector<std::string> out;
        for (const auto& call : sounds->calls) out.push_back(call.file.filename().string());
        return out;
    }
    bool idle() { return !screen_->stars()->collecting(); }
    as::AcademyScreen& screen() { return *screen_; }

    quelvar::testing::TempDir dir;
    ui::RecordingSoundBackend* sounds = nullptr;
    std::unique_ptr<as::AcademyScreen> screen_;
    std::vector<Event> events;
};

TEST_F(AcademyWidget, ACollectWaitsThenPlaysItsPreparedFramesWithOneSound) {
    as::AcademyView view = lesson_view(1, 1);
    // A collect from 1 star to 3, while the view itself was made with 1. The strip has to end on
    // the collect's upper value.
    view.collect = as::StarCollect{1, 3};
    // Started before set_view, so the time measured below cannot come out shorter than the delay
    // itself.
    QElapsedTimer clock;
    clock.start();
    screen().set_view(view);
    as::StarStrip* strip = screen().stars();
    EXPECT_TRUE(strip->collecting());
    EXPECT_EQ(strip->collect_lesson_id(), "lesson_01");
    // Checked before any event is pumped: the collect already counts as running during its delay,
    // though no frame has shown.
    EXPECT_EQ(strip->frames_shown(), 0);

    // The 5000 is only the limit for a slow machine. The pump ends as soon as the first frame
    // shows.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return strip->frames_shown() >= 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 225);  // the start delay came first
    // Every frame was ready before the first showed.
    EXPECT_EQ(strip->frames_prepared(), 24);
    EXPECT_EQ(events, std::vector<Event>{Event::started});
    // The sound follows the gain, not the total: from 1 to 3 is a gain of 2, hence the 2star file.
    EXPECT_EQ(sounds_played(), std::vector<std::string>{"app_collect_2star.wav"});
    EXPECT_EQ(sounds->calls.at(0).kind, ui::RecordingSoundBackend::Kind::OneShot);

    // The second event marks the end, so the frame count and the progress are read only after the
    // last frame.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events.back(), Event::finished);
    EXPECT_EQ(strip->frames_shown(), 24);
    EXPECT_DOUBLE_EQ(strip->shown_progress(), 3.0);
    // Still one sound after all 24 frames: it belongs to the start of the collect, not to each
    // frame.
    EXPECT_EQ(sounds_played().size(), 1u);
    EXPECT_FALSE(strip->collecting());
}

TEST_F(AcademyWidget, ASecondGainDuringTheDelayReplacesTheFirst) {
    as::AcademyView view = lesson_view(1, 1);
    view.collect = as::StarCollect{1, 2};
    screen().set_view(view);
    // Same lesson, larger gain. No event is pumped between the two views, so the first collect is
    // still inside its delay when this one arrives.
    view.collect = as::StarCollect{1, 3};
    screen().set_view(view);
    // Two events alone would not prove the end, as a drop followed by a start also makes two.
    // Waiting for the strip to be idle as well rules that out.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return events.size() >= 2 && idle(); }, 5000));
    // Let a forgotten first timer show itself, were there one.
    QTest::qWait(600);
    // The replaced collect leaves no trace, not even a dropped event.
    EXPECT_EQ(events, (std::vector<Event>{Event::started, Event::finished}));
    EXPECT_EQ(screen().stars()->frames_prepared(), 24);
    // This tells which collect ran: the first, from 1 to 2, would have asked for the 1star file,
    // while from 1 to 3 asks for the 2star one.
    EXPECT_EQ(sounds_played(), std::vector<std::string>{"app_collect_2star.wav"});
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 3.0);
}

TEST_F(AcademyWidget, AnotherLessonOrTheEmptyScreenCancelsTheCollect) {
    as::AcademyView first = lesson_view(1, 0);
    first.collect = as::StarCollect{0, 2};
    screen().set_view(first);
    // The same lesson again leaves the collect to itself.
    screen().set_view(lesson_view(1, 2));
    EXPECT_TRUE(screen().stars()->collecting());
    // A different lesson cancels at once. The checks below run without pumping events, so the drop
    // is reported before set_view returns.
    screen().set_view(lesson_view(2, 1));
    EXPECT_FALSE(screen().stars()->collecting());
    EXPECT_EQ(events, std::vector<Event>{Event::dropped});
    // The strip shows the new lesson's own single star, not the 2 the cancelled collect was
    // heading for.
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 1.0);

    // Starts the same collect once more, so that the empty view has one to cancel.
    screen().set_view(first);
    screen().set_view(quelvar::testing::academy_views::empty_view());
    EXPECT_EQ(events, (std::vector<Event>{Event::dropped, Event::dropped}));
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 0.0);
    // Longer than the start delay, so a timer that survived its cancelled collect would fire here
    // and add a sound or an event.
    QTest::qWait(600);
    EXPECT_TRUE(sounds_played().empty());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(AcademyWidget, AGainOfNothingShowsTheStarsWithoutPlaying) {
    as::AcademyView view = lesson_view(3, 2);
    // From 2 to 2 is a gain of zero. It is still answered with an event, so whoever waits for the
    // collect to end is not left waiting.
    view.collect = as::StarCollect{2, 2};
    screen().set_view(view);
    // Pumped rather than checked at once, so the test does not depend on whether the drop is
    // reported inside set_view or later.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events, std::vector<Event>{Event::dropped});
    EXPECT_DOUBLE_EQ(screen().stars()->shown_progress(), 2.0);
    EXPECT_EQ(screen().stars()->frames_shown(), 0);
    EXPECT_TRUE(sounds_played().empty());
}

TEST_F(AcademyWidget, EqualInputsDrawOnceAndANewAvatarRedraws) {
    as::AcademyIllustration* canvas = screen().illustration();
    screen().set_view(lesson_view(4, 1));
    // Read without pumping, so the first drawing has to be done by the time set_view returns. Were
    // it still pending, the pump below would raise the count and fail the comparison.
    const int after_first = canvas->drawings_made();
    screen().set_view(lesson_view(4, 1));
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !canvas->redraw_pending(); }, 3000));
    EXPECT_EQ(canvas->drawings_made(), after_first);

    // A copy of what the canvas holds now, so the avatar id is the one input that differs.
    as::IllustrationView avatar = canvas->inputs();
    avatar.avatar_id = "youtube:1";
    EXPECT_TRUE(screen().refresh_progress_canvas(avatar));
    EXPECT_EQ(canvas->drawings_made(), after_first + 1);
    // The same inputs a second time: the return value tells whether a drawing was made, and here
    // none was needed.
    EXPECT_FALSE(screen().refresh_progress_canvas(avatar));
}

TEST_F(AcademyWidget, ADrawingThatFailsHalfWayIsDoneAgain) {
    as::AcademyIllustration* canvas = screen().illustration();
    int calls = 0;
    // Throws on the first call and afterwards returns a red picture that fills the box, so one
    // canvas goes through a failure and a recovery with unchanged inputs.
    canvas->set_picture_loader([&](const QString&, QSize box, int) -> std::optional<QImage> {
        if (++calls == 1) throw std::runtime_error("disk went away");
        QImage picture(box, QImage::Format_RGBA8888);
        picture.fill(Qt::red);
        return picture;
    });
    as::IllustrationView view = lesson_view(2, 0).illustration;
    // Nothing is written at this path. The loader set above answers in place of the disk.
    view.image_path = (dir / "academy_images/academy_02.png").string();
    canvas->set_inputs(view);
    const int before = canvas->drawings_made();
    // The loader's exception reaches the caller of draw, and the failed attempt is not counted as
    // a drawing.
    EXPECT_THROW(canvas->draw(), std::runtime_error);
    EXPECT_EQ(canvas->drawings_made(), before);
    // The inputs are the same as in the failed attempt, so this is true only if the canvas did not
    // note them as drawn before the drawing was complete.
    EXPECT_TRUE(canvas->draw());
    EXPECT_TRUE(canvas->shows_lesson_picture());
    // Now the drawing did succeed, so the same inputs ask for nothing more.
    EXPECT_FALSE(canvas->draw());
}

TEST_F(AcademyWidget, ATinyAvatarIsNoPhoto) {
    const QColor disc(0x2d, 0x5f, 0x91), ring(0xF5, 0xA6, 0x23);
    QImage dot(1, 1, QImage::Format_RGBA8888);
    dot.fill(Qt::red);
    const as::AvatarMarker none = as::make_avatar_marker(dot, 104, 5, disc, ring, 6);
    EXPECT_FALSE(none.has_photo);
    // The 104 pixel disc with a 5 pixel ring on either side: 104 + 2 x 5 = 114. The pixels checked
    // next are the centre, the middle of the ring at the top, and a corner, which lies outside the
    // circle and stays transparent.
    EXPECT_EQ(none.image.size(), QSize(114, 114));
    EXPECT_EQ(none.image.pixelColor(57, 57), disc);
    EXPECT_EQ(none.image.pixelColor(57, 2), ring);
    EXPECT_EQ(none.image.pixelColor(1, 1).alpha(), 0);

    QImage wide(400, 300, QImage::Format_RGBA8888);
    wide.fill(Qt::red);
    // 400 x 300 fitted into 104 keeps its shape and becomes 104 x 78. Centred, that leaves (104 -
    // 78) / 2 = 13 rows of disc above it, which are rows 5 to 17 of the image, so row 5 + 6 = 11
    // lies well inside them.
    const as::AvatarMarker photo = as::make_avatar_marker(wide, 104, 5, disc, ring, 6);
    EXPECT_TRUE(photo.has_photo);
    EXPECT_EQ(photo.image.pixelColor(57, 57), QColor(Qt::red));
    // Above the 104 x 78 picture the disc shows inside the circle.
    EXPECT_EQ(photo.image.pixelColor(57, 5 + 6), disc);
}

TEST_F(AcademyWidget, AHiddenPartKeepsItsPlace) {
    // Children of a window that is not shown answer false to isVisible, so without this the
    // visibility checks below would mean nothing.
    screen().show();
    as::AcademyView view = lesson_view(5, 0);
    screen().set_view(view);
    // Lets the layout settle before the button's place is noted.
    QCoreApplication::processEvents();
    QPushButton* start = screen().button(as::AcademyClick::start);
    const QRect where = start->geometry();
    view.start_visible = false;
    // Only the first condition is left, so the labels of the second and third have nothing to
    // show.
    view.goal_rows.resize(1);
    screen().set_view(view);
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(screen().star_condition_labels()[1]->isVisible());
    view = lesson_view(5, 0);
    screen().set_view(view);
    QCoreApplication::processEvents();
    EXPECT_TRUE(start->isVisible());
    // Compared once the button is back: hiding and showing it must not have shifted the layout
    // around it.
    EXPECT_EQ(start->geometry(), where);
    EXPECT_TRUE(screen().star_condition_labels()[2]->isVisible());
    // A fourth condition has no label to show in.
    view.goal_rows.push_back({"fourth"});
    screen().set_view(view);
    EXPECT_EQ(screen().star_condition_labels().size(), 3u);
}

TEST_F(AcademyWidget, ButtonsReportTheirClicksAndDeveloperButtonsOnlyInADeveloperBuild) {
    // The fixture builds its screen without the developer flag. The buttons are then not made at
    // all, rather than made and hidden.
    EXPECT_EQ(screen().button(as::AcademyClick::reset), nullptr);
    EXPECT_EQ(screen().button(as::AcademyClick::skip), nullptr);

    as::AcademyScreen dev(nullptr, true);
    dev.resize(1100, 900);
    dev.show();
    std::vector<as::AcademyClick> clicks;
    // Each callback takes its own copy of which, since the loop variable is gone by the time a
    // click arrives.
    for (auto which : {as::AcademyClick::previous, as::AcademyClick::start, as::AcademyClick::next,
                       as::AcademyClick::reset, as::AcademyClick::skip})
        dev.set_on_click(which, [&clicks, which] { clicks.push_back(which); });
    as::AcademyView view = lesson_view(2, 1);
    dev.set_view(view);
    EXPECT_EQ(dev.button(as::AcademyClick::reset)->text(), "Reset Academy");
    EXPECT_EQ(dev.button(as::AcademyClick::skip)->text(), "Skip lesson");
    // Clicked in another order than the callbacks were set, so a callback tied to the wrong button
    // would show in the recorded order.
    for (auto which : {as::AcademyClick::previous, as::AcademyClick::reset, as::AcademyClick::start,
                       as::AcademyClick::skip, as::AcademyClick::next})
        QTest::mouseClick(dev.button(which), Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<as::AcademyClick>{as::AcademyClick::previous, as::AcademyClick::reset,
                                                     as::AcademyClick::start, as::AcademyClick::skip,
                                                     as::AcademyClick::next}));
    // A disabled button reports nothing.
    view.next.enabled = false;
    dev.set_view(view);
    QTest::mouseClick(dev.button(as::AcademyClick::next), Qt::LeftButton);
    // The five clicks from above and no sixth.
    EXPECT_EQ(clicks.size(), 5u);
}

TEST_F(AcademyWidget, AnUnchangedViewWritesNothing) {
    as::AcademyView view = lesson_view(6, 2);
    EXPECT_TRUE(screen().set_view(view));
    // Lets any redraw asked for by the first view finish, so the second call is compared with a
    // settled screen.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !screen().illustration()->redraw_pending(); }, 3000));
    EXPECT_FALSE(screen().set_view(view));
    // The source is the description as the view gave it, before its tags are turned into
    // formatting.
    EXPECT_EQ(screen().description_source().toStdString(), view.description);
}

TEST_F(AcademyWidget, TheDescriptionAndLabelsAreSizedByTheMeasurer) {
    // Every character 10 pixels wide, so the line counts follow from the texts alone.
    screen().set_text_measure([](const QString& text, const QFont&) { return 10.0 * text.size(); });
    as::AcademyView view = lesson_view(1, 0);
    view.description = std::string(200, 'x') + " " + std::string(30, 'y');  // a long first word stays whole
    // An empty and hidden goal text, for the check below that its label shrinks to almost nothing.
    view.goal_text = "";
    view.goal_text_visible = false;
    screen().set_view(view);
    // Two words kept whole need two lines, yet the answer is 4: a short description still gets
    // more lines than it needs.
    EXPECT_EQ(screen().description_lines(), 4);
    view.description.clear();
    // Each word ends in a line break, so the text needs at least twelve lines however wide the box
    // is.
    for (int i = 0; i < 12; ++i) view.description += "word\n";
    screen().set_view(view);
    // Twelve or more lines are needed but 9 are given, so a long description does not push the
    // rest of the screen down without limit.
    EXPECT_EQ(screen().description_lines(), 9);
    EXPECT_EQ(screen().goal_text_label()->height(), 1);
    // The screen is never shown in this test, so isVisible would be false for any child.
    // isVisibleTo asks whether the label would show if the screen did.
    EXPECT_FALSE(screen().goal_text_label()->isVisibleTo(&screen()));
}

// A text fitted again at the same width and font is not measured again, and fits as it did; a
// changed text is measured anew; the mortarboard is read once for its box.
class AcademyScreenFault : public AcademyWidget {};

TEST_F(AcademyScreenFault, ARepeatedFitMeasuresNothingAndAChangedTextIsMeasuredAnew) {
    int measured = 0;
    // Counts its calls, since equal results alone could not tell a kept answer from one measured
    // again.
    screen().set_text_measure([&](const QString& text, const QFont&) {
        ++measured;
        return 10.0 * text.size();
    });
    as::AcademyView view = lesson_view(1, 0);
    view.description = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    screen().set_view(view);
    const int lines = screen().description_lines();
    const int goal_height = screen().goal_text_label()->height();
    // Without at least one call the comparison below would hold as zero against zero, even if the
    // measurer were never used.
    ASSERT_GT(measured, 0);
    const int after_first = measured;
    screen().set_view(view);
    EXPECT_EQ(measured, after_first) << "the same texts measured again";
    EXPECT_EQ(screen().description_lines(), lines);
    EXPECT_EQ(screen().goal_text_label()->height(), goal_height);

    view.description = std::string(200, 'x') + " " + std::string(30, 'y');
    screen().set_view(view);
    EXPECT_GT(measured, after_first);
    EXPECT_EQ(screen().description_lines(), 4);
    // No set_view follows, so changing the measurer has to fit the shown text again by itself, now
    // with every character four times as wide.
    screen().set_text_measure([](const QString& text, const QFont&) { return 40.0 * text.size(); });
    EXPECT_GT(screen().description_lines(), 4) << "the old measurer's answer kept";
}

TEST_F(AcademyScreenFault, TheMortarboardIsReadOnceForItsBoxAndDrawnTheSame) {
    const fs::path hat = dir / "academy_images" / "mortarboard.png";
    // The temporary folder starts without this subfolder, and QImage::save does not create one.
    std::filesystem::create_directories(hat.parent_path());
    QImage picture(120, 80, QImage::Format_RGBA8888);
    picture.fill(QColor(30, 140, 220));
    ASSERT_TRUE(picture.save(QString::fromStdString(hat.string())));
    as::AcademyIllustration* canvas = screen().illustration();
    canvas->grab();  // settles its size first: a new width is a new box
    as::IllustrationView view = lesson_view(2, 0).illustration;
    view.mortarboard_path = hat.string();
    view.completed_ratio = 0.25;
    canvas->set_inputs(view);
    ASSERT_TRUE(canvas->draw());
    ASSERT_TRUE(canvas->shows_mortarboard_picture());
    // Taken at a ratio of 0.25, as the reference for the last drawing below.
    const QImage first = canvas->grab().toImage();
    // The file gone: a picture read again would now be the drawn shapes.
    std::filesystem::remove(hat);
    // The new ratio changes the inputs. With equal ones draw would return false and never reach
    // the mortarboard.
    view.completed_ratio = 0.5;
    canvas->set_inputs(view);
    ASSERT_TRUE(canvas->draw());
    EXPECT_TRUE(canvas->shows_mortarboard_picture()) << "read again for the same box";
    // Back to the first ratio, so that the mortarboard hangs where it did in the reference and the
    // two pictures can be compared.
    view.completed_ratio = 0.25;
    canvas->set_inputs(view);
    ASSERT_TRUE(canvas->draw());
    // The track's right half, where the mortarboard hangs (the number's glyphs may be drawn
    // from Qt's glyph cache the second time).
    const QRect track(first.width() / 2, 0, first.width() / 2, first.height() / 5);
    EXPECT_EQ(canvas->grab().toImage().copy(track), first.copy(track));
}

TEST(AcademyPictureFault, AShippedLessonPictureFittedToAnyBoxIsThePixelsOfAPlainSmoothScale) {
    quelvar::testing::ensure_qapplication();
    // The application's real pictures, found in the assets folder two levels above its source
    // folder.
    const fs::path pictures =
        fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" / "academy_images";
    struct Case {
        const char* file;
        QSize box;
    };
    // Boxes on both sides of a halving, where Qt filters differently, and one wider than tall.
    const Case cases[] = {
        {"academy_01.png", {461, 198}}, {"academy_01.png", {550, 236}}, {"academy_01.png", {611, 262}},
        {"academy_05.png", {300, 200}}, {"diploma_1.png", {1100, 471}}, {"diploma_1.png", {551, 240}},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromStdString((pictures / c.file).string());
        const auto decoded = quelvar::ui::profile::decode_rgba(path);
        // Stops here if the picture cannot be read, since the next statement dereferences it.
        ASSERT_TRUE(decoded.image) << c.file;
        // The target size already has the picture's proportions, so Qt must take it as it is.
        // Letting Qt keep the ratio could round a side differently and change its size by a pixel.
        const QImage plain = decoded.image->scaled(as::fit_truncated(decoded.image->size(), c.box),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Premultiplied, as the screen draws it.
        const QImage expected = quelvar::ui::profile::round_corners(plain, plain.size(), 12)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto loaded = as::load_lesson_picture(path, c.box, 12);
        ASSERT_TRUE(loaded) << c.file;
        EXPECT_EQ(loaded->format(), expected.format()) << c.file << " " << c.box.width();
        EXPECT_TRUE(*loaded == expected) << c.file << " into " << c.box.width() << "x" << c.box.height();
    }
}

TEST(AcademyPictureFault, ALessonPictureKeptByAnEarlierRunIsThePixelsOfOneMadeNow) {
    quelvar::testing::ensure_qapplication();
    const fs::path pictures =
        fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" / "academy_images";
    quelvar::testing::TempDir dir;
    const fs::path before = quelvar::ui::profile::kept_picture_folder();
    // A new, empty folder: the first load has to make its picture, and no picture kept outside
    // this test can answer for it.
    quelvar::ui::profile::set_kept_picture_folder(dir / "kept");
    struct Case {
        const char* file;
        QSize box;
        int radius;
    };
    // The box a start shows at scale 1 and at a larger scale, and one that is not a halving.
    const Case cases[] = {
        {"academy_01.png", {550, 236}, 12}, {"academy_05.png", {550, 236}, 12}, {"academy_01.png", {825, 354}, 18},
        {"diploma_2.png", {611, 262}, 12},  {"academy_01.png", {550, 236}, 12},
    };
    // All cases share the one slot named lesson_picture. The last repeats the first after other
    // pictures have been kept in between, so a slot that answered without checking what it holds
    // would be caught.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " into " + std::to_string(c.box.width()));
        const QString path = QString::fromStdString((pictures / c.file).string());
        const auto decoded = quelvar::ui::profile::decode_rgba(path);
        ASSERT_TRUE(decoded.image);
        const QImage plain = decoded.image->scaled(as::fit_truncated(decoded.image->size(), c.box),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage expected = quelvar::ui::profile::round_corners(plain, plain.size(), c.radius)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Made and then asked for again with equal arguments. Both must equal the reference, so
        // going through the file may not alter a pixel.
        const auto made = as::load_lesson_picture(path, c.box, c.radius);
        const auto kept = as::load_lesson_picture(path, c.box, c.radius);
        ASSERT_TRUE(made && kept);
        // Shows that something was really kept. Without this, two fresh loads would pass as well.
        EXPECT_TRUE(fs::is_regular_file(quelvar::ui::profile::kept_picture_file("lesson_picture")));
        EXPECT_EQ(kept->format(), expected.format());
        EXPECT_TRUE(*made == expected);
        EXPECT_TRUE(*kept == expected);
    }
    // Put back while the temporary folder still exists, so later tests are not left pointing at a
    // deleted one.
    quelvar::ui::profile::set_kept_picture_folder(before);
}

TEST(AcademyPictureFault, AKeptAvatarMarkerIsTheOneDrawnForItsAvatarAndColours) {
    quelvar::testing::ensure_qapplication();
    const QColor disc(40, 40, 40);
    const QColor ring(245, 166, 35);
    const auto avatar_of = [](QColor colour) {
        QImage image(64, 48, QImage::Format_RGBA8888);
        image.fill(colour);
        return image;
    };
    struct Case {
        const char* name;
        QImage avatar;
        QColor ring;
        int size;
    };
    QImage one_pixel_changed = avatar_of(QColor(10, 120, 200));
    // The middle of the 64 x 48 picture, which stays inside the circle once the avatar is fitted,
    // so the change can be seen in the marker.
    one_pixel_changed.setPixelColor(32, 24, QColor(250, 20, 20));
    // In this order, each after the one before in the same slot.
    const Case cases[] = {
        {"an avatar", avatar_of(QColor(10, 120, 200)), ring, 104},
        {"the same again", avatar_of(QColor(10, 120, 200)), ring, 104},
        {"one pixel changed", one_pixel_changed, ring, 104},
        {"another ring", avatar_of(QColor(10, 120, 200)), QColor(90, 200, 90), 104},
        {"another size", avatar_of(QColor(10, 120, 200)), ring, 80},
        {"no photo", QImage(1, 1, QImage::Format_RGBA8888), ring, 104},
        {"the first again", avatar_of(QColor(10, 120, 200)), ring, 104},
    };
    const fs::path before = quelvar::ui::profile::kept_picture_folder();
    std::vector<QImage> drawn;
    // The references are all drawn before the temporary folder is set, so none of them can come
    // out of the slot under test.
    for (const Case& c : cases) {
        quelvar::ui::profile::set_kept_picture_folder({});
        drawn.push_back(as::make_avatar_marker(c.avatar, c.size, 5, disc, c.ring, 6).image);
    }
    quelvar::testing::TempDir dir;
    quelvar::ui::profile::set_kept_picture_folder(dir / "kept");
    // Each case differs from its neighbour in content, ring, size or having a photo, apart from
    // the plain repeat. A slot that overlooked one of these would return the marker of the case
    // before.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const as::AvatarMarker marker = as::make_avatar_marker(cases[i].avatar, cases[i].size, 5, disc, cases[i].ring, 6);
        EXPECT_TRUE(marker.image == drawn[i]);
        // Only the 1 x 1 picture is without a photo, and a kept marker has to remember that as
        // well as its pixels.
        EXPECT_EQ(marker.has_photo, cases[i].avatar.width() > 1);
    }
    EXPECT_TRUE(fs::is_regular_file(quelvar::ui::profile::kept_picture_file("avatar_marker")));
    // Guards the test itself: if both markers looked the same, a stale one for the changed avatar
    // would pass unnoticed.
    EXPECT_FALSE(drawn[0] == drawn[2]) << "the changed pixel must show";
    quelvar::ui::profile::set_kept_picture_folder(before);
}

TEST_F(AcademyWidget, TheDescriptionShowsItsRunsReadOnly) {
    as::AcademyView view = lesson_view(1, 0);
    view.description = "Go <b>fast</b> and <accent>clean</accent><bullet/>";
    screen().set_view(view);
    QTextEdit* text = screen().description();
    EXPECT_TRUE(text->isReadOnly());
    // The tags are gone from the shown text, and the bullet tag has become a bullet and a space.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Go fast and clean\u2022 "));
    // charFormat describes the character before the cursor. In "Go fast and clean" position 4
    // therefore reads the f and 14 the l, while position 3 would still read the space before
    // "fast".
    QTextCursor cursor(text->document());
    cursor.setPosition(4);  // inside "fast"
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(14);  // inside "clean"
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0xF5, 0xA6, 0x23));
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    // The same text again leaves the document alone.
    const int revision = text->document()->revision();
    screen().set_view(view);
    EXPECT_EQ(text->document()->revision(), revision);
}

}  // namespace test_academy_widget
