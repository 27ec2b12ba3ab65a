#pragma once
// Shared steps of dialogs: placing a freshly built dialog over the main window and showing
// it in one go, laying out a window before it is shown, and the refresh glyph drawn centred
// on its ink.
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <string_view>

class QDialog;
class QTextEdit;
class QWidget;

namespace quelvar::ui {

// Makes `dialog` a modal window of the program, named `name`, on the theme's background; its
// owner deletes it (closing only hides it).
void make_modal_dialog(QDialog& dialog, const char* name);

// Where a dialog of `requested` size goes over the main window's client area `root`: at least
// `min_width` wide (the height stays as requested), centred, its top-left corner never left of
// or above the main window's (the halves round down). Nothing keeps it on the screen.
QRect centred_dialog_geometry(QSize requested, const QRect& root, int min_width = 0);

// Lays out the hidden `dialog` (a top-level window) and gives it the size it asks for (at least
// `min_width`), centred over `root`'s client area; it stays hidden. False without a main window.
bool place_over_root(QWidget* dialog, QWidget* root, int min_width = 0);

// Hides `dialog` (a top-level window), lays it out, sizes and centres it over `root` and shows
// it, then gives `focus_widget` the focus. Call it once, as the last step of building the
// dialog. Null pointers (a window already gone) are fine: without a main window the dialog
// stays hidden. `min_width` is in logical pixels, already scaled.
void center_dialog_over_root(QWidget* dialog, QWidget* root, QWidget* focus_widget = nullptr, int min_width = 0);

// Lays out `window` and every widget in it at the window's current size, as showing it would,
// so that a window that was never shown can be measured where its widgets will be.
void lay_out_now(QWidget& window);

// Makes `box` the read-only text panel of a dialog: no frame, no scroll bars (its owner sizes
// it to the text), word wrap that breaks an overlong word, mouse selection in the theme's
// selection colours, an arrow pointer and no document margin, on a `background` colour token.
void style_read_only_text(QTextEdit* box, std::string_view background);

// The refresh glyph (U+27F3) in the theme's text colour, drawn at four times its device size
// on a transparent square and centred on its measured ink, so it sits in the middle of a button
// whatever the font's metrics. `render_px` is the side of that square.
QImage render_refresh_glyph(int render_px);
// The glyph as a `size_px` (logical, scaled here) square pixmap at the device pixel ratio; a
// null pixmap when it cannot be drawn, and the caller shows the text glyph instead.
QPixmap build_refresh_glyph_image(int size_px = 18);

}  // namespace quelvar::ui
