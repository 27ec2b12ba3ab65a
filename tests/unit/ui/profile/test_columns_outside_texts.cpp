// The main window's columns with texts from outside in them: the profile panel's nickname and
// channel title, the tab bar's competition user line and the competition screen's user, ban and
// status lines, at 30, 3,000 and 300,000 characters in every shape. The columns keep the widths
// a short text gives them, every control stays whole, and a line too long for its room shows an
// elided head with the whole text in its tooltip.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/build_paths.h"
#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/elided_label.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/host_layout.h"
#include "ui/main_window/menu_column.h"
#include "ui/profile/profile_block.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/ui/main_window/menu_fixture.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace cs = quelvar::ui::competition_screen;
namespace theme = quelvar::ui::theme;
using quelvar::testing::OutsideText;
using quelvar::ui::ElidedLabel;

// The window's two columns as the program puts them together, the competition on show under
// its tab bar, in a window of the size the program opens at.
struct Columns {
    Columns() {
        root = std::make_unique<QWidget>();
        root->resize(1450, 900);
        auto* fill = new QVBoxLayout(root.get());
        fill->setContentsMargins(0, 0, 0, 0);
        auto* host = new mw::HostLayout(root.get());
        fill->addWidget(host);
        menu = new mw::MenuColumn(false);
        quelvar::testing::fill_menu(*menu, "tournament");
        block = menu->profile_block();
        content = new mw::ContentColumn();
        host->add(menu, mw::MENU_COLUMN_WIDTH);
        host->add(content, mw::CONTENT_COLUMN_WIDTH);
        host->paneconfigure(content, mw::CONTENT_COLUMN_WIDTH);
        screen = new cs::CompetitionScreen(nullptr, false);
        content->add_screen("competition", screen);
        content->raise("competition");
        bar = new quelvar::ui::ModeTabBar(nullptr, true);
        content->set_top_bar(bar);
        content->show_top_bar();
        root->show();
        set_texts(QStringLiteral("Ana Drives"));
    }

    // Every outside line of the columns at once: the channel's title in the profile, the user
    // lines, the ban and the status.
    void set_texts(const QString& text) {
        block->set_nickname(text);
        block->set_channel_title(text);
        quelvar::ui::ModeTabBarView view;
        view.active_tab = std::string(quelvar::ui::TAB_COMPETITION);
        for (const auto& [id, label] : {std::pair{quelvar::ui::TAB_SOLO, "Solo"},
                                        {quelvar::ui::TAB_COOP, "Co-op"},
                                        {quelvar::ui::TAB_COMPETITION, "Competition"}})
            view.tabs.push_back({std::string(id), label, id == quelvar::ui::TAB_COMPETITION, true, {}});
        view.competition =
            quelvar::ui::CompetitionZoneView{true, text.toStdString(), "Unlink channel", "History", true};
        bar->set_view(view);
        screen->set_user({text.toStdString(), "Unlink channel", true, text.toStdString()});
        screen->set_status(text.toStdString());
        for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }

    ElidedLabel* line(const char* name) const { return root->findChild<ElidedLabel*>(QString::fromLatin1(name)); }
    std::vector<std::pair<std::string, ElidedLabel*>> lines() const {
        return {{"profile nickname", line(quelvar::ui::profile::PROFILE_NICKNAME_NAME.data())},
                {"profile channel", line(quelvar::ui::profile::PROFILE_CHANNEL_NAME.data())},
                {"tab bar user", line(quelvar::ui::MODE_TAB_COMPETITION_USER_NAME.data())},
                {"screen user", line(cs::names::USER_LABEL.data())},
                {"screen ban", line(cs::names::BAN_LABEL.data())},
                {"screen status", line(cs::names::STATUS_LABEL.data())}};
    }

    std::unique_ptr<QWidget> root;
    mw::MenuColumn* menu = nullptr;
    quelvar::ui::profile::ProfileBlock* block = nullptr;
    mw::ContentColumn* content = nullptr;
    cs::CompetitionScreen* screen = nullptr;
    quelvar::ui::ModeTabBar* bar = nullptr;
};

// The text without its blanks and breaks: what an elided head keeps of it, whichever lines it
// was wrapped over.
QString letters(QString text) {
    text.removeIf([](QChar c) { return c.isSpace() || c == QChar::LineSeparator; });
    return text;
}

class ColumnsOutsideTexts : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_full_hd_screen();
        theme::reset_scale();
    }
};

TEST_F(ColumnsOutsideTexts, TheColumnsKeepTheirWidthsAndALongLineShowsAnElidedHeadWithTheWholeInItsTooltip) {
    Columns columns;
    const int window_minimum_width = columns.root->minimumSizeHint().width();
    const int block_minimum_width = columns.block->minimumSizeHint().width();
    const int block_hint_width = columns.block->sizeHint().width();
    const int menu_width = columns.menu->width();
    EXPECT_EQ(menu_width, mw::MENU_COLUMN_WIDTH);
    quelvar::testing::expect_clean_layout(*columns.root, "the columns with short texts");
    // Heights as 30 characters of the same shape give them: a fallback font's glyphs may stand
    // taller than the theme font's.
    std::map<QString, QSize> short_window, short_block;
    for (const OutsideText& outside : quelvar::testing::short_outside_texts()) {
        columns.set_texts(outside.text);
        const QString shape = QString::fromStdString(outside.name).section(u' ', 1);
        short_window[shape] = columns.root->minimumSizeHint();
        short_block[shape] = columns.block->sizeHint();
    }

    for (const OutsideText& outside : quelvar::testing::outside_texts()) {
        SCOPED_TRACE(outside.name);
        columns.set_texts(outside.text);
        const QString shape = QString::fromStdString(outside.name).section(u' ', 1);
        EXPECT_EQ(columns.root->minimumSizeHint().width(), window_minimum_width);
        EXPECT_EQ(columns.root->minimumSizeHint(), short_window[shape]);
        EXPECT_EQ(columns.block->minimumSizeHint().width(), block_minimum_width);
        EXPECT_EQ(columns.block->sizeHint().width(), block_hint_width);
        EXPECT_EQ(columns.block->sizeHint(), short_block[shape]);
        EXPECT_EQ(columns.menu->width(), menu_width);
        // Every tab, button and line whole and inside its column.
        quelvar::testing::expect_clean_layout(*columns.root, outside.name);

        const QString whole = quelvar::ui::display_cut(outside.text);
        for (const auto& [what, label] : columns.lines()) {
            ASSERT_NE(label, nullptr) << what;
            EXPECT_EQ(label->full_text(), whole) << what;
            if (!label->elided()) {
                EXPECT_EQ(label->text(), outside.text) << what;
                continue;
            }
            // The head of the text, its breaks read as blanks, and an ellipsis where it goes on.
            QString head = label->text();
            if (head.endsWith(QChar(0x2026))) head.chop(1);
            EXPECT_TRUE(letters(whole).startsWith(letters(head))) << what << ": " << head.left(80).toStdString();
            EXPECT_LE(label->width(), label->parentWidget()->width()) << what;
            ASSERT_NE(label->full_text_tooltip(), nullptr) << what;
            EXPECT_FALSE(label->full_text_tooltip()->is_disabled()) << what;
            EXPECT_EQ(label->full_text_tooltip()->get(), whole) << what;
        }
        // Past 30 characters no line of the columns holds its text whole.
        if (outside.length > 30) {
            for (const auto& [what, label] : columns.lines()) {
                EXPECT_TRUE(label->elided()) << what;
                EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << what;
            }
        }
        // The ban and status lines wrap over at most three lines.
        for (const char* name : {cs::names::BAN_LABEL.data(), cs::names::STATUS_LABEL.data()}) {
            const ElidedLabel* label = columns.line(name);
            EXPECT_LE(label->height(), 3 * QFontMetrics(label->font()).lineSpacing() + 6) << name;
        }
    }

    // Short again: the lines show their texts whole, and no tooltip shows.
    columns.set_texts(QStringLiteral("Ana Drives"));
    EXPECT_EQ(columns.root->minimumSizeHint().width(), window_minimum_width);
    for (const auto& [what, label] : columns.lines()) {
        EXPECT_EQ(label->text(), QStringLiteral("Ana Drives")) << what;
        if (label->full_text_tooltip()) {
            EXPECT_TRUE(label->full_text_tooltip()->is_disabled()) << what;
        }
    }
}

// A text that fits shows as a plain label shows it: whole, where a plain label would put it,
// with no tooltip; one past its room is cut at the width a plain label's elision gives.
TEST_F(ColumnsOutsideTexts, AFittingLineStandsWhereAPlainLabelStandsAndALongOneElidesAsQtDoes) {
    Columns columns;
    for (const auto& [what, label] : columns.lines()) {
        SCOPED_TRACE(what);
        EXPECT_EQ(label->text(), QStringLiteral("Ana Drives"));
        EXPECT_FALSE(label->elided());
        if (label->full_text_tooltip()) {
            EXPECT_TRUE(label->full_text_tooltip()->is_disabled());
        }
        QLabel plain(QStringLiteral("Ana Drives"));
        plain.setFont(label->font());
        plain.setContentsMargins(label->contentsMargins());
        plain.setWordWrap(label->wordWrap());
        EXPECT_EQ(label->shown_size(), plain.sizeHint());
    }
    // The profile's lines stand centred at their text's width, as before.
    const QLabel* channel = columns.block->channel_label();
    EXPECT_EQ(channel->width(), channel->sizeHint().width());
    const int margin = theme::scale(theme::PAD_MD);
    EXPECT_EQ(channel->x(), margin + (columns.block->width() - 2 * margin - channel->width()) / 2);

    const QString long_title = quelvar::testing::outside_text("words", 3000);
    columns.set_texts(long_title);
    for (const char* name : {quelvar::ui::profile::PROFILE_CHANNEL_NAME.data(), cs::names::USER_LABEL.data(),
                             quelvar::ui::MODE_TAB_COMPETITION_USER_NAME.data()}) {
        const ElidedLabel* label = columns.line(name);
        EXPECT_EQ(label->text(),
                  label->fontMetrics().elidedText(long_title, Qt::ElideRight, label->contentsRect().width()))
            << name;
    }
}

// A one-line label shows what Qt's elision of its whole text shows, at the edges too: a text a
// little wider than its room, a text whose first heads all fit however long, a line break.
TEST_F(ColumnsOutsideTexts, AOneLineLabelShowsQtsElisionOfItsWholeText) {
    const std::vector<std::pair<const char*, QString>> texts = {
        {"a word a little too wide", QStringLiteral("Drives")},
        {"letters of no width first", QString(QChar(0x200B)).repeated(3000) + QStringLiteral("Ana Drives on Sundays")},
        {"a break", QStringLiteral("Ana\nDrives on Sundays")},
        {"words", quelvar::testing::outside_text("words", 3000)},
    };
    for (const auto& [what, text] : texts) {
        for (const int width : {20, 37, 60, 150, 400}) {
            ElidedLabel label;
            label.resize(width, 30);
            label.show();
            label.set_full_text(text);
            QString flat = text;
            flat.replace(u'\n', u' ');
            EXPECT_EQ(label.text(), label.fontMetrics().elidedText(flat, Qt::ElideRight, label.contentsRect().width()))
                << what << " at " << width;
        }
    }
}

// The program's own window, the competition on show: the channel's title reaches the profile
// panel, the tab bar and the competition screen through the hub, and the window's minimum size
// stays what a short title gives it.
class ColumnsOutsideTextsWindow : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        quelvar::testing::ensure_full_hd_screen();
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    void link_channel(const QString& title) {
        app().competition.primary_competition_channel_id = "UCme";
        app().competition.primary_competition_channel_title = title.toStdString();
        app().update_competition_user_display();
        app().update_profile_block();
        app().refresh_mode_tab_bar();
        quelvar::testing::main_window_hub::pump_events(5);
    }
};

TEST_F(ColumnsOutsideTextsWindow, ALongChannelTitleLeavesTheWindowsMinimumAndItsControlsAsAShortOneDoes) {
    switch_competition_on();
    // The shipped avatars and insignia, so the panel looks as a player sees it.
    for (const char* folder : {"avatars", "insignia"})
        std::filesystem::copy(std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / folder,
                              sandbox.assets / folder, std::filesystem::copy_options::recursive);
    start();
    app().select_main_menu_mode("competition");
    wait_uncovered();
    link_channel(QStringLiteral("Ana Drives"));
    const QSize minimum = root().minimumSizeHint();
    quelvar::testing::expect_clean_layout(root(), "the window with a short channel title");

    for (const OutsideText& outside : quelvar::testing::outside_texts()) {
        SCOPED_TRACE(outside.name);
        link_channel(outside.text);
        EXPECT_EQ(root().minimumSizeHint().width(), minimum.width());
        quelvar::testing::expect_clean_layout(root(), outside.name);
        for (const char* name : {quelvar::ui::profile::PROFILE_CHANNEL_NAME.data(),
                                 quelvar::ui::MODE_TAB_COMPETITION_USER_NAME.data(), cs::names::USER_LABEL.data()}) {
            const ElidedLabel* label = root().findChild<ElidedLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_TRUE(label->isVisible()) << name;
            EXPECT_TRUE(label->full_text().contains(quelvar::ui::display_cut(outside.text).left(20))) << name;
            if (outside.length > 30) {
                EXPECT_TRUE(label->elided()) << name;
                ASSERT_NE(label->full_text_tooltip(), nullptr) << name;
                EXPECT_EQ(label->full_text_tooltip()->get(), label->full_text()) << name;
            }
        }
    }

    // A title as a channel may really carry, of some 300 characters.
    QString title = QStringLiteral("Ana Drives | Sunday endurance league, every lap onboard and unedited");
    while (title.size() < 300) title += QStringLiteral(" | onboard laps, setups and replays");
    link_channel(title);
    quelvar::ui::profile::ProfileBlock* block = app().profile.profile_block_frame.data();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(root().minimumSizeHint().width(), minimum.width());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*block, "profile_block_long_channel_title").empty());
}

}  // namespace
