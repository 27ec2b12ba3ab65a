#pragma once
// The menu's flat button, painted by itself: the look flat_button_sheet gives a push button (a
// rounded fill, a hover fill, a text colour and the disabled text colour), pixel for pixel, without
// a style sheet of its own. A sheet puts its button through Qt's slow sheet path on every polish,
// size hint and paint, and every change of look re-polishes it; two of the menu's buttons change
// their looks with every switch of mode.
#include <string_view>

#include <QColor>

#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::main_window {

struct FlatLook {
    QColor fill;
    QColor hover;
    QColor text;
    QColor disabled_text;
    bool operator==(const FlatLook&) const = default;
};

// The look of theme tokens, as flat_button_sheet takes them.
FlatLook flat_look(std::string_view fill, std::string_view hover, std::string_view text,
                   std::string_view disabled_text = theme::DISABLED_TEXT);

class FlatButton : public ThemedButton {
public:
    // `padding_x` (already scaled) either side of the text, as the sheet's padding; `radius` (scaled)
    // the corners', the panels' unless told.
    FlatButton(const FlatLook& look, int padding_x, QWidget* parent = nullptr, int radius = -1);

    const FlatLook& look() const { return look_; }
    // Only a different look is taken (and counted with the other compare-first writes).
    bool set_look(const FlatLook& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlatLook look_;
    int padding_x_;
    int radius_;
};

}  // namespace quelvar::ui::main_window
