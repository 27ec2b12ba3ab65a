#pragma once
// The competition history window as a test drives it: over a main window of the program's size,
// on screen, from its loading state, each view shown with the events it leaves handled.
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/foundation/theme.h"

namespace quelvar::testing::history_dialog {

namespace ch = quelvar::ui::competition_history;

// The events a refresh leaves, the deferred deletions among them, handled in a few passes, each
// handling what the one before posted (a layout's request, then the repaint it asks for).
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Widgets need the application before the first of them is built.
struct AppFirst {
    AppFirst() {
        ensure_qapplication();
        quelvar::ui::theme::reset_scale();
    }
};

// The window with the restore clicks it reports.
struct Window {
    Window() {
        root.resize(1450, 900);
        root.show();
        dialog = std::make_unique<ch::CompetitionHistoryDialog>(&root, "History");
        dialog->set_callbacks({[this](const std::string& id) { restored.push_back(id); }, {}});
        dialog->show_loading(&root);
        settle();
    }
    void show(const ch::HistoryView& view) {
        dialog->set_view(view, &root);
        settle();
    }
    QLayout* rows_layout() const { return dialog->history_list()->widget()->layout(); }
    QLayout* strikes_layout() const {
        const QLabel* empty = dialog->findChild<QLabel*>(ch::STRIKES_EMPTY_LABEL);
        return empty ? empty->parentWidget()->layout() : nullptr;
    }
    QWidget* rows_lead() const { return dialog->findChild<QLabel*>(ch::EMPTY_LABEL)->parentWidget(); }
    QWidget* strikes_lead() const { return dialog->findChild<QLabel*>(ch::STRIKES_EMPTY_LABEL); }
    // What the window has painted, as the screen holds it.
    QImage painted() const { return dialog->screen()->grabWindow(dialog->winId()).toImage(); }

    AppFirst app_first;
    QWidget root;
    std::unique_ptr<ch::CompetitionHistoryDialog> dialog;
    std::vector<std::string> restored;
};

}  // namespace quelvar::testing::history_dialog
