// The main window's columns with a long outside text: the menu column's profile panel given a
// channel title, and the competition screen given its user, ban and status lines, each set
// anew and painted.
#include <memory>

#include <QApplication>
#include <QVBoxLayout>
#include <QWindow>

#include "outside_texts.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/host_layout.h"
#include "ui/main_window/menu_column.h"
#include "ui/profile/profile_block.h"
#include "ui/screens/competition/competition_screen.h"
#include "unit/ui/main_window/menu_fixture.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace cs = quelvar::ui::competition_screen;

// Until the window is exposed, repaint() paints nothing: its first frames come from the events
// the window system sends after show().
void show_exposed(QWidget& window) {
    window.show();
    for (int i = 0; i < 50 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

void settle_and_paint(QWidget& window) {
    for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

std::function<void()> profile_block_step(const QString& text) {
    auto window = std::make_shared<QWidget>();
    auto* fill = new QVBoxLayout(window.get());
    fill->setContentsMargins(0, 0, 0, 0);
    auto* menu = new mw::MenuColumn(false);
    quelvar::testing::fill_menu(*menu, "tournament");
    fill->addWidget(menu);
    window->resize(quelvar::ui::theme::scale(mw::MENU_COLUMN_WIDTH), 900);
    show_exposed(*window);
    settle_and_paint(*window);
    return [window, menu, text] {
        menu->profile_block()->set_channel_title(QString());
        settle_and_paint(*window);
        menu->profile_block()->set_channel_title(text);
        settle_and_paint(*window);
    };
}

std::function<void()> competition_lines_step(const QString& text) {
    auto screen = std::make_shared<cs::CompetitionScreen>(nullptr, false);
    screen->resize(1210, 900);
    show_exposed(*screen);
    settle_and_paint(*screen);
    const std::string line = text.toStdString();
    return [screen, line] {
        screen->set_user({});
        screen->set_status({});
        settle_and_paint(*screen);
        screen->set_user({line, "Unlink channel", true, line});
        screen->set_status(line);
        settle_and_paint(*screen);
    };
}

}  // namespace

OUTSIDE_TEXT_CASES {
    using quelvar::bench::OutsideTextCase;
    const std::vector<std::string> shapes = {"word", "words", "cjk", "lines"};
    return {
        OutsideTextCase{"profile block channel title",
                        &profile_block_step,
                        QStringLiteral("Ana Drives on Sundays"),
                        {3000, 300000},
                        shapes},
        OutsideTextCase{"competition screen lines",
                        &competition_lines_step,
                        QStringLiteral("Channel: Ana Drives"),
                        {3000, 300000},
                        shapes},
    };
}
