// What a crash says: the failure's texts, the Markdown report, the dialog's words in the
// user's language, the three-button dialog and the plain box, and what each choice does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/shell/crash_report.h"
#include "app/shell/crash_report_dialog.h"
#include "app/shell/entry.h"
#include "app/shell/entry_instance.h"
#include "app/shell/entry_native_box.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/config_fixture.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

namespace {

// Derives from std::runtime_error inside the unnamed namespace, so its readable type name carries
// the "(anonymous namespace)::" prefix that the OwnType case below expects.
struct SaveFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes an exception_ptr by really throwing the value. What is thrown has the deduced type E, so
// describe_crash sees SaveFailed rather than its base class.
template <class E>
std::exception_ptr thrown(E value) {
    try {
        throw value;
    } catch (...) {
        // The returned pointer shares ownership of the exception object, so the failure outlives
        // this handler and can sit in a parameter list until its test runs.
        return std::current_exception();
    }
}

struct DescribeCase {
    const char* name;
    // May be null: the Nothing case passes an empty pointer and expects the type "Error" with no
    // message.
    std::exception_ptr error;
    const char* type;
    const char* message;
};

// googletest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the struct's bytes. The other PrintTo functions below serve the same end.
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

class AppCrashDescribe : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(AppCrashDescribe, TypeTextSummaryAndTrace) {
    const auto& c = GetParam();
    const auto texts = app::describe_crash(c.error);
    EXPECT_EQ(texts.error_type, c.type);
    EXPECT_EQ(texts.error_message, c.message);
    // The separator stays even when there is no message: the int case expects "int: " with its
    // trailing space, and the null pointer "Error: ".
    EXPECT_EQ(texts.short_summary, std::string(c.type) + ": " + c.message);
    // The trace holds no stack frames, just the summary closed by one line feed. The report and
    // the dialog's details both rely on that line feed being there.
    EXPECT_EQ(texts.traceback, texts.short_summary + "\n");
}

// Two cases throw things that are not std::exception: a std::string still yields its text, while
// an int yields only its type. The lambda's result becomes part of the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    App, AppCrashDescribe,
    ::testing::Values(DescribeCase{"RuntimeError", thrown(std::runtime_error("Test Main Thread Crash")),
                                   "std::runtime_error", "Test Main Thread Crash"},
                      DescribeCase{"OwnType", thrown(SaveFailed("disk full")), "(anonymous namespace)::SaveFailed",
                                   "disk full"},
                      DescribeCase{"EmptyText", thrown(std::logic_error("")), "std::logic_error", ""},
                      DescribeCase{"ThrownText", thrown(std::string("plain text")), "std::string", "plain text"},
                      DescribeCase{"ThrownNumber", thrown(7), "int", ""},
                      DescribeCase{"Nothing", std::exception_ptr(), "Error", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the heading changes with the version, so a case carries just the expected first line; the
// test adds the rest.
struct CrashReportCase {
    const char* name;
    const char* version;
    const char* first_line;
};

void PrintTo(const CrashReportCase& c, std::ostream* os) { *os << c.name; }

class AppCrashReport : public ::testing::TestWithParam<CrashReportCase> {};

TEST_P(AppCrashReport, SevenLinesNoLineFeedAfterTheLast) {
    const auto& c = GetParam();
    // The trace passed in already ends in a line feed and the closing fence is put on a further
    // line, so "boom\n" comes out as "boom", an empty line, then the fence. The report itself ends
    // right at the fence.
    EXPECT_EQ(app::format_crash_report("Quelvar - Application Error", "A critical error occurred in Quelvar",
                                       "std::runtime_error: boom", "std::runtime_error: boom\n", c.version),
              std::string(c.first_line) +
                  "\n## A critical error occurred in Quelvar\n**Summary:** `std::runtime_error: boom`\n\n```\n"
                  "std::runtime_error: boom\n\n```");
}

// "v0.9.5" keeps its single v, "1.2" gains one, and an empty version drops the parentheses
// altogether instead of leaving "()" behind.
INSTANTIATE_TEST_SUITE_P(App, AppCrashReport,
                         ::testing::Values(CrashReportCase{"Version", "v0.9.5", "# Quelvar - Application Error (v0.9.5)"},
                                           CrashReportCase{"VersionWithoutV", "1.2", "# Quelvar - Application Error (v1.2)"},
                                           CrashReportCase{"NoVersion", "", "# Quelvar - Application Error"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is the path written, or an empty path on failure. An existing report is replaced, not
// appended to, and a missing folder is not created: the write into it simply fails.
TEST(AppCrashReportFile, WrittenIntoTheLogsFolderReplacingAnOlderOne) {
    quelvar::testing::TempDir dir;
    write_file(dir / "crash_report.md", "old");
    EXPECT_EQ(app::write_crash_report_file(dir.path(), "# new"), dir / "crash_report.md");
    EXPECT_EQ(read_file(dir / "crash_report.md"), "# new");
    EXPECT_TRUE(app::write_crash_report_file(dir / "missing", "# x").empty());
}

// The two documents are given as raw text, with a null pointer where the case has none; expected
// lists all five texts after every fallback has been applied.
struct TextsCase {
    const char* name;
    const char* settings;
    const char* localization;
    app::CrashDialogTexts expected;
};

void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

// Deliberately incomplete, so that every step of the fallback is needed: German has no close text,
// English has no header, and neither has the two texts for opening the folder and copying the
// report.
constexpr const char* kCrashTexts = R"json({
  "en": {"crash_dialog_title": "Error (en)", "crash_dialog_btn_close": "Close (en)"},
  "de": {"crash_dialog_title": "Fehler", "crash_dialog_header": "Ein schwerer Fehler"}
})json";
// Filled by position: title, header, open folder, copy report, close. It is both the expected last
// fallback and the wording most dialog tests pass in, so a changed word here reaches many
// expectations below.
const app::CrashDialogTexts kBuiltIn{"Quelvar - Application Error", "A critical error occurred in Quelvar",
                                     "Open Log Folder", "Copy Report to Clipboard", "Close"};

class AppCrashTexts : public ::testing::TestWithParam<TextsCase> {};

// The fallback works text by text, not language by language. With locale "de" the title is
// "Fehler" from German, the close button "Close (en)" from English, and the folder button the
// built-in "Open Log Folder", all in one dialog.
TEST_P(AppCrashTexts, LocaleThenEnglishThenBuiltIn) {
    const auto& c = GetParam();
    ConfigSandbox box;
    const auto cfg = quelvar::testing::entry::config_with_texts(box, c.localization, c.settings);
    const auto texts = app::crash_dialog_texts(&cfg);
    EXPECT_EQ(texts.title, c.expected.title);
    EXPECT_EQ(texts.header, c.expected.header);
    EXPECT_EQ(texts.open_folder, c.expected.open_folder);
    EXPECT_EQ(texts.copy_report, c.expected.copy_report);
    EXPECT_EQ(texts.close, c.expected.close);
}

// The second case puts the three bytes of a UTF-8 byte order mark before the settings and expects
// the same texts as the first: the mark must not cost the user their language. Its literal is an
// ordinary one because a raw string would not turn the escapes into bytes.
INSTANTIATE_TEST_SUITE_P(App, AppCrashTexts,
                         ::testing::Values(TextsCase{"German",
                                                     R"({"locale": "de"})",
                                                     kCrashTexts,
                                                     {"Fehler", "Ein schwerer Fehler", "Open Log Folder",
                                                      "Copy Report to Clipboard", "Close (en)"}},
                                           TextsCase{"GermanBehindAByteOrderMark",
                                                     "\xEF\xBB\xBF{\"locale\": \"de\"}",
                                                     kCrashTexts,
                                                     {"Fehler", "Ein schwerer Fehler", "Open Log Folder",
                                                      "Copy Report to Clipboard", "Close (en)"}},
                                           TextsCase{"English",
                                                     nullptr,
                                                     kCrashTexts,
                                                     {"Error (en)", "A critical error occurred in Quelvar",
                                                      "Open Log Folder", "Copy Report to Clipboard", "Close (en)"}},
                                           TextsCase{"NoDocument", R"({"locale": "de"})", nullptr, kBuiltIn}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crash can come before any configuration exists, so a null pointer is valid input here.
TEST(AppCrashTextsWithoutConfiguration, AreTheBuiltInOnes) {
    const auto texts = app::crash_dialog_texts(nullptr);
    EXPECT_EQ(texts.title, kBuiltIn.title);
    EXPECT_EQ(texts.close, kBuiltIn.close);
}

// args starts with the program name, as in argv; env is the value of the variable itself, null
// when it is unset.
struct PlainCase {
    const char* name;
    std::vector<std::string> args;
    const char* env;
    bool plain;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class AppCrashPlainBox : public ::testing::TestWithParam<PlainCase> {};

// The variable's value is passed in as an argument, so these cases need not touch the process
// environment.
TEST_P(AppCrashPlainBox, AskedForBySwitchOrVariableAtOne) {
    EXPECT_EQ(app::plain_crash_box_requested(GetParam().args, GetParam().env), GetParam().plain);
}

// Either switch or the variable is enough by itself. The match is exact: "true" does not count as
// "1", and a switch in other capitals is ignored.
INSTANTIATE_TEST_SUITE_P(
    App, AppCrashPlainBox,
    ::testing::Values(PlainCase{"Nothing", {"q"}, nullptr, false},
                      PlainCase{"Force", {"q", "--force-messagebox"}, nullptr, true},
                      PlainCase{"DebugCrashMessagebox", {"q", "--debug-crash-messagebox"}, nullptr, true},
                      PlainCase{"VariableOne", {"q"}, "1", true}, PlainCase{"VariableTrue", {"q"}, "true", false},
                      PlainCase{"OtherCaseSwitch", {"q", "--Force-Messagebox"}, "0", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the boxes themselves ------------------------------------------------------------------

class AppCrashDialog : public ::testing::Test {
protected:
    // Both variables are cleared first because one inherited from the shell that starts the tests
    // would hide the boxes or change their form.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ::unsetenv("QUELVAR_SUPPRESS_CRASH_DIALOG");
        ::unsetenv("QUELVAR_FORCE_MESSAGEBOX");
        // The dialog consults the remembered process arguments for the plain-box switches, so each
        // test starts from a list without any.
        app::remember_process_arguments({"quelvar"});
        // Records the folder in place of opening it, so no file manager appears during a test. The
        // lambda holds this fixture's address and must not outlive it.
        app::set_crash_folder_opener([this](const fs::path& folder) { opened.push_back(folder); });
    }
    // The hooks and the remembered arguments belong to the process, not to the fixture. Left in
    // place, the lambdas would point at a destroyed fixture when a later test shows a box.
    void TearDown() override {
        app::set_native_box_answerer({});
        app::set_crash_folder_opener({});
        app::remember_process_arguments({});
        ::unsetenv("QUELVAR_SUPPRESS_CRASH_DIALOG");
        quelvar::logging::close_logging();
    }

    // Answers every box by the button with this text; records what the boxes showed.
    void answer_with(const QString& label) { app::set_native_box_answerer(answerer_for(label)); }
    // Builds the answerer again for the label last given to answer_with, so that a test can wrap
    // it with a step of its own.
    app::NativeBoxAnswerer current_answerer() { return answerer_for(last_label); }
    app::NativeBoxAnswerer answerer_for(const QString& label) {
        last_label = label;
        // The label is copied into the lambda, while the results go into the fixture through this.
        // Everything is recorded before any button is clicked, because the click ends the box.
        return [this, label](QMessageBox& box) {
            ++shown;
            seen = &box;
            title = box.windowTitle();
            text = box.text();
            informative = box.informativeText();
            detailed = box.detailedText();
            icon = box.icon();
            // In the order the player sees them, left to right.
            std::vector<std::pair<int, QString>> placed;
            // box.buttons() does not promise the visual order, and a button's own x is relative to
            // its parent widget. Mapping to the box gives positions that can be compared with each
            // other.
            for (auto* button : box.buttons())
                placed.emplace_back(button->mapTo(&box, QPoint(0, 0)).x(), button->text());
            std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Labels add up over all boxes of one test; a test that shows several must clear the
            // list itself.
            for (const auto& [x, label] : placed) labels.push_back(label);
            default_label = box.defaultButton() ? box.defaultButton()->text() : QString();
            // "<escape>" is no button text but a request to leave the box the way the Escape key
            // does.
            if (label == "<escape>") {
                box.escapeButton()->click();
                return;
            }
            for (auto* button : box.buttons()) {
                // An ampersand in a Qt button text marks the shortcut letter, so "&Close" has to
                // match "Close". text() returns a copy, so the button keeps its shortcut.
                if (button->text().remove('&') == label) {
                    button->click();
                    return;
                }
            }
            // A label that matches nothing fails the test but still closes the box; otherwise its
            // event loop would keep the whole run waiting.
            ADD_FAILURE() << "no button " << label.toStdString();
            box.reject();
        };
    }

    // The message contains tags on purpose: wherever it is shown, they must come out as typed.
    const app::CrashTexts crash = app::describe_crash(thrown(std::runtime_error("value <b>not</b> markup")));
    std::vector<fs::path> opened;
    int shown = 0;
    QMessageBox* seen = nullptr;
    QString title, text, informative, detailed, default_label;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QString> labels;
    QString last_label;
};

// plain picks the box's form, and button is the text to click or "<escape>".
struct ChoiceCase {
    const char* name;
    bool plain;
    const char* button;
    app::CrashAction action;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class AppCrashDialogChoice : public AppCrashDialog, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AppCrashDialogChoice, EachButtonItsAction) {
    const auto& c = GetParam();
    answer_with(QString::fromUtf8(c.button));
    EXPECT_EQ(app::ask_crash_action(kBuiltIn, crash, c.plain), c.action);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(title, "Quelvar - Application Error");
}

// The plain box has only the standard buttons, so Yes stands for opening the folder and No for
// copying. In both forms Escape must equal closing, so that dismissing the box never sets off an
// action.
INSTANTIATE_TEST_SUITE_P(
    App, AppCrashDialogChoice,
    ::testing::Values(ChoiceCase{"OpenFolder", false, "Open Log Folder", app::CrashAction::open_folder},
                      ChoiceCase{"CopyReport", false, "Copy Report to Clipboard", app::CrashAction::copy_report},
                      ChoiceCase{"Close", false, "Close", app::CrashAction::none},
                      ChoiceCase{"Escape", false, "<escape>", app::CrashAction::none},
                      ChoiceCase{"PlainYes", true, "Yes", app::CrashAction::open_folder},
                      ChoiceCase{"PlainNo", true, "No", app::CrashAction::copy_report},
                      ChoiceCase{"PlainCancel", true, "Cancel", app::CrashAction::none},
                      ChoiceCase{"PlainEscape", true, "<escape>", app::CrashAction::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppCrashDialog, DialogShowsHeaderSummaryAsTypedAndTheTraceBehindDetails) {
    answer_with("Close");
    // answer_with has to come first, since it sets the label current_answerer reads. The wrapper
    // takes the picture while the box is still open, then lets the real answerer close it.
    app::set_native_box_answerer([answer = current_answerer()](QMessageBox& box) {
        EXPECT_FALSE(quelvar::testing::save_to_gallery(box, "crash_dialog").empty());
        answer(box);
    });
    EXPECT_EQ(app::ask_crash_action(kBuiltIn, crash, false), app::CrashAction::none);
    EXPECT_EQ(text, "A critical error occurred in Quelvar");
    EXPECT_EQ(informative, "std::runtime_error: value <b>not</b> markup");
    EXPECT_EQ(detailed, "std::runtime_error: value <b>not</b> markup\n");
    EXPECT_EQ(default_label, "Open Log Folder");
    // Qt adds a button of its own for the detailed text, so only the dialog's three are kept.
    // Their left-to-right order survives the filter and is what gets compared.
    std::vector<QString> ours;
    for (const auto& label : labels) {
        if (label == "Open Log Folder" || label == "Copy Report to Clipboard" || label == "Close")
            ours.push_back(label);
    }
    EXPECT_EQ(ours, (std::vector<QString>{"Open Log Folder", "Copy Report to Clipboard", "Close"}));
}

TEST_F(AppCrashDialog, SummaryIsNeverReadAsMarkup) {
    app::set_native_box_answerer([](QMessageBox& box) {
        // informativeText() returns the string unchanged however it is drawn, so only the label's
        // format shows whether tags would be interpreted. The label is looked up by Qt's internal
        // object name.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.escapeButton()->click();
    });
    EXPECT_EQ(app::ask_crash_action(kBuiltIn, crash, false), app::CrashAction::none);
}

// Adds nothing to the fixture; it only puts the test under a suite name of its own.
class FallbackBoxFault : public AppCrashDialog {};

// The plain boxes cannot style markup, and localized texts carry it: what a player reads there
// is the words, never the tags. The failure's own words stay as they were raised.
TEST_F(FallbackBoxFault, LocalizedMarkupReadsAsWordsInThePlainBoxes) {
    // Tags sit in the title, the header and two button texts. Paired tags vanish, while <bullet/>
    // turns into a bullet and a space: "error<bullet/>occurred" reads "error• occurred".
    const app::CrashDialogTexts marked{"<b>Quelvar</b> - Error", "A <b>critical</b> error<bullet/>occurred",
                                       "Open <accent>Log</accent> Folder", "Copy Report", "<b>Close</b>"};
    struct Case {
        const char* what;
        // Opens the box when called, so the loop can install its answerer beforehand.
        std::function<void()> show;
        QString title;
        QString text;
    };
    // The plain form's No line reads "Copy Report to Clipboard" although the texts passed in say
    // "Copy Report": that line does not come from them.
    const std::vector<Case> cases = {
        {"already running", [] { app::show_duplicate_instance_box("L\u00e4uft <b>bereits</b>"); }, "Quelvar",
         QString::fromUtf8("L\u00e4uft bereits")},
        {"crash report", [&] { std::ignore = app::ask_crash_action(marked, crash, false); }, "Quelvar - Error",
         QString::fromUtf8("A critical error\u2022 occurred")},
        {"crash report, plain form", [&] { std::ignore = app::ask_crash_action(marked, crash, true); },
         "Quelvar - Error",
         QString::fromUtf8("A critical error\u2022 occurred\n\nstd::runtime_error: value <b>not</b> markup\n\n"
                           "Yes \u2014 Open Log Folder\nNo \u2014 Copy Report to Clipboard\nCancel \u2014 Close")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        labels.clear();
        app::set_native_box_answerer([this](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            informative = box.informativeText();
            for (auto* button : box.buttons()) labels.push_back(button->text());
            // A box without an escape button is ended with done(0), so that no kind of box can
            // hold up the loop.
            box.escapeButton() ? box.escapeButton()->click() : box.done(0);
        });
        informative.clear();
        c.show();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, c.text);
        // Only the three-button dialog keeps the summary in the informative text and carries its
        // own button texts; the plain form puts all of that into its main text, compared above.
        if (std::string(c.what) == "crash report") {
            EXPECT_EQ(informative, QStringLiteral("std::runtime_error: value <b>not</b> markup"));
            EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Open Log Folder")), labels.end());
            EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Close")), labels.end());
        }
    }
}

TEST_F(AppCrashDialog, PlainBoxNamesTheChoicesInItsText) {
    answer_with("Cancel");
    EXPECT_EQ(app::ask_crash_action(kBuiltIn, crash, true), app::CrashAction::none);
    EXPECT_EQ(text.toStdString(),
              "A critical error occurred in Quelvar\n\nstd::runtime_error: value <b>not</b> markup\n\n"
              "Yes \u2014 Open Log Folder\nNo \u2014 Copy Report to Clipboard\nCancel \u2014 Close");
}

// The two flags are the whole expected effect: a button does what its row sets and must not do the
// other thing.
struct ActionCase {
    const char* name;
    const char* button;
    bool copies;
    bool opens_folder;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class AppCrashDialogAction : public AppCrashDialog, public ::testing::WithParamInterface<ActionCase> {};

// The dialog itself never writes the report file: the hooks left it before the dialog came (see
// the crash guard's tests), and a later crash's report must not be overwritten by this one.
TEST_P(AppCrashDialogAction, EachButtonDoesItsOneThing) {
    const auto& c = GetParam();
    ConfigSandbox box;
    const auto cfg = box.build();
    // The clipboard is shared by the whole process. Without clearing it, a report copied by an
    // earlier test could pass for this one's, and the Close case could not expect empty text.
    QApplication::clipboard()->clear();
    answer_with(QString::fromUtf8(c.button));
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_EQ(shown, 1);
    const std::string report =
        app::format_crash_report(kBuiltIn.title, kBuiltIn.header, crash.short_summary, crash.traceback);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.copies ? report : std::string());
    EXPECT_EQ(opened, c.opens_folder ? std::vector<fs::path>{cfg.LOGS_DIR} : std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(cfg.LOGS_DIR / "crash_report.md"));
}

INSTANTIATE_TEST_SUITE_P(App, AppCrashDialogAction,
                         ::testing::Values(ActionCase{"CopyPutsTheReportOnTheClipboard", "Copy Report to Clipboard",
                                                      true, false},
                                           ActionCase{"OpenFolderOpensTheLogsFolder", "Open Log Folder", false, true},
                                           ActionCase{"CloseDoesNothing", "Close", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppCrashDialog, SwitchOfTheProcessGivesThePlainBox) {
    ConfigSandbox box;
    const auto cfg = box.build();
    // show_native_crash_dialog takes no argument for the box's form, so the switch has to reach it
    // through the remembered arguments.
    app::remember_process_arguments({"quelvar", "--force-messagebox"});
    QApplication::clipboard()->clear();
    answer_with("No");
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_NE(text.indexOf(QString::fromUtf8("Yes \u2014 Open Log Folder")), -1);
    EXPECT_NE(QApplication::clipboard()->text().indexOf("**Summary:** `std::runtime_error: value <b>not</b> markup`"),
              -1);
}

TEST_F(AppCrashDialog, TextsFollowTheUsersLocale) {
    ConfigSandbox box;
    const auto cfg = quelvar::testing::entry::config_with_texts(box, kCrashTexts, "\xEF\xBB\xBF{\"locale\": \"de\"}");
    // German has no close text, so the button shows the English one; asking for plain "Close"
    // would find no button.
    answer_with("Close (en)");
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_EQ(title, "Fehler");
    EXPECT_EQ(text, "Ein schwerer Fehler");
}

TEST_F(AppCrashDialog, ReportFileIsInTheDialogsWordsNextToTheLog) {
    ConfigSandbox box;
    // The localization comes before the settings in this call, the reverse of their order in
    // TextsCase.
    const auto cfg = quelvar::testing::entry::config_with_texts(box, kCrashTexts, R"({"locale": "de"})");
    write_file(cfg.LOGS_DIR / "crash_report.md", "# an older crash");
    EXPECT_EQ(app::write_crash_report(crash, &cfg), cfg.LOGS_DIR / "crash_report.md");
    EXPECT_EQ(read_file(cfg.LOGS_DIR / "crash_report.md"),
              "# Fehler (" + app::display_version(quelvar::config::VERSION) +
                  ")\n## Ein schwerer Fehler\n**Summary:** `std::runtime_error: value <b>not</b> markup`\n\n```\n"
                  "std::runtime_error: value <b>not</b> markup\n\n```");
    // Writing the report is separate from showing it and must not open a box.
    EXPECT_EQ(shown, 0);
}

TEST_F(AppCrashDialog, ReportFileThatCannotBeWrittenIsLoggedAndNothingElse) {
    quelvar::testing::TempDir dir;
    // With HOME at <dir>/missing the report's path becomes <dir>/missing/crash_report.md, and the
    // write fails because the folder does not exist.
    quelvar::testing::app::ScopedEnv env{{"HOME", (dir / "missing").string()}};
    quelvar::testing::app::LogCapture log;
    // Without a configuration the report goes next to the log in the home folder, which is gone.
    EXPECT_TRUE(app::write_crash_report(crash, nullptr).empty());
    EXPECT_TRUE(log.contains("[warning] The crash report cannot be written to " +
                             (dir / "missing" / "crash_report.md").string()))
        << log.text();
    // The failed write must stay a warning; logged as unhandled, one crash would look like two.
    EXPECT_FALSE(log.contains("UNHANDLED")) << log.text();
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// The variable is read on every call, not once per process: the same test sees no box with "1" and
// then one box with "true".
TEST_F(AppCrashDialog, SuppressedOnlyByExactlyOne) {
    ConfigSandbox box;
    const auto cfg = box.build();
    answer_with("Close");
    ::setenv("QUELVAR_SUPPRESS_CRASH_DIALOG", "1", 1);
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_EQ(shown, 0);
    ::setenv("QUELVAR_SUPPRESS_CRASH_DIALOG", "true", 1);
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_EQ(shown, 1);
}

TEST_F(AppCrashDialog, NothingOffTheMainThread) {
    ConfigSandbox box;
    const auto cfg = box.build();
    answer_with("Close");
    // Qt widgets may only be used on the main thread, so a call from a worker must return without
    // a box. Joining first also makes the read of shown below free of a race.
    std::thread worker([&] { app::show_native_crash_dialog(crash, &cfg); });
    worker.join();
    EXPECT_EQ(shown, 0);
}

TEST_F(AppCrashDialog, ACrashWhileTheDialogIsOpenIsNotStackedOnIt) {
    ConfigSandbox box;
    const auto cfg = box.build();
    // If the inner call did open a box, this same answerer would run for it and call the function
    // again without end. The count of 1 shows that it returned without asking.
    app::set_native_box_answerer([&](QMessageBox& outer) {
        ++shown;
        // A timer failing inside the dialog's own event loop.
        app::show_native_crash_dialog(crash, &cfg);
        outer.escapeButton()->click();
    });
    app::show_native_crash_dialog(crash, &cfg);
    EXPECT_EQ(shown, 1);
    // Once closed, the next crash gets its dialog again.
    app::show_native_crash_dialog(crash, &cfg);
    // The guard must be lifted when the dialog closes. A second box here proves that one crash
    // does not silence the later ones.
    EXPECT_EQ(shown, 2);
}

}  // namespace
