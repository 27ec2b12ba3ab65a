/*
 * Prepares, measures and places dialogs, and draws the refresh glyph. center_dialog_over_root
 * hides the dialog, has place_over_root measure it and compute its box through
 * centred_dialog_geometry, and shows it only once that box is set. The glyph is painted oversized
 * by render_refresh_glyph and then shrunk by build_refresh_glyph_image; a null image from the
 * first becomes a null pixmap from the second.
 */
#include "ui/foundation/dialog_utils.h"

#include <algorithm>
#include <cmath>

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {

void make_modal_dialog(QDialog& dialog, const char* name) {
    dialog.setObjectName(name);
    dialog.setModal(true);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setAutoFillBackground(true);
    // The selector carries the object name, so the background does not spread to other dialogs
    // opened as children of this one.
    dialog.setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(name, qs(theme::BG)));
}

QRect centred_dialog_geometry(QSize requested, const QRect& root, int min_width) {
    const int width = std::max(requested.width(), min_width);
    const int height = requested.height();
    // With a root at x 100 and 800 wide, a 440 wide dialog lands at 100 + 180 = 280. One 1000 wide
    // would get -100, which is raised to 0, so it starts at the root's own left edge, 100.
    const int x = root.x() + std::max((root.width() - width) / 2, 0);
    const int y = root.y() + std::max((root.height() - height) / 2, 0);
    return {x, y, width, height};
}

bool place_over_root(QWidget* dialog, QWidget* root, int min_width) {
    if (!dialog || !root) return false;
    // Measure the built content while hidden: pending layout first, then the size it asks for.
    dialog->ensurePolished();
    if (QLayout* layout = dialog->layout()) layout->activate();
    QSize requested = dialog->sizeHint();
    // A widget without a layout may have no valid size hint; its current size stands in.
    if (!requested.isValid()) requested = dialog->size();
    requested = requested.expandedTo(dialog->minimumSize()).boundedTo(dialog->maximumSize());

    // A top-level window is positioned in screen coordinates, so the root's corner has to be
    // mapped there first.
    const QRect root_client(root->mapToGlobal(QPoint(0, 0)), root->size());
    dialog->setGeometry(centred_dialog_geometry(requested, root_client, min_width));
    return true;
}

void center_dialog_over_root(QWidget* dialog, QWidget* root, QWidget* focus_widget, int min_width) {
    if (!dialog) return;
    dialog->hide();
    // Without a root the dialog has already been hidden and stays so, and the focus is left alone.
    if (!place_over_root(dialog, root, min_width)) return;
    dialog->show();
    if (focus_widget) focus_widget->setFocus(Qt::OtherFocusReason);
}

void lay_out_now(QWidget& window) {
    window.ensurePolished();
    // A hidden window's layouts wait for it to be shown; each is run here instead. Parents come
    // before their children in the list, so each layout works in the box its parent just gave.
    const auto run = [](QWidget& widget) {
        if (QLayout* layout = widget.layout()) {
            // activate does nothing on a layout that counts as up to date, so it is marked stale
            // first.
            layout->invalidate();
            layout->activate();
        }
    };
    run(window);
    for (QWidget* child : window.findChildren<QWidget*>()) run(*child);
}

void style_read_only_text(QTextEdit* box, std::string_view background) {
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The viewport is the widget under the pointer, so a cursor set on the box itself would not
    // replace the text beam.
    box->viewport()->setCursor(Qt::ArrowCursor);
    box->document()->setDocumentMargin(0);
    box->setStyleSheet(QStringLiteral("QTextEdit { background-color: %1; color: %2; border: none;"
                                      " selection-background-color: %3; selection-color: %2; }")
                           .arg(qs(background), qs(theme::TEXT), qs(theme::PANEL_ALT)));
}

QImage render_refresh_glyph(int render_px) {
    if (render_px <= 0) return {};
    QImage canvas(render_px, render_px, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);

    const int font_px = static_cast<int>(std::lround(render_px * 0.92));
    QPainterPath glyph;
    // The size is passed negative, as pixels, and is at least 1 in magnitude because a font size
    // of 0 is unusable.
    glyph.addText(0, 0, to_qfont({theme::font_family(), -std::max(1, font_px), false}), QString(QChar(0x27F3)));
    const QRectF ink = glyph.boundingRect();
    if (ink.isEmpty()) return {};

    // Subtracting the ink's own offset centres what is seen: on a side of 72, ink 40 wide starting
    // at 5 moves by 16 - 5 = 11 and spans 16 to 56.
    const double x = (render_px - ink.width()) / 2.0 - ink.left();
    const double y = (render_px - ink.height()) / 2.0 - ink.top();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glyph.translated(x, y), theme_color(theme::TEXT));
    return canvas;
}

QPixmap build_refresh_glyph_image(int size_px) {
    if (size_px <= 0) return {};
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int device_px = std::max(1, static_cast<int>(std::lround(theme::scale(size_px) * ratio)));
    // Four times the device size gives the smooth downscale detail to average. If scaling leaves
    // 18 unchanged, a ratio of 1.5 gives 27 device pixels, drawn at 108.
    const QImage big = render_refresh_glyph(device_px * 4);
    if (big.isNull()) return {};
    QPixmap pixmap =
        QPixmap::fromImage(big.scaled(device_px, device_px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Without this the 27 pixel pixmap would be laid out as 27 logical pixels instead of 18.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace quelvar::ui
