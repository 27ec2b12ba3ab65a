#pragma once
// The window's own surfaces (the root, its central widget, the covers) fill themselves with a
// theme colour rather than leave the platform's default showing through.
#include <string_view>

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace quelvar::app::main_window {

inline void paint_background(QWidget& widget, std::string_view token) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window,
                     QColor(QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size()))));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace quelvar::app::main_window
