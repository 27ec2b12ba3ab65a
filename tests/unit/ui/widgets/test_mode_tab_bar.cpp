// The mode tab bar on real widgets: tabs in their order and looks, clicks that reach the
// callback and locked tabs that deliver none, the lock tooltip shown on hover, made once and
// re-enabled, the zones that take turns, and the nickname entry as a player types and pastes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/mode_tab_bar.h"
#include "ui/widgets/nickname_entry.h"

namespace {

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using quelvar::testing::colour;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::pump_until;
using quelvar::testing::save_to_gallery;

// Stands in for the application's translations when the view is decided. A key outside the table
// comes back as itself, so a text the table lacks shows up in a failing comparison as its key
// instead of as an empty label.
std::string english(const std::string& key) {
    static const std::map<std::string, std::string> table = {
        {"coop_mode_solo", "Solo"},
        {"coop_mode_coop", "Co-op"},
        {"main_menu_competition", "Competition"},
        {"coop_custom_mode_disabled_tooltip", "Co-op needs the default content list."},
        {"competition_pro_only_tooltip", "The competition is open on Pro only."},
        {"label_nickname", "Nickname:"},
        {"competition_reset_channel", "Unlink channel"},
        {"competition_history", "History"},
    };
    const auto found = table.find(key);
    return found == table.end() ? key : found->second;
}

// What the player sees just inside the button's left edge, the panel behind it included.
QColor fill_of(QWidget& widget) {
    // The whole window is grabbed because an inactive tab paints no fill of its own: what shows
    // there belongs to the panel, which a grab of the button alone would leave out.
    QWidget* window = widget.window();
    // Three pixels in at half height, (3, 14) for a 28 pixel tab, stays clear of the centred
    // label. The point is in logical pixels and the grabbed image is read in device pixels, so the
    // two agree at a device pixel ratio of 1.
    const QPoint at = widget.mapTo(window, QPoint(3, widget.height() / 2));
    return window->grab().toImage().pixelColor(at);
}

// Holds one bar on a real, visible panel and records what its callbacks deliver. A test calls
// make() first, since `bar` is null until then, and then show() for each state it wants on screen;
// the recorded clicks and edits pile up across those calls until a test clears them.
class ModeTabBarTest : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is built. The scale is shared by the
    // whole process, so one left over from another test would shift the pixel distances checked
    // here.
    void SetUp() override {
        ensure_qapplication();
        theme::reset_scale();
    }

    // The bar across the top of a content panel as wide as the window's content column.
    ui::ModeTabBar& make(bool competition_built = false) {
        // Assigning a new host destroys the previous one together with its bar, so references from
        // an earlier make() do not outlive a second call.
        host = std::make_unique<QWidget>();
        // The stylesheet below selects the panel by this name, which keeps the background colour
        // on the panel instead of passing it down to the tabs and the entry.
        host->setObjectName(QStringLiteral("content_panel"));
        host->setAttribute(Qt::WA_StyledBackground);
        host->setStyleSheet(QStringLiteral("QWidget#content_panel { background: %1; }").arg(colour(theme::BG).name()));
        host->resize(845, 60);
        // The host is the parent and deletes the bar, so the fixture keeps a plain pointer to it.
        bar = new ui::ModeTabBar(host.get(), competition_built);
        // The width has to equal the host's 845, as the right-edge check counts from that number;
        // the height is the one the bar gave itself.
        bar->setGeometry(0, 0, 845, bar->height());
        bar->set_on_tab_clicked([this](const std::string& tab) { clicks.push_back(tab); });
        bar->set_on_nickname_edited([this](const QString& text) { edits.push_back(text); });
        host->show();
        return *bar;
    }

    // Takes the same path as a refresh: the rules turn the state into a view and the bar applies
    // it. Processing events afterwards lets the layout and the repaint happen before a test reads
    // positions or pixels.
    void show(const ui::ModeTabBarState& state) {
        bar->set_view(ui::decide_mode_tab_bar_view(state, english));
        QApplication::processEvents();
    }

    // The state in which no tab is locked. The co-op eligibility stays at its default, which
    // leaves that tab open; tests switch on just the lock they are about.
    static ui::ModeTabBarState tournament(bool coop = false) {
        ui::ModeTabBarState state;
        state.main_menu_mode = "tournament";
        state.coop_mode_active = coop;
        state.nickname = "Ana";
        state.competition_preset_eligible = true;
        return state;
    }

    // Delivers the enter event straight to the widget, so the result does not depend on where the
    // desktop's real cursor is. The global position is still mapped properly from the local one.
    void hover(QWidget* widget) {
        const QPointF local(5, 5);
        QEnterEvent event(local, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &event);
    }

    std::unique_ptr<QWidget> host;
    ui::ModeTabBar* bar = nullptr;
    std::vector<std::string> clicks;
    std::vector<QString> edits;
};

TEST_F(ModeTabBarTest, SoloAndCoopTabsOnlyWhenTheCompetitionIsNotBuiltIn) {
    auto& tabs = make(false);
    show(tournament());
    EXPECT_FALSE(tabs.competition_built());
    ASSERT_NE(tabs.tab_button("solo"), nullptr);
    ASSERT_NE(tabs.tab_button("coop"), nullptr);
    // A null pointer is how the bar says that a widget was not made, as opposed to made and
    // hidden, which isVisible() tells for the zones further down.
    EXPECT_EQ(tabs.tab_button("competition"), nullptr);
    EXPECT_EQ(tabs.competition_user(), nullptr);
    EXPECT_EQ(tabs.competition_info(), nullptr);
    EXPECT_EQ(tabs.tab_button("solo")->objectName(), QStringLiteral("mode_tab_solo"));
    EXPECT_EQ(tabs.tab_button("coop")->objectName(), QStringLiteral("mode_tab_coop"));
    EXPECT_EQ(tabs.height(), ui::BAR_H);

    QPushButton* solo = tabs.tab_button("solo");
    QPushButton* coop = tabs.tab_button("coop");
    EXPECT_EQ(solo->text(), QStringLiteral("Solo"));
    EXPECT_EQ(coop->text(), QStringLiteral("Co-op"));
    EXPECT_EQ(solo->height(), 28);
    EXPECT_GE(solo->width(), 90);
    EXPECT_EQ(coop->x() - (solo->x() + solo->width()), 4) << "tabs 4 apart";
    EXPECT_EQ(solo->mapTo(&tabs, QPoint(0, 0)).x(), 8) << "8 from the left edge";
    EXPECT_EQ(fill_of(*solo), colour(theme::BTN_GRAY)) << "the active tab";
    EXPECT_EQ(fill_of(*coop), colour(theme::BG)) << "an inactive tab lets the panel through";
    // The nickname sits against the right edge.
    EXPECT_TRUE(tabs.name_entry()->isVisible());
    EXPECT_EQ(tabs.name_entry()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(tabs.name_label()->text(), QStringLiteral("Nickname:"));
    // The mapped point lies one past the entry's last column, so an entry ending 8 pixels before
    // the edge gives 845 - 8 = 837.
    EXPECT_EQ(tabs.name_entry()->mapTo(&tabs, QPoint(tabs.name_entry()->width(), 0)).x(), 845 - 8);
    EXPECT_EQ(tabs.name_entry()->objectName(), QStringLiteral("mode_tab_nickname_entry"));
    save_to_gallery(*host, "mode_tab_bar_solo");

    QTest::mouseClick(coop, Qt::LeftButton);
    // No new view is applied between the two clicks, so Solo is still the active tab of the last
    // one: a click on the active tab is reported too.
    QTest::mouseClick(solo, Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<std::string>{"coop", "solo"}));
}

TEST_F(ModeTabBarTest, ARaceOrASpinDisablesEveryTabAndTheActiveOneStaysWhiteOnGrey) {
    auto& tabs = make(false);
    for (const bool awaiting : {true, false}) {
        auto state = tournament(true);
        state.awaiting_race_result = awaiting;
        // One of the two flags is set in each pass, so each has to lock the tabs without help from
        // the other.
        state.spin_animation_active = !awaiting;
        show(state);
        QPushButton* coop = tabs.tab_button("coop");
        EXPECT_FALSE(coop->isEnabled());
        EXPECT_FALSE(tabs.tab_button("solo")->isEnabled());
        EXPECT_EQ(fill_of(*coop), colour(theme::BTN_GRAY));
        // The label's pixels: the brightest one is the white text, not a greyed one.
        const QImage face = coop->grab().toImage();
        // Antialiasing leaves many shades in the glyphs, so the brightest pixel is what tells the
        // colours apart: white text reaches close to 255, and text drawn in a dimmed disabled
        // colour would stay under the 240 asked for.
        int brightest = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) brightest = std::max(brightest, qGray(face.pixel(x, y)));
        }
        EXPECT_GE(brightest, 0xF0);
        QTest::mouseClick(coop, Qt::LeftButton);
        QTest::mouseClick(tabs.tab_button("solo"), Qt::LeftButton);
        EXPECT_TRUE(clicks.empty()) << "a disabled tab delivers no click";
        // The co-op variant's nickname follows the co-op lock alone.
        EXPECT_TRUE(tabs.name_entry()->isEnabled());
        if (awaiting) save_to_gallery(*host, "mode_tab_bar_coop_race");
    }
    // A fresh state with neither flag set; the lock comes from the view alone and leaves nothing
    // behind in the bar.
    show(tournament(true));
    EXPECT_TRUE(tabs.tab_button("coop")->isEnabled()) << "the next refresh after the spin enables them again";
}

TEST_F(ModeTabBarTest, ALockedTabShowsItsReasonOnHoverWithOneTooltipReEnabledLater) {
    auto& tabs = make(false);
    auto state = tournament();
    state.coop_whitelist_eligible = false;
    // A started tournament locks the nickname of the solo variant but no tab, so Solo stays
    // enabled next to the locked Co-op.
    state.tournament_started = true;
    show(state);
    QPushButton* coop = tabs.tab_button("coop");
    EXPECT_FALSE(coop->isEnabled());
    EXPECT_TRUE(tabs.tab_button("solo")->isEnabled());
    EXPECT_FALSE(tabs.name_entry()->isEnabled()) << "a started solo tournament keeps its name";
    // Kept for the rest of the test: the later comparisons with this pointer prove that the bar
    // goes on using the same tooltip object.
    ui::Tooltip* tip = tabs.lock_tooltip("coop");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tabs.lock_tooltip("solo"), nullptr);

    hover(coop);
    // The tooltip need not be up the moment the enter event returns, so its window is polled while
    // events run.
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    EXPECT_EQ(tip->get(), QStringLiteral("Co-op needs the default content list."));
    // The picture: the bar with the tooltip where the player sees it.
    QPixmap picture(host->width(), host->height() + 60);
    picture.fill(colour(theme::BG));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, host->grab());
        // The tooltip is a window of its own, so its position is global; subtracting the host's
        // global origin gives its place in the picture.
        painter.drawPixmap(tip->window()->pos() - host->mapToGlobal(QPoint(0, 0)), tip->window()->grab());
    }
    QLabel shot;
    shot.setPixmap(picture);
    shot.resize(picture.size());
    save_to_gallery(shot, "mode_tab_bar_coop_locked");
    QEvent leave(QEvent::Leave);
    // Ends the hover while the tab is still locked, so that the next enter event starts a new one.
    QApplication::sendEvent(coop, &leave);

    // Unlocked: the tooltip is disabled, not dropped; locked again: the same one, re-enabled.
    state.coop_whitelist_eligible = true;
    show(state);
    EXPECT_TRUE(coop->isEnabled());
    EXPECT_EQ(tabs.lock_tooltip("coop"), tip);
    EXPECT_TRUE(tip->is_disabled());
    hover(coop);
    // Something that must not appear cannot be polled for. The wait means something just as long
    // as it exceeds the tooltip's delay, so a longer delay needs a longer wait here.
    QTest::qWait(400);
    EXPECT_FALSE(tip->window()->isVisible()) << "no reason shown for an open tab";
    QApplication::sendEvent(coop, &leave);

    state.coop_whitelist_eligible = false;
    show(state);
    // The second refresh repeats an unchanged lock: it must neither build another tooltip nor
    // switch the existing one off.
    show(state);
    EXPECT_EQ(tabs.lock_tooltip("coop"), tip);
    EXPECT_FALSE(tip->is_disabled());
    QTest::mouseClick(coop, Qt::LeftButton);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ModeTabBarTest, TheCompetitionZoneTakesTheNicknamesPlaceAndShowsItsActionsForALinkedChannel) {
    auto& tabs = make(true);
    ASSERT_NE(tabs.tab_button("competition"), nullptr);
    EXPECT_EQ(tabs.tab_button("competition")->objectName(), QStringLiteral("mode_tab_competition"));
    auto state = tournament();
    state.main_menu_mode = "competition";
    // The rules read this flag from the state, while the bar was given its own in the constructor;
    // a competition zone needs both.
    state.competition_built = true;
    state.competition_user_display = "Ana Drives";
    show(state);
    EXPECT_FALSE(tabs.name_entry()->isVisible());
    EXPECT_TRUE(tabs.competition_user()->isVisible());
    EXPECT_EQ(tabs.competition_user()->text(), QStringLiteral("Ana Drives"));
    EXPECT_TRUE(tabs.competition_info()->isVisible());
    // No channel id is set yet, so there is nothing to unlink and no history to open, while the
    // info button does not depend on a channel.
    EXPECT_FALSE(tabs.competition_reset()->isVisible());
    EXPECT_FALSE(tabs.competition_history()->isVisible());

    state.primary_channel_id = "UC1";
    show(state);
    QPushButton* reset = tabs.competition_reset();
    QPushButton* history = tabs.competition_history();
    QPushButton* info = tabs.competition_info();
    // Checked before the distances, since the layout gives hidden buttons no place and their
    // coordinates would mean nothing.
    ASSERT_TRUE(reset->isVisible() && history->isVisible());
    EXPECT_EQ(history->x() - (reset->x() + reset->width()), 6);
    EXPECT_EQ(info->x() - (history->x() + history->width()), 6);
    EXPECT_EQ(info->size(), QSize(28, 28));
    save_to_gallery(*host, "mode_tab_bar_competition");

    // The callbacks refer to these locals while the bar lives on in the fixture, so no click may
    // be sent once the test body has ended.
    int resets = 0, histories = 0, infos = 0;
    tabs.set_on_reset_channel([&] { ++resets; });
    tabs.set_on_open_history([&] { ++histories; });
    tabs.set_on_open_info([&] { ++infos; });
    QTest::mouseClick(reset, Qt::LeftButton);
    QTest::mouseClick(history, Qt::LeftButton);
    QTest::mouseClick(info, Qt::LeftButton);
    QTest::mouseClick(tabs.tab_button("competition"), Qt::LeftButton);
    // One count in each place shows that no button is wired to another's callback; a mix-up would
    // give something like 2, 0, 1.
    EXPECT_EQ(std::vector<int>({resets, histories, infos}), std::vector<int>({1, 1, 1}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"competition"}));

    // Neither the tournament nor the competition: the right side of the bar stays empty, and the
    // nickname does not come back when the competition zone goes.
    state.main_menu_mode = "academy";
    show(state);
    EXPECT_FALSE(tabs.competition_user()->isVisible());
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(tabs.name_entry()->isVisible());
}

// ---------------------------------------------------------------- the nickname entry

class NicknameEntryTest : public ModeTabBarTest {
protected:
    // Builds the bar in the solo variant with its nickname open for editing. The field already
    // holds "Ana" when it is returned, so tests that type from nothing clear it first.
    ui::NicknameEntry& entry() {
        make(false);
        show(tournament());
        ui::NicknameEntry* field = bar->name_entry();
        field->setFocus();
        return *field;
    }
    static void type(QWidget* widget, const QString& text) {
        // One key press per character as the player's keyboard or input method gives it: an
        // emoji arrives whole, never as half a surrogate pair.
        for (uint cp : text.toUcs4()) {
            const char32_t c = cp;
            // The character travels in the event's text; the key code is left unknown because most
            // of these characters have no key of their own.
            quelvar::testing::send_key(widget, Qt::Key_unknown, QString::fromUcs4(&c, 1));
        }
    }
};

TEST_F(NicknameEntryTest, TypingReportsEveryEditAndStopsAtThirtyCodePoints) {
    auto& field = entry();
    field.clear();
    type(&field, QStringLiteral("Zoë"));
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), QStringLiteral("Zoë"));
    // The edits were not cleared after the setup, so exactly three also means that neither showing
    // "Ana" nor clear() was reported as an edit.
    EXPECT_EQ(edits.size(), 3u) << "one report a key";

    struct Case {
        const char* what;
        QString typed;
        QString kept;
    };
    const QString emoji = QString::fromUtf8("\U0001F3CE");  // two UTF-16 units, one character
    const QString cyrillic = QString::fromUtf8("\u0436");
    // The limit counts characters, not UTF-16 units: thirty of the emoji take 60 units, and a
    // limit on units would stop at fifteen. The mixed name has 2 + 27 + 3 = 32 characters, so one
    // of the three Cyrillic letters still fits.
    const std::vector<Case> cases = {
        {"emoji", emoji.repeated(35), emoji.repeated(30)},
        {"cyrillic", cyrillic.repeated(31), cyrillic.repeated(30)},
        {"mixed", QStringLiteral("ab") + emoji.repeated(27) + cyrillic.repeated(3), QStringLiteral("ab") + emoji.repeated(27) + cyrillic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field.clear();
        // Cleared after the field, so the last report checked below comes from this case's typing.
        edits.clear();
        type(&field, c.typed);
        EXPECT_EQ(field.text(), c.kept);
        EXPECT_EQ(field.text().toUcs4().size(), 30);
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(edits.back(), c.kept) << "the callback gets the kept text";
    }
}

TEST_F(NicknameEntryTest, PasteReplacesTheSelectionTurnsLineBreaksIntoBlanksAndAnEmptyClipboardChangesNothing) {
    auto& field = entry();
    field.setText(QStringLiteral("Ana Lu"));
    QApplication::clipboard()->setText(QStringLiteral("Be\nrt"));
    field.setSelection(4, 2);  // "Lu"
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    // "Ana " stays, "Lu" goes and "Be\nrt" arrives with a blank for its line break. Handling the
    // shortcut twice, once by the entry and once by the line edit under it, would insert the text
    // a second time.
    EXPECT_EQ(field.text(), QStringLiteral("Ana Be rt")) << "pasted once, in place of the selection";
    EXPECT_EQ(edits.back(), QStringLiteral("Ana Be rt"));

    // Pasted past the limit, the first thirty characters stay.
    QApplication::clipboard()->setText(QString::fromUtf8("\u0436").repeated(40));
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QString::fromUtf8("\u0436").repeated(30));

    QApplication::clipboard()->clear();
    field.setText(QStringLiteral("Ana"));
    field.selectAll();
    // Drops the reports of the earlier pastes, so the final check sees what the empty paste did.
    edits.clear();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("Ana"));
    // Replacing the selection with an empty text would erase the name; the selection still
    // standing shows that the paste stopped before touching it.
    EXPECT_TRUE(field.hasSelectedText());
    EXPECT_TRUE(edits.empty());
}

TEST_F(NicknameEntryTest, TheApplicationsTextIsShownWithoutAnEditReportAndALockedEntryTakesNoPaste) {
    auto& field = entry();
    auto state = tournament();
    state.nickname = "Local Name";
    // Whatever arrives after this can come from the new view alone. Reporting the application's
    // own text back to it as a player's edit would send the value round in a circle.
    edits.clear();
    show(state);
    EXPECT_EQ(field.text(), QStringLiteral("Local Name"));
    EXPECT_TRUE(edits.empty());

    state.tournament_started = true;
    show(state);
    EXPECT_FALSE(field.isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("Intruder"));
    // Called directly because a disabled widget gets no key presses: the shortcut would prove
    // nothing about the method's own check of the lock.
    field.paste_replacing_selection();
    EXPECT_EQ(field.text(), QStringLiteral("Local Name"));
}

}  // namespace
