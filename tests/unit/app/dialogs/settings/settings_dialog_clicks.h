#pragma once
// The player's hands on the open settings dialog: a part by its object name, a click on it, a pick
// in one of its menus by the row's text, through the menu's own drop-down.
#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>

#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"

namespace quelvar::testing::settings_dialog_clicks {

template <class T = QWidget>
T* part(QWidget* dialog, const char* name) {
    T* found = dialog ? dialog->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    EXPECT_TRUE(found) << name;
    return found;
}

inline void press(QWidget* dialog, const char* name) {
    if (QWidget* widget = part(dialog, name))
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    quelvar::testing::app::pump_events(10);
}

inline void pick(QWidget* dialog, const char* menu_name, const QString& text) {
    auto* menu = part<quelvar::ui::Dropdown>(dialog, menu_name);
    if (!menu) return;
    const int index = menu->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " in " << menu_name;
    menu->showPopup();
    quelvar::ui::DropdownPopup* popup = menu->list_popup();
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return popup->isVisible() && popup->rows_built(); }));
    QTest::mouseClick(popup->rows().at(static_cast<std::size_t>(index)), Qt::LeftButton);
    quelvar::testing::app::pump_events(10);
}

}  // namespace quelvar::testing::settings_dialog_clicks
