/*
 * Builds a page of a header panel over a leaderboard panel and then refreshes it in place from
 * view records. The constructor creates the lasting widgets; the switch buttons come later, when
 * set_switches first brings their options. A section's setter pushes the texts, colours and
 * visibility into the widgets, reports whether something was written, and keeps the record in
 * view_, which later calls compare against. set_view runs the section setters in turn and merges
 * their answers. Clicks travel the other way, through callbacks_, which is read at the moment of
 * the click, so the callbacks may be set or replaced after the widgets exist.
 */
#include "ui/screens/competition/competition_screen.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/foundation/button_look.h"
#include "ui/foundation/elided_label.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/object_names.h"

namespace quelvar::ui::competition_screen {

namespace competition_screen_widget {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Sets object name, font and colour in one place for plain and elided labels alike. An empty name
// leaves the object name unset. set_submission builds its sheet from the same pattern, so keep the
// two alike, or a recoloured label would lose its transparent background.
void give_look(QLabel& label, std::string_view name, int size, bool bold, std::string_view colour) {
    if (!name.empty()) label.setObjectName(qs(name));
    label.setFont(to_qfont(theme::font(size, bold)));
    label.setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(colour)));
}

QLabel* make_label(QWidget* parent, std::string_view name, int size, bool bold, std::string_view colour, bool wrap) {
    auto* label = new QLabel(parent);
    give_look(*label, name, size, bold, colour);
    label->setWordWrap(wrap);
    return label;
}

// A line whose text comes from the backend or the video service: past `lines` lines of its
// room it is elided, the whole text in its tooltip, so it never widens or lengthens the header.
ElidedLabel* make_outside_line(QWidget* parent, std::string_view name, int size, bool bold, std::string_view colour,
                               int lines) {
    auto* label = new ElidedLabel(parent, lines);
    give_look(*label, name, size, bold, colour);
    return label;
}

// A status or ban line wraps over at most this many lines, which every shipped text keeps to.
constexpr int OUTSIDE_LINE_MAX_LINES = 3;

QPushButton* make_button(QWidget* parent, std::string_view name, std::string_view fill, std::string_view hover,
                         int min_width) {
    // A string_view promises no terminating zero, so the name is copied into a string before it is
    // passed on as a C string.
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

}  // namespace competition_screen_widget

namespace csw = competition_screen_widget;

// dev_tools_ is set in the initialiser list because build_header, called further down, reads it to
// decide on the test button.
CompetitionScreen::CompetitionScreen(QWidget* parent, bool dev_tools) : QFrame(parent), dev_tools_(dev_tools) {
    setObjectName(qs(names::SCREEN));
    setAutoFillBackground(true);
    // The selector names this one frame. Labels and panels below it could otherwise pick up the
    // background too, since a QLabel is itself a QFrame.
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
    // Stretch 1 gives the board the height left over by the header, and the table takes it up in
    // turn inside the board.
    outer->addWidget(board, 1);
    auto* column = new QVBoxLayout(board);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scale(theme::PAD_SM));
    auto* switches = new QHBoxLayout;
    switches->setSpacing(theme::scale(theme::PAD_XS));
    // Both switch rows start empty and are filled by fill_switch. They are kept as members so that
    // buttons can be added long after construction; the stretch between them holds the views at
    // the left and the modes at the right.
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

    table_ = new LeaderboardTable(board);
    // One handler serves the three row controls: trust and watch are picked by name, and whatever
    // other part arrives goes to report. The reference binds to the member itself, so no callback
    // is copied per click, and an unset one is skipped.
    table_->set_on_control([this](RowPart part, int row) {
        const std::function<void(int)>& callback = part == RowPart::trust   ? callbacks_.trust
                                                   : part == RowPart::watch ? callbacks_.watch
                                                                            : callbacks_.report;
        if (callback) callback(row);
    });
    column->addWidget(table_, 1);
}

CompetitionScreen::~CompetitionScreen() = default;

void CompetitionScreen::build_header(QWidget* body) {
    const int pad = theme::scale(theme::PAD_LG);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scale(theme::PAD_SM));

    auto* user_row = new QHBoxLayout;
    user_ = csw::make_outside_line(body, names::USER_LABEL, 13, true, theme::TEXT, 1);
    reset_ = csw::make_button(body, names::RESET_CHANNEL_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 120);
    user_row->addWidget(user_, 1);
    user_row->addWidget(reset_);
    column->addLayout(user_row);
    ban_ = csw::make_outside_line(body, names::BAN_LABEL, 12, true, theme::DANGER_TEXT, csw::OUTSIDE_LINE_MAX_LINES);
    // Hidden from the start, so no gap shows in the column until set_user brings a ban text.
    ban_->setVisible(false);
    column->addWidget(ban_);

    summary_ = csw::make_label(body, names::SUMMARY_LABEL, 12, false, theme::TEXT, true);
    submission_ = csw::make_label(body, names::SUBMISSION_LABEL, 12, false, theme::MUTED_TEXT, true);
    status_ =
        csw::make_outside_line(body, names::STATUS_LABEL, 11, false, theme::WARNING_TEXT, csw::OUTSIDE_LINE_MAX_LINES);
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
    // Without developer tools generate_test_ stays null, so code that uses it has to check first,
    // as the connecting helper below and set_submission do.
    if (dev_tools_) {
        generate_test_ =
            csw::make_button(body, names::GENERATE_TEST_BUTTON, theme::BTN_WARN, theme::BTN_WARN_HOVER, 200);
        buttons->addWidget(generate_test_);
    }
    column->addLayout(buttons);

    // Ties a button to a field of Callbacks rather than to the function stored there now. The
    // field is looked up on each click, so set_callbacks can come later, and an empty one does
    // nothing. A null button is passed over.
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

// The shown texts go through display_cut_utf8, while view_.user keeps them as given, and the ban
// line's visibility follows the uncut text. The answers are joined with |= and not ||, because ||
// would skip the remaining writes once one had reported a change.
bool CompetitionScreen::set_user(const UserView& view) {
    bool wrote = user_->set_full_text(display_cut_utf8(view.text));
    wrote |= set_text_if_changed(reset_, csw::q(view.reset_text));
    wrote |= set_visible_if_changed(reset_, view.reset_visible);
    wrote |= ban_->set_full_text(display_cut_utf8(view.ban_text));
    wrote |= set_visible_if_changed(ban_, !view.ban_text.empty());
    view_.user = view;
    return wrote;
}

// An empty text hides the line, so the column closes up around it.
bool CompetitionScreen::set_status(const std::string& text) {
    bool wrote = status_->set_full_text(display_cut_utf8(text));
    wrote |= set_visible_if_changed(status_, !text.empty());
    view_.status = text;
    return wrote;
}

bool CompetitionScreen::set_submission(const SubmissionView& view) {
    bool wrote = set_text_if_changed(summary_, csw::q(view.summary));
    wrote |= set_text_if_changed(submission_, csw::q(view.submission));
    wrote |= set_visible_if_changed(submission_, !view.submission.empty());
    // The colour is compared with that of the last record, which is why view_.submission is
    // replaced only at the end of the method. Assigned earlier, the two would always match and a
    // new colour would never reach the label.
    if (view.submission_colour != view_.submission.submission_colour || submission_->styleSheet().isEmpty())
        wrote |= set_style_sheet_if_changed(
            submission_,
            QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(view.submission_colour)));
    wrote |= set_text_if_changed(submit_, csw::q(view.submit_text));
    wrote |= set_text_if_changed(refresh_, csw::q(view.refresh_text));
    wrote |= set_text_if_changed(history_, csw::q(view.history_text));
    wrote |= set_visible_if_changed(history_, view.history_visible);
    if (generate_test_) wrote |= set_text_if_changed(generate_test_, csw::q(view.generate_test_text));
    view_.submission = view;
    return wrote;
}

// Brings one row of buttons in line with its options, then sets labels and the highlight. `views`
// picks the object names and the callback, so the same code serves both rows. Buttons are matched
// by id and position: going from ids a, b to b, a has equal sizes but differs at index 0, so the
// row is rebuilt, while a changed label alone keeps the buttons. An empty list removes them all.
bool CompetitionScreen::fill_switch(std::vector<QPushButton*>& buttons, QHBoxLayout* layout,
                                    const std::vector<SwitchOption>& options, const std::string& selected, bool views) {
    bool wrote = false;
    // The options are fixed for a run; a different list rebuilds the buttons.
    bool same_ids = buttons.size() == options.size();
    for (std::size_t i = 0; same_ids && i < options.size(); ++i)
        same_ids = buttons[i]->property("option_id").toString() == csw::q(options[i].id);
    if (!same_ids) {
        // Deleting a widget also takes it out of its layout, so the new buttons start from an
        // empty row. The clear then drops the pointers that no longer lead anywhere.
        for (QPushButton* button : buttons) delete button;
        buttons.clear();
        for (const SwitchOption& option : options) {
            const std::string name = views ? names::view_button(option.id) : names::mode_button(option.id);
            QPushButton* button = csw::make_button(this, name, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 80);
            button->setProperty("option_id", csw::q(option.id));
            // The id is captured by value, since the option belongs to the caller's record and may
            // be gone by the time of a click.
            connect(button, &QPushButton::clicked, this, [this, id = option.id, views] {
                const auto& callback = views ? callbacks_.view : callbacks_.mode;
                if (callback) callback(id);
            });
            // Adding the button to the layout also moves it from this screen to the board, the
            // widget that the layout belongs to.
            layout->addWidget(button);
            buttons.push_back(button);
        }
        wrote = true;
    }
    // By now both lists have the same length, so one index serves both. The highlight is worked
    // out for every button on each call, which also turns the previously chosen one grey; an id
    // that matches no option leaves them all grey.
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

bool CompetitionScreen::set_table(const TableView& view) {
    // The table receives the rows of the previous record beside the new view, so view_.table must
    // be replaced after this call and not before. The picture size is worked out afresh each time,
    // as the pixel ratio can change when the window moves to another display.
    const bool wrote = table_->set_table(view, view_.table.rows, avatar_pixels());
    view_.table = view;
    return wrote;
}

int CompetitionScreen::shown_rows() const { return table_->rows().rowCount(); }

// Not a pure query: it may scroll the table. A row outside the shown ones gives an empty rectangle
// and scrolls nothing. The part's numeric value doubles as the column index, so the order of
// RowPart has to match the model's columns.
QRect CompetitionScreen::row_part_rect(int row, RowPart part) {
    if (row < 0 || row >= shown_rows()) return {};
    table_->scrollTo(table_->rows().index(row, static_cast<int>(part)), QAbstractItemView::EnsureVisible);
    return table_->part_rect(row, part);
}

// The look's picture side times the display's pixel ratio, rounded to the nearest whole pixel: a
// side of 25 at a ratio of 1.5 is 37.5 and gives 38. The result is never below 1.
int CompetitionScreen::avatar_pixels() const {
    return std::max(1, static_cast<int>(std::lround(table_->look().picture * devicePixelRatioF())));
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
