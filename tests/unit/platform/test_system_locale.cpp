// Which language the desktop speaks: the locale environment in gettext's order, and the
// primary language of a tag.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system_locale.h"

namespace {

namespace platform = quelvar::platform;

using Env = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so the lookup stays valid after the argument is gone.
// A name not in the map gives std::nullopt, while a variable set to nothing gives an empty string;
// the cases below rely on that difference.
platform::EnvLookup lookup(const Env& env) {
    return [env](std::string_view name) -> std::optional<std::string> {
        const auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

TEST(SystemLocaleTags, PrimaryLanguageOfATag) {
    // Blanks are trimmed, the part before the first separator is kept and the result is in lower
    // case. Language names are mapped only where known: Ukrainian gives "uk", but Chinese_China
    // stays "chinese".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ru-RU", "ru"},      {"ru_RU", "ru"},  {"en-US", "en"},
        {"pt-BR", "pt"},      {"de_AT", "de"},  {"English_United States", "en"},
        {"zh-Hant-TW", "zh"}, {"  RU  ", "ru"}, {"Chinese_China", "chinese"},
        {"Ukrainian", "uk"},  {"", ""},         {"   ", ""},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(platform::normalize_language_tag(tag), expected) << tag;
}

TEST(SystemLocaleDetect, DesktopLanguagesInPriorityOrder) {
    // The LANGUAGE entries come first, followed by one locale: the first non-empty of LC_ALL,
    // LC_MESSAGES and LANG. Encodings and modifiers are cut off, so "fr_FR@euro" gives "fr_FR",
    // while C, POSIX and empty list entries add nothing. The region stays at this stage.
    const std::vector<std::pair<Env, std::vector<std::string>>> cases = {
        {{}, {}},
        {{{"LANG", "ru_RU.UTF-8"}}, {"ru_RU"}},
        {{{"LANGUAGE", "uk:ru:en_GB"}, {"LANG", "de_DE.UTF-8"}}, {"uk", "ru", "en_GB", "de_DE"}},
        {{{"LC_ALL", "fr_FR@euro"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, {"fr_FR"}},
        {{{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "de_DE"}}, {"it_IT"}},
        {{{"LC_ALL", ""}, {"LANG", "pl_PL"}}, {"pl_PL"}},
        {{{"LANGUAGE", "::"}, {"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
    };
    for (const auto& [env, expected] : cases) EXPECT_EQ(platform::preferred_ui_languages(lookup(env)), expected);
}

TEST(SystemLocaleDetect, FirstOfferedLanguageWins) {
    struct Case {
        const char* what;
        Env env;
        // Nothing means no restriction, which differs from a set holding only "en".
        std::optional<std::set<std::string>> available;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Russian first, translated", {{"LANGUAGE", "ru_RU:en_US"}}, std::set<std::string>{"en", "ru"}, "ru"},
        {"Chinese untranslated, German next", {{"LANGUAGE", "zh_CN:de_DE"}}, std::set<std::string>{"en", "de"}, "de"},
        {"nothing in the list, Ukrainian as LANG",
         {{"LANGUAGE", ""}, {"LANG", "uk_UA.UTF-8"}},
         std::set<std::string>{"en", "uk"},
         "uk"},
        {"nothing usable", {{"LANG", "C"}}, std::set<std::string>{"en", "ru"}, "en"},
        {"no environment at all", {}, std::set<std::string>{"en", "ru"}, "en"},
        {"only English translated", {{"LANGUAGE", "ru:de"}, {"LANG", "ru_RU"}}, std::set<std::string>{"en"}, "en"},
        {"LC_ALL beats LANG", {{"LC_ALL", "de_DE"}, {"LANG", "ru_RU"}}, std::set<std::string>{"en", "de", "ru"}, "de"},
        {"any code when nothing restricts", {{"LANG", "zh_TW"}}, std::nullopt, "zh"},
    };
    for (const auto& c : cases) {
        // "en" is the fallback. With "zh_CN:de_DE" and only en and de on offer, zh is passed over
        // and de wins before the fallback is needed.
        EXPECT_EQ(platform::detect_system_locale(c.available, "en", lookup(c.env)), c.expected) << c.what;
    }
}

}  // namespace
