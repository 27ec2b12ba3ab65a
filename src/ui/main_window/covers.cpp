/*
 * Lays solid frames over a parent widget and keeps them at its size. The base class listens to its
 * parent through an event filter, so a cover follows a resize even while hidden, and showing one
 * measures the parent again before lifting it. LayerCover is not a widget itself: it drives a
 * frame owned by its screen through a guarded pointer, which turns null when that frame is
 * destroyed.
 */
#include "ui/main_window/covers.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/main_window/object_names.h"

namespace quelvar::ui::main_window {

ParentCover::ParentCover(QWidget* parent, std::string_view fill_token) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    fill_background(*this, fill_token);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void ParentCover::cover_up() {
    if (QWidget* parent = parentWidget()) setGeometry(parent->rect());
    show();
    raise();
}

bool ParentCover::eventFilter(QObject* watched, QEvent* event) {
    // The parent's rect already holds the new size when its Resize arrives. The event is passed
    // on, so the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QFrame::eventFilter(watched, event);
}

TransitionCover::TransitionCover(QWidget* content_column) : ParentCover(content_column, theme::BG) {
    setObjectName(qs(names::TRANSITION_COVER));
    // Hidden explicitly: showing the parent would otherwise show this child with it.
    hide();
}

StartupCover::StartupCover(QWidget* window, const std::string& loading_text) : ParentCover(window, theme::BG) {
    setObjectName(qs(names::STARTUP_COVER));
    if (!loading_text.empty()) {
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(QString::fromStdString(loading_text), this);
        label_->setObjectName(qs(names::STARTUP_COVER_LABEL));
        label_->setAlignment(Qt::AlignCenter);
        label_->setFont(to_qfont(theme::font_lg()));
        // Coloured through its palette, not a style sheet: the first sheet in the program sets up
        // the sheets' style, which the window's first paint does not otherwise need.
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, token_colour(theme::SUBTLE_TEXT));
        label_->setPalette(palette);
        layout->addWidget(label_);
    }
    hide();
}

void StartupCover::take_down() {
    hide();
    // Deferred, so a handler of the cover still running on the stack does not lose its object.
    deleteLater();
}

// Keeps a reference, so `screen` must outlive every call to show().
LayerCover::LayerCover(QWidget& screen, std::string_view object_name) : screen_(screen), object_name_(qs(object_name)) {}

QWidget* LayerCover::show(std::string_view colour) {
    // Chosen afresh at each show: after show("red"), a plain show() goes back to the window
    // colour.
    const std::string_view fill = colour.empty() ? theme::BG : colour;
    if (!cover_) {
        cover_ = new ParentCover(&screen_, fill);
        cover_->setObjectName(object_name_);
    } else {
        fill_background(*cover_, fill);
    }
    cover_->cover_up();
    return cover_.data();
}

void LayerCover::hide() {
    if (cover_) cover_->hide();
}

void LayerCover::keep_on_top() {
    // A hidden cover is left alone here; only show() brings it back.
    if (cover_ && cover_->covering()) cover_->raise();
}

}  // namespace quelvar::ui::main_window
