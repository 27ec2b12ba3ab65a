// Which windows go back over a raised window, and in which order: the shown dialogs it owns
// (through other dialogs too), the modeless under the modal, the active modal window last.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QMainWindow>

#include "fixtures/qt_app.h"
#include "ui/foundation/window_stack.h"

namespace test_window_stack {

// One arrangement: the windows made in this order, each owned by the main window or by an
// earlier one, shown or not, modal or not; and the names dialogs_above gives, bottom to top.
struct Made {
    std::string name;
    std::string owner;  // "" for none, "main" for the main window
    bool modal = false;
    bool shown = true;
};
struct Arrangement {
    std::string what;
    std::vector<Made> made;
    std::vector<std::string> above;
};

TEST(WindowStack, TheDialogsOverAWindowInTheOrderTheyGoBackOverIt) {
    quelvar::testing::ensure_qapplication();
    const std::vector<Arrangement> table = {
        {"no dialog", {}, {}},
        {"a box", {{"box", "main", true}}, {"box"}},
        {"a hidden dialog stays hidden", {{"settings", "main", false, false}}, {}},
        {"a box over a modeless dialog", {{"settings", "main"}, {"box", "main", true}}, {"settings", "box"}},
        {"the modal box over a modeless dialog made after it",
         {{"box", "main", true}, {"settings", "main"}},
         {"settings", "box"}},
        {"a box over a dialog over the window",
         {{"profile", "main", true}, {"box", "profile", true}},
         {"profile", "box"}},
        {"a dialog owned through another dialog",
         {{"settings", "main"}, {"help", "settings"}, {"box", "main", true}},
         {"settings", "help", "box"}},
        {"a modal dialog under the box stays over the modeless one made after it",
         {{"profile", "main", true}, {"settings", "main"}, {"box", "profile", true}},
         {"settings", "profile", "box"}},
        {"a dialog of nobody's but the active modal one stays where it is",
         {{"stray", ""}, {"box", "main", true}},
         {"box"}},
        {"the active modal window is last even when it belongs to no window",
         {{"settings", "main"}, {"loose box", "", true}},
         {"settings", "loose box"}},
    };
    for (const Arrangement& row : table) {
        SCOPED_TRACE(row.what);
        QMainWindow main;
        main.setObjectName("main");
        main.show();
        std::vector<std::unique_ptr<QDialog>> windows;
        const auto named = [&](const std::string& name) -> QWidget* {
            if (name == "main") return &main;
            for (const auto& window : windows) {
                if (window->objectName().toStdString() == name) return window.get();
            }
            return nullptr;
        };
        for (const Made& made : row.made) {
            auto dialog = std::make_unique<QDialog>(named(made.owner));
            dialog->setObjectName(QString::fromStdString(made.name));
            if (made.modal) dialog->setWindowModality(Qt::ApplicationModal);
            if (made.shown) dialog->show();
            windows.push_back(std::move(dialog));
        }
        std::vector<std::string> above;
        for (const QWidget* window : quelvar::ui::dialogs_above(main))
            above.push_back(window->objectName().toStdString());
        EXPECT_EQ(above, row.above);
        // Taken down top first, as a player closes them.
        while (!windows.empty()) windows.pop_back();
    }
}

}  // namespace test_window_stack
