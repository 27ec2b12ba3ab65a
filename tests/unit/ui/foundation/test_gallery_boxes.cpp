// Pictures for a person to look at: every kind of message box with markup, an open drop-down
// list with a row tooltip, and a shown tooltip, grabbed to PNG files under "gallery/" in the
// test build folder. Each picture is also checked for the theme's colours where they must be.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QPushButton>

#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using ui::BoxButton;
using ui::BoxKind;
using ui::BoxResult;
using ui::ButtonStyle;

namespace {

using quelvar::testing::colour;
using quelvar::testing::pump_until;

// Saves the picture and returns it as read back from the file.
QImage picture(QWidget& widget, const std::string& name) {
    const std::filesystem::path file = quelvar::testing::save_to_gallery(widget, name);
    EXPECT_FALSE(file.empty()) << name;
    EXPECT_TRUE(std::filesystem::exists(file)) << name;
    return QImage(QString::fromStdString(file.string()));
}

class UiGalleryBoxes : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(UiGalleryBoxes, EveryKindOfBox) {
    const std::vector<BoxButton> ok = {{"OK", BoxResult::ok, ButtonStyle::primary}};
    const std::vector<BoxButton> yes_no = {{"Yes", BoxResult::yes, ButtonStyle::primary},
                                           {"No", BoxResult::no, ButtonStyle::gray}};
    const std::vector<BoxButton> yes_no_cancel = {{"Yes", BoxResult::yes, ButtonStyle::primary},
                                                  {"No", BoxResult::no, ButtonStyle::gray},
                                                  {"Cancel", BoxResult::none, ButtonStyle::gray}};
    const std::vector<BoxButton> confirm = {{"Delete career", BoxResult::yes, ButtonStyle::primary},
                                            {"Keep it", BoxResult::no, ButtonStyle::gray}};
    const std::vector<BoxButton> ok_cancel = {{"OK", BoxResult::yes, ButtonStyle::primary},
                                              {"Cancel", BoxResult::no, ButtonStyle::gray}};
    const QString nickname = ui::markup::escape_markup(QStringLiteral("<b>Speedy</b> & Co"));
    struct Case {
        const char* file;
        BoxKind kind;
        const char* title;
        QString message;
        std::vector<BoxButton> buttons;
        BoxResult default_result;
        BoxResult primary;
    };
    const std::vector<Case> cases = {
        {"box_info", BoxKind::info, "Information",
         QStringLiteral(
             "Your progress was saved.\n<bullet/>Stage <b>3</b> of <b>8</b>\n<bullet/>Next: <accent>Spa</accent>"),
         ok, BoxResult::ok, BoxResult::ok},
        {"box_warning", BoxKind::warning, "Missing content",
         QStringLiteral("<accent_bold>2 cars</accent_bold> are missing.\n<i>Install them or switch the list.</i>"), ok,
         BoxResult::ok, BoxResult::ok},
        {"box_error", BoxKind::error, "Error",
         QStringLiteral("Could not write the save file:\nC:\\Users\\player\\AppData\\Roaming\\Quelvar\\") +
             QString(90, u'x') + QStringLiteral("\\progress.json"),
         ok, BoxResult::ok, BoxResult::ok},
        {"box_question_yes_no", BoxKind::question, "Question",
         QStringLiteral("Start the race against ") + nickname +
             QStringLiteral("?\n<b><i>The entry fee is paid now.</i></b>"),
         yes_no, BoxResult::no, BoxResult::yes},
        {"box_question_yes_no_cancel", BoxKind::question, "Unsaved changes",
         QStringLiteral("Save the custom list before closing?"), yes_no_cancel, BoxResult::none, BoxResult::yes},
        {"box_celebrate", BoxKind::celebrate, "Reward",
         QStringLiteral("<accent_bold>Congratulations!</accent_bold>\nYou won <b>1 500</b> credits."), ok,
         BoxResult::ok, BoxResult::ok},
        {"box_confirm", BoxKind::warning, "Reset career",
         QStringLiteral("This deletes <b>every</b> stage result.\n<i><b>It cannot be undone.</b></i>"), confirm,
         BoxResult::no, BoxResult::yes},
        {"box_ok_cancel", BoxKind::question, "Launch", QStringLiteral("The game is already running. Launch anyway?"),
         ok_cancel, BoxResult::no, BoxResult::yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* box = new ui::MessageDialog(nullptr, c.kind, QString::fromUtf8(c.title), c.message, c.buttons,
                                          c.default_result, c.primary);
        box->show_box();
        const QImage image = picture(*box, c.file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), box->size() * box->devicePixelRatio());
        EXPECT_EQ(image.pixelColor(1, 1), colour(theme::BG)) << "the box is dark";
        const QPushButton* primary = box->primary_button();
        ASSERT_NE(primary, nullptr);
        const QPoint inside = primary->mapTo(box, QPoint(primary->width() / 2, 2));
        EXPECT_EQ(image.pixelColor(inside), colour(theme::BTN_BLUE)) << "the primary button is blue";
        box->close_box();
    }
}

TEST_F(UiGalleryBoxes, OpenDropDownWithARowTooltip) {
    QWidget host;
    host.setGeometry(100, 100, 360, 300);
    host.setStyleSheet(QStringLiteral("background-color: %1;").arg(colour(theme::BG).name()));
    auto* menu = new ui::Dropdown(&host);
    menu->setGeometry(20, 20, 160, 28);
    menu->addItems({"Beginner", "Amateur", "Professional", "Custom difficulty with a long name", "Legend", "Alien",
                    "Hotlap", "Time attack", "Endurance"});
    menu->set_row_tooltips({{"Legend", "Opponents drive at 100 %"}});
    host.show();
    menu->showPopup();
    ui::DropdownPopup& list = *menu->list_popup();
    ASSERT_TRUE(list.isVisible());
    picture(host, "dropdown_menu");
    const QImage open_list = picture(list, "dropdown_open_list");
    ASSERT_FALSE(open_list.isNull());
    EXPECT_EQ(open_list.pixelColor(open_list.width() / 2, open_list.height() - 4), colour(theme::PANEL));
    EXPECT_TRUE(list.thumb_visible());

    QPushButton* legend = list.rows().at(4);
    QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), legend->mapToGlobal(QPointF(8, 8)));
    QApplication::sendEvent(legend, &enter);
    ui::Tooltip* tip = list.row_tooltips().at(4);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    const QImage row_tip = picture(*tip->window(), "dropdown_row_tooltip");
    ASSERT_FALSE(row_tip.isNull());
    EXPECT_EQ(row_tip.pixelColor(row_tip.width() / 2, 1).rgb(), colour(theme::PANEL_ALT).rgb());
    menu->hidePopup();
}

TEST_F(UiGalleryBoxes, ShownTooltip) {
    QWidget host;
    host.setGeometry(100, 100, 300, 120);
    auto* owner = new QPushButton(QStringLiteral("Hover me"), &host);
    owner->setGeometry(20, 20, 120, 30);
    owner->setEnabled(false);
    host.show();
    ui::TooltipOptions options;
    options.delay = 0.01;
    auto* tip = new ui::Tooltip(owner, QStringLiteral("Unlocks after the first stage"), options);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), owner->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(owner, &enter);
    ASSERT_TRUE(pump_until([&] { return tip->window()->isVisible(); }));
    const QImage image = picture(*tip->window(), "tooltip");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1).rgb(), colour(theme::PANEL).rgb());
    // Rounded: the corner stays see-through.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
