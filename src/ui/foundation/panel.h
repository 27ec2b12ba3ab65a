#pragma once
// The standard container of every screen and dialog, and the small orange button that tells
// the player content is missing for the current selection.
#include <functional>
#include <optional>
#include <string_view>

#include <QColor>
#include <QFrame>
#include <QRectF>

#include "ui/widgets/themed_button.h"

class QPainter;

namespace quelvar::ui {

// The thin rounded vertical scroll bar of the lists inside panels, as a style sheet to append
// to the scroll area's own.
QString vertical_scroll_bar_sheet();

enum class PanelRole { Panel, Card };
// "card" is the card look; any other text the panel look.
PanelRole panel_role(std::string_view role);

// Fill, corner radius and border come from the theme and nothing else; only the accent
// border changes after construction. The panel paints itself, so children keep their own
// look and the rounded corners show the parent behind them.
class Panel : public QFrame {
public:
    explicit Panel(QWidget* parent = nullptr, PanelRole role = PanelRole::Panel);

    PanelRole role() const { return role_; }
    QColor fill_color() const;
    int corner_radius() const;  // scaled
    int border_width() const;   // scaled; 0 without an accent
    QColor border_color() const;
    const std::optional<QColor>& border_accent() const { return accent_; }

    // A 1-pixel (scaled) border in `color`; an empty text restores the neutral border of the
    // look. Returns whether the look changed: screens call this on every refresh, and an
    // unchanged accent must not repaint.
    bool set_border_accent(std::string_view color = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelRole role_;
    std::optional<QColor> accent_;
};

// The panel's look painted into `box`, for a widget that paints a panel among its own parts
// (a row of a long list, where a frame per row costs more than the row).
void paint_panel(QPainter& painter, const QRectF& box, PanelRole role = PanelRole::Panel,
                 const std::optional<QColor>& accent = std::nullopt);

// The warning button: a themed button, hidden until a refresh finds content issues. Its
// creator puts it once into its action row's layout.
class MissingContentWarnButton : public ThemedButton {
public:
    explicit MissingContentWarnButton(QWidget* parent = nullptr, std::function<void()> command = {});

    void set_command(std::function<void()> command) { command_ = std::move(command); }
    bool has_command() const { return static_cast<bool>(command_); }

private:
    std::function<void()> command_;
};

MissingContentWarnButton* create_missing_content_warn_button(QWidget* parent, std::function<void()> command = {});

// Shows the button while there are issues (taking `on_click` as its command when given,
// keeping the previous one otherwise) and hides it when there are none. A null button is
// ignored, so screens built without one refresh as usual.
void sync_missing_content_warn_button(MissingContentWarnButton* button, bool has_issues,
                                      std::function<void()> on_click = {});

}  // namespace quelvar::ui
