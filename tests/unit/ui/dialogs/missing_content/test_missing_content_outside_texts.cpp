// The missing-content dialog with names, authors, versions, addresses and requirement lines as
// long as a mod's files or the file system can make them, on a full HD screen: the dialog keeps
// its width and its place on the screen, and every cell keeps to its column.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>

#include "config/constants.h"
#include "fixtures/outside_texts.h"
#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"

namespace ui = quelvar::ui;
using quelvar::config::DLC_LABELS;
using quelvar::testing::OutsideText;
using quelvar::whitelist::ContentIssueRecord;

namespace missing_content_outside {
namespace {

// The shipped English texts, their fields filled in as the program fills them.
std::string english(std::string_view key, const std::map<std::string, std::string>& fields) {
    static const auto shipped = quelvar::testing::shipped_english();
    std::string text = shipped(std::string(key));
    for (const auto& [name, value] : fields) {
        const std::string mark = "{" + name + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// A folder name as long as a file system allows, which a list row names when the mod's own
// files give no name.
QString folder_name_255() {
    QString name = QStringLiteral("rss_gt_hybrid_2024");
    while (name.size() < 255) name += QStringLiteral("_endurance_spec");
    return name.left(255);
}

// One row with the text in every field a mod or a list row fills, one short row with an address
// the browser may open.
std::vector<ContentIssueRecord> issues_with(const QString& text) {
    const std::string outside = text.toStdString();
    ContentIssueRecord long_row;
    long_row.type = outside;
    long_row.id = "long_one";
    long_row.name = outside;
    long_row.author = outside;
    long_row.issue = "version_mismatch";
    long_row.installed_version = outside;
    long_row.expected_version = "1.2";
    long_row.mod_url = "file:///mods/" + outside;
    ContentIssueRecord short_row;
    short_row.type = "car";
    short_row.id = "short_one";
    short_row.name = "Mod Car 2";
    short_row.author = "Maker";
    short_row.issue = "missing";
    short_row.expected_version = "1.0";
    short_row.mod_url = "https://example.org/mods/car.zip";
    return {long_row, short_row};
}

std::unique_ptr<ui::MissingContentDialog> open_with(QMainWindow& root, const QString& text) {
    auto view = ui::build_missing_content_view(issues_with(text), {"Custom Shaders Patch " + text.toStdString()},
                                               english, DLC_LABELS, {});
    ui::MissingContentActions actions;
    actions.close = [] {};
    return std::make_unique<ui::MissingContentDialog>(&root, std::move(view), std::move(actions));
}

const ui::Tooltip* tooltip_of(const QLabel& label) {
    for (QObject* child : label.children())
        if (const auto* tooltip = dynamic_cast<const ui::Tooltip*>(child)) return tooltip;
    return nullptr;
}

class MissingContentOutsideTexts : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_full_hd_screen();
        ui::theme::reset_scale();
        root_window = std::make_unique<QMainWindow>();
        root_window->resize(1450, 900);
        root_window->move(100, 60);
        root_window->show();
    }
    std::unique_ptr<QMainWindow> root_window;
    QMainWindow& root() { return *root_window; }
};

TEST_F(MissingContentOutsideTexts, TheDialogKeepsItsWidthAndItsCellsTheirColumns) {
    std::vector<OutsideText> texts = quelvar::testing::outside_texts();
    texts.push_back({"255-byte folder name", folder_name_255(), 255});
    for (const OutsideText& text : texts) {
        SCOPED_TRACE(text.name);
        auto dialog = open_with(root(), text.text);
        EXPECT_LE(dialog->width(), 1150);
        quelvar::testing::expect_on_screen(*dialog, text.name);
        // Every cell inside its column: its text whole in its label or cut there, no cell over the
        // next, every row inside the body's width.
        const std::vector<std::string> faults = quelvar::testing::layout_faults(*dialog);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);

        // What a cell cannot show whole is there on hover, as far as any window shows a text.
        const QString whole = ui::display_cut(text.text);
        const QList<QLabel*> labels = dialog->body()->widget()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return label->text() == whole || (tooltip_of(*label) != nullptr && tooltip_of(*label)->get() == whole);
        })) << "the name is nowhere whole";
    }
}

TEST_F(MissingContentOutsideTexts, CentredOverAMainWindowPastTheScreenItComesBackInside) {
    root().move(1200, 500);
    auto dialog = open_with(root(), folder_name_255());
    quelvar::testing::expect_on_screen(*dialog, "over a main window past the right edge");
}

TEST_F(MissingContentOutsideTexts, LongNamesInTheGallery) {
    ContentIssueRecord track;
    track.type = "track";
    track.id = folder_name_255().toStdString();
    track.name = track.id;
    track.author = "Mod Maker";
    track.issue = "missing";
    track.mod_url = "https://example.org/tracks/nordschleife.zip";
    ContentIssueRecord car;
    car.type = "car";
    car.id = "rss_gt_hybrid";
    car.name = quelvar::testing::outside_text("words", 300).toStdString();
    car.author = "Racing Sim Studio";
    car.issue = "version_mismatch";
    car.installed_version = "1.0";
    car.expected_version = "1.4";
    car.mod_url = "https://example.org/cars/gt_hybrid.zip";
    auto view = ui::build_missing_content_view({track, car}, {}, english, DLC_LABELS, {});
    ui::MissingContentActions actions;
    actions.close = [] {};
    ui::MissingContentDialog dialog(&root(), std::move(view), std::move(actions));
    quelvar::testing::expect_on_screen(dialog, "long names");
    EXPECT_LE(dialog.width(), 1150);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(dialog, "missing_content_long_names").empty());
}

}  // namespace
}  // namespace missing_content_outside
