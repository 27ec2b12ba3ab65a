#pragma once
// The arrow of our option menus, drawn in the text colour at the interface's scale (a style
// sheet's own arrow does not scale). It sits over the menu's right end and lets clicks through.
#include <QWidget>

namespace quelvar::ui {

class DropdownArrow : public QWidget {
public:
    // Made a child of `selector`; it follows the selector's size.
    explicit DropdownArrow(QWidget* selector);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
};

}  // namespace quelvar::ui
