#pragma once
// The academy screen: the lesson title, the illustration (the course track with the avatar and
// the lesson picture), and the details panel with the description, the goal, the three star
// conditions, the star strip and the lesson buttons (with Reset and Skip in a developer build).
// It shows the view record it is given and reports clicks and the star collect through
// callbacks; it cannot see the academy. Every part is written only when it differs from what is
// shown. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QFrame>
#include <QString>

#include "ui/foundation/button_look.h"
#include "ui/screens/academy/academy_illustration.h"
#include "ui/screens/academy/academy_view.h"
#include "ui/screens/academy/star_strip.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;

namespace quelvar::ui {
class Panel;
}

namespace quelvar::ui::academy_screen {

enum class AcademyClick { previous, start, next, reset, skip };

// The developer buttons' fixed captions.
inline constexpr std::string_view RESET_CAPTION = "Reset Academy";
inline constexpr std::string_view SKIP_CAPTION = "Skip lesson";

class AcademyScreen : public QFrame {
public:
    // The width of `text` in `font`, in pixels: what the wrapped texts are sized by.
    using TextMeasure = std::function<double(const QString& text, const QFont& font)>;

    // Builds every widget, empty. `dev_tools` adds the Reset and Skip buttons.
    explicit AcademyScreen(QWidget* parent = nullptr, bool dev_tools = false);

    // An empty callback does nothing.
    void set_on_click(AcademyClick which, std::function<void()> callback);
    void set_on_star_collect(std::function<void(StarStrip::CollectEvent)> callback);
    void set_text_measure(TextMeasure measure);

    // The whole screen. Answers whether a text, state or colour was written.
    bool set_view(const AcademyView& view);
    // The illustration alone, after the avatar changed: drawn again at once unless nothing it
    // shows changed. Answers whether it drew.
    bool refresh_progress_canvas(IllustrationView view);

    // --- the parts, for the presenter's tests and the click suites ---
    QLabel* title_label() const { return title_; }
    AcademyIllustration* illustration() const { return illustration_; }
    ui::Panel* details() const { return details_; }
    QTextEdit* description() const { return description_; }
    QLabel* goal_heading() const { return goal_heading_; }
    QFrame* goal_body() const { return goal_body_; }
    QLabel* goal_text_label() const { return goal_text_; }
    QLabel* star_heading() const { return star_heading_; }
    const std::array<QLabel*, 3>& star_condition_labels() const { return star_labels_; }
    StarStrip* stars() const { return stars_; }
    QPushButton* button(AcademyClick which) const;  // null for a developer button the build lacks
    // The description's height in lines and the text it shows, markup included.
    int description_lines() const { return description_lines_; }
    const QString& description_source() const { return description_value_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_details();
    void build_buttons(QGridLayout* details_grid, bool dev_tools);
    bool set_description(const QString& text);
    void size_description();
    void fit_label(QLabel* label, int wrap_width);
    void refit_labels();
    int goal_wrap_width() const;
    int star_wrap_width() const;
    bool set_stars(const AcademyView& view);
    double measure(const QString& text, const QFont& font) const;
    // The lines `text` wraps to at `wrap_width` in `font`; the same question asked again (each
    // refresh and each pass of the layout asks it) is answered without measuring anew.
    int wrapped_lines(const QString& text, const QFont& font, double wrap_width);

    QLabel* title_ = nullptr;
    AcademyIllustration* illustration_ = nullptr;
    ui::Panel* details_ = nullptr;
    QTextEdit* description_ = nullptr;
    QLabel* goal_heading_ = nullptr;
    QFrame* goal_body_ = nullptr;
    QLabel* goal_text_ = nullptr;
    QLabel* star_heading_ = nullptr;
    std::array<QLabel*, 3> star_labels_{};
    std::array<std::string, 3> star_colours_{};
    StarStrip* stars_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
    std::array<std::function<void()>, 5> on_click_{};
    QString description_value_;
    bool description_set_ = false;
    int description_lines_ = 0;
    int wrap_width_ = 0;  // the details' wrap width, once the panel has a size
    TextMeasure measure_;
    struct WrappedLines {
        QString text;
        QString font_key;
        double wrap_width = 0;
        int lines = 0;
    };
    std::vector<WrappedLines> wrapped_lines_;  // the last answers, dropped with a new measure
};

}  // namespace quelvar::ui::academy_screen
