#pragma once
// The small window that shows what the three difficulty presets set: one column per preset,
// one row per setting (the opponents' skill and three driving assists), numbers as text and
// on/off as the check icons ("+" and "-" when the icons cannot be read). It only shows the
// presets it is given when it opens; nothing in it changes them.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <QPixmap>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "ui/dialogs/info_dialog/info_dialog.h"

class QFrame;
class QGridLayout;
class QLabel;

namespace quelvar::ui::difficulty_info {

using ordered_json = nlohmann::ordered_json;

struct ParamRow {
    std::string_view label_key;
    std::string_view assist_key;
    bool on_off = false;
};
// The rows in display order.
inline constexpr std::array<ParamRow, 4> PARAM_ROWS = {{
    {"difficulty_param_ai_level", "AI_LEVEL", false},
    {"difficulty_param_ideal_line", "IDEAL_LINE", true},
    {"difficulty_param_auto_shifter", "AUTO_SHIFTER", true},
    {"difficulty_param_stability_control", "STABILITY_CONTROL", false},
}};
// The columns in display order, with the translation key of each heading.
struct PresetColumn {
    std::string_view preset_id;
    std::string_view name_key;
};
inline constexpr std::array<PresetColumn, 3> PRESET_COLUMNS = {{
    {"beginner", "preset_beginner"},
    {"amateur", "preset_amateur"},
    {"pro", "preset_pro"},
}};

// Unscaled logical pixels.
inline constexpr int CHECK_ICON_SIZE = 18;
inline constexpr int ROW_MIN_HEIGHT = 36;
inline constexpr int CELL_PADX = 14;
inline constexpr int NAME_PADX = 8;

inline constexpr std::string_view ICON_ON_FILE = "icon_checkbox_on.png";
inline constexpr std::string_view ICON_OFF_FILE = "icon_checkbox_off.png";

enum class CellKind { number, on, off };
struct ValueCell {
    CellKind kind = CellKind::number;
    std::string text;  // a number row's value as stored; empty in on/off rows
    bool operator==(const ValueCell&) const = default;
};
// [parameter row][preset column]
using ValueTable = std::array<std::array<ValueCell, PRESET_COLUMNS.size()>, PARAM_ROWS.size()>;

// The cells from preset id -> assists (as the rules service answers). A missing preset or key
// counts as 0; a number shows as its stored text form (80, 25, 12.5, no unit); an on/off value
// is on when it is a whole number other than 0 (reals are cut toward zero). Throws
// std::invalid_argument when an on/off value is no whole number or a preset is not a map.
ValueTable build_value_table(const ordered_json& presets);

struct DifficultyInfoInputs {
    ordered_json presets;
    std::filesystem::path assets_dir;  // where the two check icons are looked for
    info::Translate tr;
};

class DifficultyInfoDialog : public info::InfoDialog {
public:
    // Built whole and hidden; the opener places and shows it. Throws when the presets cannot be
    // shown (see build_value_table).
    DifficultyInfoDialog(QWidget* root, DifficultyInfoInputs inputs, std::function<void()> on_closed = {});

    // Re-texts the title, the headings, the row names and the Close button.
    void refresh_localization();

    bool has_icons() const { return !icon_on_.isNull() && !icon_off_.isNull(); }
    QFrame* table_frame() const { return table_frame_; }
    QGridLayout* table_grid() const { return grid_; }
    QLabel* header_corner_label() const { return header_corner_; }
    QLabel* header_label(std::size_t column) const { return header_labels_.at(column); }
    QLabel* param_name_label(std::size_t row) const { return param_name_labels_.at(row); }
    // The value cell of a parameter row and preset column.
    QLabel* value_label(std::size_t row, std::size_t column) const { return value_labels_.at(row).at(column); }
    QPushButton* close_button() const { return close_button_; }

private:
    void load_icons();
    void build(const ValueTable& values);
    void equalize_preset_columns();

    DifficultyInfoInputs inputs_;
    QPixmap icon_on_;
    QPixmap icon_off_;
    QFrame* table_frame_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* header_corner_ = nullptr;
    std::array<QLabel*, PRESET_COLUMNS.size()> header_labels_{};
    std::array<QLabel*, PARAM_ROWS.size()> param_name_labels_{};
    std::array<std::array<QLabel*, PRESET_COLUMNS.size()>, PARAM_ROWS.size()> value_labels_{};
    QPushButton* close_button_ = nullptr;
};

// The information button's action: focuses the open window of `open_dialog` when there is
// one, else builds, places and shows a new one and records it there. A window that cannot be
// opened leaves nothing behind, is logged ("Failed to open difficulty info dialog: ...") and
// answers null. `on_closed` runs when the window closes.
DifficultyInfoDialog* open_difficulty_info_dialog(QPointer<DifficultyInfoDialog>& open_dialog, QWidget* root,
                                                  DifficultyInfoInputs inputs, std::function<void()> on_closed = {},
                                                  const info::OpenStepHook& hook = {});

}  // namespace quelvar::ui::difficulty_info
