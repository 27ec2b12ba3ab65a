#include "ui/dialogs/missing_content/missing_content_dialog.h"

#include <algorithm>
#include <numeric>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/values.h"
#include "services/net/update_check.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

namespace {

using theme::scale;

constexpr std::array<int, MISSING_CONTENT_COLUMNS> COLUMN_WEIGHTS = {1, 3, 2, 2, 1, 0};
constexpr std::array<bool, MISSING_CONTENT_COLUMNS> COLUMN_CENTRED = {false, false, false, false, true, true};
constexpr std::array<const char*, MISSING_CONTENT_COLUMNS> HEADER_KEYS = {
    "missing_content_col_type",  "missing_content_col_name",    "missing_content_col_author",
    "missing_content_col_issue", "missing_content_col_version", "missing_content_col_download"};
// The measuring and cell font: the theme family at the size of the layouts' body text.
constexpr int CELL_FONT_PX = 13;
// The most lines an address shown as text, or a requirement line, wraps into before it is cut.
constexpr int URL_LINES = 3;
constexpr int REQUIREMENT_LINES = 3;

// "car" -> "Car", " track layout " -> "Track Layout": each letter after a non-letter upper-cased.
std::string title_case(std::string_view text) {
    QString out = qs(values::trim(text));
    bool start = true;
    for (QChar& c : out) {
        c = start ? c.toUpper() : c.toLower();
        start = !c.isLetter();
    }
    return out.toStdString();
}

QFont cell_font(bool bold) {
    QFont font(qs(theme::font_family()));
    font.setPixelSize(scale(CELL_FONT_PX));
    font.setBold(bold);
    return font;
}

bool is_line_break(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool has_line_break(const QString& text) { return std::any_of(text.begin(), text.end(), is_line_break); }

// A text's lines side by side, for a place that has room for one line only.
QString on_one_line(QString text) {
    for (QChar& c : text)
        if (is_line_break(c)) c = QLatin1Char(' ');
    return text;
}

// The widest a column can ever be: a text measured past it is too wide for any column, so
// measuring stops there, whatever the text's length.
int widest_column() { return scale(1150); }

// What a cell has to show, and how wide it is on one line: measured up to a little past the
// widest column only, so a long text costs what the dialog's width costs.
struct MeasuredCell {
    QString text;  // as it came, cut to the display length
    int width = 0;
    bool lines = false;  // it holds line breaks
};

struct MeasuredColumns {
    std::array<int, MISSING_CONTENT_COLUMNS> headers{};  // what each column needs for its header
    std::array<int, MISSING_CONTENT_COLUMNS> widths{};   // widened to each column's widest cell
    std::vector<std::array<MeasuredCell, 5>> rows;
};

MeasuredColumns measure_columns(const MissingContentView& view) {
    const QFontMetrics normal(cell_font(false));
    const QFontMetricsF normal_f(normal);
    const QFontMetrics bold(cell_font(true));
    MeasuredColumns measured;
    auto& widths = measured.headers;
    for (int i = 0; i < MISSING_CONTENT_COLUMNS; ++i) {
        widths[i] = bold.horizontalAdvance(qs(view.headers[i])) + scale(24);
    }
    widths[5] = std::max({widths[5], normal.horizontalAdvance(qs(view.download_text)) + scale(36), scale(105)});
    measured.widths = measured.headers;
    measured.rows.reserve(view.rows.size());
    for (const MissingContentRow& row : view.rows) {
        std::array<MeasuredCell, 5>& cells = measured.rows.emplace_back();
        for (int i = 0; i < 5; ++i) {
            MeasuredCell& cell = cells[i];
            cell.text = display_cut(qs(row.cells[i]));
            cell.lines = has_line_break(cell.text);
            const QString line = cell.lines ? on_one_line(cell.text) : cell.text;
            cell.width = normal.horizontalAdvance(head_past_width(line, normal_f, widest_column()));
            measured.widths[i] = std::max(measured.widths[i], cell.width + scale(24));
        }
    }
    return measured;
}

// The columns within `room` in all when their widest cells ask for more: each long column gets
// a share in proportion to its weight, never less than its header needs, and a column that
// needs less than its share keeps its width. With room for every cell nothing changes.
std::array<int, MISSING_CONTENT_COLUMNS> fit_columns(const MeasuredColumns& measured, int room) {
    const auto sum = [](const std::array<int, MISSING_CONTENT_COLUMNS>& widths) {
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    if (sum(measured.widths) <= room) return measured.widths;
    const auto with_share = [&](int share) {
        std::array<int, MISSING_CONTENT_COLUMNS> widths{};
        for (int i = 0; i < MISSING_CONTENT_COLUMNS; ++i) {
            widths[i] = COLUMN_WEIGHTS[i] == 0
                            ? measured.widths[i]
                            : std::max(measured.headers[i], std::min(measured.widths[i], share * COLUMN_WEIGHTS[i]));
        }
        return widths;
    };
    int fits = 0, too_wide = room + 1;
    while (too_wide - fits > 1) {
        const int share = fits + (too_wide - fits) / 2;
        (sum(with_share(share)) <= room ? fits : too_wide) = share;
    }
    return with_share(fits);
}

// Whether a word-wrapped label `width` wide shows `text` whole in at most `lines` lines, no word
// reaching past its edge. A text whose one line is wider than those lines hold is not laid out.
bool wraps_within(const QString& text, const QFontMetrics& metrics, int width, int lines) {
    if (has_line_break(text)) return false;
    const double most = static_cast<double>(width) * (lines + 1);
    if (head_past_width(text, QFontMetricsF(metrics), most).size() < text.size()) return false;
    const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return box.width() <= width && box.height() <= lines * metrics.lineSpacing();
}

// The header and every body row are separate grids; the same column settings keep them aligned.
QGridLayout* row_grid(QWidget* frame, const std::array<int, MISSING_CONTENT_COLUMNS>& widths) {
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    for (int i = 0; i < MISSING_CONTENT_COLUMNS; ++i) {
        grid->setColumnMinimumWidth(i, widths[i]);
        grid->setColumnStretch(i, COLUMN_WEIGHTS[i]);
    }
    return grid;
}

QFrame* rounded_frame(QWidget* parent, std::string_view colour, int radius, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: %3; }")
                             .arg(QString::fromLatin1(name), qs(colour), px(scale(radius))));
    return frame;
}

QString button_style(std::string_view fill, std::string_view hover) {
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: %4;"
               " padding: 0 %5; }"
               "QPushButton:hover { background-color: %2; }")
        .arg(qs(fill), qs(hover), qs(theme::TEXT), px(scale(6)), px(scale(6)));
}

QLabel* wrapped_label(QWidget* parent, const QString& text, std::string_view colour) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(qs(colour)));
    return label;
}

// The same label on one line, cut at its end to `width` with the whole text in its tooltip.
QLabel* cut_label(QWidget* parent, const QString& whole, const QFontMetrics& metrics, int width,
                  std::string_view colour) {
    QLabel* label = wrapped_label(parent, elide_right(on_one_line(whole), metrics, width), colour);
    label->setWordWrap(false);
    new Tooltip(label, whole);
    return label;
}

std::string join_lines(const std::vector<std::string>& lines, std::string_view prefix) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\n";
        text += std::string(prefix) + line;
    }
    return text;
}

}  // namespace

MissingContentLayout missing_content_layout(const std::array<int, MISSING_CONTENT_COLUMNS>& col_widths, int row_count,
                                            int root_width, int screen_width) {
    MissingContentLayout l;
    l.has_scrollbar = row_count > MISSING_CONTENT_VISIBLE_ROWS;
    const int table_extra = scale(l.has_scrollbar ? 36 : 20);
    l.table_req_width = std::accumulate(col_widths.begin(), col_widths.end(), 0) + table_extra;
    // A main window that is not laid out yet reports a width of a few pixels.
    const int root_w = root_width > scale(100) ? root_width : scale(1200);
    l.max_dialog_width = std::min(std::max(scale(750), std::min(scale(1150), root_w - scale(40))), screen_width);
    l.dialog_width =
        std::max(std::min(scale(640), l.max_dialog_width), std::min(l.table_req_width + scale(28), l.max_dialog_width));
    l.columns_room = l.max_dialog_width - scale(28) - table_extra;
    l.visible_rows = std::max(2, std::min(row_count, MISSING_CONTENT_VISIBLE_ROWS));
    l.rows_frame_height = l.visible_rows * scale(42) + scale(18);
    l.intro_wraplength = std::max(scale(24), l.dialog_width - scale(60));
    l.header_right_pad = scale(l.has_scrollbar ? 24 : 8);
    l.col5_right_pad = scale(l.has_scrollbar ? 18 : 6);
    return l;
}

MissingContentView build_missing_content_view(const std::vector<whitelist::ContentIssueRecord>& content_issues,
                                              std::vector<std::string> requirement_lines,
                                              const whitelist::Translate& tr, content::DlcLabels dlc_labels,
                                              const std::function<void(const std::string&)>& log) {
    MissingContentView view;
    view.title = tr("missing_content_window_title", {});
    for (int i = 0; i < MISSING_CONTENT_COLUMNS; ++i) view.headers[i] = tr(HEADER_KEYS[i], {});
    view.download_text = tr("missing_content_download_link", {});
    view.close_text = tr("btn_close", {});
    view.intro_lines = whitelist::get_missing_content_intro_lines(content_issues, tr, dlc_labels);
    view.requirement_lines = std::move(requirement_lines);
    for (const whitelist::ContentIssueRecord& issue : content_issues) {
        MissingContentRow row;
        row.cells = {title_case(issue.type), issue.name, content::get_author_display_name(issue.author, dlc_labels),
                     whitelist::get_content_issue_display_text(issue, tr, dlc_labels),
                     whitelist::get_content_issue_version_display(issue)};
        const std::string url = values::trim(issue.mod_url);
        if (net::is_web_address(url)) {
            row.download_url = url;
        } else if (!url.empty()) {
            // A list row may carry anything; only web addresses reach the browser.
            row.unopenable_url = url;
            if (log) log("Download link not opened (not a web address): " + issue.type + " " + issue.id + ": " + url);
        }
        view.rows.push_back(std::move(row));
    }
    return view;
}

MissingContentDialog::MissingContentDialog(QWidget* root, MissingContentView view, MissingContentActions actions)
    : QDialog(root), actions_(std::move(actions)) {
    const MeasuredColumns measured = measure_columns(view);
    const int root_width = root != nullptr ? root->width() : 0;
    const QRect screen = available_screen_area(root != nullptr ? root : static_cast<QWidget*>(this));
    const int screen_width = screen.isEmpty() ? std::numeric_limits<int>::max() : screen.width();
    const int row_count = static_cast<int>(view.rows.size());
    const MissingContentLayout asked = missing_content_layout(measured.widths, row_count, root_width, screen_width);
    col_widths_ = fit_columns(measured, asked.columns_room);
    layout_ = missing_content_layout(col_widths_, row_count, root_width, screen_width);

    setWindowTitle(qs(view.title));
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("missing_content_dialog"));
    setStyleSheet(QStringLiteral("QDialog#missing_content_dialog { background-color: %1; }").arg(qs(theme::BG)));
    setMinimumSize(std::min(scale(640), layout_.dialog_width), scale(180));

    auto* outer = new QVBoxLayout(this);
    const int pad = scale(14);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(0);

    if (!view.intro_lines.empty()) {
        QLabel* intro = wrapped_label(this, qs(join_lines(view.intro_lines, "")), theme::TEXT);
        intro->setObjectName(QStringLiteral("intro"));
        intro->setMaximumWidth(layout_.intro_wraplength);
        outer->addWidget(intro);
        outer->addSpacing(scale(12));
    }
    if (!view.requirement_lines.empty()) {
        QLabel* requirements = wrapped_label(this, QString(), theme::WARNING_TEXT);
        requirements->setObjectName(QStringLiteral("requirements"));
        requirements->setMaximumWidth(layout_.intro_wraplength);
        // A line the platform's files made too long for a few lines of the label shows on one.
        const QFontMetrics metrics = requirements->fontMetrics();
        QStringList shown, whole;
        for (const std::string& line : view.requirement_lines) {
            whole << QStringLiteral("- ") + display_cut(qs(line));
            shown << (wraps_within(whole.back(), metrics, layout_.intro_wraplength, REQUIREMENT_LINES)
                          ? whole.back()
                          : elide_right(on_one_line(whole.back()), metrics, layout_.intro_wraplength));
        }
        requirements->setText(shown.join(QLatin1Char('\n')));
        if (shown != whole) new Tooltip(requirements, whole.join(QLatin1Char('\n')));
        outer->addWidget(requirements);
        outer->addSpacing(scale(12));
    }

    QFrame* table = rounded_frame(this, theme::PANEL, 6, "table");
    auto* table_layout = new QVBoxLayout(table);
    table_layout->setContentsMargins(scale(8), scale(8), 0, scale(8));
    table_layout->setSpacing(scale(4));
    outer->addWidget(table, 1);

    QFrame* header = rounded_frame(table, theme::PANEL_ALT, 6, "header");
    QGridLayout* header_grid = row_grid(header, col_widths_);
    for (int i = 0; i < MISSING_CONTENT_COLUMNS; ++i) {
        auto* label = new QLabel(qs(view.headers[i]), header);
        label->setFont(cell_font(true));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(qs(theme::TEXT)));
        label->setAlignment((COLUMN_CENTRED[i] ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setContentsMargins(scale(6), scale(6), i == 5 ? layout_.col5_right_pad : scale(6), scale(6));
        header_grid->addWidget(label, 0, i);
    }
    auto* header_holder = new QHBoxLayout;
    header_holder->setContentsMargins(0, 0, layout_.header_right_pad, 0);
    header_holder->addWidget(header);
    table_layout->addLayout(header_holder);

    body_ = new QScrollArea(table);
    body_->setObjectName(QStringLiteral("body"));
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setFixedHeight(layout_.rows_frame_height);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setVerticalScrollBarPolicy(layout_.has_scrollbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    body_->setStyleSheet(QStringLiteral("QScrollArea#body, QWidget#rows { background: transparent; }"));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("rows"));
    auto* rows_layout = new QVBoxLayout(rows);
    rows_layout->setContentsMargins(0, 0, layout_.has_scrollbar ? scale(6) : 0, 0);
    rows_layout->setSpacing(scale(4));
    const QFontMetrics cell_metrics(cell_font(false));
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        const MissingContentRow& row = view.rows[r];
        QFrame* frame = rounded_frame(rows, theme::ROW_NORMAL, 4, "row");
        QGridLayout* grid = row_grid(frame, col_widths_);
        for (int i = 0; i < 5; ++i) {
            // A cell keeps to one line, so every row is as high as the body counts it: a text too
            // wide for its column, or of several lines, is cut at the column's edge.
            const MeasuredCell& measured_cell = measured.rows[r][i];
            const int room = col_widths_[i] - scale(12);
            QLabel* cell = !measured_cell.lines && measured_cell.width <= room
                               ? wrapped_label(frame, measured_cell.text, theme::TEXT)
                               : cut_label(frame, measured_cell.text, cell_metrics, room, theme::TEXT);
            cell->setFont(cell_font(false));
            cell->setAlignment((COLUMN_CENTRED[i] ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
            cell->setContentsMargins(scale(6), scale(6), scale(6), scale(6));
            grid->addWidget(cell, 0, i);
        }
        QPushButton* download = nullptr;
        if (!row.download_url.empty()) {
            download = new ThemedButton(qs(view.download_text), frame);
            download->setStyleSheet(button_style(theme::BTN_BLUE, theme::BTN_BLUE_HOVER));
            download->setMinimumHeight(scale(28));
            const std::string url = row.download_url;
            connect(download, &QPushButton::clicked, this, [this, url] {
                if (actions_.open_url) actions_.open_url(url);
            });
            auto* holder = new QHBoxLayout;
            holder->setContentsMargins(scale(6), scale(5), layout_.col5_right_pad, scale(5));
            holder->addWidget(download);
            grid->addLayout(holder, 0, 5);
        } else {
            // An address that may not be opened is still shown, so the player can judge it; one
            // too long for a few lines of its cell shows its start.
            const QString url = display_cut(qs(row.unopenable_url));
            const int room = col_widths_[5] - scale(6) - layout_.col5_right_pad;
            const QFontMetrics metrics = frame->fontMetrics();
            QLabel* cell = wraps_within(url, metrics, room, URL_LINES)
                               ? wrapped_label(frame, url, theme::MUTED_TEXT)
                               : cut_label(frame, url, metrics, room, theme::MUTED_TEXT);
            cell->setObjectName(QStringLiteral("unopenable_url"));
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            cell->setContentsMargins(scale(6), scale(6), layout_.col5_right_pad, scale(6));
            grid->addWidget(cell, 0, 5);
        }
        download_buttons_.push_back(download);
        rows_layout->addWidget(frame);
    }
    rows_layout->addStretch(1);
    body_->setWidget(rows);
    table_layout->addWidget(body_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, scale(12), 0, 0);
    refresh_button_ = new ThemedButton(this);
    refresh_button_->setObjectName(QStringLiteral("refresh"));
    const QPixmap glyph = build_refresh_glyph_image();
    if (glyph.isNull()) {
        refresh_button_->setText(QStringLiteral("\u27F3"));
    } else {
        refresh_button_->setIcon(QIcon(glyph));
    }
    refresh_button_->setFixedSize(scale(28), scale(28));
    refresh_button_->setStyleSheet(button_style(theme::PANEL_ALT, theme::BTN_GRAY_HOVER));
    connect(refresh_button_, &QPushButton::clicked, this, [this] {
        if (actions_.refresh) actions_.refresh();
    });
    close_button_ = new ThemedButton(qs(view.close_text), this);
    close_button_->setObjectName(QStringLiteral("close"));
    close_button_->setFixedWidth(scale(132));
    close_button_->setMinimumHeight(scale(28));
    close_button_->setStyleSheet(button_style(theme::BTN_BLUE, theme::BTN_BLUE_HOVER));
    connect(close_button_, &QPushButton::clicked, this, [this] {
        if (actions_.close) actions_.close();
    });
    for (QPushButton* button : {refresh_button_, close_button_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    footer->addWidget(refresh_button_);
    footer->addStretch(1);
    footer->addWidget(close_button_);
    outer->addLayout(footer);

    center_dialog_over_root(this, root, nullptr, layout_.dialog_width);
    // Centred over a main window that reaches past the screen, it comes back inside the screen.
    const QRect frame = frameGeometry();
    const QRect placed = keep_inside(frame, screen);
    if (placed != frame) move(pos() + (placed.topLeft() - frame.topLeft()));
}

void MissingContentDialog::closeEvent(QCloseEvent* event) {
    // The close box ends the dialog the same way as the close button: through the hub.
    event->ignore();
    if (actions_.close) {
        actions_.close();
    } else {
        event->accept();
    }
}

void MissingContentDialog::reject() {
    if (actions_.close) {
        actions_.close();
    } else {
        QDialog::reject();
    }
}

void run_guarded_refresh(bool& refreshing, const std::function<void()>& callback) {
    if (refreshing) return;
    refreshing = true;
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{refreshing};
    if (callback) callback();
}

}  // namespace quelvar::ui
