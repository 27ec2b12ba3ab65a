/*
 * Builds the profile editor's window in code and turns its clicks into calls on the three
 * callbacks its owner sets. The constructor lays out a single column of nickname, avatar grid and
 * buttons, and add_option then fills the grid one button at a time, recording each under its id so
 * that highlight can restyle it later. A click on an option changes nothing here by itself: the
 * colours move when highlight is called. place_over has to run after the options are added,
 * because it measures the finished layout and then fixes the window at that size.
 */
#include "ui/profile/profile_edit_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/nickname_entry.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::profile {
namespace {

namespace theme = quelvar::ui::theme;

// The token is passed with its length because a string_view need not end in a null. Going through
// QColor normalises it to the "#rrggbb" form that style sheets accept.
QString colour_name(std::string_view token) {
    return QColor(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size()))).name();
}

QString scaled_px(int unscaled) { return QString::number(theme::scale(unscaled)) + QStringLiteral("px"); }

QFont family_font(int size, bool bold = false) { return to_qfont(theme::font(size, bold)); }

// The parent owns the label; the caller still has to add it to a layout.
QLabel* caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(family_font(11, true));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QPushButton* action_button(QWidget* parent, const QString& text, std::string_view fill, std::string_view hover) {
    auto* button = new ThemedButton(text, parent);
    button->setFixedWidth(theme::scale(112));
    button->setFont(family_font(12));
    // Enter must not press it: the dialog binds no keys.
    button->setAutoDefault(false);
    button->setDefault(false);
    // The four values go to one arg call, which fills the markers by number and not by where they
    // stand: %2, the hover fill, is used last in the text.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %3; "
                                         "padding: %4 0; } QPushButton:hover { background: %2; }")
                              .arg(colour_name(fill), colour_name(hover), scaled_px(theme::RADIUS_MD), scaled_px(6)));
    return button;
}

// The border is equally wide in both states, only its colour differs, so selecting an option does
// not shift the picture on the button.
QString option_style(bool selected) {
    const std::string_view fill = selected ? theme::ACCENT : theme::PANEL;
    const std::string_view hover = selected ? theme::ACCENT_HOVER : theme::PANEL_ALT;
    const std::string_view border = selected ? theme::ACCENT : theme::BORDER;
    return QStringLiteral(
               "QPushButton { background: %1; border: %4 solid %3; border-radius: %5; } "
               "QPushButton:hover { background: %2; }")
        .arg(colour_name(fill), colour_name(hover), colour_name(border), scaled_px(2), scaled_px(theme::RADIUS_MD));
}

}  // namespace

ProfileEditDialog::ProfileEditDialog(QWidget* parent, const ProfileEditTexts& texts, const QString& nickname)
    : QDialog(parent) {
    setWindowTitle(texts.title);
    setObjectName(QStringLiteral("profile_edit_dialog"));
    // The selector names this dialog by the object name set above, so the background does not
    // spread to the child widgets; the two strings must stay equal.
    setStyleSheet(QStringLiteral("QDialog#profile_edit_dialog { background: %1; }").arg(colour_name(theme::BG)));
    // The main window takes no input while the editor is up.
    setWindowModality(Qt::WindowModal);

    auto* outer = new QVBoxLayout(this);
    // The window ends DIALOG_BOTTOM_MARGIN below the Save button whatever the scaling (see
    // place_over); a scaled margin there would squeeze the content by the difference.
    outer->setContentsMargins(theme::scale(16), theme::scale(16), theme::scale(16), DIALOG_BOTTOM_MARGIN);
    outer->setSpacing(0);
    container_ = new QFrame(this);
    container_->setObjectName(QStringLiteral("container"));
    outer->addWidget(container_);
    // Takes up any spare height, which keeps the container at the top and the Save button's
    // position independent of how tall the window is for the moment.
    outer->addStretch(1);

    auto* column = new QVBoxLayout(container_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption(container_, texts.nickname_label), 0, Qt::AlignLeft);

    // Shown as stored; the entry keeps every later change a valid nickname.
    nickname_entry_ = new NicknameEntry(nickname, container_);
    nickname_entry_->setObjectName(QStringLiteral("nickname_entry"));
    nickname_entry_->setFont(family_font(12));
    nickname_entry_->setFixedHeight(theme::scale(34));
    nickname_entry_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: white; border: %3 solid %2; border-radius: %4; "
                       "padding: 0 %5; }")
            .arg(colour_name(theme::PANEL), colour_name(theme::BORDER), scaled_px(2), scaled_px(theme::RADIUS_SM),
                 scaled_px(6)));
    column->addSpacing(theme::scale(6));
    column->addWidget(nickname_entry_);
    column->addSpacing(theme::scale(14));

    column->addWidget(caption(container_, texts.avatar_label), 0, Qt::AlignLeft);
    auto* grid_frame = new QFrame(container_);
    grid_frame->setObjectName(QStringLiteral("avatars_grid"));
    grid_ = new QGridLayout(grid_frame);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(theme::scale(12));
    column->addSpacing(theme::scale(8));
    column->addWidget(grid_frame, 0, Qt::AlignHCenter);
    column->addSpacing(theme::scale(14));

    actions_ = new QFrame(container_);
    actions_->setObjectName(QStringLiteral("actions"));
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scale(8));
    save_button_ = action_button(actions_, texts.save, theme::BTN_BLUE, theme::BTN_BLUE_HOVER);
    save_button_->setObjectName(QStringLiteral("save_button"));
    cancel_button_ = action_button(actions_, texts.cancel, theme::BTN_GRAY, theme::BTN_GRAY_HOVER);
    cancel_button_->setObjectName(QStringLiteral("cancel_button"));
    row->addWidget(save_button_);
    row->addWidget(cancel_button_);
    column->addSpacing(theme::scale(8));
    column->addWidget(actions_, 0, Qt::AlignHCenter);

    // The callback is looked up at the click, so it may be set or replaced after construction, and
    // a click before that does nothing. It carries no text: the nickname is available through
    // nickname_text.
    connect(save_button_, &QPushButton::clicked, this, [this] {
        if (on_save_) on_save_();
    });
    connect(cancel_button_, &QPushButton::clicked, this, [this] {
        if (on_close_) on_close_();
    });
}

// Options appear in the order they are added. If an id is added twice, the map keeps the newer
// button, while the earlier one stays in the grid and still reports that id when clicked.
QAbstractButton* ProfileEditDialog::add_option(const std::string& id, const QPixmap& image) {
    auto* button = new ThemedButton(grid_->parentWidget());
    button->setObjectName(QStringLiteral("option_") + QString::fromStdString(id));
    button->setFixedSize(theme::scale(OPTION_BUTTON_SIZE), theme::scale(OPTION_BUTTON_SIZE));
    button->setIcon(QIcon(image));
    button->setIconSize(QSize(theme::scale(OPTION_IMAGE_SIZE), theme::scale(OPTION_IMAGE_SIZE)));
    button->setAutoDefault(false);
    button->setStyleSheet(option_style(false));
    // This property is the record of the selection that highlight and is_highlighted read, so it
    // has to change together with the style sheet.
    button->setProperty("highlighted", false);
    // Slots count from 0: the seventh option has slot 6, which with four columns gives row 1,
    // column 2.
    const int slot = option_count_++;
    grid_->addWidget(button, slot / OPTION_COLUMNS, slot % OPTION_COLUMNS);
    // The id is captured by value, since the reference parameter may be gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [this, id] {
        if (on_option_) on_option_(id);
    });
    options_[id] = button;
    return button;
}

void ProfileEditDialog::highlight(std::string_view selected_id) {
    for (const auto& [id, button] : options_) {
        const bool selected = id == selected_id;
        // Setting a style sheet makes Qt work out the widget's style again, so buttons already in
        // the right state are skipped. Moving the selection restyles just the old and the new
        // option.
        if (button->property("highlighted").toBool() == selected && !button->styleSheet().isEmpty()) continue;
        button->setProperty("highlighted", selected);
        button->setStyleSheet(option_style(selected));
    }
}

bool ProfileEditDialog::is_highlighted(std::string_view id) const {
    // The map's transparent comparison lets a string_view be looked up without building a
    // std::string. An unknown id counts as not highlighted.
    const auto found = options_.find(id);
    return found != options_.end() && found->second->property("highlighted").toBool();
}

QString ProfileEditDialog::nickname_text() const { return nickname_entry_->text(); }

void ProfileEditDialog::place_over(QWidget* root) {
    // Applies fonts and style sheets first, because their padding and borders count in the size
    // hint read next.
    ensurePolished();
    const QSize requested = sizeHint();
    // A provisional size, so that the layout has its final width when the Save button is measured.
    resize(std::max(requested.width(), DIALOG_MIN_WIDTH), requested.height());
    // The Save button is measured where the layout puts it, which the layout of a window never
    // shown has not done yet. The window ends a margin below it: the stretch is left off.
    lay_out_now(*this);
    // The button sits inside nested frames, so its lower edge is mapped to the dialog's
    // coordinates. An edge at 500 gives a window 516 high.
    const int save_bottom = save_button_->mapTo(this, QPoint(0, save_button_->height())).y();
    const QSize wanted(std::max(requested.width(), DIALOG_MIN_WIDTH), save_bottom + DIALOG_BOTTOM_MARGIN);
    if (root) {
        // Built from global coordinates, since a child widget's own position is relative to its
        // parent. Without a root the window is only sized, not positioned.
        const QRect root_client(root->mapToGlobal(QPoint(0, 0)), root->size());
        setGeometry(centred_dialog_geometry(wanted, root_client, DIALOG_MIN_WIDTH));
    } else {
        resize(wanted);
    }
    // Not resizable in either direction.
    setFixedSize(wanted);
    show();
    raise();
    activateWindow();
    nickname_entry_->setFocus(Qt::OtherFocusReason);
}

void ProfileEditDialog::schedule_placement(QWidget* root) {
    // Becomes null if the root is destroyed during the delay; place_over then shows the window
    // without centring it.
    QPointer<QWidget> target(root);
    // With the dialog as the timer's context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(PLACEMENT_DELAY_MS, this, [this, target] { place_over(target.data()); });
}

void ProfileEditDialog::closeEvent(QCloseEvent* event) {
    // The window's close button discards the edits through the application, which destroys it.
    event->ignore();
    if (on_close_) on_close_();
}

// QDialog's own handling would reject the dialog on Escape and click a default button on Enter, so
// these keys stop here; Key_Enter is the one on the keypad. Other keys keep the standard
// behaviour.
void ProfileEditDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quelvar::ui::profile
