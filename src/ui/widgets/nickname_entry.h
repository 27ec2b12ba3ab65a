#pragma once
// The one-line entry in which the player types a nickname. Whatever reaches it -- typing, a
// paste, a text set by code -- it keeps a valid nickname at once: line breaks become blanks and
// the text is cut to its first 30 characters (code points, so an emoji or a Cyrillic letter
// counts as one). A paste replaces the selection under every keyboard layout, and an empty
// clipboard changes nothing. Main thread only.
#include <functional>

#include <QLineEdit>
#include <QString>

namespace quelvar::ui {

class NicknameEntry : public QLineEdit {
public:
    // `initial` is shown as given; only what changes afterwards is normalised.
    explicit NicknameEntry(const QString& initial = {}, QWidget* parent = nullptr);

    // Told the normalised text after every change the player makes (not after setText).
    void set_on_edited(std::function<void(const QString& text)> callback) { on_edited_ = std::move(callback); }

    // The clipboard's text in place of the selection, or at the cursor; nothing when the
    // clipboard holds no text or the entry is read-only.
    void paste_replacing_selection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void normalize();

    std::function<void(const QString& text)> on_edited_;
};

}  // namespace quelvar::ui
