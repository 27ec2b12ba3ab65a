/*
 * Builds the academy page as one column (title, illustration, details panel) and writes each
 * AcademyView into it through set_view, which touches what differs and answers whether something
 * changed. The constructor creates the panel's grid first, then adds the buttons to it, then sizes
 * the texts. Heights of wrapped texts are not left to Qt's layout: they come from a line estimate
 * made with measure_ and cached in wrapped_lines_. The width for that estimate, wrap_width_, is
 * refreshed by an event filter on the panel's resizes; until then fixed starting widths stand in.
 * Clicks go through on_click_, which is indexed like buttons_.
 */
#include "ui/screens/academy/academy_screen.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/flat_button.h"
#include "ui/screens/academy/object_names.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::academy_screen {
namespace screen_detail {

// Design pixels, like the wrap widths below: scaled where they are used, so a value already scaled
// must not be put here.
constexpr int BUTTON_RADIUS = 6;
constexpr int BUTTON_HEIGHT = 28;
// The labels' wrap widths until the details panel is first laid out (design pixels).
constexpr int GOAL_WRAP_START = 700;
constexpr int STAR_WRAP_START = 226;

// A look's colour as its sheet would read it.
QColor look_colour(std::string_view colour) {
    // An unreadable name comes back as an invalid QColor; callers that must keep the old colour
    // test isValid() first.
    return colour == "transparent" ? QColor(Qt::transparent) : QColor(qs(colour));
}

// A colour the look does not name leaves the label's text as it was, as an unreadable colour in
// a sheet would.
void colour_label(QLabel& label, std::string_view colour) {
    if (const QColor parsed = look_colour(colour); parsed.isValid()) set_text_colour(label, parsed);
}

QLabel* make_label(QWidget* parent, std::string_view name, const theme::FontDescription& font, std::string_view colour,
                   Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(qs(name));
    label->setFont(to_qfont(font));
    colour_label(*label, colour);
    label->setAlignment(align);
    return label;
}

// The navigation buttons paint their look themselves: their looks change as the lessons are
// paged through, and a sheet re-polished them each time. The developer buttons, with their
// border, keep a sheet.
QPushButton* make_button(QWidget* parent, std::string_view name, int width, bool painted) {
    // Only the painted kind can be handed to show_flat_look, whose cast needs a FlatButton.
    QPushButton* button = painted ? new main_window::FlatButton({}, 0, parent, theme::scale(BUTTON_RADIUS))
                                  : new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(theme::scale(width), theme::scale(BUTTON_HEIGHT));
    return button;
}

// As button_look_sheet shows a look: a disabled button keeps its fill and its text colour.
bool show_flat_look(QPushButton* button, const ButtonLook& look) {
    auto* flat = dynamic_cast<main_window::FlatButton*>(button);
    // A null button or one styled by a sheet ends here: nothing is applied and the answer is
    // "unchanged".
    if (!flat) return false;
    bool changed = set_text_if_changed(flat, qs(look.text));
    // Joined with |= and not ||, so that each setter runs even when an earlier one already
    // reported a change.
    changed |= set_enabled_if_changed(flat, look.enabled);
    const QColor text = look_colour(look.text_color);
    changed |= flat->set_look({look_colour(look.fill), look_colour(look.hover), text, text});
    return changed;
}

// The height is taken as real pixels, so callers scale it first. The gap spans the columns the
// grid has at the time of the call. Fixed holds the height; Preferred lets the layout squeeze the
// gap when height runs short.
void add_gap(QGridLayout* grid, int row, int height, QSizePolicy::Policy policy = QSizePolicy::Fixed) {
    grid->addItem(new QSpacerItem(0, height, QSizePolicy::Minimum, policy), row, 0, 1, grid->columnCount());
}

// The enumerators double as positions in buttons_ and on_click_, so a new one needs room in both
// arrays.
std::size_t index_of(AcademyClick which) { return static_cast<std::size_t>(which); }

// The details panel's cell. Its wrapped labels already have the heights their texts need; were the
// cell to answer its height for a width, the screen would take that (all its spacing included)
// as the least it can have and squeeze the illustration instead.
class DetailsCell : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
};

// The description asks for its 4 to 9 lines, and gives up the lines its text does not fill when
// the screen is short of height: a shorter screen shows all of the text and nothing of the space
// below it.
class DescriptionText : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // The preferred height is kept here and the minimum in the widget itself. With a 20 px line, a
    // two-line text that asks for four lines gives 80 and 40: the layout starts at 80 and may go
    // down to 40. Equal values return early, which spares a new layout pass.
    void set_heights(int preferred, int minimum) {
        if (preferred == preferred_ && minimum == minimumHeight()) return;
        preferred_ = preferred;
        setMinimumHeight(minimum);
        // A change of the preferred height alone reaches the layout only through this call, since
        // setMinimumHeight reports nothing when the minimum stays the same.
        updateGeometry();
    }
    QSize sizeHint() const override { return {QTextEdit::sizeHint().width(), preferred_}; }
    // A width of 0 keeps the text from setting a least width for the panel, and the height
    // replaces QTextEdit's own minimum, which knows nothing of the lines filled.
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }

private:
    int preferred_ = 0;
};

}  // namespace screen_detail
using namespace screen_detail;

// The order matters: measure_ must be set before the labels are fitted, build_details must have
// given the panel its grid before the buttons are added, and the sizing comes last because it
// reads the finished labels.
AcademyScreen::AcademyScreen(QWidget* parent, bool dev_tools) : QFrame(parent) {
    setObjectName(qs(names::SCREEN));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(qs(theme::BG)));
    setPalette(palette);
    // A child widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    measure_ = [](const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(theme::scale(10));

    title_ = make_label(this, names::TITLE, theme::font_lg(true), theme::TEXT, Qt::AlignCenter);
    title_->setContentsMargins(theme::scale(16), 0, theme::scale(16), 0);
    column->addWidget(title_);

    // The illustration keeps its side spacing inside itself.
    illustration_ = new AcademyIllustration(this);
    illustration_->setObjectName(qs(names::ILLUSTRATION));
    column->addWidget(illustration_);

    // The panel keeps its side spacing inside a cell of its own.
    auto* details_cell = new DetailsCell(this);
    auto* details_row = new QHBoxLayout(details_cell);
    details_row->setContentsMargins(theme::scale(40), 0, theme::scale(40), 0);
    details_ = new ui::Panel(details_cell);
    details_->setObjectName(qs(names::DETAILS));
    // The panel's resizes reach eventFilter, which is where wrap_width_ gets its value.
    details_->installEventFilter(this);
    details_row->addWidget(details_);
    // The only stretch in the column, so spare height goes to the panel before the title or the
    // illustration.
    column->addWidget(details_cell, 1);
    column->addSpacing(theme::scale(20));

    build_details();
    // The cast holds because build_details installs a QGridLayout on the panel; another layout
    // type there would make it invalid.
    auto* details_grid = static_cast<QGridLayout*>(details_->layout());
    build_buttons(details_grid, dev_tools);
    refit_labels();
    size_description();
}

// Fills grid rows 0 to 9 from the top: description, goal heading, goal body with the star
// conditions, star strip, and the gaps between them. build_buttons goes on at row 10, so a row
// inserted here means renumbering there too.
void AcademyScreen::build_details() {
    const ScaleFactors scale = current_scale_factors();
    auto* grid = new QGridLayout(details_);
    grid->setContentsMargins(theme::scale(14), 0, theme::scale(14), 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);

    description_ = new DescriptionText(details_);
    description_->setObjectName(qs(names::DESCRIPTION));
    description_->setReadOnly(true);
    description_->setTextInteractionFlags(Qt::NoTextInteraction);
    description_->setFrameShape(QFrame::NoFrame);
    // A scroll bar would take width from the viewport and wrap the text at another place than the
    // estimate assumes.
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no margin the viewport's width is the text's width, which size_description relies on
    // when it wraps at that width.
    description_->document()->setDocumentMargin(0);
    description_->viewport()->setCursor(Qt::ArrowCursor);
    description_->setFocusPolicy(Qt::NoFocus);
    // The selection colours repeat the normal ones, so a selection would not show.
    description_->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: none; "
                                               "selection-background-color: %1; selection-color: %2; }")
                                    .arg(look_colour_css(theme::PANEL), look_colour_css(theme::TEXT)));
    // The width is whatever the panel gives; the text's own hint does not count.
    description_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The gaps under the description and under the stars are the first to give way on a short
    // screen: they hide nothing, and the panel keeps its spacing above and below.
    add_gap(grid, 0, scale.px(8));
    grid->addWidget(description_, 1, 0);
    // Height left over in the panel goes to the description row, so the rows below it stay
    // together above the buttons.
    grid->setRowStretch(1, 1);
    add_gap(grid, 2, scale.px(6), QSizePolicy::Preferred);

    goal_heading_ = make_label(details_, names::GOAL_HEADING, theme::font_subhead(true), theme::ACCENT, Qt::AlignCenter);
    grid->addWidget(goal_heading_, 3, 0);
    add_gap(grid, 4, theme::scale(2));

    goal_body_ = new QFrame(details_);
    auto* body = new QGridLayout(goal_body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setHorizontalSpacing(0);
    body->setVerticalSpacing(0);
    // Three equal columns, one for each star condition; the goal text and the star heading span
    // them all.
    for (int c = 0; c < 3; ++c) body->setColumnStretch(c, 1);
    goal_text_ = make_label(goal_body_, names::GOAL_TEXT, {theme::font_family(), -theme::scale(theme::FONT_SM + 1), false},
                            theme::TEXT, Qt::AlignCenter);
    goal_text_->setWordWrap(true);
    // The column decides the width, and fit_label fixes the height from the estimated lines.
    goal_text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    body->addWidget(goal_text_, 0, 0, 1, 3);
    body->addItem(new QSpacerItem(0, theme::scale(8), QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0, 1, 3);
    star_heading_ = make_label(goal_body_, names::STAR_HEADING, theme::font_subhead(true), theme::ACCENT, Qt::AlignCenter);
    body->addWidget(star_heading_, 2, 0, 1, 3);
    body->addItem(new QSpacerItem(0, theme::scale(4), QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0, 1, 3);
    // The outer conditions lean towards the middle one: the left column is aligned right and the
    // right column left.
    const std::array<Qt::Alignment, 3> aligns = {Qt::AlignRight | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignTop,
                                                 Qt::AlignLeft | Qt::AlignTop};
    for (int i = 0; i < 3; ++i) {
        auto* label = make_label(goal_body_, std::string(names::STAR_CONDITION) + std::to_string(i), theme::font_sm(),
                                 theme::TEXT, aligns[static_cast<std::size_t>(i)]);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The first two columns keep a gap on their right.
        label->setContentsMargins(0, 0, i < 2 ? theme::scale(12) : 0, 0);
        body->addWidget(label, 4, i, Qt::AlignTop);
        star_labels_[static_cast<std::size_t>(i)] = label;
        // Matches the colour make_label has just applied, so set_view recolours a label only when
        // a row brings a different one.
        star_colours_[static_cast<std::size_t>(i)] = std::string(theme::TEXT);
    }
    body->addItem(new QSpacerItem(0, theme::scale(8), QSizePolicy::Minimum, QSizePolicy::Fixed), 5, 0, 1, 3);
    grid->addWidget(goal_body_, 5, 0);
    add_gap(grid, 6, theme::scale(4));

    stars_ = new StarStrip(details_);
    stars_->setObjectName(qs(names::STARS));
    // Row 7 holds nothing and, with the grid's spacing at 0, takes no height.
    grid->addWidget(stars_, 8, 0, Qt::AlignHCenter);
    add_gap(grid, 9, scale.px(26), QSizePolicy::Preferred);
    stars_->show_stars(0);
}

// Lays the buttons out in one row of the panel's grid: previous, start and next, with the two
// developer buttons between them when asked for. Navigation buttons get a blank view's looks at
// the end, so they are styled before the first set_view.
void AcademyScreen::build_buttons(QGridLayout* details_grid, bool dev_tools) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto add = [&](AcademyClick which, std::string_view name, int width, bool painted = true) {
        QPushButton* button = make_button(details_, name, width, painted);
        buttons_[index_of(which)] = button;
        // The callback is looked up at the click, so set_on_click may come after the button is
        // built and may replace an earlier callback. An empty one makes the click do nothing.
        QObject::connect(button, &QPushButton::clicked, this, [this, which] {
            if (const auto& callback = on_click_[index_of(which)]) callback();
        });
        return button;
    };
    row->addWidget(add(AcademyClick::previous, names::PREV_BUTTON, 112));
    // The look shared by both developer buttons, with its caption left empty for add_developer to
    // fill in.
    const ButtonLook developer{{}, true, "transparent", std::string(theme::PANEL_ALT), std::string(theme::ACCENT)};
    const QString developer_border =
        QStringLiteral("border: %1px solid %2;").arg(theme::scale(1)).arg(look_colour_css(theme::BORDER));
    // The developer buttons sit between the navigation and Start, with their own gaps.
    const auto add_developer = [&](AcademyClick which, std::string_view name, int width, std::string_view caption,
                                   int gap_before, int gap_after) {
        // Without the developer tools the gaps are left out along with the button, and its entry
        // in buttons_ is not set.
        if (!dev_tools) return;
        row->addSpacing(theme::scale(gap_before));
        QPushButton* button = add(which, name, width, false);
        ButtonLook look = developer;
        look.text = std::string(caption);
        apply_button_look(button, look, ButtonLook{}, theme::scale(BUTTON_RADIUS), 0, developer_border);
        row->addWidget(button);
        row->addSpacing(theme::scale(gap_after));
    };
    add_developer(AcademyClick::reset, names::RESET_BUTTON, 116, RESET_CAPTION, 12, 18);
    // Equal stretches either side centre Start between its neighbours. With the developer buttons
    // the left side takes 112 + 12 + 116 + 18 = 258 design pixels and the right 18 + 104 + 12 +
    // 112 = 246, so Start sits 6 to the right of the middle.
    row->addStretch(1);
    row->addWidget(add(AcademyClick::start, names::START_BUTTON, 150));
    row->addStretch(1);
    add_developer(AcademyClick::skip, names::SKIP_BUTTON, 104, SKIP_CAPTION, 18, 12);
    row->addWidget(add(AcademyClick::next, names::NEXT_BUTTON, 112));
    details_grid->addLayout(row, 10, 0);
    add_gap(details_grid, 11, theme::scale(14));

    const AcademyView blank;
    show_flat_look(buttons_[index_of(AcademyClick::previous)], blank.prev);
    show_flat_look(buttons_[index_of(AcademyClick::start)], blank.start);
    show_flat_look(buttons_[index_of(AcademyClick::next)], blank.next);
}

void AcademyScreen::set_on_click(AcademyClick which, std::function<void()> callback) {
    on_click_[index_of(which)] = std::move(callback);
}

void AcademyScreen::set_on_star_collect(std::function<void(StarStrip::CollectEvent)> callback) {
    stars_->set_on_collect(std::move(callback));
}

// The cached line counts were made with the old measure, which is not part of their key, so they
// are dropped before the texts are sized again.
void AcademyScreen::set_text_measure(TextMeasure measure) {
    measure_ = std::move(measure);
    wrapped_lines_.clear();
    refit_labels();
    size_description();
}

QPushButton* AcademyScreen::button(AcademyClick which) const { return buttons_[index_of(which)]; }

double AcademyScreen::measure(const QString& text, const QFont& font) const { return measure_(text, font); }

// Answers how many lines the text takes at a width, from the cache when text, font key and width
// all match. Widths can be compared exactly because the callers pass whole pixels.
int AcademyScreen::wrapped_lines(const QString& text, const QFont& font, double wrap_width) {
    const QString key = font.key();
    for (const WrappedLines& known : wrapped_lines_)
        if (known.wrap_width == wrap_width && known.text == text && known.font_key == key) return known.lines;
    const int lines = estimate_wrapped_lines(text, wrap_width, [&](const QString& t) { return measure(t, font); });
    // The description, the goal and three star conditions, each at a width or two.
    constexpr std::size_t KEPT = 16;
    // The entry added first goes first; a hit does not renew an entry's place.
    if (wrapped_lines_.size() >= KEPT) wrapped_lines_.erase(wrapped_lines_.begin());
    wrapped_lines_.push_back({text, key, wrap_width, lines});
    return lines;
}

// Each text is set before its label is fitted, because fit_label reads the text from the label.
// The answer gathers the changes of texts, visibility, looks, drawing and stars; a label's new
// height alone does not count.
bool AcademyScreen::set_view(const AcademyView& view) {
    bool changed = set_text_if_changed(title_, qs(view.title));
    changed |= set_description(qs(view.description));

    changed |= set_text_if_changed(goal_heading_, qs(view.goal_heading));
    changed |= set_visible_if_changed(goal_heading_, view.goal_heading_visible);
    changed |= set_visible_if_changed(goal_body_, true);
    changed |= set_text_if_changed(goal_text_, qs(view.goal_text));
    fit_label(goal_text_, goal_wrap_width());
    changed |= set_visible_if_changed(goal_text_, view.goal_text_visible);
    changed |= set_text_if_changed(star_heading_, qs(view.star_heading));
    changed |= set_visible_if_changed(star_heading_, view.star_heading_visible);
    for (std::size_t k = 0; k < star_labels_.size(); ++k) {
        QLabel* label = star_labels_[k];
        // Labels without a row are hidden, so two rows leave the third label out, and rows past
        // the last label are not shown.
        if (k < view.goal_rows.size()) {
            const GoalRow& row = view.goal_rows[k];
            changed |= set_text_if_changed(label, qs(row.text));
            if (row.colour != star_colours_[k]) {
                // Remembered even when it cannot be read: the label then keeps its earlier colour,
                // and the same name is not parsed again on the next view.
                star_colours_[k] = row.colour;
                if (const QColor parsed = look_colour(row.colour); parsed.isValid())
                    changed |= set_text_colour_if_changed(label, parsed);
            }
            fit_label(label, star_wrap_width());
            changed |= set_visible_if_changed(label, true);
        } else {
            changed |= set_visible_if_changed(label, false);
        }
    }

    changed |= show_flat_look(button(AcademyClick::previous), view.prev);
    changed |= show_flat_look(button(AcademyClick::start), view.start);
    changed |= show_flat_look(button(AcademyClick::next), view.next);
    changed |= set_visible_if_changed(button(AcademyClick::start), view.start_visible);

    // Drawn at once at the present size, then again later, since the heights set above can still
    // move the layout. The inputs must be in place before draw(), which works from them.
    illustration_->set_inputs(view.illustration);
    changed |= illustration_->draw();
    illustration_->schedule_redraw();

    changed |= set_stars(view);
    return changed;
}

// Chooses what the strip shows, in order of priority: nothing without lessons, a requested
// collect, a collect still running for this lesson, and last the plain star count. The first two
// answer true without comparing with what was shown.
bool AcademyScreen::set_stars(const AcademyView& view) {
    if (!view.has_lessons) {
        stars_->cancel_collect();
        stars_->show_stars(0);
        return true;
    }
    if (view.collect) {
        stars_->schedule_collect(view.lesson_id, view.collect->from, view.collect->to);
        return true;
    }
    // A collect left over from another lesson is stopped first; otherwise the next check would let
    // it keep the strip.
    if (stars_->collecting() && stars_->collect_lesson_id() != view.lesson_id) stars_->cancel_collect();
    if (stars_->collecting()) return false;  // this lesson's collect owns the strip
    // The image is tested too, so a strip that has not drawn yet is drawn even when the count
    // already matches.
    if (stars_->shown_progress() == view.star_count && !stars_->shown_image().isNull()) return false;
    stars_->show_stars(view.star_count);
    return true;
}

// Updates the illustration alone, leaving texts, buttons and stars as they are, and schedules no
// later redraw.
bool AcademyScreen::refresh_progress_canvas(IllustrationView view) {
    illustration_->set_inputs(std::move(view));
    return illustration_->draw();
}

bool AcademyScreen::set_description(const QString& text) {
    // The same text is not written again but is still sized, as the width or the scale may have
    // changed. The flag tells a first, empty text from one never set.
    if (description_set_ && text == description_value_) {
        size_description();
        return false;
    }
    // Taken before the rewrite: a rewrite that fails half-way is not repeated for the same text.
    description_set_ = true;
    description_value_ = text;
    QTextDocument* document = description_->document();
    document->clear();
    QTextCursor cursor(document);
    const QColor accent = theme_color(theme::ACCENT);
    for (const DescriptionRun& run : description_runs(text)) {
        QTextCharFormat format;
        if (run.style == RunStyle::bold || run.style == RunStyle::accent_bold) format.setFontWeight(QFont::Bold);
        // Every style but plain and bold takes the accent colour; accent_bold gets both the weight
        // and the colour.
        if (run.style != RunStyle::plain && run.style != RunStyle::bold) format.setForeground(accent);
        cursor.insertText(run.text, format);
    }
    size_description();
    count_widget_set();
    return true;
}

// Sets the description's font for the current scale, estimates the lines its text takes, and
// passes a preferred and a minimum height to DescriptionText. Runs after a change of text, panel
// width or measure.
void AcademyScreen::size_description() {
    const ScaleFactors scale = current_scale_factors();
    QFont font = to_qfont({theme::font_family(), -description_font_pixels(scale), false});
    if (description_->font() != font) {
        description_->setFont(font);
        description_->document()->setDefaultFont(font);
    }
    const QString text = description_measure_text(description_value_);
    // The real viewport width is used once the text is on screen; before that the last known panel
    // width, and failing that the width worked out for a panel of 0.
    const int wrap = description_->isVisible() && description_->viewport()->width() > 1
                         ? description_->viewport()->width()
                         : (wrap_width_ > 0 ? wrap_width_ : details_wrap_width(0));
    const int count = text.isEmpty() ? 0 : wrapped_lines(text, font, wrap);
    description_lines_ = description_height_lines(count);
    const double line = QFontMetricsF(font).lineSpacing();
    // With 2 lines of text, 4 lines asked for and a 15.5 px line, the heights are 62 and 31. An
    // empty text still keeps one line, 16 px, and a text longer than the lines asked for has equal
    // heights. Rounding up keeps the last line from being cut.
    static_cast<DescriptionText*>(description_)
        ->set_heights(static_cast<int>(std::ceil(description_lines_ * line)),
                      static_cast<int>(std::ceil(std::clamp(count, 1, description_lines_) * line)));
}

// Fixes a label's height from its estimated lines; an empty label shrinks to 1 px. Must be called
// after the text, font or wrap width changes, as the label does not follow them by itself.
void AcademyScreen::fit_label(QLabel* label, int wrap_width) {
    const QString text = label->text();
    int height = 1;
    if (!text.isEmpty()) {
        const QFont font = label->font();
        // The margins are not available to the text: at scale 1 and the starting width of 226, the
        // first two star conditions wrap at 214 and the third at 226.
        const int inner = wrap_width - label->contentsMargins().left() - label->contentsMargins().right();
        const int lines = wrapped_lines(text, font, inner);
        height = theme::scale(wrapped_label_height(lines, false));
    }
    // The minimum is checked as well, because the layout can give a label the right height by
    // chance without it being fixed.
    if (label->height() != height || label->minimumHeight() != height) label->setFixedHeight(height);
}

// wrap_width_ comes from the panel's real width and is used as it is; only the starting value is
// in design pixels and needs scaling.
int AcademyScreen::goal_wrap_width() const { return wrap_width_ > 0 ? wrap_width_ : theme::scale(GOAL_WRAP_START); }

int AcademyScreen::star_wrap_width() const {
    return wrap_width_ > 0 ? star_condition_wrap_width(wrap_width_) : theme::scale(STAR_WRAP_START);
}

void AcademyScreen::refit_labels() {
    fit_label(goal_text_, goal_wrap_width());
    for (QLabel* label : star_labels_) fit_label(label, star_wrap_width());
}

// Follows the panel's width: wrap_width_ is updated first because both calls after it read it. The
// event is passed on, so the panel still handles its own resize.
bool AcademyScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == details_ && event->type() == QEvent::Resize) {
        wrap_width_ = details_wrap_width(details_->width());
        refit_labels();
        size_description();
    }
    return QFrame::eventFilter(watched, event);
}

void AcademyScreen::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Asks for a redraw instead of drawing here, so a drag that sends many resizes renews one
    // request rather than drawing at each step.
    illustration_->schedule_redraw();
}

}  // namespace quelvar::ui::academy_screen
