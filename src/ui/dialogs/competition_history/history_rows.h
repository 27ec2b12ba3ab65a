#pragma once
// The rows of the competition history window, each one widget that paints its own lines: a
// history can hold hundreds of submissions, and a panel of labels and a push button per row cost
// many times a plain table of the same rows to show. A history row paints its title, its reasons
// and, for a hidden submission that may be restored, its status line and restore button, and
// reports a click on that button; a strike row paints its reason and its status line, each
// wrapped inside the row and held to a few lines. Main thread only.
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/dialogs/competition_history/competition_history_view.h"

namespace quelvar::ui::competition_history {

// How a line's text is laid out within its width: on its own lines (no line of it is wider),
// wrapped at spaces, or, where one word is wider than the width, wrapped inside that word too.
enum class Wrap { natural, words, anywhere };

// A plain text's height wrapped at spaces within a width, as Qt's own wrapped text measures it,
// for the few widths the layouts try: a text that surely lies on one line is never laid out, and
// one that is keeps its own lines at every width they fit in. A word wider than the width (a
// server's code, a link) is wrapped inside itself rather than cut at the row's edge.
class TextMeasure {
public:
    struct Fit {
        int height = 0;
        Wrap wrap = Wrap::natural;
    };
    TextMeasure(const QString& text, const QFont& font);
    Fit fit_at(int width);
    int height_at(int width) { return fit_at(width).height; }
    // Known without a layout to lie on one line at `width`.
    bool surely_one_line_at(int width) const { return width >= one_line_from_; }
    // A width the text surely fits in on one line, at least its own, known without laying it out;
    // none when only a layout can tell.
    std::optional<int> width_bound() const;

private:
    QString text_;
    QFont font_;
    int one_line_from_ = std::numeric_limits<int>::max();
    int one_line_height_ = 0;
    QSize natural_;
};

// A row of the list, repainted only where its window shows it: for each widget waiting to be
// repainted Qt walks all its sibling rows when the window paints, and a refresh or a box shown
// again makes every row wait, which cost the square of the rows.
class ListRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // update() of the part the window shows; none when it shows nothing of the row.
    void update_shown();
    // The repaint a row asks for when it is shown (a later update), limited the same way.
    bool event(QEvent* event) override;
};

// The heights a row was last asked for at widths other than the one it is laid out at: layouts
// ask for a few widths in turn (the list's, the window's), and each text layout is the costly
// part.
class KnownHeights {
public:
    template <class Measure>
    int at(int width, Measure&& measure) {
        for (const auto& [known, height] : heights_) {
            if (known == width) return height;
        }
        const int height = measure();
        heights_[next_] = {width, height};
        next_ = (next_ + 1) % heights_.size();
        return height;
    }
    void forget() { heights_.fill({-1, 0}); }

private:
    std::array<std::pair<int, int>, 4> heights_{};
    std::size_t next_ = 0;
};

class HistoryRow : public ListRow {
public:
    explicit HistoryRow(QWidget* parent);

    // Shows `row`; the button's pointer and press states start afresh when the row changes.
    void set_row(const HistoryRowView& row);
    // The restore controls changed in place; answers whether the row's height changed.
    bool set_restore_controls(const RestoreControlsView& controls);
    void set_on_restore(std::function<void(const std::string&)> on_restore) { on_restore_ = std::move(on_restore); }

    const HistoryRowView& row() const { return row_; }
    // The texts it paints, top to bottom (the button's caption apart), and where each is painted,
    // in the row's coordinates.
    QStringList lines() const;
    QRect line_rect(std::size_t index) const;
    // Where the restore button and the status line are painted, in the row's coordinates; empty
    // when the row has none.
    QRect restore_button_rect() const;
    QRect restore_status_rect() const;
    // The pointer is over an enabled restore button.
    bool restore_hovered() const { return hovered_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Line {
        QString text;
        int top = 0;
        int height = 0;
        bool bold = false;
        std::string_view colour;
        Wrap wrap = Wrap::natural;
    };
    struct Layout {
        int width = -1;
        std::vector<Line> lines;
        QRect button;  // empty without restore controls
        int height = 0;
    };
    const Layout& layout_for(int width) const;
    void forget_layout();
    bool button_pressable() const { return row_.restore && row_.restore->button_enabled; }
    void set_hovered(bool hovered);
    void activate();

    HistoryRowView row_;
    mutable Layout layout_;
    mutable KnownHeights heights_;
    // Each text's measure (title, rejection, hidden, status) and the button caption's width.
    mutable std::array<std::optional<TextMeasure>, 4> measures_{};
    mutable int caption_width_ = -1;
    bool hovered_ = false;
    bool pressed_ = false;
    std::function<void(const std::string&)> on_restore_;
};

// A strike's reason and its status line are held to this many lines, so that a strike as long as
// a server sends stays whole in the height the window leaves the strikes.
inline constexpr int STRIKE_REASON_MAX_LINES = 8;
inline constexpr int STRIKE_META_MAX_LINES = 3;

class StrikeRow : public ListRow {
public:
    explicit StrikeRow(QWidget* parent);
    void set_strike(const StrikeRowView& strike);
    const StrikeRowView& strike() const { return strike_; }
    QStringList lines() const { return {strike_.reason, strike_.meta}; }
    // What it paints of the reason and of the status line at its width (a long one held to its
    // last line and ended with an ellipsis), and where, in the row's coordinates.
    QString shown_reason() const { return layout_for(width()).reason.text; }
    QString shown_meta() const { return layout_for(width()).meta.text; }
    QRect reason_rect() const;
    QRect meta_rect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        int height = 0;
        Wrap wrap = Wrap::natural;
    };
    struct Layout {
        int width = -1;
        Line reason, meta;
        int height = 0;
    };
    const Layout& layout_for(int width) const;

    StrikeRowView strike_;
    mutable Layout layout_;
    mutable KnownHeights heights_;
    // The reason's and the status line's measures.
    mutable std::array<std::optional<TextMeasure>, 2> measures_{};
};

}  // namespace quelvar::ui::competition_history
