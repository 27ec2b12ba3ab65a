#pragma once
// A label for a text from outside (a channel title, a nickname, a server's line) that must not
// size its column. A text that fits its room shows exactly as a plain label shows it; a longer
// one shows its head elided (on its one line, or on the last of the lines it may wrap over) and
// the whole text in a tooltip. Its width asks its layout for nothing: it takes the room it is
// given, and a centred label still stands at the width of its text. Main thread only.
#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QString>

#include "ui/foundation/tooltip.h"

namespace quelvar::ui {

class ElidedLabel : public QLabel {
public:
    // `max_lines` 1 keeps the text on one line (line breaks read as spaces); more wraps it at
    // words over at most that many lines.
    explicit ElidedLabel(QWidget* parent = nullptr, int max_lines = 1);

    // The text to show, cut to the display length. Answers whether it changed; the write is
    // counted as the set_if_changed helpers count theirs.
    bool set_full_text(const QString& text);
    const QString& full_text() const { return full_; }
    // Whether the label shows less than its whole text (the tooltip then holds it).
    bool elided() const { return text() != full_; }
    // Null until the text was first elided; disabled while it fits again.
    Tooltip* full_text_tooltip() const { return tooltip_.data(); }
    // The size of what the label shows now (its elided text when elided), which is what its
    // rectangle must hold; sizeHint() answers the width of the whole text.
    QSize shown_size() const { return QLabel::sizeHint(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit(bool force);
    QString one_line(int width) const;
    QString wrapped(int width) const;
    // wrapped() from a head of the text; none when the head is too short to decide it.
    std::optional<QString> wrapped_head(const QString& head, const QFontMetrics& metrics, int width) const;
    int room() const;
    int natural_width() const;

    int max_lines_;
    QString full_;
    int fitted_room_ = -1;
    mutable int natural_width_ = -1;  // of the whole text on one line; -1: not measured yet
    QPointer<Tooltip> tooltip_;
    // What heightForWidth() answered lately, with all it reads.
    struct HeightQuery {
        int width;
        QString text;
        QFont font;
        QMargins contents_margins;
        int margin;
        int indent;
        Qt::Alignment alignment;
        int frame_width;
        QSize minimum;
        Qt::LayoutDirection direction;
        bool operator==(const HeightQuery&) const = default;
    };
    mutable std::vector<std::pair<HeightQuery, int>> heights_;
};

}  // namespace quelvar::ui
