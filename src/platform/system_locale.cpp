/*
 * Picks a language code from locale environment variables. preferred_ui_languages() collects names
 * in priority order, normalize_language_tag() cuts each to its primary language, and
 * detect_system_locale() returns the first code the caller's test accepts, or the default. The
 * environment comes in through a lookup function, so the whole path can run on made-up values.
 */
#include "platform/system_locale.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "core/values.h"

namespace quelvar::platform {
namespace {

// English language names as they appear in regional locale names ("English_United States").
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kLanguageNames = {{
    {"russian", "ru"},
    {"english", "en"},
    {"german", "de"},
    {"spanish", "es"},
    {"french", "fr"},
    {"italian", "it"},
    {"hungarian", "hu"},
    {"polish", "pl"},
    {"portuguese", "pt"},
    {"turkish", "tr"},
    {"ukrainian", "uk"},
    {"czech", "cs"},
}};

// "ru_RU.UTF-8@euro" -> "ru_RU"; the names of the plain C locale give nothing.
std::string posix_locale_name(std::string_view value) {
    // The view below points into this string, so the trimmed copy must outlive it.
    const std::string trimmed = values::trim(value);
    std::string_view name = trimmed;
    name = name.substr(0, name.find('@'));
    name = name.substr(0, name.find('.'));
    if (name == "C" || name == "POSIX") return {};
    return std::string(name);
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
    // getenv() needs a terminated string, which a view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> preferred_ui_languages(const EnvLookup& env) {
    std::vector<std::string> languages;
    const auto add = [&languages](std::string_view raw) {
        std::string name = posix_locale_name(raw);
        if (!name.empty()) languages.push_back(std::move(name));
    };
    if (const auto list = env("LANGUAGE")) {
        std::string_view rest = *list;
        // For "de::en" the passes see "de", "" and "en"; the empty entry is dropped by add().
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            add(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env(name);
        // The first variable that is not blank ends the search even if it adds nothing: LC_ALL=C
        // hides LANG=de_DE.
        if (value && !values::trim(*value).empty()) {
            add(*value);
            break;
        }
    }
    return languages;
}

std::string normalize_language_tag(std::string_view tag) {
    std::string cleaned = values::trim(tag);
    if (cleaned.empty()) return {};
    for (char& c : cleaned) {
        if (c == '_') c = '-';
    }
    // "English_United States" has become "English-United States", is cut to "english" and maps to
    // "en"; "nl_NL" is not in the table and stays "nl".
    const std::string primary = values::to_lower(cleaned.substr(0, cleaned.find('-')));
    for (const auto& [name, code] : kLanguageNames) {
        if (primary == name) return std::string(code);
    }
    return primary;
}

std::string detect_system_locale(const std::optional<std::set<std::string>>& available_locales,
                                 std::string_view default_locale, const EnvLookup& env) {
    // No set at all accepts any code; an empty set accepts none, which leaves the default.
    return detect_system_locale(
        [&available_locales](const std::string& code) { return !available_locales || available_locales->count(code); },
        default_locale, env);
}

std::string detect_system_locale(const std::function<bool(const std::string&)>& offered,
                                 std::string_view default_locale, const EnvLookup& env) {
    try {
        for (const auto& language : preferred_ui_languages(env)) {
            const std::string code = normalize_language_tag(language);
            // A tag such as "_DE" has nothing before its first dash.
            if (code.empty()) continue;
            if (offered(code)) return code;
        }
    } catch (...) {
        // Detection never fails: an environment that cannot be read leaves the default.
    }
    return std::string(default_locale);
}

}  // namespace quelvar::platform
