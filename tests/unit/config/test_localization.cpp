// Which languages the settings page offers, and how the shipped text documents are read:
// a broken or missing file must leave the program running with an empty table.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "config/localization.h"
#include "core/build_paths.h"
#include "fixtures/config_fixture.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::config::Config;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::write_file;

std::vector<std::string> codes_of(const std::vector<std::pair<std::string, std::string>>& locales) {
    std::vector<std::string> codes;
    for (const auto& [code, name] : locales) codes.push_back(code);
    return codes;
}

TEST(LocalizationLocales, OffersLocalesWithSomeText) {
    struct Case {
        const char* name;
        const char* document;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"empty object", R"({})", {"en"}},
        {"supported order, not document order",
         R"({"uk": {"a": "Привіт"}, "de": {"a": "Hallo"}, "en": {"a": "Hi"}})",
         {"en", "de", "uk"}},
        {"all texts blank or empty", R"({"de": {"a": "", "b": "   ", "c": "\t\n"}, "fr": {}})", {"en"}},
        {"one non-empty text is enough", R"({"de": {"a": "", "b": " ", "c": "Hallo"}})", {"en", "de"}},
        {"a number counts as text", R"({"pl": {"a": "", "b": 0}})", {"en", "pl"}},
        {"document is a list", R"([{"de": {"a": "Hallo"}}])", {"en"}},
        {"locale entries are texts", R"({"de": "Hallo", "fr": ["Bonjour"]})", {"en"}},
        {"unsupported codes ignored", R"({"xx": {"a": "text"}, "ja": {"a": "x"}})", {"en"}},
        {"en offered though absent", R"({"ru": {"a": "Привет"}, "cs": {"a": "Ahoj"}})", {"en", "cs", "ru"}},
        {"en offered though blank", R"({"en": {"a": ""}, "tr": {"a": "Merhaba"}})", {"en", "tr"}},
        {"document is a text", R"("de")", {"en"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = ordered_json::parse(c.document);
        EXPECT_EQ(codes_of(quelvar::config::get_available_locales(document)), c.expected);
    }
}

TEST(LocalizationLocales, NativeNamesAccompanyCodes) {
    const auto document = ordered_json::parse(R"({"uk": {"a": "x"}, "de": {"a": "x"}, "en": {"a": "x"}})");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"en", "English"}, {"de", "Deutsch"}, {"uk", "Українська"}};
    EXPECT_EQ(quelvar::config::get_available_locales(document), expected);
}

// Both shipped text documents follow the same lookup and the same failure rules.
struct Loader {
    const char* file;
    std::function<ordered_json(const Config&)> load;
};
const std::vector<Loader> kLoaders = {
    {"localization.json", [](const Config& c) { return c.load_localization_data(); }},
    {"gacha_comments.json", [](const Config& c) { return c.load_gacha_comments_data(); }},
};

TEST(LocalizationLoading, ReadsShippedDocumentOrGivesEmptyObject) {
    const std::string ordered = R"({"zz": {"k": "v"}, "aa": {"k": "w"}, "mm": 1})";
    struct Case {
        const char* name;
        std::optional<std::string> in_assets;
        std::optional<std::string> in_install;
        std::string expected;  // the result, dumped compactly
    };
    const std::vector<Case> cases = {
        {"no file anywhere", std::nullopt, std::nullopt, "{}"},
        {"starts with a BOM", "\xEF\xBB\xBF" + ordered, std::nullopt, "{}"},
        {"legacy copy starts with a BOM", std::nullopt, "\xEF\xBB\xBF" + ordered, "{}"},
        {"invalid JSON", std::string(R"({"zz": {"k": )"), std::nullopt, "{}"},
        {"empty file", std::string(), std::nullopt, "{}"},
        {"valid in assets, key order kept", ordered, std::nullopt, R"({"zz":{"k":"v"},"aa":{"k":"w"},"mm":1})"},
        {"only in install folder", std::nullopt, ordered, R"({"zz":{"k":"v"},"aa":{"k":"w"},"mm":1})"},
        {"assets copy wins over install copy", std::string(R"({"from": "assets"})"),
         std::string(R"({"from": "install"})"), R"({"from":"assets"})"},
    };
    for (const auto& loader : kLoaders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(loader.file) + ": " + c.name);
            ConfigSandbox sandbox;
            if (c.in_assets) write_file(sandbox.install / "assets" / loader.file, *c.in_assets);
            if (c.in_install) write_file(sandbox.install / loader.file, *c.in_install);
            const Config cfg = sandbox.build();

            const ordered_json data = loader.load(cfg);

            EXPECT_EQ(data.dump(), c.expected);
        }
    }
}

// The two documents are separate files: one must never be read in place of the other.
TEST(LocalizationLoading, EachLoaderReadsItsOwnFile) {
    ConfigSandbox sandbox;
    write_file(sandbox.install / "assets" / "localization.json", R"({"en": {"hello": "Hello"}})");
    const Config cfg = sandbox.build();
    EXPECT_EQ(cfg.load_localization_data().dump(), R"({"en":{"hello":"Hello"}})");
    EXPECT_EQ(cfg.load_gacha_comments_data().dump(), "{}");
}

// The file read for the languages in use answers as the whole parse of it does: the same
// tables under the names asked for, the same offered languages, and for a broken file (even
// broken deep inside a language no one asked for) no texts at all.
TEST(LocalizationFault, ALanguageReadAloneIsTheWholeParsesLanguage) {
    const std::string shipped = quelvar::testing::read_file(
        fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json");
    const std::size_t late = shipped.rfind("\"uk\"");
    ASSERT_NE(late, std::string::npos);
    struct Case {
        const char* name;
        std::optional<std::string> document;  // nothing: no file
    };
    const std::vector<Case> cases = {
        {"the shipped file", shipped},
        {"the shipped file cut short in its last language", shipped.substr(0, late + 200)},
        {"a bad byte in the last language's texts", shipped.substr(0, late + 20) + "\x01" + shipped.substr(late + 20)},
        {"no file", std::nullopt},
        {"an empty file", std::string()},
        {"a byte-order mark", "\xEF\xBB\xBF" + std::string(R"({"en":{"a":"Hi"}})")},
        {"a number too large to hold, far from the texts read",
         R"({"en":{"a":"Hi"},"de":{"a":"Hallo"},"x":1e400})"},
        {"a language given twice: its first place, its last texts",
         R"({"de":{"a":"Hallo"},"en":{"a":"Hi"},"ru":{"a":"Привет"},"de":{"a":" "}})"},
        {"a name with an escape", R"({"d\u0065":{"a":"Hallo"},"en":{"a":"Hi"}})"},
        {"neither the language nor the fallback", R"({"fr":{"a":"Salut"},"pl":{"a":"Cześć"}})"},
        {"a list", R"([{"en":{"a":"Hi"}}])"},
        {"texts that are no texts", R"({"en":{"a":null},"de":"Hallo","uk":{"a":""},"tr":{"a":2}})"},
    };
    const std::vector<std::vector<std::string_view>> asked = {{"de", "en"}, {"en", "en"}, {"ru", "en"}, {"xx", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        if (c.document) write_file(sandbox.install / "assets" / "localization.json", *c.document);
        const Config cfg = sandbox.build();
        const ordered_json whole = cfg.load_localization_data();

        for (const auto& codes : asked) {
            ordered_json expected = ordered_json::object();
            for (const auto& [code, texts] : whole.items()) {
                if (std::find(codes.begin(), codes.end(), code) != codes.end()) expected[code] = texts;
            }
            if (!whole.is_object() || expected.empty()) expected = whole;
            const auto file = quelvar::config::LocalizationFile::read(cfg.get_localization_path());
            EXPECT_EQ(file.languages(codes).dump(), expected.dump()) << codes.front();
        }
        const auto file = quelvar::config::LocalizationFile::read(cfg.get_localization_path());
        std::vector<std::string> offered;
        for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) {
            if (file.offers(code)) offered.emplace_back(code);
        }
        EXPECT_FALSE(file.offers("xx"));
        EXPECT_EQ(offered, codes_of(quelvar::config::get_available_locales(whole)));
        // Asked again (the settings ask on every read), each language has the same answer.
        for (const auto& [code, name] : quelvar::config::SUPPORTED_LOCALES) {
            EXPECT_EQ(file.offers(code), std::find(offered.begin(), offered.end(), code) != offered.end()) << code;
        }
        EXPECT_EQ(file.whole().dump(), whole.dump());
        EXPECT_EQ(file.languages(asked.front()).dump(), quelvar::config::LocalizationFile::read(cfg.get_localization_path())
                                                             .languages(asked.front())
                                                             .dump())
            << "the same after the whole document was built";
    }
}

// The start reads its texts ahead, on a thread of their own: what the step that takes that
// reading finds and logs must be what reading the file there would have, and a reading begun
// for another file must not stand in for this one.
TEST(LocalizationFault, AReadingMadeAheadIsTheReadingMadeInPlace) {
    struct Case {
        const char* name;
        std::optional<std::string> document;  // nothing: no file
        bool ahead_for_another_file;
    };
    const std::vector<Case> cases = {
        {"texts", R"({"de":{"a":"Hallo"},"en":{"a":"Hi"}})", false},
        {"no file", std::nullopt, false},
        {"a byte-order mark", "\xEF\xBB\xBF" + std::string(R"({"en":{"a":"Hi"}})"), false},
        {"not JSON", "{\"en\":", false},
        {"begun for another file", R"({"en":{"a":"Hi"}})", true},
        {"the fallback given twice", R"({"en":{"a":"Hi"},"de":{"a":"Hallo"},"en":{"b":"Bye"}})", false},
        {"the fallback's name escaped", R"({"de":{"a":"Hallo"},"\u0065n":{"a":"Hi"}})", false},
        {"no fallback", R"({"de":{"a":"Hallo"}})", false},
    };
    const std::vector<std::string_view> asked = {"de", "en"};
    // What an English start asks for, and again on a later switch back.
    const std::vector<std::string_view> english = {"en", "en"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        const fs::path path = sandbox.install / "assets" / "localization.json";
        if (c.document) write_file(path, *c.document);
        const auto read = [&](bool ahead) {
            quelvar::testing::LogCapture log;
            if (ahead) {
                quelvar::config::LocalizationFile::read_ahead(c.ahead_for_another_file ? sandbox.install / "other.json"
                                                                                      : path);
                // Changed after the reading began: only a reading taken in place sees the change.
                if (c.ahead_for_another_file) write_file(path, R"({"en":{"a":"Changed"}})");
            }
            const auto file = quelvar::config::LocalizationFile::read(path);
            // One after the other: each answer may change what the next one is built from.
            std::string answers = file.languages(asked).dump();
            answers += " / " + file.languages(english).dump();
            answers += " / " + file.languages(english).dump();
            answers += " / " + file.whole().dump();
            return std::make_pair(answers, log.text());
        };
        const auto ahead = read(true);
        const auto in_place = read(false);
        EXPECT_EQ(ahead.first, in_place.first);
        EXPECT_EQ(ahead.second, in_place.second);
    }
}

std::set<std::string> matches(const QRegularExpression& pattern, const QString& text) {
    std::set<std::string> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found.insert(it.next().captured(1).toStdString());
    return found;
}

// Every text the program asks for by a literal key is in the shipped English table, so no player
// sees a raw key; where the caller fills named fields, the text has exactly those placeholders.
TEST(LocalizationKeys, EveryLiteralKeyInTheProgramHasItsTextAndFields) {
    const fs::path root = fs::path(quelvar::build_paths::source_dir());
    std::ifstream in(root / "assets" / "localization.json", std::ios::binary);
    const ordered_json english = ordered_json::parse(in).at("en");
    // tr("key") or tr("key", {{"field", ...}, ...}); a key built from pieces ("prefix_" + id) is
    // not a literal and is left out.
    const QRegularExpression call(QStringLiteral(R"re(\btr\(\s*"([A-Za-z0-9_]+)"\s*(\)|,\s*\{(.*?)\}\s*\)|,))re"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression field(QStringLiteral(R"re(\{\s*"([A-Za-z0-9_]+)"\s*,)re"));
    const QRegularExpression placeholder(QStringLiteral(R"re((?<!\{)\{([A-Za-z0-9_]+)\}(?!\}))re"));
    int calls = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream source(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << source.rdbuf();
        const QString text = QString::fromStdString(bytes.str());
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const std::string key = match.captured(1).toStdString();
            SCOPED_TRACE(fs::relative(entry.path(), root).string() + ": " + key);
            ++calls;
            const auto found = english.find(key);
            ASSERT_TRUE(found != english.end() && found->is_string() && !found->get<std::string>().empty())
                << "no English text";
            const QString template_text = QString::fromStdString(found->get<std::string>());
            const bool fields_given = match.captured(2).startsWith(QLatin1Char(','));
            const bool no_fields = match.captured(2) == QStringLiteral(")") || match.captured(3).trimmed().isEmpty();
            if (no_fields) {
                EXPECT_EQ(matches(placeholder, template_text), std::set<std::string>{}) << "placeholders left unfilled";
            } else if (fields_given && match.captured(2) != QStringLiteral(",")) {
                EXPECT_EQ(matches(placeholder, template_text), matches(field, match.captured(3)));
            }
        }
    }
    EXPECT_GT(calls, 50) << "the scan found too few calls to be looking at the program";
}

}  // namespace

// Two texts under one key read as one: the later silently wins and the other wording is lost
// without a trace, which is how a merged edit goes wrong.
TEST(LocalizationKeys, TheShippedDocumentNamesEachKeyOncePerLanguage) {
    const fs::path file = fs::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::vector<std::set<std::string>> open_objects;
    std::vector<std::string> repeated;
    const nlohmann::json::parser_callback_t watch = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) open_objects.emplace_back();
        if (event == Event::object_end && !open_objects.empty()) open_objects.pop_back();
        if (event == Event::key && !open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
            repeated.push_back(parsed.get<std::string>() + " (depth " + std::to_string(depth) + ")");
        return true;
    };
    const nlohmann::json document = nlohmann::json::parse(in, watch);
    EXPECT_TRUE(document.is_object());
    EXPECT_TRUE(repeated.empty()) << "keys given twice: " << testing::PrintToString(repeated);
}
