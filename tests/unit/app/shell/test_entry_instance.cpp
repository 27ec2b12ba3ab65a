// The single-instance guard in process: its tries against a lock someone else holds, the
// "already running" text in the settings file's language, and the box that shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>

#include "app/shell/entry_instance.h"
#include "app/shell/entry_native_box.h"
#include "fixtures/config_fixture.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "platform/single_instance.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace test_entry_instance {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(AppEntryInstance, FreeLockIsTakenAtTheFirstTryAndHeld) {
    TempDir dir;
    auto guard = app::ensure_single_instance(dir / "q.lock");
    EXPECT_FALSE(guard.another_instance_running);
    EXPECT_EQ(guard.attempts, 1);
    EXPECT_TRUE(guard.lock.held());
    EXPECT_EQ(platform::try_lock_file(dir / "q.lock").state, platform::LockState::held_elsewhere);
}

TEST(AppEntryInstance, HeldLockIsTriedElevenTimesATenthOfASecondApart) {
    TempDir dir;
    auto other = platform::try_lock_file(dir / "q.lock");
    ASSERT_EQ(other.state, platform::LockState::acquired);
    const auto started = std::chrono::steady_clock::now();
    auto guard = app::ensure_single_instance(dir / "q.lock");
    const double elapsed = seconds_since(started);
    EXPECT_TRUE(guard.another_instance_running);
    EXPECT_FALSE(guard.lock.held());
    EXPECT_EQ(guard.attempts, 11);
    // Ten pauses, none after the last try.
    EXPECT_GE(elapsed, 0.99);
    EXPECT_LT(elapsed, 1.09 + 0.5);

    // A pause after the last try would add only a tenth to the above, too little to tell from a
    // busy machine's delays. A single try with a long pause set shows it plainly: none is taken.
    const auto once = std::chrono::steady_clock::now();
    auto single = app::ensure_single_instance(dir / "q.lock", 0, 10s);
    EXPECT_TRUE(single.another_instance_running);
    EXPECT_EQ(single.attempts, 1);
    EXPECT_LT(seconds_since(once), 5.0);
}

TEST(AppEntryInstance, LockLetGoDuringTheTriesIsTaken) {
    TempDir dir;
    auto other = platform::try_lock_file(dir / "q.lock");
    ASSERT_EQ(other.state, platform::LockState::acquired);
    // Let go half-way through the second the tries last, so that either thread may be kept
    // from the processor for long on a busy machine without the release missing the tries.
    std::chrono::steady_clock::time_point released;
    std::thread predecessor([&] {
        std::this_thread::sleep_for(500ms);
        other.lock.release();
        released = std::chrono::steady_clock::now();
    });
    const auto started = std::chrono::steady_clock::now();
    auto guard = app::ensure_single_instance(dir / "q.lock");
    predecessor.join();
    EXPECT_FALSE(guard.another_instance_running);
    EXPECT_TRUE(guard.lock.held());
    // Refused at least once, then taken. The tries that were refused came before the release,
    // a tenth of a second apart at least: no more of them fit in than the time allows.
    EXPECT_GE(guard.attempts, 2);
    EXPECT_LE(guard.attempts - 2, (released - started) / 100ms);
}

TEST(AppEntryInstance, LockThatCannotBeMadeLetsTheProgramRunUnguarded) {
    TempDir dir;
    auto guard = app::ensure_single_instance(dir / "missing-folder/q.lock");
    EXPECT_FALSE(guard.another_instance_running);
    EXPECT_FALSE(guard.lock.held());
    EXPECT_EQ(guard.attempts, 1);
    EXPECT_FALSE(guard.problem.empty());
}

TEST(AppEntryInstance, LockFileLivesInTheUserDataFolder) {
    ConfigSandbox box;
    const auto cfg = box.build();
    const auto path = app::instance_lock_path(cfg);
    EXPECT_EQ(path, cfg.USER_DATA_DIR / "Quelvar_App_Unique_Mutex_GUID.lock");
    EXPECT_TRUE(fs::is_directory(cfg.USER_DATA_DIR));
}

struct MessageCase {
    const char* name;
    const char* settings;      // nullptr: no settings file
    const char* localization;  // nullptr: no translation document
    const char* expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kInstanceTexts = R"json({
  "en": {"msgbox_app_already_running": "Already running (en)"},
  "de": {"msgbox_app_already_running": "Läuft bereits"},
  "fr": {"other_key": "x"},
  "it": {}
})json";

class AppEntryInstanceMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(AppEntryInstanceMessage, FollowsTheSettingsFileLocale) {
    const auto& c = GetParam();
    ConfigSandbox box;
    const auto cfg = quelvar::testing::entry::config_with_texts(box, c.localization, c.settings);
    EXPECT_EQ(app::duplicate_instance_message(&cfg), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    App, AppEntryInstanceMessage,
    ::testing::Values(MessageCase{"NoSettingsIsEnglish", nullptr, kInstanceTexts, "Already running (en)"},
                      MessageCase{"German", R"({"locale": "de"})", kInstanceTexts, "Läuft bereits"},
                      MessageCase{"BlanksAroundTheCode", R"({"locale": "  de  "})", kInstanceTexts, "Läuft bereits"},
                      MessageCase{"ByteOrderMarkIsAccepted", "\xEF\xBB\xBF{\"locale\": \"de\"}", kInstanceTexts, "Läuft bereits"},
                      MessageCase{"UnsupportedLocaleIsEnglish", R"({"locale": "xx"})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"KeyMissingInTheTableIsEnglish", R"({"locale": "fr"})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"EmptyTableIsEnglish", R"({"locale": "it"})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"NullLocaleIsEnglish", R"({"locale": null})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"FalseLocaleIsEnglish", R"({"locale": false})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"CaseMatters", R"({"locale": "DE"})", kInstanceTexts, "Already running (en)"},
                      MessageCase{"SettingsAsAListIsEnglish", R"(["de"])", kInstanceTexts, "Already running (en)"},
                      MessageCase{"BrokenSettingsIsEnglish", R"({"locale": )", kInstanceTexts, "Already running (en)"},
                      MessageCase{"NoDocumentIsTheBuiltInText", R"({"locale": "de"})", nullptr,
                                  "App is already running."},
                      MessageCase{"EmptyEnglishTextIsTheBuiltInText", nullptr,
                                  R"({"en": {"msgbox_app_already_running": ""}})", "App is already running."},
                      MessageCase{"DocumentNotARecord", nullptr, R"(["en"])", "App is already running."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppEntryInstance, NoConfigurationGivesTheBuiltInText) {
    EXPECT_EQ(app::duplicate_instance_message(nullptr), "App is already running.");
}

TEST(AppEntryInstance, NoticeIsAWarningBoxWithOneOkButton) {
    quelvar::testing::ensure_qapplication();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    int shown = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++shown;
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = static_cast<int>(box.buttons().size());
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_FALSE(quelvar::testing::save_to_gallery(box, "already_running_notice_markup_stripped").empty());
        box.button(QMessageBox::Ok)->click();
    });
    app::show_duplicate_instance_box("Läuft <b>bereits</b>");
    app::set_native_box_answerer({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, "Quelvar");
    // The plain box cannot style it: the words, not the tags.
    EXPECT_EQ(text, QString::fromUtf8("Läuft bereits"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
}

}  // namespace test_entry_instance
