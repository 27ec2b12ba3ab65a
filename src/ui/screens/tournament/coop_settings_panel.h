#pragma once
// The tournament screen's co-op settings panel: its title; the role and player-count menus and
// the code field with its caption; the start, restart, copy-code and apply buttons; and the
// one-line hint under them. It shows what it is given and reports the player's picks and
// clicks through callbacks; every setter compares first and touches a widget only when
// something differs, answering whether it did. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QLineEdit>

#include "ui/foundation/panel.h"
#include "ui/foundation/theme.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace quelvar::ui {
class Dropdown;
}

namespace quelvar::ui::tournament {

// Unscaled logical pixels.
inline constexpr int COOP_ROLE_MENU_WIDTH = 148;
inline constexpr int COOP_PLAYER_COUNT_MENU_WIDTH = 120;
inline constexpr int COOP_START_BUTTON_WIDTH = 148;
inline constexpr int COOP_SYNC_APPLY_WIDTH = 133;
// The code field is as wide as the copy and apply buttons with the gap between them, straight
// above them.
inline constexpr int COOP_CONTROL_GAP = 8;
inline constexpr int COOP_CODE_ENTRY_WIDTH = 2 * COOP_SYNC_APPLY_WIDTH + COOP_CONTROL_GAP;
inline constexpr int COOP_CODE_LABEL_WIDTH = 40;
inline constexpr int COOP_CONTROL_HEIGHT = 28;
inline constexpr int COOP_HINT_FONT_SIZE = 12;

// A button's look: shown or hidden in place, its caption, whether it can be pressed, and its
// colours as theme tokens.
struct CoopButtonView {
    bool shown = true;
    std::string text;
    bool enabled = true;
    std::string fill = std::string(theme::BTN_BLUE);
    std::string hover = std::string(theme::BTN_BLUE_HOVER);
    std::string text_colour = std::string(theme::NAV_TEXT);
    bool operator==(const CoopButtonView&) const = default;
};

// A drop-down's labels and the row shown (-1: none).
struct CoopMenuView {
    std::vector<std::string> labels;
    int current_index = -1;
    bool operator==(const CoopMenuView&) const = default;
};

// The session-code field: a paste replaces its whole text with the clipboard's (pasted codes
// are whole codes, never pieces of one); a clipboard without text leaves it as it is. Other
// keys behave as in any line edit.
class CoopCodeEntry : public QLineEdit {
public:
    explicit CoopCodeEntry(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CoopSettingsPanel : public Panel {
public:
    explicit CoopSettingsPanel(QWidget* parent = nullptr);

    bool set_title(const std::string& text);
    bool set_code_label(const std::string& text);
    bool set_role_menu(const CoopMenuView& view);
    bool set_role_menu_enabled(bool enabled);
    bool set_player_count_menu(const CoopMenuView& view);
    bool set_player_count_index(int index);
    bool set_player_count_enabled(bool enabled);
    bool set_start_button(const CoopButtonView& view);
    bool set_restart_button(const CoopButtonView& view);
    bool set_sync_button(const CoopButtonView& view);
    bool set_apply_button(const CoopButtonView& view);
    // The hint line's text, and its colour token (none: the colour stays).
    bool set_hint(const std::string& text, std::optional<std::string_view> colour);

    std::string code_text() const;
    // Empties the code field (the text-change callback runs).
    void clear_code();
    std::string hint_text() const;
    // The hint line's colour token as last set.
    const std::string& hint_colour() const { return hint_colour_; }

    // The player's own picks only, with the label chosen; a row set by code reports nothing.
    void set_on_role_chosen(std::function<void(const std::string&)> callback) { on_role_ = std::move(callback); }
    void set_on_player_count_chosen(std::function<void(const std::string&)> callback) {
        on_count_ = std::move(callback);
    }
    // Every change of the code field's text, typed, pasted or set by code.
    void set_on_code_changed(std::function<void(const std::string&)> callback) { on_code_ = std::move(callback); }
    void set_on_start(std::function<void()> callback) { on_start_ = std::move(callback); }
    void set_on_restart(std::function<void()> callback) { on_restart_ = std::move(callback); }
    void set_on_sync(std::function<void()> callback) { on_sync_ = std::move(callback); }
    void set_on_apply(std::function<void()> callback) { on_apply_ = std::move(callback); }

    QLabel* title_label() const { return title_; }
    Dropdown* role_menu() const { return role_menu_; }
    Dropdown* player_count_menu() const { return count_menu_; }
    QLabel* code_label() const { return code_label_; }
    CoopCodeEntry* code_entry() const { return code_entry_; }
    QPushButton* start_button() const { return start_; }
    QPushButton* restart_button() const { return restart_; }
    QPushButton* sync_button() const { return sync_; }
    QPushButton* apply_button() const { return apply_; }
    QLabel* message_label() const { return message_; }

private:
    Dropdown* make_menu(QWidget* parent, std::string_view name, int width,
                        std::function<void(const std::string&)> CoopSettingsPanel::*callback);
    QPushButton* make_button(QWidget* parent, std::string_view name, int width,
                             std::function<void()> CoopSettingsPanel::*callback);
    static bool set_menu(Dropdown* menu, const CoopMenuView& view);
    bool set_button(QPushButton* button, CoopButtonView& shown, const CoopButtonView& view);

    QLabel* title_ = nullptr;
    Dropdown* role_menu_ = nullptr;
    Dropdown* count_menu_ = nullptr;
    QLabel* code_label_ = nullptr;
    CoopCodeEntry* code_entry_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* restart_ = nullptr;
    QPushButton* sync_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLabel* message_ = nullptr;
    // The looks last applied: a style sheet is compared as a look, not as a string.
    CoopButtonView start_look_, restart_look_, sync_look_, apply_look_;
    std::string hint_colour_ = std::string(theme::MUTED_TEXT);

    std::function<void(const std::string&)> on_role_;
    std::function<void(const std::string&)> on_count_;
    std::function<void(const std::string&)> on_code_;
    std::function<void()> on_start_;
    std::function<void()> on_restart_;
    std::function<void()> on_sync_;
    std::function<void()> on_apply_;
};

}  // namespace quelvar::ui::tournament
