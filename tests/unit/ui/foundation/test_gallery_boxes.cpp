// Pictures for a person to look at: every kind of message box with markup, an open drop-down
// list with a row tooltip, and a shown tooltip, grabbed to PNG files under "gallery/" in the
// test build folder. Each picture is also checked for the theme's colours where they must be.
// The layout check every picture runs is itself checked on small windows built to fail it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/foundation/window_chrome.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using ui::BoxButton;
using ui::BoxKind;
using ui::BoxResult;
using ui::ButtonStyle;

namespace {

using quelvar::testing::colour;
using quelvar::testing::pump_until;

// Saves the picture and returns it as read back from the file.
QImage picture(QWidget& widget, const std::string& name) {
    const std::filesystem::path file = quelvar::testing::save_to_gallery(widget, name);
    // These checks do not end the function, so a failed save still returns an image, though a null
    // one. Callers check isNull() before they read pixels.
    EXPECT_FALSE(file.empty()) << name;
    EXPECT_TRUE(std::filesystem::exists(file)) << name;
    // Loading the file again means that the colour checks look at what a person would open,
    // including the effects of writing the PNG.
    return QImage(QString::fromStdString(file.string()));
}

class UiGalleryBoxes : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    // Runs deletions queued with deleteLater, so that a widget closed by one test is not still
    // waiting when the next begins.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(UiGalleryBoxes, EveryKindOfBox) {
    const std::vector<BoxButton> ok = {{"OK", BoxResult::ok, ButtonStyle::primary}};
    const std::vector<BoxButton> yes_no = {{"Yes", BoxResult::yes, ButtonStyle::primary},
                                           {"No", BoxResult::no, ButtonStyle::gray}};
    // Cancel answers none here, which differs from No. In the two-button OK and Cancel set below
    // it answers no, because that box has no third answer.
    const std::vector<BoxButton> yes_no_cancel = {{"Yes", BoxResult::yes, ButtonStyle::primary},
                                                  {"No", BoxResult::no, ButtonStyle::gray},
                                                  {"Cancel", BoxResult::none, ButtonStyle::gray}};
    const std::vector<BoxButton> confirm = {{"Delete career", BoxResult::yes, ButtonStyle::primary},
                                            {"Keep it", BoxResult::no, ButtonStyle::gray}};
    const std::vector<BoxButton> ok_cancel = {{"OK", BoxResult::yes, ButtonStyle::primary},
                                              {"Cancel", BoxResult::no, ButtonStyle::gray}};
    // Escaped before it is joined to the message, so the tags in the name appear as plain
    // characters while the markup around the name still takes effect.
    const QString nickname = ui::markup::escape_markup(QStringLiteral("<b>Speedy</b> & Co"));
    struct Case {
        const char* file;
        BoxKind kind;
        const char* title;
        QString message;
        std::vector<BoxButton> buttons;
        BoxResult default_result;
        BoxResult primary;
    };
    // The messages are chosen to strain the layout and the markup: nested bold and italic,
    // bullets, accents, and a path with 90 letters in a row that offers no space to break at.
    const std::vector<Case> cases = {
        {"box_info", BoxKind::info, "Information",
         QStringLiteral(
             "Your progress was saved.\n<bullet/>Stage <b>3</b> of <b>8</b>\n<bullet/>Next: <accent>Spa</accent>"),
         ok, BoxResult::ok, BoxResult::ok},
        {"box_warning", BoxKind::warning, "Missing content",
         QStringLiteral("<accent_bold>2 cars</accent_bold> are missing.\n<i>Install them or switch the list.</i>"), ok,
         BoxResult::ok, BoxResult::ok},
        {"box_error", BoxKind::error, "Error",
         QStringLiteral("Could not write the save file:\nC:\\Users\\player\\AppData\\Roaming\\Quelvar\\") +
             QString(90, u'x') + QStringLiteral("\\progress.json"),
         ok, BoxResult::ok, BoxResult::ok},
        {"box_question_yes_no", BoxKind::question, "Question",
         QStringLiteral("Start the race against ") + nickname +
             QStringLiteral("?\n<b><i>The entry fee is paid now.</i></b>"),
         yes_no, BoxResult::no, BoxResult::yes},
        {"box_question_yes_no_cancel", BoxKind::question, "Unsaved changes",
         QStringLiteral("Save the custom list before closing?"), yes_no_cancel, BoxResult::none, BoxResult::yes},
        {"box_celebrate", BoxKind::celebrate, "Reward",
         QStringLiteral("<accent_bold>Congratulations!</accent_bold>\nYou won <b>1 500</b> credits."), ok,
         BoxResult::ok, BoxResult::ok},
        {"box_confirm", BoxKind::warning, "Reset career",
         QStringLiteral("This deletes <b>every</b> stage result.\n<i><b>It cannot be undone.</b></i>"), confirm,
         BoxResult::no, BoxResult::yes},
        {"box_ok_cancel", BoxKind::question, "Launch", QStringLiteral("The game is already running. Launch anyway?"),
         ok_cancel, BoxResult::no, BoxResult::yes},
    };
    // Shows, grabs and closes one box at a time, so no picture is taken while an earlier box is
    // still open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* box = new ui::MessageDialog(nullptr, c.kind, QString::fromUtf8(c.title), c.message, c.buttons,
                                          c.default_result, c.primary);
        box->show_box();
        const QImage image = picture(*box, c.file);
        ASSERT_FALSE(image.isNull());
        // A grabbed picture is measured in device pixels and a widget in logical ones, so the
        // box's size is multiplied by the screen's ratio before comparing.
        EXPECT_EQ(image.size(), box->size() * box->devicePixelRatio());
        EXPECT_EQ(image.pixelColor(1, 1), colour(theme::BG)) << "the box is dark";
        const QPushButton* primary = box->primary_button();
        ASSERT_NE(primary, nullptr);
        // Halfway across the button but just 2 pixels below its top edge, where the fill shows and
        // the caption does not reach. mapTo() turns the point into the box's coordinates.
        const QPoint inside = primary->mapTo(box, QPoint(primary->width() / 2, 2));
        EXPECT_EQ(image.pixelColor(inside), colour(theme::BTN_BLUE)) << "the primary button is blue";
        box->close_box();
    }
}

TEST_F(UiGalleryBoxes, OpenDropDownWithARowTooltip) {
    QWidget host;
    host.setGeometry(100, 100, 360, 300);
    host.setStyleSheet(QStringLiteral("background-color: %1;").arg(colour(theme::BG).name()));
    auto* menu = new ui::Dropdown(&host);
    menu->setGeometry(20, 20, 160, 28);
    // Nine values, enough to pass the list's height limit, so the picture includes the scroll
    // thumb. "Legend" is at index 4, which is the row used for the tooltip below.
    menu->addItems({"Beginner", "Amateur", "Professional", "Custom difficulty with a long name", "Legend", "Alien",
                    "Hotlap", "Time attack", "Endurance"});
    menu->set_row_tooltips({{"Legend", "Opponents drive at 100 %"}});
    host.show();
    menu->showPopup();
    ui::DropdownPopup& list = *menu->list_popup();
    ASSERT_TRUE(list.isVisible());
    picture(host, "dropdown_menu");
    const QImage open_list = picture(list, "dropdown_open_list");
    ASSERT_FALSE(open_list.isNull());
    // A point in the middle of the strip below the rows, 4 pixels above the bottom edge, where the
    // list's own background must show.
    EXPECT_EQ(open_list.pixelColor(open_list.width() / 2, open_list.height() - 4), colour(theme::PANEL));
    EXPECT_TRUE(list.thumb_visible());

    QPushButton* legend = list.rows().at(4);
    QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), legend->mapToGlobal(QPointF(8, 8)));
    // Stands in for the pointer entering the row. The tooltip waits for its delay, so the event
    // loop must run before there is anything to grab.
    QApplication::sendEvent(legend, &enter);
    ui::Tooltip* tip = list.row_tooltips().at(4);
    // Ends the test if the row has no tooltip, since the next lines use the pointer.
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    const QImage row_tip = picture(*tip->window(), "dropdown_row_tooltip");
    ASSERT_FALSE(row_tip.isNull());
    // A row's tooltip has a different background from an ordinary one: PANEL_ALT here, PANEL in
    // the next test. Taken halfway across, away from the corners, and compared without
    // transparency.
    EXPECT_EQ(row_tip.pixelColor(row_tip.width() / 2, 1).rgb(), colour(theme::PANEL_ALT).rgb());
    menu->hidePopup();
}

TEST_F(UiGalleryBoxes, ShownTooltip) {
    QWidget host;
    host.setGeometry(100, 100, 300, 120);
    auto* owner = new QPushButton(QStringLiteral("Hover me"), &host);
    owner->setGeometry(20, 20, 120, 30);
    // The owner is disabled because a tooltip is most useful for telling why a control cannot be
    // used; it must appear for such a button too.
    owner->setEnabled(false);
    host.show();
    ui::TooltipOptions options;
    // A very short delay keeps the wait below brief.
    options.delay = 0.01;
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Unlocks after the first stage"), options);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), owner->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(owner, &enter);
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    const QImage image = picture(*tip->window(), "tooltip");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1).rgb(), colour(theme::PANEL).rgb());
    // Rounded: the corner stays see-through.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// Each window is 300 x 120 and shown; `expected` holds a piece of each fault, in report order.
TEST(GalleryLayoutCheck, ReportsWhatAPersonWouldSeeWrongAndNothingElse) {
    // These tests use no fixture, so each has to make sure of the application object before it
    // creates a widget.
    quelvar::testing::ensure_qapplication();
    // Places the button in its parent's coordinates. The object name is optional and, when given,
    // appears after a # in the reported fault.
    const auto button = [](QWidget* parent, const char* text, QRect where, const char* name = "") {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(where);
        return b;
    };
    const auto label = [](QWidget* parent, const char* text, QRect where) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setGeometry(where);
        return l;
    };
    struct Case {
        const char* name;
        // Receives a window that is not shown yet. Children added before the window is shown
        // become visible together with it, so the builders need not show them.
        std::function<void(QWidget&)> build;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"side by side",
         [&](QWidget& w) {
             button(&w, "Save", {10, 10, 90, 30});
             button(&w, "Cancel", {110, 10, 90, 30});
             auto* name = label(&w, "Name", {10, 50, 10, 10});
             // Sized to exactly what the text needs, the tightest fit that must still count as not
             // cut off.
             name->resize(name->sizeHint());
         },
         {}},
        {"two overlapping buttons and a clipped label",
         [&](QWidget& w) {
             // The buttons cover x 10 to 100 and 60 to 150, y 10 to 40 and 20 to 50. They share x
             // 60 to 100 and y 20 to 40, reported as 60,20 40x20. The clipped label comes first in
             // the report although it is created last.
             button(&w, "One", {10, 10, 90, 30}, "first");
             button(&w, "Two", {60, 20, 90, 30}, "second");
             label(&w, "A caption far too long for its box", {10, 60, 40, 12});
         },
         {"QLabel \"A caption far too long for its box\" at 10,60 40x12 is cut off: its text needs",
          "QPushButton \"One\" #first at 10,10 90x30 and QPushButton \"Two\" #second at 60,20 90x30 overlap in "
          "60,20 40x20"}},
        {"out of the window and out of its frame",
         [&](QWidget& w) {
             // Ends at x 250 + 90 = 340, past the window's width of 300.
             button(&w, "Late", {250, 10, 90, 30});
             auto* box = new QFrame(&w);
             box->setObjectName(QStringLiteral("box"));
             box->setGeometry(10, 50, 100, 40);
             // Placed at 50,5 inside a frame that starts at 10,50, so it is reported at 60,55 in
             // window coordinates. It ends at x 150 while the frame ends at 110.
             button(box, "Wide", {50, 5, 90, 30});
         },
         {"QPushButton \"Late\" at 250,10 90x30 reaches outside the window 0,0 300x120",
          "QPushButton \"Wide\" at 60,55 90x30 reaches outside QFrame #box at 10,50 100x40"}},
        {"a badge over a button, a label on one, hidden and empty widgets",
         [&](QWidget& w) {
             button(&w, "Mail", {10, 10, 120, 40});
             // A label lying over a button is taken as a badge, not as an overlap. The hidden
             // button and the label without text below cover other widgets too, but a person would
             // see nothing of them.
             label(&w, "3", {100, 14, 12, 16});
             auto* holder = button(&w, "", {150, 10, 120, 40});
             label(holder, "Inside", {10, 10, 60, 20});
             button(&w, "Hidden", {20, 20, 90, 30})->hide();
             label(&w, "", {20, 20, 200, 60});
         },
         {}},
        {"a scrolled list: rows out of view, none over the button below it",
         [&](QWidget& w) {
             auto* area = new QScrollArea(&w);
             area->setGeometry(10, 10, 180, 60);
             auto* rows = new QWidget;
             rows->resize(150, 200);
             // The rows start 34 apart, so the third would lie at y 78 to 108 in the window,
             // across the button at y 80. The scroll area ends at y 70 and hides that part, so the
             // check must count just the visible area.
             for (int i = 0; i < 6; ++i) button(rows, "Row", {0, i * 34, 90, 30});
             // The scroll area takes ownership of the widget, which is why it was created without
             // a parent.
             area->setWidget(rows);
             button(&w, "Below", {10, 80, 90, 30});
         },
         {}},
        {"content wider than a scroll area that cannot scroll across",
         [&](QWidget& w) {
             auto* area = new QScrollArea(&w);
             area->setObjectName(QStringLiteral("area"));
             area->setGeometry(10, 10, 180, 100);
             // With the bar switched off, a content 400 wide in an area 180 wide has a part that
             // cannot be reached, unlike the rows above, which can be scrolled into view.
             area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto* wide = new QWidget;
             wide->resize(400, 50);
             area->setWidget(wide);
         },
         {"QScrollArea #area at 10,10 180x100: its content is"}},
        {"a wrapped label with too few lines",
         [&](QWidget& w) {
             // The same text at the same width twice: a height of 60 leaves room for its lines, 14
             // does not. A wrapped label must therefore be judged by the height it needs at its
             // width, and just the second is reported.
             label(&w, "Several short words that wrap", {10, 10, 80, 60})->setWordWrap(true);
             label(&w, "Several short words that wrap", {150, 10, 80, 14})->setWordWrap(true);
         },
         {"at 150,10 80x14 is cut off"}},
        {"a window of one size that offers a maximize button",
         [&](QWidget& w) { w.setFixedSize(300, 120); },
         {"the window cannot be resized yet offers a maximize button"}},
        {"a window of one size without one, and a resizable one with one",
         [&](QWidget& w) {
             ui::fix_window_size(w, {300, 120});
             // Has the first window as its parent but is a window in its own right, so it must not
             // be treated as content of that window. It can be resized, so its maximize button is
             // no fault.
             auto* other = new QWidget(&w, Qt::Window);
             other->resize(100, 50);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so widgets and size limits from one case cannot affect the
        // next.
        QWidget window;
        window.setGeometry(50, 50, 300, 120);
        c.build(window);
        window.show();
        const std::vector<std::string> faults = quelvar::testing::layout_faults(window);
        std::string listing;
        for (const std::string& fault : faults) listing += "\n  " + fault;
        // Stops the case when the number differs, because the loop below uses one index for both
        // lists. The listing shows what was really found.
        ASSERT_EQ(faults.size(), c.expected.size()) << listing;
        // Compares by position, so the order of the report matters, but looks for a piece of each
        // text. Measurements that depend on the font can thus stay out of the expected strings.
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.expected[i]), std::string::npos) << listing;
    }
}

TEST(GalleryLayoutCheck, AFaultyPictureFailsItsTestAndIsStillWritten) {
    quelvar::testing::ensure_qapplication();
    QWidget window;
    window.setGeometry(50, 50, 200, 60);
    (new QPushButton(QStringLiteral("One"), &window))->setGeometry(10, 10, 90, 30);
    (new QPushButton(QStringLiteral("Two"), &window))->setGeometry(60, 20, 90, 30);
    window.show();
    ::testing::TestPartResultArray failures;
    // Declared outside the inner block because the file is checked and removed after the block has
    // ended.
    std::filesystem::path file;
    {
        // While this object lives, failures raised on this thread go into the array and not into
        // the test's result. The block ends its life, so the checks that follow count as real ones
        // again.
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        file = quelvar::testing::save_to_gallery(window, "layout_check_faulty");
    }
    // The save reports its layout faults as one failure, with their number and a description
    // inside the message. Stopping here also protects the access to entry 0.
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("the layout of \"layout_check_faulty\" (200x60) has 1 fault(s):"), std::string::npos)
        << message;
    // The buttons are placed as in the overlap case above, so the shared area is again 40 wide and
    // 20 high, starting at 60,20.
    EXPECT_NE(message.find("overlap in 60,20 40x20"), std::string::npos) << message;
    // Written for a person to look at, then taken away: it is no picture of the program.
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

}  // namespace
