// The themed drop-down: its list's size and place, rows built only when needed, choosing a
// row, and the row tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/log/logger.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;

namespace {

using quelvar::testing::LogCapture;
using quelvar::testing::pump_until;

// Keeps the order of the rows, so comparing the result with a list of values checks their sequence
// as well as their content.
QStringList texts(const std::vector<QPushButton*>& rows) {
    QStringList out;
    for (const QPushButton* row : rows) out.push_back(row->text());
    return out;
}

// Looks at the direct children of the row, since a Tooltip made for a row is parented to it. A
// count above one would mean that an older tooltip outlived its replacement.
int tooltips_on(QObject* row) {
    int count = 0;
    for (QObject* child : row->children())
        if (dynamic_cast<ui::Tooltip*>(child) != nullptr) ++count;
    return count;
}

// Gives each test a shown 500 x 400 host window with an empty menu 140 wide in it. The widths
// expected further down, such as 210, follow from that 140.
class UiDropdown : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: Qt aborts when a QWidget is built before the application object exists.
        quelvar::testing::ensure_qapplication();
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 100, 500, 400);
        menu = new ui::Dropdown(host.get());
        menu->setGeometry(20, 20, 140, 28);
        host->show();
    }
    void TearDown() override {
        // The menu may already be gone here, because a test can destroy the host from inside a
        // handler. The QPointer is then null and the call is skipped.
        if (menu) menu->hidePopup();
        host.reset();
        // Runs deletions queued with deleteLater now. Without a running event loop they would
        // wait, and could spill into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The scale is state shared by the whole process, and ListSizeRule changes it, so it is
        // put back for the tests that follow.
        theme::reset_scale();
    }

    // Also called before the first opening, so list_popup() has to give a popup even for a menu
    // that has never been opened.
    ui::DropdownPopup& list() { return *menu->list_popup(); }

    // Owns the menu through Qt's parent link: resetting the host deletes the menu too, so nothing
    // else here may delete the menu at the end.
    std::unique_ptr<QWidget> host;
    // Turns null by itself when the menu is destroyed, which is what lets TearDown and the
    // screen-closing test ask whether it still exists.
    QPointer<ui::Dropdown> menu;
};

TEST_F(UiDropdown, ListSizeRule) {
    struct Case {
        const char* name;
        double scale;
        int menu_width;
        int widest_text;
        int rows_height;
        ui::PopupSize expected;
    };
    // At scale 1.0 the width is the text plus 48, at least the menu's width and at most 1.5 times
    // it: 120 + 48 = 168, while 200 + 48 = 248 is cut to 210. The height is the rows plus 16, up
    // to the limit: 184 + 16 = 200 just fits, 192 + 16 = 208 is cut to 200 and needs the thumb. At
    // scale 1.5 the extras grow to 72 and 24, so 100 + 72 = 172 and 168 + 24 = 192.
    const std::vector<Case> cases = {
        {"as wide as the menu", 1.0, 140, 60, 168, {140, 184, false}},
        {"widened to the text", 1.0, 140, 120, 168, {168, 184, false}},
        {"never past 1.5 times the menu", 1.0, 140, 200, 168, {210, 184, false}},
        {"cap rounds half to even (211.5)", 1.0, 141, 200, 168, {212, 184, false}},
        {"cap rounds half to even (214.5)", 1.0, 143, 200, 168, {214, 184, false}},
        {"rows that just fit", 1.0, 140, 60, 184, {140, 200, false}},
        {"rows that do not fit", 1.0, 140, 60, 192, {140, 200, true}},
        {"nothing to measure", 1.0, 20, 0, 0, {30, 16, false}},
        {"chrome scales", 1.5, 140, 60, 168, {140, 192, false}},
        {"chrome scales, wide text", 1.5, 140, 100, 168, {172, 192, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede the measuring, because both popup_size() and the height limit passed to
        // it depend on the current scale.
        theme::set_scale(c.scale);
        const ui::PopupSize size = ui::popup_size(c.menu_width, c.widest_text, c.rows_height, theme::scale(200));
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
        EXPECT_EQ(size.thumb_visible, c.expected.thumb_visible);
    }
}

TEST_F(UiDropdown, RowsAreBuiltWhenTheListFirstOpens) {
    LogCapture log;
    // The start of the log line written for a build. Counting this prefix alone gives the builds
    // of whatever size; with "3 elapsed=" added it counts builds of exactly three rows.
    const std::string timing = "timing Dropdown lazy buttons build: items=";
    menu->addItems({"Monza", "Spa", "Imola"});
    EXPECT_FALSE(list().rows_built());
    EXPECT_TRUE(list().rows().empty());
    EXPECT_FALSE(list().isVisible());

    menu->showPopup();
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(texts(list().rows()), QStringList({"Monza", "Spa", "Imola"}));
    EXPECT_EQ(log.count(timing + "3 elapsed="), 1u);
    // A copy of the button pointers, so the later comparisons ask for the very same buttons and
    // not just for equal texts.
    const std::vector<QPushButton*> first_rows = list().rows();

    // Opening again reuses the rows.
    menu->hidePopup();
    EXPECT_FALSE(list().isVisible());
    menu->showPopup();
    EXPECT_EQ(list().rows(), first_rows);
    EXPECT_EQ(log.count(timing), 1u);

    // Refilled with the same values while closed: the rows survive.
    menu->hidePopup();
    // Clearing and refilling must not throw the rows away at once: whether they still match is
    // settled by the values present at the next opening.
    menu->clear();
    menu->addItems({"Monza", "Spa", "Imola"});
    menu->showPopup();
    EXPECT_EQ(list().rows(), first_rows);
    EXPECT_EQ(log.count(timing), 1u);

    // New values while closed: built afresh on the next opening.
    menu->hidePopup();
    menu->addItem("Suzuka");
    EXPECT_FALSE(list().isVisible());
    menu->showPopup();
    EXPECT_EQ(texts(list().rows()), QStringList({"Monza", "Spa", "Imola", "Suzuka"}));
    EXPECT_EQ(log.count(timing + "4 elapsed="), 1u);
}

TEST_F(UiDropdown, NewValuesWhileOpenShowAtOnce) {
    menu->addItems({"a", "b", "c"});
    menu->showPopup();
    const int height_before = list().height();
    // Watches one of the original buttons, to prove further down that a rebuild really deletes the
    // rows it replaces.
    QPointer<QPushButton> old_row = list().rows().front();
    menu->addItems({"d", "e"});
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(texts(list().rows()), QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_GT(list().height(), height_before);
    // Qt leaves a child hidden when it is added to a parent that is already visible, so rows built
    // while the list is open need showing explicitly.
    for (QPushButton* row : list().rows()) EXPECT_TRUE(row->isVisible()) << row->text().toStdString();
    // The replaced rows may still sit in the deferred-delete queue, so it is emptied before the
    // old button is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_row.isNull());
}

TEST_F(UiDropdown, ChoosingARowSetsTheMenuThenRunsItsCommandOnce) {
    menu->addItems({"beginner", "amateur", "pro"});
    std::vector<int> indexes;
    std::vector<QString> chosen;
    std::vector<QString> shown_when_chosen;
    QObject::connect(menu, &QComboBox::activated, [&](int index) {
        indexes.push_back(index);
        // Reads the menu from inside the handler. If the signal came before the selection was
        // updated, this would record the previous value.
        shown_when_chosen.push_back(menu->currentText());
    });
    QObject::connect(menu, &QComboBox::textActivated, [&](const QString& text) { chosen.push_back(text); });
    // Runs from 2 down to 0 because the menu starts on index 0 once it is filled, so each step
    // picks a row other than the current one.
    for (int row = 2; row >= 0; --row) {
        SCOPED_TRACE(row);
        indexes.clear();
        chosen.clear();
        shown_when_chosen.clear();
        menu->showPopup();
        list().rows().at(row)->click();
        EXPECT_FALSE(list().isVisible());
        EXPECT_EQ(menu->currentIndex(), row);
        EXPECT_EQ(indexes, std::vector<int>({row}));
        EXPECT_EQ(chosen, std::vector<QString>({menu->itemText(row)}));
        EXPECT_EQ(shown_when_chosen, std::vector<QString>({menu->itemText(row)}));
    }
}

TEST_F(UiDropdown, ARowMayCloseTheScreenThatHoldsTheMenu) {
    menu->addItems({"close it"});
    // Destroys the host, the menu and its list while the row's click is still being handled. Code
    // that runs after the signal therefore must not touch the menu or the list again.
    QObject::connect(menu, &QComboBox::textActivated, [this](const QString&) { host.reset(); });
    menu->showPopup();
    list().rows().front()->click();
    EXPECT_TRUE(menu.isNull());
}

TEST_F(UiDropdown, ListOpensUnderTheMenuSizedToItsRows) {
    struct Case {
        const char* name;
        QStringList values;
        bool thumb;
    };
    const std::vector<Case> cases = {
        {"short list", {"one", "two", "three"}, false},
        {"long list",
         [] {
             QStringList many;
             for (int i = 0; i < 30; ++i) many.push_back(QStringLiteral("Row %1").arg(i));
             return many;
         }(),
         true},
        {"a very long value",
         {"x", QStringLiteral("An extraordinarily long track layout name that will not fit")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the list left open by the previous case, so that clearing and refilling happen on
        // a closed list and the next opening places and sizes it afresh.
        menu->hidePopup();
        menu->clear();
        menu->addItems(c.values);
        menu->showPopup();
        const QRect geometry = list().geometry();
        const QPoint corner = menu->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(geometry.x(), corner.x());
        EXPECT_EQ(geometry.y(), corner.y() + menu->height() + 5);
        EXPECT_EQ(list().thumb_visible(), c.thumb);
        EXPECT_LE(geometry.height(), 200);
        EXPECT_GE(geometry.width(), menu->width());
        EXPECT_LE(geometry.width(), 210);
        // The size rule again, with real text widths: for a widest text of 100 the list is 148
        // wide, for 60 it stays at the menu's 140, and above 162 it stops at 210.
        EXPECT_EQ(geometry.width(), std::min(std::max(menu->width(), list().widest_row_text() + 48), 210));
        if (!c.thumb) {
            // Every row fits: the last one ends inside the list.
            QPushButton* last = list().rows().back();
            // Converts the bottom edge of the last row into the list's own coordinates, since a
            // row's position is relative to its direct parent.
            EXPECT_LE(last->mapTo(&list(), QPoint(0, last->height())).y(), geometry.height());
        }
        // No row runs under the scroll bar or past the border, and no text is cut off.
        quelvar::testing::expect_clean_layout(list(), c.name);
    }

    // The value too long for the list (the last case) ends in an ellipsis on its row; choosing
    // the row still gives the whole value.
    const QString long_value = menu->itemText(1);
    QPushButton* long_row = list().rows().at(1);
    EXPECT_TRUE(long_row->text().endsWith(QChar(0x2026))) << long_row->text().toStdString();
    // Dropping the final ellipsis must leave an unchanged beginning of the value, so shortening
    // may cut the end but not alter the rest.
    EXPECT_TRUE(long_value.startsWith(long_row->text().chopped(1))) << long_row->text().toStdString();
    long_row->click();
    EXPECT_EQ(menu->currentText(), long_value);
}

TEST_F(UiDropdown, AListWithoutValuesStaysClosed) {
    menu->showPopup();
    EXPECT_FALSE(list().isVisible());
    EXPECT_EQ(list().widest_row_text(), 0);
}

TEST_F(UiDropdown, RowTooltips) {
    // "Spam" appears twice on purpose: tooltips are looked up by the row's text, so rows 0 and 3
    // must both get the same one.
    menu->addItems({"Spam", "Cheating", "Other", "Spam"});
    menu->set_row_tooltips(
        {{"Spam", "Repeated messages"}, {"Cheating", "Unfair results"}, {"Other", ""}, {"Nowhere", "matches no row"}});
    EXPECT_TRUE(list().row_tooltips().empty()) << "no rows, no tooltips yet";

    menu->showPopup();
    const auto& rows = list().rows();
    const auto& tips = list().row_tooltips();
    // The loop below indexes both lists with the same row number, so the test stops here if their
    // lengths differ.
    ASSERT_EQ(tips.size(), rows.size());
    struct Expect {
        int row;
        const char* text;  // nullptr: no tooltip
    };
    for (const Expect& e :
         std::vector<Expect>{{0, "Repeated messages"}, {1, "Unfair results"}, {2, nullptr}, {3, "Repeated messages"}}) {
        SCOPED_TRACE(e.row);
        if (e.text == nullptr) {
            EXPECT_TRUE(tips[e.row].isNull());
            EXPECT_EQ(tooltips_on(rows[e.row]), 0);
            continue;
        }
        ASSERT_FALSE(tips[e.row].isNull());
        EXPECT_EQ(tips[e.row]->get(), QString::fromUtf8(e.text));
        EXPECT_EQ(tips[e.row]->owner(), rows[e.row]);
        EXPECT_DOUBLE_EQ(tips[e.row]->delay(), 0.4);
        EXPECT_EQ(tooltips_on(rows[e.row]), 1);
    }

    // Resting on a row shows its tooltip; choosing a row closes the list and the tooltip.
    QPushButton* row = rows[1];
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
    // Delivers the enter event directly, without a real mouse pointer. The tooltip appears only
    // after its delay, which is why the event loop is then pumped until its window is visible.
    QApplication::sendEvent(row, &enter);
    QPointer<ui::Tooltip> shown = tips[1];
    ASSERT_TRUE(pump_until([&] { return shown->window()->isVisible(); }));
    row->click();
    EXPECT_FALSE(list().isVisible());
    EXPECT_FALSE(shown->window()->isVisible());
    EXPECT_EQ(shown->status(), ui::Tooltip::Status::outside);

    // Closed by other means (Escape, a click outside): the same.
    menu->showPopup();
    QApplication::sendEvent(rows[0], &enter);
    ASSERT_TRUE(pump_until([&] { return list().row_tooltips()[0]->window()->isVisible(); }));
    menu->hidePopup();
    EXPECT_FALSE(list().row_tooltips()[0]->window()->isVisible());

    // A second map replaces the first; no row gets two tooltips.
    menu->set_row_tooltips({{"Other", "Anything else"}});
    // No deferred deletions are run between the new map and this check, so replaced tooltips have
    // to be deleted at once and not queued.
    EXPECT_TRUE(shown.isNull());
    for (QPushButton* r : list().rows()) EXPECT_LE(tooltips_on(r), 1);
    ASSERT_FALSE(list().row_tooltips()[2].isNull());
    EXPECT_EQ(list().row_tooltips()[2]->get(), QStringLiteral("Anything else"));

    // New values while open: old tooltips go, the new rows get theirs at once.
    menu->showPopup();
    QPointer<ui::Tooltip> old_tip = list().row_tooltips()[2];
    // Adds a second "Other" to the open list. Both rows with that text, 2 and 4, must get the
    // tooltip from the map set earlier, although no new map is given.
    menu->addItem("Other");
    EXPECT_TRUE(old_tip.isNull());
    ASSERT_EQ(list().row_tooltips().size(), 5u);
    EXPECT_FALSE(list().row_tooltips()[4].isNull());
    EXPECT_FALSE(list().row_tooltips()[2].isNull());
}

class DropdownFault : public UiDropdown {
protected:
    // A popup is a child of the menu in Qt's object tree yet a window of its own, so counting the
    // windows among the menu's descendants tells whether a list exists without asking the menu for
    // one.
    int windows_of_menu() const {
        int count = 0;
        for (QWidget* child : menu->findChildren<QWidget*>())
            if (child->isWindow()) ++count;
        return count;
    }
};

TEST_F(DropdownFault, AMenuNeverOpenedHoldsNoListAndItsFirstOpeningShowsEveryRowAndTooltip) {
    struct Case {
        const char* name;
        std::function<void()> before_opening;
    };
    // Three orders of filling and tooltip setting that must lead to the same opened list. In the
    // last, "Suzuka" and the tooltip on "Monza" are replaced before opening and must leave no
    // trace.
    const std::vector<Case> cases = {
        {"filled, then tooltips", [this] {
             menu->addItems({"Monza", "Spa", "Imola"});
             menu->set_row_tooltips({{"Spa", "Ardennes"}});
         }},
        {"tooltips, then filled", [this] {
             menu->set_row_tooltips({{"Spa", "Ardennes"}});
             menu->addItems({"Monza", "Spa", "Imola"});
         }},
        {"refilled and given new tooltips", [this] {
             menu->addItems({"Suzuka"});
             menu->set_row_tooltips({{"Monza", "no"}});
             menu->clear();
             menu->addItems({"Monza", "Spa", "Imola"});
             menu->set_row_tooltips({{"Spa", "Ardennes"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a menu that was never opened, so the old one is deleted outright. Its
        // host drops it from its children, so it is not deleted twice.
        delete menu.data();
        menu = new ui::Dropdown(host.get());
        menu->setGeometry(20, 20, 140, 28);
        // The host is already on screen, so a child added now stays hidden until it is shown
        // itself.
        menu->show();
        c.before_opening();
        // Closing a menu that was never opened must not build the list as a side effect; the count
        // of 0 that follows checks this.
        menu->hidePopup();
        EXPECT_EQ(windows_of_menu(), 0) << "a list built before anyone opened the menu";
        menu->showPopup();
        EXPECT_EQ(windows_of_menu(), 1);
        ASSERT_TRUE(list().isVisible());
        EXPECT_EQ(texts(list().rows()), QStringList({"Monza", "Spa", "Imola"}));
        const auto& tips = list().row_tooltips();
        ASSERT_EQ(tips.size(), 3u);
        EXPECT_TRUE(tips[0].isNull());
        ASSERT_FALSE(tips[1].isNull());
        EXPECT_EQ(tips[1]->get(), QStringLiteral("Ardennes"));
        EXPECT_TRUE(tips[2].isNull());
        // Sends a real press and release through Qt's event handling, unlike click(), so a row
        // that could not take mouse input would fail here.
        QTest::mouseClick(list().rows().at(2), Qt::LeftButton);
        EXPECT_EQ(menu->currentText(), QStringLiteral("Imola"));
        menu->hidePopup();
    }
}

}  // namespace
