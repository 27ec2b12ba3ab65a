#pragma once
// The program's option menu: a QComboBox whose list opens as our themed scrollable popup
// (ui/dropdown_popup.h) instead of the platform's menu. Screens fill and refresh it like any
// combo box; choosing a row sets the current item and then emits activated/textActivated,
// the menu's command, once. Main thread only.
#include <map>
#include <optional>

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace quelvar::ui {

class DropdownPopup;

class Dropdown : public QComboBox {
public:
    explicit Dropdown(QWidget* parent = nullptr);
    ~Dropdown() override;

    void showPopup() override;
    void hidePopup() override;

    // The item texts, in order.
    QStringList values() const;
    // Built on first need: most menus are never opened in a session.
    DropdownPopup* list_popup() const;

    // A hover tooltip on each row whose text is a key of the map. Rows built later (first
    // opening, new values) get theirs too; calling again replaces the map.
    void set_row_tooltips(std::map<QString, QString> tooltip_by_label);

private:
    void on_items_changed();
    void push_values();
    void choose(int index);

    mutable DropdownPopup* popup_ = nullptr;
    // What a list built later starts from.
    std::optional<std::map<QString, QString>> row_tooltips_;
    mutable bool values_changed_ = true;
};

}  // namespace quelvar::ui
