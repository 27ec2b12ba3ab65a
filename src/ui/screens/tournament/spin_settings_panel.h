#pragma once
// The card in which a solo tournament's spin mode is chosen and the tournament started: its
// title, one button per spin mode (in the spin-mode table's order) in a centred row, and the
// start button at the bottom. It shows the texts and looks it is given, comparing first, and
// reports clicks through callbacks; the mode buttons report their own mode id. A button's look
// holds its caption: a text set alone goes into it. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/foundation/button_look.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/panel_title.h"

class QLabel;
class QPushButton;
class QWidget;

namespace quelvar::ui::tournament {

// Unscaled logical pixels.
inline constexpr int SPIN_MODE_BUTTON_WIDTH = 132;
inline constexpr int START_TOUR_BUTTON_WIDTH = 190;
inline constexpr int START_TOUR_BOTTOM_PADDING = 22;

class SpinSettingsPanel : public Panel {
public:
    explicit SpinSettingsPanel(QWidget* parent = nullptr);

    // Each answers whether it changed a widget; an unknown mode is ignored.
    bool set_title(const std::string& text);
    bool set_mode_text(std::string_view mode, const std::string& text);
    bool set_mode_look(std::string_view mode, const ButtonLook& look);
    bool set_start_text(const std::string& text);
    bool set_start_look(const ButtonLook& look);
    // Hidden in place: shown again where it was.
    bool set_start_shown(bool shown);

    void set_on_spin_mode(std::function<void(const std::string& mode)> callback) { on_mode_ = std::move(callback); }
    void set_on_start_tournament(std::function<void()> callback) { on_start_ = std::move(callback); }

    const std::vector<std::string>& mode_ids() const { return mode_ids_; }
    QLabel* title_label() const { return title_; }
    QWidget* spin_row() const { return spin_row_; }
    QPushButton* mode_button(std::string_view mode) const;  // null for an unknown mode
    QPushButton* start_button() const { return start_; }
    bool start_shown() const;
    ButtonLook mode_look(std::string_view mode) const;
    const ButtonLook& start_look() const { return start_look_; }

private:
    QLabel* title_ = nullptr;
    QWidget* spin_row_ = nullptr;
    QWidget* start_cell_ = nullptr;
    QPushButton* start_ = nullptr;
    std::vector<std::string> mode_ids_;
    std::map<std::string, QPushButton*, std::less<>> mode_buttons_;
    std::map<std::string, ButtonLook, std::less<>> mode_looks_;
    ButtonLook start_look_;
    std::function<void(const std::string&)> on_mode_;
    std::function<void()> on_start_;
};

}  // namespace quelvar::ui::tournament
