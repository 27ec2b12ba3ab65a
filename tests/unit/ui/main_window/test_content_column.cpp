// The content column on real widgets: screens stacked and only raised and lowered (never
// hidden or reparented), the placeholder page, the bar across the top, the transition cover,
// and the redraw under the cover that lets no queued click or timer run in its middle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/object_names.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace theme = quelvar::ui::theme;
using quelvar::testing::save_to_gallery;

// The child of `parent` that a click at `point` lands in.
QWidget* top_at(QWidget& parent, QPoint point) {
    QWidget* hit = parent.childAt(point);
    while (hit && hit->parentWidget() != &parent) hit = hit->parentWidget();
    return hit;
}

// Counts what a screen is told beyond being lifted and lowered.
class Watch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) ++reparented;
        if (event->type() == QEvent::Hide) ++hidden;
        return false;
    }
    int reparented = 0;
    int hidden = 0;
};

class ContentColumnTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
        column = std::make_unique<mw::ContentColumn>();
        column->resize(845, 900);
        column->show();
    }
    void TearDown() override { column.reset(); }

    QWidget* add(const std::string& id) {
        auto* screen = new QLabel(QString::fromStdString(id));
        screen->installEventFilter(&watch);
        column->add_screen(id, screen);
        return screen;
    }
    QWidget* on_top() { return top_at(*column, QPoint(400, 450)); }

    std::unique_ptr<mw::ContentColumn> column;
    Watch watch;
};

TEST_F(ContentColumnTest, ScreensAreRaisedAndLoweredNeverHiddenOrMoved) {
    QWidget* academy = add("academy");
    QWidget* tournament = add("tournament");
    QWidget* knockout = add("knockout");
    QApplication::processEvents();
    watch.reparented = 0;
    for (QWidget* screen : {academy, tournament, knockout}) {
        EXPECT_EQ(screen->parentWidget(), column.get());
        EXPECT_EQ(screen->geometry(), column->rect());
        EXPECT_TRUE(screen->isVisible());
    }
    // Built and lowered: none is the one on show yet.
    for (const char* id : {"academy", "tournament", "knockout"}) EXPECT_FALSE(column->is_raised(id)) << id;

    struct Step {
        const char* action;  // "raise", "lower", "placeholder", "no placeholder"
        const char* id;
        const char* raised;  // the screen on show afterwards, "" for none
    };
    const std::vector<Step> steps = {
        {"raise", "academy", "academy"},     {"raise", "tournament", "tournament"},
        {"lower", "tournament", "academy"},  {"raise", "knockout", "knockout"},
        {"placeholder", "", ""},             {"no placeholder", "", "knockout"},
        {"lower", "knockout", "academy"},    {"lower", "academy", ""},
        {"raise", "unknown", ""},            {"raise", "tournament", "tournament"},
    };
    for (const Step& step : steps) {
        const std::string action = step.action;
        if (action == "raise") column->raise(step.id);
        if (action == "lower") column->lower(step.id);
        if (action == "placeholder") column->show_placeholder();
        if (action == "no placeholder") column->hide_placeholder();
        const std::string raised = step.raised;
        SCOPED_TRACE(action + " " + step.id);
        for (const char* id : {"academy", "tournament", "knockout"}) EXPECT_EQ(column->is_raised(id), raised == id) << id;
        if (!raised.empty()) {
            EXPECT_EQ(on_top(), column->screen(raised));
        }
    }
    EXPECT_FALSE(column->is_raised("unknown"));

    // A second screen under a used id is refused; the first stays.
    auto* stranger = new QLabel(QStringLiteral("stranger"));
    column->add_screen("academy", stranger);
    EXPECT_EQ(column->screen("academy"), academy);
    EXPECT_EQ(stranger->parentWidget(), nullptr);
    delete stranger;

    // Every screen keeps the column's size.
    column->resize(900, 700);
    QApplication::processEvents();
    for (QWidget* screen : {academy, tournament, knockout}) EXPECT_EQ(screen->geometry(), QRect(0, 0, 900, 700));
    EXPECT_EQ(watch.reparented, 0);
    EXPECT_EQ(watch.hidden, 0);
}

TEST_F(ContentColumnTest, ThePlaceholderPageShowsItsTextOverTheScreens) {
    add("academy");
    column->raise("academy");
    column->placeholder()->set_text("This mode is still being built.");
    column->show_placeholder();
    QApplication::processEvents();
    EXPECT_TRUE(column->placeholder_shown());
    EXPECT_EQ(on_top(), column->placeholder());
    EXPECT_EQ(column->placeholder()->objectName().toStdString(), mw::names::PLACEHOLDER_PAGE);
    EXPECT_EQ(column->placeholder()->label()->objectName().toStdString(), mw::names::PLACEHOLDER_LABEL);
    EXPECT_EQ(column->placeholder()->label()->text().toStdString(), "This mode is still being built.");
    save_to_gallery(*column, "main_window_widgets_placeholder");
    column->hide_placeholder();
    EXPECT_FALSE(column->placeholder_shown());
    EXPECT_EQ(on_top(), column->screen("academy"));
}

TEST_F(ContentColumnTest, TheTopBarLiesAcrossTheTopAndTheCoverAboveIt) {
    QWidget* tournament = add("tournament");
    auto* bar = new QLabel(QStringLiteral("Solo | Co-op"));
    bar->setFixedHeight(theme::scale(44));
    column->set_top_bar(bar);
    EXPECT_FALSE(column->top_bar_shown());
    column->raise("tournament");
    column->show_top_bar();
    EXPECT_TRUE(column->top_bar_shown());
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 845, 44));
    EXPECT_EQ(top_at(*column, QPoint(10, 10)), bar);
    EXPECT_EQ(top_at(*column, QPoint(10, 100)), tournament);

    // Lifting a screen buries the bar until it is shown again; the cover goes over both.
    column->raise("tournament");
    EXPECT_EQ(top_at(*column, QPoint(10, 10)), tournament);
    column->show_top_bar();
    EXPECT_EQ(top_at(*column, QPoint(10, 10)), bar);
    column->show_cover();
    column->show_top_bar();
    EXPECT_EQ(top_at(*column, QPoint(10, 10)), bar);
    column->raise_cover();
    EXPECT_EQ(top_at(*column, QPoint(10, 10)), column->cover());

    column->resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 1000, 44));
    column->hide_top_bar();
    EXPECT_FALSE(column->top_bar_shown());
    EXPECT_EQ(bar->parentWidget(), column.get());
}

TEST_F(ContentColumnTest, TheCoverIsMadeOnceReusedAndMadeAgainWhenDestroyed) {
    add("academy");
    column->raise("academy");
    EXPECT_FALSE(column->cover_shown());
    EXPECT_EQ(column->cover(), nullptr);

    QPointer<mw::TransitionCover> first = column->show_cover();
    ASSERT_TRUE(first);
    QApplication::processEvents();
    EXPECT_TRUE(column->cover_shown());
    EXPECT_EQ(first->objectName().toStdString(), mw::names::TRANSITION_COVER);
    EXPECT_EQ(first->geometry(), column->rect());
    EXPECT_TRUE(first->children().isEmpty());
    EXPECT_EQ(on_top(), first.data());

    // A screen lifted after it comes above it until the cover is lifted again.
    column->raise("academy");
    EXPECT_EQ(on_top(), column->screen("academy"));
    column->raise_cover();
    EXPECT_EQ(on_top(), first.data());

    column->hide_cover();
    EXPECT_FALSE(column->cover_shown());
    EXPECT_EQ(on_top(), column->screen("academy"));
    EXPECT_EQ(column->show_cover(), first.data());  // the same widget, shown again

    delete first.data();
    EXPECT_FALSE(column->cover_shown());
    mw::TransitionCover* second = column->show_cover();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parentWidget(), column.get());
    EXPECT_TRUE(column->cover_shown());
}

// A screen that, while it is laid out, has a click and a timer queued, as a person clicking
// a mode button or a handler arming a timer at that moment would.
class BusyScreen : public QWidget {
public:
    BusyScreen() {
        auto* layout = new QVBoxLayout(this);
        text = new QLabel(QStringLiteral("short"), this);
        layout->addWidget(text);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && queue_during_layout) {
            ++layout_requests;
            seen_redrawing = column && column->redrawing();
            if (column) column->redraw_under_cover("busy");  // nested: returns at once
            queue_click(*target);
            QTimer::singleShot(0, [this] { ++timers_run; });
        }
        return QWidget::event(event);
    }
    static void queue_click(QWidget& target) {
        const QPointF at(5, 5);
        QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonPress, at, target.mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonRelease, at, target.mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    QLabel* text = nullptr;
    QWidget* target = nullptr;
    mw::ContentColumn* column = nullptr;
    bool queue_during_layout = false;
    bool seen_redrawing = false;
    int layout_requests = 0;
    int timers_run = 0;
};

TEST(ContentColumnRedraw, LaysOutAndPaintsUnderTheCoverAndRunsNothingQueued) {
    quelvar::testing::ensure_qapplication();
    theme::reset_scale();
    QWidget window;
    window.resize(1085, 900);
    auto* mode_button = new QPushButton(QStringLiteral("Knockout"), &window);
    mode_button->setGeometry(10, 10, 200, 30);
    int switches = 0;
    QObject::connect(mode_button, &QPushButton::clicked, [&switches] { ++switches; });
    auto* column = new mw::ContentColumn(&window);
    column->setGeometry(240, 0, 845, 900);
    auto* busy = new BusyScreen;
    busy->target = mode_button;
    busy->column = column;
    column->add_screen("busy", busy);
    window.show();
    QApplication::processEvents();

    column->raise("busy");
    column->show_cover();
    // The screen's content changes under the cover; a click and a timer are already waiting.
    busy->text->setText(QStringLiteral("a much longer line that needs more room than before"));
    busy->queue_during_layout = true;
    BusyScreen::queue_click(*mode_button);
    int queued_before = 0;
    QTimer::singleShot(0, [&queued_before] { ++queued_before; });

    column->redraw_under_cover("busy");
    busy->queue_during_layout = false;

    EXPECT_GE(busy->layout_requests, 1);  // laid out during the call ...
    EXPECT_TRUE(busy->seen_redrawing);
    EXPECT_FALSE(column->redrawing());
    EXPECT_EQ(busy->text->width(), busy->width() - busy->layout()->contentsMargins().left() -
                                       busy->layout()->contentsMargins().right());
    EXPECT_TRUE(column->is_raised("busy"));
    EXPECT_EQ(top_at(*column, QPoint(400, 450)), column->cover());
    // ... and nothing else ran in its middle.
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(queued_before, 0);
    EXPECT_EQ(busy->timers_run, 0);

    // Afterwards the event loop delivers all of it, in order.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(queued_before, 1);
    EXPECT_EQ(busy->timers_run, busy->layout_requests);
}

}  // namespace
