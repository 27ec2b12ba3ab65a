#pragma once
// What the small information windows share (the difficulty presets, the knockout rules, the
// custom content list): built whole while hidden, sized to their content and centred over the
// main window, only then shown and modal; not resizable; closed by their Close button, Escape
// or the close box, each of which ends the window once and tells its owner. The opener keeps
// one window of a kind and makes sure a window that could not be opened leaves nothing modal
// or on screen behind it. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace quelvar::ui::info {

// The text of a translation key; an empty translator or an empty answer shows the key.
using Translate = std::function<std::string(const std::string& key)>;

class InfoDialog : public QDialog {
public:
    // True once the window has closed; it is deleted soon after.
    bool closed() const { return closed_; }

    // Sizes the hidden window to its content (fixed: the user cannot resize it) and centres it
    // over the main window, never left of or above its top-left corner.
    void place();

    // Closes for good: the window goes (and with it the modality), `on_closed` runs once.
    void close_dialog();
    // Escape.
    void reject() override;

protected:
    InfoDialog(QWidget* root, std::function<void()> on_closed);

    // After a re-text: the size follows the content again, the position stays.
    void refit();
    // The grey Close button both kinds put under their content; it closes the window.
    QPushButton* make_close_button();
    // `tr`'s text for `key`, or the key itself.
    QString translated(const Translate& tr, const std::string& key) const;

    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> root_;
    std::function<void()> on_closed_;
    bool closed_ = false;
};

// Test seam of the opener: called with "built", "placed" and "shown" after each step of an
// opening; a throw stands for that step failing.
using OpenStepHook = std::function<void(std::string_view step)>;

// The shared opening: the open window of the kind is given the focus and returned when there
// is one; otherwise `build` makes a new one (hidden), which is placed and shown modally. When
// any step fails, the new window is destroyed, so nothing stays modal or on screen, the log
// reads "Failed to open <what>: <error>" and the answer is null.
InfoDialog* open_info_dialog(InfoDialog* open_dialog, std::string_view what,
                             const std::function<std::unique_ptr<InfoDialog>()>& build, const OpenStepHook& hook);

template <class Dialog>
Dialog* open_info_dialog(QPointer<Dialog>& open_dialog, std::string_view what,
                         const std::function<std::unique_ptr<Dialog>()>& build, const OpenStepHook& hook) {
    InfoDialog* shown = open_info_dialog(
        open_dialog.data(), what, [&build]() -> std::unique_ptr<InfoDialog> { return build(); }, hook);
    open_dialog = static_cast<Dialog*>(shown);
    return open_dialog.data();
}

}  // namespace quelvar::ui::info
