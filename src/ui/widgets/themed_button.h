#pragma once
// The program's push button and switch, and the look of the small dialogs' buttons. Both click (play_button_click_sound) when the user
// activates them with the mouse; keyboard activation and clicks made by code stay silent.
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>

namespace quelvar::ui {

// Plays the click for a primary-button release over the pressed button: the moment Qt
// activates it, the sound first, like the press feedback it stands for.
void click_on_mouse_activation(const QAbstractButton& button, const QMouseEvent& event, bool suppressed, bool hit);

template <typename Base>
class ClickSounding : public Base {
public:
    using Base::Base;

    // For the rare button that must stay quiet.
    void set_suppress_click_sound(bool suppress) { suppress_click_sound_ = suppress; }
    bool suppress_click_sound() const { return suppress_click_sound_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        click_on_mouse_activation(*this, *event, suppress_click_sound_, this->hitButton(event->position().toPoint()));
        Base::mouseReleaseEvent(event);
    }

private:
    bool suppress_click_sound_ = false;
};

using ThemedButton = ClickSounding<QPushButton>;
using ThemedSwitch = ClickSounding<QCheckBox>;

// The buttons of the small dialogs: blue with bold text (primary) or grey with regular text,
// 28 pixels high and at least `min_width` wide (both scaled here); Return stays the dialog's.
QPushButton* make_dialog_button(QWidget* parent, const QString& text, bool primary, int min_width);
// Makes an existing button blue and bold, or grey and regular.
void style_dialog_button(QPushButton* button, bool primary);

}  // namespace quelvar::ui
