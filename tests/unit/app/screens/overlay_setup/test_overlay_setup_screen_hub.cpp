// The overlay set-up screen in the running window while the gate holds: what it shows from the
// hub's overlay state, its buttons clicked as a player clicks them, the example picture with its
// cache and its notice, and the instructions' height.
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/screens/overlay_setup/overlay_setup_presenter.h"
#include "app/screens/overlay_setup/overlay_setup_rules.h"
#include "core/build_paths.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "services/rules/generated.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/covers.h"
#include "ui/screens/overlay_setup/example_picture.h"
#include "ui/screens/overlay_setup/object_names.h"
#include "ui/widgets/preview_slot.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace overlay_setup_hub_test {
namespace {

namespace fs = std::filesystem;
namespace osp = quelvar::app::overlay_setup;
namespace uio = quelvar::ui::overlay_setup;
namespace mwnames = quelvar::ui::main_window::names;
namespace theme = quelvar::ui::theme;
using quelvar::testing::LogCapture;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;
using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
using quelvar::testing::main_window_hub::qname;

// One name serves both the sandbox copy made before each test and the tests that delete, damage or
// restore that copy.
constexpr const char* kPicture = "check_overlay_example.png";

// Drives the real screen through the hub. SetUp only prepares files and the profile; each test
// calls start() itself, because some must first remove the picture, switch the developer tools on
// or mark the set-up as done. After that a test writes the overlay fields, calls show_state() to
// bring the widgets up to date, and reads them through screen() and the presenter's counters
// through setup().
class OverlaySetupHub : public MainWindowHub {
protected:
    void SetUp() override {
        // The shipped translations and picture are used, so the tests check real texts and
        // proportions, not invented ones.
        sandbox.use_shipped_assets({"localization.json", "balance_settings.json", kPicture});
        // The locale is fixed because some tests compare against English text, such as the
        // instructions' opening words.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // With the set-up not done the gate holds after start(); a test of a returning player
        // turns this to true before it starts.
        set_overlay_setup_done(false);
    }

    // Asks the application for the frame on each call and casts it unchecked, so it relies on the
    // "check_overlay" frame being an OverlaySetupScreen. It needs start() to have run.
    uio::OverlaySetupScreen& screen() {
        QWidget* frame = app().ensure_custom_tk_frame("check_overlay");
        EXPECT_NE(frame, nullptr) << "the set-up screen was not built";
        return *static_cast<uio::OverlaySetupScreen*>(frame);
    }
    osp::OverlaySetupPresenter& setup() { return *osp::presenter_of(&screen()); }
    QString tr(std::string_view key) { return QString::fromStdString(app().tr(key)); }
    // Tests assign the overlay fields directly, which alone does not redraw the screen. The
    // refresh carries the state into the widgets, and the pumped events let the layout settle
    // before positions and visibility are read.
    void show_state() {
        app().refresh_check_overlay_screen();
        pump_events(20);
    }
    fs::path picture_file() const { return sandbox.assets / kPicture; }
    // Overwriting is needed for the unreadable case, where a damaged file still sits at the
    // target; without that option copy_file throws when the target exists.
    void restore_picture() const {
        fs::copy_file(fs::path(quelvar::build_paths::source_dir()) / "assets" / kPicture, picture_file(),
                      fs::copy_options::overwrite_existing);
    }
    // The height a width gives in the shipped picture's proportions.
    int picture_height(int width) const {
        // The size is read from the file on disk, so a new shipped picture needs no change here.
        // The picture has to be present when this is called, which rules it out after a test has
        // removed the file.
        const QSize size = uio::read_picture_size(picture_file());
        return osp::example_target_size(width, 0, 0, osp::example_aspect_ratio(size.width(), size.height()))->height;
    }

    // As a member it is constructed before SetUp() and start(), so it is already in place when the
    // window starts up.
    LogCapture log;
};

TEST_F(OverlaySetupHub, TheGateShowsOnlyTheSetUpScreenWithItsPictureAndTheSetupButton) {
    start();
    EXPECT_TRUE(content().is_raised("check_overlay"));
    EXPECT_FALSE(content().placeholder_shown());
    EXPECT_FALSE(content().top_bar_shown());
    // The loop goes through the whole list of mode buttons, so a mode added to that list is
    // checked here as well.
    for (const std::string_view name : mwnames::MODE_BUTTONS) EXPECT_FALSE(find(name)->isEnabled()) << name;

    EXPECT_EQ(screen().title_label()->text(), tr("check_overlay_setup"));
    EXPECT_EQ(find(uio::names::START_BUTTON)->text(), tr("check_overlay_setup"));
    EXPECT_TRUE(find(uio::names::START_BUTTON)->isVisible());
    EXPECT_FALSE(find(uio::names::DONE_BUTTON)->isVisible());
    EXPECT_FALSE(screen().success_label()->isVisible());
    // The skip button must be absent from the widget tree, not merely hidden, so the test looks
    // for a null child where the Done button above is only checked for visibility.
    EXPECT_EQ(root().findChild<QPushButton*>(qname(uio::names::SKIP_BUTTON)), nullptr) << "a player's screen";
    EXPECT_TRUE(screen().status_label()->text().isEmpty());
    EXPECT_TRUE(screen().description_text()->toPlainText().startsWith("Quelvar shows"));

    // The picture as wide as the narrower of the panel and its frame, in the shipped picture's
    // proportions, rendered once.
    ASSERT_TRUE(screen().example_picture_shown());
    // The picture may not be wider than the fixed maximum, the details panel or its own frame, so
    // the smallest of the three is the expected width. The last two come from the presenter since
    // they depend on the window's layout.
    const int width = std::min({osp::EXAMPLE_IMAGE_MAX_WIDTH, setup().details_width(), setup().example_frame_width()});
    ASSERT_TRUE(setup().example_size_key().has_value());
    EXPECT_EQ(setup().example_size_key()->target, (osp::PixelSize{width, picture_height(width)}));
    const QPixmap shown = screen().example_label()->pixmap();
    // A pixmap's size counts bitmap pixels, while the key's target is logical. The two agree here
    // because this test runs unscaled; the test at one and a half compares with the scaled render
    // size instead.
    EXPECT_EQ(shown.size(), QSize(width, picture_height(width)));
    // The corner pixel lies outside the rounded outline, so it has to be fully transparent.
    EXPECT_EQ(qAlpha(shown.toImage().pixel(0, 0)), 0) << "rounded corners";
    EXPECT_EQ(setup().example_renders(), 1);
    EXPECT_FALSE(log.contains("Failed to load inline check overlay example image"));
    // Each paragraph takes at least one line however wide the panel is, so four paragraphs give a
    // lower bound that does not depend on the font or the wrap.
    EXPECT_GE(screen().description_lines(), 4) << "four paragraphs";
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_first_start").empty());

    // Selecting a mode while the gate holds must be refused: the mode stays "academy" and the
    // set-up screen stays on top.
    app().select_main_menu_mode("knockout");
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_TRUE(content().is_raised("check_overlay"));
}

TEST_F(OverlaySetupHub, EachButtonClickReachesItsHubOperation) {
    // The macro serves as a value here and as a preprocessor condition below, so the option is on
    // exactly in the builds that contain the skip section.
    sandbox.cfg.DEV_TOOLS_ENABLED = QUELVAR_DEV_TOOLS_BUILT;  // the skip button too, where it is compiled in
    start();
    // The start-up check raises the gate a while after the window is up; a Done clicked before
    // it would have nothing to lift, and the check, coming after, would raise it again.
    ASSERT_TRUE(pump_until([this] { return app().overlay.check_overlay_gate_active; }, 30000))
        << "the start-up check never raised the gate";
    // The launch is recognised by its log line, which shows that the click got past the button and
    // into the hub.
    click(uio::names::START_BUTTON);
    EXPECT_TRUE(log.contains("Check overlay launch")) << log.text();

    // Done is visible only for a saved layout, so the saved flag is set and shown before the
    // click.
    app().overlay.check_overlay_setup_saved = true;
    show_state();
    click(uio::names::DONE_BUTTON);
    EXPECT_FALSE(app().overlay.check_overlay_gate_active) << "Done lifts the gate";
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");

#if QUELVAR_DEV_TOOLS_BUILT
    // The Done click has already lifted the gate, so it is put back by hand; otherwise the final
    // check would pass without the skip doing anything.
    app().overlay.check_overlay_gate_active = true;
    app().overlay.check_overlay_setup_saved = false;
    show_state();
    click(uio::names::SKIP_BUTTON);
    EXPECT_TRUE(log.contains("Overlay setup gate skipped by dev cheat")) << log.text();
    EXPECT_FALSE(app().overlay.check_overlay_gate_active) << "the skip lifts the gate too";
#endif
}

TEST_F(OverlaySetupHub, ASavedLayoutShowsTheSuccessLineAndDoneRightOfTheRepeatButton) {
    start();
    app().overlay.check_overlay_setup_saved = true;
    show_state();
    QPushButton* setup_button = find(uio::names::START_BUTTON);
    QPushButton* done_button = find(uio::names::DONE_BUTTON);
    EXPECT_EQ(setup_button->text(), tr("check_overlay_repeat"));
    EXPECT_EQ(done_button->text(), tr("check_overlay_done"));
    ASSERT_TRUE(done_button->isVisible());
    // Both positions are relative to the button row, so the strict comparison means the buttons
    // neither overlap nor touch.
    EXPECT_GT(done_button->x(), setup_button->x() + setup_button->width());
    QLabel* success = screen().success_label();
    ASSERT_TRUE(success->isVisible());
    EXPECT_EQ(success->text(), tr("check_overlay_success"));
    EXPECT_GT(success->y(), screen().status_label()->y());
    // The row's own position is used, since a button's y is counted within its row and could not
    // be compared with that of the success label. Together with the line above this fixes the
    // order from top to bottom: status, success, buttons.
    EXPECT_LT(success->y(), screen().setup_button()->parentWidget()->y());
    EXPECT_EQ(screen().title_label()->text(), tr("check_overlay_setup")) << "the title keeps its text";
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_saved").empty());

    // A second refresh changes nothing; the unsaved look hides both again.
    show_state();
    EXPECT_TRUE(success->isVisible());
    // Clearing the flag on the same screen shows that the refresh works in both directions and
    // does not only reveal widgets.
    app().overlay.check_overlay_setup_saved = false;
    show_state();
    EXPECT_FALSE(done_button->isVisible());
    EXPECT_FALSE(success->isVisible());
    EXPECT_EQ(setup_button->text(), tr("check_overlay_setup"));
}

TEST_F(OverlaySetupHub, TheStatusLineShowsTheKeysTextAndFollowsItsValueAtOnce) {
    start();
    // The field holds a translation key, not a text; the refresh looks the key up and puts the
    // translation in the label.
    app().overlay.check_overlay_status_key = "check_overlay_saved_waiting";
    show_state();
    EXPECT_EQ(screen().status_label()->text(), tr("check_overlay_saved_waiting"));
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_waiting").empty());

    // Setting the status value reaches the label directly, so there is deliberately no
    // show_state() between this line and the check.
    app().overlay.check_overlay_status.set("typed in");
    EXPECT_EQ(screen().status_label()->text(), "typed in") << "no refresh needed";

    // The label still holds the typed text at this point. A refresh with a key set must replace it
    // with that key's translation.
    app().overlay.check_overlay_status_key = "check_overlay_not_saved";
    show_state();
    EXPECT_EQ(screen().status_label()->text(), tr("check_overlay_not_saved"));
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_not_saved").empty());

    // An empty key means no status, so the refresh has to blank the label and not leave the last
    // message standing.
    app().overlay.check_overlay_status_key.clear();
    show_state();
    EXPECT_TRUE(screen().status_label()->text().isEmpty());
}

TEST_F(OverlaySetupHub, WithoutThePictureTheNoticeShowsAndNothingIsLogged) {
    // The file goes before start(), so that the very first attempt to show the picture already
    // finds it missing.
    fs::remove(picture_file());
    start();
    EXPECT_FALSE(screen().example_picture_shown());
    EXPECT_EQ(screen().example_label()->text(), tr("check_overlay_example_missing"));
    EXPECT_TRUE(screen().example_label()->pixmap().isNull());
    // An attempt that finds no file does not count as a render, which keeps this counter a count
    // of pictures really made.
    EXPECT_EQ(setup().example_renders(), 0);
    // A missing file is an expected state with its own notice. Only a file that is there but
    // cannot be read is logged as a failure, as the test that damages the picture checks.
    EXPECT_FALSE(log.contains("Failed to load inline check overlay example image"));
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_picture_missing").empty());
}

#if QUELVAR_DEV_TOOLS_BUILT
TEST_F(OverlaySetupHub, TheDeveloperSkipSitsAtTheRightEndOfTheButtonRow) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    start();
    QPushButton* skip = find(uio::names::SKIP_BUTTON);
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isVisible());
    EXPECT_EQ(skip->text(), "Skip overlay gate");
    const QWidget* row = skip->parentWidget();
    // The button's right edge coincides with the row's, with no margin left over.
    EXPECT_EQ(skip->x() + skip->width(), row->width());
    QPushButton* setup_button = find(uio::names::START_BUTTON);
    EXPECT_LT(setup_button->x() + setup_button->width(), skip->x()) << "apart from the centred buttons";
    const int centre = setup_button->x() + setup_button->width() / 2;
    // The tolerance of 2 pixels absorbs integer halving: a row 801 wide has its middle at 400
    // here, and an odd button width loses another half pixel.
    EXPECT_NEAR(centre, row->width() / 2, 2) << "the setup button stays centred";
    EXPECT_FALSE(save_to_gallery(root(), "overlay_setup_skip_dev").empty());
}
#endif

// After the notice, the picture it replaced comes back for its old size: the notice does not
// leave the old size's key behind to pass for the picture.
TEST_F(OverlaySetupHub, TheNoticeGivesWayToThePictureOnceTheFileIsBack) {
    struct Case {
        const char* name;
        bool unreadable;  // else missing
    };
    start();
    // Both ways of losing the picture run on one screen, so the second case also starts from what
    // the first left behind.
    for (const Case c : {Case{"missing", false}, Case{"unreadable", true}}) {
        // Widths 600, 500 and 600 again are chosen on purpose. The change to 500 gives a new key,
        // so the presenter has to go to the file; the return to 600 asks for the first key again,
        // which would be skipped as already shown if that key had survived the notice.
        setup().refresh_example_image(600);
        ASSERT_TRUE(screen().example_picture_shown()) << c.name;
        // Qt gives each pixmap's contents a cache key, so a different key later proves that a new
        // picture was made, even though it looks the same.
        const qint64 picture = screen().example_label()->pixmap().cacheKey();
        // The log keeps growing over both cases, so each compares with its own starting count.
        const auto failures = log.count("Failed to load inline check overlay example image: ");

        if (c.unreadable) {
            // The file stays in place but holds plain text, which no image reader can decode.
            write_file(picture_file(), "no picture in here");
        } else {
            fs::remove(picture_file());
        }
        setup().refresh_example_image(500);
        EXPECT_FALSE(screen().example_picture_shown()) << c.name;
        EXPECT_EQ(screen().example_label()->text(), tr("check_overlay_example_missing")) << c.name;
        // No key may stand while the notice shows, because a key says that its picture is on the
        // label.
        EXPECT_FALSE(setup().example_size_key().has_value()) << c.name;
        // The unreadable file adds exactly one failure line and the missing file adds none.
        EXPECT_EQ(log.count("Failed to load inline check overlay example image: "), failures + (c.unreadable ? 1 : 0))
            << c.name;

        restore_picture();
        setup().refresh_example_image(600);
        EXPECT_TRUE(screen().example_picture_shown()) << c.name;
        EXPECT_NE(screen().example_label()->pixmap().cacheKey(), picture) << c.name << ": rendered anew";
        // The notice's text has to go when the picture returns, as the same label carries both.
        EXPECT_TRUE(screen().example_label()->text().isEmpty()) << c.name;
    }
}

TEST_F(OverlaySetupHub, ResizesThatKeepTheLogicalWidthRenderThePictureOnce) {
    start();
    ASSERT_TRUE(screen().example_picture_shown());
    // Later counts are compared with this one, so the test does not depend on how many renders the
    // start needed.
    const int renders = setup().example_renders();
    const QSize size = screen().size();
    for (int step = 1; step <= 4; ++step) {
        // Only the height changes, by 10, 20, 30 and 40 pixels below the first size. The picture's
        // key depends on the width, so none of these steps may render again.
        screen().resize(size.width(), size.height() - 10 * step);
        pump_events(10);
    }
    screen().resize(size);
    pump_events(10);
    EXPECT_EQ(setup().example_renders(), renders);
    setup().refresh_example_image();
    EXPECT_EQ(setup().example_renders(), renders) << "the same key";

    // At a widget scale of 2.0, 1000 and 1001 device pixels are both 500 logical ones (500.5
    // halves to the even 500): the second refits the text, the picture stays.
    theme::set_scale(2.0);
    // The new scale changes the key, so this call must render exactly once more; it sets the
    // baseline for the call with 1001.
    setup().on_details_resized(1000);
    EXPECT_EQ(setup().details_width(), 500);
    EXPECT_EQ(setup().example_renders(), renders + 1);
    // The limit is spoiled on purpose. If the second resize stopped early because the picture's
    // key is unchanged, the 1 would remain and the check below would fail.
    screen().status_label()->setMaximumWidth(1);
    setup().on_details_resized(1001);
    EXPECT_EQ(setup().example_renders(), renders + 1);
    EXPECT_EQ(screen().status_label()->maximumWidth(), theme::scale(460)) << "the wrap length refitted";
    // The scale is shared by the whole process, so leaving it at 2.0 would carry over into later
    // tests.
    theme::reset_scale();
}

TEST_F(OverlaySetupHub, TheInstructionsTakeTwoToTwelveLines) {
    start();
    QStringList twenty;
    // The short lines cannot wrap at the panel's width, so the text asks for 20 lines and only the
    // upper limit of 12 can bring the count down.
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("line %1").arg(i);
    setup().configure_description_text(twenty.join('\n'));
    pump_events(20);
    EXPECT_EQ(screen().description_lines(), 12);
    // Checks the widget itself and not just the count: the box must have room for all 12 lines at
    // its current font.
    EXPECT_GE(screen().description_text()->height(),
              12 * QFontMetrics(screen().description_text()->font()).lineSpacing());
    // An empty text would need a single line at most, so a result of 2 shows the lower limit at
    // work.
    setup().configure_description_text(QString());
    EXPECT_EQ(screen().description_lines(), 2);
    // A full refresh puts the translated instructions back in place of whatever a caller had
    // configured.
    setup().refresh_all();
    EXPECT_TRUE(screen().description_text()->toPlainText().startsWith("Quelvar shows"));
}

// A returning player's start builds the set-up screen under the others: its picture is rendered
// only when the screen comes up, and is then the very picture rendered for that size at once.
class OverlaySetupFault : public OverlaySetupHub {};

TEST_F(OverlaySetupFault, AnUnseenScreenRendersNoPictureAndShowsTheSameOneWhenItComesUp) {
    // Replaces the false written by SetUp(), and must come before start(), which decides from the
    // profile whether the gate holds.
    set_overlay_setup_done(true);
    start();
    EXPECT_FALSE(content().is_raised("check_overlay"));
    // Asking for the presenter does not raise the screen, so the counter can be read while the
    // screen stays out of sight.
    EXPECT_EQ(setup().example_renders(), 0) << "a picture rendered for a screen no one sees";

    // The gate is set by hand before the frame is shown, which puts the screen in the state a
    // player sees when the gate holds.
    app().overlay.check_overlay_gate_active = true;
    app().show_custom_tk_frame("check_overlay");
    pump_events(20);
    ASSERT_TRUE(content().is_raised("check_overlay"));
    ASSERT_TRUE(screen().example_picture_shown());
    EXPECT_EQ(setup().example_renders(), 1);
    ASSERT_TRUE(setup().example_size_key().has_value());
    const osp::ExampleKey key = *setup().example_size_key();
    const int width = std::min({osp::EXAMPLE_IMAGE_MAX_WIDTH, setup().details_width(), setup().example_frame_width()});
    EXPECT_EQ(key.target, (osp::PixelSize{width, picture_height(width)})) << "the size it is shown at";
    // The comparison picture is made from the key the presenter stored, so target, render scale
    // and corner radius match what was asked for on the label, and a difference can only come from
    // the rendering.
    const osp::ExampleRender render = osp::example_render(key.target, key.render_scale);
    const QImage at_once =
        uio::render_example_picture(picture_file(), QSize(render.pixels.width, render.pixels.height), render.corner_radius)
            .image;
    ASSERT_FALSE(at_once.isNull());
    // The comparison image makes the same trip through QPixmap as the one on the label, so a
    // change of pixel format on the way cannot make equal pictures differ.
    EXPECT_EQ(screen().example_label()->pixmap().toImage(), QPixmap::fromImage(at_once).toImage()) << "pixel for pixel";
}

// Its instructions too are fitted only when it comes up, and then as a fit asked for at once
// fits them: the same font, line count and height.
TEST_F(OverlaySetupFault, AnUnseenScreenFitsNoInstructionsAndFitsThemAsAtOnceWhenItComesUp) {
    set_overlay_setup_done(true);
    start();
    EXPECT_EQ(setup().description_fits(), 0) << "instructions measured on a screen no one sees";

    app().overlay.check_overlay_gate_active = true;
    app().show_custom_tk_frame("check_overlay");
    pump_events(20);
    ASSERT_TRUE(content().is_raised("check_overlay"));
    // The layout may settle in several steps and fit more than once, so only a lower bound is
    // checked.
    EXPECT_GE(setup().description_fits(), 1);
    // Font, line count and height are noted first and then compared after an explicit fit. If the
    // deferred fit had used an unfinished layout, the second fit would change at least one of
    // them.
    const int font = screen().description_font_pixels();
    const int lines = screen().description_lines();
    const int height = screen().description_text()->height();
    EXPECT_EQ(font, 16);
    EXPECT_GE(lines, 2);

    setup().configure_description_height();
    pump_events(20);
    EXPECT_EQ(screen().description_font_pixels(), font);
    EXPECT_EQ(screen().description_lines(), lines);
    EXPECT_EQ(screen().description_text()->height(), height);
}

// A fit at a neighbouring width (the layout settling) measures only the lines it has not
// measured, and counts the lines a fresh measuring counts, at each width and font.
TEST_F(OverlaySetupFault, AFitNextToTheLastMeasuresOnlyNewLinesAndCountsAsAFreshOne) {
    start();
    app().overlay.check_overlay_gate_active = true;
    app().show_custom_tk_frame("check_overlay");
    pump_events(20);
    ASSERT_TRUE(content().is_raised("check_overlay"));
    // Markup is stripped first, so both counts below work on the text as it is laid out and not on
    // its tags.
    const QString plain = quelvar::ui::markup::plain_rules_text(screen().description_source());
    ASSERT_FALSE(plain.isEmpty());
    // Measures each line from scratch with no memory of earlier ones, as a reference for the
    // screen's own measuring. Widths are turned into device pixels before they are compared with
    // the wrap: an advance of 381 at a ratio of 1.5 is 571.5, which lround makes 572. The metrics
    // are taken from the widget's current font, so the font has to be set before this is called.
    const auto fresh_lines = [&](int wrap) {
        const QFontMetrics metrics(screen().description_text()->font());
        const double ratio = screen().devicePixelRatioF();
        return osp::estimate_wrapped_line_count(plain, wrap, [&](const QString& text) {
            return static_cast<int>(std::lround(metrics.horizontalAdvance(text) * ratio));
        });
    };
    struct Case {
        int wrap;
        int font;
    };
    // The order matters. At each font 571 comes after 572, so its lines are mostly known already;
    // 300 breaks the text quite differently, and the change to font 20 must not reuse widths
    // measured at 16.
    const Case cases[] = {{572, 16}, {571, 16}, {300, 16}, {572, 20}, {571, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap);
        screen().set_description_font(c.font);
        // The screen's counter runs on across cases, so each case works with the difference from
        // here.
        const int before = screen().description_measurements();
        const int lines = osp::estimate_wrapped_line_count(
            plain, c.wrap, [&](const QString& text) { return screen().measure_description(text); });
        EXPECT_EQ(lines, fresh_lines(c.wrap)) << "font " << c.font;
        const int measured = screen().description_measurements() - before;
        // Measured again, nothing is new.
        osp::estimate_wrapped_line_count(plain, c.wrap,
                                         [&](const QString& text) { return screen().measure_description(text); });
        EXPECT_EQ(screen().description_measurements() - before, measured) << "font " << c.font;
        // One pixel less moves few line breaks, so nearly every line tried at 571 was already
        // measured at 572. The bound allows for the few that differ.
        if (c.wrap == 571) {
            EXPECT_LT(measured, 10) << "a neighbouring width measured its lines anew";
        }
    }
}

// The line count a measuring of each one-word-longer line gives, as the fit counted before it
// searched: for the instructions in every shipped language, at the screen's font and a larger
// one, at narrow and wide wraps; and it measures far fewer lines to find it.
TEST_F(OverlaySetupFault, TheLineCountIsTheOneMeasuringEachLongerLineGives) {
    start();
    // The reference count, filling lines greedily word by word. With 10 units per character and a
    // wrap of 50, "aa bb cccccccc" goes like this: "aa bb" is exactly 50 and fits; the long word
    // closes that line (1), is 80 wide, gives up its first 5 characters as a line (2), and the
    // remaining 3, 30 wide, end the paragraph (3).
    const auto by_each_longer_line = [](const QString& text, int wrap, const osp::MeasureWidth& measure) {
        int lines = 0;
        for (const QString& paragraph : quelvar::ui::markup::paragraphs(text)) {
            // The line is kept as whole code points, so cutting it by position cannot split a
            // surrogate pair.
            QList<uint> line;
            const auto width_of = [&](const QList<uint>& points) {
                return measure(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()));
            };
            for (const QString& word : paragraph.split(u' ')) {
                const QList<uint> word_points = word.toUcs4();
                QList<uint> candidate = line;
                if (!line.isEmpty()) candidate.append(u' ');
                candidate.append(word_points);
                // An empty line takes its first word without measuring it; the wrap is tested only
                // once there is something to break after.
                if (!line.isEmpty() && width_of(candidate) > wrap) {
                    ++lines;
                    line = word_points;
                    // The loop stops at a single code point even if that is still too wide, so a
                    // very narrow wrap cannot keep it running forever.
                    for (int width = width_of(line); width > wrap && line.size() > 1; width = width_of(line)) {
                        ++lines;
                        // The cut is the share of the line that would fit if all characters were
                        // equally wide, and at least one, so every round shortens the line.
                        const auto cut = std::max<qsizetype>(
                            1, static_cast<qsizetype>(static_cast<double>(line.size()) * wrap / std::max(width, 1)));
                        line = line.mid(cut);
                    }
                } else {
                    line = candidate;
                }
            }
            // Counts the line still open at the paragraph's end, which also makes an empty
            // paragraph count as one line.
            ++lines;
        }
        return std::max(1, lines);
    };
    const fs::path texts = fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" /
                           "localization.json";
    const auto shipped = nlohmann::json::parse(quelvar::testing::read_file(texts));
    const std::string key(osp::overlay_setup_keys(false).description);
    int languages = 0;
    for (const auto& [language, table] : shipped.items()) {
        // Skips entries that are not a language's table and languages without this text, so only
        // real translations are counted.
        if (!table.is_object() || !table.contains(key)) continue;
        ++languages;
        const QString plain =
            quelvar::ui::markup::plain_rules_text(QString::fromStdString(table.at(key).get<std::string>()));
        for (const int pixels : {16, 20}) {
            // A copy of the font is changed, which leaves the screen's own font as it was.
            QFont font = screen().description_text()->font();
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            for (const int wrap : {120, 300, 571, 572, 900, 1400}) {
                int searched = 0;
                int each = 0;
                // Both counts use the same metrics without the device pixel ratio; only their
                // agreement matters here, not the real width on the screen.
                const int lines = osp::estimate_wrapped_line_count(plain, wrap, [&](const QString& text) {
                    ++searched;
                    return metrics.horizontalAdvance(text);
                });
                const int expected = by_each_longer_line(plain, wrap, [&](const QString& text) {
                    ++each;
                    return metrics.horizontalAdvance(text);
                });
                EXPECT_EQ(lines, expected) << language << ", " << pixels << " px, wrap " << wrap;
                if (wrap >= 571) {
                    // Longer lines hold more words, so searching saves more there. If the
                    // reference measures 100 lines, the search must stay below 100 at 571 and
                    // below 50 from 900 up. At 120 and 300 only the count itself is checked.
                    EXPECT_LT(wrap >= 900 ? searched * 2 : searched, each)
                        << language << ", " << pixels << " px, wrap " << wrap;
                }
            }
        }
    }
    // Guards against a loop that skips everything and passes without having compared a single
    // language.
    EXPECT_GE(languages, 10);
}

// The window at one and a half: the picture rendered at that scale, shown one to one.
TEST(OverlaySetupScale, ThePictureAtOneAndAHalf) {
    quelvar::testing::app::AppSandbox sandbox;
    sandbox.use_shipped_assets({"localization.json", "balance_settings.json", kPicture});
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    write_file(sandbox.cfg.get_local_profile_path(), R"({"local_nickname": "Ada", "overlay_setup_completed": false})");
    quelvar::testing::ensure_qapplication();
    // The scale is set before the application is built, so the window is laid out at 1.5 from the
    // beginning and not rescaled later.
    theme::set_scale(1.5);
    auto* root = new QMainWindow();
    {
        quelvar::app::QuelvarApp app(root, sandbox.cfg);
        ASSERT_TRUE(
            quelvar::testing::app::pump_until([&] { return !app.main_window.presenter->startup_cover(); }, 5000));
        pump_events(100);
        QWidget* frame = app.ensure_custom_tk_frame("check_overlay");
        ASSERT_NE(frame, nullptr);
        auto& screen = *static_cast<uio::OverlaySetupScreen*>(frame);
        osp::OverlaySetupPresenter& setup = *osp::presenter_of(frame);
        ASSERT_TRUE(screen.example_picture_shown());
        ASSERT_TRUE(setup.example_size_key().has_value());
        const osp::ExampleKey key = *setup.example_size_key();
        EXPECT_DOUBLE_EQ(key.render_scale, 1.5);
        const QPixmap shown = screen.example_label()->pixmap();
        const osp::ExampleRender render = osp::example_render(key.target, 1.5);
        EXPECT_EQ(shown.size(), QSize(render.pixels.width, render.pixels.height));
        // The bitmap carries its full size with a ratio of 1.0. A ratio of 1.5 would make Qt draw
        // it smaller than the size it was rendered for.
        EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 1.0) << "one bitmap pixel to one device pixel";
        EXPECT_EQ(screen.description_font_pixels(), 24) << "16 at an asset scale of 1.5";
        EXPECT_FALSE(save_to_gallery(*root, "overlay_setup_scale_150").empty());
    }
    // The application works on this window, so the block above ends its life first and the window
    // is deleted after it.
    delete root;
    theme::reset_scale();
}

}  // namespace
}  // namespace overlay_setup_hub_test
