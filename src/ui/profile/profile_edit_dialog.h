#pragma once
// The profile editor's window: the nickname entry, which keeps its text a valid nickname while
// the player types, the grid of avatar options, and Save and Cancel. It shows what it is given
// and reports the player's choices; what they mean (refusing an option, storing the profile)
// is the application's. Enter and Escape mean nothing here. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QDialog>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace quelvar::ui::profile {

// The option that stands for the YouTube channel's icon.
inline constexpr std::string_view YOUTUBE_ICON_OPTION_ID = "__youtube_icon__";
inline constexpr int OPTION_COLUMNS = 4;
// Unscaled logical pixels: an option button and the picture on it.
inline constexpr int OPTION_BUTTON_SIZE = 82;
inline constexpr int OPTION_IMAGE_SIZE = 72;
// Placement, in device pixels as the window system reports them (never scaled).
inline constexpr int DIALOG_MIN_WIDTH = 400;
inline constexpr int DIALOG_BOTTOM_MARGIN = 16;
inline constexpr int PLACEMENT_DELAY_MS = 200;

struct ProfileEditTexts {
    QString title;
    QString nickname_label;
    QString avatar_label;
    QString save;
    QString cancel;
};

class ProfileEditDialog : public QDialog {
public:
    // Built hidden; place_over shows it.
    ProfileEditDialog(QWidget* parent, const ProfileEditTexts& texts, const QString& nickname);

    // One option button in the next cell of the grid (four columns, filled row by row).
    QAbstractButton* add_option(const std::string& id, const QPixmap& image);
    // The selected option in the accent colours, every other one plain; an id that matches no
    // option leaves none highlighted.
    void highlight(std::string_view selected_id);
    bool is_highlighted(std::string_view id) const;

    // The player's requests: an option clicked, Save, and Cancel or the window's close button.
    void set_on_option(std::function<void(const std::string&)> callback) { on_option_ = std::move(callback); }
    void set_on_save(std::function<void()> callback) { on_save_ = std::move(callback); }
    void set_on_close(std::function<void()> callback) { on_close_ = std::move(callback); }

    // Sizes the window to its content (at least DIALOG_MIN_WIDTH wide, down to just below the
    // Save button), centres it over `root` without letting it start left of or above it, shows
    // it and puts the focus in the nickname entry.
    void place_over(QWidget* root);
    // The same, PLACEMENT_DELAY_MS from now.
    void schedule_placement(QWidget* root);

    QString nickname_text() const;
    QLineEdit* nickname_entry() const { return nickname_entry_; }
    QFrame* container() const { return container_; }
    QFrame* actions() const { return actions_; }
    QGridLayout* avatars_grid() const { return grid_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* container_ = nullptr;
    QLineEdit* nickname_entry_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QFrame* actions_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    std::map<std::string, QAbstractButton*, std::less<>> options_;
    int option_count_ = 0;
    std::function<void(const std::string&)> on_option_;
    std::function<void()> on_save_;
    std::function<void()> on_close_;
};

}  // namespace quelvar::ui::profile
