// The profile panel on real widgets: what it shows, where the channel line sits as it comes and
// goes, the medal strip's fixed size and tooltips that are re-texted rather than stacked, and
// which clicks ask for the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/profile/profile_block.h"

namespace {

namespace uip = quelvar::ui::profile;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::save_to_gallery;

// Needs a running QApplication, as QPixmap does, so call it after SetUp. The fill matters because
// a new QPixmap starts with undefined pixels.
QPixmap filled(int side, Qt::GlobalColor colour) {
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return pixmap;
}

using quelvar::testing::left_press;
class ProfileBlockTest : public ::testing::Test {
protected:
    // Widgets need the application object before the first one is built. The scale outlives a
    // single test, so it is put back here; the pixel sizes checked below, such as 44 by 44, count
    // on that.
    void SetUp() override {
        ensure_qapplication();
        quelvar::ui::theme::reset_scale();
    }
};

TEST_F(ProfileBlockTest, ShowsNicknameChannelAvatarAndFourMedalCells) {
    uip::ProfileBlock block;
    block.set_avatar(filled(100, Qt::darkCyan));
    block.set_nickname(QStringLiteral("Ana <b>Lu</b>"));
    block.set_channel_title(QStringLiteral("Ana Drives"));
    // One colour for each slot, matched by index in the loop below, so a longer MEDAL_SLOTS needs
    // more colours here.
    const std::array<Qt::GlobalColor, 4> colours = {Qt::yellow, Qt::gray, Qt::darkGray, Qt::lightGray};
    for (std::size_t i = 0; i < uip::MEDAL_SLOTS.size(); ++i)
        block.set_medal(uip::MEDAL_SLOTS[i], filled(40, colours[i]), QStringLiteral("tip %1").arg(i));
    block.show();
    QApplication::processEvents();

    // Outside text is shown as typed, never as markup.
    EXPECT_EQ(block.nickname_label()->text(), QStringLiteral("Ana <b>Lu</b>"));
    EXPECT_EQ(block.nickname_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(block.channel_label()->text(), QStringLiteral("Ana Drives"));
    EXPECT_TRUE(block.channel_label()->isVisible());
    EXPECT_FALSE(block.avatar_label()->pixmap().isNull());
    // Four cells of 44 stand side by side with no gap: 4 * 44 = 176.
    EXPECT_EQ(block.medals_frame()->size(), QSize(176, 44));
    // Runs along the strip as the expected left edge of each cell: 0, 44, 88, 132.
    int x = 0;
    for (const std::string_view slot : uip::MEDAL_SLOTS) {
        QLabel* label = block.medal_label(slot);
        // Fatal, unlike the checks around it, because the label is dereferenced straight after.
        ASSERT_NE(label, nullptr) << slot;
        EXPECT_EQ(label->size(), QSize(44, 44)) << slot;
        EXPECT_EQ(label->x(), x) << slot;  // packed from the left
        EXPECT_TRUE(label->text().isEmpty());
        EXPECT_EQ(label->pixmap().size(), QSize(40, 40));
        x += 44;
    }
    // An unknown slot name gives null, so callers have to check before using the label.
    EXPECT_EQ(block.medal_label("unknown"), nullptr);
    save_to_gallery(block, "profile_block");
}

TEST_F(ProfileBlockTest, ChannelLineComesAndGoesBetweenNicknameAndMedals) {
    uip::ProfileBlock block;
    block.set_nickname(QStringLiteral("Ana"));
    block.show();
    block.adjustSize();
    QApplication::processEvents();
    // The strip's height in the panel with no channel line, the position it has to return to each
    // time the line goes.
    const int medals_without = block.medals_frame()->y();
    EXPECT_FALSE(block.channel_shown());
    EXPECT_FALSE(block.channel_label()->isVisible());

    // The second round shows that a line once taken out can come back, and that no leftover
    // spacing pushes the medals down.
    for (int round = 0; round < 2; ++round) {
        block.set_channel_title(QStringLiteral("Ana Drives"));
        // Positions are read after the resize and a pass of the event loop, since Qt may leave
        // layout work to posted events and y() would still be the old one.
        block.adjustSize();
        QApplication::processEvents();
        EXPECT_TRUE(block.channel_label()->isVisible());
        EXPECT_GT(block.channel_label()->y(), block.nickname_label()->y());
        EXPECT_LT(block.channel_label()->y(), block.medals_frame()->y());
        EXPECT_GT(block.medals_frame()->y(), medals_without);

        block.set_channel_title(QString());
        block.adjustSize();
        QApplication::processEvents();
        EXPECT_FALSE(block.channel_label()->isVisible());
        EXPECT_EQ(block.medals_frame()->y(), medals_without);
    }
}

TEST_F(ProfileBlockTest, MedalTooltipIsReTextedNotStackedAndReplacedWhenDestroyed) {
    uip::ProfileBlock block;
    block.set_medal("academy", filled(40, Qt::gray), QStringLiteral("Academy: locked"));
    quelvar::ui::Tooltip* first = block.medal_tooltip("academy");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get(), QStringLiteral("Academy: locked"));

    block.set_medal("academy", filled(40, Qt::yellow), QStringLiteral("Académie : or"));
    // Comparing pointers shows that the same tooltip object was kept; equal text alone would not.
    EXPECT_EQ(block.medal_tooltip("academy"), first);
    EXPECT_EQ(first->get(), QStringLiteral("Académie : or"));

    // The tooltip goes without the block being told, so the block must not reach through its old
    // pointer on the next set_medal. The new tooltip is judged by its text, not by a different
    // address, because the allocator may hand out the same address again.
    delete first;
    block.set_medal("academy", QPixmap(), QStringLiteral("again"));
    quelvar::ui::Tooltip* second = block.medal_tooltip("academy");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get(), QStringLiteral("again"));
    // A null image clears the medal.
    EXPECT_TRUE(block.medal_label("academy")->pixmap().isNull());
}

TEST_F(ProfileBlockTest, LeftClickOnAvatarNicknameOrChannelAsksForTheEditor) {
    uip::ProfileBlock block;
    block.set_channel_title(QStringLiteral("Ana Drives"));
    int asked = 0;
    block.set_on_open_editor([&asked] { ++asked; });
    left_press(block.avatar_label());
    left_press(block.nickname_label());
    left_press(block.channel_label());
    EXPECT_EQ(asked, 3);
    // The nickname took a left press above, so here the button alone makes the difference. The two
    // presses after it use the left button on parts that do not open the editor, and the count
    // stays at 3.
    left_press(block.nickname_label(), Qt::RightButton);
    left_press(block.medals_frame());
    left_press(block.medal_label("academy"));
    EXPECT_EQ(asked, 3);
}

TEST_F(ProfileBlockTest, TheEditorCursorComesAndGoesOnTheClickableLinesOnly) {
    uip::ProfileBlock block;
    // The channel label is included although no channel was set: its cursor does not depend on the
    // line being shown.
    for (QLabel* label : {block.avatar_label(), block.nickname_label(), block.channel_label()})
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(block.set_editor_cursor(false));
    for (QLabel* label : {block.avatar_label(), block.nickname_label(), block.channel_label()})
        EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    // A child widget with no cursor of its own reports its parent's, so this also fails if the
    // hand is left on the block itself.
    EXPECT_NE(block.medals_frame()->cursor().shape(), Qt::PointingHandCursor);
    // The result tells whether anything changed, so a repeated call with the same value gives
    // false.
    EXPECT_FALSE(block.set_editor_cursor(false));  // nothing left to change
    EXPECT_TRUE(block.set_editor_cursor(true));
    EXPECT_EQ(block.nickname_label()->cursor().shape(), Qt::PointingHandCursor);
    // The parts keep the names the click suites look for.
    EXPECT_EQ(block.findChild<QLabel*>(QString::fromLatin1(uip::PROFILE_NICKNAME_NAME.data())), block.nickname_label());
    EXPECT_EQ(block.objectName().toStdString(), uip::PROFILE_BLOCK_NAME);
}

}  // namespace
