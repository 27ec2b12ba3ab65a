#pragma once
// The menu column of the main window, top to bottom: the title, the version block, the
// profile panel (the application's ProfileBlock, handed in), the five mode buttons, the
// settings button, the difficulty row (caption; the selector with the small information
// button beside it) and, in a build with the developer tools, the content sync button at the
// bottom. It shows the small records it is given and reports clicks through callbacks; the
// setters compare first and touch a widget only when something differs. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QFrame>

#include "config/constants.h"
#include "ui/foundation/theme.h"

class QLabel;
class QPushButton;
class QVBoxLayout;


namespace quelvar::ui {
class Dropdown;
}
namespace quelvar::ui::main_window {
class FlatButton;
}
namespace quelvar::ui::profile {
class ProfileBlock;
}

namespace quelvar::ui::main_window {

class StatusBlock;

// The mode buttons, in menu order; the competition has none.
inline constexpr const auto& MENU_MODE_IDS = config::MAIN_MENU_MODE_IDS;
// The title is the product's name in every language.
inline constexpr std::string_view APP_TITLE_TEXT = "QUELVAR";
// The information button's letter: U+0456, the Cyrillic small letter i (not the Latin one).
inline constexpr std::string_view DIFFICULTY_INFO_TEXT = "\u0456";
// Unscaled logical pixels.
inline constexpr int MENU_BUTTON_WIDTH = 208;
inline constexpr int MENU_BUTTON_HEIGHT = 28;
inline constexpr int INFO_BUTTON_SIDE = 28;

// One mode button: its caption and colours (theme tokens) and whether it can be pressed.
struct MenuButtonLook {
    std::string text;
    std::string fg_token = std::string(theme::BTN_GRAY);
    std::string hover_token = std::string(theme::BTN_GRAY_HOVER);
    std::string text_token = std::string(theme::TEXT);
    std::string disabled_text_token = std::string(theme::DISABLED_TEXT);  // the caption while disabled
    bool enabled = true;
    bool operator==(const MenuButtonLook&) const = default;
};

// The settings and sync buttons.
struct ActionButtonView {
    std::string text;
    bool enabled = true;
    bool operator==(const ActionButtonView&) const = default;
};

// The difficulty row: the caption, the selector's labels in order, the row shown (-1: none)
// and whether the selector can be used.
struct DifficultyView {
    std::string caption;
    std::vector<std::string> labels;
    int current_index = -1;
    bool enabled = true;
    bool operator==(const DifficultyView&) const = default;
};

class MenuColumn : public QFrame {
public:
    // The sync button exists only when `with_sync_button` (the developer tools are built in).
    explicit MenuColumn(bool with_sync_button, QWidget* parent = nullptr);

    // Puts the profile panel in its place under the version block; the column becomes its parent.
    void set_profile_block(profile::ProfileBlock* block);
    profile::ProfileBlock* profile_block() const { return profile_block_; }
    StatusBlock* status_block() const { return status_; }

    // Each returns whether it changed a widget. Unknown modes and a sync button the build does
    // not have are ignored.
    bool set_mode_button(std::string_view mode, const MenuButtonLook& look);
    bool set_settings_button(const ActionButtonView& view);
    bool set_sync_button(const ActionButtonView& view);
    bool set_difficulty(const DifficultyView& view);

    // What the widgets show now (the selector's row as the player may have left it).
    MenuButtonLook mode_button_look(std::string_view mode) const;
    DifficultyView difficulty() const;

    // Called with the button's own mode id.
    void set_on_mode_selected(std::function<void(const std::string&)> callback) { on_mode_ = std::move(callback); }
    void set_on_settings(std::function<void()> callback) { on_settings_ = std::move(callback); }
    void set_on_sync(std::function<void()> callback) { on_sync_ = std::move(callback); }
    void set_on_difficulty_info(std::function<void()> callback) { on_info_ = std::move(callback); }
    // Called with the index of the row the player chose, never for a row set by code.
    void set_on_difficulty_chosen(std::function<void(int)> callback) { on_difficulty_ = std::move(callback); }

    QLabel* title_label() const { return title_; }
    QPushButton* mode_button(std::string_view mode) const;
    QPushButton* settings_button() const { return settings_; }
    QPushButton* sync_button() const { return sync_; }  // null without the developer tools
    QLabel* difficulty_caption() const { return difficulty_caption_; }
    Dropdown* difficulty_menu() const { return difficulty_menu_; }
    QPushButton* difficulty_info_button() const { return info_; }

private:
    QVBoxLayout* build_buttons(QVBoxLayout& column);
    void build_difficulty_row(QVBoxLayout& buttons);

    QLabel* title_ = nullptr;
    StatusBlock* status_ = nullptr;
    QVBoxLayout* profile_slot_ = nullptr;
    profile::ProfileBlock* profile_block_ = nullptr;
    std::map<std::string, FlatButton*, std::less<>> mode_buttons_;
    std::map<std::string, MenuButtonLook, std::less<>> looks_;
    QPushButton* settings_ = nullptr;
    QPushButton* sync_ = nullptr;
    QLabel* difficulty_caption_ = nullptr;
    Dropdown* difficulty_menu_ = nullptr;
    QPushButton* info_ = nullptr;
    std::function<void(const std::string&)> on_mode_;
    std::function<void()> on_settings_;
    std::function<void()> on_sync_;
    std::function<void()> on_info_;
    std::function<void(int)> on_difficulty_;
};

}  // namespace quelvar::ui::main_window
