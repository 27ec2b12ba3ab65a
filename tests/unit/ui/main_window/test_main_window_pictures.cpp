// The main window's widgets put together as the window will hold them (host, menu, content
// column with a screen, the tab bar's place and the covers), pictured for a person to look at,
// at the normal scale and at 1.5.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/host_layout.h"
#include "ui/main_window/menu_column.h"
#include "unit/ui/main_window/menu_fixture.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace theme = quelvar::ui::theme;
using quelvar::testing::save_to_gallery;

// The window's frame with both columns in it; the content column holds a stand-in screen.
struct Window {
    explicit Window(const std::string& active) {
        root = std::make_unique<QWidget>();
        root->resize(theme::scale(1450), theme::scale(900));
        auto* fill = new QVBoxLayout(root.get());
        fill->setContentsMargins(0, 0, 0, 0);
        host = new mw::HostLayout(root.get());
        fill->addWidget(host);
        menu = new mw::MenuColumn(false);  // a player's: no sync button
        quelvar::testing::fill_menu(*menu, active);
        content = new mw::ContentColumn();
        host->add(menu, mw::MENU_COLUMN_WIDTH);
        host->add(content, mw::CONTENT_COLUMN_WIDTH);
        host->paneconfigure(content, mw::CONTENT_COLUMN_WIDTH);

        auto* screen = new QWidget();
        auto* layout = new QVBoxLayout(screen);
        const int pad = theme::scale(theme::PAD_LG);
        layout->setContentsMargins(pad, pad, pad, pad);
        auto* card = new quelvar::ui::Panel(screen);
        auto* card_layout = new QVBoxLayout(card);
        auto* title = new QLabel(QStringLiteral("A mode's screen"), card);
        title->setFont(quelvar::ui::to_qfont(theme::font_lg()));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(theme::TEXT.data())));
        card_layout->addWidget(title, 0, Qt::AlignCenter);
        layout->addWidget(card);
        content->add_screen(active, screen);
        content->raise(active);
        root->show();
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> root;
    mw::HostLayout* host = nullptr;
    mw::MenuColumn* menu = nullptr;
    mw::ContentColumn* content = nullptr;
};

class MainWindowPictures : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    void TearDown() override { theme::reset_scale(); }
};

TEST_F(MainWindowPictures, TheTransitionCoverHidesTheContentColumnOnly) {
    theme::reset_scale();
    Window window("tournament");
    EXPECT_EQ(window.menu->width(), 240);
    EXPECT_EQ(window.content->width(), 1210);
    window.content->show_cover();
    QApplication::processEvents();
    EXPECT_EQ(window.content->cover()->geometry(), window.content->rect());
    EXPECT_FALSE(save_to_gallery(*window.root, "main_window_widgets_transition_cover").empty());
}

TEST_F(MainWindowPictures, TheWholeHostAtScale150) {
    theme::set_scale(1.5);
    Window window("academy");
    // Every size went through the scale: the window, the columns, the buttons.
    EXPECT_EQ(window.root->size(), QSize(2175, 1350));
    EXPECT_EQ(window.menu->width(), theme::scale(240));
    EXPECT_EQ(window.content->width(), 2175 - theme::scale(240));
    EXPECT_EQ(window.menu->mode_button("academy")->height(), theme::scale(mw::MENU_BUTTON_HEIGHT));
    EXPECT_FALSE(save_to_gallery(*window.root, "main_window_widgets_host_scale_150").empty());

    window.content->lower("academy");
    window.content->placeholder()->set_text("This mode is still being built.");
    window.content->show_placeholder();
    QApplication::processEvents();
    EXPECT_FALSE(save_to_gallery(*window.root, "main_window_widgets_host_placeholder_scale_150").empty());
}

}  // namespace
