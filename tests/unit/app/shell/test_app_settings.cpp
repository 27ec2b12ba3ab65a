// The application settings file: how any stored value is normalised, what the file looks like
// byte for byte, and how unreadable files are dealt with.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/shell/app_settings.h"
#include "app/shell/locale.h"
#include "core/atomic_file_seam.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/write_failures.h"

namespace {

namespace fs = std::filesystem;
namespace settings = quelvar::app::settings;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// The settings of the normaliser shared by these tests: three offered locales and, unless a case
// says otherwise, the custom list allowed. The fallback filter and the active weather mode keep
// their defaults; the one test that needs them sets them on its copy.
settings::NormalizeInputs inputs(bool custom_enabled = true) {
    settings::NormalizeInputs in;
    in.custom_whitelist_enabled = custom_enabled;
    in.normalize_locale = [](const ordered_json& value) {
        return quelvar::app::locale::normalize_locale_code(value, {"en", "ru", "de"});
    };
    return in;
}

// Checks the order of the keys first and the values after that. The order matters because the file
// is written in it.
TEST(AppSettingsNormalize, AnEmptyRecordGetsEveryDefaultInTheFileOrder) {
    const ordered_json out = settings::normalize_app_settings(ordered_json::object(), inputs());
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"locale", "whitelist_mode", "custom_whitelist_created_once",
                                              "custom_track_limits", "custom_ai_courtesy",
                                              "isolate_conflicting_ai_mods", "sound_volume", "all_sounds_enabled",
                                              "spin_sounds_enabled", "slot_animation_durations"}));
    EXPECT_EQ(out, ordered_json::parse(R"({"locale": "en", "whitelist_mode": "default",
        "custom_whitelist_created_once": false, "custom_track_limits": true, "custom_ai_courtesy": true,
        "isolate_conflicting_ai_mods": true, "sound_volume": 100, "all_sounds_enabled": true,
        "spin_sounds_enabled": true,
        "slot_animation_durations": {"Time": 750, "Weather": 1050, "Track": 1350, "Car": 1500}})"));
}

// Volume and the sound switch are tied together: when either says silent, both end up so.
// Switching sounds off without a volume gives volume 0, and volume 0 turns the switch off. Numbers
// are cut to whole ones and held within 0 to 100, so 55.9 becomes 55 and 250 becomes 100. Text
// counts only if it is a whole number after trimming: " 35 " is 35, while "12.5" and "loud" fall
// back to 100, or to 0 when sounds are off.
TEST(AppSettingsNormalize, StoredValuesTable) {
    struct Case {
        const char* what;
        const char* stored;    // a JSON object
        const char* expected;  // the keys to compare, as a JSON object
        // False only in the case where a stored "custom" mode has to give way to "default" because
        // the custom list is not available.
        bool custom_enabled = true;
    };
    // Switches follow the truth of the stored value, not its words: the text "false" is not empty
    // and so counts as true, while 0, null and empty text count as false. Slot durations must be
    // above zero after conversion, or the slot's default is used; unknown slots such as "Extra"
    // are dropped and the result has a fixed order. The filter record is filled up mode by mode
    // once its key is present, even if the stored value is no record at all.
    const std::vector<Case> cases = {
        {"sounds off without a volume", R"({"all_sounds_enabled": false})",
         R"({"sound_volume": 0, "all_sounds_enabled": false})"},
        {"volume 0 switches sounds off", R"({"all_sounds_enabled": true, "sound_volume": 0})",
         R"({"sound_volume": 0, "all_sounds_enabled": false})"},
        {"volume as text", R"({"sound_volume": "70"})", R"({"sound_volume": 70, "all_sounds_enabled": true})"},
        {"volume as padded text", R"({"sound_volume": " 35 "})", R"({"sound_volume": 35})"},
        {"volume above 100", R"({"sound_volume": 250})", R"({"sound_volume": 100})"},
        {"negative volume", R"({"sound_volume": -5})", R"({"sound_volume": 0, "all_sounds_enabled": false})"},
        {"real volume truncates", R"({"sound_volume": 55.9})", R"({"sound_volume": 55})"},
        {"letters", R"({"sound_volume": "loud"})", R"({"sound_volume": 100, "all_sounds_enabled": true})"},
        {"null volume", R"({"sound_volume": null})", R"({"sound_volume": 100})"},
        {"letters while muted", R"({"sound_volume": "loud", "all_sounds_enabled": false})",
         R"({"sound_volume": 0, "all_sounds_enabled": false})"},
        {"text 12.5 is no whole number", R"({"sound_volume": "12.5"})", R"({"sound_volume": 100})"},
        {"true volume is 1", R"({"sound_volume": true})", R"({"sound_volume": 1, "all_sounds_enabled": true})"},
        {"mode with blanks and capitals", R"({"whitelist_mode": "  Custom "})", R"({"whitelist_mode": "custom"})"},
        {"plus mode", R"({"whitelist_mode": "default_plus"})", R"({"whitelist_mode": "default_plus"})"},
        {"no such mode", R"({"whitelist_mode": "everything"})", R"({"whitelist_mode": "default"})"},
        {"a number is no mode", R"({"whitelist_mode": 3})", R"({"whitelist_mode": "default"})"},
        {"custom list switched off", R"({"whitelist_mode": "custom"})", R"({"whitelist_mode": "default"})", false},
        {"text false is true", R"({"custom_track_limits": "false"})", R"({"custom_track_limits": true})"},
        {"zero is false", R"({"custom_ai_courtesy": 0})", R"({"custom_ai_courtesy": false})"},
        {"null is false", R"({"isolate_conflicting_ai_mods": null})", R"({"isolate_conflicting_ai_mods": false})"},
        {"created once from a list", R"({"custom_whitelist_created_once": [1]})",
         R"({"custom_whitelist_created_once": true})"},
        {"spin sounds empty text", R"({"spin_sounds_enabled": ""})", R"({"spin_sounds_enabled": false})"},
        {"offered locale with blanks", R"({"locale": " ru "})", R"({"locale": "ru"})"},
        {"locale in capitals", R"({"locale": "RU"})", R"({"locale": "en"})"},
        {"regional tag", R"({"locale": "pt-BR"})", R"({"locale": "en"})"},
        {"locale null", R"({"locale": null})", R"({"locale": "en"})"},
        {"slot durations", R"({"slot_animation_durations": {"Time": "900", "Car": 0, "Extra": 5}})",
         R"({"slot_animation_durations": {"Time": 900, "Weather": 1050, "Track": 1350, "Car": 1500}})"},
        {"slot durations reordered and negative",
         R"({"slot_animation_durations": {"Car": 2000, "Track": -1, "Time": 12.7}})",
         R"({"slot_animation_durations": {"Time": 12, "Weather": 1050, "Track": 1350, "Car": 2000}})"},
        {"slot durations as a list", R"({"slot_animation_durations": [1, 2]})",
         R"({"slot_animation_durations": {"Time": 750, "Weather": 1050, "Track": 1350, "Car": 1500}})"},
        {"filters present but broken", R"({"weather_mode_ppfilters": 7})",
         R"({"weather_mode_ppfilters": {"default": "default", "pure": "pure", "pure_lcs": "pure"}})"},
        {"filters kept and trimmed", R"({"weather_mode_ppfilters": {"pure": " Natural Mod ", "pure_lcs": ""}})",
         R"({"weather_mode_ppfilters": {"default": "default", "pure": "Natural Mod", "pure_lcs": "pure"}})"},
    };
    for (const auto& c : cases) {
        const ordered_json out =
            settings::normalize_app_settings(ordered_json::parse(c.stored), inputs(c.custom_enabled));
        const ordered_json expected = ordered_json::parse(c.expected);
        // Only the keys a case names are compared, so a case need not repeat the other defaults.
        for (const auto& [key, value] : expected.items()) {
            // A missing key reads as null here instead of throwing, so it shows up as an ordinary
            // mismatch and the remaining cases still run.
            EXPECT_EQ(out.value(key, ordered_json()), value) << c.what << ": " << key;
        }
    }
}

// Keys the record already has, known or not, keep their places, and missing defaults are added
// behind them. The obsolete key stood second, so its removal moves "locale" up to that place.
TEST(AppSettingsNormalize, OtherKeysStayInTheirPlaceAndTheObsoleteOneGoes) {
    const ordered_json raw = ordered_json::parse(
        R"({"ui_scale": 1.25, "use_default_ppfilter_for_default_weather": true, "locale": "de",
            "weather_mode_snapshot": {"pending_restore": true}, "my_key": [1, {"a": null}]})");
    const ordered_json out = settings::normalize_app_settings(raw, inputs());
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    // The slice below reads four keys, so a shorter result has to stop the test here.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"ui_scale", "locale", "weather_mode_snapshot", "my_key"}));
    EXPECT_FALSE(out.contains("use_default_ppfilter_for_default_weather"));
    // Without a stored filter record or a fallback filter, none is made up; a weather snapshot
    // alone does not bring one about.
    EXPECT_FALSE(out.contains("weather_mode_ppfilters"));
    EXPECT_EQ(out["my_key"], raw["my_key"]);
    EXPECT_EQ(out["ui_scale"], 1.25);
    // The argument is left as it was.
    EXPECT_TRUE(raw.contains("use_default_ppfilter_for_default_weather"));
}

// Valid JSON that is not an object is treated like an empty record instead of raising an error.
TEST(AppSettingsNormalize, NotARecordGivesTheDefaults) {
    for (const char* raw : {"null", "[1,2]", "\"text\"", "42"}) {
        EXPECT_EQ(settings::normalize_app_settings(ordered_json::parse(raw), inputs()),
                  settings::normalize_app_settings(ordered_json::object(), inputs()))
            << raw;
    }
}

// A fallback filter creates the filter record even though nothing was stored. It is trimmed and
// given to the active mode "pure" alone; "pure_lcs" keeps its own default and does not follow the
// new value of "pure".
TEST(AppSettingsNormalize, AFallbackFilterFillsOnlyTheActiveMode) {
    settings::NormalizeInputs in = inputs();
    in.fallback_ppfilter = " Vivid ";
    in.active_weather_mode = "pure";
    const ordered_json out = settings::normalize_app_settings(ordered_json::object(), in);
    EXPECT_EQ(out["weather_mode_ppfilters"],
              ordered_json::parse(R"({"default": "default", "pure": "Vivid", "pure_lcs": "pure"})"));
}

// A known slot uses the stored duration or its default, anything else the long one. Names are
// compared exactly, so "car" is as unknown as "Sun".
TEST(AppSettingsSlots, UnknownSlotsTakeTheLongDuration) {
    const ordered_json normalized = settings::normalize_app_settings(
        ordered_json::parse(R"({"slot_animation_durations": {"Weather": 2000}})"), inputs());
    EXPECT_EQ(settings::slot_animation_duration(normalized, "Weather"), 2000);
    EXPECT_EQ(settings::slot_animation_duration(normalized, "Car"), 1500);
    EXPECT_EQ(settings::slot_animation_duration(normalized, "Sun"), 2250);
    EXPECT_EQ(settings::slot_animation_duration(normalized, "car"), 2250);
}

// Pins the format: two spaces of indentation, letters outside ASCII written as they are and no
// line break at the end. The three stored keys come first in their own order, with "40" turned
// into a number in its place, and the defaults follow.
TEST(AppSettingsFile, TheWrittenBytesKeepOrderIndentAndLetters) {
    const ordered_json raw = ordered_json::parse(
        R"({"assetto_corsa_cfg_dir": "/home/игрок/Документы/Assetto Corsa/cfg", "locale": "ru", "sound_volume": "40"})");
    // The text is optional; value() throws if there is none, which fails the test at this point.
    const std::string bytes =
        settings::serialize_app_settings(settings::normalize_app_settings(raw, inputs())).text.value();
    const std::string expected =
        "{\n"
        "  \"assetto_corsa_cfg_dir\": \"/home/игрок/Документы/Assetto Corsa/cfg\",\n"
        "  \"locale\": \"ru\",\n"
        "  \"sound_volume\": 40,\n"
        "  \"whitelist_mode\": \"default\",\n"
        "  \"custom_whitelist_created_once\": false,\n"
        "  \"custom_track_limits\": true,\n"
        "  \"custom_ai_courtesy\": true,\n"
        "  \"isolate_conflicting_ai_mods\": true,\n"
        "  \"all_sounds_enabled\": true,\n"
        "  \"spin_sounds_enabled\": true,\n"
        "  \"slot_animation_durations\": {\n"
        "    \"Time\": 750,\n"
        "    \"Weather\": 1050,\n"
        "    \"Track\": 1350,\n"
        "    \"Car\": 1500\n"
        "  }\n"
        "}";
    EXPECT_EQ(bytes, expected);
}

// Replacing the file whole means that a reader finds either the old content or the new one, never
// a half-written mix.
TEST(AppSettingsFile, WritingReplacesTheFileWholeInsteadOfRewritingIt) {
    TempDir dir;
    const fs::path file = dir / "app_settings.json";
    write_file(file, R"({"locale": "en"})");
    // A second name for the old file: an in-place rewrite would change what it shows.
    const fs::path old_name = dir / "old_settings.json";
    // A hard link works only within one file system, which holds here as both names are in the
    // same folder.
    ASSERT_EQ(::link(file.c_str(), old_name.c_str()), 0);
    const ordered_json next = settings::normalize_app_settings(ordered_json::parse(R"({"locale": "ru"})"), inputs());
    ASSERT_TRUE(settings::write_app_settings(file, next));
    // The old name still shows the old bytes, so the new content went into another file that then
    // took over the name.
    EXPECT_EQ(read_file(old_name), R"({"locale": "en"})");
    EXPECT_EQ(read_file(file), settings::serialize_app_settings(next).text.value());
    // The temporary file must not be left behind after a successful write.
    EXPECT_FALSE(fs::exists(dir / "app_settings.json.tmp"));
}

// Whether a save can be skipped is decided by the exact bytes on disk, not by the record they
// stand for. Every case ends with the same content; they differ in whether the file was touched to
// get there.
TEST(SettingsFault, ARecordSavedUnchangedLeavesItsFileAsItIs) {
    const ordered_json record = settings::normalize_app_settings(ordered_json::parse(R"({"locale": "ru"})"), inputs());
    const std::string bytes = settings::serialize_app_settings(record).text.value();
    struct Case {
        std::string name;
        std::string on_disk;
        // True when the save is expected to leave the very same file in place.
        bool kept;
    };
    // The second case holds an equal record, but dump() without an indent writes it on one line,
    // so it is written anew. The last two are one byte longer and one byte shorter than the right
    // text, so a comparison of only a common beginning would show up.
    const std::vector<Case> cases = {
        {"the same bytes", bytes, true},
        {"the same record spaced otherwise", ordered_json(record).dump(), false},
        {"the same bytes and more", bytes + "\n", false},
        {"the bytes cut short", bytes.substr(0, bytes.size() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "app_settings.json";
        write_file(file, c.on_disk);
        // A second name for the file as it was: it stays the file only when nothing was written.
        const fs::path old_name = dir / "old_settings.json";
        ASSERT_EQ(::link(file.c_str(), old_name.c_str()), 0);
        ASSERT_TRUE(settings::write_app_settings(file, record));
        // True only while both names lead to one file. A replaced file breaks that link even if
        // its bytes were equal.
        EXPECT_EQ(fs::equivalent(file, old_name), c.kept);
        EXPECT_EQ(read_file(file), bytes);
        EXPECT_FALSE(fs::exists(dir / "app_settings.json.tmp"));
    }
}

// Sets apart three outcomes. A missing file, or valid JSON of another kind than an object, gives
// an empty record without a word. Content that cannot be read as JSON is logged once and the file
// is moved aside. An object is returned as stored, with no defaults filled in, since normalising
// is a separate step.
TEST(AppSettingsFile, LoadingTable) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // nothing: no file
        const char* expected;
        // Whether exactly one failure line is expected; otherwise there must be none.
        bool logged;
        // Whether the file is expected under the name with ".invalid" added.
        bool moved_aside;
    };
    // An empty file counts as broken, unlike a missing one. In the case that is not UTF-8 the byte
    // C3 announces a second byte that 28 cannot be. The deeply nested case is well-formed JSON, so
    // it is its depth that must be refused, and without exhausting the stack.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "{}", false, false},
        {"an object", R"({"locale": "de", "x": 1})", R"({"locale": "de", "x": 1})", false, false},
        {"with a byte-order mark", "\xEF\xBB\xBF{\"locale\": \"ru\"}", R"({"locale": "ru"})", false, false},
        {"a list", "[1, 2]", "{}", false, false},
        {"a number", "3", "{}", false, false},
        {"empty", "", "{}", true, true},
        {"broken", R"({"locale": )", "{}", true, true},
        {"not UTF-8", "{\"locale\": \"\xC3\x28\"}", "{}", true, true},
        {"nested a hundred thousand deep",
         R"({"locale": "de", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}", "{}", true, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "app_settings.json";
        if (c.bytes) write_file(file, *c.bytes);
        // Created after the file is written and before the load, so it holds only what this load
        // reports.
        LogCapture log;
        EXPECT_EQ(settings::load_app_settings(file), ordered_json::parse(c.expected)) << c.what;
        EXPECT_EQ(log.count("Failed to load app settings: "), c.logged ? 1u : 0u) << c.what << "\n" << log.text();
        EXPECT_EQ(fs::exists(dir / "app_settings.json.invalid"), c.moved_aside) << c.what;
        if (c.moved_aside) {
            // The bytes are moved unchanged, so the player can still get the old settings back by
            // hand.
            EXPECT_EQ(read_file(dir / "app_settings.json.invalid"), *c.bytes) << c.what;
        }
    }
}

// Something that is no file at all is logged like broken content, but it is neither renamed nor
// removed.
TEST(AppSettingsFile, AFolderInPlaceOfTheFileIsReportedAndLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "app_settings.json";
    fs::create_directories(file);
    LogCapture log;
    EXPECT_EQ(settings::load_app_settings(file), ordered_json::object());
    EXPECT_EQ(log.count("Failed to load app settings: "), 1u);
    EXPECT_TRUE(fs::is_directory(file));
}

// A settings file of 200 MB took minutes and gigabytes to parse: it is unreadable now, logged
// once and left where it is for the player to look at.
TEST(AppSettingsFile, AHugeFileIsUnreadableAndLeftWhereItIs) {
    TempDir dir;
    const fs::path file = dir / "app_settings.json";
    {
        // The inner scope closes the stream, so the size taken below is that of the complete file.
        std::ofstream out(file, std::ios::binary);
        out << "{\"locale\": \"de\", \"padding\": \"";
        const std::string chunk(1024 * 1024, 'x');
        // Two hundred pieces of one MiB inside a single string. The file is well-formed JSON, so
        // nothing but its size can be the reason for refusing it.
        for (int i = 0; i < 200; ++i) out << chunk;
        out << "\"}";
    }
    const auto size = fs::file_size(file);
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(settings::load_app_settings(file), ordered_json::object());
    // A generous limit: checking the size takes next to no time, while reading and parsing the
    // whole file is what this would catch.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(log.count("Failed to load app settings: "), 1u) << log.text();
    EXPECT_TRUE(log.contains("file too large")) << log.text();
    EXPECT_EQ(fs::file_size(file), size);
    // Unlike broken content, a file that is too large keeps its name.
    EXPECT_FALSE(fs::exists(dir / "app_settings.json.invalid"));
}

// Every test of the application object runs with a home of its own.
TEST(AppSandboxHome, TheProcessHomeIsTheSandboxes) {
    const char* before = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the sandbox has
    // changed the variable.
    const std::string outer = before ? before : "";
    {
        // The sandbox lives only in this inner scope, so its destructor has put the old home back
        // before the check below.
        AppSandbox sandbox;
        ASSERT_NE(std::getenv("HOME"), nullptr);
        EXPECT_EQ(fs::path(std::getenv("HOME")), sandbox.box.home);
        // A documents folder set in the tester's own environment would otherwise lead the code out
        // of the sandbox.
        EXPECT_EQ(std::getenv("XDG_DOCUMENTS_DIR"), nullptr);
    }
    const char* after = std::getenv("HOME");
    // An unset variable and an empty one are treated as equal here.
    EXPECT_EQ(after ? std::string(after) : std::string(), outer);
}

class AppSettingsHub : public HubTest {};

// Follows a save through the hub: the record is normalised, written, and then becomes the one in
// use. What the hub holds must equal what the file holds, not what was passed in.
TEST_F(AppSettingsHub, SavingNormalisesWritesAndMakesTheRecordCurrent) {
    // Written before the hub is built, since the hub reads its settings when it starts.
    write_file(sandbox.settings_file(), R"({"locale": "en", "ui_scale": 1.6, "my_key": "ü"})");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    ordered_json changed = app.load_app_settings();
    // Text on purpose: the file and the hub must both end up with the number 30.
    changed["sound_volume"] = "30";
    changed["use_default_ppfilter_for_default_weather"] = false;
    ASSERT_TRUE(app.save_app_settings(changed));
    const ordered_json stored = ordered_json::parse(read_file(sandbox.settings_file()));
    EXPECT_EQ(stored["sound_volume"], 30);
    EXPECT_EQ(stored["ui_scale"], 1.6);
    EXPECT_EQ(stored["my_key"], "ü");
    EXPECT_FALSE(stored.contains("use_default_ppfilter_for_default_weather"));
    EXPECT_EQ(app.settings.app_settings, stored);
    EXPECT_EQ(app.get_slot_animation_duration("Track"), 1350);
    EXPECT_EQ(app.get_slot_animation_duration("Nope"), 2250);

    // A value that is not a record saves the full default set.
    ASSERT_TRUE(app.save_app_settings(ordered_json::array()));
    EXPECT_EQ(ordered_json::parse(read_file(sandbox.settings_file())),
              app.normalize_app_settings(ordered_json::object()));
}

TEST_F(AppSettingsHub, AFailedSaveIsLoggedAndKeepsTheRecordInForce) {
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    // Taken after the start and before the save, so it is the record that has to survive the
    // failure.
    const ordered_json before = app.settings.app_settings;
    fs::remove(sandbox.settings_file());
    // The folder has an entry of its own, so the finished file cannot take over its name and the
    // save has to fail.
    fs::create_directories(sandbox.settings_file() / "blocker");  // a folder where the file goes
    LogCapture log;
    EXPECT_FALSE(app.save_app_settings(ordered_json::parse(R"({"sound_volume": 10})")));
    EXPECT_EQ(log.count("Failed to save app settings: "), 1u) << log.text();
    EXPECT_EQ(app.settings.app_settings, before);
}

// Makes a save fail at each step of the write in turn, once through the writer and once through
// the hub. Each failure must leave the file, the record in memory and the folder as they were,
// which also means that every round begins from the same state.
TEST_F(AppSettingsHub, ASaveFailingAtAnyPointKeepsTheFileAndTheRecordInForce) {
    write_file(sandbox.settings_file(), "{\n  \"locale\": \"en\",\n  \"ui_scale\": 1.25\n}");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    // Read after the hub has started, because the start may itself write to the settings file.
    const std::string old_bytes = read_file(sandbox.settings_file());
    const ordered_json in_force = app.settings.app_settings;
    const ordered_json changed = ordered_json::parse(R"({"locale": "en", "sound_volume": 10})");

    struct Saver {
        std::string name;
        std::function<std::string()> save;  // the words of the failure; empty when saved
    };
    // The two ways report differently: the writer returns its error text, while the hub returns
    // only success or failure and puts the words in the log. Both are brought to one string so
    // that the loop can check them alike.
    const std::vector<Saver> savers = {
        {"settings writer",
         [&] {
             return settings::write_app_settings(sandbox.settings_file(), app.normalize_app_settings(changed)).error;
         }},
        {"hub",
         [&] {
             LogCapture log;
             // An unexpected success gives an empty text, in which the words of the failure point
             // cannot be found, so the check in the loop fails.
             if (app.save_app_settings(changed)) return std::string();
             EXPECT_EQ(log.count("Failed to save app settings: "), 1u) << log.text();
             return log.text();
         }},
    };
    for (const Saver& saver : savers) {
        for (const auto& point : quelvar::testing::write_failure_points(sandbox.settings_file())) {
            SCOPED_TRACE(saver.name + ", failing at: " + point.where);
            std::string error;
            {
                // The planned failure is in force only within this scope, so the reads that follow
                // work normally.
                quelvar::files::testing::ScopedWriteFailure failing(point.plan);
                error = saver.save();
            }
            EXPECT_NE(error.find(point.words), std::string::npos) << "error: '" << error << "'";
            EXPECT_EQ(read_file(sandbox.settings_file()), old_bytes);
            EXPECT_FALSE(fs::exists(sandbox.settings_file().string() + ".tmp"));
            EXPECT_EQ(app.settings.app_settings, in_force);
        }
    }
}

// The mark in front of the opening brace must not make the file look broken. The volume is the
// telling value: 20 can only come from the file, whereas "en" is also the default locale.
TEST_F(AppSettingsHub, TheStartReadsASettingsFileWithAByteOrderMark) {
    write_file(sandbox.settings_file(), "\xEF\xBB\xBF{\"locale\": \"en\", \"sound_volume\": 20}");
    HubHarness hub(sandbox.cfg);
    EXPECT_EQ(hub.app().settings.app_settings["sound_volume"], 20);
    // Not a first start: what the file held is kept when the start stores its weather snapshot.
    const ordered_json stored = ordered_json::parse(read_file(sandbox.settings_file()));
    EXPECT_EQ(stored["locale"], "en");
    EXPECT_EQ(stored["sound_volume"], 20);
}

}  // namespace
