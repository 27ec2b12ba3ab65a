/*
 * Turns the preset map into a fixed grid of values and shows that grid as a table of labels.
 * Construction depends on its order: the icons are decoded first because each on/off cell picks a
 * pixmap or a sign as it is built, the values are checked and converted next, and the captions
 * come last, once their labels exist. The values are read only at construction, so a later
 * language change replaces captions and measures the columns again but leaves the value cells
 * alone.
 */
#include "ui/dialogs/difficulty_info/difficulty_info_dialog.h"

#include <algorithm>
#include <stdexcept>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/logger.h"
#include "core/values.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/profile/profile_images.h"

namespace quelvar::ui::difficulty_info {

namespace {

using theme::scale;

constexpr std::string_view ROW_TONE_A = theme::PANEL_ALT;  // parameter rows 2 and 4
constexpr std::string_view ROW_TONE_B = theme::PANEL;      // parameter rows 1 and 3
constexpr std::string_view HEADER_TONE = theme::BTN_GRAY;
constexpr std::string_view SEPARATOR_TONE = theme::BG;

// Answers a reference, not a copy: it points into `presets`, or to the static empty object when
// the preset is missing, so it must not be used after `presets` is gone. With the empty object
// every key lookup fails and the caller's default of 0 applies. A preset that is present but is
// not an object, null included, throws instead of passing as missing.
const ordered_json& preset_record(const ordered_json& presets, std::string_view preset_id) {
    static const ordered_json empty = ordered_json::object();
    if (!presets.is_object()) return empty;
    const auto it = presets.find(std::string(preset_id));
    if (it == presets.end()) return empty;
    if (!it->is_object()) throw std::invalid_argument("preset " + std::string(preset_id) + " is not a map");
    return *it;
}

QLabel* make_cell(QWidget* parent, std::string_view fill, int pad_x, bool heading, Qt::Alignment alignment) {
    auto* cell = new QLabel(parent);
    // Qt would otherwise guess the format, and a translation that looks like markup would be
    // rendered instead of shown as written.
    cell->setTextFormat(Qt::PlainText);
    cell->setAlignment(alignment | Qt::AlignVCenter);
    cell->setFont(to_qfont(heading ? theme::font_xs(true) : theme::font_sm()));
    cell->setContentsMargins(pad_x, 0, pad_x, 0);
    cell->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; }").arg(qs(fill), qs(theme::TEXT)));
    return cell;
}

}  // namespace

// Fills the table column by column, one preset at a time. For example, a beginner preset with
// AI_LEVEL 80, IDEAL_LINE 1 and no AUTO_SHIFTER gives column 0 the number "80", then on, then off.
ValueTable build_value_table(const ordered_json& presets) {
    ValueTable table;
    for (std::size_t column = 0; column < PRESET_COLUMNS.size(); ++column) {
        const ordered_json& record = preset_record(presets, PRESET_COLUMNS[column].preset_id);
        for (std::size_t row = 0; row < PARAM_ROWS.size(); ++row) {
            const ParamRow& param = PARAM_ROWS[row];
            const auto it = record.find(std::string(param.assist_key));
            // Only an absent key becomes 0; a key stored as null keeps its null and goes through
            // the conversions below.
            const ordered_json value = it != record.end() ? *it : ordered_json(0);
            ValueCell& cell = table[row][column];
            if (!param.on_off) {
                cell = {CellKind::number, values::to_text(value)};
                continue;
            }
            const auto whole = values::to_int(value);
            if (!whole) {
                throw std::invalid_argument(std::string(param.assist_key) + " of " +
                                            std::string(PRESET_COLUMNS[column].preset_id) +
                                            " is not a whole number: " + values::to_text(value));
            }
            // Any whole number but 0 counts as on, so 2 and -1 are on, while 0.5 is cut to 0 and
            // is off.
            cell = {*whole != 0 ? CellKind::on : CellKind::off, {}};
        }
    }
    return table;
}

// The body reads `inputs_`, because the parameter has already been moved from. Preset data that
// cannot be shown throws before the table's widgets are created.
DifficultyInfoDialog::DifficultyInfoDialog(QWidget* root, DifficultyInfoInputs inputs, std::function<void()> on_closed)
    : InfoDialog(root, std::move(on_closed)), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("difficulty_info_dialog"));
    load_icons();
    build(build_value_table(inputs_.presets));
    refresh_localization();
}

// Sets both pixmaps or neither. A failed decode is logged and leaves both null, which
// `has_icons()` reports and `build` answers with text signs, so the window still opens.
void DifficultyInfoDialog::load_icons() {
    const profile::DecodedImage on =
        profile::decode_rgba(QString::fromStdString((inputs_.assets_dir / ICON_ON_FILE).string()));
    // Decoded only when the first icon succeeded, so the log line below names the first failure.
    const profile::DecodedImage off =
        on.image ? profile::decode_rgba(QString::fromStdString((inputs_.assets_dir / ICON_OFF_FILE).string()))
                 : profile::DecodedImage{};
    if (!on.image || !off.image) {
        logging::logger()->info("Failed to load difficulty info icons: {}", on.image ? off.error : on.error);
        return;
    }
    const QSize size(CHECK_ICON_SIZE, CHECK_ICON_SIZE);
    const double ratio = devicePixelRatioF();
    icon_on_ = profile::ThemedImage{*on.image, size}.pixmap(theme::scale_state().ui_scale, ratio);
    icon_off_ = profile::ThemedImage{*off.image, size}.pixmap(theme::scale_state().ui_scale, ratio);
}

void DifficultyInfoDialog::build(const ValueTable& values) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale(20), scale(18), scale(20), scale(18));
    column->setSpacing(0);

    table_frame_ = new QFrame(this);
    table_frame_->setObjectName(QStringLiteral("table_frame"));
    // The object name keeps this rule to the frame: QLabel derives from QFrame, so a bare QFrame
    // selector would match the cells too.
    table_frame_->setStyleSheet(QStringLiteral("QFrame#table_frame { background-color: %1; border: none; }")
                                    .arg(qs(SEPARATOR_TONE)));
    grid_ = new QGridLayout(table_frame_);
    // The frame's tone shows as a line round the table and between the columns; the rows touch
    // and are told apart by their fills.
    grid_->setContentsMargins(scale(2), scale(2), scale(2), scale(2));
    // Doubling one scaled pixel keeps the gap an even number of pixels.
    grid_->setHorizontalSpacing(2 * scale(1));
    grid_->setVerticalSpacing(0);
    // Column 0 holds the row names and gets no stretch, so spare width is shared by the preset
    // columns.
    for (int c = 1; c <= static_cast<int>(PRESET_COLUMNS.size()); ++c) grid_->setColumnStretch(c, 1);
    // Inclusive bound: the header row plus four parameter rows makes grid rows 0 to 4.
    for (int r = 0; r <= static_cast<int>(PARAM_ROWS.size()); ++r) grid_->setRowMinimumHeight(r, scale(ROW_MIN_HEIGHT));

    header_corner_ = make_cell(table_frame_, HEADER_TONE, scale(NAME_PADX), true, Qt::AlignLeft);
    header_corner_->setObjectName(QStringLiteral("header_corner"));
    grid_->addWidget(header_corner_, 0, 0);
    for (std::size_t c = 0; c < PRESET_COLUMNS.size(); ++c) {
        header_labels_[c] = make_cell(table_frame_, HEADER_TONE, scale(CELL_PADX), true, Qt::AlignHCenter);
        header_labels_[c]->setObjectName(qs("header_" + std::string(PRESET_COLUMNS[c].preset_id)));
        grid_->addWidget(header_labels_[c], 0, static_cast<int>(c) + 1);
    }

    for (std::size_t r = 0; r < PARAM_ROWS.size(); ++r) {
        const int grid_row = static_cast<int>(r) + 1;
        // The header takes grid row 0, so r = 0 lands on row 1, which is odd and gets ROW_TONE_B.
        const std::string_view tone = grid_row % 2 == 1 ? ROW_TONE_B : ROW_TONE_A;
        param_name_labels_[r] = make_cell(table_frame_, tone, scale(NAME_PADX), false, Qt::AlignLeft);
        param_name_labels_[r]->setObjectName(qs(PARAM_ROWS[r].label_key));
        grid_->addWidget(param_name_labels_[r], grid_row, 0);
        for (std::size_t c = 0; c < PRESET_COLUMNS.size(); ++c) {
            QLabel* cell = make_cell(table_frame_, tone, scale(CELL_PADX), false, Qt::AlignHCenter);
            const ValueCell& value = values[r][c];
            if (value.kind == CellKind::number) {
                cell->setText(qs(value.text));
            } else {
                const bool on = value.kind == CellKind::on;
                // Tests both icons at once, so a table never mixes pictures with signs.
                if (has_icons())
                    cell->setPixmap(on ? icon_on_ : icon_off_);
                else
                    cell->setText(on ? QStringLiteral("+") : QStringLiteral("-"));
            }
            value_labels_[r][c] = cell;
            grid_->addWidget(cell, grid_row, static_cast<int>(c) + 1);
        }
    }
    column->addWidget(table_frame_);

    column->addSpacing(scale(16));
    close_button_ = make_close_button();
    column->addWidget(close_button_, 0, Qt::AlignHCenter);
}

// Works from the size hints of the current texts, so it has to run after they are set. Hints of
// 70, 92 and 64 make every preset column at least 92 wide; the equal stretch set in `build` shares
// out anything beyond that.
void DifficultyInfoDialog::equalize_preset_columns() {
    // The three preset columns are as wide as the widest of their cells, whatever the lengths
    // of their headings in the current language.
    int widest = 0;
    for (std::size_t c = 0; c < PRESET_COLUMNS.size(); ++c) {
        widest = std::max(widest, header_labels_[c]->sizeHint().width());
        for (const auto& row : value_labels_) widest = std::max(widest, row[c]->sizeHint().width());
    }
    for (int c = 1; c <= static_cast<int>(PRESET_COLUMNS.size()); ++c) grid_->setColumnMinimumWidth(c, widest);
}

void DifficultyInfoDialog::refresh_localization() {
    const auto tr = [this](const char* key) { return translated(inputs_.tr, key); };
    setWindowTitle(tr("difficulty_info_title"));
    header_corner_->setText(tr("difficulty_info_assists_header"));
    for (std::size_t c = 0; c < PRESET_COLUMNS.size(); ++c)
        header_labels_[c]->setText(translated(inputs_.tr, std::string(PRESET_COLUMNS[c].name_key)));
    for (std::size_t r = 0; r < PARAM_ROWS.size(); ++r)
        param_name_labels_[r]->setText(translated(inputs_.tr, std::string(PARAM_ROWS[r].label_key)));
    close_button_->setText(tr("btn_close"));
    equalize_preset_columns();
    // The constructor calls this while the window is still hidden, so only a later language change
    // refits it to the new column widths.
    if (isVisible()) refit();
}

DifficultyInfoDialog* open_difficulty_info_dialog(QPointer<DifficultyInfoDialog>& open_dialog, QWidget* root,
                                                  DifficultyInfoInputs inputs, std::function<void()> on_closed,
                                                  const info::OpenStepHook& hook) {
    // The factory captures the arguments by reference and moves `inputs` and `on_closed` out, so
    // it serves a single call, made before this function returns.
    return info::open_info_dialog<DifficultyInfoDialog>(
        open_dialog, "difficulty info dialog",
        [&]() { return std::make_unique<DifficultyInfoDialog>(root, std::move(inputs), std::move(on_closed)); },
        hook);
}

}  // namespace quelvar::ui::difficulty_info
