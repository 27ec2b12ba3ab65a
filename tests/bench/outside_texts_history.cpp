// The history window opened on a channel whose strike reason, or whose submission's rejection
// reason and status, is a long text of the backend's: the rows' view built from the records, the
// window filled, sized and painted, against the same with a short text.
#include <map>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "app/screens/competition/competition_history_rules.h"
#include "outside_texts.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"

namespace {

namespace ch = quelvar::ui::competition_history;
using ordered_json = nlohmann::ordered_json;

// Stands in for the program's translations: just the reason line carries its field, so the long
// text reaches the view through it. Every other key comes back as its own text. A reason line
// without a "reason" field throws from at().
std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    if (key == "competition_submission_reason") return "Reason: " + fields.at("reason");
    return std::string(key);
}

// Handling one event may post another, such as a layout request followed by a paint, so a single
// pass could leave work behind. Four rounds bound the wait.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

ordered_json strike(const std::string& reason) {
    return {{"reason", reason}, {"status", "active"}, {"created_at", "2026-11-02"}, {"expires_at", "2027-02-02"}};
}

// A few submissions and strikes; `history` and `strikes` are made from the text.
std::function<void()> open_window(ordered_json history, ordered_json strikes) {
    // Shared with the returned step, which keeps the parent window alive for as long as the step
    // can be run.
    auto root = std::make_shared<QWidget>();
    root->resize(1450, 900);
    root->show();
    // The ordinary entries go in after the caller's, so the record with the measured text stays
    // first. The strike case ends with three submissions and four strikes, the submission case
    // with five and three.
    for (int i = 0; i < 3; ++i) {
        history.push_back({{"submission_id", "s" + std::to_string(i)},
                           {"mode_id", "triple"},
                           {"score", 60 + i},
                           {"status", "accepted"}});
        strikes.push_back(strike("cutting_corner"));
    }
    // Handles the parent's own show and paint events here, in the untimed part, so they don't
    // count towards the first run of the step.
    settle();
    // The records are captured by value and only read, so every run starts from the same data. The
    // dialog lives on the stack and is destroyed at the end of each run, before its parent.
    return [root, history, strikes] {
        ch::CompetitionHistoryDialog dialog(root.get(), "History");
        dialog.show_loading(root.get());
        // The view is built inside the step, so turning the records into rows is timed along with
        // filling the window.
        dialog.set_view(quelvar::app::competition_screen::build_competition_history_view(
                            tr, history, ordered_json::object(), strikes, nullptr),
                        root.get());
        dialog.repaint();
        settle();
    };
}

}  // namespace

// Neither case names a goal or memory setting, so the defaults hold: a text 300000 long may cost
// at most four times the 30-character one, and its peak memory is reported too.
OUTSIDE_TEXT_CASES {
    using quelvar::bench::OutsideTextCase;
    const QString short_text = QStringLiteral("Cutting corners at the chicane");
    return {
        OutsideTextCase{"history strike reason",
                        [](const QString& text) {
                            return open_window(ordered_json::array(),
                                               ordered_json::array({strike(text.toStdString())}));
                        },
                        short_text,
                        {300000},
                        {"word", "words", "cjk", "lines"}},
        OutsideTextCase{
            "history submission reason/title",
            [](const QString& text) {
                const std::string outside = text.toStdString();
                // The text sits in a different field of each record: the reason code of a rejected
                // submission, then the status of another. One run therefore covers both ways it
                // can enter a row.
                return open_window(
                    ordered_json::array(
                        {{{"submission_id", "s9"},
                          {"mode_id", "triple"},
                          {"score", 64},
                          {"status", "rejected"},
                          {"reason_code", outside}},
                         {{"submission_id", "s8"}, {"mode_id", "triple"}, {"score", 63}, {"status", outside}}}),
                    ordered_json::array());
            },
            short_text,
            {300000},
            {"word", "words", "cjk", "lines"}},
    };
}
