#pragma once
// A widget's text in one colour in every state, as a style sheet's "color" gives it, through its
// palette instead. Qt styles each widget that carries a sheet of its own (and all its children)
// through a much slower path on every polish, size hint and paint; a start builds dozens of such
// labels.
#include <QColor>

class QWidget;

namespace quelvar::ui {

void set_text_colour(QWidget& widget, const QColor& colour);
// Only when the widget's text has another colour; counted with the other compare-first writes.
bool set_text_colour_if_changed(QWidget* widget, const QColor& colour);

}  // namespace quelvar::ui
