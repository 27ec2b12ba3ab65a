#pragma once
// The tournament screen's status panel: the title row (the result title and the co-op player
// menu), one cell that shows either the four co-op result cards or the solo standings (a header
// strip over the painted rows), and the button row (reset and, in a build with the developer
// tools, the generated-result button). It shows what it is given and reports clicks through
// callbacks; every setter compares first and answers whether it changed a widget. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/foundation/panel.h"
#include "ui/screens/tournament/standings_canvas.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quelvar::ui {
class Dropdown;
}

namespace quelvar::ui::tournament {

// The result cards, left to right.
inline constexpr std::array<std::string_view, 4> RESULT_CARD_KEYS = {"stage", "score", "time", "restarts"};
// The developer button's text, the same in every language.
inline constexpr std::string_view FAKE_RESULT_BUTTON_TEXT = "Cheat result";

// One text per card, in card order.
struct ResultCardTexts {
    std::string stage, score, time, restarts;
    bool operator==(const ResultCardTexts&) const = default;
};

struct ResetButtonView {
    std::string text;
    bool enabled = true;
    bool operator==(const ResetButtonView&) const = default;
};

// The co-op player menu: shown or not, its names in order and the row shown (-1: none).
struct PlayerMenuView {
    bool visible = false;
    std::vector<std::string> names;
    int current = -1;
    bool operator==(const PlayerMenuView&) const = default;
};

enum class StatusContent { standings, cards };

class StandingsHeader;

class StatusPanel : public Panel {
public:
    // The generated-result button exists only when `with_dev_button`.
    explicit StatusPanel(bool with_dev_button, QWidget* parent = nullptr);

    bool set_title(const std::string& text);
    bool set_card_captions(const ResultCardTexts& captions);
    bool set_card_values(const ResultCardTexts& values);
    // The header titles of the shown columns, in column order.
    bool set_standings_headers(const std::vector<std::string>& titles);
    bool set_standings(const StandingsView& view);
    // Which of the two views the shared cell shows.
    bool set_content(StatusContent content);
    bool set_reset_button(const ResetButtonView& view);
    // Ignored in a build without the button.
    bool set_dev_button(const std::string& text, bool visible);
    bool set_player_menu(const PlayerMenuView& view);

    StatusContent content() const;
    PlayerMenuView player_menu_view() const;

    void set_on_reset(std::function<void()> callback) { on_reset_ = std::move(callback); }
    void set_on_dev_result(std::function<void()> callback) { on_dev_result_ = std::move(callback); }
    // Called with the name the player chose, never for a row set by code.
    void set_on_player_chosen(std::function<void(const std::string&)> callback) { on_player_ = std::move(callback); }

    QLabel* title_label() const { return title_; }
    Dropdown* player_menu() const { return player_menu_; }
    QStackedWidget* content_stack() const { return stack_; }
    QWidget* cards_frame() const { return cards_; }
    QWidget* standings_table() const { return standings_; }
    StandingsHeader* standings_header() const { return header_; }
    StandingsCanvas* standings_canvas() const { return canvas_; }
    // Null for a key the panel does not have.
    QLabel* card_caption(std::string_view key) const;
    QLabel* card_value(std::string_view key) const;
    QLabel* standings_header_label(std::string_view key) const;
    QPushButton* reset_button() const { return reset_; }
    QPushButton* dev_button() const { return dev_; }  // null without the developer tools

private:
    void build_title_row();
    void build_cards();
    void build_standings();
    void build_buttons(bool with_dev_button);

    QLabel* title_ = nullptr;
    Dropdown* player_menu_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* cards_page_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* standings_ = nullptr;
    StandingsHeader* header_ = nullptr;
    StandingsCanvas* canvas_ = nullptr;
    std::map<std::string, QLabel*, std::less<>> captions_;
    std::map<std::string, QLabel*, std::less<>> values_;
    QPushButton* reset_ = nullptr;
    QPushButton* dev_ = nullptr;
    std::function<void()> on_reset_;
    std::function<void()> on_dev_result_;
    std::function<void(const std::string&)> on_player_;
};

// The strip of column titles over the standings rows: one label per shown column, placed on the
// same boundaries as the rows whatever width the titles ask for.
class StandingsHeader : public QFrame {
public:
    explicit StandingsHeader(QWidget* parent = nullptr);
    QLabel* label(std::string_view key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place_labels();
    std::map<std::string, QLabel*, std::less<>> labels_;
};

}  // namespace quelvar::ui::tournament
