// The content-list sync as the application object runs it over a fixture game folder: the
// popup from its first picture to OK, the list file, the summary, the reload of the active list,
// the refusal of a missing game folder, failures in the popup's own words, closing the popup,
// and a main thread that stays free while the build runs.
//
// What these tests take from the list build itself: that it writes the target, reports
// progress on its own thread, and refuses an unreadable first donor of an update with
// CorruptDonorError (the cases that rely on it say so).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/shell/entry_native_box.h"
#include "core/build_paths.h"
#include "core/csv.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/game_folder.h"
#include "fixtures/qt_app.h"
#include "services/content/pool.h"
#include "services/whitelist/rows.h"
#include "ui/dialogs/sync_popup/sync_popup.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/sound.h"

namespace {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// The texts differ from one another and from the shipped ones, so an assertion on a text also
// tells which key was used. The parts in braces are filled in by the application.
const char* kLocalization = R"({"en": {
    "msgbox_error_title": "Error!",
    "msgbox_ac_path_missing": "No game at {ac_path}",
    "msgbox_sync_title": "Sync title",
    "msgbox_sync_custom_title": "Custom sync title",
    "msgbox_sync_scanning": "Scanning...",
    "btn_ok": "Fine",
    "custom_whitelist_created": "Custom list written",
    "msgbox_sync_complete": "List written",
    "msgbox_sync_items_found": "Found:",
    "msgbox_sync_skipped_invalid_id": "Skipped:",
    "msgbox_sync_excluded_tracks": "Filtered: {count}",
    "custom_whitelist_update_corrupt": "Broken list at {path}"
}})";

// Data lines of a written list file (the header and empty lines not counted).
std::size_t list_rows(const fs::path& file) {
    std::string text = read_file(file);
    // The byte order mark is three bytes long and would otherwise become part of the first header
    // cell.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const quelvar::csv::ParseOutcome parsed = quelvar::csv::parse(text);
    EXPECT_TRUE(parsed.ok()) << file;
    // The offset is the smaller of 1 and the row count, so an empty file starts at its end and not
    // beyond it. A header, three data rows and one empty row give 3.
    return static_cast<std::size_t>(
        std::count_if(parsed.rows.begin() + std::min<std::ptrdiff_t>(1, std::ssize(parsed.rows)), parsed.rows.end(),
                      [](const quelvar::csv::Row& row) { return !row.empty(); }));
}

// Counts line ends, so a last line without one is not counted.
std::size_t text_lines(const fs::path& file) {
    const std::string text = read_file(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What the popup must say for a build over an install where every item is usable.
std::string expected_summary(const std::string& header, const fs::path& list) {
    // Takes its numbers from the files the build wrote, so the tests need no fixed counts. With
    // four data rows and an empty filter log the result is the header, a line break and "Found:
    // 4". No "Skipped:" line is expected, because every item of the install is usable.
    std::string text = header + "\nFound: " + std::to_string(list_rows(list));
    // The filter log is looked for beside the list that was written, so it moves with the target.
    const std::size_t filtered = text_lines(list.parent_path() / "whitelist_filter.log");
    if (filtered > 0) text += "\nFiltered: " + std::to_string(filtered);
    return text;
}

using quelvar::testing::press_escape;
// Paint events that reach the sync popup.
struct PopupPaints : QObject {
    // Installed on the application object, the filter sees the events of every widget, so it picks
    // the popup by its type and object name.
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<QDialog*>(watched) &&
            watched->objectName() == QLatin1String("sync_popup"))
            ++count;
        // False passes the event on. True would swallow it, and the popup would never be drawn.
        return false;
    }
};

// Copies of the texts, because the message box itself does not outlast the answer.
struct NativeBox {
    std::string title;
    std::string text;
};

class WhitelistSyncHub : public HubTest {
protected:
    void SetUp() override {
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.write_localization(kLocalization);
        // The build needs this table; one of the failure cases below removes it to make the build
        // fail.
        sandbox.use_shipped_assets({"balance_settings.json"});
        write_file(sandbox.assets / "whitelist.csv",
                   quelvar::testing::list_csv({{"car", "tiny_car", "Tiny", "", "Someone", "0", "1.0", "", "FALSE"}}));
        // Four bytes are enough, since the recording backend notes which file it was asked to play
        // and needs no real sound.
        write_file(sounds / "app_notification.wav", "RIFF");
        sandbox.cfg.AC_PATH = sandbox.box.root / "game";

        sandbox.boxes.otherwise = ui::BoxResult::ok;
        // Stands in for the person at the plain Qt box. It notes the texts first and then clicks
        // OK, so the call that opened the box can return.
        quelvar::app::set_native_box_answerer([this](QMessageBox& box) {
            native_boxes.push_back({box.windowTitle().toStdString(), box.text().toStdString()});
            box.button(QMessageBox::Ok)->click();
        });
    }
    // The answerer holds a pointer to this fixture and must be removed before the fixture goes.
    // The sound is taken out as well, which also ends the life of the list sound_calls points to,
    // and the last pump lets queued Qt work finish.
    void TearDown() override {
        quelvar::app::set_native_box_answerer({});
        ui::install_app_sound(nullptr);
        pump_events(20);
    }

    // A small install in which every item is usable: two cars, a track, a Sol weather.
    void build_game() const {
        const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
        for (const char* id : {"sync_car_a", "sync_car_b"})
            game.add_car(quelvar::testing::CarFixture(id, quelvar::testing::ui_car_json(id, "1.0", "Someone")));
        game.add_track(quelvar::testing::raceable_track("sync_ring", "Sync Ring"));
        game.add_sol_preset("sol_01_clear", "15");
    }

    // Must be used in place of a bare HubHarness wherever sounds are counted. Each call installs a
    // new recorder, so the count starts from zero for each case.
    std::unique_ptr<HubHarness> make_hub() {
        auto hub = std::make_unique<HubHarness>(sandbox.cfg);
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        // Taken before the backend is moved into AppSound. Moving a unique_ptr leaves the object
        // where it is, so the pointer holds until another sound is installed.
        sound_calls = &backend->calls;
        ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), sounds, sandbox.box.root / "x.json"));
        return hub;
    }

    static ui::SyncPopup* popup(QuelvarApp& app) { return app.whitelist_sync.sync_popup.data(); }
    // Runs the event loop until the popup reports its result, and returns false when the time is
    // up. It asks for the popup on each round, so a popup that is gone counts as not finished
    // rather than being dereferenced.
    static bool wait_for_result(QuelvarApp& app, int ms = 30000) {
        return pump_until([&] { return popup(app) && popup(app)->finished(); }, ms);
    }
    // Needs make_hub to have run, because sound_calls is null before that. Only the file name is
    // compared, not the folder.
    std::size_t notification_sounds() const {
        return static_cast<std::size_t>(std::count_if(sound_calls->begin(), sound_calls->end(), [](const auto& call) {
            return call.file.filename() == "app_notification.wav";
        }));
    }

    fs::path custom() const { return sandbox.cfg.get_custom_whitelist_file_path(); }
    fs::path shipped() const { return sandbox.assets / "whitelist.csv"; }

    fs::path sounds = sandbox.box.root / "sounds";
    std::vector<NativeBox> native_boxes;
    // Not owned: it points into the backend that the installed AppSound holds.
    std::vector<ui::RecordingSoundBackend::Call>* sound_calls = nullptr;
};

TEST_F(WhitelistSyncHub, ASyncRunsFromTheScanningPopupToItsSummary) {
    build_game();
    // The in-place rebuild is the developer's sync button.
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    struct Case {
        const char* label;
        bool custom_exists_before;
        bool shipped_in_place;  // through sync_whitelist
        const char* title;
        const char* header;
    };
    // The first two cases differ only in whether a custom list exists beforehand, which changes
    // the donors. The third goes through sync_whitelist and differs in target, title and header.
    const std::vector<Case> cases = {
        {"first build of the custom list", false, false, "Custom sync title", "Custom list written"},
        {"update of the custom list", true, false, "Custom sync title", "Custom list written"},
        {"the shipped list rebuilt in place", false, true, "Sync title", "List written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before may have left a custom list, and whether one exists is exactly what a
        // case decides.
        fs::remove(custom());
        if (c.custom_exists_before)
            write_file(custom(), quelvar::testing::list_csv({{"car", "old_car", "Old", "", "X", "0", "", "", ""}}));
        LogCapture log;
        auto hub = make_hub();
        QuelvarApp& app = hub->app();
        app.settings.app_settings["whitelist_mode"] = c.shipped_in_place ? "default" : "custom";
        // No build over this install can produce a row called "stale", so the pool comparison
        // after the build can only hold if the list was really loaded again.
        app.tournament.pool = ordered_json{
            {"car", {{{"ID", "stale"}}}}, {"track", ordered_json::array()}, {"weather", ordered_json::array()}};
        QPushButton sync_button("Sync content");
        app.whitelist_sync.btn_sync = &sync_button;
        std::vector<bool> completions;
        const fs::path target = c.shipped_in_place ? shipped() : custom();
        // Asks the configuration for the same donors the custom sync would use. They are kept in a
        // variable because the log check at the end spells them out in order.
        const std::vector<fs::path> donors =
            c.shipped_in_place ? std::vector<fs::path>{shipped()}
                               : sandbox.cfg.get_custom_whitelist_donor_paths({}, c.custom_exists_before);

        if (c.shipped_in_place) {
            // This way in takes no callback, so completions must stay empty for this case to the
            // end.
            app.sync_whitelist();
        } else {
            app.run_whitelist_sync(donors, custom(), "msgbox_sync_custom_title", nullptr,
                                   [&](bool success) { completions.push_back(success); });
        }
        // Up at once, holding the input, before the worker has started.
        ui::SyncPopup* shown = popup(app);
        ASSERT_NE(shown, nullptr);
        // Becomes null when the popup is deleted, which the plain pointer beside it cannot show.
        QPointer<ui::SyncPopup> alive(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), shown);
        EXPECT_EQ(shown->windowTitle().toStdString(), c.title);
        EXPECT_EQ(shown->label()->text().toStdString(), "Scanning...");
        EXPECT_EQ(shown->ok_button()->text().toStdString(), "Fine");
        EXPECT_FALSE(shown->ok_button()->isVisible());
        EXPECT_DOUBLE_EQ(shown->fraction(), 0.0);
        EXPECT_FALSE(sync_button.isEnabled());
        // No events have been pumped since the call, so the delayed start of the worker cannot
        // have happened yet.
        EXPECT_FALSE(log.contains("Starting thread now"));

        ASSERT_TRUE(wait_for_result(app));
        EXPECT_TRUE(fs::exists(target));
        // The same label that showed the scanning text now carries the summary. The bar gives way
        // to the OK button, although its fraction still reads 1.0.
        EXPECT_EQ(shown->label()->text().toStdString(), expected_summary(c.header, target));
        EXPECT_TRUE(shown->ok_button()->isVisible());
        EXPECT_TRUE(shown->ok_button()->isEnabled());
        EXPECT_FALSE(shown->bar()->isVisible());
        EXPECT_DOUBLE_EQ(shown->fraction(), 1.0);
        EXPECT_TRUE(sync_button.isEnabled());  // at completion, not at OK
        EXPECT_EQ(notification_sounds(), 1u);
        EXPECT_TRUE(app.whitelist_sync.run->_sync_success);
        // The active list was read again from what the build wrote.
        const quelvar::content::PoolLoad written =
            quelvar::content::load_whitelist_pool(app.get_whitelist_mode() == "custom" ? custom() : shipped());
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(app.tournament.pool, quelvar::whitelist::pool_to_json(*written.pool));
        // The result is already on screen, but the caller hears of it only once OK is pressed.
        EXPECT_TRUE(completions.empty());

        shown->ok_button()->click();
        // Gives the event loop time to delete the popup and to run the completion callback before
        // both are checked.
        pump_events(20);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (c.shipped_in_place) {
            EXPECT_TRUE(completions.empty());
        } else {
            EXPECT_EQ(completions, std::vector<bool>{true});
        }

        // The lines must appear in this order, though others may stand between them. Each is only
        // a beginning, as some go on with details.
        const std::vector<std::string> expected_lines = {
            "run_whitelist_sync: Creating popup for target=" + target.string(),
            "run_whitelist_sync: Scheduling thread start",
            "run_whitelist_sync: Starting thread now",
            "sync_whitelist_worker: Thread started (donors=",
            "sync_whitelist_worker: Completed",
        };
        const std::vector<std::string> lines = log.texts();
        auto at = lines.begin();
        for (const std::string& expected : expected_lines) {
            // The search goes on from the last match, so a line that was logged too early is not
            // found any more and the test stops with the whole log.
            at = std::find_if(at, lines.end(), [&](const std::string& line) { return line.starts_with(expected); });
            ASSERT_NE(at, lines.end()) << expected << "\n" << log.text();
        }
        // Rebuilds the donor list as the log prints it: two paths a and b become ['a', 'b'. The
        // closing bracket is added in the check below.
        std::string donor_text = "[";
        for (const fs::path& donor : donors) {
            if (donor_text.size() > 1) donor_text += ", ";
            donor_text += "'" + donor.string() + "'";
        }
        EXPECT_TRUE(log.contains("sync_whitelist_worker: Thread started (donors=" + donor_text +
                                 "], target=" + target.string() + ")"))
            << log.text();
        // A sync that works speaks through the popup alone, with neither the application's own box
        // nor a plain Qt one.
        EXPECT_TRUE(sandbox.boxes.empty());
        EXPECT_TRUE(native_boxes.empty());
    }
}

TEST_F(WhitelistSyncHub, AMissingGameFolderShowsOnlyThePlainErrorBox) {
    // Replaces the path from SetUp by one that no test creates.
    sandbox.cfg.AC_PATH = sandbox.box.root / "no_game_here";
    auto hub = make_hub();
    QuelvarApp& app = hub->app();
    LogCapture log;
    QPushButton sync_button("Sync content");
    app.whitelist_sync.btn_sync = &sync_button;
    int completions = 0;

    app.run_whitelist_sync({shipped()}, custom(), "msgbox_sync_custom_title", nullptr, [&](bool) { ++completions; });
    // Longer than the 300 ms the worker waits before it starts, so a sync that was set going in
    // spite of the refusal would show up in the checks below.
    pump_events(500);

    ASSERT_EQ(native_boxes.size(), 1u);
    EXPECT_EQ(native_boxes[0].title, "Error!");
    // The placeholder {ac_path} has been replaced by the configured path.
    EXPECT_EQ(native_boxes[0].text, "No game at " + sandbox.cfg.AC_PATH.string());
    EXPECT_TRUE(sandbox.boxes.empty());
    EXPECT_EQ(popup(app), nullptr);
    EXPECT_TRUE(sync_button.isEnabled());
    // A refused sync never began, so the callback is not called at all, not even with false.
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(fs::exists(custom()));
    // The refusal comes before the first log line of the sync, so neither the popup nor the worker
    // leaves a trace.
    EXPECT_FALSE(log.contains("run_whitelist_sync"));
    EXPECT_FALSE(log.contains("sync_whitelist_worker"));
}

TEST_F(WhitelistSyncHub, AFailedBuildIsShownInThePopupInItsOwnWords) {
    build_game();
    // The quote before "broken" is never closed, so the file as a whole cannot be parsed as CSV.
    const std::string unterminated = quelvar::testing::list_csv({}) + "car,\"broken,Broken,,X,0\r\n";
    enum class Arrange { unreadable_custom_list, custom_list_is_a_folder, no_balance_table };
    struct Case {
        const char* label;
        Arrange arrange;
        bool shipped_target;
        bool custom_first_donor;
        std::string text_starts;  // "" -> the corrupt-list text with the custom path
    };
    // The special text belongs to one situation only: the custom list is both the target and the
    // unreadable first donor. The second case uses the same broken file but writes the shipped
    // list, and it gets the general text. In the third a folder stands where the custom list
    // should be, so the path exists and cannot be written as a file.
    const std::vector<Case> cases = {
        // Relies on the build refusing an unreadable first donor of an update.
        {"the custom list being updated cannot be read", Arrange::unreadable_custom_list, false, true, ""},
        {"an unreadable first donor of the shipped list is not the custom list", Arrange::unreadable_custom_list, true,
         true, "Error creating whitelist: Corrupt or unreadable custom whitelist donor: "},
        // The custom list exists, yet writing it failed for another reason.
        {"the custom list cannot be written", Arrange::custom_list_is_a_folder, false, false,
         "Error creating whitelist: "},
        {"no balance table", Arrange::no_balance_table, false, false, "Error creating whitelist: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The custom path may be a folder left by the case before, which a plain remove could not
        // delete if it held anything. The balance table is put back next, since a case may have
        // removed it.
        fs::remove_all(custom());
        fs::copy_file(fs::path(quelvar::build_paths::source_dir()) / "assets" / "balance_settings.json",
                      sandbox.assets / "balance_settings.json", fs::copy_options::overwrite_existing);
        const std::string shipped_before = read_file(shipped());
        switch (c.arrange) {
            case Arrange::unreadable_custom_list: write_file(custom(), unterminated); break;
            case Arrange::custom_list_is_a_folder: fs::create_directories(custom()); break;
            case Arrange::no_balance_table: fs::remove(sandbox.assets / "balance_settings.json"); break;
        }
        // Read only when it is a regular file, because one case puts a folder at this path.
        const std::string custom_before = fs::is_regular_file(custom()) ? read_file(custom()) : "";
        LogCapture log;
        auto hub = make_hub();
        QuelvarApp& app = hub->app();
        app.settings.app_settings["whitelist_mode"] = "custom";
        app.tournament.pool = ordered_json{{"car", {{{"ID", "stale"}}}}};
        std::vector<bool> completions;

        const fs::path target = c.shipped_target ? shipped() : custom();
        const std::vector<fs::path> donors =
            c.custom_first_donor ? std::vector<fs::path>{custom(), shipped()} : std::vector<fs::path>{shipped()};
        app.run_whitelist_sync(donors, target, "msgbox_sync_custom_title", nullptr,
                               [&](bool success) { completions.push_back(success); });
        // A failed build finishes the popup just as a good one does; only the text and the success
        // flag differ.
        ASSERT_TRUE(wait_for_result(app));
        ui::SyncPopup* shown = popup(app);
        const std::string text = shown->label()->text().toStdString();
        if (c.text_starts.empty()) {
            EXPECT_EQ(text, "Broken list at " + custom().string());
        } else {
            EXPECT_TRUE(text.starts_with(c.text_starts)) << text;
            // The error text has to be longer than its fixed beginning, so a message without a
            // reason would fail here.
            EXPECT_GT(text.size(), c.text_starts.size()) << "the error's own words follow";
        }
        EXPECT_FALSE(app.whitelist_sync.run->_sync_success);
        EXPECT_TRUE(shown->ok_button()->isVisible() && shown->ok_button()->isEnabled());
        // A failed build leaves the shipped list byte for byte as it was, also in the second case,
        // where that list is the target.
        EXPECT_EQ(read_file(shipped()), shipped_before);
        if (fs::is_regular_file(custom())) {
            EXPECT_EQ(read_file(custom()), custom_before);
        }
        // The active list is loaded again after a failure as well, so the stale row must be gone.
        // The inner parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        EXPECT_NE(app.tournament.pool, (ordered_json{{"car", {{{"ID", "stale"}}}}})) << "the list is read again";
        // A failure logs its error and the closing line as well, so "Completed" in the log does
        // not mean success.
        EXPECT_TRUE(log.contains("sync_whitelist_worker ERROR: "));
        EXPECT_TRUE(log.contains("sync_whitelist_worker: Completed"));

        shown->ok_button()->click();
        pump_events(20);
        // The callback runs once with false after OK, so the caller can tell a failure from a sync
        // that was refused and never reports.
        EXPECT_EQ(completions, std::vector<bool>{false});
        EXPECT_TRUE(sandbox.boxes.empty());
    }
}

TEST_F(WhitelistSyncHub, ClosingIsIgnoredWhileBuildingAndActsAsOkAfterwards) {
    build_game();
    auto hub = make_hub();
    QuelvarApp& app = hub->app();
    std::vector<bool> completions;
    app.run_whitelist_sync({shipped()}, custom(), "msgbox_sync_custom_title", nullptr,
                           [&](bool success) { completions.push_back(success); });
    QPointer<ui::SyncPopup> shown(popup(app));
    ASSERT_FALSE(shown.isNull());

    // The worker starts 300 ms after the popup: both tries come before the build can end.
    EXPECT_FALSE(shown->close());
    // Escape is another way to close a dialog than close(), so both are tried while the build is
    // pending.
    press_escape(*shown);
    // Shows that both tries really came before the end of the build; otherwise the check would say
    // nothing about closing during it.
    EXPECT_FALSE(app.whitelist_sync.run->_sync_completed.load());
    pump_events(20);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), shown.data());
    EXPECT_TRUE(completions.empty());

    ASSERT_TRUE(wait_for_result(app));
    EXPECT_TRUE(shown->isVisible());
    shown->close();
    // The popup is still there right after close(), because it is deleted only when events run. A
    // second completion from this key press would show as an extra entry below.
    press_escape(*shown);  // a second way out changes nothing more
    pump_events(50);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

// Relies on the build taking a while over a large install; the main thread must keep its
// timers and paints going all the same.
TEST_F(WhitelistSyncHub, ThePopupStaysResponsiveWhileALargeBuildRuns) {
    // Pictured: the shipped texts in place of the suite's own, as a player reads them.
    fs::copy_file(fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json",
                  sandbox.assets / "localization.json", fs::copy_options::overwrite_existing);
    const quelvar::testing::GameFolder game(sandbox.cfg.AC_PATH);
    quelvar::testing::build_large_install(game, 400, 40, 2);
    // Built after the shipped texts were copied in, so the application starts with them.
    auto hub = make_hub();
    QuelvarApp& app = hub->app();
    // The main window gets a known size and is shown, because the position of the popup is worked
    // out from it below.
    hub->root()->resize(1450, 900);
    hub->root()->show();
    // The filter must be in place before the sync starts, or the first paint would go uncounted.
    PopupPaints paints;
    qApp->installEventFilter(&paints);

    app.run_whitelist_sync({shipped()}, custom(), "msgbox_sync_custom_title", nullptr, {});
    ui::SyncPopup* shown = popup(app);
    ASSERT_NE(shown, nullptr);
    // Drawn before the call returned, so before the build could take the machine.
    EXPECT_GE(paints.count, 1);
    // Centred over the shown main window, as far as the screen it is on lets it.
    const QPoint origin = hub->root()->mapToGlobal(QPoint(0, 0));
    // Where the popup should stand by plain arithmetic: a popup 450 wide would start (1450 - 450)
    // / 2 = 500 pixels from the left edge of the window. The frame size is used for the rectangle,
    // so the title bar counts when it is fitted to the screen.
    const QRect centred(origin + QPoint((1450 - shown->width()) / 2, (900 - shown->height()) / 2),
                        shown->frameGeometry().size());
    // On a screen smaller than the window the centred place may lie partly outside, so the
    // expected position goes through the same fitting step.
    EXPECT_EQ(shown->pos(), ui::keep_inside(centred, ui::available_screen_area(hub->root())).topLeft());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*shown, "sync_popup_hub_scanning").empty());

    // Sample the bar from a fast timer of the main thread until the result is up.
    std::vector<double> samples;
    qint64 longest_gap = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 last_tick = 0;
    QTimer sampler;
    sampler.setInterval(10);
    // The timer lives on the main thread, so it can tick only while that thread is free. Ticks at
    // 100 ms and 380 ms give a gap of 280, which would break the limit of 250 below.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
        last_tick = clock.elapsed();
        if (QPointer<ui::SyncPopup> p = popup(app)) samples.push_back(p->fraction());
    });
    sampler.start();
    // Runs the event loop that also drives the sampler, so samples gather during this wait.
    ASSERT_TRUE(wait_for_result(app, 60000));
    sampler.stop();
    qApp->removeEventFilter(&paints);

    ASSERT_FALSE(samples.empty());
    EXPECT_DOUBLE_EQ(samples.front(), 0.0);
    // Equal neighbours are allowed: 0, 0, 0.4, 1 passes, while 0.4 followed by 0.3 fails.
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end())) << "the bar only moves forward";
    EXPECT_LT(longest_gap, 250) << "the main thread was held by the build";
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*shown, "sync_popup_hub_finished").empty());
    shown->ok_button()->click();
    pump_events(20);
}

}  // namespace
