/*
 * Compares and sets the text colour through the widget's palette, writing only on a difference and
 * reporting that write to the shared count.
 */
#include "ui/foundation/text_colour.h"

#include <QPalette>
#include <QWidget>

#include "ui/foundation/set_if_changed.h"

namespace quelvar::ui {
namespace {

// The roles a sheet's "color" sets, each in every colour group: a disabled widget keeps it too.
constexpr QPalette::ColorRole TEXT_ROLES[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};

bool has_text_colour(const QWidget& widget, const QColor& colour) {
    const QPalette& palette = widget.palette();
    // One differing role or group is enough to call for a write.
    for (const QPalette::ColorRole role : TEXT_ROLES)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (palette.color(group, role) != colour) return false;
    return true;
}

}  // namespace

void set_text_colour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    // setColor without a group sets the role in all colour groups, which is what has_text_colour
    // checks; otherwise every refresh would write again.
    for (const QPalette::ColorRole role : TEXT_ROLES) palette.setColor(role, colour);
    widget.setPalette(palette);
}

bool set_text_colour_if_changed(QWidget* widget, const QColor& colour) {
    if (!widget || has_text_colour(*widget, colour)) return false;
    set_text_colour(*widget, colour);
    return count_widget_set();
}

}  // namespace quelvar::ui
