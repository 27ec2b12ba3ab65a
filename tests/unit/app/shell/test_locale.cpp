// The program's language: the desktop's language, the codes stored values stand for, the
// first start, switching, and the overlay's LANGUAGE line in its settings file.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QLabel>

#include "app/shell/locale.h"
#include "config/localization.h"
#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/golden.h"
#include "fixtures/write_failures.h"

namespace {

namespace fs = std::filesystem;
namespace locale = quelvar::app::locale;
using nlohmann::ordered_json;
using quelvar::testing::golden_case_name;
using quelvar::testing::golden_cases;
using quelvar::testing::GoldenCase;
using quelvar::testing::GoldenCaseTest;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// The stored value is JSON text here, so that null, numbers and arrays can be tried as well as
// strings. Blanks around a code are cut off, but case counts: " ru " gives ru, while "RU" is not
// in offered and gives en, as do the values that are not strings.
TEST(AppLocaleCodes, StoredValuesToOfferedCodes) {
    const std::set<std::string> offered = {"en", "ru"};
    const std::vector<std::pair<const char*, std::string>> cases = {
        {R"("ru")", "ru"}, {R"(" ru ")", "ru"}, {R"("RU")", "en"}, {R"("pt-BR")", "en"}, {R"("de")", "en"},
        {"null", "en"},    {"0", "en"},         {"false", "en"},   {R"("")", "en"},      {"[]", "en"},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(locale::normalize_locale_code(ordered_json::parse(stored), offered), expected) << stored;
    }
}

// No list of offered codes is asked here: uk has its name whether or not it is translated, and the
// unknown xx comes back as it is. An empty, null or numeric value gives the code en itself, not
// the name English.
TEST(AppLocaleCodes, DisplayNames) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {R"("ru")", "Русский"},
        {R"("uk")", "Українська"},
        {R"(" cs ")", "Čeština"},
        {R"("xx")", "xx"},
        {R"("")", "en"},
        {"null", "en"},
        {"0", "en"},
        {R"("en")", "English"},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(locale::language_display_name(ordered_json::parse(stored)), expected) << stored;
    }
}

// A locale that is missing or a blank string makes a first start, and so does a record that is not
// an object. A key that holds null or 5 does not: what counts is that something other than a blank
// string was stored, not that it is a usable code.
TEST(AppLocaleCodes, WhatCountsAsAFirstStart) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"{}", true},
        {"[]", true},
        {"null", true},
        {R"({"locale": ""})", true},
        {R"({"locale": "   "})", true},
        {R"({"locale": "xx"})", false},
        {R"({"locale": null})", false},
        {R"({"locale": 5})", false},
        {R"({"locale": "ru"})", false},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(locale::is_first_start(ordered_json::parse(raw)), expected) << raw;
}

// A text is looked for in the locale's table, then in the English one, and at last the key itself
// is the answer. An empty text counts as missing: ru's "blank" gives the English "x".
TEST(AppLocaleTranslate, LookUpFallsBackTableByTable) {
    const ordered_json tables = ordered_json::parse(R"({
        "en": {"hello": "Hello, {name}!", "only_en": "English only", "blank": "x",
               "braces": "{{{n}}} and {{n}} and }}}}{{", "lone": "a } b {n} {c"},
        "ru": {"hello": "Привет, {name}!", "blank": ""}
    })");
    struct Case {
        std::string locale, key;
        std::map<std::string, std::string> fields;
        std::string expected;
    };
    // Braces are worked on only when fields are given. With n = 3, "{{{n}}}" reads as a doubled
    // brace, the field and a doubled brace and gives "{3}", and "{{n}}" gives "{n}"; without
    // fields the doubled braces stay as they are. A field without a value, a lone "}" and an
    // unclosed "{c" are kept too.
    const std::vector<Case> cases = {
        {"ru", "hello", {{"name", "Аня"}}, "Привет, Аня!"},
        {"ru", "only_en", {}, "English only"},
        {"ru", "blank", {}, "x"},
        {"de", "hello", {{"name", "Jo"}}, "Hello, Jo!"},
        {"ru", "missing_key", {}, "missing_key"},
        {"en", "hello", {}, "Hello, {name}!"},
        {"en", "hello", {{"other", "1"}}, "Hello, {name}!"},
        {"en", "braces", {{"n", "3"}}, "{3} and {n} and }}{"},
        {"en", "braces", {}, "{{{n}}} and {{n}} and }}}}{{"},
        {"en", "lone", {{"n", "3"}}, "a } b 3 {c"},
    };
    for (const auto& c : cases) EXPECT_EQ(locale::translate(tables, c.locale, c.key, c.fields), c.expected) << c.key;
}

// The edit takes the text as a list of keys and values and writes it anew: the overlay's own keys
// in a fixed order, then the others in the order of their first appearance. LANGUAGE is set,
// SOUND_ENABLED=1 is added when the key is absent, lines are joined with CR LF and the last one
// has no line break.
TEST(AppLocaleOverlay, TheFileIsRewrittenWithTheOverlaysKeysFirst) {
    struct Case {
        const char* what;
        std::string before;
        std::optional<std::string> after;
    };
    // In the case with repeated keys, B first stands before A and is 3 in the end, so "B=3" comes
    // before "A=2"; both follow the overlay's keys. In "URL==a=b" the key is URL and the value
    // "=a=b". The literal with control characters is split because a hex escape takes in every hex
    // digit that follows: \x01c would be one escape.
    const std::vector<Case> cases = {
        {"empty file", "", "LANGUAGE=ru\r\nSOUND_ENABLED=1"},
        {"known keys in their order, the player's after them", "SOUND_ENABLED=0\r\nFONT_SIZE_TEXT=18\r\nMY_KEY=1",
         "LANGUAGE=ru\r\nFONT_SIZE_TEXT=18\r\nSOUND_ENABLED=0\r\nMY_KEY=1"},
        {"value replaced, no break after the last line", "SESSION_ACTIVE=0\r\nLANGUAGE=en\r\nSOUND_ENABLED=1\r\n",
         "SESSION_ACTIVE=0\r\nLANGUAGE=ru\r\nSOUND_ENABLED=1"},
        {"Unix line ends become CR LF", "FONT_SIZE_TEXT=18\nLANGUAGE=de\n",
         "LANGUAGE=ru\r\nFONT_SIZE_TEXT=18\r\nSOUND_ENABLED=1"},
        {"a lone CR ends a line", "MY_KEY=1\rSOUND_ENABLED=0\r", "LANGUAGE=ru\r\nSOUND_ENABLED=0\r\nMY_KEY=1"},
        {"blanks around key and value dropped", "  LANGUAGE = en\r\nSOUND_ENABLED=\t0 ",
         "LANGUAGE=ru\r\nSOUND_ENABLED=0"},
        {"a repeated key: one line, the later value, the first place", "B=1\nLANGUAGE=en\nA=2\nLANGUAGE=de\nB=3",
         "LANGUAGE=ru\r\nSOUND_ENABLED=1\r\nB=3\r\nA=2"},
        {"other case is another key", "language=de\r\nSOUND_ENABLED=1",
         "LANGUAGE=ru\r\nSOUND_ENABLED=1\r\nlanguage=de"},
        {"lines without = dropped", "; overlay\r\n\r\n[x]\r\nLANGUAGE=\r\n", "LANGUAGE=ru\r\nSOUND_ENABLED=1"},
        {"split at the first =", "URL==a=b", "LANGUAGE=ru\r\nSOUND_ENABLED=1\r\nURL==a=b"},
        {"an empty sound value stays empty", "SOUND_ENABLED=", "LANGUAGE=ru\r\nSOUND_ENABLED="},
        {"a control character inside a value becomes a space", "MY_KEY=a\tb\x01" "c\x0b" "d",
         "LANGUAGE=ru\r\nSOUND_ENABLED=1\r\nMY_KEY=a b c d"},
        {"bytes that are not UTF-8", "PLAYER_NAME=\xC8\xE2\xE0\xED\r\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(locale::set_overlay_language(c.before, "ru"), c.after) << c.what;
}

// The file after the write, for the golden cases of the overlay settings file.
std::optional<std::string> produce_overlay_file(const GoldenCase& c) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    if (const auto input = c.input_bytes()) write_file(file, *input);
    std::ignore = locale::write_overlay_language(file, c.args().value("locale", "en"));
    EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp"));
    if (!fs::exists(file)) return std::nullopt;
    return read_file(file);
}

INSTANTIATE_TEST_SUITE_P(OverlayLanguage, GoldenCaseTest,
                         ::testing::ValuesIn(golden_cases("overlay_language", produce_overlay_file)), golden_case_name);

TEST(AppLocaleOverlay, WritingTheRealFile) {
    TempDir dir;
    const fs::path folder = quelvar::testing::make_dir(dir / "quelvar");
    const fs::path file = folder / "settings.ini";
    // One capture spans all three writes, so its counts add up: 0 after the two that succeed, 1
    // after the one that finds no folder.
    LogCapture log;

    // Missing file in an existing folder: created.
    EXPECT_EQ(locale::write_overlay_language(file, "uk"), locale::OverlayWrite::written);
    EXPECT_EQ(read_file(file), "LANGUAGE=uk\r\nSOUND_ENABLED=1");

    // An existing file: edited, the other lines kept, no temporary file left.
    write_file(file, "AI_LEVEL=95\r\nLANGUAGE=uk\r\nOVERLAY_SCALE=1.2\r\n");
    EXPECT_EQ(locale::write_overlay_language(file, "de"), locale::OverlayWrite::written);
    // LANGUAGE moves ahead of AI_LEVEL to its place in the overlay's order, and SOUND_ENABLED=1
    // appears although the old file had no such line.
    EXPECT_EQ(read_file(file), "LANGUAGE=de\r\nAI_LEVEL=95\r\nSOUND_ENABLED=1\r\nOVERLAY_SCALE=1.2");
    EXPECT_FALSE(fs::exists(folder / "settings.ini.tmp"));
    EXPECT_EQ(log.count("Failed to save overlay language setting: "), 0u);

    // No overlay folder: nothing written, one line logged.
    const fs::path elsewhere = dir / "missing" / "settings.ini";
    EXPECT_EQ(locale::write_overlay_language(elsewhere, "de"), locale::OverlayWrite::folder_missing);
    // The check is on the folder, not the file: the write must not create a folder for an overlay
    // that is not installed.
    EXPECT_FALSE(fs::exists(elsewhere.parent_path()));
    EXPECT_EQ(log.count("Failed to save overlay language setting: "), 1u);
}

// A missing file is created, but a file that is there and cannot be read is left as it is, because
// writing it anew would lose the player's lines.
TEST(AppLocaleOverlay, AFileThatCannotBeReadIsNotReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> unchanged;
    };
    const std::string not_utf8 = "PLAYER_NAME=\xC8\xE2\xE0\xED\r\nSOUND_ENABLED=0\r\n";
    const std::vector<Case> cases = {
        // A link that points at itself exists but can never be read; replacing it would succeed.
        {"a link to itself", [](const fs::path& file) { fs::create_symlink("settings.ini", file); },
         [](const fs::path& file) {
             // symlink_status looks at the link itself; status would follow it round in a loop and
             // fail.
             return fs::is_symlink(fs::symlink_status(file)) && fs::read_symlink(file) == fs::path("settings.ini");
         }},
        {"not UTF-8", [&](const fs::path& file) { write_file(file, not_utf8); },
         [&](const fs::path& file) { return read_file(file) == not_utf8; }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); },
         [](const fs::path& file) { return fs::is_directory(file) && fs::is_empty(file); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "settings.ini";
        c.make(file);
        LogCapture log;
        EXPECT_EQ(locale::write_overlay_language(file, "ru"), locale::OverlayWrite::unreadable) << c.what;
        EXPECT_TRUE(c.unchanged(file)) << c.what;
        EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp")) << c.what;
        EXPECT_EQ(log.count("Failed to save overlay language setting: "), 1u) << c.what << "\n" << log.text();
    }
}

TEST(AppLocaleOverlay, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    const std::string old_bytes = "SOUND_ENABLED=0\r\nLANGUAGE=en\r\n";
    write_file(file, old_bytes);
    // The file is not written again between the failure points: each failed write has to leave the
    // old bytes, and these are the start of the next round.
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        LogCapture log;
        {
            // The failure is in force for this block only, so it is lifted before the log and the
            // folder are checked.
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            EXPECT_EQ(locale::write_overlay_language(file, "ru"), locale::OverlayWrite::write_failed);
        }
        EXPECT_EQ(log.count("Failed to save overlay language setting: "), 1u) << log.text();
        EXPECT_TRUE(log.contains(point.words)) << log.text();
        const std::map<std::string, std::string> only_the_old_file = {{"settings.ini", old_bytes}};
        // Compares the whole folder, names and bytes, so a leftover temporary file fails the test
        // just as a changed settings.ini does.
        EXPECT_EQ(quelvar::testing::folder_files(dir.path()), only_the_old_file);
    }
}

// The texts are written before a test makes its HubHarness, whose construction is the program's
// start; stored settings and language variables have to be in place by then too. German has blank
// text only and Russian lacks achievements_loading, which gives the tests a language that is not
// offered and a text that falls back to English.
class AppLocaleHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.write_localization(R"({
            "en": {"update_available": "Update available", "achievements_loading": "Loading..."},
            "ru": {"update_available": "Доступно обновление"},
            "de": {"update_available": "  "},
            "uk": {"update_available": "Доступне оновлення"}
        })");
    }
};

TEST_F(AppLocaleHub, AFirstStartTakesTheDesktopLanguageAndTellsTheOverlay) {
    sandbox.env.set("LANGUAGE", "ru_RU:en_US");
    write_file(sandbox.cfg.MOD_SETTINGS, "FONT_SIZE_TEXT=18\r\nSOUND_ENABLED=0");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.current_locale(), "ru");
    // The chosen code is saved during the start, so the next start finds it and is no first start.
    const ordered_json stored = ordered_json::parse(read_file(sandbox.settings_file()));
    EXPECT_EQ(stored["locale"], "ru");
    EXPECT_EQ(stored, app.settings.app_settings);
    // The start-up has also switched the overlay's session off before the language was written.
    EXPECT_EQ(read_file(sandbox.cfg.MOD_SETTINGS),
              "SESSION_ACTIVE=0\r\nSESSION_KEY=0\r\nSESSION_MODE=idle\r\nLANGUAGE=ru\r\nFONT_SIZE_TEXT=18\r\n"
              "SOUND_ENABLED=0\r\nRACE_STARTED=0");
    // Offered: English always, then the translated ones in the supported order; German's only
    // text is blank.
    std::vector<std::string> codes;
    for (const auto& [code, name] : app.get_available_locales()) codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "ru", "uk"}));
}

// LANG names German, whose only text is blank. English is taken and stored, so the desktop's
// language is not asked again at the next start.
TEST_F(AppLocaleHub, AnUntranslatedDesktopLanguageGivesEnglish) {
    sandbox.env.set("LANG", "de_DE.UTF-8");
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "en");
    EXPECT_EQ(ordered_json::parse(read_file(sandbox.settings_file()))["locale"], "en");
}

// A desktop language whose texts are all blank is passed over for the next one it prefers.
TEST_F(AppLocaleHub, AFirstStartPassesOverAnUntranslatedDesktopLanguage) {
    // Ukrainian wins over Russian because it comes earlier in the desktop's list; in the program's
    // own supported order ru stands before uk.
    sandbox.env.set("LANGUAGE", "de_DE:uk_UA:ru_RU");
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "uk");
    EXPECT_EQ(ordered_json::parse(read_file(sandbox.settings_file()))["locale"], "uk");
}

// "xx" is not blank, so it counts as a stored choice and LANGUAGE=ru is not taken; the code is not
// offered, so English is used.
TEST_F(AppLocaleHub, AStoredCodeWithoutTranslationIsNoFirstStart) {
    sandbox.env.set("LANGUAGE", "ru");
    write_file(sandbox.settings_file(), R"({"locale": "xx"})");
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "en");
    // The desktop's language is not taken (the start stores its weather snapshot, so the record
    // is written in its normal form).
    EXPECT_EQ(ordered_json::parse(read_file(sandbox.settings_file()))["locale"], "en");
    EXPECT_FALSE(fs::exists(sandbox.cfg.MOD_SETTINGS));
}

TEST_F(AppLocaleHub, ABlankStoredLocaleIsAFirstStart) {
    sandbox.env.set("LANG", "uk_UA.UTF-8");
    write_file(sandbox.settings_file(), R"({"locale": "  ", "ui_scale": 1.25})");
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "uk");
    const ordered_json stored = ordered_json::parse(read_file(sandbox.settings_file()));
    EXPECT_EQ(stored["locale"], "uk");
    // Storing the new code must keep the other settings, so the scale from the old record is still
    // there.
    EXPECT_EQ(stored["ui_scale"], 1.25);
}

// The settings file is a link to itself, so it exists but cannot be read; the start logs that
// once, still picks ru and goes on.
TEST_F(AppLocaleHub, AFirstStartLeavesAnUnreadableOverlayFileAlone) {
    sandbox.env.set("LANG", "ru_RU");
    fs::create_symlink("settings.ini", sandbox.cfg.MOD_SETTINGS);
    LogCapture log;
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "ru");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(sandbox.cfg.MOD_SETTINGS)));
    EXPECT_EQ(log.count("Failed to save overlay language setting: "), 1u);
}

TEST_F(AppLocaleHub, SwitchingTheLanguageReTextsTheWindow) {
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    const std::string settings_at_start = read_file(sandbox.settings_file());
    app.update.update_latest_version = "v9.9.9";
    app.update.update_release_url = "https://example.org/release";
    app.refresh_update_status_block();
    ASSERT_TRUE(app.widgets.lbl_app_version_latest);
    EXPECT_EQ(app.widgets.lbl_app_version_latest->text().toStdString(), "Update available");

    app.apply_locale(" ru ");
    EXPECT_EQ(app.current_locale(), "ru");
    EXPECT_EQ(app.widgets.lbl_app_version_latest->text().toStdString(), "Доступно обновление");
    EXPECT_EQ(app.tr("achievements_loading"), "Loading...");

    // The same code again changes nothing; a code that is not offered means English.
    app.widgets.lbl_app_version_latest->setText("untouched");
    // Had the window been given its texts again, "untouched" would be gone.
    app.apply_locale("ru");
    EXPECT_EQ(app.widgets.lbl_app_version_latest->text().toStdString(), "untouched");
    app.apply_locale("pt-BR");
    EXPECT_EQ(app.current_locale(), "en");
    EXPECT_EQ(app.widgets.lbl_app_version_latest->text().toStdString(), "Update available");
    // Switching neither saves nor writes the overlay file.
    EXPECT_EQ(read_file(sandbox.settings_file()), settings_at_start);
    EXPECT_FALSE(fs::exists(sandbox.cfg.MOD_SETTINGS));
}

TEST_F(AppLocaleHub, TheOverlayGetsTheCurrentLanguageOnRequest) {
    write_file(sandbox.settings_file(), R"({"locale": "uk"})");
    HubHarness hub(sandbox.cfg);
    EXPECT_FALSE(fs::exists(sandbox.cfg.MOD_SETTINGS));  // not a first start: not written
    EXPECT_TRUE(hub.app().write_current_locale_to_mod_settings());
    EXPECT_EQ(read_file(sandbox.cfg.MOD_SETTINGS), "LANGUAGE=uk\r\nSOUND_ENABLED=1");
    EXPECT_EQ(hub.app().get_language_display_name("uk"), "Українська");
}

TEST_F(AppLocaleHub, WithoutAnOverlayFolderTheInstallFolderIsLeftAlone) {
    // The configuration's fallback when the game has no overlay: our own install folder.
    sandbox.env.set("LANG", "ru_RU");
    // The install folder exists, so a check that the folder is there would not be enough to keep
    // settings.ini out of it.
    sandbox.cfg.MOD_DIR = sandbox.cfg.APP_INSTALL_DIR;
    sandbox.cfg.MOD_SETTINGS = sandbox.cfg.MOD_DIR / "settings.ini";
    LogCapture log;
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().current_locale(), "ru");
    EXPECT_FALSE(fs::exists(sandbox.cfg.MOD_SETTINGS));
    EXPECT_EQ(log.count("Failed to save overlay language setting: no overlay app folder"), 1u) << log.text();
    EXPECT_FALSE(hub.app().write_current_locale_to_mod_settings());

    // Once the overlay app lives there, it is its folder.
    write_file(sandbox.cfg.MOD_DIR / "Quelvar.lua", "-- overlay");
    // The folder is looked at anew on each request: the same running hub that just refused now
    // writes, since Quelvar.lua is there.
    EXPECT_TRUE(hub.app().write_current_locale_to_mod_settings());
    EXPECT_EQ(read_file(sandbox.cfg.MOD_SETTINGS), "LANGUAGE=ru\r\nSOUND_ENABLED=1");
}

// A start builds only the texts of its language and the fallback: every text the window asks
// for, in the language of the start and in each one switched to, and the languages the settings
// list, are still those of the whole file.
class LocaleFault : public AppLocaleHub {};

TEST_F(LocaleFault, EveryLanguageReadsAsTheWholeFileSays) {
    // "ru" stands here twice. The parser keeps the later object for a repeated key, so the start
    // must do the same and not answer "Old". tr has no update_available, so that text has to come
    // from English.
    const std::string document = R"({
        "en": {"update_available": "Update available", "achievements_loading": "Loading...", "only_en": "E"},
        "ru": {"update_available": "Old"},
        "de": {"update_available": "  "},
        "uk": {"update_available": "Доступне оновлення", "only_uk": "У"},
        "ru": {"update_available": "Доступно обновление"},
        "tr": {"achievements_loading": "Yükleniyor"}
    })";
    sandbox.write_localization(document);
    write_file(sandbox.settings_file(), R"({"locale": "uk"})");
    // The whole document, parsed at once, is the measure for the texts and for the list of
    // languages.
    const ordered_json whole = ordered_json::parse(document);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    const auto reads_as_whole = [&](const char* code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(app.current_locale(), code);
        // only_uk is the check for leftovers: after a switch from uk to ru the Ukrainian text must
        // be gone and the key itself come back.
        for (const char* key : {"update_available", "achievements_loading", "only_en", "only_uk", "missing"}) {
            EXPECT_EQ(app.tr(key), locale::translate(whole, code, key)) << key;
        }
    };
    reads_as_whole("uk");
    // Ends with uk again, so the language of the start has to be readable after others have taken
    // its place.
    for (const char* code : {"ru", "tr", "en", "uk"}) {
        app.apply_locale(code);
        reads_as_whole(code);
    }
    app.apply_locale("de");  // blank texts only: not offered
    reads_as_whole("en");
    EXPECT_EQ(app.get_available_locales(), quelvar::config::get_available_locales(whole));
    app.apply_locale("tr");
    reads_as_whole("tr");
}

}  // namespace
