#pragma once
// The content column of the main window: every mode screen is a full-size child of it, built
// once and only raised and lowered afterwards (never hidden, reparented or rebuilt), with the
// placeholder page for a mode that has no screen, an optional bar across its top (the mode
// tab bar) and the transition cover over all of it. Which screen belongs on top, and when the
// cover comes and goes, is the caller's business. Main thread only.
#include <map>
#include <string>
#include <string_view>

#include <QFrame>
#include <QPointer>

#include "ui/main_window/covers.h"

class QLabel;

namespace quelvar::ui::main_window {

// The page shown where a mode's screen is not available: one centred line of text.
class PlaceholderPage : public QFrame {
public:
    explicit PlaceholderPage(QWidget* parent = nullptr);

    void set_text(const std::string& text);
    // Room kept free at the top for a bar shown over the page.
    void set_top_inset(int inset);
    QLabel* label() const { return label_; }

private:
    QLabel* label_ = nullptr;
};

class ContentColumn : public QFrame {
public:
    explicit ContentColumn(QWidget* parent = nullptr);

    // Makes `screen` a full-size child under `id` and lowers it beneath its siblings. An id
    // already in use keeps its first screen; a null screen is ignored.
    void add_screen(const std::string& id, QWidget* screen);
    QWidget* screen(std::string_view id) const;  // null for an unknown id
    // Lift a screen above every sibling (the cover and the bar too: lift them again after),
    // or lower it beneath them all. Unknown ids are ignored.
    void raise(std::string_view id);
    void lower(std::string_view id);
    using QFrame::lower;
    using QFrame::raise;
    // Whether the screen is the one the player sees, covers aside: raised since it was last
    // lowered, and no other screen nor the placeholder page above it.
    bool is_raised(std::string_view id) const;

    PlaceholderPage* placeholder() const { return placeholder_; }
    void show_placeholder();  // full size, on top of the screens
    void hide_placeholder();
    bool placeholder_shown() const;

    // The bar lies across the top at its own height; screens under it leave that room free.
    void set_top_bar(QWidget* bar);
    QWidget* top_bar() const { return top_bar_.data(); }
    void show_top_bar();  // placed when it is not, then lifted
    void hide_top_bar();
    bool top_bar_shown() const;

    // The transition cover, made on first use (or again when it was destroyed): over the whole
    // column and on top. Lifting it again puts it back above a screen or bar raised after it.
    TransitionCover* show_cover();
    void raise_cover();
    void hide_cover();
    bool cover_shown() const;
    TransitionCover* cover() const { return cover_.data(); }

    // Lays out and paints the screen under the cover now, so that it is ready when the cover
    // goes: pending layout requests, the screen's layouts, a repaint of the screen and the
    // cover, the screen and then the cover lifted before and after. Nothing else waiting in
    // the event queue runs meanwhile: a click, a key or a timer queued before or during it is
    // delivered afterwards, so no handler can start another switch in the middle of this one.
    // A call made while one runs returns at once.
    void redraw_under_cover(std::string_view screen_id = {});
    bool redrawing() const { return redrawing_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_top_bar();
    void place_placeholder();

    std::map<std::string, QPointer<QWidget>, std::less<>> screens_;
    std::map<std::string, bool, std::less<>> lowered_;
    PlaceholderPage* placeholder_ = nullptr;
    QPointer<QWidget> top_bar_;
    QPointer<TransitionCover> cover_;
    bool redrawing_ = false;
};

}  // namespace quelvar::ui::main_window
