#pragma once
// The plain covers the main window lays over itself: the transition cover over the content
// column while a mode's screen is prepared under it, and the start-up cover over the whole
// window while the window is built; and the one a mode's screen lays over itself while its
// layer changes. Each is a solid frame that keeps the size of its parent. When they go and
// come back is the caller's business; these only show, lift and take down. Main thread only.
#include <string>
#include <string_view>

#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;

namespace quelvar::ui::main_window {

// A solid frame over the whole of its parent, following the parent's size.
class ParentCover : public QFrame {
public:
    ParentCover(QWidget* parent, std::string_view fill_token);

    // Over the whole parent, shown and on top of its siblings.
    void cover_up();
    bool covering() const { return !isHidden(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The cover of a mode switch: no children; created once, then only shown, lifted and hidden.
class TransitionCover : public ParentCover {
public:
    explicit TransitionCover(QWidget* content_column);
};

// The cover of the start-up, with the loading text in the middle. An empty text gives a blank
// cover: the text is decided once, when the cover is made.
class StartupCover : public ParentCover {
public:
    StartupCover(QWidget* window, const std::string& loading_text);

    QLabel* label() const { return label_; }  // null on a blank cover
    // Hidden at once and destroyed when control returns to the event loop.
    void take_down();

private:
    QLabel* label_ = nullptr;
};

// A screen's layer cover, over the whole screen and on top of everything: made on the first
// show (again when it was destroyed), painted `colour` (a theme token or colour name; empty:
// the window colour) and lifted at every show, kept for the next show when hidden.
class LayerCover {
public:
    LayerCover(QWidget& screen, std::string_view object_name);

    QWidget* show(std::string_view colour = {});
    // Nothing when there is none.
    void hide();
    QWidget* widget() const { return cover_.data(); }
    // Lifts it over what was raised since, while it is up.
    void keep_on_top();

private:
    QWidget& screen_;
    QString object_name_;
    QPointer<ParentCover> cover_;
};

}  // namespace quelvar::ui::main_window
