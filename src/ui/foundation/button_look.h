#pragma once
// The look of a flat push button the screens recolour on every refresh: its caption, whether it
// can be pressed, and its fill, hover and text colours. A disabled button shows the colours it
// is given, because each screen states its disabled look itself. Main thread only.
#include <string>
#include <string_view>

#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace quelvar::ui {

// Colours are theme tokens, "transparent", or colour names ("white", "black").
struct ButtonLook {
    std::string text;
    bool enabled = true;
    std::string fill;
    std::string hover;
    std::string text_color;
    bool operator==(const ButtonLook&) const = default;
};

// A colour of a look as a style sheet writes it.
QString look_colour_css(std::string_view colour);

// The button's sheet: the look's colours, the corner radius and a margin either side (both
// already scaled); extra rules, when given, are appended (a font weight, a border).
QString button_look_sheet(const ButtonLook& look, int radius_px, int margin_x_px = 0, const QString& extra = {});

// Brings the button in line with `look`; the sheet is rebuilt only when a colour differs from
// `before`. Answers whether anything was written.
bool apply_button_look(QAbstractButton* button, const ButtonLook& look, const ButtonLook& before, int radius_px,
                       int margin_x_px = 0, const QString& extra = {});

// A dialog's flat button: at least `min_width` (unscaled) wide, one control row high, in `fill`
// with `hover` under the pointer and the theme's text colour; greyed while it cannot be pressed.
QPushButton* make_dialog_button(QWidget* parent, const char* name, std::string_view fill, std::string_view hover,
                                int min_width);

}  // namespace quelvar::ui
