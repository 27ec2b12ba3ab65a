// The difficulty presets window: the cells built from the preset rows, the table as a player
// sees it with the check icons and without them, its place over the main window, one window
// at a time, every way of closing it, and an opening that fails leaving the main window usable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "config/compiled_data.h"
#include "fixtures/log_capture.h"
#include "fixtures/main_window_stand_in.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "fixtures/temp_dir.h"
#include "services/rules/presets.h"
#include "ui/dialogs/difficulty_info/difficulty_info_dialog.h"
#include "ui/foundation/theme.h"

// A named namespace: the unity build puts several test files into one unit.
namespace difficulty_info_test {

namespace di = quelvar::ui::difficulty_info;
using di::CellKind;
using di::ValueCell;
using nlohmann::ordered_json;
using quelvar::testing::LogCapture;
using quelvar::testing::TempDir;

// The shipped presets, as the rules service answers them from the compiled balance table.
ordered_json shipped_presets() {
    // compiled_table hands back a pointer that may be null; an empty object then takes the table's
    // place, so nothing is read through a null pointer.
    const ordered_json* balance = quelvar::config::compiled_table(quelvar::config::CompiledTable::Balance);
    return quelvar::rules::get_difficulty_presets(balance ? *balance : ordered_json::object());
}

// Shorthand for the expected cells. A number cell carries the text it shows, while on and off
// cells carry none: the window draws those as an icon or a mark.
ValueCell num(const char* text) { return {CellKind::number, text}; }
const ValueCell ON{CellKind::on, {}};
const ValueCell OFF{CellKind::off, {}};

TEST(DifficultyInfoTable, ShippedPresetsReadAsTheyAreSet) {
    const di::ValueTable table = di::build_value_table(shipped_presets());
    // Rows are the parameters and columns the presets, in the order beginner, amateur, pro. Rows 0
    // and 3 show numbers, rows 1 and 2 on or off. The window tests below read the same cells again
    // by row and column.
    const di::ValueTable expected = {{
        {num("80"), num("90"), num("100")},
        {ON, OFF, OFF},
        {ON, ON, OFF},
        {num("50"), num("25"), num("0")},
    }};
    EXPECT_EQ(table, expected);
}

TEST(DifficultyInfoTable, CellsFollowTheStoredValues) {
    struct Case {
        const char* name;
        ordered_json beginner;  // the other two presets are left out of the map
        ValueCell ai_level, ideal_line;
    };
    // A number cell keeps the stored value's text form, so 80.0 reads "80.0" and not "80". An
    // on/off cell first cuts its value to a whole number and is off just for 0: 0.9 becomes 0 and
    // is off, while 2, -1 and true are on. Text is accepted if it holds a whole number, even with
    // spaces around it, as " 1 " does.
    const std::vector<Case> cases = {
        {"plain numbers, no unit", {{"AI_LEVEL", 25}, {"IDEAL_LINE", 1}}, num("25"), ON},
        {"a real keeps its text form", {{"AI_LEVEL", 12.5}, {"IDEAL_LINE", 0}}, num("12.5"), OFF},
        {"a whole real", {{"AI_LEVEL", 80.0}, {"IDEAL_LINE", 2}}, num("80.0"), ON},
        {"a number stored as text", {{"AI_LEVEL", "95"}, {"IDEAL_LINE", " 1 "}}, num("95"), ON},
        {"reals are cut toward zero", {{"IDEAL_LINE", 0.9}}, num("0"), OFF},
        {"negative counts as on", {{"IDEAL_LINE", -1}}, num("0"), ON},
        {"a flag", {{"IDEAL_LINE", true}}, num("0"), ON},
        {"missing keys count as 0", ordered_json::object(), num("0"), OFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map holds the beginner preset alone, so column 0 shows the case's values and the
        // other two columns show what a missing preset gives.
        const di::ValueTable table = di::build_value_table({{"beginner", c.beginner}});
        EXPECT_EQ(table[0][0], c.ai_level);
        EXPECT_EQ(table[1][0], c.ideal_line);
        // Presets missing from the map read as all zero.
        EXPECT_EQ(table[0][2], num("0"));
        EXPECT_EQ(table[2][1], OFF);
    }
}

TEST(DifficultyInfoTable, AnOnOffValueThatIsNoWholeNumberFailsTheBuild) {
    // Two of these differ from values that are accepted by very little: the text "1.0" fails
    // although the real number 80.0 is fine in a number cell, and a stored null fails although a
    // missing key counts as 0.
    for (const ordered_json& bad : {ordered_json("yes"), ordered_json("1.0"), ordered_json(nullptr),
                                    ordered_json::array({1})}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(di::build_value_table({{"amateur", {{"AUTO_SHIFTER", bad}}}}), std::invalid_argument);
    }
    // A preset that is itself no object fails as well and is not taken for an empty one.
    EXPECT_THROW(di::build_value_table({{"pro", 5}}), std::invalid_argument);
}

// --- the window ---

std::string english(const std::string& key) {
    // The shipped texts are loaded on the first call and kept for the later ones.
    static const auto tr = quelvar::testing::shipped_english();
    return tr(key);
}

// Two small check pictures, as the assets folder holds them.
void write_icons(const TempDir& dir) {
    // The two files differ in colour, and the tick is drawn for the "on" one alone. They are 36
    // pixels wide and high, twice the 18 at which the table shows them.
    for (const auto& [file, colour] : {std::pair{di::ICON_ON_FILE, QColor(0x4C, 0xAF, 0x50)},
                                       std::pair{di::ICON_OFF_FILE, QColor(0x55, 0x55, 0x55)}}) {
        QImage image(36, 36, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is cleared before anything is drawn on it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 4));
        painter.drawRoundedRect(QRectF(3, 3, 30, 30), 6, 6);
        if (file == di::ICON_ON_FILE) painter.drawPolyline(QPolygonF({{9, 18}, {15, 25}, {27, 11}}));
        // Painting has to be finished before the image is saved.
        painter.end();
        // ASSERT_TRUE leaves just this function when a save fails, which is also why the function
        // returns void; the calling test carries on.
        ASSERT_TRUE(image.save(QString::fromStdString((dir.path() / file).string()), "PNG"));
    }
}

using MainWindow = quelvar::testing::MainWindowStandIn;

// The default presets are built anew on each call that leaves them out, so a case can pass its own
// without touching those of another.
di::DifficultyInfoInputs inputs_with(const std::filesystem::path& assets_dir, ordered_json presets = shipped_presets()) {
    return {std::move(presets), assets_dir, english};
}

class DifficultyInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        // The scale is shared by the whole program, and pixel sizes expected below, such as 18 by
        // 18 for an icon, are meant for its reset value.
        quelvar::ui::theme::reset_scale();
    }
    void TearDown() override {
        // Deletes a window the test left open. The pointer turns null by itself when the window
        // has already gone, and deleting null does nothing.
        delete open_.data();
        // Closing a window just posts its deletion, and no event loop runs here to carry it out.
        // Asking for this event type by name deletes those windows now, before the next test looks
        // for open ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The slot handed to open_difficulty_info_dialog, which puts the new window there. It is a
    // QPointer, so it reads null once the window is deleted. Tests that use a slot of their own
    // close the window and send the posted deletions themselves.
    QPointer<di::DifficultyInfoDialog> open_;
};

TEST_F(DifficultyInfoDialogTest, TableShowsIconsWhenTheAssetsHoldThemAndMarksWhenNot) {
    TempDir with_icons;
    write_icons(with_icons);
    TempDir without_icons;
    MainWindow main;
    struct Case {
        const char* name;
        // A reference to one of the folders declared above, which must stay alive as long as the
        // cases; the folder is deliberately not copied.
        const TempDir& assets;
        bool icons;
        const char* gallery;
    };
    const std::vector<Case> cases = {{"icons", with_icons, true, "difficulty_info_dialog"},
                                     {"no icons", without_icons, false, "difficulty_info_dialog_text_marks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured per case, so the count below starts at zero each time.
        LogCapture log;
        QPointer<di::DifficultyInfoDialog> slot;
        di::DifficultyInfoDialog* dialog = di::open_difficulty_info_dialog(slot, &main.window, inputs_with(c.assets.path()));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->has_icons(), c.icons);
        // Both icon files are missing in the second case, yet a single line is logged for the two
        // of them.
        EXPECT_EQ(log.count("Failed to load difficulty info icons: "), c.icons ? 0U : 1U);

        // Numbers as text, on/off as the icon or as "+" and "-".
        EXPECT_EQ(dialog->value_label(0, 0)->text(), QStringLiteral("80"));
        EXPECT_EQ(dialog->value_label(3, 1)->text(), QStringLiteral("25"));
        // These lists repeat rows 1 and 2 of the shipped table: on, off, off and on, on, off. A
        // change to the shipped presets has to be made here too.
        const std::vector<std::pair<std::size_t, std::size_t>> on_cells = {{1, 0}, {2, 0}, {2, 1}};
        const std::vector<std::pair<std::size_t, std::size_t>> off_cells = {{1, 1}, {1, 2}, {2, 2}};
        for (const auto& [cells, mark] : {std::pair{on_cells, QStringLiteral("+")}, std::pair{off_cells, QStringLiteral("-")}}) {
            for (const auto& [r, col] : cells) {
                QLabel* cell = dialog->value_label(r, col);
                // A cell shows either the picture or the mark, never both: with icons its text is
                // empty, without them its pixmap is null.
                EXPECT_EQ(cell->text(), c.icons ? QString() : mark) << r << "," << col;
                EXPECT_EQ(!cell->pixmap().isNull(), c.icons) << r << "," << col;
            }
        }
        if (c.icons) {
            // Copies of one pixmap share a cache key, so equal keys would mean that "on" and "off"
            // show the same picture.
            EXPECT_EQ(dialog->value_label(1, 0)->pixmap().cacheKey() == dialog->value_label(1, 1)->pixmap().cacheKey(),
                      false);
            // The size is taken after dividing by the pixel ratio, so 18 by 18 holds on a
            // high-density screen as well.
            EXPECT_EQ(dialog->value_label(1, 0)->pixmap().deviceIndependentSize().toSize(), QSize(18, 18));
        }

        // Texts of the table.
        EXPECT_EQ(dialog->windowTitle().toStdString(), english("difficulty_info_title"));
        EXPECT_EQ(dialog->header_corner_label()->text().toStdString(), english("difficulty_info_assists_header"));
        EXPECT_EQ(dialog->header_label(2)->text().toStdString(), english("preset_pro"));
        EXPECT_EQ(dialog->param_name_label(3)->text().toStdString(), english("difficulty_param_stability_control"));
        EXPECT_EQ(dialog->close_button()->text().toStdString(), english("btn_close"));

        // The rows line up across the columns and the value columns are equally wide.
        for (std::size_t r = 0; r < di::PARAM_ROWS.size(); ++r) {
            const QRect name = dialog->param_name_label(r)->geometry();
            EXPECT_GE(name.height(), 36);
            for (std::size_t col = 0; col < 3; ++col) {
                const QRect cell = dialog->value_label(r, col)->geometry();
                EXPECT_EQ(cell.top(), name.top());
                EXPECT_EQ(cell.height(), name.height());
                EXPECT_EQ(cell.width(), dialog->header_label(col)->width());
                EXPECT_EQ(cell.left(), dialog->header_label(col)->x());
            }
        }
        EXPECT_EQ(dialog->header_label(0)->width(), dialog->header_label(1)->width());
        EXPECT_EQ(dialog->header_label(1)->width(), dialog->header_label(2)->width());
        // Every heading's text fits its cell.
        for (std::size_t col = 0; col < 3; ++col) {
            QLabel* head = dialog->header_label(col);
            // contentsRect leaves out the label's margins, so the heading has to fit the room that
            // is really left for text.
            EXPECT_LE(head->fontMetrics().horizontalAdvance(head->text()), head->contentsRect().width());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        quelvar::testing::save_to_gallery(*dialog, c.gallery);
        dialog->close_dialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DifficultyInfoDialogTest, ALongHeadingWidensAllThreePresetColumnsAlike) {
    TempDir assets;
    MainWindow main;
    std::string amateur = "Amateur";
    // The name is captured by reference. Changing the string later is therefore enough to act out
    // a change of language: the window goes on calling the same function and gets the new name.
    const auto tr = [&amateur](const std::string& key) { return key == "preset_amateur" ? amateur : english(key); };
    di::open_difficulty_info_dialog(open_, &main.window, {shipped_presets(), assets.path(), tr});
    ASSERT_NE(open_, nullptr);
    const int before = open_->header_label(0)->width();

    // A language change with a much longer name for one preset.
    amateur = "Fortgeschrittener Amateur mit Erfahrung";
    open_->refresh_localization();
    // The new texts post layout requests, and the widths are not up to date until those have been
    // handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(open_->header_label(1)->text().toStdString(), amateur);
    // Column 0 keeps its short heading and still has to grow, because the three columns share the
    // width that the longest heading needs.
    EXPECT_GT(open_->header_label(0)->width(), before);
    EXPECT_EQ(open_->header_label(0)->width(), open_->header_label(1)->width());
    EXPECT_EQ(open_->header_label(2)->width(), open_->header_label(1)->width());
    QLabel* head = open_->header_label(1);
    EXPECT_LE(head->fontMetrics().horizontalAdvance(head->text()), head->contentsRect().width());
    // The window grew with it and stays where it was put.
    EXPECT_GE(open_->width(), open_->sizeHint().width());
}

TEST_F(DifficultyInfoDialogTest, SitsCentredOverTheMainWindowAndCannotBeResized) {
    TempDir assets;
    struct Case {
        const char* name;
        QSize main_size;
    };
    for (const Case& c : {Case{"larger main window", {1450, 900}}, Case{"main window smaller than the dialog", {200, 120}}}) {
        SCOPED_TRACE(c.name);
        MainWindow main(c.main_size);
        QPointer<di::DifficultyInfoDialog> slot;
        di::DifficultyInfoDialog* dialog = di::open_difficulty_info_dialog(slot, &main.window, inputs_with(assets.path()));
        ASSERT_NE(dialog, nullptr);
        // The main window's area is turned into screen coordinates, since the geometry of the
        // dialog, a window of its own, is given in those.
        const QRect root(main.window.mapToGlobal(QPoint(0, 0)), main.window.size());
        const QRect placed = dialog->geometry();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_GE(placed.width(), dialog->sizeHint().width());
        EXPECT_GE(placed.height(), dialog->sizeHint().height());
        // The width decides which rule applies: the 1450 px window leaves room to centre the
        // dialog, the 200 px one does not.
        if (root.width() > placed.width()) {
            // One pixel of difference is allowed for rounding: a dialog 401 px wide leaves 1049 px
            // of a 1450 px window, which cannot be split into equal halves.
            EXPECT_LE(std::abs(placed.center().x() - root.center().x()), 1);
            EXPECT_LE(std::abs(placed.center().y() - root.center().y()), 1);
        } else {
            // Never left of or above the main window's corner.
            EXPECT_EQ(placed.topLeft(), root.topLeft());
        }
        dialog->close_dialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DifficultyInfoDialogTest, OpeningAgainFocusesTheOpenWindow) {
    TempDir assets;
    MainWindow main;
    di::DifficultyInfoDialog* first = di::open_difficulty_info_dialog(open_, &main.window, inputs_with(assets.path()));
    ASSERT_NE(first, nullptr);
    di::DifficultyInfoDialog* second = di::open_difficulty_info_dialog(open_, &main.window, inputs_with(assets.path()));
    // The second call must hand back the window that is already open, leave the slot as it is and
    // put no further window on screen.
    EXPECT_EQ(second, first);
    EXPECT_EQ(open_.data(), first);
    EXPECT_EQ(main.other_visible_windows().size(), 1U);
}

TEST_F(DifficultyInfoDialogTest, CloseButtonEscapeAndCloseBoxEachCloseOnceAndHandTheInputBack) {
    TempDir assets;
    MainWindow main;
    const std::vector<std::string> ways = {"close button", "escape", "close box"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        int closed = 0;
        QPointer<di::DifficultyInfoDialog> slot;
        di::DifficultyInfoDialog* dialog =
            di::open_difficulty_info_dialog(slot, &main.window, inputs_with(assets.path()), [&closed] { ++closed; });
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // While it is open the main window takes no input.
        EXPECT_FALSE(main.takes_a_click());

        if (way == "close button") {
            QTest::mouseClick(dialog->close_button(), Qt::LeftButton);
        } else if (way == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // Stands in for the close box: the window system would send the same event to the
            // dialog.
            QCloseEvent event;
            QApplication::sendEvent(dialog, &event);
        }
        // The three ways act before they return, so the callback has already run here without the
        // event loop being turned.
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(dialog->closed());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // A second close of any kind does not call back again. It comes before the click below,
        // whose event delivery may already delete the closed window.
        dialog->close_dialog();
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(main.takes_a_click());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The slot turns null when the posted deletion is carried out, which shows that the closed
        // window is really deleted and not just hidden.
        EXPECT_TRUE(slot.isNull());
    }
}

TEST_F(DifficultyInfoDialogTest, AClosingWindowIsNotFocusedButReplaced) {
    TempDir assets;
    MainWindow main;
    di::DifficultyInfoDialog* first = di::open_difficulty_info_dialog(open_, &main.window, inputs_with(assets.path()));
    ASSERT_NE(first, nullptr);
    first->close_dialog();  // gone from the screen, not yet deleted
    // The slot still points at the first window here, as its deletion is merely posted. A check
    // for null alone would bring a hidden, closing window to the front, so the opening also has to
    // notice that it is closing.
    di::DifficultyInfoDialog* second = di::open_difficulty_info_dialog(open_, &main.window, inputs_with(assets.path()));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isVisible());
}

// A window that cannot be opened, whichever step fails, leaves no modal window and nothing on
// screen; the main window takes clicks again, and the log says why.
TEST_F(DifficultyInfoDialogTest, AFailedOpeningLeavesNothingModalOrOnScreen) {
    TempDir assets;
    MainWindow main;
    struct Case {
        const char* name;
        ordered_json presets;
        const char* failing_step;  // nullptr: the presets themselves fail the build
        const char* logged;
    };
    // The first case fails inside the table's build, and its message names the key, the preset and
    // the value. The other three use good presets and fail at one named step each, so the clean-up
    // is tried with more and more of the window already in place.
    const std::vector<Case> cases = {
        {"unreadable preset value", {{"beginner", {{"IDEAL_LINE", "maybe"}}}}, nullptr,
         "Failed to open difficulty info dialog: IDEAL_LINE of beginner is not a whole number: maybe"},
        {"after building", shipped_presets(), "built", "Failed to open difficulty info dialog: forced at built"},
        {"while placing", shipped_presets(), "placed", "Failed to open difficulty info dialog: forced at placed"},
        {"once shown", shipped_presets(), "shown", "Failed to open difficulty info dialog: forced at shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int closed = 0;
        // The opening calls this with the name of each step it reaches, and an exception thrown
        // here counts as a failure of that step. With no failing step named it does nothing, which
        // leaves the first case to its bad presets.
        const quelvar::ui::info::OpenStepHook hook = [&c](std::string_view step) {
            if (c.failing_step && step == c.failing_step) throw std::runtime_error("forced at " + std::string(step));
        };
        di::DifficultyInfoDialog* dialog = di::open_difficulty_info_dialog(
            open_, &main.window, inputs_with(assets.path(), c.presets), [&closed] { ++closed; }, hook);
        EXPECT_EQ(dialog, nullptr);
        // The cases share the fixture's slot, so it has to be null again after each failure;
        // otherwise the next case would find a window there.
        EXPECT_TRUE(open_.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main.other_visible_windows().empty());
        // Checked as well as the missing modal window, because what matters to the player is that
        // a click really reaches the main window.
        EXPECT_TRUE(main.takes_a_click());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        // The callback tells of an open window being closed. An opening that failed answers with a
        // null pointer instead and must not call it.
        EXPECT_EQ(closed, 0);
    }
    // The next opening works.
    EXPECT_NE(di::open_difficulty_info_dialog(open_, &main.window, inputs_with(assets.path())), nullptr);
    EXPECT_EQ(main.other_visible_windows().size(), 1U);
}

}  // namespace difficulty_info_test
