#include "ui/dialogs/rules_info/rules_info_dialog.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::rules_info {

namespace rules_info_dialog {

// The window's object name, by which the main window's tests find it.
QString object_name(RulesKind kind) {
    switch (kind) {
        case RulesKind::knockout: return QStringLiteral("knockout_info_dialog");
        case RulesKind::custom_whitelist: return QStringLiteral("custom_whitelist_info_dialog");
        case RulesKind::competition: return QStringLiteral("competition_info_dialog");
    }
    return {};
}

}  // namespace rules_info_dialog

namespace {

using theme::scale;

QFont body_font() {
    QFont font(qs(theme::font_family()));
    font.setPixelSize(body_font_pixels());
    return font;
}

// Extra room under every paragraph.
int paragraph_spacing() { return scale(6); }

}  // namespace

const RulesKeys& rules_keys(RulesKind kind) {
    static const RulesKeys knockout{"knockout_rules_title", "knockout_rules_text", {}};
    static const RulesKeys custom_whitelist{"custom_whitelist_info_title", "custom_whitelist_info_text",
                                            "custom_whitelist_info_text_competition"};
    static const RulesKeys competition{"competition_info_title", "competition_info_text", {}};
    switch (kind) {
        case RulesKind::knockout: return knockout;
        case RulesKind::custom_whitelist: return custom_whitelist;
        case RulesKind::competition: return competition;
    }
    return knockout;
}

std::string_view rules_text_key(RulesKind kind, bool competition_mode_enabled) {
    const RulesKeys& keys = rules_keys(kind);
    return competition_mode_enabled && !keys.competition_text_key.empty() ? keys.competition_text_key
                                                                           : keys.text_key;
}

int body_font_pixels(int size) { return theme::text_pixels(size); }

int rules_wrap_width() { return std::max(200, theme::text_pixels(RULES_WIDTH)); }

RulesInfoDialog::RulesInfoDialog(QWidget* root, RulesKind kind, RulesInfoInputs inputs,
                                 std::function<void()> on_closed)
    : InfoDialog(root, std::move(on_closed)), kind_(kind), inputs_(std::move(inputs)) {
    setObjectName(rules_info_dialog::object_name(kind));
    build();
    refresh_localization();
}

void RulesInfoDialog::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale(20), scale(20), scale(20), scale(20));
    column->setSpacing(0);

    text_frame_ = new Panel(this);
    text_frame_->setObjectName(QStringLiteral("text_frame"));
    auto* inside = new QVBoxLayout(text_frame_);
    inside->setContentsMargins(scale(20), scale(16), scale(20), scale(16));

    rules_text_ = new QTextEdit(text_frame_);
    rules_text_->setObjectName(QStringLiteral("rules_text"));
    style_read_only_text(rules_text_, theme::PANEL);
    rules_text_->setFocusPolicy(Qt::NoFocus);
    rules_text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    rules_text_->setLineWrapColumnOrWidth(rules_wrap_width());
    rules_text_->setFixedWidth(rules_wrap_width());
    inside->addWidget(rules_text_);
    column->addWidget(text_frame_);

    column->addSpacing(scale(16));
    close_button_ = make_close_button();
    column->addWidget(close_button_, 0, Qt::AlignHCenter);
}

void RulesInfoDialog::refresh_localization() {
    const auto tr = [this](std::string_view key) { return translated(inputs_.tr, std::string(key)); };
    setWindowTitle(tr(rules_keys(kind_).title_key));
    set_rules_text(tr(rules_text_key(kind_, inputs_.competition_mode_enabled)));
    close_button_->setText(tr("btn_close"));
    if (isVisible()) refit();
}

void RulesInfoDialog::set_rules_text(const QString& text) {
    if (rules_text_value_ == text) {
        fit_text_height();
        return;
    }
    rules_text_value_ = text;
    const QFont font = body_font();
    rules_text_->setFont(font);
    QTextDocument* doc = rules_text_->document();
    doc->setDefaultFont(font);
    doc->clear();
    QTextCursor cursor(doc);
    QTextBlockFormat block;
    block.setBottomMargin(paragraph_spacing());
    cursor.setBlockFormat(block);
    markup::insert_runs(cursor, markup::parse_rules_markup(text), font);
    fit_text_height();
    if (isVisible()) refit();
}

void RulesInfoDialog::fit_text_height() {
    // The height of the text laid out at the wrap width: every line shows, and none is hidden
    // behind a scroll bar. Never less than two lines.
    QTextDocument* doc = rules_text_->document();
    doc->setTextWidth(rules_wrap_width());
    const int laid_out = static_cast<int>(std::ceil(doc->size().height()));
    const int two_lines = 2 * QFontMetrics(body_font()).lineSpacing() + paragraph_spacing();
    rules_text_->setFixedHeight(std::max(laid_out, two_lines));
}

KnockoutInfoDialog::KnockoutInfoDialog(QWidget* root, RulesInfoInputs inputs, std::function<void()> on_closed)
    : RulesInfoDialog(root, RulesKind::knockout, std::move(inputs), std::move(on_closed)) {}

CustomWhitelistInfoDialog::CustomWhitelistInfoDialog(QWidget* root, RulesInfoInputs inputs,
                                                     std::function<void()> on_closed)
    : RulesInfoDialog(root, RulesKind::custom_whitelist, std::move(inputs), std::move(on_closed)) {}

KnockoutInfoDialog* open_knockout_info_dialog(QPointer<KnockoutInfoDialog>& open_dialog, QWidget* root,
                                              RulesInfoInputs inputs, std::function<void()> on_closed,
                                              const info::OpenStepHook& hook) {
    return info::open_info_dialog<KnockoutInfoDialog>(
        open_dialog, "knockout info dialog",
        [&]() { return std::make_unique<KnockoutInfoDialog>(root, std::move(inputs), std::move(on_closed)); }, hook);
}

CustomWhitelistInfoDialog* open_custom_whitelist_info_dialog(QPointer<CustomWhitelistInfoDialog>& open_dialog,
                                                             QWidget* root, RulesInfoInputs inputs,
                                                             std::function<void()> on_closed,
                                                             const info::OpenStepHook& hook) {
    return info::open_info_dialog<CustomWhitelistInfoDialog>(
        open_dialog, "custom whitelist info dialog",
        [&]() { return std::make_unique<CustomWhitelistInfoDialog>(root, std::move(inputs), std::move(on_closed)); },
        hook);
}

}  // namespace quelvar::ui::rules_info
