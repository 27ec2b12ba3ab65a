// The hover tooltip: where it opens, the rest delay, following the pointer, leaving, switching
// it off and on, disabled owners, and that removing one leaves the owner's other handlers alone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using Status = ui::Tooltip::Status;

namespace {

using quelvar::testing::colour;
using quelvar::testing::pump_until;

// Pumps for `ms`, failing the test if `never` becomes true meanwhile.
void pump_while_not(int ms, const std::function<bool()>& never, const char* what) {
    QElapsedTimer clock;
    clock.start();
    // The condition is polled after every round of events. A failed assertion returns from this
    // helper only, so a test with more steps to run has to check HasFatalFailure() itself.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(never()) << what << " after " << clock.elapsed() << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Counts what reaches the owner, and passes everything on.
class CountingFilter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove || event->type() == QEvent::Leave)
            ++count;
        // False lets the event travel on to the other filters and to the owner; true would swallow
        // it and change what the tooltips see.
        return false;
    }
    int count = 0;
};

// Events are sent straight to the owner and handled before the helper returns, so status and
// position can be checked at once. Only the delayed show needs the event loop to run. Tooltips are
// made with new and may be left undeleted, because they go with their owner.
class UiTooltip : public ::testing::Test {
public:
    void SetUp() override {
        // Qt needs its application object before the first widget is constructed.
        quelvar::testing::ensure_qapplication();
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 400, 300);
        owner = new QPushButton(QStringLiteral("Owner"), host.get());
        owner->setGeometry(50, 50, 120, 30);
        host->show();
    }
    // Deleting the host deletes the owner, its child, and with it the tooltips still attached.
    void TearDown() override { host.reset(); }

    QPoint global(QPoint local) const { return owner->mapToGlobal(local); }

    void enter(QPoint local) {
        // The second position is the one in the window; the helper passes the local one again, so
        // tests can rely on the local and global positions only.
        QEnterEvent event(local, local, global(local));
        QApplication::sendEvent(owner, &event);
    }
    void move(QPoint local, Qt::MouseButtons buttons = Qt::NoButton) {
        // A move is caused by no button, hence the first NoButton; `buttons` are those held down
        // during it.
        QMouseEvent event(QEvent::MouseMove, local, global(local), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(owner, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(owner, &event);
    }

    static ui::TooltipOptions with_delay(double delay) {
        ui::TooltipOptions options;
        options.delay = delay;
        return options;
    }

    std::unique_ptr<QWidget> host;
    QPushButton* owner = nullptr;
};

TEST_F(UiTooltip, OpensBesideThePointer) {
    struct Case {
        const char* name;
        QPoint pointer;
        int screen_right;
        int text_width;
        QPoint expected;
    };
    // The tooltip goes right of the pointer while pointer + 20 + width still fits. 1700 + 20 + 200
    // = 1920 just fits; 1701 gives 1921, so it opens at 1701 - 200 - 20 = 1481. The vertical
    // position is the pointer's plus 10 in every row, even near the bottom.
    const std::vector<Case> cases = {
        {"room on the right", {300, 400}, 1920, 200, {320, 410}},
        {"too little room: to the left", {1850, 400}, 1920, 200, {1630, 410}},
        {"exactly enough room stays right", {1700, 400}, 1920, 200, {1720, 410}},
        {"one pixel short goes left", {1701, 400}, 1920, 200, {1481, 410}},
        {"pointer past the screen edge", {2000, 400}, 1920, 50, {1930, 410}},
        {"no vertical edge rule", {300, 1075}, 1920, 200, {320, 1085}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::tooltip_position(c.pointer, c.screen_right, c.text_width, 20, 10, 20), c.expected);
    }
}

TEST_F(UiTooltip, ShowsOnceThePointerHasRestedForTheDelay) {
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Rest here"), with_delay(0.15));
    // Asking for the window builds it if no hover has done so yet, and it has to come up hidden.
    EXPECT_FALSE(tip->window()->isVisible());
    EXPECT_EQ(tip->status(), Status::outside);
    EXPECT_DOUBLE_EQ(ui::TooltipOptions{}.delay, 0.2);

    // Started before the pointer enters, so it has run at least as long as the tooltip's own wait.
    QElapsedTimer since;
    since.start();
    enter({10, 10});
    EXPECT_EQ(tip->status(), Status::inside);
    pump_while_not(
        60, [&] { return tip->window()->isVisible(); }, "shown before the delay");
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    // The 5 ms below the delay leave room for a timer that fires slightly early.
    EXPECT_GE(since.elapsed(), 145);
    EXPECT_EQ(tip->status(), Status::visible);
    // The window's corner sits 20 right of and 10 below the pointer.
    EXPECT_EQ(tip->window()->pos(), global({10, 10}) + QPoint(20, 10));
    EXPECT_EQ(tip->get(), QStringLiteral("Rest here"));
}

TEST_F(UiTooltip, MovingThePointerKeepsItHidden) {
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Hold still"), with_delay(0.2));
    enter({5, 5});
    QElapsedTimer moving;
    moving.start();
    // Started just before each move, so it never counts from later than the tooltip's own wait
    // does, however long a busy machine takes over the pumping between moves.
    QElapsedTimer resting;
    int step = 0;
    // The pointer moves for twice the delay, so a tooltip that did not start its wait again at
    // each move would show up about halfway through.
    while (moving.elapsed() < 400) {
        // Moving with the button held counts too.
        resting.start();
        // The steps stay inside the 120 x 30 owner, x from 5 to 54 and y from 5 to 14, and
        // consecutive positions always differ.
        move({5 + step % 50, 5 + step % 10}, step % 2 ? Qt::LeftButton : Qt::NoButton);
        ++step;
        pump_while_not(
            15, [&] { return tip->window()->isVisible(); }, "shown while the pointer moved");
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    // Counted from the last move, not from the entry; 20 ms of slack under the 200 ms delay.
    EXPECT_GE(resting.elapsed(), 180);
}

TEST_F(UiTooltip, LeavingHidesItAtOnce) {
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Bye"), with_delay(0.05));
    enter({10, 10});
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    leave();
    // No events are pumped after the leave, so the window must be hidden while the leave event
    // itself is handled.
    EXPECT_FALSE(tip->window()->isVisible());
    EXPECT_EQ(tip->status(), Status::outside);

    // An attempt still pending when the pointer leaves does nothing.
    enter({10, 10});
    // Nothing is pumped between entering and leaving, so the show is certainly still pending here.
    // The 150 ms that follow are three times the delay.
    leave();
    pump_while_not(
        150, [&] { return tip->window()->isVisible(); }, "shown after leaving");
}

TEST_F(UiTooltip, ADisabledTooltipNeverShows) {
    struct Case {
        const char* name;
        // The steps get the fixture as a UiTooltip&, which is why its helpers are public: a
        // derived test class may not use protected members through a reference to the base.
        std::function<void(UiTooltip&, ui::Tooltip&)> steps;
    };
    const std::vector<Case> cases = {
        {"disabled before the pointer comes",
         [](UiTooltip& t, ui::Tooltip& tip) {
             // hide() does more than close the window: it switches the tooltip off until show() is
             // called, so the enter and move that follow must have no effect.
             tip.hide();
             t.enter({10, 10});
             t.move({12, 12});
         }},
        {"disabled while the show is pending",
         [](UiTooltip& t, ui::Tooltip& tip) {
             t.enter({10, 10});
             tip.hide();
         }},
        {"disabled while shown",
         [](UiTooltip& t, ui::Tooltip& tip) {
             t.enter({10, 10});
             // This returns from the lambda only; the HasFatalFailure() check after the steps ends
             // the test.
             ASSERT_TRUE(pump_until([&] { return tip.window()->isVisible(); }));
             tip.hide();
             EXPECT_FALSE(tip.window()->isVisible());
             // With follow on, a move repositions a visible tooltip; here it must not bring the
             // hidden one back.
             t.move({20, 12});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tip = new ui::Tooltip(owner, QStringLiteral("Off"), with_delay(0.05));
        c.steps(*this, *tip);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(tip->is_disabled());
        pump_while_not(
            150, [&] { return tip->window()->isVisible(); }, "a disabled tooltip appeared");
        if (HasFatalFailure()) return;

        // Switched on again, the next hover works as before.
        leave();
        // show() only switches the tooltip on again. The leave before it ends the old hover, so
        // the enter below counts as a fresh one and starts a new wait.
        tip->show();
        EXPECT_FALSE(tip->is_disabled());
        enter({10, 10});
        EXPECT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
        // Otherwise this tooltip would go on reacting to the owner's events alongside the next
        // case's.
        delete tip;
    }
}

TEST_F(UiTooltip, FollowsThePointerUnlessAskedNotTo) {
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "follow" : "stay");
        ui::TooltipOptions options = with_delay(0.03);
        options.follow = follow;
        auto* tip = new ui::Tooltip(owner, QStringLiteral("Here"), options);
        enter({10, 10});
        ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
        const QPoint first = tip->window()->pos();
        move({40, 15});
        // With follow on, the window moves to the new pointer position with the same 20 and 10
        // offset; otherwise it stays where it opened. It is compared without pumping, so the move
        // must take effect inside the event.
        const QPoint expected = follow ? global({40, 15}) + QPoint(20, 10) : first;
        EXPECT_EQ(tip->window()->pos(), expected);
        EXPECT_EQ(tip->status(), Status::visible);
        delete tip;
    }
}

TEST_F(UiTooltip, ConfigureKeepsWhatItIsNotGiven) {
    auto* tip = new ui::Tooltip(owner, QStringLiteral("old"), with_delay(0.3));
    const QColor panel = tip->panel_colour();
    struct Case {
        const char* message;
        double delay;
        std::optional<QColor> bg;
        double expected_delay;
        QColor expected_panel;
    };
    // A delay of 0, a missing colour and an invalid QColor each mean "keep the present value". The
    // rows run on one tooltip in order, so each builds on the last: the 0.5 given in the second
    // row is still expected in the fourth.
    const std::vector<Case> cases = {
        {"first", 0, std::nullopt, 0.3, panel},
        {"second", 0.5, std::nullopt, 0.5, panel},
        {"third", 0, QColor(), 0.5, panel},
        {"fourth", 0, QColor("#123456"), 0.5, QColor("#123456")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tip->configure(QString::fromUtf8(c.message), c.delay, c.bg);
        EXPECT_EQ(tip->get(), QString::fromUtf8(c.message));
        EXPECT_DOUBLE_EQ(tip->delay(), c.expected_delay);
        EXPECT_EQ(tip->panel_colour(), c.expected_panel);
    }
}

TEST_F(UiTooltip, WorksOnADisabledOwner) {
    // Real pointer movement through the window: Qt picks the widget under the pointer and sends
    // it the enter and move events even though it is disabled.
    owner->setEnabled(false);
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Why it is off"), with_delay(0.05));
    // There is a window handle to send to only because SetUp has already shown the host.
    QWindow* window = host->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto pointer_at = [&](QPoint in_host) {
        QMouseEvent event(QEvent::MouseMove, in_host, host->mapToGlobal(in_host), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    // The owner covers x 50 to 169 and y 50 to 79 of the host, so this point is outside it.
    // Starting there makes the next move cross into the owner, and {300, 250} below crosses out
    // again.
    pointer_at({5, 5});    // over the host only
    pointer_at({60, 60});  // over the disabled owner
    pointer_at({62, 61});
    EXPECT_EQ(tip->status(), Status::inside);
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    pointer_at({300, 250});  // away again
    EXPECT_FALSE(tip->window()->isVisible());
}

TEST_F(UiTooltip, RemovingATooltipLeavesTheOwnersOtherHandlers) {
    CountingFilter before;
    // One filter is installed before the two tooltips and one after them, so the removal is
    // checked against handlers on both sides of the removed one.
    owner->installEventFilter(&before);
    auto* removed = new ui::Tooltip(owner, QStringLiteral("going"), with_delay(0.05));
    auto* kept = new ui::Tooltip(owner, QStringLiteral("staying"), with_delay(0.05));
    CountingFilter after;
    owner->installEventFilter(&after);
    int clicks = 0;
    QObject::connect(owner, &QPushButton::clicked, [&clicks] { ++clicks; });

    // Removed while its own show is pending: that show never comes.
    enter({10, 10});
    // Fetched while the tooltip still exists; the QPointer turns null when the window is
    // destroyed, which shows that the window went with its tooltip.
    QPointer<QWidget> removed_window = removed->window();
    delete removed;
    EXPECT_TRUE(removed_window.isNull());
    // Ends the hover for the tooltip that was kept, so the next enter starts a new wait for it.
    leave();

    before.count = after.count = 0;
    enter({10, 10});
    move({11, 11});
    // One enter and one move, each seen exactly once: neither lost with the removed tooltip nor
    // delivered twice.
    EXPECT_EQ(before.count, 2);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(kept->status(), Status::inside);
    EXPECT_TRUE(pump_until([&] { return kept->window()->isVisible(); }));
    owner->click();
    EXPECT_EQ(clicks, 1);
    // The filters are locals and end before the owner does, so they come off before TearDown
    // deletes it.
    owner->removeEventFilter(&before);
    owner->removeEventFilter(&after);
}

TEST_F(UiTooltip, GoesWithItsOwner) {
    auto* doomed = new QPushButton(QStringLiteral("Doomed"), host.get());
    doomed->setGeometry(10, 200, 80, 30);
    doomed->show();
    // QPointers, because both the tooltip and its window are expected to be destroyed by deleting
    // the owner, not by this test.
    QPointer<ui::Tooltip> tip = new ui::Tooltip(doomed, QStringLiteral("pending"), with_delay(0.05));
    QPointer<QWidget> window = tip->window();
    // Built by hand because the fixture's enter() sends to `owner`, not to this button.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), doomed->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(doomed, &event);
    delete doomed;
    EXPECT_TRUE(tip.isNull());
    EXPECT_TRUE(window.isNull());
    // Nothing can become true here. The loop runs past the 50 ms delay so that a show still
    // scheduled for the deleted tooltip would fire and be noticed.
    pump_while_not(
        120, [] { return false; }, "");
}

TEST_F(UiTooltip, PanelStandsOutFromAPanelColouredOwner) {
    struct Case {
        const char* name;
        QColor owner_background;
        std::optional<QColor> given;
        QColor expected;
    };
    // Without a chosen colour the panel is PANEL, unless the owner's own background is PANEL, when
    // it turns to PANEL_ALT so that the two can be told apart. A given colour wins even if it
    // matches the owner.
    const std::vector<Case> cases = {
        {"over another colour", QColor("#445566"), std::nullopt, colour(theme::PANEL)},
        {"over the panel colour", colour(theme::PANEL), std::nullopt, colour(theme::PANEL_ALT)},
        {"a chosen colour is kept", colour(theme::PANEL), colour(theme::PANEL), colour(theme::PANEL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette = owner->palette();
        // Set before the tooltip is made, so that the owner already has the case's background when
        // the panel colour is chosen.
        palette.setColor(owner->backgroundRole(), c.owner_background);
        owner->setPalette(palette);
        ui::TooltipOptions options;
        options.bg_color = c.given;
        // On the stack, so it ends with each pass, before its owner; an owner deleted first would
        // try to delete an object that was not allocated with new.
        ui::Tooltip tip(owner, QStringLiteral("x"), options);
        EXPECT_EQ(tip.panel_colour(), c.expected);
    }
}

}  // namespace

namespace {

class TooltipFault : public UiTooltip {};

TEST_F(TooltipFault, AWindowBuiltAtTheFirstHoverLooksAsOneBuiltAtOnce) {
    struct Case {
        const char* name;
        ui::TooltipOptions options;
        ui::TooltipLabelOptions label;
        std::optional<QColor> bg;
    };
    QFont big(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's DPI, and this one is large enough to change
    // the layout visibly if it were lost.
    big.setPixelSize(22);
    ui::TooltipOptions framed = ui::framed_tooltip_options(0.05);
    framed.justify = Qt::AlignRight;
    const std::vector<Case> cases = {
        {"as constructed", with_delay(0.05), {}, std::nullopt},
        {"framed, right-aligned", framed, {}, std::nullopt},
        {"restyled before any hover", with_delay(0.05), {QColor("#ff8800"), big, Qt::AlignCenter}, QColor("#203040")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of top-level widgets reveals whether constructing or configuring a tooltip
        // has already made a window.
        const auto windows_before = QApplication::topLevelWidgets().size();
        auto* lazy = new ui::Tooltip(owner, QStringLiteral("first words"), c.options);
        // Text, colours, font and alignment arrive before there is a window, so they have to be
        // remembered and applied when the hover builds it.
        lazy->configure(QStringLiteral("Two words\nand a line"), 0, c.bg, c.label);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows_before) << "a window before any hover";

        auto* eager = new ui::Tooltip(owner, QStringLiteral("first words"), c.options);
        // Called only to build the window now, so that the same configure() call has to restyle
        // existing widgets instead.
        eager->window();
        eager->configure(QStringLiteral("Two words\nand a line"), 0, c.bg, c.label);

        // Both tooltips watch the same owner, so a single enter opens both.
        enter({10, 10});
        ASSERT_TRUE(pump_until([&] { return lazy->window()->isVisible() && eager->window()->isVisible(); }));
        EXPECT_EQ(lazy->get(), eager->get());
        EXPECT_EQ(lazy->window()->size(), eager->window()->size());
        // Equal text and size would still miss a lost colour or alignment, so the drawn panels are
        // compared pixel by pixel.
        EXPECT_EQ(lazy->panel()->grab().toImage(), eager->panel()->grab().toImage());
        leave();
        delete lazy;
        delete eager;
    }
}

}  // namespace
