#pragma once
// The program's push button and switch. Both click (play_button_click_sound) when the user
// activates them with the mouse; keyboard activation and clicks made by code stay silent.
#include <QCheckBox>
#include <QPushButton>

class QMouseEvent;

namespace quelvar::ui {

class ThemedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // For the rare button that must stay quiet.
    void set_suppress_click_sound(bool suppress) { suppress_click_sound_ = suppress; }
    bool suppress_click_sound() const { return suppress_click_sound_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool suppress_click_sound_ = false;
};

class ThemedSwitch : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    void set_suppress_click_sound(bool suppress) { suppress_click_sound_ = suppress; }
    bool suppress_click_sound() const { return suppress_click_sound_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool suppress_click_sound_ = false;
};

}  // namespace quelvar::ui
