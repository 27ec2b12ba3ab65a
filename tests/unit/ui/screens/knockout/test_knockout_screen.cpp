// The knockout screen on its own, driven by clicks: every control reports its click, the stage
// buttons are hidden in place, a view given twice writes nothing, a resize only repaints, the
// stage table repaints on every drawn value and on the table scale, the overlay follows the top
// row, the layer cover is reused; and the gallery pictures of the states a player meets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "knockout_views.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/knockout/knockout_canvases.h"
#include "ui/screens/knockout/knockout_geometry.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/widgets/preview_panel.h"
#include "ui/widgets/slot_exclusion_controls.h"

namespace knockout_screen_test {

namespace ko = quelvar::ui::knockout;
namespace theme = quelvar::ui::theme;
using ko::ActionButton;
using ko::KnockoutClick;
using ko::KnockoutScreen;

// Tests build their own screen through make() and settle it after a change before they read any
// geometry. There is no screen member, so a test can create several, one after another.
class KnockoutScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    // One test below raises the table scale to 1.5. Resetting it afterwards as well keeps that out
    // of other tests in the same process, even when the test stops early.
    void TearDown() override { theme::reset_scale(); }

    // The screen gets the same tr() that the expected texts are read with, so both sides come from
    // one catalogue. It is settled before it is returned, so its first layout is done when a test
    // starts to measure.
    std::unique_ptr<KnockoutScreen> make(bool dev_tools = false) {
        auto screen = std::make_unique<KnockoutScreen>(nullptr, dev_tools, knockout_views::tr);
        screen->resize(1510, 980);
        screen->show();
        settle(*screen);
        return screen;
    }
    // Layout requests travel one level per pass of the event loop.
    static void settle(QWidget& w) {
        // Each pass handles the posted events and then activates the top layout, which carries a
        // change on to the next level. The widget has to have a layout, as it is used without a
        // check.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            w.layout()->activate();
        }
    }
    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        // Test clicks are delivered to the widget directly, so a hidden button could answer one
        // that no player can make. This check makes such a click a failure, and it shows that a
        // silent control was disabled and not merely out of sight.
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

// Everything pressable and shown, for the click test.
ko::KnockoutScreenView all_live() {
    // Starts from the gold state because the joker and the save buttons are live there, then
    // switches on what that state leaves off: the tour button, the cash-out button, the warning,
    // the cheats and the toggles on Car.
    ko::KnockoutScreenView v = knockout_views::gold_joker_marks();
    v.gacha.start_tour.enabled = true;
    v.actions.packed = {ActionButton::joker, ActionButton::spin, ActionButton::start_race, ActionButton::missing_content};
    v.cashout.button.enabled = true;
    v.cheats = {true, true};
    v.gacha.slot_views[3].exclusions_shown = true;
    return v;
}

TEST_F(KnockoutScreenTest, EveryControlReportsItsClick) {
    auto screen = make(true);
    std::vector<std::string> heard;
    const std::map<KnockoutClick, std::string> names = {
        {KnockoutClick::gold_club, "gold"},         {KnockoutClick::start_tour, "start_tour"},
        {KnockoutClick::joker, "joker"},            {KnockoutClick::spin, "spin"},
        {KnockoutClick::start_race, "start_race"},  {KnockoutClick::missing_content, "warning"},
        {KnockoutClick::edit_save, "edit_save"},    {KnockoutClick::edit_cancel, "edit_cancel"},
        {KnockoutClick::cash_out, "cash_out"},      {KnockoutClick::rules, "rules"},
        {KnockoutClick::next_stage_cheat, "next_stage"}};
    // Each control logs a name of its own, so two callbacks that got mixed up show as a wrong word
    // and not just as a right count.
    for (const auto& [which, name] : names) screen->set_on_click(which, [&heard, name] { heard.push_back(name); });
    screen->set_on_credits_cheat([&heard](std::int64_t amount) { heard.push_back("credits " + std::to_string(amount)); });
    screen->set_on_slot_click([&heard](const std::string& slot) { heard.push_back("slot " + slot); });
    screen->set_on_exclusion_toggle([&heard](const std::string& slot, const std::string& flag, bool selected) {
        heard.push_back("toggle " + slot + " " + flag + (selected ? " on" : " off"));
    });
    screen->set_view(all_live());
    settle(*screen);

    // The two edit buttons are left out here: they are not in the packed list yet, so they are
    // hidden and click() would fail on them. They get their turn after the row is swapped.
    for (KnockoutClick which : {KnockoutClick::gold_club, KnockoutClick::start_tour, KnockoutClick::joker,
                                KnockoutClick::spin, KnockoutClick::start_race, KnockoutClick::missing_content,
                                KnockoutClick::cash_out, KnockoutClick::rules, KnockoutClick::next_stage_cheat})
        click(screen->button(which));
    // Both credit buttons share one callback and differ in the amount they pass: "plus_50k" must
    // arrive as 50000 and "plus_500k" as 500000.
    click(screen->cheat_button("plus_50k"));
    click(screen->cheat_button("plus_500k"));
    // A card answers to its title, its picture and its save button, each with its own name.
    QTest::mousePress(screen->gacha_panel()->slot_title("Track"), Qt::LeftButton);
    // Title and picture are tested with a press alone and no release, so the card has to react as
    // soon as the button goes down.
    QTest::mousePress(screen->gacha_panel()->slot_picture("Weather"), Qt::LeftButton);
    // The save button reports through the same slot callback as the card around it. "slot Time"
    // must appear once, so the press may not be counted a second time by the card.
    click(screen->gacha_panel()->save_button("Time"));
    click(screen->gacha_panel()->exclusion_controls("Car")->button("Exclude"));

    ko::ActionRowView edit = all_live().actions;
    edit.packed = {ActionButton::edit_save, ActionButton::edit_cancel};
    // Replaces the button row alone, while the other parts keep the view set above. Settling next
    // is what makes the edit buttons visible and gives them their place before the clicks.
    screen->set_actions(edit);
    settle(*screen);
    click(screen->button(KnockoutClick::edit_save));
    click(screen->button(KnockoutClick::edit_cancel));

    // The log holds 9 buttons, 2 credit amounts, 3 slots, 1 toggle and 2 edit buttons, 17 entries
    // in the order of the clicks.
    EXPECT_EQ(heard, (std::vector<std::string>{"gold", "start_tour", "joker", "spin", "start_race", "warning",
                                               "cash_out", "rules", "next_stage", "credits 50000", "credits 500000",
                                               "slot Track", "slot Weather", "slot Time", "toggle Car Exclude on",
                                               "edit_save", "edit_cancel"}));
}

TEST_F(KnockoutScreenTest, AFreshScreenShowsNothingUntilItsFirstView) {
    auto screen = make();
    EXPECT_FALSE(screen->gold_overlay()->isVisible());
    // The cover is created on first use, so a screen that never changes its layer has none.
    EXPECT_EQ(screen->layer_transition_cover(), nullptr);
    for (KnockoutClick which : {KnockoutClick::gold_club, KnockoutClick::start_tour, KnockoutClick::spin,
                                KnockoutClick::start_race, KnockoutClick::cash_out})
        EXPECT_TRUE(screen->button(which)->text().isEmpty());
    // The rules button is the exception among the buttons checked here: its "i" is set at
    // construction and does not wait for a view.
    EXPECT_EQ(screen->button(KnockoutClick::rules)->text(), "i");
    // The joker, warning and edit buttons wait for the first view.
    EXPECT_EQ(screen->shown_action_buttons(), (std::vector<ActionButton>{ActionButton::spin, ActionButton::start_race}));
    for (const char* slot : {"Time", "Weather", "Track", "Car"}) {
        EXPECT_FALSE(screen->gacha_panel()->save_button(slot)->isVisible()) << slot;
        EXPECT_FALSE(screen->gacha_panel()->save_border(slot)->isVisible()) << slot;
    }
}

TEST_F(KnockoutScreenTest, ADisabledControlReportsNothing) {
    auto screen = make();
    int clicks = 0;
    screen->set_on_click(KnockoutClick::gold_club, [&clicks] { ++clicks; });
    screen->set_on_click(KnockoutClick::spin, [&clicks] { ++clicks; });
    screen->set_view(knockout_views::silver_base());
    settle(*screen);
    // click() insists that the button is visible, so the count of 0 is due to the disabled state
    // and not to a button that was missing from the screen.
    click(screen->button(KnockoutClick::gold_club));
    click(screen->button(KnockoutClick::spin));
    EXPECT_EQ(clicks, 0);
    // No developer row without the developer tools.
    EXPECT_EQ(screen->cheat_button("plus_50k"), nullptr);
    // The cheat controls are not built in this mode, so looking one up gives null. Code that uses
    // these getters has to expect that.
    EXPECT_EQ(screen->button(KnockoutClick::next_stage_cheat), nullptr);
}

TEST_F(KnockoutScreenTest, StageButtonsAreHiddenInPlace) {
    auto screen = make();
    ko::KnockoutScreenView v = knockout_views::gold_joker_marks();
    screen->set_view(v);
    settle(*screen);
    EXPECT_EQ(screen->shown_action_buttons(),
              (std::vector<ActionButton>{ActionButton::joker, ActionButton::spin, ActionButton::start_race}));
    QPushButton* spin = screen->button(KnockoutClick::spin);
    QWidget* row = spin->parentWidget();
    // The place in the layout is noted before the swap. A layout answers -1 for a widget it does
    // not hold, so a button taken out and put back elsewhere would be noticed.
    const int spin_index = row->layout()->indexOf(spin);

    v.actions.packed = {ActionButton::edit_save, ActionButton::edit_cancel};
    screen->set_actions(v.actions);
    settle(*screen);
    EXPECT_EQ(screen->shown_action_buttons(), (std::vector<ActionButton>{ActionButton::edit_save, ActionButton::edit_cancel}));
    EXPECT_TRUE(spin->isHidden());
    // The same parent and the same index mean that spin was hidden where it stood. Taking it out
    // and adding it again could change the order of the row when it comes back.
    EXPECT_EQ(spin->parentWidget(), row);
    EXPECT_EQ(row->layout()->indexOf(spin), spin_index);

    // Back on silver, out of edit mode: the joker stays hidden; spin and start come back.
    v.actions.packed = {ActionButton::spin, ActionButton::start_race};
    screen->set_actions(v.actions);
    settle(*screen);
    EXPECT_EQ(screen->shown_action_buttons(), (std::vector<ActionButton>{ActionButton::spin, ActionButton::start_race}));
    // Compares real positions and not the list of shown buttons, so the two must also stand in the
    // right order without overlapping.
    EXPECT_LT(spin->geometry().right(), screen->button(KnockoutClick::start_race)->geometry().left());
}

TEST_F(KnockoutScreenTest, TheSameViewTwiceWritesNothing) {
    auto screen = make(true);
    const ko::KnockoutScreenView v = knockout_views::gold_locked_overlay();
    // The return value tells whether anything changed: true for the first view, false when an
    // equal one follows.
    EXPECT_TRUE(screen->set_view(v));
    settle(*screen);
    // Made after the first view has settled, so what it counts belongs to the second call alone.
    // The overlay state is used because it fills in nearly every part of the screen.
    quelvar::ui::WidgetSetTally tally;
    EXPECT_FALSE(screen->set_view(v));
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(KnockoutScreenTest, AResizeOnlyRepaints) {
    auto screen = make();
    screen->set_view(knockout_views::silver_stage3_drawn());
    settle(*screen);
    // Both canvases count their own paints. The values before the resize are the baseline for
    // telling a new paint from an old one.
    const std::uint64_t standings_paints = screen->standings_canvas()->paints();
    const std::uint64_t bar_paints = screen->progress_bar()->paints();
    quelvar::ui::WidgetSetTally tally;
    screen->resize(1300, 900);
    settle(*screen);
    // Paint events arrive when the event loop gets to them, so the test waits for a higher count.
    // It stops here on failure, because the boundaries checked below are those of the latest
    // paint.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return screen->standings_canvas()->paints() > standings_paints; }));
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return screen->progress_bar()->paints() > bar_paints; }));
    EXPECT_EQ(tally.sets(), 0u);
    // The rows are laid out at the new width.
    EXPECT_EQ(screen->standings_canvas()->last_boundaries(),
              ko::knockout_standings_boundaries(screen->standings_canvas()->width()));
    // And the header strip over them uses the same boundaries.
    const std::vector<int> bounds = ko::knockout_standings_boundaries(screen->standings_header()->width());
    // Column 5 is the track, counting from stage as 0. Its header starts 4 scaled pixels inside
    // the column's left boundary, so headings and cells stay in line at the new width.
    EXPECT_EQ(screen->standings_header()->header(5)->x(), bounds[5] + theme::scale(4));
}

TEST_F(KnockoutScreenTest, TheStageTableRepaintsOnEveryDrawnValueAndTheScale) {
    auto screen = make();
    ko::StandingsView view = knockout_views::silver_stage3_drawn().standings;
    ASSERT_TRUE(screen->set_standings(view));
    EXPECT_FALSE(screen->set_standings(view));
    for (std::size_t column = 0; column < 7; ++column) {
        ko::StandingsView changed = view;
        // One cell of the fourth row gets one more letter, column by column, so a column left out
        // of the comparison would return false here and be named in the failure.
        changed.rows[3].cells[column] += "x";
        EXPECT_TRUE(screen->set_standings(changed)) << ko::KNOCKOUT_STANDINGS_KEYS[column];
        EXPECT_EQ(screen->standings_canvas()->rows(), changed.rows) << ko::KNOCKOUT_STANDINGS_KEYS[column];
        // Puts the starting rows back, so the next round differs from what is shown in its own
        // column and in nothing else.
        screen->set_standings(view);
    }
    ko::StandingsView gold = view;
    // Same rows, another layer: the flag alone has to count as a change, or the table would keep
    // the look of the layer before.
    gold.gold = true;
    EXPECT_TRUE(screen->set_standings(gold));
    // A new table scale repaints the same rows, and gives them their new height.
    const int height = screen->standings_canvas()->height();
    // The third factor is the table's scale. The view given next equals the one shown, so the true
    // result can come just from the scale, and the taller canvas shows that the rows were measured
    // again.
    theme::set_scale(1.0, 1.0, 1.5);
    EXPECT_TRUE(screen->set_standings(gold));
    EXPECT_GT(screen->standings_canvas()->height(), height);
    // No rows: a canvas 1 pixel high.
    gold.rows.clear();
    screen->set_standings(gold);
    EXPECT_EQ(screen->standings_canvas()->height(), 1);
}

TEST_F(KnockoutScreenTest, TheOverlayFollowsTheTopRow) {
    auto screen = make();
    ko::KnockoutScreenView v = knockout_views::gold_locked_overlay();
    EXPECT_FALSE(screen->gold_overlay()->isVisible());
    screen->set_view(v);
    settle(*screen);
    // Works out the expected edge from the panels as they are at the moment of the call, so the
    // same check serves both window sizes. It has to be called after settling, or it would use old
    // panel positions.
    const auto expected_top = [&] {
        // QRect::bottom() is the last pixel row inside the rectangle, one less than y plus height,
        // hence the 1 added. The lower of the two panels decides.
        const int lower = std::max(screen->progress_panel()->geometry().bottom(),
                                   screen->transfer_panel()->geometry().bottom()) + 1;
        // The share of the height is turned back into pixels. A lower edge of 114 at a height of
        // 980 gives 120 / 980, so the overlay starts at 120, 6 pixels under the panels.
        return static_cast<int>(std::lround(ko::gold_overlay_top(lower, screen->height()) * screen->height()));
    };
    ASSERT_TRUE(screen->gold_overlay()->isVisible());
    EXPECT_EQ(screen->gold_overlay()->geometry(), QRect(0, expected_top(), 1510, 980 - expected_top()));
    EXPECT_EQ(screen->gold_overlay_label()->text().toStdString(), knockout_views::tr("knockout_gold_shell_message"));
    // The gold club button above it stays usable.
    EXPECT_LT(screen->button(KnockoutClick::gold_club)->mapTo(screen.get(), QPoint(0, 0)).y() +
                  screen->button(KnockoutClick::gold_club)->height(),
              screen->gold_overlay()->y());

    // The width shrinks while the height grows, so a top edge kept as a fixed share of the height
    // would now be in the wrong place.
    screen->resize(1400, 1100);
    settle(*screen);
    EXPECT_EQ(screen->gold_overlay()->geometry(), QRect(0, expected_top(), 1400, 1100 - expected_top()));

    v.overlay.shown = false;
    screen->set_overlay(v.overlay);
    EXPECT_FALSE(screen->gold_overlay()->isVisible());
    v.overlay.shown = true;
    screen->set_overlay(v.overlay);
    screen->hide_gold_overlay();
    EXPECT_FALSE(screen->gold_overlay()->isVisible());
    // The overlay given here equals the last one, yet it must appear again. Comparing with the
    // last view alone would skip the call, since hide_gold_overlay() hid it without a new view.
    screen->set_overlay(v.overlay);
    EXPECT_TRUE(screen->gold_overlay()->isVisible());
}

TEST_F(KnockoutScreenTest, TheLayerCoverIsMadeOnceAndReused) {
    auto screen = make();
    screen->hide_layer_transition_cover();  // none yet: nothing happens
    EXPECT_EQ(screen->layer_transition_cover(), nullptr);
    // The colour the cover shows, as a player sees it.
    const auto painted = [](QWidget* cover) {
        // Draws the cover into an image and reads its middle pixel, which tests the colour that is
        // really painted and not the value that was set.
        return cover->grab().toImage().pixelColor(cover->width() / 2, cover->height() / 2);
    };
    QWidget* cover = screen->show_layer_transition_cover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), screen->rect());
    EXPECT_EQ(painted(cover), QColor(quelvar::ui::qs(theme::BG)));
    // The second call must return the same widget and repaint it in the new colour; both are
    // checked, since a reused cover could easily keep its old one.
    EXPECT_EQ(screen->show_layer_transition_cover("#123456"), cover);
    EXPECT_EQ(painted(cover), QColor(0x12, 0x34, 0x56));
    // The cover stays shown during the resize. If it kept its first size, the newly added edge of
    // the screen would be visible beside it.
    screen->resize(1600, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(cover->geometry(), screen->rect()) << "it follows the screen's size";
    screen->hide_layer_transition_cover();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(screen->layer_transition_cover(), cover);
}

TEST_F(KnockoutScreenTest, TheRequiredHintTakesNoPlaceFromTheGoldButton) {
    auto screen = make();
    ko::KnockoutScreenView v = knockout_views::silver_base();
    v.transfer.required_hint.clear();
    screen->set_view(v);
    settle(*screen);
    // A copy of the rectangle taken while the hint is empty, to be compared with the button's
    // place once the hint is there.
    const QRect button = screen->button(KnockoutClick::gold_club)->geometry();
    v.transfer.required_hint = "Reach 200,000 cr on silver to open it";
    screen->set_transfer(v.transfer);
    settle(*screen);
    EXPECT_EQ(screen->button(KnockoutClick::gold_club)->geometry(), button);
    QLabel* hint = screen->gold_required_label();
    EXPECT_TRUE(hint->isVisible());
    // bottom() is the button's last pixel row, so adding 1 gives the first row below it, and the 2
    // is the gap before the hint.
    EXPECT_EQ(hint->y(), button.bottom() + 1 + 2);
    // One pixel of tolerance, because the centre of a rectangle is a whole number and the two
    // widths may differ in being odd or even.
    EXPECT_NEAR(hint->geometry().center().x(), button.center().x(), 1);
}

TEST_F(KnockoutScreenTest, TheHistoryShowsItsCardsOrTheEmptyText) {
    auto screen = make();
    ko::KnockoutScreenView v = knockout_views::silver_base();
    screen->set_view(v);
    settle(*screen);
    EXPECT_TRUE(screen->history_list()->isVisible());
    EXPECT_FALSE(screen->history_empty_label()->isVisible());
    // silver_base has two history entries, so card 1 is the last. The list ends 6 scaled pixels
    // below it, with no empty stretch that would make the page scroll further than its content.
    EXPECT_EQ(screen->history_list()->height(), screen->history_list()->card_rect(1).bottom() + 1 + theme::scale(6));
    v.history.rows.clear();
    screen->set_history(v.history);
    EXPECT_FALSE(screen->history_list()->isVisible());
    EXPECT_TRUE(screen->history_empty_label()->isVisible());
    EXPECT_EQ(screen->history_empty_label()->text().toStdString(), knockout_views::tr("high_stakes_no_results"));
}

// A prize too wide for its column is drawn smaller before it is cut, but never below three
// quarters of the table's size.
TEST_F(KnockoutScreenTest, AWidePrizeIsDrawnSmallerBeforeItIsCut) {
    const theme::FontDescription font = theme::table_font(9, true);
    const QFontMetricsF& metrics = *quelvar::ui::canvas_font_metrics(font);
    const QString prize = QStringLiteral("320,000");
    const double wide = metrics.horizontalAdvance(prize);
    // The width offered is exactly the width needed, so the limit itself still counts as fitting.
    EXPECT_EQ(ko::fitted_font(prize, font, wide), font) << "a prize that fits keeps its size";
    const theme::FontDescription fitted = ko::fitted_font(prize, font, wide * 0.9);
    EXPECT_GT(fitted.size, font.size) << "smaller (pixel sizes are negative)";
    // With a tenth of the width missing, a smaller font is enough, and the text measured in that
    // font must really fit.
    EXPECT_LE(quelvar::ui::canvas_font_metrics(fitted)->horizontalAdvance(prize), wide * 0.9);
    // The longer number in half the width would need less than the lowest size allowed, so the
    // result stops at three quarters: a size of -12, for example, gives -9.
    EXPECT_EQ(ko::fitted_font(QStringLiteral("5,242,880,000"), font, wide * 0.5).size, font.size * 3 / 4)
        << "past the smallest size the text is cut instead";
}

TEST_F(KnockoutScreenTest, GalleryPictures) {
    struct Picture {
        const char* name;
        ko::KnockoutScreenView view;
    };
    // No ready-made view exists for editing, so it is put together here: toggles on all four
    // cards, save and cancel in the row, and the gold club button disabled.
    ko::KnockoutScreenView edit = knockout_views::silver_stage3_drawn();
    for (auto& slot : edit.gacha.slot_views) slot.exclusions_shown = true;
    edit.actions.packed = {ActionButton::edit_save, ActionButton::edit_cancel};
    edit.transfer.gold_button.enabled = false;
    const Picture pictures[] = {
        {"knockout_silver_no_run", knockout_views::silver_base()},
        {"knockout_silver_stage3_drawn", knockout_views::silver_stage3_drawn()},
        {"knockout_gold_joker_marks", knockout_views::gold_joker_marks()},
        {"knockout_gold_locked_overlay", knockout_views::gold_locked_overlay()},
        {"knockout_edit_mode", edit},
        {"knockout_last_stage_claim", knockout_views::last_stage_claim()},
    };
    // As a player's (packaged) build shows them: without the developer row.
    for (const Picture& picture : pictures) {
        // Each picture gets a screen of its own, so nothing from the state before can show in it.
        auto screen = make(false);
        screen->set_view(picture.view);
        if (std::string(picture.name) == "knockout_edit_mode") {
            // Selects one toggle, so the picture shows a pressed one beside the others. It comes
            // before settling, so the change is drawn by the time the picture is saved.
            QTest::mouseClick(screen->gacha_panel()->exclusion_controls("Car")->button("Exclude"), Qt::LeftButton);
        }
        settle(*screen);
        EXPECT_FALSE(quelvar::testing::save_to_gallery(*screen, picture.name).empty()) << picture.name;
    }
}

}  // namespace knockout_screen_test
