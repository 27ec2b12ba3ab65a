/*
 * Builds a modal form of two menus and two buttons that keeps no decisions of its own. Data comes
 * in through set_view, which updates the widgets and then remembers the view, while picks, clicks
 * and close requests go out through callbacks_. A callback that is not set is skipped. Nothing
 * here hides the window: every way of closing it ends in the close callback.
 */
#include "ui/dialogs/competition_report/competition_report_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/foundation/button_look.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/option_menu_look.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::competition_report {

namespace competition_report_dialog {

// A null `name` leaves the label without an object name. A wrapped label gets a fixed scaled
// width, so that its height follows from its text.
QLabel* make_text(QWidget* parent, const char* name, int size, bool bold, std::string_view colour, bool wrap) {
    auto* label = new QLabel(parent);
    if (name) label->setObjectName(name);
    label->setFont(to_qfont(theme::font(size, bold)));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look_colour_css(colour)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap) {
        label->setWordWrap(true);
        label->setFixedWidth(theme::scale(TEXT_WIDTH));
    }
    return label;
}

// The options and the shown entry, without reporting a pick; an empty or unknown label shows
// nothing chosen.
void fill_menu(Dropdown* menu, const QStringList& labels, const QString& current) {
    // Signals stay blocked until the function returns, so neither new items nor a new index
    // reaches listeners of the menu.
    const QSignalBlocker quiet(menu);
    set_items_if_changed(menu, labels);
    // With labels A, B, C, a current of B gives index 1; an unknown label gives -1 from indexOf,
    // which clears the choice. Empty is tested first, so it never matches an empty entry.
    set_current_index_if_changed(menu, current.isEmpty() ? -1 : static_cast<int>(labels.indexOf(current)));
}

}  // namespace competition_report_dialog

namespace crd = competition_report_dialog;

CompetitionReportDialog::CompetitionReportDialog(QWidget* parent) : QDialog(parent) {
    make_modal_dialog(*this, DIALOG_NAME);
    auto* frame = new QVBoxLayout(this);
    const int pad = theme::scale(16);
    frame->setContentsMargins(pad, pad, pad, pad);
    frame->setSpacing(0);
    // The layout holds the window at its size hint: it follows longer or shorter texts, and the
    // user cannot resize it.
    frame->setSizeConstraint(QLayout::SetFixedSize);

    intro_ = crd::make_text(this, INTRO_LABEL, 12, false, "white", true);
    reason_label_ = crd::make_text(this, nullptr, 11, true, "white", false);
    reason_menu_ = make_option_menu(this, REASON_MENU, MENU_WIDTH, panel_option_menu());
    stage_label_ = crd::make_text(this, nullptr, 11, true, "white", false);
    stage_menu_ = make_option_menu(this, STAGE_MENU, MENU_WIDTH, panel_option_menu());
    hint_ = crd::make_text(this, HINT_LABEL, 11, false, theme::MUTED_TEXT, true);
    // The frame's own spacing is 0, so the gap under each widget is just the `below` given here,
    // scaled.
    const auto add = [frame](QWidget* widget, int below) {
        frame->addWidget(widget, 0, Qt::AlignLeft);
        frame->addSpacing(theme::scale(below));
    };
    add(intro_, 12);
    add(reason_label_, 4);
    add(reason_menu_, 12);
    add(stage_label_, 4);
    add(stage_menu_, 8);
    add(hint_, 14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(theme::scale(8));
    buttons->addStretch(1);
    send_button_ = make_dialog_button(this, SEND_BUTTON, theme::BTN_RED, theme::BTN_RED_HOVER, 150);
    cancel_button_ = make_dialog_button(this, CANCEL_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER, 130);
    buttons->addWidget(send_button_);
    buttons->addWidget(cancel_button_);
    frame->addLayout(buttons);

    // textActivated fires only on a user's pick, also when the same entry is picked again, and not
    // when code sets the index.
    connect(reason_menu_, &QComboBox::textActivated, this, [this](const QString& label) {
        if (callbacks_.reason) callbacks_.reason(label);
    });
    connect(stage_menu_, &QComboBox::textActivated, this, [this](const QString& label) {
        if (callbacks_.stage) callbacks_.stage(label);
    });
    connect(send_button_, &QPushButton::clicked, this, [this] {
        if (callbacks_.send) callbacks_.send();
    });
    connect(cancel_button_, &QPushButton::clicked, this, [this] {
        if (callbacks_.close) callbacks_.close();
    });
}

CompetitionReportDialog::~CompetitionReportDialog() = default;

void CompetitionReportDialog::set_view(const ReportView& view) {
    if (windowTitle() != view.texts.title) setWindowTitle(view.texts.title);
    set_text_if_changed(intro_, view.texts.intro);
    set_text_if_changed(reason_label_, view.texts.reason_label);
    set_text_if_changed(stage_label_, view.texts.stage_label);
    set_text_if_changed(hint_, view.texts.hint);
    set_text_if_changed(send_button_, view.texts.send);
    set_text_if_changed(cancel_button_, view.texts.cancel);
    crd::fill_menu(reason_menu_, view.reason_labels, view.reason);
    // view_ still holds the previous view here, which is why it is assigned last; assigned
    // earlier, the two maps would always be equal and new tooltips would never be set.
    if (view.reason_tooltips != view_.reason_tooltips) reason_menu_->set_row_tooltips(view.reason_tooltips);
    crd::fill_menu(stage_menu_, view.stage_labels, view.stage);
    set_enabled_if_changed(stage_menu_, view.stage_enabled);
    view_ = view;
}

void CompetitionReportDialog::place_and_show(QWidget* root) { center_dialog_over_root(this, root, reason_menu_); }

// Ignoring the event keeps the window open until the callback's owner takes it down.
void CompetitionReportDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (callbacks_.close) callbacks_.close();
}

// QDialog calls this on Escape. The base version is not called, since it would hide the window at
// once.
void CompetitionReportDialog::reject() {
    if (callbacks_.close) callbacks_.close();
}

}  // namespace quelvar::ui::competition_report
