// The missing-content dialog opened over three mods whose names are the text: built from the
// issues, laid out, shown and painted, then closed.
#include <memory>

#include <QMainWindow>

#include "config/constants.h"
#include "outside_texts.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"
#include "ui/foundation/theme.h"

namespace {

using quelvar::whitelist::ContentIssueRecord;

// Returns the key itself and ignores the fields, so a text passed only as a field does not show up
// in a translated line.
std::string english(std::string_view key, const std::map<std::string, std::string>&) { return std::string(key); }

// Made on the first call rather than at namespace scope, because a widget needs the QApplication
// to exist first. It is never deleted, so every run shares one window and no widget destructor
// runs after the application has gone.
QMainWindow& main_window() {
    static QMainWindow* root = [] {
        auto* window = new QMainWindow;
        window->resize(1450, 900);
        window->show();
        return window;
    }();
    return *root;
}

}  // namespace

OUTSIDE_TEXT_CASES {
    quelvar::bench::OutsideTextCase dialog;
    dialog.name = "missing-content dialog";
    dialog.prepare = [](const QString& text) -> std::function<void()> {
        quelvar::ui::theme::reset_scale();
        std::vector<ContentIssueRecord> issues;
        for (const char* type : {"car", "track", "car"}) {
            ContentIssueRecord issue;
            issue.type = type;
            // The list's size before the push makes each id unique although "car" comes twice:
            // car_0, track_1, car_2. The link below is built from the same id.
            issue.id = std::string(type) + "_" + std::to_string(issues.size());
            issue.name = text.toStdString();
            issue.author = "Maker";
            issue.issue = "missing";
            issue.expected_version = "1.2";
            issue.mod_url = "https://example.org/mods/" + issue.id + ".zip";
            issues.push_back(std::move(issue));
        }
        QMainWindow& root = main_window();
        // The issues are copied into the step, while the window is held by reference, which stays
        // valid because that window is never destroyed.
        return [issues, &root] {
            // Built anew on each run, since the dialog takes the view by move and leaves nothing
            // to reuse.
            auto view = quelvar::ui::build_missing_content_view(issues, {}, english, quelvar::config::DLC_LABELS, {});
            quelvar::ui::MissingContentActions actions;
            actions.close = [] {};
            quelvar::ui::MissingContentDialog shown(&root, std::move(view), std::move(actions));
            // Renders the dialog into a pixmap within the call, pending layout included, so the
            // step needs no event loop pass to get its paint.
            shown.grab();
        };
    };
    dialog.short_text = QStringLiteral("Porsche 911 GT3 R (991.2) 2019");
    dialog.long_lengths = {300000};
    dialog.shapes = {"word", "words", "cjk", "lines"};
    dialog.goal = 4;
    dialog.memory = true;
    return {dialog};
}
