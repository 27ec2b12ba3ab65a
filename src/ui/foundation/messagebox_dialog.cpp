#include "ui/foundation/messagebox_dialog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "core/log/logger.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {
namespace {

namespace theme = quelvar::ui::theme;

std::mutex g_translator_mutex;
Translator g_translator;

QString text_family() { return QString::fromStdString(theme::font_family()); }

QFont text_font(int size, bool bold = false, bool italic = false) {
    QFont font(text_family());
    font.setPixelSize(theme::scale(size));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QPushButton* make_button(QWidget* parent, const BoxButton& entry) {
    auto* button = new ThemedButton(entry.label, parent);
    // Return belongs to the box (the primary answer), not to whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(theme::scale(100));
    button->setMinimumHeight(theme::scale(28));
    button->setFont(text_font(theme::FONT_SM));
    const bool primary = entry.style == ButtonStyle::primary;
    const QString fill = qs(primary ? theme::BTN_BLUE : theme::BTN_GRAY);
    const QString hover = qs(primary ? theme::BTN_BLUE_HOVER : theme::BTN_GRAY_HOVER);
    // Space answers with the focused button, so the focus has to be visible.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %3; border: %4 solid %1;"
                                         " border-radius: %5; padding: 0 %6; }"
                                         "QPushButton:hover { background-color: %2; border-color: %2; }"
                                         "QPushButton:focus { border-color: %3; }")
                              .arg(fill, hover, qs(theme::TEXT), px(theme::scale(1)), px(theme::scale(6)),
                                   px(theme::scale(theme::PAD_MD))));
    return button;
}

}  // namespace

BoxKindLook box_kind_look(BoxKind kind) {
    switch (kind) {
        case BoxKind::warning: return {QStringLiteral("\u26A0"), theme::ACCENT};
        case BoxKind::error: return {QStringLiteral("\u2715"), theme::RED};
        case BoxKind::question: return {QStringLiteral("?"), theme::INFO};
        case BoxKind::celebrate: return {QStringLiteral("\U0001F381"), theme::CELEBRATE_GOLD};
        case BoxKind::info: break;
    }
    return {QStringLiteral("\u2139"), theme::INFO};
}

std::string_view popup_sound_file(BoxKind kind) {
    switch (kind) {
        case BoxKind::info:
        case BoxKind::question: return "app_notification.wav";
        case BoxKind::celebrate: return "app_reward.wav";
        case BoxKind::warning:
        case BoxKind::error: return "app_wrong.wav";
    }
    return {};
}

void play_popup_sound(BoxKind kind) {
    const std::string_view file = popup_sound_file(kind);
    if (file.empty()) return;
    // A box must open whether or not its sound can play.
    try {
        play_app_sound(file, sound_alias::POPUP);
    } catch (...) {
    }
}

void set_translator(Translator translate) {
    std::lock_guard lock(g_translator_mutex);
    g_translator = std::move(translate);
}

std::string label(std::string_view key, std::string_view fallback) {
    Translator translate;
    {
        std::lock_guard lock(g_translator_mutex);
        translate = g_translator;
    }
    if (!translate) return std::string(fallback);
    try {
        std::string text = translate(std::string(key));
        if (!text.empty() && text != key) return text;
    } catch (...) {
        // A failing translator must not cost the user the box: the English label serves.
    }
    return std::string(fallback);
}

int min_width_for_title(int title_width) { return std::max(theme::scale(230), title_width + theme::scale(190)); }

QPoint box_position(const QRect* parent_frame, const QRect& screen, QSize size) {
    if (parent_frame != nullptr && parent_frame->width() > 1) {
        return {parent_frame->x() + std::max((parent_frame->width() - size.width()) / 2, 0),
                parent_frame->y() + std::max((parent_frame->height() - size.height()) / 2, 0)};
    }
    return {screen.x() + std::max((screen.width() - size.width()) / 2, 0),
            screen.y() + std::max((screen.height() - size.height()) / 2, 0)};
}

MessageDialog::MessageDialog(QWidget* parent, BoxKind kind, const QString& title, const QString& message,
                             std::vector<BoxButton> buttons, BoxResult default_result, BoxResult primary_result,
                             OnClose on_close)
    : QDialog(parent != nullptr ? parent->window() : nullptr),
      result_(default_result),
      default_result_(default_result),
      primary_result_(primary_result),
      on_close_(std::move(on_close)),
      title_(title) {
    setWindowTitle(title_);
    setWindowModality(Qt::ApplicationModal);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(qs(theme::BG)));
    setPalette(palette);
    setAutoFillBackground(true);

    build(kind, message, buttons);
    place(parentWidget());
}

void MessageDialog::show_box() {
    show();
    // Over every window of the program, whatever was raised just before it.
    raise();
    activateWindow();
    if (primary_button_ != nullptr) primary_button_->setFocus(Qt::OtherFocusReason);
}

MessageDialog::~MessageDialog() {
    // Destroyed by other code, or with its parent: the waiting caller still gets its answer.
    finish(result_);
}

void MessageDialog::build(BoxKind kind, const QString& message, const std::vector<BoxButton>& buttons) {
    const BoxKindLook look = box_kind_look(kind);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setColumnStretch(0, 1);

    auto* content = new QWidget(this);
    auto* content_layout = new QGridLayout(content);
    content_layout->setContentsMargins(theme::scale(24), theme::scale(22), theme::scale(24), theme::scale(14));
    content_layout->setHorizontalSpacing(theme::scale(16));
    content_layout->setVerticalSpacing(0);
    content_layout->setColumnStretch(1, 1);
    layout->addWidget(content, 0, 0);

    glyph_ = new QLabel(look.glyph, content);
    glyph_->setFont(text_font(30, true));
    glyph_->setStyleSheet(QStringLiteral("color: %1;").arg(qs(look.colour)));
    glyph_->setFixedWidth(theme::scale(40));
    glyph_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    content_layout->addWidget(glyph_, 0, 0, Qt::AlignTop);

    body_ = new QTextEdit(content);
    configure_body(message);
    content_layout->addWidget(body_, 0, 1, Qt::AlignLeft | Qt::AlignTop);

    auto* row = new QWidget(this);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(theme::scale(24), 0, theme::scale(24), theme::scale(20));
    row_layout->setSpacing(theme::scale(8));
    layout->addWidget(row, 1, 0, Qt::AlignHCenter);

    for (const BoxButton& entry : buttons) {
        QPushButton* button = make_button(row, entry);
        row_layout->addWidget(button);
        button_widgets_.push_back(button);
        const BoxResult value = entry.value;
        connect(button, &QPushButton::clicked, this, [this, value] { choose(value); });
        // The last button carrying the primary answer; failing that, the first primary-styled one.
        if (value == primary_result_ || (primary_button_ == nullptr && entry.style == ButtonStyle::primary))
            primary_button_ = button;
    }
}

void MessageDialog::configure_body(const QString& message) {
    const QFont base = text_font(16);
    QFont bold = base;
    bold.setBold(true);

    style_read_only_text(body_, theme::BG);
    body_->setFocusPolicy(Qt::NoFocus);

    QTextDocument* doc = body_->document();
    doc->setDefaultFont(base);
    doc->clear();

    // A message may quote a server's note, a mod's name or a path at any length: only a head that
    // a box could ever show is measured and laid out (a path stays whole).
    const QString shown = display_cut(message);

    // Width rule: a message whose widest line fits into 420 scaled pixels gets a body just wider
    // than that line; a longer one wraps at about 420. Past that width only that a line is past it
    // matters: the lines after the first that is past are not measured, and a long word only as
    // far as it reaches past (a head more than 1 px past it exactly is past it rounded too). A
    // word met again (each line of a list, say) is not measured again.
    const int wrap_width = theme::scale(420);
    const QFontMetrics regular_metrics(base);
    const QFontMetrics bold_metrics(bold);
    const QFontMetricsF regular_exact(base);
    const QFontMetricsF bold_exact(bold);
    QHash<QString, int> measured[2];
    const int widest = markup::widest_paragraph_width(
        shown,
        [&](const QString& text, bool is_bold) {
            auto known = measured[is_bold].constFind(text);
            if (known != measured[is_bold].constEnd()) return *known;
            constexpr qsizetype LONG_WORD = 64;
            const QString head = text.size() > LONG_WORD
                                     ? head_past_width(text, is_bold ? bold_exact : regular_exact, wrap_width + 1)
                                     : text;
            const int advance = (is_bold ? bold_metrics : regular_metrics).horizontalAdvance(head);
            measured[is_bold].insert(text, advance);
            return advance;
        },
        wrap_width);
    const int char_width = std::max(1, regular_metrics.horizontalAdvance(QLatin1Char('0')));
    const int width_chars = markup::body_width_chars(widest, wrap_width, char_width);
    const int width = width_chars * char_width;

    // The body's width is set while it is still empty: each change of it lays the whole text out
    // again, so the text is laid out once, at its width, as it is written.
    body_->setLineWrapColumnOrWidth(width);
    body_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    doc->setTextWidth(width);
    QTextCursor cursor(doc);
    // Laid out once, when the block ends, rather than after each run.
    cursor.beginEditBlock();
    QTextBlockFormat block;
    block.setTopMargin(theme::scale(1));
    block.setBottomMargin(theme::scale(2));
    cursor.setBlockFormat(block);
    markup::insert_runs(cursor, markup::parse_markup(shown), base);
    // The box opens on the text's first line: the edit's own cursor, moved to the text's end as it
    // was written, goes back to its start before the text is laid out, where moving it costs
    // nothing (afterwards it measures the text's end and start).
    body_->setTextCursor(QTextCursor(doc));
    cursor.endEditBlock();

    // The height comes from laying the text out at the body's width, so a long path or address
    // that wraps anywhere is never cut off.
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    body_->setFixedSize(width, std::max(height, QFontMetrics(base).height()));
}

void MessageDialog::fit_body_to(const QRect& area) {
    if (area.isEmpty() || sizeHint().height() <= area.height()) return;
    // Too high for the screen: the body takes the height the screen leaves and scrolls, the
    // buttons below it. It widens by its bar and a gap, so the text keeps the width it was
    // wrapped at (a fixed pixel width) and stays that gap away from the bar.
    QScrollBar* bar = body_->verticalScrollBar();
    bar->setStyleSheet(vertical_scroll_bar_sheet());
    bar->ensurePolished();
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setFixedWidth(body_->width() + bar->sizeHint().width() + theme::scale(6));
    const int one_line = QFontMetrics(body_->document()->defaultFont()).height();
    // What the rest of the window takes is measured, not reckoned: twice, as the first
    // measure may still hold the body's old size.
    for (int pass = 0; pass < 2; ++pass) {
        const int excess = sizeHint().height() - area.height();
        if (excess == 0) break;
        body_->setFixedHeight(std::max(one_line, body_->height() - excess));
        // The window measures its content again, not the size it asked before.
        body_->parentWidget()->updateGeometry();
    }
}

void MessageDialog::place(QWidget* parent) {
    const QRect area = available_screen_area(parent);
    // The window system's frame comes out of the room too.
    const QMargins frame = window_frame_margins(*this);
    fit_body_to(area.marginsRemoved(frame));
    const QSize hint = sizeHint();
    const QSize size(std::max(hint.width(), min_width_for_title(QFontMetrics(font()).horizontalAdvance(title_))),
                     hint.height());
    setFixedSize(size);

    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect screen_rect = screen != nullptr ? screen->geometry() : QRect();
    // A parent that was never shown has no place of its own yet.
    const bool parent_laid_out = parent != nullptr && parent->isVisible();
    const QRect parent_frame = parent_laid_out ? parent->geometry() : QRect();
    const QPoint corner = box_position(parent_laid_out ? &parent_frame : nullptr, screen_rect, size);
    // The corner is the frame's.
    move(keep_inside(QRect(corner, size.grownBy(frame)), area).topLeft());
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            choose(primary_result_);
            return;
        case Qt::Key_Escape:
            event->accept();
            close_box();
            return;
        default: QDialog::keyPressEvent(event);
    }
}

void MessageDialog::reject() { close_box(); }

void MessageDialog::choose(BoxResult value) {
    if (!finished_) result_ = value;
    close_box();
}

void MessageDialog::close_box() {
    finish(result_);
    hide();
    deleteLater();
}

void MessageDialog::finish(BoxResult result) {
    if (finished_) return;
    finished_ = true;
    result_ = result;
    OnClose callback = std::move(on_close_);
    on_close_ = nullptr;
    if (!callback) return;
    try {
        callback(result_);
    } catch (const std::exception& error) {
        logging::get_logger("ui")->error("Message box answer handler failed: {}", error.what());
    } catch (...) {
        logging::get_logger("ui")->error("Message box answer handler failed");
    }
}

}  // namespace quelvar::ui
