#include "ui/dialogs/elevation/elevation_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::elevation {

namespace {

// One table per folder, kept once it held something: a missing or broken file is looked for
// again at the next lookup.
std::map<std::filesystem::path, values::ordered_json>& fallback_tables() {
    static std::map<std::filesystem::path, values::ordered_json> tables;
    return tables;
}

const values::ordered_json& fallback_localization(const std::filesystem::path& base_dir) {
    auto& tables = fallback_tables();
    if (auto it = tables.find(base_dir); it != tables.end()) return it->second;
    static const values::ordered_json empty = values::ordered_json::object();
    std::optional<values::ordered_json> parsed =
        values::read_json_file(base_dir / "localization.json", values::Bom::Allow);
    if (!parsed || !parsed->is_object() || parsed->empty()) return empty;
    return tables.emplace(base_dir, std::move(*parsed)).first->second;
}

std::string table_text(const values::ordered_json& table, const std::string& locale, const std::string& key) {
    auto loc = table.find(locale);
    if (loc == table.end() || !loc->is_object()) return {};
    auto text = loc->find(key);
    if (text == loc->end() || !text->is_string()) return {};
    return text->get<std::string>();
}

struct TagDef {
    QString open;
    QString close;  // empty: a single tag with no inner text
    RunStyle style;
};

const std::vector<TagDef>& tags_of(MarkupDialect dialect) {
    static const std::vector<TagDef> cm = {{"<b>", "</b>", RunStyle::bold},
                                           {"<accent>", "</accent>", RunStyle::accent}};
    static const std::vector<TagDef> steam = {{"<b>", "</b>", RunStyle::bold},
                                              {"<i>", "</i>", RunStyle::italic},
                                              {"<accent>", "</accent>", RunStyle::accent},
                                              {"<accent_bold>", "</accent_bold>", RunStyle::accent_bold},
                                              {"<bullet/>", {}, RunStyle::bullet},
                                              {"<bullet>", {}, RunStyle::bullet}};
    return dialect == MarkupDialect::steam ? steam : cm;
}

}  // namespace

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string translate(const ElevationTexts& texts, const std::string& key) {
    if (texts.app_tr) {
        try {
            std::string text = texts.app_tr(key);
            if (!text.empty() && text != key) return text;
        } catch (...) {
            // A failing translator falls back to the dialog's own table.
        }
    }
    const values::ordered_json& table = fallback_localization(texts.base_dir);
    const std::string locale = texts.locale.empty() ? "en" : texts.locale;
    if (std::string text = table_text(table, locale, key); !text.empty()) return text;
    if (std::string text = table_text(table, "en", key); !text.empty()) return text;
    return key;
}

void forget_fallback_localization() { fallback_tables().clear(); }

std::vector<MarkupRun> parse_elevation_markup(const QString& source, MarkupDialect dialect) {
    QString text = source;
    if (dialect == MarkupDialect::content_manager) {
        text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        text.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
        text.replace(QStringLiteral("<br />"), QStringLiteral("\n"));
    }
    std::vector<MarkupRun> runs;
    auto push = [&runs](QString part, RunStyle style) {
        if (!part.isEmpty()) runs.push_back({std::move(part), style});
    };
    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        bool matched = false;
        if (text[i] == QLatin1Char('<')) {
            for (const TagDef& tag : tags_of(dialect)) {
                if (!QStringView(text).mid(i).startsWith(tag.open)) continue;
                if (tag.close.isEmpty()) {
                    push(std::exchange(plain, {}), RunStyle::plain);
                    push(QStringLiteral("• "), tag.style);
                    i += tag.open.size();
                    matched = true;
                    break;
                }
                const qsizetype inner = i + tag.open.size();
                const qsizetype end = text.indexOf(tag.close, inner);
                if (end < 0) continue;
                push(std::exchange(plain, {}), RunStyle::plain);
                push(text.mid(inner, end - inner), tag.style);
                i = end + tag.close.size();
                matched = true;
                break;
            }
        }
        if (!matched) plain += text[i++];
    }
    push(plain, RunStyle::plain);
    return runs;
}

int text_font_pixels(int size) { return theme::text_pixels(size); }

ElevationDialogBase::ElevationDialogBase(QWidget* parent, ElevationTexts texts, MarkupDialect dialect)
    : QDialog(parent), texts_(std::move(texts)), dialect_(dialect) {
    setObjectName(QStringLiteral("elevation_dialog"));
    setStyleSheet(QStringLiteral("QDialog#elevation_dialog { background-color: %1; }").arg(qs(std::string(theme::BG))));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

std::string ElevationDialogBase::tr_key(const std::string& key) const { return translate(texts_, key); }

QString ElevationDialogBase::tr_or(const std::string& key, const char* english) const {
    const std::string text = tr_key(key);
    return text == key ? QString::fromUtf8(english) : qs(text);
}

QTextEdit* ElevationDialogBase::make_message_box(QWidget* parent) {
    message_text_ = new QTextEdit(parent);
    message_text_->setObjectName(QStringLiteral("message_text"));
    style_read_only_text(message_text_, theme::PANEL);
    QFont font(qs(theme::font_family()));
    font.setPixelSize(text_font_pixels(14));
    message_text_->setFont(font);
    message_text_->document()->setDefaultFont(font);
    // The box spans the dialog's minimum width less the panel's and the dialog's margins.
    message_text_->setFixedWidth(theme::scale(DIALOG_WIDTH) - 2 * theme::scale(24) - 2 * 16);
    return message_text_;
}

void ElevationDialogBase::set_rich_text(const QString& text) {
    if (text == current_text_ && !message_text_->document()->isEmpty()) {
        fit_text_height();
        return;
    }
    current_text_ = text;
    message_text_->clear();
    QTextCursor cursor(message_text_->document());
    QTextBlockFormat block;
    block.setTopMargin(theme::scale(2));
    block.setBottomMargin(theme::scale(4));
    cursor.setBlockFormat(block);
    const QColor accent(qs(std::string(theme::ACCENT)));
    const QColor plain_colour(qs(std::string(theme::TEXT)));
    for (const MarkupRun& run : parse_elevation_markup(text, dialect_)) {
        QTextCharFormat format;
        format.setForeground(plain_colour);
        format.setFontWeight(QFont::Normal);
        switch (run.style) {
            case RunStyle::plain: break;
            case RunStyle::bold: format.setFontWeight(QFont::Bold); break;
            case RunStyle::italic: format.setFontItalic(true); break;
            case RunStyle::accent:
            case RunStyle::bullet: format.setForeground(accent); break;
            case RunStyle::accent_bold:
                format.setFontWeight(QFont::Bold);
                format.setForeground(accent);
                break;
        }
        // Line feeds become new blocks so that every line gets the same spacing.
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            if (n > 0) cursor.insertBlock(block);
            cursor.insertText(lines[n], format);
        }
    }
    fit_text_height();
}

void ElevationDialogBase::fit_text_height() {
    QTextDocument* doc = message_text_->document();
    doc->setTextWidth(message_text_->width());
    const int two_lines = 2 * (message_text_->fontMetrics().lineSpacing() + theme::scale(2) + theme::scale(4));
    message_text_->setFixedHeight(std::max(two_lines, static_cast<int>(std::ceil(doc->size().height()))));
}

void ElevationDialogBase::fit_size() {
    if (layout() != nullptr) layout()->activate();
    const QSize hint = sizeHint();
    setFixedSize(std::max(hint.width(), theme::scale(DIALOG_WIDTH)), hint.height());
}

void ElevationDialogBase::open_centred() {
    fit_size();
    QWidget* owner = parentWidget();
    QRect geometry;
    if (owner != nullptr && owner->width() > 1) {
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        geometry = centred_dialog_geometry(size(), area, theme::scale(DIALOG_WIDTH));
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
        geometry = centred_dialog_geometry(size(), area, theme::scale(DIALOG_WIDTH));
    }
    move(geometry.topLeft());
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void ElevationDialogBase::close_dialog() {
    if (closed_) return;
    closed_ = true;
    // Hiding ends the modality: Qt hands input back to whichever modal window was open before.
    hide();
    deleteLater();
}

void ElevationDialogBase::reject() {
    if (!closed_) cancel();
}

void ElevationDialogBase::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    event->ignore();
    cancel();
}

void run_callback(const std::function<void()>& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        // The dialog is gone already; a failing follow-up action has nothing to report to.
    }
}

}  // namespace quelvar::ui::elevation
