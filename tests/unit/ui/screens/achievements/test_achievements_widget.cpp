// The achievements screen's widget on its own: the tiles it is built with and the clicks they
// report (on any of their parts), the stars its canvases draw, the developer buttons of a
// developer build, the halves that stay equal, and a repeated view that writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/achievements/achievement_parts.h"
#include "ui/screens/achievements/achievements_screen.h"

namespace test_achievements_widget {

namespace as = quelvar::ui::achievements_screen;
namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;

// Builds an achievements screen, sends it views and mouse clicks, and reads back its widgets and
// the pixels of its star canvases. The fixture makes no screen by itself: a test calls make first,
// which takes the tile ids and whether the developer buttons exist, then shows the screen so that
// visibility, layout and clicks are real. Tiles are built from the ids, while a view fills them by
// position. Callbacks collect the reported ids for comparison. The wrapping label is tested
// without the screen, against a fresh Qt measurement.
const std::vector<std::string> kIds = {"academy_graduate", "rain_master", "wild_card", "top_step", ""};

class AchievementsWidget : public ::testing::Test {
protected:
    // The scale is shared by the whole process, and the tests below expect canvas sizes in exact
    // pixels, so one left behind by another test would break them.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { screen_.reset(); }

    // A second call builds the new screen before the old one is destroyed. References taken from
    // the old screen are dead after it.
    as::AchievementsScreen& make(bool dev_tools = true, std::vector<std::string> ids = kIds) {
        screen_ = std::make_unique<as::AchievementsScreen>(nullptr, std::move(ids), dev_tools);
        screen_->resize(1210, 900);
        screen_->show();
        // Lets the show and layout events run, so that sizes and positions are settled before a
        // test reads them or clicks.
        QCoreApplication::processEvents();
        return *screen_;
    }
    as::AchievementsScreen& screen() { return *screen_; }

    // The colour at (x, y) of a star canvas's picture.
    static QColor at(const as::StarsCanvas& canvas, double x, double y) {
        // The cast drops the fraction, so a centre at 16.5 reads row 16.
        return canvas.image().pixelColor(static_cast<int>(x), static_cast<int>(y));
    }
    // Allows 3 steps on each colour channel, for rounding in the drawing. Alpha is not compared.
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    }

    std::unique_ptr<as::AchievementsScreen> screen_;
};

TEST_F(AchievementsWidget, EveryPartOfATileReportsThatTile) {
    make();
    // Stops the test on a wrong count, since the loops below index the tiles by the position of
    // their id.
    ASSERT_EQ(screen().tiles().size(), kIds.size());
    for (std::size_t i = 0; i < kIds.size(); ++i) EXPECT_EQ(screen().tiles()[i]->achievement_id(), kIds[i]);
    std::vector<std::string> clicked;
    screen().set_on_tile_click([&](const std::string& id) { clicked.push_back(id); });
    struct Case {
        const char* part;
        std::size_t tile;
        // A plain function pointer is enough as the lambdas capture nothing. Their stated return
        // type makes them all match it, although a label and a canvas are different classes.
        QWidget* (*pick)(as::AchievementTile&);
    };
    const std::vector<Case> cases = {
        {"frame", 1, [](as::AchievementTile& t) -> QWidget* { return &t; }},
        {"title", 2, [](as::AchievementTile& t) -> QWidget* { return t.title_label(); }},
        {"stars", 3, [](as::AchievementTile& t) -> QWidget* { return t.stars(); }},
        // A definition without an id: its tile reports the empty id.
        {"frame of the tile without an id", 4, [](as::AchievementTile& t) -> QWidget* { return &t; }},
    };
    for (const Case& c : cases) {
        clicked.clear();
        QWidget* part = c.pick(*screen().tiles()[c.tile]);
        // The event goes to the part itself, not to the tile beneath it, so a child that swallowed
        // its clicks would leave the list empty.
        QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, part->rect().center());
        // Exactly one id: a click handled by both the part and its tile would be listed twice.
        EXPECT_EQ(clicked, std::vector<std::string>{kIds[c.tile]}) << c.part;
    }
    clicked.clear();
    QTest::mouseClick(screen().tiles()[0], Qt::RightButton);
    EXPECT_TRUE(clicked.empty()) << "only the left button selects";
}

TEST_F(AchievementsWidget, StarsFillFromTheLeftOnTheirBackground) {
    make();
    const QColor fill = ui::theme_color(theme::STAR_FILL), empty = ui::theme_color(theme::STAR_EMPTY);
    as::StarsCanvas& tile = *screen().tiles()[0]->stars();
    EXPECT_EQ(tile.size(), QSize(96, 44));
    struct Case {
        int count;
        std::array<bool, 3> filled;
    };
    // Counts outside 0 to 3 are held to that range: 5 fills all three stars and -1 fills none.
    for (const Case& c : std::vector<Case>{{0, {false, false, false}},
                                           {2, {true, true, false}},
                                           {3, {true, true, true}},
                                           {5, {true, true, true}},
                                           {-1, {false, false, false}}}) {
        as::TileView shown;
        shown.stars = c.count;
        as::AchievementsView view;
        view.tiles = {shown};
        screen().set_view(view);
        for (std::size_t k = 0; k < 3; ++k) {
            // The canvas is 96 wide, so each star has 32 pixels and the centres are at 16, 48 and
            // 80. Row 22 is half of the height of 44.
            const QColor seen = at(tile, 16 + 32 * static_cast<double>(k), 22);
            EXPECT_TRUE(near(seen, c.filled[k] ? fill : empty)) << c.count << " star " << k + 1 << " " << seen.name().toStdString();
        }
        // Between the stars the canvas shows the tile's fill.
        EXPECT_EQ(tile.image().pixelColor(32, 2).alpha(), 0) << c.count;
        EXPECT_EQ(tile.background(), std::string(theme::ROW_NORMAL));
    }
    // Each star sits in the middle of its third of the canvas: mirrored about x = 16, 48 and 80.
    const QImage& picture = tile.image();
    for (const int cx : {16, 48, 80}) {
        for (int y = 6; y < 40; y += 4) {
            for (int d = 3; d <= 13; d += 5) {
                // The axis x = cx runs between two pixel columns, hence the - 1 on the right. For
                // cx = 16 and d = 3 the columns are 13 and 18, whose middles both lie 2.5 from the
                // axis.
                const int left = picture.pixelColor(cx - d, y).alpha(), right = picture.pixelColor(cx + d - 1, y).alpha();
                // Smoothed edges may differ a little from side to side, so up to 40 of the 255
                // alpha steps are allowed.
                EXPECT_LE(std::abs(left - right), 40) << "star at " << cx << ", row " << y << ", offset " << d;
            }
        }
    }
    // The tier rows show one, two and three stars whatever is selected.
    for (int row = 0; row < 3; ++row) {
        as::StarsCanvas& canvas = *screen().tier_stars(row);
        EXPECT_EQ(canvas.size(), QSize(72, 33));
        // Thirds of 72 are 24 wide, with centres at 12, 36 and 60. Row 0 fills one star and row 2
        // all three.
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(near(at(canvas, 12 + 24 * k, 16.5), k <= row ? fill : empty)) << "row " << row << " star " << k;
    }
}

TEST_F(AchievementsWidget, OnlyTheSelectedAchievementsDeveloperButtonShows) {
    make(true);
    std::vector<std::string> pressed;
    screen().set_on_developer([&](const std::string& id) { pressed.push_back(id); });
    for (const auto& button_def : as::DEVELOPER_BUTTONS) {
        QPushButton* button = screen().developer_button(button_def.achievement_id);
        ASSERT_NE(button, nullptr) << button_def.achievement_id;
        // Hidden from the start, before any view has named an achievement.
        EXPECT_TRUE(button->isHidden()) << button_def.achievement_id;
        EXPECT_EQ(button->text().toStdString(), button_def.caption);
    }
    // The same screen goes through all of these, and each round checks every button, so one shown
    // in an earlier round must be hidden again.
    for (const std::string selected : {"wild_card", "top_step", "academy_graduate", ""}) {
        as::AchievementsView view;
        view.developer_button = selected;
        screen().set_view(view);
        for (const auto& button_def : as::DEVELOPER_BUTTONS)
            EXPECT_EQ(screen().developer_button(button_def.achievement_id)->isVisible(), button_def.achievement_id == selected)
                << selected << ": " << button_def.achievement_id;
    }
    as::AchievementsView view;
    view.developer_button = "top_step";
    // The round before named no achievement, so the button has to be brought back before it can be
    // clicked.
    screen().set_view(view);
    QTest::mouseClick(screen().developer_button("top_step"), Qt::LeftButton);
    EXPECT_EQ(pressed, std::vector<std::string>{"top_step"});

    make(false);
    EXPECT_FALSE(screen().has_developer_buttons());
    EXPECT_EQ(screen().developer_button("top_step"), nullptr);
    // The view still names top_step. A screen without developer buttons must accept that and not
    // reach for one it does not have.
    screen().set_view(view);
}

TEST_F(AchievementsWidget, TheHalvesStayEqualWhateverTheyHold) {
    make();
    as::AchievementsView view;
    // One word of 300 letters has no space to wrap at, so its natural width would push its half
    // wider than the other.
    view.title = std::string(300, 'W');
    view.description = "A description long enough to wrap over several lines of the right half, and then some more "
                       "words, and then some more words still, so that it cannot fit one line.";
    view.tiles = {{std::string(200, 'M'), std::string(theme::ROW_SUBSCRIBER), std::string(theme::TEXT), 1}};
    view.progress = "Current progress: 1,000,000";
    view.progress_visible = true;
    view.go_to_text = "Go to";
    view.go_to_visible = true;
    screen().set_view(view);
    for (const int width : {1210, 900, 1600}) {
        screen().resize(width, 900);
        // The layout follows the resize only once its events have run.
        QCoreApplication::processEvents();
        // An odd width cannot be halved evenly, so one pixel of difference is allowed.
        EXPECT_LE(std::abs(screen().left_panel()->width() - screen().right_panel()->width()), 1) << width;
        // The wrapped texts keep to their width and show whole.
        EXPECT_GT(screen().description_label()->height(), screen().description_label()->fontMetrics().height()) << width;
    }
}

TEST_F(AchievementsWidget, ARepeatedViewWritesNothingAndAHiddenProgressLineKeepsItsText) {
    make();
    as::AchievementsView view;
    view.tiles = {{"Academy Graduate", std::string(theme::ROW_GOLD_ACTIVE), std::string(theme::TEXT), 3}};
    view.title = "Academy Graduate";
    view.tiers[0] = {"\u2713", "Lessons: 3", std::string(theme::SUBTLE_TEXT)};
    view.progress = "Current progress: 3";
    view.progress_visible = true;
    view.go_to_visible = true;
    view.go_to_text = "Go to";
    EXPECT_TRUE(screen().set_view(view));
    {
        // Counts widget writes while it is in scope. A return value of false could hide writes,
        // whereas a count of zero cannot.
        ui::WidgetSetTally tally;
        EXPECT_FALSE(screen().set_view(view));
        EXPECT_EQ(tally.sets(), 0u);
    }
    EXPECT_EQ(screen().tiles()[0]->fill(), std::string(theme::ROW_GOLD_ACTIVE));
    EXPECT_EQ(screen().tiles()[0]->title_label()->text(), QStringLiteral("Academy Graduate"));
    EXPECT_EQ(screen().tier_check(0)->text(), QStringLiteral("\u2713"));
    EXPECT_TRUE(screen().progress_label()->isVisible());
    // The tiles the view does not name show blank.
    EXPECT_EQ(screen().tiles()[1]->fill(), std::string(theme::ROW_NORMAL));
    EXPECT_TRUE(screen().tiles()[1]->title_label()->text().isEmpty());

    view.progress_visible = false;
    // The view now holds an empty text as well as hiding the line, so the old text below can only
    // be there because the label was left alone.
    view.progress = "";
    view.go_to_visible = false;
    screen().set_view(view);
    EXPECT_FALSE(screen().progress_label()->isVisible());
    EXPECT_EQ(screen().progress_label()->text(), QStringLiteral("Current progress: 3"));
    EXPECT_FALSE(screen().go_to_button()->isVisible());
}

// A wrapping label keeps the heights it measured, yet answers for its text, font and alignment as
// they are now: each answer equals a fresh measure of what it shows.
TEST(AchievementsScreenFault, AWrapLabelAnswersForItsCurrentTextFontAndAlignment) {
    quelvar::testing::ensure_qapplication();
    as::WrapLabel label(nullptr, 180, Qt::AlignLeft);
    // Measures without the label's kept answers. The width is held between 1 and 180, the label's
    // limit, so 400 is measured as 180, and the height is large enough never to cut the text off.
    const auto fresh = [&](int width) {
        return QFontMetrics(label.font())
            .boundingRect(QRect(0, 0, std::max(1, std::min(width, 180)), INT_MAX / 4),
                          static_cast<int>(label.alignment()) | Qt::TextWordWrap, label.text())
            .height();
    };
    const QString long_text = QStringLiteral("Win a race in the rain with every assist switched off, twice in a row");
    label.setText(long_text);
    // 120 comes twice, with other widths between, so the second answer may be a kept one and must
    // still be right.
    for (const int width : {60, 120, 180, 400, 120}) EXPECT_EQ(label.heightForWidth(width), fresh(width)) << width;
    const QSize hint = label.sizeHint();
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.heightForWidth(120), fresh(120));
    EXPECT_LT(label.sizeHint().width(), hint.width()) << "the old text's width kept";
    // The first text again but soon in a larger font: heights kept by text and width alone would
    // now give the small font's answer.
    label.setText(long_text);
    QFont big = label.font();
    big.setPixelSize(30);
    label.setFont(big);
    EXPECT_EQ(label.heightForWidth(120), fresh(120));
    EXPECT_GT(label.heightForWidth(120), QFontMetrics(QFont()).lineSpacing());
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(label.heightForWidth(120), fresh(120));
    label.setText(QString());
    // An empty text takes no height at all, not that of one blank line.
    EXPECT_EQ(label.heightForWidth(120), 0);
}

TEST_F(AchievementsWidget, WithoutAchievementsTheRightHalfIsBuiltAsUsual) {
    make(true, {});
    EXPECT_TRUE(screen().tiles().empty());
    screen().set_view({});
    EXPECT_TRUE(screen().title_label()->text().isEmpty());
    // The tier rows have their one, two and three stars even though there is no achievement to
    // select.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(screen().tier_stars(row)->filled(), row + 1);
    EXPECT_FALSE(screen().go_to_button()->isVisible());
    int go_to = 0;
    screen().set_on_go_to([&] { ++go_to; });
    as::AchievementsView view;
    // Neither a tile nor a button text is given: the visible flag alone shows the button, and its
    // click is still reported.
    view.go_to_visible = true;
    screen().set_view(view);
    QTest::mouseClick(screen().go_to_button(), Qt::LeftButton);
    EXPECT_EQ(go_to, 1);
}

}  // namespace test_achievements_widget
