// The standard container and the missing-content warning button.
#include <gtest/gtest.h>

#include <filesystem>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/theme.h"

namespace theme = quelvar::ui::theme;
namespace ui = quelvar::ui;

namespace {

// The scale belongs to the theme and is shared by all widgets, so it is reset before and after
// each test. Without that, a test that sets 1.25 would change the sizes the next one measures.
class UiPanel : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }
};

QColor theme_colour(std::string_view token) { return ui::theme_color(token); }

// Only "card" gives the card look here; another word or an empty text falls back to the panel
// look.
TEST_F(UiPanel, RoleTextPicksTheLook) {
    EXPECT_EQ(ui::panel_role("card"), ui::PanelRole::Card);
    EXPECT_EQ(ui::panel_role("panel"), ui::PanelRole::Panel);
    EXPECT_EQ(ui::panel_role("sidebar"), ui::PanelRole::Panel);
    EXPECT_EQ(ui::panel_role(""), ui::PanelRole::Panel);
}

// The radius is scaled and rounded to the nearest whole pixel: a panel's 6 at 1.6 is 9.6 and
// becomes 10, a card's 5 at 1.25 is 6.25 and becomes 6.
TEST_F(UiPanel, LooksComeFromTheTokensAtTheCurrentScale) {
    struct Case {
        ui::PanelRole role;
        double scale;
        QColor fill;
        int radius;
        QColor neutral_border;
    };
    const std::vector<Case> cases = {
        {ui::PanelRole::Panel, 1.0, QColor("#1e1e1e"), 6, QColor("#3a3a3a")},
        {ui::PanelRole::Card, 1.0, QColor("#282828"), 5, QColor("#555555")},
        {ui::PanelRole::Panel, 1.6, QColor("#1e1e1e"), 10, QColor("#3a3a3a")},
        {ui::PanelRole::Card, 1.25, QColor("#282828"), 6, QColor("#555555")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.role)) + " at " + std::to_string(c.scale));
        // Set before the panel is built, so that the panel's measures are those of this scale.
        theme::set_scale(c.scale);
        ui::Panel panel(nullptr, c.role);
        EXPECT_EQ(panel.fill_color(), c.fill);
        EXPECT_EQ(panel.corner_radius(), c.radius);
        // The neutral colour is reported even though the width is 0, so the colour alone does not
        // tell whether a border is drawn.
        EXPECT_EQ(panel.border_color(), c.neutral_border);
        EXPECT_EQ(panel.border_width(), 0);
        EXPECT_FALSE(panel.border_accent().has_value());
    }
}

// The return value says whether the accent changed. Colours are compared as colours and not as
// text, so "#6B4200" after "#6b4200" is no change. An empty text takes the accent away, and doing
// so twice changes nothing the second time.
TEST_F(UiPanel, AccentBorderComesAndGoesAndOnlyChangesWhenItDiffers) {
    struct Step {
        const char* colour;
        bool changed;
        // Follows the scale while there is an accent, 1 at 1.0 and 2 at 2.0, and is 0 without one.
        int width;
        QColor border;
    };
    struct Case {
        ui::PanelRole role;
        double scale;
        std::vector<Step> steps;
    };
    const QColor gold("#6b4200");
    const std::vector<Case> cases = {
        {ui::PanelRole::Card,
         1.0,
         {{"#6b4200", true, 1, gold},
          {"#6b4200", false, 1, gold},
          {"#6B4200", false, 1, gold},
          {"", true, 0, QColor("#555555")},
          {"", false, 0, QColor("#555555")}}},
        {ui::PanelRole::Panel,
         1.0,
         {{"#6b4200", true, 1, gold}, {"#F5A623", true, 1, QColor("#F5A623")}, {"", true, 0, QColor("#3a3a3a")}}},
        {ui::PanelRole::Panel, 2.0, {{"#6b4200", true, 2, gold}, {"", true, 0, QColor("#3a3a3a")}}},
    };
    for (const auto& c : cases) {
        theme::set_scale(c.scale);
        ui::Panel panel(nullptr, c.role);
        // The steps share one panel and build on each other, so their order matters: the same
        // colour is a change in the first step and none in the second.
        for (const auto& s : c.steps) {
            SCOPED_TRACE(std::string("accent '") + s.colour + "'");
            EXPECT_EQ(panel.set_border_accent(s.colour), s.changed);
            EXPECT_EQ(panel.border_width(), s.width);
            EXPECT_EQ(panel.border_color(), s.border);
        }
    }
}

TEST_F(UiPanel, PaintsItsFillBorderAndRoundCorners) {
    ui::Panel panel(nullptr, ui::PanelRole::Card);
    // The size fixes the points read below: (60, 30) is the middle, (60, 0) and (0, 30) lie on the
    // top and left edges clear of the corners, and (0, 0) is the corner itself.
    panel.resize(120, 60);
    // grab() renders the panel without showing it. The points are image pixels, so they match
    // widget coordinates at a device pixel ratio of 1.
    QImage plain = panel.grab().toImage();
    EXPECT_EQ(plain.pixelColor(60, 30).rgb(), theme_colour(theme::CARD_FILL).rgb());
    EXPECT_EQ(plain.pixelColor(60, 0).rgb(), theme_colour(theme::CARD_FILL).rgb());  // no border without an accent
    EXPECT_NE(plain.pixelColor(0, 0).rgb(), theme_colour(theme::CARD_FILL).rgb());   // the corner is rounded off

    // At scale 1.0 the border is one pixel wide: row 0 takes the accent, and row 1 is fill again.
    panel.set_border_accent(theme::GOLD_PANEL_BORDER);
    QImage accented = panel.grab().toImage();
    EXPECT_EQ(accented.pixelColor(60, 0).rgb(), theme_colour(theme::GOLD_PANEL_BORDER).rgb());
    EXPECT_EQ(accented.pixelColor(0, 30).rgb(), theme_colour(theme::GOLD_PANEL_BORDER).rgb());
    EXPECT_EQ(accented.pixelColor(60, 1).rgb(), theme_colour(theme::CARD_FILL).rgb());
    EXPECT_EQ(accented.pixelColor(60, 30).rgb(), theme_colour(theme::CARD_FILL).rgb());
}

// The button starts hidden and without a command; sync_missing_content_warn_button is what shows
// it and gives it one.
TEST_F(UiPanel, WarnButtonIsBuiltHiddenWithItsLook) {
    theme::set_scale(1.25);
    QWidget row;
    auto* button = ui::create_missing_content_warn_button(&row);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), &row);
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->text(), QString(QChar(0x26A0)));
    EXPECT_EQ(button->size(), QSize(35, 35));  // 28 at 1.25
    // Equal minimum and maximum sizes fix the size, so a layout can neither stretch nor squeeze
    // the button.
    EXPECT_EQ(button->minimumSize(), button->maximumSize());
    EXPECT_EQ(button->font().pixelSize(), 20);
    EXPECT_FALSE(button->has_command());
    row.show();
    EXPECT_TRUE(button->isHidden());  // showing the row does not show it
}

// Shows the button while there are issues and hides it otherwise. A handler is taken over only
// when one is given together with issues; the steps run on one button to show what it keeps from
// one call to the next.
TEST_F(UiPanel, SyncShowsHidesAndSwapsTheHandler) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    int first = 0, second = 0;
    auto* button = ui::create_missing_content_warn_button(&row);
    layout->addWidget(button);
    row.show();

    button->click();  // no command yet: nothing happens, nothing breaks
    struct Step {
        const char* what;
        bool has_issues;
        int handler;  // 0 none, 1 first, 2 second
        bool visible;
        // Running totals over all steps, not the clicks of one step.
        int first_after_click, second_after_click;
    };
    const std::vector<Step> steps = {
        {"issues with a handler", true, 1, true, 1, 0},
        {"issues again keeps it shown", true, 0, true, 2, 0},
        {"no issues hides it", false, 2, false, 2, 0},
        {"issues without a handler keeps the previous one", true, 0, true, 3, 0},
        {"a new handler replaces it", true, 2, true, 3, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Stays empty for handler 0, which asks for the previous command to be kept. The third
        // step passes the second handler without issues, and the fourth step's click still counts
        // for the first, so that handler was not taken over.
        std::function<void()> handler;
        if (s.handler == 1) handler = [&] { ++first; };
        if (s.handler == 2) handler = [&] { ++second; };
        ui::sync_missing_content_warn_button(button, s.has_issues, handler);
        EXPECT_EQ(button->isVisible(), s.visible);
        // Hiding and showing leaves the button in its place in the row.
        EXPECT_EQ(layout->indexOf(button), 0);
        // click() also works on a hidden button, so without this condition the hidden step would
        // add to a count.
        if (button->isVisible()) button->click();
        EXPECT_EQ(first, s.first_after_click);
        EXPECT_EQ(second, s.second_after_click);
    }
    // A missing button is accepted, and the handler passed with it is not run: the count stays at
    // 3.
    ui::sync_missing_content_warn_button(nullptr, true, [&] { ++first; });
    EXPECT_EQ(first, 3);
}

TEST_F(UiPanel, GalleryPanelAndCardWithWarningButton) {
    QWidget window;
    // The token is given with its length, seven characters for "#rrggbb", so no terminating zero
    // is needed. A sheet without a selector also reaches the child widgets, which is why the label
    // below asks for a transparent background.
    window.setStyleSheet(QStringLiteral("background-color: %1;").arg(QString::fromLatin1(theme::BG.data(), 7)));
    auto* outer = new QVBoxLayout(&window);
    const int pad = theme::scale(theme::PAD_MD);
    outer->setContentsMargins(pad, pad, pad, pad);

    auto* panel = new ui::Panel(&window);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(pad, pad, pad, pad);
    auto* label = new QLabel(QStringLiteral("Knockout — next race"), panel);
    label->setStyleSheet(
        QStringLiteral("background: transparent; color: %1;").arg(QString::fromLatin1(theme::TEXT.data(), 7)));
    label->setFont(ui::to_qfont(theme::font_md(true)));
    row->addWidget(label);
    auto* warn = ui::create_missing_content_warn_button(panel);
    row->addWidget(warn);
    row->addStretch();
    // The button is built hidden, so without this call it would be absent from the picture.
    ui::sync_missing_content_warn_button(warn, true);
    outer->addWidget(panel);

    auto* card = new ui::Panel(&window, ui::PanelRole::Card);
    card->set_border_accent(theme::GOLD_PANEL_BORDER);
    // The card has no content to give it a height of its own.
    card->setMinimumHeight(theme::scale(48));
    outer->addWidget(card);

    window.resize(theme::scale(360), theme::scale(150));
    window.show();
    const auto file = quelvar::testing::save_to_gallery(window, "panel_with_warn_button");
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(std::filesystem::exists(file));

    // Read back from the written file, so the checks below are about the saved picture and not
    // only the live window.
    const QImage shot(QString::fromStdString(file.string()));
    ASSERT_FALSE(shot.isNull());
    const QPoint warn_centre = warn->mapTo(&window, warn->rect().center());
    // Two pixels below the top edge the button shows its plain fill. The centre may fall on the
    // warning sign, so there it is only checked that the panel's colour is covered.
    const QPoint warn_edge = warn->mapTo(&window, QPoint(warn->width() / 2, 2));
    EXPECT_EQ(shot.pixelColor(warn_edge).rgb(), theme_colour(theme::BTN_WARN).rgb());
    EXPECT_NE(shot.pixelColor(warn_centre).rgb(), theme_colour(theme::PANEL).rgb());
    const QPoint card_top = card->mapTo(&window, QPoint(card->width() / 2, 0));
    EXPECT_EQ(shot.pixelColor(card_top).rgb(), theme_colour(theme::GOLD_PANEL_BORDER).rgb());
    // Near the right edge, past the label and the button, the row holds only its stretch, so the
    // panel's own fill shows.
    const QPoint panel_inside = panel->mapTo(&window, QPoint(panel->width() - 4, panel->height() / 2));
    EXPECT_EQ(shot.pixelColor(panel_inside).rgb(), theme_colour(theme::PANEL).rgb());
}

}  // namespace
