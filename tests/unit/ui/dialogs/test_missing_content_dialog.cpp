// The missing-content dialog built offscreen: its measured sizes, its rows and buttons, and
// pictures for the gallery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "config/constants.h"
#include "fixtures/qt_app.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"
#include "ui/foundation/theme.h"

namespace ui = quelvar::ui;
using quelvar::config::DLC_LABELS;
using quelvar::whitelist::ContentIssueRecord;

namespace {

// Stands in for the translator the view builder takes. It answers from a fixed table, so a test
// can compare a label with a literal, and a key that is not in the table comes back as itself.
std::string english(std::string_view key, const std::map<std::string, std::string>& fields) {
    // std::less<> lets find() take the string_view as it is; with the default comparator the
    // lookup would need a std::string built first.
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"missing_content_window_title", "Missing content"},
        {"missing_content_col_type", "Type"},
        {"missing_content_col_name", "Name"},
        {"missing_content_col_author", "Author"},
        {"missing_content_col_issue", "Issue"},
        {"missing_content_col_version", "Version"},
        {"missing_content_col_download", "Download"},
        {"missing_content_download_link", "Download"},
        {"btn_close", "Close"},
        {"content_scan_issue_missing_mod", "Not installed (mod)"},
        {"content_scan_issue_missing_kunos", "Not installed (stock content)"},
        {"missing_content_intro_mod", "Some mods are not installed."},
        {"missing_content_intro_kunos", "Verify the game files in Steam."},
    };
    // This text is built from fields. at() throws std::out_of_range when "installed" or "expected"
    // is absent, so a builder that stops passing one fails the test instead of showing a gap.
    if (key == "content_scan_issue_version_mismatch_details") {
        return "Outdated: " + fields.at("installed") + " installed, " + fields.at("expected") + " needed";
    }
    const auto found = texts.find(key);
    return found == texts.end() ? std::string(key) : found->second;
}

ContentIssueRecord mod_car(int n, std::string url) {
    ContentIssueRecord r;
    r.type = "car";
    r.id = "mod_car_" + std::to_string(n);
    r.name = "Mod Car " + std::to_string(n);
    r.author = "Maker";
    r.issue = n % 3 == 0 ? "version_mismatch" : "missing";
    r.expected_version = "1.2";
    r.installed_version = n % 3 == 0 ? "1.0" : "";
    r.mod_url = std::move(url);
    return r;
}

// The spaces around the type are on purpose: the row still has to read "Track". The record sets no
// mod_url, so its row ends up without a download button.
ContentIssueRecord stock_track() {
    ContentIssueRecord r;
    r.type = " track ";
    r.id = "ks_red_bull_ring";
    r.name = "Red Bull Ring";
    r.author = "Kunos";
    r.issue = "missing";
    return r;
}

// Records what the callbacks report. They hold it by reference, so it has to be declared before
// the dialog and outlive it.
struct Opened {
    std::vector<std::string> urls;
    std::vector<std::string> log;
    int closes = 0;
};

// Builds the view first and then the dialog, with callbacks that record into opened instead of
// acting on the system. The dialog is handed the main window as well as being owned by the
// returned pointer, so it must be destroyed before that window; a local in a test body is, because
// the fixture goes later.
std::unique_ptr<ui::MissingContentDialog> open_dialog(QMainWindow& root, const std::vector<ContentIssueRecord>& issues,
                                                      std::vector<std::string> requirements, Opened& opened,
                                                      std::function<void()> refresh = {}) {
    auto view = ui::build_missing_content_view(issues, std::move(requirements), english, DLC_LABELS,
                                               [&opened](const std::string& line) { opened.log.push_back(line); });
    ui::MissingContentActions actions;
    actions.refresh = std::move(refresh);
    // It counts and leaves the window alone, so a dialog that is still visible after a close
    // request shows that it does not hide itself.
    actions.close = [&opened] { ++opened.closes; };
    actions.open_url = [&opened](const std::string& url) { opened.urls.push_back(url); };
    return std::make_unique<ui::MissingContentDialog>(&root, std::move(view), std::move(actions));
}

class MissingContentDialogTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget, which is why the main window is
    // made here and not in a member initializer. The scale is global and is reset because the
    // tests expect unscaled pixels, such as rows of 42.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ui::theme::reset_scale();
        root_window = std::make_unique<QMainWindow>();
        root_window->resize(1450, 900);
        root_window->show();
    }
    std::unique_ptr<QMainWindow> root_window;
    QMainWindow& root() { return *root_window; }
};

// Rows take 42 pixels each plus 18, with at least two and at most nine counted: 0 rows give 2 * 42
// + 18 = 102, 3 give 144, and 9 or 10 give 396. The tenth row brings the scroll bar, which adds 16
// to the required width (520 to 536) and to the header padding (8 to 24). The dialog takes the
// required width, but not under 640 nor over the maximum. A main window width of 1 or 100 counts
// as not laid out and gets the 1150 maximum.
TEST(MissingContentLayout, SizesFollowRowCountAndMainWindowWidth) {
    ui::theme::reset_scale();
    const std::array<int, 6> narrow = {80, 120, 80, 100, 60, 60};    // 500 in all
    const std::array<int, 6> wide = {200, 400, 300, 300, 200, 100};  // 1500 in all
    struct Case {
        std::string name;
        std::array<int, 6> widths;
        int rows, root_width;
        bool scrollbar;
        int req, max_width, width, height, header_pad, col5_pad;
    };
    const Case cases[] = {
        {"requirements only", narrow, 0, 1450, false, 520, 1150, 640, 102, 8, 6},
        {"three rows", narrow, 3, 1450, false, 520, 1150, 640, 144, 8, 6},
        {"nine rows", narrow, 9, 1450, false, 520, 1150, 640, 396, 8, 6},
        {"ten rows", narrow, 10, 1450, true, 536, 1150, 640, 396, 24, 18},
        {"wide on a wide window", wide, 3, 1450, false, 1520, 1150, 1150, 144, 8, 6},
        {"window not laid out", wide, 3, 1, false, 1520, 1150, 1150, 144, 8, 6},
        {"window exactly 100", wide, 3, 100, false, 1520, 1150, 1150, 144, 8, 6},
        {"narrow window", wide, 3, 700, false, 1520, 750, 750, 144, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto l = ui::missing_content_layout(c.widths, c.rows, c.root_width);
        EXPECT_EQ(l.has_scrollbar, c.scrollbar);
        EXPECT_EQ(l.table_req_width, c.req);
        EXPECT_EQ(l.max_dialog_width, c.max_width);
        EXPECT_EQ(l.dialog_width, c.width);
        EXPECT_EQ(l.rows_frame_height, c.height);
        EXPECT_EQ(l.header_right_pad, c.header_pad);
        EXPECT_EQ(l.col5_right_pad, c.col5_pad);
        EXPECT_EQ(l.intro_wraplength, c.width - 60);
    }
    // A screen narrower than the bound bounds the dialog instead, and the columns with it.
    const auto on_small_screen = ui::missing_content_layout(wide, 3, 1450, 900);
    // The fourth argument is the screen width. The wide columns ask for 1520, the main window
    // allows 1150, and the screen cuts that to 900, which leaves 852 for the columns.
    EXPECT_EQ(on_small_screen.dialog_width, 900);
    EXPECT_EQ(on_small_screen.columns_room, 900 - 28 - 20);
}

TEST(MissingContentView, OnlyWebAddressesWithAHostGetAButtonAndTheRestIsLogged) {
    struct Case {
        std::string url;
        bool button;
    };
    const Case cases[] = {
        {"https://example.org/mods/car.zip", true},
        {"  HTTP://Example.org/x  ", true},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"javascript:alert(1)", false},
        {"steam://run/244210", false},
        {"example.org/car.zip", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<std::string> log;
        const auto view = ui::build_missing_content_view({mod_car(1, c.url)}, {}, english, DLC_LABELS,
                                                         [&log](const std::string& line) { log.push_back(line); });
        ASSERT_EQ(view.rows.size(), 1u);
        EXPECT_EQ(!view.rows[0].download_url.empty(), c.button);
        const bool shown_as_text = !view.rows[0].unopenable_url.empty();
        EXPECT_EQ(shown_as_text, !c.button && !c.url.empty());
        EXPECT_EQ(log.size(), shown_as_text ? 1u : 0u);
    }
}

// Takes one record of each kind through the view and the dialog: a mod with a web address, stock
// content without one, and an outdated mod whose address may not be opened.
TEST_F(MissingContentDialogTest, ThreeIssuesShowTheirCellsAndOpenOnlyWebAddresses) {
    Opened opened;
    const std::vector<ContentIssueRecord> issues = {mod_car(1, "https://example.org/car1.zip"), stock_track(),
                                                    mod_car(3, "file:///home/player/.ssh/id_rsa")};
    auto dialog = open_dialog(root(), issues, {"Custom Shaders Patch is not installed."}, opened);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    EXPECT_FALSE(dialog->body()->verticalScrollBar()->isVisible());
    // Three rows give 144, the same height the layout test expects for three rows.
    EXPECT_EQ(dialog->body()->height(), 3 * 42 + 18);
    EXPECT_GE(dialog->width(), 640);
    EXPECT_GE(dialog->column_widths()[5], 105);

    const auto labels = dialog->findChildren<QLabel*>();
    const auto has_text = [&labels](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(has_text("Track"));
    EXPECT_TRUE(has_text("Outdated: 1.0 installed, 1.2 needed"));
    EXPECT_TRUE(has_text("1.0 -> 1.2"));
    EXPECT_TRUE(has_text("- Custom Shaders Patch is not installed."));
    // The stock content hint comes before the mod hint, although the first issue in the list is a
    // mod.
    EXPECT_TRUE(has_text("Verify the game files in Steam.\nSome mods are not installed."));
    EXPECT_TRUE(has_text("file:///home/player/.ssh/id_rsa"));

    // The list runs parallel to the issues, with a null entry for a row that has no button, so an
    // index here is a row number.
    const auto& buttons = dialog->download_buttons();
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_NE(buttons[0], nullptr);
    EXPECT_EQ(buttons[1], nullptr);  // stock content has no address
    EXPECT_EQ(buttons[2], nullptr);  // the file: address gets no button
    buttons[0]->click();
    EXPECT_EQ(opened.urls, std::vector<std::string>{"https://example.org/car1.zip"});
    ASSERT_EQ(opened.log.size(), 1u);
    EXPECT_NE(opened.log[0].find("file:///home/player/.ssh/id_rsa"), std::string::npos);

    EXPECT_FALSE(quelvar::testing::save_to_gallery(*dialog, "missing_content_3").empty());

    dialog->close_button()->click();
    dialog->close();  // the close box
    // sendEvent delivers at once, without an event loop, so the event can live on the stack and
    // the count below already includes it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_EQ(opened.closes, 3);
    EXPECT_TRUE(dialog->isVisible());  // closing is the hub's to do
}

// Covers the capped height: 25 rows show as nine, 9 * 42 + 18 = 396, and the rest is reached by
// scrolling.
TEST_F(MissingContentDialogTest, TwentyFiveIssuesScrollWithNineRowsVisible) {
    Opened opened;
    std::vector<ContentIssueRecord> issues;
    for (int n = 1; n <= 25; ++n) issues.push_back(mod_car(n, "https://example.org/car" + std::to_string(n)));
    auto dialog = open_dialog(root(), issues, {}, opened);
    EXPECT_EQ(dialog->body()->height(), 9 * 42 + 18);
    EXPECT_TRUE(dialog->body()->verticalScrollBar()->isVisible());
    EXPECT_GT(dialog->body()->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(dialog->width(), 1150);
    EXPECT_EQ(dialog->download_buttons().size(), 25u);
    // click() works on the button directly, so the last row need not be scrolled into view. Its
    // address ends in 25, which shows that the button kept the address of its own row.
    dialog->download_buttons()[24]->click();
    EXPECT_EQ(opened.urls, std::vector<std::string>{"https://example.org/car25"});
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*dialog, "missing_content_25").empty());
}

// The first click sets the flag and raises runs to 1; the click inside it finds the flag set and
// returns without running the work. The flag is then cleared, so a later click runs again and
// brings runs to 2.
TEST_F(MissingContentDialogTest, RefreshPressedWhileARefreshRunsDoesNothing) {
    Opened opened;
    bool refreshing = false;
    int runs = 0;
    std::unique_ptr<ui::MissingContentDialog> dialog;
    // The callback reads the dialog variable by reference. It is still empty while open_dialog
    // runs, which works because the callback is not called before the first click.
    dialog = open_dialog(root(), {stock_track()}, {}, opened, [&] {
        ui::run_guarded_refresh(refreshing, [&] {
            ++runs;
            dialog->refresh_button()->click();  // a second press while the first one runs
        });
    });
    dialog->refresh_button()->click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(refreshing);

    // The exception has to reach the caller and still leave the flag cleared; a flag left set
    // would turn later refreshes into no-ops.
    EXPECT_THROW(ui::run_guarded_refresh(refreshing, [] { throw std::runtime_error("scan failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(refreshing);
    dialog->refresh_button()->click();
    EXPECT_EQ(runs, 2);
}

}  // namespace
