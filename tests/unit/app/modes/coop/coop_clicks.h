#pragma once
// A co-op player's steps by clicks on one machine's window, shared by the suites that pass the
// codes between two application objects: the tournament button and the Co-op tab, the role
// picked in the panel's menu, Spin, the copy and apply of a code through the clipboard, and Next
// stage. The hub is read only to wait for what a player waits for.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "fixtures/app_sandbox.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace coop_clicks {

using nlohmann::ordered_json;
using quelvar::testing::app::pump_events;
using quelvar::testing::app::pump_until;
namespace mwh = quelvar::testing::main_window_hub;
namespace cn = quelvar::ui::tournament::names;
namespace mw_names = quelvar::ui::main_window::names;

// The code on the clipboard, decoded; an empty object when it holds none.
inline ordered_json clipboard_code() {
    const auto decoded = quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
    return decoded.data.value_or(ordered_json::object());
}

// The menu's tournament button, then the Co-op tab.
inline void open_coop_tab(quelvar::app::QuelvarApp& app, QMainWindow& root) {
    ASSERT_TRUE(pump_until([&] { return !app.main_window.presenter->startup_cover(); }, 10000));
    mwh::click_in(root, mw_names::MODE_BUTTON_TOURNAMENT);
    ASSERT_TRUE(pump_until([&] { return !app.main_window.presenter->content()->cover_shown(); }, 10000));
    mwh::click_control_in(root, quelvar::ui::MODE_TAB_COOP_NAME);
    ASSERT_TRUE(pump_until([&] { return mwh::shown_in(root, cn::COOP_PANEL); }, 5000));
    ASSERT_TRUE(app.coop.coop_mode_active);
    // The switch covers the screen while it redraws; the player waits for the cover to go.
    ASSERT_TRUE(pump_until(
        [&] {
            QWidget* cover = root.findChild<QWidget*>(mwh::qname(cn::LAYER_TRANSITION_COVER));
            return cover == nullptr || !cover->isVisible();
        },
        5000));
}

// The panel's role menu opened with the mouse and the row reading `label` clicked.
inline void choose_role(QMainWindow& root, const QString& label) {
    auto* menu = dynamic_cast<quelvar::ui::Dropdown*>(mwh::find_in<QWidget>(root, cn::COOP_ROLE_MENU));
    ASSERT_NE(menu, nullptr);
    mwh::click_control_in(root, cn::COOP_ROLE_MENU);
    quelvar::ui::DropdownPopup* list = menu->list_popup();
    ASSERT_TRUE(list && pump_until([&] { return list->isVisible(); }, 3000)) << "the role list did not open";
    QPushButton* row = nullptr;
    for (QPushButton* candidate : list->rows()) {
        if (candidate->text() == label) row = candidate;
    }
    ASSERT_NE(row, nullptr) << menu->values().join(", ").toStdString();
    QTest::mouseClick(row, Qt::LeftButton);
    pump_events(50);
}

// The copy button; the code it put on the clipboard.
inline ordered_json copy(QMainWindow& root) {
    QApplication::clipboard()->clear();
    mwh::click_control_in(root, cn::COOP_SYNC_BUTTON);
    pump_events(20);
    return clipboard_code();
}

// The clipboard pasted into the code entry by the paste keys, then Apply.
inline void paste_and_apply(QMainWindow& root) {
    auto* entry = mwh::find_in<QLineEdit>(root, cn::COOP_CODE_ENTRY);
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    QTest::keySequence(entry, QKeySequence(QKeySequence::Paste));
    mwh::click_control_in(root, cn::COOP_APPLY_BUTTON);
    pump_events(20);
}

// Spin, and its reveal to the end.
inline void spin(quelvar::app::QuelvarApp& app, QMainWindow& root) {
    ASSERT_TRUE(pump_until([&] { return mwh::enabled_in(root, cn::ROLL_BUTTON); }, 5000)) << "Spin is not enabled";
    const int before = app.tournament.remaining_spins;
    mwh::click_control_in(root, cn::ROLL_BUTTON);
    ASSERT_TRUE(pump_until([&] { return !app.tournament.spin_animation_active; }, 20000));
    pump_events(20);
    ASSERT_EQ(app.tournament.remaining_spins, before - 1);
}

// The organizer's three spins of a stage; the last one puts the stage code on the clipboard.
inline void spin_three_times(quelvar::app::QuelvarApp& app, QMainWindow& root) {
    QApplication::clipboard()->clear();
    for (int spin_index = 0; spin_index < 3; ++spin_index) {
        SCOPED_TRACE("spin " + std::to_string(spin_index + 1));
        ASSERT_NO_FATAL_FAILURE(spin(app, root));
        // Only the last spin sends the stage.
        if (spin_index < 2) {
            EXPECT_EQ(clipboard_code().value("bundle_type", ""), "");
        }
    }
}

// The caption of Spin as the window shows it.
inline std::string roll_caption(QMainWindow& root) {
    auto* roll = mwh::find_in<QPushButton>(root, cn::ROLL_BUTTON);
    return roll ? roll->text().toStdString() : std::string("<no Spin button>");
}

inline void next_stage(QMainWindow& root) {
    ASSERT_TRUE(pump_until([&] { return mwh::enabled_in(root, cn::NEXT_STAGE_BUTTON); }, 5000))
        << "Next stage is not enabled";
    mwh::click_control_in(root, cn::NEXT_STAGE_BUTTON);
    pump_events(20);
}

// A click on the control once the player can reach it: the box of a finished tournament and the
// cover it leaves while it is on its way go first.
inline void press_when_reachable(QMainWindow& root, std::string_view name) {
    ASSERT_TRUE(pump_until(
        [&] {
            QWidget* widget = mwh::find_in<QWidget>(root, name);
            if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
            QWidget* hit = root.childAt(widget->mapTo(&root, widget->rect().center()));
            return hit == widget || widget->isAncestorOf(hit);
        },
        5000))
        << name << " cannot be reached";
    mwh::click_control_in(root, name);
    pump_events(20);
}

}  // namespace coop_clicks
