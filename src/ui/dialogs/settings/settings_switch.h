#pragma once
// The settings dialog's switch: a rounded track with a knob, the caption to its right. The track
// takes the on-colour it is given while checked; disabled it keeps that look under the
// toolkit's dimming. Clicks sound as every themed button's do.
#include <QColor>

#include "ui/widgets/themed_button.h"

namespace quelvar::ui::settings_dialog {

class SettingsSwitch : public ThemedSwitch {
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    void set_on_colour(const QColor& colour);
    QColor on_colour() const { return on_colour_; }
    void set_text_colour(const QColor& colour);
    QColor text_colour() const { return text_colour_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor on_colour_;
    QColor text_colour_;
};

}  // namespace quelvar::ui::settings_dialog
