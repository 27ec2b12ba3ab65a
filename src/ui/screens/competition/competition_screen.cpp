#include "ui/screens/competition/competition_screen.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/foundation/button_look.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/object_names.h"

namespace quelvar::ui::competition_screen {

namespace competition_screen_widget {

// The table's columns: "#", picture, name, points, restarts, time, trusted, watch, report.
constexpr int COLUMNS = 9;
constexpr int AVATAR_SIZE = 24;
constexpr int ROW_HEIGHT = 32;

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* make_label(QWidget* parent, std::string_view name, int size, bool bold, std::string_view colour, bool wrap) {
    auto* label = new QLabel(parent);
    if (!name.empty()) label->setObjectName(qs(name));
    label->setFont(to_qfont(theme::font(size, bold)));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(colour)));
    label->setWordWrap(wrap);
    return label;
}

QPushButton* make_button(QWidget* parent, std::string_view name, std::string_view fill, std::string_view hover,
                         int min_width) {
    const std::string object_name(name);
    return make_dialog_button(parent, object_name.c_str(), fill, hover, min_width);
}

// A switch button: the accent while it is the chosen one, grey otherwise.
QString switch_sheet(bool selected) {
    const ButtonLook look{"", true, std::string(selected ? theme::ACCENT : theme::BTN_GRAY),
                          std::string(selected ? theme::ACCENT_HOVER : theme::BTN_GRAY_HOVER),
                          std::string(selected ? theme::TEXT_ON_ACCENT : theme::TEXT)};
    return button_look_sheet(look, theme::scale(6));
}

// A row control drawn as a link: no fill, the link colour.
QString link_sheet() {
    return QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 0 %2; }"
                          "QPushButton:hover { color: %3; }")
        .arg(qs(theme::LINK_TEXT), px(theme::scale(4)), qs(theme::TEXT));
}

}  // namespace competition_screen_widget

namespace csw = competition_screen_widget;

struct CompetitionScreen::RowWidgets {
    QFrame* strip = nullptr;  // the row's fill behind its cells
    QLabel* rank = nullptr;
    QLabel* avatar = nullptr;
    QLabel* name = nullptr;
    QLabel* tag = nullptr;
    QLabel* score = nullptr;
    QLabel* restarts = nullptr;
    QLabel* time = nullptr;
    QPushButton* trust = nullptr;
    QPushButton* watch = nullptr;
    QPushButton* report = nullptr;
};

CompetitionScreen::CompetitionScreen(QWidget* parent, bool dev_tools) : QFrame(parent), dev_tools_(dev_tools) {
    setObjectName(qs(names::SCREEN));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(qs(names::SCREEN), qs(theme::BG)));
    auto* outer = new QVBoxLayout(this);
    const int pad = theme::scale(theme::PAD_LG);
    // The mode tab bar lies over the top of the column.
    outer->setContentsMargins(pad, theme::scale(52), pad, pad);
    outer->setSpacing(theme::scale(theme::PAD_MD));

    auto* top = new ui::Panel(this);
    outer->addWidget(top);
    build_header(top);

    auto* board = new ui::Panel(this);
    outer->addWidget(board, 1);
    auto* column = new QVBoxLayout(board);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scale(theme::PAD_SM));
    auto* switches = new QHBoxLayout;
    switches->setSpacing(theme::scale(theme::PAD_XS));
    views_layout_ = new QHBoxLayout;
    views_layout_->setSpacing(theme::scale(theme::PAD_XS));
    modes_layout_ = new QHBoxLayout;
    modes_layout_->setSpacing(theme::scale(theme::PAD_XS));
    switches->addLayout(views_layout_);
    switches->addStretch(1);
    switches->addLayout(modes_layout_);
    column->addLayout(switches);
    leaderboard_status_ = csw::make_label(board, names::LEADERBOARD_STATUS_LABEL, 11, false, theme::MUTED_TEXT, true);
    column->addWidget(leaderboard_status_);

    scroll_ = new QScrollArea(board);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    rows_host_ = new QWidget;
    rows_host_->setObjectName(qs(names::ROWS));
    rows_host_->setStyleSheet(QStringLiteral("QWidget#%1 { background: transparent; }").arg(qs(names::ROWS)));
    grid_ = new QGridLayout(rows_host_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(theme::scale(2));
    grid_->setColumnStretch(2, 1);
    for (int column_index = 0; column_index < csw::COLUMNS; ++column_index) {
        auto* header = csw::make_label(rows_host_, {}, 10, true, theme::SUBTLE_TEXT, false);
        header->setContentsMargins(theme::scale(6), 0, theme::scale(6), theme::scale(4));
        grid_->addWidget(header, 0, column_index);
        headers_.push_back(header);
    }
    empty_ = csw::make_label(rows_host_, names::EMPTY_TABLE_LABEL, 11, false, theme::MUTED_TEXT, true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, theme::scale(24), 0, theme::scale(24));
    grid_->addWidget(empty_, 1, 0, 1, csw::COLUMNS);
    grid_->setRowStretch(1000, 1);
    scroll_->setWidget(rows_host_);
    column->addWidget(scroll_, 1);
}

CompetitionScreen::~CompetitionScreen() {
    for (RowWidgets* row : rows_) delete row;
}

void CompetitionScreen::build_header(QWidget* body) {
    const int pad = theme::scale(theme::PAD_LG);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scale(theme::PAD_SM));

    auto* user_row = new QHBoxLayout;
    user_ = csw::make_label(body, names::USER_LABEL, 13, true, theme::TEXT, false);
    reset_ = csw::make_button(body, names::RESET_CHANNEL_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 120);
    user_row->addWidget(user_, 1);
    user_row->addWidget(reset_);
    column->addLayout(user_row);
    ban_ = csw::make_label(body, names::BAN_LABEL, 12, true, theme::DANGER_TEXT, true);
    ban_->setVisible(false);
    column->addWidget(ban_);

    summary_ = csw::make_label(body, names::SUMMARY_LABEL, 12, false, theme::TEXT, true);
    submission_ = csw::make_label(body, names::SUBMISSION_LABEL, 12, false, theme::MUTED_TEXT, true);
    status_ = csw::make_label(body, names::STATUS_LABEL, 11, false, theme::WARNING_TEXT, true);
    column->addWidget(summary_);
    column->addWidget(submission_);
    column->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(theme::scale(theme::PAD_SM));
    submit_ = csw::make_button(body, names::SUBMIT_BUTTON, theme::BTN_BLUE, theme::BTN_BLUE_HOVER, 140);
    refresh_ = csw::make_button(body, names::REFRESH_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 110);
    history_ = csw::make_button(body, names::HISTORY_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 110);
    buttons->addWidget(submit_);
    buttons->addWidget(refresh_);
    buttons->addWidget(history_);
    buttons->addStretch(1);
    if (dev_tools_) {
        generate_test_ = csw::make_button(body, names::GENERATE_TEST_BUTTON, theme::BTN_WARN, theme::BTN_WARN_HOVER, 200);
        buttons->addWidget(generate_test_);
    }
    column->addLayout(buttons);

    const auto on = [this](QPushButton* button, std::function<void()> Callbacks::*slot) {
        if (!button) return;
        connect(button, &QPushButton::clicked, this, [this, slot] {
            if (callbacks_.*slot) (callbacks_.*slot)();
        });
    };
    on(submit_, &Callbacks::submit);
    on(refresh_, &Callbacks::refresh);
    on(history_, &Callbacks::history);
    on(generate_test_, &Callbacks::generate_test);
    on(reset_, &Callbacks::reset_channel);
}

bool CompetitionScreen::set_user(const UserView& view) {
    bool wrote = set_text_if_changed(user_, csw::q(view.text));
    wrote |= set_text_if_changed(reset_, csw::q(view.reset_text));
    wrote |= set_visible_if_changed(reset_, view.reset_visible);
    wrote |= set_text_if_changed(ban_, csw::q(view.ban_text));
    wrote |= set_visible_if_changed(ban_, !view.ban_text.empty());
    view_.user = view;
    return wrote;
}

bool CompetitionScreen::set_status(const std::string& text) {
    bool wrote = set_text_if_changed(status_, csw::q(text));
    wrote |= set_visible_if_changed(status_, !text.empty());
    view_.status = text;
    return wrote;
}

bool CompetitionScreen::set_submission(const SubmissionView& view) {
    bool wrote = set_text_if_changed(summary_, csw::q(view.summary));
    wrote |= set_text_if_changed(submission_, csw::q(view.submission));
    wrote |= set_visible_if_changed(submission_, !view.submission.empty());
    if (view.submission_colour != view_.submission.submission_colour || submission_->styleSheet().isEmpty())
        wrote |= set_style_sheet_if_changed(
            submission_, QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(view.submission_colour)));
    wrote |= set_text_if_changed(submit_, csw::q(view.submit_text));
    wrote |= set_text_if_changed(refresh_, csw::q(view.refresh_text));
    wrote |= set_text_if_changed(history_, csw::q(view.history_text));
    wrote |= set_visible_if_changed(history_, view.history_visible);
    if (generate_test_) wrote |= set_text_if_changed(generate_test_, csw::q(view.generate_test_text));
    view_.submission = view;
    return wrote;
}

bool CompetitionScreen::fill_switch(std::vector<QPushButton*>& buttons, QHBoxLayout* layout,
                                    const std::vector<SwitchOption>& options, const std::string& selected, bool views) {
    bool wrote = false;
    // The options are fixed for a run; a different list rebuilds the buttons.
    bool same_ids = buttons.size() == options.size();
    for (std::size_t i = 0; same_ids && i < options.size(); ++i)
        same_ids = buttons[i]->property("option_id").toString() == csw::q(options[i].id);
    if (!same_ids) {
        for (QPushButton* button : buttons) delete button;
        buttons.clear();
        for (const SwitchOption& option : options) {
            const std::string name = views ? names::view_button(option.id) : names::mode_button(option.id);
            QPushButton* button = csw::make_button(this, name, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 80);
            button->setProperty("option_id", csw::q(option.id));
            connect(button, &QPushButton::clicked, this, [this, id = option.id, views] {
                const auto& callback = views ? callbacks_.view : callbacks_.mode;
                if (callback) callback(id);
            });
            layout->addWidget(button);
            buttons.push_back(button);
        }
        wrote = true;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        wrote |= set_text_if_changed(buttons[i], csw::q(options[i].label));
        wrote |= set_style_sheet_if_changed(buttons[i], csw::switch_sheet(options[i].id == selected));
    }
    return wrote;
}

bool CompetitionScreen::set_switches(const SwitchesView& view) {
    bool wrote = fill_switch(view_buttons_, views_layout_, view.views, view.view, true);
    wrote |= fill_switch(mode_buttons_, modes_layout_, view.modes, view.mode, false);
    view_.switches = view;
    return wrote;
}

bool CompetitionScreen::set_leaderboard_status(const std::string& text) {
    const bool wrote = set_text_if_changed(leaderboard_status_, csw::q(text));
    view_.leaderboard_status = text;
    return wrote;
}

CompetitionScreen::RowWidgets* CompetitionScreen::make_row(int index) {
    auto* row = new RowWidgets;
    const int grid_row = index + 1;
    row->strip = new QFrame(rows_host_);
    row->strip->setObjectName(qs(names::row(index)));
    grid_->addWidget(row->strip, grid_row, 0, 1, csw::COLUMNS);
    const auto cell = [this](std::string_view name, bool bold, std::string_view colour) {
        QLabel* label = csw::make_label(rows_host_, name, 11, bold, colour, false);
        label->setContentsMargins(theme::scale(6), 0, theme::scale(6), 0);
        label->setFixedHeight(theme::scale(csw::ROW_HEIGHT));
        return label;
    };
    row->rank = cell({}, true, theme::MUTED_TEXT);
    row->avatar = new QLabel(rows_host_);
    row->avatar->setObjectName(qs(names::row_avatar(index)));
    row->avatar->setFixedSize(theme::scale(csw::AVATAR_SIZE + 8), theme::scale(csw::ROW_HEIGHT));
    row->avatar->setAlignment(Qt::AlignCenter);
    row->avatar->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* name_cell = new QWidget(rows_host_);
    name_cell->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* name_line = new QHBoxLayout(name_cell);
    name_line->setContentsMargins(0, 0, 0, 0);
    name_line->setSpacing(0);
    row->name = cell(names::row_name(index), false, theme::TEXT);
    row->tag = cell({}, true, theme::WARNING_TEXT);
    name_line->addWidget(row->name);
    name_line->addWidget(row->tag);
    name_line->addStretch(1);
    row->score = cell({}, true, theme::TEXT);
    row->restarts = cell({}, false, theme::TEXT);
    row->time = cell({}, false, theme::TEXT);
    const auto control = [this, index](std::string name, std::function<void(int)> Callbacks::*slot) {
        auto* button = new QPushButton(rows_host_);
        button->setObjectName(csw::q(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(to_qfont(theme::font(11)));
        button->setFixedHeight(theme::scale(csw::ROW_HEIGHT - 6));
        button->setStyleSheet(csw::link_sheet());
        connect(button, &QPushButton::clicked, this, [this, index, slot] {
            if (callbacks_.*slot) (callbacks_.*slot)(index);
        });
        return button;
    };
    row->trust = control(names::row_trust(index), &Callbacks::trust);
    row->trust->setFont(to_qfont(theme::font(15)));
    row->watch = control(names::row_watch(index), &Callbacks::watch);
    row->report = control(names::row_report(index), &Callbacks::report);
    QWidget* cells[] = {row->rank, row->avatar, name_cell, row->score, row->restarts, row->time,
                        row->trust, row->watch, row->report};
    for (int column_index = 0; column_index < csw::COLUMNS; ++column_index)
        grid_->addWidget(cells[column_index], grid_row, column_index, Qt::AlignVCenter);
    return row;
}

bool CompetitionScreen::fill_row(RowWidgets& row, const RowView& view) {
    bool wrote = set_style_sheet_if_changed(
        row.strip, QStringLiteral("QFrame { background: %1; border-radius: %2; }").arg(qs(view.fill), px(theme::scale(4))));
    wrote |= set_text_if_changed(row.rank, csw::q(view.rank));
    wrote |= set_text_if_changed(row.name, csw::q(view.name));
    wrote |= set_text_if_changed(row.tag, csw::q(view.tag));
    wrote |= set_visible_if_changed(row.tag, !view.tag.empty());
    wrote |= set_text_if_changed(row.score, csw::q(view.score));
    wrote |= set_text_if_changed(row.restarts, csw::q(view.restarts));
    wrote |= set_text_if_changed(row.time, csw::q(view.time));
    const auto control = [&wrote](QPushButton* button, const std::string& text) {
        wrote |= set_text_if_changed(button, csw::q(text));
        // Kept in the layout while hidden, so the columns do not shift between rows.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        wrote |= set_visible_if_changed(button, !text.empty());
    };
    control(row.trust, view.trusted_mark);
    control(row.watch, view.watch_text);
    control(row.report, view.report_text);
    if (view.avatar.isNull()) {
        wrote |= set_pixmap_if_changed(row.avatar, QPixmap(), QString());
    } else {
        const int side = theme::scale(csw::AVATAR_SIZE);
        const qreal ratio = row.avatar->devicePixelRatioF();
        QPixmap shown = view.avatar.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        wrote |= set_pixmap_if_changed(row.avatar, shown, csw::q(view.avatar_key) + QStringLiteral("@") +
                                                              QString::number(side));
    }
    return wrote;
}

bool CompetitionScreen::set_table(const TableView& view) {
    bool wrote = false;
    for (std::size_t i = 0; i < headers_.size(); ++i)
        wrote |= set_text_if_changed(headers_[i], i < view.headers.size() ? csw::q(view.headers[i]) : QString());
    wrote |= set_text_if_changed(empty_, csw::q(view.empty_text));
    wrote |= set_visible_if_changed(empty_, view.rows.empty());
    // Rows are kept and refilled; only a longer table adds rows, a shorter one drops its tail.
    while (rows_.size() > view.rows.size()) {
        RowWidgets* row = rows_.back();
        rows_.pop_back();
        for (QWidget* widget : {static_cast<QWidget*>(row->strip), static_cast<QWidget*>(row->rank),
                                static_cast<QWidget*>(row->avatar), row->name->parentWidget(),
                                static_cast<QWidget*>(row->score), static_cast<QWidget*>(row->restarts),
                                static_cast<QWidget*>(row->time), static_cast<QWidget*>(row->trust),
                                static_cast<QWidget*>(row->watch), static_cast<QWidget*>(row->report)}) {
            grid_->removeWidget(widget);
            widget->deleteLater();
        }
        delete row;
        wrote = true;
    }
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const bool added = i >= rows_.size();
        if (added) {
            rows_.push_back(make_row(static_cast<int>(i)));
            wrote = true;
        }
        if (added || i >= view_.table.rows.size() || !(view_.table.rows[i] == view.rows[i]))
            wrote |= fill_row(*rows_[i], view.rows[i]);
    }
    view_.table = view;
    return wrote;
}

int CompetitionScreen::avatar_pixels() const {
    return std::max(1, static_cast<int>(std::lround(theme::scale(csw::AVATAR_SIZE) * devicePixelRatioF())));
}

bool CompetitionScreen::set_view(const CompetitionView& view) {
    bool wrote = set_user(view.user);
    wrote |= set_status(view.status);
    wrote |= set_submission(view.submission);
    wrote |= set_switches(view.switches);
    wrote |= set_leaderboard_status(view.leaderboard_status);
    wrote |= set_table(view.table);
    return wrote;
}

}  // namespace quelvar::ui::competition_screen
