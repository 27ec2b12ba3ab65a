// A slot's name tooltip with a name from a mod, at every length a mod can give it: shown by the
// pointer at each edge of a full HD screen, it lies wholly on the screen, wraps at its bounded
// width and is cut at the screen's height; a short name's tooltip opens where and as large as it
// always did. The slot's title clips a long name to what the whole name clips to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "fixtures/slot_window.h"
#include "fixtures/test_paths.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using quelvar::testing::expect_on_screen;
using quelvar::testing::full_hd_area;
using quelvar::testing::outside_texts;
using quelvar::testing::pump_until;

namespace {

using quelvar::testing::SlotWindow;

// Where on the screen the slot's window stands, and the pointer in its picture: next to the
// screen's corner, or in the middle.
struct Place {
    const char* name;
    Qt::Alignment corner;  // none: the middle of the screen
};

const std::vector<Place>& places() {
    static const std::vector<Place> all = {
        {"middle", {}},
        {"top left", Qt::AlignTop | Qt::AlignLeft},
        {"top right", Qt::AlignTop | Qt::AlignRight},
        {"bottom left", Qt::AlignBottom | Qt::AlignLeft},
        {"bottom right", Qt::AlignBottom | Qt::AlignRight},
    };
    return all;
}

class TooltipOutsideTexts : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_full_hd_screen(); }

    // Stands the window so that its picture is at `place` and returns the pointer, in the
    // picture's coordinates.
    static QPoint stand(SlotWindow& host, const Place& place) {
        const QRect area = full_hd_area();
        const QLabel* picture = host.slot.image_label;
        const QSize size = picture->size();
        QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
        if (place.corner & Qt::AlignLeft) at.setX(area.left());
        if (place.corner & Qt::AlignRight) at.setX(area.right() + 1 - size.width());
        if (place.corner & Qt::AlignTop) at.setY(area.top());
        if (place.corner & Qt::AlignBottom) at.setY(area.bottom() + 1 - size.height());
        host.window->show();
        // What the window system makes of the window's coming is over before the pointer moves.
        QApplication::processEvents();
        host.window->move(host.window->pos() + at - picture->mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        QPoint pointer(picture->width() / 2, picture->height() / 2);
        if (place.corner & Qt::AlignLeft) pointer.setX(2);
        if (place.corner & Qt::AlignRight) pointer.setX(picture->width() - 3);
        if (place.corner & Qt::AlignTop) pointer.setY(2);
        if (place.corner & Qt::AlignBottom) pointer.setY(picture->height() - 3);
        return pointer;
    }

    // The pointer comes into the picture and rests there; true once the tooltip shows.
    static bool hover(QWidget* owner, QPoint local, ui::Tooltip& tip) {
        const QPoint global = owner->mapToGlobal(local);
        QEnterEvent enter(local, local, global);
        QApplication::sendEvent(owner, &enter);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(owner, &move);
        return pump_until([&] { return tip.window()->isVisible(); });
    }

    static void leave(QWidget* owner) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(owner, &event);
    }
};

TEST_F(TooltipOutsideTexts, ANameTooltipStaysOnTheScreenAndAShortOneOpensAsItAlwaysDid) {
    const QRect area = full_hd_area();
    for (const auto& text : outside_texts()) {
        SlotWindow host;
        ui::show_slot_title(host.slot, text.text);
        QLabel* picture = host.slot.image_label;
        ui::Tooltip* tip = ui::slot_name_tooltip(picture);
        // A short name the title shows whole has none: the same tooltip stands in for it.
        if (tip == nullptr && text.length == 30) tip = new ui::Tooltip(picture, text.text);
        ASSERT_NE(tip, nullptr) << text.name << ": a name the slot cuts is whole in its tooltip";
        ASSERT_EQ(tip->get(), text.text) << text.name;
        tip->configure(text.text, 0.01);  // the wait before it shows plays no part here
        const auto* label = tip->window()->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);

        for (const Place& place : places()) {
            const std::string what = text.name + " at the " + place.name;
            SCOPED_TRACE(what);
            const QPoint local = stand(host, place);
            ASSERT_TRUE(hover(picture, local, *tip));
            const QWidget& window = *tip->window();
            expect_on_screen(window, what);
            EXPECT_LE(window.width(), theme::scale(ui::TOOLTIP_MAX_WIDTH));
            EXPECT_TRUE(label->text().startsWith(text.text.left(4))) << "the name's head shows";

            if (text.length == 30) {
                // As it always was: the whole name on its own lines at their natural width, the
                // panel's padding round it, beside the pointer; only a tooltip that would reach
                // below the screen is lifted onto it.
                EXPECT_EQ(label->text().toStdString(), text.text.toStdString());
                QLabel natural(text.text);
                natural.setFont(label->font());
                EXPECT_EQ(window.size(), natural.sizeHint() + QSize(2 * theme::scale(10), 2 * theme::scale(2)));
                const QPoint pointer = picture->mapToGlobal(local);
                const QPoint old = ui::tooltip_position(pointer, 1920, natural.sizeHint().width(), theme::scale(20),
                                                        theme::scale(10), theme::scale(20));
                EXPECT_EQ(window.x(), old.x());
                EXPECT_EQ(window.y(), std::min(old.y(), area.bottom() + 1 - window.height()));
                if (place.corner & Qt::AlignBottom) {
                    EXPECT_LT(window.y(), old.y()) << "lifted";
                }
            }
            leave(picture);
            EXPECT_FALSE(tip->window()->isVisible());
        }
    }
}

TEST_F(TooltipOutsideTexts, ANameThatGrowsUnderTheRestingPointerKeepsItsTooltipOnTheScreen) {
    const QRect area = full_hd_area();
    for (const auto& text : outside_texts()) {
        if (text.length == 30) continue;
        SCOPED_TRACE(text.name);
        SlotWindow host;
        // The spin shows one name after another while the pointer rests on the slot.
        ui::show_slot_title(host.slot, QStringLiteral("Nordschleife Tourist Endurance 24h Layout"));
        QLabel* picture = host.slot.image_label;
        ui::Tooltip* tip = ui::slot_name_tooltip(picture);
        ASSERT_NE(tip, nullptr);
        tip->configure(tip->get(), 0.01);
        ASSERT_TRUE(hover(picture, stand(host, places().at(4)), *tip));
        ui::show_slot_title(host.slot, text.text);
        ASSERT_EQ(tip->get(), text.text);
        EXPECT_TRUE(tip->window()->isVisible());
        EXPECT_TRUE(area.contains(tip->window()->frameGeometry()))
            << tip->window()->frameGeometry().width() << "x" << tip->window()->frameGeometry().height() << "+"
            << tip->window()->x() << "+" << tip->window()->y();
    }
}

TEST_F(TooltipOutsideTexts, ALongTitleClipsToWhatTheWholeNameClipsTo) {
    const double scale = ui::get_widget_scale();
    for (const auto& text : outside_texts()) {
        SCOPED_TRACE(text.name);
        // Clipping the whole name, as the title always did; past a few thousand characters the
        // name's head clips the same, and its own clipping costs seconds.
        const QString head = text.text.left(3000);
        const auto whole = ui::clip_title_to_width(head, ui::title_available_width(scale), ui::measure_title_width);
        ASSERT_TRUE(whole.has_value());
        SlotWindow host;
        ui::show_slot_title(host.slot, text.text);
        EXPECT_EQ(host.slot.title_label->text().toStdString(), whole->toStdString());
        EXPECT_EQ(ui::truncate_slot_title(text.text).toStdString(), whole->toStdString());
    }
}

// For a person to look at: a slot near the screen's bottom right corner with a long car name,
// its tooltip shown, both pictured where they stand on the screen.
TEST_F(TooltipOutsideTexts, GalleryALongCarNameInTheSlotsTooltip) {
    const QString name = QString::fromUtf8(
        "Scuderia Veloce Historic Racing Pack \u2014 Ferrari 250 GT SWB Berlinetta Competizione 1961 (chassis "
        "2119GT, Tour de France winner) \u2014 high-detail cockpit, period-correct Dunlop R5 tyres, Le Mans 24h "
        "endurance livery set, physics by the community league v3.2.1 final release candidate build 2024-11-03 "
        "hotfix");
    SlotWindow host;
    host.window->setObjectName(QStringLiteral("host"));
    host.window->setStyleSheet(QStringLiteral("QWidget#host { background: %1; }").arg(QString::fromLatin1(theme::BG)));
    host.slot.image_label->setPixmap(ui::make_preview_image(std::nullopt, name));
    ui::show_slot_title(host.slot, name);
    QLabel* picture = host.slot.image_label;
    ui::Tooltip* tip = ui::slot_name_tooltip(picture);
    ASSERT_NE(tip, nullptr);
    tip->configure(name, 0.01);
    stand(host, places().at(4));
    // The pointer rests in the middle of the picture, where a player reads its name.
    const QPoint local = picture->rect().center();
    ASSERT_TRUE(hover(picture, local, *tip));
    const QWidget& window = *tip->window();
    expect_on_screen(window, "the tooltip");
    quelvar::testing::expect_clean_layout(window, "slot_tooltip_long_name");
    quelvar::testing::expect_clean_layout(*host.window, "slot_tooltip_long_name");

    // The corner of the screen that holds both, the screen's right and bottom edges the
    // picture's; the pointer drawn where it rests.
    const QRect both = QRect(host.window->mapToGlobal(QPoint(0, 0)), host.window->size()) |
                       QRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect quarter = both.adjusted(-48, -48, 48, 48) & full_hd_area();
    QImage screen(quarter.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(58, 64, 74));
    {
        QPainter painter(&screen);
        painter.translate(-quarter.topLeft());
        painter.drawPixmap(host.window->mapToGlobal(QPoint(0, 0)), host.window->grab());
        painter.drawPixmap(window.mapToGlobal(QPoint(0, 0)), tip->window()->grab());
        const QPoint pointer = picture->mapToGlobal(local);
        const QPolygon arrow({pointer, pointer + QPoint(0, 16), pointer + QPoint(4, 12), pointer + QPoint(11, 11)});
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawPolygon(arrow);
    }
    EXPECT_TRUE(quelvar::testing::save_image(screen, std::filesystem::path(quelvar::test_paths::test_binary_dir()) /
                                                         "gallery" / "slot_tooltip_long_name.png"));
}

}  // namespace
