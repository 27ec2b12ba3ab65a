// A preview slot with a name from a mod: its name tooltip shown by the pointer, and its title
// set and painted, with a long name against a short one.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "fixtures/outside_texts.h"
#include "fixtures/slot_window.h"
#include "outside_texts.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/preview_slot.h"

namespace {

namespace ui = quelvar::ui;
using quelvar::bench::OutsideTextCase;

// One slot in a window of its own in the middle of the screen, as a screen builds it.
struct SlotWindow : quelvar::testing::SlotWindow {
    SlotWindow() {
        window->move(800, 400);
        window->show();
        QApplication::processEvents();
    }
};

// The name once the slot shows it: a new name each step, as a spin shows one after another, so
// each is clipped anew rather than found among the titles already clipped.
std::vector<QString> names_like(const QString& text) {
    std::vector<QString> names;
    for (int i = 0; i < 32; ++i) names.push_back(QChar(u'A' + i % 26) + QString::number(i) + text.mid(3));
    return names;
}

std::function<void()> name_tooltip(const QString& text) {
    auto host = std::make_shared<SlotWindow>();
    ui::show_slot_title(host->slot, text);
    QLabel* picture = host->slot.image_label;
    ui::Tooltip* tip = ui::slot_name_tooltip(picture);
    // A name the title shows whole has none: the same tooltip stands in for it.
    if (tip == nullptr) tip = new ui::Tooltip(picture, text);
    // No wait: the step shows it at once.
    tip->configure(text, 0.0001);
    return [host, picture, tip, text] {
        // The name arrives, then the pointer comes to rest on the picture.
        tip->configure(text);
        const QPoint local(20, 20);
        QEnterEvent enter(local, local, picture->mapToGlobal(local));
        QApplication::sendEvent(picture, &enter);
        while (!tip->window()->isVisible()) QApplication::processEvents();
        // Its first paint, if the window system has not asked for it yet.
        QApplication::processEvents();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(picture, &leave);
    };
}

std::function<void()> slot_title(const QString& text) {
    auto host = std::make_shared<SlotWindow>();
    auto names = std::make_shared<std::vector<QString>>(names_like(text));
    auto next = std::make_shared<std::size_t>(0);
    return [host, names, next] {
        ui::show_slot_title(host->slot, (*names)[(*next)++ % names->size()]);
        host->window->repaint();
    };
}

}  // namespace

OUTSIDE_TEXT_CASES {
    const QString short_name = QStringLiteral("Nordschleife Tourist Endurance");
    const std::vector<std::string> shapes = {"word", "words", "cjk", "lines"};
    return {
        OutsideTextCase{"slot name tooltip", name_tooltip, short_name, {300000}, shapes},
        // The same over a name as long as what the tooltip lays out of any name: a longer one
        // costs no more.
        OutsideTextCase{"slot name tooltip over a 1000-character name",
                        name_tooltip,
                        quelvar::testing::outside_text("words", static_cast<int>(ui::TOOLTIP_TEXT_LIMIT)),
                        {300000},
                        shapes},
        OutsideTextCase{"slot title", slot_title, short_name, {300000}, shapes},
    };
}
